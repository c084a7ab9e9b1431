#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>

// The session bus, connected on a worker thread. The first QDBusConnection::sessionBus() loads
// libdbus, connects and says hello, and without a bus address but with an X display libdbus
// first tries to start a bus through dbus-launch (a fork of the whole process): milliseconds
// to tens of milliseconds that the GUI thread would otherwise wait for at start. Once the
// attempt has ended, sessionBus() on any thread returns its connection at once.
namespace SessionBus {

// What decides whether libdbus could start a bus of its own.
struct Surroundings
{
    QByteArray address;               // DBUS_SESSION_BUS_ADDRESS
    QByteArray runtimeFolder;         // XDG_RUNTIME_DIR
    QByteArray display;               // DISPLAY
    bool runtimeBusExists = false;    // $XDG_RUNTIME_DIR/bus
    bool dbusLaunchInstalled = false; // dbus-launch, where libdbus looks for it

    static Surroundings current();
};

// Without a bus address libdbus looks at $XDG_RUNTIME_DIR/bus and then, on an X display, forks
// the whole process to run dbus-launch ("autolaunch"), at the first connection anyone in it
// makes. With no dbus-launch installed that can only fail, and the fork costs the start more
// than the rest of the bus: the parent's pages stay shared copy-on-write until the child ends.
// The address that makes a connection fail at once instead (the runtime folder's usual bus,
// which is not there), or empty to leave things as they are.
QByteArray addressInsteadOfAutolaunch(const Surroundings &surroundings);
// Sets that address in the environment; call before any thread starts. Children inherit it, and
// it is what they would find themselves.
void ruleOutFailingAutolaunch();

// Starts the attempt, once per process; needs a QCoreApplication. Later calls do nothing.
void connectAhead();

// Calls `then` with whether the bus is connected, on the application's thread, once the
// attempt has ended (started here if nothing has started it); never at once, always from the
// event loop, and not at all when `context` (an object of the application's thread) is gone.
void whenReady(QObject *context, std::function<void(bool connected)> then);

} // namespace SessionBus
