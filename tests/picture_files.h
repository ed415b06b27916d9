#pragma once

// The game's picture files as the tests read them from assets/, and a writer of small bitmap files
// with chosen header fields, shared by the decoder's tests with and without Qt.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessaroll::testkit {

using Bytes = std::vector<std::byte>;

// The names the game asks for; each is assets/<name>.bmp.
inline const std::vector<std::string> PictureNames = {"STEIN0",  "STEIN1",  "STEIN2", "STEIN3", "STEIN4",
                                                      "STEIN5",  "STEIN6",  "STEIN7", "STEIN8", "STEIN9",
                                                      "STEIN10", "STEIN11", "ball",   "paddle", "panel"};

inline Bytes ReadAsset(const std::string& name) {
    const std::filesystem::path path = std::filesystem::path(TESSAROLL_ASSETS_DIR) / (name + ".bmp");
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path.string());
    }
    const std::vector<char> chars{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Bytes bytes(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) {
        bytes[i] = static_cast<std::byte>(chars[i]);
    }
    return bytes;
}

inline std::uint32_t GetU32(const Bytes& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = value << 8 | std::to_integer<std::uint32_t>(bytes.at(at + static_cast<std::size_t>(i)));
    }
    return value;
}
inline void PutU16(Bytes& bytes, std::size_t at, std::uint32_t value) {
    bytes.at(at) = static_cast<std::byte>(value & 0xFF);
    bytes.at(at + 1) = static_cast<std::byte>(value >> 8 & 0xFF);
}
inline void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value) {
    PutU16(bytes, at, value & 0xFFFF);
    PutU16(bytes, at + 2, value >> 16);
}

// Offsets of the header fields.
namespace field {
inline constexpr std::size_t FileSize = 2, Reserved1 = 6, Reserved2 = 8, PixelOffset = 10, InfoSize = 14,
                             Width = 18, Height = 22, Planes = 26, BitsPerPixel = 28, Compression = 30,
                             ImageSize = 34, XResolution = 38, YResolution = 42, ColorsUsed = 46,
                             ColorsImportant = 50;
}

// The same picture with its rows stored top row first: the height negated and the rows reversed.
inline Bytes TopDown(const Bytes& file) {
    const std::uint32_t offset = GetU32(file, field::PixelOffset);
    const auto height = static_cast<std::int32_t>(GetU32(file, field::Height));
    const std::size_t stride = (file.size() - offset) / static_cast<std::size_t>(height);
    Bytes flipped = file;
    for (std::int32_t row = 0; row < height; ++row) {
        const auto from = file.begin() + offset + static_cast<std::ptrdiff_t>(stride) * row;
        std::copy(from, from + static_cast<std::ptrdiff_t>(stride),
                  flipped.begin() + offset + static_cast<std::ptrdiff_t>(stride) * (height - 1 - row));
    }
    PutU32(flipped, field::Height, static_cast<std::uint32_t>(-height));
    return flipped;
}

// A bitmap file with the 40-byte info header: PALETTE as blue, green, red, 0 per entry (biClrUsed is
// its size), then ROWS as stored (bottom row first unless HEIGHT is negative), each already padded.
inline Bytes MakeBmp(std::int32_t width, std::int32_t height, int bitsPerPixel,
                     const std::vector<std::uint32_t>& palette, const std::vector<Bytes>& rows) {
    Bytes file(54);
    file[0] = std::byte{'B'};
    file[1] = std::byte{'M'};
    for (const std::uint32_t rgb : palette) {
        file.push_back(static_cast<std::byte>(rgb & 0xFF));
        file.push_back(static_cast<std::byte>(rgb >> 8 & 0xFF));
        file.push_back(static_cast<std::byte>(rgb >> 16 & 0xFF));
        file.push_back(std::byte{0});
    }
    const std::size_t offset = file.size();
    for (const Bytes& row : rows) {
        file.insert(file.end(), row.begin(), row.end());
    }
    PutU32(file, field::FileSize, static_cast<std::uint32_t>(file.size()));
    PutU32(file, field::PixelOffset, static_cast<std::uint32_t>(offset));
    PutU32(file, field::InfoSize, 40);
    PutU32(file, field::Width, static_cast<std::uint32_t>(width));
    PutU32(file, field::Height, static_cast<std::uint32_t>(height));
    PutU16(file, field::Planes, 1);
    PutU16(file, field::BitsPerPixel, static_cast<std::uint32_t>(bitsPerPixel));
    PutU32(file, field::ImageSize, static_cast<std::uint32_t>(file.size() - offset));
    PutU32(file, field::ColorsUsed, static_cast<std::uint32_t>(palette.size()));
    return file;
}

}  // namespace tessaroll::testkit
