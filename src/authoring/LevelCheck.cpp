#include "LevelCheck.h"

#include <algorithm>
#include <cstdint>

#include "BrickTypes.h"
#include "LevelStart.h"

namespace tessaroll {

namespace {

// The largest the ball grows (type 7 bricks).
constexpr std::int64_t LargestBall = 30;

struct Cell {
    int row;
    int column;
    const TBrick* brick;
};

std::string Name(const Cell& cell) {
    return CellSectionName(cell.row, cell.column);
}

// The area a brick's picture covers, whichever way round its edges are given.
struct Area {
    std::int64_t left, top, right, bottom;
};

Area CoveredArea(const TBrick& b) {
    return {std::min<std::int64_t>(b.left, b.right), std::min<std::int64_t>(b.top, b.bottom),
            std::max<std::int64_t>(b.left, b.right), std::max<std::int64_t>(b.top, b.bottom)};
}

// The ball's left and top edges never get below -1 (the walls turn it at < 1 and it moves 2 pixels);
// its right and bottom edges stay within a few pixels of the outer window size. A brick hit needs
// ball.Left < right, left < ball right edge, and the same vertically; a rectangle inverted by at least
// the ball's size can never be spanned.
bool BallCanNeverHit(const TBrick& b) {
    const std::int64_t invertedX = std::int64_t{b.left} - b.right;
    const std::int64_t invertedY = std::int64_t{b.top} - b.bottom;
    return invertedX >= LargestBall || invertedY >= LargestBall || b.right <= -1 || b.bottom <= -1 ||
           b.left >= std::int64_t{UsualOuterWidth} + 1 + LargestBall ||
           b.top >= std::int64_t{UsualOuterHeight} + 1 + LargestBall;
}

}  // namespace

std::vector<std::string> CheckLevel(const Level& level) {
    std::vector<std::string> warnings;
    std::vector<Cell> visible;
    for (int row = 1; row <= BrickRows; ++row) {
        for (int column = 1; column <= BrickColumns; ++column) {
            const TBrick& brick = level.cells[row - 1][column - 1];
            if (brick.visible) {
                visible.push_back({row, column, &brick});
            }
        }
    }

    bool anyDestructible = false;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        const TBrick& b = *visible[i].brick;
        const std::string name = Name(visible[i]);
        if (FindBrickType(b.typ) == nullptr) {
            warnings.push_back(name + ": type " + std::to_string(b.typ) + " has no picture (types run from " +
                               std::to_string(BrickTypes.front().typ) + " to " +
                               std::to_string(BrickTypes.back().typ) + "); the game cannot draw it");
        }
        if (b.left == b.right || b.top == b.bottom) {
            warnings.push_back(name + ": brick has no width or no height and draws nothing");
        }
        if (b.right < b.left || b.bottom < b.top) {
            warnings.push_back(name + ": brick is mirrored (right < left or bottom < top)");
        }
        const Area a = CoveredArea(b);
        if (a.left < 0 || a.top < 0 || a.right > PlayfieldWidth || a.bottom > PlayfieldHeight) {
            warnings.push_back(name + ": brick reaches outside the 765 x 560 playfield");
        }
        if (b.typ != IndestructibleBrick) {
            anyDestructible = true;
            if (BallCanNeverHit(b)) {
                warnings.push_back(name +
                                   ": the ball can never hit this destructible brick, so the level can "
                                   "never be won");
            }
        }
        for (std::size_t j = i + 1; j < visible.size(); ++j) {
            const Area other = CoveredArea(*visible[j].brick);
            if (a.left < other.right && other.left < a.right && a.top < other.bottom &&
                other.top < a.bottom) {
                warnings.push_back(name + ": overlaps brick " + Name(visible[j]));
            }
        }
    }

    if (visible.empty()) {
        warnings.push_back("level is empty: it has no bricks and is won on the first frame");
    } else if (!anyDestructible) {
        warnings.push_back("level has only indestructible bricks (type 10) and is won on the first frame");
    }
    return warnings;
}

}  // namespace tessaroll
