// The Win32 game's question whether there is a sound output: when it asks the system, and what it
// answers in between.

#include "windows/SoundOutput.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace tessaroll {
namespace {

// At each moment (milliseconds) a sound is wanted, the outputs the system would report if asked, and
// whether the sound is to be played and the system was asked for it.
struct Want {
    std::uint64_t at;
    unsigned outputs;
    bool played;
    bool asked;
};

struct Script {
    const char* name;
    std::vector<Want> wants;
};

// A failing case is named by its script.
void PrintTo(const Script& script, std::ostream* out) {
    *out << script.name;
}

class WindowsSoundOutputTest : public ::testing::TestWithParam<Script> {};

TEST_P(WindowsSoundOutputTest, AsksAtTheFirstSoundAndAgainOnlyAfterTheRecheckTimeWhileThereIsNone) {
    std::uint64_t now = 0;
    unsigned outputs = 0;
    int asked = 0;
    SoundOutput output(
        [&] {
            ++asked;
            return outputs;
        },
        [&] { return now; });
    const std::vector<Want>& wants = GetParam().wants;
    for (std::size_t i = 0; i < wants.size(); ++i) {
        now = wants[i].at;
        outputs = wants[i].outputs;
        const int askedBefore = asked;
        EXPECT_EQ(output.Available(), wants[i].played) << "sound " << i << " at " << now << " ms";
        EXPECT_EQ(asked - askedBefore, wants[i].asked ? 1 : 0) << "sound " << i << " at " << now << " ms";
    }
}

constexpr std::uint64_t Recheck = SoundOutput::RecheckMillis;
// A start far from zero: the clock is the system's time since it started.
constexpr std::uint64_t T = 86'400'000;

INSTANTIATE_TEST_SUITE_P(
    Scripts, WindowsSoundOutputTest,
    ::testing::Values(
        Script{"AnOutputFromTheStartIsAskedForOnce",
               {{T, 1, true, true}, {T + 15, 1, true, false}, {T + 3 * Recheck, 0, true, false}}},
        Script{"NoOutputIsAskedForAgainOnlyAfterTheRecheckTime",
               {{T, 0, false, true},
                {T + 15, 0, false, false},
                {T + Recheck - 1, 0, false, false},
                {T + Recheck, 0, false, true},
                {T + Recheck + 1, 0, false, false}}},
        Script{"AnOutputPluggedInIsUsedFromTheNextQuestionOn",
               {{T, 0, false, true},
                {T + 100, 2, false, false},
                {T + Recheck + 100, 2, true, true},
                {T + Recheck + 115, 0, true, false}}},
        Script{"TheRecheckTimeCountsFromTheLastQuestionNotFromTheStart",
               {{T, 0, false, true},
                {T + 4 * Recheck + 7, 0, false, true},
                {T + 5 * Recheck, 1, false, false},
                {T + 5 * Recheck + 7, 1, true, true}}},
        Script{"TheFirstSoundAsksWhateverTheClockSays",
               {{0, 0, false, true}, {1, 1, false, false}, {Recheck, 1, true, true}}}),
    [](const ::testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tessaroll
