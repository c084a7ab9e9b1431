#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QThreadPool>

// Before a check that nothing more arrives: deliver everything already under way, so that a
// wrong late result is there to be seen. Neither waits for a time.

// Delivers the events that are due, and those they post in turn, until none is left. The
// ceiling only ends a queue that never empties (a repeating zero timer).
inline void drainEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 30'000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Lets the global pool's work end and delivers its results, until no work is left.
inline void drainPool()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    do {
        pool->waitForDone();
        drainEvents();
    } while (pool->activeThreadCount() > 0);
}
