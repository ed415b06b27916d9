#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessaroll {

// The text codecs of the level files and the tool: UTF-8, the programs' own text, and Windows-1252,
// the level files' encoding. Every byte of Windows-1252 has a character and back: the five bytes the
// code page leaves free (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 control of the same number.

// A character read from UTF-8: its code and the number of bytes it took, or a length of 0 when the
// bytes were not one.
struct Utf8Character {
    char32_t code = 0;
    std::size_t length = 0;
};

// The character of the UTF-8 sequence at TEXT[POS] (POS within TEXT). Only the shortest form of a
// character up to U+10FFFF that is no surrogate counts: an overlong form, a surrogate, a code above
// U+10FFFF, a stray continuation byte or a sequence cut short gives a length of 0.
Utf8Character DecodeUtf8At(std::string_view text, std::size_t pos);

// Whether TEXT is valid UTF-8 throughout, by DecodeUtf8At's rules.
bool IsUtf8(std::string_view text);

// Appends the UTF-8 bytes of the character CODE (at most U+10FFFF) to OUT.
void AppendUtf8(std::string& out, char32_t code);

// The UTF-8 of UTF-16 code units in the byte order given (without a byte-order mark). A surrogate
// without its partner becomes U+FFFD; an odd byte at the end is dropped.
std::string Utf8FromUtf16(std::string_view bytes, bool bigEndian);

// The Windows-1252 byte of the character CODE, or nothing when the code page lacks it.
std::optional<char> Cp1252Byte(char32_t code);

// Whether Windows-1252, the level files' encoding, has the character CODE: a level file writes any
// other as '?'.
bool Windows1252Has(char32_t code);

// TEXT (UTF-8) as Windows-1252: a character the code page lacks becomes '?', and so does each byte
// that is not part of valid UTF-8.
std::string Cp1252FromUtf8(std::string_view text);

// TEXT (Windows-1252) as UTF-8.
std::string Utf8FromCp1252(std::string_view text);

}  // namespace tessaroll
