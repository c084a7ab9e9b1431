/*
 * Takes an exclusive flock on a lock file, which it creates if needed, and ties the lock to the
 * returned object's descriptor. Destroying the object closes the descriptor but leaves the file on
 * disk for the next holder.
 */
#include "Platform/FileLock.h"
#include "Platform/NativePath.h"
#include "Platform/Paths.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Expected<std::unique_ptr<FileLock>, PlatformError> FileLock::acquire(const QString &lockPath)
{
    const QByteArray nativePath = NativePath::encode(lockPath);
    const int fd = ::open(nativePath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        // Saved before lstat, which sets errno itself and would hide why the open failed.
        const int error = errno;
        // Without a lock file it is the folder that refused to take one.
        struct stat existing
        { };
        const bool absent = ::lstat(nativePath.constData(), &existing) != 0 && errno == ENOENT;
        return Unexpected{PlatformError::fromErrno(error, PlatformError::FileOperation::write,
                                                   absent ? Paths::parent(lockPath) : lockPath)};
    }
    // A signal can interrupt the wait for another holder; the call is then repeated, so an
    // interruption is not reported as a failure.
    int result;
    do
        result = ::flock(fd, LOCK_EX);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        const int error = errno;
        ::close(fd);
        return Unexpected{PlatformError::fromErrno(error, PlatformError::FileOperation::write, lockPath)};
    }
    return std::unique_ptr<FileLock>(new FileLock(fd));
}

QString FileLock::lockPathFor(const QString &dataPath)
{
    return dataPath + QStringLiteral(".lock");
}

FileLock::~FileLock()
{
    ::close(m_fd); // releases the lock
}
