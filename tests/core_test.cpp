/*
 * Drives the core's game rules without a window and checks the state and the calls they leave
 * behind. A Game is prepared, changed for the case and handed by reference to one entry point
 * (FrameTick, PaddleStep, BrickPass, EndRound, StartGame or a smaller helper). Beside it goes a
 * FakePlatform, which supplies the held keys and the outer size and records each outgoing call as
 * text, in order. StartedGame is the base of the other builders: GameInFlight adds a brick that
 * keeps the level open, and HitOnce runs a single brick pass. Keys, sizes and positions must be
 * set before the call, since the rules read them while running.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string_view>

#include "FakePlatform.h"
#include "core/Game.h"

namespace tessaroll {
namespace {

using ::testing::ElementsAre;
using testkit::FakePlatform;

// The game as it stands when the main window has been created.
Game StartedGame() {
    Game game;
    // A bare Game has 0 lives. This call gives it 3 lives, ball speed 2, direction (-2, -2) and no
    // opponent, and the tests below count on these values wherever they do not set their own.
    ApplyStartValues(game);
    return game;
}

// Builds a visible brick from its four edges, not from a size as Box has it: Brick(1, 248, 250,
// 298, 350) is 50 wide and 100 high. The edges are neither ordered nor checked, so tests can pass
// inverted or zero-width rectangles.
TBrick Brick(std::int32_t typ, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    return TBrick{true, typ, left, top, right, bottom};
}

// ---------------------------------------------------------------------------------------------------
// Playfield model

TEST(PlayfieldModel, ProgramStartAndWindowCreationValues) {
    Game game;
    // These are the positions before any reset. ResetPlayfieldLayout uses others (ball Left 327,
    // paddle Left 285), so a fresh Game and a reset one must not be expected to match.
    EXPECT_EQ(game.ball, (Box{375, 520, 20, 20}));
    EXPECT_EQ(game.schlaeger, (Box{332, 544, 100, 10}));
    EXPECT_EQ(game.schlaeger2, (Box{332, 6, 100, 10}));
    EXPECT_FALSE(game.schlaeger2Visible);
    EXPECT_EQ(game.grid[0][0], TBrick{});  // all zero, typ 0, before any level or game
    EXPECT_EQ(game.Lives, 0);

    ApplyStartValues(game);
    EXPECT_EQ(game.Lives, 3);
    EXPECT_EQ(game.BallSpeed, 2);
    EXPECT_EQ(game.BallDX, -2);
    EXPECT_EQ(game.BallDY, -2);
    EXPECT_EQ(game.Score, 0);
    EXPECT_EQ(game.Opponent, OpponentNone);
}

// Two boxes overlap only if each starts before the other ends. In the first case the second box
// ends at 100 + 20 = 120, exactly where the first starts, so they merely touch. In the last case
// the far edge INT_MAX + INT_MAX does not fit into 32 bits; a 32-bit sum would wrap to a negative
// edge and miss the overlap.
TEST(PlayfieldModel, BoxesOverlapIsStrictAndSymmetric) {
    struct Case {
        Box a;
        Box b;
        bool overlap;
    } const cases[] = {
        {{120, 100, 50, 20}, {100, 100, 20, 20}, false},  // share only the edge x = 120
        {{120, 100, 50, 20}, {101, 100, 20, 20}, true},   // one pixel further right
        {{100, 120, 20, 20}, {100, 100, 20, 20}, false},  // share only the edge y = 120
        {{100, 119, 20, 20}, {100, 100, 20, 20}, true},
        {{0, 0, 0, 0}, {0, 0, 20, 20}, false},  // an empty box overlaps nothing
        {{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {INT_MAX - 1, INT_MAX - 1, 5, 5}, true},  // no overflow
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.a.Left << "," << c.a.Top << " vs " << c.b.Left << "," << c.b.Top);
        EXPECT_EQ(BoxesOverlap(c.a, c.b), c.overlap);
        EXPECT_EQ(BoxesOverlap(c.b, c.a), c.overlap);
    }
}

// A brick's edges are compared raw, without sorting them: the ball's left must be below the
// brick's right, and the brick's left below the ball's right. For edges 115 and 105 that is 100 <
// 105 and 115 < 120, a hit. For 130 and 100 the first test is 100 < 100, so there is none.
TEST(PlayfieldModel, BrickRectanglesAreTakenAsTheyStand) {
    const Box ball{100, 100, 20, 20};
    EXPECT_TRUE(BoxesOverlap(Brick(1, 110, 100, 110, 120), ball));   // no width, but spanned by the ball
    EXPECT_TRUE(BoxesOverlap(Brick(1, 115, 100, 105, 120), ball));   // inverted by less than the ball
    EXPECT_FALSE(BoxesOverlap(Brick(1, 130, 100, 100, 120), ball));  // inverted by the ball's width
    EXPECT_FALSE(BoxesOverlap(Brick(1, INT_MAX, INT_MIN, INT_MIN, INT_MAX), ball));
    EXPECT_TRUE(BoxesOverlap(Brick(1, INT_MIN, INT_MIN, INT_MAX, INT_MAX), ball));
}

// The three resets own separate parts of the game. The layout reset restores place and size of the
// ball and of paddle 1 only, ResetPaddle2 does the same for paddle 2, and ClearBrickGrid touches
// the cells. A caller that wants everything back must call all of them.
TEST(PlayfieldModel, ResetsTouchOnlyWhatTheyOwn) {
    Game game = StartedGame();
    game.ball = {10, 11, 30, 30};
    game.schlaeger = {1, 2, 175, 10};
    game.schlaeger2 = {3, 20, 25, 10};
    game.BallDY = 2;
    ResetPlayfieldLayout(game);
    EXPECT_EQ(game.ball, (Box{327, 520, 20, 20}));
    EXPECT_EQ(game.schlaeger, (Box{285, 544, 100, 10}));
    EXPECT_EQ(game.schlaeger2, (Box{3, 20, 25, 10}));
    EXPECT_EQ(game.BallDY, 2);  // still moving down
    EXPECT_EQ(game.BallDX, -2);

    ResetPaddle2(game);
    EXPECT_EQ(game.schlaeger2, (Box{285, 6, 100, 10}));

    game.grid[3][4] = Brick(7, 1, 2, 3, 4);
    ClearBrickGrid(game);
    for (const auto& row : game.grid) {
        for (const TBrick& cell : row) {
            // A cleared cell is invisible with typ 1, while a cell of a bare Game has typ 0.
            // Comparing a cleared grid with TBrick{} would therefore fail.
            ASSERT_EQ(cell, (TBrick{false, 1, 0, 0, 0, 0}));
        }
    }
}

TEST(PlayfieldModel, LabelTexts) {
    Game game = StartedGame();
    FakePlatform platform;
    // The lives go to label2 and the score to label1; the numbers do not follow the order of the
    // calls.
    UpdateLivesLabel(game, platform);
    UpdateScoreLabel(game, platform);
    EXPECT_EQ(platform.label2, "3 Leben");
    EXPECT_EQ(platform.label1, "0 Punkte");
    game.Lives = 1;
    // INT_MIN has no positive counterpart in 32 bits, so a formatter that negated the value first
    // would overflow here.
    game.Score = INT_MIN;
    UpdateLivesLabel(game, platform);
    UpdateScoreLabel(game, platform);
    EXPECT_EQ(platform.label2, "1 Leben");
    EXPECT_EQ(platform.label1, "-2147483648 Punkte");
}

// ---------------------------------------------------------------------------------------------------
// Frame tick: walls, loss lines, lives, end of a game

// A game in flight with one far-away brick so that the level is not cleared.
Game GameInFlight(std::int32_t opponent = OpponentNone) {
    Game game = StartedGame();
    game.Opponent = opponent;
    game.grid[0][0] = Brick(1, 700, 200, 750, 220);
    return game;
}

// A wall sets the direction instead of flipping it, and the ball moves afterwards in the same
// tick. From Left 0 with BallDX -2 the direction becomes 2 and the ball lands at 2. From Left -1
// with BallDX already 2 it stays 2 and the ball gets out, where a flip would trap it behind the
// wall.
TEST(FrameTick, WallsSetDirectionsAndTheBallMoves) {
    struct Case {
        const char* what;
        Box ball;
        std::int32_t dx, dy;
        Box after;
        std::int32_t dxAfter, dyAfter;
    } const cases[] = {
        {"free flight", {300, 300, 20, 20}, -2, -2, {298, 298, 20, 20}, -2, -2},
        {"left wall at 0", {0, 300, 20, 20}, -2, -2, {2, 298, 20, 20}, 2, -2},
        {"left 1 is not past the wall", {1, 300, 20, 20}, -2, 2, {-1, 302, 20, 20}, -2, 2},
        {"still past the left wall", {-1, 300, 20, 20}, 2, 2, {1, 302, 20, 20}, 2, 2},
        {"top edge without opponent", {300, 0, 20, 20}, 2, -2, {302, 2, 20, 20}, 2, 2},
        {"right wall at outer width - width", {751, 300, 20, 20}, 2, 2, {749, 302, 20, 20}, -2, 2},
        {"one short of the right wall", {750, 300, 20, 20}, 2, 2, {752, 302, 20, 20}, 2, 2},
        {"one above the bottom line", {300, 583, 20, 20}, 2, 2, {302, 585, 20, 20}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game game = GameInFlight();
        game.schlaeger.Left = 0;  // keep paddle 1 out of the way
        game.ball = c.ball;
        game.BallDX = c.dx;
        game.BallDY = c.dy;
        FakePlatform platform;
        FrameTick(game, platform);
        EXPECT_EQ(game.ball, c.after);
        EXPECT_EQ(game.BallDX, c.dxAfter);
        EXPECT_EQ(game.BallDY, c.dyAfter);
        EXPECT_EQ(game.Lives, 3);
    }
}

// The bottom line is tested before the move. Top 583 with BallDY 2 still moves on to 585 without a
// loss, as the table above shows, while Top 584 at the start of a tick costs a life at once.
TEST(FrameTick, BallAtTheBottomLineIsLost) {
    Game game = GameInFlight();
    game.ball = {300, 584, 20, 20};  // Top == OuterHeight - Height
    game.BallDY = 2;
    FakePlatform platform;
    FrameTick(game, platform);
    EXPECT_EQ(game.Lives, 2);
    EXPECT_EQ(game.ball, (Box{327, 520, 20, 20}));
    EXPECT_EQ(game.BallDY, 2);  // starts moving down towards the reset paddle
    // The step ends with the loss: no keys are read, no brick pass runs.
    EXPECT_THAT(platform.calls, ElementsAre("lost", "label2 2 Leben"));
}

TEST(FrameTick, OuterSizeIsReadAtEachUse) {
    Game game = GameInFlight();
    game.ball = {300, 300, 20, 20};
    FakePlatform platform;
    platform.outerWidth = 320;  // ball.Left >= 320 - 20
    platform.outerHeight = 400;
    FrameTick(game, platform);
    EXPECT_EQ(game.BallDX, -2);
    // The first tick moved the ball to (298, 298), which was well above the line at 400 - 20 =
    // 380. With the height at 300 the line is at 280, so the next tick takes a life. A size
    // remembered from the first tick would miss this.
    platform.outerHeight = 300;  // now past the bottom line
    FrameTick(game, platform);
    EXPECT_EQ(game.Lives, 2);
}

TEST(FrameTick, WithAnOpponentTheTopEdgeLosesTheBallBeforeTheRightWallTest) {
    Game game = GameInFlight(OpponentComputer);
    // This ball meets two tests at once. Without an opponent Top 0 would only bounce it; with one
    // it is a loss, and the tick ends there. Had the right-wall test come first, BallDX would now
    // be -2.
    game.ball = {760, 0, 20, 20};  // past the right wall as well
    game.BallDX = 2;
    game.BallDY = -2;
    FakePlatform platform;
    FrameTick(game, platform);
    EXPECT_EQ(game.Lives, 2);
    EXPECT_EQ(game.BallDX, 2);   // the right-wall test did not run
    EXPECT_EQ(game.BallDY, -2);  // after a loss at the top the ball starts moving up
    EXPECT_EQ(game.ball, (Box{327, 520, 20, 20}));
}

// The last life runs the whole chain: the ball is lost, the label shows 0, the layout is reset,
// the round ends, the message shows and only then do the counters return to 3 and 0.
TEST(FrameTick, ThirdLossEndsTheGameWithVerloren) {
    Game game = GameInFlight(OpponentHuman);
    game.Lives = 1;
    game.Score = 17;
    game.schlaeger2 = {40, 30, 150, 10};
    game.Paddle1Drift = 4;
    game.ball = {300, 584, 20, 20};
    FakePlatform platform;
    platform.timerEnabled = true;
    // The fake records the state of this game at the moment the message shows, in atMessage. Once
    // FrameTick has returned, lives and score are already back at their start values, so this
    // state could not be checked any more.
    platform.gameToWatch = &game;
    FrameTick(game, platform);

    // The timer goes off before the message, so no further tick can run while it is up. Both
    // labels are written again last, after the counters were reset.
    EXPECT_THAT(platform.calls, ElementsAre("lost", "label2 0 Leben", "round lost", "timer off",
                                            "message Verloren!", "enable Levelladen1", "enable Multiplayer1",
                                            "disable Pause1", "label2 3 Leben", "label1 0 Punkte"));
    // The player sees the lives at 0 and the layout already reset while the message is up.
    EXPECT_EQ(platform.atMessage.Lives, 0);
    EXPECT_EQ(platform.atMessage.Score, 17);
    EXPECT_EQ(platform.atMessage.ball, (Box{327, 520, 20, 20}));
    // Afterwards: counters, layout, paddle 2 and grid reset; the glide goes on.
    EXPECT_EQ(game.Lives, 3);
    EXPECT_EQ(game.Score, 0);
    EXPECT_EQ(game.schlaeger2, (Box{285, 6, 100, 10}));
    EXPECT_EQ(game.grid[0][0], (TBrick{false, 1, 0, 0, 0, 0}));
    EXPECT_EQ(game.Paddle1Drift, 4);
    EXPECT_FALSE(platform.timerEnabled);
}

TEST(FrameTick, EndRoundLeavesPaddle2AloneWithoutAnOpponent) {
    Game game = StartedGame();
    game.schlaeger2 = {40, 30, 150, 10};
    FakePlatform platform;
    // Called directly, with the opponent still OpponentNone. In the test above, with a human
    // opponent, the same end of a round puts paddle 2 back to (285, 6, 100, 10).
    EndRound(game, platform, RoundEnd::Won);
    EXPECT_EQ(game.schlaeger2, (Box{40, 30, 150, 10}));
}

// A lost life resets less than a lost game: paddle 2 keeps the width that bricks gave it and loses
// it only when the round ends.
TEST(FrameTick, LosingALifeKeepsPaddle2Width) {
    Game game = GameInFlight(OpponentComputer);
    game.schlaeger2.Width = 150;
    game.ball.Top = 0;
    FakePlatform platform;
    FrameTick(game, platform);
    EXPECT_EQ(game.Lives, 2);
    EXPECT_EQ(game.schlaeger2.Width, 150);
}

// BrickPass reports a cleared level only when it met no destructible brick, and the one it removes
// still counts in that pass. So the first tick scores the point and the second one ends the round.
TEST(FrameTick, LevelIsWonOneStepAfterTheLastDestructibleBrickGoes) {
    Game game = StartedGame();
    game.ball = {300, 300, 20, 20};
    game.grid[2][3] = Brick(8, 290, 280, 340, 299);  // hit in this frame: the ball moves to (298, 298)
    FakePlatform platform;
    FrameTick(game, platform);
    EXPECT_FALSE(game.grid[2][3].visible);
    EXPECT_EQ(game.Score, 1);
    EXPECT_EQ(std::count(platform.calls.begin(), platform.calls.end(), "message Gewonnen!"), 0);
    EXPECT_EQ(std::count(platform.calls.begin(), platform.calls.end(), "round won"), 0);
    FrameTick(game, platform);
    // The score label is the very last call because the counters are reset after the message is
    // closed; it already shows 0 although the round was won with 1 point.
    EXPECT_EQ(platform.calls.back(), "label1 0 Punkte");
    EXPECT_EQ(std::count(platform.calls.begin(), platform.calls.end(), "message Gewonnen!"), 1);
    // The platform is told the round was won before the timer stops and the message shows.
    const auto won = std::find(platform.calls.begin(), platform.calls.end(), "round won");
    // The three entries starting at "round won" are copied below. Without this check a missing
    // entry would make won the end of the list, and won + 3 would read past it.
    ASSERT_GE(platform.calls.end() - won, 3);
    EXPECT_THAT(std::vector<std::string>(won, won + 3),
                ElementsAre("round won", "timer off", "message Gewonnen!"));
}

TEST(FrameTick, OnlyIndestructibleOrNoBricksIsWonOnTheFirstStep) {
    // Neither grid holds anything left to destroy: type 10 does not count towards the win. So the
    // first brick pass already reports the level as cleared.
    for (bool withBrick : {false, true}) {
        SCOPED_TRACE(withBrick ? "only type 10" : "empty grid");
        Game game = StartedGame();
        if (withBrick) {
            game.grid[0][0] = Brick(IndestructibleBrick, 10, 10, 60, 30);
        }
        FakePlatform platform;
        FrameTick(game, platform);
        EXPECT_EQ(std::count(platform.calls.begin(), platform.calls.end(), "message Gewonnen!"), 1);
    }
}

// ---------------------------------------------------------------------------------------------------
// Paddle control

std::vector<std::string> KeyQueries(const FakePlatform& platform) {
    std::vector<std::string> out;
    for (const auto& c : platform.calls) {
        // Searching backwards from position 0 can only match at the very start, so this is a
        // prefix test; "key Left" then gives "Left". The order of the calls is kept.
        if (c.rfind("key ", 0) == 0) {
            out.push_back(c.substr(4));
        }
    }
    return out;
}

TEST(PaddleControl, KeysAreQueriedOncePerStepInOrderKeypadOnlyForAHuman) {
    struct Case {
        std::int32_t opponent;
        std::vector<std::string> queries;
    } const cases[] = {
        {OpponentNone, {"Left", "Right", "Up", "Down"}},
        {OpponentComputer, {"Left", "Right", "Up", "Down"}},
        {OpponentHuman, {"Left", "Right", "Up", "Down", "Kp4", "Kp6", "Kp2", "Kp8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opponent);
        // Every key held, and every position condition false: each key is still asked exactly once.
        Game game = StartedGame();
        game.Opponent = c.opponent;
        // Top 534 leaves no room for Down and the ceiling of 600 bars Up, yet both keys must still
        // appear among the queries: the key is asked first, whatever the position says.
        game.schlaeger = {0, 534, 100, 10};
        game.schlaeger2 = {771, 8, 100, 10};
        game.Paddle1Ceiling = 600;
        game.Paddle2Floor = 0;
        FakePlatform platform;
        platform.held = {Key::Left, Key::Right, Key::Up, Key::Down, Key::Kp4, Key::Kp6, Key::Kp2, Key::Kp8};
        PaddleStep(game, platform);
        EXPECT_EQ(KeyQueries(platform), c.queries);
    }
}

// A key sets the drift to 5 and the paddle moves by it in the same step. Each step without a key
// first takes 1 off the drift and then moves: 300 - 5 = 295, then 291, 288, 286 and 285, after
// which the drift is 0.
TEST(PaddleControl, ATapGlidesFifteenPixelsOverFiveFrames) {
    Game game = StartedGame();
    game.schlaeger = {300, 544, 100, 10};
    FakePlatform platform;
    platform.held = {Key::Left};
    std::vector<std::int32_t> lefts;
    for (int frame = 0; frame < 7; ++frame) {
        PaddleStep(game, platform);
        // Only the first step sees the key. Held on, it would set the full drift again in each
        // step as long as the side limit allows, and the glide would not run down.
        platform.held.clear();
        lefts.push_back(game.schlaeger.Left);
    }
    EXPECT_THAT(lefts, ElementsAre(295, 291, 288, 286, 285, 285, 285));
}

TEST(PaddleControl, SideLimitsAreTestedOnlyWhenAKeySetsTheDrift) {
    Game game = StartedGame();
    game.schlaeger = {6, 544, 100, 10};
    FakePlatform platform;
    platform.held = {Key::Left};
    // The key stays held, but at Left 1 it can no longer set the drift. The glide itself checks no
    // limit, so the paddle ends partly outside the field instead of stopping at 0.
    for (int frame = 0; frame < 6; ++frame) {
        PaddleStep(game, platform);
    }
    EXPECT_EQ(game.schlaeger.Left, -9);  // 6 - 5 = 1, then the glide 4 + 3 + 2 + 1

    // Right wins over left when both are held and its condition holds.
    game.schlaeger.Left = 300;
    platform.held = {Key::Left, Key::Right};
    PaddleStep(game, platform);
    EXPECT_EQ(game.Paddle1Drift, 5);
}

// Moves up and down are 2 pixels. Down works from 532 but not from 534 or lower on the screen, so
// a paddle that left its start at 544 cannot return there with the key. Up needs Top greater than
// the ceiling. That comparison must be made in 64 bits: INT_MAX + 50 cut to 32 bits turns negative
// and would let the paddle rise.
TEST(PaddleControl, VerticalLimits) {
    struct Case {
        const char* what;
        Key key;
        std::int32_t top;
        std::int64_t ceiling;
        std::int32_t topAfter;
    } const cases[] = {
        {"down from 544", Key::Down, 544, 0, 544},
        {"down from 542", Key::Down, 542, 0, 542},
        {"down from 532", Key::Down, 532, 0, 534},
        {"down from 534", Key::Down, 534, 0, 534},
        {"up below the ceiling", Key::Up, 544, 300, 542},
        {"up at the ceiling", Key::Up, 300, 300, 300},
        {"up with a ceiling beyond 32 bits", Key::Up, 544, std::int64_t{INT_MAX} + 50, 544},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game game = StartedGame();
        game.schlaeger.Top = c.top;
        // PaddleStep only reads the ceiling; BrickPass works it out from the visible bricks. No
        // brick pass runs here, so the case sets it by hand.
        game.Paddle1Ceiling = c.ceiling;
        FakePlatform platform;
        platform.held = {c.key};
        PaddleStep(game, platform);
        EXPECT_EQ(game.schlaeger.Top, c.topAfter);
    }
}

TEST(PaddleControl, Paddle1ReturnsTheBallUpwards) {
    Game game = StartedGame();
    // The ball covers (340, 535) to (360, 555) and the paddle (332, 544) to (432, 554). PaddleStep
    // does not move the ball, so they still overlap in the second round, where negating BallDY
    // would send the ball down again.
    game.ball = {340, 535, 20, 20};
    game.BallDY = 2;
    game.BallDX = 2;
    FakePlatform platform;
    for (int frame = 0; frame < 2; ++frame) {  // overlapping again sets the same direction again
        PaddleStep(game, platform);
        EXPECT_EQ(game.BallDY, -2);
        EXPECT_EQ(game.BallDX, 2);
    }
}

// The centre is Left + Width / 2, here 248 + 50 = 298. The move to the right is tested first, and
// the move to the left then sees its result. With an else between them, a paddle at an odd
// distance would swing by 2 in each frame instead of resting.
TEST(PaddleControl, ComputerAimsItsCentreAtTheBallsLeftEdge) {
    Game game = StartedGame();
    game.Opponent = OpponentComputer;
    game.ball = {300, 300, 20, 20};
    game.schlaeger2 = {248, 6, 100, 10};  // centre 298
    FakePlatform platform;
    PaddleStep(game, platform);
    EXPECT_EQ(game.schlaeger2.Left, 250);
    PaddleStep(game, platform);  // centre 300: stays
    EXPECT_EQ(game.schlaeger2.Left, 250);
    game.schlaeger2.Left = 251;  // centre 301: back by 2
    PaddleStep(game, platform);
    EXPECT_EQ(game.schlaeger2.Left, 249);
    game.schlaeger2.Left = 249;  // centre 299, one left of the ball: +2 then -2, stays
    PaddleStep(game, platform);
    EXPECT_EQ(game.schlaeger2.Left, 249);
    EXPECT_EQ(game.schlaeger2.Top, 6);

    // The computer still takes its step of 2 to the left in this call, from 249 to 247, and the
    // ball at 260 to 280 lies under the paddle before and after it.
    game.ball = {260, 10, 20, 20};  // under the paddle: turned downwards
    game.BallDY = -2;
    PaddleStep(game, platform);
    EXPECT_EQ(game.BallDY, 2);
}

TEST(PaddleControl, HumanOpponentOnTheKeypad) {
    Game game = StartedGame();
    game.Opponent = OpponentHuman;
    FakePlatform platform;
    platform.held = {Key::Kp8};
    PaddleStep(game, platform);
    EXPECT_EQ(game.schlaeger2.Top, 6);  // never up from its start top

    platform.held = {Key::Kp2};
    PaddleStep(game, platform);
    EXPECT_EQ(game.schlaeger2.Top, 6);  // the floor is 0 before the first brick pass
    // Down is allowed while Top is below the floor: 6 goes to 8, then to 10, and the third call
    // changes nothing.
    game.Paddle2Floor = 10;
    PaddleStep(game, platform);
    PaddleStep(game, platform);
    PaddleStep(game, platform);
    EXPECT_EQ(game.schlaeger2.Top, 10);

    platform.held = {Key::Kp8};
    PaddleStep(game, platform);
    PaddleStep(game, platform);
    EXPECT_EQ(game.schlaeger2.Top, 8);  // once down, back up only to 8

    platform.held = {Key::Kp6};
    PaddleStep(game, platform);
    EXPECT_EQ(game.schlaeger2.Left, 337);
    EXPECT_EQ(game.Paddle2Drift, 5);

    game.ball = {340, 12, 20, 20};
    game.BallDY = -2;
    // Without a key the paddle still glides, by 4 to Left 341, and the ball at 340 to 360 overlaps
    // it there as well.
    platform.held.clear();
    PaddleStep(game, platform);
    EXPECT_EQ(game.BallDY, 2);
}

TEST(PaddleControl, AGlideRunsOutOnAPaddleNobodySteers) {
    Game game = StartedGame();
    game.Opponent = OpponentNone;
    game.schlaeger2Visible = true;
    // A step without a key takes the drift from 5 to 4 and then moves, so 332 becomes 336. The
    // ball is placed to overlap the paddle, so only the missing opponent keeps BallDY at -2.
    game.Paddle2Drift = 5;
    game.ball = {game.schlaeger2.Left + 10, 8, 20, 20};
    game.BallDY = -2;
    FakePlatform platform;
    PaddleStep(game, platform);
    EXPECT_EQ(game.schlaeger2.Left, 336);
    EXPECT_EQ(game.BallDY, -2);  // takes no part in play
}

// ---------------------------------------------------------------------------------------------------
// Brick pass

// Runs one brick pass with the ball at (300, 300, 20, 20) and one brick overlapping it deeply (so
// that no turn rule fires).
struct HitResult {
    Game game;
    FakePlatform platform;
};

HitResult HitOnce(std::int32_t typ, std::int32_t opponent = OpponentNone) {
    // The score starts at 0, so afterwards it is exactly what the one brick gave. BrickPass does
    // not move the ball, which keeps the overlap as set here.
    HitResult r{StartedGame(), {}};
    r.game.Opponent = opponent;
    r.game.ball = {300, 300, 20, 20};
    r.game.grid[0][0] = Brick(typ, 290, 290, 340, 340);
    BrickPass(r.game, r.platform);
    return r;
}

// Types 1 to 3 give 2 points and the others 1. Type 10 alone stays in place and has its own sound.
// Types outside the table still play as type 0, so a level file with an odd type does not stop the
// game.
TEST(BrickPass, PointsRemovalAndSoundPerType) {
    struct Case {
        std::int32_t typ;
        std::int32_t points;
        bool removed;
        const char* sound;
    } const cases[] = {
        {0, 1, true, "chop.wav"},  {1, 2, true, "chop.wav"},     {2, 2, true, "chop.wav"},
        {3, 2, true, "chop.wav"},  {4, 1, true, "chop.wav"},     {5, 1, true, "chop.wav"},
        {6, 1, true, "chop.wav"},  {7, 1, true, "chop.wav"},     {8, 1, true, "chop.wav"},
        {9, 1, true, "chop.wav"},  {10, 1, false, "button.wav"}, {11, 1, true, "chop.wav"},
        {12, 1, true, "chop.wav"}, {-3, 1, true, "chop.wav"},  // no picture: plays like type 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typ);
        HitResult r = HitOnce(c.typ);
        EXPECT_EQ(r.game.Score, c.points);
        EXPECT_EQ(r.game.grid[0][0].visible, !c.removed);
        EXPECT_EQ(r.platform.label1, std::to_string(c.points) + " Punkte");
        const auto& calls = r.platform.calls;
        EXPECT_EQ(std::count(calls.begin(), calls.end(), std::string("sound ") + c.sound), 1);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "fill 290 290 340 340"), c.removed ? 1 : 0);
        // Cells are named row_column counted from 1, so grid[0][0] is 1_1 and grid[0][5] is 1_6.
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "removed 1_1 " + std::to_string(c.typ)),
                  c.removed ? 1 : 0);
        // The table of brick types that the level check and the level authors read says the same.
        EXPECT_EQ(BrickPoints(c.typ), c.points);
        const BrickType* type = FindBrickType(c.typ);
        // FindBrickType knows 0 to 11 and returns null for anything else, while BrickPoints still
        // answers 1 for 12 and -3. Code that looks up a type from a level has to test the pointer
        // first.
        if (c.typ >= 0 && c.typ <= 11) {
            ASSERT_NE(type, nullptr);
            EXPECT_EQ(type->typ, c.typ);
            EXPECT_EQ(type->points, c.points);
            EXPECT_EQ(type->effect == BrickEffect::Indestructible, !c.removed);
        } else {
            EXPECT_EQ(type, nullptr);
        }
    }
}

TEST(BrickTypesTest, EveryTypeHasItsOwnGermanNameAndOneIndestructibleType) {
    std::set<std::string_view> names;
    for (const BrickType& type : BrickTypes) {
        EXPECT_FALSE(type.name.empty());
        names.insert(type.name);
        EXPECT_EQ(type.effect == BrickEffect::Indestructible, type.typ == IndestructibleBrick);
    }
    // The set drops equal names, so matching sizes prove that no two types share one.
    EXPECT_EQ(names.size(), BrickTypes.size());
    EXPECT_EQ(FindBrickType(4)->effect, BrickEffect::WiderPaddles);
    EXPECT_EQ(FindBrickType(5)->effect, BrickEffect::NarrowerPaddles);
    EXPECT_EQ(FindBrickType(6)->effect, BrickEffect::SmallerBall);
    EXPECT_EQ(FindBrickType(7)->effect, BrickEffect::LargerBall);
    EXPECT_EQ(FindBrickType(11)->effect, BrickEffect::ExtraLife);
}

TEST(BrickPass, AHitCallsOutInOrder) {
    HitResult r = HitOnce(11);
    // The effect of the brick comes after its sound and before the score: type 11 raises the lives
    // from 3 to 4 and writes label2 in between. Type 1 has no effect and goes straight on to the
    // score label.
    EXPECT_THAT(r.platform.calls, ElementsAre("fill 290 290 340 340", "removed 1_1 11", "sound chop.wav",
                                              "label2 4 Leben", "label1 1 Punkte"));
    r = HitOnce(1);
    EXPECT_THAT(r.platform.calls,
                ElementsAre("fill 290 290 340 340", "removed 1_1 1", "sound chop.wav", "label1 2 Punkte"));
}

// The ball stays where it is between the passes and so hits the brick each time: 3 passes give 3
// points and 3 sounds. Each pass returns true because nothing destructible is left.
TEST(BrickPass, IndestructibleBrickScoresEveryFrameAndNeverBlocksTheWin) {
    Game game = StartedGame();
    game.ball = {300, 300, 20, 20};
    game.grid[0][0] = Brick(IndestructibleBrick, 290, 290, 340, 340);
    FakePlatform platform;
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_TRUE(BrickPass(game, platform));
    }
    EXPECT_EQ(game.Score, 3);
    EXPECT_TRUE(game.grid[0][0].visible);
    EXPECT_EQ(std::count(platform.calls.begin(), platform.calls.end(), "sound button.wav"), 3);
    EXPECT_EQ(std::count(platform.calls.begin(), platform.calls.end(), "sound chop.wav"), 0);
}

// Paddle widths change in steps of 25 between 25 and 175, and the ball's size in steps of 5
// between 10 and 30. Paddle 2 takes part only with an opponent. At a limit the brick is still hit
// but the size stays.
TEST(BrickPass, PaddleAndBallEffects) {
    struct Case {
        const char* what;
        std::int32_t typ;
        std::int32_t opponent;
        std::int32_t width1, width2, ballSize;
        std::int32_t width1After, width2After, ballSizeAfter;
    } const cases[] = {
        {"wider from 150", 4, OpponentComputer, 150, 150, 20, 175, 175, 20},
        {"wider stops at 175", 4, OpponentHuman, 175, 175, 20, 175, 175, 20},
        {"wider without opponent leaves paddle 2", 4, OpponentNone, 100, 100, 20, 125, 100, 20},
        {"narrower from 50", 5, OpponentComputer, 50, 50, 20, 25, 25, 20},
        {"narrower stops at 25", 5, OpponentHuman, 25, 25, 20, 25, 25, 20},
        {"narrower without opponent leaves paddle 2", 5, OpponentNone, 100, 100, 20, 75, 100, 20},
        {"smaller ball", 6, OpponentNone, 100, 100, 20, 100, 100, 15},
        {"smallest ball stays", 6, OpponentNone, 100, 100, 10, 100, 100, 10},
        {"larger ball", 7, OpponentNone, 100, 100, 25, 100, 100, 30},
        {"largest ball stays", 7, OpponentNone, 100, 100, 30, 100, 100, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game game = StartedGame();
        game.Opponent = c.opponent;
        game.schlaeger.Width = c.width1;
        game.schlaeger2.Width = c.width2;
        game.ball = {300, 300, c.ballSize, c.ballSize};
        game.grid[0][0] = Brick(c.typ, 250, 250, 400, 400);
        FakePlatform platform;
        BrickPass(game, platform);
        EXPECT_EQ(game.schlaeger.Width, c.width1After);
        EXPECT_EQ(game.schlaeger2.Width, c.width2After);
        EXPECT_EQ(game.ball, (Box{300, 300, c.ballSizeAfter, c.ballSizeAfter}));  // keeps its top-left
        // Only the width changes, never Left, so a paddle grows and shrinks at its right end: from
        // 332 to 432 it becomes 332 to 457.
        EXPECT_EQ(game.schlaeger.Left, 332);
    }
}

TEST(BrickPass, ExtraLivesHaveNoLimit) {
    Game game = StartedGame();
    game.Lives = 99;
    game.ball = {300, 300, 20, 20};
    game.grid[0][0] = Brick(11, 290, 290, 340, 340);
    // A second brick under the same ball. One pass handles both, 99 + 1 + 1 = 101, and the label
    // is left with the later text.
    game.grid[0][1] = Brick(11, 295, 295, 340, 340);
    FakePlatform platform;
    BrickPass(game, platform);
    EXPECT_EQ(game.Lives, 101);
    EXPECT_EQ(platform.label2, "101 Leben");
}

// A side turns the ball only if the ball's facing edge lies just inside it. On the right side that
// is 298 - 297 = 1 pixel, which sets BallDX to 2. At the corner it is 1 pixel sideways and 2 from
// below, so both directions are set in one hit. Deep inside, the nearest side is 30 or more away
// and nothing turns.
TEST(BrickPass, TurnRulesReadTheSideTheBallMet) {
    struct Case {
        const char* what;
        Box ball;
        TBrick brick;
        std::int32_t dx, dy;
    } const cases[] = {
        // The ball starts with BallDX = BallDY = -2 unless a rule sets them.
        {"left side", {229, 300, 20, 20}, Brick(1, 248, 250, 298, 350), -2, -2},
        {"left side, 2 px deep", {230, 300, 20, 20}, Brick(1, 248, 250, 298, 350), -2, -2},
        {"right side", {297, 300, 20, 20}, Brick(1, 248, 250, 298, 350), 2, -2},
        {"top side", {300, 231, 20, 20}, Brick(1, 250, 250, 350, 300), -2, -2},
        {"bottom side", {300, 299, 20, 20}, Brick(1, 250, 250, 350, 300), -2, 2},
        {"bottom-right corner", {297, 298, 20, 20}, Brick(1, 248, 250, 298, 300), 2, 2},
        {"deep inside: no turn", {300, 300, 20, 20}, Brick(1, 250, 250, 350, 350), -2, -2},
        {"zero-width brick spanned: no side met", {100, 100, 20, 20}, Brick(1, 110, 100, 110, 120), -2, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game game = StartedGame();
        game.ball = c.ball;
        game.grid[4][4] = c.brick;
        FakePlatform platform;
        BrickPass(game, platform);
        // Checked on its own, since a case without a turn would otherwise look the same as a ball
        // that missed the brick.
        EXPECT_FALSE(game.grid[4][4].visible) << "the brick should have been hit";
        EXPECT_EQ(game.BallDX, c.dx);
        EXPECT_EQ(game.BallDY, c.dy);
    }
}

TEST(BrickPass, GrowingInsideABrickCountsForTheTurn) {
    Game game = StartedGame();
    // The brick is inverted, left 322 and right 302, yet it is hit because 300 < 302 and 322 <
    // 325. The pass must change the ball's size before it applies the turn rules; the other order
    // would judge the old right edge.
    game.ball = {300, 300, 25, 25};
    game.BallDX = 2;
    // Before growing, the ball's right edge (325) is 3 inside the left side; after, 8: no turn.
    // The ball's left edge then lies 2 left of the right side: turned right by the size-changed box.
    game.grid[0][0] = Brick(7, 322, 250, 302, 400);
    FakePlatform platform;
    BrickPass(game, platform);
    EXPECT_EQ(game.ball.Width, 30);
    EXPECT_EQ(game.BallDX, 2);
}

TEST(BrickPass, TwoBricksInOneFrameAreHandledInGridOrder) {
    Game game = StartedGame();
    game.ball = {300, 299, 20, 20};  // meets both from below
    game.BallDY = -2;
    game.grid[1][0] = Brick(1, 250, 250, 310, 300);
    game.grid[0][5] = Brick(8, 310, 250, 360, 300);
    FakePlatform platform;
    BrickPass(game, platform);
    EXPECT_FALSE(game.grid[0][5].visible);
    EXPECT_FALSE(game.grid[1][0].visible);
    // Type 8 gives 1 point and type 1 gives 2. The score label is written after each brick, so it
    // shows 1 and then 3 within a single pass.
    EXPECT_EQ(game.Score, 3);
    EXPECT_EQ(game.BallDY, 2);  // turned down once, not back again
    // Row 1 column 6 comes before row 2 column 1.
    EXPECT_THAT(platform.calls,
                ElementsAre("fill 310 250 360 300", "removed 1_6 8", "sound chop.wav", "label1 1 Punkte",
                            "fill 250 250 310 300", "removed 2_1 1", "sound chop.wav", "label1 3 Punkte"));
}

TEST(BrickPass, PaddleLimitsFollowTheVisibleBricks) {
    Game game = StartedGame();
    // The ball is kept clear of the bricks placed below, so no pass here removes one and only the
    // limits change.
    game.ball = {700, 500, 20, 20};
    FakePlatform platform;
    EXPECT_TRUE(BrickPass(game, platform));
    EXPECT_EQ(game.Paddle1Ceiling, 0);
    EXPECT_EQ(game.Paddle2Floor, 500);

    // Type 10 does not hold up the win but does limit the paddles. The ceiling is the lowest
    // visible bottom edge plus 50, 220 + 50 = 270. The floor is the highest top edge minus 50, 100
    // - 50 = 50, and that edge belongs to this brick.
    game.grid[0][0] = Brick(IndestructibleBrick, 10, 100, 60, 120);
    game.grid[3][3] = Brick(2, 10, 200, 60, 220);
    game.grid[4][4] = TBrick{false, 1, 0, -1000, 0, 9000};  // invisible cells do not count
    EXPECT_FALSE(BrickPass(game, platform));
    EXPECT_EQ(game.Paddle1Ceiling, 270);
    EXPECT_EQ(game.Paddle2Floor, 50);

    // Edges at the ends of the 32-bit range give the exact limits.
    game.grid[5][5] = Brick(IndestructibleBrick, 0, INT_MIN, 0, INT_MAX);
    EXPECT_FALSE(BrickPass(game, platform));
    // Both limits are 64 bits wide for this case: INT_MAX + 50 and INT_MIN - 50 fit into no 32-bit
    // value.
    EXPECT_EQ(game.Paddle1Ceiling, std::int64_t{INT_MAX} + 50);
    EXPECT_EQ(game.Paddle2Floor, std::int64_t{INT_MIN} - 50);
}

TEST(BrickPass, ABrickRemovedInThisPassStillCounts) {
    Game game = StartedGame();
    game.ball = {300, 300, 20, 20};
    game.grid[0][0] = Brick(1, 290, 290, 340, 340);
    FakePlatform platform;
    EXPECT_FALSE(BrickPass(game, platform));
    // The bottom edge 340 of the removed brick went into the limit, 340 + 50 = 390. The win
    // follows the same rule, so it is reported only by the next pass.
    EXPECT_EQ(game.Paddle1Ceiling, 390);
    EXPECT_TRUE(BrickPass(game, platform));
}

TEST(BrickPass, ExtremeBrickEdgesNeverOverflow) {
    // Hit tests and turn rules on rectangles at the ends of the 32-bit range, with the ball anywhere.
    const std::int32_t edges[] = {INT_MIN, INT_MIN + 1, -2, 0, 2, INT_MAX - 2, INT_MAX};
    // The last ball ends exactly at INT_MAX, the largest place where its own far edge still fits
    // into 32 bits.
    const Box balls[] = {{INT_MIN, INT_MIN, 20, 20}, {0, 0, 20, 20}, {INT_MAX - 20, INT_MAX - 20, 20, 20}};
    for (const Box& ball : balls) {
        for (std::int32_t a : edges) {
            for (std::int32_t b : edges) {
                Game game = StartedGame();
                game.ball = ball;
                // All pairs of edges are tried, also with a greater than b, which makes this brick
                // inverted both ways. The type 10 brick beside it swaps left and right, so the
                // pass also meets rectangles inverted in one direction only.
                game.grid[0][0] = Brick(1, a, a, b, b);
                game.grid[0][1] = Brick(10, b, a, a, b);
                FakePlatform platform;
                BrickPass(game, platform);
                // Type 1 goes on the first hit, so its visibility tells whether the pass saw an
                // overlap. It must agree with BoxesOverlap for the same edges, which makes the
                // expected result independent of the turn rules.
                EXPECT_EQ(BoxesOverlap(Brick(1, a, a, b, b), ball), !game.grid[0][0].visible);
            }
        }
    }
}

TEST(StartGame, StartsTheTimerAndShowsPaddle2OnlyWithAnOpponent) {
    // Paddle 2 may still be on screen from a game with an opponent before.
    for (const bool shownBefore : {false, true}) {
        for (std::int32_t opponent : {OpponentNone, OpponentHuman, OpponentComputer}) {
            SCOPED_TRACE(::testing::Message() << "opponent " << opponent << ", shown before " << shownBefore);
            Game game = StartedGame();
            game.Opponent = opponent;
            game.schlaeger2Visible = shownBefore;
            // A life count left over from an earlier game must not carry on into the new one;
            // StartGame puts it back to 3.
            game.Lives = 1;
            FakePlatform platform;
            StartGame(game, platform);
            EXPECT_THAT(platform.calls, ElementsAre("timer on", "disable Spielstarten1", "enable Pause1"));
            EXPECT_EQ(game.Lives, 3);
            // The flag has to be written in both directions: shown for an opponent, and hidden
            // again for a game without one, even if it was set before.
            EXPECT_EQ(game.schlaeger2Visible, opponent != OpponentNone);
        }
    }
}

}  // namespace
}  // namespace tessaroll
