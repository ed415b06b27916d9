#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <cstdint>

namespace tessaroll {

// The cream of an empty playfield, as $00BBGGRR: red 253, green 241, blue 200.
inline constexpr std::uint32_t PlayfieldBackground = 0x00C8F1FD;
// A colour written as $00BBGGRR.
QColor ColorFromBgr(std::uint32_t bgr);

// The playfield picture: a 765 × 560 bitmap that holds the background and the bricks. It is drawn
// on with a pen (one pixel wide) and a brush, as the game draws on it: levels are painted into it
// and hit bricks painted over. White at first, pen and brush white.
class PlayfieldImage {
  public:
    PlayfieldImage();

    // The colours of the drawing pen and of the fill brush.
    void SetPenColor(QColor color) { pen_ = color.rgb(); }
    void SetBrushColor(QColor color) { brush_ = color.rgb(); }

    // Fills the rectangle with the brush inside a one-pixel outline in the pen's colour. Right and
    // bottom are exclusive; edges the wrong way round are taken in order; any 32-bit edges are
    // clipped to the picture first. Returns the part of the picture that changed.
    QRect FillRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    // Copies the whole of SOURCE into the rectangle, scaled with plain nearest-pixel sampling,
    // mirrored left to right when right < left and top to bottom when bottom < top; nothing when the
    // rectangle has no width or height. Only the part inside the picture is computed. Returns the
    // part of the picture that changed.
    QRect StretchDraw(const QImage& source, std::int32_t left, std::int32_t top, std::int32_t right,
                      std::int32_t bottom);

    // The part of the picture that FillRect or StretchDraw covers for these edges (empty for none).
    QRect PaintedArea(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) const;

    const QImage& Picture() const { return picture_; }

  private:
    QImage picture_;
    QRgb pen_;
    QRgb brush_;
};

}  // namespace tessaroll
