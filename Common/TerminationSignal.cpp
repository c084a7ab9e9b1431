/*
 * Turns SIGTERM into bytes in a pipe. The handler finds the write end in a static variable that
 * the installer sets, and draining reads the other end until nothing is left.
 */
#include "TerminationSignal.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

volatile sig_atomic_t writeEnd = -1;

void onTermination(int)
{
    // write may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = 1;
    if (writeEnd >= 0)
        (void)!::write(writeEnd, &byte, 1);
    errno = saved;
}

} // namespace

int installTerminationPipe()
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    // Set before the handler is installed, so a signal arriving at once finds the pipe.
    writeEnd = ends[1];
    struct sigaction action
    { };
    action.sa_handler = onTermination;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, nullptr) != 0) {
        writeEnd = -1;
        ::close(ends[0]);
        ::close(ends[1]);
        return -1;
    }
    return ends[0];
}

bool drainTerminationPipe(int readFd)
{
    bool any = false;
    char buffer[64];
    for (;;) {
        const ssize_t n = ::read(readFd, buffer, sizeof buffer);
        if (n > 0) {
            any = true;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return any;
    }
}
