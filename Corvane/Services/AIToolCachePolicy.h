#pragma once

#include "Models/JunkItem.h"
#include "Platform/ProcessTable.h"
#include "Services/AIToolRule.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Whether an AI tool is active, and whether one path may be cleaned under one rule. Every
// doubt blocks: an unreadable process list, or a script runtime whose arguments cannot be
// read, blocks every tool.
namespace AIToolCachePolicy {

// One process of the user.
struct ProcessSignature
{
    QString name;                      // as read, not lower-cased
    QString executablePath;            // empty when it cannot be read
    QStringList arguments;             // read for script runtimes only: at most 128 of at most 512 characters
    bool argumentsUnavailable = false; // a script runtime whose arguments cannot be read

    bool operator==(const ProcessSignature &) const = default;
};

size_t qHash(const ProcessSignature &process, size_t seed = 0);

// One sample of what runs.
struct Activity
{
    QSet<QString> bundleIDs;
    std::optional<QList<ProcessSignature>> processes; // absent when the list cannot be established

    bool operator==(const Activity &) const = default;
};

inline constexpr qsizetype maxArguments = 128;
inline constexpr qsizetype maxArgumentCharacters = 512;

// node, bun or deno: by its lower-cased name ("node", "bun", "deno", or ending in "/node"),
// or by the file name of its executable (a runtime may rename itself through its title).
bool isScriptRuntime(const QString &name, const QString &executablePath = {});

// The user's processes, arguments read for script runtimes only; absent when the table
// cannot be read. Blocks while it reads.
std::optional<QList<ProcessSignature>> runningProcesses(const ProcessTable::Options &options = {});

// The signatures of a table already read (arguments as the table read them).
std::optional<QList<ProcessSignature>> signatures(const std::optional<QList<ProcessInfo>> &processes);

// The argument vector of one process within the bounds above; nothing when it cannot be
// read or is empty.
std::optional<QStringList> processArguments(qint32 pid, const QString &procRoot = QStringLiteral("/proc"));

// Whether the process belongs to the tool: its lower-cased name, its executable path and,
// for script runtimes, its arguments.
bool matches(const ProcessSignature &process, AITool tool);

// Why the tool counts as active (translated), or nothing. In order: a running application
// of the tool (identifiers sorted), an absent process list or any process with unreadable
// arguments, the first process of the list that belongs to the tool.
std::optional<QString> blockedReason(AITool tool, const QSet<QString> &bundleIDs,
                                     const std::optional<QList<ProcessSignature>> &processes);

// Whether the item at the path is one of the rule's cleanable entries and safe to touch.
bool isEligible(const QString &path, const AIToolRule &rule, const QString &home);

// Why the item must be skipped right before it is moved (translated), or nothing.
std::optional<QString> preflightSkipReason(const JunkItem &item, const QString &home, const QSet<QString> &bundleIDs,
                                           const std::optional<QList<ProcessSignature>> &processes,
                                           const QDateTime &now = QDateTime::currentDateTimeUtc());

// Running applications (background-only included) and processes of this moment.
Activity currentActivity();

} // namespace AIToolCachePolicy
