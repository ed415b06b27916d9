#pragma once

#include <string>
#include <string_view>

#include "core/Cell.h"
#include "levels/LevelFile.h"

namespace tessaroll {

// The bytes of a level file as the shipped levels are laid out, for a program that makes levels (the
// editor saves them, tests and benchmarks write their levels with it): the description as comment
// lines ("; " and one line of it each), then "[Config]" with "Multiplayer=0" or "=1", then for every
// visible cell in grid order a blank line and its section with "visible=1", "left", "top", "right",
// "bottom" and "typ" in decimal. Invisible cells are left out: the reader takes a missing cell as
// invisible. Lines end in CR LF; the text is Windows-1252, the game's own encoding.
//
// The description is UTF-8 and may hold several lines (split at LF, CR LF or CR); a character that
// Windows-1252 lacks is written as '?', and so is a byte that is not UTF-8. Reading the bytes back
// gives the same level as ReadLevel gives for LEVEL, and the same description as
// ReadLevelDescription as far as Windows-1252 can hold it.
std::string LevelFileBytes(const Level& level, std::string_view description = {});

// The section of one visible cell as LevelFileBytes writes it, without the blank line before it:
// "[row_column]", then "visible=1", "left", "top", "right", "bottom" and "typ", each line in CR LF.
// The editor's clipboard carries bricks as these sections.
std::string CellSectionBytes(Cell at, const TBrick& brick);

// The description a level file carries: its comment lines before the first line that is not a
// comment (blank lines between them are skipped), each without its ';' and one space after it,
// joined by LF, as UTF-8. The bytes are decoded as the reader decodes them (UTF-16 with its mark,
// a UTF-8 mark skipped); text that is valid UTF-8 is taken as such, anything else as Windows-1252.
std::string ReadLevelDescription(std::string_view bytes);

}  // namespace tessaroll
