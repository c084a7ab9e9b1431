/*
 * Tells whether the desktop has a system tray, from two sources that work apart: the owner of the
 * X11 tray selection, and a StatusNotifier host on the session bus. Each source keeps its own
 * state, fed by native X events or by D-Bus signals and replies, and then calls update(), which
 * joins them into one flag; availableChanged() goes out only when that flag changes. Announcements
 * of a tray or a host are not taken at their word: they only prompt a fresh question.
 */
#include "Platform/Gui/TrayHost.h"

#include "Platform/Gui/SessionBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include "Platform/Gui/XcbSupport.h"

using Xcb::Reply;
#endif

TrayHost::TrayHost(QObject *parent) : QObject(parent) { }

void TrayHost::setAvailable(bool available)
{
    if (available == m_available)
        return;
    m_available = available;
    emit availableChanged();
}

DesktopTrayHost::DesktopTrayHost(std::optional<QDBusConnection> bus, QObject *parent) : TrayHost(parent)
{
#if QT_CONFIG(xcb)
    if (xcb_connection_t *connection = Xcb::connection()) {
        char *host = nullptr;
        int display = 0;
        int screen = 0;
        // With DISPLAY ":0.1" the screen is 1 and the selection _NET_SYSTEM_TRAY_S1; a display
        // that does not parse counts as screen 0.
        if (!xcb_parse_display(nullptr, &host, &display, &screen))
            screen = 0;
        std::free(host);
        m_selection = Xcb::atom(connection, "_NET_SYSTEM_TRAY_S" + QByteArray::number(screen));
        m_manager = Xcb::atom(connection, "MANAGER");
        // The root window's structure events, MANAGER among them, are selected by Qt.
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filtering = true;
        // Read with the filter already in place, so that a tray starting from now on is either
        // found here or announces itself.
        readXEmbedOwner();
    }
#endif
    if (bus) {
        followBus(*bus);
    } else {
        // With `this` as context the callback is dropped if the host is destroyed first.
        SessionBus::whenReady(this, [this](bool connected) {
            if (connected)
                followBus(QDBusConnection::sessionBus());
        });
    }
    // A first answer from what is known now; the bus adds its part later, as replies arrive.
    update();
}

DesktopTrayHost::~DesktopTrayHost()
{
    if (m_filtering && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void DesktopTrayHost::followBus(QDBusConnection bus)
{
    // A dead connection leaves m_bus as it was, and without one askHostRegistered() asks nothing.
    if (!bus.isConnected())
        return;
    m_bus = bus;
    auto *watcher = new QDBusServiceWatcher(watcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &owner) { setWatcher(!owner.isEmpty()); });
    // Qt follows the name's owner for these; a new owner's signals arrive as well.
    const QString properties = QStringLiteral("org.freedesktop.DBus.Properties");
    bus.connect(watcherService, watcherPath, watcherInterface, QStringLiteral("StatusNotifierHostRegistered"), this,
                SLOT(hostRegistrationChanged()));
    bus.connect(watcherService, watcherPath, watcherInterface, QStringLiteral("StatusNotifierHostUnregistered"), this,
                SLOT(hostRegistrationChanged()));
    bus.connect(watcherService, watcherPath, properties, QStringLiteral("PropertiesChanged"), this,
                SLOT(watcherPropertiesChanged(QString, QVariantMap, QStringList)));
    // Asked after the watcher is in place, so a change in between is not lost either way.
    QDBusMessage ask =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    ask << watcherService;
    // Counts the questions still open: up for each call sent, down for each answer, failed or not.
    ++m_questions;
    auto *call = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        --m_questions;
        const QDBusPendingReply<bool> reply = *finished;
        // A no or a failure changes nothing, so it cannot undo a watcher that the signal reported
        // in the meantime.
        if (!reply.isError() && reply.value())
            setWatcher(true);
    });
}

void DesktopTrayHost::setWatcher(bool present)
{
    m_watcher = present;
    // What the previous owner of the name said does not hold for the next, so the host counts as
    // absent until the new one answers.
    m_statusNotifierHost = false;
    update();
    if (present)
        askHostRegistered();
}

void DesktopTrayHost::askHostRegistered()
{
    if (!m_bus || !m_watcher)
        return;
    QDBusMessage ask =
        QDBusMessage::createMethodCall(watcherService, watcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                       QStringLiteral("Get"));
    ask << watcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    ++m_questions;
    // The answers come from one watcher in the order asked; the last one stands.
    auto *call = new QDBusPendingCallWatcher(m_bus->asyncCall(ask), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        finished->deleteLater();
        --m_questions;
        const QDBusPendingReply<QDBusVariant> reply = *finished;
        m_statusNotifierHost = !reply.isError() && reply.value().variant().toBool();
        update();
    });
}

// Serves both signals. Neither says whether another host remains: when one of two leaves, the
// answer can still be yes, so the watcher is asked.
void DesktopTrayHost::hostRegistrationChanged()
{
    askHostRegistered();
}

void DesktopTrayHost::watcherPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                               const QStringList &invalidated)
{
    if (interface != watcherInterface)
        return;
    const QString key = QStringLiteral("IsStatusNotifierHostRegistered");
    // An invalidated property comes without its value, so both cases ask for it.
    if (changed.contains(key) || invalidated.contains(key))
        askHostRegistered();
}

void DesktopTrayHost::readXEmbedOwner()
{
#if QT_CONFIG(xcb)
    xcb_connection_t *connection = Xcb::connection();
    if (!connection || m_selection == XCB_ATOM_NONE)
        return;
    // Its end comes as the owner window's DestroyNotify, once that window's structure events are
    // ours. A tray that quits before the server takes our request leaves nothing to watch (and
    // the selection went back to none with its window): the failed request says so, and the
    // owner is read again. A few turns at most: each new owner also announces itself.
    for (int turn = 0; turn < 4; ++turn) {
        // Say window A quits after this reply: asking for its events fails, and the next turn
        // finds no owner or a successor B. Four failed turns end with no tray until the next
        // announcement.
        const Reply<xcb_get_selection_owner_reply_t> owner(
            xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, m_selection), nullptr));
        m_ownerWindow = owner ? owner->owner : xcb_window_t(XCB_WINDOW_NONE);
        if (m_ownerWindow == XCB_WINDOW_NONE)
            break;
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        // The checked form waits for the server's verdict, without which a window already gone
        // would go unnoticed. The mask is per client, so it leaves the tray's own event choices
        // alone.
        const Reply<xcb_generic_error_t> failed(
            xcb_request_check(connection, xcb_change_window_attributes_checked(connection, m_ownerWindow,
                                                                               XCB_CW_EVENT_MASK, &mask)));
        if (!failed)
            break;
        m_ownerWindow = XCB_WINDOW_NONE;
    }
    m_xembed = m_ownerWindow != XCB_WINDOW_NONE;
#endif
}

// Only listens: it returns false throughout, so Qt still handles the events it looks at.
bool DesktopTrayHost::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
#if QT_CONFIG(xcb)
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks events sent by a client, as the MANAGER message is: 0xa1 becomes 0x21,
    // which is XCB_CLIENT_MESSAGE.
    switch (event->response_type & 0x7f) {
    case XCB_CLIENT_MESSAGE: {
        const auto *client = reinterpret_cast<const xcb_client_message_event_t *>(event);
        // MANAGER announces other selections too; the second data word names the one taken.
        if (client->type == m_manager && client->data.data32[1] == m_selection) {
            readXEmbedOwner();
            update();
        }
        break;
    }
    case XCB_DESTROY_NOTIFY: {
        const auto *destroyed = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
        // The owner is read anew because a successor may already hold the selection.
        if (m_ownerWindow != XCB_WINDOW_NONE && destroyed->window == m_ownerWindow) {
            readXEmbedOwner();
            update();
        }
        break;
    }
    default:
        break;
    }
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
#endif
    return false;
}

void DesktopTrayHost::update()
{
    setAvailable(m_xembed || hasStatusNotifierHost());
}
