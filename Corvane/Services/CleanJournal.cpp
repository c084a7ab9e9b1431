/*
 * Keeps a write-ahead journal of cleans, restores and deletions, so that work cut short can still
 * be settled at the next start. Each operation owns one file beside the history, locked with
 * flock, and adds JSON lines before it touches an item and after it knows the result. Recovery
 * reads the files that no process holds, checks unfinished items against the disk and lands the
 * results in the OperationStore; deletion journals only tidy the Trash. Announcing lines must
 * reach the disk before the change, and a journal landed in the history goes only once that
 * history is saved.
 */
#include "Services/CleanJournal.h"

#include "Foundation/Saturating.h"
#include "Foundation/UniqueFd.h"
#include "Foundation/UuidText.h"
#include "Platform/AppSupport.h"
#include "Platform/FileIO.h"
#include "Platform/FileStat.h"
#include "Platform/Paths.h"
#include "Platform/Trash.h"
#include "Platform/TrashDirectorySizes.h"
#include "Services/OperationStore.h"
#include "Platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The prefix alone decides which recovery reads a file, by patterns such as clean-*.journal, so no
// prefix may be the beginning of another.
const QString prefix = QStringLiteral("clean-");
const QString restorePrefix = QStringLiteral("restore-");
const QString deletionPrefix = QStringLiteral("delete-");
const QString suffix = QStringLiteral(".journal");
// Info files of a move cut off before its reservation count as ours only when written no
// earlier than this before the clean began (their dates are whole local seconds).
constexpr qint64 deletionDateSlackSeconds = 2;
// 256 MiB. Readers load a journal into memory whole, so a larger file is passed over unread and
// stays where it is.
constexpr qint64 maximumJournalBytes = 256 * 1024 * 1024;

PlatformError fileWriteError(int error, const QString &path)
{
    // A zero code would name no failure, so it is reported as EIO.
    return PlatformError::fromErrno(error ? error : EIO, PlatformError::FileOperation::write, path);
}

// A journal's file is the program's own: a failure to start one names the history's folder,
// which the user can act on.
PlatformError inFolder(const PlatformError &error, const QString &folder)
{
    // Only the errno is taken over, and the journal's own path is dropped. An error without a
    // POSIX cause underneath becomes EIO.
    const PlatformError *posix = error.underlying.get();
    return fileWriteError(posix && posix->domain == QLatin1String(ErrorDomain::posix) ? int(posix->code) : EIO, folder);
}

// JSON escapes line breaks inside strings and the compact form adds none, so the one added here is
// the only raw one. That lets the readers split a journal at each '\n'.
QByteArray line(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

std::mutex syncMutex;
CleanJournal::Sync replacedSync; // guarded by syncMutex

// Forces a file or folder to disk, or lets the replaced hook do it. Gives 0 on success, else an
// errno value.
int durably(int fd, bool folder)
{
    CleanJournal::Sync sync;
    {
        // The hook is copied under the lock and called after it is released, so a slow sync does
        // not block other threads and a hook may call replaceSync itself without a deadlock.
        const std::lock_guard lock(syncMutex);
        sync = replacedSync;
    }
    if (sync)
        return sync(fd, folder);
    // A folder's entries are what matters here: the fsync makes a new file name in it last.
    if (folder)
        return ::fsync(fd) == 0 ? 0 : errno;
    // fdatasync also writes the file's new length, without which appended lines could not be read
    // back, but may leave out the timestamps.
    return ::fdatasync(fd) == 0 ? 0 : errno;
}

// Syncing a file does not promise that its name in the folder is on disk, so a new journal needs
// this as well. Gives 0 or an errno value.
int syncFolder(const QString &folder)
{
    UniqueFd fd(::open(NativePath::encode(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isValid())
        return errno;
    return durably(fd.get(), true);
}

// `error`, when given, gets why not.
bool entryExists(const QString &path, int *error = nullptr)
{
    // lstat looks at the entry itself, so a link whose target is gone still counts as an item.
    // Through `error` a caller can tell ENOENT, truly absent, from a failure such as EACCES that
    // leaves the matter open.
    struct stat st
    { };
    const bool exists = ::lstat(NativePath::encode(path).constData(), &st) == 0;
    if (error)
        *error = exists ? 0 : errno;
    return exists;
}

// The two halves of a trashed item share one name: for "a.txt" in /t the info file is
// /t/info/a.txt.trashinfo and the item /t/files/a.txt.
QString infoPath(const QString &trashFolder, const QString &name)
{
    return Paths::join(trashFolder, QStringLiteral("info/") + name + QStringLiteral(".trashinfo"));
}

QString filesPath(const QString &trashFolder, const QString &name)
{
    return Paths::join(trashFolder, QStringLiteral("files/") + name);
}

// Whether an info file's place is `original`, as written or (a top-directory trash) with its
// folders resolved.
bool namesPlace(const QString &recorded, const QString &original)
{
    if (recorded == original)
        return true;
    // Only the parent is resolved, since the item may be gone already or be a link itself. With
    // /data linking to /mnt/d, the original /data/a matches a recorded /mnt/d/a. A parent that
    // cannot be resolved gives no match.
    const QString parent = FileStat::canonicalPath(Paths::parent(original)).value_or(QString());
    return !parent.isEmpty() && recorded == Paths::join(parent, Paths::lastComponent(original));
}

// A name claimed in one Trash for a move, as read from a reserved line. It says where the item may
// be, not that it got there.
struct Reservation
{
    QString trashFolder;
    QString name;
};

// The info files of one Trash that have no item, by the original path they name: read once
// per recovery, so that recovering many records costs one pass over the info folder, not one
// per record.
class OrphanInfos
{
public:
    OrphanInfos(QString trashFolder, QString homeTrashFolder, CleanJournal::Work *work)
        : m_trashFolder(std::move(trashFolder)), m_homeTrashFolder(std::move(homeTrashFolder)), m_work(work)
    { }

    // Removes those that name `originalPath` and were written since `since`.
    void remove(const QString &originalPath, const QDateTime &since)
    {
        // The listing is made on the first call and not refreshed, so info files written later are
        // not seen by this object.
        if (!m_read)
            read();
        auto found = m_byOriginal.find(originalPath);
        if (found == m_byOriginal.end())
            return;
        QList<Orphan> &orphans = found.value();
        for (auto it = orphans.begin(); it != orphans.end();) {
            // secsTo is positive when the info file is older than the clean. For a clean begun at
            // 10:00:05, a file dated 10:00:03 gives 2 and is removed, while one dated 10:00:02
            // gives 3 and is kept as too old to be the clean's own.
            if (it->deletionDate.secsTo(since) > deletionDateSlackSeconds) {
                ++it;
                continue;
            }
            ::unlink(NativePath::encode(infoPath(m_trashFolder, it->name)).constData());
            // The entry leaves the list too, so a later record with the same path does not unlink
            // that name again. erase returns the next position, hence no increment here.
            it = orphans.erase(it);
        }
    }

private:
    struct Orphan
    {
        QString name;
        QDateTime deletionDate;
    };

    void read()
    {
        // Set before the folder is opened, so a Trash that cannot be listed counts as read and
        // empty and is not tried again for each record.
        m_read = true;
        const QString infoFolder = Paths::join(m_trashFolder, QStringLiteral("info"));
        DIR *dir = ::opendir(NativePath::encode(infoFolder).constData());
        if (!dir)
            return;
        if (m_work)
            ++m_work->infoFolderListings;
        QStringList names;
        while (const dirent *entry = ::readdir(dir)) {
            const QString file = NativePath::decode(entry->d_name);
            // The ending has ten characters, so "a.txt.trashinfo" gives the name "a.txt".
            if (file.endsWith(QStringLiteral(".trashinfo")))
                names.append(file.chopped(10));
        }
        ::closedir(dir);
        // Located through the home trash, so that a top-directory trash's relative paths
        // resolve against its own top directory.
        const Trash trash(m_homeTrashFolder);
        for (const QString &name : std::as_const(names)) {
            // An info file whose item is found is in use and must stay, so it does not become a
            // candidate.
            if (entryExists(filesPath(m_trashFolder, name)))
                continue;
            if (m_work)
                ++m_work->infoFilesRead;
            const auto entry = trash.infoFor(filesPath(m_trashFolder, name));
            // Several info files may name the same original path, so each path maps to a list. One
            // without a path or a date cannot be matched to a clean and stays on disk.
            if (entry && entry->originalPath && entry->deletionDate)
                m_byOriginal[*entry->originalPath].append({name, *entry->deletionDate});
        }
    }

    const QString m_trashFolder;
    const QString m_homeTrashFolder;
    // Counters that belong to the caller; null when nobody counts.
    CleanJournal::Work *const m_work;
    bool m_read = false;
    QHash<QString, QList<Orphan>> m_byOriginal;
};

// The trashes a move of an item may have reserved a name in: the home trash, and for an item
// on another file system that file system's trashes of this user. Each trash's info folder is
// read once, whatever the number of records.
class RecoveryTrashes
{
public:
    RecoveryTrashes(QString homeTrashFolder, CleanJournal::Work *work)
        : m_homeTrashFolder(std::move(homeTrashFolder)),
          m_work(work),
          m_mounts(Trash::mountPoints().value_or(QStringList()))
    {
        // If the home trash cannot be resolved, m_homeMount stays empty. No mount point then
        // compares equal to it, so removeOrphans also looks at the trashes on the item's own
        // mount.
        const QString home = FileStat::canonicalPath(m_homeTrashFolder).value_or(QString());
        m_homeMount = home.isEmpty() ? QString() : Trash::mountPointFor(home, m_mounts);
    }

    // Removes the orphan info files that name `originalPath` and were written since `since`.
    void removeOrphans(const QString &originalPath, const QDateTime &since)
    {
        orphansOf(m_homeTrashFolder).remove(originalPath, since);
        // The folder tells which file system the item was on, as the item itself may have gone or
        // be a link to somewhere else.
        const QString parent = FileStat::canonicalPath(Paths::parent(originalPath)).value_or(QString());
        if (parent.isEmpty() || m_mounts.isEmpty())
            return;
        const QString top = Trash::mountPointFor(parent, m_mounts);
        // On the home trash's own file system the search above was enough.
        if (top.isEmpty() || top == m_homeMount)
            return;
        // A top-directory trash names the place with its folders resolved.
        const QString resolved = Paths::join(parent, Paths::lastComponent(originalPath));
        const QString uid = QString::number(::getuid());
        // The two places a top directory may hold a user's trash: for user 1000 and /mnt/usb these
        // are /mnt/usb/.Trash/1000 and /mnt/usb/.Trash-1000. Neither has to exist, since an
        // unlistable folder just yields no orphans.
        for (const QString &folder :
             {Paths::join(top, QStringLiteral(".Trash/") + uid), Paths::join(top, QStringLiteral(".Trash-") + uid)}) {
            OrphanInfos &orphans = orphansOf(folder);
            orphans.remove(originalPath, since);
            if (resolved != originalPath)
                orphans.remove(resolved, since);
        }
    }

    const QString &homeTrashFolder() const { return m_homeTrashFolder; }

private:
    // Makes the listing for a Trash on first use and keeps it, which is what holds the cost at one
    // pass per folder. The references stay valid as further folders are added, since each object
    // is held by its own pointer.
    OrphanInfos &orphansOf(const QString &trashFolder)
    {
        auto found = m_byFolder.find(trashFolder);
        if (found == m_byFolder.end())
            found =
                m_byFolder.emplace(trashFolder, std::make_unique<OrphanInfos>(trashFolder, m_homeTrashFolder, m_work))
                    .first;
        return *found->second;
    }

    const QString m_homeTrashFolder;
    CleanJournal::Work *const m_work;
    const QStringList m_mounts;
    QString m_homeMount;
    std::map<QString, std::unique_ptr<OrphanInfos>> m_byFolder;
};

// The record cut off before its outcome: `trashed` at the reserved place whose item is there
// and whose info file names the original path; nothing otherwise. Info files of reservations
// without an item are removed. Not `known` while a reserved item cannot be looked at (its Trash
// unreadable) and the item is not at its place either (the daemon may have moved it there).
std::optional<CleanRecord> completed(CleanRecord record, const QList<Reservation> &reservations,
                                     RecoveryTrashes &trashes, const QDateTime &begun, bool &known)
{
    const QString original = Paths::standardize(record.originalPath);
    // Without a reserved line there is no name to look under, so a leftover info file can only be
    // found by its path and date. `known` keeps the caller's value here.
    if (reservations.isEmpty()) {
        trashes.removeOrphans(original, begun);
        return std::nullopt;
    }
    std::optional<CleanRecord> found;
    int missing = 0;
    bool unreadable = false;
    const Trash trash(trashes.homeTrashFolder());
    // Newest reservation first, and the first match wins. The older ones are still visited after a
    // match so that their leftover info files go.
    for (auto it = reservations.crbegin(); it != reservations.crend(); ++it) {
        const QString item = filesPath(it->trashFolder, it->name);
        const QString info = infoPath(it->trashFolder, it->name);
        const auto entry = trash.infoFor(item);
        // The name alone proves little, as another item may have taken it since. The info file
        // must also name this record's original place.
        const bool namesOurs = entry && entry->originalPath && namesPlace(*entry->originalPath, original);
        if (!entryExists(item, &missing)) {
            // Only ENOENT shows that the item is absent. Any other error leaves open whether the
            // move was done, and one such reservation is enough to set the flag.
            unreadable = unreadable || missing != ENOENT;
            // Both conditions count: the item is surely gone from this name, and the info file
            // speaks of this record and not of another item.
            if (namesOurs && missing == ENOENT)
                ::unlink(NativePath::encode(info).constData());
            continue;
        }
        if (!found && namesOurs) {
            record.state = CleanRecord::State::trashed;
            record.trashedPath = item;
            // The record comes from an intent and takes on its final state here, so a reason for
            // failure would contradict it.
            record.failureReason.reset();
            found = record;
        }
    }
    // With no match, a reserved place that fails with EACCES and nothing at the original path give
    // false, and recover then leaves the journal for a later start. If something is still at the
    // original path, the item counts as not moved and the matter is closed.
    known = found || !unreadable || entryExists(original);
    return found;
}

} // namespace

// Journals lie beside the history file, so its path is all that recovery needs to find them.
QString CleanJournal::folderFor(const QString &historyFileURL)
{
    return Paths::parent(historyFileURL);
}

// Takes over a descriptor that create has already locked. It is closed by discard or by the
// destructor.
CleanJournal::CleanJournal(QUuid operationID, QString path, int fd)
    : m_operationID(operationID), m_path(std::move(path)), m_fd(fd)
{ }

// Closing the descriptor also gives up the flock, which is what lets a recovery take up a journal
// still on disk.
CleanJournal::~CleanJournal()
{
    // Nothing is finished here: a journal that was not discarded is recovered at start-up.
    if (m_fd >= 0)
        ::close(m_fd);
}

Expected<std::shared_ptr<CleanJournal>, PlatformError> CleanJournal::begin(const QString &historyFileURL)
{
    return create(historyFileURL, Kind::clean);
}

Expected<std::shared_ptr<CleanJournal>, PlatformError> CleanJournal::beginRestore(const QString &historyFileURL)
{
    return create(historyFileURL, Kind::restore);
}

Expected<std::shared_ptr<CleanJournal>, PlatformError> CleanJournal::beginDeletion(const QString &historyFileURL)
{
    return create(historyFileURL, Kind::deletion);
}

// Hands back the hook that was in place so the caller can restore it. An empty one brings back the
// real fsync and fdatasync, for every journal in the process.
CleanJournal::Sync CleanJournal::replaceSync(Sync sync)
{
    const std::lock_guard lock(syncMutex);
    return std::exchange(replacedSync, std::move(sync));
}

// Makes the file, locks it, writes a synced begin line and then syncs the folder, in that order. A
// failure after the file was made removes it again, so no empty journal is left for recovery.
Expected<std::shared_ptr<CleanJournal>, PlatformError> CleanJournal::create(const QString &historyFileURL, Kind kind)
{
    const QString folder = folderFor(historyFileURL);
    if (auto error = AppSupport::makePath(folder))
        return Unexpected{*error};
    // The id is in the file name and in the begin line. recover gives it to the rebuilt operation,
    // and land uses it to see whether the history already has that operation.
    const QUuid id = QUuid::createUuid();
    const QString &kindPrefix = kind == Kind::restore    ? restorePrefix
                                : kind == Kind::deletion ? deletionPrefix
                                                         : prefix;
    const QString path = Paths::join(folder, kindPrefix + uuidText(id) + suffix);
    // O_EXCL makes sure the file is new, O_APPEND puts each write at the end, and 0600 keeps the
    // paths listed in it from other users.
    const int fd = ::open(NativePath::encode(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return Unexpected{fileWriteError(errno, folder)};
    // Held while the clean runs, so no other copy of the program recovers a live journal.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Kept at once, because close and unlink may overwrite errno.
        const int error = errno;
        ::close(fd);
        ::unlink(NativePath::encode(path).constData());
        return Unexpected{fileWriteError(error, folder)};
    }
    // The object owns the descriptor from here, so later failures go through discard, which both
    // unlinks and closes.
    std::shared_ptr<CleanJournal> journal(new CleanJournal(id, path, fd));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QJsonObject first{{QStringLiteral("kind"), QStringLiteral("begin")},
                      {QStringLiteral("operation"), uuidText(id)},
                      {QStringLiteral("date"), CleanHistoryFormat::dateText(now).value_or(QString())}};
    // These flags only describe the journal; recovery picks its reader by the file's prefix and
    // does not look at them.
    if (kind == Kind::restore)
        first.insert(QStringLiteral("restore"), true);
    if (kind == Kind::deletion)
        first.insert(QStringLiteral("deletion"), true);
    if (auto error = journal->writeLine(line(first), true)) {
        journal->discard();
        return Unexpected{inFolder(*error, folder)};
    }
    // The begin line is on disk by now, but the file's name may not be. Without this sync a power
    // cut could lose the whole journal, later synced lines included.
    if (const int error = syncFolder(folder)) {
        journal->discard();
        return Unexpected{fileWriteError(error, folder)};
    }
    return journal;
}

// Appends one line, and syncs it when `durable`. The first failure stays in m_error and is
// returned by each later call without writing, because text added after a half-written line would
// run into the fragment and spoil both.
std::optional<PlatformError> CleanJournal::writeLine(const QByteArray &text, bool durable)
{
    if (m_error)
        return m_error;
    // The state after discard: the journal is closed and takes no more lines.
    if (m_fd < 0)
        return m_error = fileWriteError(EBADF, m_path);
    qsizetype done = 0;
    // write may take only part of the text, so the loop goes on from the bytes already written.
    // For a 300-byte line of which 200 were taken, the next call starts at offset 200 with 100
    // left.
    while (done < text.size()) {
        const ssize_t n = ::write(m_fd, text.constData() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A result of zero sets no errno, so a full disk is reported in its place.
        if (n <= 0)
            return m_error = fileWriteError(n < 0 ? errno : ENOSPC, m_path);
        done += n;
    }
    // The sync covers the whole file, so lines written earlier without one reach the disk along
    // with this one.
    if (durable) {
        if (const int error = durably(m_fd, false))
            return m_error = fileWriteError(error, m_path);
    }
    return std::nullopt;
}

// Not synced by itself. In a move to the Trash the reserved line follows, and its sync carries
// this line to disk as well.
std::optional<PlatformError> CleanJournal::intend(const CleanRecord &record)
{
    return writeLine(line({{QStringLiteral("kind"), QStringLiteral("intent")},
                           {QStringLiteral("record"), record.toJson()}}),
                     false);
}

// Writes the same line as intend but syncs it, as a removal for good reserves no name in a Trash
// and so has no later line to bring the intent to disk before the item goes.
std::optional<PlatformError> CleanJournal::intendIrreversible(const CleanRecord &record)
{
    return writeLine(line({{QStringLiteral("kind"), QStringLiteral("intent")},
                           {QStringLiteral("record"), record.toJson()}}),
                     true);
}

// Records the claimed name durably, so that after a crash completed can look for the item exactly
// there.
std::optional<PlatformError> CleanJournal::reserved(const QUuid &recordID, const QString &trashFolder,
                                                    const QString &name)
{
    auto error = writeLine(line({{QStringLiteral("kind"), QStringLiteral("reserved")},
                                 {QStringLiteral("record"), uuidText(recordID)},
                                 {QStringLiteral("trashFolder"), trashFolder},
                                 {QStringLiteral("name"), name}}),
                           true);
    // Called only once the line is on disk, with a running count that includes this reservation.
    if (!error && m_reservationObserver)
        m_reservationObserver(++m_reservations);
    return error;
}

// Writes the intent, then runs `move` with a guard that journals the reservation from within the
// move. If the intent cannot be written, `move` is not called and the item stays untouched. The
// guard refers to `journal`, which must outlive the move.
Expected<QString, PlatformError> CleanJournal::moveWrittenAhead(CleanJournal &journal, const CleanRecord &record,
                                                                TrashMoveGuard guard, const Move &move)
{
    if (auto error = journal.intend(record))
        return Unexpected{*error};
    // The caller's own hook is moved into the new one before it is replaced, so it is chained and
    // not lost. It runs first, and if it refuses, no reservation is written. A journal failure
    // goes back through the same return value as a refusal.
    guard.reserved = [&journal, id = record.id, earlier = std::move(guard.reserved)](const QString &trashFolder,
                                                                                     const QString &name) {
        if (earlier) {
            if (auto refused = earlier(trashFolder, name))
                return refused;
        }
        return journal.reserved(id, trashFolder, name);
    };
    return move(guard);
}

void CleanJournal::finish(CleanJournal &journal, const CleanRecord &record)
{
    // The result is not passed on here, but a failure stays in m_error and comes back from the
    // next write or from sync.
    journal.outcome(record);
}

// Not synced: if the line is lost in a crash, recover works the result out again from the intent
// and the disk.
std::optional<PlatformError> CleanJournal::outcome(const CleanRecord &record)
{
    return writeLine(line({{QStringLiteral("kind"), QStringLiteral("outcome")},
                           {QStringLiteral("record"), record.toJson()}}),
                     false);
}

// `operationID` is the clean in the history that the record belongs to, not this journal's own id;
// land finds the operation to update by it. Device and inode are those of the item, so that
// recoverRestores can tell it from another file at the destination. As text they keep all 64 bits,
// where a number held as a double would turn 9007199254740993 into 9007199254740992.
std::optional<PlatformError> CleanJournal::restoring(const QUuid &operationID, const CleanRecord &record,
                                                     const QString &destination, quint64 device, quint64 inode)
{
    return writeLine(line({{QStringLiteral("kind"), QStringLiteral("restoring")},
                           {QStringLiteral("operation"), uuidText(operationID)},
                           {QStringLiteral("record"), record.toJson()},
                           {QStringLiteral("destination"), destination},
                           {QStringLiteral("device"), QString::number(device)},
                           {QStringLiteral("inode"), QString::number(inode)}}),
                     true);
}

// Not synced, since a lost line leaves the restoring line, from which recoverRestores can settle
// the matter by looking at both places.
std::optional<PlatformError> CleanJournal::restored(const QUuid &operationID, const CleanRecord &record)
{
    return writeLine(line({{QStringLiteral("kind"), QStringLiteral("restored")},
                           {QStringLiteral("operation"), uuidText(operationID)},
                           {QStringLiteral("record"), record.toJson()}}),
                     false);
}

// Written and synced before an item is deleted from the Trash. The name is raw bytes that need not
// be valid UTF-8, so it is percent-encoded to plain ASCII: the bytes C3 A9 become %C3%A9, and
// recovery gets the same bytes back.
std::optional<PlatformError> CleanJournal::deleting(const QString &trashFolder, const QByteArray &name, quint64 device,
                                                    quint64 inode, std::optional<quint64> infoInode)
{
    QJsonObject object{{QStringLiteral("kind"), QStringLiteral("deleting")},
                       {QStringLiteral("trashFolder"), trashFolder},
                       {QStringLiteral("name"), QString::fromLatin1(name.toPercentEncoding())},
                       {QStringLiteral("device"), QString::number(device)},
                       {QStringLiteral("inode"), QString::number(inode)}};
    // Without an inode the key is left out, and recoverDeletions passes the line over, having no
    // info file that it could match.
    if (infoInode)
        object.insert(QStringLiteral("info"), QString::number(*infoInode));
    return writeLine(line(object), true);
}

// recoverDeletions looks at the Trash itself and reads only the deleting lines, so it does not
// depend on this one, which is why it goes without a sync.
std::optional<PlatformError> CleanJournal::deleted(const QString &trashFolder, const QByteArray &name, bool removed)
{
    return writeLine(line({{QStringLiteral("kind"), QStringLiteral("deleted")},
                           {QStringLiteral("trashFolder"), trashFolder},
                           {QStringLiteral("name"), QString::fromLatin1(name.toPercentEncoding())},
                           {QStringLiteral("removed"), removed}}),
                     false);
}

// Brings the lines written without a sync to disk. An earlier failure is returned instead, as the
// journal then lacks a line. A discarded journal with no error has nothing to sync and succeeds.
std::optional<PlatformError> CleanJournal::sync()
{
    if (m_error)
        return m_error;
    if (m_fd >= 0) {
        if (const int error = durably(m_fd, false))
            return m_error = fileWriteError(error, m_path);
    }
    return std::nullopt;
}

void CleanJournal::discard()
{
    // Gone before the lock is released: a recovery waiting for it finds no journal.
    discardFile(m_path);
    if (m_fd >= 0) {
        ::close(m_fd);
        // Keeps the destructor from closing the number a second time, when it may already stand
        // for another open file, and makes later writes fail with EBADF.
        m_fd = -1;
    }
}

void CleanJournal::discardFile(const QString &journalPath)
{
    ::unlink(NativePath::encode(journalPath).constData());
}

namespace {

// The journals of one kind in the folder, oldest first.
QFileInfoList journalFiles(const QString &folder, const QString &kindPrefix)
{
    // QDir::System also lets through entries such as pipes and broken links, so whoever opens a
    // file from this list has to check what it is.
    QFileInfoList files = QDir(folder).entryInfoList({kindPrefix + QStringLiteral("*") + suffix}, // text path: own file
                                                     QDir::Files | QDir::Hidden | QDir::System);
    // land appends recovered cleans in this order, so the history gets them by the time of their
    // last write. Equal times keep the listing's order.
    std::stable_sort(files.begin(), files.end(), // text path: own file
                     [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() < b.lastModified(); });
    return files;
}

// The content of a journal that no running program holds, read under its lock (kept in
// `lock`); nothing for a live, settled or unusable one. Only a regular file of bounded size,
// opened without blocking and without following a link: a pipe or a link put under a
// journal's name must not hold up the start.
std::optional<QByteArray> settledContent(const QFileInfo &file, std::optional<UniqueFd> &lock) // text path: own file
{
    const int fd =
        ::open(NativePath::encode(file.absoluteFilePath()).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // The caller's optional owns the descriptor from here, on the failing returns as well. The
    // flock lasts until the caller lets it go.
    lock.emplace(fd);
    // A locked journal belongs to a clean that is running; one already unlinked was settled
    // by its owner.
    struct stat st
    { };
    // The lock comes first, so that the link count and the size are read when the owner can no
    // longer change them. LOCK_NB turns a live journal into an immediate refusal where waiting
    // would last as long as the clean.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink == 0
        || st.st_size > maximumJournalBytes)
        return std::nullopt;
    QFile journal;
    // The descriptor carries the lock, so QFile must not close it when it goes out of scope.
    if (!journal.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        return std::nullopt;
    // The size was checked above and the lock keeps writers away.
    return journal.readAll();
}

} // namespace

// Gathers the removals for good that the other clean journals in the folder announce without an
// outcome. It takes no lock, so journals that a running clean still holds are read as well as
// those left behind.
QList<CleanRecord> CleanJournal::unsettledRemovals() const
{
    QList<CleanRecord> unsettled;
    const QString own = QFileInfo(m_path).absoluteFilePath();                              // text path: own file
    for (const QFileInfo &file : journalFiles(QFileInfo(m_path).absolutePath(), prefix)) { // text path: own file
        // This journal's own open intents belong to the work in progress and are not reported.
        if (file.absoluteFilePath() == own)
            continue;
        const int fd = ::open(NativePath::encode(file.absoluteFilePath()).constData(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        const UniqueFd held(fd);
        struct stat st
        { };
        QFile journal;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > maximumJournalBytes
            || !journal.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            continue;
        QList<CleanRecord> removals;
        // Outcomes stand after their intents, so the whole file is read before the two are
        // compared. An outcome in any state ends a record, a failed one too.
        QSet<QUuid> ended;
        for (const QByteArray &text : journal.readAll().split('\n')) {
            // A line still being written does not parse, gives an empty object and so falls out at
            // the check of its kind.
            const QJsonObject object = QJsonDocument::fromJson(text).object();
            const QString kind = object.value(QStringLiteral("kind")).toString();
            if (kind != QLatin1String("intent") && kind != QLatin1String("outcome"))
                continue;
            const auto record = CleanRecord::fromJson(object.value(QStringLiteral("record")));
            if (!record)
                continue;
            if (kind == QLatin1String("outcome"))
                ended.insert(record->id);
            else if (record->state == CleanRecord::State::removed)
                removals.append(*record);
        }
        for (const CleanRecord &removal : std::as_const(removals)) {
            if (!ended.contains(removal.id))
                unsettled.append(removal);
        }
    }
    return unsettled;
}

// Goes by file names alone and tries no lock, so the journal of an operation that is still running
// counts too.
bool CleanJournal::anyLeftBehind(const QString &historyFileURL)
{
    return !QDir(folderFor(historyFileURL)) // text path: own file
                .entryList({prefix + QStringLiteral("*") + suffix, restorePrefix + QStringLiteral("*") + suffix,
                            deletionPrefix + QStringLiteral("*") + suffix},
                           QDir::Files | QDir::Hidden | QDir::System)
                .isEmpty();
}

// Rebuilds one operation from each clean journal that no process holds. The files are not removed
// here: land does that once the history has the result.
QList<CleanJournal::Recovered> CleanJournal::recover(const QString &historyFileURL, const QString &homeTrashFolder,
                                                     Work *work, const RemovalCheck &removals)
{
    QList<Recovered> out;
    // Shared by all the journals of this call, so each Trash's info folder is listed at most once
    // however many records ask.
    RecoveryTrashes trashes(homeTrashFolder, work);
    for (const QFileInfo &file : journalFiles(folderFor(historyFileURL), prefix)) { // text path: own file
        std::optional<UniqueFd> lock;
        const std::optional<QByteArray> content = settledContent(file, lock);
        if (!content)
            continue;
        std::optional<QUuid> operationID;
        QDateTime begun;
        // The hashes keep no order, so the ids are listed as first met and the rebuilt operation
        // has its records in the order of the clean.
        QList<QUuid> order;
        QHash<QUuid, CleanRecord> intents;
        QHash<QUuid, CleanRecord> outcomes;
        QHash<QUuid, QList<Reservation>> reservations;
        // A line cut off by the interruption (or otherwise unreadable) is passed over.
        for (const QByteArray &text : content.value().split('\n')) {
            // Counts pieces, not records: a file of three whole lines ends in '\n', so it splits
            // into four pieces, the last one empty.
            if (work)
                ++work->journalLines;
            const QJsonObject object = QJsonDocument::fromJson(text).object();
            const QString kind = object.value(QStringLiteral("kind")).toString();
            if (kind == QLatin1String("begin")) {
                operationID = uuidFromText(object.value(QStringLiteral("operation")).toString());
                begun = CleanHistoryFormat::dateFromText(object.value(QStringLiteral("date")).toString())
                            .value_or(QDateTime());
            } else if (kind == QLatin1String("intent") || kind == QLatin1String("outcome")) {
                auto record = CleanRecord::fromJson(object.value(QStringLiteral("record")));
                if (!record)
                    continue;
                const QUuid id = record->id;
                // An id is listed once, at its first intent or outcome. A repeated line of the
                // same kind replaces the earlier one in its hash.
                if (!intents.contains(id) && !outcomes.contains(id))
                    order.append(id);
                (kind == QLatin1String("intent") ? intents : outcomes).insert(id, record.value());
            } else if (kind == QLatin1String("reserved")) {
                const auto id = uuidFromText(object.value(QStringLiteral("record")).toString());
                const QString trashFolder = object.value(QStringLiteral("trashFolder")).toString();
                const QString name = object.value(QStringLiteral("name")).toString();
                // These texts become part of paths that are later examined and unlinked, so only
                // an absolute folder and a name without a slash are taken. A name like "a/b" would
                // lead out of the files folder's own level.
                if (id && trashFolder.startsWith(QLatin1Char('/')) && !name.isEmpty()
                    && !name.contains(QLatin1Char('/')))
                    reservations[*id].append({trashFolder, name});
            }
        }
        if (!operationID)
            operationID = QUuid::createUuid(); // the begin line itself was cut off

        Recovered recovered;
        recovered.journalPath = file.absoluteFilePath();
        recovered.operation.id = *operationID;
        // The begin line's date; else the file's time when the history can store it (a wrong
        // clock or a touched file can put it past year 9999), else now.
        if (!begun.isValid()) {
            begun = file.lastModified().toUTC();
            if (!CleanHistoryFormat::dateText(begun))
                begun = QDateTime::currentDateTimeUtc();
        }
        recovered.operation.date = begun;
        bool settled = true;
        for (const QUuid &id : order) {
            std::optional<CleanRecord> record;
            bool known = true;
            // A written outcome is final, and the disk is not consulted for it.
            if (outcomes.contains(id)) {
                record = outcomes.value(id);
            } else if (intents.value(id).state == CleanRecord::State::removed) {
                // An item removed for good leaves nothing in a Trash to find, so the caller's
                // check has to say how it ended. Unknown leaves the whole journal for later,
                // removed takes the intent as it stands, and another answer turns it into a
                // failure with the reason given.
                const RemovalAnswer answer = removals ? removals(intents.value(id)) : RemovalAnswer{};
                if (removals && answer.kind == RemovalAnswer::Kind::unknown) {
                    settled = false;
                    break;
                }
                if (answer.kind == RemovalAnswer::Kind::removed) {
                    record = intents.value(id);
                } else if (removals) {
                    record = intents.value(id);
                    // The intent was written with the state it hoped for, removed, which must not
                    // reach the history for an item that is still there.
                    record->state = CleanRecord::State::failed;
                    record->failureReason = answer.reason;
                }
            } else {
                // For a move to the Trash the reserved places are examined. `known` turns false if
                // they could not be read well enough to decide.
                record = completed(intents.value(id), reservations.value(id), trashes, begun, known);
            }
            if (!known) {
                settled = false;
                break;
            }
            // The move was cut off before the item went, so there is nothing to list for it.
            if (!record)
                continue;
            // As a finished operation counts them: what went to the Trash and what was removed.
            if (record->state == CleanRecord::State::trashed || record->state == CleanRecord::State::removed)
                recovered.operation.bytes = saturatingAdd(recovered.operation.bytes, record->size);
            recovered.operation.records.append(*record);
        }
        // All or nothing: once part of an operation was in the history, land would take its id as
        // known and discard the journal together with the undecided records.
        if (settled)
            out.append(recovered);
    }
    return out;
}

// Rebuilds how cut-off restores ended, grouped by the clean each record came from. Apart from
// clearing a finished restore's info file and size entry, it leaves the disk as it is.
QList<CleanJournal::RecoveredRestore> CleanJournal::recoverRestores(const QString &historyFileURL,
                                                                    const QString &homeTrashFolder)
{
    QList<RecoveredRestore> out;
    const Trash trash(homeTrashFolder);
    for (const QFileInfo &file : journalFiles(folderFor(historyFileURL), restorePrefix)) { // text path: own file
        std::optional<UniqueFd> lock;
        const std::optional<QByteArray> content = settledContent(file, lock);
        if (!content)
            continue;
        // One attempt to put an item back. For a restored line only the operation and the record
        // are filled in.
        struct Move
        {
            QUuid operation;
            CleanRecord record;
            QString destination;
            FileStat::Identity identity;
        };
        QList<QUuid> order;
        QHash<QUuid, Move> moves;    // the last attempt of each record
        QHash<QUuid, Move> outcomes; // records as they ended
        for (const QByteArray &text : content.value().split('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(text).object();
            const QString kind = object.value(QStringLiteral("kind")).toString();
            if (kind != QLatin1String("restoring") && kind != QLatin1String("restored"))
                continue;
            const auto operation = uuidFromText(object.value(QStringLiteral("operation")).toString());
            auto record = CleanRecord::fromJson(object.value(QStringLiteral("record")));
            if (!operation || !record)
                continue;
            Move move{*operation, *record, {}, {}};
            if (!order.contains(record->id))
                order.append(record->id);
            if (kind == QLatin1String("restored")) {
                outcomes.insert(record->id, move);
                continue;
            }
            // A failed conversion yields 0, which could be taken for a number, so the flags and
            // not the values tell whether both were read.
            bool deviceRead = false;
            bool inodeRead = false;
            move.destination = object.value(QStringLiteral("destination")).toString();
            move.identity.device = object.value(QStringLiteral("device")).toString().toULongLong(&deviceRead);
            move.identity.inode = object.value(QStringLiteral("inode")).toString().toULongLong(&inodeRead);
            // A line that fails this check is not stored, and an earlier attempt of the same
            // record stays in force.
            if (deviceRead && inodeRead && move.destination.startsWith(QLatin1Char('/')))
                moves.insert(record->id, move);
        }

        RecoveredRestore recovered;
        recovered.journalPath = file.absoluteFilePath();
        for (const QUuid &id : std::as_const(order)) {
            if (outcomes.contains(id)) {
                const Move &ended = outcomes[id];
                // One restore journal may cover items from several cleans, so the records are
                // collected under each clean's id.
                recovered.records[ended.operation].append(ended.record);
                continue;
            }
            const auto found = moves.constFind(id);
            if (found == moves.cend() || !found->record.trashedPath)
                continue;
            // Cut off: done when the item left the Trash and its place holds the same file.
            const QString trashed = *found->record.trashedPath;
            // Still in the Trash means that the restore did not take place, and the history's
            // record already says so.
            if (entryExists(trashed))
                continue;
            // A rename within a file system keeps device and inode, so equal identities show that
            // the recorded file itself has arrived. A different file at the destination proves
            // nothing, and the record is left alone.
            const auto there = FileStat::info(found->destination);
            if (!there || there->identity != found->identity)
                continue;
            if (trash.isInsideTrashFiles(trashed)) {
                const auto entry = trash.infoFor(trashed);
                // The name may have been taken by another item since, so the info file goes only
                // if it still names this record's original place.
                if (entry && entry->originalPath
                    && namesPlace(*entry->originalPath, Paths::standardize(found->record.originalPath))) {
                    // Two steps up from the item: /t/files/a gives /t/files and then /t.
                    const QString trashFolder = Paths::parent(Paths::parent(trashed));
                    ::unlink(NativePath::encode(infoPath(trashFolder, entry->name)).constData());
                    TrashDirectorySizes::forget(trashFolder, {NativePath::encode(entry->name)});
                }
            }
            CleanRecord record = found->record;
            record.state = CleanRecord::State::restored;
            record.restoredPath = found->destination;
            record.failureReason.reset();
            recovered.records[found->operation].append(record);
        }
        // Unlike recover, this passes on each journal it could read, even one without records, so
        // that land can discard it.
        out.append(recovered);
    }
    return out;
}

// Finishes deletions that were cut off: where an item is gone from the Trash, its info file and
// size entry go too. It removes no item itself, and one still present is left with its info file.
void CleanJournal::recoverDeletions(const QString &historyFileURL)
{
    for (const QFileInfo &file : journalFiles(folderFor(historyFileURL), deletionPrefix)) { // text path: own file
        std::optional<UniqueFd> lock;
        const std::optional<QByteArray> content = settledContent(file, lock);
        if (!content)
            continue;
        bool settled = true;
        for (const QByteArray &text : content.value().split('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(text).object();
            if (object.value(QStringLiteral("kind")).toString() != QLatin1String("deleting"))
                continue;
            const QString trashFolder = object.value(QStringLiteral("trashFolder")).toString();
            const QByteArray name =
                QByteArray::fromPercentEncoding(object.value(QStringLiteral("name")).toString().toLatin1());
            bool infoRead = false;
            const quint64 infoInode = object.value(QStringLiteral("info")).toString().toULongLong(&infoRead);
            // The name goes into paths that may be unlinked, so it has to be a single real
            // component; "..", for one, would point outside the files folder. A line without an
            // info inode has nothing to match and is skipped.
            if (!trashFolder.startsWith(QLatin1Char('/')) || name.isEmpty() || name.contains('/') || name == "."
                || name == ".." || !infoRead)
                continue;
            // Opened once, and the checks and the unlink work relative to this descriptor, so they
            // concern the same folder even if its path is changed meanwhile.
            const UniqueFd trash(
                ::open(NativePath::encode(trashFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (!trash.isValid()) {
                // A Trash that no longer exists has nothing left to tidy. Another error, such as
                // EACCES, keeps the journal for a later start, and a false from an earlier line is
                // not undone.
                settled = settled && errno == ENOENT;
                continue;
            }
            struct stat st
            { };
            const QByteArray entry = "files/" + name;
            if (::fstatat(trash.get(), entry.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                continue; // still there (or another entry under its name): it keeps its info file
            // Only ENOENT shows that the item is gone; after any other error its info file must
            // stay.
            if (errno != ENOENT) {
                settled = false;
                continue;
            }
            // Gone: the info file recorded for it goes too, and no other; and its size line.
            const QByteArray info = "info/" + name + ".trashinfo";
            // An item trashed later under the same name has an info file of its own, normally with
            // another inode, and the comparison spares it.
            if (::fstatat(trash.get(), info.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
                && quint64(st.st_ino) == infoInode)
                ::unlinkat(trash.get(), info.constData(), 0);
            TrashDirectorySizes::forget(trash.get(), {name});
        }
        // Unlinked while `lock` is still held. A journal that is kept is read again from its start
        // next time, where a line already dealt with finds its info file gone.
        if (settled)
            discardFile(file.absoluteFilePath());
    }
}

// Reads both kinds of journal and enters them in the store in one go. Gives the journals that
// still have to wait for the history to be saved.
QStringList CleanJournal::landInHistory(OperationStore &store, const QString &homeTrashFolder, Work *work,
                                        const RemovalCheck &removals)
{
    return land(store, recover(store.fileURL(), homeTrashFolder, work, removals),
                recoverRestores(store.fileURL(), homeTrashFolder));
}

// Enters recovered cleans and restores in the history. The paths it returns are journals whose
// content is in the store but not yet saved, and their files are still on disk.
QStringList CleanJournal::land(OperationStore &store, const QList<Recovered> &cleans,
                               const QList<RecoveredRestore> &restores)
{
    QStringList pending;
    // What another copy of the program recorded counts as known.
    store.reload();
    QSet<QUuid> known;
    for (const CleanOperation &operation : store.operations())
        known.insert(operation.id);
    for (const Recovered &journal : cleans) {
        // A known id means that the clean was recorded but its journal outlived it, say through a
        // crash between the save and the discard. Appending it again would list it twice.
        if (known.contains(journal.operation.id) || journal.operation.records.isEmpty()) {
            discardFile(journal.journalPath);
            continue;
        }
        store.append(journal.operation);
        known.insert(journal.operation.id);
        pending.append(journal.journalPath);
    }
    // Restores come after the cleans, because a restored record may belong to a clean that was
    // appended just above and has to be found in the store.
    for (const RecoveredRestore &journal : restores) {
        for (auto it = journal.records.cbegin(); it != journal.records.cend(); ++it) {
            // Fetched anew for each operation, since the update below may change the store's list.
            const auto &stored = store.operations();
            const auto operation = std::find_if(stored.cbegin(), stored.cend(),
                                                [&](const CleanOperation &one) { return one.id == it.key(); });
            // A clean that the history does not hold has no record to correct. Its journal is
            // still settled with the rest.
            if (operation == stored.cend())
                continue;
            CleanOperation updated = *operation;
            QHash<QUuid, CleanRecord> ended;
            for (const CleanRecord &record : it.value())
                ended.insert(record.id, record);
            bool changed = false;
            for (CleanRecord &record : updated.records) {
                const auto found = ended.constFind(record.id);
                // Only a real difference leads to an update, so landing the same journal twice
                // changes nothing the second time.
                if (found != ended.cend() && !(record == *found)) {
                    record = *found;
                    changed = true;
                }
            }
            if (changed)
                store.update(updated);
        }
        pending.append(journal.journalPath);
    }
    // The journals go only when the history is saved. If the save failed they stay, and the next
    // start can land them again, with the checks above catching what did get through.
    if (!store.hasUnsavedChanges()) {
        for (const QString &path : std::as_const(pending))
            discardFile(path);
        pending.clear();
    }
    return pending;
}
