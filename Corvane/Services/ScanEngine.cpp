/*
 * Carries a junk scan from the rule list to the final report. performScan filters the rules
 * through isKept, then sends each rule and each optional stage through one closure, runStep, which
 * gathers items, warnings and bytes into shared locals. The hooks, set up before the first step,
 * carry cancellation, entry counts and the process snapshot into the steps. Final assembly then
 * removes items and adds the bytes up again. start wraps the same body for a background task.
 */
#include "Services/ScanEngine.h"

#include "Foundation/Localization.h"
#include "Foundation/Saturating.h"
#include "Platform/Paths.h"
#include "Platform/ProcessTable.h"

#include <QDateTime>
#include <QElapsedTimer>

#include <algorithm>
#include <chrono>

namespace {

// A find in a place the clean always refuses (a personal folder: large files and duplicates
// on the Desktop, in Documents, …) is shown for review only.
void markReviewOnly(JunkItem &item, const PathProtector &protector)
{
    // A protected item stays in the results and still counts towards the bytes; only this reason
    // text sets it apart.
    if (!protector.isCleanable(item.url))
        item.reviewOnly = localizedText(QStringLiteral("位于受保护的位置，仅供查看，清理时不会移动。"));
}

} // namespace

// While a stage runs, its title travels in the progress events as currentRuleTitle.
const QString ScanEngine::largeFilesTitle = QStringLiteral("大文件");
const QString ScanEngine::duplicatesTitle = QStringLiteral("重复文件");
const QString ScanEngine::customFoldersTitle = QStringLiteral("自定义扫描");
const QString ScanEngine::leftoversTitle = QStringLiteral("应用残留");

ScanEngine::Environment ScanEngine::Environment::standard()
{
    Environment environment;
    environment.uptime = [] {
        using namespace std::chrono;
        // The steady clock does not jump when the wall clock is set, so the progress throttle can
        // rely on differences between readings.
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    };
    // The leading :: picks the free function; the plain name would find this struct's own member.
    environment.isSandboxed = [] { return ::isSandboxed(); };
    environment.processSnapshot = [] { return ProcessSnapshot::take(); };
    environment.heldOpen = [](const QStringList &paths) { return ProcessTable::areHeldOpen(paths); };
    environment.stages = Stages::standard();
    return environment;
}

ScanEngine::ScanEngine(const QString &home, Environment environment)
    : m_home(home), m_protector(home), m_environment(std::move(environment))
{ }

// A sandboxed scan keeps only rules with no requirement; outside the sandbox the fda rules join
// them, and root rules are dropped in both cases.
bool ScanEngine::isKept(const ScanRule &rule, bool sandboxed)
{
    switch (rule.requirement) {
    case RuleRequirement::none:
        return true;
    case RuleRequirement::fda:
        return !sandboxed;
    case RuleRequirement::root:
        return false;
    }
    // Reached only by a value outside the enumerators, which drops the rule.
    return false;
}

void ScanEngine::start(Task &task, const QList<ScanRule> &rules, const ScanSettings &settings) const
{
    // The closure holds copies of the engine, rules and settings, so the scan does not depend on
    // the caller's objects once this returns.
    task.start(
        [engine = *this, rules, settings](const TaskReporter<ScanProgress> &reporter) {
            // Only progress is passed on here: the report is the closure's return value, and
            // forwarding it as well would hand it over twice.
            const auto sink = [&reporter](const Event &event) {
                if (const auto *progress = std::get_if<ScanProgress>(&event))
                    reporter.report(*progress);
            };
            return engine.performScan(rules, settings, reporter.token(), sink);
        },
        Background::normal);
}

ScanReport ScanEngine::performScan(const QList<ScanRule> &rules, const ScanSettings &settings,
                                   const std::shared_ptr<CancellationToken> &token, const EventSink &sink,
                                   const std::function<bool()> &taskCancelled) const
{
    QElapsedTimer clock;
    clock.start();
    const PathProtector protector(m_home);
    const auto uptime = m_environment.uptime;
    // Either source ends the scan, and each may be absent: a null token or an empty function
    // counts as not cancelled.
    const auto cancelled = [&token, &taskCancelled] {
        if (token && token->isCancelled())
            return true;
        return taskCancelled && taskCancelled();
    };

    QList<ScanRule> kept;
    const bool sandboxed = m_environment.isSandboxed();
    std::copy_if(rules.begin(), rules.end(), std::back_inserter(kept),
                 [sandboxed](const ScanRule &rule) { return isKept(rule, sandboxed); });

    QList<JunkItem> items;
    QList<ScanWarning> warnings;
    qint64 reclaimed = 0;
    qint64 completed = 0;
    // Rules dropped by isKept are not in the total, so progress is measured only against work that
    // can run.
    const qint64 total = kept.size() + settings.extraStageCount();
    QString title;
    std::optional<QDateTime> stageStartedAt = QDateTime::currentDateTimeUtc();
    qint64 visited = 0;
    double lastEmission = uptime();

    const auto sendProgress = [&] {
        if (sink)
            sink(ScanProgress{completed, total, title, reclaimed, qint64(items.size()), visited, stageStartedAt});
    };
    const auto throttle = [&] {
        const double now = uptime();
        // With the last event at 10.0 s, a call at 10.1 sends nothing; one at 10.3 sends and
        // becomes the new reference.
        if (now - lastEmission >= progressInterval) {
            lastEmission = now;
            sendProgress();
        }
    };

    ScanHooks hooks;
    hooks.isCancelled = cancelled;
    hooks.visit = [&] {
        ++visited;
        throttle();
    };
    // A heartbeat may send an event but leaves the visited count alone.
    hooks.heartbeat = throttle;

    // One rule or stage: an event at its start, throttled ones while it runs, one at its end.
    const auto runStep = [&](const QString &stepTitle, const std::function<ScanOutcome()> &call) {
        title = stepTitle;
        stageStartedAt = QDateTime::currentDateTimeUtc();
        visited = 0;
        // Restarting the interval here keeps the first throttled event at least progressInterval
        // away from the start event sent next.
        lastEmission = uptime();
        sendProgress();
        ScanOutcome outcome = call();
        for (JunkItem &item : outcome.items) {
            markReviewOnly(item, protector);
            // A running figure: excluded and nested items are still in it, so the final sum can be
            // lower.
            reclaimed = saturatingAdd(reclaimed, item.allocatedSize);
            items.append(std::move(item));
        }
        warnings.append(outcome.warnings);
        // A step during which the scan was cancelled may be partial. Its finds are kept, but it
        // does not count as completed.
        if (!cancelled())
            ++completed;
        sendProgress();
    };

    std::optional<DeveloperCachePolicy::Activity> developerActivity;
    {
        // The rules' folders are sized on threads kept from rule to rule, later rules' ahead.
        RuleScan::Sizing sizing;
        // Sizing starts before the process table is read, so the two overlap.
        if (!kept.isEmpty() && !cancelled())
            sizing.lookAhead(kept, protector, m_home);

        // The process table is read once, while the first folders are being sized, and every
        // veto of this scan decides from that reading. It goes with the scan, also when the
        // scan stops early.
        hooks.processes = std::make_shared<const ProcessSnapshot>(
            m_environment.processSnapshot ? m_environment.processSnapshot() : ProcessSnapshot::take());
        // Worked out once and handed to every rule, so all of them judge by the same activity.
        developerActivity = hooks.processes->developerActivity();
        for (qsizetype i = 0; i < kept.size(); ++i) {
            if (cancelled())
                break;
            const ScanRule &rule = kept[i];
            // The index refers to kept, the list given to lookAhead; both must keep the same
            // order.
            sizing.startRule(i);
            runStep(rule.title, [&] {
                return RuleScan::scanRule(rule, protector, m_home, hooks, developerActivity, std::nullopt, &sizing);
            });
        }
    }

    const Stages &stages = m_environment.stages;
    if (!settings.largeFileRoots.isEmpty() && !cancelled())
        runStep(largeFilesTitle, [&] { return stages.largeFiles(settings, hooks); });
    if (!settings.duplicateRoots.isEmpty() && !cancelled())
        runStep(duplicatesTitle, [&] {
            return stages.duplicates(settings.duplicateRoots, duplicateMinimumSize, duplicateMaximumFiles, hooks);
        });
    // With every folder rule disabled the list stays empty and the stage is skipped.
    QList<CustomScanRule> enabledFolderRules;
    std::copy_if(settings.customScanRules.begin(), settings.customScanRules.end(),
                 std::back_inserter(enabledFolderRules), [](const CustomScanRule &rule) { return rule.enabled; });
    if (!enabledFolderRules.isEmpty() && !cancelled())
        runStep(customFoldersTitle, [&] { return stages.customFolders(enabledFolderRules, m_home, hooks); });
    if (settings.scanAppLeftovers && !cancelled())
        runStep(leftoversTitle,
                [&] { return stages.leftovers(m_home, settings.includeContainers, leftoverLimit, hooks); });

    // Final assembly, also after a stop.
    items.removeIf([&settings](const JunkItem &item) { return settings.isExcluded(item.url); });
    // Only the session's logs lie directly in the home folder: one a process still writes
    // frees nothing when moved, and is not offered while that is so or cannot be told.
    // They are looked up together, from one reading of the process table.
    QStringList inHome;
    for (const JunkItem &item : std::as_const(items)) {
        // With home /home/u, /home/u/a.log is looked up, while /home/u/logs/a.log is not.
        if (Paths::parent(Paths::standardize(item.url)) == protector.home())
            inHome << item.url;
    }
    if (!inHome.isEmpty()) {
        const QList<std::optional<bool>> held =
            m_environment.heldOpen ? m_environment.heldOpen(inHome) : ProcessTable::areHeldOpen(inHome);
        QSet<QString> kept;
        for (qsizetype i = 0; i < inHome.size(); ++i) {
            // Only a definite "not open" keeps the path. An unknown answer, or one missing because
            // the list came back short, counts as held.
            if (i < held.size() && held[i] == false)
                kept.insert(inHome[i]);
        }
        items.removeIf([&](const JunkItem &item) {
            return Paths::parent(Paths::standardize(item.url)) == protector.home() && !kept.contains(item.url);
        });
    }
    // Runs after the removals above, so an item that has already gone cannot displace one nested
    // inside it.
    items = removeNestedItems(items);
    // Summed afresh from what is left: with finds of 100 and 40, and the 40 excluded, the running
    // figure was 140 and the final one is 100.
    reclaimed = 0;
    for (const JunkItem &item : std::as_const(items))
        reclaimed = saturatingAdd(reclaimed, item.allocatedSize);
    title.clear();
    visited = 0;
    stageStartedAt.reset();
    // The last progress event has the final totals, no title and no stage start; the report
    // follows it.
    sendProgress();

    ScanReport report;
    report.items = items;
    report.warnings = warnings;
    report.scope = m_environment.isSandboxed() ? ScanScope::user : ScanScope::disk;
    report.duration = double(clock.nsecsElapsed()) / 1e9;
    // Read at the very end, so a cancellation that arrives during assembly also marks the report.
    report.wasCancelled = cancelled();
    if (sink)
        sink(report);
    return report;
}
