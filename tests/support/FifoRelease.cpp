/*
 * Runs a watcher thread that sleeps on a condition variable for the given patience, then tries
 * about every 20 milliseconds to open the FIFO as a writer, until the destructor sets the stop
 * flag, wakes the thread and joins it.
 */
#include "support/FifoRelease.h"

#include "Platform/NativePath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// m_watch is declared last, so the lock, condition and flags exist before its thread uses them.
FifoRelease::FifoRelease(const QString &path, std::chrono::milliseconds patience)
    : m_path(NativePath::encode(path)), m_watch([this, patience] { watch(patience); })
{ }

FifoRelease::~FifoRelease()
{
    {
        const std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_stop.notify_all();
    m_watch.join();
}

bool FifoRelease::releasedAReader() const
{
    const std::lock_guard guard(m_lock);
    return m_released;
}

void FifoRelease::watch(std::chrono::milliseconds patience)
{
    std::unique_lock guard(m_lock);
    if (m_stop.wait_for(guard, patience, [this] { return m_stopping; }))
        return;
    do {
        // Opening for writing without blocking succeeds only while a reader has it open.
        const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            struct stat info
            { };
            // A regular file would open for writing without any reader, so only a FIFO counts.
            if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode))
                m_released = true;
            ::close(fd);
        }
    } while (!m_stop.wait_for(guard, std::chrono::milliseconds(20), [this] { return m_stopping; }));
}
