#pragma once

#include <span>
#include <vector>

#include "pictures/PixelBuffer.h"
#include "playfield/PictureRect.h"
#include "playfield/PlayfieldImage.h"
#include "playfield/Sprite.h"
#include "playfield/StatusPanel.h"

namespace tessaroll {

// The frame the window shows: the playfield picture, the sprites over it (bottom to top), and over
// those the status panel's picture and its bevel. Only the rectangles asked for are composed again;
// the rest keeps what was composed before. The panel's two lines of text are not part of it: the
// window writes them over the frame with its own font, under the bevel.
class PlayfieldFrame {
  public:
    // FIELD, the sprites and the panel's parts belong to the caller and must outlive the frame's use.
    explicit PlayfieldFrame(const PlayfieldImage& field);

    void SetSprites(std::vector<const Sprite*> sprites) { sprites_ = std::move(sprites); }
    void SetPanel(const PictureControl* picture, const BevelFrame* bevel) {
        panelPicture_ = picture;
        bevel_ = bevel;
    }

    // Composes the AREAS (clipped to the frame) again from the field, the sprites and the panel.
    void Compose(std::span<const PictureRect> areas);

    // The composed pixels, 765 × 560, every one opaque; the buffer stays in place for the frame's
    // life, so a shell may show it without copying.
    const PixelBuffer& Pixels() const { return frame_; }
    PixelBuffer& Pixels() { return frame_; }

  private:
    const PlayfieldImage& field_;
    PixelBuffer frame_;
    std::vector<const Sprite*> sprites_;
    const PictureControl* panelPicture_ = nullptr;
    const BevelFrame* bevel_ = nullptr;
};

}  // namespace tessaroll
