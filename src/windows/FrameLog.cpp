/*
 * Gathers raw counter readings in memory and converts them to microseconds only in the destructor,
 * which writes the file. An empty path_ turns the whole log off, since Note and the destructor
 * return at once on it.
 */
#include "windows/FrameLog.h"

#include <windows.h>

#include <cstdio>

namespace tessaroll {
namespace {

constexpr std::size_t Capacity = 131072;

}  // namespace

FrameLog::FrameLog() {
    const DWORD length = GetEnvironmentVariableW(L"TESSAROLL_FRAME_LOG", nullptr, 0);
    // The length counts the terminating NUL: 0 is an unset variable, 1 an empty one.
    if (length <= 1) {
        return;
    }
    path_.resize(length);
    // This call returns the length without the NUL, which the resize cuts off.
    path_.resize(GetEnvironmentVariableW(L"TESSAROLL_FRAME_LOG", path_.data(), length));
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    frequency_ = frequency.QuadPart;
    starts_.reserve(Capacity);
}

FrameLog::~FrameLog() {
    if (path_.empty() || frequency_ <= 0) {
        return;
    }
    FILE* file = _wfopen(path_.c_str(), L"wb");
    if (file == nullptr) {
        return;
    }
    for (const std::int64_t count : starts_) {
        // In microseconds without overflowing: whole seconds and the rest apart.
        const std::int64_t micros = count / frequency_ * 1000000 + count % frequency_ * 1000000 / frequency_;
        std::fprintf(file, "%lld\n", static_cast<long long>(micros));
    }
    std::fclose(file);
}

void FrameLog::Note() {
    if (path_.empty() || starts_.size() >= Capacity) {
        return;
    }
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    starts_.push_back(now.QuadPart);
}

}  // namespace tessaroll
