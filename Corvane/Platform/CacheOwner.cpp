#include "Platform/CacheOwner.h"

namespace {

// The first piece of the path below `prefix`, or nothing when the path is not below it.
std::optional<QString> firstPieceBelow(const QString &path, const QString &prefix)
{
    if (!path.startsWith(prefix))
        return std::nullopt;
    const auto pieces = QStringView(path).mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    return pieces.first().toString();
}

} // namespace

std::optional<CacheOwnerApplication> cacheOwnerApplication(const QString &path, const QString &home,
                                                           const Workspace &workspace)
{
    QString homePath = home;
    while (homePath.size() > 1 && homePath.endsWith(QLatin1Char('/')))
        homePath.chop(1);
    if (const auto name = firstPieceBelow(path, homePath + QStringLiteral("/Library/Caches/"))) {
        if (!name->contains(QLatin1Char('.')))
            return std::nullopt;
        const auto application = workspace.application(*name);
        if (!application)
            return std::nullopt;
        return CacheOwnerApplication{application->displayName, application->path};
    }
    // The Linux folders named after their application: a Flatpak's own, and the XDG roots.
    for (const char *root : {"/.var/app/", "/.cache/", "/.config/", "/.local/share/"}) {
        const auto name = firstPieceBelow(path, homePath + QLatin1String(root));
        if (!name)
            continue;
        const auto application = workspace.desktopApplication(*name);
        if (!application)
            return std::nullopt;
        return CacheOwnerApplication{application->displayName, application->path};
    }
    return std::nullopt;
}
