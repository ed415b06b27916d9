#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/Platform.h"

namespace tessaroll {

// The keys of a game played from a key file: line k lists the keys held in frame k, as words
// ("left right up down kp4 kp6 kp8 kp2", separated by blanks or tabs; an empty line holds none).
struct KeyScript {
    std::vector<KeyMask> frames;
    std::string error;  // names the line and the word when a word is not a key
};

KeyScript ParseKeyScript(const std::string& text);

// The keys held in frame FRAME (counted from 1): none once the script has run out.
KeyMask KeysInFrame(const KeyScript& script, std::int64_t frame);

// A key file may not be larger than this (64 MiB): a million frames of keys take a few MiB.
inline constexpr std::size_t MaxKeyFileBytes = std::size_t{64} << 20;

// The whole key file, or nothing with the reason in ERROR: a regular file or a pipe (e.g. a script
// made on the fly); devices and directories are refused. The type is checked before opening. A FIFO is
// read as any program reads it: the open waits until a writer comes (Ctrl+C ends the wait), then
// everything up to its end is read. Anything else is opened without waiting, so that a path swapped
// for a device after the check cannot block; a FIFO that took its place that late has its reads made
// blocking again.
std::optional<std::string> ReadKeyFile(const std::string& path, std::string& error);

}  // namespace tessaroll
