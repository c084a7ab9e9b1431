/*
 * Turns an accepted socket into a served conversation, or closes it. The peer check, the user's
 * slot and the connection lease are taken in that order, and a refusal at one step leaves the
 * later ones untouched. Once all three are held, a detached thread runs the conversation and
 * shares the gate, lifetime and environment with the others.
 */
#include "HelperListener.h"

#include <system_error>
#include <thread>
#include <unistd.h>

HelperListener::HelperListener(std::shared_ptr<SpotlightReadGate> gate, std::shared_ptr<HelperLifetime> lifetime,
                               std::shared_ptr<const ReadServiceEnvironment> environment, PeerPolicy policy,
                               ConnectionTiming timing, std::shared_ptr<ConnectionSlots> slots)
    : m_gate(std::move(gate)),
      m_lifetime(std::move(lifetime)),
      m_environment(std::move(environment)),
      m_policy(std::move(policy)),
      m_timing(timing),
      m_slots(slots ? std::move(slots) : std::make_shared<ConnectionSlots>(perUserConnections, totalConnections))
{ }

bool HelperListener::acceptConnection(int fd, uint64_t acceptedAtTicks)
{
    // Checked before the lease, so that a stranger does not even delay the idle exit.
    PeerProcess process;
    if (checkPeer(fd, m_policy, acceptedAtTicks, &process) != PeerVerdict::admitted) {
        ::close(fd);
        return false;
    }
    ConnectionSlots::Slot slot = m_slots->take(process.uid);
    if (!slot) {
        ::close(fd);
        return false;
    }
    auto peer = HelperPeerLifetime::create(m_lifetime);
    if (!peer) {
        ::close(fd);
        return false;
    }
    // From here the descriptor belongs to the SocketConnection, whose destructor closes it, so the
    // failure path below has no close of its own.
    auto connection = std::make_shared<SocketConnection>(fd, m_timing);
    auto service = std::make_shared<SpotlightReadService>(peer, m_gate, m_lifetime, m_environment);
    try {
        // The slot goes when the conversation ends, not when a read in flight lets go.
        std::thread([connection, service, peer, slot = std::move(slot)]() mutable {
            connection->serve(*service, *peer);
            slot.reset();
        }).detach();
    } catch (const std::system_error &) {
        // Destroying the peer does not give its connection lease back; without this call it would
        // stay held.
        peer->closePeer();
        return false;
    }
    return true;
}
