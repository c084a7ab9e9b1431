#pragma once

#include "Services/CLIPackage.h"
#include "Services/CLIProcess.h"

#include <optional>

// The user's global npm packages. Blocks its thread; never fails.
namespace NpmProvider {

struct Metadata
{
    std::optional<QString> version;
    QString summary;
    std::optional<QUrl> homepage;
    QStringList dependencies; // member names of "dependencies", ascending
    std::optional<QDateTime> installedAt;

    bool operator==(const Metadata &) const = default;
};

CLIPackageService::ProviderResult load(const CLIPackageSetup &setup);

// The fixed candidates, then the newest node version manager folder, then the search path.
std::optional<QString> locateExecutable(const CLIPackageSetup &setup);

// What one "package.json" says; defaults for whatever cannot be read.
Metadata readMetadata(const QString &packageJsonPath);

} // namespace NpmProvider
