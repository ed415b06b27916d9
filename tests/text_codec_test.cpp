#include "levels/TextCodec.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace tessaroll {
namespace {

using namespace std::string_literals;

// The UTF-8 of Windows-1252's bytes 0x80 to 0x9F, written out by hand; the five free bytes are the
// C1 controls of the same number.
const std::array<std::string, 32> HighRow = {
    "\xE2\x82\xAC", "\xC2\x81",     "\xE2\x80\x9A", "\xC6\x92",     "\xE2\x80\x9E", "\xE2\x80\xA6",
    "\xE2\x80\xA0", "\xE2\x80\xA1", "\xCB\x86",     "\xE2\x80\xB0", "\xC5\xA0",     "\xE2\x80\xB9",
    "\xC5\x92",     "\xC2\x8D",     "\xC5\xBD",     "\xC2\x8F",     "\xC2\x90",     "\xE2\x80\x98",
    "\xE2\x80\x99", "\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\xA2", "\xE2\x80\x93", "\xE2\x80\x94",
    "\xCB\x9C",     "\xE2\x84\xA2", "\xC5\xA1",     "\xE2\x80\xBA", "\xC5\x93",     "\xC2\x9D",
    "\xC5\xBE",     "\xC5\xB8"};

// The UTF-8 of the character that Windows-1252 byte BYTE stands for.
std::string Utf8OfByte(unsigned byte) {
    if (byte < 0x80) {
        return std::string(1, static_cast<char>(byte));
    }
    if (byte < 0xA0) {
        return HighRow[byte - 0x80];
    }
    // U+00A0 to U+00FF: C2 A0 to C2 BF, then C3 80 to C3 BF.
    return {static_cast<char>(byte < 0xC0 ? 0xC2 : 0xC3), static_cast<char>(0x80 | (byte & 0x3F))};
}

TEST(TextCodecTest, EveryWindows1252ByteBothWays) {
    ASSERT_EQ(Utf8OfByte(0xE9), "é");
    ASSERT_EQ(Utf8OfByte(0xA0), "\xC2\xA0");
    std::string allBytes;
    std::string allUtf8;
    for (unsigned byte = 0; byte <= 0xFF; ++byte) {
        SCOPED_TRACE(testing::Message() << "byte 0x" << std::hex << byte);
        const std::string single(1, static_cast<char>(byte));
        const std::string utf8 = Utf8OfByte(byte);
        EXPECT_EQ(Utf8FromCp1252(single), utf8);
        EXPECT_EQ(Cp1252FromUtf8(utf8), single);
        const Utf8Character character = DecodeUtf8At(utf8, 0);
        EXPECT_EQ(character.length, utf8.size());
        EXPECT_TRUE(Windows1252Has(character.code));
        EXPECT_EQ(Cp1252Byte(character.code), std::optional<char>(static_cast<char>(byte)));
        allBytes += single;
        allUtf8 += utf8;
    }
    EXPECT_EQ(Utf8FromCp1252(allBytes), allUtf8);
    EXPECT_TRUE(IsUtf8(allUtf8));
    EXPECT_EQ(Cp1252FromUtf8(allUtf8), allBytes);
}

TEST(TextCodecTest, TheCodePageHoldsTheseCharactersAndNoOthers) {
    std::size_t held = 0;
    for (char32_t code = 0; code <= 0x10FFFF; ++code) {
        held += Windows1252Has(code) ? 1 : 0;
    }
    EXPECT_EQ(held, 256u);
    // U+0080 is no byte of the code page (0x80 is the euro sign); the free bytes' controls are.
    EXPECT_FALSE(Windows1252Has(0x80));
    EXPECT_FALSE(Windows1252Has(0x9F));
    for (const char32_t code : {0x81u, 0x8Du, 0x8Fu, 0x90u, 0x9Du}) {
        EXPECT_TRUE(Windows1252Has(code)) << static_cast<unsigned>(code);
    }
    EXPECT_FALSE(Windows1252Has(0x0100));
    EXPECT_FALSE(Windows1252Has(0xFFFD));
    EXPECT_FALSE(Windows1252Has(0xD800));
    EXPECT_FALSE(Windows1252Has(0x1F600));
    EXPECT_EQ(Cp1252FromUtf8("\xC2\x80 \xC2\x9F Ł ✓ 😀"), "? ? ? ? ?");
}

struct ValidCase {
    const char* name;
    std::string bytes;
    char32_t code;
};

TEST(TextCodecTest, ValidSequencesAtTheBoundsOfEachLength) {
    const ValidCase cases[] = {
        {"Nul", "\0"s, 0x0},
        {"LastAscii", "\x7F", 0x7F},
        {"FirstTwoByte", "\xC2\x80", 0x80},
        {"LastTwoByte", "\xDF\xBF", 0x7FF},
        {"FirstThreeByte", "\xE0\xA0\x80", 0x800},
        {"BeforeSurrogates", "\xED\x9F\xBF", 0xD7FF},
        {"AfterSurrogates", "\xEE\x80\x80", 0xE000},
        {"LastThreeByte", "\xEF\xBF\xBF", 0xFFFF},
        {"FirstFourByte", "\xF0\x90\x80\x80", 0x10000},
        {"LastCharacter", "\xF4\x8F\xBF\xBF", 0x10FFFF},
    };
    for (const ValidCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Utf8Character character = DecodeUtf8At(c.bytes, 0);
        EXPECT_EQ(character.code, c.code);
        EXPECT_EQ(character.length, c.bytes.size());
        EXPECT_TRUE(IsUtf8(c.bytes));
        std::string encoded;
        AppendUtf8(encoded, c.code);
        EXPECT_EQ(encoded, c.bytes);
        // Read from the middle of a text, the character ends where it ends.
        const std::string text = "ab" + c.bytes + "\xC3";
        EXPECT_EQ(DecodeUtf8At(text, 2).length, c.bytes.size());
        EXPECT_FALSE(IsUtf8(text));
    }
}

struct InvalidCase {
    const char* name;
    std::string bytes;
    std::string cp1252;  // what the writer makes of it: '?' for each byte that is not a character
};

TEST(TextCodecTest, InvalidUtf8IsNoCharacterAndWritesAsQuestionMarks) {
    const InvalidCase cases[] = {
        {"OverlongTwoByteC0", "\xC0\x80", "??"},
        {"OverlongTwoByteC1", "\xC1\xBF", "??"},
        {"OverlongThreeByte", "\xE0\x80\xAF", "???"},
        {"OverlongThreeByteHighest", "\xE0\x9F\xBF", "???"},
        {"OverlongFourByte", "\xF0\x80\x80\xAF", "????"},
        {"OverlongFourByteHighest", "\xF0\x8F\xBF\xBF", "????"},
        {"FirstSurrogate", "\xED\xA0\x80", "???"},
        {"LastSurrogate", "\xED\xBF\xBF", "???"},
        {"SurrogatePair", "\xED\xA0\xBD\xED\xB8\x80", "??????"},
        {"AboveLastCharacter", "\xF4\x90\x80\x80", "????"},
        {"LeadF5", "\xF5\x80\x80\x80", "????"},
        {"LeadF8", "\xF8\x88\x80\x80\x80", "?????"},
        {"LeadFF", "\xFF", "?"},
        {"LeadFE", "\xFE", "?"},
        {"LoneContinuation", "\x80", "?"},
        {"LoneContinuationLast", "\xBF", "?"},
        {"TruncatedTwoByte", "\xC3", "?"},
        {"TruncatedThreeByte", "\xE2\x82", "??"},
        {"TruncatedFourByte", "\xF0\x9F\x98", "???"},
        // Cut short by the next character: that one is read as it is.
        {"TwoByteBeforeAscii",
         "\xC3"
         "A",
         "?A"},
        {"ThreeByteBadSecond", "\xE2(\xA1", "?(?"},
        {"ThreeByteBadThird", "\xE2\x82(",
         "??"
         "("},
        {"FourByteBadFourth", "\xF0\x9F\x98(",
         "???"
         "("},
        {"TruncatedBeforeCharacter", "\xE2\x82\xC3\xA9", "??\xE9"},
    };
    for (const InvalidCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodeUtf8At(c.bytes, 0).length, 0u);
        EXPECT_FALSE(IsUtf8(c.bytes));
        EXPECT_EQ(Cp1252FromUtf8(c.bytes), c.cp1252);
    }
    EXPECT_TRUE(IsUtf8(""));
}

TEST(TextCodecTest, Utf16InEitherByteOrder) {
    // "é😀" with its surrogate pair, then a lone low surrogate, a lone high surrogate before 'x',
    // a lone high surrogate at the end and an odd byte.
    const std::string little = "\xE9\x00\x3D\xD8\x00\xDE\x00\xDC\x00\xD8x\x00\x00\xD8\x41"s;
    const std::string expected = "é😀\xEF\xBF\xBD\xEF\xBF\xBDx\xEF\xBF\xBD";
    EXPECT_EQ(Utf8FromUtf16(little, false), expected);
    std::string big = little;
    for (std::size_t i = 0; i + 1 < big.size(); i += 2) {
        std::swap(big[i], big[i + 1]);
    }
    EXPECT_EQ(Utf8FromUtf16(big, true), expected);
    EXPECT_EQ(Utf8FromUtf16("", false), "");
}

}  // namespace
}  // namespace tessaroll
