#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tessaroll {

// A picture as plain 32-bit pixels, for everything that draws without a toolkit: the bricks, the
// ball, the paddles and the panel as decoded from their files, and the playfield they are drawn on.
// Each pixel is 0xAARRGGBB (alpha in the top byte, blue in the lowest: the value a shell can hand to
// its toolkit as a 32-bit pixel unchanged); the game's own pictures are opaque, alpha 0xFF. Rows are
// stored one after the other, the top row first, each WIDTH pixels long without padding.
class PixelBuffer {
  public:
    // An empty picture, 0 × 0.
    PixelBuffer() = default;
    // A WIDTH × HEIGHT picture filled with FILL. Throws std::length_error when a side is negative or
    // the pixels would not fit in memory's address range.
    PixelBuffer(int width, int height, std::uint32_t fill = 0xFF000000);

    int Width() const { return width_; }
    int Height() const { return height_; }

    // The pixel in column X of row Y (0, 0 is the top left); both must lie inside the picture.
    std::uint32_t Pixel(int x, int y) const { return pixels_[Index(x, y)]; }
    void SetPixel(int x, int y, std::uint32_t argb) { pixels_[Index(x, y)] = argb; }

    // Row Y, WIDTH pixels.
    std::span<std::uint32_t> Row(int y) { return std::span(pixels_).subspan(Index(0, y), Columns()); }
    std::span<const std::uint32_t> Row(int y) const {
        return std::span(pixels_).subspan(Index(0, y), Columns());
    }
    // All pixels, row after row.
    std::span<const std::uint32_t> Pixels() const { return pixels_; }

    friend bool operator==(const PixelBuffer&, const PixelBuffer&) = default;

  private:
    std::size_t Columns() const { return static_cast<std::size_t>(width_); }
    std::size_t Index(int x, int y) const {
        return static_cast<std::size_t>(y) * Columns() + static_cast<std::size_t>(x);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint32_t> pixels_;
};

}  // namespace tessaroll
