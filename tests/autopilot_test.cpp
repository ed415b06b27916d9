// The autopilot steering real games through the keys, frame by frame.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "authoring/Autopilot.h"
#include "authoring/SimPlatform.h"
#include "core/Cell.h"
#include "core/Game.h"
#include "core/LevelStart.h"
#include "levels/LevelFile.h"

namespace {

using namespace tessaroll;

struct Brick {
    int row;
    int column;
    std::int32_t left, top, right, bottom, typ;
};

Level MakeLevel(bool multiplayer, const std::vector<Brick>& bricks) {
    Level level;
    level.multiplayer = multiplayer;
    for (const Brick& b : bricks) {
        BrickAt(level.cells, {b.row, b.column}) = TBrick{true, b.typ, b.left, b.top, b.right, b.bottom};
    }
    return level;
}

// A brick on the usual grid.
Brick GridBrick(int row, int column, std::int32_t typ) {
    const std::int32_t left = 7 + 50 * (column - 1);
    const std::int32_t top = 60 + 20 * (row - 1);
    return {row, column, left, top, left + 50, top + 20, typ};
}

struct Played {
    std::string result;  // empty when the game was still running
    std::int64_t frames = 0;
    std::int32_t lives = 0;
    std::vector<KeyMask> keys;
    std::vector<Game> states;  // after each frame
    Game last;
};

using Steer = std::function<KeyMask(const Game&)>;

// Loads the level and starts the game as tessaroll-sim run does, then plays up to maxFrames frames with
// the keys the steering gives for each frame.
Played Play(const Level& level, std::int32_t opponent, std::int32_t outerWidth, std::int32_t outerHeight,
            std::int64_t maxFrames, const Steer& steer) {
    Game game;
    ApplyStartValues(game);
    game.Opponent = opponent;
    PutLevelIntoGrid(level, game.grid);
    SimPlatform platform(game, outerWidth, outerHeight);
    StartGame(game, platform);
    Played played;
    while (played.frames < maxFrames && !platform.Ended()) {
        const KeyMask keys = steer(game);
        played.keys.push_back(keys);
        platform.SetHeldKeys(keys);
        FrameTick(game, platform);
        ++played.frames;
        played.states.push_back(game);
    }
    played.result = platform.Result();
    played.lives = platform.Ended() ? platform.LivesAtEnd() : game.Lives;
    played.last = game;
    return played;
}

Played PlayAutopilot(const Level& level, std::int32_t opponent, std::int32_t outerWidth = UsualOuterWidth,
                     std::int32_t outerHeight = UsualOuterHeight, std::int64_t maxFrames = 100000) {
    Autopilot pilot(outerWidth, outerHeight, opponent == OpponentHuman);
    return Play(level, opponent, outerWidth, outerHeight, maxFrames,
                [&pilot](const Game& game) { return pilot.NextKeys(game); });
}

bool AnyKey(const std::vector<KeyMask>& keys, Key key) {
    return std::any_of(keys.begin(), keys.end(), [key](KeyMask k) { return (k & MaskOf(key)) != 0; });
}

TEST(AutopilotTest, RaisesThePaddleToReachABrickThatCatchingAloneNeverHits) {
    // In a window 545 pixels wide the ball caught at the bottom runs round a closed path of 526 frames
    // that never touches this brick.
    const Level level = MakeLevel(false, {{1, 1, 307, 80, 357, 100, 1}});
    const Played catching = Play(level, OpponentNone, 545, 604, 3 * std::int64_t{526}, [](const Game& game) {
        return SteerKeys(game, 545, game.schlaeger.Top, 0, false);
    });
    EXPECT_EQ(catching.result, "");
    EXPECT_EQ(catching.lives, 3);
    EXPECT_TRUE(catching.last.grid[0][0].visible);
    EXPECT_FALSE(AnyKey(catching.keys, Key::Up));

    const Played piloted = PlayAutopilot(level, OpponentNone, 545, 604, 5000);
    EXPECT_EQ(piloted.result, "Gewonnen!");
    EXPECT_EQ(piloted.lives, 3);
    EXPECT_TRUE(AnyKey(piloted.keys, Key::Up));
    const auto highest =
        std::min_element(piloted.states.begin(), piloted.states.end(),
                         [](const Game& a, const Game& b) { return a.schlaeger.Top < b.schlaeger.Top; });
    EXPECT_LT(highest->schlaeger.Top, 534);
}

TEST(AutopilotTest, SameLevelGivesTheSameGame) {
    // Granite, ball size, paddle width and an extra life: every rule the look-ahead has to copy.
    std::vector<Brick> bricks;
    for (int column = 1; column <= 15; ++column) {
        bricks.push_back(GridBrick(1, column, column % 2 == 0 ? 3 : 8));
        bricks.push_back(GridBrick(3, column, (column == 4 || column == 12) ? 10 : column % 3 == 0 ? 6 : 7));
    }
    bricks.push_back(GridBrick(2, 8, 11));
    bricks.push_back(GridBrick(4, 2, 4));
    bricks.push_back(GridBrick(4, 14, 5));
    const Level level = MakeLevel(false, bricks);

    const Played first = PlayAutopilot(level, OpponentNone);
    const Played second = PlayAutopilot(level, OpponentNone);
    EXPECT_EQ(first.result, "Gewonnen!");
    EXPECT_EQ(first.frames, second.frames);
    EXPECT_EQ(first.keys, second.keys);
    ASSERT_EQ(first.states.size(), second.states.size());
    for (std::size_t i = 0; i < first.states.size(); ++i) {
        ASSERT_EQ(first.states[i].ball, second.states[i].ball) << "frame " << i + 1;
        ASSERT_EQ(first.states[i].schlaeger, second.states[i].schlaeger) << "frame " << i + 1;
    }
}

TEST(AutopilotTest, SteersPaddleTwoOnlyAgainstAHumanOpponent) {
    std::vector<Brick> bricks;
    for (int column = 1; column <= 15; ++column) {
        for (int row = 9; row <= 11; ++row) {
            bricks.push_back(GridBrick(row, column, row == 10 && column % 5 == 0 ? 10 : row - 8));
        }
    }
    const Level level = MakeLevel(true, bricks);

    const Played human = PlayAutopilot(level, OpponentHuman);
    EXPECT_EQ(human.result, "Gewonnen!");
    EXPECT_TRUE(AnyKey(human.keys, Key::Kp4) || AnyKey(human.keys, Key::Kp6));
    // Paddle 2 sent the ball down again: a turn from up to down next to it.
    int turnsAtTop = 0;
    for (std::size_t i = 1; i < human.states.size(); ++i) {
        const Game& before = human.states[i - 1];
        const Game& after = human.states[i];
        turnsAtTop += before.BallDY < 0 && after.BallDY > 0 && BoxesOverlap(after.schlaeger2, after.ball);
    }
    EXPECT_GT(turnsAtTop, 0);

    const Played computer = PlayAutopilot(level, OpponentComputer);
    EXPECT_FALSE(computer.result.empty());
    for (Key key : {Key::Kp4, Key::Kp6, Key::Kp8, Key::Kp2}) {
        EXPECT_FALSE(AnyKey(computer.keys, key));
    }
}

TEST(AutopilotTest, SteeringHeadsForWhereTheBallWillLand) {
    Game game;
    ApplyStartValues(game);
    game.ball = {600, 300, 20, 20};
    game.BallDX = 2;
    game.BallDY = 2;
    // The ball comes down at x = 678 after turning at the right wall: the paddle heads right, and up
    // towards its target.
    EXPECT_EQ(SteerKeys(game, 771, 500, 0, false), MaskOf(Key::Right) | MaskOf(Key::Up));
    // Gliding to the spot already (630 + 2 + 1 against 638): no key.
    game.schlaeger.Left = 630;
    game.Paddle1Drift = 3;
    EXPECT_EQ(SteerKeys(game, 771, 544, 0, false), KeyMask{0});
}

}  // namespace
