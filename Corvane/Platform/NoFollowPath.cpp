#include "Platform/NoFollowPath.h"

#include "Foundation/UniqueFd.h"
#include "Platform/Paths.h"

#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int folderFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// One component below `parent`; a link there is ELOOP whatever the kernel said.
int openComponent(int parent, const QByteArray &name)
{
    const int fd = ::openat(parent, name.constData(), folderFlags);
    if (fd >= 0)
        return fd;
    const int error = errno;
    struct stat st {};
    if ((error == ENOTDIR || error == ELOOP) && ::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISLNK(st.st_mode))
        errno = ELOOP;
    else
        errno = error;
    return -1;
}

int walk(const QString &absolutePath, bool create, mode_t mode)
{
    const QString path = Paths::standardize(absolutePath);
    if (!path.startsWith(QLatin1Char('/'))) {
        errno = EINVAL;
        return -1;
    }
    if (!create) {
#ifdef SYS_openat2
        open_how how {};
        how.flags = folderFlags;
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const QByteArray encoded = QFile::encodeName(path);
        const long fd = ::syscall(SYS_openat2, AT_FDCWD, encoded.constData(), &how, sizeof how);
        if (fd >= 0)
            return int(fd);
        if (errno != ENOSYS && errno != EPERM && errno != EINVAL && errno != ENOTDIR)
            return -1;
        // Without openat2 (or refused by a sandbox): component by component below, which also
        // tells a link (ELOOP) from a file (ENOTDIR) in the last component.
#endif
    }
    int current = ::open("/", folderFlags);
    if (current < 0)
        return -1;
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        UniqueFd parent(current);
        const QByteArray name = QFile::encodeName(part);
        current = openComponent(parent.get(), name);
        if (current >= 0)
            continue;
        if (!create || errno != ENOENT)
            return -1;
        if (::mkdirat(parent.get(), name.constData(), mode) != 0 && errno != EEXIST)
            return -1;
        current = openComponent(parent.get(), name);
        if (current < 0)
            return -1;
    }
    return current;
}

} // namespace

namespace NoFollowPath {

int openFolder(const QString &absolutePath)
{
    return walk(absolutePath, false, 0);
}

int openOrCreateFolder(const QString &absolutePath, mode_t mode)
{
    return walk(absolutePath, true, mode);
}

} // namespace NoFollowPath
