#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ViewModels/TrashModel.h"

// A prepared home Trash for pictures and page tests: writes entries into `trashFolder`
// ("files" and "info", as a desktop's own Trash holds them): folders with nested files and a
// link out of the Trash, plain files of several sizes and dates, one entry without an info
// file. Use it only with a preview shell's fixture Trash.
//
//   TrashSample { id: sample; trashFolder: preview.trashFolder }
//   TrashModel { id: trash; trashFolder: sample.filesFolder }
//   Component.onCompleted: { sample.fill(); trash.scan() }
class TrashSample : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString trashFolder MEMBER m_trashFolder NOTIFY changed)
    // "<trashFolder>/files", the folder a TrashModel lists.
    Q_PROPERTY(QString filesFolder READ filesFolder NOTIFY changed)

public:
    using QObject::QObject;

    QString filesFolder() const;

    // Writes the entries once; false when something could not be written.
    Q_INVOKABLE bool fill();
    // The entries now in the files folder (hidden ones included).
    Q_INVOKABLE int entryCount() const;
    // Puts `model` into an authorization session over its first `count` listed entries, in
    // `stage` (TrashModel.SessionStage) with `phase` (TrashModel.AuthorizationPhase) while it
    // runs; a finished session reports the first entry failed and the rest removed, a failed
    // or cancelled one carries a diagnostic. For pictures of the sheet.
    Q_INVOKABLE void showSession(TrashModel *model, int stage, int phase = 0, int count = 3);
    // A model over the files folder made with its listing already published (as a page shown
    // again), and, for `stage` >= 0, in a session as showSession makes it; a running session
    // makes it working. Owned by this sample.
    Q_INVOKABLE TrashModel *listedModel(int stage = -1, int phase = 0, int count = 3);

signals:
    void changed();

private:
    TrashModel::AuthorizationSession session(const QList<TrashItem> &listed, int stage, int count) const;

    QString m_trashFolder;
    bool m_filled = false;
};
