/*
 * Converts text between UTF-8 and UTF-16, measuring the result with one call and filling it with a
 * second, and cuts the program's folder out of its full path.
 */
#include "windows/WinText.h"

#include <windows.h>

#include <climits>

namespace tessaroll {

std::wstring Wide(std::string_view utf8) {
    // The API takes its length as an int and fails on a length of 0, so both cases end here.
    if (utf8.empty() || utf8.size() > INT_MAX) {
        return {};
    }
    const int length = static_cast<int>(utf8.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), needed);
    return wide;
}

std::string Utf8(std::wstring_view wide) {
    if (wide.empty() || wide.size() > INT_MAX) {
        return {};
    }
    const int length = static_cast<int>(wide.size());
    // The explicit length means the view needs no terminator and none is counted.
    const int needed = WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), length, utf8.data(), needed, nullptr, nullptr);
    return utf8;
}

std::wstring ProgramFilePath() {
    // A path may be longer than MAX_PATH; the buffer grows until the whole name fits.
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (got == 0) {
            return {};
        }
        // A truncated name returns the full buffer size, so 260 of 260 means retry with 520.
        if (got < path.size()) {
            path.resize(got);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

std::wstring ProgramFolder() {
    std::wstring path = ProgramFilePath();
    const std::size_t slash = path.find_last_of(L"\\/");
    // For "C:\Games\a.exe" the slash is at 8 and 9 characters stay; an empty path stays empty.
    path.resize(slash == std::wstring::npos ? 0 : slash + 1);
    return path;
}

}  // namespace tessaroll
