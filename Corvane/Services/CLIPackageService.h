#pragma once

#include "Services/CLIPackage.h"
#include "Services/CLIProcess.h"

#include <QHash>

#include <array>
#include <optional>

// The one entry point for the command-line packages: the four providers loaded together
// and merged, and the uninstall of one package. Both block their thread: run them on the
// pool. Nothing is kept between calls.
namespace CLIPackageService {

// Homebrew, npm, pipx and cargo at the same time; never fails.
ProviderResult loadAll(const CLIPackageSetup &setup = {});

// The merge of the four providers' answers, in provider order (Homebrew, npm, pipx, cargo):
// packages with dependents, ordered; warnings without duplicates, ordered; the status line.
ProviderResult merge(const std::array<ProviderResult, 4> &results);

// Who lists each package as a dependency, within its group (manager and source): made in
// one pass over every dependency list, so that a merge costs the packages plus their
// dependencies, never packages times packages.
class DependentsIndex
{
public:
    explicit DependentsIndex(const QList<CLIPackage> &packages);
    // The names of the other members of the package's group that list it, sorted.
    QStringList dependentsOf(const CLIPackage &package) const;
    // One entry per dependency and member that lists it (a repeated one counts once).
    qsizetype entryCount() const { return m_entries; }

private:
    const QList<CLIPackage> &m_packages;
    QHash<std::pair<QString, QString>, QList<qsizetype>> m_listers; // (group, name) to members
    qsizetype m_entries = 0;
};

// Fills `dependents` of every package whose manager lists dependencies.
QList<CLIPackage> attachDependents(const QList<CLIPackage> &packages);
// Manager raw value first, then the name under the locale with case ignored.
bool packageOrder(const CLIPackage &a, const CLIPackage &b);
std::optional<QString> statusText(const QList<CLIPackage> &packages, const std::array<ProviderResult, 4> &results);

// Runs the package's uninstall; nothing on success, else the message to show. A package
// whose name is unsafe is refused before anything runs.
std::optional<QString> uninstall(const CLIPackage &package, const CLIPackageSetup &setup = {});

} // namespace CLIPackageService
