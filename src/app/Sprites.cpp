#include "Sprites.h"

#include <QPainter>

namespace tessaroll {

QImage WithSeeThroughCorner(const QImage& picture) {
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    if (result.isNull()) {
        return result;
    }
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

Sprite::Sprite(const QImage& picture, bool transparent)
    : picture_(transparent ? WithSeeThroughCorner(picture) : picture.convertToFormat(QImage::Format_RGB32)) {}

QRect Sprite::Place(const QRect& box) {
    if (box == box_) {
        return {};
    }
    const QRect old = box_;
    box_ = box;
    if (box.size() != old.size()) {
        shown_ = box.isEmpty() || picture_.isNull()
                     ? QImage()
                     : picture_.scaled(box.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    return visible_ ? old.united(box) : QRect();
}

QRect Sprite::SetVisible(bool visible) {
    if (visible == visible_) {
        return {};
    }
    visible_ = visible;
    return box_;
}

void Sprite::Paint(QPainter& painter) const {
    if (visible_ && !shown_.isNull()) {
        painter.drawImage(box_.topLeft(), shown_);
    }
}

}  // namespace tessaroll
