/*
 * Divides the found junk items into those that may be cleaned now and those to pass over with a
 * translated reason. makePlan() works in passes over the whole list: overlaps, preflight(), mount
 * points and a file snapshot come first for each item, then duplicate copies are judged, since
 * that needs to know which other items are still going. The first test that objects supplies the
 * reason. An allowed item leaves with the snapshot that records which file was judged, keyed by
 * the item's id.
 */
#include "Services/CleanPlan.h"

#include "Platform/MountPoints.h"
#include "Platform/Paths.h"
#include "Foundation/Saturating.h"
#include "Services/AIToolRule.h"
#include "Services/CleanerEngine.h"
#include "Services/DuplicateCleaner.h"
#include "Foundation/Localization.h"
#include "Services/RemoveNestedItems.h"
#include "Services/RunningApplications.h"
#include "Services/SpotlightCachePolicy.h"
#include "Foundation/TextFormat.h"

#include <QHashFunctions>

namespace {

// Looks the text up each time a reason is made, so the constants below can stay plain UTF-8 keys.
QString tr(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

const char *const overlapText = "路径与其他所选项目重叠，已跳过";
const char *const unreadableText = "无法读取文件信息，已跳过";
const char *const linkInPathText = "路径包含符号链接，已跳过";
const char *const protectedText = "受保护路径，已跳过";
const char *const removedText = "已被移除";
const char *const symbolicLinkText = "符号链接，已跳过";
const char *const heldOpenText = "仍被运行中的程序打开，已跳过";
// preflight() puts a bundle ID in place of the %@ here and in the next text, so a changed wording
// has to keep the marker.
const char *const appRunningText = "App 正在运行（%@），跳过";
const char *const indexerRunningText = "索引程序正在运行（%@），跳过";
const char *const mountPointText = "包含挂载点，已跳过";
const char *const mountTableText = "无法读取挂载表，已跳过";

} // namespace

namespace CleanSafetyError {

// The code is 1 for every error made here, so only the message tells them apart.
PlatformError make(const QString &message)
{
    return PlatformError(QString::fromLatin1(domain), 1, message);
}

} // namespace CleanSafetyError

// Fails when the attributes cannot be read or give no usable file number, because a snapshot
// without an identity could not tell this file from a later one at the same path.
Expected<CleanFileSnapshot, PlatformError> CleanFileSnapshot::capture(const QString &path,
                                                                      const CleanFileManager &fileManager)
{
    const auto attributes = fileManager.attributes(path);
    if (!attributes)
        return Unexpected{attributes.error()};
    const FileStat::Info &info = attributes.value();
    // A file number of 0 means the file system keeps none.
    if (info.identity.inode == 0)
        return Unexpected{CleanSafetyError::make(tr(unreadableText))};

    CleanFileSnapshot snapshot;
    snapshot.device = info.identity.device;
    snapshot.inode = info.identity.inode;
    snapshot.created = info.creationDate;
    // Size and modification date are taken for regular files only; anything else is described by
    // device, inode and creation date.
    if (info.isRegularFile()) {
        // Clamped before the cast: a size of -1 would otherwise turn into 18446744073709551615.
        snapshot.size = quint64(std::max<qint64>(info.size, 0));
        if (info.modificationDate.isValid())
            snapshot.modified = info.modificationDate;
    }
    return snapshot;
}

qint64 CleanPlan::allowedBytes() const
{
    return totalPromisedBytes(allowed);
}

// Equal skips must hash alike, so a field added here must also count in the equality of Skip.
size_t qHash(const CleanPlan::Skip &skip, size_t seed) noexcept
{
    return qHashMulti(seed, skip.item, skip.reason);
}

// Each input item ends in exactly one of the two lists, and both keep the input order.
CleanPlan CleanerEngine::makePlan(const QList<JunkItem> &items, const QSet<QString> &running) const
{
    CleanPlan plan;
    if (items.isEmpty())
        return plan;

    QSet<QUuid> keep;
    for (const JunkItem &item : removeNestedItems(items))
        keep.insert(item.id);

    const QString &home = m_protector.home();
    // Asked once, and only if some item needs it, so that all items of the plan are judged against
    // the same state; the AI tools' activity below is handled likewise.
    std::optional<DeveloperCachePolicy::Activity> developerActivity;
    for (const JunkItem &item : items) {
        if (DeveloperCachePolicy::toolContaining(item.url, home)) {
            developerActivity = m_developerActivity();
            break;
        }
    }
    std::optional<AIToolCachePolicy::Activity> aiActivity;
    for (const JunkItem &item : items) {
        if (AIToolRule::rule(item.ruleID) || AIToolRule::ruleMatching(item.url, home)) {
            aiActivity = m_aiActivity();
            break;
        }
    }

    // Read once per plan: something mounted at or below an item is never moved with it.
    const std::optional<QStringList> mountPoints = MountPoints::current();
    // Holds the verdict for the item at the same index. The duplicate pass can add a reason to an
    // entry that already has a snapshot, so the reason has to be looked at first.
    struct Planned
    {
        std::optional<QString> skipReason;
        std::optional<CleanFileSnapshot> snapshot;
    };
    QList<Planned> planned;
    planned.reserve(items.size());
    QSet<QString> seen;
    for (const JunkItem &item : items) {
        Planned &result = planned.emplace_back();
        if (!keep.contains(item.id)) {
            result.skipReason = tr(overlapText);
            continue;
        }
        const QString path = Paths::standardize(item.url);
        if (seen.contains(path)) {
            result.skipReason = tr(overlapText);
            continue;
        }
        // Noted before the other tests, so of two items with one path the second is reported as an
        // overlap even when the first is then refused as protected.
        seen.insert(path);
        if (auto reason = preflight(item, running, developerActivity, aiActivity)) {
            result.skipReason = reason;
            continue;
        }
        if (auto problem = mountProblem(mountPoints, item)) {
            result.skipReason = problem;
            continue;
        }
        const auto snapshot = CleanFileSnapshot::capture(item.url, *m_fileManager);
        if (!snapshot) {
            result.skipReason = tr(unreadableText);
            continue;
        }
        result.snapshot = snapshot.value();
    }

    // Duplicate copies: never the last copy of a file, judged against the copies that go too.
    QSet<QString> moving;
    // The set is complete before any copy is judged and does not shrink as copies are refused, so
    // the item order has no influence: with copies A and B both going, A is judged against B and B
    // against A.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!planned[i].skipReason)
            moving.insert(Paths::standardize(items[i].url));
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!planned[i].skipReason)
            planned[i].skipReason = duplicateProblem(items[i], moving);
    }

    for (qsizetype i = 0; i < items.size(); ++i) {
        const JunkItem &item = items[i];
        if (planned[i].skipReason) {
            plan.skipped.append(CleanPlan::Skip{item, *planned[i].skipReason});
            continue;
        }
        // An item without a reason went through the whole first pass, so its snapshot is set.
        plan.fileSnapshots.insert(item.id, *planned[i].snapshot);
        plan.allowed.append(item);
    }
    return plan;
}

std::optional<QString> CleanerEngine::duplicateProblem(const JunkItem &item, const QSet<QString> &moving)
{
    if (item.category != JunkCategory::duplicate)
        return std::nullopt;
    QSet<QString> others = moving;
    // The set includes the item itself, which must not count among the other copies that go.
    others.remove(Paths::standardize(item.url));
    if (auto problem = DuplicateCleaner::keeperProblem(item, others))
        return problem;
    return DuplicateCleaner::changedSinceScan(item);
}

// A missing table refuses the item, whereas an empty one goes on to the test, so a caller must not
// pass an empty list for a failed read.
std::optional<QString> CleanerEngine::mountProblem(const std::optional<QStringList> &mountPoints, const JunkItem &item)
{
    // Without the table nothing tells a mount below the item from a folder.
    if (!mountPoints)
        return tr(mountTableText);
    if (MountPoints::containsMountPoint(*mountPoints, item.url))
        return tr(mountPointText);
    return std::nullopt;
}

// Returns the first reason against the item, or nothing when it may go on. The tests of the path
// itself come before the questions about running programs, so a protected path is reported as such
// even while its tool runs.
std::optional<QString> CleanerEngine::preflight(const JunkItem &item, const QSet<QString> &running,
                                                const std::optional<DeveloperCachePolicy::Activity> &developerActivity,
                                                const std::optional<AIToolCachePolicy::Activity> &aiActivity) const
{
    const QString path = Paths::standardize(item.url);
    const QString &home = m_protector.home();

    if (m_protector.containsSymbolicLink(path))
        return tr(linkInPathText);
    if (!m_protector.isCleanable(path))
        return tr(protectedText);
    if (!m_fileManager->exists(path))
        return tr(removedText);
    if (m_fileManager->isSymbolicLink(path).value_or(false))
        return tr(symbolicLinkText);
    // Only the session's logs lie directly in the home folder: one still being written frees
    // nothing when moved, since its writer keeps it.
    if (Paths::parent(path) == home && m_heldOpen(path) != false)
        return tr(heldOpenText);

    // A tool's rule covers only that tool's units. The next test goes by the path instead, and so
    // also catches items that carry another rule.
    if (const auto tool = DeveloperCachePolicy::toolForRuleID(item.ruleID);
        tool && !DeveloperCachePolicy::isInside(path, tool->units, home))
        return tr(protectedText);
    if (const auto tool = DeveloperCachePolicy::toolContaining(path, home)) {
        if (!DeveloperCachePolicy::isInside(path, tool->units, home))
            return tr(protectedText);
        const DeveloperCachePolicy::Activity activity = developerActivity ? *developerActivity : m_developerActivity();
        // Programs count as running if either the activity or the caller's set names them.
        if (auto reason = DeveloperCachePolicy::blockedReason(*tool, activity.bundleIDs | running, activity))
            return reason;
    }

    if (AIToolRule::isProtectedPath(path, home))
        return tr(protectedText);
    if (const auto rule = AIToolRule::rule(item.ruleID)) {
        if (!AIToolCachePolicy::isEligible(path, *rule, home))
            return tr(protectedText);
        const AIToolCachePolicy::Activity activity = aiActivity ? *aiActivity : m_aiActivity();
        if (auto reason = AIToolCachePolicy::blockedReason(rule->tool, activity.bundleIDs, activity.processes))
            return reason;
    } else if (AIToolRule::isInsideCacheRoot(path, home)) {
        // Inside an AI tool's cache root an item needs one of the AI rules; without it, the item
        // is refused whether or not the tool runs.
        return tr(protectedText);
    }
    // Items of the AI tools' own rules answer to their tool's activity, not to the owner test.
    if (AIToolRule::ruleMatching(path, home))
        return std::nullopt;

    // The desktop search's caches belong to their indexers, wherever their XDG folders are.
    if (const auto entry = SpotlightCachePolicy::entryContaining(path, home);
        entry && !entry->indexer.isEmpty() && running.contains(entry->indexer))
        return formatText(tr(indexerRunningText), {entry->indexer});
    if (const auto owner = runningOwnerBundleID(path, running))
        return formatText(tr(appRunningText), {*owner});
    return std::nullopt;
}
