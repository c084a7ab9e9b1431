#pragma once

#include "ViewModels/TimeMachineSnapshotModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

// A snapshots model over scripted calls, for pictures and QML tests: nothing reaches the
// system. `state` chooses where the model starts:
//   "fresh"     nothing read yet
//   "loaded"    four snapshots on three days (the oldest of the /home volume), the newest
//               chosen
//   "long"      twenty snapshots, a timeline far taller than a window; the oldest chosen
//   "empty"     read, nothing found
//   "failed"    the first read failed: snapper is not installed
//   "stale"     a later read failed; the earlier list stays
//   "deleting"  a deletion runs
//   "deleted"   a deletion was submitted; three snapshots left
// Scripted answers: a read gives the sample list less what was deleted; a deletion takes the
// snapshot out of it.
class TimeMachinePreview : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QString state READ state WRITE setState NOTIFY changed)
    Q_PROPERTY(TimeMachineSnapshotModel *model READ model NOTIFY changed)
    Q_PROPERTY(int readCount READ readCount NOTIFY counted)
    Q_PROPERTY(int removeCount READ removeCount NOTIFY counted)

public:
    explicit TimeMachinePreview(QObject *parent = nullptr);
    ~TimeMachinePreview() override;

    QString state() const { return m_state; }
    void setState(const QString &state);
    TimeMachineSnapshotModel *model() const { return m_model; }
    int readCount() const;
    int removeCount() const;

    void classBegin() override { }
    void componentComplete() override;

    struct Script;

signals:
    void changed();
    void counted();

private:
    void rebuild();

    QString m_state = QStringLiteral("loaded");
    bool m_complete = false;
    std::shared_ptr<Script> m_script;
    QPointer<TimeMachineSnapshotModel> m_model;
};
