#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The Trash rows' texts for QML: file symbol, kind, the two date forms and byte counts.
class TrashPageKit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString fileSymbol(const QString &path, bool isDirectory) const;
    Q_INVOKABLE QString kindText(bool isDirectory) const;
    // Month and day (narrow rows); empty for an unknown date.
    Q_INVOKABLE QString shortModified(const QDateTime &modified) const;
    // Month, day and time (wide rows); "—" for an unknown date.
    Q_INVOKABLE QString longModified(const QDateTime &modified) const;
    Q_INVOKABLE QString bytesText(double bytes) const;
};
