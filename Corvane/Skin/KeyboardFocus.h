#pragma once

#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// Whether an item holds the focus the way a keyboard user sees it. A control answers this
// itself (its visualFocus, read here); any other item (a list, a plain focus scope) when its
// focus came by Tab, Backtab or a shortcut, or a key was pressed on it since, so that a list
// focused when the window opens shows no ring until the keyboard is used.
class KeyboardFocus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(bool visual READ visual NOTIFY visualChanged)

public:
    explicit KeyboardFocus(QObject *parent = nullptr);
    ~KeyboardFocus() override;

    QQuickItem *target() const { return m_target; }
    void setTarget(QQuickItem *target);
    bool visual() const { return m_visual; }

signals:
    void targetChanged();
    void visualChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void readControl();

private:
    void setVisual(bool visual);

    QPointer<QQuickItem> m_target;
    QMetaProperty m_controlFocus;
    bool m_visual = false;
};
