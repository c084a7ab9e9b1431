#include "SablewickDaemon.h"

#include "Common/Frames.h"
#include "Common/HelperLifetime.h"
#include "Common/TerminationSignal.h"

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
    std::mutex lock;
    size_t connections = 0;
    std::set<uid_t> working; // users with a call in progress
};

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

void serve(const std::shared_ptr<Shared> &shared, int fd, PeerProcess peer, std::shared_ptr<Lease> connectionLease)
{
    const SablewickConfig &config = shared->config;
    std::string payload;
    if (readFrame(fd, payload, after(config.firstRequestSeconds), config.maximumRequestBytes) == FrameStatus::ok) {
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
    {
        std::lock_guard guard(shared->lock);
        --shared->connections;
    }
    connectionLease.reset();
}

void acceptOne(const std::shared_ptr<Shared> &shared, int fd, uint64_t acceptedAt)
{
    PeerProcess peer;
    if (checkPeer(fd, shared->config.peerPolicy, acceptedAt, &peer) != PeerVerdict::admitted) {
        ::close(fd);
        return;
    }
    {
        std::lock_guard guard(shared->lock);
        if (shared->connections >= shared->config.maximumConnections) {
            ::close(fd);
            return;
        }
        ++shared->connections;
    }
    auto lease = std::make_shared<Lease>(shared->lifetime, HelperLifetime::Kind::connection);
    bool started = false;
    if (*lease) {
        try {
            std::thread([shared, fd, peer, lease] { serve(shared, fd, peer, lease); }).detach();
            started = true;
        } catch (const std::system_error &) {
        }
    }
    if (!started) {
        ::close(fd);
        std::lock_guard guard(shared->lock);
        --shared->connections;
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

    for (;;) {
        pollfd watched[2] = {{terminationFd, POLLIN, 0}, {listenFd, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        if ((watched[0].revents & POLLIN) && drainTerminationPipe(terminationFd))
            shared->lifetime->handleTerminationSignal();
        if (watched[1].revents & (POLLERR | POLLNVAL))
            return 1;
        if (!(watched[1].revents & POLLIN))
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
