#include "FileBytes.h"

#include <unistd.h>

#include <cerrno>

namespace tessaroll {

int ReadRemainingBytes(int fd, std::string& bytes) {
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (count == 0) {
            return 0;
        }
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

}  // namespace tessaroll
