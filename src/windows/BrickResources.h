#pragma once

#include <cstdint>

#include "pictures/PixelBuffer.h"

namespace tessaroll {

// The picture of brick type TYP from the program's bitmap resources ("STEIN0" … "STEIN11"),
// decoded by the game's own decoder. Throws ResourceNotFound naming "STEIN" + TYP when the program
// has no such resource, std::runtime_error when its bytes are no picture the decoder takes.
PixelBuffer BrickResourcePicture(std::int32_t typ);

}  // namespace tessaroll
