#pragma once

#include "Services/AppInventory.h"
#include "Services/FeedFetcher.h"
#include "Services/UpdateCheck.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include <optional>

// The model of the updates page: on request, the installed bundles of the inventory, how many
// came from the App Store, for the others with an appcast the newer versions their feeds
// announce, and the Flatpak apps with an update waiting. Lives on the main thread; the inventory walk runs on the pool,
// the feeds are fetched side by side (FeedFetcher's limit) and each one that cannot be read is named.
class UpdatesModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The updates page gets its model from the navigator.")

public:
    struct Environment
    {
        AppInventory::Folders folders = AppInventory::Folders::defaults();
        FeedFetcher::Limits limits;
        int maximumFeeds = UpdateCheck::maximumFeeds;
        // Blocking, run on the pool; empty: FlatpakUpdates::check with flatpak from PATH.
        std::function<FlatpakUpdates::Result()> flatpak;
    };

    // What previews start from.
    struct InitialState
    {
        QList<AppUpdate> updates;
        qint64 appStoreCount = 0;
        qint64 checkedApps = 0;
        std::optional<QString> note;
        bool isChecking = false;
        QStringList unreadable;
        QStringList flatpakUnreadable;
        QList<FlatpakUpdates::Unreachable> flatpakUnreachable;
    };

    explicit UpdatesModel(QObject *parent = nullptr);
    explicit UpdatesModel(Environment environment, QObject *parent = nullptr);
    UpdatesModel(Environment environment, InitialState initial, QObject *parent = nullptr);

    const QList<AppUpdate> &updates() const { return m_updates; }
    bool isChecking() const { return m_isChecking; }
    qint64 checkedApps() const { return m_checkedApps; }
    qint64 appStoreCount() const { return m_appStoreCount; }
    const std::optional<QString> &note() const { return m_note; }
    // Names of the applications whose feeds could not be read in the last check, by name.
    const QStringList &unreadable() const { return m_unreadable; }
    // Flatpak installations ("--user", "--system") whose updates could not be read.
    const QStringList &flatpakUnreadable() const { return m_flatpakUnreadable; }
    // Flatpak remotes that could not be asked in the last check; their apps' updates are not known.
    const QList<FlatpakUpdates::Unreachable> &flatpakUnreachable() const { return m_flatpakUnreachable; }
    const AppInventory::Folders &folders() const { return m_environment.folders; }

    // Starts a check unless one runs; the previous result is dropped at once.
    void check();

signals:
    void changed();
    void checkFinished();

private:
    void finish();

    Environment m_environment;
    QPointer<FeedFetcher> m_fetcher;
    QList<AppUpdate> m_updates;
    QList<AppUpdate> m_found;
    QStringList m_unreadable;
    QStringList m_failed;
    QStringList m_flatpakUnreadable;
    QList<FlatpakUpdates::Unreachable> m_flatpakUnreachable;
    int m_waiting = 0;
    bool m_isChecking = false;
    qint64 m_checkedApps = 0;
    qint64 m_appStoreCount = 0;
    std::optional<QString> m_note;
};
