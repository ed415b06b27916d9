// The level check's warnings as values, and the English lines tessaroll-sim check prints from them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "authoring/LevelCheck.h"
#include "core/Cell.h"
#include "levels/LevelFile.h"

namespace tessaroll {

// GoogleTest finds this overload through the namespace of Cell, so it must stand in tessaroll
// itself; a lookup by argument does not search the unnamed namespace below. A failure then shows
// row 12, column 9 as 12_9.
void PrintTo(const Cell& cell, std::ostream* out) {
    *out << cell.row << '_' << cell.column;
}

namespace {

// One brick of a test level, with typ last. TBrick has typ straight after visible, so the braces
// in CheckCases and those in MakeLevel are not interchangeable.
struct Brick {
    int row;
    int column;
    std::int32_t left, top, right, bottom, typ;
};

// Cells that are not listed keep their default and hold no brick. Rows and columns count from 1,
// and a cell listed twice would keep its last entry.
Level MakeLevel(const std::vector<Brick>& bricks) {
    Level level;
    for (const Brick& b : bricks) {
        BrickAt(level.cells, {b.row, b.column}) = TBrick{true, b.typ, b.left, b.top, b.right, b.bottom};
    }
    return level;
}

// A level, the kinds and cells of its warnings, and the lines the check command printed for it before
// the warnings became values (captured from that build's `tessaroll-sim check`; the first level is
// tests/fixtures/sim_faulty.tsl).
struct CheckCase {
    const char* name;
    std::vector<Brick> bricks;
    // In the order the check reports them, since the vectors are compared element by element. An
    // overlap names both bricks and is listed once, under the first; a warning about the whole
    // level has no cells.
    std::vector<std::pair<CheckKind, std::vector<Cell>>> kinds;
    // Runs parallel to kinds: the line at an index is the sentence for the warning at that index.
    std::vector<std::string> lines;
};

const std::vector<CheckCase>& CheckCases() {
    // In the first level, 1_2 runs from 100 to 100 and has no width, 1_3 ends at 190 left of its
    // start at 200, and 1_4 ends at 790, past 765. 2_1 and 2_2 share the area 50 to 60 by 110 to
    // 120. 3_1 is mirrored and destructible, so it gets two warnings, while the mirrored 1_3 of
    // type 10 gets one. In the second level, 25_15 is mirrored and still overlaps 24_15, as its
    // corners span 700 to 740 by 500 to 510.
    static const std::vector<CheckCase> cases{
        {"one mistake per cell",
         {{1, 1, 10, 10, 60, 30, 12},
          {1, 2, 100, 10, 100, 30, 2},
          {1, 3, 200, 10, 190, 30, 10},
          {1, 4, 740, 10, 790, 30, 10},
          {2, 1, 10, 100, 60, 120, 10},
          {2, 2, 50, 110, 100, 130, 10},
          {3, 1, 400, 200, 360, 220, 1}},
         {{CheckKind::NoPicture, {{1, 1}}},
          {CheckKind::DrawsNothing, {{1, 2}}},
          {CheckKind::Mirrored, {{1, 3}}},
          {CheckKind::OutsidePlayfield, {{1, 4}}},
          {CheckKind::Overlap, {{2, 1}, {2, 2}}},
          {CheckKind::Mirrored, {{3, 1}}},
          {CheckKind::NeverHit, {{3, 1}}}},
         {"1_1: type 12 has no picture (types run from 0 to 11); the game cannot draw it",
          "1_2: brick has no width or no height and draws nothing",
          "1_3: brick is mirrored (right < left or bottom < top)",
          "1_4: brick reaches outside the 765 x 560 playfield", "2_1: overlaps brick 2_2",
          "3_1: brick is mirrored (right < left or bottom < top)",
          "3_1: the ball can never hit this destructible brick, so the level can never be won"}},
        {"types out of range and two-digit cells",
         {{1, 1, 10, 10, 60, 30, -3},
          {12, 9, 2000, 100, 2050, 120, 3},
          {24, 15, 700, 500, 750, 520, 2147483647},
          {25, 15, 740, 510, 700, 500, 5}},
         {{CheckKind::NoPicture, {{1, 1}}},
          {CheckKind::OutsidePlayfield, {{12, 9}}},
          {CheckKind::NeverHit, {{12, 9}}},
          {CheckKind::NoPicture, {{24, 15}}},
          {CheckKind::Overlap, {{24, 15}, {25, 15}}},
          {CheckKind::Mirrored, {{25, 15}}},
          {CheckKind::NeverHit, {{25, 15}}}},
         {"1_1: type -3 has no picture (types run from 0 to 11); the game cannot draw it",
          "12_9: brick reaches outside the 765 x 560 playfield",
          "12_9: the ball can never hit this destructible brick, so the level can never be won",
          "24_15: type 2147483647 has no picture (types run from 0 to 11); the game cannot draw it",
          "24_15: overlaps brick 25_15", "25_15: brick is mirrored (right < left or bottom < top)",
          "25_15: the ball can never hit this destructible brick, so the level can never be won"}},
        {"no bricks",
         {},
         {{CheckKind::EmptyLevel, {}}},
         {"level is empty: it has no bricks and is won on the first frame"}},
        {"granite only",
         {{4, 7, 300, 100, 350, 120, 10}},
         {{CheckKind::OnlyIndestructible, {}}},
         {"level has only indestructible bricks (type 10) and is won on the first frame"}},
    };
    return cases;
}

TEST(LevelCheck, WarningsAreValuesAndTheirEnglishLinesAreUnchanged) {
    std::set<CheckKind> seen;
    for (const CheckCase& c : CheckCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<LevelWarning> warnings = CheckLevel(MakeLevel(c.bricks));
        std::vector<std::pair<CheckKind, std::vector<Cell>>> kinds;
        std::vector<std::string> lines;
        for (const LevelWarning& warning : warnings) {
            kinds.emplace_back(warning.kind, warning.cells);
            lines.push_back(WarningLine(warning));
            seen.insert(warning.kind);
        }
        EXPECT_EQ(kinds, c.kinds);
        EXPECT_EQ(lines, c.lines);
    }
    // Every kind's line is held to its old bytes.
    for (const CheckKind kind :
         {CheckKind::NoPicture, CheckKind::DrawsNothing, CheckKind::Mirrored, CheckKind::OutsidePlayfield,
          CheckKind::NeverHit, CheckKind::Overlap, CheckKind::EmptyLevel, CheckKind::OnlyIndestructible}) {
        // Guards the table rather than the check: a kind that no case above produces fails here,
        // shown as its number.
        EXPECT_EQ(seen.count(kind), 1U) << static_cast<int>(kind);
    }
}

TEST(LevelCheck, WarningsCarryTheNumbersTheirSentencesNeed) {
    const std::vector<LevelWarning> faulty =
        CheckLevel(MakeLevel({{1, 1, 10, 10, 60, 30, 42}, {2, 1, 740, 100, 790, 120, 10}}));
    // Fatal on a wrong count, because the lines below index both warnings.
    ASSERT_EQ(faulty.size(), 2U);
    EXPECT_EQ(faulty[0].kind, CheckKind::NoPicture);
    EXPECT_EQ(faulty[0].typ, 42);
    EXPECT_EQ(faulty[0].firstTyp, 0);
    EXPECT_EQ(faulty[0].lastTyp, 11);
    // This brick ends at 790 in a field 765 wide. It is of type 10, so no warning about a brick
    // the ball cannot hit comes with it.
    EXPECT_EQ(faulty[1].kind, CheckKind::OutsidePlayfield);
    EXPECT_EQ(faulty[1].fieldWidth, 765);
    EXPECT_EQ(faulty[1].fieldHeight, 560);

    const std::vector<LevelWarning> granite = CheckLevel(MakeLevel({{5, 5, 300, 100, 350, 120, 10}}));
    ASSERT_EQ(granite.size(), 1U);
    EXPECT_EQ(granite[0].kind, CheckKind::OnlyIndestructible);
    EXPECT_EQ(granite[0].typ, 10);
}

}  // namespace
}  // namespace tessaroll
