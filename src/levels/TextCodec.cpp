/*
 * Converts between UTF-8, UTF-16 and Windows-1252, one character code at a time. DecodeUtf8At is
 * the strict reader with which IsUtf8 and Cp1252FromUtf8 step through a text, a length of 0
 * telling them of malformed input. AppendUtf8 is the writer behind both conversions to UTF-8. One
 * table serves both directions of Windows-1252: indexed by byte when reading, searched by code
 * when writing. The conversions of whole texts report no errors but put a replacement where a
 * character cannot be carried over.
 */
#include "levels/TextCodec.h"

#include <array>

namespace tessaroll {

namespace {

constexpr char Unwritable = '?';

constexpr char32_t ReplacementCharacter = 0xFFFD;

// The characters of Windows-1252's bytes 0x80 to 0x9F. The five bytes the code page leaves free
// stand for the C1 control of the same number, so that every byte has a character and back.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

// The lead byte is read unchecked, so POS must be below the size of TEXT. Example: for E2 82 AC
// the lead gives length 3 and code 2, the second byte makes it 0x82 and the third 0x20AC, the euro
// sign.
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
    // C0 and C1 are left out because they could only begin overlong forms of codes below 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        // After E0 a second byte below A0 would encode less than 0x800; after ED one above 9F
        // would encode a surrogate.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        // After F0 a second byte below 90 would encode less than 0x10000; after F4 one above 8F
        // would pass U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {};
    }
    // The length is tested first, which keeps this and the later byte reads within TEXT.
    if (pos + length > text.size() || byte(pos + 1) < low || byte(pos + 1) > high) {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        // The second byte has already passed its narrower range above.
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

// CODE is not checked, so a surrogate would be written as invalid UTF-8; Utf8FromUtf16 replaces
// those before calling. Example: 0xE9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code >> 6)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

std::string Utf8FromUtf16(std::string_view bytes, bool bigEndian) {
    const std::size_t unitCount = bytes.size() / 2;
    auto unitAt = [&](std::size_t index) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[2 * index]);
        const auto second = static_cast<unsigned char>(bytes[2 * index + 1]);
        return bigEndian ? static_cast<char32_t>((first << 8) | second)
                         : static_cast<char32_t>((second << 8) | first);
    };

    std::string out;
    out.reserve(unitCount);
    for (std::size_t i = 0; i < unitCount; ++i) {
        const char32_t unit = unitAt(i);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 < unitCount) {
                const char32_t next = unitAt(i + 1);
                if (next >= 0xDC00 && next <= 0xDFFF) {
                    // Each half carries ten bits. Example: D83D DE00 gives 0x10000 + 0xF400 +
                    // 0x200 = 0x1F600.
                    AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                    ++i;
                    continue;
                }
            }
            // The following unit is not consumed, so D800 0041 gives U+FFFD and then "A".
            AppendUtf8(out, ReplacementCharacter);
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            AppendUtf8(out, ReplacementCharacter);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::optional<char> Cp1252Byte(char32_t code) {
    // These codes equal their bytes. Codes 0x80 to 0x9F must go through the table: U+0081 is found
    // there, U+0080 is not, as byte 0x80 belongs to the euro sign.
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

bool Windows1252Has(char32_t code) {
    return Cp1252Byte(code).has_value();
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
        // Only these 32 bytes differ from their character codes; byte 0x80 takes entry 0, 0x20AC,
        // and comes out as three bytes, so the result can outgrow the reserved size.
        if (byte >= 0x80 && byte < 0xA0) {
            AppendUtf8(out, Cp1252High[byte - 0x80]);
        } else {
            AppendUtf8(out, byte);
        }
    }
    return out;
}

}  // namespace tessaroll
