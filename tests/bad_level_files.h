#pragma once

// Level files as they arrive from anywhere: empty, not files at all, unreadable, out of reach, huge,
// binary, in another encoding, without a level's sections, named in bytes that are no UTF-8, at the
// edges of the number range, repeated thousands of times. The same table is loaded through the window
// and through tessaroll-sim; each row says what either must make of it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessaroll::testkit {

enum class Outcome {
    Loads,           // read as a level, given in bricks
    NotFound,        // "does not exist"
    PathNotAFolder,  // cannot be read: a part of its path is a file
    NameTooLong,     // cannot be read: the system refuses so long a name
    NoPermission,    // cannot be read: no permission
    Folder,          // cannot be read: a folder
    NotRegular,      // cannot be read: a pipe or a device
    Unreadable,      // cannot be read, for a reason only the system names
    TooLarge,        // refused by its size, before it is read
    NotALevel,       // read, but no section of a level in it
};

struct ExpectedBrick {
    int row;
    int column;
    std::int32_t typ;
    std::int32_t left;
    std::int32_t top;
    std::int32_t right;
    std::int32_t bottom;
};

struct BadLevelFile {
    std::string name;
    // Makes the file in the folder and gives the path to load.
    std::function<std::string(const std::string& folder)> make;
    Outcome outcome;
    std::vector<ExpectedBrick> bricks;  // with Loads: every visible brick, in grid order
    bool vanishes = false;              // removed after it was chosen, before it is read
    bool needsPermissions = false;      // meaningless for root, who reads any file
    // Its name is no UTF-8: no dialog can hand it over, only a command line.
    bool nameNotUtf8 = false;
};

// Gtest prints a row by its name.
inline void PrintTo(const BadLevelFile& file, std::ostream* out) {
    *out << file.name;
}

inline std::string WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
    return path;
}

// The same text as UTF-16 code units, little or big end first, ASCII only.
inline std::string Utf16(const std::string& ascii, bool bigEndian) {
    std::string out;
    for (const char c : ascii) {
        if (bigEndian) {
            out.push_back('\0');
            out.push_back(c);
        } else {
            out.push_back(c);
            out.push_back('\0');
        }
    }
    return out;
}

inline const std::string OneBrickLevel =
    "[Config]\r\nMultiplayer=0\r\n[1_1]\r\nvisible=1\r\nleft=10\r\ntop=20\r\nright=60\r\nbottom=40\r\ntyp="
    "4\r\n";
inline const ExpectedBrick OneBrick{1, 1, 4, 10, 20, 60, 40};

inline std::vector<BadLevelFile> BadLevelFiles() {
    using namespace std::string_literals;
    std::vector<BadLevelFile> files;

    files.push_back({"Empty",
                     [](const std::string& folder) { return WriteFile(folder + "/leer.tsl", ""); },
                     Outcome::NotALevel,
                     {}});
    // A level section is all it takes, written as the reader compares names; what it holds may be
    // nothing at all.
    files.push_back({"OnlyAnEmptyConfigSection",
                     [](const std::string& folder) {
                         return WriteFile(folder + "/nur-config.tsl", "; Kommentar\r\n[ config ]\r\n");
                     },
                     Outcome::Loads,
                     {}});
    files.push_back({"OnlyTheLastCellSection",
                     [](const std::string& folder) { return WriteFile(folder + "/letzte.tsl", "[25_15]\n"); },
                     Outcome::Loads,
                     {}});
    // Sections beside the grid, or spelled so that the reader never looks them up, make no level.
    files.push_back({"OnlySectionsOutsideTheGrid",
                     [](const std::string& folder) {
                         return WriteFile(folder + "/daneben.tsl",
                                          "[0_1]\nvisible=1\n[26_1]\nvisible=1\n[1_16]\nvisible=1\n[01_1]\n"
                                          "visible=1\n[1-1]\n[Konfig]\nMultiplayer=1\nConfig]\n");
                     },
                     Outcome::NotALevel,
                     {}});
#ifndef _WIN32
    // Windows names files in UTF-16: a name that is no UTF-8 exists only on Unix.
    files.push_back({"NameNotUtf8",
                     [](const std::string& folder) {
                         return WriteFile(folder + "/\xFF\xFE-stufe-\xE4.tsl", OneBrickLevel);
                     },
                     Outcome::Loads,
                     {OneBrick},
                     false,
                     false,
                     true});
#endif
    files.push_back({"Directory",
                     [](const std::string& folder) {
                         std::string path = folder + "/ordner.tsl";
                         std::filesystem::create_directory(path);
                         return path;
                     },
                     Outcome::Folder,
                     {}});
    files.push_back({"PathThroughAFile",
                     [](const std::string& folder) {
                         return WriteFile(folder + "/datei.tsl", OneBrickLevel) + "/level.tsl";
                     },
                     Outcome::PathNotAFolder,
                     {}});
    // A name of 300 bytes: longer than any file system here allows one name to be.
    files.push_back({"NameTooLong",
                     [](const std::string& folder) { return folder + "/" + std::string(296, 'n') + ".tsl"; },
                     Outcome::NameTooLong,
                     {}});
#ifndef _WIN32
    // Rows that need Unix: a link to itself, read permission taken away, a FIFO, /dev/zero, a sparse
    // file. The Windows tree reads only the rows that load.
    files.push_back({"LinkToItself",
                     [](const std::string& folder) {
                         std::string path = folder + "/schleife.tsl";
                         if (::symlink(path.c_str(), path.c_str()) != 0) {
                             throw std::runtime_error("cannot link " + path);
                         }
                         return path;
                     },
                     Outcome::Unreadable,
                     {}});
    files.push_back({"NoReadPermission",
                     [](const std::string& folder) {
                         std::string path = WriteFile(folder + "/gesperrt.tsl", OneBrickLevel);
                         ::chmod(path.c_str(), 0);
                         return path;
                     },
                     Outcome::NoPermission,
                     {},
                     false,
                     true});
#endif
    files.push_back({"VanishesAfterTheChoice",
                     [](const std::string& folder) { return WriteFile(folder + "/weg.tsl", OneBrickLevel); },
                     Outcome::NotFound,
                     {},
                     true});
#ifndef _WIN32
    files.push_back({"FifoWithoutWriter",
                     [](const std::string& folder) {
                         std::string path = folder + "/rohr.tsl";
                         ::mkfifo(path.c_str(), 0644);
                         return path;
                     },
                     Outcome::NotRegular,
                     {}});
    files.push_back(
        {"DeviceWithoutEnd", [](const std::string&) { return "/dev/zero"s; }, Outcome::NotRegular, {}});
    files.push_back({"HundredMegabytes",
                     [](const std::string& folder) {
                         // Sparse: it takes no room on the disk, but its size is what counts.
                         std::string path = WriteFile(folder + "/riesig.tsl", OneBrickLevel);
                         if (::truncate(path.c_str(), 100'000'000) != 0) {
                             throw std::runtime_error("cannot grow " + path);
                         }
                         return path;
                     },
                     Outcome::TooLarge,
                     {}});
#endif
    files.push_back({"BinaryJunk",
                     [](const std::string& folder) {
                         std::string bytes(65536, '\0');
                         std::uint32_t state = 2463534242u;
                         for (char& c : bytes) {
                             state ^= state << 13;
                             state ^= state >> 17;
                             state ^= state << 5;
                             c = static_cast<char>(state & 0xFF);
                         }
                         return WriteFile(folder + "/muell.tsl", bytes);
                     },
                     Outcome::NotALevel,
                     {}});
    // A NUL is a character like any other: it spoils the value it is part of (left reads as its
    // default) and the section header it starts (2_1 stays empty).
    files.push_back({"NulBytes",
                     [](const std::string& folder) {
                         return WriteFile(
                             folder + "/nullbytes.tsl",
                             "[1_1]\nvisible=1\nleft=10\0\ntop=20\nright=60\nbottom=40\n\0[2_1]\n"
                             "visible=1\nleft=1\ntop=1\nright=9\nbottom=9\n"s);
                     },
                     Outcome::Loads,
                     {{1, 1, 1, 0, 20, 60, 40}}});
    // A million characters in a comment, a section name, a value that is cut to its first 2047 digits
    // (too large a number, so left reads as its default) and blanks before a value.
    files.push_back({"MillionCharacterLines",
                     [](const std::string& folder) {
                         const std::string million(1'000'000, 'x');
                         return WriteFile(
                             folder + "/lang.tsl",
                             ";" + million + "\n[" + million +
                                 "]\nvisible=1\n[1_1]\nvisible=1\nleft=" + std::string(1'000'000, '1') +
                                 "\ntop=" + std::string(1'000'000, ' ') + "20\nright=60\nbottom=40\ntyp=7\n");
                     },
                     Outcome::Loads,
                     {{1, 1, 7, 0, 20, 60, 40}}});
    files.push_back({"Utf16LittleEndianWithMark",
                     [](const std::string& folder) {
                         return WriteFile(folder + "/utf16le.tsl", "\xFF\xFE"s + Utf16(OneBrickLevel, false));
                     },
                     Outcome::Loads,
                     {OneBrick}});
    files.push_back({"Utf16BigEndianWithMark",
                     [](const std::string& folder) {
                         return WriteFile(folder + "/utf16be.tsl", "\xFE\xFF"s + Utf16(OneBrickLevel, true));
                     },
                     Outcome::Loads,
                     {OneBrick}});
    // Without its mark the text is read a byte at a time: the NULs between the letters make every
    // name a different one, so no section of a level is found.
    files.push_back({"Utf16WithoutMark",
                     [](const std::string& folder) {
                         return WriteFile(folder + "/utf16.tsl", Utf16(OneBrickLevel, false));
                     },
                     Outcome::NotALevel,
                     {}});
    {
        // Every cell at the edges of the 32-bit range, written in all the forms a number may take.
        std::vector<ExpectedBrick> bricks;
        for (int row = 1; row <= 25; ++row) {
            for (int column = 1; column <= 15; ++column) {
                bricks.push_back(
                    {row, column, (row * 15 + column) % 12, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
            }
        }
        files.push_back(
            {"EveryCellAtTheEdgesOfTheRange",
             [bricks](const std::string& folder) {
                 std::string text = "[Config]\nMultiplayer=$0\n";
                 for (const ExpectedBrick& b : bricks) {
                     const bool hex = (b.row + b.column) % 2 == 0;
                     text.append("[")
                         .append(std::to_string(b.row))
                         .append("_")
                         .append(std::to_string(b.column));
                     text.append("]\nvisible=-1\ntyp=").append(std::to_string(b.typ)).append("\n");
                     text += hex ? "left=$80000000\ntop=0x80000000\nright=0X7fffffff\nbottom=x7FFFFFFF\n"
                                 : "left=-2147483648\ntop=-2147483648\nright=+2147483647\n"
                                   "bottom=2147483647\n";
                 }
                 return WriteFile(folder + "/rand.tsl", text);
             },
             Outcome::Loads, bricks});
    }
    // Only the first section of a name counts, however many follow.
    files.push_back({"TenThousandDuplicateSections",
                     [](const std::string& folder) {
                         std::string text = OneBrickLevel;
                         for (int i = 0; i < 10'000; ++i) {
                             text += "[1_1]\nvisible=0\n[Config]\nMultiplayer=1\n[2_2]\n";
                         }
                         return WriteFile(folder + "/doppelt.tsl", text);
                     },
                     Outcome::Loads,
                     {OneBrick}});
    return files;
}

}  // namespace tessaroll::testkit
