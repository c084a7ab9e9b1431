#pragma once

#include <QAbstractItemModel>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The duplicates page's helpers for QML: path parts, middle-shortened texts, the group
// subtitle, font designs by skin, list snapshots and the two file hand-offs to the desktop.
class DuplicatePageKit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString fileName(const QString &path) const;
    Q_INVOKABLE QString folderOf(const QString &path) const;
    // A path as shown; the path itself is what reveal and the other hand-offs take.
    Q_INVOKABLE QString shownPath(const QString &path) const;
    Q_INVOKABLE QString elideMiddle(const QString &text, const QString &family, int pixelSize, double width,
                                    int lines = 1) const;
    Q_INVOKABLE QString groupSubtitle(int copyCount, double totalBytes) const;
    // {trackWidth, fillWidth, fillOpacity} of the timeline line.
    Q_INVOKABLE QVariantMap connectorLook(bool done, bool active, bool classic) const;
    Q_INVOKABLE QVariantList snapshot(QAbstractItemModel *model) const;
    Q_INVOKABLE void reveal(const QString &path) const;
    Q_INVOKABLE void openWithDefaultApp(const QString &path) const;
};
