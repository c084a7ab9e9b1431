#include "AcceptLoop.h"

#include "PeerAdmission.h"
#include "TerminationSignal.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace {

// Whether a termination byte waits in the pipe (left there for the loop to take up).
bool terminationWaits(int terminationFd)
{
    pollfd watched{terminationFd, POLLIN, 0};
    return ::poll(&watched, 1, 0) > 0 && (watched.revents & POLLIN);
}

bool accepting(const HelperLifetime &lifetime)
{
    return !lifetime.isWindingDown() && !lifetime.isStopping();
}

} // namespace

int serveListener(int listenFd, int terminationFd, HelperLifetime &lifetime, const std::function<void()> &stopping,
                  const std::function<void(int fd, uint64_t acceptedAtTicks)> &take)
{
    for (;;) {
        const bool open = accepting(lifetime);
        pollfd watched[2] = {{terminationFd, POLLIN, 0}, {open ? listenFd : -1, POLLIN, 0}};
        if (::poll(watched, 2, open ? -1 : 100) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if ((watched[0].revents & POLLIN) && drainTerminationPipe(terminationFd)) {
            lifetime.handleTerminationSignal();
            if (stopping)
                stopping();
        }
        if (watched[1].revents & (POLLERR | POLLNVAL))
            return 1;
        if (!(watched[1].revents & POLLIN))
            continue;
        // Until the queue is empty, or until a signal or the lifetime says to stop taking work.
        while (accepting(lifetime) && !terminationWaits(terminationFd)) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                take(fd, bootClockTicks());
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            // Out of descriptors: let running connections finish before trying again.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                ::poll(nullptr, 0, 100);
            break;
        }
    }
}
