#pragma once

#include "Models/CleanRecord.h"
#include "Platform/PlatformError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class Trash;

// The history of clean operations, newest first, kept in "operations.json" in the
// application's data folder. Loaded once when built. Not thread-safe: use it on the main
// thread only.
//
// Every write merges with the file as it is now, so stores in other processes lose nothing:
// under an exclusive lock on "operations.json.lock" the file is read again, this store's
// changes since it last read the file are laid over it, and the result replaces the file
// atomically. The merge, by identifier:
// - operations and records are the union of both sides, less removals: what this store
//   removed (removeRecord, retention) goes, and so does what another store removed from the
//   file unless this store changed it since (a missing file is no removal: nothing to merge);
// - a record this store changed takes its state from here, any other from the file; changed
//   on both sides, a restored or removed record wins over any other state, else this store's;
// - operations only in the file go in by date among this store's (newest first); an append
//   applies retention to the merged history.
// A file that cannot be read or decoded at write time is never written over: the save fails.
//
// Two faults are kept visible instead of being dropped:
// - a history file that cannot be read or decoded is moved aside ("operations.json.damaged-…")
//   before anything is written, and is never overwritten; while it cannot be moved aside
//   nothing is written at all;
// - a failed save leaves the history marked unsaved; the next change, or retrySave(), writes
//   the whole list again.
class OperationStore final
{
public:
    using Clock = std::function<QDateTime()>;

    // Reads the attributes of an entry itself (a symbolic link counts as present): nothing
    // when it can be read, the error otherwise.
    using AttributeProbe = std::function<std::optional<PlatformError>(const QString &path)>;

    // Operations older than this are dropped (an operation exactly this old included).
    static constexpr qint64 retentionSeconds = 30 * 24 * 3600;
    static constexpr int maximumOperations = 100;

    // "<data folder>/Corvane/operations.json".
    static QString defaultFileURL();

    // Loads the file at once, after removing what writes cut short left beside it (only
    // regular files named as the history's own temporary files). The clock gives "now" for retention (the wall clock by
    // default).
    explicit OperationStore(QString fileURL = defaultFileURL(), Clock clock = {});

    const QList<CleanOperation> &operations() const { return m_operations; }
    QString fileURL() const { return m_fileURL; }

    // Puts an operation with records in front, applies retention and writes the file. An
    // operation without records changes nothing.
    void append(const CleanOperation &operation);
    // Retention in memory only: operations not later than now minus 30 days go, then all but
    // the first 100.
    void prune();
    // Replaces the first operation with the same id, whole, and writes the file; an unknown id
    // does nothing.
    void update(const CleanOperation &operation);
    // Deletes every record with `recordID` from that operation (the operation too when it is
    // left empty; `bytes` stays) and writes the file. An unknown operation or record is no
    // error. On a save error nothing changes in memory.
    std::optional<PlatformError> removeRecord(const QUuid &recordID, const QUuid &operationID);
    // Makes `operations` the history: creates the folder, merges with the file under its lock
    // (see above), encodes, replaces the file atomically. On success the store holds the merged
    // history; on failure nothing changes in memory.
    std::optional<PlatformError> save(const QList<CleanOperation> &operations);
    // Takes in what other processes wrote since this store last read the file, keeping this
    // store's own changes (unsaved ones too). Writes nothing; an unreadable file changes nothing.
    void reload();

    // The merge of `local` (this store's history, `base` being the file as it last read it)
    // into `disk` (the file now), before retention. Pure.
    static QList<CleanOperation> merged(const QList<CleanOperation> &local, const QList<CleanOperation> &base,
                                        const QList<CleanOperation> &disk);

    // --- Save state

    // True while the file does not hold the history in memory because a save failed.
    bool hasUnsavedChanges() const { return m_unsaved; }
    // The error of the last failed save; cleared by a successful one.
    const std::optional<PlatformError> &lastSaveError() const { return m_lastSaveError; }
    // "清理历史无法保存：…" while the history is unsaved; nothing otherwise.
    std::optional<QString> saveProblemText() const;
    // Writes the history again when it is unsaved; nothing when there is nothing to do or the
    // write succeeded.
    std::optional<PlatformError> retrySave();
    // Clears the way for the next write: an unreadable file still in place is moved aside now.
    // The error when it cannot be, so nothing could be written.
    std::optional<PlatformError> prepareForWrite();

    // --- Unreadable file found at load

    // Where the unreadable file was kept (the new name), or its own path while it could not
    // be moved aside.
    const std::optional<QString> &damagedFilePath() const { return m_damagedFilePath; }
    // What was wrong with it (not shown as a headline).
    const std::optional<QString> &damagedFileDiagnostics() const { return m_damagedDiagnostics; }
    // The text to show about it; nothing when the file was fine or missing.
    std::optional<QString> loadProblemText() const;

    // --- Refresh against the file system

    // A copy of the operation with the states and failure details of its records brought up
    // to date; touches no store. Safe from any thread.
    static CleanOperation refreshRecordStates(const CleanOperation &operation, const AttributeProbe &probe = {});
    // The same for every operation of a snapshot, in order. Safe from any thread.
    static QList<CleanOperation> refreshedOperations(const QList<CleanOperation> &snapshot,
                                                     const AttributeProbe &probe = {});
    // Applies the results of a refresh of `snapshot` to the current history by operation id:
    // an operation is replaced (through update) only when it changed in the refresh and the
    // history still holds it exactly as it was in the snapshot. Operations added since the
    // snapshot stay, removed ones stay removed, ones changed meanwhile keep their newer state.
    // Returns the replaced operations, in snapshot order.
    QList<CleanOperation> applyRefreshedOperations(const QList<CleanOperation> &snapshot,
                                                   const QList<CleanOperation> &refreshed);

    // lstat of the path, errors as Cocoa file-read errors.
    static std::optional<PlatformError> readAttributes(const QString &path);

private:
    // Removes the temporary files of this history's writes that never finished.
    void sweepInterruptedWrites();
    void load();
    void persist();
    // The file's operations now; nothing when it is missing.
    Expected<std::optional<QList<CleanOperation>>, PlatformError> readFile() const;
    // Moves an unreadable history file aside; nothing on success.
    std::optional<PlatformError> setDamagedFileAside();
    QDateTime now() const;
    QList<CleanOperation> retained(QList<CleanOperation> operations, bool dropEmpty) const;

    QString m_fileURL;
    Clock m_clock;
    QList<CleanOperation> m_operations;
    QList<CleanOperation> m_base; // the file as this store last read or wrote it
    bool m_unsaved = false;
    bool m_pruneOnSave = false; // retention over the merged history (appends)
    std::optional<PlatformError> m_lastSaveError;
    std::optional<QString> m_damagedFilePath;
    std::optional<QString> m_damagedDiagnostics;
    bool m_damagedFileInPlace = false; // unreadable file still at m_fileURL: never write over it
};

// True for Cocoa 4 or 260 and POSIX 2 or 20, looking at the error itself only.
bool isFileNotFoundError(const PlatformError &error);

// True when the record's Trash path is an item directly inside a Trash files folder whose
// info file names the record's original path, so a restore may move it. The item's existence
// is not tested here.
bool trashedItemMatchesRecord(const CleanRecord &record, const Trash &trash);
bool trashedItemMatchesRecord(const CleanRecord &record);
