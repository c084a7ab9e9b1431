#include "SocketConnection.h"

#include "SpotlightReadService.h"

#include "Common/Frames.h"
#include "Common/IndrovaWire.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A request is 8 bytes; anything far larger is not one.
constexpr uint32_t maxRequestBytes = 64;

std::chrono::steady_clock::time_point after(double seconds)
{
    return std::chrono::steady_clock::now()
           + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(seconds));
}

// Waits until the socket has something to read (or has closed); without a limit when
// `seconds` is negative.
bool waitReadable(int fd, double seconds)
{
    const auto deadline = after(seconds);
    for (;;) {
        int timeout = -1;
        if (seconds >= 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            timeout = static_cast<int>(std::min<int64_t>(left.count(), 1 << 30));
        }
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, timeout);
        if (n > 0)
            return true;
        if (n < 0 && errno != EINTR)
            return false;
    }
}

} // namespace

SocketConnection::SocketConnection(int fd, ConnectionTiming timing) : m_fd(fd), m_timing(timing) { }

SocketConnection::~SocketConnection()
{
    ::close(m_fd);
}

void SocketConnection::serve(SpotlightReadService &service, HelperPeerLifetime &peer)
{
    bool first = true;
    for (;;) {
        // Every request must begin soon after the accept or the one before: a connection left
        // idle holds neither a slot of its user nor the daemon.
        bool readable = waitReadable(m_fd, first ? m_timing.firstRequestSeconds : m_timing.laterRequestSeconds);
        // While a read of this connection runs, its client is waiting, not idle.
        while (!readable && peer.pendingRequests() > 0)
            readable = waitReadable(m_fd, m_timing.laterRequestSeconds);
        if (!readable)
            break;
        std::string payload;
        if (readFrame(m_fd, payload, after(m_timing.frameSeconds), maxRequestBytes) != FrameStatus::ok)
            break;
        const auto request = decodeIndrovaRequest(payload);
        if (!request)
            break;
        if (!service.handleIndexSizeRead(request->version, shared_from_this())) {
            // Answered "stopping": the client goes elsewhere. A read still in flight writes its
            // reply first; the socket closes when its last holder lets go.
            peer.closePeer();
            return;
        }
        first = false;
    }
    peer.closePeer();
    shutDown();
}

void SocketConnection::send(int64_t code, int64_t bytes, const std::string &diagnostics)
{
    std::lock_guard guard(m_writeLock);
    std::string payload = encodeIndrovaReply({code, bytes, diagnostics});
    if (payload.size() > maxFrameBytes) {
        // Diagnostics are bounded by the reader; cut rather than send nothing.
        payload.resize(maxFrameBytes);
    }
    if (writeFrame(m_fd, payload, after(m_timing.replySeconds)) != FrameStatus::ok) {
        // A half-written frame leaves the stream unusable.
        ::shutdown(m_fd, SHUT_RDWR);
    }
}

void SocketConnection::scheduleSendBarrier(std::function<void()> block)
{
    // Replies are written synchronously: once the write lock is free, everything handed
    // to `send` so far has left (or failed).
    {
        std::lock_guard guard(m_writeLock);
    }
    block();
}

void SocketConnection::shutDown()
{
    ::shutdown(m_fd, SHUT_RDWR);
}
