/*
 * Wires the daemon together and runs its accept loop on the calling thread. The lifetime and the
 * gate are created once and shared by the connections, whose index reads go through the configured
 * reader.
 */
#include "IndrovaDaemon.h"

#include "HelperListener.h"
#include "Common/AcceptLoop.h"
#include "Common/TerminationSignal.h"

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
            // A fresh copy for each read, so one read's lease never ends up in another's options.
            IndexSizeReaderConfig run = reader;
            run.runOptions.lease = lease;
            return readSpotlightIndexSize(run);
        });
    // Must come before the environment is moved into its const shared form below.
    if (config.effectiveUserId) {
        const uid_t euid = *config.effectiveUserId;
        environment.effectiveUserId = [euid] { return euid; };
    }
    HelperListener listener(gate, lifetime, std::make_shared<const ReadServiceEnvironment>(std::move(environment)),
                            config.peerPolicy, config.timing);

    return serveListener(listenFd, terminationFd, *lifetime, config.stopping,
                         [&](int fd, uint64_t acceptedAtTicks) { listener.acceptConnection(fd, acceptedAtTicks); });
}
