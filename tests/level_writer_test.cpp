/*
 * Checks that LevelFileBytes turns a level into level-file bytes from which the reader recovers
 * the same level. Some tests compare the bytes exactly, against literals or shipped files; the
 * others go through ReadBack, which writes a level and parses it again, and hand both levels to
 * ExpectSameLevel for a cell-by-cell comparison. Inputs come from shipped levels, fixtures, a
 * table of bad files, random grids and a grid at the lower number limit. The parameterised cases
 * cover the description, which is passed beside the level and becomes comment lines at the top.
 */
#include "levels/LevelWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bad_level_files.h"
#include "levels/LevelFile.h"
#include "temp_folder.h"

namespace tessaroll {

// Readable failure messages for cells.
void PrintTo(const TBrick& brick, std::ostream* os);

namespace {

using namespace std::string_literals;

// Both paths come from macros that the build has to define; without them this does not compile.
const std::filesystem::path FixtureDir = TESSAROLL_FIXTURES;
const std::filesystem::path LevelsDir = TESSAROLL_LEVELS;

// Binary mode keeps each "\r\n" as it is on disk, which the byte comparisons depend on. A file
// that cannot be opened gives an empty string, not a failure.
std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The level read back from the writer's bytes, after checking that the reader takes them whole.
Level ReadBack(const Level& level, std::string_view description = {}) {
    const LevelReadResult result = ReadLevelBytes(LevelFileBytes(level, description));
    // EXPECT rather than ASSERT, because a fatal assertion can only return from a void function.
    // After a read error the caller still gets result.level and compares it.
    EXPECT_EQ(result.error, LevelReadError::None);
    return result.level;
}

// Has to return void for the ASSERT inside. The first differing cell ends this helper only, so one
// bad grid gives one message and the calling test carries on.
void ExpectSameLevel(const Level& expected, const Level& actual) {
    EXPECT_EQ(expected.multiplayer, actual.multiplayer);
    for (int row = 0; row < BrickRows; ++row) {
        for (int column = 0; column < BrickColumns; ++column) {
            ASSERT_EQ(expected.cells[row][column], actual.cells[row][column])
                << "cell " << CellSectionName(row + 1, column + 1);
        }
    }
}

// Section names count from 1, so cells[1][2] becomes [2_3]. The keys have a fixed order with typ
// last, unlike the order of the fields in TBrick.
TEST(LevelWriterTest, OneBrickLevelIsLaidOutAsTheShippedLevels) {
    Level level;
    level.multiplayer = true;
    level.cells[1][2] = TBrick{.visible = true, .typ = 4, .left = 107, .top = 20, .right = 157, .bottom = 40};
    EXPECT_EQ(LevelFileBytes(level, "Tessaroll 3000 - Probe"),
              "; Tessaroll 3000 - Probe\r\n"
              "[Config]\r\nMultiplayer=1\r\n"
              "\r\n[2_3]\r\nvisible=1\r\nleft=107\r\ntop=20\r\nright=157\r\nbottom=40\r\ntyp=4\r\n");
    // A default level has no visible brick and gets no description, so neither a cell section nor
    // a comment line is written.
    EXPECT_EQ(LevelFileBytes(Level{}), "[Config]\r\nMultiplayer=0\r\n");
}

// Every shipped level is written byte for byte as it ships, its description included: the writer
// keeps the layout level authors know, and what the reader sees of it stays the same.
TEST(LevelWriterTest, ShippedLevelsWriteBackByteForByte) {
    // Counted so that an empty or wrong folder cannot pass by running the loop zero times.
    int levels = 0;
    for (const auto& entry : std::filesystem::directory_iterator(LevelsDir)) {
        if (entry.path().extension() != ".tsl") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        ++levels;
        const std::string bytes = FileBytes(entry.path());
        const LevelReadResult read = ReadLevelBytes(bytes);
        ASSERT_EQ(read.error, LevelReadError::None);
        const std::string description = ReadLevelDescription(bytes);
        EXPECT_TRUE(description.starts_with("Tessaroll 3000 - ")) << description;
        const std::string written = LevelFileBytes(read.level, description);
        EXPECT_EQ(written, bytes);
        // Byte equality alone would not show that the reader accepts the result, so level and
        // description are also read back.
        ExpectSameLevel(read.level, ReadBack(read.level, description));
        EXPECT_EQ(ReadLevelDescription(written), description);
    }
    EXPECT_GE(levels, 19);
}

// Files as they come from anywhere: whatever the reader made of them, written and read again, is the
// same level.
TEST(LevelWriterTest, LoadableBadFilesReadBackAsTheyWereRead) {
    const std::string folder = testkit::MakeTempFolder("tessaroll-writer-");
    ASSERT_FALSE(folder.empty());
    int rows = 0;
    for (const testkit::BadLevelFile& file : testkit::BadLevelFiles()) {
        // Entries marked vanishes need their file removed between choosing and reading it, a
        // moment that does not exist here.
        if (file.outcome != testkit::Outcome::Loads || file.vanishes) {
            continue;
        }
        SCOPED_TRACE(file.name);
        ++rows;
        const LevelReadResult read = ReadLevelFile(file.make(folder));
        ASSERT_EQ(read.error, LevelReadError::None) << read.detail;
        // Written without a description, so only flag and cells are compared, not the comments of
        // the source file.
        ExpectSameLevel(read.level, ReadBack(read.level));
    }
    std::filesystem::remove_all(folder);
    EXPECT_GE(rows, 8);
}

// Compared as levels, not as bytes: unlike the shipped files, a fixture need not have the writer's
// own layout.
TEST(LevelWriterTest, FixturesReadBackAsTheyWereRead) {
    for (const char* name : {"lvl_mixed.tsl", "lvl_one_brick.tsl", "lvl_utf16le.tsl", "sim_faulty.tsl",
                             "sim_far_brick.tsl", "sim_multi.tsl"}) {
        SCOPED_TRACE(name);
        const LevelReadResult read = ReadLevelFile((FixtureDir / name).string());
        ASSERT_EQ(read.error, LevelReadError::None);
        ExpectSameLevel(read.level, ReadBack(read.level));
    }
}

// The generator's result type may be wider than 32 bits, hence the step through uint32_t. The
// signed cast then wraps, so 0xFFFFFFFF becomes -1 and every 32-bit value can occur.
std::int32_t AnyInt32(std::mt19937& random) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(random()));
}

// An edge or type that favours the values at the ends of the range and around the playfield.
std::int32_t EdgeValue(std::mt19937& random) {
    switch (random() % 5) {
        case 0:
            return AnyInt32(random);
        case 1:
            return random() % 2 == 0 ? std::numeric_limits<std::int32_t>::min()
                                     : std::numeric_limits<std::int32_t>::max();
        case 2:
            // Gives -20 to 779. The cast comes before the subtraction because the remainder is
            // unsigned: 0 - 20 would wrap to a huge number.
            return static_cast<std::int32_t>(random() % 800) - 20;
        case 3:
            return static_cast<std::int32_t>(random() % 3) - 1;
        default:
            return static_cast<std::int32_t>(random() % 13);
    }
}

// Random levels with any 32-bit edges and types, both flags, from a fixed seed. Invisible cells carry
// junk, which the writer must leave out: the reader gives them as default.
TEST(LevelWriterTest, RandomLevelsReadBackIdentical) {
    // The standard fixes this generator's sequence, and the plain remainders avoid the library's
    // distributions, whose results may differ between implementations. A failing level number can
    // therefore be reproduced.
    std::mt19937 random(20261215);
    int multiplayer = 0;
    int full = 0;
    for (int i = 0; i < 3000; ++i) {
        SCOPED_TRACE(testing::Message() << "level " << i);
        Level level;
        Level expected;
        level.multiplayer = expected.multiplayer = random() % 2 == 0;
        // From empty to full grids.
        const unsigned share = random() % 101;
        for (int row = 0; row < BrickRows; ++row) {
            for (int column = 0; column < BrickColumns; ++column) {
                // The remainder is 0 to 99, so share 0 makes no cell visible and share 100 makes
                // all of them visible. Braced initialisers are evaluated in order, which keeps the
                // sequence of draws fixed.
                TBrick cell{.visible = random() % 100 < share,
                            .typ = EdgeValue(random),
                            .left = EdgeValue(random),
                            .top = EdgeValue(random),
                            .right = EdgeValue(random),
                            .bottom = EdgeValue(random)};
                level.cells[row][column] = cell;
                expected.cells[row][column] = cell.visible ? cell : TBrick{};
            }
        }
        multiplayer += level.multiplayer ? 1 : 0;
        full += share == 100 ? 1 : 0;
        ExpectSameLevel(expected, ReadBack(level));
        // ExpectSameLevel returns here even after a fatal failure, so this check stops the run at
        // the first bad level instead of reporting up to 3000.
        if (testing::Test::HasFailure()) {
            return;
        }
    }
    // Shows that the random input covered both flags and full grids. About 1500 of the 3000 levels
    // should be multiplayer and about 3000 / 101, or 30, full, so the bounds leave ample room.
    EXPECT_GT(multiplayer, 1000);
    EXPECT_GT(full, 10);
}

// A full level at the edges of the range fits well within the reader's limit.
TEST(LevelWriterTest, FullLevelAtTheEdgesStaysSmall) {
    Level level;
    for (auto& row : level.cells) {
        for (TBrick& cell : row) {
            // INT32_MIN has the longest decimal form of any 32-bit value, 11 characters with its
            // sign, so this grid gives the longest number text in each cell.
            cell = TBrick{.visible = true,
                          .typ = INT32_MIN,
                          .left = INT32_MIN,
                          .top = INT32_MIN,
                          .right = INT32_MIN,
                          .bottom = INT32_MIN};
        }
    }
    const std::string bytes = LevelFileBytes(level);
    EXPECT_LT(bytes.size(), 64u * 1024u);
    ExpectSameLevel(level, ReadBack(level));
}

// One row of the table below. The name also becomes part of the test's name, so it must be unique
// and hold only letters, digits and underscores.
struct DescriptionCase {
    const char* name;
    std::string description;   // UTF-8, as given to the writer
    std::string commentBytes;  // the comment lines written
    std::string readBack;      // what ReadLevelDescription gives
};

// Without this, googletest would print a failing parameter as raw object bytes.
void PrintTo(const DescriptionCase& c, std::ostream* os) {
    *os << c.name;
}

class DescriptionTest : public testing::TestWithParam<DescriptionCase> {};

TEST_P(DescriptionTest, WrittenAsWindows1252CommentsAndReadBack) {
    const DescriptionCase& c = GetParam();
    Level level;
    level.cells[0][0] = TBrick{.visible = true, .typ = 3, .left = 7, .top = 0, .right = 57, .bottom = 20};
    const std::string bytes = LevelFileBytes(level, c.description);
    // The description may only put comment lines in front; everything after them must equal the
    // file written without one.
    EXPECT_EQ(bytes, c.commentBytes + LevelFileBytes(level));
    EXPECT_EQ(ReadLevelDescription(bytes), c.readBack);
    // Whatever the description holds, it stays a comment.
    ExpectSameLevel(level, ReadBack(level, c.description));
}

INSTANTIATE_TEST_SUITE_P(
    LevelWriter, DescriptionTest,
    testing::Values(DescriptionCase{"None", "", "", ""},
                    DescriptionCase{"Umlauts", "Grüße aus Köln",
                                    "; Gr\xFC\xDF"
                                    "e aus K\xF6ln\r\n",
                                    "Grüße aus Köln"},
                    DescriptionCase{"CodePageHighRow", "€ – „x“ …", "; \x80 \x96 \x84x\x93 \x85\r\n",
                                    "€ – „x“ …"},
                    DescriptionCase{"LinesInEveryEnding", "eins\ndrei\r\nvier\rfünf",
                                    "; eins\r\n; drei\r\n; vier\r\n; f\xFCnf\r\n", "eins\ndrei\nvier\nfünf"},
                    DescriptionCase{"EmptyAndIndentedLines", "oben\n\n  eingerückt",
                                    "; oben\r\n;\r\n;   einger\xFC"
                                    "ckt\r\n",
                                    "oben\n\n  eingerückt"},
                    DescriptionCase{"TrailingLineEndStartsNoLine", "Ende\n", "; Ende\r\n", "Ende"},
                    DescriptionCase{"OutsideTheCodePage", "日本 Ω", "; ?? ?\r\n", "?? ?"},
                    DescriptionCase{"NotUtf8",
                                    "a\xFF"
                                    "b\xC3",
                                    "; a?b?\r\n", "a?b?"},
                    DescriptionCase{"SectionsStayComments", "x\n[Config]\nMultiplayer=1\n[1_1]\nvisible=0",
                                    "; x\r\n; [Config]\r\n; Multiplayer=1\r\n; [1_1]\r\n; visible=0\r\n",
                                    "x\n[Config]\nMultiplayer=1\n[1_1]\nvisible=0"}),
    [](const testing::TestParamInfo<DescriptionCase>& info) { return std::string(info.param.name); });

// Exercises the reader alone, on input the writer does not produce, such as byte order marks, bare
// "\n" line ends and indented comments.
TEST(ReadLevelDescriptionTest, CommentLinesAtTheTopInAnyEncoding) {
    // UTF-8 as a text editor leaves it, UTF-16 with its mark, blanks before the ';' and blank lines
    // between comments; comments after the first entry are no part of it.
    EXPECT_EQ(
        ReadLevelDescription("; Für den Dauertest\r\n  ;zweite\r\n\r\n; dritte\r\n[Config]\r\n; später\r\n"),
        "Für den Dauertest\nzweite\ndritte");
    EXPECT_EQ(ReadLevelDescription("\xEF\xBB\xBF; mit Marke\n[1_1]\n"), "mit Marke");
    EXPECT_EQ(ReadLevelDescription("\xFF\xFE" + testkit::Utf16("; utf16\r\n[Config]\r\n", false)), "utf16");
    EXPECT_EQ(ReadLevelDescription("[Config]\n; spaeter\n"), "");
    EXPECT_EQ(ReadLevelDescription(""), "");
    EXPECT_EQ(ReadLevelDescription(FileBytes(LevelsDir / "01-erste-schritte.tsl")),
              "Tessaroll 3000 - Erste Schritte: drei bunte Reihen zum Eingewoehnen");
}

}  // namespace
}  // namespace tessaroll
