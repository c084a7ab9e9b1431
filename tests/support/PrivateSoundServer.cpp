/*
 * Runs a PulseAudio daemon as a child with its own home, runtime folder and socket, then points
 * this process's PULSE_SERVER at it. A non-empty address marks full success: isRunning, the stream
 * listing and the restoring of PULSE_SERVER all depend on it. It does not track a daemon that
 * exits later.
 */
#include "support/PrivateSoundServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

PrivateSoundServer::PrivateSoundServer()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (daemon.isEmpty() || !m_folder.isValid())
        return;
    const QString socket = m_folder.filePath(QStringLiteral("native"));
    const QString home = m_folder.filePath(QStringLiteral("home"));
    const QString runtime = m_folder.filePath(QStringLiteral("runtime"));
    if (!QDir().mkpath(home) || !QDir().mkpath(runtime))
        return;
    // The XDG rules ask for a runtime folder of mode 0700, which mkpath does not ensure.
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("PULSE_RUNTIME_PATH"), runtime);
    environment.insert(QStringLiteral("PULSE_STATE_PATH"), home);
    // These removals touch only the daemon's copy of the environment, keeping it off the user's
    // session bus; the test's own variables stay as they are.
    environment.remove(QStringLiteral("PULSE_SERVER"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_daemon.setProcessEnvironment(environment);
    m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // It never idles out: a test run that is killed takes it along.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    // -n: none of the machine's start-up script; no exit while idle.
    m_daemon.start(daemon, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                            QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--use-pid-file=no"),
                            QStringLiteral("--log-target=stderr"), QStringLiteral("--log-level=error"),
                            QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socket,
                            QStringLiteral("--load=module-null-sink sink_name=preview")});
    if (!m_daemon.waitForStarted())
        return;
    const QDeadlineTimer deadline(30'000);
    // A started process does not yet have its socket, which appears once the protocol module is
    // loaded. The wait also ends early if the daemon exits.
    while (!QFile::exists(socket) && m_daemon.state() == QProcess::Running && !deadline.hasExpired())
        QThread::msleep(20);
    if (!QFile::exists(socket))
        return;
    m_address = QStringLiteral("unix:") + socket;
    // The flag is needed because qgetenv gives an empty array both for an unset variable and for
    // an empty one.
    m_serverWasSet = qEnvironmentVariableIsSet("PULSE_SERVER");
    m_savedServer = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", m_address.toUtf8());
}

PrivateSoundServer::~PrivateSoundServer()
{
    // Without this check, a server that never came up would unset a PULSE_SERVER that the
    // constructor had not touched or saved.
    if (isRunning())
        m_serverWasSet ? qputenv("PULSE_SERVER", m_savedServer) : qunsetenv("PULSE_SERVER");
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        // The daemon gets five seconds to shut down by itself before it is killed.
        if (!m_daemon.waitForFinished(5'000)) {
            m_daemon.kill();
            m_daemon.waitForFinished();
        }
    }
}

QList<bool> PrivateSoundServer::streamsCorked() const
{
    QList<bool> corked;
    if (!isRunning())
        return corked;
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("--server=") + m_address, QStringLiteral("list"), QStringLiteral("sink-inputs")});
    // An empty list can thus mean that pactl is missing or too slow, as well as that there are no
    // streams.
    if (!pactl.waitForFinished(10'000))
        return corked;
    for (const QByteArray &line : pactl.readAllStandardOutput().split('\n')) {
        const QByteArray field = line.trimmed();
        // A line "Corked: yes" adds true and "Corked: no" adds false, in the order pactl lists the
        // streams.
        if (field.startsWith("Corked:"))
            corked.append(field.endsWith("yes"));
    }
    return corked;
}
