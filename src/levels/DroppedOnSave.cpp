#include "levels/DroppedOnSave.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "levels/IniFile.h"
#include "levels/LevelFile.h"

namespace tessaroll {

namespace {

std::string Folded(std::string_view text) {
    std::string folded(text);
    std::transform(folded.begin(), folded.end(), folded.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return folded;
}

// A number as CellSectionName writes it: decimal digits without a leading zero, from 1 to LARGEST.
std::optional<int> CellNumber(std::string_view text, int largest) {
    if (text.empty() || text.size() > 2 || text.front() == '0') {
        return std::nullopt;
    }
    int number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        number = number * 10 + (c - '0');
    }
    return number <= largest ? std::optional<int>(number) : std::nullopt;
}

// The cell a section name stands for, when the game reads it as one: exactly a name
// CellSectionName writes. Read from the name itself, without building the grid's names: a file may
// hold a million section headers.
std::optional<Cell> CellOfSection(std::string_view name) {
    const std::size_t underscore = name.find('_');
    if (underscore == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<int> row = CellNumber(name.substr(0, underscore), BrickRows);
    const std::optional<int> column = CellNumber(name.substr(underscore + 1), BrickColumns);
    if (!row || !column) {
        return std::nullopt;
    }
    return Cell{*row, *column};
}

// What the check of what saving drops looks up in the file: only whether a cell is visible.
const IniLookups& VisibleLookups() {
    static const IniLookups lookups = [] {
        std::vector<std::string> sections;
        sections.reserve(GridCells.size());
        for (const Cell cell : GridCells) {
            sections.push_back(CellSectionName(cell.row, cell.column));
        }
        return IniLookups(sections, {"visible"});
    }();
    return lookups;
}

}  // namespace

DroppedLineFinds FindDroppedLines(std::string_view bytes, const std::function<bool(Cell)>& visible,
                                  std::size_t keep) {
    const std::string text = IniFile::DecodeText(std::string(bytes));
    DroppedLineFinds dropped;
    // Counts a line, and keeps it while the first ones are not yet all kept.
    const auto note = [&](int lineNumber, DroppedReason reason, std::string_view name = {},
                          std::string_view sectionName = {}) {
        if (dropped.first.size() < keep) {
            DroppedLine line;
            line.reason = reason;
            line.line = lineNumber;
            line.name = name.substr(0, std::min(name.size(), DroppedNameBytes));
            line.nameCut = name.size() > DroppedNameBytes;
            line.section = sectionName.substr(0, std::min(sectionName.size(), DroppedNameBytes));
            line.sectionCut = sectionName.size() > DroppedNameBytes;
            dropped.first.push_back(std::move(line));
        }
        ++dropped.total;
    };
    bool pastTop = false;        // a line that is not a comment has been seen
    std::string section;         // case-folded; empty before the first section
    bool sectionCounts = false;  // the first section of its name
    std::optional<Cell> cell;    // the cell the section stands for
    bool cellVisible = false;
    std::set<std::string> sectionsSeen;
    std::set<std::string> keysSeen;
    const std::set<std::string> cellKeys{"visible", "left", "right", "top", "bottom", "typ"};

    ForEachIniLine(text, [&](int lineNumber, const IniLine& line) {
        switch (line.kind) {
            case IniLine::Kind::Empty:
                return;
            case IniLine::Kind::Comment:
                if (pastTop) {
                    note(lineNumber, DroppedReason::CommentBelowTop);
                }
                return;
            case IniLine::Kind::Section:
                pastTop = true;
                section = Folded(line.name);
                sectionCounts = sectionsSeen.insert(section).second;
                keysSeen.clear();
                cell = CellOfSection(section);
                cellVisible = cell && visible(*cell);
                if (!sectionCounts) {
                    note(lineNumber, DroppedReason::RepeatedSection, line.name);
                } else if (section != "config" && !cell) {
                    note(lineNumber, DroppedReason::SectionOutsideGrid, line.name);
                }
                return;
            case IniLine::Kind::Entry:
                break;
        }
        pastTop = true;
        if (section.empty()) {
            note(lineNumber, DroppedReason::EntryBeforeSection);
            return;
        }
        if (!sectionCounts || (section != "config" && !cell)) {
            return;  // named with its section
        }
        const std::string folded = Folded(line.name);
        const bool known = section == "config" ? folded == "multiplayer" : cellKeys.count(folded) != 0;
        if (!line.hasValue) {
            note(lineNumber, DroppedReason::KeyWithoutValue, line.name);
        } else if (!known) {
            note(lineNumber, DroppedReason::UnreadKey, line.name, section);
        } else if (!keysSeen.insert(folded).second) {
            note(lineNumber, DroppedReason::RepeatedKey, line.name, section);
        } else if (cell && !cellVisible && folded != "visible") {
            note(lineNumber, DroppedReason::InvisibleCellKey, line.name, section);
        }
    });
    return dropped;
}

DroppedLineFinds FindDroppedLines(std::string_view bytes, const Level& level, std::size_t keep) {
    return FindDroppedLines(
        bytes, [&level](Cell cell) { return BrickAt(level.cells, cell).visible; }, keep);
}

DroppedLineFinds FindDroppedLines(std::string_view bytes, std::size_t keep) {
    const IniFile ini = IniFile::Parse(std::string(bytes), VisibleLookups());
    return FindDroppedLines(
        bytes,
        [&ini](Cell cell) { return ini.ReadBool(CellSectionName(cell.row, cell.column), "visible", false); },
        keep);
}

}  // namespace tessaroll
