#pragma once

#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

// Whether an item holds the focus the way a keyboard user sees it: a control when its own
// visualFocus says so (reached by Tab), and any item (a list, whose current row holds the
// actual focus, a plain focus scope, or a control focused by what a key did) while it holds
// the active focus and the window's last input was a key rather than a press of the pointer,
// so that an item focused when the window opens or by a click shows no ring until the
// keyboard is used.
class KeyboardFocus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool visual READ visual NOTIFY visualChanged)

public:
    explicit KeyboardFocus(QObject *parent = nullptr);

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    bool visual() const { return m_visual; }

    // The window's last input, watched once per window: true after a key press, false after a
    // pointer press. False for a window not yet seen.
    static bool keyboardInput(QQuickWindow *window);

    // Presses `item` as Space would when it is an enabled, visible button (any Qt Quick
    // Controls button, check box or switch); false, and nothing done, otherwise. For Return and
    // Enter that no item took, so that they act on a focused button as on the desktop.
    Q_INVOKABLE static bool pressButton(QQuickItem *item);
    // Whether `item` is such a button and holds the active focus: Return and Enter belong to
    // it then, so a page's or a sheet's own answer to them stands back.
    Q_INVOKABLE static bool holdsButton(QQuickItem *item);
    // As pressButton, but only for a push button: a focused switch or check box keeps to Space,
    // and Return on it is left to the sheet's default.
    Q_INVOKABLE static bool pressPushButton(QQuickItem *item);
    // Whether a window's focus item `item` leaves the keyboard on no control: none, hidden or
    // disabled, or an item that Tab never stops at with no such stop around it (the focus
    // scope that took the focus back when its control was disabled or hidden). A page whose
    // action took its own button away then hands the focus on.
    Q_INVOKABLE static bool isStranded(QQuickItem *item);
    // Tab follows the order of an item's children; a view adds the items it makes last,
    // wherever they lie. These put `item` right before or after its sibling `other`; false,
    // and nothing done, when the two are not siblings.
    Q_INVOKABLE static bool tabBefore(QQuickItem *item, QQuickItem *other);
    Q_INVOKABLE static bool tabAfter(QQuickItem *item, QQuickItem *other);

signals:
    void targetChanged();
    void visualChanged();

private slots:
    void update();
    void watchWindow();

private:
    void setVisual(bool visual);

    QPointer<QQuickItem> m_target;
    QMetaObject::Connection m_windowConnection;
    QMetaProperty m_controlFocus;
    bool m_visual = false;
};
