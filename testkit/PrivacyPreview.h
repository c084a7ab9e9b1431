#pragma once

#include "ViewModels/PrivacyPagePresenter.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QTemporaryDir>
#include <QtQml/qqmlregistration.h>

// The privacy page's models for pictures and QML tests. `state` chooses what they show:
//   "live"      a fixture home (`home`, with its Trash `trashFolder`; by default a folder of
//               its own) holding a Chromium profile with real History and Cookies databases,
//               the recent-files list and a chat database; the page scans, previews and
//               cleans it for real, and the running applications are `running`
//   "scanning"  the first scan running
//   "empty"     a scan that found nothing
//   "groups"    sample traces, one ticked, Chrome running, Messages in the background
//   "cleaned"   after a clean with one failure
// and `preview` (empty, "loading", "sites", "downloads", "blocked") opens the preview sheet
// on a sample reading.
//
//   ShellPreview { id: shell; content: "junk" }
//   PrivacyPreview { id: privacy; state: "live"; home: shell.home; trashFolder: shell.trashFolder }
//   PrivacyView { pageModel: privacy.models; cleanController: shell.shell.cleanController }
class PrivacyPreview : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(QString state READ state WRITE setState NOTIFY changed)
    Q_PROPERTY(QString preview READ preview WRITE setPreview NOTIFY changed)
    Q_PROPERTY(QString home READ home WRITE setHome NOTIFY changed)
    Q_PROPERTY(QString trashFolder READ trashFolder WRITE setTrashFolder NOTIFY changed)
    Q_PROPERTY(QStringList running READ running WRITE setRunning NOTIFY changed)
    Q_PROPERTY(PrivacyPageModels *models READ models NOTIFY changed)

public:
    explicit PrivacyPreview(QObject *parent = nullptr);
    ~PrivacyPreview() override;

    void classBegin() override { }
    void componentComplete() override;

    QString state() const { return m_state; }
    void setState(const QString &state);
    QString preview() const { return m_preview; }
    void setPreview(const QString &preview);
    QString home() const;
    void setHome(const QString &home);
    QString trashFolder() const;
    void setTrashFolder(const QString &folder);
    QStringList running() const { return m_running; }
    void setRunning(const QStringList &running);
    PrivacyPageModels *models() const { return m_models; }

    // Whether an entry exists below the home folder.
    Q_INVOKABLE bool exists(const QString &relativePath) const;

signals:
    void changed();

private:
    void rebuild();
    void writeFixture() const;

    QTemporaryDir m_folder; // text path: fixture
    QString m_state = QStringLiteral("groups");
    QString m_preview;
    QString m_home;
    QString m_trashFolder;
    QStringList m_running;
    std::shared_ptr<QStringList> m_runningNow; // read by the pool
    bool m_complete = false;
    QPointer<PrivacyPageModels> m_models;
};
