#include "levels/FileNames.h"

#ifndef _WIN32
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>
#endif

namespace tessaroll {

#ifdef _WIN32
// Windows names files in UTF-16, and the shell hands every name over as UTF-8, which names the same
// file: a shown name is the file's name, and there is nothing to search for.
std::string FindFileShownAs(const std::string& path, const std::function<bool(std::string_view name)>&) {
    return path;
}
#else
std::string FindFileShownAs(const std::string& path,
                            const std::function<bool(std::string_view name)>& shownAs) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 || errno != ENOENT) {
        return path;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const std::string_view name =
        slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    const auto closeFolder = [](DIR* folderEntries) { ::closedir(folderEntries); };
    const std::unique_ptr<DIR, decltype(closeFolder)> entries(::opendir(folder.c_str()), closeFolder);
    if (!entries || name.empty()) {
        return path;
    }
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(entries.get())) {
        const std::string_view candidate(entry->d_name);
        if (candidate == "." || candidate == ".." || candidate == name || !shownAs(candidate)) {
            continue;
        }
        if (found) {
            return path;  // two names show alike: which one the user meant cannot be told
        }
        found = std::string(candidate);
    }
    if (!found) {
        return path;
    }
    return slash == std::string::npos ? *found : path.substr(0, slash + 1) + *found;
}
#endif

}  // namespace tessaroll
