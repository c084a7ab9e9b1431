/*
 * Lists the entries of a Trash files folder and permanently deletes chosen ones. Listing records
 * each entry's device, inode and change time; removal compares them with a fresh stat and refuses
 * an entry that no longer matches. Removal works relative to folder descriptors opened once per
 * run, asks the journal before an entry is deleted, reports the outcome to it, and unlinks the
 * info file only after success. A permission failure on an unchanged entry yields an offer with
 * its current identity for the daemon. No state survives between calls.
 */
#include "Services/TrashStore.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/Saturating.h"
#include "Foundation/TextFormat.h"
#include "Foundation/UniqueFd.h"
#include "Platform/NativePath.h"
#include "Platform/Paths.h"
#include "Platform/Trash.h"
#include "Platform/TrashDirectorySizes.h"
#include "Platform/TreeRemover.h"
#include "Services/AuthorizedUninstallErrors.h"
#include "Services/CleanJournal.h"
#include "Services/FileSize.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 progressEvery = 256; // removals between progress reports

QByteArray encoded(const QString &path)
{
    return NativePath::encode(path);
}

// The change time is part of the identity, so even a chmod after listing makes a full comparison
// fail. A device number of 0xFFFFFFFF is recorded as -1.
UninstallIdentity identityOf(const struct stat &info)
{
    // The device number as a 32-bit value, sign-extended (as the daemon records it).
    const auto device = static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(info.st_dev)));
    return UninstallIdentity{device, static_cast<uint64_t>(info.st_ino), static_cast<int64_t>(info.st_ctim.tv_sec),
                             static_cast<int64_t>(info.st_ctim.tv_nsec)};
}

// Leaves the change time out: a removal that failed halfway alters a folder's change time, yet it
// is still the same entry.
bool sameEntry(const UninstallIdentity &identity, const struct stat &info)
{
    const UninstallIdentity now = identityOf(info);
    return now.device == identity.device && now.inode == identity.inode;
}

// Accepts only a name that denotes one entry of a folder; "." and ".." would denote the folder
// itself or its parent.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/'));
}

PlatformError policyError(UninstallPolicyError::Case kind)
{
    return AuthorizedUninstall::toPlatformError(UninstallPolicyError::of(kind));
}

// The Cocoa write-permission error alone, for entries outside the Trash folder.
PlatformError outsideError(const QString &path)
{
    PlatformError error = PlatformError::fromErrno(EACCES, PlatformError::FileOperation::remove, path);
    // No system call failed for this entry, so the error carries no POSIX cause.
    error.underlying.reset();
    return error;
}

// Opens the Trash folder that holds `filesFolder`, and its "files" folder without following a
// link there (the Trash folder's own path is the user's and may pass through links). The
// error number of the first open that failed, else 0.
int openTrashFolders(const QString &filesFolder, int &trash, int &files)
{
    const QString folder = Paths::standardize(filesFolder);
    trash = ::open(encoded(Paths::parent(folder)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // `files` is left untouched on this path, so the caller must set it to -1 beforehand. The
    // caller owns whatever was opened, including `trash` when only the second open fails.
    if (trash < 0)
        return errno;
    files = ::openat(trash, encoded(Paths::lastComponent(folder)).constData(),
                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return files < 0 ? errno : 0;
}

std::optional<QDateTime> modificationDate(const struct stat &info)
{
    // Seconds and nanoseconds become milliseconds: 1 s and 500000000 ns give 1500. Extreme
    // timestamps clamp instead of overflowing.
    const qint64 ms =
        saturatingAdd(saturatingMul(qint64(info.st_mtim.tv_sec), qint64(1000)), qint64(info.st_mtim.tv_nsec / 1000000));
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// ---- removal

struct RemovalRun
{
    // Held by reference, so the sink must outlive the run.
    const TrashStore::ProgressSink &sink;
    const CancellationToken *cancel = nullptr;
    TrashStore::RemovalProgress progress;
    qint64 sinceReport = 0;

    bool isCancelled() const { return cancel && cancel->isCancelled(); }

    void removedOne()
    {
        progress.filesRemoved = saturatingAdd(progress.filesRemoved, qint64(1));
        // Counts from the last report of either kind: the report made when an entry starts also
        // resets it, so a folder of 300 removals reports once at its start and once at its 256th
        // removal.
        if (++sinceReport >= progressEvery)
            report();
    }
    void report()
    {
        // Reset even without a sink, so the counter stays below the threshold between removals.
        sinceReport = 0;
        if (sink)
            sink(progress);
    }
};

// Removes the entry `name` of the files folder, which must still be `seen` (device and inode),
// going on with whatever else inside can go after a failure.
std::optional<PlatformError> removeEntry(int filesFd, const QByteArray &name, const QString &path,
                                         const struct stat &seen, RemovalRun &run)
{
    TreeRemover::Options options;
    options.continueOnError = true;
    options.cancel = run.cancel;
    // Called for each thing removed inside the entry as well as the entry itself, which is why
    // filesRemoved can exceed the number of entries. The argument is not used.
    options.removed = [&run](qint64) { run.removedOne(); };
    const TreeRemover::Result removal = TreeRemover::removeEntry(filesFd, name, seen, path, options);
    if (removal.complete())
        return std::nullopt;
    // Only the first failure is passed on, although the remover may have met more; an incomplete
    // result must carry one.
    const TreeRemover::Failure &first = *removal.firstFailure;
    switch (first.kind) {
    case TreeRemover::Failure::Kind::changed:
        return policyError(UninstallPolicyError::Case::targetChanged);
    case TreeRemover::Failure::Kind::cancelled:
        return PlatformError::taskCancellation();
    case TreeRemover::Failure::Kind::failed:
        break;
    }
    // The path is the one that failed, which may lie deep inside the entry.
    return PlatformError::fromErrno(first.error, PlatformError::FileOperation::remove, first.path);
}

// The inode of the entry's info file, when it has one.
std::optional<quint64> infoInode(int infoFd, const QByteArray &name)
{
    struct stat st
    { };
    // Any failure counts as having no info file, including a missing info folder. A symbolic link
    // gives its own inode, not its target's.
    if (infoFd < 0 || ::fstatat(infoFd, (name + ".trashinfo").constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return quint64(st.st_ino);
}

} // namespace

QString TrashItem::name() const
{
    return Paths::lastComponent(url);
}

QString TrashItem::displayName() const
{
    return NativePath::display(originalName.isEmpty() ? name() : originalName);
}

QByteArray TrashItem::nameBytes() const
{
    // Items without recorded bytes fall back to encoding the name in the path.
    return fileName.isEmpty() ? encoded(name()) : fileName;
}

QString TrashStore::defaultFilesFolder()
{
    return Paths::join(Trash::defaultHomeTrashFolder(), QStringLiteral("files"));
}

bool TrashStore::isDirectlyInside(const QString &path, const QString &filesFolder)
{
    // The check is on path text alone. With the folder "/t/files", "/t/files/a" passes, while
    // "/t/files/a/b" fails because its parent is "/t/files/a".
    if (!path.startsWith(QLatin1Char('/')) || !isPlainName(Paths::lastComponent(path)))
        return false;
    return Paths::standardize(Paths::parent(path)) == Paths::standardize(filesFolder);
}

TrashStore::Listing TrashStore::list(const QString &filesFolder, int limit)
{
    Listing listing;
    const QString folder = Paths::standardize(filesFolder);
    UniqueFd fd(::open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isValid()) {
        // No Trash yet (nothing was ever trashed) is an empty Trash, not an unreadable one.
        listing.permissionLimited = errno != ENOENT;
        return listing;
    }
    struct Found
    {
        QByteArray name;
        unsigned char type;
    };
    std::vector<Found> found;
    {
        // closedir closes the descriptor given to fdopendir, so the stream gets a duplicate and
        // `fd` stays usable for the stat calls below.
        const int listFd = ::dup(fd.get());
        DIR *dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
        if (!dir) {
            // A failed fdopendir does not take over the descriptor, so it must be closed here.
            if (listFd >= 0)
                ::close(listFd);
            listing.permissionLimited = true;
            return listing;
        }
        // readdir returns null both at the end and on error; only errno tells them apart, so it is
        // cleared before each call.
        errno = 0;
        while (const dirent *entry = ::readdir(dir)) {
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0) {
                // The limit cuts in directory order, before sizes are known, so in a fuller folder
                // the largest entries may be left out.
                if (int(found.size()) >= limit)
                    break;
                found.push_back({QByteArray(entry->d_name), entry->d_type});
            }
            errno = 0;
        }
        const int error = errno;
        ::closedir(dir);
        // A read error halfway drops the names gathered so far: the listing comes back empty and
        // marked as limited.
        if (error != 0) {
            listing.permissionLimited = true;
            return listing;
        }
    }

    const Trash trash(Paths::parent(folder));
    for (const Found &entry : found) {
        TrashItem item;
        // Made anew for each listing, so ids cannot match an entry across two listings.
        item.id = QUuid::createUuid();
        item.url = Paths::join(folder, NativePath::decode(entry.name));
        item.fileName = entry.name;
        // A name trashed twice is stored under another one; the info file keeps the first.
        if (const auto info = trash.infoFor(item.url)) {
            if (info->originalPath)
                item.originalName = Paths::lastComponent(*info->originalPath);
            item.deletionDate = info->deletionDate;
        }
        struct stat info
        { };
        // Links are not followed: a link in the Trash is described by its own size and identity.
        if (::fstatat(fd.get(), entry.name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
            item.identity = identityOf(info);
            item.isDirectory = S_ISDIR(info.st_mode);
            if (item.isDirectory) {
                // A folder that cannot be read has no size to show, which is not 0 KB.
                const UniqueFd opened(
                    ::openat(fd.get(), entry.name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                // errno is looked at only when the open failed. ENOENT means the folder has just
                // vanished, which is not the same as unreadable.
                item.isUnreadable = !opened.isValid() && errno != ENOENT;
                if (!item.isUnreadable) {
                    const FileSize::DirectoryStats stats = FileSize::directoryStats(item.url);
                    item.bytes = stats.bytes;
                    item.isPartial = !stats.isComplete;
                }
            } else {
                // Allocated space, not length: st_blocks counts 512-byte units, so 8 blocks give
                // 4096 bytes and a sparse file counts only what it stores.
                item.bytes = saturatingMul(qint64(info.st_blocks), qint64(512));
            }
            item.modified = modificationDate(info);
        } else if (errno == ENOENT) {
            continue; // gone since it was listed
        } else {
            // Its status cannot be read: listed without identity, as far as is known.
            item.isDirectory = entry.type == DT_DIR;
        }
        listing.items.append(item);
    }
    // Largest first; the stable sort leaves entries of equal size in the order the folder gave
    // them.
    std::stable_sort(listing.items.begin(), listing.items.end(),
                     [](const TrashItem &a, const TrashItem &b) { return a.bytes > b.bytes; });
    return listing;
}

QList<TrashStore::Removal> TrashStore::remove(const QList<TrashItem> &items, const QString &filesFolder,
                                              CleanJournal &journal, const ProgressSink &progress,
                                              const CancellationToken *cancel)
{
    const QString trashFolder = Paths::parent(Paths::standardize(filesFolder));
    QList<Removal> removals;
    removals.reserve(items.size());
    RemovalRun run{progress, cancel, {}, 0};
    run.progress.entryCount = int(items.size());

    int trashRaw = -1;
    int filesRaw = -1;
    const int openError = openTrashFolders(filesFolder, trashRaw, filesRaw);
    // Both descriptors get an owner at once, so they are closed on return even when only one
    // folder could be opened.
    const UniqueFd trash(trashRaw);
    const UniqueFd files(filesRaw);
    // Without an info folder the descriptor is -1: the journal gets no info inode and no info file
    // is unlinked, but entries can still be removed.
    const UniqueFd info(trash.isValid() ? ::openat(trash.get(), "info", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                                        : -1);
    QList<QByteArray> removedNames;

    for (const TrashItem &item : items) {
        Removal removal{item, false, std::nullopt, std::nullopt};
        const QString name = Paths::lastComponent(item.url);
        // The listed bytes reach a name that is not UTF-8, which its decoded form cannot; they
        // must still be the name the path shows.
        const QByteArray bytes = item.nameBytes();
        run.progress.current = name;
        run.report();
        // A slash in the bytes would let the descriptor-relative calls below resolve to somewhere
        // other than a direct entry of the files folder.
        const bool inside =
            isDirectlyInside(item.url, filesFolder) && !bytes.contains('/') && NativePath::decode(bytes) == name;

        if (!inside) {
            removal.error = outsideError(item.url);
        } else if (run.isCancelled()) {
            // The loop goes on after a cancellation, so every remaining item still gets its own
            // result, in the order given.
            removal.error = PlatformError::taskCancellation();
        } else if (!files.isValid()) {
            removal.error = PlatformError::fromErrno(openError, PlatformError::FileOperation::remove, item.url);
        } else {
            struct stat seen
            { };
            if (::fstatat(files.get(), bytes.constData(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
                const int error = errno;
                removal.error = item.identity
                                    ? AuthorizedUninstall::toPlatformError(UninstallPolicyError::posix(error))
                                    : PlatformError::fromErrno(error, PlatformError::FileOperation::remove, item.url);
            } else if (item.identity && identityOf(seen) != *item.identity) {
                // This is the full comparison, change time included. An item listed without
                // identity has nothing to compare and skips it.
                removal.error = policyError(UninstallPolicyError::Case::targetChanged);
            } else if (auto refused = journal.deleting(trashFolder, bytes, quint64(seen.st_dev), quint64(seen.st_ino),
                                                       infoInode(info.get(), bytes))) {
                // The journal has declined, so the entry stays and deleted() is not called for it.
                removal.error = *refused;
            } else {
                // Passing the same `seen` that was checked and journalled lets the remover notice
                // an entry swapped in the meantime.
                removal.error = removeEntry(files.get(), bytes, item.url, seen, run);
                // Reported on failure too, so each accepted deleting() is followed by its outcome.
                journal.deleted(trashFolder, bytes, !removal.error);
                if (!removal.error) {
                    removal.removed = true;
                    // The info file goes last: after a failed removal the entry keeps its original
                    // name and deletion date.
                    if (info.isValid())
                        ::unlinkat(info.get(), (bytes + ".trashinfo").constData(), 0);
                    removedNames.append(bytes);
                }
            }
        }

        // Refused for lack of permission and still the same entry: offered to the daemon.
        if (removal.error && inside && item.identity && !name.startsWith(QLatin1String(daemonStagingPrefix))
            && isPermissionFailure(*removal.error) && files.isValid()) {
            // The status is read again because a partial removal may have changed it; the offer
            // must carry the present change time, not the listed one.
            struct stat now
            { };
            if (::fstatat(files.get(), bytes.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0
                && sameEntry(*item.identity, now)) {
                TrashItem offer = item;
                offer.id = QUuid::createUuid();
                offer.identity = identityOf(now);
                removal.offer = offer;
            }
        }
        removals.append(removal);
        // Failed and refused entries count as done too, so the count ends at entryCount.
        ++run.progress.entriesDone;
    }
    // One call after the loop, with only the names that were removed completely.
    if (trash.isValid())
        TrashDirectorySizes::forget(trash.get(), removedNames);
    run.progress.current.clear();
    run.report();
    return removals;
}

bool TrashStore::isPermissionFailure(const PlatformError &error)
{
    // Walks from the error down its chain of causes, at most eight deep. A Cocoa error with
    // another code that wraps EACCES is recognised at the second step, while a policy error
    // wrapping EACCES ends the walk with false.
    const PlatformError *current = &error;
    for (int examined = 0; current && examined < 8; ++examined) {
        if (current->domain == QLatin1String(ErrorDomain::cocoa)
            && (current->code == CocoaError::fileReadNoPermission
                || current->code == CocoaError::fileWriteNoPermission))
            return true;
        if (current->domain == QLatin1String(ErrorDomain::posix) && (current->code == EACCES || current->code == EPERM))
            return true;
        // The privileged path's own errors carry their cause for diagnostics only.
        if (current->domain == QLatin1String(AuthorizedUninstall::policyErrorDomain))
            return false;
        current = current->underlying.get();
    }
    return false;
}

QString TrashStore::failureLine(const QString &name, const QString &description)
{
    return formatText(localizedText(QStringLiteral("%@：%@")), {name, description});
}

QString TrashStore::summaryMessage(qint64 removedCount, qint64 removedBytes, const QStringList &failureLines)
{
    // A negative byte total is raised to 0 before the cast, since -1 as an unsigned value would
    // show as an enormous size.
    QString message = formatText(localizedText(QStringLiteral("已彻底删除 %lld 项 · %@")),
                                 {removedCount, formatByteCount(quint64(std::max<qint64>(removedBytes, 0)))});
    if (!failureLines.isEmpty()) {
        // With two failures the untranslated text gains "，2 项失败", then one line per failure.
        message += formatText(localizedText(QStringLiteral("，%lld 项失败")), {qint64(failureLines.size())});
        message += QLatin1Char('\n') + failureLines.join(QLatin1Char('\n'));
    }
    return message;
}
