#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tessaroll {

// Opening a file for reading and asking what a path stands for, on Linux and on Windows alike: the
// one place of the level room that knows the system's calls. Paths are the system's bytes on Linux
// and UTF-8 on Windows (the Windows shell hands the UTF-16 names it gets over as UTF-8). Every
// failure is an errno value, so that the callers' messages are the same on both systems.

// What a path stands for, as far as a reader of level and key files cares.
enum class FileKind {
    Regular,
    Folder,
    Pipe,   // a FIFO: a key file may be one (a script writing the keys as the game runs)
    Other,  // a device, a socket
};

struct FileStatus {
    FileKind kind = FileKind::Other;
    std::uintmax_t size = 0;  // in bytes; meaningful for a regular file only
};

// Looks PATH up, following links. 0, or the errno of the failure.
int StatusOfPath(const std::string& path, FileStatus& status);
// The same for an open descriptor.
int StatusOfOpenFile(int fd, FileStatus& status);

// Opens PATH for reading its bytes as they are (never as text: a Ctrl-Z byte ends a text read on
// Windows), not handed on to programs started later. Unless FOR_PIPE, the open does not wait for a
// writer, in case the path was swapped for a FIFO after it was looked up; it reads a regular file
// no differently. The descriptor, or -1 with errno set.
int OpenForReading(const std::string& path, bool forPipe);

// Makes reads from a pipe opened by OpenForReading wait for data again, so that a writer that is there
// but slow is waited for. False, with errno set, when the system refused.
bool WaitWhenReading(int fd);

// Whether the last name of PATH is one Windows keeps for a device in every folder: CON, PRN, AUX,
// NUL, COM1 to COM9 and LPT1 to LPT9, in any case, with or without an extension ("nul.tsl",
// "Com1.txt"). Windows opens the device for such a name, which is never a file a level or keys were
// saved in.
bool IsWindowsDeviceName(std::string_view path);

// Whether this system takes such names for devices (only Windows does; on Linux "nul.tsl" is a file).
#ifdef _WIN32
inline constexpr bool DeviceNamesReserved = true;
#else
inline constexpr bool DeviceNamesReserved = false;
#endif

// Why Windows does not read a file of such a name, in English (the tool's errors and a read error's
// detail are English).
inline constexpr std::string_view DeviceNameReason =
    "the name is reserved for a device on Windows (CON, PRN, AUX, NUL, COM1 to COM9, LPT1 to LPT9)";

}  // namespace tessaroll
