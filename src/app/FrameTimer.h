#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

namespace tessaroll {

// The game's frame timer. While enabled it calls its tick on the GUI thread, each call at least
// Interval after the clock reading taken just before the previous call. A late call is not made up
// for: after a stall the next call comes at once and the one after it a whole interval later. It
// waits on one single-shot timer re-armed for the time still missing, so it keeps no processor
// busy, and it arms nothing at all while disabled.
//
// While the hold condition answers true (a menu of the program or one of its modal boxes is open)
// no call is made; the game goes on without catching up once the condition clears.
class FrameTimer : public QObject {
    Q_OBJECT

  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    static constexpr std::chrono::milliseconds Interval{15};

    // TICK is called for every frame. CLOCK defaults to std::chrono::steady_clock::now.
    explicit FrameTimer(std::function<void()> tick, QObject* parent = nullptr);
    FrameTimer(std::function<void()> tick, Clock clock, QObject* parent = nullptr);

    // Enabling a disabled timer takes the current reading as the start of the first wait; enabling an
    // enabled one or disabling a disabled one changes nothing. Disabling stops the wait at once.
    void SetEnabled(bool enabled);
    bool Enabled() const { return enabled_; }

    // Asked before every call; while it answers true no frame runs.
    void SetHoldCondition(std::function<bool()> held);

    // True while a wait is armed (never while disabled).
    bool Armed() const { return wait_.isActive(); }
    // The length of the wait armed last, in whole milliseconds; lets tests see what a wake-up armed.
    std::chrono::milliseconds ArmedFor() const { return wait_.intervalAsDuration(); }

    // Runs what a wake-up of the wait runs: calls the tick if it is due (and not held), then arms
    // the wait for the time still missing. Public so that tests can drive it with their own clock.
    void Wake();

  private:
    void ArmFor(std::chrono::steady_clock::duration remaining);

    std::function<void()> tick_;
    Clock clock_;
    std::function<bool()> held_;
    QTimer wait_;
    bool enabled_ = false;
    // Set while the tick runs: a nested event loop in it (a message box) must not start another frame.
    bool ticking_ = false;
    std::chrono::steady_clock::time_point start_{};  // the reading before the previous call
};

}  // namespace tessaroll
