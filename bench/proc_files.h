#pragma once

// What the benchmarks read about their own process from /proc: the memory in use, each thread's time
// on a processor and its wake-ups, the moment the kernel started the process, and the system's load.
// Linux only; every reader returns a plain "missing" value instead of throwing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaroll {

// The number after "KEY:" in a status file of /proc (this process's or one thread's); nothing when the
// file or the line is missing.
std::optional<long long> StatusNumber(const std::string& path, std::string_view key);

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when missing.
long StatusKilobytes(std::string_view key);

// The kernel's start time of this process (field 22 of /proc/self/stat), in clock ticks since boot
// on the same clock as CLOCK_BOOTTIME. It is the moment the process was forked; the kernel keeps
// it to the tick, so it is truncated by up to one tick.
std::optional<long long> ProcessStartTicks();

// The ids of this process's threads as /proc/self/task names them, in the order of their names.
std::vector<std::string> ThreadIds();

// One thread's name, time on a processor and voluntary context switches (each one a sleep that
// ended in a wake-up), from /proc/self/task/TID.
struct ThreadTimes {
    std::string name;
    long long ns = 0;
    long long waitNs = 0;  // ready to run, waiting for a processor
    long long wakeups = 0;
};

// Thread TID's figures; nothing when its times cannot be read (it has ended meanwhile).
std::optional<ThreadTimes> ReadThreadTimes(const std::string& tid);

// The first line of /proc/loadavg.
std::string LoadAverage();

}  // namespace tessaroll
