#include "levels/IniFile.h"

#include "levels/TextCodec.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <utility>

namespace tessaroll {

namespace {

// Values longer than this are cut; the game never needs more.
constexpr std::size_t MaxValueLength = 2047;
static_assert(MaxValueLength <= UINT16_MAX, "Entry::valueLength holds a whole value");

// Sections with more entries than this are sorted by name for lookups; a level's have six.
constexpr std::size_t LinearSearchLimit = 16;

// One bit per key in a section while parsing with lookups.
constexpr std::size_t MaxLookupKeys = 64;

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v';
}

// Folds ASCII letters only, whatever the locale. Bytes of UTF-8 sequences pass unchanged, so "Ä"
// and "ä" are different names, and folding keeps a name's length.
char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string FoldName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        c = FoldCase(c);
    }
    return folded;
}

// A case-folded copy of a name for one lookup; short names stay on the stack.
class FoldedName {
  public:
    explicit FoldedName(std::string_view name) {
        if (name.size() <= sizeof small_) {
            std::transform(name.begin(), name.end(), small_, FoldCase);
            view_ = std::string_view(small_, name.size());
        } else {
            large_ = FoldName(name);
            view_ = large_;
        }
    }
    // view_ points into small_ or large_ of this very object; a copied view_ would still point
    // into the original. What View() returns is likewise valid only while the object lives.
    FoldedName(const FoldedName&) = delete;
    FoldedName& operator=(const FoldedName&) = delete;

    std::string_view View() const { return view_; }

  private:
    char small_[64];
    std::string large_;
    std::string_view view_;
};

std::string_view TrimLeft(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && IsBlank(text[start])) {
        ++start;
    }
    return text.substr(start);
}

std::string_view TrimRight(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1])) {
        --end;
    }
    return text.substr(0, end);
}

std::string_view Trim(std::string_view text) {
    return TrimRight(TrimLeft(text));
}

// One outer pair of matching quotes goes, then the value is cut to its maximum length.
std::string_view CleanValue(std::string_view value) {
    // A single quote character is both front and back; the length test leaves it in place as the
    // value.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    // The limit counts bytes, after the quotes are gone. The result is still a part of the same
    // text, which lets ParseText store it as an offset.
    return value.substr(0, std::min(value.size(), MaxValueLength));
}

// Name order for the sorted sections: bytes compared after case folding.
bool FoldedLess(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        // Both sides are folded here, so names as written can be compared with each other and with
        // an already folded key. Unsigned bytes put everything from 0x80 up after ASCII on every
        // platform.
        const auto x = static_cast<unsigned char>(FoldCase(a[i]));
        const auto y = static_cast<unsigned char>(FoldCase(b[i]));
        if (x != y) {
            return x < y;
        }
    }
    // When one name begins the other, the shorter comes first: "a" before "ab".
    return a.size() < b.size();
}

// Whether a name as written matches an already folded one.
bool EqualsFolded(std::string_view name, std::string_view folded) {
    if (name.size() != folded.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (FoldCase(name[i]) != folded[i]) {
            return false;
        }
    }
    return true;
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool IsDecimalDigit(char c) {
    return c >= '0' && c <= '9';
}

std::optional<std::int32_t> ParseHex(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    int significant = 0;
    for (const char c : digits) {
        const int digit = HexDigitValue(c);
        if (digit < 0) {
            return std::nullopt;
        }
        // Leading zeros do not count towards the eight digits: "0000000001" is 1, while
        // "100000000" is refused.
        if (significant > 0 || digit != 0) {
            if (++significant > 8) {
                return std::nullopt;
            }
            value = (value << 4) | static_cast<std::uint32_t>(digit);
        }
    }
    // The 32 bits are a two's complement number: $FFFFFFFF is -1.
    return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> ParseDecimal(std::string_view digits, bool negative) {
    if (digits.empty()) {
        return std::nullopt;
    }
    // Largest magnitude allowed: 2^31 - 1, or 2^31 with a minus sign.
    const std::int64_t limit = negative ? std::int64_t{2147483648} : std::int64_t{2147483647};
    std::int64_t magnitude = 0;
    for (const char c : digits) {
        if (!IsDecimalDigit(c)) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > limit) {
            return std::nullopt;  // stops before the sum can overflow, however long the digits run
        }
    }
    // The sign is applied in 64 bits, where 2147483648 can be negated without overflow before it
    // is narrowed to the smallest 32-bit number.
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace

IniLookups::IniLookups(const std::vector<std::string>& sections, const std::vector<std::string>& keys) {
    for (const std::string& section : sections) {
        sections_.insert(FoldName(section));
        // As folding keeps the length, a name longer than this cannot match, and HasSection can
        // turn it away early. longestKey_ does the same for KeyIndex.
        longestSection_ = std::max(longestSection_, section.size());
    }
    keys_.reserve(keys.size());
    for (const std::string& key : keys) {
        keys_.push_back(FoldName(key));
        longestKey_ = std::max(longestKey_, key.size());
    }
    // A key's position is also its bit in ParseText's 64-bit keysKept, so index 63 is the last one
    // that fits. Keys listed twice count twice.
    if (keys_.size() > MaxLookupKeys) {
        throw std::invalid_argument("IniLookups: more than 64 keys");
    }
}

bool IniLookups::HasSection(std::string_view name) const {
    if (name.size() > longestSection_) {
        return false;  // also spares folding a long name
    }
    const FoldedName folded(name);
    return sections_.find(folded.View()) != sections_.end();
}

int IniLookups::KeyIndex(std::string_view name) const {
    if (name.size() > longestKey_) {
        return -1;
    }
    const FoldedName folded(name);
    // For a key listed twice the first position is returned, so one name uses just one bit in
    // keysKept.
    const auto found = std::find(keys_.begin(), keys_.end(), folded.View());
    return found == keys_.end() ? -1 : static_cast<int>(found - keys_.begin());
}

IniLine ReadIniLine(std::string_view text) {
    const std::string_view line = Trim(text);
    IniLine read;
    if (line.empty()) {
        return read;
    }
    if (line.front() == ';') {
        read.kind = IniLine::Kind::Comment;
        return read;
    }
    if (line.front() == '[') {
        const std::string_view inner = line.substr(1);
        read.kind = IniLine::Kind::Section;
        read.name = Trim(inner.substr(0, inner.find(']')));
        return read;
    }
    const std::size_t equals = line.find('=');
    read.kind = IniLine::Kind::Entry;
    read.name = equals == std::string_view::npos ? line : TrimRight(line.substr(0, equals));
    if (equals != std::string_view::npos) {
        read.hasValue = true;
        read.rest = line.substr(equals + 1);
    }
    return read;
}

std::string_view IniValue(const IniLine& line) {
    return CleanValue(TrimLeft(line.rest));
}

std::string IniFile::DecodeText(std::string&& bytes) {
    const auto byteAt = [&bytes](std::size_t index) { return static_cast<unsigned char>(bytes[index]); };
    const bool littleEndian = bytes.size() >= 2 && byteAt(0) == 0xFF && byteAt(1) == 0xFE;
    const bool bigEndian = bytes.size() >= 2 && byteAt(0) == 0xFE && byteAt(1) == 0xFF;
    if (littleEndian || bigEndian) {
        std::string text = Utf8FromUtf16(std::string_view(bytes).substr(2), bigEndian);
        std::string().swap(bytes);  // the bytes are not needed any more
        return text;
    }
    if (bytes.size() >= 3 && byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF) {
        bytes.erase(0, 3);
    }
    return std::move(bytes);
}

IniFile IniFile::Parse(std::string_view bytes) {
    IniFile ini;
    ini.text_ = DecodeText(std::string(bytes));
    ini.ParseText(nullptr);
    return ini;
}

IniFile IniFile::Parse(std::string&& bytes, const IniLookups& lookups) {
    IniFile ini;
    ini.text_ = DecodeText(std::move(bytes));
    ini.ParseText(&lookups);
    return ini;
}

void IniFile::ParseText(const IniLookups* lookups) {
    const std::string_view text = text_;

    // Room for a full level up front (375 sections of six entries); larger files grow as they go.
    const auto equalsSigns = static_cast<std::size_t>(std::count(text.begin(), text.end(), '='));
    entries_.reserve(std::min<std::size_t>(equalsSigns, 4096));
    sectionIndex_.reserve(std::min<std::size_t>(std::count(text.begin(), text.end(), '['), 1024));

    // Entries are kept only inside the first section of each name: not before the first header and
    // not in a later section of a name already seen. With lookups, only the sections and keys asked
    // for are kept, and of each key only its first entry in the section, the one a lookup finds.
    bool keepEntries = false;
    std::uint64_t keysKept = 0;  // with lookups: bit i for the i-th key, within the current section
    ForEachIniLine(text, [&](int, const IniLine& line) {
        if (line.kind == IniLine::Kind::Section) {
            if (lookups != nullptr && !lookups->HasSection(line.name)) {
                keepEntries = false;
                return;
            }
            keepEntries = sectionIndex_.try_emplace(FoldName(line.name), sections_.size()).second;
            if (keepEntries) {
                sections_.push_back(Section{entries_.size(), 0, false});
                keysKept = 0;
            }
            return;
        }
        if (line.kind != IniLine::Kind::Entry || !keepEntries) {
            return;
        }
        if (lookups != nullptr) {
            const int key = lookups->KeyIndex(line.name);
            if (key < 0 || (keysKept & (std::uint64_t{1} << key)) != 0) {
                return;
            }
            keysKept |= std::uint64_t{1} << key;
        }

        // Offsets count from the start of text_, of which line is a part.
        const auto offsetOf = [&](std::string_view part) {
            return static_cast<std::size_t>(part.data() - text.data());
        };
        Entry entry;
        entry.nameOffset = offsetOf(line.name);
        entry.nameLength = line.name.size();
        if (line.hasValue) {
            const std::string_view value = IniValue(line);
            entry.valueOffset = offsetOf(value);
            entry.valueLength = static_cast<std::uint16_t>(value.size());
            entry.hasValue = true;
        }
        entries_.push_back(entry);
        ++sections_.back().entryCount;
    });

    for (Section& section : sections_) {
        if (section.entryCount > LinearSearchLimit) {
            const auto first = entries_.begin() + static_cast<std::ptrdiff_t>(section.firstEntry);
            std::stable_sort(
                first, first + static_cast<std::ptrdiff_t>(section.entryCount),
                [this](const Entry& a, const Entry& b) { return FoldedLess(NameOf(a), NameOf(b)); });
            section.sortedByName = true;
        }
    }
}

std::string_view IniFile::NameOf(const Entry& entry) const {
    return std::string_view(text_).substr(entry.nameOffset, entry.nameLength);
}

const IniFile::Entry* IniFile::FindEntry(std::string_view section, std::string_view key) const {
    const FoldedName sectionName(section);
    const auto found = sectionIndex_.find(sectionName.View());
    if (found == sectionIndex_.end()) {
        return nullptr;
    }
    const Section& place = sections_[found->second];
    const auto first = entries_.begin() + static_cast<std::ptrdiff_t>(place.firstEntry);
    const auto last = first + static_cast<std::ptrdiff_t>(place.entryCount);
    const FoldedName keyName(key);
    const std::string_view wanted = keyName.View();

    // Either way the entry found is the first of its name in the file.
    const auto entry =
        place.sortedByName
            ? std::lower_bound(
                  first, last, wanted,
                  [this](const Entry& e, std::string_view name) { return FoldedLess(NameOf(e), name); })
            : std::find_if(first, last, [&](const Entry& e) { return EqualsFolded(NameOf(e), wanted); });
    // lower_bound returns the first name not less than the wanted one, which may be a different
    // name, so equality has to be checked. After find_if the check merely holds again.
    if (entry == last || !EqualsFolded(NameOf(*entry), wanted)) {
        return nullptr;
    }
    return &*entry;
}

bool IniFile::HasSection(std::string_view section) const {
    const FoldedName name(section);
    return sectionIndex_.find(name.View()) != sectionIndex_.end();
}

std::optional<std::string_view> IniFile::ReadString(std::string_view section, std::string_view key) const {
    const Entry* entry = FindEntry(section, key);
    // A missing section, a missing key and a key without '=' look the same to the caller.
    if (entry == nullptr || !entry->hasValue) {
        return std::nullopt;
    }
    return std::string_view(text_).substr(entry->valueOffset, entry->valueLength);
}

std::int32_t IniFile::ReadInteger(std::string_view section, std::string_view key,
                                  std::int32_t fallback) const {
    const auto value = ReadString(section, key);
    if (!value) {
        return fallback;
    }
    // The whole value must be a number: "12px" gives the fallback, not 12.
    return ParseIniInteger(*value).value_or(fallback);
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool fallback) const {
    const auto value = ReadString(section, key);
    if (!value) {
        return fallback;
    }
    const auto number = ParseIniInteger(*value);
    // Only numbers count: "2" is true and "0" false, while the word "true" gives the fallback.
    return number ? *number != 0 : fallback;
}

std::optional<std::int32_t> ParseIniInteger(std::string_view text) {
    std::size_t start = 0;
    // Skips spaces only. A tab in front or a blank behind the digits makes the text no number,
    // which matters for values that were quoted.
    while (start < text.size() && text[start] == ' ') {
        ++start;
    }
    text.remove_prefix(start);
    if (text.empty()) {
        return std::nullopt;
    }

    const char first = text.front();
    if (first == '+' || first == '-') {
        // A sign only ever precedes decimal digits: "-0x10" is not a number.
        return ParseDecimal(text.substr(1), first == '-');
    }
    if (first == '$' || first == 'x' || first == 'X') {
        // "x1F" is 31; a lone "$" or "x" leaves no digits and gives nothing.
        return ParseHex(text.substr(1));
    }
    // Has to come before the decimal case, where the 'x' would be refused as a digit.
    if (text.size() >= 2 && first == '0' && (text[1] == 'x' || text[1] == 'X')) {
        return ParseHex(text.substr(2));
    }
    // A leading zero does not mean octal: "010" is ten.
    return ParseDecimal(text, false);
}

}  // namespace tessaroll
