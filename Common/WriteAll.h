#pragma once

#include <cerrno>
#include <cstddef>
#include <unistd.h>

// Writes every byte to `fd`, going on after short writes and signals; false on an error.
inline bool writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= std::size_t(written);
    }
    return true;
}
