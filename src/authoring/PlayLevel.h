#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Cell.h"
#include "core/Game.h"
#include "core/LevelStart.h"
#include "levels/LevelFile.h"

namespace tessaroll {

// How far one game is played, and the window it is played in.
struct PlayLimits {
    // The game stops after this many frames (a frame is about 15 ms in the game window).
    std::int64_t frames = 100000;
    // With the autopilot: after this many frames without a destructible brick removed the level
    // counts as unfinishable and the game stops. 0 plays on to the frame limit.
    std::int64_t hopelessFrames = 20000;
    // The outer size of the main window, which moves the walls and the loss line.
    std::int32_t outerWidth = UsualOuterWidth;
    std::int32_t outerHeight = UsualOuterHeight;
};

enum class PlayResult {
    Won,           // "Gewonnen!"
    Lost,          // "Verloren!"
    Unfinishable,  // the autopilot removed no destructible brick for PlayLimits::hopelessFrames
    Running,       // the frame limit came first
    Stopped,       // the stop flag was set or the observer asked to stop
    Refused,       // the level does not fit the opponent; nothing was played
};

// A destructible brick still standing when the game stopped.
struct StandingBrick {
    Cell cell;
    std::int32_t typ;

    friend bool operator==(const StandingBrick&, const StandingBrick&) = default;
};

struct PlayOutcome {
    PlayResult result = PlayResult::Running;
    // The game's end message ("Gewonnen!", "Verloren!"), or with Refused the game's German refusal.
    std::string message;
    std::int64_t frames = 0;  // frames played
    // Score and lives when the game ended, before the end of the round reset them; otherwise as they
    // stand.
    std::int32_t score = 0;
    std::int32_t lives = 0;
    // The destructible bricks still standing, in grid order: the ones the ball never reached when the
    // level is unfinishable. Empty when the game ended, which clears the grid.
    std::vector<StandingBrick> standing;
};

// One frame just played: its number (from 1), the game after it, and what happened in it in order:
// sounds by name without ".wav" ("chop", "button"), "lose" for a lost ball, the end message.
struct PlayedFrame {
    std::int64_t frame;
    const Game& game;
    const std::vector<std::string>& events;
    int bricksRemoved;  // in this frame
};

// Called after every frame, on the thread that plays; false stops the game (result Stopped).
using FrameObserver = std::function<bool(const PlayedFrame&)>;
// The keys held in a frame (numbered from 1), from the game as it stands before it.
using KeySource = std::function<KeyMask(std::int64_t frame, const Game& game)>;

// Plays one game of the level as the game program does from a fresh start: the start values, the
// opponent chosen, the level loaded (refused when it does not fit the opponent), "Spiel starten", then
// frame after frame until the game ends or a limit is reached. Without KEYS the autopilot steers
// paddle 1, and paddle 2 against a human opponent; with KEYS nobody gives up (no hopeless limit).
// STOP, when given, is read before every frame: a worker thread's owner sets it to cancel at once.
// Everything runs on the calling thread; the same level, opponent and keys always give the same game.
PlayOutcome PlayLevel(const Level& level, std::int32_t opponent, const PlayLimits& limits,
                      const std::atomic<bool>* stop = nullptr, const FrameObserver& observer = {},
                      const KeySource& keys = {});

}  // namespace tessaroll
