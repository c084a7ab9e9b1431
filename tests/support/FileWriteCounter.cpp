/*
 * Watches the folder rather than the file, so a replacement that brings a new inode under the name
 * is still seen. Events queue in the kernel until count() drains them and adds the matches to a
 * running total.
 */
#include "support/FileWriteCounter.h"

#include <QFile>

#include <cstring>
#include <sys/inotify.h>
#include <unistd.h>

FileWriteCounter::FileWriteCounter(const QString &folder, const QString &name) : m_name(QFile::encodeName(name))
{
    // Non-blocking, so the read in count() fails once the queue is empty instead of waiting.
    m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_fd >= 0
        && ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

FileWriteCounter::~FileWriteCounter()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int FileWriteCounter::count()
{
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = m_fd >= 0 ? ::read(m_fd, buffer, sizeof buffer) : -1;
        if (length <= 0)
            break;
        for (ssize_t at = 0; at < length;) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const char *name = buffer + at + sizeof event;
            if (event.len > 0 && m_name == QByteArray(name))
                ++m_count;
            // len includes the padding after the name, so this lands on the next event.
            at += ssize_t(sizeof event + event.len);
        }
    }
    return m_count;
}
