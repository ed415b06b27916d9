/*
 * Rebuilds chosen rectangles of the window's frame in layers: field, sprites, panel picture,
 * bevel. The frame starts white and has the field's size, so a rectangle clipped to one fits the
 * other.
 */
#include "playfield/PlayfieldFrame.h"

#include <algorithm>

namespace tessaroll {

PlayfieldFrame::PlayfieldFrame(const PlayfieldImage& field)
    : field_(field), frame_(field.Picture().Width(), field.Picture().Height(), White) {}

void PlayfieldFrame::Compose(std::span<const PictureRect> areas) {
    const PixelBuffer& picture = field_.Picture();
    const PictureRect whole{0, 0, frame_.Width(), frame_.Height()};
    for (const PictureRect& area : areas) {
        const PictureRect part = area.Intersected(whole);
        if (part.IsEmpty()) {
            continue;
        }
        for (int y = part.top; y < part.Bottom(); ++y) {
            const auto from = picture.Row(y).subspan(static_cast<std::size_t>(part.left),
                                                     static_cast<std::size_t>(part.width));
            // Overwrites whatever was composed here before. A moved sprite disappears from its old
            // place only if the areas include that place too.
            std::copy(from.begin(), from.end(), frame_.Row(y).begin() + part.left);
        }
        for (const Sprite* sprite : sprites_) {
            // Drawn in list order, so later sprites cover earlier ones.
            sprite->Copy(frame_, part);
        }
        if (panelPicture_ != nullptr) {
            panelPicture_->Copy(frame_, part);
        }
        if (bevel_ != nullptr) {
            bevel_->Draw(frame_, part);
        }
    }
}

}  // namespace tessaroll
