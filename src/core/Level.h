#pragma once

#include "core/Game.h"

namespace tessaroll {

// A level as its file describes it: the multiplayer flag and one cell per grid position. Only visible
// cells carry a rectangle and a type; invisible cells are all default.
struct Level {
    bool multiplayer = false;
    BrickGrid cells{};

    friend bool operator==(const Level&, const Level&) = default;
};

// Puts a level into the game's grid as loading does: every cell's visibility, and the other fields
// only for visible cells (invisible cells keep what the grid held, normally the cleared state).
void PutLevelIntoGrid(const Level& level, BrickGrid& grid);

}  // namespace tessaroll
