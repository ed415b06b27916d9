#pragma once

#include <vector>

#include "core/Cell.h"
#include "core/Level.h"
#include "playfield/GridMapping.h"

namespace tessaroll {

// The cells a straight line from A to B passes, A and B included, each neighbour of the one before it
// (no gaps, also diagonally): what a drag paints between two mouse samples.
std::vector<Cell> CellsOnLine(Cell a, Cell b);
// Every cell of the box with corners A and B, row by row.
std::vector<Cell> CellsInBox(Cell a, Cell b);
// START and every cell reached from it through left, right, upper and lower neighbours of the same
// kind: empty cells with empty cells, bricks with bricks of the same type. A cell's kind is what
// the field shows at its centre (BrickAt), so that filling follows the bricks as they are seen; the
// kind sought is what it shows at FROM (by default START's centre).
std::vector<Cell> ConnectedCells(const Level& level, Cell start);
std::vector<Cell> ConnectedCells(const Level& level, Cell start, FieldPoint from);

}  // namespace tessaroll
