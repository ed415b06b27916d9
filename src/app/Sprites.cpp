/*
 * Turns a picture into a scaled image and draws it by painter or by direct 32-bit pixel copy. The
 * see-through colour is settled once at construction; Place rescales only when the box size
 * changes, and Paint and Copy both read that result. Place and SetVisible draw nothing themselves:
 * they return the area the caller has to redraw.
 */
#include "Sprites.h"

#include <QPainter>

#include <algorithm>

namespace tessaroll {

QImage WithSeeThroughCorner(const QImage& picture) {
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    if (result.isNull()) {
        return result;
    }
    // Read before the loop clears any pixel, and in unpremultiplied form, so the comparison covers
    // the exact colour and alpha.
    const QRgb key = result.pixel(0, result.height() - 1);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if (line[x] == key) {
                line[x] = 0;
            }
        }
    }
    return result.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

namespace {

// An opaque picture, or a premultiplied one whose pixels are each either opaque or fully see-through:
// drawn over another picture, each of its pixels either replaces the pixel below or leaves it.
bool IsOpaqueOrSeeThrough(const QImage& picture) {
    if (picture.isNull() || picture.format() == QImage::Format_RGB32) {
        return true;
    }
    if (picture.format() != QImage::Format_ARGB32_Premultiplied) {
        return false;
    }
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(line[x]) != 0 && qAlpha(line[x]) != 255) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

Sprite::Sprite(const QImage& picture, bool transparent)
    : picture_(transparent ? WithSeeThroughCorner(picture) : picture.convertToFormat(QImage::Format_RGB32)) {}

QRect Sprite::Place(const QRect& box) {
    if (box == box_) {
        return {};
    }
    const QRect old = box_;
    box_ = box;
    if (box.size() != old.size()) {
        // Scaled from the stored picture, not the last result, so repeated resizes lose nothing
        // more. The fast transformation blends no neighbouring pixels, so it adds no
        // half-transparent edges.
        shown_ = box.isEmpty() || picture_.isNull()
                     ? QImage()
                     : picture_.scaled(box.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
        copyable_ = IsOpaqueOrSeeThrough(shown_);
    }
    // A 10 by 10 box moved from x 0 to x 4 gives one 14 by 10 area. A hidden sprite still takes
    // the new box.
    return visible_ ? old.united(box) : QRect();
}

QRect Sprite::SetVisible(bool visible) {
    if (visible == visible_) {
        return {};
    }
    visible_ = visible;
    return box_;
}

void Sprite::Copy(QImage& target, const QRect& clip) const {
    if (!visible_ || shown_.isNull()) {
        return;
    }
    const QRect part = clip & box_ & target.rect();
    if (part.isEmpty()) {
        return;
    }
    const bool opaque = !shown_.hasAlphaChannel();
    for (int y = part.top(); y <= part.bottom(); ++y) {
        // With the box at x 20 and the part starting at x 25, reading starts at column 5 of the
        // scaled picture.
        const auto* from =
            reinterpret_cast<const QRgb*>(shown_.constScanLine(y - box_.top())) + (part.left() - box_.left());
        auto* to = reinterpret_cast<QRgb*>(target.scanLine(y)) + part.left();
        if (opaque) {
            std::copy(from, from + part.width(), to);
            continue;
        }
        for (int x = 0; x < part.width(); ++x) {
            // Nothing is blended here, so a partly transparent pixel would overwrite the target
            // whole.
            if (qAlpha(from[x]) != 0) {
                to[x] = from[x];
            }
        }
    }
}

void Sprite::Paint(QPainter& painter) const {
    if (visible_ && !shown_.isNull()) {
        painter.drawImage(box_.topLeft(), shown_);
    }
}

}  // namespace tessaroll
