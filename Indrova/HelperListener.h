#pragma once

// Takes each accepted connection: admits only the installed application, at most
// `perUserConnections` of one user at once, gives the connection its lease and its service
// object, and serves it on a thread of its own.

#include "Common/ConnectionSlots.h"
#include "Common/PeerAdmission.h"
#include "SocketConnection.h"
#include "SpotlightReadService.h"

#include <memory>

class HelperListener
{
public:
    HelperListener(std::shared_ptr<SpotlightReadGate> gate, std::shared_ptr<HelperLifetime> lifetime,
                   std::shared_ptr<const ReadServiceEnvironment> environment, PeerPolicy policy,
                   ConnectionTiming timing = {}, std::shared_ptr<ConnectionSlots> slots = nullptr);

    static constexpr size_t perUserConnections = 4;
    static constexpr size_t totalConnections = 16;

    // Takes `fd`, accepted at `acceptedAtTicks` (bootClockTicks). Returns whether the
    // connection is served. A peer that is not the client, a user's connection past its
    // share, or a connection while the daemon is stopping, is closed without a word.
    bool acceptConnection(int fd, uint64_t acceptedAtTicks = bootClockTicks());

private:
    const std::shared_ptr<SpotlightReadGate> m_gate;
    const std::shared_ptr<HelperLifetime> m_lifetime;
    const std::shared_ptr<const ReadServiceEnvironment> m_environment;
    const PeerPolicy m_policy;
    const ConnectionTiming m_timing;
    const std::shared_ptr<ConnectionSlots> m_slots;
};
