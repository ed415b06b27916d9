#include "editor/EditorWindow.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QLockFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QToolButton>
#include <QTranslator>
#include <QUrl>
#include <QVBoxLayout>

#include <sys/stat.h>
#include <algorithm>

#include <array>
#include <map>
#include <string>

#include "authoring/LevelCheck.h"
#include "commandline/CommandLine.h"
#include "core/BrickTypes.h"
#include "core/LevelStart.h"
#include "editor/BrickPanel.h"
#include "levels/FileNames.h"
#include "media/GameAssets.h"
#include "playfield/GridMapping.h"

namespace tessaroll {

namespace {

// The description's text box. Qt 6.4's text boxes crash when an empty clipboard is pasted into them
// (Ctrl+V, or the middle button's selection, with no data or none at all): such a paste inserts
// nothing here.
class DescriptionBox final : public QPlainTextEdit {
  public:
    using QPlainTextEdit::QPlainTextEdit;

  protected:
    bool canInsertFromMimeData(const QMimeData* source) const override {
        return HasData(source) && QPlainTextEdit::canInsertFromMimeData(source);
    }
    void insertFromMimeData(const QMimeData* source) override {
        if (HasData(source)) {
            QPlainTextEdit::insertFromMimeData(source);
        }
    }

  private:
    static bool HasData(const QMimeData* source) { return source != nullptr && !source->formats().isEmpty(); }
};

constexpr char RecentKey[] = "ZuletztGeoeffnet";
constexpr int RecentLimit = 8;
// The eraser's place in the palette's button group (the types have their numbers).
constexpr int EraserId = -2;
// The side panel's narrowest width, which the level check's lines need.
constexpr int SidePanelMinWidth = 260;

// The key that picks each type in the palette: 0 to 9, then A and B.
QString KeyOfType(std::int32_t typ) {
    // The letters go on where the digits end: type 9 gives "9", type 10 gives 'A' + 0 = "A" and
    // type 11 gives "B". keyPressEvent holds the reverse mapping, so the two must change together.
    return typ < 10 ? QString::number(typ) : QString(QLatin1Char(static_cast<char>('A' + typ - 10)));
}

// The drawing tools in their row, each with its key (none of the palette's keys), and the key of
// "Symmetrie".
struct ToolEntry {
    CanvasTool tool;
    const char* name;
    const char* tip;
    Qt::Key key;
};
constexpr std::array<ToolEntry, 6> ToolEntries{{
    {CanvasTool::Pen, "Stift", "Stift: malt Zelle für Zelle", Qt::Key_S},
    {CanvasTool::Line, "Linie", "Linie: malt eine gerade Linie von Zelle zu Zelle", Qt::Key_L},
    {CanvasTool::Rectangle, "Rechteck", "Rechteck: füllt ein Rechteck", Qt::Key_E},
    {CanvasTool::Fill, "Füllen", "Füllen: füllt die zusammenhängende Fläche gleicher Zellen", Qt::Key_F},
    {CanvasTool::Select, "Auswahl",
     "Auswahl: Steine anklicken (Umschalt fügt hinzu) oder aufziehen, ziehen verschiebt, die Griffe ändern "
     "die "
     "Größe; Alt ohne Einrasten, Pfeiltasten verschieben, Entf löscht",
     Qt::Key_W},
    {CanvasTool::Brick, "Stein", "Stein: zieht einen neuen Stein beliebiger Größe auf", Qt::Key_N},
}};
constexpr Qt::Key SymmetryKey = Qt::Key_Y;

// The scroll area the field lies in. It asks for room for the whole field at its zoom, and never
// for less than the field at 100 %, so that the window shows the field at 100 % as it always did;
// zoomed in beyond the window, the field scrolls.
class FieldScroller final : public QScrollArea {
  public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override {
        const QSize frame(2 * frameWidth(), 2 * frameWidth());
        return widget()->size().expandedTo(QSize(PlayfieldWidth, PlayfieldHeight)) + frame;
    }
    QSize minimumSizeHint() const override {
        return QSize(PlayfieldWidth, PlayfieldHeight) + QSize(2 * frameWidth(), 2 * frameWidth());
    }
};

QString ZoomText(int percent) {
    return QString::fromUtf8("Zoom %1 %").arg(percent);
}

QString KeyName(Qt::Key key) {
    return QKeySequence(key).toString(QKeySequence::NativeText);
}

// How many recovery names a level has: one for each editor window on it at the same time.
constexpr int RecoveryNames = 32;

QString RecoveryName(const QString& base, int number) {
    return number == 1 ? base : base + QString::number(number);
}

// The lock that holds a recovery name for one window. It is never taken as stale by its age, only
// when the editor that holds it is gone: a window may edit a level for hours.
std::unique_ptr<QLockFile> RecoveryLock(const QString& recoveryPath) {
    auto lock = std::make_unique<QLockFile>(recoveryPath + QStringLiteral(".lock"));
    lock->setStaleLockTime(0);
    return lock;
}

// The SHA-256 of a file's bytes, or nothing when it cannot be read.
std::optional<QByteArray> FileHash(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        return std::nullopt;
    }
    return hash.result();
}

// When a recovery copy was written, for the question whether to take it back: "vor 5 Minuten
// (03.05.2025, 14:12 Uhr)", or the day and time alone after a day.
QString AgeText(const QDateTime& written, const QDateTime& now) {
    const QString when =
        QLocale(QLocale::German, QLocale::Germany).toString(written, QStringLiteral("dd.MM.yyyy, HH:mm"));
    const qint64 seconds = written.secsTo(now);
    if (seconds < 0 || seconds >= qint64{24} * 3600) {
        return QString::fromUtf8("am %1 Uhr").arg(when);
    }
    QString ago;
    if (seconds < 60) {
        ago = QString::fromUtf8("vor weniger als einer Minute");
    } else if (seconds < 3600) {
        const qint64 minutes = seconds / 60;
        ago = minutes == 1 ? QStringLiteral("vor 1 Minute") : QStringLiteral("vor %1 Minuten").arg(minutes);
    } else {
        const qint64 hours = seconds / 3600;
        ago = hours == 1 ? QStringLiteral("vor 1 Stunde") : QStringLiteral("vor %1 Stunden").arg(hours);
    }
    return QString::fromUtf8("%1 (%2 Uhr)").arg(ago, when);
}

// What a recovery copy holds that SAVED does not: "12 Zellen, die Beschreibung und „Multiplayer“".
QString DifferenceText(const DocumentState& copy, const DocumentState& saved) {
    int cells = 0;
    for (std::size_t row = 0; row < copy.level.cells.size(); ++row) {
        for (std::size_t column = 0; column < copy.level.cells[row].size(); ++column) {
            const TBrick& a = copy.level.cells[row][column];
            const TBrick& b = saved.level.cells[row][column];
            // An invisible cell is empty whatever else the reader kept of it.
            if (a.visible != b.visible || (a.visible && a != b)) {
                ++cells;
            }
        }
    }
    QStringList parts;
    if (cells > 0) {
        parts << (cells == 1 ? QStringLiteral("1 Zelle") : QStringLiteral("%1 Zellen").arg(cells));
    }
    if (copy.description != saved.description) {
        parts << QStringLiteral("die Beschreibung");
    }
    if (copy.level.multiplayer != saved.level.multiplayer) {
        parts << QString::fromUtf8("„Multiplayer“");
    }
    if (parts.size() > 1) {
        const QString last = parts.takeLast();
        return parts.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
    }
    return parts.join(QString());
}

// Whether A and B name the same file however each is spelt (through a folder link, a hard link, "..").
bool IsSameFile(const QString& a, const QString& b) {
    struct stat first {};
    struct stat second {};
    return ::stat(QFile::encodeName(a).constData(), &first) == 0 &&
           ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

}  // namespace

void SetUpEditorApplication() {
    QApplication::setOrganizationName(QStringLiteral("Tessaroll"));
    QApplication::setApplicationName(QStringLiteral("tessaroll3000-editor"));
    // The name of the installed desktop entry: desktops (Wayland's application id among them) find
    // the editor's name and icon through it.
    QGuiApplication::setDesktopFileName(QStringLiteral("example.tessaroll.Tessaroll3000Editor"));
    // The dialogs' own buttons and labels in German, as in the game, where the system has Qt's
    // translations. The translator lives as long as the application.
    auto* qtTexts = new QTranslator(QCoreApplication::instance());
    if (qtTexts->load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qtTexts);
    } else {
        delete qtTexts;
    }
}

// ---------------------------------------------------------------------------------------------------
// Helpers

QString LevelSummary(const Level& level) {
    // A sorted map, so the types appear in ascending order in the text whatever their order in the
    // level.
    std::map<std::int32_t, int> byType;
    int bricks = 0;
    std::int64_t points = 0;
    int granite = 0;
    for (const auto& row : level.cells) {
        for (const TBrick& brick : row) {
            // Cells without a visible brick stay in the grid but count neither as bricks nor
            // towards the points.
            if (!brick.visible) {
                continue;
            }
            ++bricks;
            ++byType[brick.typ];
            // Indestructible bricks are included in the brick total and the count by type, but add
            // no points. Two visible bricks of type 0 and one indestructible one give 3 bricks,
            // twice BrickPoints(0) and 1 granite.
            if (brick.typ == IndestructibleBrick) {
                ++granite;
            } else {
                points += BrickPoints(brick.typ);
            }
        }
    }
    QStringList types;
    for (const auto& [typ, count] : byType) {
        types << QString::fromUtf8("Typ %1: %2").arg(typ).arg(count);
    }
    return QString::fromUtf8("%1 Steine (%2) · %3 Punkte zu holen · %4 Granit")
        .arg(bricks)
        .arg(types.isEmpty() ? QStringLiteral("keine") : types.join(QStringLiteral(", ")))
        .arg(points)
        .arg(granite);
}

QString FindGameProgram(const QString& editorFolder) {
    const QDir folder(editorFolder);
    QStringList candidates{folder.filePath(QStringLiteral("tessaroll3000")),
                           folder.filePath(QStringLiteral("../lib/tessaroll3000/tessaroll3000"))};
#ifdef TESSAROLL_BUILD_GAME
    // The editor of a build tree: the game lies in a folder of its own there, as the build put it.
    const QString buildFolder = QFileInfo(QFile::decodeName(TESSAROLL_BUILD_EDITOR_DIR)).canonicalFilePath();
    if (!buildFolder.isEmpty() && QFileInfo(editorFolder).canonicalFilePath() == buildFolder) {
        candidates << QFile::decodeName(TESSAROLL_BUILD_GAME);
    }
#endif
    for (const QString& candidate : candidates) {
        const QFileInfo program(candidate);
        if (program.isFile() && program.isExecutable()) {
            return QDir::cleanPath(program.absoluteFilePath());
        }
    }
    return QStandardPaths::findExecutable(QStringLiteral("tessaroll3000"));
}

// ---------------------------------------------------------------------------------------------------
// The window

EditorWindow::EditorWindow(QWidget* parent)
    : QMainWindow(parent),
      document_(new LevelDocument(this)),
      asker_(std::make_unique<MessageBoxAsker>()),
      launcher_([](const QString& program, const QStringList& arguments) {
          return QProcess::startDetached(program, arguments);
      }) {
    setAcceptDrops(true);
    // The editor's own icon (the game's bricks with a pencil), the same picture as its desktop
    // entry's, so that a task bar tells the editor's window from the game's.
    QIcon icon;
    for (const int size : {32, 48, 64, 128, 256}) {
        try {
            icon.addPixmap(QPixmap::fromImage(LoadPicture("editor-icon-" + std::to_string(size))));
        } catch (const ResourceNotFound&) {
            // A size the program lacks: the others do.
        }
    }
    setWindowIcon(icon);

    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* upper = new QHBoxLayout;
    scroller_ = new FieldScroller(client);
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    canvas_ = new LevelCanvas(document_, scroller_);
    canvas_->setAccessibleName(QStringLiteral("Spielfeld"));
    scroller_->setWidget(canvas_);
    // The arrow keys are the field's (its cell cursor, the selection), never the scroll area's.
    scroller_->setFocusPolicy(Qt::NoFocus);
    upper->addWidget(scroller_, 0, Qt::AlignTop);
    upper->addWidget(BuildSidePanel(), 1);
    layout->addLayout(upper);
    layout->addWidget(BuildPalette());
    // Below the field, so that a warning never moves the field under a stroke.
    notices_ = new NoticeBar(client);
    layout->addWidget(notices_);
    setCentralWidget(client);

    summary_ = new QLabel(this);
    statusBar()->addPermanentWidget(summary_);
    zoomLabel_ = new QLabel(ZoomText(canvas_->Zoom()), this);
    statusBar()->addPermanentWidget(zoomLabel_);
    // A passing message ("Gespeichert: …", why a click changed nothing) gets the whole bar while it
    // shows; the level's summary comes back when it ends.
    connect(statusBar(), &QStatusBar::messageChanged, summary_,
            [this](const QString& message) { summary_->setVisible(message.isEmpty()); });
    BuildHistory();
    BuildMenu();

    lintTimer_.setSingleShot(true);
    lintTimer_.setInterval(150);
    connect(&lintTimer_, &QTimer::timeout, this, &EditorWindow::CheckNow);
    trialTimer_.setSingleShot(true);
    trialTimer_.setInterval(600);
    connect(&trialTimer_, &QTimer::timeout, this, &EditorWindow::StartTrial);
    recoveryTimer_.setInterval(30000);
    connect(&recoveryTimer_, &QTimer::timeout, this, [this] {
        if (document_->IsModified()) {
            WriteRecoveryCopy();
        }
    });
    recoveryTimer_.start();

    connect(document_, &LevelDocument::Changed, this, &EditorWindow::DocumentChanged);
    connect(document_, &LevelDocument::PathChanged, this, &EditorWindow::UpdateCaption);
    // Another level, another recovery name: the old one is free for the next window.
    connect(document_, &LevelDocument::PathChanged, this, &EditorWindow::ReleaseRecoveryName);
    connect(document_->undoStack(), &QUndoStack::cleanChanged, this, &EditorWindow::UpdateCaption);
    // Undone back to what the file holds: a recovery copy would offer nothing that is not saved.
    connect(document_->undoStack(), &QUndoStack::cleanChanged, this, [this](bool clean) {
        if (clean && IsRecoveryCopy(RecoveryPath())) {
            RemoveRecoveryCopy(RecoveryPath());
        }
    });
    // Nothing unsaved is left without a copy once the level is saved (or undone to what is saved).
    connect(document_->undoStack(), &QUndoStack::cleanChanged, this, [this](bool clean) {
        if (clean) {
            notices_->Clear(NoticeBar::Topic::RecoveryCopy);
        }
    });
    connect(canvas_, &LevelCanvas::BrushPicked, this, &EditorWindow::ChooseBrush);
    connect(canvas_, &LevelCanvas::ZoomWheel, this,
            [this](int steps, QPoint at) { SetZoom(LevelCanvas::ZoomStepFrom(canvas_->Zoom(), steps), at); });
    connect(canvas_, &LevelCanvas::ZoomChanged, this, [this](int percent) {
        zoomLabel_->setText(ZoomText(percent));
        zoomActions_[0]->setEnabled(percent != LevelCanvas::ZoomSteps.back());
        zoomActions_[1]->setEnabled(percent != LevelCanvas::ZoomSteps.front());
    });
    connect(canvas_, &LevelCanvas::Notice, this,
            [this](const QString& text) { statusBar()->showMessage(text, 8000); });
    connect(lint_, &LintPanel::CellChosen, canvas_, &LevelCanvas::SetSelectedCell);
    connect(&trial_, &AutopilotJob::Progress, trialProgress_,
            [this](qint64 frames) { trialProgress_->setValue(static_cast<int>(frames)); });
    connect(&trial_, &AutopilotJob::Finished, this, &EditorWindow::ShowTrialResult);

    document_->Reset({}, {});
    ChooseBrush(0);
    // The field has the keys when the window opens: 0 to 9, A, B and R pick from the palette there,
    // and would otherwise be typed into the description.
    canvas_->setFocus();
}

EditorWindow::~EditorWindow() {
    trial_.Cancel();
    // The level dies with the window's children, once this destructor is done; what it and its
    // history report then (a modified level is no longer modified) must not reach this window.
    document_->undoStack()->disconnect(this);
    document_->disconnect(this);
}

void EditorWindow::BuildMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&Datei"));
    QAction* newLevel = file->addAction(QStringLiteral("&Neu"), this, [this] { NewLevel(); });
    newLevel->setShortcut(QKeySequence::New);
    QAction* open = file->addAction(QString::fromUtf8("Ö&ffnen…"), this, [this] { OpenLevel(); });
    open->setShortcut(QKeySequence::Open);
    recentMenu_ = file->addMenu(QString::fromUtf8("&Zuletzt geöffnet"));
    connect(recentMenu_, &QMenu::aboutToShow, this, &EditorWindow::FillRecentMenu);
    FillRecentMenu();
    QAction* save = file->addAction(QStringLiteral("&Speichern"), this, [this] { Save(); });
    save->setShortcut(QKeySequence::Save);
    QAction* saveAs = file->addAction(QString::fromUtf8("Speichern &unter…"), this, [this] { SaveAs(); });
    saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("&Beenden"), this, &QWidget::close);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Bearbeiten"));
    QUndoStack* undo = document_->undoStack();
    QAction* undoAction = edit->addAction(QString::fromUtf8("&Rückgängig"), this, [this, undo] {
        canvas_->EndDrag();
        document_->EndStroke();
        undo->undo();
    });
    undoAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    undoAction->setEnabled(false);
    connect(undo, &QUndoStack::canUndoChanged, undoAction, &QAction::setEnabled);
    QAction* redoAction = edit->addAction(QStringLiteral("&Wiederholen"), this, [this, undo] {
        canvas_->EndDrag();
        document_->EndStroke();
        undo->redo();
    });
    redoAction->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    redoAction->setEnabled(false);
    connect(undo, &QUndoStack::canRedoChanged, redoAction, &QAction::setEnabled);

    edit->addSeparator();
    QAction* cut = edit->addAction(QStringLiteral("&Ausschneiden"), this, [this] { CutSelection(); });
    cut->setShortcuts(QKeySequence::Cut);
    QAction* copy = edit->addAction(QStringLiteral("&Kopieren"), this, [this] { CopySelection(); });
    copy->setShortcuts(QKeySequence::Copy);
    QAction* paste = edit->addAction(QString::fromUtf8("&Einfügen"), this, [this] { PasteBricks(true); });
    paste->setShortcuts(QKeySequence::Paste);
    // Alt held, as on a drag: the pasted bricks go exactly where the pointer is.
    QAction* pasteExact =
        edit->addAction(QString::fromUtf8("Einfügen &ohne Einrasten"), this, [this] { PasteBricks(false); });
    pasteExact->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_V));
    edit->addSeparator();
    const struct {
        const char* text;
        MirrorAxis axis;
        MirrorCentre centre;
    } mirrors[] = {
        {"Spiegeln: links–rechts (Auswahl)", MirrorAxis::LeftRight, MirrorCentre::Selection},
        {"Spiegeln: links–rechts (Spielfeld)", MirrorAxis::LeftRight, MirrorCentre::Field},
        {"Spiegeln: oben–unten (Auswahl)", MirrorAxis::TopBottom, MirrorCentre::Selection},
        {"Spiegeln: oben–unten (Spielfeld)", MirrorAxis::TopBottom, MirrorCentre::Field},
    };
    for (const auto& mirror : mirrors) {
        edit->addAction(
            QString::fromUtf8(mirror.text), this,
            [this, axis = mirror.axis, centre = mirror.centre] { MirrorSelection(axis, centre); });
    }

    QMenu* view = menuBar()->addMenu(QStringLiteral("&Ansicht"));
    QAction* overview =
        view->addAction(QString::fromUtf8("Level&übersicht …"), this, [this] { ShowOverview(); });
    overview->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    QAction* history = historyDock_->toggleViewAction();
    history->setText(QStringLiteral("&Verlauf"));
    history->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    view->addAction(history);
    view->addSeparator();
    // Ctrl+= too, for keyboards whose + needs Shift; the key pad's + and − are the same keys.
    QAction* zoomIn = view->addAction(QString::fromUtf8("Ver&größern"), this,
                                      [this] { SetZoom(LevelCanvas::ZoomStepFrom(canvas_->Zoom(), 1)); });
    zoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    QAction* zoomOut = view->addAction(QString::fromUtf8("Ver&kleinern"), this,
                                       [this] { SetZoom(LevelCanvas::ZoomStepFrom(canvas_->Zoom(), -1)); });
    zoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    QAction* zoomReset =
        view->addAction(QString::fromUtf8("&Originalgröße (100 %)"), this, [this] { SetZoom(100); });
    zoomReset->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    zoomActions_ = {zoomIn, zoomOut, zoomReset};
    view->addSeparator();
    // G alone: a text box that has the keys takes it as a letter first.
    gridAction_ = view->addAction(QStringLiteral("&Gitter"));
    gridAction_->setCheckable(true);
    gridAction_->setChecked(canvas_->GuidesShown());
    gridAction_->setShortcut(QKeySequence(Qt::Key_G));
    connect(gridAction_, &QAction::toggled, canvas_, &LevelCanvas::SetGuidesShown);
}

void EditorWindow::SetZoom(int percent, std::optional<QPoint> keep) {
    // The field pixel under KEEP (the pointer, else the middle of what is in view) stays where it is
    // in the view.
    QScrollBar* across = scroller_->horizontalScrollBar();
    QScrollBar* down = scroller_->verticalScrollBar();
    const QPoint inView =
        keep ? canvas_->mapTo(scroller_->viewport(), *keep) : scroller_->viewport()->rect().center();
    const QPoint onCanvas = keep ? *keep : canvas_->mapFrom(scroller_->viewport(), inView);
    const QPointF field = QPointF(onCanvas) * (100.0 / canvas_->Zoom());
    canvas_->SetZoom(percent);
    scroller_->updateGeometry();
    const QPointF after = field * (canvas_->Zoom() / 100.0);
    across->setValue(static_cast<int>(after.x()) - inView.x());
    down->setValue(static_cast<int>(after.y()) - inView.y());
}

namespace {

QString CountedBricks(std::size_t count, const char* one, const char* many) {
    return count == 1 ? QString::fromUtf8(one) : QString::fromUtf8(many).arg(static_cast<qsizetype>(count));
}

}  // namespace

void EditorWindow::CopySelection() {
    const std::string text = BricksText(document_->level(), canvas_->Selection());
    if (text.empty()) {
        statusBar()->showMessage(QString::fromUtf8("Keine Steine ausgewählt – nichts kopiert."), 8000);
        return;
    }
    auto* data = new QMimeData;
    const QByteArray bytes = QByteArray::fromStdString(text);
    data->setText(QString::fromLatin1(bytes));
    data->setData(QString::fromLatin1(BricksMimeType), bytes);
    QGuiApplication::clipboard()->setMimeData(data);
    const std::size_t count = canvas_->Selection().size();
    statusBar()->showMessage(CountedBricks(count, "Stein kopiert.", "%1 Steine kopiert."), 5000);
}

void EditorWindow::CutSelection() {
    canvas_->EndDrag();
    const std::vector<Cell> cells = canvas_->Selection();
    if (cells.empty()) {
        statusBar()->showMessage(QString::fromUtf8("Keine Steine ausgewählt – nichts ausgeschnitten."), 8000);
        return;
    }
    document_->EndStroke();
    CopySelection();
    Level next = document_->level();
    DeleteBricks(next, cells);
    canvas_->SetSelection({});
    document_->PutBricks(next.cells,
                         CountedBricks(cells.size(), "Stein ausgeschnitten", "%1 Steine ausgeschnitten"));
}

void EditorWindow::PasteBricks(bool snap) {
    PasteBricksAt(canvas_->PointerOnField(), snap);
}

void EditorWindow::PasteBricksAt(std::optional<FieldPoint> at, bool snap) {
    canvas_->EndDrag();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    std::string bytes;
    bool tooLarge = false;
    if (data != nullptr && data->hasFormat(QString::fromLatin1(BricksMimeType))) {
        bytes = data->data(QString::fromLatin1(BricksMimeType)).toStdString();
    } else if (data != nullptr && data->hasText()) {
        const QString text = data->text();
        // Measured before it is converted: the clipboard may hold anything of any size.
        tooLarge = static_cast<std::size_t>(text.size()) > MaxLevelFileBytes;
        if (!tooLarge) {
            bytes = text.toStdString();
        }
    }
    const ReadBricks read =
        tooLarge ? ReadBricks{{}, PasteError::TooLarge} : ReadBricksText(std::move(bytes));
    const PastedBricks pasted = tessaroll::PasteBricks(document_->level(), read.bricks, at, snap);
    switch (read.error != PasteError::None ? read.error : pasted.error) {
        case PasteError::None:
            break;
        case PasteError::TooLarge:
            statusBar()->showMessage(
                QString::fromUtf8("Der Text in der Zwischenablage ist zu groß für Steine "
                                  "(höchstens 4 MiB) – nichts eingefügt."),
                8000);
            return;
        case PasteError::NoBricks:
            statusBar()->showMessage(
                QString::fromUtf8("Die Zwischenablage enthält keine Steine (Abschnitte wie [3_7] mit "
                                  "visible=1) – nichts eingefügt."),
                8000);
            return;
        case PasteError::NoRoom:
            statusBar()->showMessage(
                QString::fromUtf8("%1 Steine einzufügen, aber nur %2 von 375 Zellen frei – nichts eingefügt.")
                    .arg(static_cast<qsizetype>(read.bricks.size()))
                    .arg(static_cast<qsizetype>(pasted.freeCells)),
                8000);
            return;
    }
    document_->EndStroke();
    document_->PutBricks(pasted.level.cells,
                         CountedBricks(pasted.cells.size(), "Stein eingefügt", "%1 Steine eingefügt"));
    canvas_->SetSelection(pasted.cells);
}

void EditorWindow::MirrorSelection(MirrorAxis axis, MirrorCentre centre) {
    canvas_->EndDrag();
    const std::vector<Cell> cells = canvas_->Selection();
    if (cells.empty()) {
        statusBar()->showMessage(QString::fromUtf8("Keine Steine ausgewählt – nichts gespiegelt."), 8000);
        return;
    }
    document_->EndStroke();
    Level next = document_->level();
    tessaroll::MirrorBricks(next, cells, axis, centre);
    const bool leftRight = axis == MirrorAxis::LeftRight;
    document_->PutBricks(next.cells, leftRight
                                         ? CountedBricks(cells.size(), "Stein gespiegelt (links–rechts)",
                                                         "%1 Steine gespiegelt (links–rechts)")
                                         : CountedBricks(cells.size(), "Stein gespiegelt (oben–unten)",
                                                         "%1 Steine gespiegelt (oben–unten)"));
}

void EditorWindow::BuildHistory() {
    historyDock_ = new QDockWidget(QStringLiteral("Verlauf"), this);
    historyDock_->setObjectName(QStringLiteral("Verlauf"));
    historyDock_->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    history_ = new HistoryView(document_, historyDock_);
    // Wide enough for most steps' names ("Linie gemalt (15 Zellen, Typ 6)"; longer ones end in "…"),
    // and narrow enough for the window to fit a screen 1366 pixels wide.
    history_->setMinimumWidth(
        history_->fontMetrics().horizontalAdvance(QStringLiteral("Linie gemalt (15 Zellen, Typ 6)")) + 16);
    historyDock_->setWidget(history_);
    addDockWidget(Qt::RightDockWidgetArea, historyDock_);
}

FolderView* EditorWindow::ShowOverview(const QString& folder) {
    if (!overview_) {
        overview_ = new FolderView(this);
        connect(overview_, &FolderView::LevelChosen, this, [this](const QString& path) {
            if (OpenFile(path)) {
                raise();
                activateWindow();
            }
        });
    }
    QString shown = folder;
    if (shown.isEmpty()) {
        shown =
            document_->path().isEmpty() ? QDir::currentPath() : QFileInfo(document_->path()).absolutePath();
    }
    overview_->ShowFolder(shown);
    overview_->show();
    overview_->raise();
    overview_->activateWindow();
    return overview_;
}

QWidget* EditorWindow::BuildPalette() {
    auto* bar = new QWidget(this);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The chosen swatch is framed.
    bar->setStyleSheet(
        QStringLiteral("QToolButton { border: 2px solid transparent; padding: 1px; }"
                       "QToolButton:checked { border: 2px solid rgb(200, 0, 0); }"));
    palette_ = new QButtonGroup(bar);
    palette_->setExclusive(true);
    for (const BrickType& type : BrickTypes) {
        auto* swatch = new QToolButton(bar);
        swatch->setCheckable(true);
        if (const QImage picture = SwatchPicture(type.typ); !picture.isNull()) {
            swatch->setIcon(QPixmap::fromImage(picture));
            swatch->setIconSize(QSize(CellWidth, CellHeight));
        } else {
            swatch->setText(QString::number(type.typ));
        }
        swatch->setToolTip(
            QString::fromUtf8("%1: %2 (Taste %3)")
                .arg(type.typ)
                .arg(QString::fromUtf8(type.name.data(), static_cast<qsizetype>(type.name.size())),
                     KeyOfType(type.typ)));
        swatch->setAccessibleName(
            QString::fromUtf8("Stein %1: %2")
                .arg(type.typ)
                .arg(QString::fromUtf8(type.name.data(), static_cast<qsizetype>(type.name.size()))));
        palette_->addButton(swatch, type.typ);
        layout->addWidget(swatch);
    }
    auto* eraser = new QToolButton(bar);
    eraser->setCheckable(true);
    eraser->setText(QStringLiteral("Radierer"));
    eraser->setToolTip(QStringLiteral("Radierer (Taste R, oder rechte Maustaste)"));
    eraser->setAccessibleName(QStringLiteral("Radierer"));
    palette_->addButton(eraser, EraserId);
    layout->addWidget(eraser);
    brushName_ = new QLabel(bar);
    brushName_->setMinimumWidth(
        brushName_->fontMetrics().horizontalAdvance(QStringLiteral("00 · Schläger schmaler")));
    layout->addWidget(brushName_);
    layout->addStretch(1);
    connect(palette_, &QButtonGroup::idClicked, this,
            [this](int id) { ChooseBrush(id == EraserId ? Brush() : Brush(id)); });
    return bar;
}

QWidget* EditorWindow::BuildSidePanel() {
    auto* side = new QWidget(this);
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);

    layout->addWidget(new QLabel(QStringLiteral("Beschreibung:"), side));
    description_ = new DescriptionBox(side);
    description_->setFixedHeight(60);
    description_->setAccessibleName(QStringLiteral("Beschreibung"));
    // Tab moves on to the next control, as in every form; a description has no use for tabs.
    description_->setTabChangesFocus(true);
    // The description's history is the level's: Ctrl+Z in the field undoes the level's last step.
    description_->setUndoRedoEnabled(false);
    description_->installEventFilter(this);
    connect(description_, &QPlainTextEdit::textChanged, this, &EditorWindow::DescriptionEdited);
    layout->addWidget(description_);

    multiplayer_ = new QCheckBox(QStringLiteral("Multiplayer"), side);
    connect(multiplayer_, &QCheckBox::toggled, document_, &LevelDocument::SetMultiplayer);
    layout->addWidget(multiplayer_);

    // Two rows, so that the side panel stays narrow enough for the window to fit a screen 1366
    // pixels wide: the cell tools with "Symmetrie", which only they use, and the free bricks' tools.
    auto* toolRow = new QHBoxLayout;
    auto* freeToolRow = new QHBoxLayout;
    tools_ = new QButtonGroup(side);
    for (const auto& [tool, name, tip, key] : ToolEntries) {
        auto* button = new QToolButton(side);
        button->setText(QString::fromUtf8(name));
        button->setToolTip(QString::fromUtf8("%1 (Taste %2)").arg(QString::fromUtf8(tip), KeyName(key)));
        button->setCheckable(true);
        button->setChecked(tool == CanvasTool::Pen);
        tools_->addButton(button, static_cast<int>(tool));
        (tool == CanvasTool::Select || tool == CanvasTool::Brick ? freeToolRow : toolRow)->addWidget(button);
    }
    connect(tools_, &QButtonGroup::idClicked, this,
            [this](int id) { canvas_->SetTool(static_cast<CanvasTool>(id)); });
    // A mode that is on or off beside the tools, not a fifth tool: a check box shows which.
    symmetry_ = new QCheckBox(QStringLiteral("Symmetrie"), side);
    symmetry_->setToolTip(QString::fromUtf8("Malt die Spiegelzelle mit (Spalte c und 16 − c; Taste %1)")
                              .arg(KeyName(SymmetryKey)));
    connect(symmetry_, &QCheckBox::toggled, this, [this](bool on) { canvas_->SetSymmetry(on); });
    toolRow->addWidget(symmetry_);
    toolRow->addStretch(1);
    freeToolRow->addStretch(1);
    layout->addLayout(toolRow);
    layout->addLayout(freeToolRow);
    // The numbers of the brick the selection tool picked.
    bricks_ = new BrickPanel(document_, canvas_, side);
    connect(bricks_, &BrickPanel::Notice, this,
            [this](const QString& text) { statusBar()->showMessage(text, 8000); });
    layout->addWidget(bricks_);

    auto* trialRow = new QHBoxLayout;
    trialButton_ = new QPushButton(QStringLiteral("Probe spielen"), side);
    connect(trialButton_, &QPushButton::clicked, this, &EditorWindow::StartTrial);
    trialRow->addWidget(trialButton_);
    auto* gameButton = new QPushButton(QStringLiteral("Im Spiel testen"), side);
    connect(gameButton, &QPushButton::clicked, this, &EditorWindow::StartTestGame);
    trialRow->addWidget(gameButton);
    layout->addLayout(trialRow);
    trialProgress_ = new QProgressBar(side);
    trialProgress_->setRange(0, static_cast<int>(PlayLimits{}.frames));
    trialProgress_->setFormat(QStringLiteral("%v Frames"));
    trialProgress_->setAccessibleName(QStringLiteral("Fortschritt des Probespiels"));
    trialProgress_->setVisible(false);
    // Hidden, the bar keeps its room, and the test game's line keeps the height of the longest it
    // says (the game's refusal of a level) at the panel's narrowest: the warnings list below stays
    // where it is when a test game starts, ends, or its line changes length.
    QSizePolicy keepRoom = trialProgress_->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    trialProgress_->setSizePolicy(keepRoom);
    layout->addWidget(trialProgress_);
    trialResult_ = new QLabel(side);
    trialResult_->setWordWrap(true);
    trialResult_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    int resultHeight = 2 * trialResult_->fontMetrics().lineSpacing();
    for (const std::string_view refusal :
         {OpponentRefusal(true, OpponentNone), OpponentRefusal(false, OpponentComputer)}) {
        resultHeight = std::max(
            resultHeight,
            trialResult_->fontMetrics()
                .boundingRect(QRect(0, 0, SidePanelMinWidth, 10000), Qt::TextWordWrap,
                              QString::fromUtf8(refusal.data(), static_cast<qsizetype>(refusal.size())))
                .height());
    }
    trialResult_->setFixedHeight(resultHeight);
    layout->addWidget(trialResult_);

    layout->addWidget(new QLabel(QStringLiteral("Prüfung:"), side));
    lint_ = new LintPanel(side);
    lint_->setMinimumWidth(SidePanelMinWidth);
    lint_->setAccessibleName(QStringLiteral("Warnungen der Prüfung"));
    layout->addWidget(lint_, 1);
    return side;
}

// The one place where a brush is set, for palette clicks, keys and bricks picked on the canvas. It
// keeps canvas, label and framed swatch in step. An empty brush is the eraser, while 0 is a real
// type, so test the optional and not its value.
void EditorWindow::ChooseBrush(Brush brush) {
    canvas_->SetBrush(brush);
    if (!brush) {
        brushName_->setText(QStringLiteral("Radierer"));
    } else if (const BrickType* type = FindBrickType(*brush)) {
        brushName_->setText(QString::fromUtf8("%1 · %2").arg(
            KeyOfType(type->typ),
            QString::fromUtf8(type->name.data(), static_cast<qsizetype>(type->name.size()))));
    } else {
        // Levels may hold type numbers that the brick table lacks. Such a brush still works and is
        // named by its number alone.
        brushName_->setText(QString::fromUtf8("Typ %1 (ohne Bild)").arg(*brush));
    }
    if (QAbstractButton* swatch = palette_->button(brush ? *brush : EraserId)) {
        swatch->setChecked(true);
    } else {
        // A type without a swatch (taken from a brick with a number outside the palette).
        for (QAbstractButton* button : palette_->buttons()) {
            // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted
            // for the moment. Otherwise the previous swatch would stay framed though another brush
            // is in use.
            palette_->setExclusive(false);
            button->setChecked(false);
            palette_->setExclusive(true);
        }
    }
}

void EditorWindow::DocumentChanged() {
    const DocumentState& state = document_->state();
    // Replacing the text moves the cursor and the selection, so it happens only when the document
    // differs from the field, as after undo or opening a file.
    if (description_->toPlainText() != state.description) {
        // Without the blocker, setting the text would send textChanged and write the document's
        // own state back into it as if the user had typed it. The checkbox below needs the same
        // protection.
        const QSignalBlocker quiet(description_);
        description_->setPlainText(state.description);
        description_->moveCursor(QTextCursor::End);
    }
    if (multiplayer_->isChecked() != state.level.multiplayer) {
        const QSignalBlocker quiet(multiplayer_);
        multiplayer_->setChecked(state.level.multiplayer);
    }
    summary_->setText(LevelSummary(state.level));
    UpdateCaption();

    // Whatever the test game found is stale now; a new one starts once editing settles.
    trial_.Cancel();
    // Cancel sends no Finished, so the bar that ShowTrialResult would hide has to be hidden here.
    trialProgress_->setVisible(false);
    trialResult_->clear();
    canvas_->SetStandingCells({});
    // Both timers start over with each change; checking and playing wait until editing pauses.
    lintTimer_.start();
    trialTimer_.start();
}

void EditorWindow::DescriptionEdited() {
    const QString typed = description_->toPlainText();
    QStringList missing;
    const QString writable = WritableDescription(typed, &missing);
    if (!missing.isEmpty()) {
        // Only the stretch from the first to the last such character is replaced, in the box's own
        // text: the cursor stays where the user typed or pasted.
        qsizetype head = 0;
        while (head < writable.size() && head < typed.size() && writable[head] == typed[head]) {
            ++head;
        }
        qsizetype tail = 0;
        while (tail < writable.size() - head && tail < typed.size() - head &&
               writable[writable.size() - 1 - tail] == typed[typed.size() - 1 - tail]) {
            ++tail;
        }
        const QSignalBlocker quiet(description_);
        QTextCursor cursor(description_->document());
        cursor.setPosition(static_cast<int>(head));
        cursor.setPosition(static_cast<int>(typed.size() - tail), QTextCursor::KeepAnchor);
        cursor.insertText(writable.mid(head, writable.size() - head - tail));
        statusBar()->showMessage(
            QString::fromUtf8(
                "%1 fehlt in Windows-1252, der Schrift der Level-Dateien: gespeichert wird „?“.")
                .arg(NamedCharacters(missing)));
    }
    document_->SetDescription(writable);
}

void EditorWindow::UpdateCaption() {
    setWindowTitle(QString::fromUtf8("%1 – %2%3")
                       .arg(ProgramCaption(), document_->DisplayName(),
                            document_->IsModified() ? QStringLiteral("*") : QString()));
}

void EditorWindow::CheckNow() {
    // LoadFile calls this directly, with the timer possibly running since the document was reset.
    // Stopping it saves a second check of the same level.
    lintTimer_.stop();
    lint_->SetWarnings(CheckLevel(document_->level()));
    canvas_->SetLintCells(lint_->NamedCells());
}

void EditorWindow::StartTrial() {
    // The button can start a game while the timer is still waiting. Left running, the timer would
    // soon cancel that game and begin another on the same level.
    trialTimer_.stop();
    canvas_->SetStandingCells({});
    trialResult_->setText(QString::fromUtf8("Probe läuft …"));
    trialProgress_->setValue(0);
    trialProgress_->setVisible(true);
    // The job cancels an earlier game itself and works on a copy, so the level may be edited while
    // it runs.
    trial_.Start(document_->level());
}

void EditorWindow::ShowTrialResult(const PlayOutcome& outcome) {
    trialProgress_->setVisible(false);
    trialResult_->setText(outcome.result == PlayResult::Refused ? QString::fromStdString(outcome.message)
                                                                : OutcomeText(outcome));
    std::vector<Cell> standing;
    if (outcome.result != PlayResult::Won) {
        for (const StandingBrick& brick : outcome.standing) {
            standing.push_back(brick.cell);
        }
    }
    canvas_->SetStandingCells(std::move(standing));
}

void EditorWindow::StartTestGame() {
    const QString program =
        FindGameProgram(programFolder_.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder_);
    if (program.isEmpty()) {
        notices_->Show(
            NoticeBar::Topic::TestGame,
            QString::fromUtf8("Das Spiel „tessaroll3000“ ist nicht zu finden: weder neben dem Editor noch in "
                              "../lib/tessaroll3000 noch im Suchpfad."));
        return;
    }
    if (!testFolder_) {
        testFolder_ = std::make_unique<QTemporaryDir>();
    }
    if (!testFolder_->isValid()) {
        notices_->Show(
            NoticeBar::Topic::TestGame,
            QString::fromUtf8("Für den Test im Spiel lässt sich kein vorläufiger Ordner anlegen."));
        return;
    }
    // A copy of its own for each test: the game reads it while the user goes on editing.
    const QString copy = testFolder_->filePath(QStringLiteral("test-%1.tsl").arg(++testGames_));
    if (const std::optional<QString> failure = WriteLevelFile(copy, document_->state())) {
        notices_->Show(NoticeBar::Topic::TestGame, *failure);
        return;
    }
    if (!launcher_(program, {copy})) {
        notices_->Show(NoticeBar::Topic::TestGame,
                       QString::fromUtf8("Das Spiel „%1“ ließ sich nicht starten.")
                           .arg(QDir::toNativeSeparators(program)));
        return;
    }
    notices_->Clear(NoticeBar::Topic::TestGame);
    statusBar()->showMessage(QString::fromUtf8("Das Spiel ist gestartet."), 5000);
}

// Returns true when the caller may replace or close the document. Callers must ask before they
// touch it, since on false everything has to stay as it was.
bool EditorWindow::MayDropChanges() {
    if (!document_->IsModified()) {
        return true;
    }
    switch (asker_->AskUnsaved(this, document_->DisplayName())) {
        case EditorAsker::UnsavedAnswer::Save:
            // A failed save or a cancelled file dialog returns false and so stops the closing or
            // opening as well; otherwise the changes would be lost after the user asked to keep
            // them.
            return Save();
        case EditorAsker::UnsavedAnswer::Discard:
            // Discarded changes must not be offered again the next time this level is opened.
            RemoveRecoveryCopy(RecoveryPath());
            return true;
        case EditorAsker::UnsavedAnswer::Cancel:
            break;
    }
    return false;
}

bool EditorWindow::NewLevel() {
    if (!MayDropChanges()) {
        return false;
    }
    document_->Reset({}, {});
    dropped_ = {};
    lossAgreed_ = false;
    return true;
}

bool EditorWindow::OpenLevel() {
    const QString folder =
        document_->path().isEmpty() ? QDir::currentPath() : QFileInfo(document_->path()).absolutePath();
    if (!MayDropChanges()) {
        return false;
    }
    const std::optional<QString> chosen = asker_->ChooseOpenPath(this, folder);
    if (!chosen) {
        return false;
    }
    // The dialog hands the name over as text: a name that is not UTF-8 is found by how it was shown.
    const QString shownName = QFileInfo(*chosen).fileName();
    return LoadFile(FindFileShownAs(QFile::encodeName(*chosen).toStdString(), [&shownName](
                                                                                  std::string_view name) {
        return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size()))) == shownName;
    }));
}

bool EditorWindow::OpenFile(const QString& path) {
    return OpenFile(QFile::encodeName(path).toStdString());
}

bool EditorWindow::OpenFile(const std::string& systemPath) {
    return MayDropChanges() && LoadFile(systemPath);
}

void EditorWindow::OpenCommandLine(const std::vector<std::string>& arguments) {
    const CommandLineChoice choice = ReadCommandLine(WindowProgram::Editor, arguments);
    if (choice.file) {
        OpenFile(*choice.file);
        return;
    }
    if (!choice.refusal.empty()) {
        asker_->Tell(this, QString::fromStdString(choice.refusal));
    }
    OfferNewLevelRecovery();
}

bool EditorWindow::LoadFile(const std::string& systemPath) {
    const QString path = QFile::decodeName(QByteArray::fromStdString(systemPath));
    const bool nameKept = QFile::encodeName(path).toStdString() == systemPath;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    LevelOpenResult opened = nameKept ? OpenLevelFile(absolute) : OpenLevelFile(systemPath);
    if (!opened.ok) {
        statusBar()->showMessage(opened.error);
        asker_->Tell(this, opened.error);
        return false;
    }
    trial_.Cancel();
    document_->Reset(opened.state, nameKept ? absolute : QString());
    dropped_ = opened.dropped;
    lossAgreed_ = false;
    if (!nameKept) {
        const QString text =
            QString::fromUtf8(
                "Der Name der Datei „%1“ ist kein gültiges UTF-8. Der Editor hat das Level "
                "geöffnet, kann es aber nicht unter diesem Namen speichern: „Speichern“ fragt "
                "nach einem neuen Namen.")
                .arg(QDir::toNativeSeparators(absolute));
        asker_->Tell(this, text);
        CheckNow();
        return true;
    }
    AddRecent(absolute);
    if (!opened.unwritable.isEmpty()) {
        statusBar()->showMessage(
            QString::fromUtf8("Die Beschreibung enthält %1: Das gibt es in einer Level-Datei "
                              "(Windows-1252) nicht, gezeigt und gespeichert wird „?“.")
                .arg(NamedCharacters(opened.unwritable)));
    }
    diskHash_ = opened.hash;
    OfferRecoveryCopies(opened.state);
    CheckNow();
    return true;
}

bool EditorWindow::Save() {
    return document_->path().isEmpty() ? SaveAs() : SaveTo(document_->path());
}

bool EditorWindow::SaveAs() {
    const QString suggestion = document_->path().isEmpty()
                                   ? QDir(QDir::currentPath()).filePath(QStringLiteral("Unbenannt.tsl"))
                                   : document_->path();
    std::optional<QString> chosen = asker_->ChooseSavePath(this, suggestion);
    if (!chosen || chosen->isEmpty()) {
        return false;
    }
    // A name without an extension gets the level files' own; "punkt." has its dot already.
    if (chosen->endsWith(QLatin1Char('.'))) {
        *chosen += QStringLiteral("tsl");
    } else if (QFileInfo(*chosen).suffix().isEmpty()) {
        *chosen += QStringLiteral(".tsl");
    }
    return SaveTo(QFileInfo(*chosen).absoluteFilePath());
}

bool EditorWindow::SaveTo(const QString& path) {
    if (!MayWriteOver(path)) {
        return false;
    }
    // The file being written is the one that was read however the two names spell it: then it loses
    // what the list names.
    const bool overOpenFile = path == document_->path() || IsSameFile(path, document_->path());
    if (overOpenFile && !dropped_.empty() && !lossAgreed_) {
        QStringList shown = dropped_.first;
        if (dropped_.total > shown.size()) {
            shown << QString::fromUtf8("… und %1 weitere").arg(dropped_.total - shown.size());
        }
        const QString text = QString::fromUtf8(
                                 "Beim Speichern geht verloren, was der Editor nicht kennt:\n\n%1\n\n"
                                 "Trotzdem über „%2“ speichern?")
                                 .arg(shown.join(QLatin1Char('\n')), document_->DisplayName());
        if (!asker_->ConfirmLoss(this, text)) {
            return false;
        }
        lossAgreed_ = true;
    }
    const QString oldRecovery = RecoveryPath();
    if (const std::optional<QString> failure = document_->SaveAs(path)) {
        statusBar()->showMessage(*failure);
        asker_->Tell(this, *failure);
        return false;
    }
    // The old recovery copy goes, unless it is the very file just saved ("Speichern unter" the
    // level's own recovery name).
    if (QFileInfo(oldRecovery) != QFileInfo(path)) {
        RemoveRecoveryCopy(oldRecovery);
    }
    RemoveRecoveryCopy(RecoveryPath());
    diskHash_ = FileHash(path).value_or(QByteArray());
    dropped_ = {};
    AddRecent(path);
    statusBar()->showMessage(QString::fromUtf8("Gespeichert: %1").arg(QDir::toNativeSeparators(path)), 5000);
    return true;
}

bool EditorWindow::MayWriteOver(const QString& path) {
    if (document_->path().isEmpty() || (path != document_->path() && !IsSameFile(path, document_->path()))) {
        return true;
    }
    const bool gone = !QFileInfo::exists(path);
    const std::optional<QByteArray> now = FileHash(path);
    // A file that is there but cannot be read is for the save to report.
    if (!gone && (!now || *now == diskHash_)) {
        return true;
    }
    const QString name = document_->DisplayName();
    const QString text =
        gone ? QString::fromUtf8(
                   "„%1“ ist nicht mehr da: ein anderes Programm hat die Datei gelöscht oder "
                   "umbenannt, seit der Editor sie geöffnet oder gespeichert hat.\n\n"
                   "Das Level trotzdem unter diesem Namen speichern?")
                   .arg(name)
             : QString::fromUtf8(
                   "„%1“ wurde von einem anderen Programm geändert, seit der Editor die Datei "
                   "geöffnet oder gespeichert hat.\n\n"
                   "„Überschreiben“ ersetzt die Änderungen des anderen Programms durch dieses "
                   "Level. „Neu laden“ holt die Datei, wie sie jetzt ist; die eigenen "
                   "Änderungen bleiben mit „Rückgängig“ erreichbar.")
                   .arg(name);
    switch (asker_->AskChangedOnDisk(this, text, !gone)) {
        case EditorAsker::ChangedAnswer::Overwrite:
            return true;
        case EditorAsker::ChangedAnswer::Reload:
            if (gone) {
                return false;  // nothing to load
            }
            break;
        case EditorAsker::ChangedAnswer::Cancel:
            return false;
    }
    const LevelOpenResult disk = OpenLevelFile(path);
    if (!disk.ok) {
        statusBar()->showMessage(disk.error);
        asker_->Tell(this, disk.error);
        return false;
    }
    // One undo step, and the level as the file holds it counts as saved: Ctrl+Z brings the own
    // changes back.
    document_->Replace(disk.state, QStringLiteral("Datei neu geladen"));
    document_->undoStack()->setClean();
    diskHash_ = disk.hash;
    dropped_ = disk.dropped;
    lossAgreed_ = false;
    CheckNow();
    statusBar()->showMessage(QString::fromUtf8("Neu geladen: %1").arg(QDir::toNativeSeparators(path)), 5000);
    return false;
}

QString EditorWindow::RecoveryBase() const {
    if (!document_->path().isEmpty()) {
        return document_->path() + QLatin1Char('~');
    }
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("Unbenannt.tsl~"));
}

QString EditorWindow::RecoveryPath() const {
    return recoveryPath_;
}

void EditorWindow::ClaimRecoveryName() {
    ReleaseRecoveryName();
    const QString base = RecoveryBase();
    QDir().mkpath(QFileInfo(base).absolutePath());
    for (int number = 1; number <= RecoveryNames; ++number) {
        const QString name = RecoveryName(base, number);
        const QFileInfo there(name);
        // Another program's file, or a copy an editor left behind (offered when the level opens),
        // is never written over.
        if (there.exists() && !there.isSymLink()) {
            continue;
        }
        std::unique_ptr<QLockFile> lock = RecoveryLock(name);
        if (lock->tryLock(0)) {
            recoveryPath_ = name;
            recoveryLock_ = std::move(lock);
            return;
        }
        if (lock->error() != QLockFile::LockFailedError) {
            // No lock can be made in this folder, and no copy either: writing it says why.
            recoveryPath_ = name;
            return;
        }
    }
}

void EditorWindow::ReleaseRecoveryName() {
    recoveryLock_.reset();
    recoveryPath_.clear();
}

void EditorWindow::WriteRecoveryCopy() {
    const QFileInfo there(recoveryPath_);
    // The first copy takes a name; a name where another program put a file of its own since is given
    // up for another, and that file stays.
    // A name taken while no lock could be made beside it (its folder was gone) is claimed afresh.
    if (recoveryPath_.isEmpty() || (!recoveryLock_ && !there.exists()) ||
        (there.exists() && !there.isSymLink() && !IsRecoveryCopy(recoveryPath_))) {
        ClaimRecoveryName();
    }
    const QString path = recoveryPath_;
    if (path.isEmpty()) {
        notices_->Show(NoticeBar::Topic::RecoveryCopy,
                       QString::fromUtf8("Keine Wiederherstellungskopie: neben „%1“ ist kein Name mehr frei.")
                           .arg(QDir::toNativeSeparators(RecoveryBase())));
        return;
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A link in the copy's place is replaced by the copy, never written through: it may point at the
    // level itself or at any other file.
    if (QFileInfo(path).isSymLink()) {
        QFile::remove(path);
    }
    if (const std::optional<QString> failure = WriteLevelFile(path, document_->state(), RecoveryCopyMark)) {
        notices_->Show(NoticeBar::Topic::RecoveryCopy,
                       QString::fromUtf8("Keine Wiederherstellungskopie: %1").arg(*failure));
        return;
    }
    notices_->Clear(NoticeBar::Topic::RecoveryCopy);
}

void EditorWindow::OfferNewLevelRecovery() {
    if (document_->path().isEmpty()) {
        OfferRecoveryCopies(DocumentState{});
    }
}

void EditorWindow::OfferRecoveryCopies(const DocumentState& saved) {
    ReleaseRecoveryName();
    const QString base = RecoveryBase();
    std::vector<std::pair<QDateTime, QString>> copies;
    for (int number = 1; number <= RecoveryNames; ++number) {
        const QString name = RecoveryName(base, number);
        if (IsRecoveryCopy(name)) {
            copies.emplace_back(QFileInfo(name).lastModified(), name);
        }
    }
    std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const QDateTime now = QDateTime::currentDateTime();
    for (const auto& [written, name] : copies) {
        std::unique_ptr<QLockFile> lock = RecoveryLock(name);
        if (!lock->tryLock(0)) {
            continue;  // the copy of an editor still at work on the level
        }
        const LevelOpenResult copy = OpenLevelFile(name);
        if (!copy.ok) {
            KeepUnreadableCopy(name, copy.error);
            continue;
        }
        if (copy.state == saved) {
            QFile::remove(name);  // nothing in it to take back
            continue;
        }
        const QString what = DifferenceText(copy.state, saved);
        const QString text =
            document_->path().isEmpty()
                ? QString::fromUtf8(
                      "Ein nie gespeichertes Level hat ungespeicherte Änderungen hinterlassen, "
                      "gesichert %1. Anders als ein leeres Level: %2.\n\nWiederherstellen?")
                      .arg(AgeText(written, now), what)
                : QString::fromUtf8(
                      "Für „%1“ gibt es eine Wiederherstellungskopie mit ungespeicherten "
                      "Änderungen, gesichert %2. Anders als in der Datei: %3.\n\n"
                      "Wiederherstellen?")
                      .arg(document_->DisplayName(), AgeText(written, now), what);
        if (asker_->AskRestore(this, text)) {
            document_->Replace(copy.state, QString::fromUtf8("Wiederherstellungskopie übernommen"));
            // The copy stays this window's until the level is saved or its changes discarded.
            recoveryPath_ = name;
            recoveryLock_ = std::move(lock);
            return;
        }
        QFile::remove(name);
    }
}

bool EditorWindow::IsRecoveryCopy(const QString& recoveryPath) {
    // The editor writes its copies as files of their own; a link there (to the level, say) is none.
    const QFileInfo copy(recoveryPath);
    if (!copy.isFile() || copy.isSymLink()) {
        return false;
    }
    QFile file(recoveryPath);
    const auto markSize = static_cast<qint64>(RecoveryCopyMark.size());
    if (file.size() < markSize || !file.open(QIODevice::ReadOnly) || !file.seek(file.size() - markSize)) {
        return false;
    }
    return file.read(markSize) == QByteArrayView(RecoveryCopyMark.data(), markSize);
}

void EditorWindow::KeepUnreadableCopy(const QString& recoveryPath, const QString& error) {
    const QString text =
        QString::fromUtf8(
            "Es gibt eine Wiederherstellungskopie „%1“, die der Editor nicht lesen kann:\n\n%2\n\n"
            "Sie bleibt, wie sie ist, und wird weder gelöscht noch überschrieben.")
            .arg(QDir::toNativeSeparators(recoveryPath), error);
    statusBar()->showMessage(
        QString::fromUtf8("Die Wiederherstellungskopie „%1“ ist nicht lesbar und bleibt liegen.")
            .arg(QDir::toNativeSeparators(recoveryPath)));
    asker_->Tell(this, text);
}

void EditorWindow::RemoveRecoveryCopy(const QString& recoveryPath) {
    // Only ever a copy the editor wrote: never the level file itself, nor another program's file.
    if (IsRecoveryCopy(recoveryPath)) {
        QFile::remove(recoveryPath);
    }
    // With its copy gone the window needs no name until it writes the next one.
    if (recoveryPath == recoveryPath_) {
        ReleaseRecoveryName();
    }
}

void EditorWindow::AddRecent(const QString& path) {
    QSettings settings;
    QStringList recent = settings.value(QLatin1String(RecentKey)).toStringList();
    // Removing the path before putting it in front moves a known level to the top instead of
    // listing it twice.
    recent.removeAll(path);
    recent.prepend(path);
    // With 8 entries stored and a new path, the list grows to 9 and the oldest falls out. As a
    // loop it also shortens a longer stored list.
    while (recent.size() > RecentLimit) {
        recent.removeLast();
    }
    settings.setValue(QLatin1String(RecentKey), recent);
}

void EditorWindow::FillRecentMenu() {
    recentMenu_->clear();
    const QStringList recent = QSettings().value(QLatin1String(RecentKey)).toStringList();
    for (const QString& path : recent) {
        // The path is captured by value, since the list it comes from is gone by the time the
        // entry is chosen. OpenFile asks about unsaved changes first.
        recentMenu_->addAction(QDir::toNativeSeparators(path), this, [this, path] { OpenFile(path); });
    }
    recentMenu_->setEnabled(!recent.isEmpty());
}

void EditorWindow::closeEvent(QCloseEvent* event) {
    document_->EndStroke();
    if (!MayDropChanges()) {
        event->ignore();
        return;
    }
    trial_.Cancel();
    if (overview_) {
        overview_->close();
    }
    event->accept();
}

void EditorWindow::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if ((event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9) {
            ChooseBrush(key - Qt::Key_0);
            return;
        }
        if (key == Qt::Key_A || key == Qt::Key_B) {
            ChooseBrush(10 + (key - Qt::Key_A));
            return;
        }
        if (key == Qt::Key_R) {
            ChooseBrush(std::nullopt);
            return;
        }
        for (const ToolEntry& entry : ToolEntries) {
            if (key == entry.key) {
                tools_->button(static_cast<int>(entry.tool))->click();
                return;
            }
        }
        if (key == SymmetryKey) {
            symmetry_->click();
            return;
        }
    }
    QMainWindow::keyPressEvent(event);
}

void EditorWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first address counts, and it must be a local file. dropEvent repeats the test,
    // since it reads the data anew.
    if (!urls.isEmpty() && urls.front().isLocalFile()) {
        event->acceptProposedAction();
    }
}

void EditorWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.front().isLocalFile()) {
        // From the address as it came, not from toLocalFile(), which turns bytes that are no UTF-8
        // into replacement characters.
        const FileAddress address = ReadFileAddress(urls.front().toEncoded().toStdString());
        if (address.kind != FileAddress::Kind::LocalFile) {
            return;
        }
        event->acceptProposedAction();
        // Not inside the drop: the questions may open boxes, and the drag source waits for us.
        QTimer::singleShot(0, this, [this, path = address.path] { OpenFile(path); });
    }
}

bool EditorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == description_ && event->type() == QEvent::ShortcutOverride) {
        // Let the window's undo and redo have these keys.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Redo's standard keys differ between platforms and need not include Ctrl+Y, which the
        // menu offers as well, so that key is tested on its own.
        if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
            (key->key() == Qt::Key_Y && key->modifiers() == Qt::ControlModifier)) {
            // Left ignored, the event lets Qt go on to the menu's shortcuts. Returning true keeps
            // it from the text field, which could accept it and swallow the key.
            event->ignore();
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace tessaroll
