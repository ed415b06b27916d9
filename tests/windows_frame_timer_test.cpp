// The Win32 game's frame timer: when a frame is due on its two clocks, how long the message loop may
// sleep, and what it never does (catch up, tick while disabled, tick inside a tick).

#include "windows/FrameTimer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace tessaroll {
namespace {

using Reading = FrameTimer::Reading;

// A timer on clocks the test sets by hand. The tick writes down the readings of each call.
class WindowsFrameTimerTest : public ::testing::Test {
  protected:
    WindowsFrameTimerTest() : timer_([this] { Tick(); }, [this] { return Now(); }) {}

    // Both clocks START + the given microseconds and milliseconds.
    void At(std::uint64_t micros, std::uint32_t millis) {
        micros_ = micros;
        millis_ = millis;
    }
    Reading Now() const { return Reading{StartMicros + micros_, StartMillis + millis_}; }

    // Sets the clocks, lets the timer run a due frame and answers whether one ran.
    bool RunAt(std::uint64_t micros, std::uint32_t millis) {
        At(micros, millis);
        const std::size_t before = ticks_.size();
        timer_.RunIfDue();
        return ticks_.size() > before;
    }

    void Tick() {
        ticks_.push_back(micros_);
        if (onTick_) {
            onTick_();
        }
    }

    static constexpr std::uint64_t StartMicros = 5'000'000'000;
    // Seven milliseconds before the millisecond clock wraps round.
    static constexpr std::uint32_t StartMillis = 0xFFFFFFF9;
    std::uint64_t micros_ = 0;
    std::uint32_t millis_ = 0;
    std::vector<std::uint64_t> ticks_;  // microseconds since the start
    std::function<void()> onTick_;
    FrameTimer timer_;
};

TEST_F(WindowsFrameTimerTest, AFrameIsDueOnlyWhenBothClocksHaveGoneOnAWholeInterval) {
    struct Case {
        std::uint64_t micros;
        std::uint32_t millis;
        bool due;
        std::uint32_t wait;  // what the loop may sleep, in milliseconds rounded up
    };
    const Case cases[] = {
        {0, 0, false, 15},      {10'000, 10, false, 5}, {10'500, 10, false, 5},  // 4.5 ms left on the counter
        {10'500, 9, false, 6},   // the millisecond clock is further behind
        {14'999, 15, false, 1},  // "15 ms" in whole milliseconds, 14.999 ms in truth
        {15'000, 14, false, 1},  // 15 ms in truth, the millisecond clock a tick behind
        {40'000, 14, false, 1},  // however far the counter has gone
        {15'000, 15, true, 0},  {15'300, 16, true, 0},
    };
    for (const Case& c : cases) {
        timer_.SetEnabled(false);
        At(0, 0);
        timer_.SetEnabled(true);  // the readings at 0 start the wait
        At(c.micros, c.millis);
        EXPECT_EQ(timer_.WaitMilliseconds(), c.wait) << c.micros << " us, " << c.millis << " ms";
        EXPECT_EQ(RunAt(c.micros, c.millis), c.due) << c.micros << " us, " << c.millis << " ms";
    }
}

TEST_F(WindowsFrameTimerTest, EachFrameIsAnIntervalAfterTheReadingsBeforeThePreviousOneAcrossTheWrap) {
    timer_.SetEnabled(true);
    // Every frame takes 4 ms: the next is still due 15 ms after the readings taken before it, also
    // when the millisecond clock has wrapped round to 0 in between.
    onTick_ = [this] { At(micros_ + 4'000, millis_ + 4); };
    EXPECT_TRUE(RunAt(15'000, 15));
    EXPECT_FALSE(RunAt(29'999, 30));
    EXPECT_FALSE(RunAt(30'000, 29));
    EXPECT_TRUE(RunAt(30'000, 30));
    EXPECT_TRUE(RunAt(45'200, 45));
    EXPECT_EQ(ticks_, (std::vector<std::uint64_t>{15'000, 30'000, 45'200}));
}

TEST_F(WindowsFrameTimerTest, AStallIsNotMadeUpFor) {
    timer_.SetEnabled(true);
    // A menu ran its own loop for a second: one frame, and the next a whole interval later.
    EXPECT_TRUE(RunAt(1'000'000, 1000));
    EXPECT_FALSE(RunAt(1'000'001, 1000));
    EXPECT_EQ(timer_.WaitMilliseconds(), 15u);
    EXPECT_FALSE(RunAt(1'014'999, 1015));
    EXPECT_TRUE(RunAt(1'015'000, 1015));
    EXPECT_EQ(ticks_.size(), 2u);
}

TEST_F(WindowsFrameTimerTest, ADisabledTimerNeitherTicksNorWaitsAndEnablingStartsTheWait) {
    EXPECT_EQ(timer_.WaitMilliseconds(), FrameTimer::Forever);
    EXPECT_FALSE(RunAt(100'000, 100));
    timer_.SetEnabled(true);  // the wait starts at 100 ms
    EXPECT_FALSE(RunAt(114'999, 114));
    timer_.SetEnabled(true);  // already enabled: the wait does not start again
    EXPECT_TRUE(RunAt(115'000, 115));
    timer_.SetEnabled(false);
    EXPECT_EQ(timer_.WaitMilliseconds(), FrameTimer::Forever);
    EXPECT_FALSE(RunAt(500'000, 500));
    timer_.SetEnabled(false);
    timer_.SetEnabled(true);
    EXPECT_EQ(timer_.WaitMilliseconds(), 15u);
    EXPECT_FALSE(RunAt(514'000, 514));
    EXPECT_TRUE(RunAt(515'000, 515));
    EXPECT_EQ(ticks_, (std::vector<std::uint64_t>{115'000, 515'000}));
}

TEST_F(WindowsFrameTimerTest, AFrameDoesNotRunInsideAFrame) {
    timer_.SetEnabled(true);
    // A message box inside the frame lets the loop come round when another frame would be due.
    onTick_ = [this] {
        At(micros_ + 20'000, millis_ + 20);
        timer_.RunIfDue();
    };
    EXPECT_TRUE(RunAt(15'000, 15));
    EXPECT_EQ(ticks_, (std::vector<std::uint64_t>{15'000}));
}

}  // namespace
}  // namespace tessaroll
