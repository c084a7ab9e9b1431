/*
 * Reads, replaces, sets aside and lists files through system calls on the path's native bytes,
 * turning most failures into a PlatformError. A read checks the opened descriptor and then gathers
 * content up to a cap; paths that begin with a colon go through Qt instead. A write resolves a
 * final link, fills a randomly named temporary file beside the target and renames it into place.
 * The sweep recognises leftovers by that same naming, so the two must change together.
 */
#include "Platform/FileIO.h"
#include "Platform/NativePath.h"

#include "Platform/Paths.h"

#include <QDateTime>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileIO {

namespace {

constexpr int maximumAsideAttempts = 100;
constexpr int maximumTemporaryAttempts = 100;

PlatformError readError(int errorNumber, const QString &path)
{
    return PlatformError::fromErrno(errorNumber, PlatformError::FileOperation::read, path);
}

PlatformError tooLarge(const QString &path, qint64 maximumSize)
{
    return readError(EFBIG, path)
        .withDebugDescription(QStringLiteral("%1 is larger than the limit of %2 bytes").arg(path).arg(maximumSize));
}

// QFile reports no errno here, so a missing resource is given ENOENT and other failures EIO, with
// Qt's own text in the diagnostics.
Expected<QByteArray, PlatformError> readResource(const QString &path, qint64 maximumSize)
{
    QFile file(path); // text path: resource
    if (!file.exists())
        return Unexpected{readError(ENOENT, path)};
    if (!file.open(QIODevice::ReadOnly))
        return Unexpected{readError(EIO, path).withDebugDescription(file.errorString())};
    if (file.size() > maximumSize)
        return Unexpected{tooLarge(path, maximumSize)};
    // A resource's size is known: read that much (and one byte more to catch a longer
    // one), never a buffer of the limit's size.
    QByteArray content = file.read(file.size() + 1);
    if (file.error() != QFileDevice::NoError)
        return Unexpected{readError(EIO, path).withDebugDescription(file.errorString())};
    if (content.size() > maximumSize)
        return Unexpected{tooLarge(path, maximumSize)};
    return content;
}

// Repeats write until nothing is left, since one call may take only part of the data. On false,
// errno holds the reason, which the caller reads at once.
bool writeFully(int fd, const QByteArray &content)
{
    const char *data = content.constData();
    qsizetype left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, std::size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno, so one is supplied for the caller to report.
            if (n == 0)
                errno = EIO;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

// The file a write replaces: the target of a final symbolic link (one level, relative to the
// link's folder), else the path itself.
QString replacedFile(const QString &path)
{
    const QByteArray native = NativePath::encode(path);
    char target[PATH_MAX];
    const ssize_t length = ::readlink(native.constData(), target, sizeof target);
    // readlink fails when the path is no link, and a completely filled buffer may hold a cut-off
    // target; both keep the path as given.
    if (length <= 0 || length == ssize_t(sizeof target))
        return path;
    const QString text = NativePath::decode(QByteArrayView(target, length));
    // A link /a/b/settings with the text "../c/real" is joined to /a/b/../c/real and standardised;
    // an absolute text is used without the join.
    return Paths::standardize(text.startsWith(QLatin1Char('/')) ? text : Paths::join(Paths::parent(path), text));
}

} // namespace

Expected<QByteArray, PlatformError> readAll(const QString &path, qint64 maximumSize, FinalLink finalLink)
{
    if (path.startsWith(QLatin1Char(':')))
        return readResource(path, maximumSize);
    const QByteArray native = NativePath::encode(path);
    // A zero byte would end the C string early, and open would then act on a shorter path than the
    // one asked for.
    if (native.isEmpty() || native.contains('\0'))
        return Unexpected{readError(ENOENT, path)};
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (finalLink == FinalLink::refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(native.constData(), flags);
    if (fd < 0)
        return Unexpected{readError(errno, path)};
    struct stat st
    { };
    // The checks look at the open descriptor rather than the path, so they hold for the very file
    // that is read even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        // close may overwrite errno, so the reason is saved first.
        const int error = errno;
        ::close(fd);
        return Unexpected{readError(error, path)};
    }
    if (S_ISDIR(st.st_mode) || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Unexpected{readError(S_ISDIR(st.st_mode) ? EISDIR : EINVAL, path)
                              .withDebugDescription(path + QStringLiteral(" is not a regular file"))};
    }
    if (st.st_size > maximumSize) {
        ::close(fd);
        return Unexpected{tooLarge(path, maximumSize)};
    }
    // The length may change while reading: read up to one byte past the cap to see it.
    QByteArray content;
    // The size was checked against the cap above, so this reservation cannot exceed it.
    content.reserve(qsizetype(st.st_size));
    char buffer[64 * 1024];
    int error = 0;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            content.append(buffer, n);
            // Stops a file that grows during the read. With a cap of 100000 bytes and full reads
            // of 65536, the second read brings the content to 131072, the loop ends and the size
            // check after it returns the error.
            if (content.size() > maximumSize)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = errno;
        break;
    }
    ::close(fd);
    if (error)
        return Unexpected{readError(error, path)};
    if (content.size() > maximumSize)
        return Unexpected{tooLarge(path, maximumSize)};
    return content;
}

std::optional<PlatformError> writeAtomically(const QString &path, const QByteArray &content)
{
    // Everything below works on the link's target: renaming over `path` itself would replace the
    // link with a plain file. The temporary file goes into the target's folder because rename
    // cannot cross file systems.
    const QString target = replacedFile(path);
    const QString folder = Paths::parent(target);
    const QByteArray nativeTarget = NativePath::encode(target);
    const auto failure = [&target](int errorNumber) {
        return PlatformError::fromErrno(errorNumber, PlatformError::FileOperation::write, target);
    };

    struct stat existing
    { };
    // Only a regular file hands its mode on to the replacement.
    const bool exists = ::stat(nativeTarget.constData(), &existing) == 0 && S_ISREG(existing.st_mode);

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; attempt < maximumTemporaryAttempts && fd < 0; ++attempt) {
        temporary =
            NativePath::encode(Paths::join(folder, Paths::lastComponent(target)) + QLatin1Char('.')
                               + QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp"));
        // O_EXCL makes the creation fail when the name is taken, so another writer's temporary
        // file is not opened or cut short; the loop then tries another random name.
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        // The folder refused the new file.
        if (fd < 0 && errno != EEXIST)
            return PlatformError::fromErrno(errno, PlatformError::FileOperation::write, folder);
    }
    if (fd < 0)
        return failure(EEXIST);

    // The error number is passed by value, so it is read from errno before close and unlink can
    // change it.
    const auto abandon = [&](int errorNumber) {
        ::close(fd);
        ::unlink(temporary.constData());
        return failure(errorNumber);
    };
    // Set while the file is still empty, so the content is written under the old file's mode.
    // Unlike the mode given to open, this one is not reduced by the umask.
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0)
        return abandon(errno);
    if (!writeFully(fd, content))
        return abandon(errno);
    // The content must be on disk before the rename; otherwise a crash could leave the final name
    // on an incomplete file.
    if (::fsync(fd) != 0)
        return abandon(errno);
    // Handled apart from `abandon`, which would close the descriptor a second time; by then its
    // number could belong to a file opened on another thread.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failure(error);
    }
    if (::rename(temporary.constData(), nativeTarget.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return failure(error);
    }
    // The rename itself reaches the disk with the folder.
    const int folderFd = ::open(NativePath::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new content is already in place under its name, so the outcome of this flush does not
    // change the result.
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return std::nullopt;
}

int sweepAtomicTemporaries(const QString &path, qint64 minimumAgeSeconds)
{
    const QString prefix = Paths::lastComponent(path) + QLatin1Char('.');
    const QString folder = Paths::parent(path);
    // The random part is a 32-bit number in base 36: one to seven digits or lower-case letters.
    static const QRegularExpression randomPart(QStringLiteral("^[0-9a-z]{1,7}$"));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    int removed = 0;
    for (const QString &name : entryNames(folder, std::numeric_limits<int>::max())) {
        // The length test keeps the prefix and the suffix from sharing a dot. For the path "a" the
        // prefix is "a.", and "a.tmp" passes both text tests with 5 characters, but at least 6 are
        // needed.
        if (!name.startsWith(prefix) || !name.endsWith(QLatin1String(".tmp")) || name.size() < prefix.size() + 4)
            continue;
        // For "a.1x9.tmp" this leaves "1x9", the part between the prefix and the four characters
        // of the suffix.
        const QString middle = name.mid(prefix.size(), name.size() - prefix.size() - 4);
        if (!randomPart.match(middle).hasMatch())
            continue;
        const QByteArray native = NativePath::encode(Paths::join(folder, name));
        struct stat status
        { };
        // lstat looks at the entry itself, so a link with a matching name is skipped rather than
        // judged by its target.
        if (::lstat(native.constData(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        if (now - qint64(status.st_mtime) < minimumAgeSeconds)
            continue;
        if (::unlink(native.constData()) == 0)
            ++removed;
    }
    return removed;
}

Expected<std::optional<QString>, PlatformError> moveAside(const QString &path, const QString &stamp)
{
    const QByteArray source = NativePath::encode(path);
    const QString base = path + QStringLiteral(".damaged-") + stamp;
    for (int attempt = 1; attempt <= maximumAsideAttempts; ++attempt) {
        // The first attempt uses the plain name and the second ends in "-2", so the last one tried
        // ends in "-100".
        const QString target = attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        // RENAME_NOREPLACE tests for the target and renames in one step, leaving no gap in which
        // another process could create the name and lose its file.
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, NativePath::encode(target).constData(),
                        RENAME_NOREPLACE)
            == 0)
            return std::optional<QString>(target);
        const int error = errno;
        if (error == ENOENT)
            return std::optional<QString>(); // someone else took it away
        if (error != EEXIST)
            return Unexpected{PlatformError::fromErrno(error, PlatformError::FileOperation::move, path)};
    }
    return Unexpected{PlatformError::fromErrno(EEXIST, PlatformError::FileOperation::move, path)};
}

QStringList entryNames(int folderFd, int limit)
{
    // Opening "." anew gives the listing its own read position and a descriptor that closedir may
    // close, while the caller's stays open and unmoved.
    const int listing = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return {};
    DIR *dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return {};
    }
    QStringList names;
    // The limit counts only names that were kept, so "." and ".." do not use it up; a limit of
    // zero reads nothing.
    while (names.size() < limit) {
        const dirent *entry = ::readdir(dir);
        if (!entry)
            break;
        const QString name = NativePath::decode(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names.append(name);
    }
    ::closedir(dir);
    // readdir gives no useful order, so sorting makes the result repeatable for the same set of
    // names.
    std::sort(names.begin(), names.end());
    return names;
}

QStringList entryNames(const QString &folder, int limit)
{
    const int fd = ::open(NativePath::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {};
    QStringList names = entryNames(fd, limit);
    ::close(fd);
    return names;
}

bool openForReading(const QString &path, QFile &file)
{
    const QByteArray native = NativePath::encode(path);
    if (native.isEmpty() || native.contains('\0'))
        return false;
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st
    { };
    // Once the open succeeds, AutoCloseHandle makes `file` the owner of the descriptor, so it is
    // not closed here on success.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)
        || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace FileIO
