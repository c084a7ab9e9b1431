#pragma once

#include "Foundation/Expected.h"
#include "Models/CleanRecord.h"
#include "Platform/PlatformError.h"
#include "Platform/Trash.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class OperationStore;

// The write-ahead record of one clean that moves items to the Trash, so that a clean cut off
// at any moment (crash, kill -9, power loss) still lands in the history.
//
// Form: an append-only file "clean-<operation id>.journal" beside "operations.json" (the
// history file itself keeps its form and is still written only by OperationStore). One
// compact JSON object per line:
//   {"kind":"begin","operation":ID,"date":D}               when the clean starts
//   {"kind":"intent","record":R}                            before the item is touched
//   {"kind":"reserved","record":ID,"trashFolder":F,"name":N} once the Trash's info file holds
//                                                            N, before the item is renamed
//   {"kind":"outcome","record":R}                           the record as it ended
// R is a record in the history's own JSON form. `begin`, every `reserved` line and the intent
// of an irreversible step (intendIrreversible) are made durable (fdatasync, and the folder
// after creation) before the program goes on, so nothing moves before its record and its place
// in the Trash are on the disk; the other lines ride on the next sync. Creating the journal is the check that the
// history can be written at all.
//
// Life: begin() before the first move; one intent/reserved/outcome sequence per item; the
// owner appends the finished operation to the history and calls discard() once the history
// file holds it. A journal still present at start-up belongs to an interrupted clean (or one
// whose history could not be saved): recover() rebuilds its operation from the journal and
// the Trash. A record with an outcome keeps it; one cut off before its outcome becomes
// `trashed` when the Trash item it reserved is there and its info file names the recorded
// original path, and is dropped otherwise; info files that such a move left without an item
// are removed. While a reserved Trash item cannot be looked at (its Trash folder cannot be
// read) and the item is not at its original place either, the journal stays for the next
// start. A move by the privileged daemon writes its intent and its reservation (the Trash
// folder and the name the daemon will use) durably before the request goes out. A record whose
// intent is already `removed` (an app removed by its package tool, which runs on when the
// program is cut off) is settled by asking that tool (RemovalCheck): removed, failed with the
// reason, or, while it cannot tell yet, the journal stays for the next start. Any cleaner can
// write one; the junk clean does.
//
// Restores are written ahead the same way, in "restore-<id>.journal" (beginRestore()):
//   {"kind":"begin","restore":true,"date":D}
//   {"kind":"restoring","operation":ID,"record":R,"destination":P,"device":N,"inode":N}
//                                     durable, before the item leaves the Trash for P
//   {"kind":"restored","operation":ID,"record":R}   the record as it ended
// A restore cut off before its outcome counts as done when the Trash item is gone and P
// holds the same file (device and inode); the info file the move left is removed then.
// Otherwise the record keeps its state in the history.
//
// Permanent deletions from a Trash are written ahead too, in "delete-<id>.journal"
// (beginDeletion()):
//   {"kind":"begin","deletion":true,"date":D}
//   {"kind":"deleting","trashFolder":F,"name":N,"device":N,"inode":N,"info":N}
//                          durable, before the entry "files/N" of the Trash at F goes; N is the
//                          name's bytes percent-encoded, "info" the inode of its info file
//   {"kind":"deleted","trashFolder":F,"name":N,"removed":B}   what became of it
// Nothing of a deletion enters the history: a record whose Trash item is gone reads as gone
// there, as after any deletion. A deletion cut off is completed at the next start
// (recoverDeletions): an entry that is gone loses the info file recorded for it; an entry still
// there, or another one under its name, stays with its info file.
//
// The journal's file is locked (flock) from begin() until discard() or destruction; recovery
// passes over a locked journal, which belongs to a clean still running in another copy.
//
// Every line called durable above, and the folder once a journal is created, is synced before
// the call returns; a failed sync is that call's error.
//
// One thread at a time (the clean's worker, then the owner); handing it over through a
// finished future is enough.
class CleanJournal : public std::enable_shared_from_this<CleanJournal>
{
public:
    // The journals of cleans recorded in the history file at this path live in its folder.
    static QString folderFor(const QString &historyFileURL);

    // Creates the folder when missing and the journal of a new clean, durably; the error
    // when the history's folder cannot take it (read-only, full, not a folder).
    static Expected<std::shared_ptr<CleanJournal>, PlatformError> begin(const QString &historyFileURL);
    // Whether a journal could be created beside the history file now: a scratch file is
    // written and removed, nothing is made durable (a confirmation asks this on the main
    // thread; begin() stays the check that counts).
    static std::optional<PlatformError> checkWritable(const QString &historyFileURL);
    // The same for a restore.
    static Expected<std::shared_ptr<CleanJournal>, PlatformError> beginRestore(const QString &historyFileURL);
    // The same for a permanent deletion.
    static Expected<std::shared_ptr<CleanJournal>, PlatformError> beginDeletion(const QString &historyFileURL);

    // What makes lines durable: fdatasync of a journal (`folder` false) or fsync of the
    // journals' folder (`folder` true) on `fd`; 0 or an error number. Tests replace it to see
    // each sync and to fail one; returns the one it replaced (empty: the system's).
    using Sync = std::function<int(int fd, bool folder)>;
    static Sync replaceSync(Sync sync);

    ~CleanJournal();
    CleanJournal(const CleanJournal &) = delete;
    CleanJournal &operator=(const CleanJournal &) = delete;

    QUuid operationID() const { return m_operationID; }
    QString path() const { return m_path; }
    // The first write error; after it every write fails and the clean must stop moving.
    const std::optional<PlatformError> &writeError() const { return m_error; }

    std::optional<PlatformError> intend(const CleanRecord &record);
    // The intent of a step that cannot be undone or watched from here (a removal by a package
    // tool, a permanent deletion, a move by the privileged daemon): durable before returning,
    // so that the step starts only once its line is on the disk.
    std::optional<PlatformError> intendIrreversible(const CleanRecord &record);
    // Durable before returning.
    std::optional<PlatformError> reserved(const QUuid &recordID, const QString &trashFolder, const QString &name);
    std::optional<PlatformError> outcome(const CleanRecord &record);

    // A move to the Trash written ahead: the record's intent, then `move` with `guard`
    // extended so that the reserved name reaches the journal before the item moves. When the
    // journal cannot take the intent nothing moves and its error is the result. The caller
    // writes the outcome (see finish). There is no move without a journal.
    using Move = std::function<Expected<QString, PlatformError>(const TrashMoveGuard &guard)>;
    static Expected<QString, PlatformError> moveWrittenAhead(CleanJournal &journal, const CleanRecord &record,
                                                             TrashMoveGuard guard, const Move &move);
    // The outcome line of a record moved through moveWrittenAhead.
    static void finish(CleanJournal &journal, const CleanRecord &record);
    // Called after each reservation reached the disk, with their count so far (tests cut a
    // move off here).
    void observeReservations(std::function<void(int count)> observer) { m_reservationObserver = std::move(observer); }
    // Restores: durable before returning; `device`/`inode` are the trashed item's.
    std::optional<PlatformError> restoring(const QUuid &operationID, const CleanRecord &record,
                                           const QString &destination, quint64 device, quint64 inode);
    std::optional<PlatformError> restored(const QUuid &operationID, const CleanRecord &record);
    // Deletions: durable before returning; `device`/`inode` are the entry's, `infoInode` its
    // info file's when it has one.
    std::optional<PlatformError> deleting(const QString &trashFolder, const QByteArray &name, quint64 device,
                                          quint64 inode, std::optional<quint64> infoInode);
    std::optional<PlatformError> deleted(const QString &trashFolder, const QByteArray &name, bool removed);
    // Makes every line durable.
    std::optional<PlatformError> sync();

    // Removes the journal; call once the history file holds the operation.
    void discard();

    // The removals by a package tool (intents that are already `removed`) without an outcome in
    // the other clean journals beside this one: each belongs to a removal still running (here or
    // in another copy) or to one cut off that recovery has not settled yet. Locked journals are
    // read too.
    QList<CleanRecord> unsettledRemovals() const;

    struct Recovered
    {
        CleanOperation operation; // records in item order; date: the journal's last change
        QString journalPath;
    };
    // Every journal in the folder of the history file, oldest first, completed from the Trash;
    // orphan info files of cut-off moves are removed. Journals are left in place (see
    // discardFile). `homeTrashFolder` is searched for info files of moves cut off before their
    // reservation was written.
    // Whether any journal lies beside the history file (one listing of its folder).
    static bool anyLeftBehind(const QString &historyFileURL);

    // What recovery read and looked at, for callers that check its cost.
    struct Work
    {
        qint64 journalLines = 0;
        qint64 infoFilesRead = 0;
        qint64 infoFolderListings = 0;
    };
    // What became of a removal by a package tool that was cut off before its outcome.
    struct RemovalAnswer
    {
        enum class Kind { removed, notRemoved, unknown };
        Kind kind = Kind::unknown;
        QString reason; // notRemoved: why (stored as the record's failure reason)
    };
    using RemovalCheck = std::function<RemovalAnswer(const CleanRecord &intent)>;
    // Without a check such an intent is dropped. A journal with an unknown answer is left out
    // (and stays in place).
    static QList<Recovered> recover(const QString &historyFileURL, const QString &homeTrashFolder, Work *work = nullptr,
                                    const RemovalCheck &removals = {});
    static void discardFile(const QString &journalPath);

    struct RecoveredRestore
    {
        QHash<QUuid, QList<CleanRecord>> records; // by operation: the records as they ended
        QString journalPath;
    };
    // Every restore journal in the folder of the history file, oldest first, completed from
    // the file system; info files of items that reached their place are removed.
    static QList<RecoveredRestore> recoverRestores(const QString &historyFileURL, const QString &homeTrashFolder);
    // Completes every deletion journal in the folder of the history file (see above) and
    // removes it; a journal whose entries cannot be looked at now stays for the next start.
    static void recoverDeletions(const QString &historyFileURL);

    // recover() into the store: each operation that the history lacks is appended; then
    // recoverRestores(): the records of stored operations are replaced by id. A journal goes
    // once the history file holds its operation (or it has nothing to record). Returns the
    // journals that must stay until a later save succeeds.
    static QStringList landInHistory(OperationStore &store, const QString &homeTrashFolder, Work *work = nullptr,
                                     const RemovalCheck &removals = {});
    // The second half of landInHistory, for results recovered elsewhere (off the main thread).
    static QStringList land(OperationStore &store, const QList<Recovered> &cleans,
                            const QList<RecoveredRestore> &restores);

private:
    CleanJournal(QUuid operationID, QString path, int fd);
    enum class Kind { clean, restore, deletion };
    static Expected<std::shared_ptr<CleanJournal>, PlatformError> create(const QString &historyFileURL, Kind kind);
    std::optional<PlatformError> writeLine(const QByteArray &line, bool durable);

    QUuid m_operationID;
    QString m_path;
    int m_fd = -1;
    std::optional<PlatformError> m_error;
    std::function<void(int)> m_reservationObserver;
    int m_reservations = 0;
};
