#include "sim/TerminalText.h"

#include "levels/TextCodec.h"

#include <algorithm>
#include <cstddef>

namespace tessaroll {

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
        // Past printable ASCII, only characters from U+00A0 on stay: below are the ASCII controls,
        // DEL and the C1 controls, whose bytes are all escaped.
        const Utf8Character character = DecodeUtf8At(text, pos);
        if (character.length == 0 || character.code < 0xA0) {
            const std::size_t length = std::max<std::size_t>(character.length, 1);
            for (std::size_t i = 0; i < length; ++i) {
                escape(static_cast<unsigned char>(text[pos + i]));
            }
            pos += length;
            continue;
        }
        out.append(text.substr(pos, character.length));
        pos += character.length;
    }
    return out;
}

}  // namespace tessaroll
