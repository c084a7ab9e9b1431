#pragma once

// One index read at a time across all connections, and at least 2 s between the
// admissions of two reads, on the monotonic clock. A caller that meets the gate does not
// read: while a read runs it waits for that read's result, and within the spacing after a
// read it has that read's result at once. A connection has at most one request in flight
// (SocketConnection), so a user has no more waiters than connections. Waiters must not
// block: each only hands its reply to its own connection. Thread-safe.

#include "Common/IndrovaWire.h"

#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

class SpotlightReadGate
{
public:
    static constexpr double minimumSpacingSeconds = 2.0;

    // Seconds on a clock that only moves forward.
    using Clock = std::function<double()>;
    static double monotonicSeconds();

    explicit SpotlightReadGate(Clock uptime = monotonicSeconds);

    // Gets the result of the read in progress, once it is there.
    using Waiter = std::function<void(const IndrovaReadReply &)>;
    struct Admission
    {
        enum class Kind {
            read,   // admitted: the caller reads and calls `finishRead`
            joined, // a read runs: `waiter` gets its result from `finishRead`
            recent, // the last read was admitted less than 2.0 s ago: its result is `result`
        };
        Kind kind = Kind::read;
        IndrovaReadReply result;
    };

    // Admits a read when none runs and the last admission is at least 2.0 s ago; the gate
    // then reads until `finishRead`.
    Admission admit(Waiter waiter);
    // Ends the read: the gate opens, `result` is kept for the spacing's rest, and `reader`
    // (the admitted caller), then every caller that joined, gets it (on this thread, after
    // the gate's lock is given up).
    void finishRead(const IndrovaReadReply &result, const Waiter &reader = {});
    // Callers waiting for the running read.
    size_t waiting() const;
    bool isReading() const;

private:
    mutable std::mutex m_lock;
    const Clock m_uptime;
    bool m_reading = false;
    double m_lastRead = -std::numeric_limits<double>::infinity();
    IndrovaReadReply m_lastResult;
    std::vector<Waiter> m_waiters;
};
