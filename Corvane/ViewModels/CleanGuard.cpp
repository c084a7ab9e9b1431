/*
 * Hands out one movable lease at a time and ties the busy flag to it, so the guard is freed by
 * whoever holds the lease last.
 */
#include "ViewModels/CleanGuard.h"

#include <utility>

CleanGuard::Lease::Lease(Lease &&other) noexcept : m_guard(std::exchange(other.m_guard, nullptr)) { }

CleanGuard::Lease &CleanGuard::Lease::operator=(Lease &&other) noexcept
{
    if (this != &other) {
        release();
        m_guard = std::exchange(other.m_guard, nullptr);
    }
    return *this;
}

void CleanGuard::Lease::release()
{
    // Emptied before the guard signals, so a busyChanged handler that releases again changes
    // nothing.
    if (CleanGuard *guard = std::exchange(m_guard, nullptr))
        guard->setBusy(false);
}

CleanGuard::Lease CleanGuard::begin()
{
    if (m_busy)
        return {};
    ++m_generation;
    setBusy(true);
    return Lease(this);
}

void CleanGuard::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}
