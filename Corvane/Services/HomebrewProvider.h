#pragma once

#include "Services/CLIPackage.h"
#include "Services/CLIProcess.h"

#include <QByteArray>
#include <QHash>

#include <optional>

// Homebrew formulae and casks of every installation found. Blocks its thread (it runs
// brew and du); never fails: a listing that cannot be read becomes a warning line.
namespace HomebrewProvider {

CLIPackageService::ProviderResult load(const CLIPackageSetup &setup);

// Installations in candidate order; a prefix already seen adds nothing.
QList<HomebrewInstallation> installations(const CLIPackageSetup &setup);

// Keg folder name to bytes, from one du run over the Cellar; empty when unreadable.
QHash<QString, qint64> cellarSizes(const HomebrewInstallation &installation, const CLIPackageSetup &setup);
QHash<QString, qint64> parseDuOutput(const QString &text);

// The formulae of the listing, or nothing when the formula envelope does not decode.
std::optional<QList<CLIPackage>> formulaPackages(const QByteArray &json, const HomebrewInstallation &installation,
                                                 const QHash<QString, qint64> &cellar);
// The casks of the listing, or nothing when the cask envelope does not decode.
std::optional<QList<CLIPackage>> caskPackages(const QByteArray &json, const HomebrewInstallation &installation,
                                              const CLIPackageSetup &setup);

// Where a cask lies: the target of its first app artifact, else /Applications and the app,
// else the Caskroom folder. Nothing when that place is "/" or outside /Applications,
// ~/Applications and the prefix.
std::optional<QString> caskLocation(const QList<std::pair<QStringList, std::optional<QString>>> &appArtifacts,
                                    const QString &token, const HomebrewInstallation &installation,
                                    const QString &home);

} // namespace HomebrewProvider
