#include "Platform/CacheOwner.h"

std::optional<CacheOwnerApplication> cacheOwnerApplication(const QString &path, const QString &home,
                                                           const Workspace &workspace)
{
    QString homePath = home;
    while (homePath.size() > 1 && homePath.endsWith(QLatin1Char('/')))
        homePath.chop(1);
    const QString prefix = homePath + QStringLiteral("/Library/Caches/");
    if (!path.startsWith(prefix))
        return std::nullopt;
    const auto pieces = QStringView(path).mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    const QString name = pieces.first().toString();
    if (!name.contains(QLatin1Char('.')))
        return std::nullopt;
    const auto application = workspace.application(name);
    if (!application)
        return std::nullopt;
    return CacheOwnerApplication{application->displayName, application->path};
}
