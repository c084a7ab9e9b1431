#pragma once

#include "ViewModels/TrashModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QtQml/qqmlregistration.h>

#include <memory>

// A Trash model over a fixture Trash in a temporary home, for pictures and QML tests. The
// fixture holds a folder with nested files, an archive, a film, a disk image and a plain
// file, each with its info file. `state` chooses what the model shows:
//   "live"        nothing prepared: the page lists the fixture itself
//   "scanning"    the first listing running
//   "empty"       an empty, readable Trash
//   "permission"  an unreadable Trash
//   "list"        the entries with two chosen
//   "notice"      after a deletion that left two entries needing administrator rights
//   "error"       after a privileged run that failed for one entry
//   "review", "running", "completed", "partial", "failed", "cancelled"
//                 the authorization session in that stage (`phase` for running)
//   "approval", "approvalRefused"
//                 two entries in review whose run, once started, waits for the daemon's
//                 approval: approving deletes them from the fixture Trash, or is refused as
//                 the administrator prompt refuses it
//
//   TrashPreview { id: preview; state: "list" }
//   TrashView { keptModel: preview.model; scansOnAppear: false }
class TrashPreview : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString state READ state WRITE setState NOTIFY changed)
    // A TrashModel.AuthorizationPhase value, for the running stage.
    Q_PROPERTY(int phase READ phase WRITE setPhase NOTIFY changed)
    Q_PROPERTY(TrashModel *model READ model NOTIFY changed)
    Q_PROPERTY(QString home READ home CONSTANT)
    Q_PROPERTY(QString filesFolder READ filesFolder CONSTANT)

public:
    explicit TrashPreview(QObject *parent = nullptr);
    ~TrashPreview() override;

    QString state() const { return m_state; }
    void setState(const QString &state);
    int phase() const { return m_phase; }
    void setPhase(int phase);
    TrashModel *model() const { return m_model; }
    QString home() const { return m_home.path(); }
    QString filesFolder() const;

    // Writes the fixture entries (files and info) into a Trash folder ("…/Trash").
    static void writeTrash(const QString &trashFolder);
    // Whether an entry of that name is still in the fixture Trash, with its info file.
    Q_INVOKABLE bool contains(const QString &name) const;
    Q_INVOKABLE int entryCount() const;

signals:
    void changed();

private:
    void rebuild();

    // The run waiting for approval, answered by the model's approveHelper().
    struct WaitingRun
    {
        QList<TrashModel::TrashEntry> entries;
        std::function<void(TrashModel::Phase)> progress;
        TrashModel::AuthorizedDeleteDone done;
    };
    void approve();

    QTemporaryDir m_home; // text path: fixture
    std::shared_ptr<WaitingRun> m_waiting = std::make_shared<WaitingRun>();
    QString m_state = QStringLiteral("live");
    int m_phase = 0;
    QPointer<TrashModel> m_model;
};
