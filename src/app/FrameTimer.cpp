#include "app/FrameTimer.h"

#include <utility>

namespace tessaroll {

FrameTimer::FrameTimer(std::function<void()> tick, QObject* parent)
    : FrameTimer(
          std::move(tick), [] { return std::chrono::steady_clock::now(); }, parent) {}

FrameTimer::FrameTimer(std::function<void()> tick, Clock clock, QObject* parent)
    : QObject(parent), tick_(std::move(tick)), clock_(std::move(clock)) {
    // A precise single shot: a coarse timer may wake up to 5 % off the wait, and a repeating one keeps
    // a fixed grid and makes up for late frames, which would bring two frames closer than Interval.
    wait_.setSingleShot(true);
    wait_.setTimerType(Qt::PreciseTimer);
    connect(&wait_, &QTimer::timeout, this, &FrameTimer::Wake);
}

void FrameTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) {
        return;
    }
    enabled_ = enabled;
    if (enabled_) {
        start_ = clock_();
        ArmFor(Interval);
    } else {
        wait_.stop();
    }
}

void FrameTimer::SetHoldCondition(std::function<bool()> held) {
    held_ = std::move(held);
}

void FrameTimer::Wake() {
    if (!enabled_) {
        wait_.stop();
        return;
    }
    const auto now = clock_();
    const auto waited = now - start_;
    if (waited < Interval) {
        ArmFor(Interval - waited);
        return;
    }
    // Held, or woken by a nested event loop inside the frame still running: look again an interval
    // later. The frame stays due, so the first look after the hold clears runs exactly one.
    if (ticking_ || (held_ && held_())) {
        ArmFor(Interval);
        return;
    }

    // Armed before the call, measured from the reading just taken: the next wait then neither grows by
    // the time the frame takes nor shrinks below Interval. A tick that switches the timer off (or off
    // and on again) stops or re-arms this wait itself, and a tick that throws leaves the timer
    // running with the next frame due an interval from now.
    start_ = now;
    ArmFor(Interval);
    if (tick_) {
        ticking_ = true;
        struct TickingReset {
            bool& ticking;
            ~TickingReset() { ticking = false; }
        } const reset{ticking_};
        tick_();
    }
}

// Rounded up to whole milliseconds: a wait cut short by the rounding would only wake early and arm
// once more.
void FrameTimer::ArmFor(std::chrono::steady_clock::duration remaining) {
    wait_.start(std::chrono::ceil<std::chrono::milliseconds>(remaining));
}

}  // namespace tessaroll
