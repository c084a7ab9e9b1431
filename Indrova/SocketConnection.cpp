#include "SocketConnection.h"

#include "SpotlightReadService.h"

#include "Common/Frames.h"
#include "Common/IndrovaWire.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// A request is 8 bytes; anything far larger is not one.
constexpr uint32_t maxRequestBytes = 64;
// How often a reply the socket does not take looks whether the daemon stops.
constexpr int stopCheckMilliseconds = 100;

std::chrono::steady_clock::time_point after(double seconds)
{
    return std::chrono::steady_clock::now()
           + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

// Milliseconds for poll until `deadline` (0 once it has passed).
int millisecondsUntil(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<int64_t>(left.count(), 0, 1 << 30));
}

// Waits until the socket has something to read (or has closed).
bool waitReadable(int fd, double seconds)
{
    const auto deadline = after(seconds);
    for (;;) {
        const int timeout = millisecondsUntil(deadline);
        if (timeout == 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, timeout);
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

} // namespace

SocketConnection::SocketConnection(int fd, ConnectionTiming timing)
    : m_fd(fd), m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)), m_timing(timing)
{ }

SocketConnection::~SocketConnection()
{
    ::close(m_fd);
    if (m_wake >= 0)
        ::close(m_wake);
}

void SocketConnection::serve(SpotlightReadService &service, HelperPeerLifetime &peer)
{
    bool first = true;
    // Without its wake-up the thread could not wait for a reply: nothing is taken up.
    bool reading = m_wake >= 0;
    for (;;) {
        std::chrono::steady_clock::time_point replyDue;
        const Flush flushed = flush(replyDue);
        if (flushed == Flush::failed)
            break;
        if (flushed == Flush::idle && peer.pendingRequests() == 0) {
            if (!reading)
                break;
            // Every request must begin soon after the accept or the reply before: a connection
            // left idle holds neither a slot of its user nor the daemon.
            if (!waitReadable(m_fd, first ? m_timing.firstRequestSeconds : m_timing.laterRequestSeconds))
                break;
            std::string payload;
            if (readFrame(m_fd, payload, after(m_timing.frameSeconds), maxRequestBytes) != FrameStatus::ok)
                break;
            const auto request = decodeIndrovaRequest(payload);
            if (!request)
                break;
            reading = service.handleIndexSizeRead(request->version, shared_from_this());
            first = false;
            continue;
        }
        // A request in flight or a reply the socket has not taken yet: the next request waits,
        // and so does the client, which is not idle meanwhile. A reply not taken in time, or a
        // peer that has gone, ends the conversation; so does a reply the socket does not take
        // once the daemon stops (its client reads nothing: it must not hold the stop up).
        const bool writing = flushed == Flush::waiting;
        if (writing && peer.daemonStopping())
            break;
        pollfd watched[2] = {{m_fd, static_cast<short>(POLLRDHUP | (writing ? POLLOUT : 0)), 0}, {m_wake, POLLIN, 0}};
        const int timeout = writing ? std::min(millisecondsUntil(replyDue), stopCheckMilliseconds) : -1;
        if (::poll(watched, 2, timeout) < 0 && errno != EINTR)
            break;
        if (watched[0].revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL))
            break;
        if (watched[1].revents & POLLIN) {
            uint64_t count = 0;
            (void)!::read(m_wake, &count, sizeof count);
        }
    }
    peer.closePeer();
    endConversation();
    shutDown();
}

SocketConnection::Flush SocketConnection::flush(std::chrono::steady_clock::time_point &replyDue)
{
    std::vector<std::function<void()>> reached;
    Flush state = Flush::idle;
    {
        std::lock_guard guard(m_lock);
        while (!m_queue.empty()) {
            Outgoing &next = m_queue.front();
            if (next.barrier) {
                reached.push_back(std::move(next.barrier));
                m_queue.pop_front();
                continue;
            }
            const ssize_t n = ::send(m_fd, next.frame.data() + next.written, next.frame.size() - next.written,
                                     MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                next.written += static_cast<size_t>(n);
                if (next.written == next.frame.size())
                    m_queue.pop_front();
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)
                && std::chrono::steady_clock::now() < next.deadline) {
                replyDue = next.deadline;
                state = Flush::waiting;
            } else {
                // Late or broken: a half-written frame leaves the stream unusable.
                state = Flush::failed;
            }
            break;
        }
    }
    for (const auto &block : reached)
        block();
    return state;
}

void SocketConnection::send(int64_t code, int64_t bytes, const std::string &diagnostics)
{
    std::string payload = encodeIndrovaReply({code, bytes, diagnostics});
    if (payload.size() > maxFrameBytes) {
        // Diagnostics are bounded by the reader; cut rather than send nothing.
        payload.resize(maxFrameBytes);
    }
    std::string frame;
    appendBigEndian(frame, payload.size(), 4);
    frame += payload;
    {
        std::lock_guard guard(m_lock);
        if (!m_serving)
            return;
        m_queue.push_back({std::move(frame), {}, after(m_timing.replySeconds)});
    }
    wake();
}

void SocketConnection::scheduleSendBarrier(std::function<void()> block)
{
    {
        std::lock_guard guard(m_lock);
        if (m_serving && !m_queue.empty()) {
            m_queue.push_back({{}, std::move(block), {}});
            block = nullptr;
        }
    }
    if (block)
        block();
    // The serving thread may wait for this request to end.
    wake();
}

void SocketConnection::wake()
{
    const uint64_t one = 1;
    (void)!::write(m_wake, &one, sizeof one);
}

void SocketConnection::endConversation()
{
    std::deque<Outgoing> dropped;
    {
        std::lock_guard guard(m_lock);
        m_serving = false;
        dropped.swap(m_queue);
    }
    for (const Outgoing &item : dropped) {
        if (item.barrier)
            item.barrier();
    }
}

void SocketConnection::shutDown()
{
    ::shutdown(m_fd, SHUT_RDWR);
}
