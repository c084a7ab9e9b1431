/*
 * Moves the items of a finished plan to the Trash one by one and puts trashed records back, with
 * each move announced to a CleanJournal beforehand. In execute() an item passes the activity and
 * place checks, the mount and duplicate checks and the snapshot comparison before the guarded
 * move. Restoring runs from restore() through restoreRecord() to freeRestoreDestination(), which
 * picks a name that replaces nothing. Per-item problems become failure text in the returned
 * records. Both directions share one rule: after the journal reports a write error, no further
 * item is moved.
 */
#include "Services/CleanerEngine.h"

#include "Platform/MountPoints.h"
#include "Platform/Paths.h"
#include "Platform/ProcessTable.h"
#include "Foundation/Saturating.h"
#include "Foundation/Localization.h"
#include "Services/DatabaseCompanions.h"
#include "Services/OperationStore.h"
#include "Services/RunningApplications.h"
#include "Platform/NativePath.h"

#include <QUuid>

#include <cerrno>
#include <climits>
#include <optional>

namespace {

// The text constants below are lookup keys, not finished text, so each use has to pass through
// here. Editing a constant also changes the key it is looked up by.
QString tr(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

const char *const planExpiredText = "清理计划已失效，请重新扫描。";
const char *const changedText = "文件在预检后发生变化，请重新扫描。";
const char *const missingTrashPathText = "缺少废纸篓位置信息";
const char *const emptiedText = "废纸篓里已找不到该项（可能已被清空）";
const char *const mismatchText = "废纸篓中的项目与记录不符，已拒绝恢复。";
const char *const linkInDestinationText = "恢复位置包含符号链接，未恢复文件。";
const char *const nothingToCleanText = "没有可清理的项目，未移动任何文件。";
const char *const nothingMovedText = "所选项目均未能移入废纸篓。";
const char *const historyStoppedText = "清理历史无法写入，已停止移动其余项目。";
// The spaces on both sides belong to the marker: "a" with number 2 and ".txt" gives "a 恢复 2.txt".
// It does not go through tr(), so restored names are the same in every interface language.
const QString restoreMarker = QStringLiteral(" 恢复 ");

// A taken place found only by the move itself (something appeared after the free-name search)
// is retried with the next free name this many times.
constexpr int restoreAttempts = 16;

// The first POSIX error in the chain decides, even when the outer error is a Cocoa one: a Cocoa
// "no such file" wrapping EACCES gives false. The Cocoa codes count only when the chain holds no
// POSIX error.
bool isNoSuchEntry(const PlatformError &error)
{
    for (const PlatformError *e = &error; e; e = e->underlying.get()) {
        if (e->domain == QLatin1String(ErrorDomain::posix))
            return e->code == ENOENT;
    }
    return error.domain == QLatin1String(ErrorDomain::cocoa)
           && (error.code == CocoaError::fileNoSuchFile || error.code == CocoaError::fileReadNoSuchFile);
}

// `stem`, shortened by whole characters from its end, followed by `suffix`, within one
// file-name component; nothing when the suffix alone does not fit.
std::optional<QString> fittedName(QString stem, const QString &suffix)
{
    if (NativePath::encode(suffix).size() >= NAME_MAX)
        return std::nullopt;
    // Size is measured in encoded bytes, while chopping works on UTF-16 units. With a 255-byte
    // limit in UTF-8, the suffix " 恢复 2.txt" takes 13 bytes, so a stem of 300 ASCII letters is cut
    // to 242.
    while (!stem.isEmpty() && NativePath::encode(stem + suffix).size() > NAME_MAX) {
        stem.chop(1);
        // Chopping the low half of a surrogate pair leaves a lone high half, which is not a valid
        // character, so that half goes too.
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem + suffix;
}

// Looks at the outermost error only, unlike the two chain-walking tests around it. restoreRecord()
// uses the answer to decide whether another name is worth trying.
bool isItemExistsError(const PlatformError &error)
{
    if (error.domain == QLatin1String(ErrorDomain::cocoa) && error.code == CocoaError::fileWriteFileExists)
        return true;
    return error.domain == QLatin1String(ErrorDomain::posix) && error.code == EEXIST;
}

// The Trash refused the move because the entry is no longer the one that was checked.
bool isIdentityChangedError(const PlatformError &error)
{
    for (const PlatformError *e = &error; e; e = e->underlying.get()) {
        if (e->domain == QLatin1String(ErrorDomain::posix) && e->code == ESTALE)
            return true;
    }
    return false;
}

} // namespace

CleanOutcome cleanOutcome(const CleanOperation &operation)
{
    // Has to come before the count test: an operation without records also has a trashed count of
    // 0 and would otherwise be reported as nothingMoved. Two trashed records out of three give
    // partlyMoved.
    if (operation.records.isEmpty())
        return CleanOutcome::nothingToClean;
    const int trashed = operation.trashedCount();
    if (trashed == 0)
        return CleanOutcome::nothingMoved;
    return trashed < operation.records.size() ? CleanOutcome::partlyMoved : CleanOutcome::allMoved;
}

std::optional<QString> cleanOutcomeMessage(const CleanOperation &operation)
{
    switch (cleanOutcome(operation)) {
    case CleanOutcome::nothingToClean:
        return tr(nothingToCleanText);
    case CleanOutcome::nothingMoved:
        return tr(nothingMovedText);
    case CleanOutcome::partlyMoved:
    case CleanOutcome::allMoved:
        break;
    }
    return std::nullopt;
}

CleanerEngine::CleanerEngine(const QString &home) : CleanerEngine(home, Providers{}) { }

CleanerEngine::CleanerEngine(const QString &home, Providers providers,
                             std::shared_ptr<const CleanFileManager> fileManager)
    : m_fileManager(fileManager ? std::move(fileManager) : std::make_shared<const CleanFileManager>()),
      m_protector(Paths::standardize(home)),
      m_runningApps(std::move(providers.runningApps)),
      m_developerActivity(std::move(providers.developerActivity)),
      m_aiActivity(std::move(providers.aiActivity)),
      m_heldOpen(std::move(providers.heldOpen))
{
    // Empty providers are filled in after the move into the fields, so the checks can call all
    // four without testing them. The defaults query the system on each call instead of once here,
    // which keeps answers fresh during a long clean.
    if (!m_runningApps)
        m_runningApps = [] { return runningApplicationBundleIDs(true); };
    if (!m_developerActivity)
        m_developerActivity = [] { return DeveloperCachePolicy::currentActivity(); };
    if (!m_aiActivity)
        m_aiActivity = [] { return AIToolCachePolicy::currentActivity(); };
    if (!m_heldOpen)
        m_heldOpen = [](const QString &path) { return ProcessTable::isHeldOpen(path); };
}

CleanOperation CleanerEngine::execute(const CleanPlan &plan, CleanJournal &journal) const
{
    CleanOperation operation;
    qint64 bytes = 0;
    // The journal may already be broken on entry. Then no item is moved, and each allowed item
    // still gets a failed record.
    bool historyBroken = journal.writeError().has_value();
    const std::optional<QStringList> mountPoints = MountPoints::current();
    // Holds the paths of all allowed items, including those that fail later, so a duplicate whose
    // kept file is also in the plan is refused whatever the order of the two.
    QSet<QString> moving;
    for (const JunkItem &item : plan.allowed)
        moving.insert(Paths::standardize(item.url));
    for (const JunkItem &item : plan.allowed) {
        CleanRecord record = CleanRecord::forItem(item);
        const auto fail = [&](const QString &reason) {
            record.state = CleanRecord::State::failed;
            record.failureReason = reason;
            // The outcome line is skipped once the history is broken. Callers that discover the
            // break therefore set historyBroken before calling fail().
            if (!historyBroken && journal.outcome(record))
                historyBroken = true;
            operation.records.append(record);
        };
        if (historyBroken) {
            fail(tr(historyStoppedText));
            continue;
        }

        // Asked again for each item, so an application started while earlier items were moving
        // still protects its own files. No activities are passed to preflight(), which makes it
        // obtain them itself when needed.
        const QSet<QString> running = m_runningApps();
        if (auto reason = preflight(item, running)) {
            fail(*reason);
            continue;
        }
        if (auto problem = mountProblem(mountPoints, item)) {
            fail(*problem);
            continue;
        }
        if (auto reason = duplicateProblem(item, moving)) {
            fail(*reason);
            continue;
        }
        // A plan without a snapshot for this item gives nothing to compare against, so the item is
        // refused instead of being moved unchecked.
        const auto planned = plan.fileSnapshots.constFind(item.id);
        if (planned == plan.fileSnapshots.cend()) {
            fail(tr(planExpiredText));
            continue;
        }
        const auto now = CleanFileSnapshot::capture(item.url, *m_fileManager);
        if (!now) {
            fail(now.error().localizedDescription);
            continue;
        }
        // Compares every field of the snapshot. A regular file rewritten in place keeps its file
        // number, but its size or modification date gives it away.
        if (now.value() != planned.value()) {
            fail(tr(changedText));
            continue;
        }

        // The comparison above leaves a gap before the rename, so the guard carries the planned
        // device and file number for a last check at the move itself.
        TrashMoveGuard guard;
        guard.expected = TrashMoveGuard::Identity{planned->device, planned->inode};
        // Must succeed before the move. Otherwise a crash could leave an item in the Trash that
        // the history knows nothing about.
        if (journal.intend(record)) {
            historyBroken = true;
            fail(tr(historyStoppedText));
            continue;
        }
        // Gives the journal the Trash folder and name under this record's id. It captures the
        // journal and the loop's record by reference, so the guard must not outlive this
        // iteration.
        guard.reserved = [&journal, &record](const QString &trashFolder, const QString &name) {
            return journal.reserved(record.id, trashFolder, name);
        };
        const auto moved = m_fileManager->moveToTrashGuarded(item.url, guard);
        if (!moved) {
            // A failed move can come from the journal as well as from the file system. The journal
            // is asked first, so that its failure stops the run and is not shown as a problem with
            // this file.
            if (journal.writeError()) {
                historyBroken = true; // no outcome line: the journal takes no more
                fail(tr(historyStoppedText));
            } else {
                fail(isIdentityChangedError(moved.error()) ? tr(changedText) : moved.error().localizedDescription);
            }
            continue;
        }
        record.state = CleanRecord::State::trashed;
        record.trashedPath = moved.value();
        bytes = saturatingAdd(bytes, record.size);
        // The item has already moved, so a failed write here leaves the record trashed and only
        // stops the items after it.
        if (journal.outcome(record))
            historyBroken = true;
        operation.records.append(record);
    }
    journal.sync();
    operation.id = journal.operationID();
    operation.date = QDateTime::currentDateTimeUtc();
    operation.bytes = bytes;
    return operation;
}

CleanOperation CleanerEngine::restore(const CleanOperation &operation, const std::optional<QSet<QUuid>> &recordIDs,
                                      CleanJournal &journal) const
{
    CleanOperation out = operation;
    // A database comes back with the journal and logs that left with it.
    std::optional<QSet<QUuid>> chosen = recordIDs;
    if (chosen) {
        for (const CleanRecord &database : operation.records) {
            // Tests the caller's set, not the growing one, so a companion added here does not pull
            // in further records.
            if (!recordIDs->contains(database.id))
                continue;
            for (const CleanRecord &record : operation.records) {
                if (DatabaseCompanions::isCompanionOf(record.originalPath, database.originalPath))
                    chosen->insert(record.id);
            }
        }
    }
    for (CleanRecord &record : out.records) {
        if (record.state != CleanRecord::State::trashed)
            continue;
        // Without a set every trashed record passes; an empty set lets none through.
        if (chosen && !chosen->contains(record.id))
            continue;
        if (journal.writeError())
            break; // what is not journaled does not move
        record = restoreRecord(record, journal, operation.id);
    }
    journal.sync();
    return out;
}

CleanRecord CleanerEngine::restoreRecord(const CleanRecord &record, CleanJournal &journal,
                                         const QUuid &operationID) const
{
    CleanRecord out = record;
    const auto fail = [&](const QString &reason) {
        out.state = CleanRecord::State::failed;
        out.failureReason = reason;
        return out;
    };

    if (!record.trashedPath)
        return fail(tr(missingTrashPathText));
    const QString trashed = *record.trashedPath;
    if (!m_fileManager->exists(trashed))
        return fail(tr(emptiedText));
    // Only an item of a Trash whose info file names this record's place is ever moved. The
    // refusal leaves the record in the Trash, restorable once its info file is back.
    if (!trashedItemMatchesRecord(record, m_fileManager->trash())) {
        out.failureReason = tr(mismatchText);
        return out;
    }
    const QString original = Paths::standardize(record.originalPath);
    if (m_protector.containsSymbolicLink(Paths::parent(original)))
        return fail(tr(linkInDestinationText));

    // A folder's name has no extension: its free name ends with the number.
    const auto trashedItem = m_fileManager->attributes(trashed);
    // An entry whose attributes cannot be read counts as a file here; the read inside the loop
    // then reports the error.
    const bool isFolder = trashedItem && trashedItem->isDirectory();
    for (int attempt = 0; attempt < restoreAttempts; ++attempt) {
        const auto free = freeRestoreDestination(original, isFolder);
        if (!free)
            return fail(free.error().localizedDescription);
        const QString destination = *free;
        if (auto error = m_fileManager->createFolders(Paths::parent(destination)))
            return fail(error->localizedDescription);
        // The move and the file it moves reach the journal first; without them nothing moves.
        const auto item = m_fileManager->attributes(trashed);
        if (!item)
            return fail(item.error().localizedDescription);
        // Returns the untouched input, so the record stays trashed and can be restored later.
        if (journal.restoring(operationID, record, destination, item->identity.device, item->identity.inode))
            return record;
        const auto error = m_fileManager->restoreFromTrash(trashed, destination);
        if (!error) {
            out.state = CleanRecord::State::restored;
            out.restoredPath = destination;
            journal.restored(operationID, out);
            return out;
        }
        // Only a name taken in the meantime is worth another round, which searches for a free name
        // again. Any other error ends the restore at once, as does the sixteenth collision.
        if (!isItemExistsError(*error) || attempt + 1 == restoreAttempts)
            return fail(error->localizedDescription);
    }
    return out;
}

QList<CleanOperation> CleanerEngine::restoreAll(const QList<CleanOperation> &operations, CleanJournal &journal) const
{
    QList<CleanOperation> out;
    out.reserve(operations.size());
    for (const CleanOperation &operation : operations)
        out.append(restore(operation, std::nullopt, journal));
    return out;
}

// The answer holds only at the moment of the check, since nothing reserves the name. The caller
// has to cope with the place being taken before its move.
Expected<QString, PlatformError> CleanerEngine::freeRestoreDestination(const QString &path, bool isFolder) const
{
    // Only "no such entry" means free: any other answer (a name too long, no access) is no
    // proof that nothing is there.
    const auto isFree = [this](const QString &candidate) -> Expected<bool, PlatformError> {
        const auto found = m_fileManager->attributes(candidate);
        if (found)
            return false;
        if (isNoSuchEntry(found.error()))
            return true;
        return Unexpected{found.error()};
    };
    const auto free = isFree(path);
    if (!free)
        return Unexpected{free.error()};
    if (*free)
        return path;
    const QString folder = Paths::parent(path);
    const QString name = Paths::lastComponent(path);
    // The last dot starts the extension, unless it begins the name (a hidden file) or ends it.
    QString base = name;
    QString extension;
    const qsizetype dot = isFolder ? -1 : name.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" splits into "a.tar" and ".gz", giving "a.tar 恢复 2.gz". ".zshrc" (dot at 0) and
    // "name." (dot at the end) keep their whole name as the base, as folders do with -1.
    if (dot > 0 && dot < name.size() - 1) {
        base = name.left(dot);
        extension = QLatin1Char('.') + name.mid(dot + 1);
    }
    const auto candidateName = [&](const QString &tail) {
        const QString suffix = restoreMarker + tail + extension;
        if (const auto fitted = fittedName(base, suffix))
            return *fitted;
        // An extension too long to keep: the whole name is shortened instead.
        return fittedName(name, restoreMarker + tail).value_or(tail);
    };
    for (int n = 2; n <= 999; ++n) {
        const QString candidatePath = Paths::join(folder, candidateName(QString::number(n)));
        const auto candidateFree = isFree(candidatePath);
        if (!candidateFree)
            return Unexpected{candidateFree.error()};
        if (*candidateFree)
            return candidatePath;
    }
    // Reached when the original name and all 998 numbered ones are taken. The random name is not
    // checked, and it carries no extension.
    const QString unique = restoreMarker + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return Paths::join(folder, fittedName(base, unique).value_or(unique.trimmed()));
}
