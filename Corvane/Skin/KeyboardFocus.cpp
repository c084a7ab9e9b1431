/*
 * Decides when an item should show keyboard focus and offers helpers for button presses and Tab
 * order. An event filter on each watched window records whether the last input was a key or a
 * pointer press. KeyboardFocus joins that record with the target's active focus and, where there
 * is one, its visualFocus property; a change in any of them leads to update(), which signals only
 * when the result differs.
 */
#include "Skin/KeyboardFocus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QQuickWindow>

namespace {
// Lives on its window as a child and remembers whether the last input was a key.
class InputWatch : public QObject
{
    Q_OBJECT

public:
    explicit InputWatch(QQuickWindow *window) : QObject(window)
    {
        setObjectName(QStringLiteral("corvane.inputWatch"));
        window->installEventFilter(this);
    }

    static InputWatch *of(QQuickWindow *window, bool create)
    {
        if (!window)
            return nullptr;
        // The fixed object name and the search among direct children let all KeyboardFocus objects
        // of a window share one watch.
        auto *watch = window->findChild<InputWatch *>(QStringLiteral("corvane.inputWatch"), Qt::FindDirectChildrenOnly);
        if (!watch && create)
            watch = new InputWatch(window);
        return watch;
    }

    bool keyboard = false;

signals:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            set(true);
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            set(false);
            break;
        default:
            break;
        }
        // The base filter returns false, so the event is only observed and still reaches the
        // window.
        return QObject::eventFilter(watched, event);
    }

private:
    void set(bool value)
    {
        if (keyboard == value)
            return;
        keyboard = value;
        emit changed();
    }
};
} // namespace

KeyboardFocus::KeyboardFocus(QObject *parent) : QObject(parent) { }

bool KeyboardFocus::keyboardInput(QQuickWindow *window)
{
    const InputWatch *watch = InputWatch::of(window, false);
    return watch && watch->keyboard;
}

bool KeyboardFocus::holdsButton(QQuickItem *item)
{
    // The check by class name also covers types derived from the button base, without needing its
    // C++ header.
    return item && item->inherits("QQuickAbstractButton") && item->isEnabled() && item->isVisible()
           && item->hasActiveFocus();
}

bool KeyboardFocus::tabBefore(QQuickItem *item, QQuickItem *other)
{
    if (!item || !other || item == other || !item->parentItem() || item->parentItem() != other->parentItem())
        return false;
    // Sibling order is also paint order among items of equal z, so overlapping siblings may change
    // which one is drawn on top.
    item->stackBefore(other);
    return true;
}

bool KeyboardFocus::tabAfter(QQuickItem *item, QQuickItem *other)
{
    if (!item || !other || item == other || !item->parentItem() || item->parentItem() != other->parentItem())
        return false;
    item->stackAfter(other);
    return true;
}

bool KeyboardFocus::isStranded(QQuickItem *item)
{
    if (!item || !item->isVisible() || !item->isEnabled())
        return true;
    // The walk starts at the item itself, so one Tab stop there or in any ancestor is enough.
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->activeFocusOnTab())
            return false;
    }
    return true;
}

bool KeyboardFocus::pressButton(QQuickItem *item)
{
    if (!holdsButton(item))
        return false;
    // A button takes Space as a press and a release; the release clicks it (or toggles it).
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // Sent straight to the item, so the press does not pass through the window's event filter and
    // leaves the last-input record alone.
    QCoreApplication::sendEvent(item, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(item, &release);
    return true;
}

bool KeyboardFocus::pressPushButton(QQuickItem *item)
{
    // An item without a checkable property reads as false here; pressButton() then rejects it if
    // it is no button.
    return item && !item->property("checkable").toBool() && pressButton(item);
}

void KeyboardFocus::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    // Old connections go first, otherwise the previous target would keep triggering updates.
    if (m_target)
        disconnect(m_target, nullptr, this, nullptr);
    disconnect(m_windowConnection);
    m_target = target;
    m_controlFocus = QMetaProperty();
    if (m_target) {
        const QMetaObject *type = m_target->metaObject();
        const int index = type->indexOfProperty("visualFocus");
        // The notify signal of visualFocus is known only at run time, so it is connected through
        // meta-methods; update() must remain a slot to be found by this name.
        const QMetaMethod updateSlot = metaObject()->method(metaObject()->indexOfSlot("update()"));
        if (index >= 0 && type->property(index).hasNotifySignal()) {
            m_controlFocus = type->property(index);
            connect(m_target, m_controlFocus.notifySignal(), this, updateSlot);
        }
        connect(m_target, &QQuickItem::activeFocusChanged, this, &KeyboardFocus::update);
        connect(m_target, &QQuickItem::windowChanged, this, &KeyboardFocus::watchWindow);
        watchWindow();
    }
    // The new target may already hold the focus, and a cleared one must drop the ring, so the
    // state is worked out at once.
    update();
    emit targetChanged();
}

// Runs for a new target and whenever the target moves to another window. The old watch is released
// first; with no window there is nothing to connect and only the state is refreshed.
void KeyboardFocus::watchWindow()
{
    disconnect(m_windowConnection);
    if (InputWatch *watch = InputWatch::of(m_target ? m_target->window() : nullptr, true))
        m_windowConnection = connect(watch, &InputWatch::changed, this, &KeyboardFocus::update);
    update();
}

void KeyboardFocus::update()
{
    if (!m_target)
        setVisual(false);
    else if (m_controlFocus.isValid() && m_controlFocus.read(m_target).toBool())
        setVisual(true);
    else
        // Also a control given the focus by what a key did (an alert opened by Return on its
        // default button), which its own visualFocus does not count.
        setVisual(m_target->hasActiveFocus() && keyboardInput(m_target->window()));
}

void KeyboardFocus::setVisual(bool visual)
{
    if (m_visual == visual)
        return;
    m_visual = visual;
    emit visualChanged();
}

#include "KeyboardFocus.moc"
