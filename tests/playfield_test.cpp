// The playfield picture as the game and the editor draw it: filled rectangles with their outline,
// and levels painted brick by brick with nearest-pixel scaling, mirroring and clipping.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "GameAssets.h"
#include "PaintLevel.h"
#include "PlayfieldImage.h"

namespace tessaroll {
namespace {

// Draws into a PlayfieldImage and compares single pixels with what the scaling and clipping rules
// predict. The level tests fill a grid from a table, paint it and check each patch against the
// background or a sampled brick picture. The rectangle tests check chosen pen, brush and untouched
// points, and a last test checks the area StretchDraw reports. Loading pictures needs the
// application object, so main creates it before the tests run.
const QRgb Cream = ColorFromBgr(PlayfieldBackground).rgb();

// One brick to place. Row and column count from 1, while the grid is indexed from 0. The edges are
// passed on as given, so right may lie before left and bottom above top.
struct Cell {
    int row;
    int column;
    std::int32_t typ;
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

// What a part of the picture must show: the cream background, or brick picture TYP sampled at
// SOURCE(x, y) for the pixel at (x, y) counted from the part's top-left corner.
struct Patch {
    // In picture coordinates, whereas the source function gets coordinates relative to this
    // corner.
    QRect area;
    std::optional<int> typ;
    // Left empty for a background patch, which has no type; it must not be called then, as an
    // empty function throws.
    std::function<QPoint(int x, int y)> source;
};

struct PaintCase {
    std::string name;
    // Position in this list does not decide the painting order. Each brick goes to its own row and
    // column, and the grid is what gets painted.
    std::vector<Cell> cells;
    std::vector<Patch> patches;
    std::string failure;  // the error painting ends in; empty when it succeeds
};

// GoogleTest finds this by argument type, so it must stay in the namespace of PaintCase. It then
// prints the name instead of the raw bytes of the struct.
void PrintTo(const PaintCase& c, std::ostream* out) {
    *out << c.name;
}

Patch CreamAt(QRect area) {
    return Patch{area, std::nullopt, {}};
}

// Brick pictures are 50 by 20, and a destination pixel takes the source pixel under its centre:
// (2x + 1) * 50 / (2 * width), rounded down. At width 25 that is 2x + 1, so pixel 0 shows column
// 1. At width 70, pixel 0 shows column 0 and pixel 69 shows 139 * 50 / 140 = 49. At width 100 it
// comes to x / 2.
std::vector<PaintCase> PaintCases() {
    // In the number range case pixel 0 lies 2^31 pixels from the left edge of a brick 2^32 - 1
    // wide, so its column is just over 25, and all 765 visible columns round to 25. Rows give 10
    // in the same way. The two bricks of type 9 lie wholly beside or above the picture and must
    // leave it alone. Such widths do not fit in 32 bits, which makes this the case that catches an
    // overflow.
    return {
        {"TwiceTheSize",
         {{1, 1, 4, 100, 100, 200, 140}},
         {{QRect(100, 100, 100, 40), 4, [](int x, int y) { return QPoint(x / 2, y / 2); }},
          CreamAt(QRect(99, 100, 1, 40)),
          CreamAt(QRect(200, 100, 1, 40)),
          CreamAt(QRect(700, 400, 10, 10))},
         ""},
        {"HalfTheSize",
         {{1, 1, 7, 300, 100, 325, 110}},
         {{QRect(300, 100, 25, 10), 7, [](int x, int y) { return QPoint(2 * x + 1, 2 * y + 1); }},
          CreamAt(QRect(325, 100, 1, 10))},
         ""},
        {"RightBeforeLeftMirrorsLeftToRight",
         {{1, 1, 2, 450, 160, 400, 180}},
         {{QRect(400, 160, 50, 20), 2, [](int x, int y) { return QPoint(49 - x, y); }}},
         ""},
        {"BottomAboveTopMirrorsTopToBottom",
         {{1, 1, 2, 500, 220, 550, 200}},
         {{QRect(500, 200, 50, 20), 2, [](int x, int y) { return QPoint(x, 19 - y); }}},
         ""},
        {"NoWidthOrNoHeightDrawsNothing",
         {{1, 1, 3, 600, 100, 600, 140}, {1, 2, 3, 620, 100, 680, 100}},
         {CreamAt(QRect(598, 95, 5, 50)), CreamAt(QRect(615, 98, 70, 5))},
         ""},
        {"ALaterBrickCoversAnEarlierOne",
         {{1, 1, 3, 100, 100, 150, 120}, {1, 2, 5, 90, 90, 160, 130}},
         {{QRect(90, 90, 70, 40), 5,
           [](int x, int y) { return QPoint(((2 * x + 1) * 50) / 140, ((2 * y + 1) * 20) / 80); }}},
         ""},
        // 2_1 lies under 2_3, which is never drawn because the painting stops at 2_2: 2_1 shows.
        {"ABrickUnderOneNeverDrawnShows",
         {{2, 1, 3, 300, 300, 350, 320}, {2, 2, 99, 500, 500, 550, 520}, {2, 3, 5, 290, 290, 360, 330}},
         {{QRect(300, 300, 50, 20), 3, [](int x, int y) { return QPoint(x, y); }},
          CreamAt(QRect(290, 290, 10, 40)),
          CreamAt(QRect(500, 500, 50, 20))},
         "Resource STEIN99 not found"},
        {"AMissingPictureStopsThePaintingAtItsCell",
         {{1, 1, 3, 100, 100, 150, 120}, {1, 2, 12, 200, 100, 250, 120}, {1, 3, 3, 300, 100, 350, 120}},
         {{QRect(100, 100, 50, 20), 3, [](int x, int y) { return QPoint(x, y); }},
          CreamAt(QRect(200, 100, 50, 20)),
          CreamAt(QRect(300, 100, 50, 20))},
         "Resource STEIN12 not found"},
        {"NegativeTypeHasNoPicture",
         {{1, 1, -1, 100, 100, 150, 120}},
         {CreamAt(QRect(100, 100, 50, 20))},
         "Resource STEIN-1 not found"},
        // 2^32 - 1 pixels wide and high: the visible part lies just past the middle of the picture.
        {"EdgesOfTheNumberRangeAreClipped",
         {{1, 1, 8, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
          {1, 2, 9, INT_MAX, 0, INT_MAX - 100, 560},
          {1, 3, 9, INT_MIN, INT_MIN, INT_MIN + 50, INT_MIN + 20}},
         {{QRect(0, 0, 765, 560), 8, [](int, int) { return QPoint(25, 10); }}},
         ""},
    };
}

class PaintLevelTest : public ::testing::TestWithParam<PaintCase> {};

TEST_P(PaintLevelTest, PaintsTheBackgroundThenTheBricksInGridOrder) {
    const PaintCase& c = GetParam();
    BrickGrid grid{};
    for (const Cell& cell : c.cells) {
        // Cell 2_3 of the table, for example, lands in grid[1][2].
        grid[cell.row - 1][cell.column - 1] =
            TBrick{true, cell.typ, cell.left, cell.top, cell.right, cell.bottom};
    }
    PlayfieldImage image;
    QImage stamp;
    std::string failure;
    // An expected error does not end the test: the picture is still examined afterwards, because
    // the bricks before the failing cell must be there and those after it must not.
    try {
        PaintLevel(grid, image, &stamp);
    } catch (const ResourceNotFound& error) {
        failure = error.what();
    }
    // Works both ways: an error where none is expected fails, and so does a missing one, since the
    // text then stays empty.
    EXPECT_EQ(failure, c.failure);

    const QImage& picture = image.Picture();
    // Stops here on a wrong size, because the patches below are read at fixed coordinates.
    ASSERT_EQ(picture.size(), QSize(765, 560));
    for (const Patch& patch : c.patches) {
        // RGB32 makes each pixel opaque, so the values can be compared directly with those of the
        // picture. Background patches get a null image that is never read.
        const QImage brick =
            patch.typ ? LoadBrickPicture(*patch.typ).convertToFormat(QImage::Format_RGB32) : QImage();
        for (int y = 0; y < patch.area.height(); ++y) {
            for (int x = 0; x < patch.area.width(); ++x) {
                // The source function maps the patch pixel back to the brick picture, so mirroring
                // and scaling are checked at each pixel of the patch and not by samples.
                const QRgb expected = patch.typ ? brick.pixel(patch.source(x, y)) : Cream;
                ASSERT_EQ(picture.pixel(patch.area.x() + x, patch.area.y() + y), expected)
                    << "at " << patch.area.x() + x << "," << patch.area.y() + y;
            }
        }
    }
}

// The case name becomes part of the test name, so it has to be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, PaintLevelTest, ::testing::ValuesIn(PaintCases()),
                         [](const ::testing::TestParamInfo<PaintCase>& info) { return info.param.name; });

TEST(PaintLevelTest, LoadsEachPictureIntoTheStampAndAnEmptyGridIsAllCream) {
    BrickGrid grid{};
    PlayfieldImage image;
    // The stamp argument may be left out.
    PaintLevel(grid, image);
    const QImage& picture = image.Picture();
    for (const QPoint p :
         {QPoint(0, 0), QPoint(764, 0), QPoint(0, 559), QPoint(764, 559), QPoint(400, 300)}) {
        EXPECT_EQ(picture.pixel(p), Cream) << p.x() << "," << p.y();
    }

    // The stamp holds the last brick's whole picture when painting is done.
    grid[0][0] = TBrick{true, 4, 7, 0, 57, 20};
    // Row 4 comes after row 1 in grid order, so type 11 is the last picture loaded and the one the
    // stamp must hold.
    grid[3][2] = TBrick{true, 11, 107, 60, 157, 80};
    QImage stamp;
    PaintLevel(grid, image, &stamp);
    EXPECT_EQ(stamp, LoadBrickPicture(11));
}

// One pixel of the pen along the rectangle's own edges, the brush inside; whatever lies outside
// the picture is cut off, and the outline is drawn only where the rectangle's own edge lies inside.
struct FillCase {
    std::string name;
    std::int32_t left, top, right, bottom;
    // The part of the rectangle inside the picture, with its edges put in order; an empty QRect
    // when nothing is painted.
    QRect painted;
    std::vector<QPoint> pen;
    std::vector<QPoint> brush;
    // Points that must keep the white of a new image; nothing has painted the cream background
    // here.
    std::vector<QPoint> untouched;
};

void PrintTo(const FillCase& c, std::ostream* out) {
    *out << c.name;
}

class FillRectTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillRectTest, OutlineInThePenFillInTheBrushClippedToThePicture) {
    const FillCase& c = GetParam();
    PlayfieldImage image;
    image.SetPenColor(Qt::red);
    image.SetBrushColor(Qt::blue);
    // The area is asked for before anything is drawn and must agree with what FillRect then
    // reports.
    EXPECT_EQ(image.PaintedArea(c.left, c.top, c.right, c.bottom), c.painted);
    EXPECT_EQ(image.FillRect(c.left, c.top, c.right, c.bottom), c.painted);
    const QImage& picture = image.Picture();
    for (const QPoint p : c.pen) {
        EXPECT_EQ(picture.pixel(p), QColor(Qt::red).rgb()) << p.x() << "," << p.y();
    }
    for (const QPoint p : c.brush) {
        EXPECT_EQ(picture.pixel(p), QColor(Qt::blue).rgb()) << p.x() << "," << p.y();
    }
    for (const QPoint p : c.untouched) {
        EXPECT_EQ(picture.pixel(p), QColor(Qt::white).rgb()) << p.x() << "," << p.y();
    }
}

// Right and bottom are exclusive: a rectangle from 10,10 to 20,15 covers x 10 to 19 and y 10 to
// 14, so 19,14 is pen and 20,12 is untouched. From -5,-5 to 3,3 the left and top edges fall
// outside, so 0,0 shows the brush, while column 2 and row 2 carry the pen. Over the whole number
// range no edge is visible, and even the corners are brush.
INSTANTIATE_TEST_SUITE_P(
    Table, FillRectTest,
    ::testing::Values(FillCase{"Inside",
                               10,
                               10,
                               20,
                               15,
                               QRect(10, 10, 10, 5),
                               {{10, 10}, {19, 14}, {10, 12}, {19, 12}, {15, 10}},
                               {{11, 11}, {18, 13}},
                               {{9, 10}, {20, 12}, {15, 15}}},
                      FillCase{"EdgesTheWrongWayRound",
                               20,
                               15,
                               10,
                               10,
                               QRect(10, 10, 10, 5),
                               {{10, 10}, {19, 14}, {10, 12}},
                               {{11, 11}, {18, 13}},
                               {{20, 12}, {15, 15}}},
                      FillCase{"OverTheTopLeftCorner",
                               -5,
                               -5,
                               3,
                               3,
                               QRect(0, 0, 3, 3),
                               {{2, 0}, {0, 2}, {2, 2}},
                               {{0, 0}, {1, 1}},
                               {{3, 3}, {3, 0}}},
                      FillCase{"WholeNumberRange",
                               INT_MIN,
                               INT_MIN,
                               INT_MAX,
                               INT_MAX,
                               QRect(0, 0, 765, 560),
                               {},
                               {{0, 0}, {764, 559}},
                               {}},
                      FillCase{"OutsideThePicture", 800, 10, 900, 20, QRect(), {}, {}, {{764, 10}}},
                      FillCase{"NoWidth", 10, 10, 10, 20, QRect(), {}, {}, {{10, 10}, {9, 15}}}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return info.param.name; });

TEST(StretchDrawTest, ReturnsWhatChangedAndLeavesTheRestAlone) {
    PlayfieldImage image;
    const QImage brick = LoadBrickPicture(0);
    // The target is 50 by 20 but reaches past the picture's 765 by 560, which leaves 765 - 740 =
    // 25 by 560 - 550 = 10.
    EXPECT_EQ(image.StretchDraw(brick, 740, 550, 790, 570), QRect(740, 550, 25, 10));
    EXPECT_EQ(image.StretchDraw(brick, 10, 10, 10, 30), QRect());
    EXPECT_EQ(image.StretchDraw(QImage(), 10, 10, 60, 30), QRect());
    // This point lies inside the target of the call with the null image, so white here shows that
    // the call drew nothing.
    EXPECT_EQ(image.Picture().pixel(30, 20), QColor(Qt::white).rgb());
}

}  // namespace
}  // namespace tessaroll

int main(int argc, char** argv) {
    // Pictures need a GUI application; nothing here is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        // Set only when the variable is unset or empty, so a platform chosen by the caller is
        // kept. It must come before the application object, which reads it while being
        // constructed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Declared in main so that it outlives all the tests.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
