#include "support/ForkAlone.h"

#include "support/EventDrain.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <QThreadPool>

#include <cerrno>
#include <unistd.h>

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

pid_t forkAlone()
{
    const QDeadlineTimer ceiling(30'000);
    for (;;) {
        drainPool();
        // Delivering the results may have started a thread that is idle now: this ends it.
        QThreadPool::globalInstance()->waitForDone();
        if (threadCount() == 1)
            return ::fork();
        if (ceiling.hasExpired()) {
            errno = EBUSY;
            return -1;
        }
        QThread::msleep(5);
    }
}
