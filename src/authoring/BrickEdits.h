#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "core/Cell.h"
#include "core/Level.h"
#include "playfield/GridMapping.h"

namespace tessaroll {

// The level editor's work on free bricks: bricks of any size anywhere on the field, picked, moved,
// resized, drawn and deleted. A brick stays in its cell whatever is done to its rectangle, so that
// the order in which the ball's hits are handled and the bricks are drawn stays as it was; only a
// new brick is given a cell (CellForNewBrick).
//
// The rectangles these rules make lie inside the playfield (0 to 765, 0 to 560), the right way
// round and at least SmallestBrick pixels wide and high, so that the level check finds nothing to
// say about them. A brick that already reaches outside the field (a level file may put it anywhere)
// is never pushed further out, nor pulled in by a move that does not go that way.

// How near a moved edge must come to a grid line or another brick's edge to be put on it.
inline constexpr int SnapReach = 4;
// The narrowest and lowest brick a resize or a drawing leaves.
inline constexpr std::int32_t SmallestBrick = 2;

// A shift in playfield pixels.
struct FieldOffset {
    int dx = 0;
    int dy = 0;

    friend bool operator==(const FieldOffset&, const FieldOffset&) = default;
};

// The cells of CELLS in the grid that hold a visible brick, each once, in grid order.
std::vector<Cell> VisibleInGridOrder(const Level& level, const std::vector<Cell>& cells);
// The cells of every visible brick, in grid order.
std::vector<Cell> AllBricks(const Level& level);

// The selection after a click at AT. Without TOGGLE: the brick drawn under the pointer alone (the
// one drawn last where bricks overlap), or nothing on empty space. With TOGGLE (Shift): that brick
// added to SELECTION or taken out of it; on empty space SELECTION stays. Kept in grid order.
std::vector<Cell> ClickSelection(const Level& level, const std::vector<Cell>& selection, FieldPoint at,
                                 bool toggle);
// The bricks a rubber band from A to B (both corners inside it) touches, in grid order.
std::vector<Cell> BandSelection(const Level& level, FieldPoint a, FieldPoint b);

// The shift a drag of WANTED gives the bricks of SELECTION: with SNAP, the moved left or right edge
// nearest to a grid line or to an edge of a brick not selected (within SnapReach) is put on it, and
// the same for top and bottom; then the shift is cut so that no brick leaves the playfield.
FieldOffset MoveOffset(const Level& level, const std::vector<Cell>& selection, FieldOffset wanted, bool snap);
// Shifts the bricks of SELECTION by OFFSET (all four edges).
void MoveBricks(Level& level, const std::vector<Cell>& selection, FieldOffset offset);

// The edges a resize handle moves, as bits.
enum BrickEdge : unsigned {
    LeftEdge = 1,
    TopEdge = 2,
    RightEdge = 4,
    BottomEdge = 8,
};
// The brick of CELL, START as the drag began, with the EDGES named moved by DRAG: with SNAP each
// moved edge goes onto a grid line or another brick's edge within SnapReach; it stays inside the
// playfield and SmallestBrick from the opposite edge. START is taken the right way round.
TBrick ResizedBrick(const Level& level, Cell cell, const TBrick& start, unsigned edges, FieldOffset drag,
                    bool snap);

// A new brick of type TYP drawn from A to B, snapped as a resize snaps its edges and kept inside
// the playfield. A drag shorter than SmallestBrick either way (a click) gives a brick of a grid
// cell's size with its top-left corner at A.
TBrick DrawnBrick(const Level& level, FieldPoint a, FieldPoint b, std::int32_t typ, bool snap);

// The cell a new brick goes into: of the free cells, the one whose grid rectangle's top-left corner
// lies nearest to the brick's top-left corner (ties: the first in grid order), so that the ball's
// hits and the drawing take it in about the order of where it lies. Nothing when all 375 cells hold
// a brick.
std::optional<Cell> CellForNewBrick(const Level& level, const TBrick& brick);

// Removes the bricks of SELECTION: their cells become free.
void DeleteBricks(Level& level, const std::vector<Cell>& selection);

}  // namespace tessaroll
