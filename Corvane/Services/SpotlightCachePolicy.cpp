/*
 * Works out where the search indexers' per-user caches lie and tells whether a path belongs to one
 * of them. Environment values go through `privateFolder` or `xdgHome`, which refuse relative paths
 * and check owner and mode, though `xdgHome` takes a place inside the home as it is; a refused
 * value is replaced by a place below the home. `entries` builds its list from these roots and
 * `entryContaining` searches that list, so a changed environment shows in the next call.
 */
#include "Services/SpotlightCachePolicy.h"

#include "Platform/FileStat.h"
#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"

#include <unistd.h>

namespace {

std::optional<QString> environmentValue(const char *name)
{
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    return qEnvironmentVariable(name);
}

// A folder (not a link) of this user that no other user can write into.
std::optional<QString> privateFolder(const std::optional<QString> &candidate, bool ownerOnly)
{
    if (!candidate || !candidate->startsWith(QLatin1Char('/')))
        return std::nullopt;
    const QString path = Paths::standardize(*candidate);
    // The root folder is refused even when the process runs as root and so owns it.
    if (path == QLatin1String("/"))
        return std::nullopt;
    const auto info = FileStat::info(path);
    if (!info || !info->isDirectory() || info->owner != ::getuid())
        return std::nullopt;
    // `ownerOnly` wants exactly 0700, so even 0500 fails. Otherwise just the write bits of group
    // and others matter: 0755 passes, while 0775 has 020 set and fails.
    if (ownerOnly ? (info->mode & 0777) != 0700 : (info->mode & 022) != 0)
        return std::nullopt;
    return path;
}

// An XDG base folder for `home`: the variable's value when absolute and inside the home, or a
// private folder outside it; else `fallback` below the home.
QString xdgHome(const char *variable, const QString &home, const QString &fallback)
{
    const QString standardHome = Paths::standardize(QLatin1Char('/') + home);
    const std::optional<QString> value = environmentValue(variable);
    if (value && value->startsWith(QLatin1Char('/'))) {
        const QString path = Paths::standardize(*value);
        // Inside the home neither owner nor mode is checked, and the folder need not exist yet.
        // Other absolute values have to pass `privateFolder`.
        if (path != standardHome && Paths::isSameOrInside(path, standardHome))
            return path;
        if (auto folder = privateFolder(path, false))
            return *folder;
    }
    return Paths::standardize(Paths::join(standardHome, fallback));
}

// "~/…" for a place in the home folder, else the place itself.
QString placeLabel(const QString &path, const QString &home)
{
    const QString standardHome = Paths::standardize(QLatin1Char('/') + home);
    // With the home "/home/u", "/home/u/.cache/tracker3" becomes "~/.cache/tracker3": `mid` keeps
    // the slash that follows the home. A home of "/" is left out because cutting its one character
    // would take that slash away.
    if (standardHome != QLatin1String("/") && Paths::isSameOrInside(path, standardHome) && path != standardHome)
        return QStringLiteral("~") + path.mid(standardHome.size());
    return path;
}

} // namespace

namespace SpotlightCachePolicy {

QString userTemporaryRoot(const std::optional<QString> &runtimeDirectory, const std::optional<QString> &cacheHome,
                          const QString &home)
{
    // The runtime folder is held to the exact mode 0700, the cache folder just to no write access
    // for others. The last fallback is not checked on disk.
    if (auto runtime = privateFolder(runtimeDirectory, true))
        return *runtime;
    if (auto cache = privateFolder(cacheHome, false))
        return *cache;
    return Paths::standardize(QLatin1Char('/') + home + QStringLiteral("/.cache"));
}

QString userTemporaryRoot()
{
    return userTemporaryRoot(environmentValue("XDG_RUNTIME_DIR"), environmentValue("XDG_CACHE_HOME"),
                             HomeFolder::real());
}

QString desktopSearchCacheHome(const QString &home)
{
    return xdgHome("XDG_CACHE_HOME", home, QStringLiteral(".cache"));
}

QString desktopSearchDataHome(const QString &home)
{
    return xdgHome("XDG_DATA_HOME", home, QStringLiteral(".local/share"));
}

QList<Entry> entries(const QString &home)
{
    // This root comes from the environment and the real home, not from `home`, so the two entries
    // below it do not change with the argument.
    const QString root = userTemporaryRoot();
    const QString homeRoot = Paths::standardize(QLatin1Char('/') + home);
    const QString tracker = Paths::join(desktopSearchCacheHome(home), QStringLiteral("tracker3"));
    const QString baloo = Paths::join(desktopSearchDataHome(home), QStringLiteral("baloo"));
    return {
        {QStringLiteral("Spotlight 缓存"),
         QStringLiteral("~/Library/Caches/com.apple.Spotlight"),
         Paths::standardize(Paths::join(home, QStringLiteral("Library/Caches/com.apple.Spotlight"))),
         homeRoot,
         {}},
        {QStringLiteral("扩展缓存"),
         QStringLiteral("~/Library/Spotlight/ExtensionsCache"),
         Paths::standardize(Paths::join(home, QStringLiteral("Library/Spotlight/ExtensionsCache"))),
         homeRoot,
         {}},
        {QStringLiteral("用户临时缓存"),
         QStringLiteral("DARWIN_USER_CACHE_DIR/com.apple.Spotlight"),
         Paths::standardize(Paths::join(root, QStringLiteral("C/com.apple.Spotlight"))),
         root,
         {}},
        {QStringLiteral("临时数据"),
         QStringLiteral("DARWIN_USER_TEMP_DIR/../0/com.apple.Spotlight"),
         Paths::standardize(Paths::join(root, QStringLiteral("0/com.apple.Spotlight"))),
         root,
         {}},
        // Rebuilt by their indexers, which own them while they run.
        {QStringLiteral("Tracker 3 缓存"), placeLabel(tracker, home), tracker, Paths::parent(tracker),
         QStringLiteral("tracker-miner-fs-3")},
        {QStringLiteral("Baloo 索引"), placeLabel(baloo, home), baloo, Paths::parent(baloo),
         QStringLiteral("baloo_file")},
    };
}

std::optional<Entry> entryContaining(const QString &path, const QString &home)
{
    const QString target = Paths::standardize(path);
    // The first match in list order wins, and an entry's own folder counts as contained.
    for (const Entry &entry : entries(home)) {
        if (Paths::isSameOrInside(target, entry.url))
            return entry;
    }
    return std::nullopt;
}

bool contains(const QString &path, const QString &home)
{
    return entryContaining(path, home).has_value();
}

} // namespace SpotlightCachePolicy
