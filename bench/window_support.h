#pragma once

// What the benchmarks that show the game's or the editor's window on an X display share: closing the
// game's message boxes as a player would, running the event loop for a while, a round trip to the X
// server, and a picture's fingerprint.

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>

#include <chrono>
#include <vector>

namespace tessaroll {

// Closes every message box of the program ("Gewonnen!") with its OK button on the first pass of its
// own event loop, as a player would, once installed as the application's event filter. With
// moveToCorner each box is first moved to the screen's top-left corner, away from the main window,
// so that it never covers a pixel of what is grabbed. The texts are kept for the log.
class BoxCloser final : public QObject {
  public:
    explicit BoxCloser(bool moveToCorner) : moveToCorner_(moveToCorner) {}

    std::vector<QString> texts;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool moveToCorner_;
};

// Runs the event loop for the given time.
void RunFor(std::chrono::milliseconds time);

// A round trip to the X server: once it returns, the server has carried out every request this
// program sent before it, the windows' drawings included. Nothing on another platform.
void SyncWithServer();

// The SHA-256 of a 32-bit picture's pixels, in hex.
QByteArray PixelHash(const QImage& image);

}  // namespace tessaroll
