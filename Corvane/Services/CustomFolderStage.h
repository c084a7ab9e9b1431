#pragma once

#include "Models/ScanSettings.h"
#include "Services/FileSize.h"
#include "Services/ScanTypes.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The user's own folder rules as a scan stage: every regular file below an enabled rule's
// folder that the path protector accepts and that was last modified before the rule's
// minimum age (in calendar days) becomes one item. Folders must lie strictly inside the home
// folder; packages and symbolic links are not entered. At most 300 items over all rules,
// largest first; the stage never warns.
ScanOutcome scanCustomFolders(const QList<CustomScanRule> &rules, const QString &home, const ScanHooks &hooks);

// The same at a given moment, in the calendar of `now`'s time zone, spread over threads as
// `walk` says.
ScanOutcome scanCustomFolders(const QList<CustomScanRule> &rules, const QString &home, const ScanHooks &hooks,
                              const QDateTime &now, const FileSize::WalkOptions &walk = {});

namespace CustomFolderStage {

inline constexpr int maximumItems = 300;

// "custom." followed by the rule's identifier in lower-case 8-4-4-4-12 form.
QString ruleIdentifier(const CustomScanRule &rule);

// The moment a file must predate, in milliseconds since the epoch: `start` moved back by
// `minAgeDays` calendar days in `start`'s time zone (a negative count counts as 0). A count
// too large for the calendar gives the smallest value, so that nothing is old enough.
qint64 cutoffMilliseconds(const QDateTime &start, qint64 minAgeDays);

} // namespace CustomFolderStage
