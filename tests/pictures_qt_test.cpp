// Our bitmap decoder against Qt's: every picture of the game, as stored and with its rows top row
// first, must give the same pixels as QImage gives for the same bytes, converted to 0xAARRGGBB.
// Qt is used here only, as the judge.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>

#include <span>
#include <string>

#include "picture_files.h"
#include "pictures/BmpDecoder.h"

namespace tessaroll {
namespace {

using testkit::Bytes;

void ExpectSameAsQt(const Bytes& bytes) {
    const QImage qt = QImage::fromData(QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                                  static_cast<qsizetype>(bytes.size())),
                                       "BMP")
                          .convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(qt.isNull());
    const BmpDecodeResult ours = DecodeBmp(std::span<const std::byte>(bytes));
    ASSERT_EQ(ours.error, BmpError::None);
    ASSERT_EQ(ours.picture.Width(), qt.width());
    ASSERT_EQ(ours.picture.Height(), qt.height());
    int differing = 0;
    for (int y = 0; y < qt.height(); ++y) {
        for (int x = 0; x < qt.width(); ++x) {
            if (ours.picture.Pixel(x, y) != qt.pixel(x, y)) {
                if (++differing <= 5) {
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): ours " << std::hex
                                  << ours.picture.Pixel(x, y) << ", Qt's " << qt.pixel(x, y);
                }
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST(BmpDecoderQtTest, EveryAssetDecodesAsQtDecodesIt) {
    for (const std::string& name : testkit::PictureNames) {
        SCOPED_TRACE(name);
        const Bytes bytes = testkit::ReadAsset(name);
        ExpectSameAsQt(bytes);
        SCOPED_TRACE("top row first");
        ExpectSameAsQt(testkit::TopDown(bytes));
    }
}

}  // namespace
}  // namespace tessaroll
