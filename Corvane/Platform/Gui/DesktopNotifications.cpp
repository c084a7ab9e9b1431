/*
 * Sends notifications over D-Bus and reports whether the service took them. Both entry points end
 * in addReporting, which builds one Notify call, sends it without waiting and handles the answer
 * in a watcher. The ids from the answers are kept in m_shown and go out again with the next
 * request of the same identifier.
 */
#include "Platform/Gui/DesktopNotifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

DesktopNotifications::DesktopNotifications(std::optional<QDBusConnection> bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus))
{ }

void DesktopNotifications::add(const UserNotification &notification)
{
    addReporting(notification, {});
}

void DesktopNotifications::addReporting(const UserNotification &notification, std::function<void(bool taken)> taken)
{
    QDBusConnection bus = m_bus.value_or(QDBusConnection::sessionBus());
    if (!bus.isConnected()) {
        // Reported from the event loop, so the callback never runs before addReporting has
        // returned, just as with a real answer.
        if (taken)
            QTimer::singleShot(0, this, [taken = std::move(taken)] { taken(false); });
        return;
    }
    QDBusMessage message =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                       QStringLiteral("/org/freedesktop/Notifications"),
                                       QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("com.quellmarch.corva"));
    if (!notification.sound)
        hints.insert(QStringLiteral("suppress-sound"), true);
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (server default)
    message << QStringLiteral("Corvane") << m_shown.value(notification.identifier, 0u) << QString()
            << notification.title << notification.body << QStringList() << hints << qint32(-1);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(message), this);
    // The identifier is copied because the notification reference may be gone by the time the
    // answer comes.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, identifier = notification.identifier, taken = std::move(taken)](QDBusPendingCallWatcher *call) {
                call->deleteLater();
                const QDBusPendingReply<uint> reply = *call;
                const bool ok = !reply.isError() && reply.isValid();
                // If the service answers 7, the next request with this identifier sends 7 as
                // replaces_id instead of 0. A failed call leaves the earlier id in place.
                if (ok)
                    m_shown.insert(identifier, reply.value());
                if (taken)
                    taken(ok);
            });
}
