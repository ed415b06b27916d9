// Reads fuzzer bytes as a picture file, the way the game's pictures are decoded, and checks the
// decoder against its own rules: a refused file gives no picture; an accepted one has sides within
// the limit, only opaque pixels, rows that lie inside the bytes, and every pixel equal to what a
// plain reading of the header fields finds for it at its own offset in the file.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "pictures/BmpDecoder.h"

namespace {

using namespace tessaroll;

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "tessaroll fuzz: %s\n", what);
    std::abort();
}

void Expect(bool holds, const char* what) {
    if (!holds) {
        Broken(what);
    }
}

std::uint64_t Le(const std::uint8_t* data, std::size_t at, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | data[at + static_cast<std::size_t>(i)];
    }
    return value;
}

// The pixel at (X, Y) read straight from the file, once the decoder has accepted it.
std::uint32_t PlainPixel(const std::uint8_t* data, int x, int y, int height) {
    const std::uint64_t offset = Le(data, 10, 4);
    const std::uint64_t bits = Le(data, 28, 2);
    const auto signedHeight = static_cast<std::int32_t>(Le(data, 22, 4));
    const std::uint64_t width = Le(data, 18, 4);
    const std::uint64_t stride = (width * bits + 31) / 32 * 4;
    const int fileRow = signedHeight < 0 ? y : height - 1 - y;
    const std::uint64_t at = offset + static_cast<std::uint64_t>(fileRow) * stride;
    std::uint64_t bgr = 0;
    if (bits == 24) {
        bgr = at + static_cast<std::uint64_t>(x) * 3;
    } else {
        bgr = 54 + std::uint64_t{data[at + static_cast<std::uint64_t>(x)]} * 4;
    }
    return 0xFF000000u | static_cast<std::uint32_t>(data[bgr + 2]) << 16 |
           static_cast<std::uint32_t>(data[bgr + 1]) << 8 | data[bgr];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const BmpDecodeResult result = DecodeBmp(std::span(reinterpret_cast<const std::byte*>(data), size));
    const PixelBuffer& picture = result.picture;
    if (result.error != BmpError::None) {
        Expect(picture == PixelBuffer(), "a refused file gave a picture");
        return 0;
    }
    Expect(size >= 54 && data[0] == 'B' && data[1] == 'M', "a file without its headers was accepted");
    Expect(Le(data, 2, 4) == size, "a file whose header states another size was accepted");
    Expect(picture.Width() >= 1 && picture.Width() <= MaxBmpSide && picture.Height() >= 1 &&
               picture.Height() <= MaxBmpSide,
           "a side outside the limits");
    Expect(picture.Pixels().size() ==
               static_cast<std::size_t>(picture.Width()) * static_cast<std::size_t>(picture.Height()),
           "the pixels do not fill the picture");
    const std::uint64_t bits = Le(data, 28, 2);
    const std::uint64_t stride = (static_cast<std::uint64_t>(picture.Width()) * bits + 31) / 32 * 4;
    Expect(Le(data, 10, 4) + stride * static_cast<std::uint64_t>(picture.Height()) <= size,
           "rows beyond the end of the bytes were accepted");
    for (int y = 0; y < picture.Height(); ++y) {
        for (int x = 0; x < picture.Width(); ++x) {
            Expect(picture.Pixel(x, y) == PlainPixel(data, x, y, picture.Height()),
                   "a pixel differs from the plain reading of the file");
        }
    }
    return 0;
}
