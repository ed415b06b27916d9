#pragma once

#include <cstdint>
#include <functional>

#include "core/Game.h"
#include "pictures/PixelBuffer.h"
#include "playfield/PlayfieldImage.h"

namespace tessaroll {

// Where the brick pictures come from: the picture of a brick type, or ResourceNotFound naming
// "STEIN" and the type. BrickPicture (the pictures compiled in) unless a shell has its own, such as
// the program's bitmap resources.
using BrickPictureSource = std::function<PixelBuffer(std::int32_t typ)>;

// Paints the playfield picture from the grid as loading a level does: the cream background, then
// every visible brick's picture ("STEIN" and its type) scaled into the brick's rectangle, in grid
// order, each picture loaded afresh from SOURCE (BrickPicture when empty) into STAMP (a local holder
// when none is given). A brick that a later one covers completely is left out: the picture is the
// same. Throws ResourceNotFound at a cell whose type has no picture, after the cells before it are
// drawn.
void PaintLevel(const BrickGrid& grid, PlayfieldImage& image, PixelBuffer* stamp = nullptr,
                const BrickPictureSource& source = {});

}  // namespace tessaroll
