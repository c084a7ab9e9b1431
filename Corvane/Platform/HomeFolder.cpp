/*
 * Answers which folder counts as the user's home, trying the in-process override, then the
 * environment fixture, then the password database, then Qt's home path. real() and the setters
 * share overridePath under overrideLock. What comes from the environment, the database or Qt is
 * standardized on return, an override when it is stored.
 */
#include "Platform/HomeFolder.h"

#include "Platform/NativePath.h"
#include "Platform/Paths.h"

#include <QDir>
#include <QMutex>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {
QMutex overrideLock;
QString overridePath;

QString passwordDatabaseHome()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when there is no fixed limit; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? size_t(size) : 16384);
    passwd entry{};
    passwd *result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || !result)
        return {};
    if (!result->pw_dir || !*result->pw_dir)
        return {};
    return NativePath::decode(result->pw_dir);
}
} // namespace

namespace HomeFolder {

QString real()
{
    {
        QMutexLocker locker(&overrideLock);
        if (!overridePath.isEmpty())
            return overridePath;
    }
    const QByteArray fixture = qgetenv("CORVANE_FIXTURE_HOME");
    if (!fixture.isEmpty())
        return Paths::standardize(NativePath::decode(fixture));
    // The account's entry does not change while the program runs: the database is read once.
    static const QString fromDatabase = passwordDatabaseHome();
    if (!fromDatabase.isEmpty())
        return Paths::standardize(fromDatabase);
    return Paths::standardize(QDir::homePath());
}

void setOverride(const QString &path)
{
    QMutexLocker locker(&overrideLock);
    overridePath = path.isEmpty() ? QString() : Paths::standardize(path);
}

ScopedOverride::ScopedOverride(const QString &path)
{
    QMutexLocker locker(&overrideLock);
    m_previous = overridePath;
    overridePath = Paths::standardize(path);
}

ScopedOverride::~ScopedOverride()
{
    QMutexLocker locker(&overrideLock);
    // Puts back what the constructor saw, so nested overrides must end in reverse order of
    // creation.
    overridePath = m_previous;
}

} // namespace HomeFolder
