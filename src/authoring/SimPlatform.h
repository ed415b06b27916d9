#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Game.h"

namespace tessaroll {

// The game's surroundings without a window: keys come from a per-frame script, the outer size is
// fixed, and sounds, lost balls and messages are recorded as events in the order they happen. Removed
// bricks are counted.
class SimPlatform final : public Platform {
  public:
    SimPlatform(const Game& game, std::int32_t outerWidth, std::int32_t outerHeight)
        : game_(game), outerWidth_(outerWidth), outerHeight_(outerHeight) {}

    // The keys held during the coming frame.
    void SetHeldKeys(KeyMask keys) { held_ = keys; }

    bool KeyHeld(Key key) override { return (held_ & MaskOf(key)) != 0; }
    std::int32_t OuterWidth() override { return outerWidth_; }
    std::int32_t OuterHeight() override { return outerHeight_; }
    void FillPlayfieldRect(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void PlaySound(std::string_view fileName) override;
    void ShowMessage(std::string_view text) override;
    void EnableMenuItem(MenuItem, bool) override {}
    void EnableFrameTimer(bool enabled) override { timerEnabled_ = enabled; }
    void SetLabel(StatusLabel, std::string_view) override {}
    void LifeLost() override { events_.emplace_back("lose"); }
    void BrickRemoved(int, int, std::int32_t) override { ++bricksRemoved_; }
    void RoundEnded(RoundEnd end) override;

    bool TimerEnabled() const { return timerEnabled_; }
    // Bricks removed since the platform was made.
    std::int64_t BricksRemoved() const { return bricksRemoved_; }

    // Events since the last call, oldest first.
    std::vector<std::string> TakeEvents();

    // Set once a game has ended: how it ended, the message it showed, and the score and lives as they
    // stood then.
    bool Ended() const { return end_.has_value(); }
    std::optional<RoundEnd> End() const { return end_; }
    const std::string& Result() const { return result_; }
    std::int32_t ScoreAtEnd() const { return scoreAtEnd_; }
    std::int32_t LivesAtEnd() const { return livesAtEnd_; }

  private:
    const Game& game_;
    std::int32_t outerWidth_;
    std::int32_t outerHeight_;
    KeyMask held_ = 0;
    bool timerEnabled_ = false;
    std::vector<std::string> events_;
    std::optional<RoundEnd> end_;
    std::string result_;
    std::int32_t scoreAtEnd_ = 0;
    std::int32_t livesAtEnd_ = 0;
    std::int64_t bricksRemoved_ = 0;
};

}  // namespace tessaroll
