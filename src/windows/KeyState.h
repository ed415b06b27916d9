#pragma once

#include "core/Platform.h"

namespace tessaroll {

// The keyboard as the game polls it, through GetAsyncKeyState: a key counts as held while it is
// down, and once more after a press since the previous query of that key, so a tap shorter than a
// frame still acts once. It reads the keyboard itself, whichever window has the focus (the help
// window's too). The keypad's 4, 6, 8 and 2 have their own codes while Num Lock is on; with Num Lock
// off they report the arrows and steer paddle 1.
class KeyState {
  public:
    // True while KEY is down, or when it was pressed since the previous query; the query consumes
    // that press.
    bool Query(Key key);

    // Drops the presses not yet queried (by querying every key once); keys that are down stay down.
    // A tap made while no frames ran, or into a menu or a box, must not move a paddle afterwards.
    void ForgetTaps();
};

}  // namespace tessaroll
