#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Cell.h"
#include "levels/LevelFile.h"

namespace tessaroll {

// What a level-check warning is about. The cells and numbers each kind carries are listed with it.
enum class CheckKind {
    NoPicture,           // cells[0]; typ, the brick's type; firstTyp and lastTyp, the types with pictures
    DrawsNothing,        // cells[0]: no width or no height
    Mirrored,            // cells[0]: right < left or bottom < top
    OutsidePlayfield,    // cells[0]; fieldWidth and fieldHeight, the playfield it reaches out of
    NeverHit,            // cells[0]: a destructible brick the ball can never reach
    Overlap,             // cells[0] overlaps cells[1] (the later one in grid order)
    EmptyLevel,          // no cells: won on the first frame
    OnlyIndestructible,  // no cells; typ, the indestructible type: won on the first frame
};

// One warning for a level author, as values: each program words it in its own language.
struct LevelWarning {
    CheckKind kind;
    std::vector<Cell> cells;
    std::int32_t typ = 0;
    std::int32_t firstTyp = 0;
    std::int32_t lastTyp = 0;
    std::int32_t fieldWidth = 0;
    std::int32_t fieldHeight = 0;

    friend bool operator==(const LevelWarning&, const LevelWarning&) = default;
};

// Warnings for level authors, in grid order of the cell they are first about: bricks without a
// picture, bricks that draw nothing or mirrored, bricks outside the playfield, destructible bricks
// the ball can never reach (the level could never be won), overlapping bricks, and levels with
// nothing to clear.
std::vector<LevelWarning> CheckLevel(const Level& level);

// The warning as tessaroll-sim check prints it, in English, naming the cells as row_column:
// "2_1: overlaps brick 2_2". Scripts read these lines; they stay as they are.
std::string WarningLine(const LevelWarning& warning);

}  // namespace tessaroll
