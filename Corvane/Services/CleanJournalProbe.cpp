// Whether a journal could be created beside a history file: a scratch file that is written
// and removed, nothing made durable.

#include "Services/CleanJournal.h"

#include "Foundation/UuidText.h"
#include "Platform/AppSupport.h"
#include "Platform/Paths.h"
#include "Platform/NativePath.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

std::optional<PlatformError> CleanJournal::checkWritable(const QString &historyFileURL)
{
    const QString folder = folderFor(historyFileURL);
    if (auto error = AppSupport::makePath(folder))
        return error;
    // Not a journal's name, so recovery never takes a left-over scratch file for one.
    const QString path = Paths::join(folder, QStringLiteral(".probe-") + uuidText(QUuid::createUuid()));
    const QByteArray encodedPath = NativePath::encode(path);
    const int fd = ::open(encodedPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return PlatformError::fromErrno(errno, PlatformError::FileOperation::write, folder);
    int error = 0;
    ssize_t written;
    do
        written = ::write(fd, "\n", 1);
    while (written < 0 && errno == EINTR);
    if (written != 1)
        error = written < 0 ? errno : ENOSPC;
    ::close(fd);
    ::unlink(encodedPath.constData());
    if (error)
        return PlatformError::fromErrno(error, PlatformError::FileOperation::write, folder);
    return std::nullopt;
}
