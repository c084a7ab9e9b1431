#pragma once

#include "Foundation/CancellationToken.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

// Background work, one way for the whole application.
//
//   runOnPool(work)                  work on the global pool, its result as a future
//   whenFinished(owner, future, f)   f(result) on the owner's thread, unless the owner is gone
//   runInBackground(owner, work, f)  both at once; the future is returned for waiting
//
// Long work that can be stopped and reports progress runs as a CancellableTask (below).
namespace Background {

// Pool priorities: user-initiated work (cleans, restores, searches) goes ahead of queued
// ordinary work (history checks, caches).
enum Priority : int { normal = 0, userInitiated = 1 };

template <typename Work>
using ResultOf = std::invoke_result_t<Work &>;

// Runs `work` on the global pool. The future never reports cancellation: the result always
// arrives, so a caller may wait on it at tear-down.
template <typename Work>
QFuture<ResultOf<Work>> runOnPool(Work work, int priority = normal)
{
    using T = ResultOf<Work>;
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start(
        [promise, work = std::move(work)]() mutable {
            if constexpr (std::is_void_v<T>) {
                work();
            } else {
                promise->addResult(work());
            }
            promise->finish();
        },
        priority);
    return future;
}

// Calls `done(result)` (or `done()` for void work) on the owner's thread once the future
// finished, unless the owner was destroyed first.
template <typename T, typename Done>
void whenFinished(QObject *owner, const QFuture<T> &future, Done done)
{
    auto *watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        if constexpr (std::is_void_v<T>) {
            done();
        } else {
            done(watcher->future().result());
        }
    });
    watcher->setFuture(future);
}

template <typename Work, typename Done>
QFuture<ResultOf<Work>> runInBackground(QObject *owner, Work work, Done done, int priority = normal)
{
    auto future = runOnPool(std::move(work), priority);
    whenFinished(owner, future, std::move(done));
    return future;
}

} // namespace Background

// The worker's side of a CancellableTask: whether to stop, and a way to report progress.
// Safe to use from the worker thread while the task's owner goes away.
template <typename Progress>
class TaskReporter
{
public:
    explicit TaskReporter(std::shared_ptr<CancellationToken> token) : m_token(std::move(token)) { }

    bool isCancelled() const { return m_token->isCancelled(); }
    const std::shared_ptr<CancellationToken> &token() const { return m_token; }

    // Delivers `progress` on the owner's thread, in order, unless the task was detached.
    void report(const Progress &progress) const
    {
        std::lock_guard lock(m_relay->mutex);
        if (m_relay->receiver && m_relay->onProgress)
            QMetaObject::invokeMethod(
                m_relay->receiver,
                [relay = m_relay, progress] {
                    // Re-checked on the owner's thread: a detach after posting drops it.
                    if (relay->attached && relay->onProgress)
                        relay->onProgress(progress);
                },
                Qt::QueuedConnection);
    }

private:
    template <typename, typename>
    friend class CancellableTask;

    struct Relay
    {
        std::mutex mutex;
        QObject *receiver = nullptr; // guarded by mutex; cleared on the owner's thread
        bool attached = true;        // owner's thread only
        std::function<void(const Progress &)> onProgress;
    };
    std::shared_ptr<Relay> m_relay = std::make_shared<Relay>();
    std::shared_ptr<CancellationToken> m_token;
};

// One piece of long work that can be stopped: it runs on the pool with a TaskReporter,
// reports progress and ends with a result, both delivered on the owner's thread.
//
// - cancel() asks the work to stop; the work decides what its result says then.
// - detach() drops every further delivery (a newer task replaced this one).
// - Destroying the task detaches it, cancels the work and waits for it to end, so nothing
//   the work uses outlives the task's owner. Owners that must still act on a result at
//   tear-down (record a clean) take it from future() before the task goes.
// - release() lets the work run to its end alone instead: for work that holds everything it
//   uses and that something outliving the owner waits for (a journaled move).
template <typename Result, typename Progress = int>
class CancellableTask
{
public:
    using Work = std::function<Result(const TaskReporter<Progress> &)>;

    explicit CancellableTask(QObject *owner) : m_owner(owner), m_reporter(CancellationToken::make())
    {
        m_reporter.m_relay->receiver = owner;
    }
    ~CancellableTask()
    {
        detach();
        if (m_released)
            return;
        cancel();
        wait();
    }
    CancellableTask(const CancellableTask &) = delete;
    CancellableTask &operator=(const CancellableTask &) = delete;

    void onProgress(std::function<void(const Progress &)> handler)
    {
        m_reporter.m_relay->onProgress = std::move(handler);
    }
    void onFinished(std::function<void(const Result &)> handler) { m_onFinished = std::move(handler); }

    // Starts the work once; later calls do nothing.
    void start(Work work, int priority = Background::userInitiated)
    {
        if (m_started)
            return;
        m_started = true;
        m_future =
            Background::runOnPool([work = std::move(work), reporter = m_reporter]() mutable { return work(reporter); },
                                  priority);
        Background::whenFinished(m_owner.data(), m_future, [relay = m_reporter.m_relay, this](const Result &result) {
            // The task may be gone (the watcher belongs to the owner): the relay says so.
            if (!relay->attached)
                return;
            m_finished = true;
            if (m_onFinished)
                m_onFinished(result);
        });
    }

    void cancel() { m_reporter.token()->cancel(); }
    bool isCancelled() const { return m_reporter.isCancelled(); }
    const std::shared_ptr<CancellationToken> &token() const { return m_reporter.token(); }

    void detach()
    {
        auto &relay = *m_reporter.m_relay;
        relay.attached = false;
        std::lock_guard lock(relay.mutex);
        relay.receiver = nullptr;
    }

    // Nothing more is delivered; the work is neither cancelled nor waited for when the task goes.
    void release()
    {
        detach();
        m_released = true;
    }

    bool isStarted() const { return m_started; }
    bool isRunning() const { return m_started && !m_future.isFinished(); }
    bool isFinished() const { return m_finished; }
    const QFuture<Result> &future() const { return m_future; }
    void wait()
    {
        if (m_started)
            m_future.waitForFinished();
    }

private:
    QPointer<QObject> m_owner;
    TaskReporter<Progress> m_reporter;
    std::function<void(const Result &)> m_onFinished;
    QFuture<Result> m_future;
    bool m_started = false;
    bool m_finished = false;
    bool m_released = false;
};
