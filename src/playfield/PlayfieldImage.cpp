/*
 * Draws filled and scaled rectangles straight into the pixels of an RGB32 picture. Edges may lie
 * far outside it or come in reverse order, so both drawing methods cut them to the picture with
 * ClippedSpan first; the raw scan line pointers they write through have no bounds check of their
 * own. Outline and scaling are still measured from the uncut edges, so a rectangle that is partly
 * outside looks cut off, not squeezed. Both methods report the changed part through PaintedArea,
 * and only FillRect uses the pen and the brush.
 */
#include "PlayfieldImage.h"

#include <algorithm>
#include <array>

#include "Game.h"

namespace tessaroll {

namespace {

constexpr QRgb White = 0xFFFFFFFF;

// The part [low, high) of the span from A to B (taken in order, right end exclusive) that lies
// inside [0, limit).
struct Span {
    std::int64_t low;
    std::int64_t high;
    // Low can exceed high, not just equal it: the span 800 to 900 with limit 765 becomes [800,
    // 765).
    bool empty() const { return low >= high; }
};
Span ClippedSpan(std::int32_t a, std::int32_t b, std::int64_t limit) {
    const std::int64_t from = std::min<std::int64_t>(a, b);
    const std::int64_t to = std::max<std::int64_t>(a, b);
    return Span{std::max<std::int64_t>(from, 0), std::min<std::int64_t>(to, limit)};
}

}  // namespace

// Red sits in the lowest byte, the reverse of QRgb, so the bytes are taken apart one by one:
// 0x00C8F1FD gives 0xFD, 0xF1, 0xC8. The top byte is ignored.
QColor ColorFromBgr(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

PlayfieldImage::PlayfieldImage()
    : picture_(PlayfieldWidth, PlayfieldHeight, QImage::Format_RGB32), pen_(White), brush_(White) {
    // A new QImage of a given size has uninitialised pixels.
    picture_.fill(White);
}

QRect PlayfieldImage::FillRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    const Span xs = ClippedSpan(left, right, picture_.width());
    const Span ys = ClippedSpan(top, bottom, picture_.height());
    if (xs.empty() || ys.empty()) {
        return {};
    }
    // The outline runs along the rectangle's own first and last rows and columns, wherever they lie
    // inside the picture.
    const std::int64_t firstColumn = std::min<std::int64_t>(left, right);
    // Right is exclusive, so edges 10 and 12 give columns 10 and 11, both outline with no brush
    // between.
    const std::int64_t lastColumn = std::max<std::int64_t>(left, right) - 1;
    const std::int64_t firstRow = std::min<std::int64_t>(top, bottom);
    const std::int64_t lastRow = std::max<std::int64_t>(top, bottom) - 1;
    for (std::int64_t y = ys.low; y < ys.high; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture_.scanLine(static_cast<int>(y)));
        const bool edgeRow = y == firstRow || y == lastRow;
        std::fill(line + xs.low, line + xs.high, edgeRow ? pen_ : brush_);
        if (!edgeRow) {
            // Fails only when the left edge was clipped: with left = -5, xs.low is 0 and the write
            // would land before the line.
            if (firstColumn >= xs.low) {
                line[firstColumn] = pen_;
            }
            // Likewise on the right: edge 800 gives lastColumn 799, past the 765 columns, and no
            // outline is drawn there.
            if (lastColumn < xs.high) {
                line[lastColumn] = pen_;
            }
        }
    }
    return PaintedArea(left, top, right, bottom);
}

QRect PlayfieldImage::PaintedArea(std::int32_t left, std::int32_t top, std::int32_t right,
                                  std::int32_t bottom) const {
    const Span xs = ClippedSpan(left, right, picture_.width());
    const Span ys = ClippedSpan(top, bottom, picture_.height());
    if (xs.empty() || ys.empty()) {
        return {};
    }
    // This QRect constructor takes both corners as inclusive, hence the - 1: edges 10 and 60 give
    // columns 10 to 59.
    return QRect(QPoint(static_cast<int>(xs.low), static_cast<int>(ys.low)),
                 QPoint(static_cast<int>(xs.high - 1), static_cast<int>(ys.high - 1)));
}

QRect PlayfieldImage::StretchDraw(const QImage& source, std::int32_t left, std::int32_t top,
                                  std::int32_t right, std::int32_t bottom) {
    // The sign is kept because it selects mirroring; 64 bits are needed because two 32-bit edges
    // can differ by more than 32 bits hold.
    const std::int64_t width = std::int64_t{right} - left;
    const std::int64_t height = std::int64_t{bottom} - top;
    const Span xs = ClippedSpan(left, right, picture_.width());
    const Span ys = ClippedSpan(top, bottom, picture_.height());
    if (width == 0 || height == 0 || xs.empty() || ys.empty() || source.isNull()) {
        return {};
    }
    const QImage pixels = source.convertToFormat(QImage::Format_RGB32);
    const std::int64_t sourceWidth = pixels.width();
    const std::int64_t sourceHeight = pixels.height();
    const std::int64_t spanWidth = width < 0 ? -width : width;
    const std::int64_t spanHeight = height < 0 ? -height : height;
    const std::int64_t firstColumn = std::min<std::int64_t>(left, right);
    const std::int64_t firstRow = std::min<std::int64_t>(top, bottom);

    // The source pixel nearest to the centre of each target pixel, counted from the rectangle's own
    // first column and row, and counted from the far side of the source when mirrored.
    std::array<int, PlayfieldWidth> sourceColumn{};
    for (std::int64_t x = xs.low; x < xs.high; ++x) {
        const std::int64_t offset = x - firstColumn;
        // With 50 source columns on 100 target columns, offset 0 gives 50 / 200 = 0 and offset 99
        // gives 9950 / 200 = 49. As 2 * offset + 1 stays below 2 * spanWidth, the result stays
        // below sourceWidth.
        std::int64_t column = ((2 * offset + 1) * sourceWidth) / (2 * spanWidth);
        if (width < 0) {
            column = sourceWidth - 1 - column;
        }
        sourceColumn[static_cast<std::size_t>(x)] = static_cast<int>(column);
    }
    // No source row is -1, so the first visible line is computed and never copied from the line
    // above the rectangle.
    std::int64_t previousRow = -1;
    for (std::int64_t y = ys.low; y < ys.high; ++y) {
        const std::int64_t offset = y - firstRow;
        std::int64_t row = ((2 * offset + 1) * sourceHeight) / (2 * spanHeight);
        if (height < 0) {
            row = sourceHeight - 1 - row;
        }
        auto* to = reinterpret_cast<QRgb*>(picture_.scanLine(static_cast<int>(y)));
        if (row == previousRow) {
            // A brick taller than its picture repeats source rows: copy the line just made.
            const auto* above =
                reinterpret_cast<const QRgb*>(picture_.constScanLine(static_cast<int>(y - 1)));
            std::copy(above + xs.low, above + xs.high, to + xs.low);
            continue;
        }
        previousRow = row;
        const auto* from = reinterpret_cast<const QRgb*>(pixels.constScanLine(static_cast<int>(row)));
        for (std::int64_t x = xs.low; x < xs.high; ++x) {
            to[x] = from[sourceColumn[static_cast<std::size_t>(x)]];
        }
    }
    return PaintedArea(left, top, right, bottom);
}

}  // namespace tessaroll
