#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/BrickTypes.h"
#include "core/Platform.h"

namespace tessaroll {

// Playfield client area in pixels.
inline constexpr std::int32_t PlayfieldWidth = 765;
inline constexpr std::int32_t PlayfieldHeight = 560;

// How far the keys move the paddles up and down: paddle 1 goes down only while its top is above 534,
// paddle 2 goes up only while its top is below 8 (each by 2 pixels a frame).
inline constexpr std::int32_t Paddle1DownLimit = 534;
inline constexpr std::int32_t Paddle2UpLimit = 8;

// Who steers the second paddle.
inline constexpr std::int32_t OpponentNone = 0;
inline constexpr std::int32_t OpponentHuman = 1;
inline constexpr std::int32_t OpponentComputer = 2;

// A sprite's rectangle in client pixels; right (Left + Width) and bottom (Top + Height) lie just outside.
struct Box {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Width = 0;
    std::int32_t Height = 0;

    friend bool operator==(const Box&, const Box&) = default;
};

// One cell of the level. The rectangle comes from the level file unchanged and may hold any 32-bit
// values: it need not lie inside the playfield, nor be the right way round.
struct TBrick {
    bool visible = false;
    std::int32_t typ = 0;
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    friend bool operator==(const TBrick&, const TBrick&) = default;
};

inline constexpr int BrickRows = 25;
inline constexpr int BrickColumns = 15;

// 25 rows of 15 cells, visited row by row and within a row from column 1 to 15: that order decides
// which brick is handled first when the ball touches two in one frame. A Cell names one (Cell.h).
using BrickGrid = std::array<std::array<TBrick, BrickColumns>, BrickRows>;

// The whole game state. A fresh Game is the state at program start before the main window's
// creation handler ran: everything zero, the sprites in their start boxes, paddle 2 hidden.
struct Game {
    Box ball{375, 520, 20, 20};
    Box schlaeger{332, 544, 100, 10};
    Box schlaeger2{332, 6, 100, 10};
    bool schlaeger2Visible = false;

    BrickGrid grid{};

    std::int32_t Score = 0;
    std::int32_t Lives = 0;
    std::int32_t BallSpeed = 0;
    std::int32_t BallDX = 0;
    std::int32_t BallDY = 0;
    std::int32_t Paddle1Drift = 0;
    std::int32_t Paddle2Drift = 0;
    // Vertical limits of the paddles' tops, from brick edges +/- 50: kept 64-bit so that any brick
    // edge a level file can hold gives the exact limit.
    std::int64_t Paddle1Ceiling = 0;
    std::int64_t Paddle2Floor = 0;
    std::int32_t Opponent = OpponentNone;
};

// The start values the main window gives when it is created: three lives, the ball flying up-left.
void ApplyStartValues(Game& game);

// Strict overlap of two bounds rectangles; boxes that only share an edge do not overlap.
bool BoxesOverlap(const Box& a, const Box& b);

// The same test between a brick's rectangle (taken as it stands, even inverted) and a box.
bool BoxesOverlap(const TBrick& brick, const Box& box);

// Paddle 1 and the ball back to their reset boxes; the ball's direction and paddle 2 are untouched.
void ResetPlayfieldLayout(Game& game);

// Paddle 2 back to its reset box (visibility unchanged).
void ResetPaddle2(Game& game);

// Every cell to the cleared state: invisible, type 1, all edges 0. The playfield is not repainted.
void ClearBrickGrid(Game& game);

void UpdateLivesLabel(const Game& game, Platform& platform);
void UpdateScoreLabel(const Game& game, Platform& platform);

// One step of the game, run by the frame timer about every 15 ms.
void FrameTick(Game& game, Platform& platform);

// Step 6 of a frame: keys and opponent move the paddles, which may turn the ball.
void PaddleStep(Game& game, Platform& platform);

// Step 7 of a frame: hits every brick the ball touches. Returns true when no visible destructible
// brick was seen, i.e. the level is cleared.
bool BrickPass(Game& game, Platform& platform);

void LoseLife(Game& game, Platform& platform);

// The message the game shows at the end of a round: "Gewonnen!" or "Verloren!".
std::string_view RoundEndMessage(RoundEnd end);

// The end of a game: the platform is told how it ended, the timer stops, the end message is shown,
// the level and opponent menus open again and the pause item closes; then counters, layout and grid
// are reset.
void EndRound(Game& game, Platform& platform, RoundEnd end);

// The menu's "start game" command as far as the game state is concerned: paddle 2 is shown with an
// opponent and hidden without one.
void StartGame(Game& game, Platform& platform);

}  // namespace tessaroll
