#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ViewModels/CleanController.h"

// A prepared clean history for pictures and page tests: writes small files under `home`,
// moves some into the Trash at `trashFolder`, and records five operations of different ages
// and states through the clean controller (recoverable, partly failed, restored, uninstalled, and
// one whose only record left the Trash). Use it only with a preview shell's fixture home.
//
//   HistorySample { id: sample; cleanController: preview.shell.cleanController
//                   home: preview.home; trashFolder: preview.trashFolder }
//   Component.onCompleted: sample.fill()
class HistorySample : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(CleanController *cleanController MEMBER m_cleanController NOTIFY changed)
    Q_PROPERTY(QString home MEMBER m_home NOTIFY changed)
    Q_PROPERTY(QString trashFolder MEMBER m_trashFolder NOTIFY changed)

public:
    using QObject::QObject;

    // Records the operations once; false when something is missing or a move failed.
    Q_INVOKABLE bool fill();
    // Whether an item exists at the path (tests check restored files with it).
    Q_INVOKABLE static bool exists(const QString &path);

signals:
    void changed();

private:
    QPointer<CleanController> m_cleanController;
    QString m_home;
    QString m_trashFolder;
    bool m_filled = false;
};
