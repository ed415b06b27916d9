// Speed of the frame step and of reading a level. Goals on the development machine: a frame step
// under 1 microsecond, a full level read under 1 millisecond.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/Cell.h"
#include "core/Game.h"
#include "core/LevelStart.h"
#include "levels/IniFile.h"
#include "levels/LevelFile.h"
#include "levels/LevelWriter.h"

namespace {

using namespace tessaroll;

// The cheapest window there is: nothing held, nothing shown.
class QuietPlatform final : public Platform {
  public:
    bool KeyHeld(Key) override { return false; }
    std::int32_t OuterWidth() override { return UsualOuterWidth; }
    std::int32_t OuterHeight() override { return UsualOuterHeight; }
    void FillPlayfieldRect(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    // The pointer is handed to DoNotOptimize so that the compiler can't discard the work of
    // producing the name, though nothing is played.
    void PlaySound(std::string_view name) override { benchmark::DoNotOptimize(name.data()); }
    void ShowMessage(std::string_view) override {}
    void EnableMenuItem(MenuItem, bool) override {}
    void EnableFrameTimer(bool) override {}
    void SetLabel(StatusLabel, std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
};

// 375 bricks of 50 x 12 in the upper part of the playfield, all types mixed.
Game FullLevelGame() {
    Game game;
    // Start values come first: the loops below then overwrite every grid cell, whatever was set
    // there.
    ApplyStartValues(game);
    for (int row = 0; row < BrickRows; ++row) {
        for (int column = 0; column < BrickColumns; ++column) {
            // Bricks are 50 wide at a pitch of 51, which leaves a 1 px gap; row 10, column 5 gets
            // left 255, top 160, right 305, bottom 172.
            const std::int32_t left = column * 51;
            const std::int32_t top = 20 + row * 14;
            game.grid[row][column] = TBrick{true, (row + column) % 12, left, top, left + 50, top + 12};
        }
    }
    return game;
}

void FrameTickInFlight(benchmark::State& state) {
    Game game = FullLevelGame();
    QuietPlatform platform;
    for (auto _ : state) {
        // Put back before every step, so that each pass times the same situation instead of a ball
        // that travels on from where the last step left it.
        game.ball = {300, 450, 20, 20};  // below the bricks, clear of the paddle
        FrameTick(game, platform);
        benchmark::DoNotOptimize(game.ball);
    }
}
BENCHMARK(FrameTickInFlight);

void FrameTickWithHits(benchmark::State& state) {
    Game game = FullLevelGame();
    QuietPlatform platform;
    // References into the grid, so the types set here and the visibility set in the loop reach
    // FrameTick through game. The two bricks span x 255-305 and 306-356; a 20 px wide ball placed
    // at 305 - 8 = 297 reaches to 317 and overlaps both.
    TBrick& destructible = game.grid[10][5];
    TBrick& indestructible = game.grid[10][6];
    destructible.typ = 1;
    indestructible.typ = IndestructibleBrick;
    for (auto _ : state) {
        // The ball straddles two bricks of one row: one is removed, the other stays.
        game.ball = {destructible.right - 8, destructible.top + 2, 20, 20};
        // The hit takes this brick away, so without showing it again only the first pass would
        // have a brick to remove.
        destructible.visible = true;
        FrameTick(game, platform);
        benchmark::DoNotOptimize(game.Score);
    }
}
BENCHMARK(FrameTickWithHits);

std::string FullLevelText() {
    Level level;
    // Cell counts rows and columns from 1, hence the - 1 in the positions, which match those of
    // FullLevelGame. The types don't: the first brick gets (1 + 1) % 12 = 2 here and 0 there.
    for (int row = 1; row <= BrickRows; ++row) {
        for (int column = 1; column <= BrickColumns; ++column) {
            const int left = (column - 1) * 51;
            const int top = 20 + (row - 1) * 14;
            BrickAt(level.cells, Cell{row, column}) = TBrick{.visible = true,
                                                             .typ = (row + column) % 12,
                                                             .left = left,
                                                             .top = top,
                                                             .right = left + 50,
                                                             .bottom = top + 12};
        }
    }
    return LevelFileBytes(level);
}

void ReadFullLevelFromText(benchmark::State& state) {
    // Built once ahead of the loop, so that only parsing and ReadLevel are timed, with no disk
    // access.
    const std::string text = FullLevelText();
    for (auto _ : state) {
        Level level = ReadLevel(IniFile::Parse(text));
        benchmark::DoNotOptimize(level);
    }
    // Total bytes over all passes, from which the library reports a rate per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ReadFullLevelFromText)->Unit(benchmark::kMicrosecond);

void ReadFullLevelFile(benchmark::State& state) {
    const auto path = std::filesystem::temp_directory_path() / "tessaroll-bench-full.tsl";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the first read.
    std::ofstream(path, std::ios::binary) << FullLevelText();
    for (auto _ : state) {
        LevelReadResult result = ReadLevelFile(path.string());
        benchmark::DoNotOptimize(result);
    }
    std::filesystem::remove(path);
}
BENCHMARK(ReadFullLevelFile)->Unit(benchmark::kMicrosecond);

}  // namespace

// Defines main, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
