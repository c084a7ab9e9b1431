#include "Services/RuleScan.h"

#include "Platform/FileStat.h"
#include "Platform/FolderWalker.h"
#include "Platform/PackageFolders.h"
#include "Platform/Paths.h"
#include "Platform/PlatformError.h"
#include "Services/AIToolRule.h"
#include "Services/FileSize.h"
#include "Services/PathPattern.h"
#include "Services/XcodeArchive.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#include <sys/stat.h>

namespace RuleScan {

namespace {

const QString xcodeArchivesRuleID = QStringLiteral("dev.xcode.archives");

// The existence test of the file manager: follows a final link, so a dangling one is absent.
bool existsFollowingLinks(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

ItemKind kindOf(const QString &path, const FileStat::Info &info)
{
    if (info.isDirectory())
        return PackageFolders::isPackageName(Paths::lastComponent(path)) ? ItemKind::package : ItemKind::directory;
    return ItemKind::file;
}

// Sizes a rule's folders on a few threads of its own ahead of the scan, which replays each
// walk in candidate order on its own thread: for every entry a walk met, `isCancelled` is
// polled and then `visit` told, exactly as if the walk ran there. A stop seen in the replay
// stops the walks still running.
class FolderSizer
{
public:
    explicit FolderSizer(QStringList folders) : m_folders(std::move(folders)), m_slots(std::size_t(m_folders.size()))
    {
        const int workers = int(std::min<qsizetype>(m_folders.size(), ParallelFolderWalker::defaultThreadCount()));
        for (int i = 0; i < workers; ++i)
            m_threads.emplace_back([this] { work(); });
    }

    ~FolderSizer()
    {
        m_stop.store(true, std::memory_order_relaxed);
        m_threads.clear();
    }

    FolderSizer(const FolderSizer &) = delete;
    FolderSizer &operator=(const FolderSizer &) = delete;

    // The size of one folder once its walk is replayed; nothing when the replay saw a stop.
    std::optional<qint64> replay(qsizetype index, const ScanHooks &hooks)
    {
        Slot &slot = m_slots[std::size_t(index)];
        qint64 delivered = 0;
        for (;;) {
            bool finished = false;
            qint64 bytes = 0;
            {
                std::lock_guard lock(m_mutex);
                finished = slot.finished;
                bytes = slot.bytes;
            }
            const qint64 entries = slot.entries.load(std::memory_order_relaxed);
            for (; delivered < entries; ++delivered) {
                if (hooks.cancelled()) {
                    m_stop.store(true, std::memory_order_relaxed);
                    return std::nullopt;
                }
                if (hooks.visit)
                    hooks.visit();
            }
            if (finished)
                return bytes;
            std::unique_lock lock(m_mutex);
            m_progress.wait_for(lock, std::chrono::milliseconds(1), [&] {
                return slot.finished || slot.entries.load(std::memory_order_relaxed) != entries;
            });
        }
    }

private:
    struct Slot
    {
        std::atomic<qint64> entries{0};
        bool finished = false; // with `bytes`, guarded by the sizer's mutex
        qint64 bytes = 0;
    };

    void work()
    {
        for (;;) {
            const qsizetype i = m_next.fetch_add(1, std::memory_order_relaxed);
            if (i >= m_folders.size() || m_stop.load(std::memory_order_relaxed))
                return;
            Slot &slot = m_slots[std::size_t(i)];
            const qint64 bytes = FileSize::directoryStats(
                                     m_folders[i], [this] { return m_stop.load(std::memory_order_relaxed); },
                                     [&slot] { slot.entries.fetch_add(1, std::memory_order_relaxed); })
                                     .bytes;
            std::lock_guard lock(m_mutex);
            slot.bytes = bytes;
            slot.finished = true;
            m_progress.notify_all();
        }
    }

    const QStringList m_folders;
    std::vector<Slot> m_slots;
    std::atomic<qsizetype> m_next{0};
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_progress;
    std::vector<std::jthread> m_threads; // last: joined first
};

} // namespace

QStringList includedURLs(const ScanRule &rule, const QString &home)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &pattern : rule.includes) {
        for (const QString &url : expandPathPattern(pattern, home)) {
            const QString standardized = Paths::standardize(url);
            if (seen.contains(standardized))
                continue;
            seen.insert(standardized);
            out.append(url);
        }
    }
    return out;
}

ScanOutcome scanRule(const ScanRule &rule, const PathProtector &protector, const QString &home,
                     const ScanHooks &hooks, const std::optional<DeveloperCachePolicy::Activity> &activity,
                     const std::optional<QDateTime> &startTime)
{
    const QDateTime start = startTime.value_or(QDateTime::currentDateTimeUtc());
    const std::optional<DeveloperCachePolicy::Tool> ownTool = DeveloperCachePolicy::toolForRuleID(rule.id);
    const QStringList candidates = includedURLs(rule, home);

    std::optional<DeveloperCachePolicy::Activity> heldActivity = activity;
    const auto developerActivity = [&heldActivity]() -> const DeveloperCachePolicy::Activity & {
        if (!heldActivity)
            heldActivity = DeveloperCachePolicy::currentActivity();
        return *heldActivity;
    };

    ScanOutcome outcome;

    // A developer tool's own rule is judged as a whole before any candidate.
    if (ownTool) {
        if (hooks.cancelled())
            return {};
        if (std::none_of(candidates.begin(), candidates.end(), existsFollowingLinks))
            return {};
        const DeveloperCachePolicy::Activity &now = developerActivity();
        if (const std::optional<QString> reason = DeveloperCachePolicy::blockedReason(*ownTool, now.bundleIDs, now)) {
            const QString path = rule.includes.isEmpty() ? rule.title : rule.includes.first();
            outcome.warnings.append(ScanWarning::make(path, *reason));
            return outcome;
        }
    }

    // Every candidate is checked first without the hooks; the folders among the survivors
    // are then sized together, and the hooks see the candidates and the walks' entries in
    // candidate order, as if each walk ran in turn.
    struct Step
    {
        QString candidate;
        std::optional<ScanWarning> warning;
        std::optional<FileStat::Info> info; // nothing: skipped
        std::optional<QDateTime> modified;
        qsizetype folder = -1; // index into `folders`
    };
    std::vector<Step> steps;
    QStringList folders;
    for (const QString &candidate : candidates) {
        Step &step = steps.emplace_back();
        step.candidate = candidate;
        if (!protector.isCleanable(candidate) || protector.containsSymbolicLink(candidate))
            continue;
        if (ownTool && !DeveloperCachePolicy::isInside(candidate, ownTool->units, home))
            continue;

        if (const std::optional<DeveloperCachePolicy::Tool> owner = DeveloperCachePolicy::toolContaining(candidate, home)) {
            if (!DeveloperCachePolicy::isInside(candidate, owner->units, home))
                continue;
            const DeveloperCachePolicy::Activity &now = developerActivity();
            if (const std::optional<QString> reason = DeveloperCachePolicy::blockedReason(*owner, now.bundleIDs, now)) {
                step.warning = ScanWarning::make(candidate, *reason);
                continue;
            }
        }

        // The AI coding tools' caches and data belong to their own page.
        if (AIToolRule::isProtectedPath(candidate, home) || AIToolRule::isInsideCacheRoot(candidate, home))
            continue;
        if (rule.isExcluded(candidate, home))
            continue;

        const std::optional<FileStat::Info> info = FileStat::info(candidate);
        if (!info) {
            const int error = errno;
            step.warning = ScanWarning::make(
                candidate,
                PlatformError::fromErrno(error, PlatformError::FileOperation::read, candidate).localizedDescription);
            continue;
        }
        if (info->isSymbolicLink())
            continue;

        const std::optional<QDateTime> modified =
            info->modificationDate.isValid() ? std::optional<QDateTime>(info->modificationDate) : std::nullopt;
        if (rule.minAgeDays && modified) {
            const qint64 ageMs = modified->msecsTo(start);
            const long double required = static_cast<long double>(*rule.minAgeDays) * 86'400'000.0L;
            if (required > static_cast<long double>(ageMs))
                continue;
        }
        step.info = info;
        step.modified = modified;
        if (info->isDirectory()) {
            step.folder = folders.size();
            folders << candidate;
        }
    }

    std::optional<FolderSizer> sizer;
    if (folders.size() > 1)
        sizer.emplace(folders);
    for (const Step &step : steps) {
        if (hooks.cancelled())
            return outcome;
        if (hooks.visit)
            hooks.visit();
        if (step.warning)
            outcome.warnings.append(*step.warning);
        if (!step.info)
            continue;
        const QString &candidate = step.candidate;
        const FileStat::Info *info = &*step.info;
        const std::optional<QDateTime> &modified = step.modified;

        // Files carry their allocated size; a folder is measured by walking it.
        qint64 size = 0;
        if (step.folder >= 0 && sizer) {
            const std::optional<qint64> measured = sizer->replay(step.folder, hooks);
            if (!measured)
                return outcome;
            size = *measured;
        } else if (step.folder >= 0) {
            size = FileSize::directoryStats(candidate, hooks.cancelTest(), hooks.visitor()).bytes;
        } else {
            size = info->allocatedSize;
        }

        if (hooks.cancelled())
            return outcome;
        if (size <= 0)
            continue;

        JunkItem item;
        item.id = QUuid::createUuid();
        item.url = candidate;
        item.category = rule.category;
        item.ruleID = rule.id;
        item.ruleTitle = rule.title;
        item.kind = kindOf(candidate, *info);
        item.allocatedSize = size;
        item.lastModified = modified;
        item.risk = rule.risk;
        item.reason = rule.reason;
        item.consequence = rule.consequence;
        if (rule.id == xcodeArchivesRuleID) {
            if (const std::optional<XcodeArchive::Details> details = XcodeArchive::read(candidate)) {
                item.displayName = details->title();
                item.groupTitle = details->appName;
            }
        }
        outcome.items.append(std::move(item));
    }
    return outcome;
}

} // namespace RuleScan
