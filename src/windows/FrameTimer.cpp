/*
 * Decides from two clocks when a frame is due and runs the tick. WaitMilliseconds and RunIfDue
 * measure from start_, the reading taken when the timer was enabled or just before the last tick,
 * and both demand that the two clocks have reached Interval. A disabled timer waits forever and
 * runs nothing.
 */
#include "windows/FrameTimer.h"

#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <utility>

namespace tessaroll {
namespace {

constexpr std::uint64_t IntervalMicros = std::uint64_t{FrameTimer::Interval} * 1000;

FrameTimer::Reading ReadClocks() {
    static const std::uint64_t frequency = [] {
        LARGE_INTEGER value{};
        QueryPerformanceFrequency(&value);
        return static_cast<std::uint64_t>(value.QuadPart > 0 ? value.QuadPart : 1);
    }();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    const auto count = static_cast<std::uint64_t>(now.QuadPart);
    // Whole seconds and the rest apart, so that nothing overflows.
    return FrameTimer::Reading{count / frequency * 1000000 + count % frequency * 1000000 / frequency,
                               timeGetTime()};
}

}  // namespace

FrameTimer::FrameTimer(std::function<void()> tick, Clock clock)
    : tick_(std::move(tick)), clock_(clock ? std::move(clock) : Clock(&ReadClocks)) {}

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
    const Reading now = clock_();
    const std::uint64_t waitedMicros = now.micros - start_.micros;
    const std::uint32_t waitedMillis = now.millis - start_.millis;
    // Rounded up, so that the loop does not wake early: after 14,300 microseconds 700 remain, and
    // (700 + 999) / 1000 gives 1 millisecond, not 0.
    const std::uint32_t counterWait =
        waitedMicros >= IntervalMicros
            ? 0
            : static_cast<std::uint32_t>((IntervalMicros - waitedMicros + 999) / 1000);
    const std::uint32_t clockWait = waitedMillis >= Interval ? 0 : Interval - waitedMillis;
    return std::max(counterWait, clockWait);
}

void FrameTimer::RunIfDue() {
    // A message loop run inside the tick may call this again; ticking_ turns that call away.
    if (!enabled_ || ticking_) {
        return;
    }
    const Reading now = clock_();
    if (now.micros - start_.micros < IntervalMicros || now.millis - start_.millis < Interval) {
        return;
    }
    // Measured from the readings just taken: the next wait neither grows by the time the frame takes
    // nor shrinks below Interval.
    start_ = now;
    ticking_ = true;
    // Clears ticking_ also when the tick throws; otherwise no frame would run again.
    struct TickingReset {
        bool& ticking;
        ~TickingReset() { ticking = false; }
    } const reset{ticking_};
    if (tick_) {
        tick_();
    }
}

}  // namespace tessaroll
