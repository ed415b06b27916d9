#pragma once

#include <QBackingStore>
#include <QRegion>
#include <QWindow>

#include <functional>

class QPaintDevice;

namespace tessaroll {

// The window the playfield is shown in: a child window of the main window with a backing store of
// its own. A frame draws its few changed pixels into that store and sends just them to this window;
// the main window's widgets are neither painted nor flushed for it. What the window shows is drawn
// by its owner (the compose function) onto the backing store's paint device, the given area in full,
// every pixel of it opaque. The window takes no input: mouse and keys go to the main window below it.
class PlayfieldWindow final : public QWindow {
    Q_OBJECT

  public:
    using Compose = std::function<void(QPaintDevice& device, const QRegion& area)>;

    explicit PlayfieldWindow(Compose compose);

    // Draws AREA, together with everything marked since the last drawing, and sends it to the screen
    // before returning. While the window is not exposed nothing is drawn: its exposure draws it whole.
    void ShowNow(const QRegion& area);
    // Marks AREA to be drawn with the next ShowNow, or on its own soon after when none comes.
    void Invalidate(const QRegion& area);

  signals:
    // After every drawing sent to the screen, with what it drew (tests and the pacing benchmark).
    void Shown(const QRegion& area);

  protected:
    bool event(QEvent* event) override;
    void exposeEvent(QExposeEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    QBackingStore store_;
    Compose compose_;
    QRegion pending_;  // marked, not yet drawn
    bool updateRequested_ = false;
};

}  // namespace tessaroll
