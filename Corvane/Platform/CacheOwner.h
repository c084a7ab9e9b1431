#pragma once

#include "Platform/Workspace.h"

#include <QString>

#include <optional>

// The installed application that owns a cache folder of the home.
struct CacheOwnerApplication
{
    QString displayName;
    // Where the user interface finds the application's icon.
    QString appPath;

    bool operator==(const CacheOwnerApplication &other) const = default;
};

// Folders under Library/Caches named like bundle identifiers ("com.apple.Safari") by the
// bundle or desktop entry of that identifier; folders under ~/.var/app, ~/.cache, ~/.config
// and ~/.local/share by the desktop entry their name stands for (Workspace::desktopApplication). The
// prefix tests are plain text, without standardising. Absent for anything it cannot resolve.
std::optional<CacheOwnerApplication> cacheOwnerApplication(const QString &path, const QString &home,
                                                           const Workspace &workspace = Workspace::shared());
