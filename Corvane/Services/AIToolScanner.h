#pragma once

#include "Models/JunkItem.h"
#include "Services/AIToolCachePolicy.h"
#include "Services/AIToolRule.h"
#include "Services/ScanTypes.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Where a scan of the AI tools' caches stands.
struct AIToolScanProgress
{
    int completedUnits = 0;    // rules handled, skipped ones included
    int totalUnits = 0;        // rules of the run
    QString currentTitle;      // translated title of the rule being handled
    qint64 visitedEntries = 0; // entries looked at for the current rule
    std::optional<QDateTime> stageStartedAt;

    bool operator==(const AIToolScanProgress &) const = default;
};

struct AIToolToolState
{
    bool installed = false;
    std::optional<QString> blockedReason; // translated; never for a tool that is not installed

    bool operator==(const AIToolToolState &) const = default;
};

// One cleanable file or folder of a unit.
struct AIToolEntry
{
    JunkItem item;
    qint64 fileCount = 1; // regular files inside a folder

    bool operator==(const AIToolEntry &) const = default;
};

// What one rule found, with the rule's translated texts. A unit has at least one entry.
struct AIToolUnit
{
    QString ruleID;
    AITool tool = AITool::codex;
    AIToolKind kind = AIToolKind::cache;
    QString title;
    QString retentionText; // the short age limit
    QString reason;
    QString consequence;
    QString protection;
    QString eligibility; // the long retention sentence
    QStringList paths;   // "~/" places of the rule's sources
    QList<AIToolEntry> entries;
    std::optional<QString> blockedReason;

    bool operator==(const AIToolUnit &) const = default;

    // The entries' allocated bytes, saturating.
    qint64 bytes() const;
    // The entries' regular files, saturating.
    qint64 fileCount() const;
};

struct AIToolScanReport
{
    QList<AIToolUnit> units;              // in rule order
    QMap<AITool, AIToolToolState> states; // every tool
    QList<ScanWarning> warnings;          // one per unreadable item, in the order met
    bool wasCancelled = false;
    double duration = 0; // seconds

    bool operator==(const AIToolScanReport &) const = default;
};

// The scan of the AI tools' caches and old logs: one unit per built-in rule that finds old,
// eligible items below the home folder. It only reads; every doubt drops the item, and
// whatever cannot be read becomes a warning.
namespace AIToolScanner {

inline constexpr qsizetype maxFoundItems = 4000;
inline constexpr qint64 progressIntervalMs = 200;

// How a unit scan talks to its caller (all called synchronously on the scanning thread).
struct UnitCallbacks
{
    std::function<bool()> isCancelled;
    std::function<void()> visit; // once per candidate and per item of a folder walk
    std::function<void(const ScanWarning &)> warn;
    std::function<QDateTime()> now; // for the age limit; empty: the wall clock
};

// Scans the rule's sources, in order, into a unit; nothing when no item qualifies. An item
// qualifies when it lies strictly inside the home folder, passes the general safety gate,
// is no link, is admitted by the rule, has a positive size and was last modified (for a
// folder: its newest file) at least the rule's age ago. A folder whose walk is incomplete
// is dropped with a warning. Duplicates keep the first; an entry that holds another entry
// of the unit gives way to the inner one.
std::optional<AIToolUnit> scanUnit(const AIToolRule &rule, const QString &home,
                                   const std::optional<QString> &blockedReason, const UnitCallbacks &callbacks);

struct ScanOptions
{
    // The sample of what runs; empty: taken once at the start of the run.
    std::optional<AIToolCachePolicy::Activity> activity;
    std::function<AIToolCachePolicy::Activity()> sampleActivity; // empty: the system's
    std::function<bool()> isCancelled;
    std::function<void(const AIToolScanProgress &)> progress;
    std::function<QDateTime()> now;   // wall clock for stage starts and ages
    std::function<qint64()> uptimeMs; // monotonic clock for the progress throttle
    QList<AIToolRule> rules;          // empty: the built-in rules
};

// One run over every rule: tools not installed, or installed and active, are not read. Two
// progress reports per rule (its start and its end) and, in between, at most one per
// progressIntervalMs of visits. A cancellation ends the run before the next rule, with the
// units found so far.
AIToolScanReport scan(const QString &home, const ScanOptions &options);

} // namespace AIToolScanner
