#pragma once

#include <array>
#include <cstddef>

#include "core/Game.h"

namespace tessaroll {

// A cell of the level's grid, both counted from 1 as the level files name them: row 1 to BrickRows
// (25, from the top), column 1 to BrickColumns (15, from the left).
struct Cell {
    int row = 1;
    int column = 1;

    friend bool operator==(const Cell&, const Cell&) = default;
};

// Whether CELL lies in the grid.
constexpr bool InGrid(Cell cell) {
    return cell.row >= 1 && cell.row <= BrickRows && cell.column >= 1 && cell.column <= BrickColumns;
}

// The brick of CELL, which must lie in the grid.
constexpr TBrick& BrickAt(BrickGrid& grid, Cell cell) {
    return grid[static_cast<std::size_t>(cell.row - 1)][static_cast<std::size_t>(cell.column - 1)];
}
constexpr const TBrick& BrickAt(const BrickGrid& grid, Cell cell) {
    return grid[static_cast<std::size_t>(cell.row - 1)][static_cast<std::size_t>(cell.column - 1)];
}

// CELL's place in grid order, from 0 (row 1, column 1) to 374 (row 25, column 15): its index in
// GridCells and in any table kept per cell.
constexpr std::size_t CellIndex(Cell cell) {
    return static_cast<std::size_t>(cell.row - 1) * BrickColumns + static_cast<std::size_t>(cell.column - 1);
}

// Every cell in grid order: row by row from the top, within a row from column 1 to 15, the order in
// which the game reads, hits and draws the bricks.
inline constexpr std::array<Cell, static_cast<std::size_t>(BrickRows)* BrickColumns> GridCells = [] {
    std::array<Cell, static_cast<std::size_t>(BrickRows) * BrickColumns> cells{};
    std::size_t at = 0;
    for (int row = 1; row <= BrickRows; ++row) {
        for (int column = 1; column <= BrickColumns; ++column) {
            cells[at++] = Cell{row, column};
        }
    }
    return cells;
}();

}  // namespace tessaroll
