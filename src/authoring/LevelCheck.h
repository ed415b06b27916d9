#pragma once

#include <string>
#include <vector>

#include "LevelFile.h"

namespace tessaroll {

// Warnings for level authors, one line each, naming the cell as row_column: bricks without a picture,
// bricks that draw nothing or mirrored, bricks outside the playfield, overlapping bricks, destructible
// bricks the ball can never reach (the level could never be won), and levels with nothing to clear.
std::vector<std::string> CheckLevel(const Level& level);

}  // namespace tessaroll
