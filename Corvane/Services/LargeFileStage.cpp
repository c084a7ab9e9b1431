#include "Services/LargeFileStage.h"

#include "Platform/FileStat.h"
#include "Platform/FolderWalker.h"
#include "Platform/PackageFolders.h"
#include "Foundation/Saturating.h"
#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Services/StageFiles.h"
#include "Foundation/TextFormat.h"

#include <algorithm>

#include <sys/stat.h>

namespace {

constexpr qint64 millisecondsPerDay = 86'400'000;

// Whether a file time lies after an instant given in milliseconds since the epoch.
bool isLaterThan(const struct timespec &time, qint64 instantMs)
{
    const qint64 floorMs = saturatingAdd(saturatingMul(time.tv_sec, 1000), time.tv_nsec / 1'000'000);
    return floorMs > instantMs || (floorMs == instantMs && time.tv_nsec % 1'000'000 > 0);
}

bool isNodeModules(const QByteArray &name)
{
    return name == "node_modules";
}

} // namespace

namespace LargeFileStage {

QString reasonText(qint64 thresholdBytes, qint64 minAgeDays)
{
    return formatText(localizedText(QStringLiteral("大于 %@，且 %lld 天以上没有修改。")),
                      {formatByteCount(quint64(std::max<qint64>(thresholdBytes, 0))), minAgeDays});
}

} // namespace LargeFileStage

ScanOutcome scanLargeFiles(const ScanSettings &settings, const ScanHooks &hooks)
{
    return scanLargeFiles(settings, hooks, QDateTime::currentDateTimeUtc());
}

ScanOutcome scanLargeFiles(const ScanSettings &settings, const ScanHooks &hooks, const QDateTime &now,
                           const FileSize::WalkOptions &walk)
{
    ScanOutcome outcome;
    const qint64 threshold = settings.largeFileThresholdBytes;
    if (threshold < 1 || settings.largeFileRoots.isEmpty())
        return outcome;

    const qint64 minAge = settings.largeFileMinAgeDays;
    const bool testsAge = minAge > 0;
    const qint64 cutoffMs =
        saturatingSub(now.toMSecsSinceEpoch(), saturatingMul(std::max<qint64>(minAge, 0), millisecondsPerDay));
    JunkItem pattern;
    pattern.category = JunkCategory::bigFile;
    pattern.ruleID = QStringLiteral("user.bigfiles");
    pattern.ruleTitle = QStringLiteral("大文件");
    pattern.risk = Risk::caution;
    pattern.reason = LargeFileStage::reasonText(threshold, minAge);
    pattern.consequence = localizedText(QStringLiteral("删除后不可恢复，请先确认这个文件不再需要。"));

    // Each root is walked by several workers; each keeps its own finds, and the finds are
    // put in path order before they are ranked, so that equal sizes rank the same way
    // whatever the thread count. The hooks run on this thread only.
    bool cancelled = false;
    // A root may lead to its folder through a link of its own (a personal folder kept on
    // another disk); roots that lead to one folder give its files once.
    StageFiles::LinkedRoots linkedRoots;
    for (const QString &root : settings.largeFileRoots) {
        if (cancelled || hooks.cancelled())
            break;
        // A missing root, or a file in place of the folder, contributes nothing.
        StageFiles::FolderFinds finds = StageFiles::walkFolder(
            root, walk, hooks,
            [](const FolderWalker::Entry &entry) {
                const QByteArray name = entry.nameBytes();
                // Packages are one document to the user: neither they nor their contents
                // are reported. Hidden folders and node_modules are not entered.
                return !(name.startsWith('.') || isNodeModules(name) || PackageFolders::isPackageName(entry.name()));
            },
            [&](const FolderWalker::Entry &entry, const struct stat &st) -> std::optional<JunkItem> {
                const qint64 allocated = FileStat::allocatedSize(st);
                if (allocated < threshold)
                    return std::nullopt;
                if (testsAge && isLaterThan(st.st_mtim, cutoffMs))
                    return std::nullopt;
                return StageFiles::fileItem(pattern, entry.path(), allocated, st);
            },
            &linkedRoots);
        cancelled = finds.cancelled;
        outcome.items.append(std::move(finds.items));
    }

    StageFiles::sortLargestFirst(outcome.items);
    if (outcome.items.size() > LargeFileStage::maximumItems)
        outcome.items.resize(LargeFileStage::maximumItems);
    return outcome;
}
