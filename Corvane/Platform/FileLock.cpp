#include "Platform/FileLock.h"
#include "Platform/NativePath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

Expected<std::unique_ptr<FileLock>, PlatformError> FileLock::acquire(const QString &lockPath)
{
    const int fd = ::open(NativePath::encode(lockPath).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return Unexpected{PlatformError::fromErrno(errno, PlatformError::FileOperation::write, lockPath)};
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
