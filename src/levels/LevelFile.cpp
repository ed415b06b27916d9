/*
 * Turns a path or a block of bytes into a level, or into an error kind with a detail text, which
 * LevelReadMessage words in German for the player. Both ReadLevelFile forms get the bytes from
 * ReadFileBytes and hand them to ReadLevelBytes, which parses them, asks for at least one known
 * section and lets ReadLevel fill the grid. The first failure ends the run and comes back as the
 * result. The parser keeps just the names listed in LevelLookups, so a section or key that
 * ReadLevel asks for must be listed there too.
 */
#include "levels/LevelFile.h"

#include "core/Cell.h"
#include "levels/FileBytes.h"
#include "levels/SystemFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <utility>
#include <vector>

namespace tessaroll {

namespace {

// Takes errno values; EISDIR and EFBIG are also passed where no call failed, to borrow the
// system's wording.
std::string SystemReason(int error) {
    return std::error_code(error, std::generic_category()).message();
}

LevelReadResult Failure(LevelReadError error, std::string detail) {
    LevelReadResult result;
    result.error = error;
    result.detail = std::move(detail);
    return result;
}

// What a failed stat or open means for the player.
LevelReadError ErrorOf(int error) {
    switch (error) {
        case ENOENT:
            return LevelReadError::NotFound;
        case ENOTDIR:
            return LevelReadError::PathNotAFolder;
        case ENAMETOOLONG:
            return LevelReadError::NameTooLong;
        case EACCES:
        case EPERM:
            return LevelReadError::NoPermission;
        case EISDIR:
            return LevelReadError::Folder;
        // Any other number, such as EIO, ends here; Unreadable is the one kind whose message
        // quotes the detail.
        default:
            return LevelReadError::Unreadable;
    }
}

LevelReadResult SystemFailure(int error) {
    return Failure(ErrorOf(error), SystemReason(error));
}

LevelReadResult NotRegularFailure(FileKind kind) {
    if (kind == FileKind::Folder) {
        return Failure(LevelReadError::Folder, SystemReason(EISDIR));
    }
    return Failure(LevelReadError::NotRegular, "Not a regular file");
}

// Closes the descriptor on every way out of the reader.
class FileDescriptor {
  public:
    // Takes ownership of fd. A negative one from a failed open is accepted, and the destructor
    // then closes nothing.
    explicit FileDescriptor(int fd) : fd_(fd) {}
    // Two copies would close the same number twice, the second time perhaps a descriptor opened
    // since.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int Get() const { return fd_; }

  private:
    int fd_;
};

// What a level reader looks up: the flag in Config and the six keys of every cell.
const IniLookups& LevelLookups() {
    // Built on the first call and shared by all later ones, so the section names are put together
    // and folded once, not per level.
    static const IniLookups lookups = [] {
        std::vector<std::string> sections{"Config"};
        for (int row = 1; row <= BrickRows; ++row) {
            for (int column = 1; column <= BrickColumns; ++column) {
                sections.push_back(CellSectionName(row, column));
            }
        }
        // A key left out here would be dropped in parsing, and ReadLevel would silently get its
        // fallback.
        return IniLookups(sections, {"Multiplayer", "visible", "left", "right", "top", "bottom", "typ"});
    }();
    return lookups;
}

// Whether the reader found any section a level is made of.
bool HasLevelSection(const IniFile& ini) {
    // A header alone is enough, since HasSection also finds sections without entries: a file
    // holding just "[3_4]" counts as a level with every cell hidden.
    if (ini.HasSection("Config")) {
        return true;
    }
    for (int row = 1; row <= BrickRows; ++row) {
        for (int column = 1; column <= BrickColumns; ++column) {
            if (ini.HasSection(CellSectionName(row, column))) {
                return true;
            }
        }
    }
    return false;
}

// Reads the whole file into BYTES; a result with an error when it cannot.
LevelReadResult ReadFileBytes(const std::string& path, std::string& bytes) {
    // Windows would open the device, not a file, for a name such as "nul.tsl".
    if (DeviceNamesReserved && IsWindowsDeviceName(path)) {
        return Failure(LevelReadError::DeviceName, std::string(DeviceNameReason));
    }
    // The type is checked before opening: opening a FIFO for reading would wait for a writer.
    FileStatus info;
    if (const int error = StatusOfPath(path, info); error != 0) {
        return SystemFailure(error);
    }
    if (info.kind != FileKind::Regular) {
        return NotRegularFailure(info.kind);
    }

    const FileDescriptor file(OpenForReading(path, false));
    if (file.Get() < 0) {
        return SystemFailure(errno);
    }
    // The path may name something else by now, so type and size are taken again from the
    // descriptor that is actually read.
    if (const int error = StatusOfOpenFile(file.Get(), info); error != 0) {
        return Failure(LevelReadError::Unreadable, SystemReason(error));
    }
    if (info.kind != FileKind::Regular) {
        return NotRegularFailure(info.kind);
    }

    if (info.size > MaxLevelFileBytes) {
        return Failure(LevelReadError::TooLarge, SystemReason(EFBIG));
    }

    // A file that grows while it is read is cut one byte past the limit and refused by the caller.
    bytes.reserve(static_cast<std::size_t>(info.size));
    if (const int error = ReadAtMostBytes(file.Get(), bytes, MaxLevelFileBytes + 1); error != 0) {
        return Failure(LevelReadError::Unreadable, SystemReason(error));
    }
    return {};
}

}  // namespace

// Row first, without padding: row 3, column 12 gives "3_12". Lookups, section check and reader all
// build their names here, so they agree.
std::string CellSectionName(int row, int column) {
    return std::to_string(row) + "_" + std::to_string(column);
}

Level ReadLevel(const IniFile& ini) {
    Level level;
    level.multiplayer = ini.ReadBool("Config", "Multiplayer", false);
    for (const Cell at : GridCells) {
        const std::string section = CellSectionName(at.row, at.column);
        TBrick& cell = BrickAt(level.cells, at);
        cell.visible = ini.ReadBool(section, "visible", false);
        // A hidden cell keeps the defaults of its other fields, whatever the file says about them.
        if (!cell.visible) {
            continue;
        }
        // Read in the order the game has always read them.
        cell.left = ini.ReadInteger(section, "left", 0);
        cell.right = ini.ReadInteger(section, "right", 0);
        cell.top = ini.ReadInteger(section, "top", 0);
        cell.bottom = ini.ReadInteger(section, "bottom", 0);
        // A visible cell whose typ is missing or not a number becomes type 1, while its edges fall
        // back to 0.
        cell.typ = ini.ReadInteger(section, "typ", 1);
    }
    return level;
}

LevelReadResult ReadLevelBytes(std::string bytes) {
    // Exactly 4194304 bytes still pass. A file that grew during reading arrives with 4194305 and
    // is refused here.
    if (bytes.size() > MaxLevelFileBytes) {
        return Failure(LevelReadError::TooLarge, SystemReason(EFBIG));
    }
    // The text moves into the parser instead of being copied, so bytes must not be used after
    // this.
    const IniFile ini = IniFile::Parse(std::move(bytes), LevelLookups());
    if (!HasLevelSection(ini)) {
        return Failure(LevelReadError::NotALevel,
                       "it has no [Config] section and no cell section ([1_1] to [25_15])");
    }
    LevelReadResult result;
    result.level = ReadLevel(ini);
    return result;
}

std::string LevelReadMessage(LevelReadError error, std::string_view shownName, std::string_view detail) {
    const std::string name(shownName);
    const std::string file = "Die Level-Datei „" + name + "“ ";
    const std::string unreadable = file + "kann nicht gelesen werden: ";
    switch (error) {
        case LevelReadError::None:
            // No error gives an empty text.
            break;
        case LevelReadError::NotFound:
            return file + "gibt es nicht.";
        case LevelReadError::PathNotAFolder:
            return unreadable + "Ein Teil ihres Pfads ist kein Ordner.";
        case LevelReadError::NameTooLong:
            return unreadable + "Ihr Name oder ihr Pfad ist zu lang.";
        case LevelReadError::NoPermission:
            return unreadable + "Die Berechtigung dazu fehlt.";
        case LevelReadError::Folder:
            return unreadable + "Sie ist ein Ordner.";
        case LevelReadError::NotRegular:
            return unreadable + "Sie ist keine gewöhnliche Datei, sondern etwa eine Pipe oder ein Gerät.";
        case LevelReadError::DeviceName:
            return unreadable + "Ihr Name steht unter Windows für ein Gerät (etwa NUL, CON, COM1 oder LPT1).";
        case LevelReadError::Unreadable:
            // Without a detail the sentence ends early instead of quoting nothing.
            if (detail.empty()) {
                return file + "kann nicht gelesen werden.";
            }
            return unreadable + "Das System meldet „" + std::string(detail) + "“.";
        case LevelReadError::TooLarge:
            // The text below spells out 4 MiB, so changing the constant stops the build until both
            // agree.
            static_assert(MaxLevelFileBytes == std::size_t{4} << 20, "the message names the limit");
            return file + "ist zu groß. Eine Level-Datei hat höchstens 4 MiB.";
        case LevelReadError::NotALevel:
            return "Die Datei „" + name + "“ enthält kein Level.";
    }
    return {};
}

LevelReadResult ReadLevelFile(const std::string& path) {
    std::string bytes;
    if (LevelReadResult failed = ReadFileBytes(path, bytes); failed.error != LevelReadError::None) {
        return failed;
    }
    return ReadLevelBytes(std::move(bytes));
}

// Also leaves the file's raw bytes with the caller, but only when a level was read; after any
// failure bytes is empty.
LevelReadResult ReadLevelFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    LevelReadResult result = ReadFileBytes(path, bytes);
    if (result.error == LevelReadError::None) {
        // Passes a copy on purpose: the parser consumes its argument, and the caller is to keep
        // the bytes as they were read.
        result = ReadLevelBytes(bytes);
    }
    if (result.error != LevelReadError::None) {
        // Swapping releases the storage, which clear would usually keep; up to 4 MiB may have been
        // read before the failure.
        std::string().swap(bytes);
    }
    return result;
}

}  // namespace tessaroll
