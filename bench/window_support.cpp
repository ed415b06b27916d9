/*
 * Supports repeatable window grabs: boxes are answered from within the event loop that RunFor
 * turns, the X server is waited for, and the picture then becomes a comparable hash.
 */
#include "window_support.h"

#include <xcb/xcb.h>

#include <QtGui/qguiapplication_platform.h>
#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>

namespace tessaroll {

bool BoxCloser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            texts.push_back(box->text());
            if (moveToCorner_) {
                box->move(0, 0);
            }
            // Queued because the filter runs before the box handles its Show event; with the box
            // as context, the call is dropped if the box dies first.
            QMetaObject::invokeMethod(
                box,
                [box] {
                    if (QAbstractButton* ok = box->button(QMessageBox::Ok); ok != nullptr) {
                        ok->click();
                    }
                },
                Qt::QueuedConnection);
        }
    }
    return false;
}

void RunFor(std::chrono::milliseconds time) {
    QEventLoop loop;
    QTimer::singleShot(time, &loop, &QEventLoop::quit);
    loop.exec();
}

void SyncWithServer() {
    if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
        xcb_connection_t* connection = x11->connection();
        // The server handles a connection's requests in order, so any reply will do; xcb leaves
        // freeing it to the caller.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
}

QByteArray PixelHash(const QImage& image) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < image.height(); ++y) {
        // Row by row, so scan line padding stays out: 765 pixels give 3060 bytes.
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)),
                                    static_cast<qsizetype>(image.width()) * 4));
    }
    return hash.result().toHex();
}

}  // namespace tessaroll
