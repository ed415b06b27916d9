/*
 * Parses small text files under /proc, opening them anew on each call, so nothing is kept between
 * calls. StatusNumber is the line search behind StatusKilobytes and ReadThreadTimes, whose folder
 * path is completed by an id from ThreadIds. A stream that fails to open simply yields no text,
 * which leads to the missing value.
 */
#include "proc_files.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace tessaroll {

std::optional<long long> StatusNumber(const std::string& path, std::string_view key) {
    std::ifstream status(path);
    std::string line;
    while (std::getline(status, line)) {
        // The colon must follow the key at once, so "VmR" does not match "VmRSS:"; the size test
        // keeps that index inside the line.
        if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == ':') {
            // Parsing skips blanks after the colon and stops at the unit: "VmRSS:  5120 kB" gives
            // 5120.
            return std::strtoll(line.c_str() + key.size() + 1, nullptr, 10);
        }
    }
    return std::nullopt;
}

long StatusKilobytes(std::string_view key) {
    return static_cast<long>(StatusNumber("/proc/self/status", key).value_or(-1));
}

std::optional<long long> ProcessStartTicks() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name (field 2) is in parentheses and may hold blanks: count from its end.
    const auto close = text.rfind(')');
    if (close == std::string::npos) {
        return std::nullopt;
    }
    // Skips ") " so that the first field read is number 3.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int number = 3; fields >> field; ++number) {
        if (number == 22) {
            return std::strtoll(field.c_str(), nullptr, 10);
        }
    }
    return std::nullopt;
}

std::vector<std::string> ThreadIds() {
    std::vector<std::string> ids;
    std::error_code error;
    // An error while listing ends the loop and keeps the ids gathered so far.
    for (std::filesystem::directory_iterator task("/proc/self/task", error), end; !error && task != end;
         task.increment(error)) {
        ids.push_back(task->path().filename().string());
    }
    // Text order: "10" comes before "9".
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::optional<ThreadTimes> ReadThreadTimes(const std::string& tid) {
    const std::string folder = "/proc/self/task/" + tid;
    ThreadTimes thread;
    std::ifstream schedstat(folder + "/schedstat");
    // Both numbers must parse; a missing wake-up count merely becomes 0.
    const bool known = static_cast<bool>(schedstat >> thread.ns >> thread.waitNs);
    std::ifstream comm(folder + "/comm");
    std::getline(comm, thread.name);
    thread.wakeups = StatusNumber(folder + "/status", "voluntary_ctxt_switches").value_or(0);
    if (!known) {
        return std::nullopt;
    }
    return thread;
}

std::string LoadAverage() {
    std::ifstream loadavg("/proc/loadavg");
    std::string load;
    std::getline(loadavg, load);
    return load;
}

}  // namespace tessaroll
