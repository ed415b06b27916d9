#include "media/GameSound.h"

#include "media/GameAssets.h"

#include <SDL.h>
#include <dlfcn.h>
#ifdef __linux__
#include <pthread.h>
#endif

#include <algorithm>
#include <fstream>
#include <memory>
#include <mutex>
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

// How long the device and a sound server still play once SDL's queue has run dry (SDL's own device
// buffers, PulseAudio's few tens of milliseconds): a rest closes the device only this long after the
// last sound's end, so that closing never cuts its tail off.
constexpr std::chrono::milliseconds kPlayOutTail{100};

// SDL's audio is one per process: the sound threads of several objects take turns at it.
std::mutex& SdlAudio() {
    static std::mutex lock;
    return lock;
}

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

GameSound::GameSound(std::filesystem::path soundFolder) : GameSound(std::move(soundFolder), nullptr) {}

GameSound::GameSound(std::filesystem::path soundFolder, std::function<void()> beforeStart)
    : folder_(std::move(soundFolder)), beforeStart_(std::move(beforeStart)) {
    try {
        const QByteArray tone = ResourceBytes("alert.wav");
        alertWav_.assign(tone.begin(), tone.end());
    } catch (...) {
        // Without the built-in tone a missing file is simply silent.
    }
    try {
        soundThread_ = std::thread([this] { Run(); });
    } catch (...) {
        state_ = SoundState::Silent;  // no thread to be had: the game runs silently
    }
}

GameSound::~GameSound() {
    if (soundThread_.joinable()) {
        {
            const std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wakeSoundThread_.notify_all();
        soundThread_.join();
    }
}

// ---- Asked for on the game's thread ----

void GameSound::Preload(std::string_view fileName) noexcept {
    {
        const std::lock_guard lock(mutex_);
        if (state_ == SoundState::Silent) {
            return;
        }
        try {
            requests_.preload.emplace_back(fileName);
        } catch (...) {
            return;  // out of memory: the sound is read when it is played
        }
        ++asked_;
    }
    wakeSoundThread_.notify_one();
}

void GameSound::Play(std::string_view fileName) noexcept {
    {
        const std::lock_guard lock(mutex_);
        if (state_ == SoundState::Silent) {
            return;
        }
        try {
            requests_.play.emplace(fileName);  // our names fit into the string itself: no allocation
        } catch (...) {
            return;  // out of memory: no sound this time
        }
        rest_ = false;
        ++asked_;
    }
    wakeSoundThread_.notify_one();
}

void GameSound::Suspend() noexcept {
    {
        const std::lock_guard lock(mutex_);
        if (state_ == SoundState::Silent) {
            return;
        }
        rest_ = true;
        ++asked_;
    }
    wakeSoundThread_.notify_one();
}

void GameSound::Resume() noexcept {
    {
        const std::lock_guard lock(mutex_);
        if (state_ == SoundState::Silent) {
            return;
        }
        requests_.open = true;
        rest_ = false;
        ++asked_;
    }
    wakeSoundThread_.notify_one();
}

SoundState GameSound::State() const noexcept {
    const std::lock_guard lock(mutex_);
    return state_;
}

bool GameSound::HasDevice() const noexcept {
    const SoundState state = State();
    return state == SoundState::Open || state == SoundState::Resting;
}

SoundSource GameSound::LastQueued() const noexcept {
    const std::lock_guard lock(mutex_);
    return lastSource_;
}

std::size_t GameSound::LastQueuedBytes() const noexcept {
    const std::lock_guard lock(mutex_);
    return lastBytes_;
}

bool GameSound::Settle(std::chrono::milliseconds limit) const noexcept {
    std::unique_lock lock(mutex_);
    const std::uint64_t ticket = asked_;
    return settled_.wait_for(lock, limit, [&] {
        return state_ == SoundState::Silent || (state_ != SoundState::Starting && answered_ >= ticket);
    });
}

std::size_t GameSound::PendingBytes() const noexcept {
    std::unique_lock lock(mutex_);
    if (state_ == SoundState::Silent) {
        return 0;
    }
    const std::uint64_t ticket = ++asked_;  // a request for a fresh look at the queue
    wakeSoundThread_.notify_one();
    settled_.wait_for(lock, std::chrono::seconds(10), [&] {
        return state_ == SoundState::Silent || (state_ != SoundState::Starting && answered_ >= ticket);
    });
    return pendingBytes_;
}

// ---- The sound thread ----

void GameSound::Run() noexcept {
#ifdef __linux__
    pthread_setname_np(pthread_self(), "GameSound");
#endif
    if (beforeStart_) {
        try {
            beforeStart_();
        } catch (...) {
            // Whatever it threw, the sound starts as usual.
        }
    }
    bool started = false;
    {
        const std::lock_guard sdl(SdlAudio());
        started = Start();
    }
    {
        const std::lock_guard lock(mutex_);
        state_ = started ? SoundState::Open : SoundState::Silent;
        if (!started) {
            requests_ = Requests{};
        }
    }
    settled_.notify_all();

    std::uint64_t taken = 0;
    // While a rest waits for the last sound to end: when to look again.
    bool lookAgain = false;
    Clock::time_point lookAgainAt{};
    for (;;) {
        Requests requests;
        bool rest = false;
        {
            std::unique_lock lock(mutex_);
            const auto asked = [&] { return stop_ || asked_ != taken; };
            if (lookAgain) {
                wakeSoundThread_.wait_until(lock, lookAgainAt, asked);
            } else {
                wakeSoundThread_.wait(lock, asked);
            }
            if (stop_) {
                break;
            }
            requests = std::move(requests_);
            requests_ = Requests{};
            rest = rest_;
            taken = asked_;
        }
        lookAgain = false;
        std::size_t pending = 0;
        if (started) {
            const std::lock_guard sdl(SdlAudio());
            try {
                if (requests.play) {
                    // A sound after a rest opens the device first; it plays in full all the same.
                    if (device_ == 0) {
                        OpenDevice(false);
                    }
                    Queue(*requests.play);
                } else if (requests.open && device_ == 0) {
                    OpenDevice(false);
                }
                for (const std::string& name : requests.preload) {
                    Find(name);
                }
            } catch (...) {
                // Out of memory while caching a new name: no sound this time, tried again next time.
            }
            if (const std::optional<Clock::time_point> at = rest ? Rest() : std::nullopt) {
                lookAgain = true;
                lookAgainAt = *at;
            }
            pending = device_ != 0 ? SDL_GetQueuedAudioSize(device_) : 0;
        }
        {
            const std::lock_guard lock(mutex_);
            if (started) {
                state_ = device_ != 0 ? SoundState::Open : SoundState::Resting;
            }
            lastSource_ = queuedSource_;
            lastBytes_ = queuedBytes_;
            pendingBytes_ = pending;
            answered_ = taken;
        }
        settled_.notify_all();
    }

    const std::lock_guard sdl(SdlAudio());
    CloseDevice();
    StopDriver();
}

bool GameSound::Stopping() const {
    const std::lock_guard lock(mutex_);
    return stop_;
}

bool GameSound::Start() {
    if (Stopping() || !StartDriver()) {
        return false;  // no usable audio driver at all: the game runs silently
    }
    if (Stopping() || !OpenDevice(true)) {
        // No server and no card: silent for good. The driver goes too, or its hot-plug thread would
        // keep waking the processor for a device the game never uses.
        StopDriver();
        return false;
    }
    try {
        alertTone_ = ConvertWav(alertWav_.data(), alertWav_.size());
    } catch (...) {
        // Without the built-in tone a missing file is simply silent.
    }
    return true;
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

bool GameSound::OpenDevice(bool firstTime) {
    if (!StartDriver()) {
        return false;
    }
    SDL_AudioSpec wanted{};
    wanted.callback = nullptr;  // fed through SDL_QueueAudio
    SDL_AudioSpec obtained{};
    if (firstTime) {
        wanted.freq = kWantedRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = kWantedChannels;
        wanted.samples = kWantedFrames;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_ANY_CHANGE);
    } else {
        // Exactly the format the sounds were converted to; SDL converts for the hardware if need be.
        wanted.freq = deviceRate_;
        wanted.format = deviceFormat_;
        wanted.channels = deviceChannels_;
        wanted.samples = deviceFrames_;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    }
    if (device_ == 0) {
        // After a rest: the server went away. Silent, and tried again at the next sound.
        StopDriver();
        return false;
    }
    if (firstTime) {
        deviceFrames_ = obtained.samples;
        deviceRate_ = obtained.freq;
        deviceFormat_ = obtained.format;
        deviceChannels_ = obtained.channels;
    }
    // The device plays silence while its queue is empty.
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void GameSound::CloseDevice() {
    if (device_ != 0) {
        // SDL lets the device's thread play out two more buffers before it ends, and waits for it:
        // some 25 ms, spent here on the sound thread.
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
}

void GameSound::Queue(std::string_view fileName) {
    queuedSource_ = SoundSource::None;
    queuedBytes_ = 0;
    if (device_ == 0) {
        return;
    }
    const Clip& clip = Find(fileName);
    const bool fromFile = !clip.samples.empty();
    const std::vector<std::uint8_t>& samples = fromFile ? clip.samples : alertTone_;
    // Only one sound at a time: what is left of the previous one goes.
    SDL_ClearQueuedAudio(device_);
    if (!samples.empty() &&
        SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size())) == 0) {
        queuedSource_ = fromFile ? SoundSource::File : SoundSource::Fallback;
        queuedBytes_ = samples.size();
        playedOut_ = Clock::now() + PlayingTime(samples.size());
    }
}

std::optional<GameSound::Clock::time_point> GameSound::Rest() {
    if (device_ == 0) {
        return std::nullopt;  // resting already
    }
    const Clock::time_point now = Clock::now();
    // Should the device have fallen behind, what is still queued decides.
    if (const Uint32 queued = SDL_GetQueuedAudioSize(device_); queued > 0) {
        playedOut_ = std::max(playedOut_, now + PlayingTime(queued));
    }
    if (const Clock::time_point closeAt = playedOut_ + kPlayOutTail; now < closeAt) {
        return closeAt;
    }
    CloseDevice();
    StopDriver();
    return std::nullopt;
}

GameSound::Clock::duration GameSound::PlayingTime(std::size_t bytes) const {
    const std::uint64_t frameBytes = SDL_AUDIO_BITSIZE(deviceFormat_) / 8u * deviceChannels_;
    if (frameBytes == 0 || deviceRate_ <= 0) {
        return {};
    }
    const std::uint64_t frames = bytes / frameBytes;
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::microseconds(frames * 1'000'000u / static_cast<std::uint64_t>(deviceRate_)));
}

std::filesystem::path GameSound::PathFor(std::string_view fileName) const {
    if (folder_.empty()) {
        return {};
    }
    return folder_ / std::filesystem::path(fileName);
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

}  // namespace tessaroll
