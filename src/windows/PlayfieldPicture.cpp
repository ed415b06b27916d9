#include "windows/PlayfieldPicture.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace tessaroll {
namespace {

const PictureRect Whole{0, 0, PlayfieldWidth, PlayfieldHeight};

}  // namespace

PlayfieldPicture::PlayfieldPicture() : frame_(image_) {
    // The frame's pixels as they lie: 32 bits each, 0xAARRGGBB is blue, green, red, alpha in memory,
    // top row first.
    frameInfo_.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    frameInfo_.bmiHeader.biWidth = PlayfieldWidth;
    frameInfo_.bmiHeader.biHeight = -PlayfieldHeight;
    frameInfo_.bmiHeader.biPlanes = 1;
    frameInfo_.bmiHeader.biBitCount = 32;
    frameInfo_.bmiHeader.biCompression = BI_RGB;
}

PlayfieldPicture::~PlayfieldPicture() {
    FreeSurface();
}

int PlayfieldPicture::Scaled(int value) const {
    return MulDiv(value, dpi_, 96);
}

RECT PlayfieldPicture::ScaledRect(const PictureRect& area) const {
    return RECT{Scaled(area.left), Scaled(area.top), Scaled(area.Right()), Scaled(area.Bottom())};
}

void PlayfieldPicture::Attach(HWND window, int dpi) {
    window_ = window;
    dpi_ = dpi > 0 ? dpi : 96;
    MakeSurface();
    for (PanelLabel* label : labels_) {
        MeasureLabel(*label);
    }
    marked_.assign(1, Whole);
    InvalidateRect(window_, nullptr, FALSE);
}

void PlayfieldPicture::MakeSurface() {
    FreeSurface();
    HDC screen = GetDC(window_);
    memory_ = CreateCompatibleDC(screen);
    surface_ = CreateCompatibleBitmap(screen, Scaled(PlayfieldWidth), Scaled(PlayfieldHeight));
    ReleaseDC(window_, screen);
    oldSurface_ = SelectObject(memory_, surface_);
    // Nearest pixels: at 200 % every playfield pixel is a crisp 2 × 2 block.
    SetStretchBltMode(memory_, COLORONCOLOR);
    labelFont_ =
        CreateFontW(-Scaled(13), 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
    oldFont_ = SelectObject(memory_, labelFont_);
    SetBkMode(memory_, TRANSPARENT);
    SetTextColor(memory_, RGB(0, 0, 255));
    SetTextAlign(memory_, TA_TOP | TA_LEFT);
}

void PlayfieldPicture::FreeSurface() {
    if (memory_ == nullptr) {
        return;
    }
    SelectObject(memory_, oldFont_);
    SelectObject(memory_, oldSurface_);
    DeleteObject(labelFont_);
    DeleteObject(surface_);
    DeleteDC(memory_);
    memory_ = nullptr;
}

void PlayfieldPicture::MeasureLabel(PanelLabel& label) {
    SIZE size{};
    if (memory_ != nullptr && !label.text.empty()) {
        GetTextExtentPoint32W(memory_, label.text.data(), static_cast<int>(label.text.size()), &size);
    }
    // Back in playfield pixels, rounded up so that the box holds every pixel of the text.
    const auto unscaled = [this](LONG value) { return static_cast<int>((value * 96 + dpi_ - 1) / dpi_); };
    label.box = PictureRect{label.left, label.top, unscaled(size.cx), unscaled(size.cy)};
}

void PlayfieldPicture::SetLabelText(PanelLabel& label, const std::wstring& text) {
    if (label.text == text) {
        return;
    }
    Invalidate(label.box);
    label.text = text;
    MeasureLabel(label);
    Invalidate(label.box);
}

void PlayfieldPicture::FillRect(std::int32_t left, std::int32_t top, std::int32_t right,
                                std::int32_t bottom) {
    Invalidate(image_.FillRect(left, top, right, bottom));
}

void PlayfieldPicture::PaintLevel(const BrickGrid& grid, PixelBuffer& stamp,
                                  const BrickPictureSource& source) {
    // Shown as far as it was painted, also when a brick's picture is missing.
    struct ShowAll {
        PlayfieldPicture& picture;
        ~ShowAll() { picture.Invalidate(Whole); }
    } const showAll{*this};
    tessaroll::PaintLevel(grid, image_, &stamp, source);
}

void PlayfieldPicture::Invalidate(const PictureRect& area) {
    const PictureRect inside = area.Intersected(Whole);
    if (inside.IsEmpty()) {
        return;
    }
    marked_.push_back(inside);
    if (window_ != nullptr) {
        const RECT shown = ScaledRect(inside);
        InvalidateRect(window_, &shown, FALSE);
        windowInvalidated_ = true;
    }
}

void PlayfieldPicture::Mark(const PictureRect& area) {
    const PictureRect inside = area.Intersected(Whole);
    if (!inside.IsEmpty()) {
        marked_.push_back(inside);
    }
}

RECT PlayfieldPicture::DrawMarked() {
    RECT drawn{};
    if (memory_ == nullptr || marked_.empty()) {
        return drawn;
    }
    // The two lists trade places, so that neither allocates again frame after frame.
    drawing_.swap(marked_);
    marked_.clear();
    const std::vector<PictureRect>& areas = drawing_;
    frame_.Compose(areas);

    std::array<PictureRect, 4> bevelLines{};
    if (bevel_ != nullptr) {
        bevelLines = bevel_->Lines();
    }
    for (const PictureRect& area : areas) {
        const RECT shown = ScaledRect(area);
        // The area's rows go out as a picture of their own, drawn whole: where a source rectangle
        // starts in a top-down bitmap is read differently by different versions of the system.
        part_.resize(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
        for (int y = 0; y < area.height; ++y) {
            const auto row =
                frame_.Pixels()
                    .Row(area.top + y)
                    .subspan(static_cast<std::size_t>(area.left), static_cast<std::size_t>(area.width));
            std::copy(row.begin(), row.end(), part_.begin() + static_cast<std::ptrdiff_t>(y) * area.width);
        }
        BITMAPINFO partInfo = frameInfo_;
        partInfo.bmiHeader.biWidth = area.width;
        partInfo.bmiHeader.biHeight = -area.height;
        StretchDIBits(memory_, shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top, 0,
                      0, area.width, area.height, part_.data(), &partInfo, DIB_RGB_COLORS, SRCCOPY);
        // The labels' text over the frame where the area touches them; the bevel's lines stay over it.
        for (const PanelLabel* label : labels_) {
            if (label->text.empty() || !label->box.Intersects(area)) {
                continue;
            }
            IntersectClipRect(memory_, shown.left, shown.top, shown.right, shown.bottom);
            for (const PictureRect& line : bevelLines) {
                const RECT lineShown = ScaledRect(line);
                ExcludeClipRect(memory_, lineShown.left, lineShown.top, lineShown.right, lineShown.bottom);
            }
            TextOutW(memory_, Scaled(label->left), Scaled(label->top), label->text.data(),
                     static_cast<int>(label->text.size()));
            SelectClipRgn(memory_, nullptr);
        }
        UnionRect(&drawn, &drawn, &shown);
    }
    return drawn;
}

void PlayfieldPicture::ShowNow() {
    if (window_ == nullptr || marked_.empty()) {
        return;
    }
    // One copy of the rectangle around all of them: the memory bitmap is up to date everywhere, and
    // each copy onto the window costs a call more.
    const RECT all = DrawMarked();
    if (IsRectEmpty(&all) != 0) {
        windowInvalidated_ = false;
        return;
    }
    HDC target = GetDC(window_);
    BitBlt(target, all.left, all.top, all.right - all.left, all.bottom - all.top, memory_, all.left, all.top,
           SRCCOPY);
    ReleaseDC(window_, target);
    if (windowInvalidated_) {
        ValidateRect(window_, &all);
    }
    windowInvalidated_ = false;
}

void PlayfieldPicture::Paint(HDC target, const RECT& paint) {
    // Everything marked is drawn, and BeginPaint has emptied the window's update region.
    DrawMarked();
    windowInvalidated_ = false;
    if (memory_ != nullptr) {
        BitBlt(target, paint.left, paint.top, paint.right - paint.left, paint.bottom - paint.top, memory_,
               paint.left, paint.top, SRCCOPY);
    }
}

}  // namespace tessaroll
