#pragma once

#include "Models/RuleCatalog.h"
#include "Services/DeveloperCachePolicy.h"
#include "Services/PathProtector.h"
#include "Services/ScanTypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// One rule of the rule table turned into junk items: the rule's patterns are expanded, every
// place passes the safety and ownership checks, and what survives is measured by allocated
// size. Reached as ScanEngine::scanRule and ScanEngine::includedURLs.
namespace RuleScan {

// The rule's candidate places: every expansion of every include pattern, in order, keeping
// the first of the places that standardise to the same path (as expanded, not standardised).
QStringList includedURLs(const ScanRule &rule, const QString &home);

// Scans one rule synchronously and never throws; the hooks run on the calling thread only,
// while the rule's folders are sized on a few threads of the scan's own. `hooks.isCancelled`
// is polled before every candidate and inside folder walks; `hooks.visit` is told about every
// candidate and every entry the walks meet. The developer activity is gathered lazily (at most
// once) unless given. `startTime` is the moment ages are measured from (now by default).
ScanOutcome scanRule(const ScanRule &rule, const PathProtector &protector, const QString &home,
                     const ScanHooks &hooks,
                     const std::optional<DeveloperCachePolicy::Activity> &activity = std::nullopt,
                     const std::optional<QDateTime> &startTime = std::nullopt);

} // namespace RuleScan
