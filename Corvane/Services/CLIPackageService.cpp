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

QString groupKey(const CLIPackage &package)
{
    return rawValue(package.manager) + u'|' + package.sourceLabel;
}

} // namespace

ProviderResult loadAll(const CLIPackageSetup &setup)
{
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
    std::stable_sort(packages.begin(), packages.end(), packageOrder);
    warnings.removeDuplicates();
    std::sort(warnings.begin(), warnings.end());
    ProviderResult merged;
    merged.statusText = statusText(packages, results);
    merged.packages = std::move(packages);
    merged.warnings = std::move(warnings);
    return merged;
}

QHash<QString, QList<CLIPackage>> dependencyGroups(const QList<CLIPackage> &packages)
{
    QHash<QString, QList<CLIPackage>> groups;
    for (const CLIPackage &package : packages) {
        if (CLIPackageManagers::listsDependencies(package.manager))
            groups[groupKey(package)].append(package);
    }
    return groups;
}

QStringList dependents(const CLIPackage &package, const QHash<QString, QList<CLIPackage>> &groups)
{
    QStringList names;
    for (const CLIPackage &member : groups.value(groupKey(package))) {
        if (member.name != package.name && member.dependencies.contains(package.name))
            names.append(member.name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

QList<CLIPackage> attachDependents(const QList<CLIPackage> &packages)
{
    const QHash<QString, QList<CLIPackage>> groups = dependencyGroups(packages);
    QList<CLIPackage> out;
    out.reserve(packages.size());
    for (const CLIPackage &package : packages) {
        CLIPackage copy = package;
        if (CLIPackageManagers::listsDependencies(package.manager))
            copy.dependents = dependents(package, groups);
        out.append(copy);
    }
    return out;
}

bool packageOrder(const CLIPackage &a, const CLIPackage &b)
{
    if (a.manager == b.manager)
        return localizedCaseInsensitiveCompare(a.name, b.name) < 0;
    return rawValue(a.manager) < rawValue(b.manager);
}

std::optional<QString> statusText(const QList<CLIPackage> &packages, const std::array<ProviderResult, 4> &results)
{
    QSet<QString> names;
    for (const CLIPackage &package : packages)
        names.insert(CLIPackageManagers::displayName(package.manager));
    if (names.isEmpty())
        return std::nullopt;
    if (names == QSet<QString>{QStringLiteral("Homebrew")}) {
        for (const ProviderResult &result : results) {
            if (result.statusText && result.statusText->contains(QStringLiteral("Homebrew")))
                return result.statusText;
        }
    }
    QStringList sorted = names.values();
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
        return localizedText(QStringLiteral("无法启动包管理器。"));
    if (result->timedOut)
        return localizedText(QStringLiteral("卸载超时，请稍后在终端确认状态。"));
    if (result->status != 0)
        return result->failureSummary();
    return std::nullopt;
}

} // namespace CLIPackageService
