/*
 * Sorts rules for display by whether their include patterns reach beyond the macOS folders.
 */
#include "Models/RuleDisplayOrder.h"

#include <QLatin1String>

#include <algorithm>
#include <iterator>

bool reachesLinuxLocations(const ScanRule &rule)
{
    static const QLatin1String macOSOnly[] = {
        QLatin1String("~/Library/"), QLatin1String("~/Applications/"), QLatin1String("/Library/"),
        QLatin1String("/System/"),   QLatin1String("/Applications/"),  QLatin1String("/private/"),
    };
    return std::any_of(rule.includes.cbegin(), rule.includes.cend(), [](const QString &pattern) {
        // One include outside all roots is enough; a rule without includes gives false.
        return std::none_of(std::begin(macOSOnly), std::end(macOSOnly), [&pattern](QLatin1String root) {
            // Also matches the folder itself, "~/Library", but not "~/LibraryOld".
            return pattern.startsWith(root) || pattern == root.chopped(1);
        });
    });
}

QList<ScanRule> rulesInDisplayOrder(QList<ScanRule> rules)
{
    // A stable sort keeps table order within both groups.
    std::stable_sort(rules.begin(), rules.end(), [](const ScanRule &a, const ScanRule &b) {
        return reachesLinuxLocations(a) && !reachesLinuxLocations(b);
    });
    return rules;
}
