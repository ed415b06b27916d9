// One game of a level played to its end by PlayLevel: the same game the frame-by-frame loop plays,
// its results, and stopping it from outside.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "authoring/Autopilot.h"
#include "authoring/PlayLevel.h"
#include "authoring/SimPlatform.h"
#include "core/Cell.h"
#include "core/Game.h"
#include "core/LevelStart.h"
#include "levels/LevelFile.h"

namespace {

using namespace tessaroll;
using ::testing::ElementsAre;

// ROW and COLUMN count from 1. Bricks are 50 × 20 and touch each other, with the grid's corner at
// (7, 60): row 9, column 15 gives left 707, top 220, right 757 and bottom 240.
TBrick GridBrick(int row, int column, std::int32_t typ) {
    const std::int32_t left = 7 + 50 * (column - 1);
    const std::int32_t top = 60 + 20 * (row - 1);
    return TBrick{true, typ, left, top, left + 50, top + 20};
}

// Two rows of every type, granite among them, and an extra life below: a level the autopilot clears.
Level MixedLevel(bool multiplayer) {
    Level level;
    level.multiplayer = multiplayer;
    // In row 9 the type is column % 12, so columns 1 to 12 give 1 to 11 and then 0, each type
    // once. Row 10 holds type 10 in columns 5, 10 and 15 and types 0 to 3 elsewhere. With the
    // brick in row 11 that makes 31 bricks, four of them of type 10.
    for (int column = 1; column <= 15; ++column) {
        BrickAt(level.cells, {9, column}) = GridBrick(9, column, column % 12);
        BrickAt(level.cells, {10, column}) = GridBrick(10, column, column % 5 == 0 ? 10 : column % 4);
    }
    BrickAt(level.cells, {11, 8}) = GridBrick(11, 8, 11);
    return level;
}

// A brick whose rectangle is inverted by more than any ball: it is never hit, and the game never ends.
Level UnreachableBrickLevel() {
    Level level;
    // Indices count from 0 here, so this is row 5, column 4 in the numbering of BrickAt and
    // StandingBrick. The left edge is 400 and the right one 300.
    level.cells[4][3] = TBrick{true, 2, 400, 200, 300, 220};
    return level;
}

// What the two ways of playing are compared by, copied after each frame because the game itself
// goes on changing.
struct Frame {
    Box ball;
    Box paddle1;
    Box paddle2;
    std::int32_t score;
};

// The game played by hand, as the tool played it before: program start, opponent, level, start, then
// the autopilot's keys frame after frame until the game ends.
std::vector<Frame> PlayByHand(const Level& level, std::int32_t opponent, std::string& result) {
    Game game;
    ApplyStartValues(game);
    game.Opponent = opponent;
    PutLevelIntoGrid(level, game.grid);
    SimPlatform platform(game, UsualOuterWidth, UsualOuterHeight);
    StartGame(game, platform);
    Autopilot pilot(UsualOuterWidth, UsualOuterHeight, opponent == OpponentHuman);
    std::vector<Frame> frames;
    // The cap on frames keeps a game that never ends from hanging the test.
    while (!platform.Ended() && frames.size() < 100000) {
        // The keys are chosen from the state the last frame left and must be set before the tick
        // that uses them. Swapping the two lines would delay each key by one frame and the game
        // would no longer match.
        platform.SetHeldKeys(pilot.NextKeys(game));
        FrameTick(game, platform);
        frames.push_back({game.ball, game.schlaeger, game.schlaeger2, game.Score});
    }
    result = platform.Result();
    return frames;
}

TEST(PlayLevelTest, PlaysTheGameTheFrameByFrameLoopPlays) {
    // The level is a multiplayer one, so it suits both opponents. They differ in who moves the
    // second paddle: the autopilot is told to play it too only against OpponentHuman.
    for (const std::int32_t opponent : {OpponentComputer, OpponentHuman}) {
        SCOPED_TRACE(opponent);
        const Level level = MixedLevel(true);
        std::string byHandResult;
        const std::vector<Frame> byHand = PlayByHand(level, opponent, byHandResult);

        std::vector<Frame> played;
        int removed = 0;
        const PlayOutcome outcome =
            PlayLevel(level, opponent, PlayLimits{}, nullptr, [&](const PlayedFrame& frame) {
                // Frames count from 1 and are reported without gaps. The check comes before
                // push_back, when played still holds only the earlier frames.
                EXPECT_EQ(frame.frame, static_cast<std::int64_t>(played.size()) + 1);
                played.push_back(
                    {frame.game.ball, frame.game.schlaeger, frame.game.schlaeger2, frame.game.Score});
                removed += frame.bricksRemoved;
                return true;
            });
        EXPECT_EQ(outcome.message, byHandResult);
        // The hand-played loop knows its outcome only as a message, so the enum value is derived
        // from it; any other text counts as lost.
        EXPECT_EQ(outcome.result, byHandResult == "Gewonnen!" ? PlayResult::Won : PlayResult::Lost);
        EXPECT_EQ(outcome.frames, static_cast<std::int64_t>(byHand.size()));
        // Must be an ASSERT, because the loop below indexes both lists by the size of one.
        ASSERT_EQ(played.size(), byHand.size());
        for (std::size_t i = 0; i < played.size(); ++i) {
            ASSERT_EQ(played[i].ball, byHand[i].ball) << "frame " << i + 1;
            ASSERT_EQ(played[i].paddle1, byHand[i].paddle1) << "frame " << i + 1;
            ASSERT_EQ(played[i].paddle2, byHand[i].paddle2) << "frame " << i + 1;
            ASSERT_EQ(played[i].score, byHand[i].score) << "frame " << i + 1;
        }
        EXPECT_TRUE(outcome.standing.empty());  // the end of the round clears the grid
        // Only a won game has removed every destructible brick, so the count means nothing after a
        // loss.
        if (outcome.result == PlayResult::Won) {
            int destructible = 0;
            for (const auto& row : level.cells) {
                for (const TBrick& cell : row) {
                    destructible += cell.visible && cell.typ != IndestructibleBrick ? 1 : 0;
                }
            }
            // 31 bricks less the four of type 10 leave 27. The fixed number guards the count
            // itself: a changed level would otherwise alter both sides of the next comparison
            // unnoticed.
            EXPECT_EQ(destructible, 27);
            EXPECT_EQ(removed, destructible);
        }
    }
}

// Score, lives and frames have only lower bounds, since the exact figures depend on how the
// autopilot plays.
TEST(PlayLevelTest, WonGameGivesScoreAndLivesAsTheEndMessageFoundThem) {
    const PlayOutcome outcome = PlayLevel(MixedLevel(false), OpponentNone, PlayLimits{});
    EXPECT_EQ(outcome.result, PlayResult::Won);
    EXPECT_EQ(outcome.message, "Gewonnen!");
    EXPECT_GT(outcome.score, 0);
    EXPECT_GE(outcome.lives, 1);
    EXPECT_GT(outcome.frames, 0);
}

TEST(PlayLevelTest, RefusesALevelThatDoesNotFitTheOpponent) {
    // Both directions of the mismatch: a multiplayer level with no opponent, and a level for one
    // player with either kind of opponent.
    const struct {
        bool multiplayer;
        std::int32_t opponent;
        const char* message;
    } cases[] = {
        {true, OpponentNone, "Dies ist ein Multiplayer-Level! Bitte wählen sie zuerst einen Gegner!"},
        {false, OpponentComputer,
         "Dies ist kein Multiplayer-Level! Bitte wählen sie einen Muliplayerlevel oder deaktivieren sie den "
         "Gegner!"},
        {false, OpponentHuman,
         "Dies ist kein Multiplayer-Level! Bitte wählen sie einen Muliplayerlevel oder deaktivieren sie den "
         "Gegner!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opponent);
        int observed = 0;
        // The observer counts its calls and returns true, so it would not stop a game that did
        // start. A count of 0 therefore shows that the level was refused before the first frame.
        const PlayOutcome outcome = PlayLevel(MixedLevel(c.multiplayer), c.opponent, PlayLimits{}, nullptr,
                                              [&observed](const PlayedFrame&) { return ++observed > 0; });
        EXPECT_EQ(outcome.result, PlayResult::Refused);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.frames, 0);
        EXPECT_EQ(observed, 0);
    }
}

TEST(PlayLevelTest, UnfinishableLevelNamesTheBricksStillStanding) {
    PlayLimits limits;
    limits.hopelessFrames = 3000;
    PlayOutcome outcome = PlayLevel(UnreachableBrickLevel(), OpponentNone, limits);
    EXPECT_EQ(outcome.result, PlayResult::Unfinishable);
    // No brick ever falls, so the hopeless count runs from the first frame and ends the game at
    // exactly its limit. All three lives are left, which means the limit ended it and not a lost
    // ball.
    EXPECT_EQ(outcome.frames, 3000);
    EXPECT_EQ(outcome.lives, 3);
    EXPECT_THAT(outcome.standing, ElementsAre(StandingBrick{{5, 4}, 2}));

    // Without the hopeless limit the game runs to the frame limit.
    limits.hopelessFrames = 0;
    limits.frames = 4000;
    outcome = PlayLevel(UnreachableBrickLevel(), OpponentNone, limits);
    EXPECT_EQ(outcome.result, PlayResult::Running);
    EXPECT_EQ(outcome.frames, 4000);
    EXPECT_THAT(outcome.standing, ElementsAre(StandingBrick{{5, 4}, 2}));
}

TEST(PlayLevelTest, KeysComeFromTheKeySourceFrameByFrame) {
    // Nobody at the keys: the ball is lost three times and the game ends, never given up.
    std::vector<std::int64_t> asked;
    PlayLimits limits;
    // Far fewer frames than three lost balls take. The game must still end as Lost, so this limit
    // does not apply when the keys come from a key source.
    limits.hopelessFrames = 10;
    // The empty braces stand for no observer; the key source is the argument after it.
    const PlayOutcome outcome = PlayLevel(UnreachableBrickLevel(), OpponentNone, limits, nullptr, {},
                                          [&asked](std::int64_t frame, const Game&) {
                                              asked.push_back(frame);
                                              return KeyMask{0};
                                          });
    EXPECT_EQ(outcome.result, PlayResult::Lost);
    EXPECT_EQ(outcome.message, "Verloren!");
    EXPECT_EQ(outcome.lives, 0);
    // One question per frame, and the loop below shows that the numbers run from 1 without gaps or
    // repeats.
    ASSERT_EQ(asked.size(), static_cast<std::size_t>(outcome.frames));
    for (std::size_t i = 0; i < asked.size(); ++i) {
        ASSERT_EQ(asked[i], static_cast<std::int64_t>(i) + 1);
    }
}

TEST(PlayLevelTest, ObserverStopsTheGame) {
    PlayLimits limits;
    limits.hopelessFrames = 0;
    // Returns true for frames 1 to 76 and false for 77. The frame whose report asks for the stop
    // has been played, so it counts.
    const PlayOutcome outcome = PlayLevel(UnreachableBrickLevel(), OpponentNone, limits, nullptr,
                                          [](const PlayedFrame& frame) { return frame.frame < 77; });
    EXPECT_EQ(outcome.result, PlayResult::Stopped);
    EXPECT_EQ(outcome.frames, 77);
}

TEST(PlayLevelTest, StopFlagSetFromAnotherThreadEndsAGameWithoutEnd) {
    PlayLimits limits;
    limits.hopelessFrames = 0;
    // With both limits out of reach and a brick that cannot be hit, the flag is what has to end
    // this game.
    limits.frames = INT64_MAX;
    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> seen{0};
    // Not atomic: the worker writes it, and this thread reads it only after join, which puts the
    // write before the reads.
    PlayOutcome outcome;
    std::thread worker([&] {
        outcome = PlayLevel(UnreachableBrickLevel(), OpponentNone, limits, &stop,
                            [&seen](const PlayedFrame& frame) {
                                seen.store(frame.frame);
                                return true;
                            });
    });
    // Waits until the game is well under way, so the flag stops a running game and not one that
    // has yet to begin.
    while (seen.load() < 1000) {
        std::this_thread::yield();
    }
    stop.store(true);
    // Read after the flag is set. Read before it, the worker could finish several frames in
    // between, and the bound of one further frame would not hold.
    const std::int64_t seenWhenStopped = seen.load();
    worker.join();
    EXPECT_EQ(outcome.result, PlayResult::Stopped);
    // The flag is read before every frame: at most the frame under way when it was set follows.
    EXPECT_GE(outcome.frames, seenWhenStopped);
    EXPECT_LE(outcome.frames, seenWhenStopped + 1);
    EXPECT_THAT(outcome.standing, ElementsAre(StandingBrick{{5, 4}, 2}));
}

}  // namespace
