#pragma once

#include <cstdint>
#include <string_view>

#include "pictures/PixelBuffer.h"

namespace tessaroll {

// The game's pictures compiled into the program, decoded afresh on each call. Throws ResourceNotFound
// when the program has no picture of that name, and std::runtime_error when its bytes are no
// picture the decoder takes.
PixelBuffer GamePicture(std::string_view name);
// The picture of brick type TYP ("STEIN0" … "STEIN11", 50 × 20 pixels); any other type throws
// ResourceNotFound naming "STEIN" + TYP.
PixelBuffer BrickPicture(std::int32_t typ);
PixelBuffer BallPicture();    // 18 × 18
PixelBuffer PaddlePicture();  // 100 × 10
PixelBuffer PanelPicture();   // 141 × 95

// The part of PICTURE from its top-left corner, WIDTH × HEIGHT at most.
PixelBuffer TopLeftPart(const PixelBuffer& picture, int width, int height);

}  // namespace tessaroll
