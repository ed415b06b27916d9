#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Cell.h"
#include "core/Level.h"

namespace tessaroll {

// Why a line of a level file would not come back when the level is written anew (LevelFileBytes
// writes the description, [Config] with Multiplayer and each visible cell's six keys, nothing else).
enum class DroppedReason {
    CommentBelowTop,     // a comment line below the first line that is not one (the description)
    RepeatedSection,     // NAME: a section of a name seen before, which the reader never searches
    SectionOutsideGrid,  // NAME: neither [Config] nor a cell the game reads ([1_1] to [25_15])
    EntryBeforeSection,  // an entry above the first section
    KeyWithoutValue,     // NAME: a key without '=', which reads as missing
    UnreadKey,           // NAME in SECTION: a key the game does not read there
    RepeatedKey,         // NAME in SECTION: a key seen before in its section; the first one is read
    InvisibleCellKey,    // NAME in SECTION: a key other than "visible" of a cell that is not visible
};

// A name quoted from a line holds at most this many bytes: a line may be megabytes long, and a
// message shows far less of it. CUT tells that the name went on.
inline constexpr std::size_t DroppedNameBytes = 320;

// One line that saving would drop, numbered from 1 as ForEachIniLine numbers them. NAME is the
// section or key as written (trimmed); SECTION is the section a key is in, case-folded.
struct DroppedLine {
    DroppedReason reason = DroppedReason::CommentBelowTop;
    int line = 0;
    std::string name;
    bool nameCut = false;
    std::string section;
    bool sectionCut = false;

    friend bool operator==(const DroppedLine&, const DroppedLine&) = default;
};

// The first lines found, at most the number asked for, in file order, and how many there are in
// all: a hostile file may hold millions.
struct DroppedLineFinds {
    std::vector<DroppedLine> first;
    std::size_t total = 0;
};

// What the bytes of a level file hold that LevelFileBytes would not write back, read by the
// reader's line rules (IniFile): comment lines below the top, sections and keys the game does not
// read, second sections and keys of a name, and keys of cells that are not visible. VISIBLE tells
// whether the game shows a cell; only the first KEEP lines are kept.
DroppedLineFinds FindDroppedLines(std::string_view bytes, const std::function<bool(Cell)>& visible,
                                  std::size_t keep);
// The same, with the level read from those bytes telling which cells are visible.
DroppedLineFinds FindDroppedLines(std::string_view bytes, const Level& level, std::size_t keep);
// The same, reading the cells' visibility from the bytes as the level reader reads it.
DroppedLineFinds FindDroppedLines(std::string_view bytes, std::size_t keep);

}  // namespace tessaroll
