/*
 * Checks a level for bricks and layouts that play or look wrong and words the findings for the
 * command line. CheckLevel first gathers the visible bricks in grid order, then tests each on its
 * own and against the bricks after it, and last judges the level as a whole. Warnings therefore
 * come out grouped by the first cell they name, with the level-wide one at the end. WarningLine
 * reads just the fields that CheckLevel fills for a kind, so the two must change together.
 */
#include "authoring/LevelCheck.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/BrickTypes.h"
#include "core/LevelStart.h"

namespace tessaroll {

namespace {

// A visible brick and the cell it stands in.
struct VisibleBrick {
    Cell cell;
    // Not owned: it points at the brick gathered from the level being checked and is used only
    // while CheckLevel runs.
    const TBrick* brick;
};

std::string Name(const Cell& cell) {
    return CellSectionName(cell.row, cell.column);
}

// The area a brick's picture covers, whichever way round its edges are given.
struct Area {
    std::int64_t left, top, right, bottom;
};

// Puts the smaller edge first in both directions, so the field and overlap tests below work for
// mirrored bricks too: left 50, right 10 covers 10 to 50.
Area CoveredArea(const TBrick& b) {
    return {std::min<std::int64_t>(b.left, b.right), std::min<std::int64_t>(b.top, b.bottom),
            std::max<std::int64_t>(b.left, b.right), std::max<std::int64_t>(b.top, b.bottom)};
}

// The ball's left and top edges never get below -1 (the walls turn it at < 1 and it moves 2 pixels);
// its right and bottom edges stay within a few pixels of the outer window size. A brick hit needs
// ball.Left < right, left < ball right edge, and the same vertically; a rectangle inverted by at least
// the ball's size can never be spanned.
bool BallCanNeverHit(const TBrick& b) {
    // Widened to 64 bits before subtracting, as edges from a level file may lie too far apart for
    // 32. With a ball of size 10 and a brick of left 30, right 20, a hit would need ball.Left < 20
    // and ball.Left + 10 > 30, which no position meets.
    const std::int64_t invertedX = std::int64_t{b.left} - b.right;
    const std::int64_t invertedY = std::int64_t{b.top} - b.bottom;
    // A right edge of 0 can still be hit by a ball at -1; a right edge of -1 cannot, since -1 < -1
    // fails.
    return invertedX >= LargestBall || invertedY >= LargestBall || b.right <= -1 || b.bottom <= -1 ||
           b.left >= std::int64_t{UsualOuterWidth} + 1 + LargestBall ||
           b.top >= std::int64_t{UsualOuterHeight} + 1 + LargestBall;
}

}  // namespace

std::vector<LevelWarning> CheckLevel(const Level& level) {
    std::vector<LevelWarning> warnings;
    std::vector<VisibleBrick> visible;
    for (const Cell cell : GridCells) {
        const TBrick& brick = BrickAt(level.cells, cell);
        if (brick.visible) {
            visible.push_back({cell, &brick});
        }
    }

    bool anyDestructible = false;
    for (std::size_t i = 0; i < visible.size(); ++i) {
        const TBrick& b = *visible[i].brick;
        const Cell cell = visible[i].cell;
        if (FindBrickType(b.typ) == nullptr) {
            LevelWarning warning{CheckKind::NoPicture, {cell}};
            warning.typ = b.typ;
            // The range is read from the two ends of BrickTypes, so it is right only while that
            // table stays in ascending order of type.
            warning.firstTyp = BrickTypes.front().typ;
            warning.lastTyp = BrickTypes.back().typ;
            warnings.push_back(std::move(warning));
        }
        if (b.left == b.right || b.top == b.bottom) {
            warnings.push_back({CheckKind::DrawsNothing, {cell}});
        }
        if (b.right < b.left || b.bottom < b.top) {
            warnings.push_back({CheckKind::Mirrored, {cell}});
        }
        const Area a = CoveredArea(b);
        // An edge exactly on the border still counts as inside.
        if (a.left < 0 || a.top < 0 || a.right > PlayfieldWidth || a.bottom > PlayfieldHeight) {
            LevelWarning warning{CheckKind::OutsidePlayfield, {cell}};
            warning.fieldWidth = PlayfieldWidth;
            warning.fieldHeight = PlayfieldHeight;
            warnings.push_back(std::move(warning));
        }
        if (b.typ != IndestructibleBrick) {
            // A type without a picture counts as destructible here as well, so such a brick keeps
            // the level from being reported as only indestructible.
            anyDestructible = true;
            if (BallCanNeverHit(b)) {
                warnings.push_back({CheckKind::NeverHit, {cell}});
            }
        }
        // Starting at i + 1 reports a pair once, under its earlier cell.
        for (std::size_t j = i + 1; j < visible.size(); ++j) {
            const Area other = CoveredArea(*visible[j].brick);
            // Strict comparisons let neighbours share an edge: 0 to 50 and 50 to 100 do not
            // overlap.
            if (a.left < other.right && other.left < a.right && a.top < other.bottom &&
                other.top < a.bottom) {
                warnings.push_back({CheckKind::Overlap, {cell, visible[j].cell}});
            }
        }
    }

    if (visible.empty()) {
        warnings.push_back({CheckKind::EmptyLevel, {}});
    } else if (!anyDestructible) {
        LevelWarning warning{CheckKind::OnlyIndestructible, {}};
        warning.typ = IndestructibleBrick;
        warnings.push_back(std::move(warning));
    }
    return warnings;
}

std::string WarningLine(const LevelWarning& warning) {
    // The level-wide kinds carry no cell and leave the name empty; their sentences do not use it.
    const std::string name = warning.cells.empty() ? std::string() : Name(warning.cells.front());
    switch (warning.kind) {
        case CheckKind::NoPicture:
            return name + ": type " + std::to_string(warning.typ) + " has no picture (types run from " +
                   std::to_string(warning.firstTyp) + " to " + std::to_string(warning.lastTyp) +
                   "); the game cannot draw it";
        case CheckKind::DrawsNothing:
            return name + ": brick has no width or no height and draws nothing";
        case CheckKind::Mirrored:
            return name + ": brick is mirrored (right < left or bottom < top)";
        case CheckKind::OutsidePlayfield:
            return name + ": brick reaches outside the " + std::to_string(warning.fieldWidth) + " x " +
                   std::to_string(warning.fieldHeight) + " playfield";
        case CheckKind::NeverHit:
            return name + ": the ball can never hit this destructible brick, so the level can never be won";
        case CheckKind::Overlap:
            // The one kind that needs a second cell; at() throws if it is absent.
            return name + ": overlaps brick " + Name(warning.cells.at(1));
        case CheckKind::EmptyLevel:
            return "level is empty: it has no bricks and is won on the first frame";
        case CheckKind::OnlyIndestructible:
            return "level has only indestructible bricks (type " + std::to_string(warning.typ) +
                   ") and is won on the first frame";
    }
    return {};  // no other kinds
}

}  // namespace tessaroll
