/*
 * Sorts duplicate files into groups, decides which copies may go and moves approved ones to the
 * trash. In each item the url is the copy and relatedPath the file that is kept; the checks make
 * sure that the two are still distinct files and that the kept one is not being removed too.
 * Ordinary plans pass through guardPlan and are then executed by the engine. Protected copies are
 * filtered by acceptedProtectedCopies and then moved by moveProtectedCopies, which repeats neither
 * the folder nor the kept-file checks and so relies on that order.
 */
#include "Services/DuplicateCleaner.h"

#include "Platform/FileStat.h"
#include "Platform/Paths.h"
#include "Platform/UserDirs.h"
#include "Foundation/Saturating.h"
#include "Foundation/Localization.h"
#include "Services/PathProtector.h"
#include "Platform/NativePath.h"

#include <QHash>

#include <sys/stat.h>

#include <algorithm>

namespace {

// Stored in the records as it stands, without translation, so it does not depend on the language
// in use.
const QString duplicateRuleTitle = QStringLiteral("重复文件");

// Follows links: the file a path ends at.
std::optional<struct stat> followedStat(const QString &path)
{
    struct stat info
    { };
    // A link whose target is gone fails here like a missing file, and both give nothing.
    if (::stat(NativePath::encode(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

// keeperProblem looks up standardised paths, so the set must hold that form or a kept file in the
// batch would be missed.
QSet<QString> standardizedPaths(const QList<JunkItem> &items)
{
    QSet<QString> paths;
    for (const JunkItem &item : items)
        paths.insert(Paths::standardize(item.url));
    return paths;
}

// The other copies: every path of the set but the copy's own.
QSet<QString> othersThan(const QSet<QString> &all, const JunkItem &copy)
{
    QSet<QString> others = all;
    others.remove(Paths::standardize(copy.url));
    return others;
}

} // namespace

qint64 DuplicateGroup::totalBytes() const
{
    return totalAllocatedSize(items);
}

namespace DuplicateCleaner {

// An item without a kept file is keyed by its own path.
QList<DuplicateGroup> groups(const QList<JunkItem> &items)
{
    QList<DuplicateGroup> result;
    QHash<QString, qsizetype> indexOfKey;
    for (const JunkItem &item : items) {
        const QString key = item.relatedPath.value_or(item.url);
        auto found = indexOfKey.constFind(key);
        if (found == indexOfKey.cend()) {
            // The index is taken before the append, so it is the position the new group will get.
            // Indexes stay right when the list grows, which pointers to its elements might not.
            found = indexOfKey.insert(key, result.size());
            result.append(DuplicateGroup{key, {}});
        }
        result[*found].items.append(item);
    }
    // Larger copies come first; the stable sort leaves copies of equal size in the order they were
    // found.
    for (DuplicateGroup &group : result) {
        std::stable_sort(group.items.begin(), group.items.end(),
                         [](const JunkItem &a, const JunkItem &b) { return a.allocatedSize > b.allocatedSize; });
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const DuplicateGroup &a, const DuplicateGroup &b) { return a.totalBytes() > b.totalBytes(); });
    return result;
}

QStringList personalFolders(const QString &home)
{
    // These names count whether or not they are configured, and are relative to the home folder.
    QStringList folders{QStringLiteral("Desktop"), QStringLiteral("Documents"), QStringLiteral("Movies"),
                        QStringLiteral("Music"),   QStringLiteral("Pictures"),  QStringLiteral("Videos")};
    const auto configured = UserDirs::read(home);
    for (const char *key :
         {UserDirs::desktop, UserDirs::documents, UserDirs::music, UserDirs::pictures, UserDirs::videos}) {
        const QString folder = configured.value(QString::fromLatin1(key));
        // Configured folders are added to the fixed names, not put in their place, so a renamed
        // documents folder counts as well as "Documents". A key that is not set gives an empty
        // string and is passed over.
        if (!folder.isEmpty() && !folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

// Reads the configured folders on each call. Loops should fetch them once and use the other
// overload.
bool isRemovableDuplicate(const JunkItem &item, const QString &home)
{
    return isRemovableDuplicate(item, home, personalFolders(home));
}

bool isRemovableDuplicate(const JunkItem &item, const QString &home, const QStringList &folders)
{
    if (item.kind != ItemKind::file || !item.relatedPath)
        return false;
    const QString path = Paths::standardize(item.url);
    const QString root = Paths::standardize(home);
    if (!Paths::isStrictlyInside(path, root))
        return false;
    // For home "/home/u", 7 characters, the cut is at 8 and leaves "Documents/a.txt". A root that
    // already ends in a slash, as "/" does, needs no extra character.
    const QString relative = path.mid(root.size() + (root.endsWith(QLatin1Char('/')) ? 0 : 1));
    // The added slash keeps "Documents2/a.txt" from counting as inside "Documents".
    const bool personal = std::any_of(folders.begin(), folders.end(), [&relative](const QString &folder) {
        return relative.startsWith(folder + QLatin1Char('/'));
    });
    // Only the folders above the file are tested for secret stores, not its own name.
    if (!personal || UserDirs::touchesSecretStore(Paths::parent(relative)))
        return false;
    // Must be asked of the path itself, because the test below follows links and would answer for
    // the target.
    if (FileStat::isSymbolicLink(path))
        return false;
    return followedStat(path).has_value();
}

std::optional<QString> keeperProblem(const JunkItem &copy, const QSet<QString> &otherCopies)
{
    if (!copy.relatedPath || copy.relatedPath->isEmpty())
        return localizedText(QStringLiteral("没有记录保留文件，已跳过。"));
    const QString keeper = Paths::standardize(*copy.relatedPath);
    const QString path = Paths::standardize(copy.url);
    if (keeper == path)
        return localizedText(QStringLiteral("保留文件与副本是同一个文件，已跳过。"));
    // If A keeps B and B keeps A, removing both would leave no copy, so each is refused.
    if (otherCopies.contains(keeper))
        return localizedText(QStringLiteral("保留文件也在本次清理中，已跳过。"));
    // Links are followed, so a link will do as the kept file only if it ends at a regular file.
    const auto kept = followedStat(keeper);
    if (!kept || !S_ISREG(kept->st_mode))
        return localizedText(QStringLiteral("保留文件已不存在，已跳过。"));
    // A copy that cannot be examined is left to the move's own checks.
    const auto moved = followedStat(path);
    if (!moved)
        return std::nullopt;
    // Different paths can still lead to one file, through hard links or a linked folder. That is
    // one set of data, not two copies.
    if (kept->st_dev == moved->st_dev && kept->st_ino == moved->st_ino)
        return localizedText(QStringLiteral("保留文件与副本是同一个文件，已跳过。"));
    // Only the lengths are compared; the contents are not read again here.
    if (kept->st_size != moved->st_size)
        return localizedText(QStringLiteral("保留文件与副本大小不同，已跳过。"));
    return std::nullopt;
}

std::optional<QString> changedSinceScan(const JunkItem &copy)
{
    const auto now = FileStat::info(copy.url);
    const QString changed = localizedText(QStringLiteral("文件在扫描后发生变化，请重新扫描。"));
    if (!now || !now->isRegularFile())
        return changed;
    if (copy.foundAs) {
        const FileFingerprint &seen = *copy.foundAs;
        // A file replaced under the same name has another inode and is caught even if its size is
        // unchanged. The time is compared only if the scan recorded one.
        if (now->identity != FileStat::Identity{seen.device, seen.inode} || now->size != seen.size
            || (seen.modified && now->modificationDate != *seen.modified))
            return changed;
    } else {
        // The search gives the allocated size, or the length where the file system has none.
        if (now->allocatedSize != copy.allocatedSize && !(now->allocatedSize == 0 && now->size == copy.allocatedSize))
            return changed;
        // Without a fingerprint, times are compared in whole seconds: 10.2 and 10.9 count as
        // equal.
        if (copy.lastModified && now->modificationDate.toSecsSinceEpoch() != copy.lastModified->toSecsSinceEpoch())
            return changed;
    }
    // The kept file is compared only if the scan recorded its fingerprint. Links are followed, as
    // in keeperProblem.
    if (copy.relatedFoundAs && copy.relatedPath) {
        const FileFingerprint &seen = *copy.relatedFoundAs;
        const auto kept = followedStat(Paths::standardize(*copy.relatedPath));
        if (!kept || quint64(kept->st_dev) != seen.device || quint64(kept->st_ino) != seen.inode
            || qint64(kept->st_size) != seen.size
            || (seen.modified
                && FileStat::dateFromTimespec(kept->st_mtim.tv_sec, kept->st_mtim.tv_nsec) != *seen.modified))
            return localizedText(QStringLiteral("保留文件在扫描后发生变化，已跳过。"));
    }
    return std::nullopt;
}

CleanPlan guardPlan(CleanPlan plan)
{
    // Taken before any item is dropped. A copy whose kept file is itself in the plan is therefore
    // skipped even if that file ends up skipped too.
    const QSet<QString> all = standardizedPaths(plan.allowed);
    QList<JunkItem> allowed;
    for (const JunkItem &item : std::as_const(plan.allowed)) {
        if (auto reason = keeperProblem(item, othersThan(all, item))) {
            plan.skipped.append(CleanPlan::Skip{item, *reason});
            // The snapshot leaves with its item, so the plan keeps none for a skipped file.
            plan.fileSnapshots.remove(item.id);
        } else {
            allowed.append(item);
        }
    }
    plan.allowed = allowed;
    return plan;
}

CleanOperation executeGuarded(const CleanerEngine &engine, const CleanPlan &plan, CleanJournal &journal)
{
    // The engine checks every duplicate copy's kept file itself, right before its move.
    return engine.execute(plan, journal);
}

QList<JunkItem> acceptedProtectedCopies(const QList<JunkItem> &listed, const QSet<QUuid> &protectedIDs,
                                        const QString &home, qsizetype limit)
{
    const PathProtector protector(home);
    const QStringList personal = personalFolders(home);
    // Built from the whole list, not just from accepted copies, so a kept file that appears
    // anywhere in it rules its copy out.
    const QSet<QString> all = standardizedPaths(listed);
    QList<JunkItem> accepted;
    for (const JunkItem &copy : listed) {
        // Tested before each copy, so a limit of zero accepts nothing.
        if (accepted.size() >= limit)
            break;
        // The ID lookup comes first and spares other items the file system checks.
        if (!protectedIDs.contains(copy.id) || !isRemovableDuplicate(copy, home, personal))
            continue;
        if (protector.containsSymbolicLink(copy.url))
            continue;
        if (changedSinceScan(copy))
            continue;
        if (keeperProblem(copy, othersThan(all, copy)))
            continue;
        accepted.append(copy);
    }
    return accepted;
}

CleanOperation moveProtectedCopies(const QList<JunkItem> &copies, const CleanFileManager &fileManager,
                                   const QDateTime &now, CleanJournal &journal)
{
    CleanOperation operation;
    // The operation carries the journal's ID, so the two can be matched.
    operation.id = journal.operationID();
    operation.date = now;
    for (const JunkItem &copy : copies) {
        CleanRecord record = CleanRecord::forItem(copy);
        record.category = JunkCategory::duplicate;
        record.ruleTitle = duplicateRuleTitle;
        // The same identity guard as every other move: the entry renamed must be the file the
        // scan found (else the one there now), never one swapped in since.
        TrashMoveGuard guard;
        if (copy.foundAs) {
            guard.expected = TrashMoveGuard::Identity{copy.foundAs->device, copy.foundAs->inode};
        } else if (const auto now = fileManager.attributes(copy.url)) {
            // In this branch "now" is the file's attributes, not the operation's date.
            guard.expected = TrashMoveGuard::Identity{now->identity.device, now->identity.inode};
        }
        // Once the journal has a write error, no further copy is moved; each remaining one is
        // recorded as failed with that error.
        const auto moved =
            journal.writeError()
                ? Expected<QString, PlatformError>(Unexpected{*journal.writeError()})
                : CleanJournal::moveWrittenAhead(journal, record, guard,
                                                 [&](const TrashMoveGuard &written)
                                                     -> Expected<QString, PlatformError> {
                                                     const auto done =
                                                         fileManager.moveToTrashGuarded(copy.url, written);
                                                     if (!done)
                                                         return Unexpected{done.error()};
                                                     // A move can succeed without a known place in the
                                                     // trash. The empty string stands for that, and
                                                     // trashedPath is then left unset below.
                                                     return done->value_or(QString());
                                                 });
        if (moved) {
            record.state = CleanRecord::State::trashed;
            if (!moved->isEmpty())
                record.trashedPath = moved.value();
            // Only copies that were moved add to the total, which saturates instead of
            // overflowing.
            operation.bytes = saturatingAdd(operation.bytes, record.size);
        } else {
            record.state = CleanRecord::State::failed;
            record.failureReason = moved.error().localizedDescription;
        }
        // Reached after success and failure alike, so the journal learns the outcome of each copy.
        CleanJournal::finish(journal, record);
        operation.records.append(record);
    }
    journal.sync();
    return operation;
}

} // namespace DuplicateCleaner
