#pragma once

#include "Platform/ProcessTable.h"
#include "Services/AIToolCachePolicy.h"
#include "Services/DeveloperCachePolicy.h"
#include "Services/RunningApplications.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// What runs at one moment, from one reading of the process table: the user's processes
// (with the arguments of interpreters and script runtimes) and the applications they belong
// to. A scan takes one as it starts and hands it to each of its vetoes; a clean's re-check
// right before a move takes a fresh one. Immutable once taken, so threads may share it.
class ProcessSnapshot
{
public:
    // Reads the table now and identifies the applications; blocks while it reads.
    static ProcessSnapshot take(const ProcessTable::Options &options = {});

    // A table already read: `processes` absent when it could not be read.
    ProcessSnapshot(std::optional<QList<ProcessInfo>> processes, QList<RunningApplication> applications);

    // Absent when the table could not be read; every veto then fails closed.
    const std::optional<QList<ProcessInfo>> &processes() const { return m_processes; }
    const QList<RunningApplication> &applications() const { return m_applications; }

    // Identifiers of the running applications, background-only ones included.
    QSet<QString> bundleIDs() const;
    // What the developer tools' vetoes read.
    DeveloperCachePolicy::Activity developerActivity() const;
    // What the AI tools' vetoes read: script runtimes' arguments within the policy's bounds.
    AIToolCachePolicy::Activity aiActivity() const;
    // Each process's name and its executable's file name; absent when the table could not be read.
    std::optional<QStringList> names() const;

private:
    std::optional<QList<ProcessInfo>> m_processes;
    QList<RunningApplication> m_applications;
};
