/*
 * Polls eight keys with GetAsyncKeyState, whose record of presses Query and ForgetTaps both
 * consume.
 */
#include "windows/KeyState.h"

#include <windows.h>

#include <array>
#include <cstddef>

namespace tessaroll {
namespace {

// The virtual keys in the order of Key.
constexpr std::array<int, 8> VirtualKeys = {VK_LEFT,    VK_RIGHT,   VK_UP,      VK_DOWN,
                                            VK_NUMPAD4, VK_NUMPAD6, VK_NUMPAD2, VK_NUMPAD8};

}  // namespace

bool KeyState::Query(Key key) {
    // Nonzero covers both bits: the high one for down now, the low one for pressed since the last
    // call.
    return GetAsyncKeyState(VirtualKeys[static_cast<std::size_t>(key)]) != 0;
}

void KeyState::ForgetTaps() {
    for (const int virtualKey : VirtualKeys) {
        GetAsyncKeyState(virtualKey);
    }
}

}  // namespace tessaroll
