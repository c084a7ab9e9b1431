#pragma once

#include "Models/RuleCatalog.h"
#include "Models/ScanSettings.h"
#include "Foundation/Background.h"
#include "Foundation/CancellationToken.h"
#include "Services/PathProtector.h"
#include "Services/ProcessSnapshot.h"
#include "Services/RemoveNestedItems.h"
#include "Services/RuleScan.h"
#include "Services/ScanTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

// One junk scan: every kept rule in turn, then the optional stages (large files, duplicates,
// the user's folder rules, app leftovers), then exclusions, de-nesting and the report, largest
// items first. The process table is read once, as the scan starts, and every veto of the
// scan decides from that reading. The engine keeps no state of its own between scans.
class ScanEngine
{
public:
    // A progress event, or the final report (always the last event of a scan).
    using Event = std::variant<ScanProgress, ScanReport>;
    using EventSink = std::function<void(const Event &)>;
    // A running scan as seen from its owner's thread.
    using Task = CancellableTask<ScanReport, ScanProgress>;

    // The four optional stages, each called with the scan's hooks.
    struct Stages
    {
        std::function<ScanOutcome(const ScanSettings &, const ScanHooks &)> largeFiles;
        std::function<ScanOutcome(const QStringList &roots, qint64 minimumSize, qint64 maximumFiles, const ScanHooks &)>
            duplicates;
        std::function<ScanOutcome(const QList<CustomScanRule> &enabledRules, const QString &home, const ScanHooks &)>
            customFolders;
        std::function<ScanOutcome(const QString &home, bool includeContainers, int limit, const ScanHooks &)> leftovers;

        static Stages standard();
    };

    // What the scan reads from its surroundings; tests replace parts of it.
    struct Environment
    {
        std::function<double()> uptime; // seconds of the monotonic clock
        std::function<bool()> isSandboxed;
        // The process table as the scan starts (ProcessSnapshot::take when unset).
        std::function<ProcessSnapshot()> processSnapshot;
        // Whether a process holds each entry open, nothing for one when that cannot be told;
        // answers in the paths' order (ProcessTable::areHeldOpen when unset).
        std::function<QList<std::optional<bool>>(const QStringList &paths)> heldOpen;
        Stages stages;

        static Environment standard();
    };

    static constexpr double progressInterval = 0.2; // seconds between throttled events
    static constexpr qint64 duplicateMinimumSize = 1'048'576;
    static constexpr qint64 duplicateMaximumFiles = 100'000;
    static constexpr int leftoverLimit = 300;

    static const QString largeFilesTitle;    // "大文件"
    static const QString duplicatesTitle;    // "重复文件"
    static const QString customFoldersTitle; // "自定义扫描"
    static const QString leftoversTitle;     // "应用残留"

    explicit ScanEngine(const QString &home, Environment environment = Environment::standard());

    const QString &home() const { return m_home; }
    const PathProtector &protector() const { return m_protector; }

    // Starts the scan as `task` on the pool and returns at once. The progress events and the
    // report reach the task's handlers on its owner's thread, in order and without loss, so
    // set them first. Cancelling the task stops the scan, whose report still comes, marked
    // cancelled; destroying it stops the scan, waits for it and drops what was not delivered.
    void start(Task &task, const QList<ScanRule> &rules, const ScanSettings &settings) const;

    // The body of a scan, synchronous on the calling thread. `sink` receives every event in
    // order, the report last; `taskCancelled` tells whether the consumer has gone away. Rules
    // needing root never run; those needing Full Disk Access only outside a sandbox.
    ScanReport performScan(const QList<ScanRule> &rules, const ScanSettings &settings,
                           const std::shared_ptr<CancellationToken> &token, const EventSink &sink,
                           const std::function<bool()> &taskCancelled = {}) const;

    // The rule scan (see RuleScan.h).
    static ScanOutcome scanRule(const ScanRule &rule, const PathProtector &protector, const QString &home,
                                const ScanHooks &hooks,
                                const std::optional<DeveloperCachePolicy::Activity> &activity = std::nullopt)
    {
        return RuleScan::scanRule(rule, protector, home, hooks, activity);
    }
    static QStringList includedURLs(const ScanRule &rule, const QString &home)
    {
        return RuleScan::includedURLs(rule, home);
    }

    // Whether a rule takes part in a scan.
    static bool isKept(const ScanRule &rule, bool sandboxed);

private:
    QString m_home;
    PathProtector m_protector;
    Environment m_environment;
};
