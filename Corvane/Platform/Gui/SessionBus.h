#pragma once

#include <QObject>

#include <functional>

// The session bus, connected on a worker thread. The first QDBusConnection::sessionBus() loads
// libdbus, connects and says hello, and without a bus address but with an X display libdbus
// first tries to start a bus through dbus-launch (a fork of the whole process): milliseconds
// to tens of milliseconds that the GUI thread would otherwise wait for at start. Once the
// attempt has ended, sessionBus() on any thread returns its connection at once.
namespace SessionBus {

// Starts the attempt, once per process; needs a QCoreApplication. Later calls do nothing.
void connectAhead();

// Calls `then` with whether the bus is connected, on the application's thread, once the
// attempt has ended (started here if nothing has started it); never at once, always from the
// event loop, and not at all when `context` (an object of the application's thread) is gone.
void whenReady(QObject *context, std::function<void(bool connected)> then);

} // namespace SessionBus
