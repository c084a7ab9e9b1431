#pragma once

#include "Foundation/EnumText.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <array>
#include <optional>

// The package managers whose command-line packages are listed and uninstalled.
enum class CLIPackageManager {
    homebrewFormula,
    homebrewCask,
    npm,
    pipx,
    cargo,
};

template <>
struct EnumTraits<CLIPackageManager>
{
    static constexpr std::array<std::pair<CLIPackageManager, const char *>, 5> cases{{
        {CLIPackageManager::homebrewFormula, "homebrewFormula"},
        {CLIPackageManager::homebrewCask, "homebrewCask"},
        {CLIPackageManager::npm, "npm"},
        {CLIPackageManager::pipx, "pipx"},
        {CLIPackageManager::cargo, "cargo"},
    }};
};

namespace CLIPackageManagers {

// Shown name; both Homebrew cases are "Homebrew".
QString displayName(CLIPackageManager manager);
// Short upper-case tag: "FORMULA", "CASK", "NPM", "PIPX", "CARGO".
QString badge(CLIPackageManager manager);
// Platform symbol name of the manager's icon.
QString symbolName(CLIPackageManager manager);
// Formulae and npm packages carry dependency lists and receive dependents.
bool listsDependencies(CLIPackageManager manager);

// Whether `name` may be handed to the manager as a package name and joined to a folder:
// not empty, no leading "-", no NUL, not "." or "..", and no "/" except in a scoped npm
// name ("@scope/name", each half a plain name).
bool isSafePackageName(CLIPackageManager manager, const QString &name);

} // namespace CLIPackageManagers

// One installed command-line package. Values; providers build them, the package service
// fills `dependents`.
struct CLIPackage
{
    CLIPackageManager manager = CLIPackageManager::homebrewFormula;
    QString name;
    QString version; // "—" when the manager tells none
    QString summary; // empty when none
    std::optional<QUrl> homepage;
    QString sourceLabel;                // Homebrew prefix path, "npm -g", "pipx" or "cargo"
    std::optional<QString> installPath; // folder, bundle or first binary; absent when unknown
    QString commandPath;                // the manager's executable that listed the package
    QStringList uninstallArguments;     // exact argument list for commandPath
    QStringList dependencies;
    QStringList dependents; // sorted; filled by the package service
    std::optional<QDateTime> installedAt;
    bool isDependency = false;
    qint64 bytes = 0; // 0 when unknown

    // rawValue(manager) + "|" + sourceLabel + "|" + name.
    QString id() const;

    bool operator==(const CLIPackage &) const = default;
};

size_t qHash(const CLIPackage &package, size_t seed = 0) noexcept;

// One Homebrew installation: the brew that answered (as found, links not resolved), the
// prefix it printed and its version line.
struct HomebrewInstallation
{
    QString brewPath;
    QString prefix;
    QString version;

    // The prefix with "." and ".." components removed (links not resolved).
    QString id() const;

    bool operator==(const HomebrewInstallation &) const = default;
};

size_t qHash(const HomebrewInstallation &installation, size_t seed = 0) noexcept;

namespace CLIPackageService {

// The answer of one provider, and the merged answer of a whole load.
struct ProviderResult
{
    QList<CLIPackage> packages;
    QStringList warnings;
    std::optional<QString> statusText;

    bool operator==(const ProviderResult &) const = default;
};

} // namespace CLIPackageService
