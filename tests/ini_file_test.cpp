/*
 * Feeds INI text held in memory to the parser and compares what the readers return with values
 * worked out by hand. The tests build an IniFile with IniFile::Parse and query it by section and
 * key, as text, integer or bool; ParseIniInteger is also called directly. Two outcomes stay apart
 * throughout: a key that reads as missing (nullopt) and a key whose value is empty. Most inputs
 * are written so that a wrong rule yields a different value, for example a later duplicate that
 * carries -1. The last test repeats such queries on files parsed with IniLookups and expects the
 * plain parse's answers.
 */
#include "levels/IniFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tessaroll {
namespace {

using namespace std::string_view_literals;

// ---------------------------------------------------------------------------------------------------
// Number conversion

struct IntegerCase {
    // A view with its length, not a C string, so a row can hold a NUL: "1\0"sv is two characters
    // long and must be refused for the second one.
    std::string_view text;
    // nullopt means the text is refused as a whole; no partial number such as 12 from "12abc" is
    // accepted.
    std::optional<std::int32_t> expected;
};

// The rows sit on both sides of each limit. Decimal 2147483647 passes and 2147483648 is refused.
// Hex allows eight significant digits: 0x80000000 wraps to INT32_MIN, 0x123456789 has nine and is
// refused, while 0x000000001F has ten digits but only two that count.
const IntegerCase IntegerCases[] = {
    // Decimal, never octal.
    {"0"sv, 0},
    {"010"sv, 10},
    {"000000000000042"sv, 42},
    {"  42"sv, 42},
    {" -5"sv, -5},
    {"+7"sv, 7},
    {"-0"sv, 0},
    {"+0"sv, 0},
    {"2147483647"sv, INT32_MAX},
    {"-2147483648"sv, INT32_MIN},
    {"2147483648"sv, std::nullopt},
    {"-2147483649"sv, std::nullopt},
    {"99999999999999999999999999999999999999999999999999"sv, std::nullopt},
    // Hexadecimal: every prefix, 32 bits taken as signed, leading zeros not counted.
    {"$FFFFFFFF"sv, -1},
    {"0xFFFFFFFF"sv, -1},
    {"0x1F"sv, 31},
    {"x1f"sv, 31},
    {"X1F"sv, 31},
    {"0X1f"sv, 31},
    {"$7fffffff"sv, INT32_MAX},
    {"0x80000000"sv, INT32_MIN},
    {"0x000000001F"sv, 31},
    {"$000000000000"sv, 0},
    {"  $10"sv, 16},
    {"0x123456789"sv, std::nullopt},
    {"$100000000"sv, std::nullopt},
    // A sign never goes with a hex prefix.
    {"-0x10"sv, std::nullopt},
    {"+$1"sv, std::nullopt},
    {"-x1"sv, std::nullopt},
    {"$-1"sv, std::nullopt},
    // Prefix or sign without digits.
    {"$"sv, std::nullopt},
    {"0x"sv, std::nullopt},
    {"x"sv, std::nullopt},
    {"-"sv, std::nullopt},
    {"+"sv, std::nullopt},
    {"--1"sv, std::nullopt},
    {"- 5"sv, std::nullopt},
    // Anything left over, or blanks other than leading spaces.
    {""sv, std::nullopt},
    {"   "sv, std::nullopt},
    {"\t42"sv, std::nullopt},
    {"\v42"sv, std::nullopt},
    {"12 "sv, std::nullopt},
    {"42\t"sv, std::nullopt},
    {"12abc"sv, std::nullopt},
    {"1.5"sv, std::nullopt},
    {"1e3"sv, std::nullopt},
    {"0x1G"sv, std::nullopt},
    {"0b1"sv, std::nullopt},
    {"yes"sv, std::nullopt},
    {"1\0"sv, std::nullopt},
};

// The trace names the row, and EXPECT rather than ASSERT lets the remaining rows run after a
// mismatch.
TEST(ParseIniIntegerTest, ConvertsExactlyTheAcceptedForms) {
    for (const IntegerCase& c : IntegerCases) {
        SCOPED_TRACE(testing::Message() << "text \"" << std::string(c.text) << "\"");
        EXPECT_EQ(ParseIniInteger(c.text), c.expected);
    }
}

// Far more digits than any integer type holds, so an overflow check made only after accumulating
// would come too late. The last case has 501 hex digits yet gives 7, because the 500 zeros in
// front do not count towards the limit.
TEST(ParseIniIntegerTest, HundredsOfDigitsDoNotOverflow) {
    EXPECT_EQ(ParseIniInteger(std::string(500, '9')), std::nullopt);
    EXPECT_EQ(ParseIniInteger("-" + std::string(500, '9')), std::nullopt);
    EXPECT_EQ(ParseIniInteger("$" + std::string(500, 'F')), std::nullopt);
    EXPECT_EQ(ParseIniInteger("0x" + std::string(500, '0') + "7"), 7);
}

// ---------------------------------------------------------------------------------------------------
// Reading rules

std::optional<std::string> Read(const IniFile& ini, std::string_view section, std::string_view key) {
    // Copies the value into a string of its own, so the result outlives a temporary IniFile, as in
    // Read(IniFile::Parse(...), "s", "v"). A missing value stays nullopt and is not turned into
    // "".
    const auto value = ini.ReadString(section, key);
    return value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
}

TEST(IniFileTest, LinesEndAtAnyRunOfCrAndLf) {
    // Lone CR, lone LF, CRLF and longer mixtures all occur here. The blank lines inside a run such
    // as "\n\r\r\n\n\r" add no entries and do not end the section.
    const IniFile ini = IniFile::Parse("[s]\r\na=1\rb=2\nc=3\n\r\r\n\n\rd=4\r\n\r\ne=5"sv);
    EXPECT_EQ(Read(ini, "s", "a"), "1");
    EXPECT_EQ(Read(ini, "s", "b"), "2");
    EXPECT_EQ(Read(ini, "s", "c"), "3");
    EXPECT_EQ(Read(ini, "s", "d"), "4");
    EXPECT_EQ(Read(ini, "s", "e"), "5");  // the last line needs no line end
}

TEST(IniFileTest, LinesNamesAndValuesAreTrimmedOfBlanks) {
    // Blanks are space, tab and vertical tab, and they may also stand before '[' or after ']'. The
    // name inside the brackets is trimmed separately, so "[ \t s \v]" is section "s".
    const IniFile ini =
        IniFile::Parse(" \t\v[ \t s \v] \t\n\t\v a \t\v= \t\v v \t x \v\t \nkey with  gaps = 1\n"sv);
    EXPECT_EQ(Read(ini, "s", "a"), "v \t x");  // inner blanks stay
    EXPECT_EQ(Read(ini, "s", "key with  gaps"), "1");
    // Trimming applies to the file's text, not to the name asked for: " s" does not match "s".
    EXPECT_EQ(Read(ini, " s", "a"), std::nullopt);
}

TEST(IniFileTest, SectionHeaders) {
    const IniFile ini = IniFile::Parse(
        "[open\n"
        "a=1\n"
        "[ closed ] trailing = junk\n"
        "b=2\n"
        "[first]second]\n"
        "c=3\n"
        "[]\n"
        "d=4\n"sv);
    EXPECT_EQ(Read(ini, "open", "a"), "1");  // no ']' runs to the line's end
    EXPECT_EQ(Read(ini, "closed", "b"), "2");
    EXPECT_EQ(Read(ini, "closed", "trailing"), std::nullopt);  // the rest of a header line is ignored
    EXPECT_EQ(Read(ini, "first", "c"), "3");
    // The name ends at the first ']', so "second]" is ignored like any other trailing text.
    EXPECT_EQ(Read(ini, "first]second", "c"), std::nullopt);
    EXPECT_EQ(Read(ini, "", "d"), "4");  // "[]" is a section named ""
}

TEST(IniFileTest, OnlySemicolonLinesAreComments) {
    // The semicolon is recognised after leading blanks are trimmed, hence "  ; b=2" is a comment.
    // ";[t]" opens no section, so the lines after it still belong to "s".
    const IniFile ini = IniFile::Parse(
        "[s]\n"
        ";a=1\n"
        "  ; b=2\n"
        ";[t]\n"
        "#c=3\n"
        "d=4 ; not a comment\n"
        "e=5 # neither\n"sv);
    EXPECT_EQ(Read(ini, "s", "a"), std::nullopt);
    EXPECT_EQ(Read(ini, "s", "b"), std::nullopt);
    // '#' is simply the first character of the key.
    EXPECT_EQ(Read(ini, "s", "#c"), "3");
    EXPECT_EQ(Read(ini, "s", "c"), std::nullopt);
    EXPECT_EQ(Read(ini, "s", "d"), "4 ; not a comment");
    EXPECT_EQ(Read(ini, "s", "e"), "5 # neither");
    EXPECT_EQ(Read(ini, "t", "d"), std::nullopt);
}

TEST(IniFileTest, EntryWithoutEqualsSignReadsAsMissingAndHidesLaterOnes) {
    const IniFile ini = IniFile::Parse(
        "[s]\n"
        "flag\n"
        "flag=1\n"
        "empty=\n"
        "empty=5\n"
        "x=1\n"
        "x=2\n"sv);
    EXPECT_EQ(Read(ini, "s", "flag"), std::nullopt);
    // The bare "flag" line counts as the first entry of that name, so the caller's default -3
    // comes back and not the 1 from the line below.
    EXPECT_EQ(ini.ReadInteger("s", "flag", -3), -3);
    EXPECT_EQ(Read(ini, "s", "empty"), "");  // present but empty, and it wins
    // The empty value wins over the later 5, but empty text is no number, so the default 9 is
    // returned.
    EXPECT_EQ(ini.ReadInteger("s", "empty", 9), 9);
    EXPECT_EQ(Read(ini, "s", "x"), "1");
}

// Small and large sections are searched differently; the first entry must win in both.
TEST(IniFileTest, FirstEntryWinsInSectionsOfAnySize) {
    // Each text has 2 * count + 4 entries, counting the repeats and the two special keys twice: 10
    // for a count of 3 and 2004 for 1000.
    for (const int count : {3, 16, 17, 40, 1000}) {
        SCOPED_TRACE(testing::Message() << count << " keys");
        std::string text = "[s]\nbare\nempty=\n";
        for (int i = 0; i < count; ++i) {
            text.append("k").append(std::to_string(i)).append("=").append(std::to_string(i)).append("\n");
        }
        // The repeats come in reverse order and in upper case, all with -1, so neither position
        // nor spelling can make a later entry look like the right one.
        for (int i = count - 1; i >= 0; --i) {
            text.append("K").append(std::to_string(i)).append("=-1\n");
        }
        text += "bare=1\nempty=2\n";
        const IniFile ini = IniFile::Parse(text);
        for (int i = 0; i < count; ++i) {
            // Asks with the capital K of the repeats: a search that respected case would return
            // -1. The default -2 tells a key that was not found from a wrong duplicate.
            ASSERT_EQ(ini.ReadInteger("s", std::string("K").append(std::to_string(i)), -2), i)
                << "key k" << i;
        }
        EXPECT_EQ(Read(ini, "s", "bare"), std::nullopt);
        EXPECT_EQ(Read(ini, "s", "empty"), "");
        // One past the last key, and then a bare "k", which is a prefix of every numbered key;
        // neither may match.
        EXPECT_EQ(Read(ini, "s", "k" + std::to_string(count)), std::nullopt);
        EXPECT_EQ(Read(ini, "s", "k"), std::nullopt);
    }
}

TEST(IniFileTest, OnlyTheFirstSectionOfANameIsSearched) {
    // "[S]" has the same name as "[s]" once case is folded. Sections of one name are not merged,
    // so b and c, which stand only in the repeats, cannot be reached.
    const IniFile ini = IniFile::Parse(
        "[s]\n"
        "a=1\n"
        "[other]\n"
        "a=7\n"
        "[S]\n"
        "a=2\n"
        "b=3\n"
        "[s]\n"
        "c=4\n"sv);
    EXPECT_EQ(Read(ini, "s", "a"), "1");
    EXPECT_EQ(Read(ini, "s", "b"), std::nullopt);  // only a later duplicate has it
    EXPECT_EQ(Read(ini, "s", "c"), std::nullopt);
    EXPECT_EQ(Read(ini, "other", "a"), "7");
}

TEST(IniFileTest, NamesCompareWholeAndIgnoreAsciiCase) {
    const IniFile ini = IniFile::Parse("[CoNfIg]\nMultiPlayer=1\n[ab]\nkey=2\n[\xC4]\nk=3\n"sv);
    EXPECT_EQ(Read(ini, "config", "MULTIPLAYER"), "1");
    EXPECT_EQ(Read(ini, "CONFIG", "multiplayer"), "1");
    // A shorter or longer name must not match, in either direction, for sections ("a", "abc"
    // against "ab") and for keys ("ke", "keys" against "key").
    EXPECT_EQ(Read(ini, "a", "key"), std::nullopt);
    EXPECT_EQ(Read(ini, "abc", "key"), std::nullopt);
    EXPECT_EQ(Read(ini, "ab", "ke"), std::nullopt);
    EXPECT_EQ(Read(ini, "ab", "keys"), std::nullopt);
    EXPECT_EQ(Read(ini, "\xC4", "k"), "3");
    // In Windows-1252, 0xC4 and 0xE4 are the two cases of one letter; they still count as
    // different names.
    EXPECT_EQ(Read(ini, "\xE4", "k"), std::nullopt);  // only ASCII letters fold
}

TEST(IniFileTest, OneOuterPairOfMatchingQuotesIsRemoved) {
    // Both ends must carry the same quote character and be two separate characters, so a lone
    // quote stays. Only one pair goes: ""x"" becomes "x" with its quotes. Blanks outside the
    // quotes are trimmed first, while those inside survive, as in " a ".
    const struct {
        std::string_view raw;
        std::string_view expected;
    } cases[] = {
        {R"("abc")", "abc"},
        {"'abc'", "abc"},
        {R"("'")", "'"},
        {R"("a')", R"("a')"},
        {R"('a")", R"('a")"},
        {R"("")", ""},
        {"''", ""},
        {R"(")", R"(")"},
        {"'", "'"},
        {R"(""x"")", R"("x")"},
        {R"(" a ")", " a "},
        {R"(a"b")", R"(a"b")"},
        {R"("abc)", R"("abc)"},
        {R"(  "5"  )", "5"},
        {R"("a=b;c")", "a=b;c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << std::string(c.raw));
        // Goes through the whole parser, so the row "a=b;c" also shows that '=' and ';' within a
        // value have no special meaning.
        const IniFile ini = IniFile::Parse("[s]\nv=" + std::string(c.raw) + "\n");
        EXPECT_EQ(Read(ini, "s", "v"), std::string(c.expected));
    }
}

TEST(IniFileTest, ValuesAreCutTo2047BytesAfterQuotesGo) {
    const std::string exact(2047, 'a');
    // The "quoted" value is 2049 bytes in the file and exactly 2047 without its quotes. Cutting
    // before removing them would lose the closing quote and leave the opening one in the result.
    const std::string text =
        "[s]\n"
        "exact=" +
        exact + "\n" + "long=" + std::string(2048, 'b') + "\n" + "quoted=\"" + exact + "\"\n" +
        "quotedLong='" + std::string(3000, 'c') + "'\n" + "huge=" + std::string(100000, 'd') + "x\n";
    const IniFile ini = IniFile::Parse(text);
    EXPECT_EQ(Read(ini, "s", "exact"), exact);
    EXPECT_EQ(Read(ini, "s", "long"), std::string(2047, 'b'));
    EXPECT_EQ(Read(ini, "s", "quoted"), exact);
    EXPECT_EQ(Read(ini, "s", "quotedLong"), std::string(2047, 'c'));
    EXPECT_EQ(Read(ini, "s", "huge"), std::string(2047, 'd'));
}

TEST(IniFileTest, EntriesBeforeTheFirstHeaderBelongToNoSection) {
    // Asking for section "" does not reach a=1, although a section named "" exists later through
    // "[]"; that one holds only c.
    const IniFile ini = IniFile::Parse("a=1\n\n[s]\nb=2\n[]\nc=3\n"sv);
    EXPECT_EQ(Read(ini, "", "a"), std::nullopt);
    EXPECT_EQ(Read(ini, "s", "a"), std::nullopt);
    EXPECT_EQ(Read(ini, "s", "b"), "2");
    EXPECT_EQ(Read(ini, "", "c"), "3");

    const IniFile headerless = IniFile::Parse("Multiplayer=1\nvisible=1\n"sv);
    EXPECT_EQ(Read(headerless, "", "Multiplayer"), std::nullopt);
}

TEST(IniFileTest, EqualsSignsAfterTheFirstStayInTheValue) {
    // In "d==" the first sign ends the name and the second is the whole value. In "e =  =x" the
    // blanks between the two signs are trimmed away, leaving "=x".
    const IniFile ini = IniFile::Parse("[s]\na=b=c\nd==\n = 5\ne =  =x\n"sv);
    EXPECT_EQ(Read(ini, "s", "a"), "b=c");
    EXPECT_EQ(Read(ini, "s", "d"), "=");
    EXPECT_EQ(Read(ini, "s", ""), "5");  // a line starting with '=' has an empty name
    EXPECT_EQ(Read(ini, "s", "e"), "=x");
}

TEST(IniFileTest, NulAndHighBytesAreOrdinaryCharacters) {
    // The sv suffix keeps the full length; as a C string the text would end at the first NUL,
    // inside the section name. The NUL after "[u]" is trailing text on a header line and is
    // ignored.
    const IniFile ini = IniFile::Parse("[s\0t]\na\0b=1\0 2\nw=\xE4\xFF\n[u]\0\nk=1\n"sv);
    EXPECT_EQ(ini.ReadString("s\0t"sv, "a\0b"sv), "1\0 2"sv);
    EXPECT_EQ(ini.ReadString("s\0t"sv, "w"), "\xE4\xFF"sv);  // Windows-1252 bytes are not converted
    // "s" is only the part before the NUL, and names compare over their full length.
    EXPECT_EQ(ini.ReadString("s", "a"), std::nullopt);
    EXPECT_EQ(ini.ReadString("s\0t"sv, "a"), std::nullopt);
    EXPECT_EQ(ini.ReadString("u", "k"), "1"sv);
}

TEST(IniFileTest, Utf8ByteOrderMarkIsSkippedOnlyAtTheStart) {
    // If the first mark were not skipped, the line would not start with '[' and a=1 would belong
    // to no section. The second mark makes "[t]" an entry of "s", so b=2 lands in "s" too.
    const IniFile ini = IniFile::Parse("\xEF\xBB\xBF[s]\na=1\n\xEF\xBB\xBF[t]\nb=2\n"sv);
    EXPECT_EQ(Read(ini, "s", "a"), "1");
    // Later on it is three ordinary bytes: that line is an entry, not a header.
    EXPECT_EQ(Read(ini, "t", "b"), std::nullopt);
    EXPECT_EQ(Read(ini, "s", "\xEF\xBB\xBF[t]"), std::nullopt);  // no '=' there: missing
}

// The bytes of a UTF-16 file with its byte-order mark.
std::string Utf16File(std::u16string_view text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Works on single code units and checks nothing, so unpaired surrogates reach the parser as
    // they are. For ü (0x00FC) it writes FC 00 in little endian and 00 FC in big endian.
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

TEST(IniFileTest, Utf16FilesOfEitherByteOrderAreDecodedToUtf8) {
    // A lone high surrogate before 'x', a lone low surrogate, a pair, and a high surrogate at the end.
    std::u16string text = u"[Grüße]\r\nText=Grüße \U0001F600\r\nTYP = 4\r\nbad=";
    text += char16_t{0xD800};
    text += u"x";
    text += char16_t{0xDC00};
    text += u"\r\nnul=a";
    // Appended as a single character: a u"\0" literal would be taken as an empty C string and add
    // nothing.
    text += char16_t{0};
    text += u"b\r\nend=";
    text += char16_t{0xDBFF};

    for (const bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big endian" : "little endian");
        const IniFile ini = IniFile::Parse(Utf16File(text, bigEndian));
        // The literal is split because a hex escape takes every hex digit that follows: "\x9Fe"
        // would be read as one escape instead of a byte and the letter e.
        const std::string section =
            "Gr\xC3\xBC\xC3\x9F"
            "e";
        // The two units of the surrogate pair become one four-byte UTF-8 sequence. The file spells
        // the key "Text", so case folding works on decoded text as well.
        EXPECT_EQ(Read(ini, section, "text"), section + " \xF0\x9F\x98\x80");
        EXPECT_EQ(ini.ReadInteger(section, "typ", 0), 4);
        // Each unpaired surrogate becomes U+FFFD (EF BF BD). The 'x' after the first one must
        // survive and not be swallowed as its other half.
        EXPECT_EQ(Read(ini, section, "bad"), "\xEF\xBF\xBDx\xEF\xBF\xBD");
        EXPECT_EQ(ini.ReadString(section, "nul"), "a\0b"sv);
        EXPECT_EQ(Read(ini, section, "end"), "\xEF\xBF\xBD");
    }
}

TEST(IniFileTest, Utf16OddTrailingByteIsDropped) {
    std::string bytes = Utf16File(u"[s]\nv=12", false);
    // The "3" is half of a code unit; the value must stay "12" and not gain a character from it.
    EXPECT_EQ(Read(IniFile::Parse(bytes + "3"), "s", "v"), "12");
    bytes = Utf16File(u"[s]\nv=12", true);
    EXPECT_EQ(Read(IniFile::Parse(bytes + std::string(1, '\0')), "s", "v"), "12");
    // Nothing but the mark and half a unit.
    EXPECT_EQ(Read(IniFile::Parse("\xFF\xFE["sv), "", ""), std::nullopt);
}

TEST(IniFileTest, ReadIntegerAndReadBoolFallBackWhenMissingOrNotANumber) {
    const IniFile ini = IniFile::Parse(
        "[s]\n"
        "number=-12\n"
        "hex=$10\n"
        "zero=0\n"
        "word=yes\n"
        "empty=\n"
        "bare\n"sv);
    EXPECT_EQ(ini.ReadInteger("s", "number", 5), -12);
    EXPECT_EQ(ini.ReadInteger("s", "hex", 5), 16);
    EXPECT_EQ(ini.ReadInteger("s", "word", 5), 5);
    EXPECT_EQ(ini.ReadInteger("s", "empty", 5), 5);
    EXPECT_EQ(ini.ReadInteger("s", "bare", 5), 5);
    EXPECT_EQ(ini.ReadInteger("s", "absent", 5), 5);
    EXPECT_EQ(ini.ReadInteger("absent", "number", 5), 5);

    // Running with both defaults separates a value that was really read, which is the same both
    // times, from one that merely echoes the default.
    for (const bool fallback : {false, true}) {
        SCOPED_TRACE(fallback ? "fallback true" : "fallback false");
        // Any number other than zero is true, here -12.
        EXPECT_TRUE(ini.ReadBool("s", "number", fallback));
        EXPECT_TRUE(ini.ReadBool("s", "hex", fallback));
        EXPECT_FALSE(ini.ReadBool("s", "zero", fallback));
        // Only numbers decide: "yes" is not understood as true and gives the default.
        EXPECT_EQ(ini.ReadBool("s", "word", fallback), fallback);
        EXPECT_EQ(ini.ReadBool("s", "empty", fallback), fallback);
        EXPECT_EQ(ini.ReadBool("s", "bare", fallback), fallback);
        EXPECT_EQ(ini.ReadBool("s", "absent", fallback), fallback);
        EXPECT_EQ(ini.ReadBool("absent", "zero", fallback), fallback);
    }

    // A default-constructed IniFile has no sections, so each query returns its default.
    const IniFile empty;
    EXPECT_EQ(empty.ReadInteger("s", "number", 42), 42);
    EXPECT_TRUE(empty.ReadBool("s", "zero", true));
}

TEST(IniFileTest, LargeInputsParse) {
    // One 10 MB line as a header without ']', and as a value: the lengths are meant.
    // NOLINTBEGIN(bugprone-string-constructor)
    const IniFile longHeader = IniFile::Parse(std::string(10'000'000, '[') + "\na=1");
    // The first '[' opens the header and the other 9,999,999 are the name, since no ']' ends it
    // earlier.
    EXPECT_EQ(Read(longHeader, std::string(10'000'000 - 1, '['), "a"), "1");
    const IniFile oneValue = IniFile::Parse("[s]\nv=" + std::string(10'000'000, '7'));
    // NOLINTEND(bugprone-string-constructor)
    EXPECT_EQ(Read(oneValue, "s", "v"), std::string(2047, '7'));

    // Thousands of sections, each also repeated later with a value that must not be seen.
    std::string text;
    // The first pass writes "[S0]", the second "[s0]", so the repeats are duplicates only through
    // case folding.
    for (int i = 0; i < 20000; ++i) {
        text += "[S" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
    }
    for (int i = 0; i < 20000; ++i) {
        text += "[s" + std::to_string(i) + "]\nk=-1\nextra=1\n";
    }
    const IniFile many = IniFile::Parse(text);
    for (const int i : {0, 1, 9999, 19999}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(many.ReadInteger("s" + std::to_string(i), "K", -2), i);
        // "extra" stands only in the repeated sections, so finding it would mean that the search
        // went on past the first one.
        EXPECT_EQ(Read(many, "s" + std::to_string(i), "extra"), std::nullopt);
    }
    EXPECT_EQ(Read(many, "s20000", "k"), std::nullopt);

    // Many entries of one name in one section: the first still wins.
    std::string repeated = "[s]\n";
    // Values rise from 0, so any entry but the first would give a number above 0.
    for (int i = 0; i < 100000; ++i) {
        repeated += "k=" + std::to_string(i) + "\n";
    }
    EXPECT_EQ(IniFile::Parse(repeated).ReadInteger("s", "k", -1), 0);
}

// Parsing with lookups keeps only what they name, and every lookup they name finds what the plain
// parse finds: the first section of a name, the first entry of a key (even one without '='), case
// folded, in UTF-16 too. Everything else reads as missing.
TEST(IniFileTest, LookupsFindWhatThePlainParseFinds) {
    // Section names first, then key names. The spelling differs from the texts in places
    // ("Config", "Multiplayer"), so the filter has to fold case too.
    const IniLookups lookups({"Config", "1_1", "2_2"}, {"visible", "left", "Multiplayer"});
    // The second text has an entry before any header and a bare "visible" that hides visible=1. In
    // the third, "[1_1" without ']' repeats section 1_1, so left=2 must lose to 8. The fourth is
    // little-endian UTF-16, split where a digit follows "\0", which would otherwise be read as one
    // octal escape.
    const std::string_view texts[] = {
        "[config]\nMULTIPLAYER=1\nmultiplayer=0\n[1_1]\nVisible=1\nleft=5\nother=7\n[1_1]\nleft=6\n"sv,
        "left=1\n[2_2]\nvisible\nvisible=1\nleft = ' 9 '\n[zzz]\nleft=3\n[2_2]\nleft=4\n"sv,
        "[ 1_1 ]\nleft=\"8\"\n[1_1\nleft=2\n[2_2]]\nvisible=1\n"sv,
        "\xFF\xFE[\0"
        "1\0_\0"
        "1\0]\0\n\0l\0"
        "e\0"
        "f\0t\0=\0"
        "3\0"sv,
    };
    const std::string_view asked[][2] = {
        {"Config", "Multiplayer"}, {"1_1", "visible"}, {"1_1", "LEFT"}, {"2_2", "visible"}, {"2_2", "left"},
    };
    for (const std::string_view text : texts) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        const IniFile plain = IniFile::Parse(text);
        const IniFile kept = IniFile::Parse(std::string(text), lookups);
        for (const auto& [section, key] : asked) {
            SCOPED_TRACE(std::string(section) + "/" + std::string(key));
            // Two missing values also compare equal, which is why fixed values are checked after
            // the loop.
            EXPECT_EQ(Read(kept, section, key), Read(plain, section, key));
        }
        // In the first text 1_1 does hold other=7, but the key is not among the lookups. In the
        // second, "left" is a known key but "zzz" is not a known section; an entry is kept only if
        // both are named.
        EXPECT_EQ(Read(kept, "1_1", "other"), std::nullopt);
        EXPECT_EQ(Read(kept, "zzz", "left"), std::nullopt);
    }
    // The texts above must reach the cases they are there for.
    EXPECT_EQ(Read(IniFile::Parse(std::string(texts[0]), lookups), "1_1", "left"), "5");
    // The bare "visible" must be kept as an entry. If it were dropped for lack of a value, the
    // later visible=1 would be found instead.
    EXPECT_EQ(Read(IniFile::Parse(std::string(texts[1]), lookups), "2_2", "visible"), std::nullopt);
    EXPECT_EQ(Read(IniFile::Parse(std::string(texts[1]), lookups), "2_2", "left"), " 9 ");
    EXPECT_EQ(Read(IniFile::Parse(std::string(texts[2]), lookups), "1_1", "left"), "8");
    EXPECT_EQ(Read(IniFile::Parse(std::string(texts[3]), lookups), "1_1", "left"), "3");
}

}  // namespace
}  // namespace tessaroll
