#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/Cell.h"
#include "core/Game.h"
#include "core/LevelStart.h"
#include "core/Platform.h"

namespace tessaroll::fuzz {

// Stops the run with a message; libFuzzer keeps the input that got here.
[[noreturn]] inline void Broken(const char* what, std::int64_t frame) {
    std::fprintf(stderr, "tessaroll fuzz: %s (frame %lld)\n", what, static_cast<long long>(frame));
    std::abort();
}

inline void Expect(bool holds, const char* what, std::int64_t frame) {
    if (!holds) {
        Broken(what, frame);
    }
}

// Whether a visible brick that is not indestructible still stands: the game is won only without one.
inline bool DestructibleBrickStands(const BrickGrid& grid) {
    for (const auto& row : grid) {
        for (const TBrick& brick : row) {
            if (brick.visible && brick.typ != IndestructibleBrick) {
                return true;
            }
        }
    }
    return false;
}

// The window as the game core sees it, without a window: keys come from the held mask of the current
// frame, the outer size is fixed, and what the core asks for is written down in fixed-size fields.
// Nothing here touches the heap, so every allocation during a frame is the core's own.
class RecordingPlatform final : public Platform {
  public:
    // The outer size of the window with its frame and menu bar, as the game usually finds it.
    static constexpr std::int32_t Width = UsualOuterWidth;
    static constexpr std::int32_t Height = UsualOuterHeight;

    explicit RecordingPlatform(const Game& game) : game_(game) {}

    // Starts a frame: the keys held during it (one bit per Key) and fresh per-frame records.
    void BeginFrame(std::int64_t frame, std::uint8_t heldKeys) {
        frame_ = frame;
        held_ = heldKeys;
        lastKeyQueried_ = -1;
        roundEnds = 0;
        messages = 0;
    }

    bool KeyHeld(Key key) override {
        // Each key is asked once a frame, in the order of Key: a query also takes a tap away.
        const int index = static_cast<int>(key);
        Expect(index > lastKeyQueried_, "a key was queried twice or out of order in one frame", frame_);
        lastKeyQueried_ = index;
        const bool keypad = key == Key::Kp4 || key == Key::Kp6 || key == Key::Kp2 || key == Key::Kp8;
        Expect(!keypad || game_.Opponent == OpponentHuman, "keypad queried without a human opponent", frame_);
        return (held_ & (1u << index)) != 0;
    }
    std::int32_t OuterWidth() override { return Width; }
    std::int32_t OuterHeight() override { return Height; }
    void FillPlayfieldRect(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
    void PlaySound(std::string_view fileName) override {
        Expect(fileName == "chop.wav" || fileName == "button.wav", "unknown sound", frame_);
    }
    void RoundEnded(RoundEnd end) override {
        ++roundEnds;
        end_ = end;
        // Told while the round still stands as it ended: why it ended must hold.
        if (end == RoundEnd::Lost) {
            Expect(game_.Lives == 0, "a round lost with lives left", frame_);
        } else {
            Expect(!DestructibleBrickStands(game_.grid), "a round won with a destructible brick standing",
                   frame_);
        }
    }
    void ShowMessage(std::string_view text) override {
        ++messages;
        // The round ends with the timer already off, and the player sees why it ended.
        Expect(!timerEnabled, "end message shown while the frame timer runs", frame_);
        Expect(messages == roundEnds && text == RoundEndMessage(end_),
               "an end message not of the round's end", frame_);
    }
    void LifeLost() override { Expect(game_.Lives >= 1, "a ball lost with no lives left", frame_); }
    void BrickRemoved(int row, int column, std::int32_t typ) override {
        // Told of the brick just removed: a destructible one, at its place in the grid, already gone.
        Expect(InGrid({row, column}), "a removed brick outside the grid", frame_);
        const TBrick& brick = BrickAt(game_.grid, {row, column});
        Expect(!brick.visible && brick.typ == typ && typ != IndestructibleBrick,
               "a brick reported removed that was not", frame_);
    }
    void EnableMenuItem(MenuItem item, bool enabled) override {
        menuEnabled[static_cast<std::size_t>(item)] = enabled;
    }
    void EnableFrameTimer(bool enabled) override { timerEnabled = enabled; }
    void SetLabel(StatusLabel label, std::string_view text) override {
        Label& shown = label == StatusLabel::Label1 ? label1 : label2;
        Expect(text.size() <= sizeof shown.text, "label text too long", frame_);
        shown.length = text.size();
        for (std::size_t i = 0; i < text.size(); ++i) {
            shown.text[i] = text[i];
        }
    }

    struct Label {
        char text[32] = {};
        std::size_t length = 0;

        std::string_view View() const { return std::string_view(text, length); }
    };

    bool timerEnabled = false;
    // By MenuItem, as the window starts: no game to start or pause before a level is loaded.
    bool menuEnabled[4] = {false, true, true, false};
    Label label1;       // the score
    Label label2;       // the lives
    int roundEnds = 0;  // ends of a round told in the current frame
    int messages = 0;   // end messages shown in the current frame

  private:
    const Game& game_;
    std::int64_t frame_ = 0;
    std::uint8_t held_ = 0;
    int lastKeyQueried_ = -1;
    RoundEnd end_ = RoundEnd::Lost;
};

}  // namespace tessaroll::fuzz
