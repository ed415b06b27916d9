#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/Game.h"
#include "core/Level.h"
#include "levels/IniFile.h"

namespace tessaroll {

// Why a level file was not read. Each has its own message: the player learns what to do about it.
enum class LevelReadError {
    None,
    NotFound,        // no such file, or a folder on its path is missing
    PathNotAFolder,  // a part of the path before the file's name is a file, not a folder
    NameTooLong,     // the path or one of its names is longer than the system allows
    NoPermission,    // no right to read the file or to look into a folder on its path
    Folder,          // a folder, not a file
    NotRegular,      // a pipe, a device, a socket: nothing a level is ever saved as
    DeviceName,      // on Windows, a name kept for a device ("nul.tsl", "CON"): see IsWindowsDeviceName
    Unreadable,      // any other failure of the system (a loop of links, a read error): see detail
    TooLarge,        // more than MaxLevelFileBytes
    NotALevel,       // read, but without any section a level is made of (see ReadLevelBytes)
};

// The largest level file read. A level of 375 bricks is some 30 KB, in UTF-16 twice that; anything
// far larger is not a level, and refusing it by its size costs no time and no memory.
inline constexpr std::size_t MaxLevelFileBytes = std::size_t{4} << 20;

struct LevelReadResult {
    Level level;
    LevelReadError error = LevelReadError::None;
    std::string detail;  // why not, in English: the system's reason where the system refused it
};

// The message the game and the editor show when a level file could not be read (empty for None),
// in German, UTF-8; SHOWN_NAME is the file's name as the user should see it. Only Unreadable quotes
// the system's reason (DETAIL): the others say in German what it means.
std::string LevelReadMessage(LevelReadError error, std::string_view shownName, std::string_view detail = {});

// The section name of a cell: row and column (both counted from 1) joined by '_'.
std::string CellSectionName(int row, int column);

// Reads the multiplayer flag ("Multiplayer" in "Config", default false) and the grid: for each cell in
// grid order "visible" first (default false), and only for visible cells "left", "right", "top",
// "bottom" (default 0 each) and "typ" (default 1).
Level ReadLevel(const IniFile& ini);

// Reads a level from a level file's bytes (TooLarge above MaxLevelFileBytes). Bytes in which the
// reader finds neither a [Config] section nor a cell section ([1_1] to [25_15], names compared as the
// reader compares them: ASCII case ignored, blanks around the name trimmed) are NotALevel: an empty
// file, binary data, UTF-16 without its byte-order mark. A [Config] section alone is an empty level.
// Memory stays within the bytes and their text (twice their size at most, when they are UTF-16) plus
// a fixed amount, whatever the file holds, and the time grows with the size and nothing else.
LevelReadResult ReadLevelBytes(std::string bytes);

// Reads a level file; PATH is in the system's bytes, as the program was given it (a name need not be
// UTF-8). A file that does not exist or cannot be read is an error, never an empty level; a file
// larger than MaxLevelFileBytes is refused by its size before anything is read.
LevelReadResult ReadLevelFile(const std::string& path);
// The same, and BYTES receives the file's bytes when the level was read (the editor takes the
// description and what saving would drop from them, without opening the file a second time).
LevelReadResult ReadLevelFile(const std::string& path, std::string& bytes);

}  // namespace tessaroll
