/*
 * Copies a level over an existing grid field by field, not by assigning the whole array, so that
 * the rectangle and type a hidden cell already held survive.
 */
#include "core/Level.h"

namespace tessaroll {

void PutLevelIntoGrid(const Level& level, BrickGrid& grid) {
    for (int row = 0; row < BrickRows; ++row) {
        for (int column = 0; column < BrickColumns; ++column) {
            const TBrick& source = level.cells[row][column];
            TBrick& target = grid[row][column];
            target.visible = source.visible;
            // The flag is copied before this test, so a brick the grid showed before still
            // disappears.
            if (!source.visible) {
                continue;
            }
            target.typ = source.typ;
            target.left = source.left;
            target.top = source.top;
            target.right = source.right;
            target.bottom = source.bottom;
        }
    }
}

}  // namespace tessaroll
