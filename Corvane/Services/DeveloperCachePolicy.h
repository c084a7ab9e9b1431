#pragma once

#include "Platform/ProcessTable.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Caches of five developer tools are junk only in known sub-folders, and only while the
// tool does not run.
namespace DeveloperCachePolicy {

struct Tool
{
    QString ruleID; // the rule of the rule table that scans this tool's caches
    QStringList roots; // home-relative folders that belong to the tool
    QStringList units; // home-relative folders that may be cleaned
    QSet<QString> bundles; // application identifiers of the tool
    QStringList processPrefixes; // lower-case beginnings of the tool's process names

    bool operator==(const Tool &) const = default;
};

// What runs at one moment.
struct Activity
{
    QSet<QString> bundleIDs;
    std::optional<QSet<QString>> processNames; // lower-case; absent when they could not be read

    bool operator==(const Activity &) const = default;
};

// The five tools, in fixed order.
const QList<Tool> &tools();

// "Library/Application Support/<name>/" followed by Cache, CachedData, Code Cache, GPUCache.
QStringList cacheUnits(const QString &applicationName);

std::optional<Tool> toolForRuleID(const QString &ruleID);

// The first tool, in table order, one of whose roots is the path or contains it.
std::optional<Tool> toolContaining(const QString &path, const QString &home);

// Whether the path is one of the home-relative folders or lies below one (standardised,
// exact and case-sensitive).
bool isInside(const QString &path, const QStringList &folders, const QString &home);

// Lower-case names of the user's processes (the executable's file name, else the short
// name); absent when the process table cannot be read.
std::optional<QSet<QString>> runningProcessNames(const ProcessTable::Options &options = {});

// The same from a table already read.
std::optional<QSet<QString>> processNames(const std::optional<QList<ProcessInfo>> &processes);

// The activity of this moment: running applications (background-only included) and process names.
Activity currentActivity();

// Why cleaning the tool's cache must wait, or nothing when the tool does not run. Checks,
// in order: a running application of the tool (identifiers sorted), unknown process names,
// a process name with one of the prefixes (names sorted). The text is translated.
std::optional<QString> blockedReason(const QSet<QString> &bundles, const QStringList &processPrefixes,
                                     const QSet<QString> &runningBundleIDs,
                                     const std::optional<QSet<QString>> &processNames);

} // namespace DeveloperCachePolicy
