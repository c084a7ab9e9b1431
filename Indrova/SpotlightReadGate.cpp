#include "SpotlightReadGate.h"

#include <chrono>

double SpotlightReadGate::monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

SpotlightReadGate::SpotlightReadGate(Clock uptime) : m_uptime(std::move(uptime)) { }

bool SpotlightReadGate::tryAdmit()
{
    std::lock_guard guard(m_lock);
    const double now = m_uptime();
    if (m_reading || now - m_lastRead < minimumSpacingSeconds)
        return false;
    m_reading = true;
    m_lastRead = now;
    return true;
}

void SpotlightReadGate::finishRead()
{
    std::lock_guard guard(m_lock);
    m_reading = false;
}

bool SpotlightReadGate::isReading() const
{
    std::lock_guard guard(m_lock);
    return m_reading;
}
