#pragma once

#include <cstdint>
#include <string_view>

#include "core/Game.h"
#include "core/Level.h"
#include "core/Platform.h"

namespace tessaroll {

// The main window's outer size (frame, caption and menu bar included) as the game usually finds it:
// what the tools assume when they play a level without a window.
inline constexpr std::int32_t UsualOuterWidth = 771;
inline constexpr std::int32_t UsualOuterHeight = 604;

// Whether a level fits the chosen opponent: a two-paddle level needs one, a single-player level none.
// Empty when it fits, otherwise the message the game shows instead of loading the level.
std::string_view OpponentRefusal(bool multiplayer, std::int32_t opponent);

// Loads a level into the game as "Level laden" does once the file has been read. A level that does
// not fit the chosen opponent is refused: nothing changes, and the message the game shows instead is
// returned. Otherwise the menus switch (no other opponent and no other level until the program ends,
// the game can start), the level goes into the grid, and the result is empty. The caller paints the
// playfield from the grid afterwards.
std::string_view LoadLevel(Game& game, Platform& platform, const Level& level);

}  // namespace tessaroll
