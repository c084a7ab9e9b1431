#pragma once

#include "Platform/FlatpakUpdates.h"
#include "Services/AppInventory.h"
#include "Services/FeedFetcher.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// One installed application whose appcast announces a newer version, or a Flatpak app with
// an update waiting.
struct AppUpdate
{
    QString id; // the bundle's path; "flatpak:user:ID" or "flatpak:system:ID"
    QString name;
    QString currentVersion;
    QString latestVersion;
    std::optional<QUrl> downloadURL; // as the feed gives it; opened only when it is a web address
    QString flatpakId;               // empty for a bundle
    bool flatpakSystem = false;      // the system installation's app

    bool operator==(const AppUpdate &) const = default;
};

// The rules of one update check over the inventory's applications.
namespace UpdateCheck {

// Feeds fetched in one check at most.
inline constexpr int maximumFeeds = 20;

// The installed version as compared and shown: "0" when the bundle names none.
QString installedVersion(const InstalledApp &app);

// The applications whose feeds are fetched: those with a feed address that did not come from
// the App Store, in inventory order, the first `limit`.
QList<InstalledApp> candidates(const QList<InstalledApp> &apps, int limit = maximumFeeds);

// The update for `app` when `release` announces a newer version; nothing otherwise.
std::optional<AppUpdate> updateFor(const InstalledApp &app, const std::optional<FeedRelease> &release);

// The row of a Flatpak update; "—" for a version Flatpak does not give.
AppUpdate flatpakUpdate(const FlatpakUpdates::Update &update);

// The command that updates it ("flatpak update --user ID"); empty for a bundle.
QString flatpakCommand(const AppUpdate &update);

// By name (the user's locale, case ignored); equal names keep their order.
void sortByName(QList<AppUpdate> &updates);

// "发现 N 个可更新应用。" or "没有发现可更新的应用（appcast 与 Flatpak）。", stored as written.
QString resultNote(qsizetype updates);

} // namespace UpdateCheck
