#pragma once

#include "Services/AppInventory.h"
#include "Services/AppLeftovers.h"
#include "Services/AppUninstall.h"
#include "Services/UninstallAuthorizationClient.h"
#include "ViewModels/JournaledMove.h"
#include "ViewModels/RecordListModel.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class PrivilegedOperations;

// One card of the app list: the app and whether it is the chosen one.
struct UninstallerAppRow
{
    InstalledApp app;
    bool selected = false;

    bool operator==(const UninstallerAppRow &) const = default;

    enum Role {
        IdRole = Qt::UserRole + 1,
        NameRole,
        VersionRole,
        BundleIdRole,
        PathRole,
        SizeTextRole,  // "大小待确认" until measured
        StateTextRole, // "运行中", else the last use
        IsRunningRole,
        SelectedRole,
        IconPathRole,  // the bundle or a desktop entry; empty without one
        KindBadgeRole, // "AppImage", "Flatpak", empty for a bundle
    };
};

// The tag that tells an AppImage or a Flatpak from a bundle; empty for a bundle.
QString uninstallerKindBadge(const InstalledApp &app);
// The version as a row shows it; a Flatpak's with its branch ("2.1 · beta").
QString uninstallerVersionText(const InstalledApp &app);

// One row of the leftovers checklist.
struct UninstallerLeftoverRow
{
    AppLeftover leftover;

    bool operator==(const UninstallerLeftoverRow &) const = default;

    enum Role {
        IdRole = Qt::UserRole + 1,
        KindRole, // looked up
        PathRole,
        SizeTextRole,
        SelectedRole,
    };
};

// Empty lists of app cards and of leftover rows, with their roles.
RecordList<UninstallerAppRow, QString> *newUninstallerAppList(QObject *parent);
RecordList<UninstallerLeftoverRow, QUuid> *newUninstallerLeftoverList(QObject *parent);

// The model of the uninstaller's apps mode: the installed applications, the chosen one with
// its leftovers, and its uninstall. Lives on the main thread; the inventory walk, the
// leftover search, the size measurement and the moves run on the pool.
//
// The uninstall moves the bundle to the Trash as the user; after a permission refusal the
// next confirmed uninstall goes through the privileged daemon. The ticked leftovers follow
// only once the bundle has moved. Every uninstall that moved or tried to move the bundle
// hands one operation to the recorder. A chosen app is uninstalled only while it still is
// the bundle that was listed (folder identity and identifier) and nothing runs from it.
class UninstallerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The uninstaller page gets its model from the navigator.")

    Q_PROPERTY(RecordListModel *apps READ appList CONSTANT) // filtered and ordered
    Q_PROPERTY(int appCount READ appCount NOTIFY appsChanged)
    Q_PROPERTY(int installedCount READ installedCount NOTIFY appsChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int sort READ sortValue WRITE setSortValue NOTIFY sortChanged) // Sort
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool hasScanned READ hasScanned NOTIFY isScanningChanged)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectedChanged)
    Q_PROPERTY(RecordListModel *leftovers READ leftoverList CONSTANT)
    Q_PROPERTY(bool isSearchingLeftovers READ isSearchingLeftovers NOTIFY leftoversChanged)
    Q_PROPERTY(bool hasLastMessage READ hasLastMessage NOTIFY lastMessageChanged)
    Q_PROPERTY(QString lastMessage READ lastMessageText NOTIFY lastMessageChanged)
    Q_PROPERTY(bool lastMessageIsError READ lastMessageIsError NOTIFY lastMessageChanged)
    Q_PROPERTY(bool requiresSystemTrashRetry READ requiresSystemTrashRetry NOTIFY requiresSystemTrashRetryChanged)
    Q_PROPERTY(int authorizationPhase READ authorizationPhaseValue NOTIFY authorizationPhaseChanged)
    Q_PROPERTY(bool flatpakUnreadable READ flatpakUnreadable NOTIFY isScanningChanged)

public:
    enum Sort { LastUsed, Name };
    Q_ENUM(Sort)

    using Phase = UninstallAuthorizationPhase;
    using MoveResult = Expected<QString, PlatformError>;
    // The privileged move of a bundle, written ahead in `journal` under `intent` before the
    // request goes out: phases to `progress`, the one result to `done`, both on the main
    // thread. Returns what cancels it.
    using PrivilegedMove =
        std::function<std::function<void()>(const InstalledApp &app, const CleanRecord &intent, CleanJournal &journal,
                                            const std::function<void(Phase)> &progress,
                                            std::function<void(const MoveResult &)> done)>;
    // The move of one item as the user (blocking, runs on the pool).
    using PlainMove = AppUninstall::Move;

    struct Environment
    {
        AppInventory::Folders folders = AppInventory::Folders::defaults();
        QString home;                                      // empty: the real home folder
        QString trashFolder;                               // the home Trash (with files/ and info/); empty: the user's
        std::function<QSet<QString>()> runningIdentifiers; // empty: the process table
        // The running Flatpak instances, for the Flatpak refs; nothing when they cannot be read
        // (the ids of runningIdentifiers stand in then).
        std::function<std::optional<QList<Flatpak::Instance>>()> runningFlatpaks; // empty: the helper's
        // Executable paths and first arguments of the user's processes, for AppImages.
        std::function<QSet<QString>()> runningExecutables; // empty: the process table
        std::optional<Flatpak::Environment> flatpak;       // empty: flatpak on PATH
        // Names that other applications and running processes go by, for an AppImage's
        // leftovers (its own desktop entry left out); nothing when that cannot be told.
        std::function<std::optional<QSet<QString>>(const QString &ownEntry)> namesInUse; // empty: AppLeftovers
        // Whether the app runs now; nothing when that cannot be told (refused then).
        std::function<std::optional<bool>(const InstalledApp &)> appIsRunning; // empty: AppInventory::isRunning
        // Why the next uninstall of the app cannot move it, asked before its confirmation: as
        // the user by the Trash's rule, or through the daemon (`authorized`) by the daemon's
        // checks; nothing when it may go ahead, and for a Flatpak (flatpak removes it).
        // Statuses only; runs on the main thread.
        std::function<std::optional<PlatformError>(const InstalledApp &app, bool authorized)>
            moveRefusal;                     // empty: those
        PlainMove plainMove;                 // empty: AppUninstall::moveToTrash into the Trash
        PrivilegedMove privilegedMove;       // empty: the daemon, through PrivilegedOperations
        std::function<void()> approveHelper; // empty: PrivilegedOperations::approveHelper
        std::optional<UninstallAuthorizationClient::Environment> authorization; // for the default
    };

    // What previews start from.
    struct InitialState
    {
        QList<InstalledApp> apps;
        bool hasScanned = false;
        bool isScanning = false;
        std::optional<InstalledApp> selected;
        QList<AppLeftover> leftovers;
        bool isWorking = false;
        Phase phase = Phase::idle;
        bool requiresSystemTrashRetry = false;
        std::optional<QString> lastMessage;
        bool lastMessageIsError = false;
    };

    explicit UninstallerModel(QObject *parent = nullptr);
    explicit UninstallerModel(Environment environment, QObject *parent = nullptr);
    UninstallerModel(Environment environment, InitialState initial, QObject *parent = nullptr);
    ~UninstallerModel() override;

    // --- Inventory

    const QList<InstalledApp> &installedApps() const { return m_apps; }
    QList<InstalledApp> filteredApps() const;
    RecordListModel *appList() const { return m_appRows; }
    const QList<UninstallerAppRow> &appRows() const { return m_appRows->records(); }
    int appCount() const { return m_appRows->count(); }
    int installedCount() const { return int(m_apps.size()); }
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    Sort sort() const { return m_sort; }
    int sortValue() const { return int(m_sort); }
    void setSortValue(int sort);
    bool isScanning() const { return m_isScanning; }
    bool hasScanned() const { return m_hasScanned; }
    // The last scan could not read flatpak's list (flatpak is there but failed): its apps are
    // missing from the list. The error carries flatpak's words in its debug description.
    bool flatpakUnreadable() const { return m_flatpakError.has_value(); }
    const std::optional<PlatformError> &flatpakError() const { return m_flatpakError; }

    // Lists the installed applications again; nothing while scanning or working.
    Q_INVOKABLE void scan();

    // --- Selection

    const std::optional<InstalledApp> &selected() const { return m_selected; }
    bool hasSelection() const { return m_selected.has_value(); }
    // Chooses the listed app with this id, searches its leftovers and measures it when its
    // size is unknown (both off the main thread; an answer for an app no longer chosen is
    // dropped). Nothing while working or for an unknown id.
    Q_INVOKABLE void select(const QString &appID);

    const QList<AppLeftover> &leftovers() const { return m_leftovers; }
    RecordListModel *leftoverList() const { return m_leftoverRows; }
    const QList<UninstallerLeftoverRow> &leftoverRows() const { return m_leftoverRows->records(); }
    bool isSearchingLeftovers() const { return m_searching; }
    // Flips a leftover's tick; nothing while working or for an unknown id.
    Q_INVOKABLE void toggle(const QString &leftoverID);
    int selectedLeftoverCount() const;
    qint64 selectedLeftoverBytes() const { return AppLeftovers::selectedBytes(m_leftovers); }

    // --- Uninstall

    bool isWorking() const { return m_isWorking; }
    bool requiresSystemTrashRetry() const { return m_requiresRetry; }
    Phase authorizationPhase() const { return m_phase; }
    int authorizationPhaseValue() const { return int(m_phase); }
    const std::optional<QString> &lastMessage() const { return m_lastMessage; }
    bool hasLastMessage() const { return m_lastMessage.has_value(); }
    QString lastMessageText() const { return m_lastMessage.value_or(QString()); }
    bool lastMessageIsError() const { return m_lastMessageIsError; }

    // Starts the uninstall of the chosen app; true when it started. `authorized` goes
    // through the daemon and is accepted only after a permission refusal. A running app,
    // one whose running state cannot be read, or one that changed since it was listed is
    // refused with a message. Every record reaches the journal of `move` ahead of its move, and
    // the operation (with the journal's id) the history through it, once.
    bool uninstall(bool authorized, const JournaledMove &move);
    // Asks why the chosen app's next uninstall (through the daemon after a permission refusal)
    // could not move it, before it is confirmed; the answer stays until the choice or the retry
    // state changes.
    void checkMove();
    // What checkMove found: the reason the move cannot be done; nothing when it may go ahead.
    const std::optional<PlatformError> &moveRefusal() const { return m_moveRefusal; }
    // Shows why an uninstall may not start (the history cannot take it).
    void refuse(const QString &message) { setMessage(message, true); }
    // Cancels a privileged move still waiting for its authorization; otherwise nothing.
    Q_INVOKABLE void cancelUninstall();
    // While the privileged move waits for the helper's approval, asks for it again.
    Q_INVOKABLE void approveHelper();

signals:
    void appsChanged();
    void queryChanged();
    void sortChanged();
    void isScanningChanged();
    void isWorkingChanged();
    void selectedChanged();
    void leftoversChanged();
    void lastMessageChanged();
    void requiresSystemTrashRetryChanged();
    void moveRefusalChanged();
    void authorizationPhaseChanged();
    // After a scan's list is published, and after an uninstall's outcome.
    void scanFinished();
    void uninstallFinished();

private:
    struct Inventory
    {
        QList<InstalledApp> apps;
        std::optional<PlatformError> flatpakError;
        // The icon theme names that desktop entries give, by application id: the theme is
        // looked up on the main thread.
        QHash<QString, QString> themeIcons;
    };
    struct BodyResult
    {
        std::optional<PlatformError> appError;
        bool refusedRunning = false;
        std::optional<QString> appTrashedPath;
        QList<CleanRecord> leftoverRecords;
        std::optional<CleanRecord> appRecord; // the bundle's record when it moved as the user
    };

    // `installed`: every app listed with it (other copies of a Flatpak, other AppImages).
    static QList<AppLeftover>
    findLeftovers(const QString &home, const InstalledApp &app, const QList<InstalledApp> &installed,
                  const std::function<std::optional<QSet<QString>>(const QString &)> &namesInUse);
    void publishApps();
    void publishLeftovers();
    void setScanning(bool scanning);
    void setWorking(bool working);
    void setMessage(const std::optional<QString> &message, bool isError);
    void setRequiresRetry(bool retry);
    void setMoveRefusal(const std::optional<PlatformError> &refusal);
    void setPhase(Phase phase);
    // What the history gets of an uninstall that ended so (nothing when nothing happened).
    static CleanOperation operationOf(const InstalledApp &app, bool authorized, const BodyResult &result,
                                      const QUuid &operationID);
    void finishUninstall(const InstalledApp &app, bool authorized, const BodyResult &result,
                         const CleanOperation &operation);
    PrivilegedMove defaultPrivilegedMove();

    Environment m_environment;
    QList<InstalledApp> m_apps;
    QString m_query;
    Sort m_sort = LastUsed;
    bool m_isScanning = false;
    bool m_hasScanned = false;
    std::optional<PlatformError> m_flatpakError;
    std::optional<InstalledApp> m_selected;
    QList<AppLeftover> m_leftovers;
    bool m_searching = false;
    quint64 m_selection = 0; // counts selections, so late answers can tell they are stale
    bool m_isWorking = false;
    bool m_requiresRetry = false;
    Phase m_phase = Phase::idle;
    std::optional<QString> m_lastMessage;
    bool m_lastMessageIsError = false;
    std::optional<PlatformError> m_moveRefusal;
    std::function<void()> m_cancelMove;
    std::function<void(Phase)> m_phaseSink;
    PrivilegedOperations *m_operations = nullptr;
    RecordList<UninstallerAppRow, QString> *m_appRows;
    RecordList<UninstallerLeftoverRow, QUuid> *m_leftoverRows;
};
