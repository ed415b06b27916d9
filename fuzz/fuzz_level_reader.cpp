// Reads fuzzer bytes as a level file, the way loading a level does, and checks the reader against its
// own rules: the level from the file's bytes equals the level read through a plain IniFile, invisible
// cells carry nothing, putting the level into a grid copies exactly the visible cells, lookups of names
// taken from the input ignore ASCII case and find the same when only those names were kept, every
// number conversion agrees with a second, plainer one, and the level written back by the level writer
// (with the file's description) reads as the same level.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "levels/IniFile.h"
#include "levels/LevelFile.h"
#include "levels/LevelWriter.h"

namespace {

using namespace tessaroll;

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "tessaroll fuzz: %s\n", what);
    std::abort();
}

void Expect(bool holds, const char* what) {
    if (!holds) {
        Broken(what);
    }
}

// Names are looked up for this many sections and keys taken from the input, each pair once.
constexpr std::size_t MaxNames = 12;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string AsciiUpper(std::string_view name) {
    std::string upper(name);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return upper;
}

// The number conversion once more, by other means: a decimal number through std::from_chars, a
// hexadecimal one by its significant digits. Leading spaces go first, as in the game.
std::optional<std::int32_t> PlainInteger(std::string_view text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    const auto allOf = [](std::string_view digits, auto isDigit) {
        if (digits.empty()) {
            return false;
        }
        for (const char c : digits) {
            if (!isDigit(c)) {
                return false;
            }
        }
        return true;
    };
    const auto isDecimal = [](char c) { return c >= '0' && c <= '9'; };
    const auto isHex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };

    std::string_view hex;
    if (!text.empty() && (text.front() == '$' || text.front() == 'x' || text.front() == 'X')) {
        hex = text.substr(1);
    } else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        hex = text.substr(2);
    } else {
        std::string_view digits = text;
        bool negative = false;
        if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
            negative = digits.front() == '-';
            digits.remove_prefix(1);
        }
        if (!allOf(digits, isDecimal)) {
            return std::nullopt;
        }
        // from_chars takes a minus sign but no plus; the magnitude then decides the range.
        const std::string signedDigits = (negative ? "-" : "") + std::string(digits);
        std::int32_t value = 0;
        const auto [end, error] =
            std::from_chars(signedDigits.data(), signedDigits.data() + signedDigits.size(), value);
        if (error != std::errc{} || end != signedDigits.data() + signedDigits.size()) {
            return std::nullopt;
        }
        return value;
    }
    if (!allOf(hex, isHex)) {
        return std::nullopt;
    }
    while (hex.size() > 1 && hex.front() == '0') {
        hex.remove_prefix(1);
    }
    if (hex.size() > 8) {
        return std::nullopt;
    }
    std::uint32_t bits = 0;
    std::from_chars(hex.data(), hex.data() + hex.size(), bits, 16);
    return static_cast<std::int32_t>(bits);
}

void CheckInteger(std::string_view text) {
    const std::optional<std::int32_t> value = ParseIniInteger(text);
    Expect(value == PlainInteger(text), "ParseIniInteger disagrees with the plain conversion");
    if (value) {
        Expect(ParseIniInteger(std::to_string(*value)) == value, "a number does not read back in decimal");
    }
}

// Section and key names as the input writes them: the text of "[...]" heads up to ']' and the part
// before '=' of other lines, trimmed as the reader trims them.
struct NamesInInput {
    std::string_view sections[MaxNames];
    std::string_view keys[MaxNames];
    std::size_t sectionCount = 0;
    std::size_t keyCount = 0;
};

NamesInInput NamesIn(std::string_view text) {
    NamesInInput names;
    std::size_t pos = 0;
    while (pos < text.size() && (names.sectionCount < MaxNames || names.keyCount < MaxNames)) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        const std::string_view line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        CheckInteger(line);
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            const std::string_view inner = line.substr(1);
            if (names.sectionCount < MaxNames) {
                names.sections[names.sectionCount++] = Trim(inner.substr(0, inner.find(']')));
            }
        } else if (names.keyCount < MaxNames) {
            names.keys[names.keyCount++] = Trim(line.substr(0, line.find('=')));
        }
    }
    return names;
}

void CheckLookups(std::string_view bytes, const NamesInInput& names) {
    const IniFile ini = IniFile::Parse(bytes);
    // Parsed once more keeping only these names: every lookup of them must find the same.
    const IniLookups wanted(std::vector<std::string>(names.sections, names.sections + names.sectionCount),
                            std::vector<std::string>(names.keys, names.keys + names.keyCount));
    const IniFile kept = IniFile::Parse(std::string(bytes), wanted);
    for (std::size_t s = 0; s < names.sectionCount; ++s) {
        const std::string_view section = names.sections[s];
        const std::string upperSection = AsciiUpper(section);
        for (std::size_t k = 0; k < names.keyCount; ++k) {
            const std::string_view key = names.keys[k];
            const std::optional<std::string_view> value = ini.ReadString(section, key);
            Expect(ini.ReadString(upperSection, AsciiUpper(key)) == value, "a lookup depends on ASCII case");
            Expect(kept.ReadString(section, key) == value, "parsing with lookups finds another value");
            if (!value) {
                Expect(ini.ReadInteger(section, key, -7) == -7 && ini.ReadBool(section, key, true),
                       "a missing entry does not give the fallback");
                continue;
            }
            Expect(value->size() <= 2047, "a value longer than 2047 characters");
            CheckInteger(*value);
            const std::optional<std::int32_t> number = ParseIniInteger(*value);
            Expect(ini.ReadInteger(section, key, -7) == number.value_or(-7), "ReadInteger disagrees");
            Expect(ini.ReadBool(section, key, true) == (number ? *number != 0 : true) &&
                       ini.ReadBool(section, key, false) == (number ? *number != 0 : false),
                   "ReadBool disagrees");
        }
    }
}

void CheckLevel(std::string_view bytes) {
    const LevelReadResult read = ReadLevelBytes(std::string(bytes));
    if (bytes.size() > MaxLevelFileBytes) {
        Expect(read.error == LevelReadError::TooLarge, "a file above the limit was read");
        return;
    }
    // Not a level exactly when the plain reader finds no section of one either.
    const IniFile plainIni = IniFile::Parse(bytes);
    bool hasLevelSection = plainIni.HasSection("Config");
    for (int row = 1; row <= BrickRows && !hasLevelSection; ++row) {
        for (int column = 1; column <= BrickColumns && !hasLevelSection; ++column) {
            hasLevelSection = plainIni.HasSection(CellSectionName(row, column));
        }
    }
    Expect(read.error == (hasLevelSection ? LevelReadError::None : LevelReadError::NotALevel),
           "bytes within the limit were refused, or taken for a level without a level's section");
    const Level plain = ReadLevel(plainIni);
    Expect(read.level.multiplayer == plain.multiplayer && read.level.cells == plain.cells,
           "ReadLevelBytes and ReadLevel(IniFile::Parse) read different levels");

    // Loading puts the level over a grid in any state: visible cells replace the old ones, invisible
    // cells only lose their visibility.
    constexpr TBrick Before{true, 99, -1, -2, -3, -4};
    BrickGrid grid;
    for (auto& row : grid) {
        row.fill(Before);
    }
    PutLevelIntoGrid(read.level, grid);
    for (int row = 0; row < BrickRows; ++row) {
        for (int column = 0; column < BrickColumns; ++column) {
            const TBrick& cell = read.level.cells[row][column];
            if (cell.visible) {
                Expect(grid[row][column] == cell, "a visible cell was not copied into the grid");
            } else {
                Expect(cell == TBrick{}, "an invisible cell carries values from the file");
                TBrick hidden = Before;
                hidden.visible = false;
                Expect(grid[row][column] == hidden, "an invisible cell changed more than its visibility");
            }
        }
    }

    // What the reader made of any bytes, saved again, is the same level. (Read without the size limit:
    // a description of many short comment lines grows by its CRs.)
    const Level again = ReadLevel(IniFile::Parse(LevelFileBytes(read.level, ReadLevelDescription(bytes))));
    Expect(again.multiplayer == read.level.multiplayer && again.cells == read.level.cells,
           "the level written back reads as another level");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckLevel(bytes);

    // Names are taken from the bytes; in UTF-16 files they are not the names the reader sees, so their
    // lookups simply find nothing.
    CheckLookups(bytes, NamesIn(bytes));
    if (size <= 64) {
        CheckInteger(bytes);
    }
    return 0;
}
