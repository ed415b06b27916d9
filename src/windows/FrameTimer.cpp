#include "windows/FrameTimer.h"

#include <windows.h>

#include <mmsystem.h>

#include <utility>

namespace tessaroll {

FrameTimer::FrameTimer(std::function<void()> tick, Clock clock)
    : tick_(std::move(tick)),
      clock_(clock ? std::move(clock) : Clock([] { return static_cast<std::uint32_t>(timeGetTime()); })) {}

void FrameTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    if (enabled_) {
        start_ = clock_();
    }
}

std::uint32_t FrameTimer::WaitMilliseconds() const {
    if (!enabled_) {
        return Forever;
    }
    const std::uint32_t waited = clock_() - start_;
    return waited >= Interval ? 0 : Interval - waited;
}

void FrameTimer::RunIfDue() {
    if (!enabled_ || ticking_) {
        return;
    }
    const std::uint32_t now = clock_();
    if (now - start_ < Interval) {
        return;
    }
    // Measured from the reading just taken: the next wait neither grows by the time the frame takes
    // nor shrinks below Interval.
    start_ = now;
    ticking_ = true;
    struct TickingReset {
        bool& ticking;
        ~TickingReset() { ticking = false; }
    } const reset{ticking_};
    if (tick_) {
        tick_();
    }
}

}  // namespace tessaroll
