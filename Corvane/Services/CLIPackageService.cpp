/*
 * Loads the four providers side by side, merges their answers into one list, and uninstalls single
 * packages. loadAll collects one result per provider and hands them to merge, which joins the
 * lists, fills in dependents through a DependentsIndex, sorts, and derives the status line.
 * uninstall works apart from that: it checks the name, runs the package's own command line and
 * turns the outcome into a message or nothing.
 */
#include "Services/CLIPackageService.h"

#include "Foundation/Localization.h"
#include "Foundation/TextCompare.h"
#include "Services/HomebrewProvider.h"
#include "Services/NpmProvider.h"
#include "Services/PipxCargoProviders.h"

#include <QSet>

#include <algorithm>
#include <functional>
#include <thread>

namespace CLIPackageService {

namespace {

// Dependencies are matched only within this key, so an npm package never counts as a dependent of
// a formula, nor a package of one Homebrew prefix as a dependent in another.
QString groupKey(const CLIPackage &package)
{
    return rawValue(package.manager) + u'|' + package.sourceLabel;
}

} // namespace

ProviderResult loadAll(const CLIPackageSetup &setup)
{
    // Each provider writes only its own slot, so no lock is needed. The array sits outside the
    // block because the jthreads join at the closing brace, and only then are all slots complete
    // for merge.
    std::array<ProviderResult, 4> results;
    {
        // The four overlap; the merge waits for the slowest.
        std::jthread homebrew([&] { results[0] = HomebrewProvider::load(setup); });
        std::jthread npm([&] { results[1] = NpmProvider::load(setup); });
        std::jthread pipx([&] { results[2] = PipxProvider::load(setup); });
        results[3] = CargoProvider::load(setup);
    }
    return merge(results);
}

ProviderResult merge(const std::array<ProviderResult, 4> &results)
{
    QList<CLIPackage> packages;
    QStringList warnings;
    for (const ProviderResult &result : results) {
        packages.append(result.packages);
        warnings.append(result.warnings);
    }
    packages = attachDependents(packages);
    // Stable, so packages that compare equal stay in provider order.
    std::stable_sort(packages.begin(), packages.end(), packageOrder);
    warnings.removeDuplicates();
    std::sort(warnings.begin(), warnings.end());
    ProviderResult merged;
    // Must run before the move below, which takes the list away from packages.
    merged.statusText = statusText(packages, results);
    merged.packages = std::move(packages);
    merged.warnings = std::move(warnings);
    return merged;
}

// Stores positions and a reference to the list, so the list must outlive the index and stay
// unchanged. If package 0 lists x twice and package 1 lists it once, the entry for x is [0, 1] and
// m_entries is 2.
DependentsIndex::DependentsIndex(const QList<CLIPackage> &packages) : m_packages(packages)
{
    for (qsizetype member = 0; member < packages.size(); ++member) {
        const CLIPackage &package = packages[member];
        if (!CLIPackageManagers::listsDependencies(package.manager))
            continue;
        const QString group = groupKey(package);
        for (const QString &dependency : package.dependencies) {
            // A member never depends on a package of its own name.
            if (dependency == package.name)
                continue;
            QList<qsizetype> &listers = m_listers[{group, dependency}];
            // Members are visited in turn, so a repeat of this member's would be the last entry.
            if (listers.isEmpty() || listers.last() != member) {
                listers.append(member);
                ++m_entries;
            }
        }
    }
}

QStringList DependentsIndex::dependentsOf(const CLIPackage &package) const
{
    const auto found = m_listers.constFind({groupKey(package), package.name});
    if (found == m_listers.cend())
        return {};
    QStringList names;
    names.reserve(found->size());
    for (const qsizetype member : *found)
        names.append(m_packages[member].name);
    std::sort(names.begin(), names.end());
    return names;
}

QList<CLIPackage> attachDependents(const QList<CLIPackage> &packages)
{
    const DependentsIndex index(packages);
    QList<CLIPackage> out;
    out.reserve(packages.size());
    for (const CLIPackage &package : packages) {
        // The index reads the input list, so writing to the copies does not disturb it.
        CLIPackage &copy = out.emplaceBack(package);
        if (CLIPackageManagers::listsDependencies(package.manager))
            copy.dependents = index.dependentsOf(package);
    }
    return out;
}

bool packageOrder(const CLIPackage &a, const CLIPackage &b)
{
    if (a.manager == b.manager)
        return localizedCaseInsensitiveCompare(a.name, b.name) < 0;
    // Raw values compare as text, which gives cargo, homebrewCask, homebrewFormula, npm, pipx
    // rather than the enum's order.
    return rawValue(a.manager) < rawValue(b.manager);
}

std::optional<QString> statusText(const QList<CLIPackage> &packages, const std::array<ProviderResult, 4> &results)
{
    QSet<QString> names;
    for (const CLIPackage &package : packages)
        names.insert(CLIPackageManagers::displayName(package.manager));
    if (names.isEmpty())
        return std::nullopt;
    // With Homebrew alone, a provider's own status line is preferred; if none mentions Homebrew,
    // the join below yields plain "Homebrew".
    if (names == QSet<QString>{QStringLiteral("Homebrew")}) {
        for (const ProviderResult &result : results) {
            if (result.statusText && result.statusText->contains(QStringLiteral("Homebrew")))
                return result.statusText;
        }
    }
    QStringList sorted = names.values();
    // Case counts here, so capitals come first: "Cargo · Homebrew · npm · pipx".
    std::sort(sorted.begin(), sorted.end());
    return sorted.join(QStringLiteral(" \u00B7 "));
}

std::optional<QString> uninstall(const CLIPackage &package, const CLIPackageSetup &setup)
{
    // The name is the last argument of every uninstall; an unsafe one never reaches a command.
    if (!CLIPackageManagers::isSafePackageName(package.manager, package.name))
        return localizedText(QStringLiteral("软件包名称不安全，已拒绝卸载。"));
    const auto result = CLIProcess::run(package.commandPath, package.uninstallArguments,
                                        CLIProcess::uninstallEnvironment(package, setup.homeFolder()),
                                        setup.limits.uninstall, setup.limits.grace);
    if (!result)
        return result.error().message;
    // Tested before the status, so a command stopped at its limit gets this message and not a
    // failure summary. Whether the package is gone is unknown at this point.
    if (result->timedOut)
        return localizedText(QStringLiteral("卸载超时，请稍后在终端确认状态。"));
    if (result->status != 0)
        return result->failureSummary();
    return std::nullopt;
}

} // namespace CLIPackageService
