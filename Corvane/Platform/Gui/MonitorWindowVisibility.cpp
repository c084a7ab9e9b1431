/*
 * Follows one window at a time and turns its signals into a single reported yes or no. Each
 * trigger, whether a window signal, a change of scene or new callbacks, only queues
 * checkVisibility(), which reads the state afresh and compares it with m_lastVisible. stop() is
 * final: m_stopped then turns away new callbacks, new windows and checks still in the queue.
 */
#include "Platform/Gui/MonitorWindowVisibility.h"

#include <QCoreApplication>

MonitorWindowVisibility::MonitorWindowVisibility(QQuickItem *parent) : QQuickItem(parent)
{
    observeWindow(window());
}

MonitorWindowVisibility::~MonitorWindowVisibility()
{
    stop();
}

void MonitorWindowVisibility::setCallbacks(std::function<void(bool)> onChange, std::function<void()> onStop)
{
    if (m_stopped)
        return;
    m_onChange = std::move(onChange);
    m_onStop = std::move(onStop);
    scheduleVisibilityCheck();
}

bool MonitorWindowVisibility::currentVisibility() const
{
    // m_window is a QPointer, so a destroyed window reads as null here and counts as not visible.
    return m_window && m_window->isVisible() && m_window->visibility() != QWindow::Minimized
           && !(m_window->windowStates() & Qt::WindowMinimized);
}

void MonitorWindowVisibility::stop()
{
    if (m_stopped)
        return;
    m_stopped = true;
    stopWindowObservation();
    // The callback is moved out and posted to the application object, not to this item, because
    // stop() also runs from the destructor and calls queued on the item die with it.
    std::function<void()> onStop = std::move(m_onStop);
    m_onChange = nullptr;
    m_onStop = nullptr;
    if (onStop)
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(onStop), Qt::QueuedConnection);
}

void MonitorWindowVisibility::itemChange(ItemChange change, const ItemChangeData &data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange && !m_stopped)
        observeWindow(data.window);
}

void MonitorWindowVisibility::observeWindow(QQuickWindow *window)
{
    // The old connections go first, so m_connections belongs to m_window alone. A null window, as
    // when the item leaves its scene, leaves none and the check reports false.
    stopWindowObservation();
    m_window = window;
    if (window) {
        const auto check = [this] { scheduleVisibilityCheck(); };
        m_connections = {
            connect(window, &QWindow::visibleChanged, this, check),
            connect(window, &QWindow::visibilityChanged, this, check),
            connect(window, &QWindow::windowStateChanged, this, check),
            connect(window, &QWindow::activeChanged, this, check),
            connect(window, &QObject::destroyed, this, check),
        };
    }
    scheduleVisibilityCheck();
}

void MonitorWindowVisibility::stopWindowObservation()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_window = nullptr;
}

void MonitorWindowVisibility::scheduleVisibilityCheck()
{
    // Never evaluated in place: queued behind the current work, dropped with the item.
    QMetaObject::invokeMethod(this, &MonitorWindowVisibility::checkVisibility, Qt::QueuedConnection);
}

void MonitorWindowVisibility::checkVisibility()
{
    if (m_stopped)
        return;
    const bool visible = currentVisibility();
    // An empty optional equals neither true nor false, so a first result of false is reported too.
    if (m_lastVisible == visible)
        return;
    m_lastVisible = visible;
    emit windowVisibleChanged(visible);
    if (m_onChange)
        m_onChange(visible);
}
