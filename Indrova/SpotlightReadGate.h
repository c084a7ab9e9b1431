#pragma once

// One index read at a time across all connections, and at least 2 s between the
// admissions of two reads, on the monotonic clock. Thread-safe.

#include <functional>
#include <limits>
#include <mutex>

class SpotlightReadGate
{
public:
    static constexpr double minimumSpacingSeconds = 2.0;

    // Seconds on a clock that only moves forward.
    using Clock = std::function<double()>;
    static double monotonicSeconds();

    explicit SpotlightReadGate(Clock uptime = monotonicSeconds);

    // Admits a read when none runs and the last admission is at least 2.0 s ago; the
    // gate then reads until `finishRead`.
    bool tryAdmit();
    void finishRead();
    bool isReading() const;

private:
    mutable std::mutex m_lock;
    const Clock m_uptime;
    bool m_reading = false;
    double m_lastRead = -std::numeric_limits<double>::infinity();
};
