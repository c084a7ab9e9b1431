#pragma once

#include "Platform/ProcessTable.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Caches of developer tools are junk only in known sub-folders, and only while the tool
// does not run. Five rows describe the macOS places; the rows after them the places the
// same tools (and npm and Cargo) use on Linux.
namespace DeveloperCachePolicy {

struct Tool
{
    QString ruleID;              // the rule of the rule table that scans this tool's caches
    QStringList roots;           // home-relative folders that belong to the tool
    QStringList units;           // home-relative folders that may be cleaned
    QSet<QString> bundles;       // application identifiers of the tool
    QStringList processPrefixes; // lower-case beginnings of the tool's process names
    // Lower-case commands of the tool, matched whole (see runningCommand). Unlike a prefix,
    // "pip" is not "pipewire" or "pipx", and a Python process only counts when it runs pip.
    QStringList commands = {};

    bool operator==(const Tool &) const = default;
};

// What runs at one moment.
struct Activity
{
    QSet<QString> bundleIDs;
    std::optional<QSet<QString>> processNames; // lower-case; absent when they could not be read
    // The same processes with the arguments of interpreters (Python, Node.js), for the tools'
    // commands; empty when the names are absent.
    QList<ProcessInfo> processes = {};

    bool operator==(const Activity &) const = default;
};

// The tools, in fixed order: the five macOS rows, then the Linux rows.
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

// The user's processes, with their arguments when they are interpreters; absent when the
// process table cannot be read.
std::optional<QList<ProcessInfo>> runningProcesses(const ProcessTable::Options &options = {});

// The activity from a process table already read (absent: names unknown).
Activity activity(const QSet<QString> &bundleIDs, const std::optional<QList<ProcessInfo>> &processes);

// The activity of this moment: running applications (background-only included) and processes.
Activity currentActivity();

// Whether a process is a Python or Node.js interpreter (by its executable or short name).
bool isInterpreter(const ProcessInfo &process);

// The lower-case commands a process runs: its short name and executable name, and for an
// interpreter the module of "-m" or the script it runs (file name without .py/.js/.cjs/.mjs).
QStringList commandsOf(const ProcessInfo &process);

// The first, in ascending text order, of the processes' commands that is one of the given
// commands, or one of them followed by a version ("pip3", "pip3.11", "yarn-4.1.0"). An
// interpreter whose arguments could not be read may run any of them: its name is returned.
std::optional<QString> runningCommand(const QList<ProcessInfo> &processes, const QStringList &commands);

// Why cleaning the tool's cache must wait, or nothing when the tool does not run. Checks,
// in order: a running application of the tool (identifiers sorted), unknown process names,
// a process name with one of the prefixes (names sorted). The text is translated.
std::optional<QString> blockedReason(const QSet<QString> &bundles, const QStringList &processPrefixes,
                                     const QSet<QString> &runningBundleIDs,
                                     const std::optional<QSet<QString>> &processNames);

// The same for one tool: after its prefixes, a process that runs one of its commands.
std::optional<QString> blockedReason(const Tool &tool, const QSet<QString> &runningBundleIDs, const Activity &activity);

} // namespace DeveloperCachePolicy
