#include "IndrovaDaemon.h"

#include "HelperListener.h"
#include "Common/TerminationSignal.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

int runDaemon(const DaemonConfig &config, int listenFd)
{
    // Before any thread: the handler's pipe must exist before a timer thread could see it.
    const int terminationFd = installTerminationPipe();
    if (terminationFd < 0)
        return 1;

    const auto lifetime = HelperLifetime::create(config.idleSeconds);
    const auto gate = std::make_shared<SpotlightReadGate>();

    ReadServiceEnvironment environment =
        ReadServiceEnvironment::system([reader = config.reader](const ProcessLeaseAcquirer &lease) {
            IndexSizeReaderConfig run = reader;
            run.runOptions.lease = lease;
            return readSpotlightIndexSize(run);
        });
    if (config.effectiveUserId) {
        const uid_t euid = *config.effectiveUserId;
        environment.effectiveUserId = [euid] { return euid; };
    }
    HelperListener listener(gate, lifetime, std::make_shared<const ReadServiceEnvironment>(std::move(environment)),
                            config.peerPolicy, config.timing);

    for (;;) {
        // Winding down or stopping: what arrives now waits in the socket for the next start
        // (systemd keeps the socket and starts the daemon again for it).
        const bool accepting = !lifetime->isWindingDown() && !lifetime->isStopping();
        pollfd watched[2] = {{terminationFd, POLLIN, 0}, {accepting ? listenFd : -1, POLLIN, 0}};
        if (::poll(watched, 2, accepting ? -1 : 100) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if (watched[0].revents & POLLIN) {
            if (drainTerminationPipe(terminationFd)) {
                lifetime->handleTerminationSignal();
                if (config.stopping)
                    config.stopping();
            }
        }
        if (watched[1].revents & (POLLERR | POLLNVAL))
            return 1;
        if (!(watched[1].revents & POLLIN) || lifetime->isWindingDown() || lifetime->isStopping())
            continue;
        for (;;) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                listener.acceptConnection(fd, bootClockTicks());
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of descriptors: let running connections finish before trying again.
                ::poll(nullptr, 0, 100);
            }
            break;
        }
    }
}
