// The pictures and sounds compiled into or shipped with the game, and the sound output.

#include "media/GameAssets.h"
#include "media/GameSound.h"
#include "media_support.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tessaroll {
namespace {

using namespace std::chrono_literals;
using testkit::ParseWav16;
using testkit::ReadFile;
using testkit::ScopedEnvironment;
using testkit::TempFolder;
using testkit::WriteFile;

const std::filesystem::path kProgramFolder = TESSAROLL_TEST_PROGRAM_DIR;
const std::filesystem::path kAssetsFolder = TESSAROLL_ASSETS_DIR;

// ---------------------------------------------------------------------------------------------
// Pictures

enum class Container { Bmp, Ico, Png };

struct PictureCase {
    std::string resource;
    std::function<QImage()> load;
    Container container;
    int width;
    int height;
    int fileBits;  // BMP and ICO: bits per pixel; PNG: bits per channel
};

// Little- and big-endian fields of the file headers.
unsigned Le(const QByteArray& bytes, qsizetype at, int size) {
    unsigned value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    }
    return value;
}

unsigned Be32(const QByteArray& bytes, qsizetype at) {
    unsigned value = 0;
    for (int i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    }
    return value;
}

// Width, height and bits as the file's own header states them.
struct HeaderFacts {
    int width = 0;
    int height = 0;
    int bits = 0;
};

HeaderFacts ReadHeader(const QByteArray& bytes, Container container) {
    HeaderFacts facts;
    switch (container) {
        case Container::Bmp:
            EXPECT_TRUE(bytes.startsWith("BM"));
            EXPECT_GE(Le(bytes, 14, 4), 40u) << "BITMAPINFOHEADER or later";
            facts.width = static_cast<int>(Le(bytes, 18, 4));
            facts.height = std::abs(static_cast<std::int32_t>(Le(bytes, 22, 4)));  // < 0: top-down
            facts.bits = static_cast<int>(Le(bytes, 28, 2));                       // biBitCount
            EXPECT_EQ(Le(bytes, 30, 4), 0u) << "uncompressed";
            break;
        case Container::Ico: {
            EXPECT_EQ(Le(bytes, 0, 2), 0u);
            EXPECT_EQ(Le(bytes, 2, 2), 1u) << "type 1 = icon";
            EXPECT_EQ(Le(bytes, 4, 2), 1u) << "one picture";
            facts.width = static_cast<unsigned char>(bytes.at(6));
            facts.height = static_cast<unsigned char>(bytes.at(7));
            const unsigned entryBits = Le(bytes, 12, 2);
            // The picture itself: a BITMAPINFOHEADER whose biBitCount has to agree.
            const unsigned offset = Le(bytes, 18, 4);
            EXPECT_LT(offset + 40u, static_cast<unsigned>(bytes.size()));
            facts.bits = static_cast<int>(Le(bytes, offset + 14, 2));
            if (entryBits != 0) {
                EXPECT_EQ(entryBits, static_cast<unsigned>(facts.bits));
            }
            break;
        }
        case Container::Png:
            EXPECT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
            EXPECT_EQ(bytes.mid(12, 4), "IHDR");
            facts.width = static_cast<int>(Be32(bytes, 16));
            facts.height = static_cast<int>(Be32(bytes, 20));
            facts.bits = static_cast<unsigned char>(bytes.at(24));
            break;
    }
    return facts;
}

std::vector<PictureCase> AllPictures() {
    std::vector<PictureCase> cases;
    cases.push_back({"icon", IcoPicture, Container::Ico, 32, 32, 4});
    for (const int size : {32, 48, 64, 128, 256}) {
        cases.push_back({"icon-" + std::to_string(size), [size] { return IconPicture(size); }, Container::Png,
                         size, size, 8});
        // The level editor's window icon.
        const std::string editorIcon = "editor-icon-" + std::to_string(size);
        cases.push_back(
            {editorIcon, [editorIcon] { return LoadPicture(editorIcon); }, Container::Png, size, size, 8});
    }
    return cases;
}

void PrintTo(const PictureCase& picture, std::ostream* out) {
    *out << picture.resource;
}

class PictureTest : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, LoadsFromTheResourcesWithItsSizeAndDepth) {
    const PictureCase& picture = GetParam();
    const QByteArray bytes = ResourceBytes(picture.resource);
    ASSERT_GT(bytes.size(), 64);
    const HeaderFacts header = ReadHeader(bytes, picture.container);
    EXPECT_EQ(header.width, picture.width);
    EXPECT_EQ(header.height, picture.height);
    EXPECT_EQ(header.bits, picture.fileBits);

    const QImage image = picture.load();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), picture.width);
    EXPECT_EQ(image.height(), picture.height);
}

INSTANTIATE_TEST_SUITE_P(Assets, PictureTest, testing::ValuesIn(AllPictures()),
                         [](const testing::TestParamInfo<PictureCase>& info) {
                             std::string name = info.param.resource;
                             for (char& c : name) {
                                 c = c == '-' ? '_' : c;
                             }
                             return name;
                         });

TEST(PictureErrors, OtherMissingOrWrongResources) {
    try {
        IconPicture(20);
        ADD_FAILURE() << "no exception";
    } catch (const ResourceNotFound& error) {
        EXPECT_STREQ(error.what(), "Resource icon-20 not found");
    }
    EXPECT_THROW(ResourceBytes(""), ResourceNotFound);
    // A resource that exists but is not a picture is a different fault.
    try {
        LoadPicture("alert.wav");
        ADD_FAILURE() << "no exception";
    } catch (const ResourceNotFound&) {
        ADD_FAILURE() << "alert.wav exists";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Resource alert.wav is not a picture");
    }
}

// ---------------------------------------------------------------------------------------------
// Sounds on SDL's silent "dummy" device

}  // namespace

void PrintTo(SoundSource source, std::ostream* out) {
    static const char* const names[] = {"None", "File", "Fallback"};
    *out << names[static_cast<int>(source)];
}

void PrintTo(SoundState state, std::ostream* out) {
    static const char* const names[] = {"Starting", "Open", "Resting", "Silent"};
    *out << names[static_cast<int>(state)];
}

namespace {

// The sound thread answers within milliseconds; this is only how long a test waits at most.
constexpr std::chrono::milliseconds kAnswer = 10s;

// Whether the sound thread has started: the device is open, or known to be missing.
bool Started(const GameSound& sound) {
    return sound.Settle(kAnswer) && sound.State() != SoundState::Starting;
}

// Plays NAME and returns what the sound thread queued for it.
SoundSource PlayNow(GameSound& sound, std::string_view name) {
    sound.Play(name);
    EXPECT_TRUE(sound.Settle(kAnswer)) << "the sound thread did not answer";
    return sound.LastQueued();
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The threads of this process whose names begin with PREFIX: SDL's ("SDLAudio": those that feed a
// sound device; "SDL": all of them, the audio driver's hot-plug thread among them) or the sound
// thread of a GameSound ("GameSound").
int ThreadsNamed(std::string_view prefix) {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        const std::vector<char> name = ReadFile(task.path() / "comm");
        if (std::string_view(name.data(), name.size()).substr(0, prefix.size()) == prefix) {
            ++count;
        }
    }
    return count;
}

int SdlThreads(std::string_view prefix) {
    return ThreadsNamed(prefix);
}

int AudioThreads() {
    return ThreadsNamed("SDLAudio");
}

class DummySoundTest : public testing::Test {
  protected:
    void SetUp() override { environment.Set("SDL_AUDIODRIVER", "dummy"); }

    ScopedEnvironment environment;
    TempFolder folder;
};

TEST_F(DummySoundTest, BuildPutsTheSoundsBesideTheProgram) {
    for (const char* name : {"chop.wav", "button.wav"}) {
        SCOPED_TRACE(name);
        const std::vector<char> shipped = ReadFile(kAssetsFolder / name);
        ASSERT_FALSE(shipped.empty());
        EXPECT_EQ(ReadFile(kProgramFolder / name), shipped);
    }
}

TEST_F(DummySoundTest, SoundsComeFromTheProgramFolderNotTheWorkingFolder) {
    // Decoys in the working folder: a good sound only there, and a broken chop.wav.
    WriteFile(folder.Path() / "nur-hier.wav", ReadFile(kAssetsFolder / "chop.wav"));
    WriteFile(folder.Path() / "chop.wav", {'k', 'e', 'i', 'n'});
    const testkit::ScopedWorkingFolder inTemp(folder.Path());

    GameSound sound;
    ASSERT_TRUE(Started(sound));
    ASSERT_TRUE(sound.HasDevice());
    EXPECT_TRUE(std::filesystem::equivalent(sound.SoundFolder(), kProgramFolder));
    EXPECT_EQ(sound.PathFor("chop.wav"), sound.SoundFolder() / "chop.wav");
    EXPECT_EQ(PlayNow(sound, "chop.wav"), SoundSource::File);
    EXPECT_EQ(PlayNow(sound, "nur-hier.wav"), SoundSource::Fallback);
}

TEST_F(DummySoundTest, MissingOrUnreadableFilesPlayTheAlertToneQuietly) {
    const std::vector<char> chop = ReadFile(kAssetsFolder / "chop.wav");
    ASSERT_GT(chop.size(), 64u);
    std::vector<char> unknownEncoding = chop;
    unknownEncoding[20] = 0x34;  // wFormatTag 0x1234
    unknownEncoding[21] = 0x12;
    WriteFile(folder.Path() / "chop.wav", chop);
    WriteFile(folder.Path() / "leer.wav", {});
    WriteFile(folder.Path() / "text.wav", {'k', 'e', 'i', 'n', ' ', 'K', 'l', 'a', 'n', 'g'});
    WriteFile(folder.Path() / "kurz.wav", std::vector<char>(chop.begin(), chop.begin() + 40));
    WriteFile(folder.Path() / "fremd.wav", unknownEncoding);
    std::filesystem::create_directory(folder.Path() / "ordner.wav");

    GameSound sound(folder.Path());
    ASSERT_TRUE(Started(sound));
    ASSERT_TRUE(sound.HasDevice());
    EXPECT_EQ(PlayNow(sound, "chop.wav"), SoundSource::File);
    const std::size_t chopBytes = sound.LastQueuedBytes();
    EXPECT_GT(chopBytes, 0u);

    std::size_t alertBytes = 0;
    for (const char* name :
         {"fehlt.wav", "leer.wav", "text.wav", "kurz.wav", "fremd.wav", "ordner.wav", ""}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const SoundSource played = PlayNow(sound, name);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(played, SoundSource::Fallback);
        EXPECT_GT(sound.LastQueuedBytes(), 0u);
        alertBytes = alertBytes == 0 ? sound.LastQueuedBytes() : alertBytes;
        EXPECT_EQ(sound.LastQueuedBytes(), alertBytes) << "always the same alert tone";
    }
    EXPECT_NE(alertBytes, chopBytes);
}

// Writes VALUE as SIZE little-endian bytes at AT.
void PutLe(std::vector<char>& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.at(at + static_cast<std::size_t>(i)) = static_cast<char>(value >> (8 * i) & 0xFF);
    }
}

void PutTag(std::vector<char>& bytes, std::size_t at, const char* tag) {
    std::memcpy(bytes.data() + at, tag, 4);
}

struct DamagedWav {
    const char* name;
    std::function<void(std::vector<char>&)> damage;  // applied to a copy of chop.wav
    SoundSource plays;
};

TEST_F(DummySoundTest, DamagedHeadersPlayTheAlertToneOrWhatIsLeftOfTheSound) {
    const std::vector<char> chop = ReadFile(kAssetsFolder / "chop.wav");
    // The plain 44-byte header: "fmt " at 12 with format, channels, rate, byte rate, block size and
    // bits at 20 to 35, "data" at 36 with its size at 40.
    ASSERT_GT(chop.size(), 1100u);
    ASSERT_EQ(std::string(chop.data() + 12, 4), "fmt ");
    ASSERT_EQ(std::string(chop.data() + 36, 4), "data");

    const DamagedWav cases[] = {
        {"kein-wave", [](auto& b) { PutTag(b, 8, "WAVX"); }, SoundSource::Fallback},
        {"ohne-fmt", [](auto& b) { PutTag(b, 12, "fmx "); }, SoundSource::Fallback},
        {"ohne-data", [](auto& b) { PutTag(b, 36, "date"); }, SoundSource::Fallback},
        {"fmt-zu-kurz", [](auto& b) { PutLe(b, 16, 8, 4); }, SoundSource::Fallback},
        {"fmt-riesig", [](auto& b) { PutLe(b, 16, 0xFFFFFFF0u, 4); }, SoundSource::Fallback},
        {"null-kanaele", [](auto& b) { PutLe(b, 22, 0, 2); }, SoundSource::Fallback},
        {"kanaele-65535", [](auto& b) { PutLe(b, 22, 0xFFFF, 2); }, SoundSource::Fallback},
        {"null-hertz", [](auto& b) { PutLe(b, 24, 0, 4); }, SoundSource::Fallback},
        // The 95 ms chop would last 70 minutes, and take over 300 MB once converted.
        {"ein-hertz", [](auto& b) { PutLe(b, 24, 1, 4); }, SoundSource::Fallback},
        {"hertz-max", [](auto& b) { PutLe(b, 24, 0xFFFFFFFFu, 4); }, SoundSource::Fallback},
        {"null-bits", [](auto& b) { PutLe(b, 34, 0, 2); }, SoundSource::Fallback},
        {"sieben-bits", [](auto& b) { PutLe(b, 34, 7, 2); }, SoundSource::Fallback},
        {"null-blockgroesse", [](auto& b) { PutLe(b, 32, 0, 2); }, SoundSource::Fallback},
        // Compressed formats whose headers lack what their decoders need.
        {"ms-adpcm", [](auto& b) { PutLe(b, 20, 2, 2); }, SoundSource::Fallback},
        {"ima-adpcm", [](auto& b) { PutLe(b, 20, 0x11, 2); }, SoundSource::Fallback},
        // Samples missing behind an intact header: what is there plays. (SDL reserves the size the
        // header states, lazily; 4 GiB would cost the address sanitizer 10 s here, so 1 MiB it is.)
        {"daten-fehlen", [](auto& b) { PutLe(b, 40, 1u << 20, 4); }, SoundSource::File},
        {"mitten-im-sample-abgeschnitten", [](auto& b) { b.resize(44 + 1001); }, SoundSource::File},
    };

    GameSound sound(folder.Path());
    ASSERT_TRUE(Started(sound));
    ASSERT_TRUE(sound.HasDevice());
    ASSERT_EQ(PlayNow(sound, "fehlt.wav"), SoundSource::Fallback);
    const std::size_t alertBytes = sound.LastQueuedBytes();
    ASSERT_GT(alertBytes, 0u);
    WriteFile(folder.Path() / "chop.wav", chop);
    ASSERT_EQ(PlayNow(sound, "chop.wav"), SoundSource::File);
    const std::size_t chopBytes = sound.LastQueuedBytes();

    for (const DamagedWav& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> bytes = chop;
        c.damage(bytes);
        const std::string fileName = std::string(c.name) + ".wav";
        WriteFile(folder.Path() / fileName, bytes);
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const SoundSource played = PlayNow(sound, fileName);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(played, c.plays);
        if (c.plays == SoundSource::Fallback) {
            EXPECT_EQ(sound.LastQueuedBytes(), alertBytes);
        } else {
            EXPECT_GT(sound.LastQueuedBytes(), 0u);
            EXPECT_LE(sound.LastQueuedBytes(), chopBytes);
        }
    }
}

TEST_F(DummySoundTest, EachFileIsReadOnceAndKept) {
    WriteFile(folder.Path() / "chop.wav", ReadFile(kAssetsFolder / "chop.wav"));
    // Asked for at once, as the game does, and read as soon as the device is open.
    GameSound sound(folder.Path());
    sound.Preload("chop.wav");
    sound.Preload("button.wav");  // not there at start-up
    ASSERT_TRUE(Started(sound));
    ASSERT_TRUE(sound.HasDevice());

    std::filesystem::remove(folder.Path() / "chop.wav");
    WriteFile(folder.Path() / "button.wav", ReadFile(kAssetsFolder / "button.wav"));
    EXPECT_EQ(PlayNow(sound, "chop.wav"), SoundSource::File) << "preloaded, so the file is no longer needed";
    EXPECT_EQ(PlayNow(sound, "button.wav"), SoundSource::Fallback)
        << "missing at start-up stays the alert tone";
}

TEST_F(DummySoundTest, NewSoundDropsWhatIsLeftOfThePreviousOne) {
    GameSound sound;
    sound.Preload("chop.wav");
    ASSERT_TRUE(Started(sound));
    ASSERT_TRUE(sound.HasDevice());
    ASSERT_EQ(PlayNow(sound, "fehlt.wav"), SoundSource::Fallback);  // the alert tone, 260 ms
    const std::size_t alertBytes = sound.LastQueuedBytes();
    ASSERT_EQ(PlayNow(sound, "chop.wav"), SoundSource::File);
    const std::size_t chopBytes = sound.LastQueuedBytes();
    ASSERT_GT(alertBytes, chopBytes);
    const std::size_t pending = sound.PendingBytes();
    EXPECT_GT(pending, 0u);
    EXPECT_LE(pending, chopBytes) << "the rest of the alert tone is still queued";
}

TEST_F(DummySoundTest, SuspendedSoundKeepsNoThreadAndComesBackInTheSameFormat) {
    GameSound sound;
    sound.Preload("chop.wav");
    ASSERT_TRUE(Started(sound));
    ASSERT_TRUE(sound.HasDevice());
    // The thread names itself once it runs.
    ASSERT_TRUE(WaitUntil([] { return AudioThreads() == 1; }, std::chrono::seconds(5)));
    ASSERT_EQ(PlayNow(sound, "chop.wav"), SoundSource::File);
    const std::size_t chopBytes = sound.LastQueuedBytes();

    // A rest asked for while a sound plays lets it play out first.
    ASSERT_EQ(PlayNow(sound, "fehlt.wav"), SoundSource::Fallback);  // the alert tone, 260 ms
    sound.Suspend();
    EXPECT_GT(sound.PendingBytes(), 0u) << "the alert tone was cut off";
    EXPECT_EQ(sound.State(), SoundState::Open);
    ASSERT_TRUE(WaitUntil([&] { return sound.Suspended(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(sound.HasDevice());
    // The device closes on the sound thread, and the driver with it.
    EXPECT_TRUE(WaitUntil([] { return SdlThreads("SDL") == 0; }, std::chrono::seconds(5)));
    sound.Suspend();
    ASSERT_TRUE(sound.Settle(kAnswer));
    EXPECT_TRUE(sound.Suspended()) << "suspending twice changes nothing";

    sound.Resume();
    ASSERT_TRUE(sound.Settle(kAnswer));
    EXPECT_FALSE(sound.Suspended());
    EXPECT_TRUE(WaitUntil([] { return AudioThreads() == 1; }, std::chrono::seconds(5)));
    EXPECT_EQ(PlayNow(sound, "chop.wav"), SoundSource::File);
    EXPECT_EQ(sound.LastQueuedBytes(), chopBytes) << "the sound kept its converted form";

    // Play opens a resting device by itself, and its sound is queued whole.
    sound.Suspend();
    ASSERT_TRUE(WaitUntil([&] { return sound.Suspended(); }, std::chrono::seconds(5)));
    EXPECT_EQ(PlayNow(sound, "chop.wav"), SoundSource::File);
    EXPECT_FALSE(sound.Suspended());
    EXPECT_EQ(sound.LastQueuedBytes(), chopBytes);
    EXPECT_GT(sound.PendingBytes(), 0u);
    // A Play right after a Suspend takes the rest back.
    sound.Suspend();
    EXPECT_EQ(PlayNow(sound, "button.wav"), SoundSource::File);
    ASSERT_TRUE(WaitUntil([&] { return sound.PendingBytes() == 0; }, std::chrono::seconds(5)));
    std::this_thread::sleep_for(200ms);  // longer than a rest would wait after the sound's end
    EXPECT_EQ(sound.State(), SoundState::Open);
}

// The game builds its windows while the sound thread starts the driver: nothing in the constructor
// waits for it, and the first hit, asked for before the device is open, is kept and plays in full.
TEST_F(DummySoundTest, ConstructionLeavesTheDriverToTheSoundThread) {
    const auto chopFile = ParseWav16(ReadFile(kAssetsFolder / "chop.wav"));
    ASSERT_TRUE(chopFile.has_value());
    // The dummy device takes our format, 16-bit mono at the file's rate: the chop queues unchanged.
    const std::size_t chopFileBytes = 2 * chopFile->samples.size();

    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> holding{false};
    GameSound sound(kProgramFolder, [&] {
        holding = true;
        released.wait_for(kAnswer);
        holding = false;
    });
    // Had the constructor waited for the start, the sound thread would have given up holding.
    ASSERT_TRUE(WaitUntil([&] { return holding.load(); }, std::chrono::seconds(5)));
    EXPECT_EQ(sound.State(), SoundState::Starting);
    EXPECT_FALSE(sound.HasDevice());
    EXPECT_EQ(SdlThreads("SDL"), 0) << "the driver started before the sound thread was let go";
    EXPECT_FALSE(sound.Settle(0ms));

    sound.Preload("chop.wav");
    sound.Play("fehlt.wav");
    sound.Play("chop.wav");  // the last of several sounds asked for meanwhile is the one that plays
    EXPECT_EQ(sound.LastQueued(), SoundSource::None);
    release.set_value();
    ASSERT_TRUE(sound.Settle(kAnswer));
    EXPECT_EQ(sound.State(), SoundState::Open);
    EXPECT_EQ(sound.LastQueued(), SoundSource::File);
    EXPECT_EQ(sound.LastQueuedBytes(), chopFileBytes) << "the first sound was not queued whole";
    const std::size_t pending = sound.PendingBytes();
    EXPECT_GT(pending, 0u);
    EXPECT_LE(pending, chopFileBytes);
}

// The game may end before its sound thread has the driver going: the object then goes without
// starting it, leaving no thread behind and saying nothing.
TEST_F(DummySoundTest, DestructionWhileTheSoundThreadStartsIsClean) {
    for (const bool asked : {false, true}) {
        SCOPED_TRACE(asked ? "with sounds asked for" : "with nothing asked for");
        std::promise<void> entered;
        std::future<void> inHook = entered.get_future();
        std::promise<void> release;
        const std::shared_future<void> released = release.get_future().share();
        testing::internal::CaptureStderr();
        {
            auto sound = std::make_unique<GameSound>(kProgramFolder, [&] {
                entered.set_value();
                released.wait_for(kAnswer);
            });
            EXPECT_EQ(inHook.wait_for(kAnswer), std::future_status::ready);
            if (asked) {
                sound->Preload("chop.wav");
                sound->Play("chop.wav");
                sound->Suspend();
            }
            // Let go of the sound thread while the destructor is already waiting for it.
            std::thread releaser([&] {
                std::this_thread::sleep_for(50ms);
                release.set_value();
            });
            sound.reset();
            releaser.join();
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(ThreadsNamed("GameSound"), 0);
        EXPECT_EQ(SdlThreads("SDL"), 0) << "a driver thread was left behind";
    }
}

TEST(NoSoundDevice, GameRunsSilently) {
    const struct {
        const char* driver;
        const char* server;
    } cases[] = {{"kein-treiber", nullptr}, {"pulseaudio", "unix:/nonexistent/tessaroll/native"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.driver);
        ScopedEnvironment environment;
        environment.Set("SDL_AUDIODRIVER", c.driver);
        if (c.server != nullptr) {
            environment.Set("PULSE_SERVER", c.server);
        }
        GameSound sound;
        ASSERT_TRUE(Started(sound));
        EXPECT_EQ(sound.State(), SoundState::Silent);
        EXPECT_FALSE(sound.HasDevice());
        testing::internal::CaptureStderr();
        sound.Preload("chop.wav");
        sound.Play("chop.wav");
        sound.Suspend();
        sound.Resume();
        EXPECT_EQ(PlayNow(sound, "fehlt.wav"), SoundSource::None);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(sound.PendingBytes(), 0u);
        EXPECT_EQ(sound.State(), SoundState::Silent);
    }
}

// libasound configurations of the tests' own, so that results do not depend on the machine's cards:
// an empty one knows no device (and libasound complains), its null device opens.
struct AlsaConfiguration {
    const char* name;
    const char* text;
    bool device;
};
constexpr AlsaConfiguration AlsaConfigurations[] = {{"leer", "", false},
                                                    {"null", "pcm.!default { type null }\n", true}};

// Makes SDL play through ALSA with configuration C, written into FOLDER, for as long as ENVIRONMENT
// lives.
void UseAlsaConfiguration(const AlsaConfiguration& c, const TempFolder& folder,
                          ScopedEnvironment& environment) {
    const std::filesystem::path configuration = folder.Path() / "alsa.conf";
    WriteFile(configuration, std::vector<char>(c.text, c.text + std::strlen(c.text)));
    environment.Set("SDL_AUDIODRIVER", "alsa");
    environment.Set("ALSA_CONFIG_PATH", configuration.string());
}

// libasound reports a device it cannot open on stderr; a player without a sound card must not see
// that at every start. Its configuration is replaced here, so the result does not depend on the
// machine's cards: an empty one knows no device (and libasound complains), while its null device
// opens, so the sound still works where a device exists.
TEST(NoSoundDevice, SoundLibraryComplaintsStayOffTheTerminal) {
    for (const AlsaConfiguration& c : AlsaConfigurations) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ScopedEnvironment environment;
        UseAlsaConfiguration(c, folder, environment);
        testing::internal::CaptureStderr();
        {
            GameSound sound;
            EXPECT_TRUE(Started(sound));
            EXPECT_EQ(sound.HasDevice(), c.device);
            EXPECT_EQ(PlayNow(sound, "chop.wav"), c.device ? SoundSource::File : SoundSource::None);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    }
}

// Without a device, and while the sound rests, SDL's audio driver is shut down: ALSA's hot-plug
// thread would otherwise wake the processor ten times a second for nothing. libasound gets a
// configuration of its own, as above: one that knows no device, and its null device.
TEST(NoSoundDevice, NoDriverThreadStaysWithoutADeviceOrWhileTheSoundRests) {
    for (const AlsaConfiguration& c : AlsaConfigurations) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ScopedEnvironment environment;
        UseAlsaConfiguration(c, folder, environment);
        GameSound sound;
        ASSERT_TRUE(Started(sound));
        ASSERT_EQ(sound.HasDevice(), c.device);
        if (!c.device) {
            EXPECT_EQ(SdlThreads("SDL"), 0);
            EXPECT_EQ(PlayNow(sound, "chop.wav"), SoundSource::None);
            EXPECT_EQ(SdlThreads("SDL"), 0);
            continue;
        }
        // With a device the driver watches for others.
        ASSERT_TRUE(WaitUntil([] { return SdlThreads("SDLHotplug") == 1; }, std::chrono::seconds(5)));
        EXPECT_EQ(PlayNow(sound, "chop.wav"), SoundSource::File);
        sound.Suspend();
        // Once the chop has played out the device closes, and the driver with it.
        EXPECT_TRUE(WaitUntil([] { return SdlThreads("SDL") == 0; }, std::chrono::seconds(5)));
        // The sound thread says it rests once the close is over, a moment after SDL's threads end.
        EXPECT_TRUE(WaitUntil([&sound] { return sound.Suspended(); }, std::chrono::seconds(5)));
        // The next sound starts it all again.
        EXPECT_EQ(PlayNow(sound, "button.wav"), SoundSource::File);
        EXPECT_TRUE(WaitUntil([] { return SdlThreads("SDLAudio") == 1; }, std::chrono::seconds(5)));
    }
}

// SDL's audio starts its event system, which by default takes over SIGINT and SIGTERM to post a quit
// event; the game reads no SDL events, so it could no longer be stopped with Ctrl+C or kill.
TEST(SoundSetUp, LeavesInterruptAndTerminateToTheProgram) {
    for (const char* driver : {"dummy", "kein-treiber"}) {
        SCOPED_TRACE(driver);
        ScopedEnvironment environment;
        environment.Set("SDL_AUDIODRIVER", driver);
        for (const int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(signal);
            struct sigaction before {};
            struct sigaction during {};
            ASSERT_EQ(sigaction(signal, nullptr, &before), 0);
            GameSound sound;
            ASSERT_TRUE(Started(sound));  // the sound thread has started the driver, or failed to
            EXPECT_EQ(sound.HasDevice(), std::string(driver) == "dummy");
            ASSERT_EQ(sigaction(signal, nullptr, &during), 0);
            EXPECT_EQ(during.sa_handler, before.sa_handler);
            EXPECT_EQ(during.sa_flags & SA_SIGINFO, before.sa_flags & SA_SIGINFO);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Real playback, recorded at the null sink of a private PulseAudio server

constexpr int kRecordRate = 44100;
// Samples at least this loud count as sound. Low enough that most of the decaying chop counts.
constexpr int kLoud = 100;

class PulsePlaybackTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!server.Start()) {
            GTEST_SKIP() << "no PulseAudio server for the playback test: " << server.Problem();
        }
        for (const auto& [name, value] : server.ClientEnvironment()) {
            environment.Set(name, value);
        }
        environment.Set("SDL_AUDIODRIVER", "pulseaudio");

        const auto chopFile = ParseWav16(ReadFile(kProgramFolder / "chop.wav"));
        const QByteArray alertBytes = ResourceBytes("alert.wav");
        const auto alertFile = ParseWav16(std::vector<char>(alertBytes.begin(), alertBytes.end()));
        ASSERT_TRUE(chopFile && alertFile);
        chop = *chopFile;
        alert = *alertFile;
    }

    // When the sounds start: once the device has been open a while, as in a game, or right after
    // the object was made, before its sound thread has the device open.
    enum class Begin { DeviceOpen, AtOnce };

    // Starts a recording, lets PLAY start sounds, waits until they must have ended and returns
    // what reached the sink.
    testkit::Pcm16 Record(const std::function<void(GameSound&)>& play, std::chrono::milliseconds soundLength,
                          Begin begin = Begin::DeviceOpen) {
        const std::filesystem::path file = server.Folder() / "recording.wav";
        if (!server.StartRecording(file, kRecordRate)) {
            ADD_FAILURE() << server.Problem();
            return {};
        }
        GameSound sound;
        sound.Preload("chop.wav");
        if (begin == Begin::AtOnce) {
            play(sound);
        }
        if (!Started(sound) || !sound.HasDevice()) {
            ADD_FAILURE() << "SDL could not open the private server\n" << server.Log();
            return {};
        }
        // A fresh null sink renders its first stream late: what was played at once arrives that
        // much later, and the sounds played below are not to depend on it.
        if (!server.WaitForSinkLatencyBelow(50ms)) {
            ADD_FAILURE() << server.Problem();
            return {};
        }
        if (begin == Begin::DeviceOpen) {
            play(sound);
        }
        std::this_thread::sleep_for(soundLength + 400ms);
        EXPECT_TRUE(server.StopRecording()) << server.Log();
        const auto recording = ParseWav16(ReadFile(file));
        EXPECT_TRUE(recording.has_value()) << "no WAV recorded\n" << server.Log();
        if (!recording) {
            return {};
        }
        EXPECT_EQ(recording->rate, kRecordRate);
        EXPECT_EQ(recording->channels, 1);
        return *recording;
    }

    testkit::PrivatePulseServer server;
    ScopedEnvironment environment;
    testkit::Pcm16 chop;
    testkit::Pcm16 alert;
};

std::chrono::milliseconds Length(const testkit::Pcm16& pcm) {
    return std::chrono::milliseconds(1000 * pcm.samples.size() /
                                     static_cast<std::size_t>(pcm.channels * pcm.rate));
}

TEST_F(PulsePlaybackTest, ChopArrivesInFull) {
    const testkit::Pcm16 recording = Record([](GameSound& sound) { sound.Play("chop.wav"); }, Length(chop));
    const double expected = testkit::LoudSeconds(chop, kLoud);
    const double recorded = testkit::LoudSeconds(recording, kLoud);
    ASSERT_GT(expected, 0.05);
    EXPECT_GE(recorded, 0.8 * expected) << "sound cut short";
    EXPECT_LE(recorded, 1.2 * expected) << "more than one chop";
    // Delivered unchanged: the loudest sample matches the file's.
    EXPECT_NEAR(testkit::Peak(recording), testkit::Peak(chop), testkit::Peak(chop) / 20.0);
}

// The first hit of the game may come before the sound thread has the device open: it plays in full
// once it is.
TEST_F(PulsePlaybackTest, SoundAskedForBeforeTheDeviceIsOpenArrivesInFull) {
    const testkit::Pcm16 recording =
        Record([](GameSound& sound) { sound.Play("chop.wav"); }, Length(chop), Begin::AtOnce);
    const double expected = testkit::LoudSeconds(chop, kLoud);
    const double recorded = testkit::LoudSeconds(recording, kLoud);
    EXPECT_GE(recorded, 0.8 * expected) << "sound cut short";
    EXPECT_LE(recorded, 1.2 * expected) << "more than one chop";
    EXPECT_NEAR(testkit::Peak(recording), testkit::Peak(chop), testkit::Peak(chop) / 20.0);
}

// A rest asked for while a sound plays lets it play out; the sound after the rest opens the device
// again on the sound thread and arrives in full too.
TEST_F(PulsePlaybackTest, SoundsBeforeAndAfterARestArriveInFull) {
    const testkit::Pcm16 recording = Record(
        [](GameSound& sound) {
            sound.Play("chop.wav");
            sound.Suspend();
            ASSERT_TRUE(WaitUntil([&] { return sound.Suspended(); }, 5s)) << "the device never rested";
            sound.Play("chop.wav");
            ASSERT_TRUE(sound.Settle(kAnswer));
            ASSERT_EQ(sound.State(), SoundState::Open);
        },
        Length(chop));
    const double expected = testkit::LoudSeconds(chop, kLoud);
    const double recorded = testkit::LoudSeconds(recording, kLoud);
    EXPECT_GE(recorded, 2 * 0.8 * expected) << "a chop was cut short";
    EXPECT_LE(recorded, 2 * 1.2 * expected) << "more than two chops";
}

TEST_F(PulsePlaybackTest, NewSoundCutsOffThePlayingOne) {
    const testkit::Pcm16 recording = Record(
        [](GameSound& sound) {
            ASSERT_EQ(PlayNow(sound, "fehlt.wav"), SoundSource::Fallback);  // the 260 ms alert tone
            // Wait until the device has taken the first part of the alert tone, so it is playing.
            const std::size_t queued = sound.LastQueuedBytes();
            const auto end = std::chrono::steady_clock::now() + 2s;
            while (sound.PendingBytes() == queued && std::chrono::steady_clock::now() < end) {
                std::this_thread::sleep_for(1ms);
            }
            ASSERT_LT(sound.PendingBytes(), queued) << "the device never started the alert tone";
            sound.Play("chop.wav");
        },
        Length(alert) + Length(chop));
    const double chopLoud = testkit::LoudSeconds(chop, kLoud);
    const double alertLoud = testkit::LoudSeconds(alert, kLoud);
    const double recorded = testkit::LoudSeconds(recording, kLoud);
    ASSERT_GT(alertLoud, 2 * chopLoud) << "the alert tone is too short to tell";
    EXPECT_GE(recorded, 0.8 * chopLoud) << "the chop did not arrive in full";
    // The device and server hold a few tens of milliseconds of the alert tone already; far less
    // than the half of it that playing both would add.
    EXPECT_LE(recorded, chopLoud + 0.5 * alertLoud) << "the alert tone played on";
}

}  // namespace
}  // namespace tessaroll
