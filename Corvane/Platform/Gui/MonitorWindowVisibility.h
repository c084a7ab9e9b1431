#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// An invisible item that tells whether the window it sits in is on screen: it has a window,
// the window is shown and not minimised. A covered window still counts as visible. Changes
// are reported only when the value changes, always from a queued check on the main thread,
// so several triggers in one turn of the event loop report at most one change; the first
// check after creation always reports. Moving to another window drops every connection to
// the old one. On destruction (or stop()) the stop callback runs once, queued.
class MonitorWindowVisibility : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool windowVisible READ windowVisible NOTIFY windowVisibleChanged)

public:
    explicit MonitorWindowVisibility(QQuickItem *parent = nullptr);
    ~MonitorWindowVisibility() override;

    // Replaces both callbacks and queues a check.
    void setCallbacks(std::function<void(bool)> onChange, std::function<void()> onStop);

    // The last reported value; false before the first report.
    bool windowVisible() const { return m_lastVisible.value_or(false); }
    // Whether the window is on screen right now.
    bool currentVisibility() const;

    // Ends every observation, clears the callbacks and queues the stop callback.
    Q_INVOKABLE void stop();

    // Connections held to the current window (tests).
    int windowConnectionCount() const { return int(m_connections.size()); }

signals:
    void windowVisibleChanged(bool visible);

protected:
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    void observeWindow(QQuickWindow *window);
    void stopWindowObservation();
    void scheduleVisibilityCheck();
    void checkVisibility();

    std::function<void(bool)> m_onChange;
    std::function<void()> m_onStop;
    QPointer<QQuickWindow> m_window;
    QList<QMetaObject::Connection> m_connections;
    std::optional<bool> m_lastVisible;
    bool m_stopped = false;
};
