#pragma once

#include <cstddef>
#include <string>

namespace tessaroll {

// Appends everything that can still be read from the open descriptor FD to BYTES. Returns 0, or the
// errno of a failed read (BYTES then holds what came before it).
int ReadRemainingBytes(int fd, std::string& bytes);

// Like ReadRemainingBytes, but stops once MAX_BYTES have been appended to BYTES, so that a source
// without end (a device, a pipe fed for ever) cannot take all the memory. A caller that wants to know
// whether there was more asks for one byte beyond its limit.
int ReadAtMostBytes(int fd, std::string& bytes, std::size_t maxBytes);

}  // namespace tessaroll
