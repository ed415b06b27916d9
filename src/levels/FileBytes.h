#pragma once

#include <string>

namespace tessaroll {

// Appends everything that can still be read from the open descriptor FD to BYTES. Returns 0, or the
// errno of a failed read (BYTES then holds what came before it).
int ReadRemainingBytes(int fd, std::string& bytes);

}  // namespace tessaroll
