#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tessaroll {

// For measuring the frame pacing from outside (bench/windows_pacing.sh): when the environment
// variable TESSAROLL_FRAME_LOG names a file, the moment each frame starts is kept in memory
// (QueryPerformanceCounter, in microseconds) and written to that file, one number a line, when the
// log is destroyed. Without the variable it reads no clock and keeps nothing. Room for the first
// 131,072 frames (about 33 minutes) is reserved up front, so that no frame allocates; later frames
// are not kept.
class FrameLog {
  public:
    FrameLog();
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    // A frame starts now.
    void Note();

  private:
    std::wstring path_;
    std::int64_t frequency_ = 0;  // counts a second
    std::vector<std::int64_t> starts_;
};

}  // namespace tessaroll
