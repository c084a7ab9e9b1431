#pragma once

// One accepted connection: reads request frames in sequence and writes the replies, all on
// the serving thread. `send` only queues a reply, from any thread, and never waits for the
// socket, so a client that leaves its replies unread holds up no one but itself, and not the
// daemon's stop: once the daemon stops, a reply the socket does not take ends the
// conversation. At most one request is in flight: the next is read once the reply of the last
// has been written. The socket closes when the last holder (the serving thread or a read in
// flight) lets go.

#include "HelperPeerLifetime.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class SpotlightReadService;

struct ConnectionTiming
{
    // A connection that sends nothing for a moment is dropped: the client writes its request
    // right after connecting, and a held connection must not keep a slot or the daemon.
    double firstRequestSeconds = 3.0; // from accept until the first request begins
    double frameSeconds = 10.0;       // from a frame's first byte until its end
    double replySeconds = 10.0;       // to write one reply, from when it was handed over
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

    // Hands each request to `service` and writes the replies until the peer closes, a frame
    // is bad or late, or a reply could not be written in time; then closes `peer` and shuts
    // the socket down. After a refusal that ends the conversation it reads no more, writes
    // what is still due and closes.
    void serve(SpotlightReadService &service, HelperPeerLifetime &peer);

    // Queues one reply; dropped once the conversation has ended.
    void send(int64_t code, int64_t bytes, const std::string &diagnostics) override;
    // Runs `block` once every reply queued so far has been written (or dropped).
    void scheduleSendBarrier(std::function<void()> block) override;

    // Ends the conversation; a blocked read wakes up.
    void shutDown();

private:
    struct Outgoing
    {
        std::string frame; // empty for a barrier
        std::function<void()> barrier;
        std::chrono::steady_clock::time_point deadline;
        size_t written = 0;
    };
    enum class Flush { idle, waiting, failed };
    // Writes what the socket takes now and runs the barriers reached; while `waiting`,
    // `replyDue` is when the reply at the front must have been taken.
    Flush flush(std::chrono::steady_clock::time_point &replyDue);
    void wake();
    // Drops what is queued and runs its barriers; `send` drops from here on.
    void endConversation();

    const int m_fd;
    const int m_wake; // eventfd: a reply or barrier was queued
    const ConnectionTiming m_timing;
    std::mutex m_lock;
    std::deque<Outgoing> m_queue;
    bool m_serving = true;
};
