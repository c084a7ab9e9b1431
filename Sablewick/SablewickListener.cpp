/*
 * Admits accepted connections and serves each on a detached thread. The peer is checked first,
 * then a slot for its user is taken, then a connection lease; a failure at any step closes the
 * descriptor. The thread reads one frame, gets a reply from answerRequest or one of the refusals,
 * writes it and closes. Threads hold the shared state through their own shared_ptr, so they may
 * outlast the listener. A call other than the probe also holds a request lease until its reply is
 * written.
 */
#include "SablewickListener.h"

#include "Common/ConnectionSlots.h"
#include "Common/Frames.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <poll.h>
#include <set>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

std::chrono::steady_clock::time_point after(double seconds)
{
    return std::chrono::steady_clock::now()
           + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

// Whether the peer begins to write before `seconds` have passed.
bool beginsSoon(int fd, double seconds)
{
    const auto deadline = after(seconds);
    for (;;) {
        // Rounded up: with 0.4 ms left poll still waits 1 ms, where rounding down would give 0 and
        // end the wait early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 1 << 30)));
        // A peer that hung up counts too, as poll reports that as well; the read that follows
        // finds out.
        if (n > 0)
            return true;
        // A timeout or a signal goes round again, and the check of `left` ends the loop.
        if (n < 0 && errno != EINTR)
            return false;
    }
}

// Holds a lease of the lifetime until it goes.
class Lease
{
public:
    // The lease is taken through m_lifetime, as the parameter is already moved from; m_lifetime
    // must stay declared before m_id.
    Lease(std::shared_ptr<HelperLifetime> lifetime, HelperLifetime::Kind kind)
        : m_lifetime(std::move(lifetime)), m_id(m_lifetime->acquireLease(kind))
    { }
    ~Lease()
    {
        if (m_id)
            m_lifetime->releaseLease(*m_id);
    }
    // A copy would release the same lease twice.
    Lease(const Lease &) = delete;
    Lease &operator=(const Lease &) = delete;
    explicit operator bool() const { return m_id.has_value(); }

private:
    std::shared_ptr<HelperLifetime> m_lifetime;
    std::optional<LeaseId> m_id;
};

} // namespace

// What every connection thread shares.
struct SablewickListener::Shared
{
    SablewickConfig config;
    // Connection threads call into this at the same time, without `lock`.
    ServiceEnvironment environment;
    std::shared_ptr<HelperLifetime> lifetime;
    std::unique_ptr<ConnectionSlots> slots;
    // Guards `working` only. It is not held while a request is answered, so calls of different
    // users run side by side.
    std::mutex lock;
    std::set<uid_t> working; // users with a call in progress

    void serve(int fd, const PeerProcess &peer)
    {
        std::string payload;
        if (beginsSoon(fd, config.firstRequestSeconds)
            && readFrame(fd, payload, after(config.requestSeconds), config.maximumRequestBytes) == FrameStatus::ok) {
            std::optional<std::string> reply;
            // Held until the reply has left: a stopping daemon waits for it.
            std::unique_ptr<Lease> request;
            // The probe takes no request lease and no place in `working`, so neither a stopping
            // daemon nor a running call holds it back.
            if (isProbe(payload)) {
                reply = answerRequest(payload, peer, config.service, environment);
            } else if (request = std::make_unique<Lease>(lifetime, HelperLifetime::Kind::request); *request) {
                bool mine = false;
                {
                    std::lock_guard guard(lock);
                    mine = working.insert(peer.uid).second;
                }
                if (mine) {
                    reply = answerRequest(payload, peer, config.service, environment);
                    std::lock_guard guard(lock);
                    // Taken off before the reply is written: a client that has read its reply can
                    // call again at once.
                    working.erase(peer.uid);
                } else {
                    reply = busyReply(payload);
                }
            } else {
                // Winding down or stopping: not taken up, and the client is told so, that it
                // asks the next start.
                reply = stoppingReply(payload);
            }
            if (reply)
                (void)writeFrame(fd, *reply, after(config.replySeconds));
        }
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
};

SablewickListener::SablewickListener(const SablewickConfig &config, ServiceEnvironment environment,
                                     std::shared_ptr<HelperLifetime> lifetime)
    : m_shared(std::make_shared<Shared>())
{
    m_shared->config = config;
    m_shared->environment = std::move(environment);
    m_shared->lifetime = std::move(lifetime);
    m_shared->slots = std::make_unique<ConnectionSlots>(config.perUserConnections, config.maximumConnections);
}

bool SablewickListener::acceptConnection(int fd, uint64_t acceptedAtTicks)
{
    PeerProcess peer;
    if (checkPeer(fd, m_shared->config.peerPolicy, acceptedAtTicks, &peer) != PeerVerdict::admitted) {
        ::close(fd);
        return false;
    }
    // A user's own excess is refused, never another user's connection.
    ConnectionSlots::Slot slot = m_shared->slots->take(peer.uid);
    auto lease = slot ? std::make_shared<Lease>(m_shared->lifetime, HelperLifetime::Kind::connection) : nullptr;
    if (!lease || !*lease) {
        ::close(fd);
        return false;
    }
    try {
        std::thread([shared = m_shared, fd, peer, lease, slot]() mutable {
            shared->serve(fd, peer);
            // The slot goes before the lease, since the lease is what keeps the daemon from
            // ending.
            slot.reset();
            lease.reset();
        }).detach();
    } catch (const std::system_error &) {
        ::close(fd);
        return false;
    }
    return true;
}
