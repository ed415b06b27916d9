#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace tessaroll::testkit {

// WORD quoted for the shell, whatever bytes it holds.
inline std::string Quote(const std::string& word) {
    std::string q = "'";
    for (char c : word) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

// The whole file, or nothing when it cannot be read.
inline std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace tessaroll::testkit
