#pragma once

#include <cstdint>
#include <optional>

#include "core/Cell.h"
#include "core/Game.h"
#include "core/Level.h"

namespace tessaroll {

// A pixel of the playfield: x from its left edge, y from its top edge.
struct FieldPoint {
    int x = 0;
    int y = 0;

    friend bool operator==(const FieldPoint&, const FieldPoint&) = default;
};

// Where the editor puts a brick it paints, as the shipped levels lay their grid out: 50 × 20 pixels
// per cell, column 1 at x = 7, row 1 at y = 60 (row 25 ends at the playfield's bottom edge, 560).
inline constexpr std::int32_t GridLeft = 7;
inline constexpr std::int32_t GridTop = 60;
inline constexpr std::int32_t CellWidth = 50;
inline constexpr std::int32_t CellHeight = 20;

// The brick the editor paints into CELL: visible, of type TYP, in the cell's grid rectangle.
TBrick GridBrick(Cell cell, std::int32_t typ);
// Whether a visible brick lies in its cell's grid rectangle (an invisible cell always does).
bool InGridRectangle(const TBrick& brick, Cell cell);
// The cell whose grid rectangle holds the playfield pixel (x, y), or nothing outside the grid.
std::optional<Cell> CellAt(int x, int y);
// The cell the "Symmetrie" mode paints together with CELL: the same row, column 16 − column.
Cell MirrorCell(Cell cell);
// The pixel "Symmetrie" mirrors AT to: the same height, mirrored about the grid's centre line, so
// that a cell's pixels go to its mirror cell's.
FieldPoint MirrorPoint(FieldPoint at);
// The centre pixel of CELL's grid rectangle.
FieldPoint CellCentre(Cell cell);
// The grid cell nearest to AT: the cell under it, or within the grid the one closest to it.
Cell NearestCell(FieldPoint at);

// Whether the pixel AT lies in the brick's rectangle, its edges taken either way round (right and
// bottom just outside); a rectangle without width or height counts as the one-pixel line the
// editor outlines for it.
bool BrickHolds(const TBrick& brick, FieldPoint at);
// The cell of the brick the field shows at AT: of the visible bricks whose rectangle holds it the
// last in grid order, as the game paints the bricks in grid order, each over those before it.
std::optional<Cell> BrickAt(const Level& level, FieldPoint at);

// What the pointer at a pixel acts on.
struct PointerTarget {
    enum class Kind {
        Nothing,    // no brick there, and outside the grid
        Brick,      // the brick of CELL is drawn there
        FreeCell,   // no brick there; CELL, under the pixel, holds none either
        TakenCell,  // no brick there, but CELL, under the pixel, holds one that lies elsewhere
    };
    Kind kind = Kind::Nothing;
    Cell cell;

    friend bool operator==(const PointerTarget&, const PointerTarget&) = default;
};
PointerTarget TargetAt(const Level& level, FieldPoint at);

}  // namespace tessaroll
