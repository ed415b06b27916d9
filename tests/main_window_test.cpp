// The main window driven offscreen: layout and start state, the menu and its play states, level
// loading and drawing, the messages, and the frames held back while a menu or a box is open.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/GameProgram.h"
#include "app/Unit1.h"
#include "app/Unit2.h"
#include "bad_level_files.h"
#include "core/Cell.h"
#include "media/GameAssets.h"
#include "media/GameSound.h"
#include "playfield/GamePictures.h"

QT_BEGIN_NAMESPACE
// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace tessaroll {
namespace {

using ::testing::ElementsAre;

const QColor Cream(253, 241, 200);

// Stands in for the open dialog: answers each call with the next path (nothing = cancelled).
class ScriptedChooser final : public LevelChooser {
  public:
    explicit ScriptedChooser(std::deque<std::optional<QString>>* answers, std::vector<QString>* folders)
        : answers_(answers), folders_(folders) {}
    std::optional<QString> ChooseLevel(QWidget*, const QString& startFolder) override {
        folders_->push_back(startFolder);
        if (answers_->empty()) {
            return std::nullopt;
        }
        std::optional<QString> answer = answers_->front();
        answers_->pop_front();
        return answer;
    }

  private:
    std::deque<std::optional<QString>>* answers_;
    std::vector<QString>* folders_;
};

// One message box as the player saw it.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QPoint centre;  // of the box, on the screen
    Qt::TextFormat format = Qt::AutoText;
};

// Closes every message box that opens while it lives, after writing down what it showed and running
// the optional look-around first (which sees the program exactly as the box does).
class BoxCloser {
  public:
    explicit BoxCloser(std::function<void()> whileOpen = {}) : whileOpen_(std::move(whileOpen)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }
    std::vector<SeenBox> seen;

  private:
    void Look() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        seen.push_back(SeenBox{box->windowTitle(), box->text(), box->icon(),
                               static_cast<int>(box->buttons().size()), box->geometry().center(),
                               box->textFormat()});
        if (whileOpen_) {
            whileOpen_();
        }
        box->button(QMessageBox::Ok)->click();
    }
    QTimer timer_;
    std::function<void()> whileOpen_;
};

struct LevelBrick {
    int row;
    int column;
    int typ;
    std::int64_t left;
    std::int64_t top;
    std::int64_t right;
    std::int64_t bottom;
};

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        form_ = std::make_unique<TForm1>();
        form_->SetLevelChooser(std::make_unique<ScriptedChooser>(&answers_, &dialogFolders_));
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }
    void TearDown() override { form_.reset(); }

    TForm1& form() { return *form_; }
    Game& game() { return form_->game(); }

    // A level file in the test's folder.
    QString WriteLevel(const QString& name, bool multiplayer, const std::vector<LevelBrick>& bricks) {
        QString text = QStringLiteral("[Config]\nMultiplayer=%1\n").arg(multiplayer ? 1 : 0);
        for (const LevelBrick& b : bricks) {
            text += QStringLiteral("[%1_%2]\nvisible=1\ntyp=%3\nleft=%4\ntop=%5\nright=%6\nbottom=%7\n")
                        .arg(b.row)
                        .arg(b.column)
                        .arg(b.typ)
                        .arg(b.left)
                        .arg(b.top)
                        .arg(b.right)
                        .arg(b.bottom);
        }
        QString path = folder_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return path;
    }

    // "&Level laden" with the dialog answering PATH (nothing: the player cancels).
    void Load(const std::optional<QString>& path) {
        answers_.push_back(path);
        form_->Levelladen1->trigger();
    }

    // One frame, as the frame timer runs it.
    void Frame() { form_->DXTimer1Timer(); }

    QTemporaryDir folder_;
    std::deque<std::optional<QString>> answers_;
    std::vector<QString> dialogFolders_;
    std::unique_ptr<TForm1> form_;
};

QColor PixelOf(const QImage& image, int x, int y) {
    return QColor(image.pixel(x, y));
}

// What the playfield's window shows on the screen, once what waits to be drawn has been drawn.
QImage PlayfieldOnScreen(TForm1& form) {
    QApplication::processEvents();
    return form.screen()
        ->grabWindow(form.level->ScreenWindow()->winId())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// ---------------------------------------------------------------------------------------------------
// The window and its start state

TEST_F(MainWindowTest, StartsWithTheLayoutCaptionAndLabelsOfAFreshProgram) {
    EXPECT_EQ(form().windowTitle(), QStringLiteral("Tessaroll 3000        www.tessaroll.example"));
    EXPECT_EQ(form().centralWidget()->size(), QSize(765, 560));
    EXPECT_EQ(form().level->geometry(), QRect(0, 0, 765, 560));
    EXPECT_EQ(ToQRect(form().ball->geometry()), QRect(375, 520, 20, 20));
    EXPECT_EQ(ToQRect(form().schlaeger->geometry()), QRect(332, 544, 100, 10));
    EXPECT_EQ(ToQRect(form().schlaeger2->geometry()), QRect(332, 6, 100, 10));
    EXPECT_FALSE(form().schlaeger2->isVisible());
    EXPECT_TRUE(form().ball->isVisible());
    EXPECT_EQ(ToQRect(form().Image1->geometry()), QRect(0, 504, 97, 57));
    EXPECT_EQ(ToQRect(form().Bevel1->geometry()), QRect(0, 504, 97, 57));
    EXPECT_EQ(form().Label1->text(), QStringLiteral("0 Punkte"));
    EXPECT_EQ(form().Label2->text(), QStringLiteral("3 Leben"));
    EXPECT_EQ(form().Label1->pos(), QPoint(8, 512));
    EXPECT_EQ(form().Label2->pos(), QPoint(8, 536));

    // The game's start values.
    EXPECT_EQ(game().Lives, 3);
    EXPECT_EQ(game().BallSpeed, 2);
    EXPECT_EQ(game().BallDX, -2);
    EXPECT_EQ(game().BallDY, -2);
    EXPECT_EQ(game().Score, 0);
    EXPECT_FALSE(form().DXTimer1.Enabled());

    // The playfield is plain white until a level is painted.
    const QImage& picture = form().level->Picture();
    EXPECT_EQ(picture.size(), QSize(765, 560));
    for (const QPoint p : {QPoint(0, 0), QPoint(764, 0), QPoint(400, 300), QPoint(764, 559)}) {
        EXPECT_EQ(PixelOf(picture, p.x(), p.y()), QColor(Qt::white)) << p.x() << "," << p.y();
    }
}

TEST_F(MainWindowTest, ControlsAreStackedBottomToTopInTheirOrder) {
    // The playfield, which draws ball and paddles, lies under the status panel, its labels and bevel;
    // its window covers the whole playfield and draws the panel over the sprites.
    EXPECT_EQ(form().level->ScreenWindow()->size(), QSize(765, 560));
    EXPECT_EQ(form().level->ScreenWindow()->mapToGlobal(QPoint(0, 0)),
              form().level->mapToGlobal(QPoint(0, 0)));
    std::vector<QObject*> order;
    for (QObject* child : form().centralWidget()->children()) {
        if (child->isWidgetType()) {
            order.push_back(child);
        }
    }
    EXPECT_THAT(order, ElementsAre(form().level, form().Label1, form().Label2));
    EXPECT_EQ(ToQRect(form().Image1->geometry()), QRect(0, 504, 97, 57));

    // On the screen: the ball under both paddles, paddle 1 under the panel.
    Load(WriteLevel(QStringLiteral("empty.tsl"), false, {}));
    const QRect paddle1(300, 300, 100, 10);
    const QRect paddle2(500, 6, 60, 10);
    QRegion moved = QRegion(ToQRect(form().schlaeger->Place(ToPictureRect(paddle1)))) +
                    ToQRect(form().schlaeger2->Place(ToPictureRect(paddle2))) +
                    ToQRect(form().schlaeger2->SetVisible(true));
    const QImage paddle1Shown = WrapPixels(form().schlaeger->Picture()).copy();
    const QImage paddle2Shown = WrapPixels(form().schlaeger2->Picture()).copy();
    const QImage ballShown = WrapPixels(form().ball->Picture()).copy();
    ASSERT_EQ(paddle1Shown.size(), paddle1.size());
    ASSERT_EQ(ballShown.size(), QSize(20, 20));
    const auto expectUnderPaddle = [&](const QRect& paddle, const QImage& paddleShown) {
        // The ball's middle lies on the paddle's top edge; the paddle shows there.
        const QRect ballBox(paddle.left() + 20, paddle.top() - 10, 20, 20);
        moved += ToQRect(form().ball->Place(ToPictureRect(ballBox)));
        form().level->ShowNow(moved);
        const QImage shown = PlayfieldOnScreen(form());
        for (int y = paddle.top(); y < ballBox.bottom(); ++y) {
            for (int x = ballBox.left(); x <= ballBox.right(); ++x) {
                ASSERT_EQ(shown.pixel(x, y), paddleShown.pixel(x - paddle.left(), y - paddle.top()))
                    << x << "," << y;
            }
        }
        // And above the paddle the ball's own middle shows.
        EXPECT_EQ(shown.pixel(ballBox.left() + 10, ballBox.top() + 5), ballShown.pixel(10, 5));
    };
    expectUnderPaddle(paddle1, paddle1Shown);
    expectUnderPaddle(paddle2, paddle2Shown);

    // Paddle 1 under the panel: its green checks show the paddle, its white ones are white.
    form().level->ShowNow(ToQRect(form().schlaeger->Place(ToPictureRect(QRect(50, 505, 60, 10)))));
    const QImage shown = PlayfieldOnScreen(form());
    const QImage panel = WrapPixels(PanelPicture()).copy();
    const QImage paddleShown = WrapPixels(form().schlaeger->Picture()).copy();
    const QRgb green = qRgb(147, 255, 147);
    int greenSeen = 0;
    int whiteSeen = 0;
    for (int y = 2; y < 8; ++y) {  // above the labels, inside the bevel
        for (int x = 60; x < 90; ++x) {
            const QRgb expected =
                panel.pixel(x, y) == green ? paddleShown.pixel(x - 50, 504 + y - 505) : panel.pixel(x, y);
            (panel.pixel(x, y) == green ? greenSeen : whiteSeen)++;
            ASSERT_EQ(shown.pixel(x, 504 + y), expected) << x << "," << y;
        }
    }
    EXPECT_GT(greenSeen, 0);
    EXPECT_GT(whiteSeen, 0);
}

TEST_F(MainWindowTest, LabelsAreBoldBlueArialSizedToTheirText) {
    for (QLabel* label : {form().Label1, form().Label2}) {
        const QFont font = label->font();
        EXPECT_EQ(font.pixelSize(), 13);
        EXPECT_TRUE(font.bold());
        const QString family = QFontInfo(font).family();
        EXPECT_TRUE(family == QStringLiteral("Arial") || family == QStringLiteral("Liberation Sans"))
            << family.toStdString();
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        EXPECT_FALSE(label->autoFillBackground());
        EXPECT_EQ(label->size(), label->sizeHint());
    }
    // A longer text makes the label wider.
    const int before = form().Label1->width();
    form().SetLabel(StatusLabel::Label1, "123456 Punkte");
    EXPECT_GT(form().Label1->width(), before);
}

TEST_F(MainWindowTest, WindowCannotBeResizedOrMaximised) {
    EXPECT_EQ(form().minimumSize(), form().maximumSize());
    EXPECT_FALSE(form().windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(form().windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    form().resize(1000, 900);
    EXPECT_EQ(form().centralWidget()->size(), QSize(765, 560));
    EXPECT_EQ(form().size(), form().minimumSize());
    // The outer size is the window's real one, frame and menu bar included, read afresh.
    EXPECT_EQ(form().OuterWidth(), form().frameGeometry().width());
    EXPECT_EQ(form().OuterHeight(), form().frameGeometry().height());
    EXPECT_GE(form().OuterHeight(), 560 + form().menuBar()->height());
}

TEST_F(MainWindowTest, TheIconCarriesEverySizeOfTheProgramIcon) {
    const QList<QSize> sizes = form().windowIcon().availableSizes();
    for (const int size : {32, 48, 64, 128, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(size, size))) << size;
    }
}

TEST(GameProgramSetUp, NamesTheDesktopEntryOfTheGame) {
    {
        GameProgram program;
        EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("example.tessaroll.Tessaroll3000"));
    }
}

// The window plays the game's sounds through the sound output it was handed (SDL's dummy device
// here): the file, the alert tone for a file that is missing, and a rest of the device a while after
// the last sound, from which the next sound wakes it.
TEST(MainWindowSound, PlaysThroughTheSoundItWasHandedAndLetsItRest) {
    GameSound sound(TESSAROLL_SOUNDS);
    ASSERT_TRUE(sound.Settle(std::chrono::seconds(10)));
    ASSERT_TRUE(sound.HasDevice());
    TForm1 form(&sound);
    const auto played = [&](std::string_view name) {
        form.PlaySound(name);
        EXPECT_TRUE(sound.Settle(std::chrono::seconds(10)));
        return sound.LastQueued();
    };
    EXPECT_EQ(played("chop.wav"), SoundSource::File);
    EXPECT_EQ(played("fehlt.wav"), SoundSource::Fallback);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sound.Suspended(); }, 5000));
    EXPECT_EQ(played("button.wav"), SoundSource::File);
    EXPECT_EQ(sound.State(), SoundState::Open);
}

// ---------------------------------------------------------------------------------------------------
// The menu

TEST_F(MainWindowTest, MenuCarriesItsCaptionsWithAccessLettersAndNoShortcuts) {
    EXPECT_EQ(form().Spiel1->title(), QStringLiteral("&Spiel"));
    EXPECT_EQ(form().ber1->title(), QString::fromUtf8("Ü&ber..."));
    EXPECT_EQ(form().Spielstarten1->text(), QStringLiteral("&Spiel starten"));
    EXPECT_EQ(form().Levelladen1->text(), QStringLiteral("&Level laden"));
    EXPECT_EQ(form().Multiplayer1->title(), QStringLiteral("&Multiplayer"));
    EXPECT_EQ(form().Computer1->text(), QStringLiteral("&Computer"));
    EXPECT_EQ(form().Mensch1->text(), QStringLiteral("&Mensch"));
    EXPECT_EQ(form().Pause1->text(), QStringLiteral("&Pause"));
    EXPECT_EQ(form().Beenden1->text(), QStringLiteral("&Beenden"));
    EXPECT_EQ(form().Info2->text(), QStringLiteral("&Info"));
    EXPECT_EQ(form().Hilfe1->text(), QStringLiteral("&Hilfe"));

    EXPECT_THAT(form().Spiel1->actions(),
                ElementsAre(form().Spielstarten1, form().Levelladen1, form().Multiplayer1->menuAction(),
                            form().Pause1, form().Beenden1));
    EXPECT_THAT(form().ber1->actions(), ElementsAre(form().Info2, form().Hilfe1));
    for (QMenu* menu : {form().Spiel1, form().Multiplayer1, form().ber1}) {
        for (QAction* item : menu->actions()) {
            EXPECT_TRUE(item->shortcut().isEmpty()) << item->text().toStdString();
        }
    }
}

// The marks of the menu and the timer, as one row of the play-state table.
struct Marks {
    bool start;
    bool load;
    bool multiplayer;
    bool pause;
    const char* pauseCaption;
    bool timer;
};

std::ostream& operator<<(std::ostream& out, const Marks& m) {
    return out << "start=" << m.start << " load=" << m.load << " multiplayer=" << m.multiplayer
               << " pause=" << m.pause << " '" << m.pauseCaption << "' timer=" << m.timer;
}
bool operator==(const Marks& a, const Marks& b) {
    return a.start == b.start && a.load == b.load && a.multiplayer == b.multiplayer && a.pause == b.pause &&
           std::string(a.pauseCaption) == b.pauseCaption && a.timer == b.timer;
}

constexpr Marks NoLevel{false, true, true, false, "&Pause", false};
constexpr Marks LevelLoaded{true, false, false, false, "&Pause", false};
constexpr Marks Running{false, false, false, true, "&Pause", true};
constexpr Marks Paused{false, false, false, true, "&Fortsetzen", false};
constexpr Marks GameOver{false, true, true, false, "&Pause", false};

// The marks the window shows now (the pause item's caption lives as long as CAPTION).
Marks MarksOf(TForm1& form, std::string& caption) {
    caption = form.Pause1->text().toStdString();
    return Marks{form.Spielstarten1->isEnabled(),
                 form.Levelladen1->isEnabled(),
                 form.Multiplayer1->menuAction()->isEnabled(),
                 form.Pause1->isEnabled(),
                 caption.c_str(),
                 form.DXTimer1.Enabled()};
}

// Minimises the window or brings it back through its window-system window, the way the desktop does,
// and waits until the main window has been told.
void SetMinimised(TForm1& form, bool minimised) {
    form.windowHandle()->setWindowStates(minimised ? Qt::WindowMinimized : Qt::WindowNoState);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.isMinimized() == minimised; }))
        << (minimised ? "the window was not minimised" : "the window was not restored");
}

TEST_F(MainWindowTest, CommandsMoveThroughThePlayStates) {
    // "cleared": a level without bricks, won in its first frame; "bricks": one that lasts; "lose":
    // the last ball falls out at the bottom.
    const QString cleared = WriteLevel(QStringLiteral("cleared.tsl"), false, {});
    const QString bricks = WriteLevel(QStringLiteral("bricks.tsl"), false, {{1, 1, 1, 10, 10, 60, 30}});

    struct Case {
        const char* name;
        std::vector<std::string> commands;
        Marks marks;
    } const cases[] = {
        {"program start", {}, NoLevel},
        {"cancelled dialog", {"cancel"}, NoLevel},
        {"level loaded", {"bricks"}, LevelLoaded},
        {"running", {"bricks", "start"}, Running},
        {"paused", {"bricks", "start", "pause"}, Paused},
        {"continued", {"bricks", "start", "pause", "pause"}, Running},
        {"game over", {"cleared", "start", "frame"}, GameOver},
        {"game lost", {"bricks", "start", "lose"}, GameOver},
        {"game lost while paused and continued first",
         {"bricks", "start", "pause", "pause", "lose"},
         GameOver},
        // An ended game can be neither paused nor continued.
        {"pause in game over", {"bricks", "start", "lose", "pause"}, GameOver},
        {"pause twice in game over", {"cleared", "start", "frame", "pause", "pause"}, GameOver},
        {"next level after game over", {"cleared", "start", "frame", "bricks"}, LevelLoaded},
        {"pause in level loaded after a game", {"bricks", "start", "lose", "bricks", "pause"}, LevelLoaded},
        {"pause twice in level loaded after a game",
         {"cleared", "start", "frame", "bricks", "pause", "pause"},
         LevelLoaded},
        {"next game", {"cleared", "start", "frame", "pause", "bricks", "start"}, Running},
        {"next game paused", {"cleared", "start", "frame", "pause", "bricks", "start", "pause"}, Paused},
        {"next game continued", {"bricks", "start", "lose", "bricks", "start", "pause", "pause"}, Running},
        // Minimising pauses a running game and restoring leaves it paused; otherwise it changes
        // nothing.
        {"running, minimised", {"bricks", "start", "minimise"}, Paused},
        {"running, minimised and restored", {"bricks", "start", "minimise", "restore"}, Paused},
        {"then continued", {"bricks", "start", "minimise", "restore", "pause"}, Running},
        {"paused, minimised and restored", {"bricks", "start", "pause", "minimise", "restore"}, Paused},
        {"no level, minimised and restored", {"minimise", "restore"}, NoLevel},
        {"level loaded, minimised and restored", {"bricks", "minimise", "restore"}, LevelLoaded},
        {"game over, minimised and restored", {"cleared", "start", "frame", "minimise", "restore"}, GameOver},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form_ = std::make_unique<TForm1>();
        form_->SetLevelChooser(std::make_unique<ScriptedChooser>(&answers_, &dialogFolders_));
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        BoxCloser closer;
        for (const std::string& command : c.commands) {
            if (command == "cancel") {
                Load(std::nullopt);
            } else if (command == "cleared") {
                Load(cleared);
            } else if (command == "bricks") {
                Load(bricks);
            } else if (command == "start") {
                form().Spielstarten1->trigger();
            } else if (command == "pause") {
                form().Pause1->trigger();
            } else if (command == "frame") {
                Frame();
            } else if (command == "lose") {
                game().Lives = 1;
                game().ball.Top = form().OuterHeight();
                Frame();
                ASSERT_EQ(closer.seen.size(), 1u);
                ASSERT_EQ(closer.seen.back().text, QStringLiteral("Verloren!"));
            } else if (command == "minimise") {
                SetMinimised(form(), true);
            } else if (command == "restore") {
                SetMinimised(form(), false);
            } else {
                FAIL() << "unknown command " << command;
            }
        }
        const Marks seen{form().Spielstarten1->isEnabled(),
                         form().Levelladen1->isEnabled(),
                         form().Multiplayer1->menuAction()->isEnabled(),
                         form().Pause1->isEnabled(),
                         "",
                         form().DXTimer1.Enabled()};
        const std::string caption = form().Pause1->text().toStdString();
        EXPECT_EQ((Marks{seen.start, seen.load, seen.multiplayer, seen.pause, caption.c_str(), seen.timer}),
                  c.marks);
    }
}

TEST_F(MainWindowTest, OpponentItemsAreAPairOfTogglesThatMarkMultiplayer) {
    struct Case {
        const char* name;
        std::vector<QAction * TForm1::*> clicks;
        bool computer;
        bool mensch;
        bool multiplayer;
        std::int32_t opponent;
    } const cases[] = {
        {"none", {}, false, false, false, OpponentNone},
        {"computer", {&TForm1::Computer1}, true, false, true, OpponentComputer},
        {"mensch", {&TForm1::Mensch1}, false, true, true, OpponentHuman},
        {"mensch twice", {&TForm1::Mensch1, &TForm1::Mensch1}, false, false, false, OpponentNone},
        {"computer twice", {&TForm1::Computer1, &TForm1::Computer1}, false, false, false, OpponentNone},
        {"mensch then computer", {&TForm1::Mensch1, &TForm1::Computer1}, true, false, true, OpponentComputer},
        {"computer then mensch", {&TForm1::Computer1, &TForm1::Mensch1}, false, true, true, OpponentHuman},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form_ = std::make_unique<TForm1>();
        for (QAction* TForm1::*item : c.clicks) {
            (form().*item)->trigger();
        }
        EXPECT_EQ(form().Computer1->isChecked(), c.computer);
        EXPECT_EQ(form().Mensch1->isChecked(), c.mensch);
        EXPECT_EQ(form().Multiplayer1->menuAction()->isChecked(), c.multiplayer);
        EXPECT_EQ(game().Opponent, c.opponent);
    }
}

TEST_F(MainWindowTest, StartShowsPaddleTwoOnlyWithAnOpponentAndSetsThreeLivesWithoutTheLabel) {
    const QString duel = WriteLevel(QStringLiteral("duel.tsl"), true, {{1, 1, 10, 10, 200, 60, 220}});
    form().Computer1->trigger();
    Load(duel);
    game().Lives = 7;
    form().Spielstarten1->trigger();
    EXPECT_TRUE(form().schlaeger2->isVisible());
    EXPECT_EQ(game().Lives, 3);
    EXPECT_EQ(form().Label2->text(), QStringLiteral("3 Leben"));  // not rewritten by the start
    game().Lives = 3;

    form_ = std::make_unique<TForm1>();
    form_->SetLevelChooser(std::make_unique<ScriptedChooser>(&answers_, &dialogFolders_));
    form_->show();
    const QString single = WriteLevel(QStringLiteral("single.tsl"), false, {{1, 1, 1, 10, 10, 60, 30}});
    Load(single);
    form().Spielstarten1->trigger();
    EXPECT_FALSE(form().schlaeger2->isVisible());
}

TEST_F(MainWindowTest, AGameWithoutAnOpponentHidesPaddleTwoLeftFromAGameWithOne) {
    const QString duel = WriteLevel(QStringLiteral("duel.tsl"), true, {{1, 1, 10, 10, 200, 60, 220}});
    const QString single = WriteLevel(QStringLiteral("single.tsl"), false, {{1, 1, 1, 10, 10, 60, 30}});
    for (QAction* TForm1::*opponent : {&TForm1::Computer1, &TForm1::Mensch1}) {
        SCOPED_TRACE((form().*opponent)->text().toStdString());
        (form().*opponent)->trigger();
        Load(duel);
        form().Spielstarten1->trigger();
        {
            BoxCloser closer;
            Frame();  // only an indestructible brick: won at once
            ASSERT_EQ(closer.seen.size(), 1u);
        }
        ASSERT_TRUE(form().schlaeger2->isVisible());
        (form().*opponent)->trigger();  // the opponent off again
        ASSERT_EQ(game().Opponent, OpponentNone);
        Load(single);
        form().Spielstarten1->trigger();
        EXPECT_FALSE(form().schlaeger2->isVisible());
        {  // the game ends, so that the next opponent can be chosen
            BoxCloser closer;
            game().Lives = 1;
            game().ball.Top = form().OuterHeight();
            Frame();
            ASSERT_EQ(closer.seen.size(), 1u);
        }
    }
}

TEST_F(MainWindowTest, InfoBoxNamesProductMakerAddressAndYear) {
    BoxCloser closer;
    form().Info2->trigger();
    ASSERT_EQ(closer.seen.size(), 1u);
    const SeenBox& box = closer.seen.front();
    EXPECT_EQ(box.title, QStringLiteral("Tessaroll 3000"));
    EXPECT_EQ(box.icon, QMessageBox::NoIcon);
    EXPECT_EQ(box.buttons, 1);
    for (const char* part : {"Tessaroll 3000", "Das Tessaroll-Team", "www.tessaroll.example", "2026"}) {
        EXPECT_TRUE(box.text.contains(QString::fromUtf8(part))) << part;
    }
}

TEST_F(MainWindowTest, HilfeShowsTheHelpWindowWithoutMakingItModal) {
    TForm2 help;
    form().SetHelpWindow(&help);
    form().Hilfe1->trigger();
    EXPECT_TRUE(help.isVisible());
    EXPECT_FALSE(help.isModal());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    form().Hilfe1->trigger();
    EXPECT_TRUE(help.isVisible());
}

TEST_F(MainWindowTest, BeendenClosesTheMainWindowInAnyState) {
    Load(WriteLevel(QStringLiteral("bricks.tsl"), false, {{1, 1, 1, 10, 10, 60, 30}}));
    form().Spielstarten1->trigger();
    ASSERT_TRUE(form().DXTimer1.Enabled());
    form().Beenden1->trigger();
    EXPECT_FALSE(form().isVisible());
    EXPECT_FALSE(form().DXTimer1.Enabled());
}

// ---------------------------------------------------------------------------------------------------
// Loading: refusals leave everything as it was

TEST_F(MainWindowTest, RefusedLevelsShowTheirMessageAndChangeNothing) {
    const QString single = WriteLevel(QStringLiteral("single.tsl"), false, {{1, 1, 1, 10, 10, 60, 30}});
    const QString duel = WriteLevel(QStringLiteral("duel.tsl"), true, {{1, 1, 1, 10, 10, 60, 30}});
    QDir(folder_.path()).mkdir(QStringLiteral("ordner.tsl"));
    const QString unreadable = folder_.filePath(QStringLiteral("ordner.tsl"));
    const QString missing = folder_.filePath(QStringLiteral("fehlt.tsl"));

    struct Case {
        const char* name;
        bool computer;
        QString path;
        QString text;
    } const cases[] = {
        {"two-paddle level without opponent", false, duel,
         QString::fromUtf8("Dies ist ein Multiplayer-Level! Bitte wählen sie zuerst einen Gegner!")},
        {"single-player level with opponent", true, single,
         QString::fromUtf8("Dies ist kein Multiplayer-Level! Bitte wählen sie einen Muliplayerlevel oder "
                           "deaktivieren sie den Gegner!")},
        {"missing file", false, missing,
         QString::fromUtf8("Die Level-Datei „%1“ gibt es nicht.").arg(QDir::toNativeSeparators(missing))},
        {"folder", false, unreadable,
         QString::fromUtf8("Die Level-Datei „%1“ kann nicht gelesen werden: Sie ist ein Ordner.")
             .arg(QDir::toNativeSeparators(unreadable))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form_ = std::make_unique<TForm1>();
        form_->SetLevelChooser(std::make_unique<ScriptedChooser>(&answers_, &dialogFolders_));
        if (c.computer) {
            form().Computer1->trigger();
        }
        const BrickGrid gridBefore = game().grid;
        const QImage pictureBefore = form().level->Picture().copy();
        BoxCloser closer;
        Load(c.path);
        ASSERT_EQ(closer.seen.size(), 1u);
        EXPECT_EQ(closer.seen[0].text, c.text);
        EXPECT_EQ(closer.seen[0].title, QStringLiteral("Tessaroll 3000"));
        EXPECT_EQ(closer.seen[0].icon, QMessageBox::NoIcon);
        EXPECT_EQ(closer.seen[0].buttons, 1);
        EXPECT_TRUE(game().grid == gridBefore);
        EXPECT_TRUE(form().level->Picture() == pictureBefore);
        EXPECT_TRUE(form().Levelladen1->isEnabled());
        EXPECT_FALSE(form().Spielstarten1->isEnabled());
        EXPECT_TRUE(form().Multiplayer1->menuAction()->isEnabled());
    }
}

TEST_F(MainWindowTest, DialogStartsInTheShippedLevelsAndThenInTheFolderLastUsed) {
    const QString shipped = ShippedLevelsFolder(QCoreApplication::applicationDirPath());
    EXPECT_EQ(QDir(shipped).canonicalPath(), QDir(QStringLiteral(TESSAROLL_LEVELS)).canonicalPath());
    Load(std::nullopt);
    BoxCloser closer;
    Load(folder_.filePath(QStringLiteral("fehlt.tsl")));
    Load(std::nullopt);
    // A name in a folder that does not exist leaves the last folder that does.
    Load(folder_.filePath(QStringLiteral("weg/tiefer/fehlt.tsl")));
    Load(std::nullopt);
    ASSERT_EQ(dialogFolders_.size(), 5u);
    EXPECT_EQ(QDir(dialogFolders_[0]).canonicalPath(), QDir(shipped).canonicalPath());
    EXPECT_EQ(dialogFolders_[1], dialogFolders_[0]);  // a cancelled dialog chose no folder
    EXPECT_EQ(QDir(dialogFolders_[2]).canonicalPath(), QDir(folder_.path()).canonicalPath());
    EXPECT_EQ(dialogFolders_[3], dialogFolders_[2]);
    EXPECT_EQ(dialogFolders_[4], dialogFolders_[2]);
    EXPECT_EQ(closer.seen.size(), 2u);  // both names were missing files
}

// What the real open dialog showed when it opened, and what it gave back.
struct DialogRun {
    QString filter;
    QString folderAtOpen;
    QString nameAtOpen;
    std::optional<QString> chosen;
};

// Opens the real dialog in START, types TYPED into its name field and accepts.
DialogRun RunLevelDialog(const QString& start, const QString& typed) {
    DialogRun run;
    run.chosen = QStringLiteral("not asked");
    QTimer::singleShot(50, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        run.filter = dialog->nameFilters().join(QLatin1Char(';'));
        run.folderAtOpen = dialog->directory().absolutePath();
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        run.nameAtOpen = name->text();
        name->setText(typed);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    FileDialogLevelChooser chooser;
    run.chosen = chooser.ChooseLevel(nullptr, start);
    return run;
}

// The real dialog: filter, default extension, a typed name that need not exist, a start folder that
// does not exist. It leaves nothing behind in the user's configuration folder.
TEST(LevelDialog, OffersTsLevelsAndAddsTheDefaultExtensionOnlyToNamesThatDoNotExist) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString here = QFileInfo(folder.path()).absoluteFilePath();
    QFile plain(folder.filePath(QStringLiteral("ohne")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString qtSettings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                               QStringLiteral("/QtProject.conf");
    const QFileInfo settingsBefore(qtSettings);
    const bool existedBefore = settingsBefore.exists();
    const QDateTime changedBefore = settingsBefore.lastModified();
    PrepareGameProcess();

    struct Case {
        const char* name;
        QString start;
        const char* typed;
        const char* chosen;
    } const cases[] = {
        {"a new name gets the extension", here, "neu", "neu.tsl"},
        {"an existing file without extension is taken as it is", here, "ohne", "ohne"},
        {"a name with an extension keeps it", here, "neu.txt", "neu.txt"},
        {"a folder that does not exist: its nearest existing folder", here + QStringLiteral("/weg/tiefer"),
         "neu", "neu.tsl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DialogRun run = RunLevelDialog(c.start, QString::fromUtf8(c.typed));
        EXPECT_EQ(run.filter, QStringLiteral("Tessaroll-Levels (*tsl)"));
        EXPECT_EQ(run.folderAtOpen, here);
        EXPECT_EQ(run.nameAtOpen, QString());
        ASSERT_TRUE(run.chosen.has_value());
        EXPECT_EQ(QFileInfo(*run.chosen).fileName(), QString::fromUtf8(c.chosen));
        EXPECT_EQ(QFileInfo(*run.chosen).absolutePath(), here);
    }
    const QFileInfo settingsAfter(qtSettings);
    EXPECT_EQ(settingsAfter.exists(), existedBefore) << qtSettings.toStdString();
    EXPECT_EQ(settingsAfter.lastModified(), changedBefore) << qtSettings.toStdString();
}

TEST(LevelDialog, TypedNamesAndStartFolders) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString here = QFileInfo(folder.path()).absoluteFilePath();
    for (const char* name : {"ohne", "mit.tsl", "punkt.", "beides", "beides.tsl"}) {
        QFile file(folder.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name;
    }
    ASSERT_TRUE(QDir(here).mkdir(QStringLiteral("mappe")));
    const auto at = [&here](const char* name) { return here + QLatin1Char('/') + QString::fromUtf8(name); };

    struct TypedCase {
        const char* typed;
        const char* chosen;
    } const typedCases[] = {
        {"ohne", "ohne"},            // exists as typed
        {"neu", "neu.tsl"},          // does not: the default extension
        {"mit.tsl", "mit.tsl"},      // exists with its extension
        {"fehlt.tsl", "fehlt.tsl"},  // missing, but has an extension
        {"fehlt.txt", "fehlt.txt"}, {"punkt.", "punkt."},
        {"beides", "beides"},  // the name as typed wins over the one with the extension
        {"mit", "mit.tsl"},
    };
    for (const TypedCase& c : typedCases) {
        EXPECT_EQ(LevelPathAsTyped(at(c.typed)), at(c.chosen)) << c.typed;
    }

    struct FolderCase {
        QString folder;
        QString start;
    } const folderCases[] = {
        {here, here},
        {at("mappe"), at("mappe")},
        {at("weg"), here},
        {at("weg/tiefer/noch"), here},
        {at("ohne"), here},  // a file is no folder to start in
        {here + QStringLiteral("/mappe/../weg"), here},
        {QString(), QString()},
    };
    for (const FolderCase& c : folderCases) {
        EXPECT_EQ(NearestExistingFolder(c.folder), c.start) << c.folder.toStdString();
    }
}

// ---------------------------------------------------------------------------------------------------
// Drawing

TEST_F(MainWindowTest, LoadingRepaintsTheWholePlayfieldAndAHitPaintsTheBrickOver) {
    // Game over leaves the last bricks on screen; the next level paints over everything.
    Load(WriteLevel(QStringLiteral("first.tsl"), false, {{3, 3, 10, 600, 300, 650, 320}}));
    form().Spielstarten1->trigger();
    {
        BoxCloser closer;
        Frame();  // only an indestructible brick: won at once
        ASSERT_EQ(closer.seen.size(), 1u);
        EXPECT_EQ(closer.seen[0].text, QStringLiteral("Gewonnen!"));
    }
    EXPECT_NE(PixelOf(form().level->Picture(), 620, 310), Cream);  // still shown after the game

    Load(WriteLevel(QStringLiteral("second.tsl"), false, {{1, 1, 1, 300, 440, 350, 460}}));
    EXPECT_EQ(PixelOf(form().level->Picture(), 620, 310), Cream);
    EXPECT_NE(PixelOf(form().level->Picture(), 320, 450), Cream);

    // The ball flies into the brick: it is painted over with the background, exactly its rectangle.
    form().Spielstarten1->trigger();
    game().ball = Box{330, 461, 20, 20};
    game().BallDY = -2;
    Frame();
    EXPECT_FALSE(game().grid[0][0].visible);
    const QImage& picture = form().level->Picture();
    for (int y = 440; y < 460; ++y) {
        for (int x = 300; x < 350; ++x) {
            ASSERT_EQ(PixelOf(picture, x, y), Cream) << x << "," << y;
        }
    }
}

TEST_F(MainWindowTest, AMissingBrickPictureStopsThePaintingThereAndTheGameCanStillStart) {
    const QImage stein3 = WrapPixels(BrickPicture(3)).copy();
    std::vector<SeenBox> seen;
    {
        BoxCloser closer;
        Load(WriteLevel(
            QStringLiteral("twelve.tsl"), false,
            {{1, 1, 3, 100, 100, 150, 120}, {1, 2, 12, 200, 100, 250, 120}, {1, 3, 3, 300, 100, 350, 120}}));
        seen = closer.seen;
    }
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("Resource STEIN12 not found."));
    EXPECT_EQ(seen[0].icon, QMessageBox::Critical);
    EXPECT_EQ(seen[0].title, ApplicationTitle());
    EXPECT_EQ(seen[0].buttons, 1);

    const QImage& picture = form().level->Picture();
    EXPECT_EQ(picture.pixel(110, 105), stein3.pixel(10, 5));  // drawn before the failure
    EXPECT_EQ(PixelOf(picture, 220, 110), Cream);             // the failing cell
    EXPECT_EQ(PixelOf(picture, 320, 110), Cream);             // after it: not drawn
    EXPECT_TRUE(game().grid[0][2].visible);                   // but read and in play
    EXPECT_EQ(game().grid[0][1].typ, 12);

    EXPECT_TRUE(form().Spielstarten1->isEnabled());
    EXPECT_FALSE(form().Levelladen1->isEnabled());
    form().Spielstarten1->trigger();
    EXPECT_TRUE(form().DXTimer1.Enabled());
    // And it plays: the ball flies.
    const Box ballAtStart = game().ball;
    for (int i = 0; i < 5; ++i) {
        Frame();
    }
    EXPECT_EQ(game().ball.Left, ballAtStart.Left - 5 * game().BallSpeed);
    EXPECT_EQ(game().ball.Top, ballAtStart.Top - 5 * game().BallSpeed);
}

TEST_F(MainWindowTest, BricksAtTheEdgesOfTheNumberRangeAreClipped) {
    const QImage stein8 = WrapPixels(BrickPicture(8)).copy();
    Load(WriteLevel(QStringLiteral("huge.tsl"), false,
                    {
                        {1, 1, 8, INT_MIN, INT_MIN, INT_MAX, INT_MAX},  // covers everything
                        {1, 2, 9, INT_MAX, 0, INT_MAX - 100, 560},      // far right, mirrored
                        {1, 3, 9, INT_MIN, INT_MIN, INT_MIN + 50, INT_MIN + 20},
                    }));
    const QImage& picture = form().level->Picture();
    // 2^32 - 1 pixels wide and high: the visible part lies just past the middle of the picture.
    const QRgb middle = stein8.pixel(25, 10);
    EXPECT_EQ(picture.pixel(0, 0), middle);
    EXPECT_EQ(picture.pixel(764, 559), middle);

    // A hit paints over the clipped rectangle only.
    form().FillPlayfieldRect(INT_MIN, 100, INT_MAX, 101);
    EXPECT_EQ(PixelOf(picture, 0, 100), Cream);
    EXPECT_EQ(PixelOf(picture, 764, 100), Cream);
    EXPECT_EQ(picture.pixel(0, 101), middle);
}

TEST_F(MainWindowTest, SeeThroughPixelsOfBallAndPanelShowThePlayfield) {
    Load(WriteLevel(QStringLiteral("empty.tsl"), false, {}));
    const QImage shown = PlayfieldOnScreen(form());
    // The ball's white corners let the cream show; its middle is the ball.
    const QRect ballBox = ToQRect(form().ball->geometry());
    EXPECT_EQ(PixelOf(shown, ballBox.left(), ballBox.top()), Cream);
    const QImage ballShown =
        WrapPixels(BallPicture()).scaled(ballBox.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    const QPoint middle = ballBox.center() - ballBox.topLeft();
    EXPECT_EQ(PixelOf(shown, ballBox.center().x(), ballBox.center().y()), QColor(ballShown.pixel(middle)));

    // The panel's green checks are see-through, its white ones are white.
    const QImage panel = WrapPixels(PanelPicture()).copy();
    const QRgb green = qRgb(147, 255, 147);
    int greenSeen = 0;
    int whiteSeen = 0;
    for (int y = 2; y < 8; ++y) {  // above the labels, inside the bevel
        for (int x = 60; x < 90; ++x) {
            const QColor on = PixelOf(shown, x, 504 + y);
            if (panel.pixel(x, y) == green) {
                EXPECT_EQ(on, Cream) << x << "," << y;
                ++greenSeen;
            } else {
                EXPECT_EQ(on, QColor(panel.pixel(x, y))) << x << "," << y;
                ++whiteSeen;
            }
        }
    }
    EXPECT_GT(greenSeen, 0);
    EXPECT_GT(whiteSeen, 0);
}

// ---------------------------------------------------------------------------------------------------
// Frames, keys and the end of a game

TEST_F(MainWindowTest, EndOfGameBoxSeesTheStateOfThatMoment) {
    Load(WriteLevel(QStringLiteral("far.tsl"), false, {{1, 1, 1, 10, 10, 60, 30}}));
    form().Spielstarten1->trigger();
    game().Lives = 1;
    form().SetLabel(StatusLabel::Label2, "1 Leben");
    game().Score = 5;
    game().ball = Box{100, form().OuterHeight() - 20, 20, 20};
    game().schlaeger.Left = 600;

    QString livesAtBox;
    QString scoreAtBox;
    QRect ballAtBox;
    QRect paddleAtBox;
    bool timerAtBox = true;
    BoxCloser closer([&] {
        livesAtBox = form().Label2->text();
        scoreAtBox = form().Label1->text();
        ballAtBox = ToQRect(form().ball->geometry());
        paddleAtBox = ToQRect(form().schlaeger->geometry());
        timerAtBox = form().DXTimer1.Enabled();
    });
    Frame();
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].text, QStringLiteral("Verloren!"));
    EXPECT_EQ(closer.seen[0].title, ApplicationTitle());
    const QPoint screenCentre = form().screen()->availableGeometry().center();
    EXPECT_LE((closer.seen[0].centre - screenCentre).manhattanLength(), 4)
        << closer.seen[0].centre.x() << "," << closer.seen[0].centre.y();
    EXPECT_EQ(closer.seen[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(livesAtBox, QStringLiteral("0 Leben"));
    EXPECT_EQ(scoreAtBox, QStringLiteral("0 Punkte"));  // the label was never told of the 5
    EXPECT_EQ(ballAtBox, QRect(327, 520, 20, 20));
    EXPECT_EQ(paddleAtBox, QRect(285, 544, 100, 10));
    EXPECT_FALSE(timerAtBox);

    EXPECT_EQ(form().Label2->text(), QStringLiteral("3 Leben"));
    EXPECT_EQ(form().Label1->text(), QStringLiteral("0 Punkte"));
    EXPECT_TRUE(form().Levelladen1->isEnabled());
}

TEST_F(MainWindowTest, KeysSteerThePaddlesThroughTheWindow) {
    TForm2 help;
    form().SetHelpWindow(&help);
    form().Mensch1->trigger();
    Load(WriteLevel(QStringLiteral("duel.tsl"), true, {{1, 1, 1, 10, 200, 60, 220}}));
    form().Spielstarten1->trigger();
    form().DXTimer1.SetEnabled(false);  // the test runs the frames itself
    const int paddle1 = game().schlaeger.Left;
    const int paddle2 = game().schlaeger2.Left;

    // A tap shorter than a frame acts once: 5 pixels now, then the glide.
    QTest::keyPress(form().windowHandle(), Qt::Key_Left);
    QTest::keyRelease(form().windowHandle(), Qt::Key_Left);
    Frame();
    EXPECT_EQ(game().schlaeger.Left, paddle1 - 5);
    // Keypad 6 steers paddle 2, even while the help window has the focus.
    form().Hilfe1->trigger();
    QTest::keyPress(help.windowHandle(), Qt::Key_6, Qt::KeypadModifier);
    Frame();
    QTest::keyRelease(help.windowHandle(), Qt::Key_6, Qt::KeypadModifier);
    EXPECT_EQ(game().schlaeger2.Left, paddle2 + 5);
    EXPECT_EQ(ToQRect(form().schlaeger2->geometry()).left(), game().schlaeger2.Left);
    EXPECT_EQ(ToQRect(form().schlaeger->geometry()).left(), game().schlaeger.Left);
}

TEST_F(MainWindowTest, ATapMadeWhileNoFramesRanDoesNotMoveThePaddleAKeyHeldStill) {
    const QString bricks = WriteLevel(QStringLiteral("bricks.tsl"), false, {{1, 1, 1, 10, 10, 60, 30}});
    QWindow* window = form().windowHandle();
    // Runs frames until paddle 1's glide has run out; returns how far it moved in all.
    const auto moved = [this] {
        const int before = game().schlaeger.Left;
        for (int i = 0; i < 8; ++i) {
            Frame();
        }
        return game().schlaeger.Left - before;
    };

    // Left tapped on the fresh window, the level loaded and the game started later.
    QTest::keyPress(window, Qt::Key_Left);
    QTest::keyRelease(window, Qt::Key_Left);
    Load(bricks);
    form().Spielstarten1->trigger();
    form().DXTimer1.SetEnabled(false);  // the test runs the frames itself
    EXPECT_EQ(moved(), 0);

    // Tapped while paused: forgotten when the game goes on. Tapped while it runs: one tap's glide.
    form().DXTimer1.SetEnabled(true);
    form().Pause1->trigger();
    ASSERT_EQ(form().Pause1->text(), QStringLiteral("&Fortsetzen"));
    QTest::keyPress(window, Qt::Key_Right);
    QTest::keyRelease(window, Qt::Key_Right);
    form().Pause1->trigger();
    form().DXTimer1.SetEnabled(false);
    EXPECT_EQ(moved(), 0);
    QTest::keyPress(window, Qt::Key_Right);
    QTest::keyRelease(window, Qt::Key_Right);
    EXPECT_EQ(moved(), 15);

    // A key held down when the game goes on still counts: the paddle moves in the first frame.
    form().DXTimer1.SetEnabled(true);
    form().Pause1->trigger();
    QTest::keyPress(window, Qt::Key_Left);
    form().Pause1->trigger();
    form().DXTimer1.SetEnabled(false);
    const int heldFrom = game().schlaeger.Left;
    Frame();
    EXPECT_EQ(game().schlaeger.Left, heldFrom - 5);
    QTest::keyRelease(window, Qt::Key_Left);
}

TEST_F(MainWindowTest, MinimisingPausesARunningGameAndRestoringLeavesItPaused) {
    TForm2 help;
    form().SetHelpWindow(&help);
    Load(WriteLevel(QStringLiteral("far.tsl"), false, {{1, 1, 1, 10, 10, 60, 30}}));
    form().Spielstarten1->trigger();
    const Box atStart = game().ball;
    ASSERT_TRUE(QTest::qWaitFor([&] { return game().ball != atStart; })) << "the game runs on its own timer";

    // The help window taking the focus, or the whole program going to the background, does not pause.
    form().Hilfe1->trigger();
    help.activateWindow();
    QApplicationStateChangeEvent background(Qt::ApplicationInactive);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &background);
    const Box beforeFocusChange = game().ball;
    ASSERT_TRUE(QTest::qWaitFor([&] { return game().ball != beforeFocusChange; }));
    EXPECT_TRUE(form().DXTimer1.Enabled());
    EXPECT_EQ(form().Pause1->text(), QStringLiteral("&Pause"));
    help.hide();

    // Minimised through the window system, as the desktop does: paused, the item offers to continue.
    SetMinimised(form(), true);
    EXPECT_FALSE(form().DXTimer1.Enabled());
    EXPECT_TRUE(form().Pause1->isEnabled());
    EXPECT_EQ(form().Pause1->text(), QStringLiteral("&Fortsetzen"));
    const Box minimised = game().ball;
    QTest::qWait(100);
    EXPECT_EQ(game().ball, minimised);

    // Restored: still paused, until the player continues.
    SetMinimised(form(), false);
    QTest::qWait(100);
    EXPECT_EQ(game().ball, minimised);
    EXPECT_FALSE(form().DXTimer1.Enabled());
    EXPECT_EQ(form().Pause1->text(), QStringLiteral("&Fortsetzen"));
    form().Pause1->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return game().ball != minimised; }));
    EXPECT_EQ(form().Pause1->text(), QStringLiteral("&Pause"));

    // Minimised by the program's own window call (the taskbar's way on some desktops): the same.
    form().setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(form().DXTimer1.Enabled());
    EXPECT_EQ(form().Pause1->text(), QStringLiteral("&Fortsetzen"));
    form().setWindowState(Qt::WindowNoState);
    QTest::qWait(50);
    EXPECT_FALSE(form().DXTimer1.Enabled());
    EXPECT_EQ(form().Pause1->text(), QStringLiteral("&Fortsetzen"));
}

TEST_F(MainWindowTest, FramesStandStillWhileAMenuOrTheInfoBoxIsOpen) {
    Load(WriteLevel(QStringLiteral("far.tsl"), false, {{1, 1, 1, 10, 10, 60, 30}}));
    form().Spielstarten1->trigger();
    QTest::qWait(100);
    const Box movingBefore = game().ball;
    ASSERT_NE(movingBefore, (Box{375, 520, 20, 20})) << "the game runs on its own timer";

    // The info box: nothing moves while it is open, however long.
    Box atOpen{};
    Box atClose{};
    BoxCloser closer([&] {
        atOpen = game().ball;
        QTest::qWait(120);
        atClose = game().ball;
    });
    form().Info2->trigger();
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(atOpen, atClose);

    // A menu: the same.
    form().Spiel1->popup(form().mapToGlobal(QPoint(10, 10)));
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    const Box menuOpen = game().ball;
    QTest::qWait(120);
    EXPECT_EQ(game().ball, menuOpen);
    form().Spiel1->close();
    // And afterwards the game goes on, one step at a time: no burst of frames made up.
    const Box resumed = game().ball;
    ASSERT_TRUE(QTest::qWaitFor([&] { return game().ball != resumed; }));
    const Box next = game().ball;
    EXPECT_LE(std::abs(next.Left - resumed.Left), 2);
}

// Collects the areas the playfield's window draws and sends to the screen.
class PaintWatcher final {
  public:
    explicit PaintWatcher(PlayfieldPicture* playfield)
        : connection_(QObject::connect(playfield->ScreenWindow(), &PlayfieldWindow::Shown,
                                       [this](const QRegion& area) {
                                           painted += area;
                                           ++paints;
                                       })) {}
    ~PaintWatcher() { QObject::disconnect(connection_); }
    PaintWatcher(const PaintWatcher&) = delete;
    PaintWatcher& operator=(const PaintWatcher&) = delete;
    QRegion painted;
    int paints = 0;

  private:
    QMetaObject::Connection connection_;
};

TEST_F(MainWindowTest, AFrameRepaintsOnlyWhatMovedAndABrickOnlyItsRectangle) {
    Load(WriteLevel(QStringLiteral("one.tsl"), false, {{1, 1, 1, 300, 440, 350, 460}}));
    form().Spielstarten1->trigger();
    form().DXTimer1.SetEnabled(false);  // the test runs the frames itself
    QApplication::processEvents();
    QTest::qWait(20);

    // A frame draws each sprite that moved once, in the rectangle round its old and new box, before
    // the frame returns; nothing is left to draw afterwards.
    const QRect ballBefore = ToQRect(form().ball->geometry());
    const QRect paddleBefore = ToQRect(form().schlaeger->geometry());
    PaintWatcher playfield(form().level);
    Frame();
    EXPECT_EQ(playfield.paints, 1);
    const QRegion moved = QRegion(ballBefore.united(ToQRect(form().ball->geometry()))) +
                          (paddleBefore == ToQRect(form().schlaeger->geometry())
                               ? QRect()
                               : paddleBefore.united(ToQRect(form().schlaeger->geometry())));
    EXPECT_EQ(playfield.painted, moved);
    QApplication::processEvents();
    QTest::qWait(20);
    EXPECT_EQ(playfield.paints, 1);

    // A hit repaints the brick's rectangle and the score label besides the sprites, nothing more.
    game().ball = Box{330, 461, 20, 20};
    game().BallDY = -2;
    const QRect shownBallBefore = ToQRect(form().ball->geometry());
    const QRect labelBefore = form().Label1->geometry();
    PaintWatcher hit(form().level);
    Frame();
    QApplication::processEvents();
    QTest::qWait(20);
    ASSERT_FALSE(game().grid[0][0].visible) << "the ball was meant to hit the brick";
    const QRegion allowedForHit = QRegion(shownBallBefore.united(QRect(330, 461, 20, 20))) +
                                  shownBallBefore.united(ToQRect(form().ball->geometry())) +
                                  QRegion(300, 440, 50, 20) + labelBefore + form().Label1->geometry() +
                                  ToQRect(form().schlaeger->geometry());
    EXPECT_TRUE(hit.painted.intersects(QRect(300, 440, 50, 20)));
    EXPECT_TRUE(hit.painted.intersects(ToQRect(form().ball->geometry())));
    EXPECT_TRUE((hit.painted - allowedForHit).isEmpty())
        << "repainted beyond the hit: " << (hit.painted - allowedForHit).boundingRect().width() << "x"
        << (hit.painted - allowedForHit).boundingRect().height();
}

// The picture with its bottom-left pixel's colour made see-through, as Qt would key it.
QImage QtSeeThrough(const QImage& picture) {
    QImage keyed = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = keyed.pixel(0, keyed.height() - 1);
    for (int y = 0; y < keyed.height(); ++y) {
        for (int x = 0; x < keyed.width(); ++x) {
            if (keyed.pixel(x, y) == key) {
                keyed.setPixel(x, y, 0);
            }
        }
    }
    return keyed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The picture the window should show: the playfield picture with ball, paddle 1 and paddle 2 over
// it, each scaled to its box with nearest pixels and, for the ball, its see-through colour left out.
// (The status panel's corner is left to the tests above.)
QImage ExpectedPlayfield(TForm1& form) {
    QImage expected = form.level->Picture().convertToFormat(QImage::Format_RGB32);
    QPainter painter(&expected);
    const auto draw = [&painter](const QImage& picture, const QRect& box) {
        if (!box.isEmpty()) {
            painter.drawImage(box.topLeft(),
                              picture.scaled(box.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
    };
    draw(QtSeeThrough(WrapPixels(BallPicture())), ToQRect(form.ball->geometry()));
    draw(WrapPixels(PaddlePicture()).copy(), ToQRect(form.schlaeger->geometry()));
    if (form.schlaeger2->isVisible()) {
        draw(WrapPixels(PaddlePicture()).copy(), ToQRect(form.schlaeger2->geometry()));
    }
    return expected;
}

TEST_F(MainWindowTest, TheScreenShowsThePictureWithTheSpritesAfterEveryFrame) {
    // A shipped two-player level played for a while: the ball hits bricks, grows or shrinks, the
    // paddles move and change their width. What is on the screen after the frames' small repaints
    // is the whole picture drawn afresh, and that picture is the playfield with the sprites on it.
    form().Computer1->trigger();
    Load(QStringLiteral(TESSAROLL_LEVELS "/m4-kugelsturm.tsl"));
    ASSERT_TRUE(form().Spielstarten1->isEnabled()) << "the level did not load";
    form().Spielstarten1->trigger();
    form().DXTimer1.SetEnabled(false);  // the test runs the frames itself
    BoxCloser closer;
    const QRect panel(0, 504, 97, 57);
    for (int frame = 1; frame <= 600; ++frame) {
        Frame();
        if (frame % 100 != 0) {
            continue;
        }
        const QImage onScreen = PlayfieldOnScreen(form());
        const QImage afresh = form().level->Render();
        ASSERT_EQ(onScreen.size(), afresh.size());
        ASSERT_TRUE(onScreen == afresh) << "frame " << frame;
        const QImage expected = ExpectedPlayfield(form());
        for (int y = 0; y < PlayfieldHeight; ++y) {
            for (int x = 0; x < PlayfieldWidth; ++x) {
                if (!panel.contains(x, y)) {
                    ASSERT_EQ(afresh.pixel(x, y), expected.pixel(x, y))
                        << "frame " << frame << " at " << x << "," << y;
                }
            }
        }
    }
    EXPECT_TRUE(form().schlaeger2->isVisible());
}

TEST_F(MainWindowTest, ANewScoreShowsInThePanelOverThePlayfield) {
    Load(WriteLevel(QStringLiteral("empty.tsl"), false, {}));
    const QRect label = form().Label1->geometry();
    const QImage before = PlayfieldOnScreen(form()).copy(label);
    form().SetLabel(StatusLabel::Label1, "123456789 Punkte");
    const QImage after = PlayfieldOnScreen(form());
    EXPECT_NE(after.copy(label), before) << "the old score is still shown";
    EXPECT_EQ(after, form().level->Render());
    // The label grew to the right; its new text lies over the playfield's cream beside the panel.
    ASSERT_GT(form().Label1->geometry().right(), 97);
    int blueish = 0;
    for (int y = label.top(); y <= label.bottom(); ++y) {
        for (int x = 98; x <= form().Label1->geometry().right(); ++x) {
            blueish += qBlue(after.pixel(x, y)) > qRed(after.pixel(x, y)) + 60 ? 1 : 0;
        }
    }
    EXPECT_GT(blueish, 20);
}

TEST(SpriteCopy, DrawsWhatQtsPainterDrawsOfTheKeyedPictureScaled) {
    // Pictures with a see-through colour (the bottom-left one) and opaque ones, each scaled up and
    // down and drawn clipped over a striped background by the picture room and by Qt's painter.
    PixelBuffer keyed(8, 6, 0xFFFF0000);
    keyed.SetPixel(3, 2, 0xFF0A141E);
    keyed.SetPixel(7, 0, 0xFF28323C);
    struct Case {
        const char* name;
        PixelBuffer picture;
        bool transparent;
    } const cases[] = {
        {"see-through corner", keyed, true},
        {"opaque", keyed, false},
        {"ball", BallPicture(), true},
        {"paddle", PaddlePicture(), false},
    };
    PixelBuffer background(40, 30);
    for (int y = 0; y < background.Height(); ++y) {
        for (int x = 0; x < background.Width(); ++x) {
            background.SetPixel(x, y, (x + y) % 3 == 0 ? 0xFFFDF1C8 : 0xFF14C85A);
        }
    }
    for (const Case& c : cases) {
        for (const QRect box : {QRect(5, 4, 16, 12), QRect(3, 2, 7, 5), QRect(1, 1, 33, 27)}) {
            Sprite sprite(c.picture, c.transparent);
            sprite.Place(ToPictureRect(box));
            const QRect clip(9, 2, 30, 8);
            QImage painted = WrapPixels(background).copy();
            {
                QPainter painter(&painted);
                painter.setClipRect(clip);
                const QImage source =
                    c.transparent ? QtSeeThrough(WrapPixels(c.picture)) : WrapPixels(c.picture).copy();
                painter.drawImage(box.topLeft(),
                                  source.scaled(box.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
            }
            PixelBuffer copied = background;
            sprite.Copy(copied, ToPictureRect(clip));
            EXPECT_TRUE(WrapPixels(copied) == painted) << c.name << " " << box.width();
            EXPECT_FALSE(copied == background) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// A level named on the command line

QString ShippedLevel(const char* name) {
    return QDir(QStringLiteral(TESSAROLL_LEVELS)).filePath(QLatin1String(name));
}

int VisibleBricks(const BrickGrid& grid) {
    int count = 0;
    for (const auto& row : grid) {
        count += static_cast<int>(
            std::count_if(row.begin(), row.end(), [](const TBrick& b) { return b.visible; }));
    }
    return count;
}

// A path as the system gives it to a program: its bytes.
std::string Bytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

// "file://" and PATH with every byte escaped that an address must escape (and the letters left).
std::string FileAddressOf(const std::string& path, const std::string& host = {}) {
    std::string address = "file://" + host;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '/' || c == '-' || c == '.' || c == '_') {
            address.push_back(c);
        } else {
            static const char digits[] = "0123456789ABCDEF";
            address += {'%', digits[byte >> 4], digits[byte & 15]};
        }
    }
    return address;
}

TEST_F(MainWindowTest, ALevelOnTheCommandLineLoadsAsLevelLadenWithTheComputerChosenForTwoPaddles) {
    using Arguments = std::function<std::vector<std::string>(const std::string& path)>;
    const Arguments alone = [](const std::string& path) { return std::vector<std::string>{path}; };
    const Arguments afterTheEndOfOptions = [](const std::string& path) {
        return std::vector<std::string>{"--", path};
    };
    const Arguments asAddress = [](const std::string& path) {
        return std::vector<std::string>{FileAddressOf(path)};
    };
    struct Case {
        const char* level;
        bool twoPaddles;
        Arguments arguments;
        // The level copied into a folder of its own under this name (bytes); empty: the shipped file.
        std::string copyAs;
        // The copy named by its bare name, from its folder as the current one; else by its full path.
        bool bareName = false;
    } const cases[] = {
        {"01-erste-schritte.tsl", false, alone, {}},
        {"beispiel.tsl", false, alone, {}},
        {"duell.tsl", true, alone, {}},
        {"m1-doppelpass.tsl", true, alone, {}},
        {"duell.tsl", true, afterTheEndOfOptions, {}},
        // After "--" a name that starts with a dash is a file (and Qt never sees it to take it for one
        // of its options, as QtArgumentsTest shows).
        {"01-erste-schritte.tsl", false, afterTheEndOfOptions, "-x.tsl", true},
        {"beispiel.tsl", false, afterTheEndOfOptions, "-style", true},
        {"m1-doppelpass.tsl", true, asAddress, {}},
        {"beispiel.tsl",
         false,
         [](const std::string& path) { return std::vector<std::string>{FileAddressOf(path, "localhost")}; },
         {}},
        {"01-erste-schritte.tsl", false, asAddress, "mit Leerzeichen, Umlaut ä und #.tsl"},
        // Names that are no UTF-8 (here Latin-1), as they stand and in an address.
        {"duell.tsl", true, alone, "\xFF\xFE-duell.tsl"},
        {"01-erste-schritte.tsl", false, asAddress,
         "stra\xDF"
         "e.tsl"},
    };
    for (const Case& c : cases) {
        const QString shipped = ShippedLevel(c.level);
        std::string path = Bytes(shipped);
        QTemporaryDir copyFolder;
        if (!c.copyAs.empty()) {
            path = Bytes(copyFolder.path()) + "/" + c.copyAs;
            std::ofstream(path, std::ios::binary) << std::ifstream(Bytes(shipped), std::ios::binary).rdbuf();
        }
        // Before QTemporaryDir, which cannot name a name that is no UTF-8 to remove it.
        const auto removeCopy = qScopeGuard([&] {
            if (!c.copyAs.empty()) {
                ::unlink(path.c_str());
            }
        });
        const std::vector<std::string> arguments = c.arguments(c.bareName ? c.copyAs : path);
        SCOPED_TRACE(::testing::PrintToString(arguments));
        // A bare name is found from the current folder.
        const QString before = QDir::currentPath();
        const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
        if (c.bareName) {
            ASSERT_TRUE(QDir::setCurrent(copyFolder.path()));
        }
        // The same level through the menu, after the opponent a player needs for it.
        TForm1 byMenu;
        byMenu.SetLevelChooser(std::make_unique<ScriptedChooser>(&answers_, &dialogFolders_));
        if (c.twoPaddles) {
            byMenu.Computer1->trigger();
        }
        answers_.push_back(shipped);
        byMenu.Levelladen1->trigger();
        ASSERT_TRUE(byMenu.Spielstarten1->isEnabled()) << "the menu did not load the level";

        form_ = std::make_unique<TForm1>();
        form_->SetLevelChooser(std::make_unique<ScriptedChooser>(&answers_, &dialogFolders_));
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        BoxCloser closer;
        form().OpenCommandLine(arguments);

        EXPECT_THAT(closer.seen, ::testing::IsEmpty());
        // The next "Level laden" starts in the level's folder.
        const QString levelFolder = c.copyAs.empty() ? QFileInfo(shipped).absolutePath() : copyFolder.path();
        EXPECT_EQ(QDir(form().LevelFolder()).canonicalPath(), QDir(levelFolder).canonicalPath());
        EXPECT_EQ(form().Computer1->isChecked(), c.twoPaddles);
        EXPECT_FALSE(form().Mensch1->isChecked());
        EXPECT_EQ(form().Multiplayer1->menuAction()->isChecked(), c.twoPaddles);
        EXPECT_EQ(game().Opponent, c.twoPaddles ? OpponentComputer : OpponentNone);
        std::string caption;
        EXPECT_EQ(MarksOf(form(), caption), LevelLoaded);
        EXPECT_GT(VisibleBricks(game().grid), 0);
        EXPECT_TRUE(game().grid == byMenu.game().grid);
        EXPECT_TRUE(form().level->Picture() == byMenu.level->Picture());
        EXPECT_EQ(PixelOf(form().level->Picture(), 2, 2), Cream);
        // The window shows the painted level.
        EXPECT_EQ(PixelOf(PlayfieldOnScreen(form()), 2, 2), Cream);

        // And it plays: the ball flies, paddle 2 is there with two paddles and steered by the computer.
        form().Spielstarten1->trigger();
        EXPECT_EQ(MarksOf(form(), caption), Running);
        const Box ballAtStart = game().ball;
        for (int i = 0; i < 20; ++i) {
            Frame();
        }
        EXPECT_NE(game().ball, ballAtStart);
        EXPECT_EQ(form().schlaeger2->isVisible(), c.twoPaddles);
        EXPECT_THAT(closer.seen, ::testing::IsEmpty());
    }
}

TEST_F(MainWindowTest, AnythingButOneLevelFileOnTheCommandLineGetsAMessageAndNoLevel) {
    const std::string single = Bytes(ShippedLevel("01-erste-schritte.tsl"));
    const std::string duel = Bytes(ShippedLevel("duell.tsl"));
    const QString usage = QStringLiteral("\nAufruf: tessaroll3000 [--] [Level-Datei]");
    const auto option = [](const std::string& name) {
        return QString::fromUtf8("Die Option „%1“ kennt das Spiel nicht.").arg(QString::fromStdString(name));
    };
    const auto extra = [](const std::string& argument) {
        return QString::fromUtf8("Das Spiel öffnet nur eine Level-Datei; „%1“ ist eine zu viel.")
            .arg(QString::fromStdString(argument));
    };
    const auto elsewhere = [](const std::string& address) {
        return QString::fromUtf8("Das Spiel öffnet nur Dateien auf diesem Rechner, keine Adresse wie „%1“.")
            .arg(QString::fromStdString(address));
    };
    const auto malformed = [](const std::string& address) {
        return QString::fromUtf8("„%1“ ist keine gültige file://-Adresse.")
            .arg(QString::fromStdString(address));
    };
    const std::string web = "http://www.tessaroll.example/duell.tsl";
    const std::string otherMachine = "file://server" + single;
    const std::string badEscape = "file://" + single + "%zz";
    const std::string escapedNul = "file:///tmp/level%00.tsl";
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        QString text;
    } const cases[] = {
        {"two levels", {single, duel}, extra(duel)},
        {"a two-paddle level and another", {duel, single}, extra(single)},
        {"two levels after the end of the options", {"--", single, duel}, extra(duel)},
        {"an option", {"--hilfe"}, option("--hilfe")},
        {"a lone dash", {"-"}, option("-")},
        {"an option before the level", {"-v", single}, option("-v")},
        {"an option after the level", {single, "--vollbild"}, option("--vollbild")},
        {"an option after a second level", {single, duel, "-x"}, extra(duel)},
        {"an option before the end of the options", {"-x", "--", single}, option("-x")},
        // After "--" it is a name: a second file.
        {"an option after the end of the options", {"--", single, "-x"}, extra("-x")},
        {"the end of the options twice", {"--", single, "--"}, extra("--")},
        {"an empty second argument", {single, ""}, extra("")},
        {"an address on the web", {web}, elsewhere(web)},
        {"a file address of another machine", {otherMachine}, elsewhere(otherMachine)},
        {"a file address with a broken escape", {badEscape}, malformed(badEscape)},
        {"a file address with an escaped NUL", {escapedNul}, malformed(escapedNul)},
        {"a file address without a path", {"file://localhost"}, malformed("file://localhost")},
        // Shown as typed, not as markup.
        {"markup in an option", {"-<b>fett</b>"}, option("-<b>fett</b>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form_ = std::make_unique<TForm1>();
        form_->SetLevelChooser(std::make_unique<ScriptedChooser>(&answers_, &dialogFolders_));
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
        const QImage pictureBefore = form().level->Picture().copy();
        BoxCloser closer;
        form().OpenCommandLine(c.arguments);

        ASSERT_EQ(closer.seen.size(), 1u);
        EXPECT_EQ(closer.seen[0].text, c.text + usage);
        EXPECT_EQ(closer.seen[0].format, Qt::PlainText);
        EXPECT_EQ(closer.seen[0].title, QStringLiteral("Tessaroll 3000"));
        EXPECT_EQ(closer.seen[0].icon, QMessageBox::NoIcon);
        EXPECT_EQ(closer.seen[0].buttons, 1);
        std::string caption;
        EXPECT_EQ(MarksOf(form(), caption), NoLevel);
        EXPECT_EQ(VisibleBricks(game().grid), 0);
        EXPECT_TRUE(form().level->Picture() == pictureBefore);
        EXPECT_EQ(game().Opponent, OpponentNone);
        EXPECT_FALSE(form().Computer1->isChecked());

        // The game goes on as if started without a level.
        Load(QFile::decodeName(single.c_str()));
        EXPECT_EQ(MarksOf(form(), caption), LevelLoaded);
        EXPECT_GT(VisibleBricks(game().grid), 0);
        EXPECT_EQ(closer.seen.size(), 1u);
    }
}

// ---------------------------------------------------------------------------------------------------
// Bad level files through "&Level laden"

// Gives the path it was made with, after removing the file: the file vanishes between the dialog and
// the read.
class VanishingChooser final : public LevelChooser {
  public:
    explicit VanishingChooser(QString path) : path_(std::move(path)) {}
    std::optional<QString> ChooseLevel(QWidget*, const QString&) override {
        QFile::remove(path_);
        return path_;
    }

  private:
    QString path_;
};

class BadLevelFileTest : public MainWindowTest, public ::testing::WithParamInterface<testkit::BadLevelFile> {
  protected:
    // The grid the level file gives, for those that load.
    static BrickGrid ExpectedGrid(const testkit::BadLevelFile& file) {
        BrickGrid expected{};
        for (const testkit::ExpectedBrick& b : file.bricks) {
            BrickAt(expected, Cell{b.row, b.column}) = TBrick{true, b.typ, b.left, b.top, b.right, b.bottom};
        }
        return expected;
    }
    // The message that refuses the file SHOWN (as the box names it).
    static QString RefusalText(testkit::Outcome outcome, const QString& shown) {
        const QString unreadable =
            QString::fromUtf8("Die Level-Datei „%1“ kann nicht gelesen werden: ").arg(shown);
        switch (outcome) {
            case testkit::Outcome::NotFound:
                return QString::fromUtf8("Die Level-Datei „%1“ gibt es nicht.").arg(shown);
            case testkit::Outcome::PathNotAFolder:
                return unreadable + QString::fromUtf8("Ein Teil ihres Pfads ist kein Ordner.");
            case testkit::Outcome::NameTooLong:
                return unreadable + QString::fromUtf8("Ihr Name oder ihr Pfad ist zu lang.");
            case testkit::Outcome::NoPermission:
                return unreadable + QString::fromUtf8("Die Berechtigung dazu fehlt.");
            case testkit::Outcome::Folder:
                return unreadable + QString::fromUtf8("Sie ist ein Ordner.");
            case testkit::Outcome::NotRegular:
                return unreadable +
                       QString::fromUtf8(
                           "Sie ist keine gewöhnliche Datei, sondern etwa eine Pipe oder ein Gerät.");
            case testkit::Outcome::Unreadable:
                // The only one that quotes the system (a loop of links in the table).
                return unreadable + QString::fromUtf8("Das System meldet „%1“.")
                                        .arg(QString::fromStdString(
                                            std::error_code(ELOOP, std::generic_category()).message()));
            case testkit::Outcome::NotALevel:
                return QString::fromUtf8("Die Datei „%1“ enthält kein Level.").arg(shown);
            case testkit::Outcome::TooLarge:
                return QString::fromUtf8(
                           "Die Level-Datei „%1“ ist zu groß. Eine Level-Datei hat höchstens 4 MiB.")
                    .arg(shown);
            case testkit::Outcome::Loads:
                break;
        }
        return {};
    }
};

TEST_P(BadLevelFileTest, LoadsAsTheLevelRulesSayOrIsRefusedWithAMessageChangingNothing) {
    const testkit::BadLevelFile& file = GetParam();
    if (file.needsPermissions && ::geteuid() == 0) {
        GTEST_SKIP() << "root reads files without read permission";
    }
    // As the dialog hands it over: a name that is no UTF-8 with its stray bytes replaced.
    const QString path = QFile::decodeName(file.make(folder_.path().toStdString()).c_str());
    const QString shown = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (file.vanishes) {
        form().SetLevelChooser(std::make_unique<VanishingChooser>(path));
    }

    const BrickGrid gridBefore = game().grid;
    const QImage pictureBefore = form().level->Picture().copy();
    BoxCloser closer;
    Load(path);

    if (file.outcome == testkit::Outcome::Loads) {
        EXPECT_THAT(closer.seen, ::testing::IsEmpty());
        const BrickGrid expected = ExpectedGrid(file);
        for (int row = 0; row < BrickRows; ++row) {
            for (int column = 0; column < BrickColumns; ++column) {
                EXPECT_EQ(game().grid[row][column], expected[row][column])
                    << "cell " << row + 1 << "_" << column + 1;
            }
        }
        EXPECT_TRUE(form().Spielstarten1->isEnabled());
        EXPECT_FALSE(form().Levelladen1->isEnabled());
        return;
    }

    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].text, RefusalText(file.outcome, shown));
    EXPECT_EQ(closer.seen[0].title, QStringLiteral("Tessaroll 3000"));
    EXPECT_EQ(closer.seen[0].icon, QMessageBox::NoIcon);
    EXPECT_TRUE(game().grid == gridBefore);
    EXPECT_TRUE(form().level->Picture() == pictureBefore);
    EXPECT_TRUE(form().Levelladen1->isEnabled());
    EXPECT_FALSE(form().Spielstarten1->isEnabled());
    EXPECT_TRUE(form().Multiplayer1->menuAction()->isEnabled());
}

// The same files named on the command line: the same level or the same message, and after a message
// the game starts without a level and loads the next one from the menu.
TEST_P(BadLevelFileTest, OnTheCommandLineLoadOrAreRefusedAsThroughTheMenu) {
    const testkit::BadLevelFile& file = GetParam();
    if (file.needsPermissions && ::geteuid() == 0) {
        GTEST_SKIP() << "root reads files without read permission";
    }
    if (file.vanishes) {
        GTEST_SKIP() << "no dialog comes between naming a file on the command line and reading it";
    }
    const std::string path = file.make(folder_.path().toStdString());
    // QTemporaryDir cannot name a name that is no UTF-8 to remove it.
    const auto removeIt = qScopeGuard([&] {
        if (file.nameNotUtf8) {
            ::unlink(path.c_str());
        }
    });
    const QString shown =
        QDir::toNativeSeparators(QFileInfo(QFile::decodeName(path.c_str())).absoluteFilePath());
    const QImage pictureBefore = form().level->Picture().copy();
    BoxCloser closer;
    form().OpenCommandLine({path});
    std::string caption;

    if (file.outcome == testkit::Outcome::Loads) {
        EXPECT_THAT(closer.seen, ::testing::IsEmpty());
        EXPECT_TRUE(game().grid == ExpectedGrid(file));
        EXPECT_EQ(MarksOf(form(), caption), LevelLoaded);
        return;
    }
    ASSERT_EQ(closer.seen.size(), 1u);
    EXPECT_EQ(closer.seen[0].text, RefusalText(file.outcome, shown));
    EXPECT_EQ(closer.seen[0].title, QStringLiteral("Tessaroll 3000"));
    EXPECT_EQ(closer.seen[0].icon, QMessageBox::NoIcon);
    EXPECT_EQ(VisibleBricks(game().grid), 0);
    EXPECT_TRUE(form().level->Picture() == pictureBefore);
    EXPECT_EQ(MarksOf(form(), caption), NoLevel);
    EXPECT_EQ(game().Opponent, OpponentNone);

    Load(ShippedLevel("01-erste-schritte.tsl"));
    EXPECT_EQ(MarksOf(form(), caption), LevelLoaded);
    EXPECT_EQ(closer.seen.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, BadLevelFileTest, ::testing::ValuesIn(testkit::BadLevelFiles()),
                         [](const ::testing::TestParamInfo<testkit::BadLevelFile>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace tessaroll
