#pragma once

#include <array>
#include <cstdint>

#include "pictures/PixelBuffer.h"
#include "playfield/PictureRect.h"

namespace tessaroll {

// A picture control: shows one picture unscaled from its box's top-left corner, cut off at the box.
// A transparent one lets what lies below show wherever the picture has the colour of its bottom-left
// pixel (the status panel's green checks).
class PictureControl {
  public:
    PictureControl(const PixelBuffer& picture, bool transparent, const PictureRect& box);

    const PictureRect& geometry() const { return box_; }
    // Draws the part inside CLIP over TARGET (the playfield's coordinates).
    void Copy(PixelBuffer& target, const PictureRect& clip) const;

  private:
    PixelBuffer shown_;  // see-through pixels 0, the others opaque
    PictureRect box_;
    bool opaque_;
};

// The lowered frame round the status panel: a shadow line along the top and the left, a light one
// along the bottom and the right, in the colours the window's style gives them (0xAARRGGBB).
class BevelFrame {
  public:
    BevelFrame(const PictureRect& box, std::uint32_t shadow, std::uint32_t light);

    const PictureRect& geometry() const { return box_; }
    // The four lines, one pixel thick: top and left (shadow), then bottom and right (light).
    std::array<PictureRect, 4> Lines() const;
    // Draws the part of the lines inside CLIP over TARGET.
    void Draw(PixelBuffer& target, const PictureRect& clip) const;

  private:
    PictureRect box_;
    std::uint32_t shadow_;
    std::uint32_t light_;
};

}  // namespace tessaroll
