#pragma once

#include <cstdint>
#include <vector>

#include "authoring/SimPlatform.h"
#include "core/Game.h"

namespace tessaroll {

// A player for level authors: it holds the keys a player would hold, frame by frame, to keep the ball in
// play and to clear the level. It only reads the game; everything it does goes through the keys.
//
// Whenever the ball starts to come down towards paddle 1 (or up towards paddle 2 when it steers that
// one too), it tries a number of paddle heights the paddle can still move to. For each it plays the
// coming frames on a copy of the game, steering the copy exactly as it would steer the real game, and
// keeps the height whose ball hits a destructible brick soonest. When no height leads to a hit within
// the look-ahead it takes one of the heights that keep the ball in play, a different one each time, so
// that the ball does not run round the same loop for ever. No clock and no randomness: the same level
// always gives the same game.
class Autopilot {
  public:
    Autopilot(std::int32_t outerWidth, std::int32_t outerHeight, bool steerPaddle2)
        : outerWidth_(outerWidth), outerHeight_(outerHeight), steerPaddle2_(steerPaddle2) {}

    // The keys to hold in the coming frame, from the game as it stands before that frame.
    KeyMask NextKeys(const Game& game);

    // The paddle tops it is steering towards (for traces and tests).
    std::int32_t Target1() const { return target1_; }
    std::int32_t Target2() const { return target2_; }

  private:
    enum class Side { Bottom, Top };

    // Plays the copy with the given targets; the frames until a destructible brick goes, or -1 when
    // none goes within the look-ahead, or -2 when the ball is lost first.
    std::int64_t Evaluate(const Game& game, Side side, std::int32_t target1, std::int32_t target2) const;
    std::int32_t Choose(const Game& game, Side side);
    std::vector<std::int32_t> Candidates(const Game& game, Side side) const;

    std::int32_t outerWidth_;
    std::int32_t outerHeight_;
    bool steerPaddle2_;
    bool started_ = false;
    std::int32_t lives_ = 0;
    std::int32_t target1_ = 0;
    std::int32_t target2_ = 0;
    bool planned1_ = false;
    bool planned2_ = false;
    std::uint32_t fallbacks_ = 0;
};

// The keys that steer the paddles towards the given tops and under (over) the ball, for one frame.
// Paddle 2 is steered only when steerPaddle2 is set. Shared by the autopilot and its look-ahead, so the
// look-ahead plays exactly what the real game will see.
KeyMask SteerKeys(const Game& game, std::int32_t outerWidth, std::int32_t target1, std::int32_t target2,
                  bool steerPaddle2);

}  // namespace tessaroll
