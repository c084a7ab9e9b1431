#pragma once

#include "Models/CleanRecord.h"
#include "Models/JunkItem.h"
#include "Models/PrivacyTrace.h"
#include "Services/CleanerEngine.h"

#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <functional>

// The traces of the catalog found in one home folder: one group per trace with at least one
// file or folder, in catalog order.
struct PrivacyGroup
{
    PrivacyTrace trace;
    QList<JunkItem> items; // never empty, in the order found
    bool isAppRunning = false;
    // Running, but only as background-only processes.
    bool hasBackgroundProcess = false;

    bool operator==(const PrivacyGroup &) const = default;

    // The size the card shows: every item's size, review-only ones included.
    qint64 bytes() const { return totalAllocatedSize(items); }
    // Every item lies where the clean never moves anything: the trace can only be looked at.
    bool isReviewOnly() const
    {
        return std::all_of(items.cbegin(), items.cend(),
                           [](const JunkItem &item) { return item.reviewOnly.has_value(); });
    }
};

namespace PrivacyScan {

// Finds and measures every trace's files below `home` (blocking; run it on the pool). Each
// pattern's matches are taken in order; a path reached twice within one trace (directly and
// through a linked folder) counts once, symbolic links themselves are never listed (a clean
// would refuse them), and whatever is missing, unreadable or of size 0 drops out silently.
// Items in places the path protector keeps (the clean refuses them) are marked review-only.
// `allRunning` holds every running application's id, `foregroundRunning` those with a user
// interface.
QList<PrivacyGroup> collectGroups(const QString &home, const QSet<QString> &allRunning,
                                  const QSet<QString> &foregroundRunning,
                                  const QList<PrivacyTrace> &catalog = PrivacyTrace::catalog());

// The found item of a path of a trace.
JunkItem item(const PrivacyTrace &trace, const QString &path, qint64 bytes, const std::optional<QDateTime> &modified);

// The owner of the trace that runs now, by its display name ("对应 App" when it has none);
// nothing when none of its ids is in `running`.
std::optional<QString> runningOwner(const PrivacyTrace &trace, const QSet<QString> &running);

// Moves the items to the Trash one after the other (blocking; run it on the pool). Right
// before each move the trace's owner is looked up in a fresh `running()` set (a running
// owner skips the item with its reason), then the engine plans the item (path protector,
// links, running owners of its place, identity) and moves it with its identity checked. A
// database's "-journal", "-wal" and "-shm" files that are not items themselves (an empty
// journal never is) move with it, in the same plan, or stay with it when it stays. One
// record per item, in order, each database's companions right after it; `bytes` counts what reached the Trash. Every
// record reaches the journal before its item moves, and the operation takes the journal's id.
CleanOperation clean(const QList<JunkItem> &items, const CleanerEngine &engine,
                     const std::function<QSet<QString>()> &running, CleanJournal &journal);

} // namespace PrivacyScan
