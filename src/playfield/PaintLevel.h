#pragma once

#include "core/Game.h"
#include "pictures/PixelBuffer.h"
#include "playfield/PlayfieldImage.h"

namespace tessaroll {

// Paints the playfield picture from the grid as loading a level does: the cream background, then
// every visible brick's picture ("STEIN" and its type) scaled into the brick's rectangle, in grid
// order, each picture loaded afresh into STAMP (a local holder when none is given). A brick that a
// later one covers completely is left out: the picture is the same. Throws ResourceNotFound at a
// cell whose type has no picture, after the cells before it are drawn.
void PaintLevel(const BrickGrid& grid, PlayfieldImage& image, PixelBuffer* stamp = nullptr);

}  // namespace tessaroll
