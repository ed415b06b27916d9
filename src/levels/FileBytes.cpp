/*
 * Drains an open descriptor into a string with one read loop; the unlimited form is the bounded
 * one given the largest possible size.
 */
#include "levels/FileBytes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace tessaroll {

int ReadRemainingBytes(int fd, std::string& bytes) {
    return ReadAtMostBytes(fd, bytes, std::numeric_limits<std::size_t>::max());
}

int ReadAtMostBytes(int fd, std::string& bytes, std::size_t maxBytes) {
    char buffer[65536];
    std::size_t left = maxBytes;
    while (left > 0) {
        const ssize_t count = ::read(fd, buffer, std::min(left, sizeof buffer));
        if (count < 0) {
            // A signal came before any byte was read, so trying again loses nothing.
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (count == 0) {
            return 0;
        }
        // A read may deliver less than asked for, so only the count returned is taken.
        bytes.append(buffer, static_cast<std::size_t>(count));
        left -= static_cast<std::size_t>(count);
    }
    return 0;
}

}  // namespace tessaroll
