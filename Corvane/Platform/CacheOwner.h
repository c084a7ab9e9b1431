#pragma once

#include "Platform/Workspace.h"

#include <QString>

#include <optional>

// The installed application that owns a folder under the home's Library/Caches.
struct CacheOwnerApplication
{
    QString displayName;
    // Where the user interface finds the application's icon.
    QString appPath;

    bool operator==(const CacheOwnerApplication &other) const = default;
};

// Only cache folders named like bundle identifiers ("com.apple.Safari") are looked up; the
// prefix test is plain text, without standardising. Absent for anything it cannot resolve.
std::optional<CacheOwnerApplication> cacheOwnerApplication(const QString &path, const QString &home,
                                                           const Workspace &workspace = Workspace::shared());
