#include "LevelWriter.h"

#include "IniFile.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace tessaroll {

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr char Unwritable = '?';

// The characters of Windows-1252's bytes 0x80 to 0x9F. The five bytes the code page leaves free
// stand for the C1 control of the same number, so that every byte has a character and back.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The Windows-1252 byte of a character, or nothing when the code page lacks it.
std::optional<char> Cp1252Byte(char32_t code) {
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
        return static_cast<char>(code);
    }
    for (std::size_t i = 0; i < Cp1252High.size(); ++i) {
        if (Cp1252High[i] == code) {
            return static_cast<char>(0x80 + i);
        }
    }
    return std::nullopt;
}

// The character of a valid UTF-8 sequence at TEXT[POS] and its length, or a length of 0 when the
// bytes there are not one (overlong forms and surrogates are not).
struct Utf8Character {
    char32_t code = 0;
    std::size_t length = 0;
};

Utf8Character DecodeUtf8At(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        return {lead, 1};
    }
    std::size_t length = 0;
    char32_t code = 0;
    unsigned char low = 0x80;   // the range of the second byte, narrowed against overlong forms and
    unsigned char high = 0xBF;  // surrogates
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {};
    }
    if (pos + length > text.size() || byte(pos + 1) < low || byte(pos + 1) > high) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i > 1 && (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF)) {
            return {};
        }
        code = (code << 6) | (byte(pos + i) & 0x3F);
    }
    return {code, length};
}

bool IsUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Character c = DecodeUtf8At(text, pos);
        if (c.length == 0) {
            return false;
        }
        pos += c.length;
    }
    return true;
}

std::string Cp1252FromUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const Utf8Character c = DecodeUtf8At(text, pos);
        if (c.length == 0) {
            out.push_back(Unwritable);
            ++pos;
            continue;
        }
        out.push_back(Cp1252Byte(c.code).value_or(Unwritable));
        pos += c.length;
    }
    return out;
}

std::string Utf8FromCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte < 0xA0) {
            AppendUtf8(out, Cp1252High[byte - 0x80]);
        } else {
            AppendUtf8(out, byte);
        }
    }
    return out;
}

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
    for (int row = 1; row <= BrickRows; ++row) {
        for (int column = 1; column <= BrickColumns; ++column) {
            const TBrick& cell = level.cells[row - 1][column - 1];
            if (!cell.visible) {
                continue;
            }
            out += LineEnd;
            out += '[';
            out += CellSectionName(row, column);
            out += ']';
            out += LineEnd;
            out += "visible=1";
            out += LineEnd;
            AppendKey(out, "left", cell.left);
            AppendKey(out, "top", cell.top);
            AppendKey(out, "right", cell.right);
            AppendKey(out, "bottom", cell.bottom);
            AppendKey(out, "typ", cell.typ);
        }
    }
    return out;
}

bool Windows1252Has(char32_t code) {
    return Cp1252Byte(code).has_value();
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
