// What the level editor costs on the main thread, on the largest shipped level. Goals on the
// development machine: start to the first painted frame at most 150 ms, repainting the field after
// a stroke step at most 4 ms, repainting the field for a mouse sample of a drag of all 375 bricks
// at most 4 ms, one run of the level check at most 2 ms, and while the test game plays
// on its worker thread no main-thread stall of 20 ms or more. One whole test game is timed as well.
// "Levelübersicht" on the shipped levels (19 files) should be on the screen, every thumbnail painted,
// within 150 ms; the autopilot's games run on worker threads and are not part of it.
// Opening a hostile level file (a million section headers, two million lines without '=' or two
// million comment lines) should take about as long as the game's read of the same file.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>

#include "authoring/LevelCheck.h"
#include "authoring/PlayLevel.h"
#include "editor/EditorWindow.h"
#include "editor/FolderView.h"
#include "editor/LevelCanvas.h"
#include "editor/LevelDocument.h"
#include "levels/LevelFile.h"
#include "playfield/GridMapping.h"

namespace {

using namespace tessaroll;

const QString LargestLevel = QStringLiteral(TESSAROLL_SOURCE_LEVELS "/12-finale.tsl");

// Shows the window and lets it settle: exposed, laid out and painted once.
void ShowSettled(EditorWindow& window) {
    window.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// A mouse event at the centre of a cell of the field.
void SendMouse(LevelCanvas& canvas, QEvent::Type type, Cell cell, Qt::MouseButtons buttons) {
    // The cell's centre where the field shows it, whatever the zoom.
    const double scale = canvas.Zoom() / 100.0;
    const QPointF at(QPoint(GridLeft + CellWidth * (cell.column - 1) + CellWidth / 2,
                            GridTop + CellHeight * (cell.row - 1) + CellHeight / 2) *
                     scale);
    QMouseEvent event(type, at, canvas.mapToGlobal(at),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &event);
}

// Drags along the bottom row, back and forth, changing the type so that every step changes a cell,
// and repaints the field at once after each step. The document is marked saved afterwards, so that
// closing the window asks nothing.
void DragAlongTheBottomRow(benchmark::State& state, EditorWindow& window) {
    LevelCanvas& canvas = *window.Canvas();
    SendMouse(canvas, QEvent::MouseButtonPress, {25, 1}, Qt::LeftButton);
    int step = 1;
    for (auto _ : state) {
        const int column = 1 + step % BrickColumns;
        canvas.SetBrush((step / BrickColumns) % 12);
        SendMouse(canvas, QEvent::MouseMove, {25, column}, Qt::LeftButton);
        canvas.repaint();
        ++step;
    }
    SendMouse(canvas, QEvent::MouseButtonRelease, {25, 1}, Qt::NoButton);
    window.Document()->undoStack()->setClean();
}

// From nothing to the window on the screen with the level painted: the window built, the file
// read, the first paint of everything.
void StartToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        EditorWindow window;
        window.OpenFile(LargestLevel);
        window.show();
        benchmark::DoNotOptimize(window.grab());
        state.PauseTiming();
        window.Document()->undoStack()->setClean();
        window.close();
        state.ResumeTiming();
    }
}
BENCHMARK(StartToFirstFrame)->Unit(benchmark::kMillisecond);

// One step of a drag: a new cell painted, the field picture painted again from the level and the
// field widget repainted at once.
void StrokeRepaint(benchmark::State& state) {
    EditorWindow window;
    window.OpenFile(LargestLevel);
    ShowSettled(window);
    window.Canvas()->repaint();
    DragAlongTheBottomRow(state, window);
}
BENCHMARK(StrokeRepaint)->Unit(benchmark::kMillisecond);

// The same with the field zoomed to 200 %: the field widget is four times the pixels.
void StrokeRepaintZoomed(benchmark::State& state) {
    EditorWindow window;
    window.OpenFile(LargestLevel);
    window.SetZoom(200);
    ShowSettled(window);
    window.Canvas()->repaint();
    DragAlongTheBottomRow(state, window);
}
BENCHMARK(StrokeRepaintZoomed)->Unit(benchmark::kMillisecond);

// The same when a brick off the grid lies over the cells painted: the whole field is painted
// afresh from the level at every step.
void StrokeRepaintWholeField(benchmark::State& state) {
    EditorWindow window;
    window.OpenFile(LargestLevel);
    Level level = window.Document()->level();
    // Row 1's first brick stretched over the bottom row.
    level.cells[0][0] = TBrick{true, 4, 0, 535, 765, 560};
    window.Document()->Replace({level, window.Document()->description()}, QStringLiteral("Stein"));
    ShowSettled(window);
    DragAlongTheBottomRow(state, window);
}
BENCHMARK(StrokeRepaintWholeField)->Unit(benchmark::kMillisecond);

// One mouse sample of a drag of a selection of all 375 bricks with the selection tool: the bricks
// moved, the field picture painted again from the level and the field widget repainted at once.
// The full grid has 8 px of room to the right and 7 to the left; the samples go to and fro within
// them so that each moves the bricks. Argument 0: Alt held (no snapping); 1: snapping to the grid's
// lines, which here are the only ones (every brick moves), as a plain drag does.
void DragSelectionRepaint(benchmark::State& state) {
    const bool snap = state.range(0) != 0;
    state.SetLabel(snap ? "snapping" : "Alt");
    EditorWindow window;
    DocumentState full;
    for (const Cell cell : GridCells) {
        BrickAt(full.level.cells, cell) = GridBrick(cell, static_cast<std::int32_t>(CellIndex(cell) % 12));
    }
    window.Document()->Reset(full, {});
    ShowSettled(window);
    LevelCanvas& canvas = *window.Canvas();
    canvas.SetTool(CanvasTool::Select);
    canvas.SelectAll();
    const Qt::KeyboardModifiers modifiers = snap ? Qt::NoModifier : Qt::AltModifier;
    const QPointF grab(GridLeft + CellWidth * 7 + 20, GridTop + CellHeight * 12 + 10);
    const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, canvas.mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, modifiers);
        QApplication::sendEvent(&canvas, &event);
    };
    send(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    // Alt: -7, -6, ..., 8, 7, ..., -6 px, never the same offset twice in a row. Snapping: five
    // times as far, so that the samples snap back onto the lines or stop at the field's edges; what
    // counts there is the search for the nearest line.
    int step = 0;
    for (auto _ : state) {
        const int cycle = step % 30;
        const int dx = cycle < 15 ? -7 + cycle : 8 - (cycle - 15);
        send(QEvent::MouseMove, grab + QPointF(snap ? 5 * dx : dx, 0), Qt::LeftButton);
        canvas.repaint();
        ++step;
    }
    send(QEvent::MouseButtonRelease, grab, Qt::NoButton);
    if (window.Document()->undoStack()->count() != 1) {
        state.SkipWithError("the drag was not one undo step");
    }
    window.Document()->undoStack()->setClean();
}
BENCHMARK(DragSelectionRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void LintRun(benchmark::State& state) {
    const LevelOpenResult opened = OpenLevelFile(LargestLevel);
    for (auto _ : state) {
        benchmark::DoNotOptimize(CheckLevel(opened.state.level));
    }
}
BENCHMARK(LintRun)->Unit(benchmark::kMillisecond);

// One whole test game of the autopilot, as "Probe spielen" plays it on its worker thread.
void AutopilotRun(benchmark::State& state) {
    const LevelOpenResult opened = OpenLevelFile(LargestLevel);
    std::int64_t frames = 0;
    for (auto _ : state) {
        const PlayOutcome outcome = PlayLevel(
            opened.state.level, opened.state.level.multiplayer ? OpponentComputer : OpponentNone, {});
        frames = outcome.frames;
    }
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(AutopilotRun)->Unit(benchmark::kMillisecond)->Iterations(2);

// The longest time the main thread's event loop stood still while a test game ran beside it, found
// by a 1 ms timer that notes the gap since its last call. The field is repainted on every call, as
// it would be while the user draws.
void MainThreadStallDuringTestGame(benchmark::State& state) {
    EditorWindow window;
    window.OpenFile(LargestLevel);
    ShowSettled(window);
    double longest = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        qint64 last = -1;
        qint64 worst = 0;
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (last >= 0) {
                worst = std::max(worst, now - last);
            }
            last = now;
            window.Canvas()->update();
        });
        window.StartTrial();
        clock.start();
        ticker.start();
        while (window.Trial()->IsRunning()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        ticker.stop();
        longest = std::max(longest, static_cast<double>(worst) / 1e6);
    }
    state.counters["longest_stall_ms"] = longest;
    window.Document()->undoStack()->setClean();
}
BENCHMARK(MainThreadStallDuringTestGame)->Unit(benchmark::kMillisecond)->Iterations(2);

// "Levelübersicht" on the shipped levels: every file read, its field painted and scaled down, the
// games started on their threads, and the window painted with all 19 thumbnails in it (the window
// made large enough for all of them). The games are stopped outside the timing.
void FolderOverview(benchmark::State& state) {
    int shown = 0;
    for (auto _ : state) {
        auto* view = new FolderView(nullptr);
        view->resize(1200, 1000);
        view->ShowFolder(QStringLiteral(TESSAROLL_SOURCE_LEVELS));
        view->show();
        benchmark::DoNotOptimize(view->grab());
        state.PauseTiming();
        shown = view->List()->count();
        view->Levels()->Stop();
        delete view;
        state.ResumeTiming();
    }
    state.counters["levels"] = shown;
}
BENCHMARK(FolderOverview)->Unit(benchmark::kMillisecond);

// The part of it on the window's thread before anything is drawn: the 19 files read, painted and
// scaled down.
void FolderOverviewReadAndPaint(benchmark::State& state) {
    FolderLevels levels(nullptr, 1);
    for (auto _ : state) {
        levels.Load(QStringLiteral(TESSAROLL_SOURCE_LEVELS));
        state.PauseTiming();
        levels.Stop();
        state.ResumeTiming();
    }
}
BENCHMARK(FolderOverviewReadAndPaint)->Unit(benchmark::kMillisecond);

// How soon the autopilot's results come in for the shipped levels, on the default number of
// worker threads: the first one, and all of them.
void FolderOverviewResults(benchmark::State& state) {
    double first = 0;
    double all = 0;
    for (auto _ : state) {
        FolderLevels levels;
        QElapsedTimer clock;
        clock.start();
        qint64 firstNs = -1;
        QObject::connect(&levels, &FolderLevels::ResultArrived, [&] {
            if (firstNs < 0) {
                firstNs = clock.nsecsElapsed();
            }
        });
        levels.Load(QStringLiteral(TESSAROLL_SOURCE_LEVELS));
        while (levels.Pending() > 0) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        first = static_cast<double>(firstNs) / 1e6;
        all = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        state.counters["workers"] = static_cast<double>(levels.ThreadCount());
    }
    state.counters["first_result_ms"] = first;
    state.counters["all_results_ms"] = all;
}
BENCHMARK(FolderOverviewResults)->Unit(benchmark::kMillisecond)->Iterations(2);

// One thumbnail scaled down from the painted field, smoothly (argument 1, as the overview does) or
// by nearest-pixel sampling (0): what the averaging costs.
void ThumbnailScaling(benchmark::State& state) {
    const QImage field = PaintField(OpenLevelFile(LargestLevel).state.level);
    const Qt::TransformationMode mode =
        state.range(0) == 1 ? Qt::SmoothTransformation : Qt::FastTransformation;
    for (auto _ : state) {
        benchmark::DoNotOptimize(field.scaled(ThumbnailWidth, ThumbnailHeight, Qt::IgnoreAspectRatio, mode));
    }
}
BENCHMARK(ThumbnailScaling)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Level files that are nearly all of what saving would drop, each just under the size limit: a
// million section headers (each with the '_' of a cell's name), two million lines without '=', two million
// comment lines below the top.
struct HostileFile {
    const char* name;
    const char* line;
};
constexpr HostileFile HostileFiles[] = {
    {"headers", "[_]\n"},
    {"keyless", "a\n"},
    {"comments", ";\n"},
};

// The hostile file of that index, written once into a folder of the benchmark's own.
std::string HostilePath(std::size_t index) {
    static const QTemporaryDir folder;
    const HostileFile& file = HostileFiles[index];
    std::string path =
        QFile::encodeName(folder.filePath(QString::fromUtf8(file.name) + ".tsl")).toStdString();
    if (!QFile::exists(QString::fromStdString(path))) {
        std::string bytes = "[Config]\nMultiplayer=0\n";
        const std::string line = file.line;
        while (bytes.size() + line.size() <= MaxLevelFileBytes) {
            bytes += line;
        }
        std::ofstream(path, std::ios::binary) << bytes;
    }
    return path;
}

// The game's read of a hostile file: the yardstick for the editor's open below.
void GameReadHostile(benchmark::State& state) {
    const std::size_t index = static_cast<std::size_t>(state.range(0));
    const std::string path = HostilePath(index);
    state.SetLabel(HostileFiles[index].name);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadLevelFile(path));
    }
}
BENCHMARK(GameReadHostile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// The editor's open of the same file: the level, its description and what saving would drop.
void EditorOpenHostile(benchmark::State& state) {
    const std::size_t index = static_cast<std::size_t>(state.range(0));
    const std::string path = HostilePath(index);
    state.SetLabel(HostileFiles[index].name);
    qsizetype dropped = 0;
    for (auto _ : state) {
        const LevelOpenResult opened = OpenLevelFile(path);
        dropped = opened.dropped.total;
    }
    state.counters["dropped"] = static_cast<double>(dropped);
}
BENCHMARK(EditorOpenHostile)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    // The recent-files list goes to a folder of the benchmark's own, not the user's settings.
    const QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    QApplication::setOrganizationName(QStringLiteral("Tessaroll"));
    QApplication::setApplicationName(QStringLiteral("tessaroll3000-editor-bench"));
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
