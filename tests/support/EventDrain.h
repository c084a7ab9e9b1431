#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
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

// Handles events until `done` holds or a generous time (a minute) has passed: for a condition
// that another process or thread brings about.
template <typename Condition>
bool eventually(Condition done)
{
    QDeadlineTimer deadline(60'000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}
