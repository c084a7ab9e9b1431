#pragma once

// Takes each accepted connection of the privileged daemon: admits only the installed
// application, at most `perUserConnections` of one user at once (past `maximumConnections`
// only a user's first), gives it a lease of the shared lifetime and serves its one request
// and one reply on a thread of its own, one call at a time per user. A move or deletion that
// arrives once the lifetime takes no more requests (winding down, stopping) is answered with
// the stopping refusal and nothing else; the probe is answered all the same.

#include "SablewickDaemon.h"

#include "Common/HelperLifetime.h"
#include "Common/PeerAdmission.h"

#include <memory>

class SablewickListener
{
public:
    SablewickListener(const SablewickConfig &config, ServiceEnvironment environment,
                      std::shared_ptr<HelperLifetime> lifetime);

    // Takes `fd`, accepted at `acceptedAtTicks` (bootClockTicks). Returns whether the
    // connection is served; a stranger, a user's connection past its share, or one while
    // the daemon stops, is closed without a word.
    bool acceptConnection(int fd, uint64_t acceptedAtTicks = bootClockTicks());

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
};
