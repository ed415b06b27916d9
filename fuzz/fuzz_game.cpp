// Plays a whole game from fuzzer bytes: a level, an opponent and a short key script, then up to 3,000
// frames through the core, checking after every frame what the game's rules promise.
//
// Input layout:
//   byte 0            opponent: value % 3 gives 0 none, 1 human, 2 computer
//   byte 1            key steps S: value % 17 (0 to 16)
//   S times 2 bytes   keys held (bit i for Key i: Left, Right, Up, Down, Kp4, Kp6, Kp2, Kp8) and the
//                     number of frames they are held (value + 1); the script repeats until the
//                     frames run out, and no steps means no keys
//   the rest          the level file's bytes
// Inputs shorter than their header are skipped.
//
// The game is set up as the window does it: program start (the start values), the opponent menu,
// loading the level (refused, as the window refuses it, when its multiplayer flag does not fit the
// opponent: then nothing is played) and the start command. When a round ends the frame timer is off
// and the window would run no more frames; if frames remain, the player loads the same level again
// and starts the next round, so the state a round leaves behind is played on.

#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "RecordingPlatform.h"
#include "core/Game.h"
#include "core/LevelStart.h"
#include "levels/LevelFile.h"

namespace {

using namespace tessaroll;
using tessaroll::fuzz::Broken;
using tessaroll::fuzz::Expect;
using tessaroll::fuzz::RecordingPlatform;

constexpr std::int64_t MaxFrames = 3000;
constexpr std::size_t MaxKeySteps = 16;
constexpr Box Paddle2AtStart = Game{}.schlaeger2;

// Heap allocations made on this thread while counting is on. The frame step must not allocate: it runs
// about every 15 ms for as long as a game lasts.
thread_local bool countingAllocations = false;
thread_local std::uint64_t allocationsSeen = 0;

// Called by the sanitizer's allocator for every allocation (operator new, malloc and the rest).
void CountAllocation(const volatile void*, std::size_t) {
    if (countingAllocations) {
        ++allocationsSeen;
    }
}

void IgnoreFree(const volatile void*) {}

struct KeyStep {
    std::uint8_t keys = 0;
    int frames = 0;
};

struct KeyScript {
    KeyStep steps[MaxKeySteps];
    std::size_t count = 0;
    int totalFrames = 0;

    // The keys held in a frame counted from 0; the script repeats.
    std::uint8_t KeysAt(std::int64_t frame) const {
        if (count == 0) {
            return 0;
        }
        std::int64_t within = frame % totalFrames;
        for (std::size_t i = 0; i < count; ++i) {
            if (within < steps[i].frames) {
                return steps[i].keys;
            }
            within -= steps[i].frames;
        }
        return 0;
    }
};

bool InRange(std::int32_t value, std::int32_t low, std::int32_t high) {
    return value >= low && value <= high;
}

// What holds after every frame, in play or after a round ended in it.
void CheckFrame(const Game& game, const RecordingPlatform& platform, std::int64_t frame) {
    // The start values give speed 2, and every turn sets a direction to plus or minus the speed.
    Expect(game.BallSpeed == 2, "ball speed changed", frame);
    Expect(game.BallDX == game.BallSpeed || game.BallDX == -game.BallSpeed, "BallDX is not +/-BallSpeed",
           frame);
    Expect(game.BallDY == game.BallSpeed || game.BallDY == -game.BallSpeed, "BallDY is not +/-BallSpeed",
           frame);
    // The ball grows and shrinks by 5 from 20, square, between 10 and 30 pixels.
    Expect(game.ball.Width == game.ball.Height, "ball not square", frame);
    Expect(InRange(game.ball.Width, 10, 30) && game.ball.Width % 5 == 0, "ball size out of 10-30", frame);
    // The paddles grow and shrink by 25 from 100, between 25 and 175 pixels, always 10 high.
    for (const Box* paddle : {&game.schlaeger, &game.schlaeger2}) {
        Expect(InRange(paddle->Width, 25, 175) && paddle->Width % 25 == 0, "paddle width out of 25-175",
               frame);
        Expect(paddle->Height == 10, "paddle height changed", frame);
    }
    // Without an opponent paddle 2 stays hidden where program start put it.
    if (game.Opponent == OpponentNone) {
        Expect(game.schlaeger2 == Paddle2AtStart && !game.schlaeger2Visible,
               "paddle 2 moved without an opponent", frame);
    } else {
        Expect(game.schlaeger2Visible, "paddle 2 hidden with an opponent", frame);
    }
    // Lives never go below 0; they reach 0 only inside the frame that loses the last ball, which ends
    // the round and gives three again, so between frames at least one is left.
    Expect(game.Lives >= 1, "lives below 1 between frames", frame);

    Expect(platform.messages <= 1, "more than one end message in a frame", frame);
    Expect(platform.roundEnds == platform.messages, "a round ended without its end message", frame);
    if (platform.messages == 0) {
        Expect(platform.timerEnabled, "frame timer stopped without an end message", frame);
        return;
    }
    // A round ended in this frame: EndRound's cleared state. The timer is off, the level and opponent
    // menus are open again and the pause item is closed, score and lives are back at 0 and 3 (and shown so),
    // paddle 1 and the ball are in their reset boxes at their reset sizes, paddle 2 too when there is an
    // opponent, and every cell is invisible, of type 1, with all edges 0. The ball's direction, the paddles'
    // glide and their vertical limits are not part of it: they carry over into the next round.
    Expect(!platform.timerEnabled, "frame timer on after the round ended", frame);
    Expect(platform.menuEnabled[static_cast<int>(MenuItem::Levelladen1)], "level menu closed after the round",
           frame);
    Expect(platform.menuEnabled[static_cast<int>(MenuItem::Multiplayer1)],
           "opponent menu closed after the round", frame);
    Expect(!platform.menuEnabled[static_cast<int>(MenuItem::Pause1)], "pause item open after the round",
           frame);
    Expect(game.Score == 0 && game.Lives == 3, "score and lives not reset after the round", frame);
    Expect(platform.label1.View() == "0 Punkte" && platform.label2.View() == "3 Leben",
           "labels not reset after the round", frame);
    Expect(game.schlaeger == Box{285, 544, 100, 10}, "paddle 1 not reset after the round", frame);
    Expect(game.ball == Box{327, 520, 20, 20}, "ball not reset after the round", frame);
    if (game.Opponent != OpponentNone) {
        Expect(game.schlaeger2 == Box{285, 6, 100, 10}, "paddle 2 not reset after the round", frame);
    }
    for (const auto& row : game.grid) {
        for (const TBrick& cell : row) {
            Expect(cell == TBrick{false, 1, 0, 0, 0, 0}, "grid not cleared after the round", frame);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    __sanitizer_install_malloc_and_free_hooks(CountAllocation, IgnoreFree);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const std::int32_t opponent = data[0] % 3;  // OpponentNone, OpponentHuman, OpponentComputer
    KeyScript script;
    script.count = data[1] % (MaxKeySteps + 1);
    std::size_t offset = 2;
    if (size < offset + 2 * script.count) {
        return 0;
    }
    for (std::size_t i = 0; i < script.count; ++i) {
        script.steps[i] = KeyStep{data[offset], data[offset + 1] + 1};
        script.totalFrames += script.steps[i].frames;
        offset += 2;
    }
    const LevelReadResult read =
        ReadLevelBytes(std::string(reinterpret_cast<const char*>(data) + offset, size - offset));
    if (read.error != LevelReadError::None) {
        return 0;
    }

    Game game;
    ApplyStartValues(game);
    game.Opponent = opponent;
    RecordingPlatform platform(game);
    if (!LoadLevel(game, platform, read.level).empty()) {
        return 0;
    }
    StartGame(game, platform);

    for (std::int64_t frame = 0; frame < MaxFrames; ++frame) {
        if (!platform.timerEnabled) {
            // The last round has ended: the same level again (it fitted before, so it fits now).
            Expect(platform.menuEnabled[static_cast<int>(MenuItem::Levelladen1)] &&
                       LoadLevel(game, platform, read.level).empty(),
                   "the same level could not be loaded for the next round", frame);
            StartGame(game, platform);
        }
        platform.BeginFrame(frame, script.KeysAt(frame));
        const std::uint64_t before = allocationsSeen;
        countingAllocations = true;
        FrameTick(game, platform);
        countingAllocations = false;
        if (allocationsSeen != before) {
            Broken("the frame step allocated memory", frame);
        }
        CheckFrame(game, platform, frame);
    }
    return 0;
}
