#include "app/Unit1.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMoveEvent>
#include <QScreen>

#include <algorithm>
#include <array>
#include <vector>

#include "app/AccessLetters.h"
#include "app/MessageBoxes.h"
#include "app/Unit2.h"
#include "levels/FileNames.h"
#include "media/GameAssets.h"
#include "media/GameSound.h"
#include "playfield/GamePictures.h"
#include "windowrules/WindowTexts.h"

namespace tessaroll {

namespace {

QString FromView(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QString ApplicationTitle() {
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QString::fromStdString(
        ApplicationTitleFor((name.isEmpty() ? QCoreApplication::applicationName() : name).toStdString()));
}

// ---------------------------------------------------------------------------------------------------
// The main window

TForm1::TForm1(GameSound* sound, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                              Qt::WindowCloseButtonHint),
      DXTimer1([this] { DXTimer1Timer(); }),
      OpenDialog1(std::make_unique<FileDialogLevelChooser>()),
      rules_(*this, ApplicationTitle().toStdString()),
      keys_(this),
      levelFolder_(ShippedLevelsFolder(QCoreApplication::applicationDirPath())),
      sound_(sound) {
    setWindowTitle(QString::fromStdString(MainWindowCaption()));
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(IcoPicture()));
    for (const int size : {48, 64, 128, 256}) {
        icon.addPixmap(QPixmap::fromImage(IconPicture(size)));
    }
    setWindowIcon(icon);

    BuildControls();
    BuildMenu();

    // No frame runs while a menu of the program or one of its modal boxes is open: the game stands
    // still there and goes on afterwards without catching up.
    DXTimer1.SetHoldCondition([] {
        return QApplication::activePopupWidget() != nullptr || QApplication::activeModalWidget() != nullptr;
    });

    FormCreate();

    // The sound device sleeps between sounds, so that its threads do not keep waking the processor:
    // it is closed a while after the last sound (our sounds are under 0.1 s long; one still playing
    // is let play out), during a game as well, and the next sound opens it again. The sound's own
    // thread does the closing and opening, never this one.
    soundRest_.setSingleShot(true);
    soundRest_.setInterval(std::chrono::milliseconds(300));
    connect(&soundRest_, &QTimer::timeout, this, [this] {
        if (sound_ != nullptr) {
            sound_->Suspend();
        }
    });
    soundRest_.start();

    // The playfield has its fixed size; the window takes the menu bar's height on top, whatever the
    // font and style make it, and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
    CentreOnScreen();
}

void TForm1::CentreOnScreen() {
    const QScreen* shownOn = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    if (shownOn == nullptr) {
        return;
    }
    const QRect area = shownOn->availableGeometry();
    const QSize outer = frameGeometry().size();
    move(area.center() - QPoint(outer.width() / 2, outer.height() / 2));
}

void TForm1::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Before the window manager has framed the window its frame is unknown; once it has, the
    // window is centred once more by its whole outer size. Later moves are the player's.
    if (!centredInFrame_ && isVisible() && frameGeometry() != geometry()) {
        centredInFrame_ = true;
        CentreOnScreen();
    }
}

TForm1::~TForm1() {
    DXTimer1.SetEnabled(false);
    // The sprites and the status panel die before the playfield widget.
    level->SetSprites({});
    level->SetPanel(nullptr, nullptr);
    level->SetLabels({});
}

void TForm1::BuildControls() {
    auto* client = new QWidget(this);
    client->setFixedSize(PlayfieldWidth, PlayfieldHeight);
    setCentralWidget(client);

    // Created bottom to top: each later control is drawn over the earlier ones.
    level = new PlayfieldPicture(client);
    level->setGeometry(0, 0, PlayfieldWidth, PlayfieldHeight);
    ball = std::make_unique<Sprite>(BallPicture(), true);
    schlaeger = std::make_unique<Sprite>(PaddlePicture(), false);
    Image1 = std::make_unique<PictureControl>(PanelPicture(), true, PictureRect{0, 504, 97, 57});

    QFont labelFont(QStringLiteral("Arial"));
    labelFont.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    labelFont.setStyleHint(QFont::SansSerif);
    labelFont.setPixelSize(13);
    labelFont.setBold(true);
    QPalette labelPalette;
    labelPalette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    int labelTop = 512;
    for (QLabel** label : {&Label1, &Label2}) {
        *label = new QLabel(client);
        (*label)->setFont(labelFont);
        (*label)->setPalette(labelPalette);
        (*label)->setAttribute(Qt::WA_TransparentForMouseEvents);
        (*label)->move(8, labelTop);
        labelTop += 24;
    }
    Label1->setText(QStringLiteral("0 Punkte"));
    Label1->adjustSize();
    Label2->setText(QStringLiteral("3 Leben"));
    Label2->adjustSize();

    // Lowered, in the style's colours for a frame's shadow and light.
    Bevel1 = std::make_unique<BevelFrame>(PictureRect{0, 504, 97, 57},
                                          client->palette().color(QPalette::Dark).rgba(),
                                          client->palette().color(QPalette::Light).rgba());
    schlaeger2 = std::make_unique<Sprite>(PaddlePicture(), false);
    level->SetSprites({ball.get(), schlaeger.get(), schlaeger2.get()});
    level->SetPanel(Image1.get(), Bevel1.get());
    level->SetLabels({Label1, Label2});

    SyncSprites();
}

void TForm1::BuildMenu() {
    MainMenu1 = menuBar();
    // The menu is the program's own, never a desktop-wide one: the game must know when it is open.
    MainMenu1->setNativeMenuBar(false);

    Spiel1 = MainMenu1->addMenu(FromView(MenuSpiel));
    Spielstarten1 = Spiel1->addAction(FromView(MenuSpielStarten));
    Levelladen1 = Spiel1->addAction(FromView(MenuLevelLaden));
    Multiplayer1 = Spiel1->addMenu(FromView(MenuMultiplayer));
    Computer1 = Multiplayer1->addAction(FromView(MenuComputer));
    Mensch1 = Multiplayer1->addAction(FromView(MenuMensch));
    Pause1 = Spiel1->addAction(FromView(MenuPause));
    Beenden1 = Spiel1->addAction(FromView(MenuBeenden));
    ber1 = MainMenu1->addMenu(FromView(MenuUeber));
    Info2 = ber1->addAction(FromView(MenuInfo));
    Hilfe1 = ber1->addAction(FromView(MenuHilfe));

    for (QAction* item : {Multiplayer1->menuAction(), Computer1, Mensch1}) {
        item->setCheckable(true);
    }
    rules_.MenuBuilt();

    for (QWidget* menu : std::initializer_list<QWidget*>{MainMenu1, Spiel1, Multiplayer1, ber1}) {
        AssignAccessLetters(menu);
    }
    for (QMenu* menu : {Spiel1, Multiplayer1, ber1}) {
        connect(menu, &QMenu::aboutToShow, this, [menu] { AssignAccessLetters(menu); });
    }

    const auto wire = [this](QAction* item, void (TForm1::*handler)()) {
        connect(item, &QAction::triggered, this, [this, item, handler] {
            // Qt flips a checkable item before it reports the click; the handlers decide the marks.
            if (item->isCheckable()) {
                item->setChecked(!item->isChecked());
            }
            (this->*handler)();
        });
    };
    wire(Spielstarten1, &TForm1::Spielstarten1Click);
    wire(Levelladen1, &TForm1::Levelladen1Click);
    wire(Computer1, &TForm1::Computer1Click);
    wire(Mensch1, &TForm1::Mensch1Click);
    wire(Pause1, &TForm1::Pause1Click);
    wire(Beenden1, &TForm1::Beenden1Click);
    wire(Info2, &TForm1::Info2Click);
    wire(Hilfe1, &TForm1::Hilfe1Click);
}

void TForm1::FormCreate() {
    // Qt composes every repaint off screen and shows it at once: the window is double-buffered as it
    // stands.
    rules_.FormCreate();
    // The playfield picture starts all white, with a white pen.
    level->SetPenColor(White);
}

void TForm1::SyncSprites() {
    const Game& game = rules_.game();
    // One rectangle per sprite that changed (its old and new box), all drawn in one go.
    QRegion changed;
    changed += ToQRect(ball->Place(ShownBox(game.ball)));
    changed += ToQRect(schlaeger->Place(ShownBox(game.schlaeger)));
    changed += ToQRect(schlaeger2->Place(ShownBox(game.schlaeger2)));
    changed += ToQRect(schlaeger2->SetVisible(game.schlaeger2Visible));
    if (!changed.isEmpty()) {
        level->ShowNow(changed);
    }
}

// ---------------------------------------------------------------------------------------------------
// Handlers

void TForm1::DXTimer1Timer() {
    rules_.DXTimer1Timer();
    emit FrameDone();
}

void TForm1::Info2Click() {
    rules_.Info2Click();
}

void TForm1::Levelladen1Click() {
    rules_.Levelladen1Click();
}

std::optional<std::string> TForm1::AskLevelFile() {
    const std::optional<QString> chosen = OpenDialog1->ChooseLevel(this, levelFolder_);
    if (!chosen) {
        return std::nullopt;
    }
    // The dialog hands the name over as text: a name that is not UTF-8 is found by how it was shown.
    const QString shownName = QFileInfo(*chosen).fileName();
    return FindFileShownAs(QFile::encodeName(*chosen).toStdString(), [&shownName](std::string_view name) {
        return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size()))) == shownName;
    });
}

std::string TForm1::ShownFileName(const std::string& path) {
    // Shown as the system decodes it; a byte that is no UTF-8 shows as a replacement character.
    const QFileInfo chosenFile(QFile::decodeName(QByteArray::fromStdString(path)));
    return QDir::toNativeSeparators(chosenFile.absoluteFilePath()).toStdString();
}

bool TForm1::OpenLevelFile(const std::string& path) {
    return rules_.OpenLevelFile(path);
}

void TForm1::OpenCommandLine(const std::vector<std::string>& arguments) {
    // Qt has taken the options it knows; the game itself has none, and it opens one level at most.
    rules_.OpenCommandLine(arguments);
}

void TForm1::RememberLevelFolder(const std::string& path) {
    const QFileInfo chosenFile(QFile::decodeName(QByteArray::fromStdString(path)));
    // The next dialog starts in this folder only if it exists: a dialog given a folder that does not
    // exist would start elsewhere with part of the path in its name field.
    if (QFileInfo(chosenFile.absolutePath()).isDir()) {
        levelFolder_ = chosenFile.absolutePath();
    }
}

void TForm1::PaintLevel() {
    level->PaintLevel(rules_.game().grid, BrickStamp);
}

void TForm1::Spielstarten1Click() {
    rules_.Spielstarten1Click();
}

void TForm1::Pause1Click() {
    rules_.Pause1Click();
}

void TForm1::Hilfe1Click() {
    rules_.Hilfe1Click();
}

void TForm1::ShowHelp() {
    if (helpWindow_ != nullptr) {
        helpWindow_->ShowHelp();
    }
}

void TForm1::Computer1Click() {
    rules_.Computer1Click();
}

void TForm1::Mensch1Click() {
    rules_.Mensch1Click();
}

void TForm1::Beenden1Click() {
    rules_.Beenden1Click();
}

void TForm1::Close() {
    close();
}

void TForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Losing the focus alone (to the help window or another program) does not pause.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        rules_.WindowMinimised();
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Ends the program in any state: the game stops and nothing is kept.
    DXTimer1.SetEnabled(false);
    event->accept();
    if (helpWindow_ != nullptr) {
        helpWindow_->hide();
    }
}

// ---------------------------------------------------------------------------------------------------
// What the game asks of the window

bool TForm1::KeyHeld(Key key) {
    return keys_.Query(key);
}

std::int32_t TForm1::OuterWidth() {
    return frameGeometry().width();
}

std::int32_t TForm1::OuterHeight() {
    return frameGeometry().height();
}

void TForm1::FillPlayfieldRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    level->FillRect(left, top, right, bottom);
}

void TForm1::PlaySound(std::string_view fileName) {
    if (sound_ != nullptr) {
        sound_->Play(fileName);
    }
    soundRest_.start();
}

void TForm1::ShowBox(std::string_view caption, std::string_view text, BoxIcon icon) {
    tessaroll::ShowBox(this, icon == BoxIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                       FromView(caption), FromView(text));
}

void TForm1::SetMenuValues(const MenuValues& shown) {
    Spielstarten1->setEnabled(shown.spielstartenEnabled);
    Levelladen1->setEnabled(shown.levelladenEnabled);
    Multiplayer1->menuAction()->setEnabled(shown.multiplayerEnabled);
    Multiplayer1->menuAction()->setChecked(shown.multiplayerChecked);
    Computer1->setChecked(shown.computerChecked);
    Mensch1->setChecked(shown.menschChecked);
    Pause1->setEnabled(shown.pauseEnabled);
    Pause1->setText(FromView(shown.pauseCaption));
}

bool TForm1::FramesRunning() {
    return DXTimer1.Enabled();
}

void TForm1::EnableFrames(bool enabled) {
    DXTimer1.SetEnabled(enabled);
}

void TForm1::ForgetTaps() {
    keys_.ForgetTaps();
}

void TForm1::SetLabel(StatusLabel label, std::string_view text) {
    QLabel* shown = label == StatusLabel::Label1 ? Label1 : Label2;
    const QString newText = FromView(text);
    if (shown->text() != newText) {
        // The playfield draws the label over itself (the label and the playfield share their origin):
        // drawn with the frame's other changes, or soon after outside a frame.
        const QRect before = shown->geometry();
        shown->setText(newText);
        shown->adjustSize();
        level->Invalidate(QRegion(before) + shown->geometry());
    }
}

}  // namespace tessaroll
