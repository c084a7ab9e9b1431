#pragma once

#include "Services/CLIPackage.h"
#include "Services/CLIProcess.h"

#include <optional>

// pipx applications. Blocks its thread; never fails.
namespace PipxProvider {

CLIPackageService::ProviderResult load(const CLIPackageSetup &setup);
// The fixed candidates, then the search path.
std::optional<QString> locateExecutable(const CLIPackageSetup &setup);
// ~/.local/share/pipx/venvs/NAME, else ~/.local/pipx/venvs/NAME when only that exists.
QString venvFolder(const QString &name, const QString &home);

} // namespace PipxProvider

// Crates installed with cargo install. Blocks its thread; never fails.
namespace CargoProvider {

struct Installed
{
    QString name;
    QString version; // without the leading "v"; "—" when the header has none
    QStringList binaries;

    bool operator==(const Installed &) const = default;
};

CLIPackageService::ProviderResult load(const CLIPackageSetup &setup);
std::optional<QString> locateExecutable(const CLIPackageSetup &setup);
// The crates of "cargo install --list", in listing order; a binary only by a plain file name
// (none of ".", ".." or a name with "/"), as cargo prints it.
QList<Installed> parseInstallList(const QString &text);

} // namespace CargoProvider
