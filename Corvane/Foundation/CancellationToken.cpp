/*
 * The release store and the acquire load pair up, so a job that sees the stop also sees the writes
 * made before it.
 */
#include "Foundation/CancellationToken.h"

void CancellationToken::cancel()
{
    m_cancelled.store(true, std::memory_order_release);
}

bool CancellationToken::isCancelled() const
{
    return m_cancelled.load(std::memory_order_acquire);
}
