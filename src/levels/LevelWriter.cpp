#include "levels/LevelWriter.h"

#include "core/Cell.h"
#include "levels/IniFile.h"
#include "levels/TextCodec.h"

#include <cstdint>
#include <vector>

namespace tessaroll {

namespace {

constexpr std::string_view LineEnd = "\r\n";

bool IsLineEndByte(char c) {
    return c == '\r' || c == '\n';
}

// The lines of TEXT, split at LF, CR LF or CR; a line end at the very end starts no further line.
// The line of TEXT that starts at POS, which moves on to the next line's start (CR LF ends one line).
std::string_view NextLine(std::string_view text, std::size_t& pos) {
    std::size_t end = pos;
    while (end < text.size() && !IsLineEndByte(text[end])) {
        ++end;
    }
    const std::string_view line = text.substr(pos, end - pos);
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') {
        ++end;
    }
    pos = end + 1;
    return line;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        lines.push_back(NextLine(text, pos));
    }
    return lines;
}

void AppendKey(std::string& out, std::string_view key, std::int32_t value) {
    out += key;
    out += '=';
    out += std::to_string(value);
    out += LineEnd;
}

void AppendSection(std::string& out, Cell at, const TBrick& brick) {
    out += '[';
    out += CellSectionName(at.row, at.column);
    out += ']';
    out += LineEnd;
    out += "visible=1";
    out += LineEnd;
    AppendKey(out, "left", brick.left);
    AppendKey(out, "top", brick.top);
    AppendKey(out, "right", brick.right);
    AppendKey(out, "bottom", brick.bottom);
    AppendKey(out, "typ", brick.typ);
}

}  // namespace

std::string LevelFileBytes(const Level& level, std::string_view description) {
    std::string out;
    // Some 75 bytes a cell; a full level is under 30 KB.
    out.reserve(64 + description.size() + 80 * static_cast<std::size_t>(BrickRows * BrickColumns));
    for (const std::string_view line : SplitLines(description)) {
        out += ';';
        if (!line.empty()) {
            out += ' ';
            out += Cp1252FromUtf8(line);
        }
        out += LineEnd;
    }
    out += "[Config]";
    out += LineEnd;
    out += level.multiplayer ? "Multiplayer=1" : "Multiplayer=0";
    out += LineEnd;
    for (const Cell at : GridCells) {
        const TBrick& cell = BrickAt(level.cells, at);
        if (!cell.visible) {
            continue;
        }
        out += LineEnd;
        AppendSection(out, at, cell);
    }
    return out;
}

std::string CellSectionBytes(Cell at, const TBrick& brick) {
    std::string out;
    AppendSection(out, at, brick);
    return out;
}

std::string ReadLevelDescription(std::string_view bytes) {
    const std::string text = IniFile::DecodeText(std::string(bytes));
    std::string description;
    bool first = true;
    // Line by line up to the first that is not a comment: the rest of the file may be megabytes.
    for (std::size_t pos = 0; pos < text.size();) {
        std::string_view line = NextLine(text, pos);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t' || line.front() == '\v')) {
            line.remove_prefix(1);
        }
        if (line.empty()) {
            continue;  // a blank line between comments
        }
        if (line.front() != ';') {
            break;
        }
        line.remove_prefix(1);
        if (!line.empty() && line.front() == ' ') {
            line.remove_prefix(1);
        }
        if (!first) {
            description += '\n';
        }
        description += line;
        first = false;
    }
    return IsUtf8(description) ? description : Utf8FromCp1252(description);
}

}  // namespace tessaroll
