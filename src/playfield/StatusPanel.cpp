/*
 * Draws the still parts of the status panel, unscaled pictures and a one-pixel frame, into a
 * target picture. Both types settle their alpha bits once in the constructor; drawing then only
 * cuts to the clip and copies or fills, so a partial redraw leaves the rest of the target alone.
 */
#include "playfield/StatusPanel.h"

#include <algorithm>
#include <span>

#include "playfield/Sprite.h"

namespace tessaroll {

PictureControl::PictureControl(const PixelBuffer& picture, bool transparent, const PictureRect& box)
    : shown_(transparent ? WithSeeThroughCorner(picture) : picture), box_(box), opaque_(!transparent) {
    if (!transparent) {
        for (int y = 0; y < shown_.Height(); ++y) {
            for (std::uint32_t& pixel : shown_.Row(y)) {
                pixel |= 0xFF000000U;
            }
        }
    }
}

void PictureControl::Copy(PixelBuffer& target, const PictureRect& clip) const {
    // Cutting the clip to the box trims a picture larger than its control; CopyOver cuts to the
    // target.
    CopyOver(target, shown_, box_.left, box_.top, clip.Intersected(box_), opaque_);
}

BevelFrame::BevelFrame(const PictureRect& box, std::uint32_t shadow, std::uint32_t light)
    : box_(box), shadow_(shadow | 0xFF000000U), light_(light | 0xFF000000U) {}

std::array<PictureRect, 4> BevelFrame::Lines() const {
    // The shadow stops a pixel short of the far corners, which the light lines take.
    const int right = box_.Right() - 1;
    const int bottom = box_.Bottom() - 1;
    // A 10 by 5 box at 0, 0 gets shadow on columns 0 to 8 and rows 0 to 3, then light along row 4
    // and column 9.
    return {PictureRect{box_.left, box_.top, box_.width - 1, 1},
            PictureRect{box_.left, box_.top, 1, box_.height - 1},
            PictureRect{box_.left, bottom, box_.width, 1}, PictureRect{right, box_.top, 1, box_.height}};
}

void BevelFrame::Draw(PixelBuffer& target, const PictureRect& clip) const {
    const std::array<PictureRect, 4> lines = Lines();
    const PictureRect inside = clip.Intersected(PictureRect{0, 0, target.Width(), target.Height()});
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const PictureRect part = lines[i].Intersected(inside);
        // Relies on the order in which Lines returns them.
        const std::uint32_t colour = i < 2 ? shadow_ : light_;
        for (int y = part.top; y < part.Bottom(); ++y) {
            const std::span<std::uint32_t> row = target.Row(y);
            std::fill(row.begin() + part.left, row.begin() + part.Right(), colour);
        }
    }
}

}  // namespace tessaroll
