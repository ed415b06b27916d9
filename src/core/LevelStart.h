#pragma once

#include <cstdint>
#include <string_view>

namespace tessaroll {

// The main window's outer size (frame, caption and menu bar included) as the game usually finds it:
// what the tools assume when they play a level without a window.
inline constexpr std::int32_t UsualOuterWidth = 771;
inline constexpr std::int32_t UsualOuterHeight = 604;

// Whether a level fits the chosen opponent: a two-paddle level needs one, a single-player level none.
// Empty when it fits, otherwise the message the game shows instead of loading the level.
std::string_view OpponentRefusal(bool multiplayer, std::int32_t opponent);

}  // namespace tessaroll
