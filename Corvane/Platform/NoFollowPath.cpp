#include "Platform/NoFollowPath.h"

#include "Foundation/UniqueFd.h"
#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Platform/NativePath.h"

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
    struct stat st
    { };
    if ((error == ENOTDIR || error == ELOOP) && ::fstatat(parent, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0
        && S_ISLNK(st.st_mode))
        errno = ELOOP;
    else
        errno = error;
    return -1;
}

// Where the link-free walk starts: the account's home folder when the path lies in it, else
// "/". The home folder is the system's to place (a /home that links to another disk is
// followed); only what lies below it, in the user's reach, must be free of links.
int openStart(const QString &path, QString *rest)
{
    const QString home = Paths::standardize(HomeFolder::real());
    if (home.size() > 1 && home.startsWith(QLatin1Char('/'))
        && (path == home || path.startsWith(home + QLatin1Char('/')))) {
        const int fd = ::open(NativePath::encode(home).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            *rest = path.mid(home.size());
            return fd;
        }
    }
    *rest = path;
    return ::open("/", folderFlags);
}

int walk(const QString &absolutePath, bool create, mode_t mode)
{
    const QString path = Paths::standardize(absolutePath);
    if (!path.startsWith(QLatin1Char('/'))) {
        errno = EINVAL;
        return -1;
    }
    QString rest;
    UniqueFd start(openStart(path, &rest));
    if (start.get() < 0)
        return -1;
    const QStringList parts = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!create && !parts.isEmpty()) {
#ifdef SYS_openat2
        open_how how{};
        how.flags = folderFlags;
        how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const QByteArray encoded = NativePath::encode(parts.join(QLatin1Char('/')));
        const long fd = ::syscall(SYS_openat2, start.get(), encoded.constData(), &how, sizeof how);
        if (fd >= 0)
            return int(fd);
        if (errno != ENOSYS && errno != EPERM && errno != EINVAL && errno != ENOTDIR)
            return -1;
            // Without openat2 (or refused by a sandbox): component by component below, which also
            // tells a link (ELOOP) from a file (ENOTDIR) in the last component.
#endif
    }
    int current = ::fcntl(start.get(), F_DUPFD_CLOEXEC, 0);
    if (current < 0)
        return -1;
    for (const QString &part : parts) {
        UniqueFd parent(current);
        const QByteArray name = NativePath::encode(part);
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
