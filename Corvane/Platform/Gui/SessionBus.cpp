#include "Platform/Gui/SessionBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QMutex>
#include <QPointer>
#include <QThreadPool>

#include <optional>
#include <utility>
#include <vector>

namespace {

struct Waiter
{
    QPointer<QObject> context;
    std::function<void(bool)> then;
};

struct Attempt
{
    QMutex mutex;
    bool started = false;
    std::optional<bool> connected;
    std::vector<Waiter> waiting;
};

Attempt &attempt()
{
    static Attempt instance;
    return instance;
}

// Hands the waiters to the application's thread, where their contexts are checked.
void post(std::vector<Waiter> waiters, bool connected)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (waiters.empty() || !application)
        return;
    QMetaObject::invokeMethod(
        application,
        [waiters = std::move(waiters), connected] {
            for (const Waiter &waiter : waiters) {
                if (waiter.context)
                    waiter.then(connected);
            }
        },
        Qt::QueuedConnection);
}

// With the attempt's mutex held.
void start(Attempt &state)
{
    state.started = true;
    QThreadPool::globalInstance()->start([] {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        const bool connected = bus.isConnected();
        std::vector<Waiter> waiters;
        {
            Attempt &state = attempt();
            QMutexLocker lock(&state.mutex);
            state.connected = connected;
            waiters.swap(state.waiting);
        }
        post(std::move(waiters), connected);
    });
}

} // namespace

namespace SessionBus {

void connectAhead()
{
    Attempt &state = attempt();
    QMutexLocker lock(&state.mutex);
    if (!state.started)
        start(state);
}

void whenReady(QObject *context, std::function<void(bool connected)> then)
{
    Attempt &state = attempt();
    QMutexLocker lock(&state.mutex);
    if (state.connected) {
        const bool connected = *state.connected;
        lock.unlock();
        post({Waiter{context, std::move(then)}}, connected);
        return;
    }
    state.waiting.push_back({context, std::move(then)});
    if (!state.started)
        start(state);
}

} // namespace SessionBus
