/*
 * Turns the user's folder rules into cleanable items. For each enabled rule it checks the folder,
 * works out an age cutoff, and walks the tree with a filter that builds an item from each file
 * that passes. The finds of all rules share one list with a common cap, so earlier rules use up
 * room first. A cancelled scan still returns what it has found, sorted like a complete one.
 */
#include "Services/CustomFolderStage.h"

#include "Platform/FileStat.h"
#include "Platform/FolderWalker.h"
#include "Platform/PackageFolders.h"
#include "Platform/Paths.h"
#include "Foundation/Saturating.h"
#include "Services/PathProtector.h"
#include "Services/StageFiles.h"
#include "Platform/NativePath.h"

#include <algorithm>
#include <limits>

#include <sys/stat.h>

namespace {

// Beyond this many days (about 270,000 years) the calendar is not asked.
constexpr qint64 maximumCalendarDays = 100'000'000;

// Nanoseconds are cut down to whole milliseconds and the test is strict: 10 s and 999,999 ns
// becomes 10,000 ms, which is not earlier than a cutoff of 10,000.
bool isEarlierThan(const struct timespec &time, qint64 instantMs)
{
    return saturatingAdd(saturatingMul(time.tv_sec, 1000), time.tv_nsec / 1'000'000) < instantMs;
}

// Any failure of the call counts as "no folder", so a rule whose folder was deleted or cannot be
// reached is skipped silently.
bool isFolder(const QString &path)
{
    struct stat st;
    return ::stat(NativePath::encode(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

namespace CustomFolderStage {

QString ruleIdentifier(const CustomScanRule &rule)
{
    return QStringLiteral("custom.") + rule.id.toString(QUuid::WithoutBraces).toLower();
}

qint64 cutoffMilliseconds(const QDateTime &start, qint64 minAgeDays)
{
    const qint64 days = std::max<qint64>(minAgeDays, 0);
    if (days == 0)
        return start.toMSecsSinceEpoch();
    // No time is strictly earlier than the smallest value, so isEarlierThan() rejects every file
    // for such a rule.
    if (days > maximumCalendarDays)
        return std::numeric_limits<qint64>::min();
    // Steps by calendar days, not by 24-hour blocks: 30 days before 31 March 12:00 is 1 March
    // 12:00 local time, even across a clock change.
    const QDateTime moved = start.addDays(-days);
    if (!moved.isValid())
        return std::numeric_limits<qint64>::min();
    return moved.toMSecsSinceEpoch();
}

} // namespace CustomFolderStage

ScanOutcome scanCustomFolders(const QList<CustomScanRule> &rules, const QString &home, const ScanHooks &hooks)
{
    return scanCustomFolders(rules, home, hooks, QDateTime::currentDateTime());
}

ScanOutcome scanCustomFolders(const QList<CustomScanRule> &rules, const QString &home, const ScanHooks &hooks,
                              const QDateTime &now, const FileSize::WalkOptions &walk)
{
    ScanOutcome outcome;
    const PathProtector protector(home);
    // The trailing slash keeps out the home folder itself and siblings that share its beginning:
    // with home "/Users/a", the path "/Users/ab/x" does not match.
    const QString homePrefix = protector.home() + QLatin1Char('/');
    const QString consequence = QStringLiteral("删除后可能需要重新生成或重新下载。");

    for (const CustomScanRule &rule : rules) {
        if (!rule.enabled)
            continue;
        if (hooks.cancelled())
            break;
        if (outcome.items.size() >= CustomFolderStage::maximumItems)
            break;
        const QString folder = Paths::standardize(rule.path);
        if (!isFolder(folder) || !folder.startsWith(homePrefix))
            continue;
        const qint64 cutoffMs = CustomFolderStage::cutoffMilliseconds(now, rule.minAgeDays);
        JunkItem pattern;
        pattern.category = JunkCategory::cache;
        pattern.ruleID = CustomFolderStage::ruleIdentifier(rule);
        pattern.ruleTitle = QStringLiteral("自定义扫描");
        pattern.risk = Risk::caution;
        pattern.reason = QStringLiteral("来自自定义扫描目录：") + rule.path;
        pattern.consequence = consequence;

        // The finds come in path order before the cap cuts them, so that the same files are
        // kept whatever the number of workers.
        StageFiles::FolderFinds finds = StageFiles::walkFolder(
            folder, walk, hooks,
            [](const FolderWalker::Entry &entry) { return !PackageFolders::isPackageName(entry.name()); },
            [&](const FolderWalker::Entry &entry, const struct stat &st) -> std::optional<JunkItem> {
                // The age and size tests need only the file status already at hand, so they run
                // before the path is built and checked. The filter changes no shared state, which
                // matters when the walk uses several threads.
                if (!isEarlierThan(st.st_mtim, cutoffMs))
                    return std::nullopt;
                const qint64 allocated = FileStat::allocatedSize(st);
                if (allocated <= 0)
                    return std::nullopt;
                const QString path = entry.path();
                if (!protector.isCleanable(path))
                    return std::nullopt;
                return StageFiles::fileItem(pattern, path, allocated, st);
            });
        QList<JunkItem> &items = finds.items;
        // With 280 items collected and 50 new finds, room is 20 and the last 30 in path order are
        // dropped.
        const qsizetype room = CustomFolderStage::maximumItems - outcome.items.size();
        if (items.size() > room)
            items.resize(room);
        // Appended before the cancel test, so the partial finds of an interrupted walk are kept.
        outcome.items.append(std::move(items));
        if (finds.cancelled)
            break;
    }

    StageFiles::sortLargestFirst(outcome.items);
    return outcome;
}
