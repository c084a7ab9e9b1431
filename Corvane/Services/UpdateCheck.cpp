/*
 * Turns inventory applications, fetched feed releases and Flatpak updates into rows of one common
 * type. For bundles, candidates are picked first, and each one's release is then compared with its
 * installed version; Flatpak updates convert directly, without a comparison. Both kinds can then
 * be sorted together, and an empty `flatpakId` tells a bundle's row from a Flatpak one.
 */
#include "Services/UpdateCheck.h"

#include "Foundation/TextCompare.h"
#include "Services/Appcast.h"

#include <algorithm>

namespace UpdateCheck {

QString installedVersion(const InstalledApp &app)
{
    // The inventory shows "—" for a bundle without a version.
    return app.version == QStringLiteral("—") ? QStringLiteral("0") : app.version;
}

QList<InstalledApp> candidates(const QList<InstalledApp> &apps, int limit)
{
    QList<InstalledApp> out;
    for (const InstalledApp &app : apps) {
        // Tested before appending, so a limit of zero gives an empty list; skipped applications do
        // not count towards the limit.
        if (out.size() >= limit)
            break;
        if (app.feedURL && !app.isAppStore)
            out.append(app);
    }
    return out;
}

std::optional<AppUpdate> updateFor(const InstalledApp &app, const std::optional<FeedRelease> &release)
{
    const QString current = installedVersion(app);
    if (!release || !Appcast::isNewer(release->version, current))
        return std::nullopt;
    // The empty Flatpak ID marks the row as a bundle's, for which flatpakCommand() returns
    // nothing.
    return AppUpdate{app.id, app.name, current, release->version, release->downloadURL, {}, false};
}

AppUpdate flatpakUpdate(const FlatpakUpdates::Update &update)
{
    const auto orDash = [](const QString &version) { return version.isEmpty() ? QStringLiteral("—") : version; };
    AppUpdate out;
    // The prefix keeps rows apart when the same application is installed both for the user and
    // system-wide.
    out.id = (update.system ? QStringLiteral("flatpak:system:") : QStringLiteral("flatpak:user:")) + update.id;
    out.name = update.name;
    out.currentVersion = orDash(update.installedVersion);
    out.latestVersion = orDash(update.newVersion);
    out.flatpakId = update.id;
    out.flatpakSystem = update.system;
    return out;
}

QString flatpakCommand(const AppUpdate &update)
{
    if (update.flatpakId.isEmpty())
        return {};
    return FlatpakUpdates::updateCommand({update.flatpakId, {}, {}, {}, update.flatpakSystem});
}

void sortByName(QList<AppUpdate> &updates)
{
    std::stable_sort(updates.begin(), updates.end(), [](const AppUpdate &a, const AppUpdate &b) {
        return localizedCaseInsensitiveCompare(a.name, b.name) < 0;
    });
}

QString resultNote(qsizetype updates)
{
    if (updates == 0)
        return QStringLiteral("没有发现可更新的应用（appcast 与 Flatpak）。");
    return QStringLiteral("发现 ") + QString::number(updates) + QStringLiteral(" 个可更新应用。");
}

} // namespace UpdateCheck
