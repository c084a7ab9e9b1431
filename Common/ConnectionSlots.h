#pragma once

// How many connections a root daemon holds at once, counted per user, so that connections
// one user keeps open never crowd out another user's: a user's connections past `perUser`
// are refused; past `total`, only a user who holds none yet is still taken. A user is an
// account: the peer check admits no uid without one, nor one from another user namespace.
//
// Thread-safe. A slot goes back when the last copy of its handle goes.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <sys/types.h>

class ConnectionSlots
{
public:
    ConnectionSlots(size_t perUser, size_t total);

    // Held for as long as the connection is open.
    using Slot = std::shared_ptr<void>;
    // A slot for one more connection of `uid`; nothing when refused.
    Slot take(uid_t uid);

    size_t heldBy(uid_t uid) const;
    size_t held() const;

private:
    struct State
    {
        std::mutex lock;
        std::map<uid_t, size_t> byUser;
        size_t total = 0;
    };
    const size_t m_perUser;
    const size_t m_total;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};
