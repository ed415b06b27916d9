/*
 * Plays a whole game without a window, frame by frame, and sums up how it went. PlayLevel sets the
 * game up, then in each frame hands the held keys to a SimPlatform, ticks the game and reads back
 * what the platform recorded. The loop ends when the round is over, a limit is reached or the
 * caller stops it.
 */
#include "authoring/PlayLevel.h"

#include <optional>
#include <utility>

#include "authoring/Autopilot.h"
#include "authoring/SimPlatform.h"
#include "core/LevelStart.h"

namespace tessaroll {

namespace {

std::vector<StandingBrick> StandingBricks(const Game& game) {
    std::vector<StandingBrick> standing;
    for (const Cell cell : GridCells) {
        const TBrick& b = BrickAt(game.grid, cell);
        if (b.visible && b.typ != IndestructibleBrick) {
            standing.push_back({cell, b.typ});
        }
    }
    return standing;
}

}  // namespace

PlayOutcome PlayLevel(const Level& level, std::int32_t opponent, const PlayLimits& limits,
                      const std::atomic<bool>* stop, const FrameObserver& observer, const KeySource& keys) {
    PlayOutcome outcome;

    // Program start, then the opponent menu, then loading the level, then starting the game.
    Game game;
    ApplyStartValues(game);
    // Must be set before LoadLevel, which refuses a level that does not fit the opponent.
    game.Opponent = opponent;
    SimPlatform platform(game, limits.outerWidth, limits.outerHeight);
    if (const std::string_view refusal = LoadLevel(game, platform, level); !refusal.empty()) {
        outcome.result = PlayResult::Refused;
        outcome.message = refusal;
        return outcome;
    }
    StartGame(game, platform);

    std::optional<Autopilot> autopilot;
    if (!keys) {
        autopilot.emplace(limits.outerWidth, limits.outerHeight, game.Opponent == OpponentHuman);
    }
    const bool mayGiveUp = autopilot.has_value() && limits.hopelessFrames > 0;
    std::int64_t lastBrickFrame = 0;
    PlayResult stoppedAs = PlayResult::Running;

    std::int64_t frame = 0;
    while (frame < limits.frames && !platform.Ended()) {
        // Checked before the frame is counted: with a limit of 20000 and the last brick gone in
        // frame 500, play stops with 20500 frames played.
        if (mayGiveUp && frame - lastBrickFrame >= limits.hopelessFrames) {
            stoppedAs = PlayResult::Unfinishable;
            break;
        }
        // Relaxed is enough, since the flag passes no other data between the threads.
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
            stoppedAs = PlayResult::Stopped;
            break;
        }
        ++frame;
        platform.SetHeldKeys(autopilot ? autopilot->NextKeys(game) : keys(frame, game));
        const std::int64_t removedBefore = platform.BricksRemoved();
        FrameTick(game, platform);
        // Emptied each frame so that events do not pile up; whatever was recorded during setup
        // comes with frame 1.
        const std::vector<std::string> events = platform.TakeEvents();
        const auto removed = static_cast<int>(platform.BricksRemoved() - removedBefore);
        if (removed > 0) {
            lastBrickFrame = frame;
        }
        if (observer && !observer(PlayedFrame{frame, game, events, removed})) {
            stoppedAs = PlayResult::Stopped;
            break;
        }
    }

    outcome.frames = frame;
    // Asked first, so a game that ends in the very frame in which the observer stops it still
    // counts as won or lost.
    if (platform.Ended()) {
        outcome.result = platform.End() == RoundEnd::Won ? PlayResult::Won : PlayResult::Lost;
        outcome.message = platform.Result();
        outcome.score = platform.ScoreAtEnd();
        outcome.lives = platform.LivesAtEnd();
    } else {
        outcome.result = stoppedAs;
        outcome.score = game.Score;
        outcome.lives = game.Lives;
    }
    outcome.standing = StandingBricks(game);
    return outcome;
}

}  // namespace tessaroll
