#pragma once

#include "Models/RuleCatalog.h"

#include <QList>

// Whether a rule can find anything on a Linux home: one of its includes lies outside the
// folders that only macOS lays out (~/Library, ~/Applications, /Library, /System,
// /Applications, /private).
bool reachesLinuxLocations(const ScanRule &rule);

// The rules in the order a list shows them: those that can find something on this system
// first, each part in table order.
QList<ScanRule> rulesInDisplayOrder(QList<ScanRule> rules);
