#pragma once

#include <QAbstractNativeEventFilter>
#include <QDBusConnection>
#include <QObject>

#include <cstdint>
#include <optional>

// Whether the desktop hosts tray icons, followed while running. The plain object knows only
// what it is told (no host until set); the desktop's own watcher below looks itself.
class TrayHost : public QObject
{
    Q_OBJECT

public:
    explicit TrayHost(QObject *parent = nullptr);

    bool isAvailable() const { return m_available; }
    void setAvailable(bool available);

signals:
    void availableChanged();

private:
    bool m_available = false;
};

// The desktop's tray hosts: an XEmbed system tray (the owner of the X selection
// "_NET_SYSTEM_TRAY_S<screen>", announced by a MANAGER message on the root window) and a
// StatusNotifierItem host registered with the watcher ("org.kde.StatusNotifierWatcher" on the
// session bus): the watcher's IsStatusNotifierHostRegistered, read again whenever the watcher
// changes hands, says StatusNotifierHostRegistered or StatusNotifierHostUnregistered, or
// announces the property's change. A watcher alone, or one whose property cannot be read, is
// no host. Qt chooses between the two kinds at the first QSystemTrayIcon of the process and
// keeps that choice, so that icon is made only once a host is here. The X answer is there at
// once; the bus answers from the event loop.
class DesktopTrayHost : public TrayHost, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    static inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
    static inline const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
    static inline const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");

    // No bus given: the session bus, once it has connected.
    explicit DesktopTrayHost(std::optional<QDBusConnection> bus = std::nullopt, QObject *parent = nullptr);
    ~DesktopTrayHost() override;

    bool hasXEmbedTray() const { return m_xembed; }
    // Whether the watcher's name has an owner, and whether it says a host is registered.
    bool hasWatcher() const { return m_watcher; }
    bool hasStatusNotifierHost() const { return m_watcher && m_statusNotifierHost; }
    // Whether a question to the bus is still unanswered (tests).
    bool isWaitingForBus() const { return m_questions > 0; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private slots:
    // The watcher's own signals: a host came or went; a property changed.
    void hostRegistrationChanged();
    void watcherPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void followBus(QDBusConnection bus);
    void setWatcher(bool present);
    void askHostRegistered();
    void readXEmbedOwner();
    void update();

    bool m_xembed = false;
    bool m_watcher = false;
    bool m_statusNotifierHost = false;
    int m_questions = 0;
    std::optional<QDBusConnection> m_bus;
    bool m_filtering = false;
    std::uint32_t m_selection = 0;   // the tray selection's atom
    std::uint32_t m_manager = 0;     // the MANAGER atom
    std::uint32_t m_ownerWindow = 0; // the selection's owner, watched for its end
};
