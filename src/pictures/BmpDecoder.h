#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "pictures/PixelBuffer.h"

namespace tessaroll {

// Why the bytes of a picture were not decoded. The decoder takes exactly the forms the game's
// pictures have (see DecodeBmp) and names what is wrong with anything else.
enum class BmpError {
    None,
    Truncated,               // fewer bytes than the headers, the palette or the rows need, or than
                             // the file header says the file has
    BadMagic,                // does not start with "BM"
    UnsupportedHeader,       // an info header other than the 40-byte one, or planes other than 1
    UnsupportedBitDepth,     // bits per pixel other than 8 and 24
    UnsupportedCompression,  // compressed or bit-field rows
    BadDimensions,           // width not positive, or height 0
    TooLarge,                // a side longer than MaxBmpSide
    BadPalette,              // more than 256 colours, or a palette in a 24-bit file
    BadPixelOffset,          // the rows would start inside the headers or the palette
    SizeMismatch,            // the file header's or the info header's size disagrees with the rest
    BadColorIndex,           // a pixel names a colour the palette does not have
};

// The longest side decoded. The game's pictures are at most 141 pixels wide; the limit only keeps a
// broken header from asking for absurd amounts of memory (the rows must be present in the bytes as
// well, so what is allocated never exceeds four times the bytes given).
inline constexpr int MaxBmpSide = 8192;

struct BmpDecodeResult {
    PixelBuffer picture;  // empty unless error is None
    BmpError error = BmpError::None;
};

// Decodes a Windows bitmap file from its bytes into opaque 0xFFRRGGBB pixels, top row first. Takes
// the uncompressed forms with the 14-byte file header and the 40-byte info header: 8 bits per pixel
// with a palette of up to 256 colours (biClrUsed of them, 0 meaning 256; the fourth byte of each entry
// is ignored) or 24 bits per pixel as blue, green, red without a palette; rows padded to 4 bytes,
// stored bottom row first, or top row first when the height is negative. The file header's size must
// be the number of bytes given; the info header's image size may be 0 or must be the rows' size; the
// resolution and the count of important colours are not looked at. Reads nothing outside BYTES and
// allocates only after every size has been checked.
BmpDecodeResult DecodeBmp(std::span<const std::byte> bytes);

// Decodes a bitmap as a program's resources hold it: the file's bytes without the 14-byte file
// header, the info header first and the rows right after the palette. The file header is put back
// in front (the rows' offset taken from the info header's bit depth and colour count) and the result
// decoded by DecodeBmp, so both forms take and refuse exactly the same pictures.
BmpDecodeResult DecodeBmpResource(std::span<const std::byte> bytes);

}  // namespace tessaroll
