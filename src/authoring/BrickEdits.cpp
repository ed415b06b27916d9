/*
 * Works out selections, moves, sizes and new bricks for a level editor from points and drags in
 * the field. ClickSelection and BandSelection give cells, MoveOffset turns a wanted drag into the
 * shift that is allowed, and MoveBricks then applies it. ResizedBrick, DrawnBrick and
 * CellForNewBrick only return a value for the caller to store; MoveBricks and DeleteBricks are the
 * functions here that write to the level. Edges are put in order as a Span, snapped to nearby
 * lines first and limited to the field last, so the limit wins over the snap. Nothing is kept
 * between calls.
 */
#include "authoring/BrickEdits.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace tessaroll {

namespace {

// A rectangle's edges the right way round, wide enough for any edge a file holds and any shift.
struct Span {
    std::int64_t low;
    std::int64_t high;
};

Span Horizontal(const TBrick& brick) {
    return {std::min<std::int64_t>(brick.left, brick.right), std::max<std::int64_t>(brick.left, brick.right)};
}

Span Vertical(const TBrick& brick) {
    return {std::min<std::int64_t>(brick.top, brick.bottom), std::max<std::int64_t>(brick.top, brick.bottom)};
}

// Sorting comes first because std::unique drops only neighbouring equals; afterwards each cell
// occurs once.
void SortInGridOrder(std::vector<Cell>& cells) {
    std::sort(cells.begin(), cells.end(), [](Cell a, Cell b) { return CellIndex(a) < CellIndex(b); });
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
}

using CellFlags = std::array<bool, GridCells.size()>;

CellFlags Flags(const std::vector<Cell>& cells) {
    CellFlags flags{};
    for (const Cell cell : cells) {
        // CellIndex is used as an array position, so a cell outside the grid must be dropped
        // before it.
        if (InGrid(cell)) {
            flags[CellIndex(cell)] = true;
        }
    }
    return flags;
}

// The lines an edge snaps to across one direction: the grid's lines and the edges of the visible
// bricks not left out.
std::vector<std::int64_t> SnapLines(const Level& level, const CellFlags& leftOut, bool horizontal) {
    std::vector<std::int64_t> lines;
    const int count = horizontal ? BrickColumns : BrickRows;
    const std::int32_t start = horizontal ? GridLeft : GridTop;
    const std::int32_t step = horizontal ? CellWidth : CellHeight;
    // One line more than there are cells, so that the far edge of the last column or row is a line
    // too: 15 columns have 16 lines.
    for (int line = 0; line <= count; ++line) {
        lines.push_back(start + step * line);
    }
    for (const Cell cell : GridCells) {
        const TBrick& brick = BrickAt(level.cells, cell);
        if (brick.visible && !leftOut[CellIndex(cell)]) {
            const Span span = horizontal ? Horizontal(brick) : Vertical(brick);
            lines.push_back(span.low);
            lines.push_back(span.high);
        }
    }
    return lines;
}

// The smallest correction that puts one of EDGES onto one of LINES, within SnapReach; 0 when none
// comes that near.
std::int64_t SnapCorrection(const std::vector<std::int64_t>& edges, const std::vector<std::int64_t>& lines) {
    std::int64_t best = 0;
    // Starting one past the reach lets a line exactly SnapReach away still count.
    std::int64_t bestDistance = SnapReach + 1;
    for (const std::int64_t edge : edges) {
        for (const std::int64_t line : lines) {
            const std::int64_t distance = std::abs(line - edge);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = line - edge;
            }
        }
    }
    return best;
}

std::int64_t Snapped(std::int64_t edge, const std::vector<std::int64_t>& lines) {
    return edge + SnapCorrection({edge}, lines);
}

// The shift of one direction: snapped, then cut so that no selected brick leaves the field further
// than it already does.
int ShiftOf(const Level& level, const std::vector<Cell>& selection, const CellFlags& selected, int wanted,
            bool snap, bool horizontal) {
    const std::int64_t field = horizontal ? PlayfieldWidth : PlayfieldHeight;
    std::int64_t shift = wanted;
    std::int64_t least = -field;  // a shift outside these can never keep a brick inside
    std::int64_t most = field;
    std::vector<std::int64_t> edges;
    for (const Cell cell : selection) {
        const TBrick& brick = BrickAt(level.cells, cell);
        const Span span = horizontal ? Horizontal(brick) : Vertical(brick);
        // A brick with its low edge at 10 allows a shift down to -10; one already at -5 allows
        // none further out, but may still move back in. The tightest brick decides for all. Both
        // limits keep 0 between them, so the clamp below has a valid range.
        least = std::max(least, std::min<std::int64_t>(0, -span.low));
        most = std::min(most, std::max<std::int64_t>(0, field - span.high));
        // The edges are tried where the wanted shift would put them, and one correction serves
        // them all, so the bricks keep their distances from each other.
        edges.push_back(span.low + shift);
        edges.push_back(span.high + shift);
    }
    if (snap) {
        shift += SnapCorrection(edges, SnapLines(level, selected, horizontal));
    }
    return static_cast<int>(std::clamp(shift, least, most));
}

}  // namespace

std::vector<Cell> VisibleInGridOrder(const Level& level, const std::vector<Cell>& cells) {
    std::vector<Cell> visible;
    for (const Cell cell : cells) {
        // The grid test must stay first, since it guards the lookup of the brick.
        if (InGrid(cell) && BrickAt(level.cells, cell).visible) {
            visible.push_back(cell);
        }
    }
    SortInGridOrder(visible);
    return visible;
}

std::vector<Cell> AllBricks(const Level& level) {
    std::vector<Cell> cells;
    for (const Cell cell : GridCells) {
        if (BrickAt(level.cells, cell).visible) {
            cells.push_back(cell);
        }
    }
    return cells;
}

std::vector<Cell> ClickSelection(const Level& level, const std::vector<Cell>& selection, FieldPoint at,
                                 bool toggle) {
    const std::optional<Cell> hit = BrickAt(level, at);
    if (!toggle) {
        // A plain click replaces the selection, and one that hits no brick clears it.
        return hit ? std::vector<Cell>{*hit} : std::vector<Cell>{};
    }
    // The old selection is tidied even when the click misses: cells whose brick has gone and
    // duplicates drop out.
    std::vector<Cell> cells = VisibleInGridOrder(level, selection);
    if (hit) {
        const auto found = std::find(cells.begin(), cells.end(), *hit);
        if (found != cells.end()) {
            cells.erase(found);
        } else {
            cells.push_back(*hit);
            SortInGridOrder(cells);
        }
    }
    return cells;
}

std::vector<Cell> BandSelection(const Level& level, FieldPoint a, FieldPoint b) {
    const std::int64_t left = std::min(a.x, b.x);
    const std::int64_t right = std::max(a.x, b.x);
    const std::int64_t top = std::min(a.y, b.y);
    const std::int64_t bottom = std::max(a.y, b.y);
    std::vector<Cell> cells;
    for (const Cell cell : GridCells) {
        const TBrick& brick = BrickAt(level.cells, cell);
        if (!brick.visible) {
            continue;
        }
        // The pixels the brick covers as BrickHolds counts them: a line for a brick without width.
        const Span x = Horizontal(brick);
        const Span y = Vertical(brick);
        // The band includes its last pixel, a brick does not. A brick from 20 to 40 is taken by a
        // band from 10 to 20 but not by one from 40 to 50. A band whose two points are equal works
        // as a single point.
        if (x.low <= right && std::max(x.low + 1, x.high) > left && y.low <= bottom &&
            std::max(y.low + 1, y.high) > top) {
            cells.push_back(cell);
        }
    }
    return cells;
}

FieldOffset MoveOffset(const Level& level, const std::vector<Cell>& selection, FieldOffset wanted,
                       bool snap) {
    const std::vector<Cell> moved = VisibleInGridOrder(level, selection);
    if (moved.empty()) {
        return {};
    }
    // The moved bricks' own edges are left out of the snap lines, or a small move would snap
    // straight back to where it began.
    const CellFlags selected = Flags(moved);
    return {ShiftOf(level, moved, selected, wanted.dx, snap, true),
            ShiftOf(level, moved, selected, wanted.dy, snap, false)};
}

// Applies the offset as given, without snapping or limits; those come from MoveOffset. Both edges
// of a direction get the same shift, so sizes stay.
void MoveBricks(Level& level, const std::vector<Cell>& selection, FieldOffset offset) {
    for (const Cell cell : VisibleInGridOrder(level, selection)) {
        TBrick& brick = BrickAt(level.cells, cell);
        brick.left += offset.dx;
        brick.right += offset.dx;
        brick.top += offset.dy;
        brick.bottom += offset.dy;
    }
}

// The drag counts from the edges of START, not from the brick now in the level. The result has its
// edges in order, even if START had them the wrong way round.
TBrick ResizedBrick(const Level& level, Cell cell, const TBrick& start, unsigned edges, FieldOffset drag,
                    bool snap) {
    CellFlags self{};
    if (InGrid(cell)) {
        self[CellIndex(cell)] = true;
    }
    const auto resize = [&](Span span, unsigned lowEdge, unsigned highEdge, int by, std::int64_t field,
                            bool horizontal) {
        const std::vector<std::int64_t> lines =
            snap ? SnapLines(level, self, horizontal) : std::vector<std::int64_t>{};
        // Never further out than the edge already was, never nearer than SmallestBrick to the other.
        const std::int64_t outerLow = std::min<std::int64_t>(0, span.low);
        const std::int64_t outerHigh = std::max(field, span.high);
        Span result = span;
        if ((edges & lowEdge) != 0) {
            const std::int64_t moved = Snapped(span.low + by, lines);
            // The inner std::max keeps the upper bound from falling below the lower one, which
            // std::clamp requires.
            result.low = std::clamp(moved, outerLow, std::max(outerLow, span.high - SmallestBrick));
        }
        if ((edges & highEdge) != 0) {
            const std::int64_t moved = Snapped(span.high + by, lines);
            // Uses the low edge as already changed above, so the order of the two steps matters
            // when both edges are dragged.
            result.high = std::clamp(moved, std::min(outerHigh, result.low + SmallestBrick), outerHigh);
        }
        return result;
    };
    const Span x = resize(Horizontal(start), LeftEdge, RightEdge, drag.dx, PlayfieldWidth, true);
    const Span y = resize(Vertical(start), TopEdge, BottomEdge, drag.dy, PlayfieldHeight, false);
    TBrick brick = start;
    brick.left = static_cast<std::int32_t>(x.low);
    brick.right = static_cast<std::int32_t>(x.high);
    brick.top = static_cast<std::int32_t>(y.low);
    brick.bottom = static_cast<std::int32_t>(y.high);
    return brick;
}

TBrick DrawnBrick(const Level& level, FieldPoint a, FieldPoint b, std::int32_t typ, bool snap) {
    const auto span = [&](int from, int to, std::int32_t cellSize, std::int64_t field, bool horizontal) {
        Span result{std::min(from, to), std::max(from, to)};
        if (result.high - result.low < SmallestBrick) {
            // A click or a tiny drag gives a brick of one cell's size, starting at the first point
            // rather than at the smaller one.
            result = {from, std::int64_t{from} + cellSize};
        }
        if (snap) {
            const std::vector<std::int64_t> lines = SnapLines(level, CellFlags{}, horizontal);
            // Each edge snaps by itself, so unlike a move this can change the size.
            const Span snapped{Snapped(result.low, lines), Snapped(result.high, lines)};
            // Two edges snapped onto one line would leave no brick: then neither snaps.
            if (snapped.high - snapped.low >= SmallestBrick) {
                result = snapped;
            }
        }
        // The low edge leaves room for the smallest brick, which keeps the range for the high edge
        // valid in the next step.
        result.low = std::clamp<std::int64_t>(result.low, 0, field - SmallestBrick);
        result.high = std::clamp<std::int64_t>(result.high, result.low + SmallestBrick, field);
        return result;
    };
    const Span x = span(a.x, b.x, CellWidth, PlayfieldWidth, true);
    const Span y = span(a.y, b.y, CellHeight, PlayfieldHeight, false);
    return TBrick{true,
                  typ,
                  static_cast<std::int32_t>(x.low),
                  static_cast<std::int32_t>(y.low),
                  static_cast<std::int32_t>(x.high),
                  static_cast<std::int32_t>(y.high)};
}

// Picks the free cell whose own place in the grid has its top-left corner nearest to the brick's.
// Empty when no cell is free; PasteBricks counts the free cells beforehand and relies on that.
std::optional<Cell> CellForNewBrick(const Level& level, const TBrick& brick) {
    const std::int64_t left = std::min(brick.left, brick.right);
    const std::int64_t top = std::min(brick.top, brick.bottom);
    std::optional<Cell> best;
    std::int64_t bestDistance = 0;
    for (const Cell cell : GridCells) {
        if (BrickAt(level.cells, cell).visible) {
            continue;
        }
        // Columns and rows count from 1, so cell 1 lies at the grid's start.
        const std::int64_t dx = left - (GridLeft + std::int64_t{CellWidth} * (cell.column - 1));
        const std::int64_t dy = top - (GridTop + std::int64_t{CellHeight} * (cell.row - 1));
        const std::int64_t distance = dx * dx + dy * dy;
        // Squared distances order the cells as true ones would, without a root; on a tie the
        // earlier cell stays.
        if (!best || distance < bestDistance) {
            best = cell;
            bestDistance = distance;
        }
    }
    return best;
}

void DeleteBricks(Level& level, const std::vector<Cell>& selection) {
    for (const Cell cell : selection) {
        if (InGrid(cell)) {
            // Resets the whole entry, type and edges included, not just its visibility. A cell
            // listed twice does no harm.
            BrickAt(level.cells, cell) = TBrick{};
        }
    }
}

}  // namespace tessaroll
