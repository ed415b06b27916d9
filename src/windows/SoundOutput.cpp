/*
 * Caches whether a wave output exists, keeping a yes for good and renewing a no after
 * RecheckMillis.
 */
#include "windows/SoundOutput.h"

#include <windows.h>

#include <mmsystem.h>

#include <utility>

namespace tessaroll {

SoundOutput::SoundOutput(CountOutputs count, Clock clock)
    : count_(count ? std::move(count) : CountOutputs([] { return waveOutGetNumDevs(); })),
      clock_(clock ? std::move(clock) : Clock([] { return GetTickCount64(); })) {}

bool SoundOutput::Available() {
    if (available_) {
        return true;
    }
    const std::uint64_t now = clock_();
    // asked_ lets the first call ask whatever the clock reads; 4,999 ms later is still too soon,
    // 5,000 is enough.
    if (!asked_ || now - askedAt_ >= RecheckMillis) {
        asked_ = true;
        askedAt_ = now;
        available_ = count_() > 0;
    }
    return available_;
}

}  // namespace tessaroll
