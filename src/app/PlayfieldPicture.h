#pragma once

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "app/PlayfieldWindow.h"
#include "core/Game.h"
#include "pictures/PixelBuffer.h"
#include "playfield/PictureRect.h"
#include "playfield/PlayfieldFrame.h"
#include "playfield/PlayfieldImage.h"

class QLabel;
class QPaintDevice;
class QWindow;

namespace tessaroll {

// Between the picture room's rectangles and Qt's.
QRect ToQRect(const PictureRect& rect);
PictureRect ToPictureRect(const QRect& rect);
// A QImage over PICTURE's own pixels, without a copy (read-only: writing to it would copy). It is
// valid as long as PICTURE's pixels stay where they are.
QImage WrapPixels(const PixelBuffer& picture);

// The playfield picture `level` on the screen: the frame the picture room composes (the picture of
// background and bricks, the sprites over it and the status panel over those), with the panel's
// labels written over it by Qt. It is shown in a window of its own that covers the widget
// (PlayfieldWindow), so that a frame sends only its changed pixels to the screen. The picture changes
// only when a level is painted or a brick is painted over; every change draws only what changed.
class PlayfieldPicture final : public QWidget {
    Q_OBJECT

  public:
    explicit PlayfieldPicture(QWidget* parent);

    // Drawing on the picture, as PlayfieldImage draws, shown on the screen.
    void SetPenColor(std::uint32_t argb) { image_.SetPenColor(argb); }
    void SetBrushColor(std::uint32_t argb) { image_.SetBrushColor(argb); }
    void FillRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    // Paints the level in GRID, each brick picture passing through STAMP (see tessaroll::PaintLevel).
    void PaintLevel(const BrickGrid& grid, PixelBuffer& stamp);

    // The playfield picture (background and bricks), over the room's own pixels.
    const QImage& Picture() const { return picture_; }

    // What the frame holds over the picture; they belong to the caller and must outlive this
    // widget's painting. The sprites bottom to top, then the panel's picture and bevel.
    void SetSprites(std::vector<const Sprite*> sprites) { frame_.SetSprites(std::move(sprites)); }
    void SetPanel(const PictureControl* picture, const BevelFrame* bevel) {
        frame_.SetPanel(picture, bevel);
        bevel_ = bevel;
    }
    // The labels written over the frame, under the bevel's lines: siblings of this widget that lie
    // on it, each drawn as Qt paints it. Whoever changes one marks its area with Invalidate.
    void SetLabels(std::vector<QLabel*> labels) { labels_ = std::move(labels); }
    // Draws AREA of the playfield again and sends it to the screen before returning, together with
    // whatever else waits to be drawn: one drawing and one flush for the whole frame, and no event to
    // wait for.
    void ShowNow(const QRegion& area);
    // Marks AREA to be drawn with the next ShowNow, or on its own soon after.
    void Invalidate(const QRegion& area);

    // The whole playfield as its window shows it, drawn afresh.
    QImage Render();
    // The window the playfield is shown in.
    PlayfieldWindow* ScreenWindow() const { return window_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    // Shows the playfield's window anew when the main window is on the screen and it is not (see
    // eventFilter).
    void ExposeScreenWindow();

    // Draws AREA of the playfield onto DEVICE: the frame composed for it, then the labels.
    void Compose(QPaintDevice& device, const QRegion& area);

    PlayfieldImage image_;
    QImage picture_;  // over image_'s pixels
    PlayfieldFrame frame_;
    QImage shown_;  // over frame_'s pixels
    const BevelFrame* bevel_ = nullptr;
    std::vector<QLabel*> labels_;
    PlayfieldWindow* window_ = nullptr;  // owned by its container, a child of this widget
    QWidget* container_ = nullptr;       // a child of this widget
    QPointer<QWindow> mainWindow_;       // the main window's own window, watched for its exposure
    bool mainExposed_ = false;           // as last seen by the watch
    bool exposeQueued_ = false;
};

}  // namespace tessaroll
