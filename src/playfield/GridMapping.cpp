/*
 * Converts between grid cells, playfield pixels and the rectangles bricks really have. A brick's
 * stored rectangle need not be its cell's grid rectangle, so CellAt answers from the grid alone,
 * BrickAt from the stored rectangles, and TargetAt combines the two.
 */
#include "playfield/GridMapping.h"

#include <algorithm>
#include <cstdint>

namespace tessaroll {

TBrick GridBrick(Cell cell, std::int32_t typ) {
    // Cells count from 1: column 2 spans x = 57 up to, but not including, 107.
    const std::int32_t left = GridLeft + CellWidth * (cell.column - 1);
    const std::int32_t top = GridTop + CellHeight * (cell.row - 1);
    return TBrick{true, typ, left, top, left + CellWidth, top + CellHeight};
}

bool InGridRectangle(const TBrick& brick, Cell cell) {
    if (!brick.visible) {
        return true;
    }
    // Built with the brick's own type, since only the edges are compared; the same edges stored
    // the wrong way round do not match.
    const TBrick grid = GridBrick(cell, brick.typ);
    return brick.left == grid.left && brick.top == grid.top && brick.right == grid.right &&
           brick.bottom == grid.bottom;
}

std::optional<Cell> CellAt(int x, int y) {
    // Has to come before the divisions, which round towards zero: x = 0 would otherwise land in
    // column 1.
    if (x < GridLeft || y < GridTop) {
        return std::nullopt;
    }
    const int column = (x - GridLeft) / CellWidth + 1;
    const int row = (y - GridTop) / CellHeight + 1;
    if (column > BrickColumns || row > BrickRows) {
        return std::nullopt;
    }
    return Cell{row, column};
}

Cell MirrorCell(Cell cell) {
    return Cell{cell.row, BrickColumns + 1 - cell.column};
}

FieldPoint MirrorPoint(FieldPoint at) {
    // Column c's pixels run from its left edge, column 16 − c's back from its right edge.
    return FieldPoint{2 * GridLeft + CellWidth * BrickColumns - 1 - at.x, at.y};
}

FieldPoint CellCentre(Cell cell) {
    return FieldPoint{GridLeft + CellWidth * (cell.column - 1) + CellWidth / 2,
                      GridTop + CellHeight * (cell.row - 1) + CellHeight / 2};
}

Cell NearestCell(FieldPoint at) {
    // Clamping to the grid's last pixel, not its exclusive edge, means CellAt always finds a cell,
    // so its result can be dereferenced unchecked.
    const int x = std::clamp(at.x, GridLeft, GridLeft + CellWidth * BrickColumns - 1);
    const int y = std::clamp(at.y, GridTop, GridTop + CellHeight * BrickRows - 1);
    return *CellAt(x, y);
}

bool BrickHolds(const TBrick& brick, FieldPoint at) {
    // Works in 64 bits so that low + 1 cannot overflow. Equal edges, say 30 and 30, hold just
    // pixel 30.
    const auto holds = [](std::int64_t a, std::int64_t b, std::int64_t v) {
        const std::int64_t low = std::min(a, b);
        const std::int64_t high = std::max(low + 1, std::max(a, b));
        return v >= low && v < high;
    };
    return brick.visible && holds(brick.left, brick.right, at.x) && holds(brick.top, brick.bottom, at.y);
}

std::optional<Cell> BrickAt(const Level& level, FieldPoint at) {
    // Searches backwards, so the first hit is the brick painted last.
    for (auto cell = GridCells.rbegin(); cell != GridCells.rend(); ++cell) {
        if (BrickHolds(BrickAt(level.cells, *cell), at)) {
            return *cell;
        }
    }
    return std::nullopt;
}

PointerTarget TargetAt(const Level& level, FieldPoint at) {
    if (const std::optional<Cell> brick = BrickAt(level, at)) {
        return {PointerTarget::Kind::Brick, *brick};
    }
    const std::optional<Cell> cell = CellAt(at.x, at.y);
    if (!cell) {
        return {};
    }
    // No brick is drawn at this pixel, so a visible one stored in the cell must have its rectangle
    // elsewhere.
    const bool taken = BrickAt(level.cells, *cell).visible;
    return {taken ? PointerTarget::Kind::TakenCell : PointerTarget::Kind::FreeCell, *cell};
}

}  // namespace tessaroll
