#include "SablewickDaemon.h"

#include "SablewickListener.h"

#include "Common/AcceptLoop.h"
#include "Common/HelperLifetime.h"
#include "Common/TerminationSignal.h"

int runSablewick(const SablewickConfig &config, ServiceEnvironment environment, int listenFd)
{
    // Before any thread: the handler's pipe must exist before a timer thread could see it.
    const int terminationFd = installTerminationPipe();
    if (terminationFd < 0)
        return 1;
    const auto lifetime = HelperLifetime::create(config.service.idleSeconds);
    SablewickListener listener(config, std::move(environment), lifetime);

    return serveListener(listenFd, terminationFd, *lifetime, config.stopping,
                         [&](int fd, uint64_t acceptedAtTicks) { listener.acceptConnection(fd, acceptedAtTicks); });
}
