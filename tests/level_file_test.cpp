/*
 * These tests turn level text into a grid of bricks and check the result cell by cell. Text goes
 * in by three routes: parsed directly, as the bytes of a file with the size and content checks, or
 * from a path, where the kind of file and its name can be refused first. Tests that need real
 * files share a fixture that makes a temporary folder for each test and removes it afterwards.
 * Generated input then checks that the direct and the byte route agree and that the encoding makes
 * no difference. The last tests list the lines of a file that saving would lose, using the same
 * bytes and line rules as the reader.
 */
#include "levels/LevelFile.h"

#include "core/Cell.h"
#include "levels/DroppedOnSave.h"
#include "levels/SystemFile.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tessaroll {

// Readable failure messages for cells.
void PrintTo(const TBrick& brick, std::ostream* os) {
    *os << "{visible=" << brick.visible << " typ=" << brick.typ << " left=" << brick.left
        << " top=" << brick.top << " right=" << brick.right << " bottom=" << brick.bottom << "}";
}

// The two cut flags are not printed, so lines that look alike in a failure message may still
// differ in nameCut or sectionCut.
void PrintTo(const DroppedLine& line, std::ostream* os) {
    *os << "{reason=" << static_cast<int>(line.reason) << " line=" << line.line << " name=\"" << line.name
        << "\" section=\"" << line.section << "\"}";
}

namespace {

using namespace std::string_view_literals;

// The build must define TESSAROLL_FIXTURES as a string with the path of the fixture folder.
const std::filesystem::path FixtureDir = TESSAROLL_FIXTURES;

// Skips the checks of ReadLevelBytes, so text without any level section, even an empty one, gives
// a default level here instead of an error.
Level LevelFrom(std::string_view text) {
    return ReadLevel(IniFile::Parse(text));
}

// Compares hidden cells with their other fields too, not just the visible bricks.
bool SameLevel(const Level& a, const Level& b) {
    return a.multiplayer == b.multiplayer && a.cells == b.cells;
}

int VisibleCount(const Level& level) {
    int count = 0;
    for (const auto& row : level.cells) {
        for (const TBrick& cell : row) {
            count += cell.visible ? 1 : 0;
        }
    }
    return count;
}

// Every cell except the one in ROW and COLUMN must be in the default state.
void ExpectOnlyCell(const Level& level, int row, int column, const TBrick& expected) {
    // Hidden cells are compared in full, so a reader that stored left=5 for an invisible brick
    // would fail here, although the game would show no difference on that cell. Row and column
    // count from 1, as in the section names.
    for (const Cell cell : GridCells) {
        SCOPED_TRACE(testing::Message() << "cell " << cell.row << "_" << cell.column);
        EXPECT_EQ(BrickAt(level.cells, cell), (cell == Cell{row, column}) ? expected : TBrick{});
    }
}

// The numbers carry no leading zeros. This matters because the reader matches section names by
// spelling: 01_1 is not the cell 1_1.
TEST(CellSectionNameTest, RowAndColumnInPlainDecimal) {
    EXPECT_EQ(CellSectionName(1, 1), "1_1");
    EXPECT_EQ(CellSectionName(3, 12), "3_12");
    EXPECT_EQ(CellSectionName(25, 15), "25_15");
}

TEST(ReadLevelTest, ExampleOneBrickLevel) {
    const Level level = LevelFrom(
        "[Config]\n"
        "Multiplayer=0\n"
        "[1_1]\n"
        "visible=1\n"
        "left=10\n"
        "top=10\n"
        "right=60\n"
        "bottom=30\n"
        "typ=4\n"sv);
    EXPECT_FALSE(level.multiplayer);
    ExpectOnlyCell(level, 1, 1,
                   TBrick{.visible = true, .typ = 4, .left = 10, .top = 10, .right = 60, .bottom = 30});
}

// The flag is on for a number other than 0, so -5 and the hexadecimal $1 count, while a word or a
// key without '=' leaves it off. With two [Config] sections the first one decides: 0 followed by 1
// stays off.
TEST(ReadLevelTest, MultiplayerFlag) {
    const struct {
        std::string_view text;
        bool expected;
    } cases[] = {
        {"[Config]\nMultiplayer=1\n", true},
        {"[config]\nMULTIPLAYER=$1\n", true},
        {"[Config]\nMultiplayer=-5\n", true},
        {"[Config]\nMultiplayer=0\n", false},
        {"[Config]\nMultiplayer=yes\n", false},
        {"[Config]\nMultiplayer\n", false},
        {"Multiplayer=1\n[Config]\n", false},  // before any header: in no section
        {"[Config]\nMultiplayer=0\n[Config]\nMultiplayer=1\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "text \"" << std::string(c.text) << "\"");
        const Level level = LevelFrom(c.text);
        EXPECT_EQ(level.multiplayer, c.expected);
        // None of these texts has a cell section, so the flag must not bring bricks with it.
        EXPECT_EQ(VisibleCount(level), 0);
    }
}

TEST(ReadLevelTest, OnlyMultiplayerGivesATwoPaddleLevelWithAnEmptyGrid) {
    const Level level = LevelFrom("[Config]\nMultiplayer=1\n"sv);
    EXPECT_TRUE(level.multiplayer);
    EXPECT_TRUE(level.cells == BrickGrid{});
}

// The rules for one cell. Unless visible is a number other than 0, the cell stays at its default
// and its other keys are not taken over. In a visible cell a missing or unreadable edge becomes 0,
// and a missing or unreadable typ becomes 1; "4a" gives 1, not 4, while a written 0 stays 0.
// Hexadecimal values fill 32 bits: 0x1F is 31, $80000000 is INT32_MIN and 0xFFFFFFFF is -1.
// Nothing is clamped or put in order, so mirrored rectangles and negative types come through as
// written.
TEST(ReadLevelTest, CellValues) {
    const struct {
        const char* name;
        std::string_view body;  // the entries of section [1_1]
        TBrick expected;
    } cases[] = {
        {"any non-zero number is visible", "visible=2", {.visible = true, .typ = 1}},
        {"negative is visible", "visible=-1\ntyp=3", {.visible = true, .typ = 3}},
        {"a word is not visible", "visible=yes\nleft=5\ntyp=3", {}},
        {"zero is not visible", "visible=0\nleft=5\ntop=6\nright=7\nbottom=8\ntyp=3", {}},
        {"visible without '=' is missing", "visible\nleft=5", {}},
        {"no visible key, other keys there", "left=5\ntop=6\nright=7\nbottom=8\ntyp=3", {}},
        {"hex edge", "visible=1\nleft=0x1F", {.visible = true, .typ = 1, .left = 31}},
        {"empty typ", "visible=1\ntyp=", {.visible = true, .typ = 1}},
        {"missing typ",
         "visible=1\nleft=1\ntop=2\nright=3\nbottom=4",
         {.visible = true, .typ = 1, .left = 1, .top = 2, .right = 3, .bottom = 4}},
        {"typ not a number", "visible=1\ntyp=4a", {.visible = true, .typ = 1}},
        {"typ zero kept", "visible=1\ntyp=0", {.visible = true, .typ = 0}},
        {"edges that are not numbers read 0",
         "visible=1\nleft=x\ntop=1.5\nright= \nbottom=\"\"\ntyp=2",
         {.visible = true, .typ = 2}},
        {"extreme values are kept unchanged",
         "visible=1\nleft=-2147483648\ntop=$80000000\nright=2147483647\nbottom=0xFFFFFFFF\ntyp=-7",
         {.visible = true, .typ = -7, .left = INT32_MIN, .top = INT32_MIN, .right = INT32_MAX, .bottom = -1}},
        {"inverted rectangle kept",
         "visible=1\nleft=60\ntop=30\nright=10\nbottom=10\ntyp=4",
         {.visible = true, .typ = 4, .left = 60, .top = 30, .right = 10, .bottom = 10}},
        {"key names ignore case, first entry wins",
         "VISIBLE=1\nLeft=3\nleft=4\nTYP=9",
         {.visible = true, .typ = 9, .left = 3}},
        {"unknown keys ignored", "visible=1\nwidth=50\nheight=20\ncolor=3", {.visible = true, .typ = 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The bodies have neither header nor final line end, so both are added here. The rest of
        // the grid must stay untouched as well.
        ExpectOnlyCell(LevelFrom("[1_1]\n" + std::string(c.body) + "\n"), 1, 1, c.expected);
    }
}

TEST(ReadLevelTest, CellsLandAtTheirRowAndColumn) {
    const struct {
        int row;
        int column;
    } cells[] = {{1, 1}, {1, 15}, {25, 1}, {25, 15}, {3, 7}, {7, 3}, {12, 10}};
    // The type encodes the position, so that swapped indices cannot go unnoticed: 3_7 gets 307 and
    // 7_3 gets 703. The corners 1_1, 1_15, 25_1 and 25_15 hold the ends of the grid.
    for (const auto& cell : cells) {
        SCOPED_TRACE(testing::Message() << "cell " << cell.row << "_" << cell.column);
        const std::string text = std::string("[")
                                     .append(CellSectionName(cell.row, cell.column))
                                     .append("]\nvisible=1\ntyp=")
                                     .append(std::to_string(cell.row * 100 + cell.column));
        ExpectOnlyCell(LevelFrom(text), cell.row, cell.column,
                       TBrick{.visible = true, .typ = cell.row * 100 + cell.column});
    }
}

TEST(ReadLevelTest, SectionsOutsideTheGridOrSpelledDifferentlyAreIgnored) {
    // The first four lie just past an edge of the 25 by 15 grid. The others are near misses in
    // spelling, which must not be read as numbers leniently: a leading zero, a sign, a doubled
    // underscore or extra characters make a different name.
    const char* names[] = {"26_1", "1_16", "0_1",   "1_0", "01_1",   "1_01", "+1_1", "-1_1",
                           "1-1",  "1__1", "1_1_1", "11",  "Config", "1_1x", "x1_1"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const Level level = LevelFrom(std::string("[").append(name).append("]\nvisible=1\ntyp=4\n"));
        EXPECT_TRUE(level.cells == BrickGrid{});
    }
    // Blanks around the name inside the brackets are trimmed, so this one is 1_1.
    EXPECT_TRUE(LevelFrom("[ 1_1\t]\nvisible=1\n"sv).cells[0][0].visible);
}

// Putting a level into a grid that already holds bricks clears visible where the level has none,
// but leaves the other fields of those cells as they were.
TEST(PutLevelIntoGridTest, VisibilityEverywhereOtherFieldsOnlyForVisibleCells) {
    // Each field differs from what the level brings, so a field that was not written, or was
    // written by mistake, shows up.
    const TBrick stale{.visible = true, .typ = 9, .left = 1, .top = 2, .right = 3, .bottom = 4};
    BrickGrid grid;
    for (auto& row : grid) {
        row.fill(stale);
    }
    const Level level = LevelFrom("[2_3]\nvisible=1\nleft=10\ntop=20\nright=30\nbottom=40\ntyp=0\n"sv);

    PutLevelIntoGrid(level, grid);

    for (int r = 0; r < BrickRows; ++r) {
        for (int c = 0; c < BrickColumns; ++c) {
            SCOPED_TRACE(testing::Message() << "cell " << r + 1 << "_" << c + 1);
            // Array indices count from 0, so [1][2] is the cell of section [2_3].
            if (r == 1 && c == 2) {
                EXPECT_EQ(
                    grid[r][c],
                    (TBrick{.visible = true, .typ = 0, .left = 10, .top = 20, .right = 30, .bottom = 40}));
            } else {
                // A hidden cell keeps type 9 and the edges 1 to 4 from before. Code that reads the
                // grid must therefore look at visible first.
                TBrick hidden = stale;
                hidden.visible = false;
                EXPECT_EQ(grid[r][c], hidden);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------
// Files

class ReadLevelFileTest : public testing::Test {
  protected:
    void SetUp() override {
        const std::string folder = testkit::MakeTempFolder("tessaroll-levels-");
        // A fatal failure here skips the test body, but TearDown still runs, with dir_ empty.
        ASSERT_FALSE(folder.empty());
        dir_ = folder;
    }
    void TearDown() override {
        // Without a folder from SetUp there is nothing to remove. The error code keeps remove_all
        // from throwing, so a folder that cannot be deleted does not fail the test.
        if (!dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        }
    }
    std::filesystem::path WriteFile(const std::string& name, std::string_view bytes) {
        std::filesystem::path path = dir_ / name;
        // Binary mode keeps CR LF and Ctrl-Z as given on Windows too. An existing file of that
        // name is emptied first, and the stream closes when the function returns, so the caller
        // can read the file at once.
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a path.
        EXPECT_TRUE(out.good());
        return path;
    }

    std::filesystem::path dir_;
};

TEST_F(ReadLevelFileTest, OneBrickFixture) {
    const LevelReadResult result = ReadLevelFile((FixtureDir / "lvl_one_brick.tsl").string());
    ASSERT_EQ(result.error, LevelReadError::None) << result.detail;
    EXPECT_FALSE(result.level.multiplayer);
    ExpectOnlyCell(result.level, 1, 1,
                   TBrick{.visible = true, .typ = 4, .left = 10, .top = 10, .right = 60, .bottom = 30});
}

// CRLF lines, Windows-1252 bytes in a comment, quoted and hex values, duplicates, sections off the grid.
TEST_F(ReadLevelFileTest, HandEditedFixture) {
    const LevelReadResult result = ReadLevelFile((FixtureDir / "lvl_mixed.tsl").string());
    ASSERT_EQ(result.error, LevelReadError::None) << result.detail;
    EXPECT_TRUE(result.level.multiplayer);
    EXPECT_EQ(VisibleCount(result.level), 2);
    // Indices [2][6] are section [3_7] and [24][14] are [25_15]. The second brick leaves out top
    // and bottom, which are then expected as 0.
    EXPECT_EQ(result.level.cells[2][6],
              (TBrick{.visible = true, .typ = 10, .left = 100, .top = 40, .right = 140, .bottom = 55}));
    EXPECT_EQ(result.level.cells[24][14],
              (TBrick{.visible = true, .typ = 1, .left = INT32_MIN, .right = INT32_MAX}));
    // Cell 2_2 must stay at its default, with no field taken over.
    EXPECT_EQ(result.level.cells[1][1], TBrick{});
}

TEST_F(ReadLevelFileTest, Utf16Fixture) {
    const LevelReadResult result = ReadLevelFile((FixtureDir / "lvl_utf16le.tsl").string());
    ASSERT_EQ(result.error, LevelReadError::None) << result.detail;
    EXPECT_TRUE(result.level.multiplayer);
    // Column 15 is the last one, so the section name has two digits on one side of the underscore.
    ExpectOnlyCell(result.level, 1, 15,
                   TBrick{.visible = true, .typ = 5, .left = 700, .top = 20, .right = 750, .bottom = 35});
}

TEST_F(ReadLevelFileTest, EmptyFileIsNotALevel) {
    // Filled beforehand, so the last check shows that the read replaces the old content rather
    // than leaving it or adding to it.
    std::string bytes = "left over";
    const LevelReadResult result = ReadLevelFile(WriteFile("empty.tsl", "").string(), bytes);
    EXPECT_EQ(result.error, LevelReadError::NotALevel);
    EXPECT_TRUE(result.level.cells == BrickGrid{});
    EXPECT_EQ(bytes, "");
}

TEST_F(ReadLevelFileTest, TheBytesOfALevelReadComeWithIt) {
    const std::string text = "; Beschreibung\r\n[Config]\r\nMultiplayer=1\r\n";
    std::string bytes = "left over";
    const LevelReadResult result = ReadLevelFile(WriteFile("duel.tsl", text).string(), bytes);
    ASSERT_EQ(result.error, LevelReadError::None) << result.detail;
    EXPECT_TRUE(result.level.multiplayer);
    // The bytes come back as they are in the file, with the comment and the CR LF line ends, not
    // as the parsed text.
    EXPECT_EQ(bytes, text);
}

// A level is a file with a section the reader looks up, named as it compares names.
TEST(ReadLevelBytesTest, ALevelHasAConfigOrACellSection) {
    using namespace std::string_literals;
    // The bytes are a std::string because the last two rows contain NUL characters, where a plain
    // literal would end early. Their length of 16 is the eight characters of [Config] at two bytes
    // each. With the byte-order mark they are read as UTF-16 and form a section; without it the
    // NULs stay in the text and no known name results.
    const struct {
        std::string bytes;
        bool level;
    } cases[] = {
        {"", false},
        {"; nur ein Kommentar\r\n", false},
        {"Multiplayer=1\nvisible=1\n", false},
        {"[Config]", true},
        {"[CONFIG]\n", true},
        {"[ config ]\n", true},
        {"[Config", true},  // a header without ']' runs to the end of its line
        {"[1_1]\n", true},
        {"[25_15]\n", true},
        {"[ 7_8 ]\n", true},
        {"[0_1]\n[26_1]\n[1_0]\n[1_16]\n[01_1]\n[1_1_1]\n[Konfig]\n", false},
        {"\xFF\xFE"s + std::string("[\0C\0o\0n\0f\0i\0g\0]\0", 16), true},
        {std::string("[\0C\0o\0n\0f\0i\0g\0]\0", 16), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(ReadLevelBytes(c.bytes).error, c.level ? LevelReadError::None : LevelReadError::NotALevel);
    }
}

TEST_F(ReadLevelFileTest, MissingFileIsNotFoundAndAFileInThePathIsNoFolder) {
    const std::filesystem::path file = WriteFile("file.tsl", "[1_1]\nvisible=1\n");
    // The cases differ in which part of the path fails: the last name, a folder on the way, a file
    // used as a folder, and a name of 304 or 300 characters, more than the 255 that usual file
    // systems allow.
    const struct {
        std::filesystem::path path;
        LevelReadError error;
    } cases[] = {
        {dir_ / "absent.tsl", LevelReadError::NotFound},
        {dir_ / "absent" / "x.tsl", LevelReadError::NotFound},
        {file / "x.tsl", LevelReadError::PathNotAFolder},
        {dir_ / (std::string(300, 'n') + ".tsl"), LevelReadError::NameTooLong},
        {dir_ / std::string(300, 'n') / "x.tsl", LevelReadError::NameTooLong},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.string());
        const LevelReadResult result = ReadLevelFile(c.path.string());
        EXPECT_EQ(result.error, c.error);
        EXPECT_FALSE(result.detail.empty());
        // A refused file leaves no bricks in the result, so a caller that goes on regardless finds
        // an empty grid.
        EXPECT_EQ(VisibleCount(result.level), 0);
    }
}

TEST_F(ReadLevelFileTest, SymbolicLinks) {
#ifdef _WIN32
    GTEST_SKIP() << "a symbolic link needs a privilege on Windows";
#endif
    const std::filesystem::path target = WriteFile("target.tsl", "[4_5]\nvisible=1\n");
    std::filesystem::create_symlink(target, dir_ / "good.tsl");
    std::filesystem::create_symlink(dir_ / "nowhere.tsl", dir_ / "dangling.tsl");
    // The link names itself as its target, so following it never arrives at a file.
    std::filesystem::create_symlink(dir_ / "loop.tsl", dir_ / "loop.tsl");

    const LevelReadResult good = ReadLevelFile((dir_ / "good.tsl").string());
    ASSERT_EQ(good.error, LevelReadError::None) << good.detail;
    EXPECT_TRUE(good.level.cells[3][4].visible);

    // The reader follows links, so a link whose target is missing is reported like a missing file.
    EXPECT_EQ(ReadLevelFile((dir_ / "dangling.tsl").string()).error, LevelReadError::NotFound);

    // A link to itself exists but can never be opened.
    const LevelReadResult loop = ReadLevelFile((dir_ / "loop.tsl").string());
    EXPECT_EQ(loop.error, LevelReadError::Unreadable);
    EXPECT_FALSE(loop.detail.empty());
}

TEST_F(ReadLevelFileTest, DirectoryIsAFolder) {
    // With and without a slash at the end, since callers may pass either form.
    for (const std::string& path : {dir_.string(), dir_.string() + "/"}) {
        const LevelReadResult result = ReadLevelFile(path);
        EXPECT_EQ(result.error, LevelReadError::Folder);
        EXPECT_FALSE(result.detail.empty());
    }
}

TEST_F(ReadLevelFileTest, DeviceIsNotARegularFile) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no /dev/null: its devices are names (DeviceNamesAreRefusedOnWindows)";
#endif
    // Reading /dev/null yields zero bytes at once. Without a look at the kind of file it would be
    // taken for an empty one and reported as NotALevel.
    const LevelReadResult result = ReadLevelFile("/dev/null");
    EXPECT_EQ(result.error, LevelReadError::NotRegular);
    EXPECT_FALSE(result.detail.empty());
}

// The check works on the name alone, so it runs on each system. It takes the last part of the
// path, after a slash, backslash or drive colon, cuts it at the first dot, drops blanks before
// that dot and ignores case: "nul .tsl" and "aux.txt.tsl" both match. COM and LPT need exactly one
// digit from 1 to 9, so com0, com10 and lpt do not match, and a folder called nul does not matter.
TEST(WindowsDeviceNameTest, TheNamesWindowsKeepsForDevicesInAnyFolder) {
    for (const char* name :
         {"nul.tsl", "NUL", "CON", "con.tsl", "Prn", "aux.txt.tsl", "com1.tsl", "COM9", "LPT1", "lpt9.tsl",
          "nul .tsl", "ordner/NUL.tsl", "C:\\ordner\\com1.tsl", "C:nul"}) {
        EXPECT_TRUE(IsWindowsDeviceName(name)) << name;
    }
    for (const char* name : {"nullbytes.tsl", "com0.tsl", "com10.tsl", "lpt.tsl", "connect.tsl",
                             "nul/level.tsl", "xnul.tsl", "", "ordner/", "01-erste-schritte.tsl"}) {
        EXPECT_FALSE(IsWindowsDeviceName(name)) << name;
    }
}

// Windows opens the device for such a name in any folder, even where a file of that name was saved
// elsewhere: the reader refuses the name before it asks the system anything. On Linux the same names
// are files like any other.
TEST_F(ReadLevelFileTest, DeviceNamesAreRefusedOnWindows) {
    for (const std::string name : {"nul.tsl", "CON", "com1.tsl", "LPT1"}) {
        SCOPED_TRACE(name);
        const std::string path = (dir_ / name).string();
        // The file is made only where such names are ordinary. On Windows the write would go to
        // the device and leave no file to read.
        if (!DeviceNamesReserved) {
            WriteFile(name, "[1_1]\nvisible=1\n");
        }
        const LevelReadResult result = ReadLevelFile(path);
        if (DeviceNamesReserved) {
            EXPECT_EQ(result.error, LevelReadError::DeviceName);
            EXPECT_EQ(result.detail, DeviceNameReason);
            // The message is built from the error and the name alone, and the whole German
            // sentence is held here, quotation marks included.
            EXPECT_EQ(
                LevelReadMessage(result.error, name),
                "Die Level-Datei „" + name +
                    "“ kann nicht gelesen werden: Ihr Name steht unter Windows für ein Gerät (etwa NUL, "
                    "CON, COM1 oder LPT1).");
        } else {
            EXPECT_EQ(result.error, LevelReadError::None) << result.detail;
            EXPECT_TRUE(result.level.cells[0][0].visible);
        }
    }
}

// The Windows shell hands the level room the UTF-16 names it gets as UTF-8; on Linux a UTF-8 name is
// the name's bytes. Either way the file of that name is read.
TEST_F(ReadLevelFileTest, Utf8NameReadsTheFileOfThatName) {
    // The three special characters take two, three and three bytes in UTF-8, and the last one is
    // outside the Western code pages, so a conversion through one of those would lose it.
    const std::u8string name = u8"Stufe-ä-€-\u4e2d.tsl";
    const std::filesystem::path path = dir_ / name;
    // The temporary stream closes at the end of this statement, so the content is in the file
    // before the read below.
    std::ofstream(path, std::ios::binary) << "[2_3]\nvisible=1\n";
    const std::u8string utf8 = path.u8string();
    // u8string gives char8_t characters, while the reader takes a std::string; the copy passes the
    // same bytes on. path.string() would not do here, as on Windows it converts to the system's
    // narrow encoding.
    const LevelReadResult result = ReadLevelFile(std::string(utf8.begin(), utf8.end()));
    ASSERT_EQ(result.error, LevelReadError::None) << result.detail;
    EXPECT_TRUE(result.level.cells[1][2].visible);
}

TEST_F(ReadLevelFileTest, FifoIsNotARegularFileAndNotWaitedFor) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFO in its folders";
#else
    const std::filesystem::path fifo = dir_ / "pipe.tsl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // No writer ever opens the other end: a reader that opened the FIFO normally would hang here.
    const LevelReadResult result = ReadLevelFile(fifo.string());
    EXPECT_EQ(result.error, LevelReadError::NotRegular);
    EXPECT_FALSE(result.detail.empty());
#endif
}

TEST_F(ReadLevelFileTest, FileWithoutReadPermissionIsRefusedForThat) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows keeps no read permission that chmod could take away";
#else
    // Root is not bound by the permission bits, so the read would succeed and the test would fail
    // for no reason.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root, which can read a file without read permission";
    }
    const std::filesystem::path path = WriteFile("locked.tsl", "[1_1]\nvisible=1\n");
    // TearDown can still delete the file, because removing it takes write permission on the folder
    // and not on the file.
    std::filesystem::permissions(path, std::filesystem::perms::none);
    const LevelReadResult result = ReadLevelFile(path.string());
    EXPECT_EQ(result.error, LevelReadError::NoPermission);
    EXPECT_FALSE(result.detail.empty());
    EXPECT_EQ(VisibleCount(result.level), 0);
#endif
}

TEST_F(ReadLevelFileTest, BytesReachTheReaderUnchanged) {
    // NUL bytes, a Ctrl-Z (which ends a file read as text on Windows) and a value that starts a second
    // read buffer must all arrive.
    std::string bytes = "[Config]\nMultiplayer=1\n[2_2]\nvisible=1\nnote=\x1a";
    // The filler belongs to the value of note, a key the reader ignores. The typ line after it
    // tells whether the end arrived: if the text were cut off, the brick would have the default
    // type 1 instead of 6.
    bytes += std::string(100000, '\0');
    bytes += "\ntyp=6\n";
    const LevelReadResult result = ReadLevelFile(WriteFile("big.tsl", bytes).string());
    ASSERT_EQ(result.error, LevelReadError::None) << result.detail;
    EXPECT_TRUE(result.level.multiplayer);
    ExpectOnlyCell(result.level, 2, 2, TBrick{.visible = true, .typ = 6});
}

TEST(ReadLevelBytesTest, RefusesMoreThanTheLimitAndReadsUpToIt) {
    const std::string level = "[1_1]\nvisible=1\ntyp=3\n;";
    // Brings the text to exactly MaxLevelFileBytes. The level ends with a ';', so the filler is
    // one long comment and changes nothing in the cell. One more byte below tips it over the
    // limit.
    std::string bytes = level + std::string(MaxLevelFileBytes - level.size(), 'x');
    const LevelReadResult atLimit = ReadLevelBytes(bytes);
    ASSERT_EQ(atLimit.error, LevelReadError::None);
    ExpectOnlyCell(atLimit.level, 1, 1, TBrick{.visible = true, .typ = 3});

    bytes.push_back('x');
    const LevelReadResult beyond = ReadLevelBytes(bytes);
    EXPECT_EQ(beyond.error, LevelReadError::TooLarge);
    EXPECT_TRUE(SameLevel(beyond.level, Level{}));
}

TEST_F(ReadLevelFileTest, FileBeyondTheLimitIsRefusedByItsSize) {
    // Sparse files: their size counts, not the room they take.
    const std::string level = "[1_1]\nvisible=1\n;";
    const std::filesystem::path atLimit = WriteFile("at-limit.tsl", level);
    // Growing the file fills it with NUL bytes. They come after the ';' and so count as part of
    // the comment.
    std::filesystem::resize_file(atLimit, MaxLevelFileBytes);
    const LevelReadResult read = ReadLevelFile(atLimit.string());
    ASSERT_EQ(read.error, LevelReadError::None) << read.detail;
    ExpectOnlyCell(read.level, 1, 1, TBrick{.visible = true, .typ = 1});

#ifdef _WIN32
    // Wine makes no sparse files: a terabyte would be written out.
    const std::uintmax_t sizes[] = {std::uintmax_t{MaxLevelFileBytes} + 1};
#else
    // The second size is 2 to the power of 40, with its low 32 bits all 0. A size cut to 32 bits
    // would read as 0 and slip under the limit.
    const std::uintmax_t sizes[] = {std::uintmax_t{MaxLevelFileBytes} + 1, std::uintmax_t{1} << 40};
#endif
    for (const std::uintmax_t size : sizes) {
        SCOPED_TRACE(size);
        // WriteFile empties the file first, so each round starts again from the short text and not
        // from the size before.
        const std::filesystem::path huge = WriteFile("huge.tsl", level);
        std::filesystem::resize_file(huge, size);
        const LevelReadResult refused = ReadLevelFile(huge.string());
        EXPECT_EQ(refused.error, LevelReadError::TooLarge);
        EXPECT_EQ(refused.detail, "File too large");
    }
}

// ---------------------------------------------------------------------------------------------------
// Robustness

// Pieces that matter to the reader, so that random text often forms headers, entries and numbers.
const std::string_view FuzzPieces[] = {
    "[",
    "]",
    "=",
    ";",
    "\"",
    "'",
    "\r",
    "\n",
    "\r\n",
    " ",
    "\t",
    "\v",
    "\0"sv,
    "#",
    "1",
    "0",
    "_",
    "-",
    "+",
    "$",
    "x",
    "0x",
    "F",
    "7",
    "15",
    "25",
    "26",
    "Config",
    "[Config]",
    "Multiplayer",
    "Multiplayer=1",
    "visible",
    "visible=1",
    "left",
    "right",
    "top",
    "bottom",
    "typ",
    "[1_1]",
    "[2_3]",
    "[25_15]",
    "2147483648",
    "FFFFFFFF",
    "\n[1_1]\nvisible=1\n",
    "\n[Config]\nMultiplayer=1\n",
    "\xE4",
};

// Bytes from a fixed-seed generator: every run checks the same inputs.
std::string FuzzBytes(std::mt19937& random) {
    std::string bytes;
    // Values 1 to 3 put a byte-order mark in front; 0, 4 and 5 leave it out, so about half of the
    // inputs start without one.
    const unsigned prefix = random() % 6;
    if (prefix == 1) {
        bytes = "\xFF\xFE";
    } else if (prefix == 2) {
        bytes = "\xFE\xFF";
    } else if (prefix == 3) {
        bytes = "\xEF\xBB\xBF";
    }
    // Between 0 and 79 pieces, so empty input occurs too. About one piece in eight is a single
    // random byte in place of a table entry. Taking the remainder rather than a standard
    // distribution keeps the inputs the same with each standard library, since the output of
    // mt19937 is fixed but that of the distributions is not.
    const unsigned pieces = random() % 80;
    for (unsigned i = 0; i < pieces; ++i) {
        if (random() % 8 == 0) {
            bytes += static_cast<char>(random() & 0xFF);
        } else {
            bytes += FuzzPieces[random() % std::size(FuzzPieces)];
        }
    }
    return bytes;
}

// Widens each byte to two and puts the matching mark in front: '[' becomes 5B 00 in little-endian
// and 00 5B in big-endian order. This is right just for bytes below 0x80, so callers check with
// IsAscii first.
std::string AsUtf16(std::string_view ascii, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char c : ascii) {
        bytes += bigEndian ? '\0' : c;
        bytes += bigEndian ? c : '\0';
    }
    return bytes;
}

bool IsAscii(std::string_view bytes) {
    for (const char c : bytes) {
        // Where char is signed, the byte E4 is negative and would pass as smaller than 0x80
        // without the cast. NUL counts as ASCII here.
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Checks agreement between the routes, not particular values. ReadLevelBytes refuses input without
// a level section, yet its level is still compared: it must then be the same default level that
// the direct route gives.
TEST(LevelRobustnessTest, RandomBytesReadTheSameEveryTime) {
    // The inputs follow from this seed together with the order and number of the FuzzPieces.
    // Changing any of these changes the inputs, and the counts at the end may then need another
    // look.
    std::mt19937 random(20240611);
    int withBricks = 0;
    int multiplayer = 0;
    int reencoded = 0;
    for (int i = 0; i < 3000; ++i) {
        const std::string bytes = FuzzBytes(random);
        SCOPED_TRACE(testing::Message() << "input " << i);
        const Level first = LevelFrom(bytes);
        const Level second = LevelFrom(bytes);
        // Fatal, so the first input that differs ends the test, and the trace gives its number.
        ASSERT_TRUE(SameLevel(first, second));
        // The file reader keeps only what a level looks up, and must find the same.
        ASSERT_TRUE(SameLevel(first, ReadLevelBytes(bytes).level));
        withBricks += VisibleCount(first) > 0 ? 1 : 0;
        multiplayer += first.multiplayer ? 1 : 0;

        // Plain ASCII text must read the same as UTF-16 of either byte order or behind a UTF-8 mark.
        if (IsAscii(bytes)) {
            // Input that begins with a byte-order mark never gets here, as the marks consist of
            // bytes from 0x80 up. The variants below therefore never carry two marks.
            ++reencoded;
            ASSERT_TRUE(SameLevel(first, LevelFrom(AsUtf16(bytes, false))));
            ASSERT_TRUE(SameLevel(first, LevelFrom(AsUtf16(bytes, true))));
            ASSERT_TRUE(SameLevel(first, LevelFrom("\xEF\xBB\xBF" + bytes)));
        }
    }
    // The generator must reach the interesting paths, or the checks above prove little.
    EXPECT_GT(withBricks, 100);
    EXPECT_GT(multiplayer, 20);
    EXPECT_GT(reencoded, 100);
}

// Builds an expected find. The name stays empty for a comment or an entry before the first
// section, and the section stays empty where the find does not lie in a known one. The cut flags
// keep their defaults.
DroppedLine Dropped(DroppedReason reason, int line, std::string name = {}, std::string section = {}) {
    DroppedLine dropped;
    dropped.reason = reason;
    dropped.line = line;
    dropped.name = std::move(name);
    dropped.section = std::move(section);
    return dropped;
}

// What saving would drop, line by line as the reader takes the lines: comments count only below the
// top, a key counts only where the game reads it, and a cell's keys only while the cell is visible,
// its "visible" read as the reader reads numbers (hexadecimal forms too).
TEST(LevelDroppedLinesTest, FoundByTheReadersLineRules) {
    using R = DroppedReason;
    // "[Config]" and "x=1" in UTF-16, little-endian, with its byte-order mark.
    static constexpr char Utf16Text[] = "\xFF\xFE[\0C\0o\0n\0f\0i\0g\0]\0\r\0\n\0x\0=\0\x31\0";
    // Lines count from 1, with empty ones included. Names keep the spelling of the file, while the
    // section appears in lower case and without blanks, so [CONFIG] is reported as config. A
    // dropped section is one find that covers its keys. In the text above, the digit 1 is written
    // \x31 because \0 followed by 1 would be read as a single octal escape.
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<DroppedLine> dropped;
    } const cases[] = {
        {"the comments at the top are the description", "; Oben\r\n\r\n; noch oben\r\n[Config]\r\n", {}},
        {"a comment below the top",
         "; Oben\r\n[Config]\r\nMultiplayer=0\r\n  ; unten\r\n",
         {Dropped(R::CommentBelowTop, 4)}},
        {"an unknown key in [Config]",
         "[Config]\r\nAutor=ich\r\n",
         {Dropped(R::UnreadKey, 2, "Autor", "config")}},
        {"an unknown key in a visible cell",
         "[1_1]\r\nvisible=1\r\nFarbe = rot\r\n",
         {Dropped(R::UnreadKey, 3, "Farbe", "1_1")}},
        {"a cell's key in [Config]",
         "[CONFIG]\r\nMultiplayer=1\r\ntyp=2\r\n",
         {Dropped(R::UnreadKey, 3, "typ", "config")}},
        {"[Config]'s key in a cell",
         "[Config]\r\n[ 2_3 ]\r\nvisible=1\r\nMultiplayer=1\r\n",
         {Dropped(R::UnreadKey, 4, "Multiplayer", "2_3")}},
        {"the keys of an invisible cell",
         "[2_1]\r\nvisible=0\r\nleft=7\r\nTYP=2\r\n",
         {Dropped(R::InvisibleCellKey, 3, "left", "2_1"), Dropped(R::InvisibleCellKey, 4, "TYP", "2_1")}},
        {"a cell without visible is invisible",
         "[2_1]\r\ntop=60\r\n",
         {Dropped(R::InvisibleCellKey, 2, "top", "2_1")}},
        {"visible as a hexadecimal number",
         "[3_4]\r\nvisible=$1\r\ntyp=2\r\n[3_5]\r\nvisible=0x0\r\ntyp=2\r\n",
         {Dropped(R::InvisibleCellKey, 6, "typ", "3_5")}},
        {"visible that is no number",
         "[3_4]\r\nvisible=0x\r\ntyp=2\r\n",
         {Dropped(R::InvisibleCellKey, 3, "typ", "3_4")}},
        {"a key seen before in its section",
         "[1_1]\r\nvisible=1\r\ntyp=2\r\nTyp=3\r\n",
         {Dropped(R::RepeatedKey, 4, "Typ", "1_1")}},
        {"a section seen before, with its keys",
         "[Config]\r\n[1_1]\r\nvisible=1\r\n[1_1]\r\ntyp=3\r\n",
         {Dropped(R::RepeatedSection, 4, "1_1")}},
        {"a section outside the grid, with its keys",
         "[26_1]\r\nvisible=1\r\n[Autor]\r\nname=ich\r\n",
         {Dropped(R::SectionOutsideGrid, 1, "26_1"), Dropped(R::SectionOutsideGrid, 3, "Autor")}},
        {"an entry before the first section",
         "Multiplayer=1\r\n[Config]\r\n",
         {Dropped(R::EntryBeforeSection, 1)}},
        {"a key without '='", "[Config]\r\nMultiplayer\r\n", {Dropped(R::KeyWithoutValue, 2, "Multiplayer")}},
        {"CR LF, CR and LF each end a line",
         "[Config]\n\rAutor=1\r\n\r\nFarbe=2\r",
         {Dropped(R::UnreadKey, 3, "Autor", "config"), Dropped(R::UnreadKey, 5, "Farbe", "config")}},
        {"UTF-16 is read as the reader reads it",
         std::string(Utf16Text, sizeof Utf16Text - 1),
         {Dropped(R::UnreadKey, 2, "x", "config")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The limit of 100 is far above the finds in any row, so the list here is complete and its
        // size equals the total.
        const DroppedLineFinds found = FindDroppedLines(c.bytes, 100);
        EXPECT_EQ(found.first, c.dropped);
        EXPECT_EQ(found.total, c.dropped.size());
        // The level read from the same bytes knows the same cells as visible.
        const LevelReadResult read = ReadLevelBytes(c.bytes);
        // Bytes without a level section have no level to pass on, as in the row with just [26_1]
        // and [Autor], so this form is skipped for them.
        if (read.error == LevelReadError::None) {
            EXPECT_EQ(FindDroppedLines(c.bytes, read.level, 100).first, c.dropped);
        }
        // Only the first lines asked for are kept; all are counted.
        const DroppedLineFinds one = FindDroppedLines(c.bytes, 1);
        // A row without finds gives 0 and one with two finds gives 1, while the total still says 0
        // and 2.
        EXPECT_EQ(one.first.size(), std::min<std::size_t>(c.dropped.size(), 1));
        EXPECT_EQ(one.total, c.dropped.size());
    }
}

// A name is kept to its first bytes, and said to go on: a line may be megabytes long.
TEST(LevelDroppedLinesTest, LongNamesAreCut) {
    // One byte more than is kept, the shortest name that must be cut.
    const std::string longKey(DroppedNameBytes + 1, 'k');
    const DroppedLineFinds found = FindDroppedLines("[Config]\r\n" + longKey + "=1\r\n", 10);
    ASSERT_EQ(found.first.size(), 1u);
    EXPECT_EQ(found.first[0].name, longKey.substr(0, DroppedNameBytes));
    // The flag is what tells a cut name from one that happens to have exactly DroppedNameBytes
    // bytes. Name and section have a flag each, and the short section stays whole.
    EXPECT_TRUE(found.first[0].nameCut);
    EXPECT_EQ(found.first[0].section, "config");
    EXPECT_FALSE(found.first[0].sectionCut);
}

}  // namespace
}  // namespace tessaroll
