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

// Group key to its members (only managers that list dependencies).
QHash<QString, QList<CLIPackage>> dependencyGroups(const QList<CLIPackage> &packages);
QList<CLIPackage> attachDependents(const QList<CLIPackage> &packages);
QStringList dependents(const CLIPackage &package, const QHash<QString, QList<CLIPackage>> &groups);
// Manager raw value first, then the name under the locale with case ignored.
bool packageOrder(const CLIPackage &a, const CLIPackage &b);
std::optional<QString> statusText(const QList<CLIPackage> &packages, const std::array<ProviderResult, 4> &results);

// Runs the package's uninstall; nothing on success, else the message to show. A package
// whose name is unsafe is refused before anything runs.
std::optional<QString> uninstall(const CLIPackage &package, const CLIPackageSetup &setup = {});

} // namespace CLIPackageService
