#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Where installed applications leave their traces, shared by the workspace lookup and the
// leftover scan.
namespace AppLocations {

// The XDG data folders in search order: $XDG_DATA_HOME when it is absolute (otherwise
// `home`/.local/share), then the absolute entries of $XDG_DATA_DIRS (by default
// /usr/local/share and /usr/share).
QStringList xdgDataFolders(const QString &home);

// The data folders whose applications and icons the desktop shows: the XDG data folders, then
// the Flatpak exports (`home`'s, the system's) that they leave out, which a session started
// without Flatpak's profile script still has. Standardised, each once, in search order.
QStringList desktopDataFolders(const QString &home);

// The non-empty CFBundleIdentifier string of an information property list; nothing when
// the file cannot be read as a dictionary or the key is missing, empty or not a string.
std::optional<QString> bundleIdentifier(const QString &infoPlistPath);

} // namespace AppLocations
