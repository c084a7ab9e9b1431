#pragma once

#include "Platform/UserNotifications.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>

#include <optional>

// Notifications through the desktop's org.freedesktop.Notifications service on the session
// bus. Calls are asynchronous, so the UI thread never waits for the service; the id the
// service returns is kept per identifier, and a new request with the same identifier
// replaces the one still shown. Without a session bus or service nothing is shown.
class DesktopNotifications : public QObject, public UserNotificationCenter
{
    Q_OBJECT

public:
    // No bus given: the session bus.
    explicit DesktopNotifications(std::optional<QDBusConnection> bus = std::nullopt, QObject *parent = nullptr);

    void add(const UserNotification &notification) override;
    void addReporting(const UserNotification &notification, std::function<void(bool taken)> taken) override;

private:
    QHash<QString, uint> m_shown;
    std::optional<QDBusConnection> m_bus;
};
