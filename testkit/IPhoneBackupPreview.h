#pragma once

#include "ViewModels/IPhoneBackupModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <memory>

// A device backups model over scripted listings and moves, for pictures and QML tests:
// nothing reaches the disk, every call answers at once, and the time stands still on
// 2026-03-01. `state` chooses where the model starts:
//   "fresh"     nothing listed yet
//   "scanning"  a listing runs (and never ends)
//   "backups"   four backups of three devices: one stale, one unencrypted
//   "allGood"   two recent encrypted backups (nothing needs attention)
//   "empty"     listed: the backup folder is there but holds nothing
//   "failed"    the backup folder could not be read
// A listing gives the state's backups; a move succeeds unless `failMoves` is set.
class IPhoneBackupPreview : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QString state READ state WRITE setState NOTIFY changed)
    Q_PROPERTY(bool failMoves READ failMoves WRITE setFailMoves NOTIFY changed)
    Q_PROPERTY(IPhoneBackupModel *model READ model NOTIFY changed)
    Q_PROPERTY(int scanCount READ scanCount NOTIFY counted)
    Q_PROPERTY(int moveCount READ moveCount NOTIFY counted)

public:
    explicit IPhoneBackupPreview(QObject *parent = nullptr);
    ~IPhoneBackupPreview() override;

    QString state() const { return m_state; }
    void setState(const QString &state);
    bool failMoves() const;
    void setFailMoves(bool fail);
    IPhoneBackupModel *model() const { return m_model; }
    int scanCount() const;
    int moveCount() const;

    void classBegin() override { }
    void componentComplete() override;

    // The sample backups of a state.
    static QList<IPhoneBackup> sampleBackups(const QString &state);
    static QDateTime sampleNow();

    struct Script;

signals:
    void changed();
    void counted();

private:
    void rebuild();

    QString m_state = QStringLiteral("backups");
    bool m_complete = false;
    std::shared_ptr<Script> m_script;
    QPointer<IPhoneBackupModel> m_model;
};
