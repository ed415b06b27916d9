#include "app/PlayfieldPicture.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QScopeGuard>
#include <QShowEvent>
#include <QWindow>

#include <algorithm>
#include <optional>

#include "playfield/PaintLevel.h"

namespace tessaroll {

QRect ToQRect(const PictureRect& rect) {
    return rect.IsEmpty() ? QRect() : QRect(rect.left, rect.top, rect.width, rect.height);
}

PictureRect ToPictureRect(const QRect& rect) {
    return rect.isEmpty() ? PictureRect{} : PictureRect{rect.left(), rect.top(), rect.width(), rect.height()};
}

QImage WrapPixels(const PixelBuffer& picture) {
    // 0xAARRGGBB is Qt's 32-bit pixel; the room's pictures shown here are opaque.
    return QImage(reinterpret_cast<const uchar*>(picture.Pixels().data()), picture.Width(), picture.Height(),
                  static_cast<qsizetype>(picture.Width()) * 4, QImage::Format_RGB32);
}

PlayfieldPicture::PlayfieldPicture(QWidget* parent)
    : QWidget(parent),
      picture_(WrapPixels(image_.Picture())),
      frame_(image_),
      shown_(WrapPixels(frame_.Pixels())) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The window covers the whole widget; the widget itself paints nothing.
    window_ =
        new PlayfieldWindow([this](QPaintDevice& device, const QRegion& area) { Compose(device, area); });
    container_ = QWidget::createWindowContainer(window_, this);
    container_->setAttribute(Qt::WA_TransparentForMouseEvents);
    container_->setGeometry(0, 0, PlayfieldWidth, PlayfieldHeight);
}

void PlayfieldPicture::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The main window's own window exists once it is shown.
    QWindow* shownIn = window()->windowHandle();
    if (shownIn != nullptr && shownIn != mainWindow_) {
        if (mainWindow_ != nullptr) {
            mainWindow_->removeEventFilter(this);
        }
        mainWindow_ = shownIn;
        mainExposed_ = shownIn->isExposed();
        shownIn->installEventFilter(this);
    }
}

bool PlayfieldPicture::eventFilter(QObject* watched, QEvent* event) {
    // Under Wayland the playfield's window is a sub-surface of the main window. Qt's Wayland plugin
    // tells a sub-surface that it is exposed only if it was shown after its main window was: one that
    // came with the main window, as ours does, is never exposed, never given a buffer, and the field
    // stays empty. So each time the main window comes onto the screen, once the events waiting with
    // it have been handled, a playfield window that is still not exposed is shown anew, once. Under
    // X11 the playfield's window is exposed first and nothing happens.
    if (watched == mainWindow_ && event->type() == QEvent::Expose) {
        const bool exposed = mainWindow_->isExposed();
        if (exposed && !mainExposed_ && !exposeQueued_) {
            exposeQueued_ = true;
            QMetaObject::invokeMethod(this, &PlayfieldPicture::ExposeScreenWindow, Qt::QueuedConnection);
        }
        mainExposed_ = exposed;
    }
    return false;
}

void PlayfieldPicture::ExposeScreenWindow() {
    exposeQueued_ = false;
    if (mainWindow_ != nullptr && mainWindow_->isExposed() && container_->isVisible() &&
        !window_->isExposed()) {
        container_->hide();
        container_->show();
    }
}

void PlayfieldPicture::FillRect(std::int32_t left, std::int32_t top, std::int32_t right,
                                std::int32_t bottom) {
    Invalidate(ToQRect(image_.FillRect(left, top, right, bottom)));
}

void PlayfieldPicture::PaintLevel(const BrickGrid& grid, PixelBuffer& stamp) {
    // Shown as far as it was painted, also when a brick's picture is missing.
    const auto showAll = qScopeGuard([this] { Invalidate(picture_.rect()); });
    tessaroll::PaintLevel(grid, image_, &stamp);
}

void PlayfieldPicture::ShowNow(const QRegion& area) {
    window_->ShowNow(area);
}

void PlayfieldPicture::Invalidate(const QRegion& area) {
    window_->Invalidate(area);
}

QImage PlayfieldPicture::Render() {
    QImage shown(picture_.size(), QImage::Format_RGB32);
    Compose(shown, shown.rect());
    return shown;
}

void PlayfieldPicture::Compose(QPaintDevice& device, const QRegion& area) {
    const QRegion inside = area & picture_.rect();
    std::vector<PictureRect> parts;
    for (const QRect& part : inside) {
        parts.push_back(ToPictureRect(part));
    }
    frame_.Compose(parts);

    // The composed pixels go to the device as they are: copied where it is a picture of 32-bit
    // pixels of the playfield's size (every pixel is opaque, and an opaque pixel reads the same in
    // both formats; X11's backing store is premultiplied), drawn with a painter elsewhere.
    std::optional<QPainter> painter;
    auto* target = device.devType() == QInternal::Image ? static_cast<QImage*>(&device) : nullptr;
    const bool copyable = target != nullptr &&
                          (target->format() == QImage::Format_RGB32 ||
                           target->format() == QImage::Format_ARGB32_Premultiplied) &&
                          target->devicePixelRatio() == 1.0 && target->size() == shown_.size();
    if (copyable) {
        for (const QRect& part : inside) {
            for (int y = part.top(); y <= part.bottom(); ++y) {
                const auto* from = reinterpret_cast<const QRgb*>(shown_.constScanLine(y)) + part.left();
                std::copy(from, from + part.width(),
                          reinterpret_cast<QRgb*>(target->scanLine(y)) + part.left());
            }
        }
    } else {
        painter.emplace(&device);
        for (const QRect& part : inside) {
            painter->drawImage(part.topLeft(), shown_, part);
        }
    }

    // The labels paint themselves over the frame as Qt paints them, where the area touches them; the
    // bevel's lines stay over them.
    QRegion bevelLines;
    if (bevel_ != nullptr) {
        for (const PictureRect& line : bevel_->Lines()) {
            bevelLines += ToQRect(line);
        }
    }
    const QPoint origin = pos();
    for (QLabel* label : labels_) {
        const QRect box = label->geometry().translated(-origin);
        if (!label->isVisible() || !inside.intersects(box)) {
            continue;
        }
        const QRegion part = ((inside & box) - bevelLines).translated(-box.topLeft());
        if (part.isEmpty()) {
            continue;
        }
        if (!painter) {
            painter.emplace(&device);
        }
        // Qt puts the top-left corner of the part rendered at the given point.
        label->render(&*painter, box.topLeft() + part.boundingRect().topLeft(), part, {});
    }
}

}  // namespace tessaroll
