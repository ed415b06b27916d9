/*
 * Turns the bytes of an uncompressed 8-bit or 24-bit BMP into a PixelBuffer of opaque 32-bit
 * pixels, or into an error code with a default-constructed buffer. DecodeBmp checks the headers,
 * palette and sizes in order before it allocates the picture, so the copying loop can index the
 * input without further range checks. DecodeBmpResource takes the same data without the leading
 * file header, builds that header in front of a copy and hands the result to DecodeBmp, which does
 * the remaining checks. Nothing is kept between calls.
 */
#include "pictures/BmpDecoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace tessaroll {

namespace {

constexpr std::size_t FileHeaderBytes = 14;
constexpr std::size_t InfoHeaderBytes = 40;
constexpr std::size_t HeadersBytes = FileHeaderBytes + InfoHeaderBytes;
constexpr std::uint32_t Opaque = 0xFF000000;

// Little-endian fields at offset AT, which the caller has checked lie inside BYTES.
std::uint32_t U16(std::span<const std::byte> bytes, std::size_t at) {
    // The low byte comes first: 0x36 followed by 0x04 reads as 0x0436, which is 1078.
    return std::to_integer<std::uint32_t>(bytes[at]) | std::to_integer<std::uint32_t>(bytes[at + 1]) << 8;
}
std::uint32_t U32(std::span<const std::byte> bytes, std::size_t at) {
    return U16(bytes, at) | U16(bytes, at + 2) << 16;
}
std::int32_t I32(std::span<const std::byte> bytes, std::size_t at) {
    // Keeps the bit pattern, so 0xFFFFFFFF becomes -1; DecodeBmp needs the sign to recognise a
    // negative height.
    return static_cast<std::int32_t>(U32(bytes, at));
}

// Parameters follow the order of the bytes in the file, while the result has red above green above
// blue: 0x10, 0x20, 0x30 gives 0xFF302010.
std::uint32_t Rgb(std::byte blue, std::byte green, std::byte red) {
    return Opaque | std::to_integer<std::uint32_t>(red) << 16 | std::to_integer<std::uint32_t>(green) << 8 |
           std::to_integer<std::uint32_t>(blue);
}

BmpDecodeResult Refused(BmpError error) {
    return BmpDecodeResult{PixelBuffer(), error};
}

}  // namespace

BmpDecodeResult DecodeBmp(std::span<const std::byte> bytes) {
    if (bytes.size() < 2) {
        return Refused(BmpError::Truncated);
    }
    if (bytes[0] != std::byte{'B'} || bytes[1] != std::byte{'M'}) {
        return Refused(BmpError::BadMagic);
    }
    // The info header's own size decides how the rest reads, so it is looked at before the rest is
    // required to be there.
    if (bytes.size() < FileHeaderBytes + 4) {
        return Refused(BmpError::Truncated);
    }
    if (U32(bytes, 14) != InfoHeaderBytes) {
        return Refused(BmpError::UnsupportedHeader);
    }
    if (bytes.size() < HeadersBytes) {
        return Refused(BmpError::Truncated);
    }
    const std::uint32_t fileSize = U32(bytes, 2);
    const std::uint32_t pixelOffset = U32(bytes, 10);
    const std::int32_t width = I32(bytes, 18);
    const std::int32_t height = I32(bytes, 22);
    const std::uint32_t planes = U16(bytes, 26);
    const std::uint32_t bitsPerPixel = U16(bytes, 28);
    const std::uint32_t compression = U32(bytes, 30);
    const std::uint32_t imageSize = U32(bytes, 34);
    const std::uint32_t colorsUsed = U32(bytes, 46);

    if (planes != 1) {
        return Refused(BmpError::UnsupportedHeader);
    }
    if (bitsPerPixel != 8 && bitsPerPixel != 24) {
        return Refused(BmpError::UnsupportedBitDepth);
    }
    if (compression != 0) {
        return Refused(BmpError::UnsupportedCompression);
    }
    if (width <= 0 || height == 0) {
        return Refused(BmpError::BadDimensions);
    }
    // In 64 bits: the height may be the most negative 32-bit number.
    const std::int64_t rows = height < 0 ? -std::int64_t{height} : std::int64_t{height};
    const bool topDown = height < 0;
    if (width > MaxBmpSide || rows > MaxBmpSide) {
        return Refused(BmpError::TooLarge);
    }

    // From here on every size is a product of numbers below 2^14 and 2^5 and fits 64 bits many times over.
    std::uint64_t colors = 0;
    if (bitsPerPixel == 8) {
        // A count of 0 stands for the full 256 entries. The limit below also keeps the palette
        // loop inside its 256-element array.
        colors = colorsUsed == 0 ? 256 : colorsUsed;
        if (colors > 256) {
            return Refused(BmpError::BadPalette);
        }
    } else if (colorsUsed != 0) {
        return Refused(BmpError::BadPalette);
    }
    const std::uint64_t paletteEnd = HeadersBytes + colors * 4;
    if (bytes.size() < paletteEnd) {
        return Refused(BmpError::Truncated);
    }
    // A larger offset is accepted, and the bytes between palette and rows are skipped; a smaller
    // one would read headers or palette as pixels.
    if (pixelOffset < paletteEnd) {
        return Refused(BmpError::BadPixelOffset);
    }
    // Each row is padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32
    // = 3 words, so 12 bytes for 9 bytes of colour.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bitsPerPixel + 31) / 32 * 4;
    const std::uint64_t rowsBytes = stride * static_cast<std::uint64_t>(rows);
    if (fileSize > bytes.size() || pixelOffset + rowsBytes > bytes.size()) {
        return Refused(BmpError::Truncated);
    }
    // Input shorter than its declared size was refused above as Truncated, so here the file size
    // differs only when bytes follow the declared end. An image size of 0 is taken as not stated.
    if (fileSize != bytes.size() || (imageSize != 0 && imageSize != rowsBytes)) {
        return Refused(BmpError::SizeMismatch);
    }

    std::array<std::uint32_t, 256> palette{};
    for (std::size_t i = 0; i < colors; ++i) {
        const std::size_t at = HeadersBytes + i * 4;
        // The fourth byte of an entry is ignored; Rgb sets the alpha itself.
        palette[i] = Rgb(bytes[at], bytes[at + 1], bytes[at + 2]);
    }

    const int pictureRows = static_cast<int>(rows);
    PixelBuffer picture(width, pictureRows);
    for (int fileRow = 0; fileRow < pictureRows; ++fileRow) {
        const std::span<const std::byte> source = bytes.subspan(pixelOffset + fileRow * stride, stride);
        // With a positive height the file starts with the bottom row: of 3 rows, file row 0 lands
        // in picture row 2.
        const std::span<std::uint32_t> target = picture.Row(topDown ? fileRow : pictureRows - 1 - fileRow);
        for (std::size_t x = 0; x < target.size(); ++x) {
            if (bitsPerPixel == 8) {
                const auto index = std::to_integer<std::size_t>(source[x]);
                // A palette may have fewer than 256 entries, so a byte can point past it; one such
                // pixel refuses the whole picture.
                if (index >= colors) {
                    return Refused(BmpError::BadColorIndex);
                }
                target[x] = palette[index];
            } else {
                target[x] = Rgb(source[x * 3], source[x * 3 + 1], source[x * 3 + 2]);
            }
        }
    }
    return BmpDecodeResult{std::move(picture), BmpError::None};
}

BmpDecodeResult DecodeBmpResource(std::span<const std::byte> bytes) {
    if (bytes.size() < InfoHeaderBytes) {
        return Refused(BmpError::Truncated);
    }
    // The palette lies between the info header and the rows: up to 2^bits entries of 4 bytes for
    // the palette depths (biClrUsed of them, 0 meaning all), biClrUsed entries otherwise (the decoder
    // refuses a palette in a 24-bit picture).
    const std::uint32_t bitsPerPixel = U16(bytes, 14);
    const std::uint32_t colorsUsed = U32(bytes, 32);
    // Testing the depth first keeps the shift at 8 or less.
    const std::uint64_t colors =
        bitsPerPixel <= 8 && colorsUsed == 0 ? std::uint64_t{1} << bitsPerPixel : std::uint64_t{colorsUsed};
    // For a 40-byte header and 16 colours this gives 14 + 40 + 64 = 118.
    const std::uint64_t pixelOffset = FileHeaderBytes + std::uint64_t{U32(bytes, 0)} + colors * 4;
    const std::uint64_t fileSize = FileHeaderBytes + std::uint64_t{bytes.size()};
    // Both values go into 32-bit fields, where put32 would silently drop the higher bits.
    if (pixelOffset > UINT32_MAX || fileSize > UINT32_MAX) {
        return Refused(BmpError::TooLarge);
    }
    // Starts zeroed, so the four header bytes at offset 6, which are not written below, stay 0.
    std::vector<std::byte> file(static_cast<std::size_t>(fileSize));
    const auto put32 = [&file](std::size_t at, std::uint64_t value) {
        for (std::size_t i = 0; i < 4; ++i) {
            file[at + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFFU);
        }
    };
    file[0] = std::byte{'B'};
    file[1] = std::byte{'M'};
    put32(2, fileSize);
    put32(10, pixelOffset);
    std::copy(bytes.begin(), bytes.end(), file.begin() + FileHeaderBytes);
    return DecodeBmp(file);
}

}  // namespace tessaroll
