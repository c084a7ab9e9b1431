#pragma once

// One field of this process's /proc/self/status in bytes ("VmRSS", "VmHWM", "VmSize"), read
// into a buffer on the stack so that reading it takes nothing from the heap it measures; -1
// when /proc cannot tell.

#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace ProcessStatus {

inline long long bytes(const char *key)
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[16384];
    size_t length = 0;
    for (ssize_t n = 0; length < sizeof text - 1; length += size_t(n)) {
        n = ::read(fd, text + length, sizeof text - 1 - length);
        if (n <= 0)
            break;
    }
    ::close(fd);
    text[length] = '\0';
    const size_t keyLength = std::strlen(key);
    for (const char *line = text; *line;) {
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':')
            return std::atoll(line + keyLength + 1) * 1024;
        const char *next = std::strchr(line, '\n');
        if (!next)
            break;
        line = next + 1;
    }
    return -1;
}

} // namespace ProcessStatus
