/*
 * Reads the kernel's mount table and answers whether a folder holds a mount. Data runs one way:
 * current() reads the whole table into memory, parse() picks out the mount point of each line,
 * unescape() turns it into path text, and containsMountPoint() compares the resulting list with a
 * path. The only shared state is the table's path, which a ScopedTable swaps for its lifetime.
 */
#include "Platform/MountPoints.h"

#include "Platform/Paths.h"
#include "Foundation/UniqueFd.h"
#include "Platform/NativePath.h"

#include <QMutex>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace MountPoints {

namespace {

bool isOctal(char c)
{
    return c >= '0' && c <= '7';
}

// The table of a process with very many mounts stays far below this.
constexpr qsizetype maximumTableBytes = 64 * 1024 * 1024;

QMutex tableLock;
QByteArray tablePath = QByteArrayLiteral("/proc/self/mountinfo");

// Returns a copy made under the lock, so the file is opened and read without holding it.
QByteArray currentTablePath()
{
    QMutexLocker locker(&tableLock);
    return tablePath;
}

} // namespace

QString unescape(QByteArrayView field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2])
            && isOctal(field[i + 3])) {
            // Three octal digits make one byte: "\040" gives 0 | 4 << 3 | 0 = 32, a space.
            out.append(char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            i += 3;
        } else {
            out.append(c);
        }
    }
    return NativePath::decode(out);
}

QStringList parse(const QByteArray &mountinfo)
{
    // "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw": the fifth
    // field is the mount point.
    QStringList out;
    for (const QByteArray &line : mountinfo.split('\n')) {
        // Splitting on spaces is sound because a space inside a path is written as "\040";
        // unescaping must therefore come after.
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 6 || !fields[4].startsWith('/'))
            continue;
        out.append(unescape(fields[4]));
    }
    return out;
}

std::optional<QStringList> current()
{
    UniqueFd fd(::open(currentTablePath().constData(), O_RDONLY | O_CLOEXEC));
    if (!fd.isValid())
        return std::nullopt;
    QByteArray content;
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        content.append(buffer, n);
        // An oversized table fails as a whole, since a truncated one would silently lack mounts.
        if (content.size() > maximumTableBytes)
            return std::nullopt;
    }
    QStringList points = parse(content);
    if (!points.contains(QStringLiteral("/")))
        return std::nullopt;
    return points;
}

ScopedTable::ScopedTable(const QString &path)
{
    QMutexLocker locker(&tableLock);
    m_previous = tablePath;
    tablePath = NativePath::encode(path);
}

// Restores the path saved at construction, so nested instances must end in reverse order.
ScopedTable::~ScopedTable()
{
    QMutexLocker locker(&tableLock);
    tablePath = m_previous;
}

bool containsMountPoint(const QStringList &mountPoints, const QString &path)
{
    const QString item = Paths::standardize(path);
    // The table's own paths are absolute and free of "." and "..".
    for (const QString &point : mountPoints) {
        if (point == item || Paths::isStrictlyInside(point, item))
            return true;
    }
    return false;
}

} // namespace MountPoints
