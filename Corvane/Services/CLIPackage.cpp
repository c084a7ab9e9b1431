/*
 * Maps each package manager to its texts and rules, checks package names, and gives packages and
 * Homebrew installations their ids and hashes. Results depend on the arguments alone; there is no
 * shared state. The merge in CLIPackageService relies on displayName and listsDependencies, and
 * its uninstall asks isSafePackageName before it starts a command.
 */
#include "Services/CLIPackage.h"

#include <QDir>
#include <QHashFunctions>

namespace CLIPackageManagers {

// statusText compares this result with the literal "Homebrew", so the two must change together.
QString displayName(CLIPackageManager manager)
{
    switch (manager) {
    case CLIPackageManager::homebrewFormula:
    case CLIPackageManager::homebrewCask:
        return QStringLiteral("Homebrew");
    case CLIPackageManager::npm:
        return QStringLiteral("npm");
    case CLIPackageManager::pipx:
        return QStringLiteral("pipx");
    case CLIPackageManager::cargo:
        return QStringLiteral("Cargo");
    }
    // Reached only by a value outside the enumerators; with no default case, the compiler can warn
    // about an enumerator the switch leaves out.
    return {};
}

QString badge(CLIPackageManager manager)
{
    switch (manager) {
    case CLIPackageManager::homebrewFormula:
        return QStringLiteral("FORMULA");
    case CLIPackageManager::homebrewCask:
        return QStringLiteral("CASK");
    case CLIPackageManager::npm:
        return QStringLiteral("NPM");
    case CLIPackageManager::pipx:
        return QStringLiteral("PIPX");
    case CLIPackageManager::cargo:
        return QStringLiteral("CARGO");
    }
    return {};
}

QString symbolName(CLIPackageManager manager)
{
    switch (manager) {
    case CLIPackageManager::homebrewFormula:
        return QStringLiteral("terminal");
    case CLIPackageManager::npm:
        return QStringLiteral("curlybraces");
    case CLIPackageManager::homebrewCask:
    case CLIPackageManager::pipx:
    case CLIPackageManager::cargo:
        return QStringLiteral("shippingbox");
    }
    return {};
}

bool listsDependencies(CLIPackageManager manager)
{
    return manager == CLIPackageManager::homebrewFormula || manager == CLIPackageManager::npm;
}

namespace {

bool isPlainName(QStringView name)
{
    return !name.isEmpty() && !name.startsWith(u'-') && !name.contains(QChar(0)) && !name.contains(u'/') && name != u"."
           && name != u"..";
}

} // namespace

bool isSafePackageName(CLIPackageManager manager, const QString &name)
{
    // parts[0] keeps its "@", so the size test refuses an empty scope. "@scope/name" gives two
    // plain halves and passes; "@scope" gives one part and "@a/b/c" three, so both are refused.
    if (manager == CLIPackageManager::npm && name.startsWith(u'@')) {
        const QStringList parts = name.split(u'/');
        return parts.size() == 2 && parts[0].size() > 1 && isPlainName(parts[0]) && isPlainName(parts[1]);
    }
    return isPlainName(name);
}

} // namespace CLIPackageManagers

QString CLIPackage::id() const
{
    // The source label keeps the same formula in two Homebrew prefixes apart.
    return rawValue(manager) + u'|' + sourceLabel + u'|' + name;
}

size_t qHash(const CLIPackage &p, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, rawValue(p.manager));
    seed = combine(seed, p.name);
    seed = combine(seed, p.version);
    seed = combine(seed, p.summary);
    // The presence flag goes in before the value, so an absent homepage and a present but empty
    // one feed the hash differently.
    seed = combine(seed, p.homepage.has_value());
    if (p.homepage)
        seed = combine(seed, *p.homepage);
    seed = combine(seed, p.sourceLabel);
    seed = combine(seed, p.installPath.has_value());
    if (p.installPath)
        seed = combine(seed, *p.installPath);
    seed = combine(seed, p.commandPath);
    seed = combine(seed, p.uninstallArguments);
    seed = combine(seed, p.dependencies);
    seed = combine(seed, p.dependents);
    seed = combine(seed, p.installedAt.has_value());
    if (p.installedAt)
        seed = combine(seed, *p.installedAt);
    seed = combine(seed, p.isDependency);
    seed = combine(seed, p.bytes);
    return seed;
}

QString HomebrewInstallation::id() const
{
    return QDir::cleanPath(prefix);
}

size_t qHash(const HomebrewInstallation &i, size_t seed) noexcept
{
    return qHashMulti(seed, i.brewPath, i.prefix, i.version);
}
