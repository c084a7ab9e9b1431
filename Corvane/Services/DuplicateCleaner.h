#pragma once

#include "Models/CleanRecord.h"
#include "Models/JunkItem.h"
#include "Services/CleanFileManager.h"
#include "Services/CleanPlan.h"
#include "Services/CleanerEngine.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// One set of identical files as the duplicates page shows it: the kept file and its copies.
struct DuplicateGroup
{
    QString keeper;
    QList<JunkItem> items;

    bool operator==(const DuplicateGroup &) const = default;

    // Saturating sum of the copies' allocated sizes.
    qint64 totalBytes() const;
};

// The rules that keep a duplicate clean from ever taking the last copy of a file, and the
// two ways duplicate copies are moved to the Trash. Paths are compared after lexical
// standardisation; nothing here follows a link except where it says so.
namespace DuplicateCleaner {

// Groups copies by kept file (a copy without one by its own path): copies largest first,
// ties in input order; groups largest total first, ties in order of first appearance.
QList<DuplicateGroup> groups(const QList<JunkItem> &items);

// The personal folders of `home`, relative to it: Desktop, Documents, Movies, Music, Pictures,
// Videos, and the desktop, documents, music, pictures and videos folders its
// .config/user-dirs.dirs names (e.g. "文档").
QStringList personalFolders(const QString &home);

// Whether a copy lies in one of the personal folders of `home` (at least one level inside),
// is a file with a kept file, is no symbolic link and exists.
bool isRemovableDuplicate(const JunkItem &item, const QString &home);
// The same with personalFolders(home) read once by the caller (loops over many copies).
bool isRemovableDuplicate(const JunkItem &item, const QString &home, const QStringList &personal);

// Why moving this copy could lose the file's last copy (translated), or nothing: the copy
// names no kept file, the kept file is missing, is the copy itself (same path, or the same
// device and inode once links are followed), or differs in length from the copy.
// `otherCopies` are the paths of the copies moved together with it: a kept file among them
// would go too.
std::optional<QString> keeperProblem(const JunkItem &copy, const QSet<QString> &otherCopies = {});

// Why the copy or its kept file is no longer the file the search found (translated), or
// nothing. With the search's fingerprints: the copy (not followed) and the kept file (followed)
// must still be regular files with the same device, file number, length and modification
// time. A copy without one (an older stored result) is compared by its allocated size and,
// when the search saw one, its modification time (whole seconds).
std::optional<QString> changedSinceScan(const JunkItem &copy);

// The plan with every allowed copy whose kept file fails keeperProblem (against the other
// allowed copies) moved to the skipped ones, in order.
CleanPlan guardPlan(CleanPlan plan);

// The normal clean's background step: the engine's execution, which checks every copy and
// its kept file again right before the move (CleanerEngine::duplicateProblem); a copy that
// fails gets a failed record in its place. Blocking: call it off the main thread. Every
// record reaches the journal ahead of its move (see CleanerEngine::execute).
CleanOperation executeGuarded(const CleanerEngine &engine, const CleanPlan &plan, CleanJournal &journal);

// The protected clean's choice: of the listed copies, those (in list order, at most `limit`)
// whose id is in `protectedIDs`, that are removable duplicates of `home`, have no symbolic
// link on their path below the home folder, have not changed since the search, and whose
// kept file passes keeperProblem against the listed copies.
QList<JunkItem> acceptedProtectedCopies(const QList<JunkItem> &listed, const QSet<QUuid> &protectedIDs,
                                        const QString &home, qsizetype limit = 20);

// Moves the copies to the Trash one after the other; one record per copy (trashed, or
// failed with the error's text). A move failure never stops the rest. `bytes` counts the
// trashed records. Every record reaches the journal ahead of its move, the operation takes
// its id, and once the journal cannot be written nothing more moves.
CleanOperation moveProtectedCopies(const QList<JunkItem> &copies, const CleanFileManager &fileManager,
                                   const QDateTime &now, CleanJournal &journal);

} // namespace DuplicateCleaner
