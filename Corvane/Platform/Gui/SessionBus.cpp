/*
 * Connects to the session bus once, on a pool thread, so that no caller waits for it.
 * connectAhead() and whenReady() share a single Attempt under its mutex: whichever comes first
 * starts it, later callers queue up or get the stored result, and the answers are delivered
 * through the application's event loop. ruleOutFailingAutolaunch() changes the environment that
 * the connection reads, so it has to run before either of them.
 */
#include "Platform/Gui/SessionBus.h"
#include "Platform/NativePath.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QMutex>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

// The context is held weakly: if it is destroyed before delivery, its callback is dropped.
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
    // Queued even when the result is already known, so a callback never runs inside whenReady().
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
    // Set under the caller's lock, so a second caller cannot start another job. The job takes the
    // mutex itself, and only after connecting, so callers are not held up meanwhile.
    state.started = true;
    QThreadPool::globalInstance()->start([] {
        const QDBusConnection bus = QDBusConnection::sessionBus();
        const bool connected = bus.isConnected();
        std::vector<Waiter> waiters;
        {
            Attempt &state = attempt();
            QMutexLocker lock(&state.mutex);
            // The result is stored and the waiters are taken under one lock. A concurrent
            // whenReady() is thus either in the swapped list or sees the result, and no callback
            // is lost.
            state.connected = connected;
            waiters.swap(state.waiting);
        }
        post(std::move(waiters), connected);
    });
}

} // namespace

namespace SessionBus {

Surroundings Surroundings::current()
{
    Surroundings surroundings;
    surroundings.address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    surroundings.runtimeFolder = qgetenv("XDG_RUNTIME_DIR");
    surroundings.display = qgetenv("DISPLAY");
    if (!surroundings.runtimeFolder.isEmpty())
        surroundings.runtimeBusExists = ::access((surroundings.runtimeFolder + "/bus").constData(), F_OK) == 0;
    // libdbus runs its own build's /usr/bin/dbus-launch, then any on the PATH.
    surroundings.dbusLaunchInstalled = ::access("/usr/bin/dbus-launch", X_OK) == 0
                                       || !QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty();
    return surroundings;
}

QByteArray addressInsteadOfAutolaunch(const Surroundings &surroundings)
{
    // An address is made only when none is set, a display is, dbus-launch is absent and the
    // runtime folder has no bus socket. It names that absent socket, so connecting fails there
    // instead of trying to launch a bus.
    if (!surroundings.address.isEmpty() || surroundings.display.isEmpty() || surroundings.dbusLaunchInstalled
        || surroundings.runtimeFolder.isEmpty() || surroundings.runtimeBusExists)
        return {};
    // Bytes other than these are escaped in a bus address.
    QByteArray path;
    for (const char c : surroundings.runtimeFolder + "/bus") {
        // The zero byte is excluded first because strchr would match it against the string's
        // terminator. A space becomes %20, while /run/user/1000 passes unchanged and gives
        // unix:path=/run/user/1000/bus.
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                           || (c != '\0' && std::strchr("-_/.\\*", c));
        if (plain)
            path += c;
        else
            path += '%' + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
    }
    return "unix:path=" + path;
}

void ruleOutFailingAutolaunch()
{
    const QByteArray address = addressInsteadOfAutolaunch(Surroundings::current());
    if (!address.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
}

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
