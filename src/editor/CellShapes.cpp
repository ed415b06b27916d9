/*
 * Works out which cells make up a line, a box or an area of like cells, from the arguments alone
 * and without changing the level. The line comes in walking order from its first cell to its last,
 * the box and the area row by row. The shorter ConnectedCells only supplies the start's centre;
 * the longer one does the filling.
 */
#include "editor/CellShapes.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace tessaroll {

std::vector<Cell> CellsOnLine(Cell a, Cell b) {
    // Bresenham's walk over the cells: each step moves to a neighbour, straight or diagonal.
    std::vector<Cell> cells;
    // dx is kept positive and dy negative, so that one error term steers both directions. From row
    // 0, column 0 to row 1, column 2 they are 2 and -1, error starts at 1, and the walk gives
    // (0,0), (1,1), (1,2).
    const int dx = std::abs(b.column - a.column);
    const int dy = -std::abs(b.row - a.row);
    const int stepX = a.column < b.column ? 1 : -1;
    const int stepY = a.row < b.row ? 1 : -1;
    int error = dx + dy;
    Cell at = a;
    while (true) {
        cells.push_back(at);
        if (at == b) {
            break;
        }
        // Both tests use the error from before the step; when both pass, the step is diagonal.
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            at.column += stepX;
        }
        if (twice <= dx) {
            error += dx;
            at.row += stepY;
        }
    }
    return cells;
}

std::vector<Cell> CellsInBox(Cell a, Cell b) {
    std::vector<Cell> cells;
    for (int row = std::min(a.row, b.row); row <= std::max(a.row, b.row); ++row) {
        for (int column = std::min(a.column, b.column); column <= std::max(a.column, b.column); ++column) {
            cells.push_back({row, column});
        }
    }
    return cells;
}

std::vector<Cell> ConnectedCells(const Level& level, Cell start) {
    return ConnectedCells(level, start, CellCentre(start));
}

std::vector<Cell> ConnectedCells(const Level& level, Cell start, FieldPoint from) {
    // What the field shows at a pixel: the type of the brick drawn there, or nothing.
    const auto shown = [&level](FieldPoint at) -> std::optional<std::int32_t> {
        const std::optional<Cell> brick = BrickAt(level, at);
        if (!brick) {
            return std::nullopt;
        }
        return BrickAt(level.cells, *brick).typ;
    };
    const std::optional<std::int32_t> kind = shown(from);
    std::array<bool, GridCells.size()> seen{};
    std::vector<Cell> cells;
    std::vector<Cell> open{start};
    // Cells are marked when they go onto the stack, so none is listed twice. START goes in without
    // a check of its kind or position, so it must lie in the grid.
    seen[CellIndex(start)] = true;
    while (!open.empty()) {
        const Cell cell = open.back();
        open.pop_back();
        cells.push_back(cell);
        for (const Cell next : {Cell{cell.row - 1, cell.column}, Cell{cell.row + 1, cell.column},
                                Cell{cell.row, cell.column - 1}, Cell{cell.row, cell.column + 1}}) {
            if (!InGrid(next)) {
                continue;
            }
            bool& visited = seen[CellIndex(next)];
            // Two empty optionals compare equal, so this one test joins empty cells as well as
            // bricks of one type.
            if (!visited && shown(CellCentre(next)) == kind) {
                visited = true;
                open.push_back(next);
            }
        }
    }
    // The stack yields the cells in the order of the search, so they are sorted by row, then
    // column.
    std::sort(cells.begin(), cells.end(),
              [](Cell a, Cell b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });
    return cells;
}

}  // namespace tessaroll
