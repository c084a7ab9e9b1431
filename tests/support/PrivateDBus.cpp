/*
 * Runs dbus-daemon as a child process that listens inside a temporary folder, and keeps the
 * address the daemon prints. The constructor writes the configuration, starts the daemon and waits
 * for that line; leaving early at any step keeps the address empty.
 */
#include "support/PrivateDBus.h"

#include <QFile>
#include <QStandardPaths>

PrivateDBus::PrivateDBus(bool everyone)
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty() || !m_folder.isValid())
        return;
    // Reaching a socket needs search permission on its folder, which a temporary folder grants to
    // its owner alone.
    if (everyone)
        QFile::setPermissions(m_folder.path(), QFile::permissions(m_folder.path()) | QFile::ExeOther | QFile::ExeGroup);
    // No <servicedir>: nothing is started by activation, so an absent service stays absent.
    const QString config = m_folder.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // With unix:dir the daemon picks the socket's name itself, so the address has to be read back
    // from its output.
    file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>%2
  </policy>
</busconfig>
)")
                   .arg(m_folder.path(), everyone ? QStringLiteral("\n    <allow user=\"*\"/>") : QString())
                   .toUtf8());
    file.close();
    m_daemon.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                            QStringLiteral("--print-address")});
    if (!m_daemon.waitForStarted())
        return;
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10'000)) {
    }
    m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
}

PrivateDBus::~PrivateDBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        // This runs before the members are destroyed, so the daemon is gone when its folder is
        // removed.
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
}
