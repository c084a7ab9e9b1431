#pragma once

#include <QObject>
#include <QVariantList>
#include <QtQml/qqml.h>

// The text lookup for QML: `Texts.t("中文键")`, and `Texts.f("已载入 %lld 条", [n])` to look a
// format up and fill it in one pass. Pages never use qsTr.
class TextLookup : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Texts)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString t(const QString &key) const;
    Q_INVOKABLE QString f(const QString &key, const QVariantList &args) const;
    Q_INVOKABLE QString bytes(double count) const;
};
