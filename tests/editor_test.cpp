// The level editor driven offscreen: strokes and tools, undo, the level check beside the field, the
// test game on its worker thread, saving and reading back, the recovery copy and the questions asked
// before changes are dropped.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLibraryInfo>
#include <QListWidget>
#include <QLocale>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <QUrl>
#include <QWheelEvent>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "authoring/BrickClipboard.h"
#include "authoring/LevelCheck.h"
#include "core/LevelStart.h"
#include "editor/AutopilotJob.h"
#include "editor/BrickPanel.h"
#include "editor/CellShapes.h"
#include "editor/EditorWindow.h"
#include "editor/FolderView.h"
#include "editor/HistoryView.h"
#include "editor/LevelCanvas.h"
#include "editor/LevelDocument.h"
#include "editor/LevelFiles.h"
#include "editor/LintPanel.h"
#include "editor/NoticeBar.h"
#include "levels/LevelWriter.h"
#include "media/GameAssets.h"
#include "playfield/GamePictures.h"
#include "playfield/GridMapping.h"

// Drives the level editor through its window, canvas and document and checks what the level, the
// files and the shown texts hold afterwards. EditorTest opens a new window for each of its tests,
// plays the user with synthetic mouse events, and gives the window a ScriptedAsker whose answers a
// test queues before the step that asks. Helpers reduce levels to lists of painted cells, so that
// expected and actual levels compare as plain values. Work that ends later, on a timer or on the
// worker thread, is awaited with WaitUntil, which keeps the event loop turning. Settings, recovery
// copies and written levels go into temporary folders.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace tessaroll {

inline void PrintTo(const Cell& cell, std::ostream* out) {
    *out << cell.row << '_' << cell.column;
}

namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::IsSupersetOf;

// Processes events until DONE holds or the time runs out (a safety net for a broken build, not a
// measurement); returns whether it held.
bool WaitUntil(const std::function<bool()>& done, int limitMs = 20000) {
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds returns true without
    // processing any event, and one that comes true in the last round still counts.
    while (!done()) {
        if (clock.elapsed() > limitMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents returns as soon as nothing is pending; the short wait keeps the loop from
        // spinning at full speed while a timer or the worker thread is being waited for.
        QTest::qWait(1);
    }
    return true;
}

// A warning the window keeps up stands in full where the user sees it: shown, inside the window,
// every wrapped line of it in the room it has.
void ExpectReadable(const QWidget& window, const QLabel& line, const QString& text) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(line.text(), text.toHtmlEscaped());
    EXPECT_TRUE(line.isVisible());
    EXPECT_GT(line.width(), 0);
    EXPECT_GE(line.height(), line.heightForWidth(line.width()));
    EXPECT_TRUE(window.rect().contains(QRect(line.mapTo(&window, QPoint(0, 0)), line.size())))
        << "the line reaches out of the window";
}

std::string FileBytes(const QString& path) {
    QFile file(path);
    // EXPECT and not ASSERT, because an ASSERT can only leave a function that returns void. A file
    // that cannot be opened is recorded as a failure and then read as an empty string. Without the
    // Text flag, line ends arrive as they are on disk.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll().toStdString();
}

void WriteBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    // A failed ASSERT leaves only this helper; the calling test goes on, with the failure
    // recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

TBrick& CellOf(Level& level, Cell cell) {
    return BrickAt(level.cells, cell);
}

// The visible cells of a level with their types, in grid order.
struct PaintedCell {
    Cell cell;
    std::int32_t typ;
    // Needed for comparing whole vectors of cells with EXPECT_EQ; the PrintTo below makes a
    // mismatch readable, for example 4_3:9 for type 9 in row 4, column 3.
    friend bool operator==(const PaintedCell&, const PaintedCell&) = default;
    friend void PrintTo(const PaintedCell& p, std::ostream* out) {
        *out << p.cell.row << '_' << p.cell.column << ':' << p.typ;
    }
};

std::vector<PaintedCell> Painted(const Level& level) {
    std::vector<PaintedCell> cells;
    for (const Cell cell : GridCells) {
        const TBrick& brick = BrickAt(level.cells, cell);
        if (brick.visible) {
            cells.push_back({cell, brick.typ});
        }
    }
    return cells;
}

// Answers the window's questions from a script and records what it was asked.
class ScriptedAsker final : public EditorAsker {
  public:
    std::deque<UnsavedAnswer> unsaved;
    std::deque<bool> restore;
    std::deque<bool> loss;
    std::deque<ChangedAnswer> changed;
    // Shared by the open and the save dialog, so a test that uses both must queue the paths in the
    // order in which the dialogs come.
    std::deque<std::optional<QString>> paths;
    std::vector<QString> asked;  // every question and message, in order

    UnsavedAnswer AskUnsaved(QWidget*, const QString& name) override {
        asked.push_back(QStringLiteral("unsaved:") + name);
        return Next(unsaved, UnsavedAnswer::Cancel);
    }
    bool AskRestore(QWidget*, const QString& text) override {
        asked.push_back(QStringLiteral("restore:") + text);
        return Next(restore, false);
    }
    bool ConfirmLoss(QWidget*, const QString& text) override {
        asked.push_back(QStringLiteral("loss:") + text);
        return Next(loss, false);
    }
    ChangedAnswer AskChangedOnDisk(QWidget*, const QString& text, bool canReload) override {
        asked.push_back((canReload ? QStringLiteral("changed:") : QStringLiteral("gone:")) + text);
        return Next(changed, ChangedAnswer::Cancel);
    }
    void Tell(QWidget*, const QString& text) override { asked.push_back(QStringLiteral("tell:") + text); }
    std::optional<QString> ChooseOpenPath(QWidget*, const QString&) override {
        return Next(paths, std::optional<QString>());
    }
    std::optional<QString> ChooseSavePath(QWidget*, const QString&) override {
        return Next(paths, std::optional<QString>());
    }

  private:
    template <typename T>
    static T Next(std::deque<T>& answers, T fallback) {
        if (answers.empty()) {
            return fallback;
        }
        // Swapped out of the queue: GCC 12 at -O3 takes a copy of an optional QString for a read of an
        // unset one (-Wmaybe-uninitialized), depending on what else the file inlines.
        std::swap(fallback, answers.front());
        answers.pop_front();
        return fallback;
    }
};

class EditorTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Recovery copies of new levels and the recent-files list go to a folder of this test
        // program's own, never the user's, and never one that tests running beside it share.
        static QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        // Must happen before the first window is made: on Unix, Qt looks up the settings and data
        // folders through these variables, and the organisation and application names set below
        // become part of the paths. The folder is a static object, so it outlives the windows of
        // all tests and is shared by the suites derived from this fixture.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
        QCoreApplication::setOrganizationName(QStringLiteral("Tessaroll"));
        QCoreApplication::setApplicationName(QStringLiteral("tessaroll3000-editor-test"));
    }

    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown,
        // which is why TearDown checks whether there is a window.
        ASSERT_TRUE(folder_.isValid());
        StartEditor();
        window_->show();
        // Waits until the window is really on the screen, so that focus, key and grab steps do not
        // run against a window that is still being mapped.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }

    // A new editor window whose questions the test answers.
    void StartEditor() {
        // Tests that play a restart call window_.reset() first, so that the old window is gone
        // before the new one is built; a plain assignment would build the new one while the old
        // still exists. The new window is not shown here, which SetUp does for the first one.
        window_ = std::make_unique<EditorWindow>();
        auto asker = std::make_unique<ScriptedAsker>();
        // The plain pointer is taken before the move, since the window owns the asker from then
        // on. A new window brings a new asker with empty queues, so answers for it must be queued
        // after this call.
        asker_ = asker.get();
        window_->SetAsker(std::move(asker));
    }

    void TearDown() override {
        if (window_) {
            // Marked clean first, so that the window is destroyed without unsaved changes in its
            // document, however the test left them.
            window_->Document()->undoStack()->setClean();
            window_.reset();
        }
    }

    // These accessors go through window_ at each call, so after a restart they lead to the new
    // window. A reference kept across window_.reset() would dangle.
    EditorWindow& window() { return *window_; }
    LevelDocument& document() { return *window_->Document(); }
    LevelCanvas& canvas() { return *window_->Canvas(); }
    // Only builds the name; no file is created. The folder and what lies in it are deleted
    // together with the fixture, so each test starts with an empty one.
    QString Path(const QString& name) const { return folder_.filePath(name); }

  public:
    // The mouse, public: the tool table's cases drive it from outside the fixture.

    // A mouse event at the centre of a cell of the field.
    void Mouse(QEvent::Type type, Cell cell, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        const QPointF at(QPoint(GridLeft + CellWidth * (cell.column - 1) + CellWidth / 2,
                                GridTop + CellHeight * (cell.row - 1) + CellHeight / 2));
        QMouseEvent event(type, at, canvas().mapToGlobal(at), button, buttons, modifiers);
        QApplication::sendEvent(&canvas(), &event);
    }
    void Press(Cell cell, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {}) {
        Mouse(QEvent::MouseButtonPress, cell, button, button, modifiers);
        held_ = button;
    }
    void Move(Cell cell) { Mouse(QEvent::MouseMove, cell, Qt::NoButton, held_); }
    void Release(Cell cell) {
        Mouse(QEvent::MouseButtonRelease, cell, held_, Qt::NoButton);
        held_ = Qt::NoButton;
    }
    void Click(Cell cell, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {}) {
        Press(cell, button, modifiers);
        Release(cell);
    }
    // Pressed on the first cell, moved through the others, released on the last.
    void Drag(const std::vector<Cell>& path, Qt::MouseButton button = Qt::LeftButton) {
        Press(path.front(), button);
        for (std::size_t i = 1; i < path.size(); ++i) {
            Move(path[i]);
        }
        Release(path.back());
    }

  protected:
    QTemporaryDir folder_;
    std::unique_ptr<EditorWindow> window_;
    // Owned by the window and not by the fixture, so it is invalid between window_.reset() and the
    // next StartEditor().
    ScriptedAsker* asker_ = nullptr;
    Qt::MouseButton held_ = Qt::NoButton;
};

// ---------------------------------------------------------------------------------------------------
// Strokes and tools

TEST_F(EditorTest, AStrokeIsOneUndoStepAndPaintsEveryCellBetweenSamples) {
    canvas().SetBrush(4);
    Drag({{2, 2}, {5, 9}, {5, 12}});  // (5, 9) far from the press: the cells between are painted too

    std::vector<Cell> expected = CellsOnLine({2, 2}, {5, 9});
    for (const Cell cell : CellsOnLine({5, 9}, {5, 12})) {
        if (std::find(expected.begin(), expected.end(), cell) == expected.end()) {
            expected.push_back(cell);
        }
    }
    std::sort(expected.begin(), expected.end(),
              [](Cell a, Cell b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });
    std::vector<PaintedCell> wanted;
    wanted.reserve(expected.size());
    for (const Cell cell : expected) {
        wanted.push_back({cell, 4});
    }
    EXPECT_EQ(Painted(document().level()), wanted);
    EXPECT_EQ(document().undoStack()->count(), 1);
    // Painted bricks lie in their grid rectangles, as in the shipped levels.
    EXPECT_EQ(document().level().cells[1][1], (TBrick{true, 4, 57, 80, 107, 100}));

    document().undoStack()->undo();
    EXPECT_THAT(Painted(document().level()), IsEmpty());
    document().undoStack()->redo();
    EXPECT_EQ(Painted(document().level()), wanted);
}

TEST(EditorGrid, CellsOnALineAreNeighbours) {
    for (const auto& [a, b] : std::vector<std::pair<Cell, Cell>>{{{1, 1}, {25, 15}},
                                                                 {{25, 1}, {1, 15}},
                                                                 {{3, 3}, {3, 3}},
                                                                 {{10, 14}, {2, 1}},
                                                                 {{7, 2}, {8, 15}}}) {
        const std::vector<Cell> line = CellsOnLine(a, b);
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.front(), a);
        EXPECT_EQ(line.back(), b);
        for (std::size_t i = 1; i < line.size(); ++i) {
            EXPECT_LE(std::abs(line[i].row - line[i - 1].row), 1);
            EXPECT_LE(std::abs(line[i].column - line[i - 1].column), 1);
            EXPECT_FALSE(line[i] == line[i - 1]);
        }
        EXPECT_EQ(line.size(), static_cast<std::size_t>(
                                   std::max(std::abs(a.row - b.row), std::abs(a.column - b.column)) + 1));
    }
    EXPECT_EQ(CellAt(7, 60), (Cell{1, 1}));
    EXPECT_EQ(CellAt(756, 559), (Cell{25, 15}));
    EXPECT_EQ(CellAt(6, 60), std::nullopt);
    EXPECT_EQ(CellAt(757, 100), std::nullopt);
    EXPECT_EQ(CellAt(100, 59), std::nullopt);
    EXPECT_EQ(MirrorCell({4, 3}), (Cell{4, 13}));
    EXPECT_EQ(MirrorCell({4, 8}), (Cell{4, 8}));
}

// Each tool on a small level: what the field holds afterwards, and that the whole action is one
// undo step (none for taking a type) which brings the level back.
struct ToolCase {
    // Also becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must differ from case to case.
    const char* name;
    CanvasTool tool;
    bool symmetry;
    std::vector<PaintedCell> before;
    // A plain function and no member of the fixture, so it can reach only the public part of
    // EditorTest, the mouse methods.
    std::function<void(EditorTest&)> act;
    std::vector<PaintedCell> after;  // in grid order
    int steps;
};

// Without this GoogleTest would print the raw bytes of the struct in its messages and test
// listings.
void PrintTo(const ToolCase& c, std::ostream* out) {
    *out << c.name;
}

class EditorToolTest : public EditorTest, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(EditorToolTest, DoesWhatItSays) {
    const ToolCase& c = GetParam();
    DocumentState start;
    for (const PaintedCell& p : c.before) {
        // The bricks before the action lie in their grid rectangles, as painted ones do. Painting
        // the same type over them therefore changes nothing at all, which the last case relies on.
        CellOf(start.level, p.cell) = GridBrick(p.cell, p.typ);
    }
    // Starts from a document with an empty undo history and no path, so that the number of steps
    // checked below is that of the action alone.
    document().Reset(start, {});
    canvas().SetTool(c.tool);
    canvas().SetSymmetry(c.symmetry);
    // None of the starting levels holds a brick of type 9, except in the case that paints 9 over
    // 9, so a 9 in the result was painted by the tool.
    canvas().SetBrush(9);
    c.act(*this);
    EXPECT_EQ(Painted(document().level()), c.after);
    EXPECT_EQ(document().undoStack()->count(), c.steps);
    while (document().undoStack()->canUndo()) {
        document().undoStack()->undo();
    }
    // Compares the whole state and not just the painted types, so an undo that brought a brick
    // back with another rectangle would be caught as well.
    EXPECT_TRUE(document().state() == start);
}

// Both ends are included: Row(2, 2, 8, 9) gives the seven cells 2_2 to 2_8 with type 9, and Row(3,
// 5, 5, 4) the single cell 3_5.
std::vector<PaintedCell> Row(int row, int first, int last, std::int32_t typ) {
    std::vector<PaintedCell> cells;
    for (int column = first; column <= last; ++column) {
        cells.push_back({{row, column}, typ});
    }
    return cells;
}

// Sorts the parts into the grid order of Painted, so they can be given in any order. Cells named
// twice are kept twice and could never match a level, so the parts must not overlap.
std::vector<PaintedCell> Joined(std::vector<std::vector<PaintedCell>> parts) {
    std::vector<PaintedCell> all;
    for (auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    std::sort(all.begin(), all.end(), [](const PaintedCell& a, const PaintedCell& b) {
        return a.cell.row != b.cell.row ? a.cell.row < b.cell.row : a.cell.column < b.cell.column;
    });
    return all;
}

// Stands before the instantiation that calls ToolCases, since objects at namespace scope are
// initialised in the order in which they appear in a file.
const std::vector<PaintedCell> NoCells;

std::vector<ToolCase> ToolCases() {
    return {
        {"PenAcrossARow", CanvasTool::Pen, false, NoCells,
         [](EditorTest& t) {
             // One jump from 2_2 to 2_8 must still fill the five cells between.
             t.Drag({{2, 2}, {2, 8}});
         },
         Row(2, 2, 8, 9), 1},
        {"RightButtonErases", CanvasTool::Pen, false, Row(3, 1, 5, 4),
         [](EditorTest& t) {
             t.Drag({{3, 2}, {3, 4}}, Qt::RightButton);
         },
         Joined({Row(3, 1, 1, 4), Row(3, 5, 5, 4)}), 1},
        {"CtrlClickTakesTheType", CanvasTool::Pen, false, Row(4, 4, 4, 7),
         [](EditorTest& t) {
             // The brush starts as 9. Taking the type of 4_4 makes it 7, which shows when the
             // second click paints 6_6; only that second click counts as an undo step.
             t.Click({4, 4}, Qt::LeftButton, Qt::ControlModifier);
             t.Click({6, 6});
         },
         Joined({Row(4, 4, 4, 7), Row(6, 6, 6, 7)}), 1},
        {"CtrlClickOnAnEmptyCellTakesTheEraser", CanvasTool::Pen, false, Row(6, 1, 3, 2),
         [](EditorTest& t) {
             // Taking from an empty cell chooses the eraser, so the next click empties 6_2
             // although the left button is used.
             t.Click({1, 1}, Qt::LeftButton, Qt::ControlModifier);
             t.Click({6, 2});
         },
         Joined({Row(6, 1, 1, 2), Row(6, 3, 3, 2)}), 1},
        {"ShiftClickDrawsALineFromTheLastCell", CanvasTool::Pen, false, NoCells,
         [](EditorTest& t) {
             // The first click sets the start of the line and is a step of its own, so this case
             // expects two.
             t.Click({1, 1});
             t.Click({1, 6}, Qt::LeftButton, Qt::ShiftModifier);
         },
         Row(1, 1, 6, 9), 2},
        {"RectangleFillsTheLastBoxOnly", CanvasTool::Rectangle, false, NoCells,
         [](EditorTest& t) {
             // Moves out to 6_9 and back to 4_4. The box spans the press cell and the latest cell,
             // so what the larger box covered on the way must not stay painted.
             t.Drag({{2, 2}, {6, 9}, {4, 4}});
         },
         Joined({Row(2, 2, 4, 9), Row(3, 2, 4, 9), Row(4, 2, 4, 9)}), 1},
        {"LineToTheLastCellOnly", CanvasTool::Line, false, NoCells,
         [](EditorTest& t) {
             // The line through 4_10 that shows on the way must be gone when the line to 1_4
             // replaces it.
             t.Drag({{1, 1}, {4, 10}, {1, 4}});
         },
         Row(1, 1, 4, 9), 1},
        {"FillTakesTheConnectedCellsOfOneKind", CanvasTool::Fill, false,
         Joined({Row(5, 1, 7, 1), Row(5, 8, 8, 2), Row(5, 9, 15, 1), Row(6, 1, 1, 1), Row(7, 2, 2, 1)}),
         [](EditorTest& t) {
             // The region runs along row 5 from column 1 to 7 and down to 6_1, which shares an
             // edge with 5_1.
             t.Click({5, 3});
         },
         // (7, 2) touches the region only diagonally; the far side of the type-2 brick is
         // not connected.
         Joined({Row(5, 1, 7, 9), Row(5, 8, 8, 2), Row(5, 9, 15, 1), Row(6, 1, 1, 9), Row(7, 2, 2, 1)}), 1},
        {"FillOnEmptyCellsStopsAtBricks", CanvasTool::Fill, false, Joined({Row(1, 3, 3, 0), Row(2, 1, 3, 0)}),
         [](EditorTest& t) {
             // The empty region is just 1_1 and 1_2, closed in by type 0 bricks. Had those been
             // taken for empty cells, the fill would have run over the whole field.
             t.Click({1, 1});
         },
         Joined({Row(1, 1, 2, 9), Row(1, 3, 3, 0), Row(2, 1, 3, 0)}), 1},
        {"SymmetryPaintsTheMirrorCell", CanvasTool::Pen, true, NoCells,
         [](EditorTest& t) {
             // Columns 3 and 4 come back as 13 and 12, and both halves belong to the same undo
             // step.
             t.Drag({{2, 3}, {2, 4}});
         },
         Joined({Row(2, 3, 4, 9), Row(2, 12, 13, 9)}), 1},
        {"SymmetryWithTheRectangle", CanvasTool::Rectangle, true, NoCells,
         [](EditorTest& t) {
             t.Drag({{1, 1}, {2, 2}});
         },
         Joined({Row(1, 1, 2, 9), Row(1, 14, 15, 9), Row(2, 1, 2, 9), Row(2, 14, 15, 9)}), 1},
        {"AStrokeThatChangesNothingLeavesNoStep", CanvasTool::Pen, false, Row(8, 1, 3, 9),
         [](EditorTest& t) {
             t.Drag({{8, 1}, {8, 3}});
         },
         Row(8, 1, 3, 9), 0}};
}

INSTANTIATE_TEST_SUITE_P(Tools, EditorToolTest, ::testing::ValuesIn(ToolCases()),
                         [](const ::testing::TestParamInfo<ToolCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(EditorTest, AStrokeEndsWhenTheReleaseIsLost) {
    canvas().SetBrush(3);
    // The release went to another window: the next move comes without buttons.
    Press({1, 1});
    Move({1, 3});
    // The move reports no button held, so the stroke must end without painting 1_5; the expected
    // row stops at 1_3. The helper still remembers the left button, but the next Press sets it
    // anew.
    Mouse(QEvent::MouseMove, {1, 5}, Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(document().InStroke());
    EXPECT_EQ(document().undoStack()->count(), 1);

    // The window lost the focus in the middle of a stroke.
    canvas().setFocus();
    Press({3, 1});
    Move({3, 2});
    // Sent by hand, because taking the focus away for real would depend on the window system.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(&canvas(), &focusOut);
    EXPECT_FALSE(document().InStroke());
    EXPECT_EQ(document().undoStack()->count(), 2);
    EXPECT_EQ(Painted(document().level()), Joined({Row(1, 1, 3, 3), Row(3, 1, 2, 3)}));
}

// Off-grid bricks are edited where the field shows them. Each case starts from a level, sends the
// mouse to playfield pixels (pressed at the first, moved through the others, released at the last)
// and names the cells whose content changes, the type Ctrl+click takes and the status bar's line.
struct PointerCase {
    const char* name;
    QString level;  // a shipped level, or empty for the level of odd rectangles
    CanvasTool tool;
    bool symmetry;
    std::vector<QPoint> path;
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    std::vector<std::pair<Cell, TBrick>> changed;
    Brush picked;  // the brush afterwards (9 unless taken)
    QString notice;
};

// Odd rectangles: a 200 × 60 brick, one over its corner later in grid order, one mirrored left to
// right, one without width, one of a type without picture and one in its grid rectangle.
Level OddRectangles() {
    Level level;
    CellOf(level, {2, 2}) = TBrick{true, 5, 100, 150, 300, 210};
    CellOf(level, {7, 7}) = TBrick{true, 3, 250, 180, 350, 230};
    CellOf(level, {4, 1}) = TBrick{true, 2, 500, 300, 400, 340};
    CellOf(level, {1, 15}) = TBrick{true, 4, 600, 400, 600, 440};
    CellOf(level, {12, 3}) = TBrick{true, 99, 50, 450, 100, 470};
    CellOf(level, {20, 10}) = GridBrick({20, 10}, 1);
    return level;
}

std::vector<PointerCase> PointerCases() {
    const QString duell = QStringLiteral("duell.tsl");
    const QString festung = QStringLiteral("festung.tsl");
    const QString odd;
    const auto pen = CanvasTool::Pen;
    const auto left = Qt::LeftButton;
    const auto right = Qt::RightButton;
    const auto ctrl = Qt::KeyboardModifiers(Qt::ControlModifier);
    const Qt::KeyboardModifiers none;
    const auto taken = [](int row, int column, bool elsewhere) {
        return QString::fromUtf8("Zelle Reihe %1, Spalte %2 hat schon einen Stein an anderer Stelle – %3")
            .arg(row)
            .arg(column)
            .arg(elsewhere ? QString::fromUtf8("dort nichts geändert.")
                           : QString::fromUtf8("nichts geändert."));
    };
    // duell.tsl: rows 1 to 5 lie at y = 230 to 330, ten pixels below the editor's grid lines.
    std::vector<std::pair<Cell, TBrick>> duellRow1;
    for (int column = 1; column <= 7; ++column) {
        duellRow1.push_back({{1, column}, TBrick{}});
    }
    return {
        {"DuellRightClickErasesTheBrickSeen",
         duell,
         pen,
         false,
         {{30, 240}},
         right,
         none,
         {{{1, 1}, TBrick{}}},
         9,
         {}},
        {"DuellRightClickOnTheLowerHalfOfTheCell",
         duell,
         pen,
         false,
         {{30, 255}},
         right,
         none,
         {{{2, 1}, TBrick{}}},
         9,
         {}},
        {"DuellPaintingOverABrickKeepsItsRectangle",
         duell,
         pen,
         false,
         {{382, 240}},
         left,
         none,
         {{{1, 8}, TBrick{true, 9, 357, 230, 407, 250}}},
         9,
         {}},
        {"DuellCtrlClickTakesTheTypeSeen", duell, pen, false, {{382, 240}}, left, ctrl, {}, 11, {}},
        {"DuellEmptySpaceWhoseCellHoldsABrickElsewhere",
         duell,
         pen,
         false,
         {{30, 100}},
         left,
         none,
         {},
         9,
         taken(3, 1, false)},
        {"DuellFreeEmptySpaceGetsAGridBrick",
         duell,
         pen,
         false,
         {{30, 500}},
         left,
         none,
         {{{23, 1}, GridBrick({23, 1}, 9)}},
         9,
         {}},
        {"DuellErasingFreeEmptySpaceDoesNothing", duell, pen, false, {{30, 500}}, right, none, {}, 9, {}},
        {"DuellAFastDragErasesTheBricksUnderItsPath",
         duell,
         pen,
         false,
         {{30, 240}, {330, 240}},
         right,
         none,
         duellRow1,
         9,
         {}},
        {"DuellTheLineToolFollowsThePathToo",
         duell,
         CanvasTool::Line,
         false,
         {{30, 240}, {330, 240}},
         right,
         none,
         duellRow1,
         9,
         {}},
        // festung.tsl: row 1 lies above the grid (y = 40 to 60), the grid's row 1 below it is empty.
        {"FestungRightClickBelowTheTopRowErasesNothing",
         festung,
         pen,
         false,
         {{132, 70}},
         right,
         none,
         {},
         9,
         {}},
        {"FestungRightClickOnTheTopRowAboveTheGrid",
         festung,
         pen,
         false,
         {{132, 50}},
         right,
         none,
         {{{1, 3}, TBrick{}}},
         9,
         {}},
        {"FestungPaintingBelowTheTopRowIsRefused",
         festung,
         pen,
         false,
         {{132, 70}},
         left,
         none,
         {},
         9,
         taken(1, 3, false)},
        {"FestungThePaintedGapInRowSixIsAGridBrick",
         festung,
         pen,
         false,
         {{182, 230}},
         left,
         none,
         {{{9, 4}, GridBrick({9, 4}, 9)}},
         9,
         {}},
        {"FestungCtrlClickAboveTheGrid", festung, pen, false, {{132, 50}}, left, ctrl, {}, 3, {}},
        {"FestungABoxOverBricksAndTakenCells",
         festung,
         CanvasTool::Rectangle,
         false,
         {{132, 50}, {232, 90}},
         left,
         none,
         {{{1, 3}, TBrick{true, 9, 107, 40, 157, 60}},
          {{2, 3}, GridBrick({2, 3}, 9)},
          {{2, 4}, GridBrick({2, 4}, 9)},
          {{2, 5}, GridBrick({2, 5}, 9)}},
         9,
         QString::fromUtf8(
             "2 Zellen (zuerst Reihe 1, Spalte 4) haben schon einen Stein an anderer Stelle – dort "
             "nichts geändert.")},
        {"OddCtrlClickInsideThe200x60Brick", odd, pen, false, {{150, 180}}, left, ctrl, {}, 5, {}},
        {"OddWhereTwoOverlapTheLaterIsErased",
         odd,
         pen,
         false,
         {{275, 200}},
         right,
         none,
         {{{7, 7}, TBrick{}}},
         9,
         {}},
        {"OddPaintingTheLargeBrickKeepsItsRectangle",
         odd,
         pen,
         false,
         {{120, 160}},
         left,
         none,
         {{{2, 2}, TBrick{true, 9, 100, 150, 300, 210}}},
         9,
         {}},
        {"OddTheMirroredBrickIsErased",
         odd,
         pen,
         false,
         {{450, 320}},
         right,
         none,
         {{{4, 1}, TBrick{}}},
         9,
         {}},
        {"OddTheBrickWithoutWidthIsErasedOnItsLine",
         odd,
         pen,
         false,
         {{600, 420}},
         right,
         none,
         {{{1, 15}, TBrick{}}},
         9,
         {}},
        {"OddTheBrickWithoutPictureTakesTheType",
         odd,
         pen,
         false,
         {{75, 460}},
         left,
         none,
         {{{12, 3}, TBrick{true, 9, 50, 450, 100, 470}}},
         9,
         {}},
        {"OddFillingTheLargeBrickErasesItAlone",
         odd,
         CanvasTool::Fill,
         false,
         {{120, 160}},
         right,
         none,
         {{{2, 2}, TBrick{}}},
         9,
         {}},
        {"OddSymmetryPaintsTheBrickAndTheMirroredCell",
         odd,
         pen,
         true,
         {{120, 160}},
         left,
         none,
         {{{2, 2}, TBrick{true, 9, 100, 150, 300, 210}}, {{6, 13}, GridBrick({6, 13}, 9)}},
         9,
         {}},
    };
}

void PrintTo(const PointerCase& c, std::ostream* out) {
    *out << c.name;
}

void SendMouse(QWidget& canvas, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
    QMouseEvent event(type, QPointF(at), canvas.mapToGlobal(QPointF(at)), button, buttons, modifiers);
    QApplication::sendEvent(&canvas, &event);
}

class EditorPointerTest : public EditorTest, public ::testing::WithParamInterface<PointerCase> {};

TEST_P(EditorPointerTest, ActsOnTheBrickSeen) {
    const PointerCase& c = GetParam();
    DocumentState start;
    if (c.level.isEmpty()) {
        start.level = OddRectangles();
    } else {
        const LevelOpenResult opened = OpenLevelFile(QStringLiteral(TESSAROLL_LEVELS "/") + c.level);
        ASSERT_TRUE(opened.ok) << opened.error.toStdString();
        start = opened.state;
    }
    document().Reset(start, {});
    window().statusBar()->clearMessage();
    canvas().SetTool(c.tool);
    canvas().SetSymmetry(c.symmetry);
    canvas().SetBrush(9);

    SendMouse(canvas(), QEvent::MouseButtonPress, c.path.front(), c.button, c.button, c.modifiers);
    for (std::size_t i = 1; i < c.path.size(); ++i) {
        SendMouse(canvas(), QEvent::MouseMove, c.path[i], Qt::NoButton, c.button, c.modifiers);
    }
    SendMouse(canvas(), QEvent::MouseButtonRelease, c.path.back(), c.button, Qt::NoButton, c.modifiers);

    Level expected = start.level;
    for (const auto& [cell, brick] : c.changed) {
        CellOf(expected, cell) = brick;
    }
    for (int row = 1; row <= BrickRows; ++row) {
        for (int column = 1; column <= BrickColumns; ++column) {
            const TBrick& got = CellOf(const_cast<Level&>(document().level()), {row, column});
            const TBrick& want = CellOf(expected, {row, column});
            EXPECT_EQ(got, want) << row << "_" << column << ": " << got.visible << " " << got.typ << " ("
                                 << got.left << ", " << got.top << ")-(" << got.right << ", " << got.bottom
                                 << ")";
        }
    }
    EXPECT_EQ(canvas().CurrentBrush(), c.picked);
    EXPECT_EQ(window().statusBar()->currentMessage(), c.notice);
    // While it shows, the message has the bar to itself, not cut off by the level's summary, which
    // comes back when the message ends.
    EXPECT_EQ(window().Summary()->isHidden(), !c.notice.isEmpty());
    window().statusBar()->clearMessage();
    EXPECT_FALSE(window().Summary()->isHidden());
    // The whole action is one undo step, which brings the level back.
    EXPECT_EQ(document().undoStack()->count(), c.changed.empty() ? 0 : 1);
    if (document().undoStack()->canUndo()) {
        document().undoStack()->undo();
    }
    EXPECT_TRUE(document().state() == start);
}

INSTANTIATE_TEST_SUITE_P(OffGrid, EditorPointerTest, ::testing::ValuesIn(PointerCases()),
                         [](const ::testing::TestParamInfo<PointerCase>& info) {
                             return std::string(info.param.name);
                         });

// Type 0's off-white is outlined on the field where it shows and in the palette, and nowhere in the
// game's picture.
TEST_F(EditorTest, TypeZeroIsOutlinedOnTheFieldAndInThePalette) {
    DocumentState state;
    CellOf(state.level, {3, 3}) = GridBrick({3, 3}, 0);
    // A grid brick of type 0 whose right part a later brick covers.
    CellOf(state.level, {5, 5}) = GridBrick({5, 5}, 0);
    CellOf(state.level, {6, 6}) = TBrick{true, 4, 230, 130, 290, 170};
    document().Reset(state, {});
    const QImage shown = canvas().grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage field = canvas().FieldPicture();
    const QRgb fill = BrickPicture(0).Pixel(25, 10);
    const QRgb cream = ColorFromBgr(PlayfieldBackground);
    // Well darker than both the brick and the field around it (the grid's light lines are not).
    const auto outlined = [&](QRgb pixel) {
        return qGray(pixel) + 60 < qGray(fill) && qGray(pixel) + 60 < qGray(cream);
    };
    // Brick 3_3 lies at (107, 100)-(157, 120): its four edges, and its inside left as it is.
    for (const QPoint edge : {QPoint(132, 100), QPoint(132, 119), QPoint(107, 110), QPoint(156, 110)}) {
        EXPECT_TRUE(outlined(shown.pixel(edge)))
            << edge.x() << "," << edge.y() << ": " << QColor(shown.pixel(edge)).name().toStdString();
        EXPECT_EQ(field.pixel(edge), fill) << "the game's picture has no outline";
    }
    EXPECT_EQ(shown.pixel(132, 110), fill);
    // Brick 5_5 at (207, 140)-(257, 160): outlined where it shows, not through brick 6_6.
    EXPECT_TRUE(outlined(shown.pixel(220, 159)));
    EXPECT_EQ(shown.pixel(256, 150), field.pixel(256, 150));

    QToolButton* swatch = nullptr;
    for (QToolButton* button : window().findChildren<QToolButton*>()) {
        if (button->toolTip().startsWith(QStringLiteral("0: "))) {
            swatch = button;
        }
    }
    ASSERT_NE(swatch, nullptr);
    const QImage icon =
        swatch->icon().pixmap(QSize(CellWidth, CellHeight)).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(icon.size(), QSize(CellWidth, CellHeight));
    for (const QPoint edge : {QPoint(25, 0), QPoint(25, 19), QPoint(0, 10), QPoint(49, 10)}) {
        EXPECT_TRUE(outlined(icon.pixel(edge))) << edge.x() << "," << edge.y();
    }
    EXPECT_EQ(icon.pixel(25, 10), fill);
}

TEST_F(EditorTest, KeysPickTheTypesAndThePaletteNamesTheChoice) {
    QTest::keyClick(&window(), Qt::Key_7);
    EXPECT_EQ(canvas().CurrentBrush(), Brush(7));
    EXPECT_EQ(window().BrushName()->text(), QString::fromUtf8("7 · Ball größer"));
    QTest::keyClick(&window(), Qt::Key_A);
    EXPECT_EQ(canvas().CurrentBrush(), Brush(10));
    EXPECT_EQ(window().BrushName()->text(), QString::fromUtf8("A · unzerstörbar"));
    QTest::keyClick(&window(), Qt::Key_B);
    EXPECT_EQ(canvas().CurrentBrush(), Brush(11));
    // A default Brush() is the eraser. It is not the same as Brush(0), the normal brick, which the
    // last key checks.
    QTest::keyClick(&window(), Qt::Key_R);
    EXPECT_EQ(canvas().CurrentBrush(), Brush());
    EXPECT_EQ(window().BrushName()->text(), QStringLiteral("Radierer"));
    QTest::keyClick(&window(), Qt::Key_0);
    EXPECT_EQ(canvas().CurrentBrush(), Brush(0));
    EXPECT_EQ(window().BrushName()->text(), QString::fromUtf8("0 · normaler Stein"));
}

TEST_F(EditorTest, TheFieldHasTheKeysWhenTheWindowOpens) {
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    // If the description had the focus, the keys 3 and R would be typed into it as text instead of
    // choosing a type; the last two checks make sure that this did not happen.
    ASSERT_EQ(QApplication::focusWidget(), &canvas());
    // Sent where a real key goes: to the widget with the focus, not past it to the window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_3);
    EXPECT_EQ(canvas().CurrentBrush(), Brush(3));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_R);
    EXPECT_EQ(canvas().CurrentBrush(), Brush());
    EXPECT_TRUE(window().DescriptionEdit()->toPlainText().isEmpty());
    EXPECT_FALSE(document().IsModified());
}

// Tab in the description moves on to the next control, as in every form, and types nothing into
// the level; Shift+Tab comes back.
TEST_F(EditorTest, TabInTheDescriptionMovesTheFocusOn) {
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QPlainTextEdit* description = window().DescriptionEdit();
    description->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), description);
    QTest::keyClick(description, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), description);
    EXPECT_TRUE(description->toPlainText().isEmpty());
    EXPECT_FALSE(document().IsModified());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), description);
    EXPECT_FALSE(document().IsModified());
}

// What a screen reader says of the controls that show no text of their own (the swatches are
// pictures, the field draws itself), and the tools' tooltips with their keys.
TEST_F(EditorTest, TheControlsHaveNamesAndTheToolsTheirKeys) {
    std::vector<QAbstractButton*> grouped;
    for (QAbstractButton* button : window().findChildren<QAbstractButton*>()) {
        if (button->group() != nullptr) {
            grouped.push_back(button);
        }
    }
    // Twelve types and the eraser, four cell tools and the two tools of free bricks.
    ASSERT_EQ(grouped.size(), 19U);
    std::vector<QWidget*> named(grouped.begin(), grouped.end());
    named.insert(named.end(), {window().DescriptionEdit(), window().Lint(), &canvas(),
                               window().findChild<QProgressBar*>()});
    for (QWidget* widget : named) {
        ASSERT_NE(widget, nullptr);
        SCOPED_TRACE(widget->metaObject()->className() + (": " + widget->toolTip().toStdString()));
        // The name as a screen reader asks for it: a button's text serves where it has one.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        ASSERT_NE(accessible, nullptr);
        EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty());
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window().DescriptionEdit())->text(QAccessible::Name),
              QStringLiteral("Beschreibung"));

    QCheckBox* symmetry = nullptr;
    for (QCheckBox* box : window().findChildren<QCheckBox*>()) {
        if (box->text() == QStringLiteral("Symmetrie")) {
            symmetry = box;
        }
    }
    ASSERT_NE(symmetry, nullptr) << "Symmetrie is an on/off box";
    std::vector<QAbstractButton*> tools;
    for (QAbstractButton* button : grouped) {
        if (!button->text().isEmpty() && button->text() != QStringLiteral("Radierer")) {
            tools.push_back(button);
        }
    }
    tools.push_back(symmetry);
    ASSERT_EQ(tools.size(), 7U);
    const struct {
        const char* text;
        Qt::Key key;
        std::optional<CanvasTool> tool;  // none for Symmetrie
    } keys[] = {{"Stift", Qt::Key_S, CanvasTool::Pen},          {"Linie", Qt::Key_L, CanvasTool::Line},
                {"Rechteck", Qt::Key_E, CanvasTool::Rectangle}, {"Füllen", Qt::Key_F, CanvasTool::Fill},
                {"Auswahl", Qt::Key_W, CanvasTool::Select},     {"Stein", Qt::Key_N, CanvasTool::Brick},
                {"Symmetrie", Qt::Key_Y, std::nullopt}};
    // From the last tool to the first, so that every key changes the tool.
    for (int round = 0; round < 2; ++round) {
        for (const auto& [text, key, tool] : keys) {
            SCOPED_TRACE(text);
            const auto button = std::find_if(
                tools.begin(), tools.end(),
                [text = QString::fromUtf8(text)](QAbstractButton* b) { return b->text() == text; });
            ASSERT_NE(button, tools.end());
            EXPECT_TRUE(
                (*button)->toolTip().endsWith(QStringLiteral("Taste %1)").arg(QKeySequence(key).toString())))
                << (*button)->toolTip().toStdString();
            // The key named does what the button does.
            const bool symmetryBefore = canvas().Symmetry();
            QTest::keyClick(&window(), key);
            if (tool) {
                EXPECT_TRUE(canvas().Tool() == *tool);
                EXPECT_TRUE((*button)->isChecked());
            } else {
                EXPECT_NE(canvas().Symmetry(), symmetryBefore);
                EXPECT_EQ(symmetry->isChecked(), canvas().Symmetry());
            }
        }
    }
    EXPECT_FALSE(document().IsModified());
}

TEST(EditorProgramSetUp, NamesTheSettingsAndTheDesktopEntryOfTheEditor) {
    const QString organisation = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    const QString desktopFile = QGuiApplication::desktopFileName();
    SetUpEditorApplication();
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("example.tessaroll.Tessaroll3000Editor"));
    EXPECT_EQ(QCoreApplication::organizationName(), QStringLiteral("Tessaroll"));
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("tessaroll3000-editor"));
    // The desktop entry that the name points at is the one the package installs.
    EXPECT_TRUE(QFileInfo::exists(QStringLiteral(TESSAROLL_DATA "/") + QGuiApplication::desktopFileName() +
                                  QStringLiteral(".desktop")));
    // Qt's own dialog texts in German, as in the game, where the system has the translations.
    if (QFileInfo::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                          QStringLiteral("/qtbase_de.qm"))) {
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    }
    for (QTranslator* translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    QCoreApplication::setOrganizationName(organisation);
    QCoreApplication::setApplicationName(application);
    QGuiApplication::setDesktopFileName(desktopFile);
}

// ---------------------------------------------------------------------------------------------------
// Undo of the flag and the description, the caption

// The window shows the editor's own icon in every size it carries, the picture its desktop entry
// shows, and not the game's.
TEST_F(EditorTest, TheWindowShowsTheEditorsOwnIcon) {
    const QIcon icon = window().windowIcon();
    for (const int size : {32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage shown = icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
        const auto picture = [size](const std::string& name) {
            return LoadPicture(name + std::to_string(size)).convertToFormat(QImage::Format_ARGB32);
        };
        EXPECT_EQ(shown, picture("editor-icon-"));
        EXPECT_NE(shown, picture("icon-"));
    }
}

TEST_F(EditorTest, MultiplayerAndDescriptionAreUndoneWithTheKeys) {
    EXPECT_EQ(window().windowTitle(), QString::fromUtf8("Tessaroll 3000 Editor – Unbenannt"));
    window().MultiplayerBox()->click();
    EXPECT_TRUE(document().level().multiplayer);
    EXPECT_EQ(window().windowTitle(), QString::fromUtf8("Tessaroll 3000 Editor – Unbenannt*"));

    window().DescriptionEdit()->setFocus();
    QTest::keyClicks(window().DescriptionEdit(), QStringLiteral("Hallo"));
    EXPECT_EQ(document().description(), QStringLiteral("Hallo"));
    // Typing is one step; Ctrl+Z in the text field undoes the level's steps.
    EXPECT_EQ(document().undoStack()->count(), 2);
    // The key goes to the text field, whose own undo would know nothing of the level's history.
    // The five letters vanish as one step and the multiplayer flag, set before them, stays.
    QTest::keyClick(window().DescriptionEdit(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(document().description(), QString());
    EXPECT_EQ(window().DescriptionEdit()->toPlainText(), QString());
    EXPECT_TRUE(document().level().multiplayer);

    // The second undo, this time sent to the window, takes back the flag. With the history at its
    // clean start again, the star leaves the caption.
    QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(document().level().multiplayer);
    EXPECT_FALSE(window().MultiplayerBox()->isChecked());
    EXPECT_EQ(window().windowTitle(), QString::fromUtf8("Tessaroll 3000 Editor – Unbenannt"));

    QTest::keyClick(&window(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(window().MultiplayerBox()->isChecked());
    // Ctrl+Shift+Z redoes just as Ctrl+Y does, and brings the whole word back as one step.
    QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(window().DescriptionEdit()->toPlainText(), QStringLiteral("Hallo"));
}

// ---------------------------------------------------------------------------------------------------
// Files

DocumentState SampleState() {
    // A level with something of each kind that must survive a save: the flag, all types from 0 to
    // 11 in row 4 (columns 12 to 15 hold 0, 1, 2 and 3), a brick whose right edge, 40, lies left
    // of its left edge, 100, and a description with two lines and umlauts.
    DocumentState state;
    state.level.multiplayer = true;
    for (int column = 1; column <= BrickColumns; ++column) {
        CellOf(state.level, {4, column}) = GridBrick({4, column}, column % 12);
    }
    // A brick off its grid rectangle keeps its rectangle.
    CellOf(state.level, {9, 2}) = TBrick{true, 10, 100, 300, 40, 330};
    state.description = QString::fromUtf8("Zwei Zeilen\nmit Umlauten: äöü");
    return state;
}

// "Speichern unter": the name typed, the file written. The level's own recovery name is a name like
// any other: saving there keeps what it saved.
TEST_F(EditorTest, SaveAsWritesTheFileNamed) {
    struct Case {
        const char* name;
        const char* typed;
        const char* written;
    } const cases[] = {
        {"no extension", "ohne", "ohne.tsl"},
        {"a dot at the end", "punkt.", "punkt.tsl"},
        {"another extension", "probe.txt", "probe.txt"},
        {"the open level's recovery name", "offen.tsl~", "offen.tsl~"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartEditor();
        const QString open = Path(QStringLiteral("offen.tsl"));
        WriteBytes(open, LevelFileBytes(SampleState().level, "Offen"));
        ASSERT_TRUE(window().OpenFile(open));
        document().Paint({{20, 3}}, 5);
        const DocumentState edited = document().state();
        asker_->paths.push_back(Path(QString::fromUtf8(c.typed)));
        ASSERT_TRUE(window().SaveAs());
        const QString written = Path(QString::fromUtf8(c.written));
        EXPECT_EQ(document().path(), written);
        EXPECT_FALSE(document().IsModified());
        EXPECT_EQ(FileBytes(written), LevelFileBytes(edited.level, "Offen"));
        EXPECT_EQ(FileBytes(open), LevelFileBytes(SampleState().level, "Offen"));
        QFile::remove(written);
    }
}

// Pasting an empty clipboard into the description (Ctrl+V, or the middle button's selection) pastes
// nothing: Qt's text box alone would crash.
TEST_F(EditorTest, AnEmptyClipboardPastesNothingIntoTheDescription) {
    QPlainTextEdit* description = window().DescriptionEdit();
    description->setFocus();
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        QGuiApplication::clipboard()->clear(mode);
        if (mode == QClipboard::Clipboard) {
            QTest::keyClick(description, Qt::Key_V, Qt::ControlModifier);
        }
        QGuiApplication::clipboard()->setMimeData(new QMimeData, mode);
        if (mode == QClipboard::Clipboard) {
            description->paste();
        } else {
            QTest::mouseClick(description->viewport(), Qt::MiddleButton);
        }
    }
    EXPECT_EQ(document().description(), QString());
    EXPECT_FALSE(document().IsModified());
}

// A character that Windows-1252 lacks, typed or pasted into the description, turns into '?' in the box
// at once, as saving writes it, and the status bar names it; the typing stays one undo step. A file
// whose description holds such characters in UTF-8 is shown as saving will write it, and the list of
// what saving drops names them.
TEST_F(EditorTest, TheDescriptionShowsWhatTheFileWillHold) {
    QPlainTextEdit* description = window().DescriptionEdit();
    description->setFocus();
    // Typed key by key as a keyboard layout sends them (QTest's own typing knows Latin-1 only).
    for (const QChar c : QString::fromUtf8("Łódź → ✓")) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(description, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(description, &release);
    }
    const QString typed = QString::fromUtf8("?ód? ? ?");
    EXPECT_EQ(description->toPlainText(), typed);
    EXPECT_EQ(document().description(), typed);
    EXPECT_EQ(window().statusBar()->currentMessage(),
              QString::fromUtf8(
                  "„✓“ (U+2713) fehlt in Windows-1252, der Schrift der Level-Dateien: gespeichert wird „?“."))
        << "the character just typed is named";

    // Pasted in the middle: a character beyond the 16-bit range is one '?', the cursor stays behind it.
    QTextCursor cursor = description->textCursor();
    cursor.setPosition(3);
    description->setTextCursor(cursor);
    QGuiApplication::clipboard()->setText(QString::fromUtf8("z😀Ł"));
    description->paste();
    const QString pasted = QString::fromUtf8("?ódz??? ? ?");
    EXPECT_EQ(description->toPlainText(), pasted);
    EXPECT_EQ(description->textCursor().position(), 6);
    EXPECT_EQ(document().description(), pasted);
    EXPECT_THAT(window().statusBar()->currentMessage().toStdString(),
                HasSubstr("„😀“ (U+1F600), „Ł“ (U+0141)"));

    EXPECT_EQ(document().undoStack()->count(), 1);
    QTest::keyClick(description, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(description->toPlainText(), QString());
    QTest::keyClick(description, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(description->toPlainText(), pasted);

    const QString path = Path(QStringLiteral("zeichen.tsl"));
    asker_->paths.push_back(path);
    ASSERT_TRUE(window().Save());
    EXPECT_EQ(FileBytes(path), LevelFileBytes(Level{}, pasted.toStdString()));
    EXPECT_EQ(OpenLevelFile(path).state.description, description->toPlainText());

    // Opened from a file in UTF-8.
    const QString utf8 = Path(QStringLiteral("utf8.tsl"));
    const std::string bytes = "; Łódź → ✓\r\n[Config]\r\nMultiplayer=0\r\n";
    WriteBytes(utf8, bytes);
    ASSERT_TRUE(window().OpenFile(utf8));
    EXPECT_EQ(description->toPlainText(), typed);
    EXPECT_EQ(document().description(), typed);
    EXPECT_FALSE(document().IsModified());
    const QString named = QString::fromUtf8("„Ł“ (U+0141), „ź“ (U+017A), „→“ (U+2192), „✓“ (U+2713)");
    EXPECT_THAT(window().statusBar()->currentMessage().toStdString(), HasSubstr(named.toStdString()));
    asker_->asked.clear();
    asker_->loss = {false, true};
    EXPECT_FALSE(window().Save());
    EXPECT_EQ(FileBytes(utf8), bytes);
    ASSERT_EQ(asker_->asked.size(), 1u);
    EXPECT_THAT(
        asker_->asked[0].toStdString(),
        HasSubstr(QString::fromUtf8("Beschreibung: %1 gibt es in Windows-1252 nicht, gespeichert wird „?“")
                      .arg(named)
                      .toStdString()));
    EXPECT_TRUE(window().Save());
    EXPECT_EQ(FileBytes(utf8), LevelFileBytes(Level{}, typed.toStdString()));
}

TEST_F(EditorTest, SavedLevelsOpenAgainTheSame) {
    document().Reset(SampleState(), {});
    document().Paint({{20, 1}}, 5);
    // Given without an extension: the document has no path yet, so Save asks for one, and the file
    // is expected to end in .tsl.
    asker_->paths.push_back(Path(QStringLiteral("probe")));
    ASSERT_TRUE(window().Save());
    const QString saved = Path(QStringLiteral("probe.tsl"));
    EXPECT_EQ(document().path(), saved);
    EXPECT_FALSE(document().IsModified());
    EXPECT_EQ(window().windowTitle(), QString::fromUtf8("Tessaroll 3000 Editor – probe.tsl"));
    const std::string first = FileBytes(saved);
    // LevelFileBytes is the common reference here: what lies on disk must be exactly what it makes
    // of the level and its description.
    EXPECT_EQ(first, LevelFileBytes(document().level(), document().description().toStdString()));
    const DocumentState edited = document().state();

    ASSERT_TRUE(window().NewLevel());
    ASSERT_TRUE(window().OpenFile(saved));
    EXPECT_TRUE(document().state() == edited);
    EXPECT_FALSE(document().IsModified());
    ASSERT_TRUE(window().Save());
    // Opening and saving without a change must not alter a single byte, so formatting is stable
    // from one save to the next.
    EXPECT_EQ(FileBytes(saved), first);
    // Neither the new level nor the second save raised a question: the level was saved before it
    // was replaced, and a file written by the editor holds nothing that a save would drop.
    EXPECT_THAT(asker_->asked, IsEmpty());
}

TEST(EditorFiles, EveryShippedLevelReadsBackTheSameAfterSaving) {
    QTemporaryDir folder;
    const QStringList names = QDir(QStringLiteral(TESSAROLL_LEVELS)).entryList({QStringLiteral("*.tsl")});
    ASSERT_GE(names.size(), 12);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString original = QDir(QStringLiteral(TESSAROLL_LEVELS)).filePath(name);
        const LevelOpenResult opened = OpenLevelFile(original);
        ASSERT_TRUE(opened.ok) << opened.error.toStdString();
        EXPECT_THAT(opened.dropped.first, IsEmpty());
        const QString copy = folder.filePath(name);
        ASSERT_EQ(WriteLevelFile(copy, opened.state), std::nullopt);
        const LevelReadResult before = ReadLevelFile(original.toStdString());
        const LevelReadResult after = ReadLevelFile(copy.toStdString());
        ASSERT_EQ(after.error, LevelReadError::None);
        EXPECT_EQ(after.level.multiplayer, before.level.multiplayer);
        EXPECT_EQ(after.level.cells, before.level.cells);
        EXPECT_EQ(ReadLevelDescription(FileBytes(copy)), ReadLevelDescription(FileBytes(original)));
    }
}

// The same texts as the game's; the level being edited stays open, unchanged.
TEST_F(EditorTest, FilesThatCannotBeOpenedAreNamedInGermanAndTheOpenLevelStays) {
    const QString open = Path(QStringLiteral("offen.tsl"));
    WriteBytes(open, LevelFileBytes(SampleState().level, "Offen"));
    ASSERT_TRUE(window().OpenFile(open));
    const DocumentState before = document().state();

    const QString missing = Path(QStringLiteral("fehlt.tsl"));
    const QString big = Path(QStringLiteral("gross.tsl"));
    WriteBytes(big, std::string((std::size_t{4} << 20) + 1, ';'));
    const QString text = Path(QStringLiteral("text.tsl"));
    WriteBytes(text, "Nur ein Text, kein [Abschnitt].\n");
    const QString utf16 = Path(QStringLiteral("utf16.tsl"));
    WriteBytes(utf16, std::string("[\0C\0o\0n\0f\0i\0g\0]\0", 16));
    const QString folder = Path(QStringLiteral("ordner.tsl"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString throughAFile = open + QStringLiteral("/level.tsl");
    for (const QString& path : {missing, big, text, utf16, folder, throughAFile}) {
        EXPECT_FALSE(window().OpenFile(path));
    }
    const auto cannotRead = [](const QString& path, const char* why) {
        return QString::fromUtf8("tell:Die Level-Datei „%1“ kann nicht gelesen werden: %2")
            .arg(path, QString::fromUtf8(why));
    };
    EXPECT_THAT(asker_->asked,
                ElementsAre(QString::fromUtf8("tell:Die Level-Datei „%1“ gibt es nicht.").arg(missing),
                            QString::fromUtf8("tell:Die Level-Datei „%1“ ist zu groß. Eine Level-Datei hat "
                                              "höchstens 4 MiB.")
                                .arg(big),
                            QString::fromUtf8("tell:Die Datei „%1“ enthält kein Level.").arg(text),
                            QString::fromUtf8("tell:Die Datei „%1“ enthält kein Level.").arg(utf16),
                            cannotRead(folder, "Sie ist ein Ordner."),
                            cannotRead(throughAFile, "Ein Teil ihres Pfads ist kein Ordner.")));
    EXPECT_EQ(document().path(), open);
    EXPECT_TRUE(document().state() == before);
    EXPECT_FALSE(document().IsModified());
}

// By the game's rule (the game's tests hold the rule's whole table): one level file, also after "--"
// or as a file address; options, a second file and addresses elsewhere are refused with a message,
// and the editor starts with a new level.
TEST_F(EditorTest, TheCommandLineOpensOneLevelFileByTheGamesRule) {
    const std::string level = LevelFileBytes(SampleState().level, "Von der Kommandozeile");
    const QString path = Path(QStringLiteral("stufe.tsl"));
    WriteBytes(path, level);
    WriteBytes(Path(QStringLiteral("-x.tsl")), level);
    const std::string bytes = QFile::encodeName(path).toStdString();
    const QString usage = QStringLiteral("\nAufruf: tessaroll3000-editor [--] [Level-Datei]");
    const struct {
        std::vector<std::string> arguments;
        QString opened;  // the file the document belongs to afterwards; empty: a new level
        QString told;    // the message, or nothing
    } cases[] = {
        {{bytes}, path, {}},
        {{"--", "-x.tsl"}, Path(QStringLiteral("-x.tsl")), {}},
        {{"file://" + bytes}, path, {}},
        {{"-x.tsl"}, {}, QString::fromUtf8("Die Option „-x.tsl“ kennt der Editor nicht.") + usage},
        {{bytes, "zweite.tsl"},
         {},
         QString::fromUtf8("Der Editor öffnet nur eine Level-Datei; „zweite.tsl“ ist eine zu viel.") + usage},
        {{"https://www.tessaroll.example/stufe.tsl"},
         {},
         QString::fromUtf8("Der Editor öffnet nur Dateien auf diesem Rechner, keine Adresse wie "
                           "„https://www.tessaroll.example/stufe.tsl“.") +
             usage},
    };
    const QString before = QDir::currentPath();
    const auto back = qScopeGuard([&] { QDir::setCurrent(before); });
    ASSERT_TRUE(QDir::setCurrent(folder_.path()));
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.arguments));
        StartEditor();
        window().OpenCommandLine(c.arguments);
        EXPECT_EQ(document().path(), c.opened);
        EXPECT_EQ(document().level().cells, (c.opened.isEmpty() ? Level{} : SampleState().level).cells);
        if (c.told.isEmpty()) {
            EXPECT_THAT(asker_->asked, IsEmpty());
        } else {
            EXPECT_THAT(asker_->asked, ElementsAre(QStringLiteral("tell:") + c.told));
        }
    }
}

// A name that is no UTF-8 has no QString that names it again: its level opens, from the command line,
// dropped on the window and chosen in the open dialog, as a level not yet saved, and saving asks for
// a new name.
TEST_F(EditorTest, AFileWhoseNameIsNoUtf8OpensAndIsSavedUnderANewName) {
    const std::string level = LevelFileBytes(SampleState().level, "Latin-1");
    const std::string bytes = QFile::encodeName(folder_.path()).toStdString() +
                              "/stra\xDF"
                              "e.tsl";
    std::ofstream(bytes, std::ios::binary) << level;
    // QTemporaryDir cannot name it to remove it.
    const auto removeIt = qScopeGuard([&] { ::unlink(bytes.c_str()); });
    const QString shown = QFileInfo(QFile::decodeName(bytes.c_str())).absoluteFilePath();
    const QString told = QString::fromUtf8(
                             "tell:Der Name der Datei „%1“ ist kein gültiges UTF-8. Der Editor hat das "
                             "Level geöffnet, kann es aber nicht unter diesem Namen speichern: "
                             "„Speichern“ fragt nach einem neuen Namen.")
                             .arg(shown);

    window().OpenCommandLine({bytes});
    EXPECT_EQ(document().level().cells, SampleState().level.cells);
    EXPECT_EQ(document().description(), QStringLiteral("Latin-1"));
    EXPECT_TRUE(document().path().isEmpty());
    EXPECT_FALSE(document().IsModified());
    EXPECT_THAT(asker_->asked, ElementsAre(told));

    document().Paint({{20, 1}}, 5);
    const QString saved = Path(QStringLiteral("strasse.tsl"));
    asker_->paths.push_back(saved);
    ASSERT_TRUE(window().Save());
    EXPECT_EQ(document().path(), saved);
    EXPECT_EQ(FileBytes(saved), LevelFileBytes(document().level(), "Latin-1"));
    std::ifstream original(bytes, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(original), {}), level);

    // Dropped: the address keeps the bytes that toLocalFile() would turn into replacement characters.
    StartEditor();
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"),
                 QByteArray::fromStdString("file://" + QFile::encodeName(folder_.path()).toStdString() +
                                           "/stra%DFe.tsl\r\n"));
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window(), &drop);
    ASSERT_TRUE(WaitUntil([&] { return !asker_->asked.empty(); }, 5000));
    EXPECT_EQ(document().level().cells, SampleState().level.cells);
    EXPECT_THAT(asker_->asked, ElementsAre(told));

    // Chosen in the open dialog, which hands the name over with the stray byte replaced.
    StartEditor();
    asker_->paths.push_back(QFile::decodeName(bytes.c_str()));
    EXPECT_TRUE(window().OpenLevel());
    EXPECT_EQ(document().level().cells, SampleState().level.cells);
    EXPECT_THAT(asker_->asked, ElementsAre(told));
}

// A save that fails leaves the old file as it was and the level modified.
class FailedSaveTest : public EditorTest {
  protected:
    void CheckSaveFails(const QString& path, const std::function<void()>& breakIt,
                        const std::function<void()>& mend) {
        document().Reset(SampleState(), {});
        asker_->paths.push_back(path);
        ASSERT_TRUE(window().SaveAs());
        const std::string old = FileBytes(path);
        for (int column = 1; column <= BrickColumns; ++column) {
            document().Paint({{12, column}, {13, column}}, 6);
        }
        ASSERT_TRUE(document().IsModified());
        breakIt();
        const bool saved = window().Save();
        mend();
        EXPECT_FALSE(saved);
        EXPECT_EQ(FileBytes(path), old);
        EXPECT_TRUE(document().IsModified());
        EXPECT_THAT(window().windowTitle().toStdString(), EndsWith("*"));
        ASSERT_EQ(asker_->asked.size(), 1u);
        EXPECT_THAT(asker_->asked.front().toStdString(), HasSubstr("kann nicht gespeichert werden"));
        EXPECT_THAT(asker_->asked.front().toStdString(), EndsWith("Die alte Datei bleibt, wie sie war."));
        QDir leftOver(QFileInfo(path).absolutePath());
        EXPECT_EQ(leftOver.entryList(QDir::Files).size(), 1) << "no half-written file is left behind";
    }
};

TEST_F(FailedSaveTest, IntoAReadOnlyFolder) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    const QString sub = Path(QStringLiteral("schreibgeschuetzt"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString path = QDir(sub).filePath(QStringLiteral("level.tsl"));
    // The folder keeps its read and execute bits, so the old file stays reachable and only
    // creating files in it fails. Write permission must come back afterwards, or the temporary
    // folder could not be cleared.
    CheckSaveFails(
        path, [&] { QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner); },
        [&] { QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
}

// A save that fails where no file was before says why, and speaks of no old file.
TEST_F(FailedSaveTest, IntoAFolderThatDoesNotExist) {
    document().Paint({{12, 1}}, 6);
    const QString path = Path(QStringLiteral("fehlt/neu.tsl"));
    asker_->paths.push_back(path);
    EXPECT_FALSE(window().SaveAs());
    EXPECT_TRUE(document().IsModified());
    EXPECT_THAT(asker_->asked,
                ElementsAre(QString::fromUtf8("tell:Die Level-Datei „%1“ kann nicht gespeichert werden: den "
                                              "Ordner „%2“ gibt es nicht.")
                                .arg(path, Path(QStringLiteral("fehlt")))));
}

TEST_F(FailedSaveTest, WhenTheDiskTakesNoMore) {
    // A file size limit makes the write itself fail, for root too.
    const QString sub = Path(QStringLiteral("voll"));
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString path = QDir(sub).filePath(QStringLiteral("level.tsl"));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, whose default action ends the process. Ignoring it
    // turns the excess into an ordinary write error that the save has to handle.
    CheckSaveFails(
        path,
        [&] {
            ::signal(SIGXFSZ, SIG_IGN);
            // Copied to keep the hard limit as it is: only the soft limit sinks to 512 bytes, so
            // an ordinary user may raise it again. The limit holds for the whole process, which is
            // one more reason to mend it at once.
            rlimit small = saved;
            small.rlim_cur = 512;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        },
        [&] {
            ::setrlimit(RLIMIT_FSIZE, &saved);
            ::signal(SIGXFSZ, SIG_DFL);
        });
}

// A save that fails names what is in the way, found by looking at the place: Qt alone reports a
// write-protected file and a folder in the file's place as write errors, and a path too long as a
// missing folder. The old file stays as it was, and only where there was one is it spoken of.
struct SaveFailureCase {
    const char* name;
    bool blocksOnlyOthersThanRoot;
    // Puts what is in the way into FOLDER; returns the name saved to.
    std::function<QString(const QString& folder)> place;
    // The reason the message gives.
    std::function<QString(const QString& folder, const QString& path)> reason;
};

void PrintTo(const SaveFailureCase& c, std::ostream* out) {
    *out << c.name;
}

class SaveFailureTest : public EditorTest, public ::testing::WithParamInterface<SaveFailureCase> {};

TEST_P(SaveFailureTest, SaysWhatIsInTheWay) {
    const SaveFailureCase& c = GetParam();
    if (c.blocksOnlyOthersThanRoot && ::geteuid() == 0) {
        GTEST_SKIP() << "root writes over write-protected files and into write-protected folders";
    }
    const QString folder = Path(QStringLiteral("ort"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = c.place(folder);
    const bool oldFile = QFileInfo(path).isFile();
    const std::string old = oldFile ? FileBytes(path) : std::string();
    document().Reset(SampleState(), {});
    document().Paint({{12, 1}}, 6);
    asker_->paths.push_back(path);
    const bool saved = window().SaveAs();
    // The temporary folder can go again.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (oldFile) {
        EXPECT_EQ(FileBytes(path), old);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    }
    EXPECT_FALSE(saved);
    EXPECT_TRUE(document().IsModified());
    ASSERT_EQ(asker_->asked.size(), 1u);
    const QString told = asker_->asked.front();
    EXPECT_TRUE(told.startsWith(QString::fromUtf8("tell:Die Level-Datei „"))) << told.toStdString();
    const QString expected =
        QString::fromUtf8("“ kann nicht gespeichert werden: ") + c.reason(folder, path) +
        (oldFile ? QString::fromUtf8(" Die alte Datei bleibt, wie sie war.") : QString());
    EXPECT_TRUE(told.endsWith(expected)) << told.toStdString() << "\ndoes not end in\n"
                                         << expected.toStdString();
    EXPECT_THAT(told.toStdString(), ::testing::Not(HasSubstr("voll")));
}

std::vector<SaveFailureCase> SaveFailureCases() {
    const auto levelIn = [](const QString& folder) {
        QString path = QDir(folder).filePath(QStringLiteral("level.tsl"));
        WriteBytes(path, LevelFileBytes(SampleState().level, "Alt"));
        return path;
    };
    const auto shown = [](const QString& path) {
        return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    };
    return {
        {"AWriteProtectedFile", true,
         [levelIn](const QString& folder) {
             QString path = levelIn(folder);
             QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
             return path;
         },
         [](const QString&, const QString&) { return QString::fromUtf8("die Datei ist schreibgeschützt."); }},
        {"AWriteProtectedFolder", true,
         [levelIn](const QString& folder) {
             QString path = levelIn(folder);
             QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
             return path;
         },
         [shown](const QString& folder, const QString&) {
             return QString::fromUtf8("im Ordner „%1“ darf nicht geschrieben werden.").arg(shown(folder));
         }},
        {"AFolderInThePlaceOfTheFile", false,
         [](const QString& folder) {
             QString path = QDir(folder).filePath(QStringLiteral("level.tsl"));
             QDir().mkpath(path);
             return path;
         },
         [](const QString&, const QString&) {
             return QString::fromUtf8("an ihrer Stelle steht ein Ordner.");
         }},
        {"ANameTooLong", false,
         [](const QString& folder) { return QDir(folder).filePath(QString(300, QLatin1Char('n')) + ".tsl"); },
         [](const QString&, const QString&) {
             return QString::fromUtf8("der Name „%1…“ ist 304 Bytes lang, das System erlaubt höchstens 255.")
                 .arg(QString(80, QLatin1Char('n')));
         }},
        {"APathTooLong", false,
         [](const QString& folder) {
             QString path = folder;
             for (int i = 0; i < 20; ++i) {
                 path += QLatin1Char('/') + QString(250, QLatin1Char('p'));
             }
             return path + QStringLiteral("/level.tsl");
         },
         [](const QString&, const QString& path) {
             return QString::fromUtf8("der Pfad ist %1 Bytes lang, das System erlaubt höchstens 4095.")
                 .arg(QFile::encodeName(path).size());
         }},
        {"AMissingFolder", false,
         [](const QString& folder) { return QDir(folder).filePath(QStringLiteral("fehlt/level.tsl")); },
         [shown](const QString& folder, const QString&) {
             return QString::fromUtf8("den Ordner „%1“ gibt es nicht.")
                 .arg(shown(folder + QStringLiteral("/fehlt")));
         }},
    };
}

INSTANTIATE_TEST_SUITE_P(Causes, SaveFailureTest, ::testing::ValuesIn(SaveFailureCases()),
                         [](const ::testing::TestParamInfo<SaveFailureCase>& info) {
                             return std::string(info.param.name);
                         });

// A file the readers would refuse (over their limit) is never written: the save says how large it
// would be and what the limit is, and the old file stays. A description of 4.5 MB grows by its line
// ends and "; "; a file of 4 MiB of ";" lines saved as it is grows by its CR LF.
// A description of 4.5 MB in lines of 80 characters (the text box lays out short lines quickly).
QString LongDescription() {
    QString description;
    for (int line = 0; line < 56250; ++line) {
        description += QString(79, QLatin1Char('x')) + QLatin1Char('\n');
    }
    return description;
}

TEST_F(EditorTest, ASaveOverTheSizeLimitIsRefusedAndTheOldFileStays) {
    std::string semicolons;
    for (int line = 0; line < 2097147; ++line) {
        semicolons += ";\n";
    }
    semicolons += "[Config]\r\n";
    ASSERT_EQ(semicolons.size(), MaxLevelFileBytes);
    struct Case {
        const char* name;
        std::string bytes;               // the file opened
        std::optional<QString> changed;  // the description then typed
    } const cases[] = {
        {"a description of 4.5 MB", LevelFileBytes(SampleState().level, "Kurz"), LongDescription()},
        {"4 MiB of ';' lines saved unchanged", semicolons, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartEditor();
        const QString path = Path(QStringLiteral("gross.tsl"));
        WriteBytes(path, c.bytes);
        ASSERT_TRUE(window().OpenFile(path));
        if (c.changed) {
            document().SetDescription(*c.changed);
        }
        const std::size_t wouldBe =
            LevelFileBytes(document().level(), document().description().toStdString()).size();
        ASSERT_GT(wouldBe, MaxLevelFileBytes);
        EXPECT_FALSE(window().Save());
        EXPECT_TRUE(FileBytes(path) == c.bytes) << "the old file changed";
        EXPECT_EQ(document().path(), path);
        EXPECT_THAT(
            asker_->asked,
            ElementsAre(QString::fromUtf8("tell:Die Level-Datei „%1“ kann nicht gespeichert werden: sie wäre "
                                          "%2 Bytes groß, eine Level-Datei hat aber höchstens 4 MiB "
                                          "(4.194.304 Bytes). Die Beschreibung muss kürzer werden. Die alte "
                                          "Datei bleibt, wie sie war.")
                            .arg(path, QLocale(QLocale::German).toString(static_cast<qulonglong>(wouldBe)))));
    }
}

// A name or key quoted in the list of what saving drops is cut short, however long its line.
TEST(EditorFiles, WhatSavingWouldDropQuotesLongLinesCutShort) {
    const std::string longName(1 << 20, 'x');
    const QString cutName = QString(80, QLatin1Char('x')) + QChar(0x2026);
    struct Case {
        const char* name;
        std::string bytes;
        QString shown;
    } const cases[] = {
        {"a line of a megabyte without '='", "[Config]\r\n" + longName + "\r\n",
         QString::fromUtf8("Zeile 2: „%1“ ohne „=“").arg(cutName)},
        {"four megabytes of '['", "[Config]\r\n" + std::string(4 << 20, '['),
         QString::fromUtf8("Zeile 2: Abschnitt [%1] liegt außerhalb des Rasters")
             .arg(QString(80, QLatin1Char('[')) + QChar(0x2026))},
        {"a key of a megabyte", "[Config]\r\n" + longName + "=1\r\n",
         QString::fromUtf8("Zeile 2: Schlüssel „%1“ in [config] liest das Spiel nicht").arg(cutName)},
        {"a short key stays whole", "[Config]\r\nAutor=ich\r\n",
         QString::fromUtf8("Zeile 2: Schlüssel „Autor“ in [config] liest das Spiel nicht")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList dropped = DroppedOnSave(c.bytes).first;
        ASSERT_EQ(dropped.size(), 1);
        ASSERT_LE(dropped[0].size(), 200) << "the line is quoted whole";
        EXPECT_EQ(dropped[0], c.shown);
    }
}

// Only the names the game reads as a cell stand for one: row and column in plain decimal, in the
// grid, trimmed of blanks around the name; anything else lies outside the grid.
TEST(EditorFiles, WhatSavingWouldDropKnowsTheCellNamesTheGameReads) {
    const QString outside = QString::fromUtf8("Zeile 3: Abschnitt [%1] liegt außerhalb des Rasters");
    struct Case {
        const char* header;
        QStringList dropped;
    } const cases[] = {
        {"[1_1]", {}},
        {"[25_15]", {}},
        {"[ 7_9 ]", {}},
        {"[12_3", {}},
        {"[25_16]", {outside.arg("25_16")}},
        {"[26_1]", {outside.arg("26_1")}},
        {"[0_1]", {outside.arg("0_1")}},
        {"[1_0]", {outside.arg("1_0")}},
        {"[01_1]", {outside.arg("01_1")}},
        {"[1_01]", {outside.arg("1_01")}},
        {"[+1_1]", {outside.arg("+1_1")}},
        {"[1 _1]", {outside.arg("1 _1")}},
        {"[1_1_1]", {outside.arg("1_1_1")}},
        {"[_1]", {outside.arg("_1")}},
        {"[1_]", {outside.arg("1_")}},
        {"[_]", {outside.arg("_")}},
        {"[100_1]", {outside.arg("100_1")}},
        {"[4294967297_1]", {outside.arg("4294967297_1")}},
        {"[config_1]", {outside.arg("config_1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        // A cell's keys are read: visible, and the others only for a visible cell.
        const std::string bytes =
            std::string("[Config]\r\nMultiplayer=0\r\n") + c.header + "\r\nvisible=1\r\ntyp=2\r\n";
        EXPECT_EQ(DroppedOnSave(bytes).first, c.dropped);
    }
    // The name's case and blanks do not hide a cell's visibility from the check of its keys.
    EXPECT_THAT(
        DroppedOnSave("[Config]\r\n[ 3_4 ]\r\nVISIBLE=0\r\nTyp=2\r\n[3_5]\r\nVisible=1\r\ntyp=2\r\n").first,
        ElementsAre(QString::fromUtf8("Zeile 4: Schlüssel „Typ“ der unsichtbaren Zelle [3_4]")));
}

TEST_F(EditorTest, WhatSavingWouldDropIsNamedBeforeTheFirstSaveOverTheFile) {
    const QString path = Path(QStringLiteral("fremd.tsl"));
    const std::string bytes =
        "; Oben\r\n[Config]\r\nMultiplayer=0\r\nAutor=ich\r\n; mittendrin\r\n[1_1]\r\nvisible=1\r\nleft=7\r\n"
        "top=60\r\nright=57\r\nbottom=80\r\ntyp=2\r\nfarbe=rot\r\n[2_1]\r\nvisible=0\r\nleft=7\r\n[26_1]\r\n"
        "visible=1\r\n[1_1]\r\ntyp=3\r\n";
    WriteBytes(path, bytes);
    const QStringList dropped = DroppedOnSave(bytes).first;
    // The editor's open knows the cells' visibility from the level it read from the same bytes.
    EXPECT_EQ(OpenLevelFile(path).dropped.first, dropped);
    EXPECT_THAT(dropped,
                ElementsAre(QString::fromUtf8("Zeile 4: Schlüssel „Autor“ in [config] liest das Spiel nicht"),
                            QString::fromUtf8("Zeile 5: Kommentar unterhalb des Kopfes"),
                            QString::fromUtf8("Zeile 13: Schlüssel „farbe“ in [1_1] liest das Spiel nicht"),
                            QString::fromUtf8("Zeile 16: Schlüssel „left“ der unsichtbaren Zelle [2_1]"),
                            QString::fromUtf8("Zeile 17: Abschnitt [26_1] liegt außerhalb des Rasters"),
                            QString::fromUtf8("Zeile 19: Abschnitt [1_1] kommt ein zweites Mal vor")));

    ASSERT_TRUE(window().OpenFile(path));
    EXPECT_EQ(document().description(), QStringLiteral("Oben"));
    document().Paint({{3, 3}}, 1);
    asker_->loss = {false, true};
    EXPECT_FALSE(window().Save());
    EXPECT_EQ(FileBytes(path), bytes);
    EXPECT_TRUE(window().Save());
    EXPECT_NE(FileBytes(path), bytes);
    document().Paint({{3, 4}}, 1);
    EXPECT_TRUE(window().Save());
    ASSERT_EQ(asker_->asked.size(), 2u);
    EXPECT_THAT(asker_->asked[0].toStdString(), HasSubstr("Zeile 5: Kommentar unterhalb des Kopfes"));
}

// A file that would lose more lines than the box shows: the first ones are worded, the rest are
// counted; a description character that becomes '?' is named first.
TEST_F(EditorTest, WhatSavingWouldDropNamesTheFirstLinesAndCountsTheRest) {
    std::string bytes = "; Oben \xC5\x81\r\n[Config]\r\nMultiplayer=0\r\n";
    for (int i = 0; i < 30; ++i) {
        bytes += "; unten\r\n";
    }
    const DroppedLines all = DroppedOnSave(bytes, 1000);
    ASSERT_EQ(all.first.size(), 30);
    EXPECT_EQ(all.total, 30);
    const DroppedLines kept = DroppedOnSave(bytes);
    EXPECT_EQ(kept.first, all.first.mid(0, DroppedLinesShown));
    EXPECT_EQ(kept.total, 30);

    const QString path = Path(QStringLiteral("viele.tsl"));
    WriteBytes(path, bytes);
    const LevelOpenResult opened = OpenLevelFile(path);
    ASSERT_TRUE(opened.ok);
    EXPECT_EQ(opened.dropped.total, 31);
    ASSERT_EQ(opened.dropped.first.size(), DroppedLinesShown);
    EXPECT_THAT(opened.dropped.first.front().toStdString(), ::testing::StartsWith("Beschreibung: "));
    EXPECT_EQ(opened.dropped.first.mid(1), all.first.mid(0, DroppedLinesShown - 1));

    ASSERT_TRUE(window().OpenFile(path));
    document().Paint({{3, 3}}, 1);
    asker_->loss = {false};
    EXPECT_FALSE(window().Save());
    ASSERT_EQ(asker_->asked.size(), 1u);
    const std::string box = asker_->asked[0].toStdString();
    EXPECT_THAT(box, HasSubstr("Zeile 22: Kommentar unterhalb des Kopfes\n… und 11 weitere"));
    EXPECT_THAT(box, ::testing::Not(HasSubstr("Zeile 23:")));
}

// The open and save dialogs show the level files' type with its pattern as file dialogs write
// one: "(*.tsl)".
TEST_F(EditorTest, TheFileDialogsShowTheLevelTypeWithItsPattern) {
    MessageBoxAsker asker;
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "Speichern unter" : "Öffnen");
        QString typeShown;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(widget);
                if (dialog != nullptr && dialog->isVisible()) {
                    poll.stop();
                    if (const auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
                        typeShown = types->currentText();
                    }
                    dialog->reject();
                }
            }
        });
        poll.start(10);
        const std::optional<QString> chosen =
            save ? asker.ChooseSavePath(&window(), Path(QStringLiteral("neu.tsl")))
                 : asker.ChooseOpenPath(&window(), Path(QString()));
        EXPECT_FALSE(chosen);
        EXPECT_EQ(typeShown, QStringLiteral("Tessaroll-Levels (*.tsl)"));
    }
}

// The list of what saving drops comes whenever the file written is the file read, however its name
// is spelt: through a folder link, or as another hard link of the same file.
TEST_F(EditorTest, WhatSavingWouldDropIsNamedWhenTheOpenFileIsNamedAnotherWay) {
    const QString real = Path(QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkpath(real));
    const QString target = QDir(real).filePath(QStringLiteral("extras.tsl"));
    const std::string bytes =
        "; Oben\r\n[Config]\r\nMultiplayer=0\r\nAutor=ich\r\n; mittendrin\r\n[Extra]\r\nx=1\r\n";
    WriteBytes(target, bytes);
    ASSERT_TRUE(QFile::link(real, Path(QStringLiteral("link"))));
    const QString hardLink = QDir(real).filePath(QStringLiteral("zweiter.tsl"));
    ASSERT_EQ(::link(QFile::encodeName(target).constData(), QFile::encodeName(hardLink).constData()), 0);
    for (const QString& opened : {Path(QStringLiteral("link/extras.tsl")), hardLink}) {
        SCOPED_TRACE(opened.toStdString());
        StartEditor();
        ASSERT_TRUE(window().OpenFile(opened));
        document().Paint({{3, 3}}, 1);
        asker_->paths.push_back(target);
        asker_->loss = {false};
        EXPECT_FALSE(window().SaveAs());
        EXPECT_EQ(FileBytes(target), bytes);
        ASSERT_EQ(asker_->asked.size(), 1u);
        EXPECT_THAT(asker_->asked[0].toStdString(), HasSubstr("Schlüssel „Autor“ in [config]"));
        EXPECT_THAT(asker_->asked[0].toStdString(), HasSubstr("Kommentar unterhalb des Kopfes"));
        EXPECT_THAT(asker_->asked[0].toStdString(), HasSubstr("Abschnitt [Extra]"));
    }
}

TEST_F(EditorTest, AFileDroppedOnTheWindowOpensAndIsRemembered) {
    const QString path = Path(QStringLiteral("fallen.tsl"));
    WriteBytes(path, LevelFileBytes(SampleState().level, "Fallen gelassen"));
    document().Paint({{1, 1}}, 1);
    asker_->unsaved = {EditorAsker::UnsavedAnswer::Discard};

    // A drag needs both events: the window must accept the enter event before a drop is offered to
    // it.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window(), &drop);
    // Waited for instead of read at once, so the file may also be opened after the drop event has
    // returned.
    ASSERT_TRUE(WaitUntil([&] { return document().path() == path; }));
    EXPECT_EQ(document().level().cells, SampleState().level.cells);
    EXPECT_EQ(document().description(), QStringLiteral("Fallen gelassen"));
    EXPECT_THAT(asker_->asked, ElementsAre(QStringLiteral("unsaved:Unbenannt")));
    EXPECT_EQ(window().windowTitle(), QString::fromUtf8("Tessaroll 3000 Editor – fallen.tsl"));

    // The newest file first, each once, at most eight.
    for (int i = 0; i < 9; ++i) {
        const QString other = Path(QStringLiteral("level-%1.tsl").arg(i));
        WriteBytes(other, LevelFileBytes(Level{}));
        ASSERT_TRUE(window().OpenFile(other));
    }
    // Opening level-3 again moves it to the front instead of listing it twice. Ten files have been
    // opened by then and eight places exist, so fallen.tsl and level-0 drop out, along with
    // anything that earlier tests left in the list.
    ASSERT_TRUE(window().OpenFile(Path(QStringLiteral("level-3.tsl"))));
    const QStringList recent = QSettings().value(QStringLiteral("ZuletztGeoeffnet")).toStringList();
    EXPECT_THAT(recent,
                ElementsAre(Path(QStringLiteral("level-3.tsl")), Path(QStringLiteral("level-8.tsl")),
                            Path(QStringLiteral("level-7.tsl")), Path(QStringLiteral("level-6.tsl")),
                            Path(QStringLiteral("level-5.tsl")), Path(QStringLiteral("level-4.tsl")),
                            Path(QStringLiteral("level-2.tsl")), Path(QStringLiteral("level-1.tsl"))));
}

// ---------------------------------------------------------------------------------------------------
// Unsaved changes and the recovery copy

TEST_F(EditorTest, UnsavedChangesAreAskedAboutBeforeClosing) {
    document().Paint({{1, 1}}, 2);
    asker_->unsaved = {EditorAsker::UnsavedAnswer::Cancel};
    EXPECT_FALSE(window().close());
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(document().IsModified());

    asker_->unsaved = {EditorAsker::UnsavedAnswer::Cancel};
    EXPECT_FALSE(window().NewLevel());
    EXPECT_EQ(Painted(document().level()).size(), 1u);

    asker_->unsaved = {EditorAsker::UnsavedAnswer::Discard};
    EXPECT_TRUE(window().close());
    EXPECT_FALSE(window().isVisible());
    EXPECT_THAT(asker_->asked,
                ElementsAre(QStringLiteral("unsaved:Unbenannt"), QStringLiteral("unsaved:Unbenannt"),
                            QStringLiteral("unsaved:Unbenannt")));
    // The program then ends with the changes discarded: the window goes with its level still
    // modified, and nothing the level reports while it dies may reach the window's own parts, which
    // are gone by then (the undefined-behaviour sanitizer's run watches it).
    EXPECT_TRUE(document().IsModified());
    window_.reset();
}

TEST_F(EditorTest, SpeichernInTheUnsavedBoxSavesBeforeClosing) {
    document().Paint({{1, 1}}, 2);
    asker_->unsaved = {EditorAsker::UnsavedAnswer::Save};
    const QString path = Path(QStringLiteral("beim-schliessen.tsl"));
    // The level has no name yet, so saving from the box goes on to ask for a path; both answers
    // have to be there before close().
    asker_->paths.push_back(path);
    EXPECT_TRUE(window().close());
    EXPECT_EQ(FileBytes(path), LevelFileBytes(document().level()));
}

TEST_F(EditorTest, TheRecoveryCopyIsOfferedOnTheNextOpenAndRemovedOnSave) {
    const QString path = Path(QStringLiteral("geborgen.tsl"));
    WriteBytes(path, LevelFileBytes(SampleState().level, "Alt"));
    const std::string original = FileBytes(path);
    ASSERT_TRUE(window().OpenFile(path));
    document().Paint({{15, 1}, {15, 2}}, 11);
    const DocumentState edited = document().state();
    window().WriteRecoveryCopy();
    EXPECT_EQ(window().RecoveryPath(), path + QStringLiteral("~"));
    EXPECT_EQ(FileBytes(path + QStringLiteral("~")),
              LevelFileBytes(edited.level, "Alt") + std::string(RecoveryCopyMark));
    EXPECT_EQ(FileBytes(path), original) << "the copy never goes over the file itself";

    // The editor went away without saving, its changes with it; the next one opens the file.
    window_.reset();
    StartEditor();
    asker_->restore = {true};
    ASSERT_TRUE(window().OpenFile(path));
    ASSERT_EQ(asker_->asked.size(), 1u);
    EXPECT_THAT(asker_->asked.front().toStdString(), HasSubstr("Wiederherstellen?"));
    EXPECT_TRUE(document().state() == edited);
    EXPECT_TRUE(document().IsModified());
    document().undoStack()->undo();
    EXPECT_EQ(document().level().cells, SampleState().level.cells);
    document().undoStack()->redo();

    ASSERT_TRUE(window().Save());
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("~")));
    EXPECT_EQ(FileBytes(path), LevelFileBytes(edited.level, "Alt"));
}

// A link where the recovery copy belongs (to the level itself, or to any file) is never offered as a
// copy and never written through: the copy replaces the link.
TEST_F(EditorTest, ALinkInTheRecoveryCopysPlaceIsReplacedNeverWrittenThrough) {
    const QString path = Path(QStringLiteral("verlinkt.tsl"));
    const QString other = Path(QStringLiteral("anderes.txt"));
    WriteBytes(path, LevelFileBytes(SampleState().level, "Verlinkt"));
    WriteBytes(other, "nicht anfassen\n");
    for (const QString& target : {path, other}) {
        SCOPED_TRACE(target.toStdString());
        StartEditor();
        const std::string before = FileBytes(target);
        QFile::remove(path + QStringLiteral("~"));
        ASSERT_TRUE(QFile::link(target, path + QStringLiteral("~")));
        ASSERT_TRUE(window().OpenFile(path));
        EXPECT_THAT(asker_->asked, IsEmpty()) << "a link is offered as a recovery copy";
        // Also a link that turns up while the level is open.
        for (const int column : {7, 8}) {
            if (column == 8) {
                QFile::remove(path + QStringLiteral("~"));
                ASSERT_TRUE(QFile::link(target, path + QStringLiteral("~")));
            }
            document().Paint({{12, column}}, 4);
            window().WriteRecoveryCopy();
            EXPECT_EQ(FileBytes(target), before);
            const QFileInfo copy(path + QStringLiteral("~"));
            EXPECT_FALSE(copy.isSymLink());
            EXPECT_EQ(FileBytes(copy.filePath()),
                      LevelFileBytes(document().level(), "Verlinkt") + std::string(RecoveryCopyMark));
        }
    }
}

// Undone back to the saved level, the recovery copy goes: it would offer nothing unsaved.
TEST_F(EditorTest, TheRecoveryCopyGoesWhenTheLevelIsUndoneToWhatIsSaved) {
    const QString path = Path(QStringLiteral("zurueck.tsl"));
    WriteBytes(path, LevelFileBytes(SampleState().level, "Zurück"));
    ASSERT_TRUE(window().OpenFile(path));
    document().Paint({{9, 9}}, 3);
    window().WriteRecoveryCopy();
    ASSERT_TRUE(QFileInfo::exists(path + QStringLiteral("~")));
    document().undoStack()->undo();
    EXPECT_FALSE(document().IsModified());
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("~")));
}

TEST_F(EditorTest, ANewLevelsRecoveryCopyIsOfferedAtTheNextStart) {
    document().Paint({{5, 5}, {6, 6}}, 4);
    const DocumentState edited = document().state();
    window().WriteRecoveryCopy();
    window_.reset();

    StartEditor();
    asker_->restore = {true};
    window().OfferNewLevelRecovery();
    ASSERT_EQ(asker_->asked.size(), 1u);
    EXPECT_EQ(document().level().cells, edited.level.cells);
    EXPECT_TRUE(document().IsModified());
    EXPECT_TRUE(document().path().isEmpty());

    // Saved under a name, the new level's copy goes.
    const QString copy = window().RecoveryPath();
    ASSERT_TRUE(QFileInfo::exists(copy));
    asker_->paths.push_back(Path(QStringLiteral("gerettet.tsl")));
    ASSERT_TRUE(window().Save());
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST_F(EditorTest, ARecoveryCopyDeclinedOrDiscardedIsRemoved) {
    const QString path = Path(QStringLiteral("verworfen.tsl"));
    WriteBytes(path, LevelFileBytes(SampleState().level));
    WriteBytes(path + QStringLiteral("~"), LevelFileBytes(Level{}) + std::string(RecoveryCopyMark));
    asker_->restore = {false};
    ASSERT_TRUE(window().OpenFile(path));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("~")));
    EXPECT_FALSE(document().IsModified());
    EXPECT_EQ(document().level().cells, SampleState().level.cells);

    // A new level's copy lies in the program's data folder and goes when its changes are discarded.
    ASSERT_TRUE(window().NewLevel());
    document().Paint({{2, 2}}, 3);
    window().WriteRecoveryCopy();
    const QString copy = window().RecoveryPath();
    EXPECT_TRUE(copy.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    EXPECT_TRUE(copy.startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))));
    EXPECT_TRUE(QFileInfo::exists(copy));
    asker_->unsaved = {EditorAsker::UnsavedAnswer::Discard};
    ASSERT_TRUE(window().NewLevel());
    EXPECT_FALSE(QFileInfo::exists(copy));
}

// A second editor window on the same file, with its own answers: two editors at once.
struct OtherWindow {
    std::unique_ptr<EditorWindow> window = std::make_unique<EditorWindow>();
    ScriptedAsker* asker = nullptr;

    OtherWindow() {
        auto scripted = std::make_unique<ScriptedAsker>();
        asker = scripted.get();
        window->SetAsker(std::move(scripted));
    }
    ~OtherWindow() {
        if (window) {
            window->Document()->undoStack()->setClean();
        }
    }
    LevelDocument& document() { return *window->Document(); }
};

// Two editors on one file, or another program writing it: saving over a file that changed since the
// editor opened or saved it asks first, also when the change keeps the file's size. "Neu laden"
// brings the file's level in as one step, counted as saved: Ctrl+Z gives the own edit back.
TEST_F(EditorTest, SavingOverAFileChangedOnDiskAsksFirst) {
    const QString path = Path(QStringLiteral("a.tsl"));
    WriteBytes(path, LevelFileBytes(SampleState().level, "A"));
    ASSERT_TRUE(window().OpenFile(path));
    OtherWindow second;
    ASSERT_TRUE(second.window->OpenFile(path));

    document().Paint({{20, 3}}, 5);
    ASSERT_TRUE(window().Save());
    EXPECT_THAT(asker_->asked, IsEmpty()) << "the file was as the window had read it";
    const std::string firstSaved = FileBytes(path);

    second.document().Paint({{20, 13}}, 6);
    const DocumentState own = second.document().state();
    second.asker->changed = {EditorAsker::ChangedAnswer::Cancel};
    EXPECT_FALSE(second.window->Save());
    ASSERT_EQ(second.asker->asked.size(), 1u);
    EXPECT_THAT(second.asker->asked.front().toStdString(),
                HasSubstr("changed:„a.tsl“ wurde von einem anderen Programm geändert"));
    EXPECT_EQ(FileBytes(path), firstSaved);
    EXPECT_TRUE(second.document().IsModified());

    second.asker->changed = {EditorAsker::ChangedAnswer::Reload};
    EXPECT_FALSE(second.window->Save());
    EXPECT_EQ(second.asker->asked.size(), 2u);
    EXPECT_EQ(FileBytes(path), firstSaved);
    EXPECT_EQ(second.document().level().cells, document().level().cells);
    EXPECT_FALSE(second.document().IsModified());
    second.document().undoStack()->undo();
    EXPECT_TRUE(second.document().state() == own);
    EXPECT_TRUE(second.document().IsModified());
    second.document().undoStack()->redo();
    // The reloaded file is the one the window knows: painted on, it saves without a question.
    second.document().Paint({{20, 13}}, 6);
    ASSERT_TRUE(second.window->Save());
    EXPECT_EQ(second.asker->asked.size(), 2u);
    Level both = SampleState().level;
    CellOf(both, {20, 3}) = GridBrick({20, 3}, 5);
    CellOf(both, {20, 13}) = GridBrick({20, 13}, 6);
    EXPECT_EQ(FileBytes(path), LevelFileBytes(both, "A"));

    // Another program changes a brick's type: same size, and likely the same second.
    Level foreign = both;
    CellOf(foreign, {20, 3}).typ = 7;
    WriteBytes(path, LevelFileBytes(foreign, "A"));
    document().Paint({{1, 1}}, 2);
    asker_->changed = {EditorAsker::ChangedAnswer::Overwrite};
    ASSERT_TRUE(window().Save());
    ASSERT_EQ(asker_->asked.size(), 1u);
    EXPECT_THAT(asker_->asked.back().toStdString(), HasSubstr("changed:"));
    EXPECT_EQ(FileBytes(path), LevelFileBytes(document().level(), "A"));

    // Removed by another program: nothing to load again, saving puts it back.
    ASSERT_TRUE(QFile::remove(path));
    document().Paint({{1, 2}}, 2);
    asker_->changed = {EditorAsker::ChangedAnswer::Overwrite};
    ASSERT_TRUE(window().Save());
    ASSERT_EQ(asker_->asked.size(), 2u);
    EXPECT_THAT(asker_->asked.back().toStdString(), HasSubstr("gone:„a.tsl“ ist nicht mehr da"));
    EXPECT_EQ(FileBytes(path), LevelFileBytes(document().level(), "A"));
}

// A pid that no process has: a child that has ended and been waited for.
qint64 EndedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Each editor window writes a recovery copy of its own, held by a lock beside it: "NAME~" for the
// first, "NAME~2" for the second. One window's "Verwerfen" leaves the other's copy, a copy of a
// window still at work is offered to no other, and the copy of an editor that was killed (its lock
// names a process that is gone) is offered at the next open and taken over.
TEST_F(EditorTest, EachWindowHasARecoveryCopyOfItsOwn) {
    const QString path = Path(QStringLiteral("a.tsl"));
    WriteBytes(path, LevelFileBytes(SampleState().level, "A"));
    ASSERT_TRUE(window().OpenFile(path));
    auto second = std::make_unique<OtherWindow>();
    ASSERT_TRUE(second->window->OpenFile(path));
    document().Paint({{20, 3}}, 5);
    window().WriteRecoveryCopy();
    second->document().Paint({{20, 13}}, 6);
    second->window->WriteRecoveryCopy();
    const DocumentState secondEdit = second->document().state();
    EXPECT_EQ(window().RecoveryPath(), path + QStringLiteral("~"));
    EXPECT_EQ(second->window->RecoveryPath(), path + QStringLiteral("~2"));
    EXPECT_EQ(OpenLevelFile(path + QStringLiteral("~")).state.level.cells, document().level().cells);
    EXPECT_EQ(OpenLevelFile(path + QStringLiteral("~2")).state.level.cells, secondEdit.level.cells);

    asker_->unsaved = {EditorAsker::UnsavedAnswer::Discard};
    ASSERT_TRUE(window().NewLevel());
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("~")));
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("~2")));

    StartEditor();
    ASSERT_TRUE(window().OpenFile(path));
    EXPECT_THAT(asker_->asked, IsEmpty()) << "offered the copy of a window still at work";
    EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("~2")));

    // The second editor is killed: its copy stays, and its lock with the pid of a process gone.
    QLockFile probe(Path(QStringLiteral("probe.lock")));
    ASSERT_TRUE(probe.tryLock(0));
    QByteArray lockBytes = QByteArray::fromStdString(FileBytes(Path(QStringLiteral("probe.lock"))));
    probe.unlock();
    lockBytes = QByteArray::number(EndedProcessId()) + lockBytes.mid(lockBytes.indexOf('\n'));
    second->document().undoStack()->resetClean();  // keeps its copy when it goes
    second->window.reset();
    WriteBytes(path + QStringLiteral("~2.lock"), lockBytes.toStdString());
    second.reset();

    StartEditor();
    asker_->restore = {true};
    ASSERT_TRUE(window().OpenFile(path));
    ASSERT_EQ(asker_->asked.size(), 1u);
    EXPECT_TRUE(document().state() == secondEdit);
    EXPECT_EQ(window().RecoveryPath(), path + QStringLiteral("~2"));
    ASSERT_TRUE(window().Save());
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("~2")));

    // Two new levels never saved: two copies in the data folder.
    ASSERT_TRUE(window().NewLevel());
    OtherWindow other;
    document().Paint({{3, 3}}, 1);
    window().WriteRecoveryCopy();
    other.document().Paint({{4, 4}}, 2);
    other.window->WriteRecoveryCopy();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_TRUE(window().RecoveryPath().startsWith(data));
    EXPECT_TRUE(other.window->RecoveryPath().startsWith(data));
    EXPECT_NE(window().RecoveryPath(), other.window->RecoveryPath());
    EXPECT_EQ(OpenLevelFile(window().RecoveryPath()).state.level.cells, document().level().cells);
    EXPECT_EQ(OpenLevelFile(other.window->RecoveryPath()).state.level.cells, other.document().level().cells);
}

// A "NAME~" that another program left (its backup of the level) is neither offered nor written over
// nor removed: the editor's copy takes the next name.
TEST_F(EditorTest, AnotherProgramsBackupIsLeftAlone) {
    const QString path = Path(QStringLiteral("b.tsl"));
    WriteBytes(path, LevelFileBytes(SampleState().level, "B"));
    const std::string backup = LevelFileBytes(Level{}, "Sicherung eines anderen Programms");
    WriteBytes(path + QStringLiteral("~"), backup);

    ASSERT_TRUE(window().OpenFile(path));
    EXPECT_THAT(asker_->asked, IsEmpty());
    document().Paint({{6, 6}}, 3);
    window().WriteRecoveryCopy();
    EXPECT_EQ(window().RecoveryPath(), path + QStringLiteral("~2"));
    asker_->unsaved = {EditorAsker::UnsavedAnswer::Discard};
    ASSERT_TRUE(window().NewLevel());
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("~2")));

    // Undone to what is saved, and saved.
    ASSERT_TRUE(window().OpenFile(path));
    document().Paint({{6, 6}}, 3);
    window().WriteRecoveryCopy();
    document().undoStack()->undo();
    document().Paint({{7, 7}}, 3);
    ASSERT_TRUE(window().Save());
    EXPECT_EQ(FileBytes(path + QStringLiteral("~")), backup);

    // One that turns up while the level is open.
    QFile::remove(path + QStringLiteral("~"));
    document().Paint({{8, 8}}, 3);
    window().WriteRecoveryCopy();
    ASSERT_EQ(window().RecoveryPath(), path + QStringLiteral("~"));
    WriteBytes(path + QStringLiteral("~"), backup);
    document().Paint({{8, 9}}, 3);
    window().WriteRecoveryCopy();
    EXPECT_EQ(FileBytes(path + QStringLiteral("~")), backup);
    EXPECT_EQ(window().RecoveryPath(), path + QStringLiteral("~2"));
    EXPECT_EQ(OpenLevelFile(path + QStringLiteral("~2")).state.level.cells, document().level().cells);
    ASSERT_TRUE(window().Save());
    EXPECT_EQ(FileBytes(path + QStringLiteral("~")), backup);
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("~2")));
}

// The question about a copy says when it was written and what it holds that the file does not; a
// copy that holds nothing else goes without a question.
TEST_F(EditorTest, TheRecoveryOfferShowsTheCopysAgeAndWhatDiffers) {
    const QString path = Path(QStringLiteral("c.tsl"));
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime daysAgo = now.addDays(-3);
    const QString daysAgoText =
        QLocale(QLocale::German, QLocale::Germany).toString(daysAgo, QStringLiteral("dd.MM.yyyy, HH:mm"));
    struct Case {
        const char* name;
        std::function<void(DocumentState&)> change;
        QDateTime written;
        QString age;  // empty: not asked
        QString what;
    } const cases[] = {
        {"twelve cells and the description",
         [](DocumentState& s) {
             for (int column = 1; column <= 12; ++column) {
                 CellOf(s.level, {18, column}) = GridBrick({18, column}, 2);
             }
             s.description = QStringLiteral("Neu");
         },
         now.addSecs(-5 * 60 - 10), QStringLiteral("vor 5 Minuten"),
         QStringLiteral("12 Zellen und die Beschreibung")},
        {"a cell removed and the multiplayer flag",
         [](DocumentState& s) {
             CellOf(s.level, {4, 1}) = TBrick{};
             s.level.multiplayer = false;
         },
         now.addSecs(-2 * 3600 - 10), QStringLiteral("vor 2 Stunden"),
         QString::fromUtf8("1 Zelle und „Multiplayer“")},
        {"the description alone", [](DocumentState& s) { s.description = QStringLiteral("Anders"); }, daysAgo,
         QStringLiteral("am ") + daysAgoText + QStringLiteral(" Uhr"),
         QStringLiteral("Datei: die Beschreibung")},
        {"nothing", [](DocumentState&) {}, now.addSecs(-60), QString(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartEditor();
        WriteBytes(path, LevelFileBytes(SampleState().level, SampleState().description.toStdString()));
        DocumentState copy = SampleState();
        c.change(copy);
        const QString copyPath = path + QStringLiteral("~");
        WriteBytes(copyPath, LevelFileBytes(copy.level, copy.description.toStdString()) +
                                 std::string(RecoveryCopyMark));
        {
            QFile file(copyPath);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(c.written, QFileDevice::FileModificationTime));
        }
        asker_->restore = {true};
        ASSERT_TRUE(window().OpenFile(path));
        if (c.age.isEmpty()) {
            EXPECT_THAT(asker_->asked, IsEmpty());
            EXPECT_FALSE(QFileInfo::exists(copyPath));
            continue;
        }
        ASSERT_EQ(asker_->asked.size(), 1u);
        const std::string asked = asker_->asked.front().toStdString();
        EXPECT_THAT(asked, HasSubstr("gesichert " + c.age.toStdString()));
        EXPECT_THAT(asked, HasSubstr("Anders als in der Datei: "));
        EXPECT_THAT(asked, HasSubstr(c.what.toStdString() + "."));
        EXPECT_TRUE(document().state() == copy);
        document().undoStack()->setClean();
    }

    // A new level's copy against the empty level.
    StartEditor();
    document().Paint({{5, 5}, {6, 6}}, 4);
    window().WriteRecoveryCopy();
    window_.reset();
    StartEditor();
    window().OfferNewLevelRecovery();
    ASSERT_EQ(asker_->asked.size(), 1u);
    EXPECT_THAT(asker_->asked.front().toStdString(), HasSubstr("Anders als ein leeres Level: 2 Zellen."));
    EXPECT_THAT(asker_->asked.front().toStdString(), HasSubstr("vor weniger als einer Minute"));
}

TEST_F(EditorTest, ARecoveryCopyThatCannotBeWrittenIsWarnedOfUntilThereIsOne) {
    const QString folder = Path(QStringLiteral("ordner"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("ohne-kopie.tsl"));
    WriteBytes(path, LevelFileBytes(SampleState().level));
    ASSERT_TRUE(window().OpenFile(path));
    NoticeBar& notices = *window().Notices();
    const NoticeBar::Topic topic = NoticeBar::Topic::RecoveryCopy;
    EXPECT_FALSE(notices.isVisible());
    // While a file stands where the level's folder was, no copy (and no lock beside it) can be made;
    // the folder comes back with the level unchanged.
    const QString moved = Path(QStringLiteral("ordner-weg"));
    const auto blockCopies = [&] {
        ASSERT_TRUE(QDir().rename(folder, moved));
        WriteBytes(folder, "kein Ordner");
    };
    const auto unblockCopies = [&] {
        ASSERT_TRUE(QFile::remove(folder));
        ASSERT_TRUE(QDir().rename(moved, folder));
    };
    const auto failToCopy = [&] {
        blockCopies();
        document().Paint({{5, 5}}, 3);
        window().WriteRecoveryCopy();
        unblockCopies();
    };
    failToCopy();
    const QString warning = notices.Text(topic);
    EXPECT_THAT(warning.toStdString(),
                ::testing::StartsWith("Keine Wiederherstellungskopie: Die Level-Datei"));
    EXPECT_THAT(warning.toStdString(),
                HasSubstr(QDir::toNativeSeparators(path + QLatin1Char('~')).toStdString()));
    ExpectReadable(window(), *notices.Line(topic), warning);
    // The status bar's messages come and go (a passing one ends as the 5 s are over); the warning stays.
    window().statusBar()->showMessage(QStringLiteral("Gespeichert: irgendwo"), 5000);
    window().statusBar()->clearMessage();
    EXPECT_EQ(notices.Text(topic), warning);
    ExpectReadable(window(), *notices.Line(topic), warning);

    // It is over once a copy is written ...
    window().WriteRecoveryCopy();
    EXPECT_TRUE(QFileInfo(window().RecoveryPath()).isFile());
    EXPECT_EQ(notices.Text(topic), QString());
    EXPECT_FALSE(notices.isVisible());
    // ... or once nothing unsaved needs one ...
    failToCopy();
    EXPECT_EQ(notices.Text(topic), warning);
    ASSERT_TRUE(window().Save());
    EXPECT_EQ(notices.Text(topic), QString());
    // ... or when the user closes it.
    failToCopy();
    ASSERT_EQ(notices.Text(topic), warning);
    QTest::mouseClick(notices.CloseButton(topic), Qt::LeftButton);
    EXPECT_EQ(notices.Text(topic), QString());
    EXPECT_FALSE(notices.isVisible());
}

// A level too large for a level file gets no recovery copy the editor could never read back: the
// warning bar says why, and the copy written before stays.
TEST_F(EditorTest, ARecoveryCopyOverTheSizeLimitIsNotWrittenAndSaysSo) {
    const QString path = Path(QStringLiteral("kopie-gross.tsl"));
    WriteBytes(path, LevelFileBytes(SampleState().level, "Klein"));
    ASSERT_TRUE(window().OpenFile(path));
    document().Paint({{20, 2}}, 3);
    window().WriteRecoveryCopy();
    const std::string earlier = FileBytes(path + QStringLiteral("~"));
    EXPECT_EQ(earlier, LevelFileBytes(document().level(), "Klein") + std::string(RecoveryCopyMark));
    document().SetDescription(LongDescription());
    window().WriteRecoveryCopy();
    EXPECT_EQ(FileBytes(path + QStringLiteral("~")), earlier);
    const std::string told = window().Notices()->Text(NoticeBar::Topic::RecoveryCopy).toStdString();
    EXPECT_THAT(told, ::testing::StartsWith("Keine Wiederherstellungskopie: "));
    EXPECT_THAT(told, HasSubstr("höchstens 4 MiB"));
}

// A recovery copy the editor cannot read (too large, or no level at all) is neither offered nor
// removed at the next open: a message names it, and it stays as it is however the level is saved,
// discarded or copied again.
TEST_F(EditorTest, ARecoveryCopyTheEditorCannotReadIsKeptAndTold) {
    // Copies the editor wrote (they end in its mark), which it cannot read back.
    std::string tooLarge = "[Config]\r\n";
    tooLarge.resize(MaxLevelFileBytes + 10, ';');
    tooLarge += RecoveryCopyMark;
    const std::string noLevel = "kein Level\n" + std::string(RecoveryCopyMark);
    const QString newLevelCopy = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                     .filePath(QStringLiteral("Unbenannt.tsl~"));
    const auto cleanUp = qScopeGuard([&] { QFile::remove(newLevelCopy); });
    struct Case {
        const char* name;
        bool newLevel;
        std::string copy;
        const char* error;
    } const cases[] = {
        {"too large", false, tooLarge, "ist zu groß. Eine Level-Datei hat höchstens 4 MiB."},
        {"no level", false, noLevel, "enthält kein Level."},
        {"a new level's copy that is no level", true, noLevel, "enthält kein Level."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartEditor();
        const QString path = Path(QStringLiteral("unlesbar.tsl"));
        WriteBytes(path, LevelFileBytes(SampleState().level));
        const QString copy = c.newLevel ? newLevelCopy : path + QStringLiteral("~");
        QDir().mkpath(QFileInfo(copy).absolutePath());
        WriteBytes(copy, c.copy);
        if (c.newLevel) {
            window().OfferNewLevelRecovery();
        } else {
            ASSERT_TRUE(window().OpenFile(path));
        }
        ASSERT_EQ(asker_->asked.size(), 1u);
        const std::string told = asker_->asked[0].toStdString();
        EXPECT_THAT(told, ::testing::StartsWith("tell:"));
        EXPECT_THAT(
            told, HasSubstr(QString::fromUtf8("Wiederherstellungskopie „%1“, die der Editor nicht lesen kann")
                                .arg(copy)
                                .toStdString()));
        EXPECT_THAT(told, HasSubstr(c.error));
        EXPECT_THAT(told, HasSubstr("Sie bleibt, wie sie ist"));
        EXPECT_EQ(FileBytes(copy), c.copy);

        document().Paint({{7, 7}}, 2);
        window().WriteRecoveryCopy();
        EXPECT_EQ(FileBytes(copy), c.copy) << "written over";
        if (c.newLevel) {
            asker_->unsaved = {EditorAsker::UnsavedAnswer::Discard};
            ASSERT_TRUE(window().NewLevel());
        } else {
            ASSERT_TRUE(window().Save());
            document().Paint({{7, 8}}, 2);
            document().undoStack()->undo();
            ASSERT_FALSE(document().IsModified());
        }
        ASSERT_TRUE(QFileInfo::exists(copy));
        EXPECT_EQ(FileBytes(copy), c.copy);
        QFile::remove(copy);
    }
}

// ---------------------------------------------------------------------------------------------------
// The level check beside the field

TEST_F(EditorTest, TheLintListFollowsTheEdits) {
    window().CheckNow();
    ASSERT_EQ(window().Lint()->count(), 1);
    EXPECT_EQ(window().Lint()->item(0)->text(),
              QString::fromUtf8("Das Level ist leer: Es hat keine Steine und ist im ersten Frame gewonnen"));

    // Two bricks on top of each other, one of a type without picture: the list names them, the
    // field marks them.
    DocumentState state;
    CellOf(state.level, {3, 3}) = TBrick{true, 12, 100, 100, 150, 120};
    CellOf(state.level, {3, 4}) = TBrick{true, 1, 120, 110, 170, 130};
    const QString path = Path(QStringLiteral("ueberlappt.tsl"));
    WriteBytes(path, LevelFileBytes(state.level));
    ASSERT_TRUE(window().OpenFile(path));
    std::vector<QString> lines;
    lines.reserve(static_cast<std::size_t>(window().Lint()->count()));
    for (int i = 0; i < window().Lint()->count(); ++i) {
        lines.push_back(window().Lint()->item(i)->text());
    }
    EXPECT_THAT(lines, ElementsAre(QString::fromUtf8("Reihe 3, Spalte 3: Typ 12 hat kein Bild (die Typen "
                                                     "gehen von 0 bis 11), das Spiel kann den Stein nicht "
                                                     "zeichnen"),
                                   QString::fromUtf8("Reihe 3, Spalte 3: Der Stein überlappt den Stein in "
                                                     "Reihe 3, Spalte 4")));
    EXPECT_EQ(window().Lint()->Warnings(), CheckLevel(document().level()));
    EXPECT_EQ(window().Lint()->NamedCells(), (std::vector<Cell>{{3, 3}, {3, 4}}));
    EXPECT_EQ(canvas().LintCells(), (std::vector<Cell>{{3, 3}, {3, 4}}));
    // Clicking a warning picks the first cell it is about in the field.
    const int last = window().Lint()->count() - 1;
    QTest::mouseClick(window().Lint()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      window().Lint()->visualItemRect(window().Lint()->item(last)).center());
    EXPECT_EQ(canvas().SelectedCell(), (Cell{3, 3}));

    // Painting the cells into the grid mends both; the list follows without being asked.
    document().Paint({{3, 3}, {3, 4}}, 0);
    EXPECT_TRUE(WaitUntil([&] { return window().Lint()->count() == 0; }));
    EXPECT_THAT(window().Lint()->NamedCells(), IsEmpty());
}

TEST(EditorLint, EachKindOfWarningInGerman) {
    const auto at = [](int row, int column) { return Cell{row, column}; };
    LevelWarning noPicture{CheckKind::NoPicture, {at(1, 1)}};
    noPicture.typ = -3;
    noPicture.firstTyp = 0;
    noPicture.lastTyp = 11;
    LevelWarning outside{CheckKind::OutsidePlayfield, {at(25, 15)}};
    outside.fieldWidth = 765;
    outside.fieldHeight = 560;
    LevelWarning granite{CheckKind::OnlyIndestructible, {}};
    granite.typ = 10;
    const std::vector<std::pair<LevelWarning, const char*>> cases{
        {noPicture,
         "Reihe 1, Spalte 1: Typ -3 hat kein Bild (die Typen gehen von 0 bis 11), das Spiel kann den Stein "
         "nicht zeichnen"},
        {{CheckKind::DrawsNothing, {at(1, 2)}},
         "Reihe 1, Spalte 2: Der Stein hat keine Breite oder keine Höhe und zeichnet nichts"},
        {{CheckKind::Mirrored, {at(12, 9)}},
         "Reihe 12, Spalte 9: Der Stein ist gespiegelt (rechts < links oder unten < oben)"},
        {outside, "Reihe 25, Spalte 15: Der Stein ragt aus dem Spielfeld (765 × 560)"},
        {{CheckKind::NeverHit, {at(3, 1)}},
         "Reihe 3, Spalte 1: Der Ball kann diesen zerstörbaren Stein nie treffen, das Level ist so nicht zu "
         "gewinnen"},
        {{CheckKind::Overlap, {at(2, 1), at(2, 2)}},
         "Reihe 2, Spalte 1: Der Stein überlappt den Stein in Reihe 2, Spalte 2"},
        {{CheckKind::EmptyLevel, {}},
         "Das Level ist leer: Es hat keine Steine und ist im ersten Frame gewonnen"},
        {granite, "Das Level hat nur unzerstörbare Steine (Typ 10) und ist im ersten Frame gewonnen"},
    };
    for (const auto& [warning, german] : cases) {
        EXPECT_EQ(GermanWarning(warning), QString::fromUtf8(german)) << WarningLine(warning);
    }
}

TEST(EditorLint, TheCellsComeFromTheWarningsNotFromTheirWords) {
    // Cells whose numbers the German lines spell differently from the English ones, and a warning
    // about a cell that no line names at all: the marks and the picks follow the values.
    LevelWarning hidden{CheckKind::EmptyLevel, {{7, 8}}};
    const std::vector<LevelWarning> warnings{
        {CheckKind::Overlap, {{24, 15}, {25, 15}}}, {CheckKind::Mirrored, {{25, 15}}}, hidden};
    LintPanel panel(nullptr);
    std::vector<std::optional<Cell>> chosen;
    QObject::connect(&panel, &LintPanel::CellChosen,
                     [&chosen](std::optional<Cell> cell) { chosen.push_back(cell); });
    panel.SetWarnings(warnings);
    ASSERT_EQ(panel.count(), 3);
    EXPECT_EQ(panel.item(0)->text(), GermanWarning(warnings[0]));
    EXPECT_EQ(panel.NamedCells(), (std::vector<Cell>{{24, 15}, {25, 15}, {7, 8}}));
    panel.setCurrentRow(0);
    panel.setCurrentRow(2);
    EXPECT_THAT(chosen, ElementsAre(std::optional<Cell>(Cell{24, 15}), std::optional<Cell>(Cell{7, 8})));

    // The same warnings again keep the pick; other ones replace the list and its cells.
    panel.SetWarnings(warnings);
    EXPECT_EQ(panel.currentRow(), 2);
    panel.SetWarnings({{CheckKind::EmptyLevel, {}}});
    EXPECT_EQ(panel.count(), 1);
    EXPECT_THAT(panel.NamedCells(), IsEmpty());
}

TEST(EditorSummary, BricksPointsAndGranite) {
    Level level;
    level.cells[0][0] = GridBrick({1, 1}, 0);
    level.cells[0][1] = GridBrick({1, 2}, 0);
    level.cells[0][2] = GridBrick({1, 3}, 1);
    level.cells[0][3] = GridBrick({1, 4}, 10);
    level.cells[0][4] = GridBrick({1, 5}, 10);
    level.cells[0][5] = GridBrick({1, 6}, 42);
    // Points are not the number of bricks: the two bricks of type 10 count as granite, and the
    // other four bring 5 points. A type without a name, like 42, is still counted and listed.
    EXPECT_EQ(LevelSummary(level),
              QString::fromUtf8(
                  "6 Steine (Typ 0: 2, Typ 1: 1, Typ 10: 2, Typ 42: 1) · 5 Punkte zu holen · 2 Granit"));
    EXPECT_EQ(LevelSummary(Level{}), QString::fromUtf8("0 Steine (keine) · 0 Punkte zu holen · 0 Granit"));
}

// ---------------------------------------------------------------------------------------------------
// The field

TEST_F(EditorTest, TheFieldShowsTheBricksAsTheGameDoes) {
    DocumentState state;
    CellOf(state.level, {1, 1}) = GridBrick({1, 1}, 2);
    // Off its grid rectangle, twice as large and mirrored left to right.
    CellOf(state.level, {5, 5}) = TBrick{true, 6, 500, 200, 400, 240};
    CellOf(state.level, {6, 6}) = TBrick{true, 77, 300, 400, 350, 420};
    document().Reset(state, {});
    const QImage field = canvas().FieldPicture();
    const PixelBuffer brick2 = BrickPicture(2);
    const PixelBuffer brick6 = BrickPicture(6);
    const QImage stein2(reinterpret_cast<const uchar*>(brick2.Pixels().data()), 50, 20, 200,
                        QImage::Format_RGB32);
    const QImage stein6(reinterpret_cast<const uchar*>(brick6.Pixels().data()), 50, 20, 200,
                        QImage::Format_RGB32);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 50; ++x) {
            ASSERT_EQ(field.pixel(7 + x, 60 + y), stein2.pixel(x, y)) << x << "," << y;
            ASSERT_EQ(field.pixel(400 + 2 * x, 200 + 2 * y), stein6.pixel(49 - x, y)) << x << "," << y;
        }
    }
    EXPECT_EQ(QColor(field.pixel(320, 410)), QColor(253, 241, 200)) << "a type without picture draws nothing";
    EXPECT_EQ(QColor(field.pixel(700, 30)), QColor(253, 241, 200));
    // The shown window marks the brick without picture over the field.
    const QImage shown = canvas().grab().toImage();
    EXPECT_NE(QColor(shown.pixel(300, 400)), QColor(253, 241, 200));
}

TEST_F(EditorTest, TheFieldPaintedCellByCellIsThePaintingOfTheWholeLevel) {
    // Beside bricks in their grid rectangles, bricks off the grid that cover neighbours: strokes far
    // from them are painted cell by cell, strokes near them paint the whole field.
    DocumentState state;
    for (int column = 1; column <= BrickColumns; ++column) {
        CellOf(state.level, {2, column}) = GridBrick({2, column}, column % 12);
    }
    CellOf(state.level, {20, 5}) = TBrick{true, 3, 200, 430, 320, 470};
    CellOf(state.level, {21, 9}) = TBrick{true, 99, 400, 460, 450, 480};
    CellOf(state.level, {10, 1}) = TBrick{true, 7, 60, 250, 7, 300};
    document().Reset(state, {});
    canvas().SetBrush(5);
    for (const auto& [from, to] : std::vector<std::pair<Cell, Cell>>{{{1, 1}, {5, 15}},
                                                                     {{2, 3}, {2, 9}},
                                                                     {{9, 1}, {11, 3}},
                                                                     {{19, 4}, {22, 10}},
                                                                     {{25, 15}, {25, 1}}}) {
        Drag({from, to});
        ASSERT_TRUE(canvas().FieldPicture() == PaintField(document().level()))
            << from.row << "_" << from.column << " to " << to.row << "_" << to.column;
    }
    Click({20, 5}, Qt::RightButton);
    EXPECT_TRUE(canvas().FieldPicture() == PaintField(document().level()));
    while (document().undoStack()->canUndo()) {
        document().undoStack()->undo();
        ASSERT_TRUE(canvas().FieldPicture() == PaintField(document().level()));
    }
    EXPECT_TRUE(document().state() == state);
    EXPECT_FALSE(canvas().FieldPicture() == PaintField(Level{}));
}

// ---------------------------------------------------------------------------------------------------
// Zoom and the grid switch

// The first widget pixel where SHOWN differs from the field pixel FIELDAT maps it to, as "x,y"; empty
// when every pixel agrees.
std::string FirstMismatch(const QImage& shown, const QImage& field,
                          const std::function<QPoint(QPoint)>& fieldAt) {
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QPoint source = fieldAt({x, y});
            if (!field.rect().contains(source) || shown.pixel(x, y) != field.pixel(source)) {
                return std::to_string(x) + "," + std::to_string(y);
            }
        }
    }
    return {};
}

TEST_F(EditorTest, TheZoomGoesByItsStepsWithTheKeysTheWheelAndTheMenu) {
    const auto zoomed = [this](int percent) {
        EXPECT_EQ(canvas().Zoom(), percent);
        // At 50 % the field's odd width takes half a pixel more.
        EXPECT_EQ(canvas().size(),
                  QSize((PlayfieldWidth * percent + 99) / 100, (PlayfieldHeight * percent + 99) / 100));
        EXPECT_EQ(window().ZoomLabel()->text(), QString::fromUtf8("Zoom %1 %").arg(percent));
    };
    zoomed(100);
    // At 100 % the window shows the whole field, as it did before there was a zoom.
    EXPECT_EQ(window().FieldScrollArea()->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(window().FieldScrollArea()->verticalScrollBar()->maximum(), 0);
    QTest::keyClick(&canvas(), Qt::Key_Plus, Qt::ControlModifier);
    zoomed(200);
    QTest::keyClick(&canvas(), Qt::Key_Equal, Qt::ControlModifier);
    zoomed(300);
    QTest::keyClick(&canvas(), Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(&canvas(), Qt::Key_Plus, Qt::ControlModifier);
    zoomed(400);
    EXPECT_FALSE(window().ZoomActions()[0]->isEnabled());
    // Larger than the window: the field scrolls.
    EXPECT_GT(window().FieldScrollArea()->horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(window().FieldScrollArea()->verticalScrollBar()->maximum(), 0);
    QTest::keyClick(&canvas(), Qt::Key_Minus, Qt::ControlModifier);
    zoomed(300);
    QTest::keyClick(&canvas(), Qt::Key_0, Qt::ControlModifier);
    zoomed(100);
    QTest::keyClick(&canvas(), Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(&canvas(), Qt::Key_Minus, Qt::ControlModifier);
    zoomed(50);
    EXPECT_FALSE(window().ZoomActions()[1]->isEnabled());
    EXPECT_TRUE(window().ZoomActions()[0]->isEnabled());

    // The wheel with Ctrl: a notch a step, a touchpad's parts of a notch added up; without Ctrl
    // it leaves the zoom alone.
    const auto wheel = [this](int angle, Qt::KeyboardModifiers modifiers) {
        const QPointF at(100, 100);
        QWheelEvent event(at, canvas().mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(&canvas(), &event);
    };
    wheel(120, Qt::ControlModifier);
    zoomed(100);
    wheel(120, Qt::NoModifier);
    zoomed(100);
    wheel(60, Qt::ControlModifier);
    zoomed(100);
    wheel(60, Qt::ControlModifier);
    zoomed(200);
    wheel(-240, Qt::ControlModifier);
    zoomed(50);

    // The items are in "Ansicht", beside "Verlauf" and "Levelübersicht".
    QMenu* view = nullptr;
    for (QAction* menu : window().menuBar()->actions()) {
        if (menu->text() == QStringLiteral("&Ansicht")) {
            view = menu->menu();
        }
    }
    ASSERT_NE(view, nullptr);
    QStringList texts;
    for (const QAction* action : view->actions()) {
        texts << action->text();
    }
    EXPECT_THAT(texts, IsSupersetOf({QString::fromUtf8("Ver&größern"), QString::fromUtf8("Ver&kleinern"),
                                     QString::fromUtf8("&Originalgröße (100 %)"), QStringLiteral("&Gitter"),
                                     QStringLiteral("&Verlauf")}));
    window().ZoomActions()[2]->trigger();
    zoomed(100);
}

TEST_F(EditorTest, WithoutTheGridTheFieldIsTheGamesPictureAtEveryZoom) {
    const LevelOpenResult finale = OpenLevelFile(QStringLiteral(TESSAROLL_LEVELS "/12-finale.tsl"));
    ASSERT_TRUE(finale.ok);
    DocumentState state = finale.state;
    // Beside the level's own bricks, what the guides mark: a brick off its grid rectangle, one of
    // type 0, the second paddle's box; and the level check's marks.
    CellOf(state.level, {24, 3}) = TBrick{true, 5, 120, 505, 190, 530};
    CellOf(state.level, {23, 14}) = GridBrick({23, 14}, 0);
    state.level.multiplayer = true;
    document().Reset(state, {});
    canvas().SetLintCells({{23, 14}, {1, 1}});
    const QImage game = PaintField(document().level());
    const auto shown = [this] { return canvas().grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const auto same = [](QPoint at) { return at; };
    EXPECT_NE(FirstMismatch(shown(), game, same), "") << "the guides are drawn over the game's picture";

    ASSERT_TRUE(window().GridAction()->isChecked());
    QTest::keyClick(&canvas(), Qt::Key_G);
    EXPECT_FALSE(window().GridAction()->isChecked());
    EXPECT_FALSE(canvas().GuidesShown());
    EXPECT_EQ(FirstMismatch(shown(), game, same), "");
    // Zoomed, each field pixel is a block of the same colour: at 200 % two by two.
    window().SetZoom(200);
    EXPECT_EQ(FirstMismatch(shown(), game, [](QPoint at) { return QPoint(at.x() / 2, at.y() / 2); }), "");
    for (const int percent : LevelCanvas::ZoomSteps) {
        window().SetZoom(percent);
        EXPECT_EQ(FirstMismatch(shown(), game, [this](QPoint at) { return canvas().FieldAt(at); }), "")
            << percent << " %";
    }
    // The grid comes back with G, and from the menu item.
    QTest::keyClick(&canvas(), Qt::Key_G);
    EXPECT_TRUE(canvas().GuidesShown());
    window().GridAction()->trigger();
    EXPECT_FALSE(canvas().GuidesShown());
}

// ---------------------------------------------------------------------------------------------------
// The test game

TEST_F(EditorTest, TheTestGameRunsBesideTheWindowAndAnEditCancelsIt) {
    // The edit below has to come while the game is still being played, so a level that keeps the
    // worker busy is needed.
    const LevelOpenResult largest = OpenLevelFile(QStringLiteral(TESSAROLL_LEVELS "/12-finale.tsl"));
    ASSERT_TRUE(largest.ok);
    document().Reset(largest.state, {});
    window().StartTrial();
    ASSERT_TRUE(window().Trial()->IsRunning());
    // The window's own events go on while the game is played.
    bool ticked = false;
    // The timer can fire only if StartTrial has returned and this thread's event loop runs, which
    // shows that the game does not block the window.
    QTimer::singleShot(0, &window(), [&ticked] { ticked = true; });
    ASSERT_TRUE(WaitUntil([&] { return ticked; }));

    int finished = 0;
    QObject::connect(window().Trial(), &AutopilotJob::Finished, [&finished] { ++finished; });
    document().Paint({{1, 1}}, 0);
    // Checked without waiting: the edit itself must stop the game and clear the result line, since
    // both belong to a level that no longer exists.
    EXPECT_FALSE(window().Trial()->IsRunning());
    EXPECT_EQ(window().TrialResult()->text(), QString());

    // Once editing has settled the game starts again by itself and reports once.
    EXPECT_TRUE(WaitUntil([&] { return window().Trial()->IsRunning(); }));
    EXPECT_TRUE(WaitUntil([&] { return finished > 0; }, 120000));
    // Had the cancelled game reported too, the count would be 2.
    EXPECT_EQ(finished, 1);
    EXPECT_THAT(
        window().TrialResult()->text().toStdString(),
        ::testing::AnyOf(::testing::StartsWith("Gewonnen nach "), ::testing::Eq("Nicht zu schaffen")));
}

TEST(EditorTrial, ACancelledGameNeverReports) {
    const LevelOpenResult largest = OpenLevelFile(QStringLiteral(TESSAROLL_LEVELS "/12-finale.tsl"));
    ASSERT_TRUE(largest.ok);
    AutopilotJob job;
    int finished = 0;
    qint64 progress = 0;
    QObject::connect(&job, &AutopilotJob::Finished, [&finished] { ++finished; });
    QObject::connect(&job, &AutopilotJob::Progress, [&progress](qint64 frames) { progress = frames; });
    job.Start(largest.state.level);
    // Progress proves that the thread is in the middle of a game; a cancel before that would test
    // only a job that had not begun.
    ASSERT_TRUE(WaitUntil([&] { return progress > 0; }));
    job.Cancel();
    // The job counts as stopped at once, although its thread may still run for a moment;
    // ThreadCount tells when that is over.
    EXPECT_FALSE(job.IsRunning());
    // The stopped thread winds down on its own; its result is never shown.
    ASSERT_TRUE(WaitUntil([&] {
        // Cancelling a job that is already cancelled is allowed, and is repeated here until no
        // thread is left.
        job.Cancel();
        return job.ThreadCount() == 0;
    }));
    // Delivers whatever the thread may have queued last, so that a late report would still be
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished, 0);
}

TEST(EditorTrial, ATwoPaddleLevelPlaysAgainstTheComputer) {
    const LevelOpenResult duel = OpenLevelFile(QStringLiteral(TESSAROLL_LEVELS "/m1-doppelpass.tsl"));
    ASSERT_TRUE(duel.ok);
    ASSERT_TRUE(duel.state.level.multiplayer);
    AutopilotJob job;
    // Stays empty until the report comes, so waiting for it cannot be confused with an outcome of
    // default values.
    std::optional<PlayOutcome> outcome;
    QObject::connect(&job, &AutopilotJob::Finished, [&outcome](const PlayOutcome& o) { outcome = o; });
    job.Start(duel.state.level);
    ASSERT_TRUE(WaitUntil([&] { return outcome.has_value(); }, 120000));
    // Who wins is left open; what matters is that the game took the two-paddle level and really
    // played it.
    EXPECT_NE(outcome->result, PlayResult::Refused) << outcome->message;
    EXPECT_GT(outcome->frames, 0);
    EXPECT_FALSE(job.IsRunning());
}

TEST(EditorTrial, TheResultLine) {
    PlayOutcome won;
    won.result = PlayResult::Won;
    won.frames = 8123;  // 121.845 s
    won.lives = 2;
    EXPECT_EQ(OutcomeText(won), QString::fromUtf8("Gewonnen nach 8123 Frames (2:01), 2 Leben übrig"));
    won.frames = 3;
    EXPECT_EQ(OutcomeText(won), QString::fromUtf8("Gewonnen nach 3 Frames (0:00), 2 Leben übrig"));
    won.frames = 1;  // a level without bricks
    EXPECT_EQ(OutcomeText(won), QString::fromUtf8("Gewonnen nach 1 Frame (0:00), 2 Leben übrig"));
    PlayOutcome hopeless;
    hopeless.result = PlayResult::Unfinishable;
    EXPECT_EQ(OutcomeText(hopeless), QStringLiteral("Nicht zu schaffen"));
    hopeless.result = PlayResult::Lost;
    EXPECT_EQ(OutcomeText(hopeless), QStringLiteral("Nicht zu schaffen"));
}

TEST_F(EditorTest, AnUnreachableBrickIsMarkedAfterTheTestGame) {
    DocumentState state;
    CellOf(state.level, {1, 1}) = GridBrick({1, 1}, 0);
    // Inverted by more than the ball's size: the ball can never hit it.
    CellOf(state.level, {2, 2}) = TBrick{true, 0, 300, 300, 200, 200};
    document().Reset(state, {});
    window().StartTrial();
    ASSERT_TRUE(WaitUntil([&] { return !window().Trial()->IsRunning(); }, 120000));
    EXPECT_EQ(window().TrialResult()->text(), QStringLiteral("Nicht zu schaffen"));
    EXPECT_EQ(canvas().StandingCells(), (std::vector<Cell>{{2, 2}}));
}

TEST_F(EditorTest, TheWarningsListStaysPutWhateverTheTestGameSays) {
    // Where the list stands in the window once the layout has settled.
    const auto listTop = [this] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return window().Lint()->mapTo(&window(), QPoint(0, 0)).y();
    };
    const int top = listTop();
    QLabel* result = window().TrialResult();

    window().StartTrial();  // the progress bar shows, the line says the game is running
    EXPECT_EQ(listTop(), top);
    window().Trial()->Cancel();

    const std::string_view refusal = OpponentRefusal(false, OpponentComputer);
    const QString longest = QString::fromUtf8(refusal.data(), static_cast<qsizetype>(refusal.size()));
    for (const QString& text :
         {QStringLiteral("Nicht zu schaffen"),
          QString::fromUtf8("Gewonnen nach 8123 Frames (2:01), 2 Leben übrig"), longest, QString()}) {
        result->setText(text);
        EXPECT_EQ(listTop(), top) << text.toStdString();
        // The room kept for the line holds the longest the test game says, unshortened.
        EXPECT_GE(result->height(), result->heightForWidth(result->width())) << text.toStdString();
    }

    // So it does in the window at its narrowest.
    window().resize(window().minimumSizeHint().width(), window().height());
    result->setText(longest);
    listTop();
    EXPECT_GE(result->height(), result->heightForWidth(result->width()));
}

// ---------------------------------------------------------------------------------------------------
// "Im Spiel testen"

// The editor run from its build folder, as the README shows, finds the game of the same build; from
// any other folder it finds what it finds there.
TEST_F(EditorTest, FromItsBuildFolderTheEditorFindsTheGameOfTheSameBuild) {
    const QString game = QDir::cleanPath(QFile::decodeName(TESSAROLL_GAME));
    ASSERT_TRUE(QFileInfo(game).isExecutable()) << game.toStdString();
    EXPECT_EQ(FindGameProgram(QFile::decodeName(TESSAROLL_EDITOR_DIR)), game);
    // Named another way, the folder is still the build folder.
    EXPECT_EQ(FindGameProgram(QFile::decodeName(TESSAROLL_EDITOR_DIR "/../editor/.")), game);
    const QString bin = Path(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    EXPECT_EQ(FindGameProgram(bin), QStandardPaths::findExecutable(QStringLiteral("tessaroll3000")));
}

TEST_F(EditorTest, TheGameGetsACopyOfTheLevel) {
    const QString bin = Path(QStringLiteral("bin"));
    const QString lib = Path(QStringLiteral("lib/tessaroll3000"));
    ASSERT_TRUE(QDir().mkpath(bin));
    ASSERT_TRUE(QDir().mkpath(lib));
    EXPECT_EQ(FindGameProgram(bin), QStandardPaths::findExecutable(QStringLiteral("tessaroll3000")));
    const QString installed = QDir(lib).filePath(QStringLiteral("tessaroll3000"));
    WriteBytes(installed, "#!/bin/sh\n");
    QFile::setPermissions(installed, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(FindGameProgram(bin), installed);
    const QString beside = QDir(bin).filePath(QStringLiteral("tessaroll3000"));
    WriteBytes(beside, "#!/bin/sh\n");
    QFile::setPermissions(beside, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(FindGameProgram(bin), beside);

    const QString path = Path(QStringLiteral("eigen.tsl"));
    document().Reset(SampleState(), {});
    asker_->paths.push_back(path);
    ASSERT_TRUE(window().SaveAs());
    const std::string mine = FileBytes(path);
    document().Paint({{7, 7}}, 8);

    QString started;
    QStringList arguments;
    window().SetProgramFolder(bin);
    window().SetLauncher([&](const QString& program, const QStringList& args) {
        started = program;
        arguments = args;
        return true;
    });
    window().StartTestGame();
    EXPECT_EQ(started, beside);
    ASSERT_EQ(arguments.size(), 1);
    EXPECT_NE(arguments.front(), path);
    EXPECT_EQ(FileBytes(arguments.front()),
              LevelFileBytes(document().level(), document().description().toStdString()));
    EXPECT_EQ(FileBytes(path), mine) << "the user's file is never the one the game gets";

    window().SetProgramFolder(Path(QStringLiteral("nirgends")));
    if (QStandardPaths::findExecutable(QStringLiteral("tessaroll3000")).isEmpty()) {
        started.clear();
        window().StartTestGame();
        EXPECT_TRUE(started.isEmpty());
        EXPECT_THAT(window().Notices()->Text(NoticeBar::Topic::TestGame).toStdString(),
                    HasSubstr("nicht zu finden"));
    }
}

TEST_F(EditorTest, AGameThatDoesNotStartIsWarnedOfUntilOneDoes) {
    const QString bin = Path(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString program = QDir(bin).filePath(QStringLiteral("tessaroll3000"));
    WriteBytes(program, "#!/bin/sh\n");
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    window().SetProgramFolder(bin);
    bool starts = false;
    window().SetLauncher([&starts](const QString&, const QStringList&) { return starts; });
    NoticeBar& notices = *window().Notices();
    const NoticeBar::Topic topic = NoticeBar::Topic::TestGame;

    window().StartTestGame();
    const QString warning =
        QString::fromUtf8("Das Spiel „%1“ ließ sich nicht starten.").arg(QDir::toNativeSeparators(program));
    EXPECT_EQ(notices.Text(topic), warning);
    ExpectReadable(window(), *notices.Line(topic), warning);
    window().statusBar()->clearMessage();  // what the end of a passing message does
    ExpectReadable(window(), *notices.Line(topic), warning);
    // Beside another warning, each in full, a long path too, without widening the window.
    const int width = window().width();
    const QString longPath =
        QStringLiteral("/home/autorin/Levelsammlung-mit-einem-sehr-langen-Ordnernamen-der-nicht-umbricht/") +
        QString(200, QLatin1Char('b')) + QStringLiteral("/festung.tsl~");
    notices.Show(
        NoticeBar::Topic::RecoveryCopy,
        QString::fromUtf8("Keine Wiederherstellungskopie: Die Level-Datei „%1“ kann nicht gespeichert "
                          "werden: im Ordner „%1“ darf nicht geschrieben werden.")
            .arg(longPath));
    ExpectReadable(window(), *notices.Line(topic), warning);
    ExpectReadable(window(), *notices.Line(NoticeBar::Topic::RecoveryCopy),
                   notices.Text(NoticeBar::Topic::RecoveryCopy));
    EXPECT_EQ(window().width(), width);
    notices.Clear(NoticeBar::Topic::RecoveryCopy);

    starts = true;
    window().StartTestGame();
    EXPECT_EQ(notices.Text(topic), QString());
    EXPECT_FALSE(notices.isVisible());
    EXPECT_EQ(window().statusBar()->currentMessage(), QString::fromUtf8("Das Spiel ist gestartet."));
}

// ---------------------------------------------------------------------------------------------------
// The history

// The name of a step from the cells alone, for the cases the tools below do not reach: one cell,
// a stroke that erased and painted, and an empty cell whose leftovers differ (no change the game sees).
TEST(EditorHistory, AStepIsNamedByWhatChangedInTheCells) {
    Level empty;
    Level one = empty;
    CellOf(one, {3, 3}) = GridBrick({3, 3}, 7);
    Level two = one;
    CellOf(two, {3, 4}) = GridBrick({3, 4}, 7);
    Level swapped = empty;
    CellOf(swapped, {3, 4}) = GridBrick({3, 4}, 7);
    CellOf(swapped, {5, 5}) = GridBrick({5, 5}, 2);
    Level leftovers = empty;
    CellOf(leftovers, {1, 1}) = TBrick{false, 9, 1, 2, 3, 4};
    CellOf(leftovers, {1, 2}) = GridBrick({1, 2}, 0);
    struct Case {
        StrokeShape shape;
        const Level& before;
        const Level& after;
        const char* name;
    };
    for (const Case& c : std::vector<Case>{
             {StrokeShape::Free, empty, one, "1 Zelle gemalt (Typ 7)"},
             {StrokeShape::Free, two, empty, "2 Zellen radiert"},
             {StrokeShape::Fill, two, empty, "Fläche radiert (2 Zellen)"},
             {StrokeShape::Free, one, swapped, "3 Zellen geändert"},    // one erased, two painted
             {StrokeShape::Line, empty, swapped, "2 Zellen geändert"},  // two types: no one type to name
             {StrokeShape::Rectangle, empty, leftovers, "Rechteck gemalt (1 Zelle, Typ 0)"},
         }) {
        EXPECT_EQ(StrokeStepName(c.shape, c.before, c.after), QString::fromUtf8(c.name));
    }
}

// Every tool names its step, the list shows them under the start, a click goes back and forward,
// and the step the file matches is marked once the level is saved.
TEST_F(EditorTest, TheHistoryNamesEachStepAndAClickGoesToIt) {
    HistoryView& history = *window().History();
    ASSERT_TRUE(history.isVisible());
    canvas().SetBrush(4);
    Drag({{2, 1}, {2, 2}, {2, 3}});
    canvas().SetTool(CanvasTool::Rectangle);
    canvas().SetBrush(1);
    Drag({{5, 2}, {6, 4}, {7, 5}});  // 3 rows × 4 columns
    canvas().SetTool(CanvasTool::Line);
    Drag({{5, 1}, {5, 8}}, Qt::RightButton);  // erases the box's top row: 4 cells held a brick
    canvas().SetTool(CanvasTool::Fill);
    canvas().SetBrush(0);
    const auto before = Painted(document().level()).size();
    Click({20, 1});
    const auto filled = Painted(document().level()).size() - before;
    canvas().SetTool(CanvasTool::Pen);
    Drag({{1, 1}, {1, 2}}, Qt::RightButton);  // (1, 1) is filled, (1, 2) too
    window().MultiplayerBox()->click();
    window().DescriptionEdit()->setFocus();
    QTest::keyClicks(window().DescriptionEdit(), QStringLiteral("Hallo"));

    const QStringList steps{QStringLiteral("Leeres Level"),
                            QStringLiteral("3 Zellen gemalt (Typ 4)"),
                            QStringLiteral("Rechteck gemalt (12 Zellen, Typ 1)"),
                            QStringLiteral("Linie radiert (4 Zellen)"),
                            QString::fromUtf8("Fläche gefüllt (%1 Zellen, Typ 0)").arg(filled),
                            QStringLiteral("2 Zellen radiert"),
                            QString::fromUtf8("„Multiplayer“ eingeschaltet"),
                            QString::fromUtf8("Beschreibung geändert")};
    QStringList shown;
    for (int row = 0; row < history.model()->rowCount(); ++row) {
        shown << history.StepText(row);
    }
    EXPECT_EQ(shown, steps);
    EXPECT_GT(filled, 300U);

    const auto clickRow = [&history](int row) {
        const QModelIndex index = history.model()->index(row, 0);
        history.scrollTo(index);
        QTest::mouseClick(history.viewport(), Qt::LeftButton, {}, history.visualRect(index).center());
    };
    clickRow(2);  // back to the box
    EXPECT_EQ(document().undoStack()->index(), 2);
    std::vector<PaintedCell> boxed{{{2, 1}, 4}, {{2, 2}, 4}, {{2, 3}, 4}};
    for (const Cell cell : CellsInBox({5, 2}, {7, 5})) {
        boxed.push_back({cell, 1});
    }
    EXPECT_EQ(Painted(document().level()), boxed);
    EXPECT_FALSE(document().level().multiplayer);
    clickRow(6);  // forward again, up to the multiplayer switch
    EXPECT_EQ(document().undoStack()->index(), 6);
    EXPECT_TRUE(window().MultiplayerBox()->isChecked());
    EXPECT_EQ(window().DescriptionEdit()->toPlainText(), QString());
    clickRow(0);
    EXPECT_THAT(Painted(document().level()), IsEmpty());
    clickRow(7);
    EXPECT_EQ(document().description(), QStringLiteral("Hallo"));

    // Saved at step 7, undone to step 5: the list says where the file stands.
    ASSERT_EQ(document().SaveAs(Path(QStringLiteral("verlauf.tsl"))), std::nullopt);
    clickRow(5);
    EXPECT_EQ(history.StepText(7), QString::fromUtf8("Beschreibung geändert – gespeichert"));
    EXPECT_EQ(history.StepText(5), QStringLiteral("2 Zellen radiert"));
    // A level opened starts from the file.
    document().undoStack()->setClean();
    ASSERT_TRUE(window().OpenFile(Path(QStringLiteral("verlauf.tsl"))));
    EXPECT_EQ(history.model()->rowCount(), 1);
    EXPECT_EQ(history.StepText(0), QString::fromUtf8("Wie geöffnet – gespeichert"));
}

// ---------------------------------------------------------------------------------------------------
// The folder overview

TEST(EditorFolder, TheResultLine) {
    PlayOutcome won;
    won.result = PlayResult::Won;
    won.frames = 8123;  // 121.845 s
    EXPECT_EQ(FolderResultText(won), QStringLiteral("Gewonnen in 2:01"));
    won.frames = 1;
    EXPECT_EQ(FolderResultText(won), QStringLiteral("Gewonnen in 0:00"));
    PlayOutcome other;
    for (const PlayResult result : {PlayResult::Lost, PlayResult::Unfinishable, PlayResult::Running}) {
        other.result = result;
        EXPECT_EQ(FolderResultText(other), QStringLiteral("Nicht zu schaffen"));
    }
    other.result = PlayResult::Refused;
    other.message = "Dieses Level ist nur für zwei Spieler.";
    EXPECT_EQ(FolderResultText(other), QString::fromUtf8("Dieses Level ist nur für zwei Spieler."));
}

// A fixture folder: a level the autopilot clears at once, one it never can, a file that is no
// level, a link to nowhere, a file of another type and a folder named like a level.
class FolderFixture {
  public:
    FolderFixture() {
        Level good;
        CellOf(good, {1, 1}) = GridBrick({1, 1}, 3);
        CellOf(good, {1, 2}) = GridBrick({1, 2}, 10);  // granite counts as a brick, the game does not need it
        WriteBytes(Path("a-gut.tsl"), LevelFileBytes(good, "\nErste Zeile\nZweite Zeile"));
        Level hopeless;
        CellOf(hopeless, {1, 1}) = GridBrick({1, 1}, 0);
        // Inverted by more than the ball's size: the ball can never hit it.
        CellOf(hopeless, {2, 2}) = TBrick{true, 0, 300, 300, 200, 200};
        WriteBytes(Path("c-hoffnungslos.tsl"), LevelFileBytes(hopeless));
        WriteBytes(Path("B-kaputt.tsl"), "Nur ein Text, kein [Abschnitt].\n");
        EXPECT_EQ(::symlink("nirgends.tsl", QFile::encodeName(Path("d-weg.tsl")).constData()), 0);
        WriteBytes(Path("notiz.txt"), "[Config]\n");
        EXPECT_TRUE(QDir().mkpath(Path("e-ordner.tsl")));
    }
    QString Folder() const { return folder_.path(); }
    QString Path(const char* name) const { return folder_.filePath(QString::fromUtf8(name)); }

    // The autopilot gives up on the hopeless level soon.
    static PlayLimits Limits() {
        PlayLimits limits;
        limits.hopelessFrames = 2000;
        return limits;
    }

  private:
    QTemporaryDir folder_;
};

TEST(EditorFolder, ReadsEveryLevelFileAndTheAutopilotsResultsArrive) {
    const FolderFixture fixture;
    FolderLevels levels(nullptr, 2);
    std::vector<int> arrived;
    QObject::connect(&levels, &FolderLevels::ResultArrived,
                     [&arrived](int index) { arrived.push_back(index); });
    levels.Load(fixture.Folder(), FolderFixture::Limits());

    EXPECT_EQ(levels.Message(), QString());
    std::vector<QString> names;
    for (const FolderLevel& level : levels.Levels()) {
        names.push_back(level.fileName);
    }
    EXPECT_THAT(names, ElementsAre("a-gut.tsl", "B-kaputt.tsl", "c-hoffnungslos.tsl", "d-weg.tsl"));
    ASSERT_EQ(levels.Levels().size(), 4U);
    const FolderLevel& good = levels.Levels()[0];
    EXPECT_TRUE(good.Readable());
    EXPECT_EQ(good.path, fixture.Path("a-gut.tsl"));
    EXPECT_EQ(good.firstLine, QStringLiteral("Erste Zeile"));
    EXPECT_EQ(good.bricks, 2);
    const FolderLevel& broken = levels.Levels()[1];
    EXPECT_EQ(broken.error,
              QString::fromUtf8("Die Datei „%1“ enthält kein Level.").arg(fixture.Path("B-kaputt.tsl")));
    EXPECT_TRUE(broken.thumbnail.isNull());
    EXPECT_EQ(levels.Levels()[2].firstLine, QString());
    EXPECT_EQ(levels.Levels()[2].bricks, 2);
    EXPECT_EQ(levels.Levels()[3].error,
              QString::fromUtf8("Die Level-Datei „%1“ gibt es nicht.").arg(fixture.Path("d-weg.tsl")));

    // The thumbnail is the field at a quarter: the first cell's brick where it lies, cream beside it.
    ASSERT_EQ(good.thumbnail.size(), QSize(ThumbnailWidth, ThumbnailHeight));
    const QImage field = PaintField(Level{});
    const QRgb cream = field.pixel(400, 300);
    const QPoint brickCentre((GridLeft + CellWidth / 2) / 4, (GridTop + CellHeight / 2) / 4);
    EXPECT_NE(good.thumbnail.pixel(brickCentre), cream);
    EXPECT_EQ(good.thumbnail.pixel(400 / 4, 300 / 4), cream);
    EXPECT_NE(good.thumbnail.pixel(brickCentre), good.thumbnail.pixel(brickCentre + QPoint(CellWidth / 4, 0)))
        << "type 3 and granite side by side";

    EXPECT_EQ(levels.Pending(), 2);
    ASSERT_TRUE(WaitUntil([&] { return levels.Pending() == 0; }, 120000));
    EXPECT_THAT(arrived, ::testing::UnorderedElementsAre(0, 2));
    EXPECT_THAT(good.result.toStdString(), ::testing::MatchesRegex("Gewonnen in 0:[0-5][0-9]"));
    EXPECT_EQ(levels.Levels()[2].result, QStringLiteral("Nicht zu schaffen"));
    EXPECT_EQ(broken.result, QString());
    levels.Stop();
    EXPECT_EQ(levels.ThreadCount(), 0U);
}

TEST(EditorFolder, AFolderWithoutLevelsSaysSo) {
    const QTemporaryDir empty;
    WriteBytes(empty.filePath(QStringLiteral("liesmich.txt")), "kein Level\n");
    FolderLevels levels;
    levels.Load(empty.path());
    EXPECT_THAT(levels.Levels(), IsEmpty());
    EXPECT_EQ(levels.Message(),
              QString::fromUtf8("Im Ordner „%1“ liegen keine Level-Dateien (*.tsl).").arg(empty.path()));
    EXPECT_EQ(levels.ThreadCount(), 0U);
    const QString gone = empty.filePath(QStringLiteral("fehlt"));
    levels.Load(gone);
    EXPECT_EQ(levels.Message(), QString::fromUtf8("Den Ordner „%1“ gibt es nicht.").arg(gone));
}

// The shipped levels: every one read, painted and played as "Probe spielen" plays it; each result
// belongs to its own level (a two-paddle level against the computer).
TEST(EditorFolder, TheShippedLevelsAllShowAndEachResultIsItsLevels) {
    FolderLevels levels(nullptr, 3);
    levels.Load(QStringLiteral(TESSAROLL_LEVELS));
    ASSERT_EQ(levels.Levels().size(), 19U);
    for (const FolderLevel& level : levels.Levels()) {
        EXPECT_TRUE(level.Readable()) << level.error.toStdString();
        EXPECT_GT(level.bricks, 0) << level.fileName.toStdString();
        EXPECT_FALSE(level.thumbnail.isNull()) << level.fileName.toStdString();
    }
    ASSERT_TRUE(WaitUntil([&] { return levels.Pending() == 0; }, 240000));
    for (const char* name : {"01-erste-schritte.tsl", "12-finale.tsl", "m1-doppelpass.tsl"}) {
        const auto it =
            std::find_if(levels.Levels().begin(), levels.Levels().end(),
                         [name](const FolderLevel& l) { return l.fileName == QString::fromUtf8(name); });
        ASSERT_NE(it, levels.Levels().end()) << name;
        const Level level = OpenLevelFile(it->path).state.level;
        EXPECT_EQ(it->result,
                  FolderResultText(PlayLevel(level, level.multiplayer ? OpponentComputer : OpponentNone, {})))
            << name;
    }
}

// Closing the overview stops its games at once: no thread is left and no result arrives after.
TEST(EditorFolder, ClosingTheOverviewStopsItsGames) {
    QPointer<FolderView> view = new FolderView(nullptr);
    view->ShowFolder(QStringLiteral(TESSAROLL_LEVELS));
    view->show();
    int arrived = 0;
    QObject::connect(view->Levels(), &FolderLevels::ResultArrived, [&arrived] { ++arrived; });
    ASSERT_GT(view->Levels()->ThreadCount(), 0U);
    EXPECT_EQ(view->List()->count(), 19);
    EXPECT_THAT(view->List()->item(0)->text().toStdString(), EndsWith("Autopilot spielt …"));
    view->close();
    ASSERT_FALSE(view.isNull());  // deleted later, on the next pass of the event loop
    EXPECT_EQ(view->Levels()->ThreadCount(), 0U);
    EXPECT_GT(view->Levels()->Pending(), 0);
    const int atClose = arrived;
    ASSERT_TRUE(WaitUntil([&] { return view.isNull(); }));
    QTest::qWait(50);
    EXPECT_EQ(arrived, atClose);
}

// From the menu the overview shows the open level's folder; its lines name each level, a broken
// file says why; a double click opens a level as "Öffnen" does, asking about unsaved changes first.
// Closing the editor closes the overview.
TEST_F(EditorTest, TheOverviewShowsTheLevelsFolderAndOpensALevelOnADoubleClick) {
    const FolderFixture fixture;
    ASSERT_TRUE(window().OpenFile(fixture.Path("c-hoffnungslos.tsl")));
    QAction* menuItem = nullptr;
    for (QAction* action : window().findChildren<QAction*>()) {
        if (action->text() == QString::fromUtf8("Level&übersicht …")) {
            menuItem = action;
        }
    }
    ASSERT_NE(menuItem, nullptr);
    EXPECT_EQ(menuItem->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_L));
    menuItem->trigger();
    FolderView* view = window().Overview();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->Levels()->Folder(), fixture.Folder());
    EXPECT_EQ(view->MessageLine()->isVisible(), false);
    QListWidget& list = *view->List();
    ASSERT_EQ(list.count(), 4);
    ASSERT_TRUE(WaitUntil([&] { return view->Levels()->Pending() == 0; }, 120000));
    EXPECT_THAT(list.item(0)->text().toStdString(),
                ::testing::MatchesRegex("a-gut\\.tsl\nErste Zeile\n2 Steine\nGewonnen in 0:[0-5][0-9]"));
    EXPECT_EQ(list.item(1)->text(), QString::fromUtf8("B-kaputt.tsl\nDie Datei „%1“ enthält kein Level.")
                                        .arg(fixture.Path("B-kaputt.tsl")));
    EXPECT_EQ(list.item(2)->text(),
              QString::fromUtf8("c-hoffnungslos.tsl\n(ohne Beschreibung)\n2 Steine\nNicht zu schaffen"));
    // All four are in sight at once.
    QCoreApplication::processEvents();
    for (int row = 0; row < list.count(); ++row) {
        EXPECT_TRUE(list.viewport()->rect().contains(list.visualItemRect(list.item(row)))) << row;
    }

    const auto doubleClick = [&list](int row) {
        // A click, then the second press that makes it a double click, as a hand gives them.
        const QPoint at = list.visualItemRect(list.item(row)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    };
    int activated = 0;
    QObject::connect(&list, &QListWidget::itemActivated, [&activated] { ++activated; });
    document().Paint({{10, 10}}, 5);
    doubleClick(0);
    EXPECT_EQ(activated, 1);
    EXPECT_THAT(asker_->asked, ElementsAre(QStringLiteral("unsaved:c-hoffnungslos.tsl")));
    EXPECT_EQ(document().path(), fixture.Path("c-hoffnungslos.tsl"));  // cancelled: nothing changed
    EXPECT_TRUE(document().IsModified());
    asker_->unsaved.push_back(EditorAsker::UnsavedAnswer::Discard);
    doubleClick(0);
    EXPECT_EQ(document().path(), fixture.Path("a-gut.tsl"));
    EXPECT_EQ(document().description(), QStringLiteral("\nErste Zeile\nZweite Zeile"));
    // The broken one is told as "Öffnen" tells it, and the open level stays.
    doubleClick(1);
    EXPECT_EQ(asker_->asked.back(),
              QString::fromUtf8("tell:Die Datei „%1“ enthält kein Level.").arg(fixture.Path("B-kaputt.tsl")));
    EXPECT_EQ(document().path(), fixture.Path("a-gut.tsl"));

    const QPointer<FolderView> watched = view;
    window().close();
    ASSERT_TRUE(WaitUntil([&] { return watched.isNull(); }));
}

// ---------------------------------------------------------------------------------------------------
// Free bricks: the selection tool, the brick tool and the brick panel

// A grid brick in 2_2 (57, 80)-(107, 100) and a free one in 5_5 at (300, 300)-(360, 330), whose top
// edge lies on a grid line and whose left edge 7 px from one.
DocumentState FreeBricks() {
    DocumentState state;
    CellOf(state.level, {2, 2}) = GridBrick({2, 2}, 4);
    CellOf(state.level, {5, 5}) = TBrick{true, 1, 300, 300, 360, 330};
    return state;
}

class EditorFreeBrickTest : public EditorTest {
  protected:
    void SetUp() override {
        EditorTest::SetUp();
        document().Reset(FreeBricks(), {});
        canvas().SetTool(CanvasTool::Select);
    }
    // A drag with the left button from FROM through the points to the last, Alt held when SNAP is off.
    void DragAt(const std::vector<QPoint>& path, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        SendMouse(canvas(), QEvent::MouseButtonPress, path.front(), Qt::LeftButton, Qt::LeftButton,
                  modifiers);
        for (std::size_t i = 1; i < path.size(); ++i) {
            SendMouse(canvas(), QEvent::MouseMove, path[i], Qt::NoButton, Qt::LeftButton, modifiers);
        }
        SendMouse(canvas(), QEvent::MouseButtonRelease, path.back(), Qt::LeftButton, Qt::NoButton, modifiers);
    }
    void ClickAt(QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { DragAt({at}, modifiers); }
    const TBrick& BrickOf(Cell cell) { return BrickAt(document().level().cells, cell); }
    QString LastStep() { return document().undoStack()->text(document().undoStack()->index() - 1); }
};

TEST_F(EditorFreeBrickTest, ADragMovesTheBrickAsOneStepSnappingUnlessAltIsHeld) {
    // Dragged 3 px right over many samples: the left edge snaps onto the grid line at 307.
    DragAt({{310, 310}, {311, 310}, {312, 311}, {315, 312}, {313, 310}});
    EXPECT_EQ(canvas().Selection(), (std::vector<Cell>{{5, 5}}));
    EXPECT_EQ(BrickOf({5, 5}), (TBrick{true, 1, 307, 300, 367, 330}));
    EXPECT_EQ(document().undoStack()->count(), 1);
    EXPECT_EQ(LastStep(), QStringLiteral("Stein verschoben"));
    // The brick 2_2 is left where it is.
    EXPECT_EQ(BrickOf({2, 2}), GridBrick({2, 2}, 4));

    document().undoStack()->undo();
    EXPECT_TRUE(document().state() == FreeBricks());
    DragAt({{310, 310}, {313, 310}}, Qt::AltModifier);
    EXPECT_EQ(BrickOf({5, 5}), (TBrick{true, 1, 303, 300, 363, 330}));
    // A click without a move is no step.
    ClickAt({320, 320});
    EXPECT_EQ(document().undoStack()->count(), 1);
}

TEST_F(EditorFreeBrickTest, ClicksABandAndCtrlASelectAndEntfDeletes) {
    ClickAt({60, 82});
    EXPECT_EQ(canvas().Selection(), (std::vector<Cell>{{2, 2}}));
    ClickAt({310, 310}, Qt::ShiftModifier);
    EXPECT_EQ(canvas().Selection(), (std::vector<Cell>{{2, 2}, {5, 5}}));
    ClickAt({60, 82}, Qt::ShiftModifier);
    EXPECT_EQ(canvas().Selection(), (std::vector<Cell>{{5, 5}}));
    ClickAt({600, 30});
    EXPECT_THAT(canvas().Selection(), IsEmpty());
    // A band from empty space over both bricks (it starts above the grid, outside every cell).
    DragAt({{40, 40}, {200, 200}, {320, 320}});
    EXPECT_EQ(canvas().Selection(), (std::vector<Cell>{{2, 2}, {5, 5}}));
    EXPECT_EQ(document().undoStack()->count(), 0);

    // Dragging one of them moves both; the keys move them too.
    DragAt({{60, 82}, {70, 82}, {80, 82}}, Qt::AltModifier);
    EXPECT_EQ(BrickOf({2, 2}), (TBrick{true, 4, 77, 80, 127, 100}));
    EXPECT_EQ(BrickOf({5, 5}), (TBrick{true, 1, 320, 300, 380, 330}));
    EXPECT_EQ(LastStep(), QStringLiteral("2 Steine verschoben"));

    window().Lint()->clear();
    QTest::keyClick(&canvas(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(canvas().Selection(), (std::vector<Cell>{{2, 2}, {5, 5}}));
    QTest::keyClick(&canvas(), Qt::Key_Delete);
    EXPECT_THAT(Painted(document().level()), IsEmpty());
    EXPECT_THAT(canvas().Selection(), IsEmpty());
    EXPECT_EQ(LastStep(), QString::fromUtf8("2 Steine gelöscht"));
    // The level check follows: an empty level is named.
    window().CheckNow();
    EXPECT_EQ(window().Lint()->Warnings(), CheckLevel(document().level()));
    document().undoStack()->undo();
    EXPECT_EQ(Painted(document().level()).size(), 2U);
}

// A press on one of several selected bricks keeps them all for a drag; a click that moves nothing
// then selects that brick alone, so that Entf after it deletes only what was clicked.
TEST_F(EditorFreeBrickTest, AClickOnOneOfSeveralSelectedBricksSelectsItAlone) {
    QTest::keyClick(&canvas(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(canvas().Selection(), (std::vector<Cell>{{2, 2}, {5, 5}}));
    ClickAt({320, 320});
    EXPECT_EQ(canvas().Selection(), (std::vector<Cell>{{5, 5}}));
    EXPECT_EQ(document().undoStack()->count(), 0);
    QTest::keyClick(&canvas(), Qt::Key_Delete);
    EXPECT_EQ(Painted(document().level()), (std::vector<PaintedCell>{{{2, 2}, 4}}));

    // A drag of the group after Ctrl+A still takes both, and keeps both selected.
    document().undoStack()->undo();
    QTest::keyClick(&canvas(), Qt::Key_A, Qt::ControlModifier);
    DragAt({{320, 320}, {330, 320}}, Qt::AltModifier);
    EXPECT_EQ(canvas().Selection(), (std::vector<Cell>{{2, 2}, {5, 5}}));
    EXPECT_EQ(BrickOf({2, 2}), (TBrick{true, 4, 67, 80, 117, 100}));
}

TEST_F(EditorFreeBrickTest, TheArrowKeysMoveByOneOrTenPixelsInsideTheField) {
    ClickAt({310, 310});
    QTest::keyClick(&canvas(), Qt::Key_Right);
    QTest::keyClick(&canvas(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&canvas(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(&canvas(), Qt::Key_Up);
    EXPECT_EQ(BrickOf({5, 5}), (TBrick{true, 1, 291, 309, 351, 339}));
    EXPECT_EQ(document().undoStack()->count(), 4);
    EXPECT_EQ(LastStep(), QStringLiteral("Stein verschoben"));
    // At the field's edge the key does nothing more, and leaves no step.
    ClickAt({60, 82});
    for (int i = 0; i < 7; ++i) {
        QTest::keyClick(&canvas(), Qt::Key_Left, Qt::ShiftModifier);
    }
    EXPECT_EQ(BrickOf({2, 2}), (TBrick{true, 4, 0, 80, 50, 100}));
    EXPECT_EQ(document().undoStack()->count(), 10);
    // Without a selection the keys are the window's: the palette's 4 picks type 4.
    SendMouse(canvas(), QEvent::MouseButtonPress, {600, 30}, Qt::LeftButton, Qt::LeftButton, {});
    SendMouse(canvas(), QEvent::MouseButtonRelease, {600, 30}, Qt::LeftButton, Qt::NoButton, {});
    QTest::keyClick(&canvas(), Qt::Key_4);
    EXPECT_EQ(canvas().CurrentBrush(), Brush(4));
}

TEST_F(EditorFreeBrickTest, TheHandlesResizeASingleBrick) {
    ClickAt({310, 310});
    // The right side's handle, dragged 20 px out without snapping.
    DragAt({{360, 315}, {370, 315}, {380, 316}}, Qt::AltModifier);
    EXPECT_EQ(BrickOf({5, 5}), (TBrick{true, 1, 300, 300, 380, 330}));
    EXPECT_EQ(LastStep(), QString::fromUtf8("Stein vergrößert"));
    // The bottom-left corner: up and in, snapping onto the grid lines at 307 and 320.
    DragAt({{300, 330}, {310, 321}});
    EXPECT_EQ(BrickOf({5, 5}), (TBrick{true, 1, 307, 300, 380, 320}));
    EXPECT_EQ(LastStep(), QString::fromUtf8("Größe geändert"));
    EXPECT_EQ(document().undoStack()->count(), 2);
    // Two selected bricks have no handles: the same press moves them.
    ClickAt({60, 82}, Qt::ShiftModifier);
    DragAt({{379, 315}, {389, 315}}, Qt::AltModifier);
    EXPECT_EQ(BrickOf({5, 5}), (TBrick{true, 1, 317, 300, 390, 320}));
    EXPECT_EQ(LastStep(), QStringLiteral("2 Steine verschoben"));
}

TEST_F(EditorFreeBrickTest, TheBrickToolDrawsIntoTheNearestFreeCell) {
    canvas().SetTool(CanvasTool::Brick);
    canvas().SetBrush(7);
    // Top-left (105, 143) snaps to (107, 140), the corner of 5_3's grid rectangle.
    DragAt({{105, 143}, {150, 160}, {203, 178}});
    EXPECT_EQ(BrickOf({5, 3}), (TBrick{true, 7, 107, 140, 207, 180}));
    EXPECT_EQ(LastStep(), QStringLiteral("Stein gezeichnet"));
    EXPECT_EQ(canvas().Selection(), (std::vector<Cell>{{5, 3}}));
    EXPECT_EQ(document().undoStack()->count(), 1);
    // Drawn over 5_5's corner, its top-left nearest to 13_7's grid corner... which is free.
    DragAt({{300, 300}, {330, 330}}, Qt::AltModifier);
    EXPECT_EQ(BrickOf({13, 7}), (TBrick{true, 7, 300, 300, 330, 330}));

    // A full grid: a message, and nothing changes.
    DocumentState full;
    for (const Cell cell : GridCells) {
        CellOf(full.level, cell) = GridBrick(cell, 2);
    }
    document().Reset(full, {});
    window().statusBar()->clearMessage();
    DragAt({{100, 20}, {150, 40}});
    EXPECT_TRUE(document().state() == full);
    EXPECT_EQ(document().undoStack()->count(), 0);
    EXPECT_EQ(window().statusBar()->currentMessage(),
              QString::fromUtf8("Alle 375 Zellen haben schon einen Stein: für einen neuen ist keine frei "
                                "– nichts geändert."));
    // The eraser draws no brick either.
    document().Reset(FreeBricks(), {});
    canvas().SetBrush(std::nullopt);
    DragAt({{100, 20}, {150, 40}});
    EXPECT_TRUE(document().state() == FreeBricks());
    EXPECT_THAT(window().statusBar()->currentMessage().toStdString(), HasSubstr("zuerst einen Typ"));
}

TEST_F(EditorFreeBrickTest, TheRightButtonStillErases) {
    for (const CanvasTool tool : {CanvasTool::Select, CanvasTool::Brick}) {
        document().Reset(FreeBricks(), {});
        canvas().SetTool(tool);
        SendMouse(canvas(), QEvent::MouseButtonPress, {310, 310}, Qt::RightButton, Qt::RightButton, {});
        SendMouse(canvas(), QEvent::MouseMove, {60, 85}, Qt::NoButton, Qt::RightButton, {});
        SendMouse(canvas(), QEvent::MouseButtonRelease, {60, 85}, Qt::RightButton, Qt::NoButton, {});
        EXPECT_THAT(Painted(document().level()), IsEmpty());
        EXPECT_EQ(document().undoStack()->count(), 1);
    }
}

TEST_F(EditorFreeBrickTest, ThePanelShowsAndEditsTheSelectedBrick) {
    BrickPanel& panel = *window().Bricks();
    EXPECT_EQ(panel.CellLine()->text(), QString::fromUtf8("Kein Stein ausgewählt"));
    EXPECT_FALSE(panel.Box(0)->isEnabled());
    ClickAt({310, 310});
    EXPECT_EQ(panel.CellLine()->text(), QStringLiteral("Zelle: Reihe 5, Spalte 5 (Abschnitt [5_5])"));
    const int shown[] = {300, 300, 360, 330, 1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(panel.Box(i)->isEnabled());
        EXPECT_EQ(panel.Box(i)->value(), shown[i]) << i;
    }
    // Typed and confirmed with Enter: one step each.
    panel.Box(2)->selectAll();
    QTest::keyClicks(panel.Box(2), QStringLiteral("400"));
    EXPECT_EQ(BrickOf({5, 5}).right, 360) << "no step while typing";
    QTest::keyClick(panel.Box(2), Qt::Key_Return);
    EXPECT_EQ(BrickOf({5, 5}), (TBrick{true, 1, 300, 300, 400, 330}));
    EXPECT_EQ(LastStep(), QString::fromUtf8("Stein vergrößert"));
    panel.Box(4)->setValue(9);
    EXPECT_EQ(BrickOf({5, 5}).typ, 9);
    EXPECT_EQ(LastStep(), QString::fromUtf8("Typ geändert"));
    panel.Box(0)->setValue(10);
    EXPECT_EQ(LastStep(), QString::fromUtf8("Stein vergrößert"));
    panel.Box(2)->setValue(60);
    EXPECT_EQ(BrickOf({5, 5}), (TBrick{true, 9, 10, 300, 60, 330}));
    EXPECT_EQ(LastStep(), QString::fromUtf8("Größe geändert"));
    EXPECT_EQ(document().undoStack()->count(), 4);
    // A right edge left of the left one is refused, and the box shows the brick again.
    window().statusBar()->clearMessage();
    panel.Box(2)->setValue(5);
    EXPECT_EQ(BrickOf({5, 5}).right, 60);
    EXPECT_EQ(panel.Box(2)->value(), 60);
    EXPECT_THAT(window().statusBar()->currentMessage().toStdString(), HasSubstr("nichts geändert"));
    EXPECT_EQ(document().undoStack()->count(), 4);
    // Undo: the boxes follow the brick.
    document().undoStack()->undo();
    EXPECT_EQ(panel.Box(2)->value(), 400);
    // Two selected: the panel says so and rests.
    ClickAt({60, 82}, Qt::ShiftModifier);
    EXPECT_EQ(panel.CellLine()->text(), QString::fromUtf8("2 Steine ausgewählt"));
    EXPECT_FALSE(panel.Box(0)->isEnabled());
}

// A brick of duell.tsl, whose bricks all lie off the grid, moved 3 px with the keys: saving changes
// that brick's two edges in the file and nothing else.
TEST_F(EditorFreeBrickTest, MovingABrickOfDuellChangesOnlyItsTwoEdgesInTheFile) {
    const QString path = Path(QStringLiteral("duell.tsl"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TESSAROLL_LEVELS "/duell.tsl"), path));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const std::string before = FileBytes(path);
    ASSERT_TRUE(window().OpenFile(path));
    canvas().SetTool(CanvasTool::Select);
    ClickAt({382, 280});  // 3_8, (357, 270)-(407, 290)
    ASSERT_EQ(canvas().Selection(), (std::vector<Cell>{{3, 8}}));
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&canvas(), Qt::Key_Right);
    }
    ASSERT_TRUE(window().Save());
    const std::string after = FileBytes(path);
    std::string expected = before;
    const std::size_t section = expected.find("[3_8]\r\n");
    ASSERT_NE(section, std::string::npos);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"left=357\r\n", "left=360\r\n"},
                                   {"right=407\r\n", "right=410\r\n"}}) {
        const std::size_t at = expected.find(from, section);
        ASSERT_NE(at, std::string::npos);
        ASSERT_LT(at, expected.find("\r\n\r\n", section));
        expected.replace(at, from.size(), to);
    }
    EXPECT_EQ(after, expected);
}

TEST_F(EditorFreeBrickTest, AtZoom200ClicksDragsHandlesAndTheBandHitWhatTheFieldShows) {
    window().SetZoom(200);
    // Brick 5_5 lies at (300, 300)-(360, 330): widget pixel 599 shows field pixel 299, 600 shows 300.
    ClickAt({599, 620});
    EXPECT_THAT(canvas().Selection(), IsEmpty());
    ClickAt({600, 620});
    EXPECT_EQ(canvas().Selection(), (std::vector<Cell>{{5, 5}}));
    // Its right side's handle at (360, 315), dragged 20 widget pixels out: 10 field pixels.
    DragAt({{720, 630}, {730, 630}, {740, 631}}, Qt::AltModifier);
    EXPECT_EQ(BrickOf({5, 5}), (TBrick{true, 1, 300, 300, 370, 330}));
    document().undoStack()->undo();
    // A move by 6 widget pixels is 3 field pixels.
    DragAt({{620, 620}, {623, 620}, {626, 621}}, Qt::AltModifier);
    EXPECT_EQ(BrickOf({5, 5}), (TBrick{true, 1, 303, 300, 363, 330}));
    document().undoStack()->undo();
    // The band from empty space (40, 40) over both bricks.
    DragAt({{80, 80}, {400, 400}, {640, 640}});
    EXPECT_EQ(canvas().Selection(), (std::vector<Cell>{{2, 2}, {5, 5}}));

    // The pen paints the cell whose pixels are under the pointer: column 2 begins at field x = 57.
    canvas().SetTool(CanvasTool::Pen);
    canvas().SetBrush(7);
    ClickAt({113, 130});
    ClickAt({114, 170});
    EXPECT_EQ(BrickOf({1, 1}), GridBrick({1, 1}, 7));
    EXPECT_EQ(BrickOf({2, 2}), GridBrick({2, 2}, 7));
    // A drag across row 10 at zoom 2 paints the cells it passes, and only those.
    DragAt({{2 * 57, 2 * 245}, {2 * 150, 2 * 245}});
    EXPECT_EQ(BrickOf({10, 1}), TBrick{});
    for (const int column : {2, 3}) {
        EXPECT_EQ(BrickOf({10, column}), GridBrick({10, column}, 7)) << column;
    }
    EXPECT_EQ(BrickOf({10, 4}), TBrick{});
}

// Whether a black pixel of the cell cursor's outline lies on the widget's column X between rows
// TOP and BOTTOM.
bool BlackBetween(const QImage& shown, int x, int top, int bottom) {
    for (int y = top; y <= bottom; ++y) {
        if (QColor(shown.pixel(x, y)) == QColor(0, 0, 0)) {
            return true;
        }
    }
    return false;
}

TEST_F(EditorFreeBrickTest, TheCellCursorMovesPaintsAndErasesWithTheKeysEachOneStep) {
    document().Reset({}, {});
    canvas().SetTool(CanvasTool::Pen);
    EXPECT_EQ(canvas().CellCursor(), std::nullopt);
    // The first key shows the cursor where it is, the next move it, kept inside the grid.
    QTest::keyClick(&canvas(), Qt::Key_Right);
    EXPECT_EQ(canvas().CellCursor(), (Cell{1, 1}));
    QTest::keyClick(&canvas(), Qt::Key_Right);
    QTest::keyClick(&canvas(), Qt::Key_Down);
    QTest::keyClick(&canvas(), Qt::Key_Down);
    EXPECT_EQ(canvas().CellCursor(), (Cell{3, 2}));
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(&canvas(), Qt::Key_Left);
        QTest::keyClick(&canvas(), Qt::Key_Up);
    }
    EXPECT_EQ(canvas().CellCursor(), (Cell{1, 1}));
    QTest::keyClick(&canvas(), Qt::Key_Down, Qt::ShiftModifier);
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(&canvas(), Qt::Key_Right, Qt::ShiftModifier);
    }
    EXPECT_EQ(canvas().CellCursor(), (Cell{6, 15}));
    EXPECT_EQ(document().undoStack()->count(), 0);

    // Space paints the brush, Entf erases: a step each, undone one by one.
    canvas().SetBrush(4);
    QTest::keyClick(&canvas(), Qt::Key_Space);
    EXPECT_EQ(Painted(document().level()), (std::vector<PaintedCell>{{{6, 15}, 4}}));
    QTest::keyClick(&canvas(), Qt::Key_Left);
    QTest::keyClick(&canvas(), Qt::Key_Space);
    EXPECT_EQ(document().undoStack()->count(), 2);
    QTest::keyClick(&canvas(), Qt::Key_Right);
    QTest::keyClick(&canvas(), Qt::Key_Delete);
    EXPECT_EQ(Painted(document().level()), (std::vector<PaintedCell>{{{6, 14}, 4}}));
    EXPECT_EQ(document().undoStack()->count(), 3);
    EXPECT_THAT(LastStep().toStdString(), HasSubstr("radiert"));
    document().undoStack()->undo();
    EXPECT_EQ(Painted(document().level()), (std::vector<PaintedCell>{{{6, 14}, 4}, {{6, 15}, 4}}));
    document().undoStack()->undo();
    document().undoStack()->undo();
    EXPECT_THAT(Painted(document().level()), IsEmpty());
    // With "Symmetrie" the mirror cell is painted too, as a click there would.
    canvas().SetSymmetry(true);
    QTest::keyClick(&canvas(), Qt::Key_Space);
    EXPECT_EQ(Painted(document().level()), (std::vector<PaintedCell>{{{6, 1}, 4}, {{6, 15}, 4}}));
    canvas().SetSymmetry(false);

    // It is drawn over cell 6_15 (707, 160)-(757, 180), and follows the zoom; Esc hides it.
    EXPECT_TRUE(BlackBetween(canvas().grab().toImage(), 730, 158, 162));
    window().SetZoom(200);
    EXPECT_TRUE(BlackBetween(canvas().grab().toImage(), 1460, 316, 324));
    QTest::keyClick(&canvas(), Qt::Key_Escape);
    EXPECT_EQ(canvas().CellCursor(), std::nullopt);
    EXPECT_FALSE(BlackBetween(canvas().grab().toImage(), 1460, 316, 324));
    // A mouse press on the field hides it too.
    QTest::keyClick(&canvas(), Qt::Key_Up);
    ClickAt({100, 100});
    EXPECT_EQ(canvas().CellCursor(), std::nullopt);
}

TEST_F(EditorFreeBrickTest, TheArrowKeysMoveSelectedBricksUnderTheirToolsAndTheCursorOtherwise) {
    ClickAt({310, 310});
    QTest::keyClick(&canvas(), Qt::Key_Right);
    EXPECT_EQ(BrickOf({5, 5}), (TBrick{true, 1, 301, 300, 361, 330}));
    EXPECT_EQ(canvas().CellCursor(), std::nullopt);
    // Nothing selected: the keys move the cursor, and leave the bricks.
    QTest::keyClick(&canvas(), Qt::Key_Escape);
    EXPECT_THAT(canvas().Selection(), IsEmpty());
    QTest::keyClick(&canvas(), Qt::Key_Right);
    QTest::keyClick(&canvas(), Qt::Key_Right);
    EXPECT_EQ(canvas().CellCursor(), (Cell{1, 2}));
    EXPECT_EQ(BrickOf({5, 5}), (TBrick{true, 1, 301, 300, 361, 330}));
    // Under a cell tool the keys are the cursor's even with bricks selected (Ctrl+A).
    QTest::keyClick(&canvas(), Qt::Key_S);
    ASSERT_EQ(canvas().Tool(), CanvasTool::Pen);
    QTest::keyClick(&canvas(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(canvas().Selection().size(), 2U);
    QTest::keyClick(&canvas(), Qt::Key_Down);
    EXPECT_EQ(canvas().CellCursor(), (Cell{2, 2}));
    EXPECT_EQ(BrickOf({5, 5}), (TBrick{true, 1, 301, 300, 361, 330}));
    EXPECT_EQ(BrickOf({2, 2}), GridBrick({2, 2}, 4));
}

TEST_F(EditorFreeBrickTest, ACellToolDropsTheSelectionAndItsFrames) {
    ClickAt({310, 310});
    ASSERT_EQ(canvas().Selection(), (std::vector<Cell>{{5, 5}}));
    // The blue frame along the brick's top edge, away from its handles.
    const auto framed = [this] {
        const QImage shown = canvas().grab().toImage();
        return QColor(shown.pixel(315, 299)) == QColor(0, 110, 230) ||
               QColor(shown.pixel(315, 300)) == QColor(0, 110, 230);
    };
    EXPECT_TRUE(framed());
    for (const Qt::Key key : {Qt::Key_S, Qt::Key_L, Qt::Key_E, Qt::Key_F}) {
        QTest::keyClick(&canvas(), Qt::Key_W);
        ClickAt({310, 310});
        ASSERT_FALSE(canvas().Selection().empty());
        QTest::keyClick(&canvas(), key);
        EXPECT_THAT(canvas().Selection(), IsEmpty()) << QKeySequence(key).toString().toStdString();
        EXPECT_FALSE(framed());
    }
    // The brick tool keeps the brick it drew selected.
    QTest::keyClick(&canvas(), Qt::Key_W);
    ClickAt({310, 310});
    QTest::keyClick(&canvas(), Qt::Key_N);
    EXPECT_EQ(canvas().Selection(), (std::vector<Cell>{{5, 5}}));
}

// Copy, cut, paste and mirror of the selected bricks (authoring/BrickClipboard.h has the rules; these
// are the window's commands).
class EditorBrickClipboardTest : public EditorFreeBrickTest {
  protected:
    QAction* MenuItem(const QString& text) {
        for (QAction* action : window().findChildren<QAction*>()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }
    QString Message() { return window().statusBar()->currentMessage(); }
};

TEST_F(EditorBrickClipboardTest, CopyPutsTheSectionsOnTheClipboardAndAnotherWindowPastesThem) {
    QGuiApplication::clipboard()->clear();
    canvas().SetSelection({{2, 2}, {5, 5}});
    QTest::keyClick(&window(), Qt::Key_C, Qt::ControlModifier);
    const QString sections = QStringLiteral(
        "[2_2]\r\nvisible=1\r\nleft=57\r\ntop=80\r\nright=107\r\nbottom=100\r\ntyp=4\r\n\r\n"
        "[5_5]\r\nvisible=1\r\nleft=300\r\ntop=300\r\nright=360\r\nbottom=330\r\ntyp=1\r\n");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), sections);
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(QString::fromLatin1(BricksMimeType)),
              sections.toLatin1());
    EXPECT_EQ(document().undoStack()->count(), 0);
    EXPECT_EQ(Message(), QStringLiteral("2 Steine kopiert."));

    // Another window, whose cell 2_2 holds a brick lying elsewhere.
    EditorWindow other;
    other.SetAsker(std::make_unique<ScriptedAsker>());
    DocumentState state;
    BrickAt(state.level.cells, Cell{2, 2}) = TBrick{true, 3, 500, 400, 550, 420};
    other.Document()->Reset(state, {});
    // Without the pointer over the field, where they were copied: 2_2 is taken, so the first goes
    // into the nearest free cell (1_2 before 3_2), the second into the cell nearest its corner.
    other.PasteBricksAt(std::nullopt, true);
    const Level& pasted = other.Document()->level();
    EXPECT_EQ(other.Canvas()->Selection(), (std::vector<Cell>{{1, 2}, {13, 7}}));
    EXPECT_EQ(BrickAt(pasted.cells, Cell{1, 2}), GridBrick({2, 2}, 4));
    EXPECT_EQ(BrickAt(pasted.cells, Cell{13, 7}), (TBrick{true, 1, 300, 300, 360, 330}));
    EXPECT_EQ(BrickAt(pasted.cells, Cell{2, 2}), (TBrick{true, 3, 500, 400, 550, 420}));
    QUndoStack* undo = other.Document()->undoStack();
    EXPECT_EQ(undo->text(undo->index() - 1), QString::fromUtf8("2 Steine eingefügt"));

    // At a point, with Alt: the bounding box's top-left corner exactly there.
    other.PasteBricksAt(FieldPoint{200, 200}, false);
    EXPECT_EQ(other.Canvas()->Selection(), (std::vector<Cell>{{8, 5}, {19, 10}}));
    EXPECT_EQ(BrickAt(pasted.cells, Cell{8, 5}), (TBrick{true, 4, 200, 200, 250, 220}));
    EXPECT_EQ(BrickAt(pasted.cells, Cell{19, 10}), (TBrick{true, 1, 443, 420, 503, 450}));
    EXPECT_EQ(undo->count(), 2);
    undo->undo();
    undo->undo();
    EXPECT_TRUE(other.Document()->state() == state);
    EXPECT_THAT(other.Canvas()->Selection(), IsEmpty());
    undo->setClean();

    // The shortcuts are the standard ones.
    ASSERT_NE(MenuItem(QString::fromUtf8("&Einfügen")), nullptr);
    EXPECT_TRUE(
        MenuItem(QString::fromUtf8("&Einfügen"))->shortcuts().contains(QKeySequence(QKeySequence::Paste)));
    ASSERT_NE(MenuItem(QStringLiteral("&Ausschneiden")), nullptr);
    EXPECT_EQ(MenuItem(QStringLiteral("&Ausschneiden"))->shortcut(), QKeySequence(QKeySequence::Cut));
}

TEST_F(EditorBrickClipboardTest, CtrlVPastesUnderThePointerWhenItIsOverTheField) {
    canvas().SetSelection({{2, 2}, {5, 5}});
    window().CopySelection();
    document().Reset(DocumentState{}, {});
    const QPoint over = canvas().mapToGlobal(QPoint(200, 200));
    QCursor::setPos(over);
    if (QCursor::pos() != over || QApplication::widgetAt(over) != &canvas()) {
        GTEST_SKIP() << "this platform does not place the pointer";
    }
    // Alt held: exactly at the pointer.
    QTest::keyClick(&window(), Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(canvas().Selection(), (std::vector<Cell>{{8, 5}, {19, 10}}));
    EXPECT_EQ(BrickOf({8, 5}), (TBrick{true, 4, 200, 200, 250, 220}));
    // Off the field: where they were copied, the brick off the grid in the cell nearest its corner.
    QCursor::setPos(window().mapToGlobal(QPoint(-50, -50)));
    QTest::keyClick(&window(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(canvas().Selection(), (std::vector<Cell>{{2, 2}, {13, 7}}));
    EXPECT_EQ(BrickOf({13, 7}), (TBrick{true, 1, 300, 300, 360, 330}));
    EXPECT_EQ(document().undoStack()->count(), 2);
}

TEST_F(EditorBrickClipboardTest, CtrlVPastesUnderThePointerAtTheZoomShown) {
    canvas().SetSelection({{2, 2}});
    window().CopySelection();
    document().Reset(DocumentState{}, {});
    canvas().SetZoom(200);
    QApplication::processEvents();
    // Widget pixel (400, 400) at 200 % shows playfield pixel (200, 200).
    const QPoint over = canvas().mapToGlobal(QPoint(400, 400));
    QCursor::setPos(over);
    if (QCursor::pos() != over || QApplication::widgetAt(over) != &canvas()) {
        GTEST_SKIP() << "this platform does not place the pointer";
    }
    QTest::keyClick(&window(), Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(canvas().Selection(), (std::vector<Cell>{{8, 5}}));
    EXPECT_EQ(BrickOf({8, 5}), (TBrick{true, 4, 200, 200, 250, 220}));
}

TEST_F(EditorBrickClipboardTest, AnEditInTheMiddleOfADragEndsItAndTheRestOfTheDragChangesNothing) {
    const struct {
        const char* name;
        std::function<void()> edit;
        TBrick after;   // brick 5_5 once the drag is over
        int undoIndex;  // the undo stack's place then: the drag and the cut are one step each
    } cases[] = {
        {"cut", [this] { QTest::keyClick(&window(), Qt::Key_X, Qt::ControlModifier); }, TBrick{}, 3},
        {"undo", [this] { QTest::keyClick(&window(), Qt::Key_Z, Qt::ControlModifier); },
         TBrick{true, 1, 300, 300, 360, 330}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        document().Reset(FreeBricks(), {});
        // A step before the drag, so that there is something to undo.
        canvas().SetSelection({{2, 2}});
        canvas().MoveSelection({1, 0});
        // Brick 5_5 pressed and dragged 30 px right with Alt held (no snapping), the button still down.
        SendMouse(canvas(), QEvent::MouseButtonPress, {310, 310}, Qt::LeftButton, Qt::LeftButton,
                  Qt::AltModifier);
        SendMouse(canvas(), QEvent::MouseMove, {340, 310}, Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
        ASSERT_EQ(BrickOf({5, 5}), (TBrick{true, 1, 330, 300, 390, 330}));
        c.edit();
        SendMouse(canvas(), QEvent::MouseMove, {360, 320}, Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
        SendMouse(canvas(), QEvent::MouseButtonRelease, {360, 320}, Qt::LeftButton, Qt::NoButton,
                  Qt::AltModifier);
        EXPECT_EQ(BrickOf({5, 5}), c.after);
        EXPECT_EQ(document().undoStack()->index(), c.undoIndex);
        // The drag up to the edit is a step of its own.
        EXPECT_EQ(document().undoStack()->text(1), QStringLiteral("Stein verschoben"));
    }
}

TEST_F(EditorBrickClipboardTest, TextWithoutBricksOrWithoutRoomChangesNothing) {
    const QString noBricks = QString::fromUtf8(
        "Die Zwischenablage enthält keine Steine (Abschnitte wie [3_7] mit visible=1) – nichts "
        "eingefügt.");
    const struct {
        const char* name;
        std::function<QMimeData*()> data;
        QString message;
    } cases[] = {
        {"a sentence",
         [] {
             auto* data = new QMimeData;
             data->setText(QStringLiteral("Hallo [Welt]"));
             return data;
         },
         noBricks},
        {"nothing", [] { return new QMimeData; }, noBricks},
        {"a level without bricks",
         [] {
             auto* data = new QMimeData;
             data->setText(QStringLiteral("[Config]\nMultiplayer=1\n[26_1]\nvisible=1\n"));
             return data;
         },
         noBricks},
        {"bytes under the bricks' own type",
         [] {
             auto* data = new QMimeData;
             data->setData(QString::fromLatin1(BricksMimeType), QByteArray("\x00\xFF[1_", 5));
             return data;
         },
         noBricks},
        {"megabytes of text",
         [] {
             auto* data = new QMimeData;
             data->setText(QString(5 << 20, QLatin1Char('[')));
             return data;
         },
         QString::fromUtf8("Der Text in der Zwischenablage ist zu groß für Steine (höchstens 4 MiB) – nichts "
                           "eingefügt.")},
    };
    canvas().SetSelection({{5, 5}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QGuiApplication::clipboard()->setMimeData(c.data());
        window().PasteBricksAt(FieldPoint{100, 100}, true);
        EXPECT_TRUE(document().state() == FreeBricks());
        EXPECT_EQ(document().undoStack()->count(), 0);
        EXPECT_EQ(canvas().Selection(), (std::vector<Cell>{{5, 5}}));
        EXPECT_EQ(Message(), c.message);
    }

    // Two bricks, one free cell.
    canvas().SetSelection({{2, 2}, {5, 5}});
    window().CopySelection();
    DocumentState full;
    for (const Cell cell : GridCells) {
        BrickAt(full.level.cells, cell) = GridBrick(cell, 3);
    }
    BrickAt(full.level.cells, Cell{9, 9}) = TBrick{};
    document().Reset(full, {});
    window().PasteBricksAt(std::nullopt, true);
    EXPECT_TRUE(document().state() == full);
    EXPECT_EQ(document().undoStack()->count(), 0);
    EXPECT_EQ(Message(),
              QString::fromUtf8("2 Steine einzufügen, aber nur 1 von 375 Zellen frei – nichts eingefügt."));
}

TEST_F(EditorBrickClipboardTest, CutCopiesAndDeletesAsOneStep) {
    canvas().SetSelection({{2, 2}, {5, 5}});
    QTest::keyClick(&window(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_THAT(Painted(document().level()), IsEmpty());
    EXPECT_THAT(canvas().Selection(), IsEmpty());
    EXPECT_EQ(document().undoStack()->count(), 1);
    EXPECT_EQ(LastStep(), QStringLiteral("2 Steine ausgeschnitten"));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("[2_2]\r\nvisible=1\r\n")));

    // Pasted back where they were cut: 2_2 is its own nearest cell, the brick off the grid takes the
    // cell nearest its corner.
    window().PasteBricksAt(std::nullopt, true);
    EXPECT_EQ(canvas().Selection(), (std::vector<Cell>{{2, 2}, {13, 7}}));
    EXPECT_EQ(BrickOf({13, 7}), (TBrick{true, 1, 300, 300, 360, 330}));
    document().undoStack()->undo();
    EXPECT_THAT(Painted(document().level()), IsEmpty());
    document().undoStack()->undo();
    EXPECT_TRUE(document().state() == FreeBricks());

    // Nothing selected: nothing cut, and the clipboard keeps what it held.
    canvas().SetSelection({});
    QTest::keyClick(&window(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(Message(), QString::fromUtf8("Keine Steine ausgewählt – nichts ausgeschnitten."));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("[2_2]")));
    EXPECT_TRUE(document().state() == FreeBricks());
}

TEST_F(EditorBrickClipboardTest, MirrorsBothWaysAboutTheSelectionAndTheField) {
    // 2_2 is the grid brick (57, 80)-(107, 100); 5_5 lies at (300, 300)-(360, 330).
    const struct {
        const char* item;
        TBrick a;
        TBrick c;
        const char* step;
    } cases[] = {
        {"Spiegeln: links–rechts (Auswahl)",
         {true, 4, 310, 80, 360, 100},
         {true, 1, 57, 300, 117, 330},
         "2 Steine gespiegelt (links–rechts)"},
        {"Spiegeln: links–rechts (Spielfeld)",
         GridBrick({2, 14}, 4),
         {true, 1, 404, 300, 464, 330},
         "2 Steine gespiegelt (links–rechts)"},
        {"Spiegeln: oben–unten (Auswahl)",
         {true, 4, 57, 310, 107, 330},
         {true, 1, 300, 80, 360, 110},
         "2 Steine gespiegelt (oben–unten)"},
        {"Spiegeln: oben–unten (Spielfeld)",
         GridBrick({24, 2}, 4),
         {true, 1, 300, 290, 360, 320},
         "2 Steine gespiegelt (oben–unten)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        QAction* item = MenuItem(QString::fromUtf8(c.item));
        ASSERT_NE(item, nullptr);
        canvas().SetSelection({{2, 2}, {5, 5}});
        item->trigger();
        EXPECT_EQ(BrickOf({2, 2}), c.a);
        EXPECT_EQ(BrickOf({5, 5}), c.c);
        EXPECT_EQ(canvas().Selection(), (std::vector<Cell>{{2, 2}, {5, 5}}));
        EXPECT_EQ(LastStep(), QString::fromUtf8(c.step));
        EXPECT_EQ(document().undoStack()->count(), 1);
        document().undoStack()->undo();
        EXPECT_TRUE(document().state() == FreeBricks());
        document().Reset(FreeBricks(), {});
    }
    canvas().SetSelection({});
    MenuItem(QString::fromUtf8(cases[0].item))->trigger();
    EXPECT_EQ(Message(), QString::fromUtf8("Keine Steine ausgewählt – nichts gespiegelt."));
    EXPECT_EQ(document().undoStack()->count(), 0);
}

}  // namespace
}  // namespace tessaroll
