#include "windowrules/AccessLetterRule.h"

#include <cstddef>
#include <optional>
#include <set>

namespace tessaroll {
namespace {

// Only ASCII letters and digits are ever handed out, so a caption is read byte by byte: neither '&'
// nor an ASCII character occurs inside the bytes of a longer UTF-8 character.
bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the caption has a letter, and the character its '&' marks, lower-cased, when that is an
// ASCII one (another marked character can take nothing from the candidates). Only the first mark
// counts when a caption has more than one, as the menus read it.
struct Mark {
    bool present = false;
    std::optional<char> ascii;
};
Mark MarkOf(const std::string& caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') {
            continue;
        }
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        const char marked = caption[i + 1];
        if (static_cast<unsigned char>(marked) < 0x80) {
            return Mark{true, AsciiLower(marked)};
        }
        return Mark{true, std::nullopt};
    }
    return Mark{};
}

}  // namespace

std::vector<std::string> WithAccessLetters(const std::vector<std::string>& captions) {
    std::set<char> taken;
    std::vector<bool> hasLetter;
    hasLetter.reserve(captions.size());
    for (const std::string& caption : captions) {
        const Mark mark = MarkOf(caption);
        hasLetter.push_back(mark.present);
        if (mark.ascii) {
            taken.insert(*mark.ascii);
        }
    }

    std::vector<std::string> result = captions;
    for (std::size_t item = 0; item < result.size(); ++item) {
        if (hasLetter[item]) {
            continue;
        }
        std::string& caption = result[item];
        // An '&' in a caption without a letter is always half of an "&&" pair (or a lone one at the
        // end), so it is never a candidate and a mark inserted after a pair still reads as a mark.
        for (std::size_t i = 0; i < caption.size(); ++i) {
            const char c = caption[i];
            if (!IsAsciiLetterOrDigit(c) || taken.contains(AsciiLower(c))) {
                continue;
            }
            taken.insert(AsciiLower(c));
            caption.insert(i, 1, '&');
            break;
        }
    }
    return result;
}

}  // namespace tessaroll
