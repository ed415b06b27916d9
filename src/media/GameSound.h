#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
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

// The game's sound output: one SDL audio device fed through SDL's audio queue. Sounds are WAV files
// in one folder (by default the folder of the running program file, never the working folder).
// One sound plays at a time: starting a sound drops whatever of the previous one is still queued.
//
// Each file is read and converted to the device's format once, on its first use (or by Preload at
// start-up), and kept for the life of the object. A file that is missing or unreadable then plays
// the alert tone built into the program, and keeps doing so even if the file appears later.
//
// Nothing here throws to a caller of Play or Preload or prints anything; with no sound device or
// server the object stays silent. SIGINT and SIGTERM keep ending the program. Use it from one thread.
class GameSound {
  public:
    // Sounds from the folder of the running program file.
    GameSound();
    // Sounds from SOUNDFOLDER; an empty path finds no files (every sound is the alert tone).
    explicit GameSound(std::filesystem::path soundFolder);
    ~GameSound();
    GameSound(const GameSound&) = delete;
    GameSound& operator=(const GameSound&) = delete;

    // Reads and converts FILENAME now, so that its first Play costs no disk access.
    void Preload(std::string_view fileName) noexcept;
    // Starts FILENAME (or the alert tone) at once, cutting off the sound still playing; returns
    // without waiting.
    void Play(std::string_view fileName) noexcept;

    // Closes the sound device and shuts SDL's audio driver down while the game has nothing to play,
    // so that neither the audio thread nor the driver's hot-plug thread keeps waking the processor.
    // Refused (false, the device stays open) while a sound is still playing. Returns at once: the
    // closing (some 25 ms in SDL) finishes on a thread of its own. The sounds read so far are kept;
    // Resume, or the next Play, opens the device again in the same format.
    bool Suspend() noexcept;
    // Starts the driver and opens the device again after Suspend (a few milliseconds; on failure it
    // stays suspended and the next Play tries again); does nothing otherwise.
    void Resume() noexcept;
    bool Suspended() const noexcept { return suspended_; }

    // The file Play(FILENAME) reads, or an empty path when the sound folder is unknown.
    std::filesystem::path PathFor(std::string_view fileName) const;
    const std::filesystem::path& SoundFolder() const noexcept { return folder_; }
    // False when no sound device could be opened: the object then does nothing. A suspended device
    // still counts.
    bool HasDevice() const noexcept { return device_ != 0 || suspended_; }
    // What the last Play queued and its size in bytes of the device's format.
    SoundSource LastQueued() const noexcept { return lastSource_; }
    std::size_t LastQueuedBytes() const noexcept { return lastBytes_; }
    // Bytes still waiting in the device's queue (0 without a device).
    std::size_t PendingBytes() const noexcept;

    // The folder of the running program file; empty if the system does not say.
    static std::filesystem::path ProgramFolder();

  private:
    struct Clip {
        std::vector<std::uint8_t> samples;  // device format; empty means "use the alert tone"
    };

    // SDL's audio subsystem, with the driver's threads; false when no driver can be started.
    bool StartDriver();
    void StopDriver();
    // Waits until a closing that Suspend started has finished.
    void FinishClosing() noexcept;
    const Clip& Find(std::string_view fileName);
    Clip LoadFile(std::string_view fileName) const;
    std::vector<std::uint8_t> ConvertWav(const void* bytes, std::size_t size) const;

    std::filesystem::path folder_;
    std::uint32_t device_ = 0;  // SDL_AudioDeviceID; 0 = none
    int deviceRate_ = 0;
    std::uint16_t deviceFormat_ = 0;
    std::uint8_t deviceChannels_ = 0;
    std::uint16_t deviceFrames_ = 0;
    bool audioInitialised_ = false;
    bool suspended_ = false;
    std::vector<std::uint8_t> alertTone_;
    std::map<std::string, Clip, std::less<>> clips_;
    SoundSource lastSource_ = SoundSource::None;
    std::size_t lastBytes_ = 0;
    std::thread closing_;  // the closing of the device after Suspend
};

// The sound the game plays through PlayGameSound; the program sets it at start-up and sets nullptr
// before that object dies. Without one, PlayGameSound does nothing.
void SetGameSound(GameSound* sound) noexcept;
// Plays FILENAME, a WAV file beside the program, through the sound set above; returns at once and
// never fails.
void PlayGameSound(std::string_view fileName) noexcept;
// Suspend of the sound set above (true when there is none to keep open); its next sound opens the
// device again.
bool SuspendGameSound() noexcept;

}  // namespace tessaroll
