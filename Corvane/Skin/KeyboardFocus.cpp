#include "Skin/KeyboardFocus.h"

#include <QEvent>
#include <QFocusEvent>

namespace {
bool byKeyboard(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}
} // namespace

KeyboardFocus::KeyboardFocus(QObject *parent) : QObject(parent) { }

KeyboardFocus::~KeyboardFocus()
{
    if (m_target)
        m_target->removeEventFilter(this);
}

void KeyboardFocus::setTarget(QQuickItem *target)
{
    if (m_target == target)
        return;
    if (m_target) {
        m_target->removeEventFilter(this);
        disconnect(m_target, nullptr, this, nullptr);
    }
    m_target = target;
    m_controlFocus = QMetaProperty();
    if (m_target) {
        const QMetaObject *type = m_target->metaObject();
        const int index = type->indexOfProperty("visualFocus");
        if (index >= 0 && type->property(index).hasNotifySignal()) {
            m_controlFocus = type->property(index);
            const QMetaMethod changed = m_controlFocus.notifySignal();
            connect(m_target, changed, this, metaObject()->method(metaObject()->indexOfSlot("readControl()")));
        } else {
            m_target->installEventFilter(this);
        }
    }
    setVisual(false);
    readControl();
    emit targetChanged();
}

void KeyboardFocus::readControl()
{
    if (m_target && m_controlFocus.isValid())
        setVisual(m_controlFocus.read(m_target).toBool());
}

bool KeyboardFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::FocusIn:
            setVisual(byKeyboard(static_cast<QFocusEvent *>(event)->reason()));
            break;
        case QEvent::FocusOut:
            setVisual(false);
            break;
        case QEvent::KeyPress:
            if (m_target->hasActiveFocus())
                setVisual(true);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void KeyboardFocus::setVisual(bool visual)
{
    if (m_visual == visual)
        return;
    m_visual = visual;
    emit visualChanged();
}
