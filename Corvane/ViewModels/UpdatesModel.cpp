/*
 * Runs one update check at a time, from the installed apps to the published result. check() drops
 * the last result, has the inventory and flatpak read in the background, then fetches the
 * candidates' feeds and counts the answers down until finish() publishes. Until then the newer
 * versions and the failed names gather in m_found and m_failed, so updates() and unreadable() stay
 * empty during a check.
 */
#include "ViewModels/UpdatesModel.h"

#include "Foundation/Background.h"
#include "Foundation/TextCompare.h"

#include <algorithm>

namespace {

// Carries both background results in one value, so the main thread takes over the apps and
// flatpak's answer together.
struct Installed
{
    QList<InstalledApp> apps;
    FlatpakUpdates::Result flatpak;
};

} // namespace

UpdatesModel::UpdatesModel(QObject *parent) : UpdatesModel(Environment{}, parent) { }

UpdatesModel::UpdatesModel(Environment environment, QObject *parent)
    : UpdatesModel(std::move(environment), InitialState{}, parent)
{ }

UpdatesModel::UpdatesModel(Environment environment, InitialState initial, QObject *parent)
    : QObject(parent),
      m_environment(std::move(environment)),
      m_updates(std::move(initial.updates)),
      m_unreadable(std::move(initial.unreadable)),
      m_flatpakUnreadable(std::move(initial.flatpakUnreadable)),
      m_flatpakUnreachable(std::move(initial.flatpakUnreachable)),
      m_isChecking(initial.isChecking),
      m_checkedApps(initial.checkedApps),
      m_appStoreCount(initial.appStoreCount),
      m_note(std::move(initial.note))
{
    m_fetcher = new FeedFetcher(m_environment.limits, this);
    // Calling an empty std::function throws, so the default is put in place before a check can
    // copy it.
    if (!m_environment.flatpak)
        m_environment.flatpak = [] { return FlatpakUpdates::check(FlatpakUpdates::Environment::installed()); };
}

void UpdatesModel::check()
{
    if (m_isChecking)
        return;
    m_isChecking = true;
    m_updates.clear();
    m_unreadable.clear();
    m_flatpakUnreadable.clear();
    m_flatpakUnreachable.clear();
    m_checkedApps = 0;
    m_appStoreCount = 0;
    m_note = QStringLiteral("正在读取已安装应用…");
    emit changed();
    // The work receives copies of the folders and the flatpak function, so it reads no member of
    // this object from another thread.
    Background::runInBackground(
        this,
        [folders = m_environment.folders, flatpak = m_environment.flatpak] {
            return Installed{AppInventory::load(folders, {}), flatpak()};
        },
        [this](const Installed &installed) {
            const QList<InstalledApp> &apps = installed.apps;
            m_appStoreCount =
                std::count_if(apps.cbegin(), apps.cend(), [](const InstalledApp &a) { return a.isAppStore; });
            m_checkedApps = apps.size() + installed.flatpak.installedApps;
            emit changed();
            const QList<InstalledApp> candidates = UpdateCheck::candidates(apps, m_environment.maximumFeeds);
            m_found.clear();
            m_failed.clear();
            for (const FlatpakUpdates::Update &update : installed.flatpak.updates)
                m_found.append(UpdateCheck::flatpakUpdate(update));
            m_flatpakUnreadable = installed.flatpak.unreadable;
            m_flatpakUnreachable = installed.flatpak.unreachable;
            // Set in full before the first fetch, so that no early answer can bring it to zero.
            // With three candidates, the third answer calls finish(), in whatever order they come.
            m_waiting = int(candidates.size());
            // Without candidates no feed answer would arrive to end the check, so it ends here
            // with flatpak's updates alone.
            if (m_waiting == 0) {
                finish();
                return;
            }
            for (const InstalledApp &app : candidates) {
                m_fetcher->fetch(*app.feedURL, [this, app](const std::optional<FeedRelease> &release) {
                    // Only a missing release counts as a failure; a release that updateFor() turns
                    // down leaves both lists as they are.
                    if (!release)
                        m_failed.append(app.name);
                    else if (const auto update = UpdateCheck::updateFor(app, release))
                        m_found.append(*update);
                    if (--m_waiting == 0)
                        finish();
                });
            }
        },
        Background::userInitiated);
}

void UpdatesModel::finish()
{
    // Feeds answer in no fixed order, so both lists are sorted before they are shown.
    UpdateCheck::sortByName(m_found);
    std::stable_sort(m_failed.begin(), m_failed.end(),
                     [](const QString &a, const QString &b) { return localizedCaseInsensitiveCompare(a, b) < 0; });
    m_updates = std::exchange(m_found, {});
    m_unreadable = std::exchange(m_failed, {});
    m_note = UpdateCheck::resultNote(m_updates.size());
    // Cleared before the signals, so their listeners already read a finished check.
    m_isChecking = false;
    emit changed();
    emit checkFinished();
}
