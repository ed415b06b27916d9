// Soak run of the game core: the autopilot plays a level for ten million frames, a new game whenever
// one ends, and the memory in use is compared between the start and the end. Goal: no growth beyond
// 1 MB, and (in a sanitizer build) no finding.
//
// Each game is the one `tessaroll-sim run --autopilot` plays: the level file is read afresh, and
// PlayLevel plays it from a fresh program start to its end; a game the autopilot gets stuck in (no
// destructible brick for 20000 frames, as in the tool) is given up and the next one starts.
//
// Usage: soak_core [--frames N] [--opponent none|computer|human] [LEVEL]
//   LEVEL defaults to the shipped levels/10-riese-und-zwerg.tsl: 96 bricks (90 of them destructible,
//   the ball growing and shrinking), and every game on it ends. (In 12-finale.tsl, which has more
//   bricks, every second game the ball ends up circling in a pocket of indestructible bricks for good.)
// Exit status 0 when the goal was met, 1 when memory grew beyond it, 2 for bad arguments or a level
// that cannot be played.

#include <malloc.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "authoring/PlayLevel.h"
#include "core/Game.h"
#include "core/LevelStart.h"
#include "levels/LevelFile.h"
#include "proc_files.h"

#if defined(__SANITIZE_ADDRESS__)
#define TESSAROLL_SOAK_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESSAROLL_SOAK_ASAN 1
#endif
#endif
#ifdef TESSAROLL_SOAK_ASAN
// From the sanitizer run-time; GCC ships no header that declares it (clang's allocator_interface.h).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using namespace tessaroll;
using SteadyClock = std::chrono::steady_clock;

// The outer window size tessaroll-sim assumes by default.
constexpr std::int32_t OuterWidth = UsualOuterWidth;
constexpr std::int32_t OuterHeight = UsualOuterHeight;

// The first sample is taken once the first game has run this many frames, so that everything a game
// sets up once is in place.
constexpr std::int64_t WarmUpFrames = 1000;
// A progress line every this many frames shows how memory develops along the way.
constexpr std::int64_t ProgressFrames = 1'000'000;
// As in tessaroll-sim: this many frames without a destructible brick and the autopilot has got stuck.
constexpr std::int64_t HopelessFrames = 20000;
constexpr double GoalBytes = 1024.0 * 1024.0;

struct Sample {
    double seconds = 0;
    std::int64_t frames = 0;
    long rssKb = -1;
    long long heapBytes = -1;  // -1 when there is no figure for it
};

// The bytes the program holds on the heap right now: under the address sanitizer its own count (freed
// blocks in quarantine are not counted), otherwise the C library's.
long long HeapInUse() {
#ifdef TESSAROLL_SOAK_ASAN
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks) +
           static_cast<long long>(info.hblkhd);  // small blocks and mapped ones
#endif
}

constexpr const char* HeapSource() {
#ifdef TESSAROLL_SOAK_ASAN
    return "AddressSanitizer allocator";
#else
    return "malloc (mallinfo2)";
#endif
}

Sample TakeSample(SteadyClock::time_point start, std::int64_t frames) {
    return Sample{std::chrono::duration<double>(SteadyClock::now() - start).count(), frames,
                  StatusKilobytes("VmRSS"), HeapInUse()};
}

struct Options {
    std::int64_t frames = 10'000'000;
    std::int32_t opponent = OpponentNone;
    std::string levelPath = TESSAROLL_SOURCE_LEVELS "/10-riese-und-zwerg.tsl";
};

std::optional<Options> ParseArguments(int argc, char** argv) {
    Options options;
    bool levelGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--frames" && i + 1 < argc) {
            char* end = nullptr;
            const long long frames = std::strtoll(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || frames <= 0) {
                return std::nullopt;
            }
            options.frames = frames;
        } else if (arg == "--opponent" && i + 1 < argc) {
            const std::string_view who = argv[++i];
            if (who == "none") {
                options.opponent = OpponentNone;
            } else if (who == "computer") {
                options.opponent = OpponentComputer;
            } else if (who == "human") {
                options.opponent = OpponentHuman;
            } else {
                return std::nullopt;
            }
        } else if (!levelGiven && !arg.empty() && arg[0] != '-') {
            options.levelPath = std::string(arg);
            levelGiven = true;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

const char* OpponentName(std::int32_t opponent) {
    return opponent == OpponentComputer ? "computer" : opponent == OpponentHuman ? "human" : "none";
}

// The level file, read afresh for every game. Nothing, with the reason on stderr, when it cannot be read.
std::optional<Level> ReadLevelAfresh(const std::string& path) {
    const LevelReadResult read = ReadLevelFile(path);
    if (read.error == LevelReadError::NotFound) {
        std::fprintf(stderr, "soak_core: level file '%s' does not exist\n", path.c_str());
        return std::nullopt;
    }
    if (read.error != LevelReadError::None) {
        std::fprintf(stderr, "soak_core: cannot read level file '%s': %s\n", path.c_str(),
                     read.detail.c_str());
        return std::nullopt;
    }
    return read.level;
}

double Megabytes(double bytes) {
    return bytes / (1024.0 * 1024.0);
}

void PrintProgress(const Sample& s, std::int64_t games) {
    std::printf("  %10lld frames  %6lld games  %8.1f s  RSS %8.2f MB  heap in use %8.3f MB\n",
                static_cast<long long>(s.frames), static_cast<long long>(games), s.seconds,
                Megabytes(static_cast<double>(s.rssKb) * 1024.0),
                Megabytes(static_cast<double>(s.heapBytes)));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<Options> parsed = ParseArguments(argc, argv);
    if (!parsed) {
        std::fprintf(stderr, "usage: soak_core [--frames N] [--opponent none|computer|human] [LEVEL]\n");
        return 2;
    }
    const Options& options = *parsed;

    std::int64_t games = 0;
    std::int64_t won = 0;
    std::int64_t lost = 0;
    std::int64_t stuck = 0;
    std::int64_t bricks = 0;
    std::int64_t frame = 0;  // over all games
    PlayOutcome outcome;

    std::printf("soak_core: %s, opponent %s, %lld frames, outer window %dx%d\n", options.levelPath.c_str(),
                OpponentName(options.opponent), static_cast<long long>(options.frames), OuterWidth,
                OuterHeight);
#ifdef TESSAROLL_SOAK_ASAN
    std::printf("built with AddressSanitizer\n");
#endif
    std::fflush(stdout);

    const auto start = SteadyClock::now();
    Sample first;
    const FrameObserver sampleMemory = [&](const PlayedFrame& played) {
        ++frame;
        bricks += played.bricksRemoved;
        if (frame == WarmUpFrames) {
            first = TakeSample(start, frame);
            PrintProgress(first, games);
        } else if (frame % ProgressFrames == 0) {
            PrintProgress(TakeSample(start, frame), games);
        }
        return true;
    };
    while (frame < options.frames) {
        const std::optional<Level> level = ReadLevelAfresh(options.levelPath);
        if (!level) {
            return 2;
        }
        PlayLimits limits;
        limits.frames = options.frames - frame;
        limits.hopelessFrames = HopelessFrames;
        limits.outerWidth = OuterWidth;
        limits.outerHeight = OuterHeight;
        ++games;
        outcome = PlayLevel(*level, options.opponent, limits, nullptr, sampleMemory);
        switch (outcome.result) {
            case PlayResult::Won:
                ++won;
                break;
            case PlayResult::Lost:
                ++lost;
                break;
            case PlayResult::Unfinishable:
                ++stuck;
                break;
            case PlayResult::Refused:
                std::fprintf(stderr, "soak_core: '%s': %s\n", options.levelPath.c_str(),
                             outcome.message.c_str());
                return 2;
            case PlayResult::Running:
            case PlayResult::Stopped:
                break;
        }
    }
    const Sample last = TakeSample(start, options.frames);
    if (first.frames == 0) {
        first = last;  // a run shorter than the warm-up
    }

    const double rssGrowth = static_cast<double>(last.rssKb - first.rssKb) * 1024.0;
    const double heapGrowth = static_cast<double>(last.heapBytes - first.heapBytes);
    std::printf("\nframes            %lld\n", static_cast<long long>(options.frames));
    std::printf(
        "games            %lld started: %lld won, %lld lost, %lld given up (autopilot stuck), the last "
        "one %s after %lld frames\n",
        static_cast<long long>(games), static_cast<long long>(won), static_cast<long long>(lost),
        static_cast<long long>(stuck), outcome.result == PlayResult::Running ? "still running" : "ended",
        static_cast<long long>(outcome.frames));
    std::printf("bricks removed   %lld\n", static_cast<long long>(bricks));
    std::printf("wall time        %.1f s (%.0f frames/s)\n", last.seconds,
                static_cast<double>(options.frames) / last.seconds);
    std::printf("memory                       at frame %-10lld at the end    growth\n",
                static_cast<long long>(first.frames));
    std::printf("  resident set (VmRSS)       %10.3f MB    %10.3f MB   %+9.3f MB\n",
                Megabytes(static_cast<double>(first.rssKb) * 1024.0),
                Megabytes(static_cast<double>(last.rssKb) * 1024.0), Megabytes(rssGrowth));
    std::printf("  heap in use                %10.3f MB    %10.3f MB   %+9.3f MB   (%s)\n",
                Megabytes(static_cast<double>(first.heapBytes)),
                Megabytes(static_cast<double>(last.heapBytes)), Megabytes(heapGrowth), HeapSource());
#ifdef TESSAROLL_SOAK_ASAN
    // Freed blocks wait in the sanitizer's quarantine (256 MB by default) before they are reused, so the
    // resident set grows with every allocation until the quarantine is full: only the heap counts here.
    std::printf(
        "note: under AddressSanitizer the resident set grows on its own (freed memory is held in\n"
        "      quarantine before reuse); the goal is judged on the heap in use only.\n");
    const bool met = heapGrowth <= GoalBytes;
#else
    const bool met = heapGrowth <= GoalBytes && rssGrowth <= GoalBytes;
#endif
    std::printf("goal: growth <= 1 MB: %s\n", met ? "met" : "NOT met");
    return met ? 0 : 1;
}
