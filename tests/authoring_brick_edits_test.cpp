// The rules of the editor's free bricks without a window: what a click and a rubber band select,
// how far a move or a resize goes with and without snapping, the brick a drag draws, and the cell a
// new brick goes into.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "authoring/BrickEdits.h"
#include "core/Cell.h"
#include "core/Level.h"
#include "playfield/GridMapping.h"

namespace tessaroll {

void PrintTo(const Cell& cell, std::ostream* out) {
    *out << cell.row << '_' << cell.column;
}
void PrintTo(const TBrick& b, std::ostream* out) {
    *out << (b.visible ? "" : "invisible ") << b.typ << " (" << b.left << ", " << b.top << ")-(" << b.right
         << ", " << b.bottom << ")";
}
void PrintTo(const FieldOffset& o, std::ostream* out) {
    *out << "(" << o.dx << ", " << o.dy << ")";
}

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A: a grid brick in 2_2 (57, 80)-(107, 100). B: in 3_1, lying over A's lower right corner and
// drawn after it. C: in 5_5, alone in the middle (300, 300)-(360, 330), on a grid row's top line. D:
// in 25_1, reaching out of the field to the left and below.
constexpr Cell A{2, 2};
constexpr Cell B{3, 1};
constexpr Cell C{5, 5};
constexpr Cell D{25, 1};

Level Sample() {
    Level level;
    BrickAt(level.cells, A) = GridBrick(A, 4);
    BrickAt(level.cells, B) = TBrick{true, 5, 90, 90, 140, 120};
    BrickAt(level.cells, C) = TBrick{true, 1, 300, 300, 360, 330};
    BrickAt(level.cells, D) = TBrick{true, 2, -20, 540, 30, 570};
    return level;
}

// Every cell holding a grid brick.
Level FullGrid() {
    Level level;
    for (const Cell cell : GridCells) {
        BrickAt(level.cells, cell) = GridBrick(cell, 3);
    }
    return level;
}

struct ClickCase {
    const char* name;
    std::vector<Cell> before;
    FieldPoint at;
    bool toggle;
    std::vector<Cell> after;
};

TEST(AuthoringSelection, AClickTakesTheBrickDrawnOnTop) {
    const ClickCase cases[] = {
        {"a brick alone", {}, {60, 82}, false, {A}},
        {"where two overlap, the later in grid order", {A}, {95, 95}, false, {B}},
        {"the right edge lies just outside", {A}, {107, 85}, false, {}},
        {"empty space selects nothing", {A, C}, {500, 30}, false, {}},
        {"Shift adds, in grid order", {C}, {60, 82}, true, {A, C}},
        {"Shift takes a selected brick out", {A, C}, {310, 310}, true, {A}},
        {"Shift on empty space keeps the selection", {C}, {500, 30}, true, {C}},
        {"the part of a brick outside the field is still the brick", {}, {-5, 545}, false, {D}},
    };
    const Level level = Sample();
    for (const ClickCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClickSelection(level, c.before, c.at, c.toggle), c.after);
    }
}

TEST(AuthoringSelection, ARubberBandTakesEveryBrickItTouches) {
    const struct {
        const char* name;
        FieldPoint a, b;
        std::vector<Cell> cells;
    } cases[] = {
        {"the whole field", {0, 0}, {764, 559}, {A, B, C, D}},
        {"below A's bottom edge only B", {100, 110}, {120, 115}, {B}},
        {"C's last pixel", {359, 329}, {400, 400}, {C}},
        {"just past C's right and bottom edges", {360, 330}, {400, 400}, {}},
        {"drawn up and to the left", {400, 400}, {359, 329}, {C}},
        {"a band of one pixel", {60, 82}, {60, 82}, {A}},
    };
    const Level level = Sample();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BandSelection(level, c.a, c.b), c.cells);
    }
    EXPECT_EQ(AllBricks(level), (std::vector<Cell>{A, B, C, D}));
    EXPECT_EQ(AllBricks(FullGrid()).size(), GridCells.size());
}

struct MoveCase {
    const char* name;
    Level level;
    std::vector<Cell> selection;
    FieldOffset wanted;
    bool snap;
    FieldOffset got;
};

void PrintTo(const MoveCase& c, std::ostream* out) {
    *out << c.name;
}

class AuthoringMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(AuthoringMoveTest, GoesAsFarAsTheRulesLet) {
    const MoveCase& c = GetParam();
    const FieldOffset offset = MoveOffset(c.level, c.selection, c.wanted, c.snap);
    EXPECT_EQ(offset, c.got);

    // Only the selected bricks move, by the offset, each in its own cell.
    Level moved = c.level;
    MoveBricks(moved, c.selection, offset);
    for (const Cell cell : GridCells) {
        TBrick expected = BrickAt(c.level.cells, cell);
        if (expected.visible &&
            std::find(c.selection.begin(), c.selection.end(), cell) != c.selection.end()) {
            expected.left += offset.dx;
            expected.right += offset.dx;
            expected.top += offset.dy;
            expected.bottom += offset.dy;
        }
        ASSERT_EQ(BrickAt(moved.cells, cell), expected) << cell.row << "_" << cell.column;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moves, AuthoringMoveTest,
    ::testing::Values(
        MoveCase{"without snapping as wanted", Sample(), {C}, {3, 0}, false, {3, 0}},
        // C's left edge 303 is 4 from the grid line at 307; its top edge stays on its line.
        MoveCase{"onto a grid line", Sample(), {C}, {3, 0}, true, {7, 0}},
        // A's top 88 is 2 from B's top edge at 90 (the nearest grid lines are 8 away).
        MoveCase{"onto another brick's edge", Sample(), {A}, {0, 8}, true, {0, 10}},
        MoveCase{"Alt: no snapping", Sample(), {A}, {0, 8}, false, {0, 8}},
        MoveCase{"nothing within reach", Sample(), {C}, {20, 0}, true, {20, 0}},
        MoveCase{"stops at the field's right edge", Sample(), {C}, {500, 0}, false, {405, 0}},
        MoveCase{
            "the selection stops at its first brick's wall", Sample(), {A, C}, {-60, 0}, false, {-57, 0}},
        // D reaches out to the left and below: no further that way, but freely back in.
        MoveCase{"a brick outside goes no further out", Sample(), {D}, {-10, 5}, false, {0, 0}},
        MoveCase{"a brick outside may come back in", Sample(), {D}, {10, -5}, false, {10, -5}},
        MoveCase{"nothing selected moves nothing", Sample(), {}, {10, 10}, true, {0, 0}},
        MoveCase{
            "an empty cell in the selection is left out", Sample(), {C, Cell{9, 9}}, {3, 0}, true, {7, 0}},
        // The whole grid: 3 px off its lines snaps back; without snapping the bottom row already
        // lies on the field's bottom edge and the right column 8 px from the right one.
        MoveCase{"the full grid snaps back onto its lines",
                 FullGrid(),
                 AllBricks(FullGrid()),
                 {3, 3},
                 true,
                 {0, 0}},
        MoveCase{
            "the full grid without snapping", FullGrid(), AllBricks(FullGrid()), {10, 3}, false, {8, 0}}),
    [](const ::testing::TestParamInfo<MoveCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p != '\0'; ++p) {
            name += std::isalnum(static_cast<unsigned char>(*p)) != 0 ? *p : '_';
        }
        return name;
    });

TEST(AuthoringResize, TheMovedEdgesSnapAndKeepTheBrickSane) {
    const Level level = Sample();
    const TBrick c = BrickAt(level.cells, C);
    const TBrick a = BrickAt(level.cells, A);
    const struct {
        const char* name;
        Cell cell;
        TBrick start;
        unsigned edges;
        FieldOffset drag;
        bool snap;
        TBrick want;
    } cases[] = {
        {"right edge without snapping", C, c, RightEdge, {20, 0}, false, {true, 1, 300, 300, 380, 330}},
        {"right edge onto a grid line", C, c, RightEdge, {45, 0}, true, {true, 1, 300, 300, 407, 330}},
        {"right edge onto another brick's edge", A, a, RightEdge, {31, 0}, true, {true, 4, 57, 80, 140, 100}},
        // The brick's own old edge at 360 is no snapping line.
        {"not back onto its own edge", C, c, RightEdge, {3, 0}, true, {true, 1, 300, 300, 363, 330}},
        {"the left edge stops short of the right",
         C,
         c,
         LeftEdge,
         {100, 0},
         false,
         {true, 1, 358, 300, 360, 330}},
        {"a corner stops at the field's edges",
         C,
         c,
         LeftEdge | TopEdge,
         {-303, -310},
         false,
         {true, 1, 0, 0, 360, 330}},
        {"the vertical drag leaves left and right",
         C,
         c,
         BottomEdge,
         {50, 15},
         false,
         {true, 1, 300, 300, 360, 345}},
        {"a mirrored brick comes the right way round",
         C,
         TBrick{true, 1, 360, 330, 300, 300},
         RightEdge,
         {10, 0},
         false,
         {true, 1, 300, 300, 370, 330}},
        {"an edge outside the field stays where it is",
         D,
         BrickAt(level.cells, D),
         RightEdge,
         {-5, 0},
         false,
         {true, 2, -20, 540, 25, 570}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(ResizedBrick(level, t.cell, t.start, t.edges, t.drag, t.snap), t.want);
    }
}

TEST(AuthoringDrawing, ADragDrawsARectangleInsideTheField) {
    const Level level = Sample();
    const struct {
        const char* name;
        FieldPoint a, b;
        bool snap;
        TBrick want;
    } cases[] = {
        {"as dragged", {100, 150}, {200, 190}, false, {true, 7, 100, 150, 200, 190}},
        {"dragged up and to the left", {200, 190}, {100, 150}, false, {true, 7, 100, 150, 200, 190}},
        {"onto the grid's lines", {105, 143}, {203, 178}, true, {true, 7, 107, 140, 207, 180}},
        {"a click gives a cell's size", {400, 200}, {400, 200}, false, {true, 7, 400, 200, 450, 220}},
        {"a drag along a line gets a cell's height",
         {400, 200},
         {480, 200},
         false,
         {true, 7, 400, 200, 480, 220}},
        {"cut at the field's edges", {700, 550}, {800, 600}, false, {true, 7, 700, 550, 765, 560}},
        {"a click in the corner", {760, 555}, {760, 555}, false, {true, 7, 760, 555, 765, 560}},
        // Left and right would both go onto the line at 107: neither snaps; the top still does.
        {"too small to snap", {105, 143}, {108, 146}, true, {true, 7, 105, 140, 108, 146}},
        // B's right edge at 140 is nearer than the grid line at 157.
        {"onto another brick's edge", {142, 200}, {190, 230}, true, {true, 7, 140, 200, 190, 230}},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(DrawnBrick(level, t.a, t.b, 7, t.snap), t.want);
    }
}

TEST(AuthoringNewCell, TheFreeCellNearestToTheTopLeftCorner) {
    Level taken;
    BrickAt(taken.cells, Cell{13, 7}) = GridBrick({13, 7}, 1);
    Level allButLast = FullGrid();
    BrickAt(allButLast.cells, Cell{25, 15}) = TBrick{};
    const struct {
        const char* name;
        Level level;
        TBrick brick;
        std::optional<Cell> cell;
    } cases[] = {
        {"on a cell's corner", Level{}, TBrick{true, 1, 7, 60, 57, 80}, Cell{1, 1}},
        // Column 7 starts 7 px away, column 6 43 px; row 13 starts at 300.
        {"off the grid", Level{}, TBrick{true, 1, 300, 300, 360, 330}, Cell{13, 7}},
        // 12_7 and 14_7 lie as near (20 px up or down, 7 px across): the first in grid order.
        {"that cell taken: ties go by grid order", taken, TBrick{true, 1, 300, 300, 360, 330}, Cell{12, 7}},
        {"mirrored: its top-left is where it covers", Level{}, TBrick{true, 1, 360, 330, 300, 300},
         Cell{13, 7}},
        {"halfway between two columns", Level{}, TBrick{true, 1, 32, 60, 60, 80}, Cell{1, 1}},
        {"far outside the field", Level{}, TBrick{true, 1, -500, -500, -400, -480}, Cell{1, 1}},
        {"the one free cell", allButLast, TBrick{true, 1, 7, 60, 57, 80}, Cell{25, 15}},
        {"a full grid has none", FullGrid(), TBrick{true, 1, 7, 60, 57, 80}, std::nullopt},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(CellForNewBrick(t.level, t.brick), t.cell);
    }
}

TEST(AuthoringDelete, FreesTheCellsAndLeavesTheRest) {
    Level level = Sample();
    DeleteBricks(level, {A, C, Cell{9, 9}});
    EXPECT_THAT(AllBricks(level), ElementsAre(B, D));
    EXPECT_EQ(BrickAt(level.cells, A), TBrick{});
    EXPECT_EQ(BrickAt(level.cells, B), BrickAt(Sample().cells, B));
    // A freed cell takes the next new brick drawn near it.
    EXPECT_EQ(CellForNewBrick(level, GridBrick(A, 1)), A);
    DeleteBricks(level, AllBricks(level));
    EXPECT_THAT(AllBricks(level), IsEmpty());
}

}  // namespace
}  // namespace tessaroll
