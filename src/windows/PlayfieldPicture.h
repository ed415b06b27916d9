#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/Game.h"
#include "pictures/PixelBuffer.h"
#include "playfield/PaintLevel.h"
#include "playfield/PictureRect.h"
#include "playfield/PlayfieldFrame.h"
#include "playfield/PlayfieldImage.h"

namespace tessaroll {

// One of the status panel's two lines ("0 Punkte", "3 Leben"): text written over the playfield in
// the window's own font, sized to its text. Its box is in playfield pixels.
struct PanelLabel {
    int left = 0;
    int top = 0;
    std::wstring text;
    PictureRect box;
};

// The playfield picture `level` on the screen: the frame the picture room composes (the picture of
// background and bricks, the sprites over it, the status panel over those), with the panel's labels
// written over it by GDI, under the bevel's lines. The window's client area shows a copy of it in a
// memory bitmap of the screen's size (the playfield scaled to the window's DPI with nearest pixels):
// a change composes only the rectangles that changed, draws them into the copy with StretchDIBits
// and the labels' text, and sends the rectangle around them to the window in one copy. Repainting
// the window copies from the memory bitmap, so every repaint is shown at once, double-buffered.
class PlayfieldPicture {
  public:
    PlayfieldPicture();
    ~PlayfieldPicture();
    PlayfieldPicture(const PlayfieldPicture&) = delete;
    PlayfieldPicture& operator=(const PlayfieldPicture&) = delete;

    // The window it shows in, and its DPI (96 is one screen pixel per playfield pixel). Draws the
    // whole field afresh.
    void Attach(HWND window, int dpi);
    int Dpi() const { return dpi_; }
    // A playfield coordinate in the window's pixels.
    int Scaled(int value) const;

    // Drawing on the picture, as PlayfieldImage draws.
    void SetPenColor(std::uint32_t argb) { image_.SetPenColor(argb); }
    void FillRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    // Paints the level in GRID with the brick pictures of SOURCE, each passing through STAMP.
    void PaintLevel(const BrickGrid& grid, PixelBuffer& stamp, const BrickPictureSource& source);

    void SetSprites(std::vector<const Sprite*> sprites) { frame_.SetSprites(std::move(sprites)); }
    void SetPanel(const PictureControl* picture, const BevelFrame* bevel) {
        frame_.SetPanel(picture, bevel);
        bevel_ = bevel;
    }
    // The labels, owned by the caller; SetLabelText changes one.
    void SetLabels(std::vector<PanelLabel*> labels) { labels_ = std::move(labels); }
    void SetLabelText(PanelLabel& label, const std::wstring& text);

    // Marks AREA (playfield pixels) to be drawn with the next ShowNow, or by the window's next
    // repaint.
    void Invalidate(const PictureRect& area);
    // Marks AREA to be drawn by the ShowNow that the caller runs next, without telling the window:
    // under Wine each InvalidateRect and ValidateRect is a round trip to the wineserver, and the
    // sprites move every frame.
    void Mark(const PictureRect& area);
    // Draws what is marked and sends the rectangle around it to the window before returning.
    void ShowNow();
    // WM_PAINT: draws what is marked, then copies the part PAINT asks for (window pixels).
    void Paint(HDC target, const RECT& paint);

  private:
    void MakeSurface();
    void FreeSurface();
    // Measures LABEL's box for its text in the current font.
    void MeasureLabel(PanelLabel& label);
    // Composes and draws the marked rectangles into the memory bitmap; returns the rectangle around
    // them (window pixels), empty when there were none.
    RECT DrawMarked();
    RECT ScaledRect(const PictureRect& area) const;

    PlayfieldImage image_;
    PlayfieldFrame frame_;
    const BevelFrame* bevel_ = nullptr;
    std::vector<PanelLabel*> labels_;
    std::vector<PictureRect> marked_;
    std::vector<PictureRect> drawing_;  // the areas DrawMarked draws
    bool windowInvalidated_ = false;    // the window was told of a marked area since the last drawing
    HWND window_ = nullptr;
    int dpi_ = 96;
    HDC memory_ = nullptr;
    HBITMAP surface_ = nullptr;
    HGDIOBJ oldSurface_ = nullptr;
    HFONT labelFont_ = nullptr;
    HGDIOBJ oldFont_ = nullptr;
    BITMAPINFO frameInfo_{};
    std::vector<std::uint32_t> part_;  // one area's pixels on their way to the screen
};

}  // namespace tessaroll
