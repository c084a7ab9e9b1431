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
// StatusNotifierItem watcher ("org.kde.StatusNotifierWatcher" on the session bus). Either
// one is a host. The X answer is there at once; the bus answers from the event loop.
class DesktopTrayHost : public TrayHost, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    static inline const QString watcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

    // No bus given: the session bus, once it has connected.
    explicit DesktopTrayHost(std::optional<QDBusConnection> bus = std::nullopt, QObject *parent = nullptr);
    ~DesktopTrayHost() override;

    bool hasXEmbedTray() const { return m_xembed; }
    bool hasWatcher() const { return m_watcher; }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    void followBus(QDBusConnection bus);
    void setWatcher(bool present);
    void readXEmbedOwner();
    void update();

    bool m_xembed = false;
    bool m_watcher = false;
    bool m_filtering = false;
    std::uint32_t m_selection = 0;   // the tray selection's atom
    std::uint32_t m_manager = 0;     // the MANAGER atom
    std::uint32_t m_ownerWindow = 0; // the selection's owner, watched for its end
};
