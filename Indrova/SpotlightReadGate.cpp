#include "SpotlightReadGate.h"

#include <chrono>

double SpotlightReadGate::monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

SpotlightReadGate::SpotlightReadGate(Clock uptime) : m_uptime(std::move(uptime)) { }

SpotlightReadGate::Admission SpotlightReadGate::admit(Waiter waiter)
{
    std::lock_guard guard(m_lock);
    if (m_reading) {
        m_waiters.push_back(std::move(waiter));
        return {Admission::Kind::joined, {}};
    }
    const double now = m_uptime();
    if (now - m_lastRead < minimumSpacingSeconds)
        return {Admission::Kind::recent, m_lastResult};
    m_reading = true;
    m_lastRead = now;
    return {Admission::Kind::read, {}};
}

void SpotlightReadGate::finishRead(const IndrovaReadReply &result, const Waiter &reader)
{
    std::vector<Waiter> joined;
    {
        std::lock_guard guard(m_lock);
        m_reading = false;
        m_lastResult = result;
        joined.swap(m_waiters);
    }
    if (reader)
        reader(result);
    for (const Waiter &waiter : joined)
        waiter(result);
}

bool SpotlightReadGate::isReading() const
{
    std::lock_guard guard(m_lock);
    return m_reading;
}

size_t SpotlightReadGate::waiting() const
{
    std::lock_guard guard(m_lock);
    return m_waiters.size();
}
