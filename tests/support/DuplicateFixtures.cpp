/*
 * Writes files with repeatable content, sparse files and links for duplicate tests, and builds the
 * junk items that describe the copies. A set starts from one generated content, which goes to the
 * keeper and then to each copy, and each copy's item is filled from the file just written. The
 * write and link helpers create missing parent folders themselves.
 */
#include "support/DuplicateFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void makeParent(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
}

} // namespace

QByteArray duplicatesContent(qint64 size, quint32 seed)
{
    // Each byte depends only on the seed and its position, so a shorter content is a prefix of a
    // longer one with the same seed.
    QByteArray bytes(size, Qt::Uninitialized);
    quint64 state = 0x9e3779b97f4a7c15ULL ^ (quint64(seed) * 0xbf58476d1ce4e5b9ULL);
    for (qint64 i = 0; i < size; ++i) {
        // splitmix64, one byte per step
        state += 0x9e3779b97f4a7c15ULL;
        quint64 z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        bytes[i] = char(z ^ (z >> 31));
    }
    // Only the low eight bits are kept: seeds 1 and 2 differ at byte 0, while 1 and 257 both start
    // with 1. An empty array has no byte to set.
    if (size > 0)
        bytes[0] = char(seed); // different seeds differ at once
    return bytes;
}

QString duplicatesWriteFile(const QString &path, const QByteArray &content, qint64 modifiedSeconds)
{
    makeParent(path);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
    // Must come before the time is set, since a later flush would move it to the present. A
    // negative time keeps the one from the write.
    file.close();
    if (modifiedSeconds >= 0)
        duplicatesSetModified(path, modifiedSeconds);
    return path;
}

QString duplicatesWriteSparseFile(const QString &path, qint64 size)
{
    makeParent(path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        // Extends the file without writing data, so it reads as zeros and two such files of equal
        // size have equal content.
        if (::ftruncate(fd, off_t(size)) != 0) {
            // leaves the file short; the test that uses it will notice
        }
        ::close(fd);
    }
    return path;
}

bool duplicatesSetModified(const QString &path, qint64 secondsSinceEpoch)
{
    const struct timespec times[2] = {{time_t(secondsSinceEpoch), 0}, {time_t(secondsSinceEpoch), 0}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

bool duplicatesMakeHardLink(const QString &existing, const QString &link)
{
    makeParent(link);
    return ::link(QFile::encodeName(existing).constData(), QFile::encodeName(link).constData()) == 0;
}

bool duplicatesMakeSymbolicLink(const QString &target, const QString &link)
{
    makeParent(link);
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

// --- Duplicate cleaning and the duplicates model

JunkItem duplicatesCopyItem(const QString &path, const QString &keeper, qint64 relatedCount)
{
    JunkItem item;
    item.id = QUuid::createUuid();
    item.url = path;
    item.category = JunkCategory::duplicate;
    item.ruleID = QStringLiteral("user.duplicates");
    item.ruleTitle = QStringLiteral("重复文件");
    item.kind = ItemKind::file;
    item.risk = Risk::caution;
    item.reason = QStringLiteral("与保留文件内容相同。");
    if (!keeper.isEmpty())
        item.relatedPath = keeper;
    item.relatedCount = relatedCount;
    struct stat info
    { };
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0) {
        // st_blocks counts units of 512 bytes, so 8 blocks give 4096; a sparse file gets far less
        // than its length. If lstat fails, size and time keep their defaults.
        item.allocatedSize = qint64(info.st_blocks) * 512;
        item.lastModified =
            QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec, Qt::UTC).addMSecs(info.st_mtim.tv_nsec / 1000000);
    }
    return item;
}

QList<JunkItem> duplicatesWriteSet(const QString &home, const QString &keeper, const QStringList &copies, qint64 size,
                                   quint32 seed)
{
    const QByteArray content = duplicatesContent(size, seed);
    const QString keeperPath = home + QLatin1Char('/') + keeper;
    duplicatesWriteFile(keeperPath, content, 1'700'000'000);
    QList<JunkItem> items;
    // Starts at 1 so that the keeper is the oldest: the first copy is dated 1,700,086,400 and the
    // second 1,700,172,800.
    qint64 day = 1;
    for (const QString &copy : copies) {
        const QString path =
            duplicatesWriteFile(home + QLatin1Char('/') + copy, content, 1'700'000'000 + 86'400 * day++);
        // The count leaves out the keeper, which gets no item: three copies give three items, each
        // with a count of 3.
        items.append(duplicatesCopyItem(path, keeperPath, copies.size()));
    }
    return items;
}
