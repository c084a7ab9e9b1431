#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A D-Bus message bus of the test's own (dbus-daemon), with no service that it would start
// on demand: only the names the test registers exist on it. Stopped with the object.
class PrivateDBus
{
public:
    // `everyone`: users other than this one may connect too (a child that dropped its rights).
    explicit PrivateDBus(bool everyone = false);
    ~PrivateDBus();

    // Empty when dbus-daemon is missing or did not start.
    QString address() const { return m_address; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};
