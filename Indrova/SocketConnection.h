#pragma once

// One accepted connection: reads request frames in sequence and writes the replies. Replies
// of one connection are written one at a time; the socket closes when the last holder
// (the serving thread or a read in flight) lets go.

#include "HelperPeerLifetime.h"

#include <memory>
#include <mutex>

class SpotlightReadService;

struct ConnectionTiming
{
    // A connection that sends nothing for a moment is dropped: the client writes its request
    // right after connecting, and a held connection must not keep a slot or the daemon.
    double firstRequestSeconds = 3.0; // from accept until the first request begins
    double frameSeconds = 10.0;       // from a frame's first byte until its end
    double replySeconds = 10.0;       // to write one reply
    double laterRequestSeconds = 3.0; // from a reply until the next request begins
};

class SocketConnection : public ReplyChannel, public std::enable_shared_from_this<SocketConnection>
{
public:
    // Takes the socket.
    SocketConnection(int fd, ConnectionTiming timing);
    ~SocketConnection() override;
    SocketConnection(const SocketConnection &) = delete;
    SocketConnection &operator=(const SocketConnection &) = delete;

    // Hands each request to `service` until the peer closes, a frame is bad or late, or a
    // reply could not be written; then closes `peer` and shuts the socket down. After a
    // "stopping" answer it closes `peer` and reads no more; the socket closes once a reply
    // still in flight has been written.
    void serve(SpotlightReadService &service, HelperPeerLifetime &peer);

    void send(int64_t code, int64_t bytes, const std::string &diagnostics) override;
    void scheduleSendBarrier(std::function<void()> block) override;

    // Ends the conversation; a blocked read wakes up.
    void shutDown();

private:
    const int m_fd;
    const ConnectionTiming m_timing;
    std::mutex m_writeLock;
};
