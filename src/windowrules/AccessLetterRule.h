#pragma once

#include <string>
#include <vector>

namespace tessaroll {

// Gives every caption of one menu (UTF-8) that has no access letter ('&' before a character; "&&" is
// a plain ampersand) one: its first ASCII letter or digit that no other item of the same menu has
// taken, compared without regard to case. Letters of captions that already have one are taken first;
// then the items are served from top to bottom. A caption with a letter, or with no free character,
// is returned as it stands. Every shell applies it when it builds or opens a menu, since no window
// system hands out these letters by itself.
std::vector<std::string> WithAccessLetters(const std::vector<std::string>& captions);

}  // namespace tessaroll
