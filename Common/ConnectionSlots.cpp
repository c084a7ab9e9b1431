/*
 * Counts open connections per user and in total behind one mutex. take() raises both counts and
 * returns a handle whose deleter lowers them again, so callers release nothing by hand.
 */
#include "ConnectionSlots.h"

ConnectionSlots::ConnectionSlots(size_t perUser, size_t total) : m_perUser(perUser), m_total(total) { }

ConnectionSlots::Slot ConnectionSlots::take(uid_t uid)
{
    {
        std::lock_guard guard(m_state->lock);
        const auto found = m_state->byUser.find(uid);
        const size_t mine = found == m_state->byUser.end() ? 0 : found->second;
        // With perUser 2 and total 3, a user holding 2 is refused. Once 3 are held, a user holding
        // 1 is refused too, but a newcomer gets a fourth slot, so the count can pass m_total.
        if (mine >= m_perUser || (mine > 0 && m_state->total >= m_total))
            return nullptr;
        ++m_state->byUser[uid];
        ++m_state->total;
    }
    // The handle holds the state, so a slot may outlive the counter's owner.
    return Slot(static_cast<void *>(m_state.get()), [state = m_state, uid](void *) {
        std::lock_guard guard(state->lock);
        const auto found = state->byUser.find(uid);
        if (found != state->byUser.end() && --found->second == 0)
            state->byUser.erase(found);
        --state->total;
    });
}

size_t ConnectionSlots::heldBy(uid_t uid) const
{
    std::lock_guard guard(m_state->lock);
    const auto found = m_state->byUser.find(uid);
    return found == m_state->byUser.end() ? 0 : found->second;
}

size_t ConnectionSlots::held() const
{
    std::lock_guard guard(m_state->lock);
    return m_state->total;
}
