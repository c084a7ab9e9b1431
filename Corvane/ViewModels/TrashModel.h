#pragma once

#include "Foundation/Background.h"
#include "Services/TrashStore.h"
#include "Services/UninstallAuthorizationClient.h"
#include "ViewModels/JournaledMove.h"
#include "ViewModels/RecordListModel.h"
#include "ViewModels/RecordSelection.h"
#include "ViewModels/TrashAuthorization.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class PrivilegedOperations;

// One row of the Trash page's list: an entry of the last listing, whether it is chosen and
// whether its last deletion failed. Rows are matched by the entry's place (ids are new with
// every listing).
struct TrashRow
{
    TrashItem item;
    bool selected = false;
    bool failed = false; // among failedDeletionURLs
    QString nameDetail;  // what tells it apart from entries of the same name (TrashPage::nameDetails)

    bool operator==(const TrashRow &) const = default;

    enum Role {
        IdRole = Qt::UserRole + 1, // text form of the id
        UrlRole,                   // absolute path, with the stored name
        NameRole,                  // the name the user knows it by (its original one)
        BytesRole,
        ModifiedRole, // QDateTime; invalid when unknown
        IsDirectoryRole,
        HasIdentityRole,
        SelectedRole,
        FailedRole,
        SizeTextRole, // the size as shown; "无法读取" for a folder that cannot be read
        NameDetailRole,
    };
};
using TrashRowList = RecordList<TrashRow, QString>;
// An empty list with the roles of the model's rows (the model's own, or a page's copy).
TrashRowList *newTrashRowList(QObject *parent);

// The model of the Trash page: lists the user's home Trash ("files" of
// $XDG_DATA_HOME/Trash), keeps the user's choice, deletes entries permanently and hands
// those refused for lack of permission to the privileged daemon in an authorization
// session. Lives on the main thread; listings and deletions run on the pool and publish here.
// Nothing is recorded in the operation history, but every deletion is written ahead in a
// deletion journal beside it (CleanJournal::beginDeletion): one that cannot be begun refuses
// the deletion before anything goes. A permanent deletion, once begun, runs to its end
// whatever becomes of the model (a left page, a closed window), as a clean does: its journal
// is a journaled move of the clean controller, which waits for it when it goes.
//
// One thing at a time changes the Trash: a listing, a deletion and a privileged run never
// overlap (`isScanning`, `isWorking`), and at most one confirmation is pending
// (`pendingAction`); what a confirmation deletes is fixed when it is requested, so a choice
// that changes under it never widens it.
class TrashModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // The Trash's "files" folder; empty in QML means the user's. Can be set until the first
    // listing starts.
    Q_PROPERTY(QString trashFolder READ trashRoot WRITE setTrashFolder NOTIFY trashFolderChanged)

    // Listing
    Q_PROPERTY(RecordListModel *items READ itemModel CONSTANT)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemsChanged)
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY itemsChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool hasScanned READ hasScanned NOTIFY hasScannedChanged)
    Q_PROPERTY(bool permissionLimited READ permissionLimited NOTIFY permissionLimitedChanged)
    // Whether entries refused for lack of permission can go to the privileged daemon: it is
    // installed and trusted (read after each deletion that had such entries).
    Q_PROPERTY(
        bool privilegedDeletionAvailable READ privilegedDeletionAvailable NOTIFY privilegedDeletionAvailableChanged)

    // Selection: ids in their text form
    Q_PROPERTY(QStringList selection READ selectionIDs WRITE setSelectionIDs NOTIFY selectionChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(qint64 selectedBytes READ selectedBytes NOTIFY selectionChanged)

    // Deletion
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY isWorkingChanged)
    // Entries finished and entries in the running deletion; files and folders removed so far.
    Q_PROPERTY(int deletionDone READ deletionDone NOTIFY deletionProgressChanged)
    Q_PROPERTY(int deletionCount READ deletionCount NOTIFY deletionProgressChanged)
    Q_PROPERTY(qint64 deletionFilesRemoved READ deletionFilesRemoved NOTIFY deletionProgressChanged)
    // The result line of the last deletion or run; empty when there is none.
    Q_PROPERTY(QString lastMessage READ lastMessageText WRITE setLastMessageText NOTIFY lastMessageChanged)
    Q_PROPERTY(bool hasLastMessage READ hasLastMessage NOTIFY lastMessageChanged)
    Q_PROPERTY(bool lastMessageIsError READ lastMessageIsError NOTIFY lastMessageIsErrorChanged)
    Q_PROPERTY(QStringList failedDeletionURLs READ failedDeletionURLs NOTIFY failedDeletionURLsChanged)

    // The confirmation waiting for the user's answer.
    Q_PROPERTY(PendingAction pendingAction READ pendingAction NOTIFY pendingActionChanged)
    Q_PROPERTY(int pendingCount READ pendingCount NOTIFY pendingActionChanged)
    Q_PROPERTY(qint64 pendingBytes READ pendingBytes NOTIFY pendingActionChanged)

    // Authorization: the entries waiting for administrator rights, the phase of the running
    // privileged run and the session the sheet shows.
    Q_PROPERTY(int authorizationItemCount READ authorizationItemCount NOTIFY authorizationItemsChanged)
    Q_PROPERTY(AuthorizationPhase authorizationPhase READ authorizationPhaseValue NOTIFY authorizationPhaseChanged)
    Q_PROPERTY(QString authorizationPhaseMessage READ authorizationPhaseMessage NOTIFY authorizationPhaseChanged)
    Q_PROPERTY(bool hasAuthorizationSession READ hasAuthorizationSession NOTIFY authorizationSessionChanged)
    // The session's stage (SessionStage); -1 without a session.
    Q_PROPERTY(int authorizationStage READ authorizationStage NOTIFY authorizationSessionChanged)

public:
    using Item = TrashItem;
    using Phase = UninstallAuthorizationPhase;
    using DeletionResult = Expected<UninstallAuthorizationClient::TrashDeletionResult, PlatformError>;

    // Mirrors UninstallAuthorizationPhase for QML.
    enum AuthorizationPhase { Idle, Preparing, WaitingForApproval, RequestingPermission, Moving };
    Q_ENUM(AuthorizationPhase)

    enum PendingAction { NoPendingAction, DeleteSelection, EmptyTrash };
    Q_ENUM(PendingAction)

    using AuthorizationSession = TrashAuthorizationSession;
    // The stages for QML, in the same order.
    enum SessionStage { Review, Running, Completed, Partial, Failed, Cancelled };
    Q_ENUM(SessionStage)

    // The privileged deletion: the entries in order (path and listed name bytes), the expected
    // identity per path, the deletion journal each entry is written ahead in before it is sent
    // (kept until `done`) and a progress sink (main thread); `done` gets the one outcome on the
    // main thread. Returns what cancels the run (the run then ends with a cancellation error).
    using TrashEntry = UninstallAuthorizationClient::TrashEntry;
    using AuthorizedDeleteDone = std::function<void(const DeletionResult &)>;
    using AuthorizedDelete =
        std::function<std::function<void()>(const QList<TrashEntry> &entries,
                                            const QHash<QString, UninstallIdentity> &expected, CleanJournal &journal,
                                            const std::function<void(Phase)> &progress, AuthorizedDeleteDone done)>;

    struct Environment
    {
        QString trashRoot;      // empty: TrashStore::defaultFilesFolder()
        QString historyFileURL; // beside which deletions are journaled; empty: OperationStore::defaultFileURL()
        // The daemon client's surroundings for the default privileged deletion; none: the
        // installed system's.
        std::optional<UninstallAuthorizationClient::Environment> authorization;
        AuthorizedDelete authorizedDelete; // empty: PrivilegedOperations::deleteTrash
        // Where a permanent deletion's journal comes from: the clean controller's moves
        // (CleanController::beginJournaledDeletion), which wait for a deletion that outlives
        // this model; empty: moves of the model's own, the deletion then waited for when the
        // model goes.
        std::function<Expected<JournaledMove, PlatformError>()> beginDeletion;
        // Asks the administrator to let the waiting daemon run; empty: PrivilegedOperations::approveHelper.
        std::function<void()> approveHelper;
        // Whether the privileged path is there (runs off the main thread); empty: the daemon's
        // trust check for the default path, always for a replaced `authorizedDelete`.
        std::function<bool()> privilegedDeletionAvailable;
        // Whether systemd manages the system, whose socket units start the daemon; empty:
        // SystemdUnits::bootedWithSystemd.
        std::function<bool()> systemdRunning;
    };

    struct InitialState
    {
        QList<Item> items;
        bool permissionLimited = false;
        bool isScanning = false;
        std::optional<AuthorizationSession> session;
        Phase phase = Phase::idle;
    };

    explicit TrashModel(QObject *parent = nullptr);
    explicit TrashModel(Environment environment, QObject *parent = nullptr);
    TrashModel(Environment environment, InitialState initial, QObject *parent = nullptr);
    ~TrashModel() override;

    QString trashRoot() const { return m_trashRoot; }
    void setTrashFolder(const QString &folder);
    void setAuthorizedDelete(AuthorizedDelete operation);

    // --- Listing and selection

    const QList<Item> &items() const { return m_entries; }
    void setItems(const QList<Item> &items);
    RecordListModel *itemModel() const { return m_rows; }
    const TrashRowList &rows() const { return *m_rows; }
    int itemCount() const { return int(m_entries.size()); }
    qint64 totalBytes() const;
    bool isScanning() const { return m_isScanning; }
    bool hasScanned() const { return m_hasScanned; }
    bool permissionLimited() const { return m_permissionLimited; }
    bool privilegedDeletionAvailable() const { return m_privilegedDeletionAvailable; }
    bool systemdRunning() const { return m_systemdRunning; }
    void setPrivilegedDeletionAvailable(bool available);

    const QSet<QUuid> &selection() const { return m_selection.ids(); }
    void setSelection(const QSet<QUuid> &selection);
    QStringList selectionIDs() const;
    void setSelectionIDs(const QStringList &ids);
    QList<Item> selectedItems() const;
    int selectedCount() const;
    qint64 selectedBytes() const;

    // Starts a listing unless one runs or a deletion is in progress.
    Q_INVOKABLE void scan();
    Q_INVOKABLE void selectAll();
    void toggleSelection(const QUuid &id);
    Q_INVOKABLE void toggleSelection(const QString &id);
    Q_INVOKABLE bool isSelected(const QString &id) const;
    Q_INVOKABLE void clearSelection() { setSelection({}); }

    // --- Deletion

    bool isWorking() const { return m_isWorking; }
    int deletionDone() const { return m_progress.entriesDone; }
    int deletionCount() const { return m_progress.entryCount; }
    qint64 deletionFilesRemoved() const { return m_progress.filesRemoved; }
    const std::optional<QString> &lastMessage() const { return m_lastMessage; }
    void setLastMessage(const std::optional<QString> &message);
    QString lastMessageText() const { return m_lastMessage.value_or(QString()); }
    void setLastMessageText(const QString &text);
    bool hasLastMessage() const { return m_lastMessage.has_value(); }
    bool lastMessageIsError() const { return m_lastMessageIsError; }
    QStringList failedDeletionURLs() const { return m_failedDeletionURLs; }

    // Deletes the given entries permanently in the background and publishes the outcome,
    // then lists the Trash again. Nothing for an empty list, while working, or while an
    // authorization session exists.
    void permanentlyDelete(const QList<Item> &items);
    void deletePermanently(const QList<Item> &items) { permanentlyDelete(items); }
    // The same for entries of the current list, by id (unknown ids are left out).
    Q_INVOKABLE void permanentlyDelete(const QStringList &ids);

    // The one pending confirmation. A request fixes what will be deleted (the chosen entries,
    // or every entry); it is refused (false) while another is pending, while working or
    // listing, while a session exists, or when there is nothing to delete. Confirming
    // deletes exactly that; cancelling forgets it.
    Q_INVOKABLE bool requestDeleteSelection();
    Q_INVOKABLE bool requestEmptyTrash();
    Q_INVOKABLE void confirmPendingAction();
    Q_INVOKABLE void cancelPendingAction();
    PendingAction pendingAction() const
    {
        return m_pending.isPending() ? m_pending.pending()->action : NoPendingAction;
    }
    const QList<Item> &pendingItems() const { return m_pending.records(); }
    int pendingCount() const { return int(pendingItems().size()); }
    qint64 pendingBytes() const;

    // --- Authorization session

    const QList<Item> &authorizationItems() const { return m_authorizationItems; }
    void setAuthorizationItems(const QList<Item> &items);
    int authorizationItemCount() const { return int(m_authorizationItems.size()); }
    Phase authorizationPhase() const { return m_phase; }
    void setAuthorizationPhase(Phase phase);
    AuthorizationPhase authorizationPhaseValue() const { return static_cast<AuthorizationPhase>(m_phase); }
    QString authorizationPhaseMessage() const;
    const std::optional<AuthorizationSession> &authorizationSession() const { return m_session; }
    // Assigned as published (previews); a running session also needs `isWorking`, which only
    // a run sets.
    void setAuthorizationSession(std::optional<AuthorizationSession> session) { setSession(std::move(session)); }
    bool hasAuthorizationSession() const { return m_session.has_value(); }
    int authorizationStage() const { return m_session ? int(m_session->stage) : -1; }
    // A privileged run is in progress (the handle the sheet may cancel).
    bool hasAuthorizationTask() const { return bool(m_cancelRun); }

    // Opens a session in review over the waiting entries.
    Q_INVOKABLE void reviewAuthorization();
    void beginAuthorizationReview() { reviewAuthorization(); }
    // Starts the privileged deletion of the session's entries (or of the waiting entries).
    Q_INVOKABLE void startAuthorizedDeletion();
    // Asks the running privileged run to stop; it then ends as cancelled.
    Q_INVOKABLE void cancelAuthorization();
    // While the running privileged run waits for the daemon's approval: asks the administrator,
    // through the system's prompt, to let the daemon run. The run goes on once it runs; a refused
    // approval ends the run with its reason; a dismissed prompt leaves it waiting.
    Q_INVOKABLE void approveHelper();
    // Closes the session unless a run is in progress.
    Q_INVOKABLE void dismissAuthorizationSession();

    static bool isPermissionFailure(const PlatformError &error) { return TrashStore::isPermissionFailure(error); }

signals:
    void trashFolderChanged();
    void itemsChanged();
    void isScanningChanged();
    void hasScannedChanged();
    void permissionLimitedChanged();
    void privilegedDeletionAvailableChanged();
    void selectionChanged();
    void isWorkingChanged();
    void deletionProgressChanged();
    void lastMessageChanged();
    void lastMessageIsErrorChanged();
    void failedDeletionURLsChanged();
    void pendingActionChanged();
    void authorizationItemsChanged();
    void authorizationPhaseChanged();
    void authorizationSessionChanged();
    // After a listing was published.
    void scanFinished();
    // After a permanent deletion or a privileged run published its outcome.
    void deletionFinished();

private:
    // Drops the authorization items that a listing no longer holds.
    void keepListedAuthorizationItems(const QList<Item> &listed);
    void setScanning(bool scanning);
    void setWorking(bool working);
    void setLastMessageIsError(bool isError);
    void setFailedDeletionURLs(const QStringList &urls);
    void setSession(std::optional<AuthorizationSession> session);
    void publishRows();
    void setProgress(const TrashStore::RemovalProgress &progress);
    void finishDeletion(const QList<TrashStore::Removal> &removals);
    void finishAuthorizedDeletion(const QList<Item> &runItems, const DeletionResult &outcome);
    // Lists again after a deletion; when a listing runs, once it is published.
    void relist();
    AuthorizedDelete defaultAuthorizedDelete();
    // A deletion journal, or the refusal published (nothing may go).
    std::shared_ptr<CleanJournal> beginDeletionJournal();
    // The same as a journaled move, for a permanent deletion.
    std::optional<JournaledMove> beginDeletionMove();
    void refuseDeletion(const PlatformError &error);

    Environment m_environment;
    QString m_trashRoot;
    QString m_historyFileURL;
    QList<Item> m_entries;
    TrashRowList *m_rows;
    SelectionSet m_selection;
    bool m_isScanning = false;
    bool m_hasScanned = false;
    bool m_permissionLimited = false;
    bool m_privilegedDeletionAvailable = true;
    bool m_systemdRunning = true;
    bool m_isWorking = false;
    TrashStore::RemovalProgress m_progress;
    std::optional<QString> m_lastMessage;
    bool m_lastMessageIsError = false;
    QStringList m_failedDeletionURLs;
    PendingConfirmation<PendingAction, Item> m_pending;
    QList<Item> m_authorizationItems;
    Phase m_phase = Phase::idle;
    std::optional<AuthorizationSession> m_session;
    std::function<void()> m_cancelRun;          // the running privileged run
    std::shared_ptr<CleanJournal> m_runJournal; // its deletion journal
    quint64 m_runGeneration = 0;
    std::function<void(Phase)> m_runProgress; // of the default privileged deletion
    bool m_rescanAfterListing = false;
    AuthorizedDelete m_authorizedDelete;
    PrivilegedOperations *m_operations = nullptr; // made for the default privileged deletion
    std::shared_ptr<CancellableTask<QList<TrashStore::Removal>, TrashStore::RemovalProgress>> m_deletion;
    std::shared_ptr<JournaledMoves> m_ownMoves; // without `beginDeletion`
};
