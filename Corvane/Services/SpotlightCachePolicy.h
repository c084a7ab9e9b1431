#pragma once

#include <QList>
#include <QString>

#include <optional>

// The folders in which the search indexers keep per-user caches: the macOS indexer's four, two
// below the home folder and two in the user's private temporary area, then the desktop
// search's rebuildable caches (GNOME's Tracker 3 in the user's cache folder, KDE's Baloo in the
// user's data folder). These are the only folders outside the home folder that may be cleaned,
// and only below a folder of the user's that no other user can write into.
namespace SpotlightCachePolicy {

struct Entry
{
    QString title;  // lookup key, translated where shown
    QString detail; // fixed location label, translated where shown
    QString url;    // the folder, standardised
    // The folder below which links are the user's (at and above it they are the system's): the
    // home folder, the private temporary area, or the desktop search's XDG folder.
    QString root;
    // The program that rebuilds the folder and owns it while it runs; empty for the macOS ones.
    QString indexer;

    bool operator==(const Entry &) const = default;
};

// The user's private temporary area that holds the two per-user folders. On Linux this is
// $XDG_RUNTIME_DIR when it is a real folder owned by the user with mode 0700, else
// $XDG_CACHE_HOME when it is a real folder owned by the user and writable by nobody else,
// else the ".cache" folder of the real home. It is never a shared folder such as "/" or
// "/tmp", so no other user can plant an entry there.
QString userTemporaryRoot();

// The same choice from explicit inputs (for tests): the environment values as given and
// the home folder used for the last fallback.
QString userTemporaryRoot(const std::optional<QString> &runtimeDirectory, const std::optional<QString> &cacheHome,
                          const QString &home);

// The user's cache and data folders as the desktop search's indexers find them (GLib's
// g_get_user_cache_dir for Tracker 3, QStandardPaths for Baloo): $XDG_CACHE_HOME or
// $XDG_DATA_HOME when absolute and inside the home folder, or outside it a real folder of the
// user's that nobody else can write into; else the home's ".cache" and ".local/share".
QString desktopSearchCacheHome(const QString &home);
QString desktopSearchDataHome(const QString &home);

// The six entries for the given home folder, in display order; computed on every call. A
// folder's detail is its place, "~/" for the home folder, the macOS names for the private area.
QList<Entry> entries(const QString &home);

// The entry whose folder the path, standardised, is or lies below.
std::optional<Entry> entryContaining(const QString &path, const QString &home);
bool contains(const QString &path, const QString &home);

} // namespace SpotlightCachePolicy
