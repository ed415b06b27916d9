/*
 * Turns boxes and pictures into pixels laid over a larger picture. A picture first has its alpha
 * settled, 0 for see-through pixels and full for the others, and is then scaled by nearest pixel,
 * which mixes no colours and so keeps a 0 exactly 0. A sprite holds on to the scaled copy and
 * rebuilds it only when its size changes. Moving or hiding a sprite draws nothing but returns the
 * rectangle to draw again, which the caller can use as the clip for Copy.
 */
#include "playfield/Sprite.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "core/Game.h"

namespace tessaroll {

// A negative size becomes 0, an empty box. A Left of 2000000 becomes 1048576, so left plus width
// is at most 2097152, well inside an int.
PictureRect ShownBox(const Box& box) {
    const auto clamp = [](std::int32_t v) {
        return std::clamp(v, -ShownCoordinateLimit, ShownCoordinateLimit);
    };
    return PictureRect{clamp(box.Left), clamp(box.Top), std::clamp(box.Width, 0, ShownCoordinateLimit),
                       std::clamp(box.Height, 0, ShownCoordinateLimit)};
}

namespace {

constexpr std::uint32_t OpaqueAlpha = 0xFF000000U;

bool HasSeeThroughPixel(const PixelBuffer& picture) {
    const std::span<const std::uint32_t> pixels = picture.Pixels();
    return std::any_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p == 0; });
}

// For each of COUNT target pixels, the source pixel of SOURCECOUNT it takes: 16.16 fixed-point steps
// of SOURCECOUNT / COUNT, starting half a step (rounded up, less one) into the first.
std::vector<int> SampleSteps(int sourceCount, int count) {
    std::vector<int> steps(static_cast<std::size_t>(count));
    // Both counts must be above zero; ScaledPicture turns away other sizes before it calls this.
    const double scale = static_cast<double>(count) / sourceCount;
    const auto step = static_cast<std::uint32_t>(static_cast<std::int64_t>(65536 / scale));
    // Taking 4 pixels down to 2 gives step 131072 and start 65535, which picks source pixels 0 and
    // 2. Without the less one the start would be 65536 and pick pixel 1.
    const auto start = static_cast<std::uint32_t>(static_cast<std::int64_t>(std::ceil(0.5 * step)) - 1);
    std::uint32_t at = start;
    for (int i = 0; i < count; ++i) {
        steps[static_cast<std::size_t>(i)] = std::min(static_cast<int>(at >> 16), sourceCount - 1);
        at += step;
    }
    return steps;
}

}  // namespace

PixelBuffer WithSeeThroughCorner(const PixelBuffer& picture) {
    PixelBuffer result = picture;
    if (result.Width() == 0 || result.Height() == 0) {
        return result;
    }
    // Must follow the empty check, since an empty picture has no bottom row to read.
    const std::uint32_t key = picture.Pixel(0, picture.Height() - 1);
    for (int y = 0; y < result.Height(); ++y) {
        for (std::uint32_t& pixel : result.Row(y)) {
            // Opaque black becomes 0xFF000000, which keeps it apart from the see-through 0.
            pixel = pixel == key ? 0 : pixel | OpaqueAlpha;
        }
    }
    return result;
}

PixelBuffer ScaledPicture(const PixelBuffer& picture, int width, int height) {
    if (width <= 0 || height <= 0 || picture.Width() == 0 || picture.Height() == 0) {
        return {};
    }
    const std::vector<int> columns = SampleSteps(picture.Width(), width);
    const std::vector<int> rows = SampleSteps(picture.Height(), height);
    PixelBuffer scaled(width, height);
    for (int y = 0; y < height; ++y) {
        const std::span<const std::uint32_t> from = picture.Row(rows[static_cast<std::size_t>(y)]);
        const std::span<std::uint32_t> to = scaled.Row(y);
        for (int x = 0; x < width; ++x) {
            to[static_cast<std::size_t>(x)] =
                from[static_cast<std::size_t>(columns[static_cast<std::size_t>(x)])];
        }
    }
    return scaled;
}

void CopyOver(PixelBuffer& target, const PixelBuffer& picture, int left, int top, const PictureRect& clip,
              bool opaque) {
    // Cutting to all three rectangles keeps the source and target indexes in range: a picture
    // placed at left -3 is read from its column 3 at the earliest.
    const PictureRect part = clip.Intersected(PictureRect{left, top, picture.Width(), picture.Height()})
                                 .Intersected(PictureRect{0, 0, target.Width(), target.Height()});
    if (part.IsEmpty()) {
        return;
    }
    for (int y = part.top; y < part.Bottom(); ++y) {
        const std::span<const std::uint32_t> from = picture.Row(y - top).subspan(
            static_cast<std::size_t>(part.left - left), static_cast<std::size_t>(part.width));
        const std::span<std::uint32_t> to =
            target.Row(y).subspan(static_cast<std::size_t>(part.left), static_cast<std::size_t>(part.width));
        if (opaque) {
            std::copy(from.begin(), from.end(), to.begin());
            continue;
        }
        for (std::size_t x = 0; x < from.size(); ++x) {
            if (from[x] != 0) {
                to[x] = from[x];
            }
        }
    }
}

Sprite::Sprite(const PixelBuffer& picture, bool transparent)
    : picture_(transparent ? WithSeeThroughCorner(picture) : picture) {
    if (!transparent) {
        for (int y = 0; y < picture_.Height(); ++y) {
            for (std::uint32_t& pixel : picture_.Row(y)) {
                pixel |= OpaqueAlpha;
            }
        }
    }
}

// Rescales even while hidden, so that SetVisible only has to return the box.
PictureRect Sprite::Place(const PictureRect& box) {
    if (box == box_) {
        return {};
    }
    const PictureRect old = box_;
    box_ = box;
    if (box.width != old.width || box.height != old.height) {
        shown_ = ScaledPicture(picture_, box.width, box.height);
        // Judged on the scaled copy, because shrinking can drop the see-through pixels and so
        // allow whole-row copies.
        opaque_ = !HasSeeThroughPixel(shown_);
    }
    return visible_ ? old.United(box) : PictureRect{};
}

PictureRect Sprite::SetVisible(bool visible) {
    if (visible == visible_) {
        return {};
    }
    visible_ = visible;
    // The box is due both ways: to paint the sprite, or to restore what it covered.
    return box_;
}

void Sprite::Copy(PixelBuffer& target, const PictureRect& clip) const {
    if (visible_ && shown_.Width() != 0) {
        CopyOver(target, shown_, box_.left, box_.top, clip, opaque_);
    }
}

}  // namespace tessaroll
