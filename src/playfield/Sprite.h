#pragma once

#include <cstdint>

#include "pictures/PixelBuffer.h"
#include "playfield/PictureRect.h"

namespace tessaroll {

struct Box;

// The game's box BOX as the rectangle its sprite is placed on. A long game may move a sprite far
// outside the window; the screen needs no more than ShownCoordinateLimit either way, and within it
// the rectangles cannot overflow.
inline constexpr std::int32_t ShownCoordinateLimit = 1 << 20;
PictureRect ShownBox(const Box& box);

// The picture with every pixel of its bottom-left pixel's colour made fully see-through (0), every
// other pixel opaque.
PixelBuffer WithSeeThroughCorner(const PixelBuffer& picture);
// PICTURE scaled to WIDTH × HEIGHT with nearest pixels, as the game has always scaled its sprites:
// steps of 1/65536 source pixel from the middle of the first target pixel (so a target pixel whose
// middle falls exactly between two source pixels takes the left or upper one).
PixelBuffer ScaledPicture(const PixelBuffer& picture, int width, int height);

// A sprite of the playfield (the ball, a paddle): one picture scaled to its box, which the frame
// draws over the playfield picture. A transparent sprite lets the playfield show wherever its picture
// has the colour of its bottom-left pixel; every other pixel of a sprite is opaque. The frame owns the
// drawing, the window moves the sprites.
class Sprite {
  public:
    Sprite(const PixelBuffer& picture, bool transparent);

    // The box in playfield pixels, and whether the sprite is drawn at all (named as a control's are,
    // since the sprites stand in for the controls of the same names).
    const PictureRect& geometry() const { return box_; }
    bool isVisible() const { return visible_; }

    // Moves the sprite to BOX. Returns what must be drawn again: the one rectangle that holds the old
    // and the new box while it is shown, nothing when the box stays or the sprite is hidden.
    PictureRect Place(const PictureRect& box);
    // Shows or hides it; returns the box to draw again when that changed something.
    PictureRect SetVisible(bool visible);

    // The picture as drawn at the current size (empty while the box is empty); see-through pixels
    // are 0.
    const PixelBuffer& Picture() const { return shown_; }

    // Draws the part of the sprite inside CLIP into TARGET, whose (0, 0) is the playfield's: its
    // opaque pixels replace the target's, its see-through ones leave them.
    void Copy(PixelBuffer& target, const PictureRect& clip) const;

  private:
    PixelBuffer picture_;  // see-through pixels 0, the others opaque
    PixelBuffer shown_;    // the picture scaled to the current box; scaled once per size, not per frame
    PictureRect box_;
    bool visible_ = true;
    bool opaque_ = true;  // no see-through pixel: rows are copied whole
};

// Draws the part of PICTURE (placed with its top-left corner at LEFT, TOP) inside CLIP into TARGET:
// its pixels with alpha replace the target's, those that are 0 leave them.
void CopyOver(PixelBuffer& target, const PixelBuffer& picture, int left, int top, const PictureRect& clip,
              bool opaque);

}  // namespace tessaroll
