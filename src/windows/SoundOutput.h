#pragma once

#include <cstdint>
#include <functional>

namespace tessaroll {

// Whether the system has a wave output to play the game's sounds on. Without one the system's player
// plays nothing, not even its default sound, yet under Wine each sound still costs a thread of the
// player's and a look-up of the devices (the look-up alone takes about 2.3 ms there). So the game asks for
// the number of outputs when it first wants a sound and, as long as there is none, again at the first sound
// at least RecheckMillis after it last asked: an output plugged in while the game runs is used from then on.
// Once there is one, it does not ask any more and every sound goes to the player, as if it had never asked.
class SoundOutput {
  public:
    using CountOutputs = std::function<unsigned()>;
    using Clock = std::function<std::uint64_t()>;  // milliseconds
    static constexpr std::uint64_t RecheckMillis = 5000;

    // COUNT defaults to waveOutGetNumDevs, CLOCK to GetTickCount64.
    explicit SoundOutput(CountOutputs count = {}, Clock clock = {});

    // Whether a sound asked for now can be heard, asking the system when that is due.
    bool Available();

  private:
    CountOutputs count_;
    Clock clock_;
    bool asked_ = false;
    bool available_ = false;
    std::uint64_t askedAt_ = 0;
};

}  // namespace tessaroll
