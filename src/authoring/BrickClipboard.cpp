#include "authoring/BrickClipboard.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "authoring/BrickEdits.h"
#include "core/Game.h"
#include "levels/LevelFile.h"
#include "levels/LevelWriter.h"

namespace tessaroll {

namespace {

std::int32_t ToEdge(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// The bounding box of BRICKS across one direction, each brick's edges taken the right way round.
struct Extent {
    std::int64_t low = 0;
    std::int64_t high = 0;
};

Extent ExtentOf(const std::vector<TBrick>& bricks, bool horizontal) {
    Extent extent{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min()};
    for (const TBrick& brick : bricks) {
        const std::int64_t a = horizontal ? brick.left : brick.top;
        const std::int64_t b = horizontal ? brick.right : brick.bottom;
        extent.low = std::min({extent.low, a, b});
        extent.high = std::max({extent.high, a, b});
    }
    return extent;
}

}  // namespace

std::string BricksText(const Level& level, const std::vector<Cell>& selection) {
    std::string text;
    for (const Cell cell : VisibleInGridOrder(level, selection)) {
        if (!text.empty()) {
            text += "\r\n";
        }
        text += CellSectionBytes(cell, BrickAt(level.cells, cell));
    }
    return text;
}

ReadBricks ReadBricksText(std::string text) {
    ReadBricks result;
    const LevelReadResult read = ReadLevelBytes(std::move(text));
    if (read.error == LevelReadError::TooLarge) {
        result.error = PasteError::TooLarge;
        return result;
    }
    if (read.error == LevelReadError::None) {
        for (const Cell cell : AllBricks(read.level)) {
            result.bricks.push_back(BrickAt(read.level.cells, cell));
        }
    }
    if (result.bricks.empty()) {
        result.error = PasteError::NoBricks;
    }
    return result;
}

PastedBricks PasteBricks(const Level& level, const std::vector<TBrick>& bricks, std::optional<FieldPoint> at,
                         bool snap) {
    PastedBricks result;
    result.level = level;
    std::vector<Cell> freeCells;
    for (const Cell cell : GridCells) {
        if (!BrickAt(level.cells, cell).visible) {
            freeCells.push_back(cell);
        }
    }
    result.freeCells = freeCells.size();
    if (bricks.empty()) {
        result.error = PasteError::NoBricks;
        return result;
    }
    if (bricks.size() > freeCells.size()) {
        result.error = PasteError::NoRoom;
        return result;
    }

    FieldOffset offset;
    if (at) {
        // The shift is worked out as a move of the bricks would be, with them lying where they were
        // copied in any free cells: it snaps to the grid and the level's bricks and keeps them in.
        Level trial = level;
        std::vector<Cell> trialCells(freeCells.begin(),
                                     freeCells.begin() + static_cast<std::ptrdiff_t>(bricks.size()));
        for (std::size_t i = 0; i < bricks.size(); ++i) {
            BrickAt(trial.cells, trialCells[i]) = bricks[i];
            BrickAt(trial.cells, trialCells[i]).visible = true;
        }
        const auto wanted = [](std::int64_t to, std::int64_t from) {
            // Further than any brick can go inside the field is as good as any larger shift.
            return static_cast<int>(
                std::clamp<std::int64_t>(to - from, -(std::int64_t{1} << 30), std::int64_t{1} << 30));
        };
        const FieldOffset want{wanted(at->x, ExtentOf(bricks, true).low),
                               wanted(at->y, ExtentOf(bricks, false).low)};
        offset = MoveOffset(trial, trialCells, want, snap);
    }

    for (TBrick brick : bricks) {
        brick.visible = true;
        brick.left = ToEdge(std::int64_t{brick.left} + offset.dx);
        brick.right = ToEdge(std::int64_t{brick.right} + offset.dx);
        brick.top = ToEdge(std::int64_t{brick.top} + offset.dy);
        brick.bottom = ToEdge(std::int64_t{brick.bottom} + offset.dy);
        // There is a free cell for every brick: counted above.
        const Cell cell = *CellForNewBrick(result.level, brick);
        BrickAt(result.level.cells, cell) = brick;
        result.cells.push_back(cell);
    }
    return result;
}

void MirrorBricks(Level& level, const std::vector<Cell>& selection, MirrorAxis axis, MirrorCentre centre) {
    const std::vector<Cell> cells = VisibleInGridOrder(level, selection);
    if (cells.empty()) {
        return;
    }
    const bool horizontal = axis == MirrorAxis::LeftRight;
    std::vector<TBrick> before;
    before.reserve(cells.size());
    for (const Cell cell : cells) {
        before.push_back(BrickAt(level.cells, cell));
    }
    const Extent box = ExtentOf(before, horizontal);
    const std::int64_t twice = centre == MirrorCentre::Selection
                                   ? box.low + box.high
                                   : (horizontal ? FieldMirrorLeftRight : FieldMirrorTopBottom);
    // The mirrored box, and how far it may reach: the field, or as far out as the bricks reached.
    const Extent mirrored{twice - box.high, twice - box.low};
    const std::int64_t field = horizontal ? PlayfieldWidth : PlayfieldHeight;
    const std::int64_t lowest = std::min<std::int64_t>(0, box.low);
    const std::int64_t highest = std::max(field, box.high);
    // The box keeps its size, so it fits between LOWEST and HIGHEST as it did before.
    const std::int64_t shift = std::clamp<std::int64_t>(0, lowest - mirrored.low, highest - mirrored.high);
    for (const Cell cell : cells) {
        TBrick& brick = BrickAt(level.cells, cell);
        std::int32_t& a = horizontal ? brick.left : brick.top;
        std::int32_t& b = horizontal ? brick.right : brick.bottom;
        const std::int64_t newA = twice - b + shift;
        const std::int64_t newB = twice - a + shift;
        a = ToEdge(newA);
        b = ToEdge(newB);
    }
}

}  // namespace tessaroll
