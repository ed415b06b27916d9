#include "playfield/PaintLevel.h"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <vector>

#include "playfield/GamePictures.h"

namespace tessaroll {

void PaintLevel(const BrickGrid& grid, PlayfieldImage& image, PixelBuffer* stamp,
                const BrickPictureSource& source) {
    PixelBuffer localStamp;
    PixelBuffer& holder = stamp != nullptr ? *stamp : localStamp;

    image.SetPenColor(ColorFromBgr(PlayfieldBackground));
    image.SetBrushColor(ColorFromBgr(PlayfieldBackground));
    image.FillRect(0, 0, PlayfieldWidth, PlayfieldHeight);

    // Each visible cell's picture is loaded afresh, in grid order; a type without one stops the
    // painting at that cell, after the cells before it have been drawn.
    struct Stamp {
        const TBrick* cell;
        PixelBuffer picture;
        PictureRect area;  // what the brick paints of the picture
    };
    std::vector<Stamp> stamps;
    stamps.reserve(static_cast<std::size_t>(BrickRows) * BrickColumns);
    std::exception_ptr failure;
    for (const auto& row : grid) {
        for (const TBrick& cell : row) {
            if (!cell.visible) {
                continue;
            }
            try {
                holder = source ? source(cell.typ) : BrickPicture(cell.typ);
            } catch (...) {
                failure = std::current_exception();
                break;
            }
            stamps.push_back(Stamp{&cell, TopLeftPart(holder, 50, 20),
                                   image.PaintedArea(cell.left, cell.top, cell.right, cell.bottom)});
        }
        if (failure) {
            break;
        }
    }
    // A brick that a later one covers completely would be painted over anyway. Leaving it out gives
    // the same picture and keeps a level of bricks far larger than the playfield quick to paint.
    for (std::size_t i = 0; i < stamps.size(); ++i) {
        const PictureRect& area = stamps[i].area;
        if (area.IsEmpty()) {
            continue;
        }
        const bool covered = std::any_of(stamps.begin() + static_cast<std::ptrdiff_t>(i) + 1, stamps.end(),
                                         [&area](const Stamp& later) { return later.area.Contains(area); });
        if (!covered) {
            const TBrick& cell = *stamps[i].cell;
            image.StretchDraw(stamps[i].picture, cell.left, cell.top, cell.right, cell.bottom);
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace tessaroll
