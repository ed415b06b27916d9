#pragma once

#include <array>
#include <string>

#include "Game.h"
#include "IniFile.h"

namespace tessaroll {

// A level as read from its file: the multiplayer flag and one cell per grid position. Only visible
// cells carry the rectangle and type read from the file; invisible cells are all default.
struct Level {
    bool multiplayer = false;
    BrickGrid cells{};
};

enum class LevelReadError {
    None,
    NotFound,    // no such file
    Unreadable,  // a directory, a device, no permission, a read error
};

struct LevelReadResult {
    Level level;
    LevelReadError error = LevelReadError::None;
    std::string detail;  // the system's reason when the file could not be read
};

// The section name of a cell: row and column (both counted from 1) joined by '_'.
std::string CellSectionName(int row, int column);

// Reads the multiplayer flag ("Multiplayer" in "Config", default false) and the grid: for each cell in
// grid order "visible" first (default false), and only for visible cells "left", "right", "top",
// "bottom" (default 0 each) and "typ" (default 1).
Level ReadLevel(const IniFile& ini);

// Reads a level file. A file that does not exist or cannot be read is an error, never an empty level.
LevelReadResult ReadLevelFile(const std::string& path);

// Puts a level into the game's grid as loading does: every cell's visibility, and the other fields
// only for visible cells (invisible cells keep what the grid held, normally the cleared state).
void PutLevelIntoGrid(const Level& level, BrickGrid& grid);

}  // namespace tessaroll
