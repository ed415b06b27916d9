#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tessaroll {

// A read-only initialization file, read by the rules level files are written for:
// - bytes are one character each (Windows-1252); a file that starts with FF FE or FE FF is UTF-16 of
//   that byte order (decoded to UTF-8 here); a UTF-8 byte-order mark EF BB BF is skipped;
// - a line ends at any run of CR and/or LF; blanks (space, tab, vertical tab) are trimmed at both ends
//   of a line, empty lines skipped;
// - "[name]" heads a section (name up to the first ']', or to the line's end, trimmed); ';' starts a
//   comment line; any other line is an entry split at its first '='; a line without '=' is an entry
//   without a value, which reads as missing;
// - section and key names compare whole and without regard to ASCII case; only the first section of
//   a name is searched, and within it the first entry of a name wins;
// - a value of two or more characters enclosed in the same quote character (" or ') loses that pair;
//   values are cut to 2047 characters.
// The names a reader will look up, for IniFile::Parse to keep only what can be found: a reader that
// knows its sections and keys in advance then needs memory for the file's text and little more,
// however the file is made up (a level asks for one flag and 375 cells of six keys each).
class IniLookups {
  public:
    // At most 64 keys; the same keys are looked up in every section named.
    IniLookups(const std::vector<std::string>& sections, const std::vector<std::string>& keys);

  private:
    friend class IniFile;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    // Whether a section or key name as written is one that is looked up; KeyIndex gives the key's
    // index in keys_, or -1.
    bool HasSection(std::string_view name) const;
    int KeyIndex(std::string_view name) const;

    std::unordered_set<std::string, NameHash, std::equal_to<>> sections_;  // case-folded
    std::vector<std::string> keys_;                                        // case-folded
    std::size_t longestSection_ = 0;
    std::size_t longestKey_ = 0;
};

class IniFile {
  public:
    IniFile() = default;
    static IniFile Parse(std::string_view bytes);
    // Takes over the bytes and keeps only the sections and keys named in lookups; every lookup of those
    // names finds what it would find after the plain Parse, any other lookup finds nothing.
    static IniFile Parse(std::string&& bytes, const IniLookups& lookups);
    // The text the rules above read from the bytes: decoded to UTF-8 when UTF-16, without a UTF-8
    // byte-order mark, any other bytes as they are.
    static std::string DecodeText(std::string&& bytes);

    // The value of the entry, or nothing when the section or key is missing or the entry has no '='.
    std::optional<std::string_view> ReadString(std::string_view section, std::string_view key) const;
    // Whether a section of that name heads a part of the file, even one without entries (after Parse
    // with lookups only the sections looked up are there to be found).
    bool HasSection(std::string_view section) const;
    // The value converted by ParseIniInteger, or fallback when missing or not a number.
    std::int32_t ReadInteger(std::string_view section, std::string_view key, std::int32_t fallback) const;
    // An integer: 0 is false, any other number true; fallback when missing or not a number.
    bool ReadBool(std::string_view section, std::string_view key, bool fallback) const;

  private:
    // An entry's name and value as ranges of text_; the name as written, the value already without
    // its quotes and cut to length.
    struct Entry {
        std::size_t nameOffset = 0;
        std::size_t nameLength = 0;
        std::size_t valueOffset = 0;
        std::uint16_t valueLength = 0;
        bool hasValue = false;  // false for a line without '='
    };
    // A run of entries_ in file order; long runs are sorted by name instead (stably, so the first
    // entry of a name still comes first) to keep lookups in large sections fast.
    struct Section {
        std::size_t firstEntry = 0;
        std::size_t entryCount = 0;
        bool sortedByName = false;
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

    void ParseText(const IniLookups* lookups);
    std::string_view NameOf(const Entry& entry) const;
    const Entry* FindEntry(std::string_view section, std::string_view key) const;

    std::string text_;               // the file's text, decoded to UTF-8 when it was UTF-16
    std::vector<Section> sections_;  // the first section of each name only, in file order
    std::vector<Entry> entries_;
    // Case-folded section name to its index in sections_.
    std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> sectionIndex_;
};

// One line of an initialization file as the reader above takes it, without its line end and trimmed.
struct IniLine {
    enum class Kind {
        Empty,    // nothing but blanks: skipped
        Comment,  // starts with ';': skipped
        Section,  // starts with '[': NAME is the section's name
        Entry,    // anything else: NAME is the key, up to the first '=' if there is one
    };
    Kind kind = Kind::Empty;
    std::string_view name;
    bool hasValue = false;  // an entry with '='
    std::string_view rest;  // what follows the '=' (IniValue takes the value from it)
};

// How the reader takes LINE, a line without its line end.
IniLine ReadIniLine(std::string_view line);
// The value of an entry with '=', as a lookup finds it: trimmed, without its quotes, cut to length.
std::string_view IniValue(const IniLine& line);

// Calls VISIT(number, line) for every line of TEXT (already decoded, see IniFile::DecodeText) in order,
// numbered from 1 as an editor counts them: CR LF ends one line, a CR or an LF alone ends one too,
// so that a run of line ends holds empty lines. The reader skips those, so its sections and
// entries are the ones seen here.
template <typename Visit>
void ForEachIniLine(std::string_view text, Visit&& visit) {
    int number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') {
            ++end;
        }
        ++number;
        const IniLine line = ReadIniLine(text.substr(at, end - at));
        at = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
        visit(number, line);
    }
}

// Converts a value to a signed 32-bit integer: leading spaces skipped (not tabs), then either an
// optional sign and decimal digits within range (no octal), or a hexadecimal number introduced by
// "$", "x", "X", "0x" or "0X" with at most eight significant digits, taken as signed 32 bits.
// The digits must run to the end. Anything else gives nothing.
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

}  // namespace tessaroll
