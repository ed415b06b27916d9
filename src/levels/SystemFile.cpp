/*
 * Asks the system what a path or an open descriptor stands for, opens files for reading, and
 * reports failures through errno values on Windows and POSIX alike. A caller can look a path up,
 * open it and then query the descriptor, which describes what was really opened even if the path
 * changed in between. Both lookups fill the status through Describe, and only once the system call
 * has succeeded. On POSIX a descriptor opened without forPipe stays non-blocking until
 * WaitWhenReading clears that flag. The device-name test works on the text alone and asks the
 * system nothing.
 */
#include "levels/SystemFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cctype>
#include <cerrno>

#ifdef _WIN32
#include <io.h>

#include <filesystem>
#include <system_error>
#else
#include <unistd.h>
#endif

namespace tessaroll {

namespace {

#ifdef _WIN32
using SystemStatus = struct _stat64;

FileKind KindOf(unsigned mode) {
    switch (mode & _S_IFMT) {
        case _S_IFREG:
            return FileKind::Regular;
        case _S_IFDIR:
            return FileKind::Folder;
        case _S_IFIFO:
            return FileKind::Pipe;
        default:
            return FileKind::Other;
    }
}

// PATH (UTF-8) as the wide name Windows' calls take; false, with errno set, when it is no UTF-8.
bool WidePath(const std::string& path, std::wstring& wide) {
    // The conversion reports malformed UTF-8 by throwing; as EILSEQ it reaches callers like any
    // failed system call.
    try {
        const std::u8string utf8(path.begin(), path.end());
        wide = std::filesystem::path(utf8).wstring();
        return true;
    } catch (const std::system_error&) {
        errno = EILSEQ;
        return false;
    }
}
#else
using SystemStatus = struct stat;

FileKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) {
        return FileKind::Regular;
    }
    if (S_ISDIR(mode)) {
        return FileKind::Folder;
    }
    return S_ISFIFO(mode) ? FileKind::Pipe : FileKind::Other;
}
#endif

void Describe(const SystemStatus& info, FileStatus& status) {
    status.kind = KindOf(info.st_mode);
    // The system's size is signed, and a negative one would turn into a huge unsigned number.
    status.size = info.st_size < 0 ? 0 : static_cast<std::uintmax_t>(info.st_size);
}

// UPPER must already be in capitals, since only the letters of NAME are raised.
bool SameLetters(std::string_view name, std::string_view upper) {
    if (name.size() != upper.size()) {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(name[i])) != upper[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

int StatusOfPath(const std::string& path, FileStatus& status) {
    SystemStatus info{};
#ifdef _WIN32
    std::wstring wide;
    // WidePath sets errno too, so the same return serves both failures.
    if (!WidePath(path, wide) || ::_wstat64(wide.c_str(), &info) != 0) {
        return errno;
    }
#else
    if (::stat(path.c_str(), &info) != 0) {
        return errno;
    }
#endif
    Describe(info, status);
    return 0;
}

int StatusOfOpenFile(int fd, FileStatus& status) {
    SystemStatus info{};
#ifdef _WIN32
    if (::_fstat64(fd, &info) != 0) {
        return errno;
    }
#else
    if (::fstat(fd, &info) != 0) {
        return errno;
    }
#endif
    Describe(info, status);
    return 0;
}

int OpenForReading(const std::string& path, bool forPipe) {
#ifdef _WIN32
    // Windows opens no file without waiting and has no FIFO on a path to be swapped in.
    static_cast<void>(forPipe);
    std::wstring wide;
    if (!WidePath(path, wide)) {
        return -1;
    }
    return ::_wopen(wide.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
#else
    return ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (forPipe ? 0 : O_NONBLOCK));
#endif
}

bool WaitWhenReading(int fd) {
#ifdef _WIN32
    static_cast<void>(fd);
    return true;
#else
    const int flags = ::fcntl(fd, F_GETFL);
    // F_SETFL replaces the whole set of status flags, so the current ones are read first and
    // written back without O_NONBLOCK.
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
#endif
}

bool IsWindowsDeviceName(std::string_view path) {
    // For "C:\levels\Nul .tsl" the steps leave "Nul .tsl", then "Nul ", then "Nul", which matches.
    // The colon counts as a separator so that "C:nul" is caught as well.
    const std::size_t slash = path.find_last_of("/\\:");
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // Windows takes the name before the first dot, without the blanks at its end.
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    for (const std::string_view device : {"CON", "PRN", "AUX", "NUL"}) {
        if (SameLetters(name, device)) {
            return true;
        }
    }
    // The length test comes first because name[3] needs four characters; it also lets "COM10"
    // through as an ordinary name.
    if (name.size() == 4 && name[3] >= '1' && name[3] <= '9') {
        return SameLetters(name.substr(0, 3), "COM") || SameLetters(name.substr(0, 3), "LPT");
    }
    return false;
}

}  // namespace tessaroll
