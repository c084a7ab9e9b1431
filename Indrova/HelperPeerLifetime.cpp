/*
 * Keeps the daemon's lifetime leased while a connection and its requests are in use. A request
 * enters the map as executing in beginRequest, turns to replying in finishRequest and leaves
 * through requestReplySent or closePeer. Whoever removes the entry under the lock releases its
 * lease, so a close and a sent reply that cross cannot release it twice.
 */
#include "HelperPeerLifetime.h"

#include <vector>

void HelperPeerLifetime::Reply::finish() const
{
    HelperPeerLifetime::ScheduleBarrier barrier;
    if (connection) {
        barrier = [channel = connection](std::function<void()> block) {
            channel->scheduleSendBarrier(std::move(block));
        };
    }
    peer->finishRequest(id, barrier);
}

std::shared_ptr<HelperPeerLifetime> HelperPeerLifetime::create(std::shared_ptr<HelperLifetime> lifetime)
{
    const auto lease = lifetime->acquireLease(HelperLifetime::Kind::connection);
    if (!lease)
        return nullptr;
    return std::shared_ptr<HelperPeerLifetime>(new HelperPeerLifetime(std::move(lifetime), *lease));
}

HelperPeerLifetime::HelperPeerLifetime(std::shared_ptr<HelperLifetime> lifetime, LeaseId connectionLease)
    : m_lifetime(std::move(lifetime)), m_connectionLease(connectionLease)
{ }

std::optional<LeaseId> HelperPeerLifetime::beginRequest()
{
    std::lock_guard guard(m_lock);
    if (m_closed)
        return std::nullopt;
    // Taken under the peer's lock, so closePeer cannot run between the check above and the entry
    // below.
    const auto lease = m_lifetime->acquireLease(HelperLifetime::Kind::request);
    if (!lease)
        return std::nullopt;
    m_requests.emplace(*lease, RequestState::executing);
    return lease;
}

void HelperPeerLifetime::finishRequest(LeaseId id, const ScheduleBarrier &scheduleBarrier)
{
    std::unique_lock guard(m_lock);
    const auto found = m_requests.find(id);
    if (found == m_requests.end())
        return;
    found->second = RequestState::replying;
    if (!m_closed && scheduleBarrier) {
        // The barrier may run its block at once on this thread, as SocketConnection does with an
        // empty queue, and the block takes this same non-recursive lock.
        guard.unlock();
        scheduleBarrier([self = shared_from_this(), id] { self->requestReplySent(id); });
        return;
    }
    guard.unlock();
    requestReplySent(id);
}

void HelperPeerLifetime::requestReplySent(LeaseId id)
{
    bool present = false;
    {
        std::lock_guard guard(m_lock);
        present = m_requests.erase(id) > 0;
    }
    if (present)
        m_lifetime->releaseLease(id);
}

void HelperPeerLifetime::closePeer()
{
    std::vector<LeaseId> replying;
    {
        std::lock_guard guard(m_lock);
        if (m_closed)
            return;
        m_closed = true;
        // Executing entries stay for finishRequest, which then sees m_closed and releases them
        // without a barrier. With one request replying and two executing, pendingRequests drops
        // from 3 to 2 here.
        for (auto it = m_requests.begin(); it != m_requests.end();) {
            if (it->second == RequestState::replying) {
                replying.push_back(it->first);
                it = m_requests.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const LeaseId id : replying)
        m_lifetime->releaseLease(id);
    m_lifetime->releaseLease(m_connectionLease);
}

bool HelperPeerLifetime::isClosed() const
{
    std::lock_guard guard(m_lock);
    return m_closed;
}

size_t HelperPeerLifetime::pendingRequests() const
{
    std::lock_guard guard(m_lock);
    return m_requests.size();
}
