// Cost of painting a level onto the playfield picture, brick pictures loaded afresh for every cell
// as the game does. Goal on the development machine: any level, whatever its edges, well under
// 100 ms; an ordinary level of 375 bricks in a few milliseconds. And the cost of one frame of the
// game window as it plays: the frame step, the sprites moved, what changed composed and handed to
// the window's backing store.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

#include <climits>
#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#include "app/Unit1.h"
#include "window_support.h"

namespace {

using namespace tessaroll;

struct Edges {
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

// Paints a level of 375 visible bricks of all types again and again; EDGESOF gives the rectangle of
// the brick with the running number INDEX (0-374, in grid order).
void PaintLevel(benchmark::State& state, const std::function<Edges(int index)>& edgesOf) {
    TForm1 form;
    int index = 0;
    for (auto& row : form.game().grid) {
        for (TBrick& cell : row) {
            const Edges edges = edgesOf(index);
            cell = TBrick{true, index % 12, edges.left, edges.top, edges.right, edges.bottom};
            ++index;
        }
    }
    for (auto _ : state) {
        form.PaintLevel();
        benchmark::DoNotOptimize(form.level->Picture().constBits());
    }
}

// 375 bricks of 50 x 12 side by side.
void PaintOrdinaryLevel(benchmark::State& state) {
    PaintLevel(state, [](int index) {
        const std::int32_t left = index % BrickColumns * 51;
        const std::int32_t top = 20 + index / BrickColumns * 14;
        return Edges{left, top, left + 50, top + 12};
    });
}
BENCHMARK(PaintOrdinaryLevel)->Unit(benchmark::kMillisecond);

// The worst a level file seems to ask for: 375 bricks, each stretched over the whole number range,
// so every brick covers every pixel of the playfield.
void PaintLevelAtNumberRangeEdges(benchmark::State& state) {
    PaintLevel(state, [](int) { return Edges{INT_MIN, INT_MIN, INT_MAX, INT_MAX}; });
}
BENCHMARK(PaintLevelAtNumberRangeEdges)->Unit(benchmark::kMillisecond);

// 375 bricks mirrored both ways and far larger than the playfield.
void PaintMirroredHugeLevel(benchmark::State& state) {
    PaintLevel(state, [](int) { return Edges{INT_MAX, INT_MAX, -100000, -100000}; });
}
BENCHMARK(PaintMirroredHugeLevel)->Unit(benchmark::kMillisecond);

// Bricks that no later brick covers: each one a pixel narrower than the one before, all far larger
// than the playfield, so every brick has to be painted over most of the picture.
void PaintNestedHugeLevel(benchmark::State& state) {
    PaintLevel(state, [](int index) { return Edges{INT_MIN, INT_MIN, PlayfieldWidth - index, INT_MAX}; });
}
BENCHMARK(PaintNestedHugeLevel)->Unit(benchmark::kMillisecond);

// One frame of the shown game window playing a level of the game: the frame timer is held, and the
// benchmark runs the frame itself, with paddle 1 kept under the ball so that no ball is lost. A
// round won is started again outside the timing.
// LEVELNAME is a shipped level, or "" for one whose only brick lies out of the ball's reach: the
// ball then only meets the walls and the paddle, and no label changes.
void WindowFrame(benchmark::State& state, const char* levelName) {
    BoxCloser boxes(false);
    qApp->installEventFilter(&boxes);
    QTemporaryDir folder;
    std::string level = std::string(TESSAROLL_SOURCE_LEVELS) + "/" + levelName;
    if (*levelName == '\0') {
        level = folder.filePath(QStringLiteral("unerreichbar.tsl")).toStdString();
        std::ofstream(level, std::ios::binary)
            << "[Config]\r\nMultiplayer=0\r\n[1_1]\r\nvisible=1\r\nleft=-500\r\ntop=-500\r\n"
               "right=-450\r\nbottom=-480\r\ntyp=1\r\n";
    }
    TForm1 form;
    form.DXTimer1.SetHoldCondition([] { return true; });
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        state.SkipWithError("the window was not shown");
        return;
    }
    const auto start = [&form, &level] {
        form.OpenLevelFile(level);
        form.Spielstarten1Click();
    };
    start();
    for (auto _ : state) {
        Game& game = form.game();
        game.schlaeger.Left = game.ball.Left + game.ball.Width / 2 - game.schlaeger.Width / 2;
        form.DXTimer1Timer();
        if (form.Spielstarten1->isEnabled()) {
            state.PauseTiming();
            start();
            state.ResumeTiming();
        }
    }
    qApp->removeEventFilter(&boxes);
}
BENCHMARK_CAPTURE(WindowFrame, wallsOnly, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WindowFrame, beispiel, "beispiel.tsl")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WindowFrame, festung, "festung.tsl")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
