#pragma once

#include "Models/ScanSettings.h"
#include "Services/FileSize.h"
#include "Services/ScanTypes.h"

#include <QDateTime>

// The large-file stage of a junk scan: every regular file below the chosen roots whose
// allocated size reaches the threshold and that has gone unmodified for the minimum age.
// Symbolic links below a root, packages, hidden folders and "node_modules" folders are not
// entered; a root that is itself a link to a folder is walked through it.
// Items come largest first, at most 200 of them; the stage never warns.
ScanOutcome scanLargeFiles(const ScanSettings &settings, const ScanHooks &hooks);

// The same at a given moment (the age test counts back from `now`), spread over threads as
// `walk` says.
ScanOutcome scanLargeFiles(const ScanSettings &settings, const ScanHooks &hooks, const QDateTime &now,
                           const FileSize::WalkOptions &walk = {});

namespace LargeFileStage {

inline constexpr int maximumItems = 200;

// The reason every item of one scan carries: the threshold and the age setting.
QString reasonText(qint64 thresholdBytes, qint64 minAgeDays);

} // namespace LargeFileStage
