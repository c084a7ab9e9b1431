#pragma once

#include "Models/JunkItem.h"
#include "Models/ScanSettings.h"
#include "Services/FileSize.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

class ProcessSnapshot;

// Records that one scan shares with its stages and callers.

struct ScanWarning
{
    QUuid id;
    QString path;
    QString message;

    static ScanWarning make(QString path, QString message)
    {
        return {QUuid::createUuid(), std::move(path), std::move(message)};
    }
    bool operator==(const ScanWarning &other) const = default;
};

size_t qHash(const ScanWarning &warning, size_t seed = 0) noexcept;

// What one rule scan or stage returns.
struct ScanOutcome
{
    QList<JunkItem> items;
    QList<ScanWarning> warnings;
};

struct ScanProgress
{
    qint64 completedRules = 0;
    qint64 totalRules = 0;
    QString currentRuleTitle;
    qint64 reclaimedBytes = 0;
    qint64 foundItems = 0;
    qint64 visitedEntries = 0;
    std::optional<QDateTime> stageStartedAt;

    bool operator==(const ScanProgress &other) const = default;
};

struct ScanReport
{
    QList<JunkItem> items;
    QList<ScanWarning> warnings;
    ScanScope scope = ScanScope::disk;
    double duration = 0;
    bool wasCancelled = false;
};

// The three hooks a scan hands to its rule scans and stages; all run on the scan's thread.
// `visit` counts one entry (the path is not used); `heartbeat` only gives the throttle a
// chance to report, before each read of file content.
struct ScanHooks
{
    std::function<bool()> isCancelled = [] { return false; };
    std::function<void()> visit = [] {};
    std::function<void()> heartbeat = [] {};
    // What ran when the scan started, for the stages' vetoes; none: a stage reads the table itself.
    std::shared_ptr<const ProcessSnapshot> processes = nullptr;

    bool cancelled() const { return isCancelled && isCancelled(); }
    // The hooks in the form the folder walks take.
    FileSize::CancelTest cancelTest() const { return isCancelled; }
    FileSize::EntryVisitor visitor() const
    {
        return visit ? FileSize::EntryVisitor([v = visit] { v(); }) : FileSize::EntryVisitor();
    }
};
