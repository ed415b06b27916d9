#pragma once

// A fresh folder for a test's files, on Linux and on Windows (which has no mkdtemp).

#include <cstdlib>
#include <filesystem>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tessaroll::testkit {

// Makes a new folder named PREFIX and six more characters in the temporary folder and gives its path;
// empty when none could be made.
inline std::string MakeTempFolder(const std::string& prefix) {
    std::string path = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
#ifdef _WIN32
    if (::_mktemp_s(path.data(), path.size() + 1) != 0) {
        return {};
    }
    std::error_code error;
    return std::filesystem::create_directory(path, error) ? path : std::string();
#else
    return ::mkdtemp(path.data()) != nullptr ? path : std::string();
#endif
}

}  // namespace tessaroll::testkit
