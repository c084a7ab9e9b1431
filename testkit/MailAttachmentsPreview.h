#pragma once

#include "ViewModels/MailAttachmentsModel.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// A Mail attachments model for pictures and QML tests. `state` chooses where it starts:
//   "list"        six attachments of every kind, two ticked
//   "documents"   three documents only
//   "scanning"    a walk runs, nothing listed yet
//   "empty"       nothing found
//   "permission"  nothing found, a download folder could not be read
//   "cleaning"    a clean of the ticked ones runs
//   "partial"     after a clean in which one move failed
// Its scans walk an empty temporary folder, and cleans move into a Trash of its own there,
// so nothing of the user's is touched. `files` are real files listed first, in their order, so
// that their previews show them (clips that play).
class MailAttachmentsPreview : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(QString state READ state WRITE setState NOTIFY changed)
    Q_PROPERTY(QStringList files READ files WRITE setFiles NOTIFY changed)
    Q_PROPERTY(MailAttachmentsModel *model READ model NOTIFY changed)

public:
    explicit MailAttachmentsPreview(QObject *parent = nullptr);
    ~MailAttachmentsPreview() override;

    QString state() const { return m_state; }
    void setState(const QString &state);
    QStringList files() const { return m_files; }
    void setFiles(const QStringList &files);
    MailAttachmentsModel *model() const { return m_model; }

    void classBegin() override { }
    void componentComplete() override;

signals:
    void changed();

private:
    void rebuild();

    QString m_state = QStringLiteral("list");
    QStringList m_files;
    bool m_complete = false;
    QString m_folder;
    QPointer<MailAttachmentsModel> m_model;
};
