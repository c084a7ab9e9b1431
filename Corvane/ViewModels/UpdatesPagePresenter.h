#pragma once

#include "ViewModels/OncePerTurn.h"
#include "ViewModels/RecordListModel.h"
#include "Services/SoftwareCentreApp.h"
#include "ViewModels/UpdatesModel.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// One row of the update list.
struct UpdateListRow
{
    AppUpdate update;
    bool softwareCentre = false; // a Flatpak app that the software centre can show

    bool operator==(const UpdateListRow &) const = default;

    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        VersionLineRole, // "current → latest"
        HasDownloadRole, // the feed gave a web address
        IsFlatpakRole,
        OpensSoftwareCentreRole,
        UpdateCommandRole, // "flatpak update --user ID" when no software centre shows the app
    };
};

// What the updates page shows, worked out from its model: the status lines, the check button
// and progress, the rows of the updates found, the App Store card and the feeds that could
// not be read. Download pages open only when they are http or https addresses with a host.
// The model's changes are gathered into one update per event-loop turn, which works out the
// rows and every value the page reads from one reading of the model; a check asked for
// publishes at once.
class UpdatesPagePresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(UpdatesModel *model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(RecordListModel *rows READ rows CONSTANT)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(bool showsAppStoreLine READ showsAppStore NOTIFY changed)
    Q_PROPERTY(QString appStoreLine READ appStoreLine NOTIFY changed)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY changed)
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY changed)
    Q_PROPERTY(bool showsList READ showsList NOTIFY changed)
    Q_PROPERTY(bool showsAppStoreCard READ showsAppStore NOTIFY changed)
    Q_PROPERTY(QString appStoreTitle READ appStoreTitle NOTIFY changed)
    Q_PROPERTY(bool showsUnreadable READ showsUnreadable NOTIFY changed)
    Q_PROPERTY(QString unreadableText READ unreadableText NOTIFY changed)
    Q_PROPERTY(QString foldersText READ foldersText NOTIFY modelChanged)
    Q_PROPERTY(bool showsFlatpakUnreadable READ showsFlatpakUnreadable NOTIFY changed)
    Q_PROPERTY(QString flatpakUnreadableText READ flatpakUnreadableText NOTIFY changed)
    // One paragraph for each Flatpak remote that could not be asked: which, why, what to do.
    Q_PROPERTY(bool showsFlatpakUnreachable READ showsFlatpakUnreachable NOTIFY changed)
    Q_PROPERTY(QString flatpakUnreachableText READ flatpakUnreachableText NOTIFY changed)
    // The update whose command was copied a moment ago; empty otherwise.
    Q_PROPERTY(QString copiedId READ copiedId NOTIFY changed)

public:
    explicit UpdatesPagePresenter(QObject *parent = nullptr);
    ~UpdatesPagePresenter() override;

    UpdatesModel *model() const { return m_model; }
    void setModel(UpdatesModel *model);
    RecordListModel *rows() const { return m_rows; }

    QString statusText() const { return m_published.statusText; }
    bool showsAppStore() const { return m_published.showsAppStore; }
    QString appStoreLine() const { return m_published.appStoreLine; }
    bool isChecking() const { return m_published.isChecking; }
    bool canCheck() const { return m_published.canCheck; }
    bool showsList() const { return m_rows->count() > 0; }
    QString appStoreTitle() const { return m_published.appStoreTitle; }
    bool showsUnreadable() const { return m_published.showsUnreadable; }
    QString unreadableText() const { return m_published.unreadableText; }
    QString foldersText() const { return m_foldersText; }
    bool showsFlatpakUnreadable() const { return m_published.showsFlatpakUnreadable; }
    QString flatpakUnreadableText() const { return m_published.flatpakUnreadableText; }
    bool showsFlatpakUnreachable() const { return m_published.showsFlatpakUnreachable; }
    QString flatpakUnreachableText() const { return m_published.flatpakUnreachableText; }
    QString copiedId() const { return m_copiedId; }

    static constexpr int copyFeedbackMilliseconds = 1500;

    // The notice of a remote that could not be asked: its name, installation and address, why
    // (no answer in time, connection refused or host unknown, else libflatpak's words) and
    // the remote-modify commands that correct its address or switch it off.
    static QString unreachableNotice(const FlatpakUpdates::Unreachable &remote);

    // The software centre's program and how it is started; by default GNOME Software as
    // installed, started detached. Looked up when the first Flatpak row shows.
    void setSoftwareCentre(std::optional<QString> program, SoftwareCentreApp::Launcher launcher);

    Q_INVOKABLE void check();
    // Opens the update's download page when it is a web address; false otherwise.
    Q_INVOKABLE bool openDownload(const QString &id);
    // Opens the software centre on the Flatpak app; false when there is none or it could not
    // start.
    Q_INVOKABLE bool openSoftwareCentre(const QString &id);
    // Puts the update command of the Flatpak app that its row shows on the clipboard; false,
    // and nothing copied, for a row without one.
    Q_INVOKABLE bool copyUpdateCommand(const QString &id);

signals:
    void modelChanged();
    void changed();

private:
    // Everything the page reads of the model, worked out in one update from one reading.
    struct Published
    {
        QString statusText;
        bool showsAppStore = false;
        QString appStoreLine;
        bool isChecking = false;
        bool canCheck = false;
        QString appStoreTitle;
        bool showsUnreadable = false;
        QString unreadableText;
        bool showsFlatpakUnreadable = false;
        QString flatpakUnreadableText;
        bool showsFlatpakUnreachable = false;
        QString flatpakUnreachableText;

        bool operator==(const Published &) const = default;
    };

    void publish();
    static QString foldersTextOf(const UpdatesModel *model);

    QPointer<UpdatesModel> m_model;
    RecordList<UpdateListRow, QString> *m_rows;
    Published m_published;
    QString m_foldersText;
    OncePerTurn m_update;
    std::optional<std::optional<QString>> m_softwareCentre; // outer: looked up
    SoftwareCentreApp::Launcher m_launcher;
    QString m_copiedId;
    QTimer m_copyTimer;
};
