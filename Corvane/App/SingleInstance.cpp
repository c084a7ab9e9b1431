/*
 * Decides at launch whether this process listens on the user's local socket or hands over to a
 * process that already does. claim() checks the folder, takes the lock, tries to connect and only
 * then listens; the folder and tag fixed at construction give both paths. In the listening
 * process, acceptConnection() checks each peer's user, reads one line and turns a matching request
 * into activationRequested().
 */
#include "App/SingleInstance.h"

#include "Platform/FileLock.h"
#include "Platform/Paths.h"
#include "Platform/NativePath.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalSocket>

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int answerTimeoutMs = 3000;
const QByteArray showRequest = QByteArrayLiteral("show\n");
const QByteArray showAnswer = QByteArrayLiteral("ok\n");

} // namespace

SingleInstance::SingleInstance(QString folder, QObject *parent)
    : QObject(parent), m_folder(std::move(folder)), m_tag(instanceTag())
{
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnection);
}

bool SingleInstance::isPrivateFolder(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    struct stat st
    { };
    // lstat does not follow links, so a symbolic link to a good folder fails the S_ISDIR test
    // below.
    if (::lstat(NativePath::encode(folder).constData(), &st) != 0)
        return false;
    // The mask 077 covers all group and other bits: 0700 leaves 0 and passes, 0750 leaves 050 and
    // is refused.
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

QString SingleInstance::runtimeFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.startsWith(QLatin1Char('/')) && isPrivateFolder(runtime))
        return runtime;
    const QString fallback = QDir::tempPath() + QStringLiteral("/corvane-%1").arg(::getuid());
    // An existing entry is no error here, since the temp folder is shared and the check below
    // decides whether that entry is usable.
    if (::mkdir(NativePath::encode(fallback).constData(), 0700) != 0 && errno != EEXIST)
        return {};
    return isPrivateFolder(fallback) ? fallback : QString();
}

QString SingleInstance::instanceTag()
{
    const QString user = QStringLiteral("corvane-%1").arg(::getuid());
    const QByteArray fixture = qgetenv("CORVANE_FIXTURE_HOME");
    if (fixture.isEmpty())
        return user;
    // Made absolute and standardized before hashing, so a relative and an absolute spelling of one
    // home give the same tag.
    const QString absolute = QDir::current().absoluteFilePath(NativePath::decode(fixture));
    const QByteArray home = NativePath::encode(Paths::standardize(absolute));
    const QByteArray digest = QCryptographicHash::hash(home, QCryptographicHash::Sha256).toHex().left(16);
    return user + QLatin1Char('-') + QString::fromLatin1(digest);
}

QString SingleInstance::socketPath() const
{
    return m_folder + QLatin1Char('/') + m_tag + QStringLiteral(".socket");
}

QString SingleInstance::lockPath() const
{
    return m_folder + QLatin1Char('/') + m_tag + QStringLiteral(".lock");
}

SingleInstance::Role SingleInstance::claim()
{
    // A repeated call must stop here: going on would connect to this process's own socket.
    if (m_server.isListening())
        return Role::primary;
    if (!isPrivateFolder(m_folder))
        return Role::unguarded;
    // Held until this copy listens or has handed over, so two launches never both listen.
    const auto lock = FileLock::acquire(lockPath());
    if (!lock)
        return Role::unguarded;

    QLocalSocket running;
    running.connectToServer(socketPath());
    // The connection alone settles the role; the waits below only give the request time to go out
    // and be answered, each for at most three seconds.
    if (running.waitForConnected(answerTimeoutMs)) {
        running.write(showRequest);
        running.waitForBytesWritten(answerTimeoutMs);
        running.waitForReadyRead(answerTimeoutMs);
        return Role::secondary;
    }
    // Nobody answers: a copy that crashed left its socket behind.
    QLocalServer::removeServer(socketPath());
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    return m_server.listen(socketPath()) ? Role::primary : Role::unguarded;
}

void SingleInstance::acceptConnection()
{
    while (QLocalSocket *peer = m_server.nextPendingConnection()) {
        // Connected before the user check, because abort() below emits disconnected and that is
        // what frees the peer.
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        // Only this user's own launches are heard.
        struct ucred credentials
        { };
        socklen_t size = sizeof credentials;
        if (::getsockopt(int(peer->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0
            || credentials.uid != ::getuid()) {
            peer->abort();
            continue;
        }
        // Runs again on each readyRead until a whole line is there; a peer that sends more than 64
        // bytes without a newline is dropped.
        const auto answer = [this, peer] {
            if (!peer->canReadLine()) {
                if (peer->bytesAvailable() > 64)
                    peer->abort();
                return;
            }
            if (peer->readLine() == showRequest) {
                peer->write(showAnswer);
                peer->flush();
                emit activationRequested();
            }
            peer->disconnectFromServer();
        };
        connect(peer, &QLocalSocket::readyRead, this, answer);
        // Data that came in before the connect above may raise no further readyRead, so it is
        // handled at once.
        if (peer->bytesAvailable() > 0)
            answer();
    }
}
