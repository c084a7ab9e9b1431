/*
 * Holds the state behind a page that scans the files of AI tools and moves chosen ones to the
 * trash. A scan runs in the background and finishScan replaces the units, on which the filter,
 * focus, selection and totals are then computed. Cleaning takes three steps in order: prepareClean
 * makes a plan from the selection, confirmClean checks it again and executes it in the background,
 * and finishClean takes the moved entries out of the list. Scanning and verifying exclude a new
 * scan, and verifying also freezes the selection.
 */
#include "ViewModels/AIToolsModel.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/Saturating.h"
#include "Foundation/TextFormat.h"
#include "Platform/FileStat.h"
#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Services/RunningApplications.h"
#include "Platform/NativePath.h"

#include <algorithm>

namespace {

// Sets the order of tools within a group and of the lines in the confirmation. A tool left out
// here would get no confirmation line.
constexpr AITool toolOrder[] = {AITool::codex, AITool::claude, AITool::dsh};

// Position in toolOrder: codex 0, claude 1, dsh 2. A tool not listed there gets 3 and so sorts
// last.
int toolRank(AITool tool)
{
    return int(std::find(std::begin(toolOrder), std::end(toolOrder), tool) - std::begin(toolOrder));
}

QString line(const QString &name, const QString &reason)
{
    return formatText(localizedText(QStringLiteral("· %@：%@")), {name, reason});
}

// A negative size is shown as zero; cast straight to unsigned, -1 would become an enormous number.
QString bytesText(qint64 bytes)
{
    return formatByteCount(quint64(qMax<qint64>(0, bytes)));
}

} // namespace

bool admits(AIToolFilter filter, AITool tool)
{
    switch (filter) {
    case AIToolFilter::all:
        return true;
    case AIToolFilter::codex:
        return tool == AITool::codex;
    case AIToolFilter::claude:
        return tool == AITool::claude;
    case AIToolFilter::dsh:
        return tool == AITool::dsh;
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new filter is not handled.
    return false;
}

QString aiToolName(AITool tool)
{
    switch (tool) {
    case AITool::codex:
        return QStringLiteral("Codex");
    case AITool::claude:
        return QStringLiteral("Claude");
    case AITool::dsh:
        return QStringLiteral("DeepSeek Harness");
    }
    return {};
}

AIToolsModel::AIToolsModel(QObject *parent) : AIToolsModel(Environment{}, parent) { }

AIToolsModel::AIToolsModel(Environment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment))
{
    if (m_environment.home.isEmpty())
        m_environment.home = HomeFolder::real();
    // Must precede the default probe below, which copies the home path into its closure, and the
    // cleaner, which is built with it.
    m_environment.home = Paths::standardize(m_environment.home);
    if (!m_environment.now)
        m_environment.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!m_environment.claudeAppInstalled) {
        m_environment.claudeAppInstalled = [home = m_environment.home] {
            return FileStat::exists(QStringLiteral("/Applications/Claude.app"))
                   || FileStat::exists(Paths::join(home, QStringLiteral("Applications/Claude.app")));
        };
    }
    // Shared ownership, because the background job of confirmClean holds the engine too and may
    // still be using it after the model is gone.
    m_cleaner = m_environment.fileManager
                    ? std::make_shared<CleanerEngine>(m_environment.home, m_environment.cleanerProviders,
                                                      m_environment.fileManager)
                    : std::make_shared<CleanerEngine>(m_environment.home, m_environment.cleanerProviders);
}

// Starts the model in a given state without running a scan. The result goes through finishScan,
// which clears the selection and may set a message, so the initial selection and message have to
// be applied after it.
AIToolsModel::AIToolsModel(Environment environment, const InitialState &initial, QObject *parent)
    : AIToolsModel(std::move(environment), parent)
{
    AIToolScanReport report;
    report.units = initial.units;
    report.states = initial.states;
    report.warnings = initial.warnings;
    report.wasCancelled = initial.cancelled;
    finishScan(report);
    m_selectedIDs = initial.selected;
    if (initial.message)
        m_message = initial.message;
    // Shows a scan under way: the results just applied are emptied again and the given progress is
    // set, but no task is started.
    if (initial.scanning) {
        m_phase = Phase::scanning;
        m_units.clear();
        m_states.clear();
        m_warnings.clear();
        m_focusedID.reset();
        m_progress = initial.scanning;
    }
}

// Only the scan is told to stop here. A clean already running works on its own copies of the plan,
// home and engine, and so does not depend on this object's members.
AIToolsModel::~AIToolsModel()
{
    if (m_scan) {
        m_scan->detach();
        m_scan->cancel();
    }
}

AIToolCachePolicy::Activity AIToolsModel::sampleActivity() const
{
    return m_environment.activity ? m_environment.activity() : AIToolCachePolicy::currentActivity();
}

// --- Derived values

QList<AIToolUnit> AIToolsModel::visibleUnits() const
{
    QList<AIToolUnit> out;
    for (const AIToolUnit &unit : m_units) {
        if (admits(m_filter, unit.tool))
            out.append(unit);
    }
    return out;
}

// Caches come first, then logs, and a kind with no visible unit gets no group, so callers never
// meet an empty one.
QList<std::pair<AIToolKind, QList<AIToolUnit>>> AIToolsModel::visibleGroups() const
{
    QList<std::pair<AIToolKind, QList<AIToolUnit>>> groups;
    const QList<AIToolUnit> visible = visibleUnits();
    for (const AIToolKind kind : {AIToolKind::cache, AIToolKind::log}) {
        QList<AIToolUnit> units;
        for (const AIToolUnit &unit : visible) {
            if (unit.kind == kind)
                units.append(unit);
        }
        if (units.isEmpty())
            continue;
        // Stable, so units of the same tool keep the order of the scan: claude A, codex B, claude
        // C becomes B, A, C.
        std::stable_sort(units.begin(), units.end(),
                         [](const AIToolUnit &a, const AIToolUnit &b) { return toolRank(a.tool) < toolRank(b.tool); });
        groups.append({kind, units});
    }
    return groups;
}

// The explicit focus wins even if the filter hides its unit; setFilter depends on that to notice
// such a focus. With no focus, or one whose unit is gone, the first unit the filter admits stands
// in, and nullopt means there is none.
std::optional<AIToolUnit> AIToolsModel::focusedUnit() const
{
    if (m_focusedID) {
        for (const AIToolUnit &unit : m_units) {
            if (unit.ruleID == *m_focusedID)
                return unit;
        }
    }
    for (const AIToolUnit &unit : m_units) {
        if (admits(m_filter, unit.tool))
            return unit;
    }
    return std::nullopt;
}

// Goes through the units rather than the IDs, so an ID without a unit is ignored and the order is
// that of the list. The filter plays no part: hidden units stay selected and would be cleaned.
QList<AIToolUnit> AIToolsModel::selectedUnits() const
{
    QList<AIToolUnit> out;
    for (const AIToolUnit &unit : m_units) {
        if (m_selectedIDs.contains(unit.ruleID))
            out.append(unit);
    }
    return out;
}

qint64 AIToolsModel::selectedBytes() const
{
    qint64 sum = 0;
    for (const AIToolUnit &unit : selectedUnits())
        sum = saturatingAdd(sum, unit.bytes());
    return sum;
}

// Lets the page tell the user about selected units out of sight. With the codex filter on and one
// codex and two claude units selected, the result is 2.
int AIToolsModel::hiddenSelectionCount() const
{
    if (m_filter == AIToolFilter::all)
        return 0;
    const QList<AIToolUnit> selected = selectedUnits();
    return int(std::count_if(selected.begin(), selected.end(),
                             [this](const AIToolUnit &unit) { return !admits(m_filter, unit.tool); }));
}

bool AIToolsModel::canClean() const
{
    return !m_isVerifyingClean && !selectedUnits().isEmpty();
}

// Counts only units without a blocking reason, the same ones toggleSelection accepts, whatever the
// filter.
qint64 AIToolsModel::availableBytes() const
{
    qint64 sum = 0;
    for (const AIToolUnit &unit : m_units) {
        if (!unit.blockedReason)
            sum = saturatingAdd(sum, unit.bytes());
    }
    return sum;
}

int AIToolsModel::availableUnitCount() const
{
    return int(
        std::count_if(m_units.begin(), m_units.end(), [](const AIToolUnit &unit) { return !unit.blockedReason; }));
}

int AIToolsModel::installedToolCount() const
{
    return int(
        std::count_if(m_states.begin(), m_states.end(), [](const AIToolToolState &state) { return state.installed; }));
}

// Kept within 0 to 1: 3 of 12 units gives 0.25, 13 of 12 gives 1, and a missing progress or a
// total of zero gives 0 without dividing.
double AIToolsModel::progressFraction() const
{
    if (!m_progress || m_progress->totalUnits <= 0)
        return 0;
    const double fraction = double(m_progress->completedUnits) / double(m_progress->totalUnits);
    if (!(fraction > 0))
        return 0;
    return std::min(fraction, 1.0);
}

int AIToolsModel::unitCount(AIToolFilter filter) const
{
    return int(std::count_if(m_units.begin(), m_units.end(),
                             [filter](const AIToolUnit &unit) { return admits(filter, unit.tool); }));
}

// --- Filter, focus and selection

void AIToolsModel::setFilter(AIToolFilter filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    // Asked after m_filter is set, because the fallback in focusedUnit uses the new filter. A unit
    // that fails the test below is therefore one the user had focused, and the focus moves to the
    // first visible unit or is dropped.
    const auto focused = focusedUnit();
    if (focused && filter != AIToolFilter::all && !admits(filter, focused->tool)) {
        const QList<AIToolUnit> visible = visibleUnits();
        m_focusedID = visible.isEmpty() ? std::nullopt : std::optional<QString>(visible.first().ruleID);
    }
    publish();
}

void AIToolsModel::setFocusedID(const QString &ruleID)
{
    if (m_focusedID == ruleID)
        return;
    m_focusedID = ruleID;
    publish();
}

// Ignored while a clean is being verified, for an unknown ID and for a blocked unit, so a blocked
// unit cannot enter the selection this way.
void AIToolsModel::toggleSelection(const QString &ruleID)
{
    if (m_isVerifyingClean)
        return;
    const auto unit =
        std::find_if(m_units.cbegin(), m_units.cend(), [&](const AIToolUnit &one) { return one.ruleID == ruleID; });
    if (unit == m_units.cend() || unit->blockedReason)
        return;
    // remove returns false when the ID was not in the set, which is just the case where it has to
    // be inserted.
    if (!m_selectedIDs.remove(ruleID))
        m_selectedIDs.insert(ruleID);
    publish();
}

void AIToolsModel::clearSelection()
{
    if (m_selectedIDs.isEmpty() || m_isVerifyingClean)
        return;
    m_selectedIDs.clear();
    publish();
}

// --- Scan

void AIToolsModel::startScan()
{
    if (m_phase == Phase::scanning || m_isVerifyingClean)
        return;
    // Set before the task starts, since the progress handler drops reports in any other phase. The
    // old results go at once too. A pending plan is left alone here; confirmClean deals with one
    // whose units have vanished.
    m_phase = Phase::scanning;
    m_units.clear();
    m_states.clear();
    m_warnings.clear();
    m_selectedIDs.clear();
    m_focusedID.reset();
    m_message.reset();
    m_lastScanCancelled = false;
    // The total starts as the number of built-in rules, so the fraction is a plain 0 until the
    // first report replaces this value.
    m_progress = AIToolScanProgress{0, int(AIToolRule::builtInRules().size()), QString(), 0, m_environment.now()};

    // The previous task is detached before the assignment below destroys it.
    if (m_scan)
        m_scan->detach();
    m_scan = std::make_unique<CancellableTask<AIToolScanReport, AIToolScanProgress>>(this);
    m_scan->onProgress([this](const AIToolScanProgress &progress) {
        // A report that arrives after the scan has ended must not bring the progress back, and an
        // unchanged one is not worth a publish.
        if (m_phase != Phase::scanning || m_progress == progress)
            return;
        m_progress = progress;
        publish();
    });
    m_scan->onFinished([this](const AIToolScanReport &report) { finishScan(report); });
    // The job captures copies of the environment's values and not the model, whose members belong
    // to the main thread. The two callbacks refer to the reporter, which is valid for as long as
    // the job runs.
    m_scan->start(
        [home = m_environment.home, sample = m_environment.activity,
         now = m_environment.now](const TaskReporter<AIToolScanProgress> &reporter) {
            AIToolScanner::ScanOptions options;
            options.sampleActivity = sample;
            options.now = now;
            options.isCancelled = [&reporter] { return reporter.isCancelled(); };
            options.progress = [&reporter](const AIToolScanProgress &progress) { reporter.report(progress); };
            return AIToolScanner::scan(home, options);
        },
        Background::normal);
    publish();
}

// Only asks the task to stop. The phase stays at scanning until finishScan receives the report, so
// a new scan cannot be started in between.
void AIToolsModel::cancelScan()
{
    if (m_scan && m_phase == Phase::scanning)
        m_scan->cancel();
}

// The one place where results enter the model, for a finished scan, a cancelled one and the
// initial state alike. Units found before a cancellation are kept. The selection starts empty and
// the focus goes to the first unit, or to none if the list is empty.
void AIToolsModel::finishScan(const AIToolScanReport &report)
{
    m_units = report.units;
    m_states = report.states;
    m_warnings = report.warnings;
    m_hasScanned = true;
    m_lastScanCancelled = report.wasCancelled;
    m_progress.reset();
    m_phase = Phase::finished;
    m_selectedIDs.clear();
    m_focusedID = m_units.isEmpty() ? std::nullopt : std::optional<QString>(m_units.first().ruleID);
    if (report.wasCancelled)
        m_message = localizedText(QStringLiteral("扫描已取消，保留已检查结果。"));
    publish();
}

// --- Clean

QString AIToolsModel::skipSummary(const QList<CleanPlan::Skip> &skips, const QString &headline, int limit)
{
    QStringList lines{headline};
    // Entries past the limit are left out without a note: six skips and a limit of 4 give the
    // headline and four lines.
    for (qsizetype i = 0; i < skips.size() && i < limit; ++i)
        lines << line(NativePath::display(Paths::lastComponent(skips[i].item.url)), skips[i].reason);
    return lines.join(QLatin1Char('\n'));
}

// Makes the plan and moves nothing. The plan covers the entries of every selected unit, including
// those the filter hides, and waits in m_pendingPlan for confirmClean or dismissPendingPlan.
void AIToolsModel::prepareClean()
{
    const QList<AIToolUnit> selected = selectedUnits();
    if (selected.isEmpty() || m_isVerifyingClean)
        return;
    QList<JunkItem> items;
    for (const AIToolUnit &unit : selected) {
        for (const AIToolEntry &entry : unit.entries)
            items.append(entry.item);
    }
    const QSet<QString> running = m_environment.cleanerProviders.runningApps
                                      ? m_environment.cleanerProviders.runningApps()
                                      : runningApplicationBundleIDs(true);
    CleanPlan plan = m_cleaner->makePlan(items, running);
    // With nothing allowed there is nothing to confirm, so the reasons go into the message and any
    // earlier plan is dropped.
    if (plan.allowed.isEmpty()) {
        m_pendingPlan.reset();
        m_pendingUnitIDs.clear();
        m_message =
            skipSummary(plan.skipped, localizedText(QStringLiteral("没有可清理项目，相关进程或路径检查未通过。")));
    } else {
        m_pendingUnitIDs.clear();
        // Every selected unit is noted, even one whose entries were all skipped; the confirmation
        // text sorts those out by looking at the allowed paths.
        for (const AIToolUnit &unit : selected)
            m_pendingUnitIDs.insert(unit.ruleID);
        m_pendingPlan = std::move(plan);
    }
    publish();
}

// Describes the pending plan, one line per tool. Units are counted, not entries, and only allowed
// entries add bytes: a codex unit with three entries, of which 10 MB and 5 MB are allowed, reads
// as 1 item and 15 MB.
QString AIToolsModel::cleanConfirmationMessage() const
{
    if (!m_pendingPlan)
        return {};
    QSet<QString> allowed;
    for (const JunkItem &item : m_pendingPlan->allowed)
        allowed.insert(item.url);
    QStringList lines;
    for (const AITool tool : toolOrder) {
        int count = 0;
        qint64 bytes = 0;
        for (const AIToolUnit &unit : m_units) {
            if (unit.tool != tool || !m_pendingUnitIDs.contains(unit.ruleID))
                continue;
            bool counted = false;
            for (const AIToolEntry &entry : unit.entries) {
                if (allowed.contains(entry.item.url)) {
                    counted = true;
                    bytes = saturatingAdd(bytes, entry.item.allocatedSize);
                }
            }
            // A unit counts once however many of its entries are allowed, and not at all if none
            // is.
            count += counted ? 1 : 0;
        }
        if (count > 0)
            lines << formatText(localizedText(QStringLiteral("%@ · %lld 项 · %@")),
                                {aiToolName(tool), qint64(count), bytesText(bytes)});
    }
    const QList<CleanPlan::Skip> &skips = m_pendingPlan->skipped;
    if (!skips.isEmpty()) {
        lines << formatText(localizedText(QStringLiteral("另有 %lld 项被跳过。")), {qint64(skips.size())});
        // Names the first four skips at most; the line above gives the full number.
        for (qsizetype i = 0; i < skips.size() && i < 4; ++i)
            lines << line(skips[i].item.ruleTitle, skips[i].reason);
    }
    lines << localizedText(
        QStringLiteral("将移入废纸篓，不会永久删除。执行前会再次检查相关进程与目录边界；清空废纸篓后无法恢复。"));
    return lines.join(QLatin1Char('\n'));
}

void AIToolsModel::dismissPendingPlan()
{
    if (!m_pendingPlan && m_pendingUnitIDs.isEmpty())
        return;
    m_pendingPlan.reset();
    m_pendingUnitIDs.clear();
    publish();
}

// Ends a pending clean with a reason for the user, in place of confirmClean.
void AIToolsModel::refuse(const QString &message)
{
    m_pendingPlan.reset();
    m_pendingUnitIDs.clear();
    m_message = message;
    publish();
}

// Returns true only when the background job was handed over, which then ends in either
// move.abandon or move.finish. On false neither has been called, so the move is still the caller's
// to settle.
bool AIToolsModel::confirmClean(const JournaledMove &move)
{
    if (!m_pendingPlan || m_isVerifyingClean)
        return false;
    // A new scan empties or replaces the units while the plan stays pending. One unit of the plan
    // still in the list is enough to go on; with none the plan is dropped unexecuted.
    const bool stillListed = std::any_of(m_units.cbegin(), m_units.cend(), [this](const AIToolUnit &unit) {
        return m_pendingUnitIDs.contains(unit.ruleID);
    });
    // Copied before the reset, as the job needs a plan of its own and the model must not offer the
    // same one twice.
    const CleanPlan plan = *m_pendingPlan;
    m_pendingPlan.reset();
    m_pendingUnitIDs.clear();
    if (!stillListed) {
        publish();
        return false;
    }
    // One sample for the whole re-check; the engine asks again for each item it moves.
    const AIToolCachePolicy::Activity activity = sampleActivity();
    // From here until finishClean, a new scan, plan, confirmation or change of selection is turned
    // away.
    m_isVerifyingClean = true;
    m_message = localizedText(QStringLiteral("正在复核所选项目…"));
    publish();
    Background::runInBackground(
        this,
        [plan, activity, home = m_environment.home, cleaner = m_cleaner, now = m_environment.now, move] {
            ConfirmResult result;
            // Begins with the skips of the planning step, so the final message covers both rounds
            // of checks.
            result.skips = plan.skipped;
            CleanPlan kept;
            // The snapshots are those taken with the confirmed plan, not fresh ones from this
            // moment.
            kept.fileSnapshots = plan.fileSnapshots;
            for (const JunkItem &item : plan.allowed) {
                // Time may have passed since the plan was made, so each allowed item is checked
                // against the new activity sample. A reason moves it to the skips; the others go
                // on to the engine.
                if (auto reason = AIToolCachePolicy::preflightSkipReason(item, home, activity.bundleIDs,
                                                                         activity.processes, now()))
                    result.skips.append({item, *reason});
                else
                    kept.allowed.append(item);
            }
            // The engine is not called for an empty plan. The result then has no operation, which
            // finishClean reads as nothing having been deleted.
            if (kept.allowed.isEmpty()) {
                move.abandon();
                return result;
            }
            kept.skipped = result.skips;
            result.operation = cleaner->execute(kept, move.journal());
            // Handed over here, so that the history gets it whether this model lives or not.
            move.finish(*result.operation);
            return result;
        },
        [this](const ConfirmResult &result) { finishClean(result); }, Background::userInitiated);
    return true;
}

// Brings the list in line with what was really moved, without a new scan, and then writes the
// outcome as one message.
void AIToolsModel::finishClean(const ConfirmResult &result)
{
    m_isVerifyingClean = false;
    if (!result.operation) {
        m_message = skipSummary(result.skips, localizedText(QStringLiteral("执行前检查未通过，未删除任何文件。")));
        publish();
        return;
    }
    const CleanOperation &operation = *result.operation;

    QSet<QString> moved;
    qint64 movedBytes = 0;
    for (const CleanRecord &record : operation.records) {
        // Only records in the trashed state count as moved; entries with any other outcome stay in
        // the list.
        if (record.state == CleanRecord::State::trashed) {
            moved.insert(record.originalPath);
            movedBytes = saturatingAdd(movedBytes, record.size);
        }
    }
    QList<AIToolUnit> kept;
    // Works on a copy of each unit, as its entries are edited. A unit with three entries of which
    // one was moved stays with two; one that has lost them all is dropped.
    for (AIToolUnit unit : std::as_const(m_units)) {
        unit.entries.removeIf([&](const AIToolEntry &entry) { return moved.contains(entry.item.url); });
        if (!unit.entries.isEmpty())
            kept.append(unit);
    }
    m_units = kept;
    // Cleared even for units that remain, so trying again takes a new choice by the user.
    m_selectedIDs.clear();
    const bool focusStays = m_focusedID && std::any_of(m_units.cbegin(), m_units.cend(), [this](const AIToolUnit &u) {
                                return u.ruleID == *m_focusedID;
                            });
    // The focus survives if its unit does; otherwise it goes to the first unit left, or to none.
    if (!focusStays)
        m_focusedID = m_units.isEmpty() ? std::nullopt : std::optional<QString>(m_units.first().ruleID);

    QStringList lines;
    if (!moved.isEmpty()) {
        // Counts moved paths, while the confirmation counted units, so a unit with two entries was
        // 1 there and is 2 here.
        lines << formatText(localizedText(QStringLiteral("已把 %lld 项移入废纸篓，共 %@。")),
                            {qint64(moved.size()), bytesText(movedBytes)});
        lines << localizedText(QStringLiteral("可在「删除历史」中尝试恢复。"));
    }
    if (!result.skips.isEmpty()) {
        lines << formatText(localizedText(QStringLiteral("另有 %lld 项被跳过。")), {qint64(result.skips.size())});
        for (qsizetype i = 0; i < result.skips.size() && i < 3; ++i)
            lines << line(result.skips[i].item.ruleTitle, result.skips[i].reason);
    }
    // Items the engine refused or failed to move have their own headline: they were tried.
    const QList<CleanRecord> failed = operation.failedRecords();
    if (!failed.isEmpty()) {
        lines << formatText(localizedText(QStringLiteral("%lld 项未能移入废纸篓，仍保留在原处。")),
                            {qint64(failed.size())});
        // Shows three failures at most. A record without a display name falls back to the last
        // part of its path, and one without a reason to the text about a changed file.
        for (qsizetype i = 0; i < failed.size() && i < 3; ++i) {
            const CleanRecord &record = failed[i];
            lines << line(NativePath::display(record.displayName.value_or(Paths::lastComponent(record.originalPath))),
                          record.failureReason.value_or(
                              localizedText(QStringLiteral("文件在预检后发生变化，请重新扫描。"))));
        }
    }
    // Covers an operation with nothing moved, skipped or failed, so the message is never blank.
    if (lines.isEmpty())
        lines << localizedText(QStringLiteral("没有项目被移动。"));
    m_message = lines.join(QLatin1Char('\n'));
    publish();
}
