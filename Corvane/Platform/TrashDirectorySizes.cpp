/*
 * Rewrites the size cache of a Trash folder without the lines of given names. The path overload
 * opens the folder and passes its descriptor to the other overload, which reads the cache into
 * memory, filters it through withoutLines and replaces the file only if a line was dropped. Both
 * return nothing, so a failure is silent and the old cache stays in place.
 */
#include "Platform/TrashDirectorySizes.h"

#include "Common/WriteAll.h"
#include "Foundation/UniqueFd.h"
#include "Platform/NoFollowPath.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far beyond any real cache (a line per trashed folder).
constexpr qint64 maximumBytes = 16 * 1024 * 1024;

} // namespace

namespace TrashDirectorySizes {

QByteArray withoutLines(const QByteArray &content, const QList<QByteArray> &names)
{
    QByteArray kept;
    kept.reserve(content.size());
    qsizetype start = 0;
    while (start < content.size()) {
        qsizetype end = content.indexOf('\n', start);
        end = end < 0 ? content.size() : end + 1; // the line with its line break, if any
        const QByteArray line = content.mid(start, end - start);
        const QList<QByteArray> fields = line.trimmed().split(' ');
        // A space inside a name is stored as %20, so a proper line splits into exactly three
        // fields: "4096 1700000000 My%20Docs" matches the stored name "My Docs". Lines of another
        // shape are kept.
        const bool forgotten = fields.size() == 3 && names.contains(QByteArray::fromPercentEncoding(fields[2]));
        if (!forgotten)
            kept += line;
        start = end;
    }
    return kept;
}

void forget(int trashFd, const QList<QByteArray> &names)
{
    if (trashFd < 0 || names.isEmpty())
        return;
    // O_NONBLOCK keeps the open from waiting on a pipe of this name; the file type is checked
    // right after.
    const UniqueFd fd(::openat(trashFd, "directorysizes", O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.isValid())
        return;
    struct stat info
    { };
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maximumBytes)
        return;
    QByteArray content;
    content.reserve(qsizetype(info.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return;
        if (n == 0)
            break;
        content.append(buffer, n);
        // Checked again while reading, because the file can grow after fstat.
        if (content.size() > maximumBytes)
            return;
    }
    const QByteArray kept = withoutLines(content, names);
    // Only whole lines are dropped, so an equal size means that nothing matched.
    if (kept.size() == content.size())
        return;

    const QByteArray temporary = ".directorysizes." + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
    const UniqueFd out(
        ::openat(trashFd, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!out.isValid())
        return;
    // The data is synced before the rename, so that the cache's name does not come to stand for
    // contents not yet on disk. The mode, 0600 until here, is taken from the old file.
    if (!writeAll(out.get(), kept.constData(), std::size_t(kept.size()))
        || ::fchmod(out.get(), info.st_mode & 07777) != 0 || ::fsync(out.get()) != 0
        || ::renameat(trashFd, temporary.constData(), trashFd, "directorysizes") != 0)
        ::unlinkat(trashFd, temporary.constData(), 0);
}

void forget(const QString &trashFolder, const QList<QByteArray> &names)
{
    if (names.isEmpty())
        return;
    // No link on the way to the folder either, as for the entries it holds.
    const UniqueFd trash(NoFollowPath::openFolder(trashFolder));
    forget(trash.get(), names);
}

} // namespace TrashDirectorySizes
