#pragma once

#include <cstdint>

#include "pictures/PixelBuffer.h"
#include "playfield/PictureRect.h"

namespace tessaroll {

// The cream of an empty playfield, as $00BBGGRR: red 253, green 241, blue 200.
inline constexpr std::uint32_t PlayfieldBackground = 0x00C8F1FD;
// A colour written as $00BBGGRR, as an opaque pixel 0xFFRRGGBB.
constexpr std::uint32_t ColorFromBgr(std::uint32_t bgr) {
    return 0xFF000000U | ((bgr & 0xFFU) << 16) | (bgr & 0xFF00U) | ((bgr >> 16) & 0xFFU);
}
inline constexpr std::uint32_t White = 0xFFFFFFFF;

// The playfield picture: a 765 × 560 bitmap that holds the background and the bricks. It is drawn
// on with a pen (one pixel wide) and a brush, as the game draws on it: levels are painted into it
// and hit bricks painted over. White at first, pen and brush white. Every pixel stays opaque.
class PlayfieldImage {
  public:
    PlayfieldImage();

    // The colours of the drawing pen and of the fill brush, as 0xAARRGGBB (made opaque).
    void SetPenColor(std::uint32_t argb) { pen_ = argb | 0xFF000000U; }
    void SetBrushColor(std::uint32_t argb) { brush_ = argb | 0xFF000000U; }

    // Fills the rectangle with the brush inside a one-pixel outline in the pen's colour. Right and
    // bottom are exclusive; edges the wrong way round are taken in order; any 32-bit edges are
    // clipped to the picture first. Returns the part of the picture that changed.
    PictureRect FillRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    // Copies the whole of SOURCE into the rectangle, scaled with plain nearest-pixel sampling,
    // mirrored left to right when right < left and top to bottom when bottom < top; nothing when the
    // rectangle has no width or height. Only the part inside the picture is computed. SOURCE's pixels
    // are taken as opaque. Returns the part of the picture that changed.
    PictureRect StretchDraw(const PixelBuffer& source, std::int32_t left, std::int32_t top,
                            std::int32_t right, std::int32_t bottom);

    // The part of the picture that FillRect or StretchDraw covers for these edges (empty for none).
    PictureRect PaintedArea(std::int32_t left, std::int32_t top, std::int32_t right,
                            std::int32_t bottom) const;

    const PixelBuffer& Picture() const { return picture_; }

  private:
    PixelBuffer picture_;
    std::uint32_t pen_ = White;
    std::uint32_t brush_ = White;
};

}  // namespace tessaroll
