/*
 * Settles a picture's pixel count before the vector is allocated, so that a size that cannot be
 * held ends in std::length_error and not in a wrapped count.
 */
#include "pictures/PixelBuffer.h"

#include <limits>
#include <stdexcept>

namespace tessaroll {

namespace {

std::size_t PixelCount(int width, int height) {
    if (width < 0 || height < 0) {
        throw std::length_error("PixelBuffer: negative size");
    }
    const auto columns = static_cast<std::size_t>(width);
    const auto rows = static_cast<std::size_t>(height);
    // Dividing the limit keeps the test itself from wrapping; zero columns are let through first,
    // as they would divide by zero.
    if (columns != 0 && rows > std::numeric_limits<std::size_t>::max() / sizeof(std::uint32_t) / columns) {
        throw std::length_error("PixelBuffer: too many pixels");
    }
    return columns * rows;
}

}  // namespace

PixelBuffer::PixelBuffer(int width, int height, std::uint32_t fill)
    : width_(width), height_(height), pixels_(PixelCount(width, height), fill) {}

}  // namespace tessaroll
