#pragma once

#include <cstdint>
#include <functional>

namespace tessaroll {

// The game's frame timer. While enabled it calls its tick on the GUI thread, each call at least
// Interval milliseconds after the clock readings taken just before the previous call; a late call is
// not made up for. It reads two clocks and waits for both: the game's millisecond clock (timeGetTime),
// on which frames are 15 ms apart, and a microsecond counter (QueryPerformanceCounter), because on
// whole milliseconds a reading taken late in its millisecond let the next frame come up to 1 ms
// early in real time, 14.3 ms after the last under Wine. The millisecond clock's readings are
// compared as unsigned 32-bit differences, so its wrap-around after 49 days does no harm. It owns no
// thread and no system timer: the program's message loop asks it how long it may wait for a message
// (WaitMilliseconds) and lets it run a due frame (RunIfDue) whenever it comes round. So no frame runs
// while a menu, a message box or the open dialog runs a message loop of its own, and the game goes on
// afterwards without catching up.
class FrameTimer {
  public:
    // One reading of both clocks.
    struct Reading {
        std::uint64_t micros = 0;  // the microsecond counter
        std::uint32_t millis = 0;  // the millisecond clock
    };
    using Clock = std::function<Reading()>;
    static constexpr std::uint32_t Interval = 15;         // milliseconds
    static constexpr std::uint32_t Forever = 0xFFFFFFFF;  // INFINITE: wait for a message alone

    // TICK is called for every frame. CLOCK defaults to QueryPerformanceCounter in microseconds and
    // timeGetTime.
    explicit FrameTimer(std::function<void()> tick, Clock clock = {});

    // Enabling a disabled timer takes the current reading as the start of the first wait; enabling an
    // enabled one or disabling a disabled one changes nothing.
    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }

    // How long the message loop may sleep before the next frame is due, in milliseconds rounded up,
    // until both clocks have come round: Forever while disabled, 0 when a frame is due now.
    std::uint32_t WaitMilliseconds() const;
    // Calls the tick when a frame is due on both clocks.
    void RunIfDue();

  private:
    std::function<void()> tick_;
    Clock clock_;
    bool enabled_ = false;
    bool ticking_ = false;  // set while the tick runs: it never runs twice at once
    Reading start_;         // the readings before the previous call
};

}  // namespace tessaroll
