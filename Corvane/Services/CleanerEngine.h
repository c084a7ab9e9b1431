#pragma once

#include "Models/CleanRecord.h"
#include "Models/JunkItem.h"
#include "Services/AIToolCachePolicy.h"
#include "Services/CleanFileManager.h"
#include "Services/CleanJournal.h"
#include "Services/CleanPlan.h"
#include "Services/DeveloperCachePolicy.h"
#include "Services/PathProtector.h"

#include <QFuture> // for the callers that run the engine on the pool
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

// How a clean ended, for the caller's message. An operation without records did nothing and
// is neither a success nor stored.
enum class CleanOutcome {
    nothingToClean, // the plan allowed no item: nothing was moved
    nothingMoved,   // every planned item failed
    partlyMoved,    // some moved, some failed
    allMoved,
};

CleanOutcome cleanOutcome(const CleanOperation &operation);

// The user text for outcomes in which nothing was moved (translated); nothing otherwise.
std::optional<QString> cleanOutcomeMessage(const CleanOperation &operation);

// Plans cleans, moves planned items to the Trash and puts them back. It holds no mutable
// state: every field is set at construction, the activity providers are asked at the moment
// of each check, and copies may be used from any thread at once.
class CleanerEngine
{
public:
    using RunningAppsProvider = std::function<QSet<QString>()>;
    using DeveloperActivityProvider = std::function<DeveloperCachePolicy::Activity()>;
    using AIActivityProvider = std::function<AIToolCachePolicy::Activity()>;
    // Whether a running process holds the entry open; nothing when that cannot be told.
    using HeldOpenProvider = std::function<std::optional<bool>(const QString &path)>;

    // Each provider must be callable from any thread. An empty one is replaced by the
    // system's: running applications (background-only ones included), and for the two
    // activities those applications with the process names or signatures of this moment.
    struct Providers
    {
        RunningAppsProvider runningApps;
        DeveloperActivityProvider developerActivity;
        AIActivityProvider aiActivity;
        HeldOpenProvider heldOpen; // ProcessTable::isHeldOpen by default
    };

    // An engine for the home folder (stored standardised) on the real file system and the
    // user's home Trash.
    explicit CleanerEngine(const QString &home);
    CleanerEngine(const QString &home, Providers providers, std::shared_ptr<const CleanFileManager> fileManager = {});

    const PathProtector &protector() const { return m_protector; }
    const CleanFileManager &fileManager() const { return *m_fileManager; }

    // --- Planning

    // Never fails: every problem becomes a skip: overlaps, the preflight, a mount point at or
    // below the item (the mount table is read once per plan), an unreadable identity, and for
    // duplicate copies duplicateProblem against the other items allowed. `running` is the caller's fresh set of
    // running applications. Each activity provider is asked at most once, and only when an
    // item belongs to a developer tool or an AI tool.
    CleanPlan makePlan(const QList<JunkItem> &items, const QSet<QString> &running) const;

    // The reason the item may not be moved now (translated), or nothing. Checks, in order:
    // a link in the path, a protected place, nothing there, the item itself a link, an item
    // directly in the home folder (a session log) that a process holds open or of which that
    // cannot be told, the developer tool of its rule, the developer tool of its place (with its activity), the
    // AI tools' data folders, the AI tool of its rule (with its activity) or an AI cache root
    // without one, an AI-tool item (allowed without the owner test), a running owner.
    // An absent activity is taken from its provider only when the check needs it.
    std::optional<QString>
    preflight(const JunkItem &item, const QSet<QString> &running,
              const std::optional<DeveloperCachePolicy::Activity> &developerActivity = std::nullopt,
              const std::optional<AIToolCachePolicy::Activity> &aiActivity = std::nullopt) const;

    // Why a duplicate copy may not be moved (translated), or nothing; other items pass. The
    // copy must have a kept file that exists, is another file of the copy's length and is
    // not among `moving` (the standardised paths of the items moved in the same clean; the
    // copy's own is ignored), and neither may have changed since the search.
    static std::optional<QString> duplicateProblem(const JunkItem &item, const QSet<QString> &moving);
    // Why `item` may not move by the mount table (nothing: it may): the table unread, or
    // something mounted at or below it.
    static std::optional<QString> mountProblem(const std::optional<QStringList> &mountPoints, const JunkItem &item);

    // --- Execution and restore (blocking; run them off the main thread, e.g. with
    // Background::runOnPool at user-initiated priority; copies of the engine may be used there)

    // For each allowed item, in order: the whole preflight again with fresh activity, the
    // mount table (read once per run), the duplicate guard against the plan's other items,
    // the identity compared with its snapshot, then the move to the Trash, whose folder is opened
    // without following links and whose entry is compared with the snapshot (device and file
    // number) right before the rename. One record per item; a failure never stops the rest.
    // `bytes` counts the trashed records only. A plan that allows nothing gives an operation
    // without records (see cleanOutcome).
    //
    // The operation takes the journal's id and every item's record reaches the journal ahead of
    // the move (see CleanJournal); once the journal cannot be written, no further item moves
    // and each fails with the history text. There is no move without a journal.
    CleanOperation execute(const CleanPlan &plan, CleanJournal &journal) const;

    // Restores the trashed records of the operation (all of them, or those named; an empty
    // set restores nothing) and returns it with those records replaced in place. A named
    // database brings its journal, write-ahead log and shared-memory file of the same
    // operation back with it.
    //
    // Each move reaches the restore journal (CleanJournal::beginRestore) ahead of the rename;
    // once the journal cannot be written, no further item moves and the remaining records stay
    // as they were.
    CleanOperation restore(const CleanOperation &operation, const std::optional<QSet<QUuid>> &recordIDs,
                           CleanJournal &journal) const;

    // Restores one trashed record. Only an item inside a Trash files folder whose info file
    // names the record's original path is moved (any other stays `trashed`, with the refusal
    // as its failure reason, and may be restored once its info file is back); it goes back to the original place or,
    // when that is taken, to the next free name, never replacing anything. In the journal, the record's operation is
    // `operationID` (see restore()).
    CleanRecord restoreRecord(const CleanRecord &record, CleanJournal &journal, const QUuid &operationID) const;

    // Every trashed record of every operation, each operation in order (id, date, bytes and
    // record order kept).
    QList<CleanOperation> restoreAll(const QList<CleanOperation> &operations, CleanJournal &journal) const;

    // The place a restored item goes: the path itself when nothing is there, else
    // "base 恢复 n.ext" for n = 2…999, else "base 恢复 UUID"; the base is shortened so that the
    // name fits in one file-name component. A folder's name has no extension ("name 恢复 n").
    // Only a missing entry counts as free: another error while checking a name is the result.
    Expected<QString, PlatformError> freeRestoreDestination(const QString &path, bool isFolder = false) const;

private:
    std::shared_ptr<const CleanFileManager> m_fileManager;
    PathProtector m_protector;
    RunningAppsProvider m_runningApps;
    DeveloperActivityProvider m_developerActivity;
    AIActivityProvider m_aiActivity;
    HeldOpenProvider m_heldOpen;
};
