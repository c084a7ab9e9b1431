/*
 * Remembers a window's normal rectangle and whether it was maximized, and fits a stored rectangle
 * to the screens at hand. fromValue() and toValue() convert the frame from and to a map with the
 * same keys. The tracker listens to the window after follow(): geometry signals update the normal
 * rectangle only while the window is visible and in no special state, and state signals set the
 * maximized flag.
 */
#include "App/WindowFrame.h"

#include <QVariantMap>
#include <QWindow>

#include <algorithm>

std::optional<WindowFrame> WindowFrame::fromValue(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    const QStringList keys{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("width"), QStringLiteral("height")};
    int numbers[4] = {};
    for (int i = 0; i < 4; ++i) {
        const QVariant one = map.value(keys[i]);
        bool ok = false;
        const qlonglong number = one.toLongLong(&ok);
        // A missing key fails the conversion, while a bool would pass as 0 or 1 and is refused by
        // type. The range check makes the cast to int lossless.
        if (!ok || one.typeId() == QMetaType::Bool || number < -1'000'000 || number > 1'000'000)
            return std::nullopt;
        numbers[i] = int(number);
    }
    const QRect normal(numbers[0], numbers[1], numbers[2], numbers[3]);
    if (normal.width() <= 0 || normal.height() <= 0)
        return std::nullopt;
    return WindowFrame{normal, map.value(QStringLiteral("maximized")).toBool()};
}

QVariant WindowFrame::toValue() const
{
    return QVariantMap{{QStringLiteral("x"), qlonglong(normal.x())},
                       {QStringLiteral("y"), qlonglong(normal.y())},
                       {QStringLiteral("width"), qlonglong(normal.width())},
                       {QStringLiteral("height"), qlonglong(normal.height())},
                       {QStringLiteral("maximized"), maximized}};
}

std::optional<QRect> WindowFrame::placed(const QRect &normal, const QList<QRect> &screens, const QSize &minimum,
                                         int visible)
{
    if (screens.isEmpty())
        return std::nullopt;
    // Shared area in pixels, 0 when the two do not meet.
    const auto overlap = [&](const QRect &screen) {
        const QRect common = screen.intersected(normal);
        return common.isEmpty() ? qint64(0) : qint64(common.width()) * common.height();
    };
    const QRect *best = &screens.first();
    for (const QRect &screen : screens) {
        // Strictly greater, so a tie keeps the earlier screen, and a rectangle off every screen
        // falls to the first one.
        if (overlap(screen) > overlap(*best))
            best = &screen;
    }
    const QRect common = best->intersected(normal);
    // A window narrower or lower than `visible` need only show its whole self. With visible 100 on
    // a 1920x1080 screen at 0,0, an 800x600 window at x 1800 shows 120 pixels and may stay; at x
    // 1900 it shows 20 and is moved.
    const int enoughWidth = std::min(visible, normal.width());
    const int enoughHeight = std::min(visible, normal.height());
    // The title bar must be reachable: the top edge on the screen.
    const bool fits = normal.width() <= best->width() && normal.height() <= best->height()
                      && normal.width() >= minimum.width() && normal.height() >= minimum.height();
    if (fits && common.width() >= enoughWidth && common.height() >= enoughHeight && normal.top() >= best->top())
        return normal;
    // The screen size is applied last and wins over the minimum, which also keeps the upper clamp
    // bounds below from dropping under the lower ones.
    QRect out(normal.topLeft(), normal.size().expandedTo(minimum).boundedTo(best->size()));
    // QRect's right() is left + width - 1, hence the + 1: on a 1920 wide screen at 0, an 800 wide
    // window can start at 1120 at most.
    out.moveLeft(std::clamp(out.left(), best->left(), best->right() + 1 - out.width()));
    out.moveTop(std::clamp(out.top(), best->top(), best->bottom() + 1 - out.height()));
    return out;
}

WindowFrameTracker::~WindowFrameTracker()
{
    disconnectAll();
}

void WindowFrameTracker::disconnectAll()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
}

void WindowFrameTracker::follow(QWindow *window, const std::optional<WindowFrame> &frame)
{
    // Old connections go first, so following a second window, or the same one again, never leaves
    // two sets of handlers. A missing frame keeps the one already known.
    disconnectAll();
    m_window = window;
    if (frame)
        m_frame = frame;
    if (!window)
        return;
    m_previousNormal = m_frame ? m_frame->normal : QRect();
    const auto geometry = [this] { geometryChanged(); };
    m_connections << QObject::connect(window, &QWindow::xChanged, window, geometry)
                  << QObject::connect(window, &QWindow::yChanged, window, geometry)
                  << QObject::connect(window, &QWindow::widthChanged, window, geometry)
                  << QObject::connect(window, &QWindow::heightChanged, window, geometry)
                  << QObject::connect(window, &QWindow::windowStateChanged, window, [this] { stateChanged(); });
}

void WindowFrameTracker::refresh()
{
    geometryChanged();
}

void WindowFrameTracker::geometryChanged()
{
    if (!m_window || !m_window->isVisible() || m_window->windowStates() != Qt::WindowNoState)
        return;
    const QRect now = m_window->geometry();
    // One change can raise several of the four geometry signals; without this return, a repeat
    // with the same rectangle would overwrite the previous normal one that stateChanged() may
    // need.
    if (m_frame && m_frame->normal == now)
        return;
    m_previousNormal = m_frame ? m_frame->normal : QRect();
    m_frame = WindowFrame{now, false};
}

void WindowFrameTracker::stateChanged()
{
    if (!m_window)
        return;
    const Qt::WindowStates states = m_window->windowStates();
    // Minimising keeps what the window comes back to.
    if (states & Qt::WindowMinimized)
        return;
    const bool maximized = states & (Qt::WindowMaximized | Qt::WindowFullScreen);
    if (!m_frame) {
        if (maximized)
            return; // no normal geometry seen yet
        m_frame = WindowFrame{m_window->geometry(), false};
        return;
    }
    // The window can grow to full size while its state still reads normal, and geometryChanged()
    // then records 1920x1080 as the normal size. When the state follows and the geometry still
    // matches, the rectangle from before is put back.
    if (maximized && m_frame->normal == m_window->geometry() && m_previousNormal.isValid())
        m_frame->normal = m_previousNormal; // the maximised size arrived before the state
    m_frame->maximized = maximized;
    // Geometry signals were ignored while the window was maximized, so the current rectangle is
    // picked up now.
    if (!maximized)
        geometryChanged();
}
