/*
 * Works through the text from left to right and copies or escapes one unit at a time. Printable
 * ASCII is copied at once; for anything else the strict UTF-8 check gives the length of the
 * sequence to copy, or 0 when the byte has to be escaped.
 */
#include "TerminalText.h"

#include <cstddef>

namespace tessaroll {

namespace {

// The length of a valid UTF-8 sequence starting at TEXT[POS], or 0 when the bytes there are not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    unsigned char low = 0x80;   // the range of the second byte, narrowed against overlong forms and
    unsigned char high = 0xBF;  // surrogates
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;
        // After F4 a second byte above 8F would encode a value beyond U+10FFFF, the end of
        // Unicode.
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    // The length is tested first, so a sequence cut off by the end of the text yields 0 before any
    // byte past the end is read.
    if (pos + length > text.size() || byte(pos + 1) < low || byte(pos + 1) > high) {
        return 0;
    }
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(pos + i) < 0x80 || byte(pos + i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string Printable(std::string_view text) {
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    const auto escape = [&](unsigned char c) {
        out += "\\x";
        out += Hex[c >> 4];
        out += Hex[c & 0xF];
    };
    for (std::size_t pos = 0; pos < text.size();) {
        const auto c = static_cast<unsigned char>(text[pos]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++pos;
            continue;
        }
        const std::size_t length = Utf8SequenceLength(text, pos);
        // C2 80 to C2 9F are valid UTF-8 but encode the C1 controls, so both bytes are escaped:
        // U+0085 becomes \xC2\x85.
        const bool c1Control = length == 2 && c == 0xC2 && static_cast<unsigned char>(text[pos + 1]) < 0xA0;
        if (length == 0 || c1Control) {
            // Only the lead byte of a broken sequence is consumed; the bytes after it are examined
            // afresh, so E2 28 comes out as \xE2 followed by "(".
            escape(c);
            if (c1Control) {
                escape(static_cast<unsigned char>(text[pos + 1]));
                ++pos;
            }
            ++pos;
            continue;
        }
        out.append(text.substr(pos, length));
        pos += length;
    }
    return out;
}

}  // namespace tessaroll
