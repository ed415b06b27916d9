// The editor's copy, paste and mirror of free bricks without a window: the clipboard's text of a set
// of bricks and what any text gives back, where pasted bricks go and into which cells, and the
// mirrored rectangles.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "authoring/BrickClipboard.h"
#include "authoring/BrickEdits.h"
#include "core/Cell.h"
#include "core/Level.h"
#include "levels/LevelFile.h"
#include "levels/LevelWriter.h"
#include "playfield/GridMapping.h"

namespace tessaroll {

// GoogleTest finds PrintTo by argument-dependent lookup, so it stands in tessaroll and not in the
// unnamed namespace below. A failure then names a cell as 5_5, the way the level text's sections
// do.
void PrintTo(const Cell& cell, std::ostream* out) {
    *out << cell.row << '_' << cell.column;
}
// The edges are printed as stored, not sorted, so a brick with left 250 and right 210 shows as
// such in a failure.
void PrintTo(const TBrick& b, std::ostream* out) {
    *out << (b.visible ? "" : "invisible ") << b.typ << " (" << b.left << ", " << b.top << ")-(" << b.right
         << ", " << b.bottom << ")";
}

namespace {

// A: a grid brick in 2_2 (57, 80)-(107, 100). C: in 5_5, off the grid (300, 300)-(360, 330). E: in
// 7_3, its edges the wrong way round. D: in 25_1, reaching out of the field to the left and below.
constexpr Cell A{2, 2};
constexpr Cell C{5, 5};
// Left 250 is greater than right 210 and top 200 greater than bottom 190. It shows whether code
// sorts edges that it should carry over as they are.
constexpr Cell E{7, 3};
// It starts 20 px left of the field and ends at 570, 10 px below the bottom edge at 560.
constexpr Cell D{25, 1};

// Each call builds the same level anew, so a test may change its copy and still compare with a
// fresh Sample(). Cells not set here keep the default TBrick, which counts as free.
Level Sample() {
    Level level;
    BrickAt(level.cells, A) = GridBrick(A, 4);
    BrickAt(level.cells, C) = TBrick{true, 1, 300, 300, 360, 330};
    BrickAt(level.cells, E) = TBrick{true, 7, 250, 200, 210, 190};
    BrickAt(level.cells, D) = TBrick{true, 2, -20, 540, 30, 570};
    return level;
}

// Every cell holding a grid brick but those named.
Level FullGridBut(const std::vector<Cell>& free) {
    Level level;
    // The grid is filled first and the named cells are emptied afterwards; the other way round the
    // fill would overwrite them.
    for (const Cell cell : GridCells) {
        BrickAt(level.cells, cell) = GridBrick(cell, 3);
    }
    for (const Cell cell : free) {
        BrickAt(level.cells, cell) = TBrick{};
    }
    return level;
}

// The expected text is compared byte for byte, so the key order, the CRLF line ends and the blank
// line between sections are all fixed here. A change to any of them also has to match what
// LevelFileBytes writes, since both checks use the same sections.
TEST(AuthoringClipboardText, TheSelectedBricksAsTheLevelFileWritesThem) {
    const Level level = Sample();
    // A free cell in the selection and the selection's order count for nothing.
    const std::string text = BricksText(level, {C, Cell{1, 1}, A});
    EXPECT_EQ(text,
              "[2_2]\r\nvisible=1\r\nleft=57\r\ntop=80\r\nright=107\r\nbottom=100\r\ntyp=4\r\n"
              "\r\n"
              "[5_5]\r\nvisible=1\r\nleft=300\r\ntop=300\r\nright=360\r\nbottom=330\r\ntyp=1\r\n");
    // The same sections a saved level holds.
    const std::string file = LevelFileBytes(level);
    EXPECT_NE(file.find(CellSectionBytes(A, BrickAt(level.cells, A))), std::string::npos);
    EXPECT_NE(file.find(CellSectionBytes(D, BrickAt(level.cells, D))), std::string::npos);
    // An empty selection and one of free cells alone both give an empty text, which ReadBricksText
    // answers with NoBricks in the next test.
    EXPECT_EQ(BricksText(level, {}), "");
    EXPECT_EQ(BricksText(level, {Cell{1, 1}}), "");

    // Read back: the same bricks, in grid order, whatever edges they have.
    const ReadBricks back = ReadBricksText(BricksText(level, AllBricks(level)));
    ASSERT_EQ(back.error, PasteError::None);
    // Grid order runs row by row: 2_2, 5_5, 7_3, 25_1. E comes back with its edges still reversed
    // and D still reaching out of the field, so reading neither sorts nor clips.
    EXPECT_EQ(back.bricks, (std::vector<TBrick>{BrickAt(level.cells, A), BrickAt(level.cells, C),
                                                BrickAt(level.cells, E), BrickAt(level.cells, D)}));
}

// A visible cell inside the grid is what makes a brick; text without one ends in NoBricks,
// whatever else it holds. Section numbers decide only the order of the result: 2_15 comes before
// 9_1 although it stands later in the text.
TEST(AuthoringClipboardText, AnyTextIsReadByTheLevelReadersRules) {
    // "[1_1]\nvisible=1\n" in UTF-16 with its mark.
    std::string utf16 = "\xFF\xFE";
    // Each ASCII character becomes its own byte followed by a zero byte, which is UTF-16 with the
    // low byte first, as the mark FF FE announces.
    for (const char c : std::string("[1_1]\nvisible=1\n")) {
        utf16 += c;
        utf16 += '\0';
    }
    const struct {
        const char* name;
        // A std::string and not a char pointer, because the binary and UTF-16 cases contain zero
        // bytes. The binary literal therefore gives its length, 7, explicitly.
        std::string text;
        PasteError error;
        std::vector<TBrick> bricks;
    } cases[] = {
        {"empty", "", PasteError::NoBricks, {}},
        {"a sentence", "Hallo, Welt!\n", PasteError::NoBricks, {}},
        {"binary", std::string("\x00\x01\xFF[\x00]\x7F", 7), PasteError::NoBricks, {}},
        {"a level without bricks", "[Config]\r\nMultiplayer=1\r\n", PasteError::NoBricks, {}},
        {"an invisible cell", "[1_1]\r\nvisible=0\r\nleft=5\r\n", PasteError::NoBricks, {}},
        {"a section outside the grid",
         "[26_1]\r\nvisible=1\r\n[0_3]\r\nvisible=1\r\n",
         PasteError::NoBricks,
         {}},
        {"more than a level file may hold",
         std::string(MaxLevelFileBytes + 1, '['),
         PasteError::TooLarge,
         {}},
        {"keys missing take the reader's defaults",
         "[3_4]\nvisible=1\n",
         PasteError::None,
         {TBrick{true, 1, 0, 0, 0, 0}}},
        {"names as the reader compares them, sections by grid order",
         "; Kommentar\n[ 9_1 ]\nVISIBLE=1\ntyp=2\n[Config]\n[2_15]\nvisible=1\nleft=-3\ntyp=11\n",
         PasteError::None,
         {TBrick{true, 11, -3, 0, 0, 0}, TBrick{true, 2, 0, 0, 0, 0}}},
        {"UTF-16 with its mark", utf16, PasteError::None, {TBrick{true, 1, 0, 0, 0, 0}}},
        {"a whole level file",
         LevelFileBytes(Sample(), "Zwei Zeilen\nBeschreibung"),
         PasteError::None,
         {BrickAt(Sample().cells, A), BrickAt(Sample().cells, C), BrickAt(Sample().cells, E),
          BrickAt(Sample().cells, D)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadBricks read = ReadBricksText(c.text);
        EXPECT_EQ(read.error, c.error);
        EXPECT_EQ(read.bricks, c.bricks);
    }
}

TEST(AuthoringPaste, TheBricksGoUnderThePointerIntoTheNearestFreeCells) {
    // Two grid bricks of row 1, columns 1 and 2, as copied.
    const std::vector<TBrick> two{GridBrick(Cell{1, 1}, 5), GridBrick(Cell{1, 2}, 6)};
    // Takes the brick by value, so the originals in two stay the base for every case. Both edges
    // of an axis move alike, which keeps size and typ.
    const auto shifted = [](TBrick b, int dx, int dy) {
        b.left += dx;
        b.right += dx;
        b.top += dy;
        b.bottom += dy;
        return b;
    };
    const struct {
        const char* name;
        Level level;
        std::optional<FieldPoint> at;
        bool snap;
        // Runs parallel to bricks: cells[i] is where bricks[i] goes. With 1_2 and 2_1 free, the
        // first brick lies 20 px from 2_1 and 50 px from 1_2, so it takes 2_1 and leaves 1_2 to
        // the second.
        std::vector<Cell> cells;
        std::vector<TBrick> bricks;
    } cases[] = {
        {"no pointer: where they were copied", Level{}, std::nullopt, true, {{1, 1}, {1, 2}}, two},
        {"taken cells pass to the next nearest, in the order given",
         FullGridBut({{1, 2}, {2, 1}}),
         std::nullopt,
         true,
         {{2, 1}, {1, 2}},
         two},
        {"at the pointer, snapped onto the grid",
         Level{},
         FieldPoint{209, 102},
         true,
         {{3, 5}, {3, 6}},
         {shifted(two[0], 200, 40), shifted(two[1], 200, 40)}},
        {"Alt: exactly at the pointer",
         Level{},
         FieldPoint{209, 102},
         false,
         {{3, 5}, {3, 6}},
         {shifted(two[0], 202, 42), shifted(two[1], 202, 42)}},
        {"cut at the field's bottom right corner",
         Level{},
         FieldPoint{740, 555},
         false,
         {{25, 14}, {25, 15}},
         {shifted(two[0], 658, 480), shifted(two[1], 658, 480)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PastedBricks pasted = PasteBricks(c.level, two, c.at, c.snap);
        ASSERT_EQ(pasted.error, PasteError::None);
        ASSERT_EQ(pasted.cells, c.cells);
        // Built from the level before the paste plus the pasted bricks, so that comparing whole
        // levels also catches a change in a cell the case doesn't name.
        Level expected = c.level;
        for (std::size_t i = 0; i < c.cells.size(); ++i) {
            EXPECT_EQ(BrickAt(pasted.level.cells, c.cells[i]), c.bricks[i]);
            BrickAt(expected.cells, c.cells[i]) = c.bricks[i];
        }
        // Nothing else changed.
        EXPECT_EQ(pasted.level, expected);
    }
}

// A paste is all or nothing: with two bricks and one free cell not even the first is placed, and
// freeCells reports how many there were.
TEST(AuthoringPaste, WithoutRoomOrBricksNothingChanges) {
    const Level oneFree = FullGridBut({{10, 10}});
    const std::vector<TBrick> two{GridBrick(Cell{1, 1}, 5), GridBrick(Cell{1, 2}, 6)};
    const PastedBricks full = PasteBricks(oneFree, two, FieldPoint{100, 100}, true);
    EXPECT_EQ(full.error, PasteError::NoRoom);
    EXPECT_EQ(full.freeCells, 1U);
    EXPECT_EQ(full.level, oneFree);
    EXPECT_TRUE(full.cells.empty());

    const PastedBricks none = PasteBricks(Sample(), {}, std::nullopt, true);
    EXPECT_EQ(none.error, PasteError::NoBricks);
    EXPECT_EQ(none.level, Sample());

    // One brick fits into the one free cell, far from where it lies.
    const PastedBricks one = PasteBricks(oneFree, {two[0]}, std::nullopt, true);
    ASSERT_EQ(one.error, PasteError::None);
    EXPECT_EQ(one.cells, (std::vector<Cell>{{10, 10}}));

    // Edges at the ends of the number range neither overflow nor leave the field further.
    const TBrick huge{
        true, 3, std::numeric_limits<std::int32_t>::min(), 100, std::numeric_limits<std::int32_t>::max(),
        120};
    // The brick already reaches out on both sides, so a shift either way would push one end
    // further out, and left and right stay. Vertically it moves freely, from 100 to 300.
    const PastedBricks wide = PasteBricks(Level{}, {huge}, FieldPoint{300, 300}, true);
    ASSERT_EQ(wide.error, PasteError::None);
    const TBrick& got = BrickAt(wide.level.cells, wide.cells.front());
    EXPECT_EQ(got.left, huge.left);
    EXPECT_EQ(got.right, huge.right);
    EXPECT_EQ(got.top, 300);
}

// An edge x goes to the sum of the centre's two ends minus x, and left and right swap roles. For a
// box from 100 to 203 the sum is 303, so 100 to 150 becomes 153 to 203. About the field the sums
// are 764 across and 620 down, which are the grid's outer lines, 7 + 757 and 60 + 560. That maps
// column 2 (57 to 107) exactly onto column 14 (657 to 707).
TEST(AuthoringMirror, RectanglesMirroredExactlyInPixels) {
    const auto brick = [](std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
        return TBrick{true, 4, l, t, r, b};
    };
    const struct {
        const char* name;
        std::vector<TBrick> before;  // in cells 1_1, 1_2, …
        MirrorAxis axis;
        MirrorCentre centre;
        // A result that leaves the field is shifted back as one group. Edges 715 to 765 mirror to
        // -1 to 49 and move to 0 to 50. If the bricks already reached out, they may do so as far
        // as before: -20 to 780 mirrors to -16 to 784 and is pulled back by 4.
        std::vector<TBrick> after;
    } cases[] = {
        {"one brick about itself stays",
         {brick(300, 300, 361, 330)},
         MirrorAxis::LeftRight,
         MirrorCentre::Selection,
         {brick(300, 300, 361, 330)}},
        {"two bricks swap sides of their box",
         {brick(100, 100, 150, 120), brick(200, 130, 203, 170)},
         MirrorAxis::LeftRight,
         MirrorCentre::Selection,
         {brick(153, 100, 203, 120), brick(100, 130, 103, 170)}},
        {"top to bottom about their box",
         {brick(100, 100, 150, 120), brick(200, 130, 203, 171)},
         MirrorAxis::TopBottom,
         MirrorCentre::Selection,
         {brick(100, 151, 150, 171), brick(200, 100, 203, 141)}},
        {"a grid brick about the field: column 2 to column 14",
         {GridBrick(Cell{4, 2}, 4)},
         MirrorAxis::LeftRight,
         MirrorCentre::Field,
         {GridBrick(Cell{4, 14}, 4)}},
        {"a grid brick about the field: row 2 to row 24",
         {GridBrick(Cell{2, 6}, 4)},
         MirrorAxis::TopBottom,
         MirrorCentre::Field,
         {GridBrick(Cell{24, 6}, 4)}},
        {"edges the wrong way round stay so",
         {brick(250, 200, 210, 190)},
         MirrorAxis::LeftRight,
         MirrorCentre::Field,
         {brick(554, 200, 514, 190)}},
        {"touching the right edge: shifted back in by the pixel it lost",
         {brick(715, 300, 765, 320)},
         MirrorAxis::LeftRight,
         MirrorCentre::Field,
         {brick(0, 300, 50, 320)}},
        {"from the status panel's strip to below the field: shifted back up, together",
         {brick(100, 10, 150, 30), brick(200, 300, 250, 320)},
         MirrorAxis::TopBottom,
         MirrorCentre::Field,
         {brick(100, 540, 150, 560), brick(200, 250, 250, 270)}},
        {"reaching out to the left: mirrored to the right edge and pulled back in",
         {brick(-20, 540, 30, 570)},
         MirrorAxis::LeftRight,
         MirrorCentre::Field,
         {brick(715, 540, 765, 570)}},
        {"wider than the field: as far out as before, no further",
         {brick(-20, 300, 30, 320), brick(700, 300, 780, 320)},
         MirrorAxis::LeftRight,
         MirrorCentre::Field,
         {brick(730, 300, 780, 320), brick(-20, 300, 60, 320)}},
        {"the number range's ends are kept",
         {brick(std::numeric_limits<std::int32_t>::min(), 0, std::numeric_limits<std::int32_t>::max(), 20)},
         MirrorAxis::LeftRight,
         MirrorCentre::Field,
         {brick(std::numeric_limits<std::int32_t>::min(), 0, std::numeric_limits<std::int32_t>::max(), 20)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Level level;
        std::vector<Cell> cells;
        for (std::size_t i = 0; i < c.before.size(); ++i) {
            // The bricks take the first grid cells in turn, whatever their rectangles. Mirroring
            // changes the rectangle and leaves the brick in its cell, so the results are looked up
            // in the same cells.
            cells.push_back(GridCells[i]);
            BrickAt(level.cells, GridCells[i]) = c.before[i];
        }
        // A brick not selected stays.
        BrickAt(level.cells, Cell{20, 8}) = brick(400, 450, 420, 460);
        MirrorBricks(level, cells, c.axis, c.centre);
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            EXPECT_EQ(BrickAt(level.cells, cells[i]), c.after[i]) << i;
        }
        // With the Selection centre this brick must not widen the box either, or the expected
        // positions above would be off.
        EXPECT_EQ(BrickAt(level.cells, Cell{20, 8}), brick(400, 450, 420, 460));
    }
}

// Mirroring undoes itself only when no shift back into the field is needed. D shows why: -20 to 30
// becomes 715 to 765, and a second mirror gives 0 to 50.
TEST(AuthoringMirror, TwiceIsWhereItBegan) {
    const Level sample = Sample();
    for (const MirrorAxis axis : {MirrorAxis::LeftRight, MirrorAxis::TopBottom}) {
        for (const MirrorCentre centre : {MirrorCentre::Selection, MirrorCentre::Field}) {
            SCOPED_TRACE(static_cast<int>(axis) * 2 + static_cast<int>(centre));
            // Without D, which a mirror about the field shifts.
            Level level = sample;
            MirrorBricks(level, {A, C, E}, axis, centre);
            // Without this check a mirror that did nothing at all would pass the comparison below.
            EXPECT_NE(level, sample);
            // About the selection the box is worked out anew, but a box mirrored about itself
            // stays the same: 57 to 360 in both rounds, so each edge x goes to 417 - x and back.
            MirrorBricks(level, {A, C, E}, axis, centre);
            EXPECT_EQ(level, sample);
        }
    }
}

}  // namespace
}  // namespace tessaroll
