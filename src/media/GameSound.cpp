#include "GameSound.h"

#include "GameAssets.h"

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace tessaroll {

namespace {

static_assert(std::is_same_v<SDL_AudioDeviceID, std::uint32_t>);
static_assert(std::is_same_v<SDL_AudioFormat, std::uint16_t>);

// What we ask of the device; SDL may give us something else, and every sound is converted to what
// we get. 512 frames per device buffer (~12 ms) keep the delay between a hit and its sound short.
constexpr int kWantedRate = 44100;
constexpr Uint8 kWantedChannels = 1;
constexpr Uint16 kWantedFrames = 512;

// Our sound effects are a few hundred KiB at most; a larger file is not one of them and is treated
// as unreadable instead of being read into memory.
constexpr std::uintmax_t kLargestSoundFile = 16u << 20;

std::atomic<GameSound*> processSound{nullptr};

// libasound's error handler type, declared here so that the game needs no sound library headers.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                                  const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// libasound writes every failed attempt to open a device to stderr: eight lines at each start of the
// game on a machine with neither a sound server nor a card. The game then plays silently, as it
// should, so those lines only alarm the player. SDL offers no switch for them; libasound's own error
// handler does. Only a libasound that SDL has already loaded is touched.
void SilenceAlsaErrors() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (alsa == nullptr) {
        return;
    }
    if (void* symbol = dlsym(alsa, "snd_lib_error_set_handler")) {
        reinterpret_cast<AlsaSetErrorHandler>(symbol)(&IgnoreAlsaError);
    }
    dlclose(alsa);
}

// Shuts SDL's audio driver down. SDL keeps some state (hints, error text) until SDL_Quit; that goes
// too when the game was the last user of SDL.
void QuitAudioDriver() {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        SDL_Quit();
    }
}

// The whole file, or nothing when it is missing, not a regular file, too large or unreadable.
std::vector<char> ReadSoundFile(const std::filesystem::path& path) {
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        return {};
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size == 0 || size > kLargestSoundFile) {
        return {};
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes(static_cast<std::size_t>(size));
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        return {};
    }
    return bytes;
}

}  // namespace

GameSound::GameSound() : GameSound(ProgramFolder()) {}

GameSound::GameSound(std::filesystem::path soundFolder) : folder_(std::move(soundFolder)) {
    if (!StartDriver()) {
        return;  // no usable audio driver at all: the game runs silently
    }
    SDL_AudioSpec wanted{};
    wanted.freq = kWantedRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kWantedChannels;
    wanted.samples = kWantedFrames;
    wanted.callback = nullptr;  // fed through SDL_QueueAudio
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_ANY_CHANGE);
    if (device_ == 0) {
        // No server and no card: silent for good. The driver goes too, or its hot-plug thread would
        // keep waking the processor for a device the game never uses.
        StopDriver();
        return;
    }
    deviceFrames_ = obtained.samples;
    deviceRate_ = obtained.freq;
    deviceFormat_ = obtained.format;
    deviceChannels_ = obtained.channels;

    try {
        const QByteArray tone = ResourceBytes("alert.wav");
        alertTone_ = ConvertWav(tone.constData(), static_cast<std::size_t>(tone.size()));
    } catch (...) {
        // Without the built-in tone a missing file is simply silent.
    }
    // The device plays silence while its queue is empty.
    SDL_PauseAudioDevice(device_, 0);
}

GameSound::~GameSound() {
    GameSound* self = this;
    processSound.compare_exchange_strong(self, nullptr);
    FinishClosing();
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);
    }
    StopDriver();
}

bool GameSound::StartDriver() {
    if (audioInitialised_) {
        return true;
    }
    // SDL's audio brings its event system, which would catch SIGINT and SIGTERM for a quit event that
    // this game never reads: Ctrl+C, kill or the end of a desktop session could no longer end it.
    // (Set each time: SDL forgets its hints when it is shut down.)
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
            SDL_Quit();
        }
        return false;
    }
    audioInitialised_ = true;
    if (const char* driver = SDL_GetCurrentAudioDriver();
        driver != nullptr && SDL_strcmp(driver, "alsa") == 0) {
        SilenceAlsaErrors();
    }
    return true;
}

void GameSound::StopDriver() {
    if (!audioInitialised_) {
        return;
    }
    QuitAudioDriver();
    audioInitialised_ = false;
}

void GameSound::Preload(std::string_view fileName) noexcept {
    if (!HasDevice()) {
        return;
    }
    FinishClosing();
    try {
        Find(fileName);
    } catch (...) {
        // Out of memory: the sound is tried again when it is played.
    }
}

bool GameSound::Suspend() noexcept {
    if (device_ == 0) {
        return true;
    }
    if (SDL_GetQueuedAudioSize(device_) > 0) {
        return false;
    }
    // SDL lets the device's thread play out two more buffers before it ends, and waits for it: some
    // 25 ms, which would hold up the game's frames. The closing runs on a thread of its own; every
    // other call here waits for it first.
    const SDL_AudioDeviceID device = device_;
    const bool driver = audioInitialised_;
    device_ = 0;
    audioInitialised_ = false;
    suspended_ = true;
    const auto close = [device, driver] {
        SDL_CloseAudioDevice(device);
        if (driver) {
            QuitAudioDriver();
        }
    };
    try {
        closing_ = std::thread(close);
    } catch (...) {
        close();  // no thread to be had: closed here
    }
    return true;
}

void GameSound::FinishClosing() noexcept {
    if (closing_.joinable()) {
        closing_.join();
    }
}

void GameSound::Resume() noexcept {
    FinishClosing();
    if (!suspended_ || !StartDriver()) {
        return;
    }
    // Exactly the format the sounds were converted to; SDL converts for the hardware if need be.
    SDL_AudioSpec wanted{};
    wanted.freq = deviceRate_;
    wanted.format = deviceFormat_;
    wanted.channels = deviceChannels_;
    wanted.samples = deviceFrames_;
    wanted.callback = nullptr;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (device_ == 0) {
        // The server went away: silent, and tried again at the next sound.
        StopDriver();
        return;
    }
    suspended_ = false;
    SDL_PauseAudioDevice(device_, 0);
}

void GameSound::Play(std::string_view fileName) noexcept {
    Resume();
    if (device_ == 0) {
        return;
    }
    try {
        const Clip& clip = Find(fileName);
        const bool fromFile = !clip.samples.empty();
        const std::vector<std::uint8_t>& samples = fromFile ? clip.samples : alertTone_;
        // Only one sound at a time: what is left of the previous one goes.
        SDL_ClearQueuedAudio(device_);
        lastSource_ = SoundSource::None;
        lastBytes_ = 0;
        if (!samples.empty() &&
            SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size())) == 0) {
            lastSource_ = fromFile ? SoundSource::File : SoundSource::Fallback;
            lastBytes_ = samples.size();
        }
    } catch (...) {
        // Out of memory while caching a new name: no sound this time.
    }
}

std::filesystem::path GameSound::PathFor(std::string_view fileName) const {
    if (folder_.empty()) {
        return {};
    }
    return folder_ / std::filesystem::path(fileName);
}

std::size_t GameSound::PendingBytes() const noexcept {
    return device_ != 0 ? SDL_GetQueuedAudioSize(device_) : 0;
}

std::filesystem::path GameSound::ProgramFolder() {
    // The running program file itself, wherever the working folder is.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !program.is_absolute()) {
        return {};
    }
    return program.parent_path();
}

const GameSound::Clip& GameSound::Find(std::string_view fileName) {
    auto found = clips_.find(fileName);
    if (found == clips_.end()) {
        found = clips_.emplace(std::string(fileName), LoadFile(fileName)).first;
    }
    return found->second;
}

GameSound::Clip GameSound::LoadFile(std::string_view fileName) const {
    const std::vector<char> bytes = ReadSoundFile(PathFor(fileName));
    if (bytes.empty()) {
        return {};
    }
    return Clip{ConvertWav(bytes.data(), bytes.size())};
}

// The WAV file in BYTES as samples in the device's format; empty when it is no WAV SDL can read or
// would come out larger than any of our sounds.
std::vector<std::uint8_t> GameSound::ConvertWav(const void* bytes, std::size_t size) const {
    if (size == 0 || size > kLargestSoundFile) {
        return {};
    }
    SDL_RWops* source = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (source == nullptr) {
        return {};
    }
    SDL_AudioSpec wavFormat{};
    Uint8* wav = nullptr;
    Uint32 wavBytes = 0;
    if (SDL_LoadWAV_RW(source, 1, &wavFormat, &wav, &wavBytes) == nullptr) {
        return {};
    }
    const std::unique_ptr<Uint8, decltype(&SDL_FreeWAV)> wavOwner(wav, &SDL_FreeWAV);
    if (wavBytes == 0) {
        return {};
    }
    // A damaged header can make a short file stand for an hour of sound (a rate of 1 Hz, say), which
    // would take minutes and hundreds of megabytes to convert. Nothing that would come out larger than
    // the largest sound file we read is one of our sounds.
    const std::uint64_t fileFrameBytes = SDL_AUDIO_BITSIZE(wavFormat.format) / 8u * wavFormat.channels;
    const std::uint64_t deviceFrameBytes = SDL_AUDIO_BITSIZE(deviceFormat_) / 8u * deviceChannels_;
    if (fileFrameBytes == 0 || wavFormat.freq <= 0 ||
        wavBytes / fileFrameBytes * static_cast<std::uint64_t>(deviceRate_) /
                static_cast<std::uint64_t>(wavFormat.freq) * deviceFrameBytes >
            kLargestSoundFile) {
        return {};
    }

    const std::unique_ptr<SDL_AudioStream, decltype(&SDL_FreeAudioStream)> stream(
        SDL_NewAudioStream(wavFormat.format, wavFormat.channels, wavFormat.freq, deviceFormat_,
                           deviceChannels_, deviceRate_),
        &SDL_FreeAudioStream);
    if (!stream || SDL_AudioStreamPut(stream.get(), wav, static_cast<int>(wavBytes)) != 0 ||
        SDL_AudioStreamFlush(stream.get()) != 0) {
        return {};
    }
    const int available = SDL_AudioStreamAvailable(stream.get());
    if (available <= 0) {
        return {};
    }
    std::vector<std::uint8_t> samples(static_cast<std::size_t>(available));
    const int got = SDL_AudioStreamGet(stream.get(), samples.data(), available);
    if (got <= 0) {
        return {};
    }
    samples.resize(static_cast<std::size_t>(got));
    return samples;
}

void SetGameSound(GameSound* sound) noexcept {
    processSound.store(sound);
}

void PlayGameSound(std::string_view fileName) noexcept {
    if (GameSound* sound = processSound.load()) {
        sound->Play(fileName);
    }
}

bool SuspendGameSound() noexcept {
    GameSound* sound = processSound.load();
    return sound == nullptr || sound->Suspend();
}

}  // namespace tessaroll
