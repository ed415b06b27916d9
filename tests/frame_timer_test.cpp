// The frame timer: when frames are due, what it arms, and its pacing on the real clock.

#include "app/FrameTimer.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <vector>

namespace tessaroll {
namespace {

using namespace std::chrono_literals;
using TimePoint = std::chrono::steady_clock::time_point;

// A timer on a clock the test sets by hand; Wake() stands in for the wait running out, so every
// reading is exact. The tick writes down the clock's time of each call.
class FrameTimerTest : public ::testing::Test {
  protected:
    FrameTimerTest() : timer_([this] { Tick(); }, [this] { return now_; }) {}

    void At(std::chrono::steady_clock::duration sinceStart) { now_ = start_ + sinceStart; }

    // Sets the clock to START + SINCESTART, wakes the timer and answers whether a frame ran.
    bool WakeAt(std::chrono::steady_clock::duration sinceStart) {
        At(sinceStart);
        const std::size_t before = ticks_.size();
        timer_.Wake();
        return ticks_.size() > before;
    }

    void Tick() {
        ticks_.push_back(now_);
        if (onTick_) {
            onTick_();
        }
    }

    const TimePoint start_ = TimePoint{} + 1000s;
    TimePoint now_ = start_;
    std::vector<TimePoint> ticks_;
    std::function<void()> onTick_;
    FrameTimer timer_;
};

TEST_F(FrameTimerTest, AFrameIsDueAWholeIntervalAfterTheReadingBeforeThePreviousOne) {
    timer_.SetEnabled(true);  // reading at 0 starts the first wait
    EXPECT_TRUE(timer_.Armed());
    EXPECT_EQ(timer_.ArmedFor(), 15ms);

    EXPECT_FALSE(WakeAt(14999us));  // a "15 ms" reading in whole milliseconds could be this
    EXPECT_TRUE(WakeAt(15ms));
    // The frame takes 4 ms; the next one is still due 15 ms after the reading taken before it.
    onTick_ = [this] { now_ += 4ms; };
    EXPECT_FALSE(WakeAt(29999us));
    EXPECT_TRUE(WakeAt(30ms));
    EXPECT_FALSE(WakeAt(44999us));
    EXPECT_TRUE(WakeAt(45ms));
    EXPECT_EQ(ticks_, (std::vector<TimePoint>{start_ + 15ms, start_ + 30ms, start_ + 45ms}));
    EXPECT_TRUE(timer_.Armed());
}

TEST_F(FrameTimerTest, AnEarlyWakeArmsForWhatIsMissingRoundedUp) {
    struct Case {
        std::chrono::microseconds wokenAt;  // since the previous frame's reading
        std::chrono::milliseconds armed;
    } const cases[] = {
        {0us, 15ms}, {1us, 15ms}, {10200us, 5ms}, {10999us, 5ms}, {11000us, 4ms}, {14999us, 1ms},
    };
    timer_.SetEnabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.wokenAt.count() << " us");
        EXPECT_FALSE(WakeAt(c.wokenAt));
        EXPECT_TRUE(timer_.Armed());
        EXPECT_EQ(timer_.ArmedFor(), c.armed);
    }
    // A frame that runs arms a whole interval from its reading.
    EXPECT_TRUE(WakeAt(15ms));
    EXPECT_EQ(timer_.ArmedFor(), 15ms);
}

TEST_F(FrameTimerTest, AStallIsNotMadeUpFor) {
    timer_.SetEnabled(true);
    EXPECT_TRUE(WakeAt(100ms));  // late: runs at once
    EXPECT_EQ(timer_.ArmedFor(), 15ms);
    EXPECT_FALSE(WakeAt(100ms));  // no second frame for the time lost
    EXPECT_FALSE(WakeAt(114ms));
    EXPECT_TRUE(WakeAt(115ms));
    EXPECT_FALSE(WakeAt(129ms));
    EXPECT_EQ(ticks_.size(), 2U);
}

TEST_F(FrameTimerTest, ADisabledTimerNeitherTicksNorArms) {
    EXPECT_FALSE(timer_.Enabled());  // as created
    EXPECT_FALSE(WakeAt(1s));
    EXPECT_FALSE(timer_.Armed());

    timer_.SetEnabled(true);
    timer_.SetEnabled(false);
    EXPECT_FALSE(timer_.Armed());
    EXPECT_FALSE(WakeAt(2s));
    EXPECT_FALSE(timer_.Armed());

    timer_.SetEnabled(false);  // disabling twice changes nothing
    EXPECT_FALSE(timer_.Enabled());
    EXPECT_FALSE(timer_.Armed());
    EXPECT_FALSE(WakeAt(3s));
    EXPECT_TRUE(ticks_.empty());
}

TEST_F(FrameTimerTest, EnablingStartsTheFirstWaitAtThatReading) {
    At(1s);  // long after the timer was made
    timer_.SetEnabled(true);
    EXPECT_FALSE(WakeAt(1s + 14ms));
    EXPECT_TRUE(WakeAt(1s + 15ms));

    // Paused after a frame and resumed much later: again a whole wait from the resume.
    timer_.SetEnabled(false);
    At(2s);
    timer_.SetEnabled(true);
    EXPECT_FALSE(WakeAt(2s + 1ms));
    EXPECT_FALSE(WakeAt(2s + 14ms));
    EXPECT_TRUE(WakeAt(2s + 15ms));
}

TEST_F(FrameTimerTest, EnablingAnEnabledTimerChangesNothing) {
    timer_.SetEnabled(true);
    EXPECT_FALSE(WakeAt(10ms));
    EXPECT_EQ(timer_.ArmedFor(), 5ms);
    timer_.SetEnabled(true);  // neither restarts the wait nor re-arms it
    EXPECT_EQ(timer_.ArmedFor(), 5ms);
    EXPECT_TRUE(WakeAt(15ms));
}

TEST_F(FrameTimerTest, NoFrameWhileHeldAndOneWhenTheHoldClears) {
    bool held = false;
    timer_.SetHoldCondition([&held] { return held; });
    timer_.SetEnabled(true);
    EXPECT_TRUE(WakeAt(15ms));

    held = true;
    EXPECT_FALSE(WakeAt(30ms));
    EXPECT_TRUE(timer_.Armed());  // looks again an interval later
    EXPECT_EQ(timer_.ArmedFor(), 15ms);
    EXPECT_FALSE(WakeAt(45ms));
    EXPECT_FALSE(WakeAt(500ms));

    held = false;
    EXPECT_TRUE(WakeAt(503ms));   // the frame that was due
    EXPECT_FALSE(WakeAt(503ms));  // and no burst for the frames missed
    EXPECT_FALSE(WakeAt(517ms));
    EXPECT_TRUE(WakeAt(518ms));
    EXPECT_EQ(ticks_.size(), 3U);
}

TEST_F(FrameTimerTest, AFrameThatEndsTheGameLeavesNothingArmed) {
    onTick_ = [this] { timer_.SetEnabled(false); };
    timer_.SetEnabled(true);
    EXPECT_TRUE(WakeAt(15ms));
    EXPECT_FALSE(timer_.Enabled());
    EXPECT_FALSE(timer_.Armed());
    EXPECT_FALSE(WakeAt(100ms));
    EXPECT_EQ(ticks_.size(), 1U);
}

TEST_F(FrameTimerTest, AFrameThatSwitchesTheTimerOffAndOnWaitsFromTheSwitch) {
    onTick_ = [this] {
        now_ += 3ms;
        timer_.SetEnabled(false);
        timer_.SetEnabled(true);
    };
    timer_.SetEnabled(true);
    EXPECT_TRUE(WakeAt(15ms));  // switched on again at 18 ms
    onTick_ = nullptr;
    EXPECT_TRUE(timer_.Enabled());
    EXPECT_TRUE(timer_.Armed());
    EXPECT_EQ(timer_.ArmedFor(), 15ms);
    EXPECT_FALSE(WakeAt(32ms));
    EXPECT_TRUE(WakeAt(33ms));
    EXPECT_EQ(ticks_.size(), 2U);
}

TEST_F(FrameTimerTest, AFrameThatThrowsLeavesTheTimerRunning) {
    onTick_ = [] { throw std::runtime_error("frame failed"); };
    timer_.SetEnabled(true);
    At(15ms);
    EXPECT_THROW(timer_.Wake(), std::runtime_error);
    onTick_ = nullptr;
    EXPECT_TRUE(timer_.Enabled());
    EXPECT_TRUE(timer_.Armed());
    EXPECT_FALSE(WakeAt(29ms));
    EXPECT_TRUE(WakeAt(30ms));
}

// A message box inside a frame runs a nested event loop in which the wait can run out.
TEST_F(FrameTimerTest, AWakeDuringAFrameStartsNoOther) {
    onTick_ = [this] {
        onTick_ = nullptr;
        now_ += 40ms;
        timer_.Wake();
    };
    timer_.SetEnabled(true);
    EXPECT_TRUE(WakeAt(15ms));
    EXPECT_EQ(ticks_.size(), 1U);
    EXPECT_TRUE(timer_.Armed());
    EXPECT_TRUE(WakeAt(55ms));  // once the frame is over the next one runs
}

// On the real clock and Qt's own timer. The clock is the steady clock, wrapped so that the test
// learns the reading taken before each frame.
TEST(FrameTimerRealTime, FramesKeepTheirDistanceWithoutBusyWaiting) {
    constexpr std::size_t Frames = 20;
    QEventLoop loop;
    int readings = 0;
    TimePoint lastReading;
    std::vector<TimePoint> frameReadings;  // the reading before each frame
    std::vector<TimePoint> frameStarts;    // the steady clock when each frame began
    FrameTimer* self = nullptr;
    FrameTimer timer(
        [&] {
            frameReadings.push_back(lastReading);
            frameStarts.push_back(std::chrono::steady_clock::now());
            if (frameReadings.size() == Frames) {
                self->SetEnabled(false);
                loop.quit();
            }
        },
        [&] {
            ++readings;
            lastReading = std::chrono::steady_clock::now();
            return lastReading;
        });
    self = &timer;

    QTimer::singleShot(10s, &loop, &QEventLoop::quit);  // only so that a broken timer cannot hang the run
    timer.SetEnabled(true);
    const TimePoint enabledAt = lastReading;
    loop.exec();

    ASSERT_EQ(frameReadings.size(), Frames);
    EXPECT_GE(frameStarts[0] - enabledAt, FrameTimer::Interval);
    for (std::size_t i = 1; i < Frames; ++i) {
        SCOPED_TRACE(::testing::Message() << "frame " << i);
        EXPECT_GE(frameReadings[i] - frameReadings[i - 1], FrameTimer::Interval);
        EXPECT_GE(frameStarts[i] - frameReadings[i - 1], FrameTimer::Interval);
    }
    // One reading to switch on and about one per frame: a timer that polled every millisecond, or spun,
    // would read the clock many times per frame.
    EXPECT_LE(readings, static_cast<int>(2 * Frames + 1));

    // Switched off inside its frame: nothing armed, and no frame comes later.
    EXPECT_FALSE(timer.Armed());
    QTimer::singleShot(100ms, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(frameReadings.size(), Frames);
}

TEST(FrameTimerRealTime, TheDefaultClockDrivesFramesUntilSwitchedOff) {
    QEventLoop loop;
    int frames = 0;
    FrameTimer timer([&] {
        if (++frames == 3) {
            loop.quit();
        }
    });
    QTimer::singleShot(10s, &loop, &QEventLoop::quit);  // only so that a broken timer cannot hang the run
    timer.SetEnabled(true);
    loop.exec();
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(timer.Armed());

    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Armed());
    QTimer::singleShot(100ms, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(frames, 3);
}

}  // namespace
}  // namespace tessaroll
