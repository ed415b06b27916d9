// The game's pictures without a toolkit: the bitmap decoder on the files in assets/, on small files
// whose every pixel is known, and on broken and hostile files; the pictures compiled into the library.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "picture_files.h"
#include "pictures/BmpDecoder.h"
#include "pictures/EmbeddedPictures.h"
#include "pictures/PixelBuffer.h"

namespace tessaroll {
namespace {

using testkit::Bytes;
using testkit::GetU32;
using testkit::MakeBmp;
using testkit::PutU16;
using testkit::PutU32;
using testkit::ReadAsset;
namespace field = testkit::field;

// Wraps the bytes in a view, so nothing is copied, and BYTES only has to live until the call
// returns. The view is as long as the vector, which makes a shortened vector look like a shortened
// file.
BmpDecodeResult Decode(const Bytes& bytes) {
    return DecodeBmp(std::span<const std::byte>(bytes));
}

// Lets the tables below write bytes as plain integers, because std::byte takes no implicit
// conversion from int. Only the low eight bits of a value are kept. No padding is added: MakeBmp
// stores rows as they come, so the caller writes the padding bytes itself.
Bytes Row(std::initializer_list<int> values) {
    Bytes row;
    for (const int value : values) {
        row.push_back(static_cast<std::byte>(value));
    }
    return row;
}

TEST(EmbeddedPicturesTest, HoldTheAssetFilesByTheirNamesAndNothingElse) {
    for (const std::string& name : testkit::PictureNames) {
        SCOPED_TRACE(name);
        const auto embedded = EmbeddedPictureBytes(name);
        ASSERT_TRUE(embedded.has_value());
        const Bytes file = ReadAsset(name);
        // The embedded bytes are copied into a vector because a span has no comparison of its own.
        // The comparison covers length and content, so one extra or missing byte fails as well.
        EXPECT_EQ(Bytes(embedded->begin(), embedded->end()), file);
    }
    // Near misses and foreign names: a number after the last one, another case, the name with its
    // extension, the name without its number, and names that are not in PictureNames. The lookup
    // must match the whole name exactly, and an unknown name must give an empty optional.
    for (const std::string name :
         {"", "STEIN12", "stein0", "Ball", "ball.bmp", "STEIN", "icon", "alert.wav"}) {
        EXPECT_FALSE(EmbeddedPictureBytes(name).has_value()) << name;
    }
}

// Decodes the embedded bytes in place, without a copy. The expected sizes are written out here
// rather than read from the file's header, so a decoder that misreads the header cannot agree with
// itself.
TEST(BmpDecoderTest, DecodesEveryAssetOpaqueAtItsSize) {
    struct Size {
        int width;
        int height;
    };
    for (const std::string& name : testkit::PictureNames) {
        SCOPED_TRACE(name);
        const auto bytes = EmbeddedPictureBytes(name);
        ASSERT_TRUE(bytes.has_value());
        const BmpDecodeResult result = DecodeBmp(*bytes);
        ASSERT_EQ(result.error, BmpError::None);
        // Three names have sizes of their own; the rest are the STEIN pictures, which all share 50
        // × 20.
        const Size expected = name == "ball"     ? Size{18, 18}
                              : name == "paddle" ? Size{100, 10}
                              : name == "panel"  ? Size{141, 95}
                                                 : Size{50, 20};
        EXPECT_EQ(result.picture.Width(), expected.width);
        EXPECT_EQ(result.picture.Height(), expected.height);
        // The pixel count is checked apart from the sides, so a buffer that reports the right
        // width and height but holds too few or too many pixels is noticed. For the panel it is
        // 141 × 95 = 13395.
        ASSERT_EQ(result.picture.Pixels().size(), static_cast<std::size_t>(expected.width * expected.height));
        // The top byte of 0xAARRGGBB is the alpha. It must be 0xFF in each pixel although these
        // files store none, so the decoder has to fill it in. ASSERT leaves the test at the first
        // wrong pixel instead of reporting thousands.
        for (const std::uint32_t pixel : result.picture.Pixels()) {
            ASSERT_EQ(pixel >> 24, 0xFFu);
        }
        // Stored top row first, the same picture.
        const BmpDecodeResult topDown = Decode(testkit::TopDown(Bytes(bytes->begin(), bytes->end())));
        ASSERT_EQ(topDown.error, BmpError::None);
        // TopDown both reverses the stored rows and negates the height. The two cancel out only if
        // the decoder takes the sign into account, so equality here shows that it does.
        EXPECT_EQ(topDown.picture, result.picture);
    }
}

// The form a program's resources hold: the file less its 14-byte file header. Every asset decodes to
// the same picture as its file; a cut header and a changed depth are refused as the file would be.
TEST(BmpDecoderTest, ResourceFormDecodesAsTheFileDoes) {
    for (const std::string& name : testkit::PictureNames) {
        SCOPED_TRACE(name);
        const Bytes file = ReadAsset(name);
        const BmpDecodeResult fromFile = Decode(file);
        ASSERT_EQ(fromFile.error, BmpError::None);
        // Skipping 14 bytes leaves the info header at the front, followed by the palette and the
        // rows. The file size and pixel offset fields are gone with the file header, so the
        // decoder has to do without them.
        const Bytes resource(file.begin() + 14, file.end());
        const BmpDecodeResult fromResource = DecodeBmpResource(resource);
        ASSERT_EQ(fromResource.error, BmpError::None);
        EXPECT_EQ(fromResource.picture, fromFile.picture);
    }
    const Bytes brick = ReadAsset("STEIN3");
    // Bytes 14 to 39 of the file are 26 bytes, fewer than the 40 of the info header.
    EXPECT_EQ(DecodeBmpResource(Bytes(brick.begin() + 14, brick.begin() + 40)).error, BmpError::Truncated);
    // Rows cut short: the resource is one byte shorter than its rows need.
    EXPECT_EQ(DecodeBmpResource(Bytes(brick.begin() + 14, brick.end() - 1)).error, BmpError::Truncated);
    // Offsets in the resource are 14 less than in the file, so the bit depth, at 28 in the file,
    // is at 28 - 14 = 14 here. The field constants count from the start of the file and would hit
    // the wrong place.
    Bytes oddDepth(brick.begin() + 14, brick.end());
    PutU16(oddDepth, 14, 4);
    EXPECT_EQ(DecodeBmpResource(oddDepth).error, BmpError::UnsupportedBitDepth);
}

// Small files whose every pixel is known: the colour order of the bytes, the order of the rows and
// the padding of each row to four bytes, which must not show.
TEST(BmpDecoderTest, ReadsColoursRowsAndPaddingAsStored) {
    // 3 × 2, 24 bits: 9 bytes a row, padded to 12 with bytes that must be skipped.
    const Bytes rgb =
        MakeBmp(3, 2, 24, {},
                {Row({0x01, 0x02, 0x03, 0x10, 0x20, 0x30, 0xFF, 0x00, 0x80, 0xEE, 0xEE, 0xEE}),
                 Row({0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0x00, 0xEE, 0xEE, 0xEE})});
    // MakeBmp writes the height as given, here +2, so the first stored row is the bottom one and
    // the second row comes out on top.
    const BmpDecodeResult bottomUp = Decode(rgb);
    ASSERT_EQ(bottomUp.error, BmpError::None);
    ASSERT_EQ(bottomUp.picture.Width(), 3);
    ASSERT_EQ(bottomUp.picture.Height(), 2);
    // A pixel is stored as blue, green, red. The bytes 01 02 03 therefore become 0xFF030201, and
    // FF 00 80 becomes 0xFF8000FF. The padding value EE occurs in no expected pixel, so a decoder
    // that took padding for colour would show it.
    const std::vector<std::uint32_t> expected = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF,   // top row
                                                 0xFF030201, 0xFF302010, 0xFF8000FF};  // bottom row
    EXPECT_EQ(std::vector<std::uint32_t>(bottomUp.picture.Pixels().begin(), bottomUp.picture.Pixels().end()),
              expected);

    // The same rows with a negative height: the first stored row is now the top one.
    Bytes topDown = rgb;
    // Only the height changes; the rows stay where they are. Unlike TopDown, this turns the
    // picture upside down, which is why the expected pixels swap rows.
    PutU32(topDown, field::Height, static_cast<std::uint32_t>(-2));
    const BmpDecodeResult flipped = Decode(topDown);
    ASSERT_EQ(flipped.error, BmpError::None);
    EXPECT_EQ(flipped.picture.Pixel(0, 0), 0xFF030201u);
    // The last pixel of the second stored row, bytes FF 00 00, which is pure blue and now lies at
    // the bottom right.
    EXPECT_EQ(flipped.picture.Pixel(2, 1), 0xFF0000FFu);

    // 5 × 1, 8 bits: 5 bytes padded to 8; the palette's fourth byte is no alpha.
    Bytes indexed = MakeBmp(5, 1, 8, {0x123456, 0xABCDEF, 0x000000}, {Row({2, 1, 0, 1, 2, 7, 7, 7})});
    // The palette starts at 54, so 54 + 3 is the fourth byte of entry 0. The third pixel uses that
    // entry and must still come out as 0xFF123456, not 0x7F123456.
    indexed.at(54 + 3) = std::byte{0x7F};
    const BmpDecodeResult palette = Decode(indexed);
    ASSERT_EQ(palette.error, BmpError::None);
    // The stored indices 2, 1, 0, 1, 2 looked up in the palette. The padding holds 7, which is
    // outside the three entries, so padding taken for pixels could not go unnoticed.
    const std::vector<std::uint32_t> expectedIndexed = {0xFF000000, 0xFFABCDEF, 0xFF123456, 0xFFABCDEF,
                                                        0xFF000000};
    EXPECT_EQ(std::vector<std::uint32_t>(palette.picture.Pixels().begin(), palette.picture.Pixels().end()),
              expectedIndexed);

    // A colour count of 0 means all 256.
    Bytes full = MakeBmp(1, 1, 8, std::vector<std::uint32_t>(256, 0x000000), {Row({255, 0, 0, 0})});
    // Entry 255, the last one, starts at 54 + 255 × 4 = 1074. Written low byte first, 0x00ABCDEF
    // gives EF CD AB 00, the palette's order of blue, green, red, 0. The other entries are black,
    // so only a lookup that reaches the end of the table gives this colour.
    PutU32(full, 54 + 255 * 4, 0x00ABCDEF);
    // MakeBmp has put 256 here, so the field must be cleared after the file is made. The pixel
    // offset still leaves room for 256 entries.
    PutU32(full, field::ColorsUsed, 0);
    const BmpDecodeResult all = Decode(full);
    ASSERT_EQ(all.error, BmpError::None);
    EXPECT_EQ(all.picture.Pixel(0, 0), 0xFFABCDEFu);
}

// A broken file: made from a good one (STEIN1: 8 bits with 208 colours, or ball: 24 bits) by a
// change, and what the decoder must say about it. Fields the decoder does not look at may hold
// anything (outcome None, the same picture).
struct BrokenFile {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores, as GoogleTest demands.
    std::string name;
    // Name of the asset to start from, as ReadAsset takes it.
    std::string base;
    // Works in place on a private copy of the asset's bytes and may change its length too.
    std::function<void(Bytes&)> change;
    BmpError error;
};

// GoogleTest finds this through the argument's namespace and uses it to show the parameter.
// Without it a failure would print the raw bytes of the struct, since a std::function cannot be
// printed.
void PrintTo(const BrokenFile& file, std::ostream* out) {
    *out << file.name;
}

// The offset and value are captured by copy, so the returned function stays valid after this call
// has ended.
std::function<void(Bytes&)> Set32(std::size_t at, std::uint32_t value) {
    return [=](Bytes& bytes) { PutU32(bytes, at, value); };
}
// Writes two bytes only, so the field behind a 16-bit one keeps its value: setting the planes at
// 26 leaves the bit depth at 28 alone.
std::function<void(Bytes&)> Set16(std::size_t at, std::uint32_t value) {
    return [=](Bytes& bytes) { PutU16(bytes, at, value); };
}
// Each size in the table is smaller than its base file. A larger one would make resize append zero
// bytes instead of cutting.
std::function<void(Bytes&)> CutTo(std::size_t size) {
    return [=](Bytes& bytes) { bytes.resize(size); };
}
// Gives the bit pattern of a negative number for Set32, since header fields are written unsigned:
// -18 becomes 0xFFFFFFEE.
std::uint32_t Signed(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}

// Many cases sit one step from a valid file. With 20 rows of 52 bytes the rows take 1040, so an
// image size of 1039 is wrong, and rows starting at 887 would end at 1927, one byte too far. A
// width of 60 needs 886 + 60 × 20 = 2086 bytes. The last stored row starts at 1874, so 1926 - 3 =
// 1923 is its 50th and last pixel, before two padding bytes. A change leaves the other fields
// alone, so a case can also fix which of several complaints comes first.
std::vector<BrokenFile> BrokenFiles() {
    // STEIN1: 1926 bytes, palette 54 … 886, rows of 52 bytes from 886. ball: 1062 bytes, rows of 56 from 54.
    std::vector<BrokenFile> files = {
        {"Empty", "STEIN1", CutTo(0), BmpError::Truncated},
        {"OneByte", "STEIN1", CutTo(1), BmpError::Truncated},
        {"MagicOnly", "STEIN1", CutTo(2), BmpError::Truncated},
        {"InFileHeader", "STEIN1", CutTo(9), BmpError::Truncated},
        {"BeforeInfoSize", "STEIN1", CutTo(16), BmpError::Truncated},
        {"InInfoHeader", "STEIN1", CutTo(40), BmpError::Truncated},
        {"HeadersOnly", "STEIN1", CutTo(54), BmpError::Truncated},
        {"InPalette", "STEIN1", CutTo(500), BmpError::Truncated},
        {"AtPixels", "STEIN1", CutTo(886), BmpError::Truncated},
        {"InRows", "STEIN1", CutTo(1200), BmpError::Truncated},
        {"LastByteMissing", "STEIN1", CutTo(1925), BmpError::Truncated},
        {"Rgb24HeadersOnly", "ball", CutTo(54), BmpError::Truncated},
        {"Rgb24LastByteMissing", "ball", CutTo(1061), BmpError::Truncated},
        {"BadMagicFirst", "STEIN1", [](Bytes& b) { b[0] = std::byte{'b'}; }, BmpError::BadMagic},
        {"BadMagicSecond", "STEIN1", [](Bytes& b) { b[1] = std::byte{'A'}; }, BmpError::BadMagic},
        {"MagicOfAnotherFile", "ball", [](Bytes& b) { b[0] = std::byte{0x89}; }, BmpError::BadMagic},
        {"FileSizeTooLarge", "STEIN1", Set32(field::FileSize, 1927), BmpError::Truncated},
        {"FileSizeHuge", "STEIN1", Set32(field::FileSize, 0xFFFFFFFF), BmpError::Truncated},
        {"FileSizeTooSmall", "STEIN1", Set32(field::FileSize, 1925), BmpError::SizeMismatch},
        {"FileSizeZero", "ball", Set32(field::FileSize, 0), BmpError::SizeMismatch},
        {"TrailingByte", "STEIN1", [](Bytes& b) { b.push_back(std::byte{0}); }, BmpError::SizeMismatch},
        {"Reserved1", "STEIN1", Set16(field::Reserved1, 0xBEEF), BmpError::None},
        {"Reserved2", "ball", Set16(field::Reserved2, 0xFFFF), BmpError::None},
        {"PixelOffsetZero", "STEIN1", Set32(field::PixelOffset, 0), BmpError::BadPixelOffset},
        {"PixelOffsetInPalette", "STEIN1", Set32(field::PixelOffset, 885), BmpError::BadPixelOffset},
        {"PixelOffsetInHeader", "ball", Set32(field::PixelOffset, 53), BmpError::BadPixelOffset},
        {"PixelOffsetLate", "STEIN1", Set32(field::PixelOffset, 887), BmpError::Truncated},
        {"PixelOffsetHuge", "ball", Set32(field::PixelOffset, 0xFFFFFFFF), BmpError::Truncated},
        {"CoreHeader", "STEIN1", Set32(field::InfoSize, 12), BmpError::UnsupportedHeader},
        {"V4Header", "ball", Set32(field::InfoSize, 108), BmpError::UnsupportedHeader},
        {"V5Header", "ball", Set32(field::InfoSize, 124), BmpError::UnsupportedHeader},
        {"InfoSizeZero", "STEIN1", Set32(field::InfoSize, 0), BmpError::UnsupportedHeader},
        {"InfoSizeHuge", "STEIN1", Set32(field::InfoSize, 0xFFFFFFFF), BmpError::UnsupportedHeader},
        {"WidthZero", "STEIN1", Set32(field::Width, 0), BmpError::BadDimensions},
        {"WidthNegative", "ball", Set32(field::Width, Signed(-18)), BmpError::BadDimensions},
        {"WidthMostNegative", "ball", Set32(field::Width, Signed(INT32_MIN)), BmpError::BadDimensions},
        {"WidthBeyondData", "STEIN1", Set32(field::Width, 60), BmpError::Truncated},
        {"WidthAboveLimit", "STEIN1", Set32(field::Width, MaxBmpSide + 1), BmpError::TooLarge},
        {"WidthHuge", "ball", Set32(field::Width, INT32_MAX), BmpError::TooLarge},
        {"HeightZero", "STEIN1", Set32(field::Height, 0), BmpError::BadDimensions},
        {"HeightBeyondData", "STEIN1", Set32(field::Height, 21), BmpError::Truncated},
        {"HeightAtLimit", "ball", Set32(field::Height, MaxBmpSide), BmpError::Truncated},
        {"HeightAboveLimit", "ball", Set32(field::Height, MaxBmpSide + 1), BmpError::TooLarge},
        {"HeightHuge", "STEIN1", Set32(field::Height, INT32_MAX), BmpError::TooLarge},
        {"TopDownAboveLimit", "STEIN1", Set32(field::Height, Signed(-MaxBmpSide - 1)), BmpError::TooLarge},
        {"TopDownMostNegative", "ball", Set32(field::Height, Signed(INT32_MIN)), BmpError::TooLarge},
        {"BothSidesAtLimit", "ball",
         [](Bytes& b) {
             // Both sides are exactly at the limit, which is still allowed, so the refusal has to
             // come from the missing data and not from the size of the picture.
             PutU32(b, field::Width, MaxBmpSide);
             PutU32(b, field::Height, MaxBmpSide);
             // Zero is accepted as an image size, as ImageSizeZero shows. It keeps a disagreement
             // with this field from being the reason for the refusal.
             PutU32(b, field::ImageSize, 0);
         },
         BmpError::Truncated},
        {"PlanesZero", "STEIN1", Set16(field::Planes, 0), BmpError::UnsupportedHeader},
        {"PlanesTwo", "ball", Set16(field::Planes, 2), BmpError::UnsupportedHeader},
        {"Bits0", "STEIN1", Set16(field::BitsPerPixel, 0), BmpError::UnsupportedBitDepth},
        {"Bits1", "STEIN1", Set16(field::BitsPerPixel, 1), BmpError::UnsupportedBitDepth},
        {"Bits4", "STEIN1", Set16(field::BitsPerPixel, 4), BmpError::UnsupportedBitDepth},
        {"Bits16", "ball", Set16(field::BitsPerPixel, 16), BmpError::UnsupportedBitDepth},
        {"Bits32", "ball", Set16(field::BitsPerPixel, 32), BmpError::UnsupportedBitDepth},
        {"BitsOdd", "ball", Set16(field::BitsPerPixel, 23), BmpError::UnsupportedBitDepth},
        {"Rle8", "STEIN1", Set32(field::Compression, 1), BmpError::UnsupportedCompression},
        {"Rle4", "STEIN1", Set32(field::Compression, 2), BmpError::UnsupportedCompression},
        {"BitFields", "ball", Set32(field::Compression, 3), BmpError::UnsupportedCompression},
        {"Jpeg", "ball", Set32(field::Compression, 4), BmpError::UnsupportedCompression},
        {"CompressionHuge", "ball", Set32(field::Compression, 0xFFFFFFFF), BmpError::UnsupportedCompression},
        {"ImageSizeZero", "STEIN1", Set32(field::ImageSize, 0), BmpError::None},
        {"ImageSizeTooSmall", "STEIN1", Set32(field::ImageSize, 1039), BmpError::SizeMismatch},
        {"ImageSizeTooLarge", "ball", Set32(field::ImageSize, 1009), BmpError::SizeMismatch},
        {"ImageSizeHuge", "ball", Set32(field::ImageSize, 0xFFFFFFFF), BmpError::SizeMismatch},
        {"XResolution", "STEIN1", Set32(field::XResolution, 0xFFFFFFFF), BmpError::None},
        {"YResolution", "ball", Set32(field::YResolution, 0), BmpError::None},
        {"ColorsImportant", "STEIN1", Set32(field::ColorsImportant, 0xFFFFFFFF), BmpError::None},
        {"ColorsAbove256", "STEIN1", Set32(field::ColorsUsed, 257), BmpError::BadPalette},
        {"ColorsHuge", "STEIN1", Set32(field::ColorsUsed, 0xFFFFFFFF), BmpError::BadPalette},
        // 0 means 256 colours, which run past the rows' start at 886.
        {"ColorsZero", "STEIN1", Set32(field::ColorsUsed, 0), BmpError::BadPixelOffset},
        // Fewer colours than the pixels use (STEIN1's highest index is 207).
        {"ColorsTooFew", "STEIN1", Set32(field::ColorsUsed, 207), BmpError::BadColorIndex},
        {"PaletteIn24Bits", "ball", Set32(field::ColorsUsed, 1), BmpError::BadPalette},
        {"PixelBeyondPalette", "STEIN1", [](Bytes& b) { b.at(1926 - 3) = std::byte{208}; },
         BmpError::BadColorIndex},
    };
    return files;
}

// Carries no state of its own; TEST_P needs a fixture class through which GetParam hands over the
// table row.
class BrokenFileTest : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(BrokenFileTest, IsRefusedWithItsReason) {
    const BrokenFile& broken = GetParam();
    const Bytes good = ReadAsset(broken.base);
    // The change works on a copy, because the untouched bytes are needed afterwards for the
    // expected width and picture.
    Bytes bytes = good;
    broken.change(bytes);
    // Decoded from a buffer of exactly its size, so that the sanitizers see any read beyond it.
    const BmpDecodeResult result = Decode(bytes);
    // EXPECT rather than ASSERT, so the picture is still checked when the reason is wrong.
    EXPECT_EQ(result.error, broken.error);
    if (broken.error == BmpError::None) {
        EXPECT_EQ(result.picture.Width(), static_cast<int>(GetU32(good, field::Width)));
        EXPECT_EQ(result.picture, Decode(good).picture);
    } else {
        // A refusal must leave no half-decoded picture. This matters most for PixelBeyondPalette,
        // where the fault is in the last stored row and the rows before it are good.
        EXPECT_EQ(result.picture, PixelBuffer());
    }
}

// Building the table reads no file, since the rows hold only names and functions. The assets are
// read in the test body, so a missing one fails its tests rather than the registration. The lambda
// gives each test its row's name instead of a number.
INSTANTIATE_TEST_SUITE_P(Table, BrokenFileTest, ::testing::ValuesIn(BrokenFiles()),
                         [](const ::testing::TestParamInfo<BrokenFile>& info) { return info.param.name; });

TEST(PixelBufferTest, StoresRowsTopFirstAndRefusesImpossibleSizes) {
    PixelBuffer picture(3, 2, 0xFF112233);
    picture.SetPixel(2, 1, 0xFFABCDEF);
    // Pixels lie row after row from the top: column 2 of row 1 in a picture 3 wide is 1 × 3 + 2 =
    // 5.
    EXPECT_EQ(picture.Pixels()[5], 0xFFABCDEFu);
    EXPECT_EQ(picture.Row(1)[2], 0xFFABCDEFu);
    // The pixel right above still has the fill colour, so the write touched one row only.
    EXPECT_EQ(picture.Row(0)[2], 0xFF112233u);
    EXPECT_EQ(picture.Row(1).size(), 3u);
    EXPECT_THROW(PixelBuffer(-1, 2), std::length_error);
    EXPECT_THROW(PixelBuffer(2, -1), std::length_error);
    // A side of zero is allowed and gives no pixels; only negative sides throw.
    EXPECT_TRUE(PixelBuffer(0, 5).Pixels().empty());
}

}  // namespace
}  // namespace tessaroll
