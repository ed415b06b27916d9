#pragma once

#include <QObject>

#include <array>

#include "core/Platform.h"

namespace tessaroll {

// The keyboard as the game polls it: a key counts as held while it is down, and once more after a
// press since the previous query of that key, so a tap shorter than a frame still acts once.
//
// It watches the key events that reach any window of the program (the help window included) through
// an application-wide event filter and never consumes them. The numeric keypad's 4, 6, 8 and 2 are
// told apart from the arrow keys while Num Lock is on; with Num Lock off the keypad sends arrows and
// they steer paddle 1. Auto-repeat is not a new press. Keys typed into other programs are never seen,
// and when the program loses the focus every key counts as released, since their releases will go
// elsewhere. Presses that go to an open menu or a modal box work that menu or box, not the paddles.
class KeyState : public QObject {
    Q_OBJECT

  public:
    // Starts watching the application's key events (a QGuiApplication must exist).
    explicit KeyState(QObject* parent = nullptr);
    ~KeyState() override;

    // True while KEY is down, or when it was pressed since the previous query of KEY; the query
    // consumes that press.
    bool Query(Key key);

    // Every key up, no press pending.
    void ReleaseAll();

    // Drops the presses not yet queried; keys that are down stay down. A tap made while no frames ran
    // (long before a game, or during a pause) must not move a paddle once they run again.
    void ForgetTaps();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct State {
        bool down = false;
        bool pressedSinceQuery = false;
        unsigned long releaseTimestamp = 0;  // of the last real release, to spot unflagged auto-repeat
        bool releaseSeen = false;
    };
    std::array<State, 8> keys_{};
};

}  // namespace tessaroll
