#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>

class QPainter;

namespace tessaroll {

// The picture with every pixel of its bottom-left pixel's colour made fully transparent.
QImage WithSeeThroughCorner(const QImage& picture);

// A sprite of the playfield (the ball, a paddle): one picture scaled to its box, which the playfield
// draws over its own picture. A transparent sprite lets the playfield show wherever its picture has
// the colour of its bottom-left pixel. Needs Qt Gui only; the playfield owns the drawing, the window
// moves the sprites.
class Sprite {
  public:
    Sprite(const QImage& picture, bool transparent);

    // The box in playfield pixels, and whether the sprite is drawn at all (named as a control's are,
    // since the sprites stand in for the controls of the same names).
    const QRect& geometry() const { return box_; }
    bool isVisible() const { return visible_; }

    // Moves the sprite to BOX. Returns what must be drawn again: the one rectangle that holds the old
    // and the new box while it is shown, nothing when the box stays or the sprite is hidden.
    QRect Place(const QRect& box);
    // Shows or hides it; returns the box to draw again when that changed something.
    QRect SetVisible(bool visible);

    // The picture as drawn at the current size (null while the box is empty).
    const QImage& Picture() const { return shown_; }

    // Draws the sprite with PAINTER, whose clip the caller has set to what needs drawing.
    void Paint(QPainter& painter) const;
    // Whether Copy draws exactly what Paint draws: true unless the picture has pixels that are
    // neither opaque nor see-through.
    bool Copyable() const { return copyable_; }
    // Draws the part of the sprite inside CLIP into TARGET (32-bit, opaque where the sprite lies)
    // pixel by pixel, without a painter: its opaque pixels replace the target's, its see-through ones
    // leave them.
    void Copy(QImage& target, const QRect& clip) const;

  private:
    QImage picture_;  // with the see-through colour made transparent
    QImage shown_;    // the picture scaled to the current box; scaled once per size, not per frame
    QRect box_;
    bool visible_ = true;
    bool copyable_ = true;
};

}  // namespace tessaroll
