// The picture room as the game and the editor draw with it: filled rectangles with their outline,
// levels painted brick by brick with nearest-pixel scaling, mirroring and clipping, the sprites and
// the status panel over the field, and the frame composed of them. No toolkit.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "core/Cell.h"
#include "pictures/ResourceNotFound.h"
#include "playfield/GamePictures.h"
#include "playfield/PaintLevel.h"
#include "playfield/PictureRect.h"
#include "playfield/PlayfieldFrame.h"
#include "playfield/PlayfieldImage.h"
#include "playfield/Sprite.h"
#include "playfield/StatusPanel.h"

namespace tessaroll {
namespace {

const std::uint32_t Cream = ColorFromBgr(PlayfieldBackground);
constexpr std::uint32_t Red = 0xFFFF0000;
constexpr std::uint32_t Blue = 0xFF0000FF;

struct Point {
    int px;
    int py;
    int x() const { return px; }
    int y() const { return py; }
};
using Rect = PictureRect;
std::uint32_t PixelAt(const PixelBuffer& picture, Point p) {
    return picture.Pixel(p.x(), p.y());
}

struct PaintedCell {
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
    Rect area;
    std::optional<int> typ;
    std::function<Point(int x, int y)> source;
};

struct PaintCase {
    std::string name;
    std::vector<PaintedCell> cells;
    std::vector<Patch> patches;
    std::string failure;  // the error painting ends in; empty when it succeeds
};

// GoogleTest finds this by argument type, so it must stay in the namespace of PaintCase. It then
// prints the name instead of the raw bytes of the struct.
void PrintTo(const PaintCase& c, std::ostream* out) {
    *out << c.name;
}

Patch CreamAt(Rect area) {
    return Patch{area, std::nullopt, {}};
}

std::vector<PaintCase> PaintCases() {
    return {
        {"TwiceTheSize",
         {{1, 1, 4, 100, 100, 200, 140}},
         {{Rect{100, 100, 100, 40}, 4,
           [](int x, int y) {
               return Point{x / 2, y / 2};
           }},
          CreamAt(Rect{99, 100, 1, 40}),
          CreamAt(Rect{200, 100, 1, 40}),
          CreamAt(Rect{700, 400, 10, 10})},
         ""},
        {"HalfTheSize",
         {{1, 1, 7, 300, 100, 325, 110}},
         {{Rect{300, 100, 25, 10}, 7,
           [](int x, int y) {
               return Point{2 * x + 1, 2 * y + 1};
           }},
          CreamAt(Rect{325, 100, 1, 10})},
         ""},
        {"RightBeforeLeftMirrorsLeftToRight",
         {{1, 1, 2, 450, 160, 400, 180}},
         {{Rect{400, 160, 50, 20}, 2,
           [](int x, int y) {
               return Point{49 - x, y};
           }}},
         ""},
        {"BottomAboveTopMirrorsTopToBottom",
         {{1, 1, 2, 500, 220, 550, 200}},
         {{Rect{500, 200, 50, 20}, 2,
           [](int x, int y) {
               return Point{x, 19 - y};
           }}},
         ""},
        {"NoWidthOrNoHeightDrawsNothing",
         {{1, 1, 3, 600, 100, 600, 140}, {1, 2, 3, 620, 100, 680, 100}},
         {CreamAt(Rect{598, 95, 5, 50}), CreamAt(Rect{615, 98, 70, 5})},
         ""},
        {"ALaterBrickCoversAnEarlierOne",
         {{1, 1, 3, 100, 100, 150, 120}, {1, 2, 5, 90, 90, 160, 130}},
         {{Rect{90, 90, 70, 40}, 5,
           [](int x, int y) {
               return Point{((2 * x + 1) * 50) / 140, ((2 * y + 1) * 20) / 80};
           }}},
         ""},
        // 2_1 lies under 2_3, which is never drawn because the painting stops at 2_2: 2_1 shows.
        {"ABrickUnderOneNeverDrawnShows",
         {{2, 1, 3, 300, 300, 350, 320}, {2, 2, 99, 500, 500, 550, 520}, {2, 3, 5, 290, 290, 360, 330}},
         {{Rect{300, 300, 50, 20}, 3,
           [](int x, int y) {
               return Point{x, y};
           }},
          CreamAt(Rect{290, 290, 10, 40}),
          CreamAt(Rect{500, 500, 50, 20})},
         "Resource STEIN99 not found"},
        {"AMissingPictureStopsThePaintingAtItsCell",
         {{1, 1, 3, 100, 100, 150, 120}, {1, 2, 12, 200, 100, 250, 120}, {1, 3, 3, 300, 100, 350, 120}},
         {{Rect{100, 100, 50, 20}, 3,
           [](int x, int y) {
               return Point{x, y};
           }},
          CreamAt(Rect{200, 100, 50, 20}),
          CreamAt(Rect{300, 100, 50, 20})},
         "Resource STEIN12 not found"},
        {"NegativeTypeHasNoPicture",
         {{1, 1, -1, 100, 100, 150, 120}},
         {CreamAt(Rect{100, 100, 50, 20})},
         "Resource STEIN-1 not found"},
        // 2^32 - 1 pixels wide and high: the visible part lies just past the middle of the picture.
        {"EdgesOfTheNumberRangeAreClipped",
         {{1, 1, 8, INT_MIN, INT_MIN, INT_MAX, INT_MAX},
          {1, 2, 9, INT_MAX, 0, INT_MAX - 100, 560},
          {1, 3, 9, INT_MIN, INT_MIN, INT_MIN + 50, INT_MIN + 20}},
         {{Rect{0, 0, 765, 560}, 8,
           [](int, int) {
               return Point{25, 10};
           }}},
         ""},
    };
}

class PaintLevelTest : public ::testing::TestWithParam<PaintCase> {};

TEST_P(PaintLevelTest, PaintsTheBackgroundThenTheBricksInGridOrder) {
    const PaintCase& c = GetParam();
    BrickGrid grid{};
    for (const PaintedCell& cell : c.cells) {
        BrickAt(grid, Cell{cell.row, cell.column}) =
            TBrick{true, cell.typ, cell.left, cell.top, cell.right, cell.bottom};
    }
    PlayfieldImage image;
    PixelBuffer stamp;
    std::string failure;
    try {
        PaintLevel(grid, image, &stamp);
    } catch (const ResourceNotFound& error) {
        failure = error.what();
    }
    EXPECT_EQ(failure, c.failure);

    const PixelBuffer& picture = image.Picture();
    ASSERT_EQ(picture.Width(), 765);
    ASSERT_EQ(picture.Height(), 560);
    for (const Patch& patch : c.patches) {
        const PixelBuffer brick = patch.typ ? BrickPicture(*patch.typ) : PixelBuffer();
        for (int y = 0; y < patch.area.height; ++y) {
            for (int x = 0; x < patch.area.width; ++x) {
                const std::uint32_t expected = patch.typ ? PixelAt(brick, patch.source(x, y)) : Cream;
                ASSERT_EQ(picture.Pixel(patch.area.left + x, patch.area.top + y), expected)
                    << "at " << patch.area.left + x << "," << patch.area.top + y;
            }
        }
    }
}

// The case name becomes part of the test name, so it has to be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, PaintLevelTest, ::testing::ValuesIn(PaintCases()),
                         [](const ::testing::TestParamInfo<PaintCase>& info) { return info.param.name; });

// A shell that has its pictures elsewhere hands its own source: it is asked once per visible cell in
// grid order, and its failure stops the painting there as a missing picture does.
TEST(PaintLevelTest, TakesTheBrickPicturesFromTheSourceGiven) {
    BrickGrid grid{};
    BrickAt(grid, Cell{1, 2}) = TBrick{true, 7, 0, 0, 50, 20};
    BrickAt(grid, Cell{2, 1}) = TBrick{true, 3, 100, 0, 150, 20};
    BrickAt(grid, Cell{3, 1}) = TBrick{true, 5, 200, 0, 250, 20};
    std::vector<std::int32_t> asked;
    const BrickPictureSource source = [&asked](std::int32_t typ) {
        asked.push_back(typ);
        if (typ == 5) {
            throw ResourceNotFound("STEIN5");
        }
        return PixelBuffer(50, 20, 0xFF000000U | static_cast<std::uint32_t>(typ));
    };
    PlayfieldImage image;
    EXPECT_THROW(PaintLevel(grid, image, nullptr, source), ResourceNotFound);
    EXPECT_EQ(asked, (std::vector<std::int32_t>{7, 3, 5}));
    EXPECT_EQ(image.Picture().Pixel(10, 10), 0xFF000007U);
    EXPECT_EQ(image.Picture().Pixel(110, 10), 0xFF000003U);
    EXPECT_EQ(image.Picture().Pixel(210, 10), Cream);
}

TEST(PaintLevelTest, LoadsEachPictureIntoTheStampAndAnEmptyGridIsAllCream) {
    BrickGrid grid{};
    PlayfieldImage image;
    PaintLevel(grid, image);
    const PixelBuffer& picture = image.Picture();
    for (const Point p : {Point{0, 0}, Point{764, 0}, Point{0, 559}, Point{764, 559}, Point{400, 300}}) {
        EXPECT_EQ(PixelAt(picture, p), Cream) << p.x() << "," << p.y();
    }

    // The stamp holds the last brick's whole picture when painting is done.
    grid[0][0] = TBrick{true, 4, 7, 0, 57, 20};
    grid[3][2] = TBrick{true, 11, 107, 60, 157, 80};
    PixelBuffer stamp;
    PaintLevel(grid, image, &stamp);
    EXPECT_EQ(stamp, BrickPicture(11));
}

// One pixel of the pen along the rectangle's own edges, the brush inside; whatever lies outside
// the picture is cut off, and the outline is drawn only where the rectangle's own edge lies inside.
struct FillCase {
    std::string name;
    std::int32_t left, top, right, bottom;
    Rect painted;
    std::vector<Point> pen;
    std::vector<Point> brush;
    std::vector<Point> untouched;
};

void PrintTo(const FillCase& c, std::ostream* out) {
    *out << c.name;
}

class FillRectTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillRectTest, OutlineInThePenFillInTheBrushClippedToThePicture) {
    const FillCase& c = GetParam();
    PlayfieldImage image;
    image.SetPenColor(Red);
    image.SetBrushColor(Blue);
    EXPECT_EQ(image.PaintedArea(c.left, c.top, c.right, c.bottom), c.painted);
    EXPECT_EQ(image.FillRect(c.left, c.top, c.right, c.bottom), c.painted);
    const PixelBuffer& picture = image.Picture();
    for (const Point p : c.pen) {
        EXPECT_EQ(PixelAt(picture, p), Red) << p.x() << "," << p.y();
    }
    for (const Point p : c.brush) {
        EXPECT_EQ(PixelAt(picture, p), Blue) << p.x() << "," << p.y();
    }
    for (const Point p : c.untouched) {
        EXPECT_EQ(PixelAt(picture, p), White) << p.x() << "," << p.y();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, FillRectTest,
    ::testing::Values(FillCase{"Inside",
                               10,
                               10,
                               20,
                               15,
                               Rect{10, 10, 10, 5},
                               {{10, 10}, {19, 14}, {10, 12}, {19, 12}, {15, 10}},
                               {{11, 11}, {18, 13}},
                               {{9, 10}, {20, 12}, {15, 15}}},
                      FillCase{"EdgesTheWrongWayRound",
                               20,
                               15,
                               10,
                               10,
                               Rect{10, 10, 10, 5},
                               {{10, 10}, {19, 14}, {10, 12}},
                               {{11, 11}, {18, 13}},
                               {{20, 12}, {15, 15}}},
                      FillCase{"OverTheTopLeftCorner",
                               -5,
                               -5,
                               3,
                               3,
                               Rect{0, 0, 3, 3},
                               {{2, 0}, {0, 2}, {2, 2}},
                               {{0, 0}, {1, 1}},
                               {{3, 3}, {3, 0}}},
                      FillCase{"WholeNumberRange",
                               INT_MIN,
                               INT_MIN,
                               INT_MAX,
                               INT_MAX,
                               Rect{0, 0, 765, 560},
                               {},
                               {{0, 0}, {764, 559}},
                               {}},
                      FillCase{"OutsideThePicture", 800, 10, 900, 20, Rect{}, {}, {}, {{764, 10}}},
                      FillCase{"NoWidth", 10, 10, 10, 20, Rect{}, {}, {}, {{10, 10}, {9, 15}}}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return info.param.name; });

TEST(StretchDrawTest, ReturnsWhatChangedAndLeavesTheRestAlone) {
    PlayfieldImage image;
    const PixelBuffer brick = BrickPicture(0);
    EXPECT_EQ(image.StretchDraw(brick, 740, 550, 790, 570), (Rect{740, 550, 25, 10}));
    EXPECT_EQ(image.StretchDraw(brick, 10, 10, 10, 30), Rect{});
    EXPECT_EQ(image.StretchDraw(PixelBuffer(), 10, 10, 60, 30), Rect{});
    EXPECT_EQ(image.Picture().Pixel(30, 20), White);
}

TEST(GamePicturesTest, EachPictureHasItsSizeAndUnknownTypesNameTheMissingResource) {
    for (int typ = 0; typ <= 11; ++typ) {
        const PixelBuffer brick = BrickPicture(typ);
        EXPECT_EQ(brick.Width(), 50) << typ;
        EXPECT_EQ(brick.Height(), 20) << typ;
    }
    EXPECT_EQ(BallPicture().Width(), 18);
    EXPECT_EQ(PaddlePicture().Width(), 100);
    EXPECT_EQ(PaddlePicture().Height(), 10);
    EXPECT_EQ(PanelPicture().Width(), 141);
    EXPECT_EQ(PanelPicture().Height(), 95);
    const struct {
        int typ;
        const char* message;
    } cases[] = {{12, "Resource STEIN12 not found"},
                 {-1, "Resource STEIN-1 not found"},
                 {INT_MIN, "Resource STEIN-2147483648 not found"}};
    for (const auto& c : cases) {
        try {
            BrickPicture(c.typ);
            ADD_FAILURE() << "no exception for " << c.typ;
        } catch (const ResourceNotFound& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
    EXPECT_THROW(GamePicture("icon"), ResourceNotFound);
}

// A sprite's picture scaled as the game scales it: a target pixel whose middle falls exactly between
// two source pixels takes the earlier one (18 pixels onto 20: pixel 9's middle is 8.55, pixel 0's
// 0.45; 18 onto 1: the middle is 9.0, which takes 8).
TEST(SpriteTest, ScalesWithNearestPixelsTakingTheEarlierOneOnATie) {
    PixelBuffer source(18, 2);
    for (int x = 0; x < 18; ++x) {
        source.SetPixel(x, 0, 0xFF000000U | static_cast<std::uint32_t>(x));
        source.SetPixel(x, 1, 0xFF000100U | static_cast<std::uint32_t>(x));
    }
    const PixelBuffer one = ScaledPicture(source, 1, 1);
    EXPECT_EQ(one.Pixel(0, 0) & 0xFF, 8U);
    const PixelBuffer wide = ScaledPicture(source, 36, 4);
    for (int x = 0; x < 36; ++x) {
        EXPECT_EQ(wide.Pixel(x, 0) & 0xFF, static_cast<std::uint32_t>(x / 2)) << x;
    }
    EXPECT_EQ(wide.Pixel(0, 1), source.Pixel(0, 0));
    EXPECT_EQ(wide.Pixel(0, 2), source.Pixel(0, 1));
    EXPECT_EQ(ScaledPicture(source, 0, 5).Width(), 0);
}

// The frame of a small level: the ball's see-through corners and the panel's green checks show
// what lies below; the bevel lies over everything; only the rectangles composed change.
TEST(PlayfieldFrameTest, SpritesAndPanelOverTheFieldInChangedAreasOnly) {
    PlayfieldImage field;
    BrickGrid grid{};
    grid[0][0] = TBrick{true, 4, 0, 500, 200, 560};  // a brick under the panel
    PaintLevel(grid, field);
    Sprite ball(BallPicture(), true);
    Sprite paddle(PaddlePicture(), false);
    const PictureControl panel(PanelPicture(), true, PictureRect{0, 504, 97, 57});
    const BevelFrame bevel(PictureRect{0, 504, 97, 57}, 0xFF808080, 0xFFFFFFFF);
    PlayfieldFrame frame(field);
    frame.SetSprites({&ball, &paddle});
    frame.SetPanel(&panel, &bevel);

    // Placing a sprite says what to draw again: old and new box together.
    EXPECT_EQ(ball.Place(PictureRect{300, 300, 20, 20}), (PictureRect{300, 300, 20, 20}));
    EXPECT_EQ(ball.Place(PictureRect{304, 296, 20, 20}), (PictureRect{300, 296, 24, 24}));
    EXPECT_EQ(ball.Place(PictureRect{304, 296, 20, 20}), PictureRect{});
    paddle.Place(PictureRect{40, 505, 60, 10});
    const PictureRect everything{0, 0, 765, 560};
    frame.Compose(std::span(&everything, 1));
    const PixelBuffer& shown = frame.Pixels();

    // The ball: its corner is the field's cream, its middle the ball's own picture.
    const PixelBuffer ballShown = ScaledPicture(BallPicture(), 20, 20);
    EXPECT_EQ(shown.Pixel(304, 296), Cream);
    EXPECT_EQ(shown.Pixel(314, 306), ballShown.Pixel(10, 10));

    // The panel: its green checks show the paddle or the brick below, its white ones are white.
    const PixelBuffer panelPicture = PanelPicture();
    const std::uint32_t green = panelPicture.Pixel(0, 94);
    const PixelBuffer paddleShown = ScaledPicture(PaddlePicture(), 60, 10);
    int seeThrough = 0;
    int covering = 0;
    for (int y = 505; y < 515; ++y) {
        for (int x = 1; x < 96; ++x) {
            const std::uint32_t own = panelPicture.Pixel(x, y - 504);
            std::uint32_t below = field.Picture().Pixel(x, y);
            if (x >= 40 && x < 100) {
                below = paddleShown.Pixel(x - 40, y - 505);
            }
            ASSERT_EQ(shown.Pixel(x, y), own == green ? below : own) << x << "," << y;
            (own == green ? seeThrough : covering)++;
        }
    }
    EXPECT_GT(seeThrough, 0);
    EXPECT_GT(covering, 0);
    // The bevel: shadow along the top and left, light along the bottom and right.
    EXPECT_EQ(shown.Pixel(0, 504), 0xFF808080);
    EXPECT_EQ(shown.Pixel(95, 504), 0xFF808080);
    EXPECT_EQ(shown.Pixel(96, 504), 0xFFFFFFFF);
    EXPECT_EQ(shown.Pixel(0, 559), 0xFF808080);
    EXPECT_EQ(shown.Pixel(96, 530), 0xFFFFFFFF);  // the right line; the bottom one lies below the field

    // Moving the ball and composing only its rectangle leaves everything else as it was, even
    // though the field changed elsewhere meanwhile.
    const PixelBuffer before = shown;
    field.SetBrushColor(Red);
    field.SetPenColor(Red);
    field.FillRect(600, 100, 700, 150);
    const PictureRect moved = ball.Place(PictureRect{310, 290, 20, 20});
    frame.Compose(std::span(&moved, 1));
    EXPECT_EQ(shown.Pixel(650, 120), before.Pixel(650, 120));
    EXPECT_EQ(shown.Pixel(304, 296), Cream);  // where the ball was: the field again
    EXPECT_EQ(shown.Pixel(320, 300), ballShown.Pixel(10, 10));
    int changed = 0;
    for (int y = 0; y < 560; ++y) {
        for (int x = 0; x < 765; ++x) {
            if (shown.Pixel(x, y) != before.Pixel(x, y)) {
                ASSERT_TRUE(moved.Contains(x, y)) << x << "," << y;
                ++changed;
            }
        }
    }
    EXPECT_GT(changed, 0);
    // Hidden, the sprite is drawn no more; a box far outside the frame draws nothing.
    const PictureRect hidden = ball.SetVisible(false);
    frame.Compose(std::span(&hidden, 1));
    EXPECT_EQ(shown.Pixel(320, 300), Cream);
    const PictureRect far{-100000, 1 << 20, 50, 50};
    frame.Compose(std::span(&far, 1));
}

}  // namespace
}  // namespace tessaroll
