/*
 * Moves items into a trash folder by renaming, never by copying, and lists, restores or deletes
 * what lies there. destinationFor picks the home Trash or one at a top directory, using
 * TrashRules, device numbers and the mount table, before anything is created. moveInto then writes
 * the info file, which reserves the name, and renames the item after it, taking the info file back
 * if the rename fails. Restoring and deleting run the other way: the item first, its info file
 * last. Both accept only paths that locate recognises as entries of this user's trash folders.
 */
#include "Platform/Trash.h"

#include "Platform/AppSupport.h"
#include "Platform/FileIO.h"
#include "Platform/HomeFolder.h"
#include "Platform/MountPoints.h"
#include "Platform/NoFollowPath.h"
#include "Platform/Paths.h"
#include "Platform/TrashDirectorySizes.h"
#include "Platform/TreeRemover.h"
#include "Foundation/UniqueFd.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"

#include "Common/TrashRules.h"
#include "Platform/NativePath.h"

#include <QDir>
#include <QLocale>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace {

constexpr int infoSuffixLength = 10; // ".trashinfo"
// Attempts 1 to 50 give the plain name and then the numbers 2 to 50; attempts 51 to 100 use random
// markers. After those the move fails with EEXIST.
constexpr int numberedAttempts = 50;
constexpr int randomAttempts = 50;
constexpr qint64 maximumInfoFileSize = 64 * 1024;
const QString noTrashFormat = QStringLiteral("“%@”所在的卷没有可用的废纸篓。");
const QString noMountTableFormat = QStringLiteral("无法读取挂载表，不能确定“%@”该移入哪个废纸篓，未移动。");
const char systemFileSystemRefusal[] = "the item lies on the system's file system and the home on another; no Trash is "
                                       "made at the system's top, nothing moved";

QByteArray encoded(const QString &path)
{
    return NativePath::encode(path);
}

QString absolute(const QString &path)
{
    // A relative path is taken from the process's current directory. The result is standardized
    // because paths are later compared as text, for example with m_homeTrash in locate.
    if (path.startsWith(QLatin1Char('/')))
        return Paths::standardize(path);
    return Paths::standardize(Paths::join(QDir::currentPath(), path));
}

QString uidText()
{
    return QString::number(::getuid());
}

std::optional<QString> canonical(const QString &path)
{
    // realpath resolves links in every component and needs all of them to exist. On failure errno
    // is left as the reason, and callers build their error from it. For an item that may itself be
    // a link, callers resolve its parent and append the name.
    char buffer[PATH_MAX];
    if (!::realpath(encoded(path).constData(), buffer))
        return std::nullopt;
    return NativePath::decode(buffer);
}

// The home whose file system the home Trash serves: the account's home where the home Trash
// lies in it; else (a fixture's Trash, or one that $XDG_DATA_HOME or $HOME put outside the
// account's home) the folder that holds the home Trash stands for it.
QString homeOfTrash(const QString &homeTrash)
{
    const QString home = HomeFolder::real();
    if (home.startsWith(QLatin1Char('/')) && Paths::isStrictlyInside(homeTrash, home))
        return home;
    return Paths::parent(homeTrash);
}

// Opens (creating when missing) a folder inside a trash folder; a link there is refused.
int openTrashChild(int trashFd, const char *name, int &out)
{
    // EEXIST is no failure here: the open that follows decides whether what already has the name
    // is a usable folder.
    if (::mkdirat(trashFd, name, 0700) != 0 && errno != EEXIST)
        return errno;
    out = ::openat(trashFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return out < 0 ? errno : 0;
}

// Creates (when missing) and opens a folder that must be a real folder owned by this user.
int openPrivateFolder(int parentFd, const QByteArray &name, int &out)
{
    out = -1;
    if (::mkdirat(parentFd, name.constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    const int fd = ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat st
    { };
    // The status comes from the open descriptor, not from the name, so the folder that was checked
    // is the one handed on even if the name changes meanwhile. out is set only after the check and
    // stays -1 on failure.
    if (::fstat(fd, &st) != 0 || !TrashRules::isOwnRealFolder(st, ::geteuid())) {
        ::close(fd);
        return EPERM;
    }
    out = fd;
    return 0;
}

int writeAll(int fd, const QByteArray &data)
{
    // write may take fewer bytes than offered. If 200 of 300 go out, the next round starts at
    // offset 200 with the remaining 100. An interrupted call is simply repeated.
    qsizetype done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += n;
    }
    return 0;
}

// Writes the info file `name` in the folder open as `infoFd`, never replacing one (EEXIST when
// the name is taken): 0 or the error. It appears whole or not at all: written unnamed, then
// linked under its name, so that a program cut off while writing leaves no info file without
// its content. Where the file system has no unnamed files, it is made under its name and
// written then.
int writeInfoFile(int infoFd, const QByteArray &name, const QByteArray &content,
                  const std::function<int(int)> &openUnnamed)
{
    // The hook's result is read like that of openat: a descriptor, or a negative value with the
    // reason in errno.
    const int unnamed =
        openUnnamed ? openUnnamed(infoFd) : ::openat(infoFd, ".", O_WRONLY | O_TMPFILE | O_CLOEXEC, 0600);
    if (unnamed >= 0) {
        int error = writeAll(unnamed, content);
        if (!error) {
            // An unnamed file has no path, so it is reached through its entry in /proc/self/fd,
            // and AT_SYMLINK_FOLLOW makes linkat take the file behind that entry. linkat does not
            // replace an existing name; its EEXIST is what sends moveInto to the next candidate.
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(unnamed);
            if (::linkat(AT_FDCWD, self.constData(), infoFd, name.constData(), AT_SYMLINK_FOLLOW) != 0)
                error = errno;
        }
        ::close(unnamed);
        if (error != ENOENT) // ENOENT: no /proc to link through
            return error;
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        // The three errors tested above mean that O_TMPFILE is not supported here and lead to the
        // named file below. Any other, such as a full disk or a missing permission, would stop
        // that one as well.
        return errno;
    }
    // O_EXCL gives EEXIST for a taken name, the same answer as linkat, so the caller need not know
    // which way was used.
    const int fd = ::openat(infoFd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return errno;
    int error = writeAll(fd, content);
    // A write error may surface only at close, so its result counts too, unless an earlier error
    // is already known. A file that failed is removed, or its name would stay reserved by
    // incomplete content.
    if (::close(fd) != 0 && !error)
        error = errno;
    if (error)
        ::unlinkat(infoFd, name.constData(), 0);
    return error;
}

QByteArray trashInfoContent(const QString &originalPath)
{
    // The C locale keeps the date free of the user's language; it is local time without a zone.
    // Slashes stay readable in the path: /home/u/a b is recorded as /home/u/a%20b.
    const QString date = QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    // Path= holds the name's bytes, percent-encoded, whatever their encoding.
    return QByteArrayLiteral("[Trash Info]\nPath=") + NativePath::encode(originalPath).toPercentEncoding("/")
           + QByteArrayLiteral("\nDeletionDate=") + date.toLatin1() + '\n';
}

// Shortens `stem` until stem + tail + ".trashinfo" fits in one file-name component.
QString fitted(QString stem, const QString &tail)
{
    // The limit counts bytes while the string is cut by UTF-16 units, so the encoded size is
    // measured anew each round. NAME_MAX is 255 on Linux, which leaves 245 beside the suffix: a
    // plain 250-letter stem without a tail loses 5 letters. The tail itself is never shortened.
    while (!stem.isEmpty() && encoded(stem + tail).size() + infoSuffixLength > NAME_MAX) {
        stem.chop(1);
        // The cut may have taken the second half of a surrogate pair. The first half has to go
        // too, or the name would end in half a character.
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + tail;
}

// "name", then "name 2", "name 3"…, then "name 1a2b3c4d"; a file keeps its extension last.
QString candidateName(const QString &name, int attempt, bool isDirectory)
{
    QString stem = name;
    QString extension;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // An extension needs something before the dot, something after it, and at most 16 units with
    // the dot. On attempt 2, report.pdf becomes "report 2.pdf" and archive.tar.gz "archive.tar
    // 2.gz". The file .bashrc and a folder v1.2 have no extension in this sense, so they give
    // ".bashrc 2" and "v1.2 2".
    if (!isDirectory && dot > 0 && name.size() - dot <= 16 && dot < name.size() - 1) {
        stem = name.left(dot);
        extension = name.mid(dot);
    }
    if (attempt == 1)
        return fitted(stem, extension);
    QString marker;
    if (attempt <= numberedAttempts)
        marker = QString::number(attempt);
    else
        marker = QString::number(QRandomGenerator::global()->generate(), 16);
    return fitted(stem, QLatin1Char(' ') + marker + extension);
}

// What moveInto reports, in one of three forms: a trashedPath with error 0, an errno value in
// error, or refused set when the guard turned the move down. A refusal also has error 0, so
// callers must test refused first or they would take it for a success.
struct MoveAttempt
{
    MoveAttempt(QString path, int errorNumber, std::optional<PlatformError> refusal = std::nullopt)
        : trashedPath(std::move(path)), error(errorNumber), refused(std::move(refusal))
    { }

    QString trashedPath;
    int error = 0;
    std::optional<PlatformError> refused; // the guard's own error
};

// `ownFolders`: "files" and "info" must be this user's own (a top-directory trash).
MoveAttempt moveInto(const QString &source, int trashFd, const QString &trashFolder, const QString &recordedPath,
                     bool ownFolders, const TrashMoveGuard &guard)
{
    using Step = TrashMoveGuard::Step;
    const auto step = [&guard](Step which, const QString &detail) {
        if (guard.step)
            guard.step(which, detail);
    };
    // The stricter opener also checks the owner, which matters at a top directory, where other
    // users may be able to write. The one for the home Trash only refuses links and non-folders.
    const auto openChild = [&](const char *name, int &out) {
        return ownFolders ? openPrivateFolder(trashFd, name, out) : openTrashChild(trashFd, name, out);
    };
    int filesRaw = -1;
    int infoRaw = -1;
    if (int e = openChild("files", filesRaw))
        return {{}, e};
    UniqueFd files(filesRaw);
    if (int e = openChild("info", infoRaw))
        return {{}, e};
    UniqueFd info(infoRaw);

    const QString name = Paths::lastComponent(source);
    const QByteArray sourceName = encoded(name);
    step(Step::opening, source);
    // Held open for the whole move: the status, the later identity check and the rename all name
    // the item relative to this folder, so a change further up the path cannot lead them to
    // different places.
    UniqueFd sourceParent(NoFollowPath::openFolder(Paths::parent(source)));
    if (!sourceParent.isValid())
        return {{}, errno};
    struct stat st
    { };
    // Links are not followed, so a link is trashed as itself. The mode is used below to decide
    // whether the name may have an extension.
    if (::fstatat(sourceParent.get(), sourceName.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {{}, errno};

    const QByteArray content = trashInfoContent(recordedPath);
    for (int attempt = 1; attempt <= numberedAttempts + randomAttempts; ++attempt) {
        const QString candidate = candidateName(name, attempt, S_ISDIR(st.st_mode));
        const QByteArray candidateBytes = encoded(candidate);
        const QByteArray infoName = candidateBytes + ".trashinfo";
        // Creating the info file is what claims the candidate name, so it has to come before the
        // rename. A taken name leads to the next candidate; any other error ends the move, as a
        // different name would not cure it.
        int error = writeInfoFile(info.get(), infoName, content, guard.openUnnamed);
        if (error == EEXIST)
            continue;
        if (error)
            return {{}, error};
        step(Step::infoWritten, candidate);
        // From here on every way out except a successful rename has to unlink the info file, or it
        // would describe an item that never arrived.
        if (guard.reserved) {
            if (auto refused = guard.reserved(trashFolder, candidate)) {
                ::unlinkat(info.get(), infoName.constData(), 0);
                return {{}, 0, std::move(refused)};
            }
        }
        if (guard.expected) {
            // The entry about to move must still be the one that was checked.
            struct stat now
            { };
            if (::fstatat(sourceParent.get(), sourceName.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0) {
                error = errno;
                ::unlinkat(info.get(), infoName.constData(), 0);
                return {{}, error};
            }
            // Device and inode together tell which file the name leads to now. A mismatch ends the
            // move with ESTALE and leaves the item where it is.
            if (quint64(now.st_dev) != guard.expected->device || quint64(now.st_ino) != guard.expected->inode) {
                ::unlinkat(info.get(), infoName.constData(), 0);
                return {{}, ESTALE};
            }
        }
        // "files" may hold an entry that has no info file, in which case the name looked free.
        // RENAME_NOREPLACE then answers EEXIST instead of overwriting that entry, and the loop
        // goes on to the next name.
        if (::renameat2(sourceParent.get(), sourceName.constData(), files.get(), candidateBytes.constData(),
                        RENAME_NOREPLACE)
            == 0) {
            const QString trashedPath = Paths::join(trashFolder, QStringLiteral("files/") + candidate);
            step(Step::renamed, trashedPath);
            return {trashedPath, 0};
        }
        // Saved before unlinkat, which may change errno.
        error = errno;
        ::unlinkat(info.get(), infoName.constData(), 0);
        if (error != EEXIST)
            return {{}, error};
    }
    return {{}, EEXIST};
}

PlatformError noTrashError(const QString &path, PlatformError cause)
{
    PlatformError error(QString::fromLatin1(ErrorDomain::cocoa), CocoaError::featureUnsupported,
                        formatText(localizedText(noTrashFormat), {NativePath::display(Paths::lastComponent(path))}));
    error.filePath = path;
    return error.wrapping(std::move(cause));
}

// Without the mount table no move can tell whether its rename stays on one mount.
PlatformError noMountTableError(const QString &path)
{
    PlatformError error(QString::fromLatin1(ErrorDomain::cocoa), CocoaError::featureUnsupported,
                        formatText(localizedText(noMountTableFormat),
                                   {NativePath::display(Paths::lastComponent(path))}));
    error.filePath = path;
    return error.withDebugDescription(
        QStringLiteral("the mount table cannot be read or lists no mount at \"/\"; nothing moved"));
}

bool causedBy(const PlatformError &error, int errorNumber)
{
    // Walks from the outermost error down through its causes. The domain is compared too, because
    // a code from another domain can have the same number as an errno value.
    for (const PlatformError *record = &error; record; record = record->underlying.get()) {
        if (record->domain == QLatin1String(ErrorDomain::posix) && record->code == errorNumber)
            return true;
    }
    return false;
}

// What openPrivateFolder(parentFd, name) would answer, read from statuses only: 0 where the
// entry is a real folder of this user's that it may read, enter and write, or is missing and
// may be made; else the error. `exists` tells which.
int privateFolderAhead(int parentFd, const char *name, bool &exists)
{
    exists = false;
    struct stat st
    { };
    if (::fstatat(parentFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return errno;
        // A missing folder can be made only where the parent may be written and entered.
        // AT_EACCESS asks for the effective user, whose rights mkdirat would use; without it the
        // real user's rights are checked.
        return ::faccessat(parentFd, ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
    }
    exists = true;
    if (S_ISLNK(st.st_mode))
        return ELOOP;
    if (!S_ISDIR(st.st_mode))
        return ENOTDIR;
    if (!TrashRules::isOwnRealFolder(st, ::geteuid()))
        return EPERM;
    return ::faccessat(parentFd, name, R_OK | W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// The same for a trash folder and its "files" and "info".
int privateTrashAhead(int parentFd, const char *name)
{
    bool exists = false;
    if (int error = privateFolderAhead(parentFd, name, exists))
        return error;
    if (!exists)
        return 0; // made 0700: its folders can be made in it
    // O_PATH is enough for a descriptor that only serves as the base of fstatat and faccessat, and
    // it needs no read permission on the folder.
    UniqueFd trash(::openat(parentFd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!trash.isValid())
        return errno;
    for (const char *child : {"files", "info"}) {
        if (int error = privateFolderAhead(trash.get(), child, exists))
            return error;
    }
    return 0;
}

QString unescapeMountField(const QByteArray &field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // A backslash with three octal digits stands for one byte: \040 is 32, a space. A
        // backslash too near the end, or a value above 255 such as \777 (511), is copied as it
        // stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && value < 256) {
                out += char(value);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    // Decoded only once all bytes are together, since one character may be spread over several
    // escapes.
    return NativePath::decode(out);
}

} // namespace

Trash::Trash() : m_homeTrash(defaultHomeTrashFolder()) { }

Trash::Trash(QString homeTrashFolder) : m_homeTrash(absolute(homeTrashFolder)) { }

QString Trash::defaultHomeTrashFolder()
{
    // The Trash is a sibling of the application's own folder: were that /home/u/.local/share/App,
    // the answer would be /home/u/.local/share/Trash.
    return Paths::join(Paths::parent(AppSupport::folder()), QStringLiteral("Trash"));
}

Expected<QString, PlatformError> Trash::moveToTrash(const QString &path) const
{
    return moveToTrash(path, TrashMoveGuard{});
}

Expected<QString, PlatformError> Trash::moveToTrash(const QString &path, const TrashMoveGuard &guard) const
{
    const QString source = absolute(path);
    if (source == QLatin1String("/"))
        return Unexpected{PlatformError::fromErrno(EBUSY, PlatformError::FileOperation::move, source)};
    struct stat item
    { };
    // lstat looks at the item itself, so a link is judged and moved as a link, even when its
    // target is gone or lies on another file system.
    if (::lstat(encoded(source).constData(), &item) != 0)
        return Unexpected{PlatformError::fromErrno(errno, PlatformError::FileOperation::move, source)};

    // Everything the ask-ahead checks comes first, before anything is made.
    const auto destination = destinationFor(source, item);
    // Three answers are possible. An empty outer value means the item's place could not be looked
    // at, with errno as the reason; an inner error means no Trash takes it; an inner value is the
    // top directory, empty for the home Trash.
    if (!destination)
        return Unexpected{PlatformError::fromErrno(errno, PlatformError::FileOperation::move, source)};
    if (!*destination)
        return Unexpected{destination->error()};

    // Made only after the destination is settled, so an item refused by the checks leaves no new
    // folder behind. This happens for a top-directory move as well.
    if (auto error = AppSupport::makePath(m_homeTrash, 0700))
        return Unexpected{*error};

    const QString &top = destination->value();
    if (!top.isEmpty()) {
        const auto trash = topDirectoryTrash(top);
        if (!trash)
            return Unexpected{noTrashError(source, trash.error())};
        auto moved = moveIntoTrashFolder(source, *trash, top, guard);
        // A rename the checks did not foresee across file systems or mounts: no Trash there.
        if (!moved && causedBy(moved.error(), EXDEV))
            return Unexpected{noTrashError(source, PlatformError::posix(EXDEV))};
        return moved;
    }

    // A link at the end of this path is followed, unlike at a top-directory trash, so the device
    // comparison below works on the folder the link leads to.
    UniqueFd home(::open(encoded(m_homeTrash).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat homeStat
    { };
    if (!home.isValid() || ::fstat(home.get(), &homeStat) != 0)
        return Unexpected{PlatformError::fromErrno(errno, PlatformError::FileOperation::write, m_homeTrash)};
    // A home Trash that leads to another file system (a link there), or one the item cannot be
    // renamed into (another mount of the same file system), takes nothing; no other Trash does.
    if (homeStat.st_dev != item.st_dev)
        return Unexpected{noTrashError(source, PlatformError::posix(EXDEV))};
    // The home Trash records the absolute path of the item; moveIntoTrashFolder passes a relative
    // one for a top directory.
    const MoveAttempt attempt = moveInto(source, home.get(), m_homeTrash, source, false, guard);
    if (attempt.refused)
        return Unexpected{*attempt.refused};
    if (attempt.error == EXDEV)
        return Unexpected{noTrashError(source, PlatformError::posix(EXDEV))};
    if (attempt.error)
        return Unexpected{PlatformError::fromErrno(attempt.error, PlatformError::FileOperation::move, source)};
    return attempt.trashedPath;
}

// The nearest folder at or above `path` that exists: where one still to be made will lie.
QString existingAncestor(QString path)
{
    struct stat info
    { };
    // Climbs one level for each failed status. With only /home/u in place,
    // /home/u/.local/share/Trash gives /home/u. The test for "/" ends the climb at the latest
    // there.
    while (path != QLatin1String("/") && ::stat(encoded(path).constData(), &info) != 0)
        path = Paths::parent(path);
    return path;
}

std::optional<Expected<TrashRules::TrashFolder, PlatformError>> Trash::ruleFor(const QString &source) const
{
    // The Trash by the rule the privileged daemon shares, for the item's place with its folders
    // resolved. An item on the home's file system goes to the home Trash or nowhere.
    const auto parent = canonical(Paths::parent(source));
    if (!parent)
        return std::nullopt;
    // Only the parent is resolved. Resolving the item too would follow a link and choose the Trash
    // that belongs to its target.
    const QString resolved = Paths::join(*parent, Paths::lastComponent(source));
    // Cleared because the fallback below takes errno as the rule's reason, and uses ENOENT if it
    // is still 0.
    errno = 0;
    const TrashRules::Choice choice =
        TrashRules::trashFolderFor(encoded(resolved).toStdString(),
                                   encoded(existingAncestor(homeOfTrash(m_homeTrash))).toStdString(), {}, ::getuid());
    if (const auto *none = std::get_if<TrashRules::NoTrash>(&choice)) {
        if (*none == TrashRules::NoTrash::systemFileSystem)
            return Unexpected{noTrashError(source, PlatformError::posix(EXDEV))
                                  .withDebugDescription(QString::fromLatin1(systemFileSystemRefusal))};
        return Unexpected{noTrashError(source, PlatformError::posix(errno ? errno : ENOENT))};
    }
    return std::get<TrashRules::TrashFolder>(choice);
}

std::optional<PlatformError> Trash::noTrashFor(const QString &path) const
{
    const QString source = absolute(path);
    struct stat item
    { };
    // An item that cannot be looked at is not a matter of the Trash, so nothing is returned and
    // the move itself will report it. An empty answer therefore does not promise that moveToTrash
    // succeeds.
    if (source == QLatin1String("/") || ::lstat(encoded(source).constData(), &item) != 0)
        return std::nullopt;
    const auto destination = destinationFor(source, item);
    if (!destination || *destination)
        return std::nullopt;
    return destination->error();
}

std::optional<Expected<QString, PlatformError>> Trash::destinationFor(const QString &source,
                                                                      const struct stat &item) const
{
    const auto rule = ruleFor(source);
    if (!rule)
        return std::nullopt;
    if (!*rule)
        return Unexpected{rule->error()};
    // Which mount each side lies on decides whether the rename can happen at all.
    const std::optional<QStringList> mounts = MountPoints::current();
    if (!mounts)
        return Unexpected{noMountTableError(source)};

    // Stays empty for the home Trash, which is how moveToTrash tells the two kinds of destination
    // apart.
    QString top;
    QString trash = m_homeTrash;
    if (rule->value().topDirectory) {
        top = NativePath::decode(rule->value().base.c_str());
        // Only asks, without making folders. noTrashFor takes this same path and would otherwise
        // leave a trash folder behind for a mere question.
        const auto ahead = topDirectoryTrashAhead(top);
        if (!ahead)
            return Unexpected{noTrashError(source, ahead.error())};
        trash = *ahead;
    }

    // The rename goes from the item's folder into the Trash's "files" (or where that is still
    // to be made): one file system, one device and one mount on both sides, or no Trash. The
    // devices tell apart what one mount holds in parts (btrfs subvolumes); the table, mounts
    // of one file system.
    const QString itemFolder = Paths::parent(source);
    // "files" may not exist yet. The nearest existing folder stands in, since a folder made below
    // it will lie on the same file system.
    const QString into = existingAncestor(Paths::join(trash, QStringLiteral("files")));
    struct stat from
    { };
    struct stat to
    { };
    const auto fromPlace = canonical(itemFolder);
    const auto toPlace = canonical(into);
    if (::stat(encoded(itemFolder).constData(), &from) != 0 || !fromPlace)
        return std::nullopt;
    if (::stat(encoded(into).constData(), &to) != 0 || !toPlace)
        return Unexpected{noTrashError(source, PlatformError::posix(errno ? errno : ENOENT))};
    // The item's own device is compared besides its folder's, because an item that is itself a
    // mount point differs from the folder it lies in. Equal devices are still not enough: across
    // two bind mounts of one file system rename fails with EXDEV, and only the mount points show
    // that.
    if (to.st_dev != item.st_dev || to.st_dev != from.st_dev
        || mountPointFor(*toPlace, *mounts) != mountPointFor(*fromPlace, *mounts))
        return Unexpected{noTrashError(source, PlatformError::posix(EXDEV))};
    return top;
}

Expected<QString, PlatformError> Trash::moveIntoTrashFolder(const QString &path, const QString &trashFolder,
                                                            const QString &topDirectory,
                                                            const TrashMoveGuard &guard) const
{
    const QString source = absolute(path);
    const QString folder = absolute(trashFolder);
    const auto failure = [&](int error) {
        return Unexpected{PlatformError::fromErrno(error, PlatformError::FileOperation::move, source)};
    };

    QString recorded = source;
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (!topDirectory.isEmpty()) {
        // A top-directory trash records the place relative to the top directory.
        flags |= O_NOFOLLOW;
        const auto top = canonical(topDirectory);
        const auto parent = canonical(Paths::parent(source));
        if (!top || !parent)
            return failure(errno);
        const QString resolved = Paths::join(*parent, Paths::lastComponent(source));
        // An item outside the top directory has no place relative to it. EXDEV is the code that
        // moveToTrash turns into its "no Trash" error.
        if (!Paths::isStrictlyInside(resolved, *top))
            return failure(EXDEV);
        // With the top at /mnt/usb, /mnt/usb/docs/a.txt is recorded as docs/a.txt; the extra 1
        // drops the slash after the top. "/" is already that slash, so there only one character
        // goes.
        recorded = *top == QLatin1String("/") ? resolved.mid(1) : resolved.mid(top->size() + 1);
    }
    UniqueFd trash(::open(encoded(folder).constData(), flags));
    if (!trash.isValid())
        return failure(errno);
    if (!topDirectory.isEmpty()) {
        struct stat st
        { };
        // The owner is read again from the folder now open, so one exchanged for another user's
        // since it was prepared is refused.
        if (::fstat(trash.get(), &st) != 0 || st.st_uid != ::geteuid())
            return failure(EPERM);
    }
    const MoveAttempt attempt = moveInto(source, trash.get(), folder, recorded, !topDirectory.isEmpty(), guard);
    if (attempt.refused)
        return Unexpected{*attempt.refused};
    if (attempt.error)
        return failure(attempt.error);
    return attempt.trashedPath;
}

std::optional<Trash::Location> Trash::locate(const QString &trashedPath) const
{
    const QString path = absolute(trashedPath);
    const QString name = Paths::lastComponent(path);
    const QString filesFolder = Paths::parent(path);
    // Accepts the direct children of "files" in the home Trash, in TOP/.Trash-UID and in
    // TOP/.Trash/UID. For uid 1000, /mnt/usb/.Trash-1000/files/a.txt gives the trash folder
    // /mnt/usb/.Trash-1000, the top directory /mnt/usb and the name a.txt. The path is judged as
    // text alone, so the entry need not exist.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || Paths::lastComponent(filesFolder) != QLatin1String("files"))
        return std::nullopt;
    const QString root = Paths::parent(filesFolder);
    if (root == m_homeTrash)
        return Location{root, {}, name};
    const QString rootName = Paths::lastComponent(root);
    if (rootName == QLatin1String(".Trash-") + uidText())
        return Location{root, Paths::parent(root), name};
    if (rootName == uidText() && Paths::lastComponent(Paths::parent(root)) == QLatin1String(".Trash"))
        return Location{root, Paths::parent(Paths::parent(root)), name};
    return std::nullopt;
}

bool Trash::isInsideTrashFiles(const QString &path) const
{
    const QString p = absolute(path);
    // Unlike locate, this also holds for anything deeper inside a trashed folder.
    if (Paths::isStrictlyInside(p, Paths::join(m_homeTrash, QStringLiteral("files"))))
        return true;
    const QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString uid = uidText();
    // Starts at 1 because it looks back one part, and stops before the last so that "files" itself
    // does not count as inside. For uid 1000, /mnt/usb/.Trash-1000/files/a/b matches and
    // /mnt/usb/.Trash-1000/files does not.
    for (qsizetype i = 1; i + 1 < parts.size(); ++i) {
        if (parts[i] != QLatin1String("files"))
            continue;
        if (parts[i - 1] == QLatin1String(".Trash-") + uid)
            return true;
        if (i >= 2 && parts[i - 1] == uid && parts[i - 2] == QLatin1String(".Trash"))
            return true;
    }
    return false;
}

std::optional<TrashEntry> Trash::infoFor(const QString &trashedPath) const
{
    const auto location = locate(trashedPath);
    if (!location)
        return std::nullopt;
    // Another program may have put anything under the name: read a small regular file only,
    // without waiting on a pipe and without following a link.
    const auto read = FileIO::readAll(Paths::join(location->trashFolder, QStringLiteral("info/") + location->name
                                                                             + QStringLiteral(".trashinfo")),
                                      maximumInfoFileSize, FileIO::FinalLink::refuse);
    // No readable info file means no entry here; list still shows such an item by its name alone.
    if (!read)
        return std::nullopt;
    const QByteArray &data = read.value();

    TrashEntry entry;
    entry.name = location->name;
    entry.trashedPath = Paths::join(location->trashFolder, QStringLiteral("files/") + location->name);
    bool inGroup = false;
    for (const QByteArray &rawLine : data.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.startsWith('[')) {
            // Keys count only under this heading; any other group switches them off again until it
            // returns.
            inGroup = line == "[Trash Info]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inGroup || equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        // The first usable Path wins. One that decodes to nothing, or is relative with a ".."
        // part, leaves the field unset, so a later line can still fill it.
        if (key == "Path" && !entry.originalPath) {
            const QString decoded = NativePath::decode(QByteArray::fromPercentEncoding(value));
            if (decoded.isEmpty())
                continue;
            if (decoded.startsWith(QLatin1Char('/'))) {
                entry.originalPath = Paths::standardize(decoded);
            } else if (!decoded.split(QLatin1Char('/')).contains(QLatin1String(".."))) {
                // A relative path starts at the top directory, or for the home Trash at the folder
                // that holds it. docs/a%20b.txt from /mnt/usb/.Trash-1000 becomes /mnt/usb/docs/a
                // b.txt. The ".." test above keeps the result below that base.
                const QString base =
                    location->topDirectory.isEmpty() ? Paths::parent(m_homeTrash) : location->topDirectory;
                entry.originalPath = Paths::standardize(Paths::join(base, decoded));
            }
        } else if (key == "DeletionDate" && !entry.deletionDate) {
            const QDateTime date = QDateTime::fromString(QString::fromLatin1(value), Qt::ISODate);
            // An unreadable date leaves the field empty and the entry is still returned.
            if (date.isValid())
                entry.deletionDate = date;
        }
    }
    return entry;
}

std::optional<PlatformError> Trash::restore(const QString &trashedPath, const QString &destinationPath,
                                            const std::function<void()> &renamed) const
{
    using Op = PlatformError::FileOperation;
    const auto location = locate(trashedPath);
    // EINVAL for any path that is not an entry of one of the known trash folders; nothing has been
    // opened or moved at this point.
    if (!location)
        return PlatformError::fromErrno(EINVAL, Op::move, trashedPath);
    const QString destination = absolute(destinationPath);
    const QString destinationName = Paths::lastComponent(destination);
    if (destinationName.isEmpty())
        return PlatformError::fromErrno(EEXIST, Op::move, destination);

    UniqueFd trash(::open(encoded(location->trashFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!trash.isValid())
        return PlatformError::fromErrno(errno, Op::move, trashedPath);
    // O_PATH suffices for a folder that only serves as the base of the rename, and the flags
    // beside it refuse a link in place of "files".
    UniqueFd files(::openat(trash.get(), "files", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!files.isValid())
        return PlatformError::fromErrno(errno, Op::move, trashedPath);
    const QString destinationFolder = Paths::parent(destination);
    UniqueFd target(NoFollowPath::openFolder(destinationFolder));
    if (!target.isValid())
        return PlatformError::fromErrno(errno, Op::move, destinationFolder);

    const QByteArray name = encoded(location->name);
    // An item already at the destination is not overwritten: the rename fails with EEXIST and the
    // error names the destination, while other errors name the trashed item. Nothing is copied, so
    // a destination on another file system fails with EXDEV.
    if (::renameat2(files.get(), name.constData(), target.get(), encoded(destinationName).constData(), RENAME_NOREPLACE)
        != 0) {
        const int error = errno;
        return PlatformError::fromErrno(error, Op::move, error == EEXIST ? destination : trashedPath);
    }
    // The item is back in place from here on. The callback therefore runs before the clean-up, and
    // a failure to remove the info file does not turn the restore into an error.
    if (renamed)
        renamed();
    UniqueFd info(::openat(trash.get(), "info", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (info.isValid())
        ::unlinkat(info.get(), (name + ".trashinfo").constData(), 0);
    TrashDirectorySizes::forget(trash.get(), {name});
    return std::nullopt;
}

std::optional<PlatformError> Trash::permanentlyDelete(const QString &trashedPath) const
{
    using Op = PlatformError::FileOperation;
    const auto location = locate(trashedPath);
    if (!location)
        return PlatformError::fromErrno(EINVAL, Op::remove, trashedPath);
    UniqueFd trash(::open(encoded(location->trashFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!trash.isValid())
        return PlatformError::fromErrno(errno, Op::remove, trashedPath);
    UniqueFd files(::openat(trash.get(), "files", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!files.isValid())
        return PlatformError::fromErrno(errno, Op::remove, trashedPath);

    const QByteArray name = encoded(location->name);
    const QString itemPath = Paths::join(location->trashFolder, QStringLiteral("files/") + location->name);
    // When part of the item could not be removed, the function returns before touching the info
    // file, so what remains can still be listed with its original place. The error and path are
    // those of the first failure.
    const TreeRemover::Result removal = TreeRemover::removeEntry(files.get(), name, itemPath);
    if (!removal.complete())
        return PlatformError::fromErrno(removal.firstFailure->error, Op::remove, removal.firstFailure->path);
    UniqueFd info(::openat(trash.get(), "info", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (info.isValid())
        ::unlinkat(info.get(), (name + ".trashinfo").constData(), 0);
    TrashDirectorySizes::forget(trash.get(), {name});
    return std::nullopt;
}

QList<TrashEntry> Trash::list() const
{
    QList<TrashEntry> entries;
    const QString filesFolder = Paths::join(m_homeTrash, QStringLiteral("files"));
    // Only the home Trash is read; top-directory trashes are not part of the list. A missing or
    // unreadable folder gives an empty list.
    DIR *dir = ::opendir(encoded(filesFolder).constData());
    if (!dir)
        return entries;
    while (const dirent *entry = ::readdir(dir)) {
        if (qstrcmp(entry->d_name, ".") == 0 || qstrcmp(entry->d_name, "..") == 0)
            continue;
        const QString name = NativePath::decode(entry->d_name);
        const QString path = Paths::join(filesFolder, name);
        // An item without readable info is listed too, with no original place and no date; its
        // path still works for restore and permanentlyDelete.
        if (auto found = infoFor(path))
            entries.append(*found);
        else
            entries.append(TrashEntry{name, path, std::nullopt, std::nullopt});
    }
    ::closedir(dir);
    std::stable_sort(entries.begin(), entries.end(),
                     [](const TrashEntry &a, const TrashEntry &b) { return a.name < b.name; });
    return entries;
}

std::optional<QStringList> Trash::mountPoints()
{
    return MountPoints::current();
}

QStringList Trash::mountPointsFrom(const QByteArray &mountInfo)
{
    QStringList out;
    for (const QByteArray &line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The fifth field of a mountinfo line is the mount point: "36 35 98:0 / /mnt/My\040Disk
        // rw" gives "/mnt/My Disk". Splitting at spaces works because spaces inside a field are
        // written as escapes. Shorter lines, such as the empty one after the last newline, are
        // skipped.
        if (fields.size() > 4)
            out << unescapeMountField(fields[4]);
    }
    return out;
}

QString Trash::mountPointFor(const QString &canonicalPath, const QStringList &mountPoints)
{
    // The longest mount point containing the path wins: with /, /mnt and /mnt/usb mounted,
    // /mnt/usb/a gives /mnt/usb whatever their order. "/" is the answer when no other fits. Links
    // are not resolved here, so the caller has to pass a canonical path.
    QString best = QStringLiteral("/");
    for (const QString &mount : mountPoints) {
        const QString m = Paths::standardize(mount);
        if (m.size() > best.size() && Paths::isSameOrInside(canonicalPath, m))
            best = m;
    }
    return best;
}

Expected<QString, PlatformError> Trash::topDirectoryTrash(const QString &topDirectory)
{
    using Op = PlatformError::FileOperation;
    const QString top = absolute(topDirectory);
    UniqueFd topFd(::open(encoded(top).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!topFd.isValid())
        return Unexpected{PlatformError::fromErrno(errno, Op::write, top)};
    const QByteArray uid = uidText().toLatin1();

    // "files" and "info", each made when missing and this user's own real folder.
    const auto prepare = [](int trashFd) -> int {
        // Each child is closed again at once: this only makes sure both exist and belong to the
        // user, and moveInto opens them anew.
        for (const char *name : {"files", "info"}) {
            int child = -1;
            if (int error = openPrivateFolder(trashFd, name, child))
                return error;
            ::close(child);
        }
        return 0;
    };

    // The shared rule decides; what is opened or made here must pass its checks again.
    const TrashRules::TrashFolder chosen = TrashRules::topDirectoryTrash(encoded(top).toStdString(), ::getuid());
    // The sticky bit is required because it keeps users from renaming or removing each other's
    // folders in a shared one. If any step in this branch fails, control falls through to the
    // user's own folder below instead of giving up.
    if (chosen.sharedTopFolder) {
        UniqueFd sharedFd(::openat(topFd.get(), ".Trash", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat shared
        { };
        int own = -1;
        if (sharedFd.isValid() && ::fstat(sharedFd.get(), &shared) == 0 && (shared.st_mode & S_ISVTX)
            && openPrivateFolder(sharedFd.get(), uid, own) == 0) {
            UniqueFd ownFd(own);
            if (prepare(ownFd.get()) == 0)
                return Paths::join(top, QStringLiteral(".Trash/") + QString::fromLatin1(uid));
        }
    }

    // The last choice, .Trash-1000 for uid 1000, so an error from here on is final.
    int own = -1;
    const QByteArray name = ".Trash-" + uid;
    const QString path = Paths::join(top, QString::fromLatin1(name));
    if (int error = openPrivateFolder(topFd.get(), name, own))
        return Unexpected{PlatformError::fromErrno(error, Op::write, path)};
    UniqueFd ownFd(own);
    if (int error = prepare(ownFd.get()))
        return Unexpected{PlatformError::fromErrno(error, Op::write, path)};
    return path;
}

Expected<QString, PlatformError> Trash::topDirectoryTrashAhead(const QString &topDirectory)
{
    using Op = PlatformError::FileOperation;
    const QString top = absolute(topDirectory);
    UniqueFd topFd(::open(encoded(top).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!topFd.isValid())
        return Unexpected{PlatformError::fromErrno(errno, Op::write, top)};
    const QByteArray uid = uidText().toLatin1();
    const TrashRules::TrashFolder chosen = TrashRules::topDirectoryTrash(encoded(top).toStdString(), ::getuid());
    // Has to test the same folders in the same order as topDirectoryTrash; otherwise
    // destinationFor would judge one folder and the move would use another. Nothing is made here,
    // so the returned path may not exist yet.
    if (chosen.sharedTopFolder) {
        UniqueFd sharedFd(::openat(topFd.get(), ".Trash", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        struct stat shared
        { };
        if (sharedFd.isValid() && ::fstat(sharedFd.get(), &shared) == 0 && (shared.st_mode & S_ISVTX)
            && privateTrashAhead(sharedFd.get(), uid.constData()) == 0)
            return Paths::join(top, QStringLiteral(".Trash/") + QString::fromLatin1(uid));
    }
    const QByteArray name = ".Trash-" + uid;
    const QString path = Paths::join(top, QString::fromLatin1(name));
    // A missing folder passes as long as the top directory may be written and entered. A missing
    // permission is thus known before the move makes anything.
    if (int error = privateTrashAhead(topFd.get(), name.constData()))
        return Unexpected{PlatformError::fromErrno(error, Op::write, path)};
    return path;
}
