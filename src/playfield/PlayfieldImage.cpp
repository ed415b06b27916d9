/*
 * Draws outlined rectangles and scaled pictures into the playfield bitmap. FillRect and
 * StretchDraw both reduce their edges with ClippedSpan and loop only over the pixels inside the
 * bitmap, while outline and scaling are still worked out from the unclipped rectangle, so a brick
 * that is partly outside looks cut off and not squeezed. PaintedArea does the same clipping
 * without drawing and supplies the rectangle both return.
 */
#include "playfield/PlayfieldImage.h"

#include <algorithm>
#include <array>
#include <span>
#include <utility>

#include "core/Game.h"

namespace tessaroll {

namespace {

// The part [low, high) of the span from A to B (taken in order, right end exclusive) that lies
// inside [0, limit).
struct Span {
    std::int64_t low;
    std::int64_t high;
    bool empty() const { return low >= high; }
};
// Edges 780 and 740 with limit 765 give [740, 765). A span wholly outside comes out with low at or
// above high, as -50 to -10 gives [0, -10), which empty() reports.
Span ClippedSpan(std::int32_t a, std::int32_t b, std::int64_t limit) {
    const std::int64_t from = std::min<std::int64_t>(a, b);
    const std::int64_t to = std::max<std::int64_t>(a, b);
    return Span{std::max<std::int64_t>(from, 0), std::min<std::int64_t>(to, limit)};
}

std::size_t Index(std::int64_t value) {
    return static_cast<std::size_t>(value);
}

}  // namespace

PlayfieldImage::PlayfieldImage() : picture_(PlayfieldWidth, PlayfieldHeight, White) {}

PictureRect PlayfieldImage::FillRect(std::int32_t left, std::int32_t top, std::int32_t right,
                                     std::int32_t bottom) {
    const Span xs = ClippedSpan(left, right, picture_.Width());
    const Span ys = ClippedSpan(top, bottom, picture_.Height());
    if (xs.empty() || ys.empty()) {
        return {};
    }
    // The outline runs along the rectangle's own first and last rows and columns, wherever they lie
    // inside the picture.
    const std::int64_t firstColumn = std::min<std::int64_t>(left, right);
    const std::int64_t lastColumn = std::max<std::int64_t>(left, right) - 1;
    const std::int64_t firstRow = std::min<std::int64_t>(top, bottom);
    const std::int64_t lastRow = std::max<std::int64_t>(top, bottom) - 1;
    for (std::int64_t y = ys.low; y < ys.high; ++y) {
        const std::span<std::uint32_t> line = picture_.Row(static_cast<int>(y));
        const bool edgeRow = y == firstRow || y == lastRow;
        // The first and last rows are all pen; other rows are filled with the brush and then get
        // their two end pixels. With edges 10 and 13, columns 10 and 12 are pen and 11 is brush.
        std::fill(line.begin() + xs.low, line.begin() + xs.high, edgeRow ? pen_ : brush_);
        if (!edgeRow) {
            // An outline column cut off by the picture's edge is left out, not moved inwards: with
            // left = -5 nothing is drawn at column 0. The test also keeps the index inside the
            // row.
            if (firstColumn >= xs.low) {
                line[Index(firstColumn)] = pen_;
            }
            if (lastColumn < xs.high) {
                line[Index(lastColumn)] = pen_;
            }
        }
    }
    return PaintedArea(left, top, right, bottom);
}

// Depends on the edges alone, so PaintLevel can ask for a brick's area before drawing and drop
// bricks that later ones cover.
PictureRect PlayfieldImage::PaintedArea(std::int32_t left, std::int32_t top, std::int32_t right,
                                        std::int32_t bottom) const {
    const Span xs = ClippedSpan(left, right, picture_.Width());
    const Span ys = ClippedSpan(top, bottom, picture_.Height());
    if (xs.empty() || ys.empty()) {
        return {};
    }
    return PictureRect{static_cast<int>(xs.low), static_cast<int>(ys.low), static_cast<int>(xs.high - xs.low),
                       static_cast<int>(ys.high - ys.low)};
}

PictureRect PlayfieldImage::StretchDraw(const PixelBuffer& source, std::int32_t left, std::int32_t top,
                                        std::int32_t right, std::int32_t bottom) {
    // The difference of two 32-bit edges may not fit in 32 bits, so it is taken in 64.
    const std::int64_t width = std::int64_t{right} - left;
    const std::int64_t height = std::int64_t{bottom} - top;
    const Span xs = ClippedSpan(left, right, picture_.Width());
    const Span ys = ClippedSpan(top, bottom, picture_.Height());
    // Past this point neither span is zero, so the divisions below are valid, and the source has
    // at least one pixel to sample.
    if (width == 0 || height == 0 || xs.empty() || ys.empty() || source.Width() == 0 ||
        source.Height() == 0) {
        return {};
    }
    const std::int64_t sourceWidth = source.Width();
    const std::int64_t sourceHeight = source.Height();
    const std::int64_t spanWidth = width < 0 ? -width : width;
    const std::int64_t spanHeight = height < 0 ? -height : height;
    const std::int64_t firstColumn = std::min<std::int64_t>(left, right);
    const std::int64_t firstRow = std::min<std::int64_t>(top, bottom);

    // The source pixel nearest to the centre of each target pixel, counted from the rectangle's own
    // first column and row, and counted from the far side of the source when mirrored.
    std::array<std::size_t, PlayfieldWidth> sourceColumn{};
    for (std::int64_t x = xs.low; x < xs.high; ++x) {
        const std::int64_t offset = x - firstColumn;
        // This is (offset + 1/2) * sourceWidth / spanWidth, doubled to stay in whole numbers. For
        // 50 source pixels over 100, offset 3 gives 7 * 50 / 200 = 1 and offset 99 gives 49. The
        // result stays below sourceWidth because 2 * offset + 1 is less than 2 * spanWidth.
        std::int64_t column = ((2 * offset + 1) * sourceWidth) / (2 * spanWidth);
        if (width < 0) {
            column = sourceWidth - 1 - column;
        }
        sourceColumn[Index(x)] = Index(column);
    }
    // No source row is -1, so the first line is always sampled and never copied from a line above
    // the rectangle.
    std::int64_t previousRow = -1;
    for (std::int64_t y = ys.low; y < ys.high; ++y) {
        const std::int64_t offset = y - firstRow;
        std::int64_t row = ((2 * offset + 1) * sourceHeight) / (2 * spanHeight);
        if (height < 0) {
            row = sourceHeight - 1 - row;
        }
        const std::span<std::uint32_t> to = picture_.Row(static_cast<int>(y));
        if (row == previousRow) {
            // A brick taller than its picture repeats source rows: copy the line just made.
            const std::span<const std::uint32_t> above = std::as_const(picture_).Row(static_cast<int>(y - 1));
            // Only the clipped columns are copied; the pixels beside them belong to other drawing.
            std::copy(above.begin() + xs.low, above.begin() + xs.high, to.begin() + xs.low);
            continue;
        }
        previousRow = row;
        const std::span<const std::uint32_t> from = source.Row(static_cast<int>(row));
        for (std::int64_t x = xs.low; x < xs.high; ++x) {
            // Forcing alpha to 0xFF keeps the picture opaque whatever the source holds.
            to[Index(x)] = from[sourceColumn[Index(x)]] | 0xFF000000U;
        }
    }
    return PaintedArea(left, top, right, bottom);
}

}  // namespace tessaroll
