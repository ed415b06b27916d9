#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "Game.h"
#include "IniFile.h"
#include "Level.h"

namespace tessaroll {

enum class LevelReadError {
    None,
    NotFound,    // no such file
    Unreadable,  // a directory, a device, no permission, a read error
    TooLarge,    // more than MaxLevelFileBytes
};

// The largest level file read. A level of 375 bricks is some 30 KB, in UTF-16 twice that; anything
// far larger is not a level, and refusing it by its size costs no time and no memory.
inline constexpr std::size_t MaxLevelFileBytes = std::size_t{4} << 20;

struct LevelReadResult {
    Level level;
    LevelReadError error = LevelReadError::None;
    std::string detail;  // the system's reason when the file could not be read
};

// The message the game and the editor show when a level file could not be read (empty for None),
// in German, UTF-8; SHOWN_NAME is the file's name as the user should see it.
std::string LevelReadMessage(LevelReadError error, std::string_view shownName);

// The section name of a cell: row and column (both counted from 1) joined by '_'.
std::string CellSectionName(int row, int column);

// Reads the multiplayer flag ("Multiplayer" in "Config", default false) and the grid: for each cell in
// grid order "visible" first (default false), and only for visible cells "left", "right", "top",
// "bottom" (default 0 each) and "typ" (default 1).
Level ReadLevel(const IniFile& ini);

// Reads a level from a level file's bytes (TooLarge above MaxLevelFileBytes). Memory stays within
// the bytes and their text (twice their size at most, when they are UTF-16) plus a fixed amount,
// whatever the file holds, and the time grows with the size and nothing else.
LevelReadResult ReadLevelBytes(std::string bytes);

// Reads a level file. A file that does not exist or cannot be read is an error, never an empty level;
// a file larger than MaxLevelFileBytes is refused by its size before anything is read.
LevelReadResult ReadLevelFile(const std::string& path);

}  // namespace tessaroll
