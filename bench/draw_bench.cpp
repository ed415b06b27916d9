// Cost of painting a level onto the playfield picture, brick pictures loaded afresh for every cell
// as the game does. Goal on the development machine: any level, whatever its edges, well under
// 100 ms; an ordinary level of 375 bricks in a few milliseconds.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <climits>
#include <cstdint>

#include "Unit1.h"

namespace {

using namespace tessaroll;

void FillGrid(TForm1& form, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
              bool ordinary) {
    for (int row = 0; row < BrickRows; ++row) {
        for (int column = 0; column < BrickColumns; ++column) {
            TBrick& cell = form.game().grid[row][column];
            cell.visible = true;
            cell.typ = (row * BrickColumns + column) % 12;
            if (ordinary) {
                cell.left = column * 51;
                cell.top = 20 + row * 14;
                cell.right = cell.left + 50;
                cell.bottom = cell.top + 12;
            } else {
                cell.left = left;
                cell.top = top;
                cell.right = right;
                cell.bottom = bottom;
            }
        }
    }
}

// 375 bricks of 50 x 12 side by side.
void PaintOrdinaryLevel(benchmark::State& state) {
    TForm1 form;
    FillGrid(form, 0, 0, 0, 0, true);
    for (auto _ : state) {
        form.PaintLevel();
        benchmark::DoNotOptimize(form.level->Picture().constBits());
    }
}
BENCHMARK(PaintOrdinaryLevel)->Unit(benchmark::kMillisecond);

// The worst a level file can ask for: 375 bricks, each stretched over the whole number range, so
// every brick covers every pixel of the playfield.
void PaintLevelAtNumberRangeEdges(benchmark::State& state) {
    TForm1 form;
    FillGrid(form, INT_MIN, INT_MIN, INT_MAX, INT_MAX, false);
    for (auto _ : state) {
        form.PaintLevel();
        benchmark::DoNotOptimize(form.level->Picture().constBits());
    }
}
BENCHMARK(PaintLevelAtNumberRangeEdges)->Unit(benchmark::kMillisecond);

// 375 bricks mirrored both ways and far larger than the playfield.
void PaintMirroredHugeLevel(benchmark::State& state) {
    TForm1 form;
    FillGrid(form, INT_MAX, INT_MAX, -100000, -100000, false);
    for (auto _ : state) {
        form.PaintLevel();
        benchmark::DoNotOptimize(form.level->Picture().constBits());
    }
}
BENCHMARK(PaintMirroredHugeLevel)->Unit(benchmark::kMillisecond);

// Bricks that no later brick covers: each one a pixel smaller than the one before, all far larger
// than the playfield, so every brick has to be painted over most of the picture.
void PaintNestedHugeLevel(benchmark::State& state) {
    TForm1 form;
    FillGrid(form, 0, 0, 0, 0, true);
    int index = 0;
    for (auto& row : form.game().grid) {
        for (TBrick& cell : row) {
            cell.left = INT_MIN;
            cell.top = INT_MIN;
            cell.right = PlayfieldWidth - index;
            cell.bottom = INT_MAX;
            ++index;
        }
    }
    for (auto _ : state) {
        form.PaintLevel();
        benchmark::DoNotOptimize(form.level->Picture().constBits());
    }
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
