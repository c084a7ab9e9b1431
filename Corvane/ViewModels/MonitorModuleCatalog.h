#pragma once

#include "Models/MonitorEnums.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The monitor modules as the switches that choose the drop-down panels' content show them:
// titles, symbols, the three groups, the count text and the switch action. Modules are
// passed by raw value ("cpu", "processes" …).
class MonitorModuleCatalog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static QString symbol(MonitorModule module);

    Q_INVOKABLE static QString title(const QString &module);
    Q_INVOKABLE static QString symbol(const QString &module);
    // Maps {title, subtitle, members}; every module is a member of exactly one group.
    Q_INVOKABLE static QVariantList groups();
    // "已显示 3 / 13 项" for the chosen modules (unknown names are not counted).
    Q_INVOKABLE static QString countText(const QStringList &chosen);
    // The chosen set with `module` switched on or off, in declaration order.
    Q_INVOKABLE static QStringList toggled(const QStringList &chosen, const QString &module, bool on);
};
