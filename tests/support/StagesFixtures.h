#pragma once

#include "Services/ScanTypes.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Builders for the fixture homes of the scan stage tests. Each creates missing folders.

// A file of `size` bytes of real data, so that it takes allocated space.
bool stagesWriteFile(const QString &path, qint64 size = 1);
// A file of logical length `size` that takes (almost) no allocated space.
bool stagesWriteSparseFile(const QString &path, qint64 size);
bool stagesMakeFolder(const QString &path);
bool stagesMakeLink(const QString &target, const QString &link);
// Sets the modification time (without following a final link).
bool stagesSetModified(const QString &path, const QDateTime &when, long extraNanoseconds = 0);
// st_blocks × 512, or -1.
qint64 stagesAllocatedSize(const QString &path);
// An "X.app" bundle with a minimal XML Contents/Info.plist; without an identifier the list
// names none.
bool stagesMakeAppBundle(const QString &bundlePath, const std::optional<QString> &identifier);

// Sorted paths, in a form test failures print readably.
std::vector<std::string> stagesSorted(const QStringList &paths);
std::vector<std::string> stagesItemPaths(const ScanOutcome &outcome);

// Hooks that count polls and visits and answer "cancelled" once `cancelWhen` says so.
struct StagesHookProbe
{
    qint64 polls = 0;
    qint64 visits = 0;
    std::function<bool(const StagesHookProbe &)> cancelWhen;

    ScanHooks hooks();
};
