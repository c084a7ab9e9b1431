/*
 * Turns stat and statx results into one Info record, with sizes in bytes and dates in UTC. Path
 * queries for full attributes pass through statAt, which prefers statx for its creation date and
 * falls back to fstatat; simpler questions use lstat directly. Results carry no descriptor or
 * cached state, so each call sees the file system as it is then.
 */
#include "Platform/FileStat.h"

#include "Foundation/Saturating.h"
#include "Platform/NativePath.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <climits>
#include <cstdlib>
#include <limits>

namespace {

FileStat::Kind kindOf(unsigned mode)
{
    if (S_ISREG(mode))
        return FileStat::Kind::regular;
    if (S_ISDIR(mode))
        return FileStat::Kind::directory;
    if (S_ISLNK(mode))
        return FileStat::Kind::symbolicLink;
    return FileStat::Kind::other;
}

std::optional<FileStat::Info> fromStatx(const struct statx &sx)
{
    FileStat::Info out;
    out.mode = sx.stx_mode;
    out.kind = kindOf(sx.stx_mode);
    out.owner = sx.stx_uid;
    // statx gives an unsigned 64-bit size; one beyond the signed range is held at the maximum
    // instead of turning negative.
    out.size = sx.stx_size > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                                         : qint64(sx.stx_size);
    // The block count is in units of 512 bytes whatever the file system's own block size, so 8
    // blocks are 4096 bytes.
    out.allocatedSize = saturatingMulUnsigned(sx.stx_blocks, 512);
    // Joining major and minor gives the same device number as st_dev, so identities from statx and
    // from stat records can be compared.
    out.identity = {makedev(sx.stx_dev_major, sx.stx_dev_minor), sx.stx_ino};
    out.modificationDate = FileStat::dateFromTimespec(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    // The kernel sets this bit only when it filled in the creation time; without the test a
    // missing one would appear as 1970.
    if (sx.stx_mask & STATX_BTIME)
        out.creationDate = FileStat::dateFromTimespec(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    return out;
}

// A relative `name` is looked up from the descriptor, or from the current folder with AT_FDCWD. On
// an empty result errno tells the reason.
std::optional<FileStat::Info> statAt(int directoryDescriptor, const char *name, bool followLink = false)
{
    struct statx sx
    { };
    const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
    const int noFollow = followLink ? 0 : AT_SYMLINK_NOFOLLOW;
    if (::statx(directoryDescriptor, name, noFollow | AT_NO_AUTOMOUNT, mask, &sx) == 0)
        return fromStatx(sx);
    // Only a kernel without statx leads to the fallback; other errors concern the entry itself and
    // are returned as they are.
    if (errno != ENOSYS)
        return std::nullopt;
    struct stat st
    { };
    if (::fstatat(directoryDescriptor, name, &st, noFollow) != 0)
        return std::nullopt;
    return FileStat::fromStat(st);
}

} // namespace

namespace FileStat {

QDateTime dateFromTimespec(qint64 seconds, qint64 nanoseconds)
{
    // Whole milliseconds are kept: 1 s and 999999999 ns give 1000 + 999 = 1999. Before the epoch
    // the nanoseconds still count forward, so -1 s and 500000000 ns give -500.
    const qint64 ms = saturatingAdd(saturatingMul(seconds, 1000), nanoseconds / 1000000);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

qint64 allocatedSize(const struct stat &st)
{
    return st.st_blocks > 0 ? saturatingMulUnsigned(quint64(st.st_blocks), 512) : 0;
}

Info fromStat(const struct stat &st)
{
    Info out;
    out.mode = st.st_mode;
    out.kind = kindOf(st.st_mode);
    out.owner = st.st_uid;
    out.size = st.st_size;
    out.allocatedSize = allocatedSize(st);
    out.identity = {quint64(st.st_dev), quint64(st.st_ino)};
    out.modificationDate = dateFromTimespec(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    return out;
}

std::optional<Info> info(const QString &path)
{
    if (path.isEmpty()) {
        // No system call is made for an empty path, so errno is set by hand for callers that read
        // it.
        errno = ENOENT;
        return std::nullopt;
    }
    return statAt(AT_FDCWD, NativePath::encode(path).constData());
}

std::optional<Info> targetInfo(const QString &path)
{
    if (path.isEmpty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    return statAt(AT_FDCWD, NativePath::encode(path).constData(), true);
}

bool leadsToFolder(const QString &path)
{
    // A dangling link or an entry that cannot be examined gives false, the same as an entry of
    // another kind.
    const std::optional<Info> target = targetInfo(path);
    return target && target->isDirectory();
}

bool leadsToFile(const QString &path)
{
    const std::optional<Info> target = targetInfo(path);
    return target && target->isRegularFile();
}

std::optional<Info> infoAt(int directoryDescriptor, const char *name)
{
    return statAt(directoryDescriptor, name);
}

bool exists(const QString &path)
{
    struct stat st
    { };
    return !path.isEmpty() && ::lstat(NativePath::encode(path).constData(), &st) == 0;
}

bool isSymbolicLink(const QString &path)
{
    struct stat st
    { };
    return !path.isEmpty() && ::lstat(NativePath::encode(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::optional<Identity> identity(const QString &path)
{
    struct stat st
    { };
    if (path.isEmpty() || ::lstat(NativePath::encode(path).constData(), &st) != 0)
        return std::nullopt;
    // Uses the same two numbers as fromStat, so the result equals the identity field of an Info
    // for the same entry.
    return Identity{quint64(st.st_dev), quint64(st.st_ino)};
}

std::optional<QDateTime> modificationDate(const QString &path)
{
    const auto found = info(path);
    return found ? std::optional<QDateTime>(found->modificationDate) : std::nullopt;
}

std::optional<QDateTime> creationDate(const QString &path)
{
    const auto found = info(path);
    // Empty both when the entry cannot be examined and when it has no recorded creation time.
    return found ? found->creationDate : std::nullopt;
}

std::optional<QString> canonicalPath(const QString &path)
{
    // realpath requires room for PATH_MAX bytes when it is given a buffer.
    char buffer[PATH_MAX];
    if (path.isEmpty() || !::realpath(NativePath::encode(path).constData(), buffer))
        return std::nullopt;
    return NativePath::decode(buffer);
}

} // namespace FileStat
