#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tessaroll {

// Where the samples last handed to the sound device came from.
enum class SoundSource : std::uint8_t {
    None,      // nothing queued yet, or no device
    File,      // the named WAV file
    Fallback,  // the built-in alert tone, because the file was missing or unreadable
};

// What the sound output is doing, as its sound thread last reported it.
enum class SoundState : std::uint8_t {
    Starting,  // the sound thread is still starting SDL's audio driver and opening the device
    Open,      // the device is open
    Resting,   // the device and the driver are closed until the next sound (Suspend)
    Silent,    // no driver or no device could be started: nothing plays, for good
};

// The game's sound output: one SDL audio device fed through SDL's audio queue. Sounds are WAV files
// in one folder (by default the folder of the running program file, never the working folder).
// One sound plays at a time: starting a sound drops whatever of the previous one is still queued.
//
// Everything that touches SDL runs on a sound thread of the object's own: starting the driver,
// opening and closing the device (with no sound server and no card SDL falls back to ALSA, and
// shutting that driver down waits up to 100 ms for its hot-plug thread to wake), reading and
// converting the files, queueing the samples. The game's thread
// only hands requests over and reads what the sound thread reported, under a lock that the sound
// thread holds for a few instructions at a time and never across an SDL call, so no call here waits
// for the sound system (except Settle and PendingBytes, which are for tests and tools). Construction
// starts the thread and returns; the first frame never waits for the driver.
//
// A sound asked for while the device is still being opened, or while it rests, is kept and starts in
// full once the device is open; of several such requests the last one plays, as it would have cut
// off the others anyway.
//
// Each file is read and converted to the device's format once, on its first use (or after Preload),
// and kept for the life of the object. A file that is missing or unreadable then plays the alert
// tone built into the program, and keeps doing so even if the file appears later.
//
// Nothing here throws to a caller or prints anything; with no sound device or server the object
// stays silent. SIGINT and SIGTERM keep ending the program. Call it from one thread (the game's);
// SDL's audio is one per process, and the sound threads of several objects take turns at it.
class GameSound {
  public:
    // Sounds from the folder of the running program file.
    GameSound();
    // Sounds from SOUNDFOLDER; an empty path finds no files (every sound is the alert tone).
    explicit GameSound(std::filesystem::path soundFolder);
    // For tests: BEFORESTART runs first thing on the sound thread, before SDL's driver starts.
    GameSound(std::filesystem::path soundFolder, std::function<void()> beforeStart);
    // Waits for the sound thread: if it is still starting, until the driver has answered; then it
    // closes the device (some 25 ms in SDL) and shuts the driver down.
    ~GameSound();
    GameSound(const GameSound&) = delete;
    GameSound& operator=(const GameSound&) = delete;

    // Has FILENAME read and converted as soon as the device is open, so that its first Play costs no
    // disk access.
    void Preload(std::string_view fileName) noexcept;
    // Starts FILENAME (or the alert tone), cutting off the sound still playing; returns at once. The
    // sound thread starts it within a fraction of a millisecond, or as soon as the device is open.
    void Play(std::string_view fileName) noexcept;

    // Closes the sound device and shuts SDL's audio driver down while the game has nothing to play,
    // so that neither the audio thread nor the driver's hot-plug thread keeps waking the processor.
    // Returns at once; the sound thread closes the device once the sound still playing has played
    // out, unless a Play comes first. The sounds read so far are kept; Resume, or the next Play,
    // opens the device again in the same format (if that fails, the next Play tries again).
    void Suspend() noexcept;
    // Has the device opened again after Suspend; does nothing otherwise.
    void Resume() noexcept;

    SoundState State() const noexcept;
    bool Suspended() const noexcept { return State() == SoundState::Resting; }
    // False while the sound thread is starting, and when no sound device could be opened: the object
    // then does nothing. A resting device still counts.
    bool HasDevice() const noexcept;

    // The file Play(FILENAME) reads, or an empty path when the sound folder is unknown.
    std::filesystem::path PathFor(std::string_view fileName) const;
    const std::filesystem::path& SoundFolder() const noexcept { return folder_; }
    // What the last Play that the sound thread carried out queued, and its size in bytes of the
    // device's format (None and 0 when it queued nothing).
    SoundSource LastQueued() const noexcept;
    std::size_t LastQueuedBytes() const noexcept;

    // For tests and tools; the game never waits for its sound. Waits until the sound thread has
    // started and carried out everything asked of it before this call (a Suspend counts as carried
    // out once the closing is arranged), or until LIMIT has passed: false then.
    bool Settle(std::chrono::milliseconds limit) const noexcept;
    // Bytes still waiting in the device's queue (0 without a device), as the sound thread sees them
    // once it has carried out what was asked before; waits for that (up to 10 s).
    std::size_t PendingBytes() const noexcept;

    // The folder of the running program file; empty if the system does not say.
    static std::filesystem::path ProgramFolder();

  private:
    struct Clip {
        std::vector<std::uint8_t> samples;  // device format; empty means "use the alert tone"
    };
    using Clock = std::chrono::steady_clock;

    // What the game's thread has asked for and the sound thread has not yet taken.
    struct Requests {
        std::optional<std::string> play;  // the last sound asked for
        std::vector<std::string> preload;
        bool open = false;  // Resume
    };

    // ---- The sound thread (each only there) ----
    void Run() noexcept;
    // Starts the driver, opens the device and converts the alert tone; false when nothing can play.
    bool Start();
    // SDL's audio subsystem, with the driver's threads; false when no driver can be started.
    bool StartDriver();
    void StopDriver();
    // Opens the device: the first time asking for our format and taking what SDL gives, after a rest
    // in exactly the format the sounds were converted to. False on failure.
    bool OpenDevice(bool firstTime);
    void CloseDevice();
    void Queue(std::string_view fileName);
    // Closes the device when the last sound has played out; otherwise says when to look again.
    std::optional<Clock::time_point> Rest();
    // How long BYTES of the device's format play.
    Clock::duration PlayingTime(std::size_t bytes) const;
    bool Stopping() const;
    const Clip& Find(std::string_view fileName);
    Clip LoadFile(std::string_view fileName) const;
    std::vector<std::uint8_t> ConvertWav(const void* bytes, std::size_t size) const;

    // ---- Fixed at construction ----
    std::filesystem::path folder_;
    std::function<void()> beforeStart_;
    std::vector<char> alertWav_;  // the built-in alert tone as a WAV file, read on the game's thread

    // ---- The sound thread's own ----
    std::uint32_t device_ = 0;  // SDL_AudioDeviceID; 0 = none (closed, resting or silent)
    int deviceRate_ = 0;
    std::uint16_t deviceFormat_ = 0;
    std::uint8_t deviceChannels_ = 0;
    std::uint16_t deviceFrames_ = 0;
    bool audioInitialised_ = false;
    std::vector<std::uint8_t> alertTone_;
    std::map<std::string, Clip, std::less<>> clips_;
    SoundSource queuedSource_ = SoundSource::None;
    std::size_t queuedBytes_ = 0;
    Clock::time_point playedOut_{};  // when the samples queued last will have reached the speaker

    // ---- Shared, under mutex_ ----
    mutable std::mutex mutex_;
    mutable std::condition_variable wakeSoundThread_;
    mutable std::condition_variable settled_;
    Requests requests_;
    bool rest_ = false;  // Suspend asked for the device to close; a Play or Resume takes it back
    bool stop_ = false;
    mutable std::uint64_t asked_ = 0;  // requests handed over so far
    std::uint64_t answered_ = 0;       // of those, the ones the sound thread has carried out
    SoundState state_ = SoundState::Starting;
    SoundSource lastSource_ = SoundSource::None;
    std::size_t lastBytes_ = 0;
    std::size_t pendingBytes_ = 0;

    std::thread soundThread_;  // last: starts once everything above exists
};

}  // namespace tessaroll
