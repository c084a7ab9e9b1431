#pragma once

#include <QList>
#include <QString>

#include <optional>

// The folders in which the search indexers keep per-user caches: the macOS indexer's four, two
// below the home folder and two in the user's private temporary area, then the desktop
// search's rebuildable caches in the home (GNOME's Tracker 3, KDE's Baloo). The private area's
// two are the only folders outside the home folder that may be cleaned.
namespace SpotlightCachePolicy {

struct Entry
{
    QString title;  // lookup key, translated where shown
    QString detail; // fixed location label, translated where shown
    QString url;    // the folder, standardised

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

// The six entries for the given home folder, in display order; computed on every call.
QList<Entry> entries(const QString &home);

// True when the path, standardised, is one of the folders or lies below one.
bool contains(const QString &path, const QString &home);

} // namespace SpotlightCachePolicy
