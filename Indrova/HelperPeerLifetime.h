#pragma once

// The leases of one accepted connection: its `connection` lease for as long as it is open,
// and one `request` lease per request from its arrival until its reply has been written.
// Closed is final: once the connection has gone (or was dropped), every later request is
// refused.
//
// Lock order: the peer's lock may be held while the lifetime's lock is taken, never the
// other way round; every other release happens after the peer's lock is given up.

#include "Common/HelperLifetime.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// Where the reply of a request goes. `send` writes one reply; `scheduleSendBarrier` runs
// its block once everything handed to `send` so far has been written (or failed).
class ReplyChannel
{
public:
    virtual ~ReplyChannel() = default;
    virtual void send(int64_t code, int64_t bytes, const std::string &diagnostics) = 0;
    virtual void scheduleSendBarrier(std::function<void()> block) = 0;
};

class HelperPeerLifetime : public std::enable_shared_from_this<HelperPeerLifetime>
{
public:
    enum class RequestState { executing, replying };
    using ScheduleBarrier = std::function<void(std::function<void()>)>;

    // What is needed to finish one request after its reply was handed over.
    struct Reply
    {
        std::shared_ptr<HelperPeerLifetime> peer;
        LeaseId id;
        std::shared_ptr<ReplyChannel> connection; // may be absent

        // Releases the request's lease after the send barrier, or at once without a
        // connection.
        void finish() const;
    };

    // Nothing when the lifetime refuses the connection lease (stopping or exiting).
    static std::shared_ptr<HelperPeerLifetime> create(std::shared_ptr<HelperLifetime> lifetime);

    HelperPeerLifetime(const HelperPeerLifetime &) = delete;
    HelperPeerLifetime &operator=(const HelperPeerLifetime &) = delete;

    // The request's lease, or nothing when the peer is closed or the lifetime refuses
    // (stopping, or winding down).
    std::optional<LeaseId> beginRequest();
    // After the reply was handed over. With a barrier and an open peer, the lease goes when
    // the barrier runs; otherwise at once.
    void finishRequest(LeaseId id, const ScheduleBarrier &scheduleBarrier);
    // The barrier's block.
    void requestReplySent(LeaseId id);
    // The connection has gone. Releases the leases of replies in flight and the connection
    // lease; requests still executing release theirs when they finish. Idempotent.
    void closePeer();

    bool isClosed() const;
    size_t pendingRequests() const;
    // The daemon has begun to stop (SIGTERM).
    bool daemonStopping() const { return m_lifetime->isStopping(); }

private:
    HelperPeerLifetime(std::shared_ptr<HelperLifetime> lifetime, LeaseId connectionLease);

    mutable std::mutex m_lock;
    const std::shared_ptr<HelperLifetime> m_lifetime;
    const LeaseId m_connectionLease;
    bool m_closed = false;
    std::map<LeaseId, RequestState> m_requests;
};
