#pragma once

#include "Models/CleanRecord.h"
#include "Services/HistoryPageModel.h"
#include "ViewModels/HistoryRowList.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class CleanController;
class HistoryModel;

// Everything the operation history page shows, derived from the history model and the
// page's own state (search text, filter, chosen operation, ticked records, open menu and
// dialogs). Derived values are computed when an input changes and read from here; every
// action goes through the history model or the clean controller (restores).
//
//   HistoryPresenter { historyModel: page.historyModel; cleanController: page.cleanController
//                      active: page.visible }
//
// While `active`, the history is re-checked every 5 s and whenever the application becomes
// active; appear() checks it once and chooses the first operation.
class HistoryPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(HistoryModel *historyModel READ historyModel WRITE setHistoryModel NOTIFY modelsChanged)
    Q_PROPERTY(CleanController *cleanController READ cleanController WRITE setCleanController NOTIFY modelsChanged)
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // Raw value of the filter: "all", "recoverable", "restored", "removed" or "partial".
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)
    Q_PROPERTY(QStringList filterOptions READ filterOptions CONSTANT)

    Q_PROPERTY(HistoryRowList *operations READ operationRows CONSTANT)
    Q_PROPERTY(HistoryRowList *records READ recordRows CONSTANT)

    // Page
    Q_PROPERTY(bool hasHistory READ hasHistory NOTIFY changed)
    Q_PROPERTY(bool isCleaning READ isCleaning NOTIFY changed)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY changed)
    Q_PROPERTY(bool canRefresh READ canRefresh NOTIFY changed)
    Q_PROPERTY(qint64 recoverableTotal READ recoverableTotal NOTIFY changed)
    Q_PROPERTY(QString restoreAllTitle READ restoreAllTitle NOTIFY changed)
    Q_PROPERTY(bool canRestoreAll READ canRestoreAll NOTIFY changed)
    // Why the last restore asked for on this page did not start; empty otherwise.
    Q_PROPERTY(QString restoreProblem READ restoreProblem NOTIFY changed)

    // Statistics and count
    Q_PROPERTY(QString recoverableValue READ recoverableValue NOTIFY changed)
    Q_PROPERTY(QString recoverableBytes READ recoverableBytes NOTIFY changed)
    Q_PROPERTY(QString expiringValue READ expiringValue NOTIFY changed)
    Q_PROPERTY(QString failedValue READ failedValue NOTIFY changed)
    Q_PROPERTY(int filteredCount READ filteredCount NOTIFY changed)
    Q_PROPERTY(QString operationCountText READ operationCountText NOTIFY changed)

    // Detail of the selected operation
    Q_PROPERTY(bool hasSelectedOperation READ hasSelectedOperation NOTIFY changed)
    Q_PROPERTY(QString selectedOperationId READ selectedOperationId NOTIFY changed)
    Q_PROPERTY(QVariantMap detail READ detail NOTIFY changed)
    Q_PROPERTY(int selectedRecordCount READ selectedRecordCount NOTIFY changed)
    Q_PROPERTY(QString contextRecordId READ contextRecordId NOTIFY changed)

    // Dialogs
    Q_PROPERTY(bool restoreAllConfirmShown READ restoreAllConfirmShown NOTIFY changed)
    Q_PROPERTY(QString restoreAllMessage READ restoreAllMessage NOTIFY changed)
    // False while the history cannot be written: the dialog says why and offers no restore.
    Q_PROPERTY(bool restoreAllAllowed READ restoreAllAllowed NOTIFY changed)
    Q_PROPERTY(bool removalPending READ removalPending NOTIFY changed)
    Q_PROPERTY(QString removalMessage READ removalMessage NOTIFY changed)
    Q_PROPERTY(bool hasRemovalError READ hasRemovalError NOTIFY changed)
    Q_PROPERTY(QString removalError READ removalError NOTIFY changed)

public:
    using Clock = std::function<QDateTime()>;
    using Revealer = std::function<void(const QString &path)>;

    explicit HistoryPresenter(QObject *parent = nullptr);
    ~HistoryPresenter() override;

    HistoryModel *historyModel() const { return m_history; }
    void setHistoryModel(HistoryModel *model);
    CleanController *cleanController() const { return m_clean; }
    void setCleanController(CleanController *controller);
    bool active() const { return m_active; }
    void setActive(bool active);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QString filter() const { return rawValue(m_filter); }
    void setFilter(const QString &filter);
    static QStringList filterOptions();
    Q_INVOKABLE static QString filterTitle(const QString &filter);

    // "now" for days left (the wall clock by default); the folder reveal (the file manager,
    // with the desktop notice when none answers).
    void setClock(Clock clock);
    void setRevealer(Revealer revealer);
    // The history is checked this often while the page is shown (5 s; tests shorten it).
    static constexpr int refreshIntervalMs = 5000;
    void setRefreshInterval(int milliseconds);
    int refreshInterval() const { return m_refreshTimer.interval(); }
    bool refreshTimerRunning() const { return m_refreshTimer.isActive(); }

    HistoryRowList *operationRows() const { return m_operationRows; }
    HistoryRowList *recordRows() const { return m_recordRows; }

    bool hasHistory() const { return !m_shown.isEmpty(); }
    bool isCleaning() const;
    bool isRefreshing() const;
    bool canRefresh() const { return !isCleaning() && !isRefreshing(); }
    qint64 recoverableTotal() const { return m_recoverableTotal; }
    QString restoreAllTitle() const;
    bool canRestoreAll() const { return m_recoverableTotal > 0 && canRefresh(); }
    QString restoreProblem() const { return m_restoreProblem; }

    QString recoverableValue() const;
    QString recoverableBytes() const;
    QString expiringValue() const;
    QString failedValue() const;
    int filteredCount() const { return int(m_filtered.size()); }
    QString operationCountText() const;

    bool hasSelectedOperation() const { return m_selected.has_value(); }
    QString selectedOperationId() const;
    // date, statusLabel, statusTone, counts, daysLeftShown, daysLeftText, daysLeftUrgent,
    // hasTrashedRecords, restoreOperationTitle, canRestoreOperation, selectAllTitle,
    // selectAllChecked, showsRestoreBar, footerText, restoreBarText, canRestoreSelected
    QVariantMap detail() const { return m_detail; }
    int selectedRecordCount() const { return int(m_selection.recordIDs.size()); }
    QString contextRecordId() const;

    bool restoreAllConfirmShown() const { return m_restoreAllConfirmShown; }
    QString restoreAllMessage() const;
    bool restoreAllAllowed() const { return m_restoreAllBlock.isEmpty(); }
    bool removalPending() const { return m_pendingRemoval.has_value(); }
    QString removalMessage() const;
    bool hasRemovalError() const { return m_removalError.has_value(); }
    QString removalError() const { return m_removalError.value_or(QString()); }

    const HistoryPage::Selection &selection() const { return m_selection; }
    const QList<CleanOperation> &shownOperations() const { return m_shown; }
    const QList<CleanOperation> &filteredOperations() const { return m_filtered; }
    const std::optional<CleanOperation> &selectedOperation() const { return m_selected; }

    // --- Actions

    // When the page appears: chooses the first listed operation and checks the history.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void requestRefresh();
    Q_INVOKABLE void selectOperation(const QString &operationID);
    Q_INVOKABLE void toggleRecord(const QString &recordID);
    Q_INVOKABLE void toggleSelectAll();
    Q_INVOKABLE void restoreSelected();
    Q_INVOKABLE void restoreWholeOperation();

    Q_INVOKABLE void askRestoreAll();
    Q_INVOKABLE void cancelRestoreAll();
    Q_INVOKABLE void confirmRestoreAll();

    // The record menu: opened by its button or a right click, moved by opening it on another
    // record; a dismissal closes it only while it still belongs to that record.
    Q_INVOKABLE void openRecordActions(const QString &recordID);
    Q_INVOKABLE void closeRecordActions();
    Q_INVOKABLE void dismissRecordActions(const QString &recordID);
    // Closes the menu, then asks for the clear confirmation on the next turn of the event loop.
    Q_INVOKABLE void requestHistoryRemoval(const QString &recordID);
    Q_INVOKABLE void cancelHistoryRemoval();
    Q_INVOKABLE void confirmHistoryRemoval();
    Q_INVOKABLE void dismissRemovalError();

    // Shows a record's reveal location (nothing when it has none), or a given path.
    Q_INVOKABLE void revealRecord(const QString &recordID);
    Q_INVOKABLE void reveal(const QString &path);

signals:
    void modelsChanged();
    void activeChanged();
    void queryChanged();
    void filterChanged();
    void changed();

private:
    void operationsChanged();
    void selectionInputsChanged();
    void recompute();
    void updateTimer();
    std::optional<CleanRecord> selectedRecord(const QUuid &recordID) const;
    QDateTime now() const;

    void reconnect();
    // Asks the clean controller for a restore; keeps why it did not start.
    void requestRestore(const std::function<void(CleanController *)> &request);
    void setRestoreProblem(const QString &problem);

    QPointer<HistoryModel> m_history;
    QPointer<CleanController> m_clean;
    QList<QMetaObject::Connection> m_connections;
    bool m_active = false;
    QString m_query;
    HistoryFilter m_filter = HistoryFilter::all;
    Clock m_clock;
    Revealer m_revealer;
    QTimer m_refreshTimer;

    HistoryPage::Selection m_selection;
    std::optional<QUuid> m_contextRecordID;
    bool m_restoreAllConfirmShown = false;
    QString m_restoreAllBlock; // why the restore-all asked for may not run
    QString m_restoreProblem;  // why the last restore asked for here did not start
    struct PendingRemoval
    {
        QUuid operationID;
        CleanRecord record;
    };
    std::optional<PendingRemoval> m_pendingRemoval;
    std::optional<QString> m_removalError;

    // Derived
    QList<CleanOperation> m_shown;
    QList<CleanOperation> m_filtered;
    std::optional<CleanOperation> m_selected;
    qint64 m_recoverableTotal = 0;
    qint64 m_recoverableBytes = 0;
    qint64 m_expiringCount = 0;
    qint64 m_failedCount = 0;
    QVariantMap m_detail;
    HistoryRowList *m_operationRows;
    HistoryRowList *m_recordRows;
};
