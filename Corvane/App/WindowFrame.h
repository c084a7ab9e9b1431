#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

#include <optional>

class QWindow;

// A window's place as the desktop keeps it between showings and starts: its normal
// geometry (what it returns to from maximised) and whether it was maximised.
struct WindowFrame
{
    QRect normal;
    bool maximized = false;

    bool operator==(const WindowFrame &) const = default;

    // Nothing for a missing or malformed value, or an empty rectangle.
    static std::optional<WindowFrame> fromValue(const QVariant &value);
    QVariant toValue() const;

    // The normal geometry placed on the screens: kept when it fits the available area of
    // the screen that holds the most of it (the first when none does), no smaller than
    // `minimum`, with its top edge on that screen and `visible` of it in each direction;
    // else resized to fit and moved fully onto that screen. Nothing without screens.
    static std::optional<QRect> placed(const QRect &normal, const QList<QRect> &screens, const QSize &minimum,
                                       int visible = 64);
};

// Follows one window: remembers its normal geometry while it is neither maximised, full
// screen nor minimised, and its maximised state. Main thread only.
class WindowFrameTracker
{
public:
    WindowFrameTracker() = default;
    ~WindowFrameTracker();
    WindowFrameTracker(const WindowFrameTracker &) = delete;
    WindowFrameTracker &operator=(const WindowFrameTracker &) = delete;

    // Starts following `window` (stops following the last one), from `frame` when known.
    void follow(QWindow *window, const std::optional<WindowFrame> &frame);
    // Reads the window's geometry now (a change may not have been delivered yet).
    void refresh();
    // The frame as last seen; nothing before a window was followed or a frame known.
    std::optional<WindowFrame> frame() const { return m_frame; }

private:
    void geometryChanged();
    void stateChanged();
    void disconnectAll();

    QPointer<QWindow> m_window;
    QList<QMetaObject::Connection> m_connections;
    std::optional<WindowFrame> m_frame;
    // The normal geometry before the last change: a maximising window may report its new
    // size before its new state.
    QRect m_previousNormal;
};
