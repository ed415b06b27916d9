#include "core/Game.h"

#include <algorithm>
#include <charconv>

namespace tessaroll {

namespace {

// Sprite coordinates are 32-bit. A game can run for as long as the player likes, so sums that
// cannot matter in play (a score past two thousand million, a ball flying for hours past an
// enormous window) wrap around instead of being undefined.
std::int32_t Plus(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int64_t RightOf(const Box& b) {
    return std::int64_t{b.Left} + b.Width;
}
std::int64_t BottomOf(const Box& b) {
    return std::int64_t{b.Top} + b.Height;
}

// The number in decimal followed by a fixed suffix, built without touching the heap.
void SetCountLabel(Platform& platform, StatusLabel label, std::int32_t value, std::string_view suffix) {
    char text[32];
    auto [end, ec] = std::to_chars(text, text + 12, value);
    (void)ec;  // 12 characters hold any 32-bit number
    const auto length = static_cast<std::size_t>(end - text);
    std::copy(suffix.begin(), suffix.end(), end);
    platform.SetLabel(label, std::string_view(text, length + suffix.size()));
}

bool OverlapsBall(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                  const Box& ball) {
    return left < RightOf(ball) && ball.Left < right && top < BottomOf(ball) && ball.Top < bottom;
}

// A brick the ball touches: score, remove (unless indestructible), effect, sound, labels, turn.
// ROW and COLUMN count from 1. Points and effect come from the brick's type.
void HitBrick(Game& game, Platform& platform, TBrick& brick, int row, int column) {
    const std::int32_t typ = brick.typ;
    const BrickType& type = PlayedBrickType(typ);
    game.Score = Plus(game.Score, type.points);
    if (type.effect != BrickEffect::Indestructible) {
        platform.FillPlayfieldRect(brick.left, brick.top, brick.right, brick.bottom);
        brick.visible = false;
        platform.BrickRemoved(row, column, typ);
        platform.PlaySound("chop.wav");
    }
    switch (type.effect) {
        case BrickEffect::WiderPaddles:
            if (game.schlaeger.Width < PaddleGrowsBelow) {
                game.schlaeger.Width += PaddleWidthStep;
            }
            if (game.Opponent != OpponentNone && game.schlaeger2.Width < PaddleGrowsBelow) {
                game.schlaeger2.Width += PaddleWidthStep;
            }
            break;
        case BrickEffect::NarrowerPaddles:
            if (game.schlaeger.Width > PaddleShrinksAbove) {
                game.schlaeger.Width -= PaddleWidthStep;
            }
            if (game.Opponent != OpponentNone && game.schlaeger2.Width > PaddleShrinksAbove) {
                game.schlaeger2.Width -= PaddleWidthStep;
            }
            break;
        case BrickEffect::SmallerBall:  // towards its top-left corner
            if (game.ball.Width > BallShrinksAbove) {
                game.ball.Width -= BallSizeStep;
                game.ball.Height -= BallSizeStep;
            }
            break;
        case BrickEffect::LargerBall:  // to the right and downwards
            if (game.ball.Width < BallGrowsBelow) {
                game.ball.Width += BallSizeStep;
                game.ball.Height += BallSizeStep;
            }
            break;
        case BrickEffect::Indestructible:
            platform.PlaySound("button.wav");
            break;
        case BrickEffect::ExtraLife:
            game.Lives = Plus(game.Lives, 1);
            UpdateLivesLabel(game, platform);
            break;
        case BrickEffect::None:
            break;
    }
    UpdateScoreLabel(game, platform);

    // The ball enters a brick by one or two pixels a frame; a side is "met" when the ball's edge lies
    // within two pixels inside it. Later rules override earlier ones on the same axis.
    const Box& ball = game.ball;
    const std::int64_t ballRight = RightOf(ball);
    const std::int64_t ballBottom = BottomOf(ball);
    if (ballRight >= brick.left && ballRight <= std::int64_t{brick.left} + 2) {
        game.BallDX = -game.BallSpeed;
    }
    if (ball.Left <= brick.right && ball.Left >= std::int64_t{brick.right} - 2) {
        game.BallDX = game.BallSpeed;
    }
    if (ballBottom >= brick.top && ballBottom <= std::int64_t{brick.top} + 2) {
        game.BallDY = -game.BallSpeed;
    }
    if (ball.Top <= brick.bottom && ball.Top >= std::int64_t{brick.bottom} - 2) {
        game.BallDY = game.BallSpeed;
    }
}

}  // namespace

void ApplyStartValues(Game& game) {
    game.Lives = 3;
    game.BallSpeed = 2;
    game.BallDX = -game.BallSpeed;
    game.BallDY = -game.BallSpeed;
}

bool BoxesOverlap(const Box& a, const Box& b) {
    return OverlapsBall(a.Left, a.Top, RightOf(a), BottomOf(a), b);
}

bool BoxesOverlap(const TBrick& brick, const Box& box) {
    return OverlapsBall(brick.left, brick.top, brick.right, brick.bottom, box);
}

void ResetPlayfieldLayout(Game& game) {
    game.schlaeger.Width = 100;
    game.ball.Width = 20;
    game.ball.Height = 20;
    game.schlaeger.Left = 285;
    game.schlaeger.Top = 544;
    game.ball.Left = 327;
    game.ball.Top = 520;
}

void ResetPaddle2(Game& game) {
    game.schlaeger2.Left = 285;
    game.schlaeger2.Top = 6;
    game.schlaeger2.Width = 100;
}

void ClearBrickGrid(Game& game) {
    for (auto& row : game.grid) {
        row.fill(TBrick{false, 1, 0, 0, 0, 0});
    }
}

void UpdateLivesLabel(const Game& game, Platform& platform) {
    SetCountLabel(platform, StatusLabel::Label2, game.Lives, " Leben");
}

void UpdateScoreLabel(const Game& game, Platform& platform) {
    SetCountLabel(platform, StatusLabel::Label1, game.Score, " Punkte");
}

void PaddleStep(Game& game, Platform& platform) {
    Box& p1 = game.schlaeger;
    Box& p2 = game.schlaeger2;

    // Each key is queried before its position condition: a query also consumes a tap.
    if (platform.KeyHeld(Key::Left) && p1.Left > 5) {
        game.Paddle1Drift = -6;
    }
    if (platform.KeyHeld(Key::Right) && p1.Left < std::int64_t{platform.OuterWidth()} - p1.Width) {
        game.Paddle1Drift = 6;
    }
    if (platform.KeyHeld(Key::Up) && p1.Top > game.Paddle1Ceiling) {
        p1.Top -= 2;
    }
    if (platform.KeyHeld(Key::Down) && p1.Top < Paddle1DownLimit) {
        p1.Top += 2;
    }

    if (game.Opponent == OpponentComputer) {
        // Aims the paddle's centre at the ball's left edge, 2 pixels a frame.
        if (p2.Left + std::int64_t{p2.Width / 2} < game.ball.Left) {
            p2.Left = Plus(p2.Left, 2);
        }
        if (p2.Left + std::int64_t{p2.Width / 2} > game.ball.Left) {
            p2.Left = Plus(p2.Left, -2);
        }
        if (BoxesOverlap(p2, game.ball)) {
            game.BallDY = game.BallSpeed;
        }
    }
    if (game.Opponent == OpponentHuman) {
        if (platform.KeyHeld(Key::Kp4) && p2.Left > 5) {
            game.Paddle2Drift = -6;
        }
        if (platform.KeyHeld(Key::Kp6) && p2.Left < std::int64_t{platform.OuterWidth()} - p2.Width) {
            game.Paddle2Drift = 6;
        }
        if (platform.KeyHeld(Key::Kp2) && p2.Top < game.Paddle2Floor) {
            p2.Top += 2;
        }
        if (platform.KeyHeld(Key::Kp8) && p2.Top > Paddle2UpLimit) {
            p2.Top -= 2;
        }
        if (BoxesOverlap(p2, game.ball)) {
            game.BallDY = game.BallSpeed;
        }
    }

    // Glide: a side key sets the drift to 6, which decays by one each frame.
    for (std::int32_t* drift : {&game.Paddle1Drift, &game.Paddle2Drift}) {
        if (*drift > 0) {
            --*drift;
        }
        if (*drift < 0) {
            ++*drift;
        }
    }
    p1.Left = Plus(p1.Left, game.Paddle1Drift);
    p2.Left = Plus(p2.Left, game.Paddle2Drift);

    if (BoxesOverlap(p1, game.ball)) {
        game.BallDY = -game.BallSpeed;
    }
}

bool BrickPass(Game& game, Platform& platform) {
    std::int64_t ceiling = 0;
    std::int64_t floor = 500;
    bool cleared = true;
    // The ball's far edges change only when a hit resizes it.
    std::int64_t ballRight = RightOf(game.ball);
    std::int64_t ballBottom = BottomOf(game.ball);
    for (int row = 0; row < BrickRows; ++row) {
        for (int column = 0; column < BrickColumns; ++column) {
            TBrick& brick = game.grid[row][column];
            if (!brick.visible) {
                continue;
            }
            // A brick removed in this pass still counts as present for the limits and for clearing.
            ceiling = std::max(ceiling, std::int64_t{brick.bottom} + 50);
            if (brick.typ != IndestructibleBrick) {
                cleared = false;
            }
            floor = std::min(floor, std::int64_t{brick.top} - 50);
            if (brick.left < ballRight && game.ball.Left < brick.right && brick.top < ballBottom &&
                game.ball.Top < brick.bottom) {
                HitBrick(game, platform, brick, row + 1, column + 1);
                ballRight = RightOf(game.ball);
                ballBottom = BottomOf(game.ball);
            }
        }
    }
    game.Paddle1Ceiling = ceiling;
    game.Paddle2Floor = floor;
    return cleared;
}

void LoseLife(Game& game, Platform& platform) {
    platform.LifeLost();
    game.Lives = Plus(game.Lives, -1);
    UpdateLivesLabel(game, platform);
    ResetPlayfieldLayout(game);
    if (game.Lives == 0) {
        EndRound(game, platform, RoundEnd::Lost);
    }
}

std::string_view RoundEndMessage(RoundEnd end) {
    return end == RoundEnd::Won ? "Gewonnen!" : "Verloren!";
}

void EndRound(Game& game, Platform& platform, RoundEnd end) {
    platform.RoundEnded(end);
    platform.EnableFrameTimer(false);
    platform.ShowMessage(RoundEndMessage(end));
    platform.EnableMenuItem(MenuItem::Levelladen1, true);
    platform.EnableMenuItem(MenuItem::Multiplayer1, true);
    // An ended game cannot be paused or continued: the grid is cleared below.
    platform.EnableMenuItem(MenuItem::Pause1, false);
    game.Score = 0;
    game.Lives = 3;
    UpdateLivesLabel(game, platform);
    UpdateScoreLabel(game, platform);
    ResetPlayfieldLayout(game);
    if (game.Opponent != OpponentNone) {
        ResetPaddle2(game);
    }
    ClearBrickGrid(game);
}

void FrameTick(Game& game, Platform& platform) {
    Box& ball = game.ball;
    if (ball.Left < 1) {
        game.BallDX = game.BallSpeed;
    }
    if (ball.Top < 1) {
        if (game.Opponent != OpponentNone) {  // paddle 2 guards the top edge
            LoseLife(game, platform);
            return;
        }
        game.BallDY = game.BallSpeed;
    }
    // Measured against the outer window size, so the ball turns and is lost a little beyond the
    // visible client area.
    if (ball.Left >= std::int64_t{platform.OuterWidth()} - ball.Width) {
        game.BallDX = -game.BallSpeed;
    }
    if (ball.Top >= std::int64_t{platform.OuterHeight()} - ball.Height) {
        LoseLife(game, platform);
        return;
    }
    ball.Left = Plus(ball.Left, game.BallDX);
    ball.Top = Plus(ball.Top, game.BallDY);
    PaddleStep(game, platform);
    if (BrickPass(game, platform)) {
        EndRound(game, platform, RoundEnd::Won);
    }
}

void StartGame(Game& game, Platform& platform) {
    platform.EnableFrameTimer(true);
    platform.EnableMenuItem(MenuItem::Spielstarten1, false);
    game.Lives = 3;
    // Paddle 2 is on screen exactly when it takes part in play, even after a game with an opponent.
    game.schlaeger2Visible = game.Opponent != OpponentNone;
    platform.EnableMenuItem(MenuItem::Pause1, true);
}

}  // namespace tessaroll
