#include "app/PlayfieldWindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QExposeEvent>
#include <QResizeEvent>

#include <utility>

namespace tessaroll {

PlayfieldWindow::PlayfieldWindow(Compose compose) : store_(this), compose_(std::move(compose)) {
    setSurfaceType(QSurface::RasterSurface);
    setFlags(flags() | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    // A name of its own: untitled, the window system would know it by the program's name, as it knows
    // the game's message boxes.
    setTitle(QStringLiteral("Spielfeld"));
}

void PlayfieldWindow::ShowNow(const QRegion& area) {
    const QRegion drawn = (area + pending_) & QRect(QPoint(0, 0), size());
    pending_ = QRegion();
    if (drawn.isEmpty() || !isExposed()) {
        return;
    }
    store_.beginPaint(drawn);
    compose_(*store_.paintDevice(), drawn);
    store_.endPaint();
    store_.flush(drawn);
    emit Shown(drawn);
}

void PlayfieldWindow::Invalidate(const QRegion& area) {
    pending_ += area;
    if (!updateRequested_ && !pending_.isEmpty()) {
        // Posted, not QWindow::requestUpdate, which may wait for a timer: the next pass of the event
        // loop draws it.
        updateRequested_ = true;
        QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
    }
}

bool PlayfieldWindow::event(QEvent* event) {
    if (event->type() == QEvent::UpdateRequest) {
        updateRequested_ = false;
        ShowNow(QRegion());
        return true;
    }
    return QWindow::event(event);
}

void PlayfieldWindow::exposeEvent(QExposeEvent* /*event*/) {
    // Whatever the window system lost, the whole window is drawn again: it happens when the window is
    // mapped or uncovered, never while playing.
    ShowNow(QRect(QPoint(0, 0), size()));
}

void PlayfieldWindow::resizeEvent(QResizeEvent* event) {
    store_.resize(event->size());
}

}  // namespace tessaroll
