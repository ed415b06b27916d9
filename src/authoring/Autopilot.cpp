#include "authoring/Autopilot.h"

#include <algorithm>
#include <cstdlib>

namespace tessaroll {

namespace {

// How many paddle heights are tried per turn, and how far each one is played ahead: up to two flights
// of the ball away from the paddle and back, and never more than this many frames.
constexpr std::size_t MaxCandidates = 24;
constexpr int MaxFlights = 2;
constexpr int MaxLookaheadFrames = 2500;

// A side key moves the paddle by at least this much once the glide is over; nearer than this the
// paddle is left to glide.
constexpr std::int64_t SteerDeadZone = 8;

// The surroundings of a look-ahead copy: keys from the autopilot, and nothing else recorded but
// whether a brick went, a ball was lost or the game ended.
class QuietPlatform final : public Platform {
  public:
    QuietPlatform(std::int32_t outerWidth, std::int32_t outerHeight)
        : outerWidth_(outerWidth), outerHeight_(outerHeight) {}

    void SetHeldKeys(KeyMask keys) { held_ = keys; }
    bool KeyHeld(Key key) override { return (held_ & MaskOf(key)) != 0; }
    std::int32_t OuterWidth() override { return outerWidth_; }
    std::int32_t OuterHeight() override { return outerHeight_; }
    void FillPlayfieldRect(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void PlaySound(std::string_view) override {}
    void ShowMessage(std::string_view) override {}
    void EnableMenuItem(MenuItem, bool) override {}
    void EnableFrameTimer(bool) override {}
    void SetLabel(StatusLabel, std::string_view) override {}
    void LifeLost() override { lost = true; }
    void BrickRemoved(int, int, std::int32_t) override { removed = true; }
    void RoundEnded(RoundEnd) override { ended = true; }

    bool removed = false;
    bool lost = false;
    bool ended = false;

  private:
    std::int32_t outerWidth_;
    std::int32_t outerHeight_;
    KeyMask held_ = 0;
};

// Where a ball at x moving by dx per frame stands after n frames, turned by the side walls.
std::int64_t FoldedX(std::int64_t x, std::int64_t dx, std::int64_t n, std::int64_t range) {
    if (range <= 0) {
        return x;
    }
    const std::int64_t period = 2 * range;
    std::int64_t p = (x + dx * n) % period;
    if (p < 0) {
        p += period;
    }
    return p > range ? period - p : p;
}

// -1 for the left key, +1 for the right key, 0 for neither: brings the paddle's left edge to the target
// once its glide has run out.
int SideKey(const Box& paddle, std::int32_t drift, std::int64_t targetLeft) {
    const std::int64_t speed = std::abs(drift);
    const std::int64_t glide = (speed > 0 ? (speed - 1) * speed / 2 : 0) * (drift < 0 ? -1 : 1);
    const std::int64_t error = targetLeft - (std::int64_t{paddle.Left} + glide);
    if (error >= SteerDeadZone) {
        return 1;
    }
    if (error <= -SteerDeadZone) {
        return -1;
    }
    return 0;
}

// The paddle's left edge that puts its centre where the ball's centre will be when it arrives.
std::int64_t TargetLeft(const Game& game, const Box& paddle, std::int32_t outerWidth, bool bottom) {
    const Box& ball = game.ball;
    std::int64_t frames = 0;
    if (bottom && game.BallDY > 0) {
        frames = (std::int64_t{paddle.Top} - ball.Top - ball.Height) / 2;
    }
    if (!bottom && game.BallDY < 0) {
        frames = (std::int64_t{ball.Top} - paddle.Top - paddle.Height) / 2;
    }
    frames = std::max<std::int64_t>(frames, 0);
    const std::int64_t x = FoldedX(ball.Left, game.BallDX, frames, std::int64_t{outerWidth} - ball.Width);
    return x + ball.Width / 2 - paddle.Width / 2;
}

}  // namespace

KeyMask SteerKeys(const Game& game, std::int32_t outerWidth, std::int32_t target1, std::int32_t target2,
                  bool steerPaddle2) {
    KeyMask keys = 0;
    const Box& p1 = game.schlaeger;
    const int side1 = SideKey(p1, game.Paddle1Drift, TargetLeft(game, p1, outerWidth, true));
    if (side1 < 0) {
        keys |= MaskOf(Key::Left);
    }
    if (side1 > 0) {
        keys |= MaskOf(Key::Right);
    }
    if (p1.Top > target1) {
        keys |= MaskOf(Key::Up);
    }
    if (p1.Top < target1) {
        keys |= MaskOf(Key::Down);
    }
    if (steerPaddle2) {
        const Box& p2 = game.schlaeger2;
        const int side2 = SideKey(p2, game.Paddle2Drift, TargetLeft(game, p2, outerWidth, false));
        if (side2 < 0) {
            keys |= MaskOf(Key::Kp4);
        }
        if (side2 > 0) {
            keys |= MaskOf(Key::Kp6);
        }
        if (p2.Top < target2) {
            keys |= MaskOf(Key::Kp2);
        }
        if (p2.Top > target2) {
            keys |= MaskOf(Key::Kp8);
        }
    }
    return keys;
}

KeyMask Autopilot::NextKeys(const Game& game) {
    if (!started_) {
        started_ = true;
        lives_ = game.Lives;
        target1_ = game.schlaeger.Top;
        target2_ = game.schlaeger2.Top;
    }
    if (game.Lives < lives_) {
        // A lost ball puts paddle 1 back at the bottom: start the next turn from there.
        target1_ = game.schlaeger.Top;
        planned1_ = false;
        planned2_ = false;
    }
    lives_ = game.Lives;

    if (game.BallDY > 0) {
        planned2_ = false;
        if (!planned1_) {
            target1_ = Choose(game, Side::Bottom);
            planned1_ = true;
        }
    }
    if (game.BallDY < 0) {
        planned1_ = false;
        if (steerPaddle2_ && !planned2_) {
            target2_ = Choose(game, Side::Top);
            planned2_ = true;
        }
    }
    return SteerKeys(game, outerWidth_, target1_, target2_, steerPaddle2_);
}

std::vector<std::int32_t> Autopilot::Candidates(const Game& game, Side side) const {
    // The tops the paddle can move to, two pixels a frame from where it is, that it can reach before
    // it meets the ball: nearer ones first.
    std::vector<std::int32_t> up;
    std::vector<std::int32_t> down;
    const Box& ball = game.ball;
    if (side == Side::Bottom) {
        const std::int32_t top = game.schlaeger.Top;
        const std::int64_t meet = (std::int64_t{top} + ball.Top + ball.Height) / 2;
        const std::int64_t highest = std::max<std::int64_t>(game.Paddle1Ceiling - 1, meet);
        for (std::int64_t v = std::int64_t{top} - 2; v >= highest; v -= 2) {
            up.push_back(static_cast<std::int32_t>(v));
        }
        for (std::int64_t v = std::int64_t{top} + 2; v <= Paddle1DownLimit; v += 2) {
            down.push_back(static_cast<std::int32_t>(v));
        }
    } else {
        const Box& p2 = game.schlaeger2;
        const std::int32_t top = p2.Top;
        const std::int64_t meet = (std::int64_t{top} + ball.Top - p2.Height) / 2;
        const std::int64_t lowest = std::min<std::int64_t>(game.Paddle2Floor + 1, meet);
        for (std::int64_t v = std::int64_t{top} + 2; v <= lowest; v += 2) {
            down.push_back(static_cast<std::int32_t>(v));
        }
        // The up key moves it from any top greater than the limit, so the last step can end one past it.
        for (std::int64_t v = std::int64_t{top} - 2; v >= Paddle2UpLimit - 1; v -= 2) {
            up.push_back(static_cast<std::int32_t>(v));
        }
    }
    const std::size_t all = up.size() + down.size() + 1;
    const std::size_t stride = (all + MaxCandidates - 1) / MaxCandidates;
    std::vector<std::int32_t> candidates{side == Side::Bottom ? game.schlaeger.Top : game.schlaeger2.Top};
    for (std::size_t i = stride - 1; i < std::max(up.size(), down.size()); i += stride) {
        if (i < up.size()) {
            candidates.push_back(up[i]);
        }
        if (i < down.size()) {
            candidates.push_back(down[i]);
        }
    }
    return candidates;
}

std::int64_t Autopilot::Evaluate(const Game& game, Side side, std::int32_t target1,
                                 std::int32_t target2) const {
    Game copy = game;
    QuietPlatform platform(outerWidth_, outerHeight_);
    // "Towards" is the direction in which the ball comes to the paddle being planned for.
    const std::int32_t towards = side == Side::Bottom ? 1 : -1;
    bool turned = false;
    int flights = 0;
    for (int frame = 1; frame <= MaxLookaheadFrames; ++frame) {
        platform.SetHeldKeys(SteerKeys(copy, outerWidth_, target1, target2, steerPaddle2_));
        const std::int32_t before = copy.BallDY * towards;
        FrameTick(copy, platform);
        if (platform.removed) {
            return frame;
        }
        if (platform.lost || platform.ended) {
            return -2;
        }
        const std::int32_t after = copy.BallDY * towards;
        if (!turned && before > 0 && after < 0) {
            turned = true;
        } else if (turned && before < 0 && after > 0) {
            if (++flights >= MaxFlights) {
                return -1;
            }
            turned = false;
        }
    }
    return -1;
}

std::int32_t Autopilot::Choose(const Game& game, Side side) {
    const std::int32_t current = side == Side::Bottom ? game.schlaeger.Top : game.schlaeger2.Top;
    std::int64_t bestFrames = -1;
    std::int32_t best = current;
    std::vector<std::int32_t> keepInPlay;
    for (const std::int32_t candidate : Candidates(game, side)) {
        const std::int64_t frames = side == Side::Bottom ? Evaluate(game, side, candidate, target2_)
                                                         : Evaluate(game, side, target1_, candidate);
        if (frames >= 0 && (bestFrames < 0 || frames < bestFrames)) {
            bestFrames = frames;
            best = candidate;
        }
        if (frames == -1) {
            keepInPlay.push_back(candidate);
        }
    }
    if (bestFrames >= 0 || keepInPlay.empty()) {
        return best;
    }
    // Nothing to hit from here: keep the ball in play, each time from another height.
    const std::size_t pick = (std::size_t{fallbacks_} * 7919u) % keepInPlay.size();
    ++fallbacks_;
    return keepInPlay[pick];
}

}  // namespace tessaroll
