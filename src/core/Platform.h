#pragma once

#include <cstdint>
#include <string_view>

namespace tessaroll {

// The eight keys the paddle step polls, in the order it polls them.
enum class Key : std::uint8_t { Left, Right, Up, Down, Kp4, Kp6, Kp2, Kp8 };

// Keys held in one frame, one bit per Key: how the tools and the autopilot hand keys to a platform.
using KeyMask = std::uint8_t;

constexpr KeyMask MaskOf(Key key) {
    return static_cast<KeyMask>(1u << static_cast<unsigned>(key));
}

// The menu items the game core switches on and off.
enum class MenuItem : std::uint8_t { Spielstarten1, Levelladen1, Multiplayer1, Pause1 };

// The two status labels: Label1 shows the score, Label2 the lives.
enum class StatusLabel : std::uint8_t { Label1, Label2 };

// How a round ended: the level cleared, or the last life lost.
enum class RoundEnd : std::uint8_t { Won, Lost };

// Everything the game core asks of the window around it. The core calls these synchronously and
// in a fixed order; a window implements them on screen, the simulator records them.
class Platform {
  public:
    virtual ~Platform() = default;

    // True while the key is down, and once more after a press since the previous query of that key.
    virtual bool KeyHeld(Key key) = 0;
    // The main window's size including frame, caption and menu bar; read afresh at each use.
    virtual std::int32_t OuterWidth() = 0;
    virtual std::int32_t OuterHeight() = 0;
    // Fills the rectangle (right and bottom exclusive) of the playfield picture with its current pen
    // and brush.
    virtual void FillPlayfieldRect(std::int32_t left, std::int32_t top, std::int32_t right,
                                   std::int32_t bottom) = 0;
    // Starts a sound file that lies beside the program; returns at once and never fails.
    virtual void PlaySound(std::string_view fileName) = 0;
    // Shows a modal OK message and returns when the player has closed it.
    virtual void ShowMessage(std::string_view text) = 0;
    virtual void EnableMenuItem(MenuItem item, bool enabled) = 0;
    virtual void EnableFrameTimer(bool enabled) = 0;
    virtual void SetLabel(StatusLabel label, std::string_view text) = 0;
    // Told first thing when a ball is lost, before the lives label changes. The window has nothing to
    // do here; the simulator records it.
    virtual void LifeLost() {}
    // Told when a hit removes a brick (any type but the indestructible one), after the brick is made
    // invisible and painted over and before its sound: row 1 to 25, column 1 to 15, and its type. The
    // window has nothing to do here; the tools count the bricks with it.
    virtual void BrickRemoved(int /*row*/, int /*column*/, std::int32_t /*typ*/) {}
    // Told first thing when a round ends, before the timer stops and the end message is shown: score,
    // lives and grid still stand as the round left them. The window has nothing to do here (it shows
    // the message); the tools and the autopilot learn the outcome from it.
    virtual void RoundEnded(RoundEnd /*end*/) {}
};

}  // namespace tessaroll
