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
    if (path == QLatin1String("/"))
        return std::nullopt;
    const auto info = FileStat::info(path);
    if (!info || !info->isDirectory() || info->owner != ::getuid())
        return std::nullopt;
    if (ownerOnly ? (info->mode & 0777) != 0700 : (info->mode & 022) != 0)
        return std::nullopt;
    return path;
}

} // namespace

namespace SpotlightCachePolicy {

QString userTemporaryRoot(const std::optional<QString> &runtimeDirectory, const std::optional<QString> &cacheHome,
                          const QString &home)
{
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

QList<Entry> entries(const QString &home)
{
    const QString root = userTemporaryRoot();
    return {
        {QStringLiteral("Spotlight 缓存"), QStringLiteral("~/Library/Caches/com.apple.Spotlight"),
         Paths::standardize(Paths::join(home, QStringLiteral("Library/Caches/com.apple.Spotlight")))},
        {QStringLiteral("扩展缓存"), QStringLiteral("~/Library/Spotlight/ExtensionsCache"),
         Paths::standardize(Paths::join(home, QStringLiteral("Library/Spotlight/ExtensionsCache")))},
        {QStringLiteral("用户临时缓存"), QStringLiteral("DARWIN_USER_CACHE_DIR/com.apple.Spotlight"),
         Paths::standardize(Paths::join(root, QStringLiteral("C/com.apple.Spotlight")))},
        {QStringLiteral("临时数据"), QStringLiteral("DARWIN_USER_TEMP_DIR/../0/com.apple.Spotlight"),
         Paths::standardize(Paths::join(root, QStringLiteral("0/com.apple.Spotlight")))},
        // Rebuilt by their indexers (tracker-miner-fs-3, baloo_file), which own them while they run.
        {QStringLiteral("Tracker 3 缓存"), QStringLiteral("~/.cache/tracker3"),
         Paths::standardize(Paths::join(home, QStringLiteral(".cache/tracker3")))},
        {QStringLiteral("Baloo 索引"), QStringLiteral("~/.local/share/baloo"),
         Paths::standardize(Paths::join(home, QStringLiteral(".local/share/baloo")))},
    };
}

bool contains(const QString &path, const QString &home)
{
    const QString target = Paths::standardize(path);
    for (const Entry &entry : entries(home)) {
        if (Paths::isSameOrInside(target, entry.url))
            return true;
    }
    return false;
}

} // namespace SpotlightCachePolicy
