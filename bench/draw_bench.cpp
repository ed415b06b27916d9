// Cost of painting a level onto the playfield picture, brick pictures loaded afresh for every cell
// as the game does. Goal on the development machine: any level, whatever its edges, well under
// 100 ms; an ordinary level of 375 bricks in a few milliseconds.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <climits>
#include <cstdint>
#include <functional>

#include "app/Unit1.h"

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
