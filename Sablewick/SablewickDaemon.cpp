#include "SablewickDaemon.h"

#include "Common/ConnectionSlots.h"
#include "Common/Frames.h"
#include "Common/HelperLifetime.h"
#include "Common/TerminationSignal.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <memory>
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

// What every connection thread shares.
struct Shared
{
    SablewickConfig config;
    ServiceEnvironment environment;
    std::shared_ptr<HelperLifetime> lifetime;
    std::unique_ptr<ConnectionSlots> slots;
    std::mutex lock;
    std::set<uid_t> working; // users with a call in progress
};

// Whether the peer begins to write before `seconds` have passed.
bool beginsSoon(int fd, double seconds)
{
    const auto deadline = after(seconds);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 1 << 30)));
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

// Holds a lease of the lifetime until it goes.
class Lease
{
public:
    Lease(std::shared_ptr<HelperLifetime> lifetime, HelperLifetime::Kind kind)
        : m_lifetime(std::move(lifetime)), m_id(m_lifetime->acquireLease(kind))
    { }
    ~Lease()
    {
        if (m_id)
            m_lifetime->releaseLease(*m_id);
    }
    Lease(const Lease &) = delete;
    Lease &operator=(const Lease &) = delete;
    explicit operator bool() const { return m_id.has_value(); }

private:
    std::shared_ptr<HelperLifetime> m_lifetime;
    std::optional<LeaseId> m_id;
};

void serve(const std::shared_ptr<Shared> &shared, int fd, PeerProcess peer, std::shared_ptr<Lease> connectionLease,
           ConnectionSlots::Slot slot)
{
    const SablewickConfig &config = shared->config;
    std::string payload;
    if (beginsSoon(fd, config.firstRequestSeconds)
        && readFrame(fd, payload, after(config.requestSeconds), config.maximumRequestBytes) == FrameStatus::ok) {
        std::optional<std::string> reply;
        // Held until the reply has left: a stopping daemon waits for it.
        std::unique_ptr<Lease> request;
        if (isProbe(payload)) {
            reply = answerRequest(payload, peer, config.service, shared->environment);
        } else if (request = std::make_unique<Lease>(shared->lifetime, HelperLifetime::Kind::request); *request) {
            bool mine = false;
            {
                std::lock_guard guard(shared->lock);
                mine = shared->working.insert(peer.uid).second;
            }
            if (mine) {
                reply = answerRequest(payload, peer, config.service, shared->environment);
                std::lock_guard guard(shared->lock);
                shared->working.erase(peer.uid);
            } else {
                reply = busyReply(payload);
            }
        }
        if (reply)
            (void)writeFrame(fd, *reply, after(config.replySeconds));
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    slot.reset();
    connectionLease.reset();
}

void acceptOne(const std::shared_ptr<Shared> &shared, int fd, uint64_t acceptedAt)
{
    PeerProcess peer;
    if (checkPeer(fd, shared->config.peerPolicy, acceptedAt, &peer) != PeerVerdict::admitted) {
        ::close(fd);
        return;
    }
    // A user's own excess is refused, never another user's connection.
    ConnectionSlots::Slot slot = shared->slots->take(peer.uid);
    auto lease = slot ? std::make_shared<Lease>(shared->lifetime, HelperLifetime::Kind::connection) : nullptr;
    if (!lease || !*lease) {
        ::close(fd);
        return;
    }
    try {
        std::thread([shared, fd, peer, lease, slot] { serve(shared, fd, peer, lease, slot); }).detach();
    } catch (const std::system_error &) {
        ::close(fd);
    }
}

} // namespace

int runSablewick(const SablewickConfig &config, ServiceEnvironment environment, int listenFd)
{
    // Before any thread: the handler's pipe must exist before a timer thread could see it.
    const int terminationFd = installTerminationPipe();
    if (terminationFd < 0)
        return 1;
    auto shared = std::make_shared<Shared>();
    shared->config = config;
    shared->environment = std::move(environment);
    shared->lifetime = HelperLifetime::create(config.service.idleSeconds);
    shared->slots = std::make_unique<ConnectionSlots>(config.perUserConnections, config.maximumConnections);

    for (;;) {
        // Winding down: what arrives now waits in the socket for the next start.
        const bool accepting = !shared->lifetime->isWindingDown();
        pollfd watched[2] = {{terminationFd, POLLIN, 0}, {accepting ? listenFd : -1, POLLIN, 0}};
        if (::poll(watched, 2, accepting ? -1 : 100) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if ((watched[0].revents & POLLIN) && drainTerminationPipe(terminationFd))
            shared->lifetime->handleTerminationSignal();
        if (watched[1].revents & (POLLERR | POLLNVAL))
            return 1;
        if (!(watched[1].revents & POLLIN) || shared->lifetime->isWindingDown())
            continue;
        for (;;) {
            const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                acceptOne(shared, fd, bootClockTicks());
                continue;
            }
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                ::poll(nullptr, 0, 100);
            break;
        }
    }
}
