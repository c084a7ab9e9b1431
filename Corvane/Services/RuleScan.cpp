/*
 * Turns one rule into junk items in three passes: its patterns become distinct places, each place
 * is checked without touching the hooks, and the surviving folders are sized in parallel while the
 * results are reported in candidate order. Sizing carries the thread pool across rules, and its
 * look-ahead thread runs the same expansion and checks to queue folders of later rules early. Both
 * sides build their queue keys from the rule index and the candidate index, so startRule has to be
 * called before each scanRule that shares a Sizing. Look-ahead results only warm the pool;
 * warnings and items come from scanRule alone.
 */
#include "Services/RuleScan.h"

#include "Platform/FileStat.h"
#include "Platform/FolderSizePool.h"
#include "Platform/PackageFolders.h"
#include "Platform/Paths.h"
#include "Platform/PlatformError.h"
#include "Platform/UserDirs.h"
#include "Services/AIToolRule.h"
#include "Services/PathPattern.h"
#include "Services/SizedFolders.h"
#include "Services/XcodeArchive.h"
#include "Platform/NativePath.h"

#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <thread>
#include <vector>
#include <sys/stat.h>

namespace RuleScan {

namespace {

const QString xcodeArchivesRuleID = QStringLiteral("dev.xcode.archives");

// The existence test of the file manager: follows a final link, so a dangling one is absent.
bool existsFollowingLinks(const QString &path)
{
    struct stat st
    { };
    return ::stat(NativePath::encode(path).constData(), &st) == 0;
}

// A folder counts as a package by its name alone; its content is not looked at.
ItemKind kindOf(const QString &path, const FileStat::Info &info)
{
    if (info.isDirectory())
        return PackageFolders::isPackageName(Paths::lastComponent(path)) ? ItemKind::package : ItemKind::directory;
    return ItemKind::file;
}

// Keys order the folders of a scan: rule by rule, candidate by candidate.
qint64 sizingKey(qsizetype rule, qsizetype candidate)
{
    // The rule fills the bits above the lowest 24, so rule 2, candidate 5 gives 2 * 16777216 + 5 =
    // 33554437. The order holds while a rule has fewer than 16777216 candidates.
    return (qint64(rule) << 24) + qint64(candidate);
}

// A candidate place, and whether its pattern named it as a whole folder (a pattern ending in
// "/"): such a place that is missing or is no folder is no finding.
struct Place
{
    QString url;
    bool wholeFolder = false;
};

// The size test keeps the pattern "/" alone from counting as a whole folder.
bool namesWholeFolder(const QString &pattern)
{
    return pattern.size() > 1 && pattern.endsWith(QLatin1Char('/'));
}

// One candidate after the checks that need no hook.
struct Step
{
    QString candidate;
    std::optional<ScanWarning> warning;
    std::optional<FileStat::Info> info; // nothing: skipped
    std::optional<QDateTime> modified;
    bool isFolder = false;
};

// The developer activity of a rule scan, gathered at most once; none when looking ahead.
using ActivityFor = std::function<const DeveloperCachePolicy::Activity *()>;

// Checks every candidate without the hooks. Without an activity (looking ahead) the
// developer tools veto nothing.
std::vector<Step> checkCandidates(const ScanRule &rule, const QList<Place> &candidates, const PathProtector &protector,
                                  const QString &home, const QDateTime &start,
                                  const std::optional<DeveloperCachePolicy::Tool> &ownTool, const ActivityFor &activity,
                                  const std::atomic<bool> *stop = nullptr)
{
    std::vector<Step> steps;
    steps.reserve(std::size_t(candidates.size()));
    for (const Place &place : candidates) {
        if (stop && stop->load(std::memory_order_relaxed))
            break;
        const QString &candidate = place.url;
        // Every candidate reached gets a step, skipped ones too, so a step's index equals its
        // candidate's index. The sizing keys of the look-ahead and of scanRule rely on that. A
        // step left without info and without a warning is skipped silently.
        Step &step = steps.emplace_back();
        step.candidate = candidate;
        if (!protector.isCleanable(candidate) || protector.containsSymbolicLink(candidate))
            continue;
        // A tool's own rule may only reach places inside that tool's units, whatever its patterns
        // expand to.
        if (ownTool && !DeveloperCachePolicy::isInside(candidate, ownTool->units, home))
            continue;

        // This holds for every rule: a general pattern that lands in a developer tool's area must
        // also stay within the tool's units and respect its veto while it is busy.
        if (const std::optional<DeveloperCachePolicy::Tool> owner =
                DeveloperCachePolicy::toolContaining(candidate, home)) {
            if (!DeveloperCachePolicy::isInside(candidate, owner->units, home))
                continue;
            // The activity is asked for only here, so a rule that reaches no tool's place does not
            // cause it to be gathered.
            if (const DeveloperCachePolicy::Activity *now = activity()) {
                if (const std::optional<QString> reason =
                        DeveloperCachePolicy::blockedReason(*owner, now->bundleIDs, *now)) {
                    step.warning = ScanWarning::make(candidate, *reason);
                    continue;
                }
            }
        }

        // The AI coding tools' caches and data belong to their own page.
        if (AIToolRule::isProtectedPath(candidate, home) || AIToolRule::isInsideCacheRoot(candidate, home))
            continue;
        if (rule.isExcluded(candidate, home))
            continue;

        const std::optional<FileStat::Info> info = FileStat::info(candidate);
        if (!info) {
            // errno is copied at once, because any later call may overwrite it.
            const int error = errno;
            if (place.wholeFolder && (error == ENOENT || error == ENOTDIR))
                continue;
            step.warning =
                ScanWarning::make(candidate,
                                  PlatformError::fromErrno(error, PlatformError::FileOperation::read, candidate)
                                      .localizedDescription);
            continue;
        }
        // The information describes the link itself, not its target, so a candidate that is a link
        // is dropped here and never followed.
        if (info->isSymbolicLink() || (place.wholeFolder && !info->isDirectory()))
            continue;

        const std::optional<QDateTime> modified =
            info->modificationDate.isValid() ? std::optional<QDateTime>(info->modificationDate) : std::nullopt;
        // A minimum of 30 days requires 30 * 86,400,000 = 2,592,000,000 ms; an item of exactly
        // that age passes. A modification time after the start gives a negative age, which is too
        // young for any positive minimum. An item without a valid time is not held back by its
        // age.
        if (rule.minAgeDays && modified) {
            const qint64 ageMs = modified->msecsTo(start);
            const long double required = static_cast<long double>(*rule.minAgeDays) * 86'400'000.0L;
            if (required > static_cast<long double>(ageMs))
                continue;
        }
        step.info = info;
        step.modified = modified;
        step.isFolder = info->isDirectory();
    }
    return steps;
}

QList<Place> includedPlaces(const ScanRule &rule, const QString &home)
{
    QList<Place> out;
    QSet<QString> seen;
    for (const QString &pattern : includedPatterns(rule, home)) {
        const bool wholeFolder = namesWholeFolder(pattern);
        for (const QString &url : expandPathPattern(pattern, home)) {
            // The standardised form serves only to find duplicates; the first spelling is the one
            // kept. If two patterns reach the same place, the earlier one also decides whether it
            // counts as a whole folder.
            const QString standardized = Paths::standardize(url);
            if (seen.contains(standardized))
                continue;
            seen.insert(standardized);
            out.append({url, wholeFolder});
        }
    }
    return out;
}

} // namespace

// Lives on the heap so that the look-ahead thread's reference to it stays valid for as long as the
// thread runs. The pool must outlast that thread, which queues folders in it.
struct Sizing::Shared
{
    FolderSizePool pool;
    std::atomic<qsizetype> currentRule{0};
    std::atomic<bool> stop{false};
    std::jthread lookAhead; // last: joined first

    explicit Shared(int threads) : pool(threads) { }
};

Sizing::Sizing(int threads) : m_shared(std::make_unique<Shared>(threads)) { }

// Both stops come before the members are destroyed: the flag lets the look-ahead leave its loops,
// so the join that follows does not wait for the remaining rules.
Sizing::~Sizing()
{
    m_shared->stop.store(true, std::memory_order_relaxed);
    m_shared->pool.stop();
}

void Sizing::lookAhead(const QList<ScanRule> &rules, const PathProtector &protector, const QString &home)
{
    Shared &s = *m_shared;
    // The rules and the home path are copied into the thread, while the protector is only
    // referenced and has to stay alive until the join.
    s.lookAhead = std::jthread([&s, rules, &protector, home] {
        const QDateTime start = QDateTime::currentDateTimeUtc();
        // A null activity makes checkCandidates skip the veto. A folder queued here may thus still
        // be refused when its rule runs, which costs only the sizing.
        const ActivityFor noActivity = [] { return nullptr; };
        for (qsizetype r = 0; r < rules.size(); ++r) {
            if (s.stop.load(std::memory_order_relaxed))
                return;
            // The scan may have overtaken this thread. The relaxed load is enough, since a stale
            // index only leads to work done early for a rule that no longer needs it.
            if (r < s.currentRule.load(std::memory_order_relaxed))
                continue; // that rule measures its own folders
            const ScanRule &rule = rules[r];
            const std::vector<Step> steps =
                checkCandidates(rule, includedPlaces(rule, home), protector, home, start,
                                DeveloperCachePolicy::toolForRuleID(rule.id), noActivity, &s.stop);
            for (std::size_t i = 0; i < steps.size(); ++i) {
                // Files need no walk, because their size already comes with their file
                // information.
                if (steps[i].isFolder)
                    s.pool.prefetch(steps[i].candidate, sizingKey(r, qsizetype(i)));
            }
        }
    });
}

void Sizing::startRule(qsizetype index)
{
    // Sets both the key prefix that scanRule uses for its requests and the point below which the
    // look-ahead skips rules.
    m_shared->currentRule.store(index, std::memory_order_relaxed);
}

qsizetype Sizing::currentRule() const
{
    return m_shared->currentRule.load(std::memory_order_relaxed);
}

FolderSizePool &Sizing::pool()
{
    return m_shared->pool;
}

QStringList includedPatterns(const ScanRule &rule, const QString &home)
{
    // "~/Downloads" also names the download folder the user configured (a localised name
    // such as "~/下载"), read from user-dirs once per rule and only when a pattern needs it.
    const QString downloads = QStringLiteral("~/Downloads");
    // Stays empty until the first pattern below the download folder, so other rules never read the
    // configuration.
    std::optional<QString> configured;
    QStringList out;
    for (const QString &pattern : rule.includes) {
        out.append(pattern);
        if (pattern != downloads && !pattern.startsWith(downloads + QLatin1Char('/')))
            continue;
        if (!configured) {
            const QString download = QString::fromLatin1(UserDirs::download);
            configured = UserDirs::read(home).value(download, UserDirs::defaultName(download));
        }
        if (*configured != UserDirs::defaultName(QString::fromLatin1(UserDirs::download)))
            out.append(QStringLiteral("~/") + *configured + pattern.mid(downloads.size()));
    }
    return out;
}

QStringList includedURLs(const ScanRule &rule, const QString &home)
{
    QStringList out;
    for (const Place &place : includedPlaces(rule, home))
        out.append(place.url);
    return out;
}

ScanOutcome scanRule(const ScanRule &rule, const PathProtector &protector, const QString &home, const ScanHooks &hooks,
                     const std::optional<DeveloperCachePolicy::Activity> &activity,
                     const std::optional<QDateTime> &startTime, Sizing *sizing)
{
    // Taken once, so all candidates of the rule are measured against the same moment.
    const QDateTime start = startTime.value_or(QDateTime::currentDateTimeUtc());
    const std::optional<DeveloperCachePolicy::Tool> ownTool = DeveloperCachePolicy::toolForRuleID(rule.id);
    const QList<Place> candidates = includedPlaces(rule, home);

    // Starts as the caller's activity if there is one. Otherwise the first use fills it, and the
    // tool's veto and the candidate checks then judge by the same reading.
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
        // If no place of the tool exists, the rule ends without a warning and without gathering
        // the activity, even if the tool is running.
        if (std::none_of(candidates.begin(), candidates.end(),
                         [](const Place &place) { return existsFollowingLinks(place.url); }))
            return {};
        const DeveloperCachePolicy::Activity &now = developerActivity();
        if (const std::optional<QString> reason = DeveloperCachePolicy::blockedReason(*ownTool, now.bundleIDs, now)) {
            // The warning concerns the whole rule, so it carries the first pattern as written, or
            // the title when the rule has no patterns.
            const QString path = rule.includes.isEmpty() ? rule.title : rule.includes.first();
            outcome.warnings.append(ScanWarning::make(path, *reason));
            return outcome;
        }
    }

    // Every candidate is checked first without the hooks; the folders among the survivors
    // are then sized together (with those of later rules, when the scan looks ahead), and
    // the hooks see the candidates and the walks' entries in candidate order, as if each
    // walk ran in turn.
    const ActivityFor activityFor = [&developerActivity] { return &developerActivity(); };
    const std::vector<Step> steps = checkCandidates(rule, candidates, protector, home, start, ownTool, activityFor);

    // Declared at function level because the slots requested from its pool are replayed further
    // down. It is created only when the caller gave no sizing and at least one folder has to be
    // measured.
    std::optional<Sizing> ownSizing;
    if (!sizing && std::any_of(steps.begin(), steps.end(), [](const Step &step) { return step.isFolder; }))
        sizing = &ownSizing.emplace();
    std::vector<int> slotOf(steps.size(), -1);
    // Without a shared sizing the index has no other rules to be ordered against, and a new Sizing
    // reports 0.
    const qsizetype ruleIndex = sizing ? sizing->currentRule() : 0;
    // All folders are requested before the first is replayed, so they can be sized side by side
    // while the loop below waits for them in order.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].isFolder) {
            const FileStat::Identity &identity = steps[i].info->identity;
            slotOf[i] = sizing->pool().request(steps[i].candidate, sizingKey(ruleIndex, qsizetype(i)),
                                               {identity.device, identity.inode});
        }
    }
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step &step = steps[i];
        // Cancelling keeps what was found so far: the outcome returned holds the items and
        // warnings of the earlier candidates.
        if (hooks.cancelled())
            return outcome;
        // Skipped candidates and those with a warning count as visited too.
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
        qint64 size = info->allocatedSize;
        if (step.isFolder) {
            // An absent size ends the scan at this candidate, and the folder is not listed with a
            // partial size.
            const std::optional<qint64> measured = SizedFolders::replay(sizing->pool(), slotOf[i], hooks);
            if (!measured)
                return outcome;
            size = *measured;
        }

        if (hooks.cancelled())
            return outcome;
        // Nothing would be freed, so an empty folder or a file without allocated blocks is no
        // finding.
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
            // An archive whose details cannot be read stays in the list, without the display name
            // and group title set here.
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
