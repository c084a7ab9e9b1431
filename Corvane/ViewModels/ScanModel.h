#pragma once

#include "Models/AppSettings.h"
#include "Models/CleanRecord.h"
#include "Models/JunkGrouping.h"
#include "Models/JunkItem.h"
#include "Models/ResultFilter.h"
#include "Models/RuleCatalog.h"
#include "Models/ScanSettings.h"
#include "Platform/PlatformError.h"
#include "Platform/SystemMetrics.h"
#include "Foundation/CancellationToken.h"
#include "Services/CleanPlan.h"
#include "Services/CleanerEngine.h"
#include "Services/OperationStore.h"
#include "Services/ScanEngine.h"
#include "Services/ScanTypes.h"
#include "ViewModels/ScanListModels.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class ScanSession;

// The application-wide model of the junk scan, the clean and the operation history. The
// application creates one and hands it to QML; every page binds to it. Everything runs on
// the main thread: the scan runs on the engine's worker and reports through queued signals,
// cleans, restores and history checks run on the thread pool and finish here.
//
// Cleans and restores are serialised by `isCleaning`, which only the model sets: every
// entry point (confirmClean, undoLastOperation, restoreOperation, restoreRecords,
// restoreAll) tests and sets it before any work starts, so a second press while one runs is
// ignored. A history refresh never runs during a clean or restore, and its result is
// dropped when one began meanwhile; it is merged into the history by operation id, so
// operations recorded meanwhile are kept.
class ScanModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("ScanModel is created once by the application.")

    // Scan
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString phaseMessage READ phaseMessage NOTIFY phaseChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY phaseChanged)
    Q_PROPERTY(JunkItemListModel *items READ itemModel CONSTANT)
    Q_PROPERTY(ScanWarningListModel *warnings READ warningModel CONSTANT)
    Q_PROPERTY(CategoryTotalListModel *categoryTotals READ categoryTotalModel CONSTANT)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemCountChanged)
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY totalBytesChanged)

    // Progress of the running scan; `progress` is a map of the fields, or undefined.
    Q_PROPERTY(QVariant progress READ progressValue NOTIFY progressChanged)
    Q_PROPERTY(bool hasProgress READ hasProgress NOTIFY progressChanged)
    Q_PROPERTY(qint64 completedRules READ completedRules NOTIFY progressChanged)
    Q_PROPERTY(qint64 totalRules READ totalRules NOTIFY progressChanged)
    Q_PROPERTY(QString currentRuleTitle READ currentRuleTitle NOTIFY progressChanged)
    Q_PROPERTY(qint64 reclaimedBytes READ reclaimedBytes NOTIFY progressChanged)
    Q_PROPERTY(qint64 foundItems READ foundItems NOTIFY progressChanged)
    Q_PROPERTY(qint64 visitedEntries READ visitedEntries NOTIFY progressChanged)
    Q_PROPERTY(QDateTime stageStartedAt READ stageStartedAt NOTIFY progressChanged)
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY progressChanged)

    // Last scan
    Q_PROPERTY(QDateTime lastScanDate READ lastScanDateValue NOTIFY lastScanChanged)
    Q_PROPERTY(double lastDuration READ lastDuration NOTIFY lastScanChanged)
    Q_PROPERTY(bool lastScanCancelled READ lastScanCancelled NOTIFY lastScanChanged)
    Q_PROPERTY(qint64 volumeTotal READ volumeTotal NOTIFY volumeChanged)
    Q_PROPERTY(qint64 volumeAvailable READ volumeAvailable NOTIFY volumeChanged)

    // Rules
    Q_PROPERTY(int ruleCount READ ruleCount CONSTANT)
    Q_PROPERTY(QString loadError READ loadErrorText CONSTANT)

    // Selection
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(qint64 selectedBytes READ selectedBytes NOTIFY selectedBytesChanged)
    Q_PROPERTY(bool canClean READ canClean NOTIFY canCleanChanged)

    // Page state: the results page's category ("" for all), search text, filter
    // ("all", "selected", "safe", "caution") and order ("size", "name").
    Q_PROPERTY(QString resultCategory READ resultCategoryText WRITE setResultCategoryText NOTIFY resultCategoryChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QString filter READ filterText WRITE setFilterText NOTIFY filterChanged)
    Q_PROPERTY(QString sort READ sortText WRITE setSortText NOTIFY sortChanged)

    // Clean
    Q_PROPERTY(bool isCleaning READ isCleaning NOTIFY isCleaningChanged)
    Q_PROPERTY(bool hasPendingPlan READ hasPendingPlan NOTIFY pendingPlanChanged)
    Q_PROPERTY(bool pendingPlanAllowsItems READ pendingPlanAllowsItems NOTIFY pendingPlanChanged)
    Q_PROPERTY(int pendingAllowedCount READ pendingAllowedCount NOTIFY pendingPlanChanged)
    Q_PROPERTY(int pendingSkippedCount READ pendingSkippedCount NOTIFY pendingPlanChanged)
    Q_PROPERTY(qint64 pendingAllowedBytes READ pendingAllowedBytes NOTIFY pendingPlanChanged)
    Q_PROPERTY(QString cleanConfirmationMessage READ cleanConfirmationMessage NOTIFY pendingPlanChanged)
    // The last clean, or the operation a restore updated last (a map, or undefined).
    Q_PROPERTY(QVariant lastOperation READ lastOperationValue NOTIFY lastOperationChanged)
    Q_PROPERTY(bool hasLastOperation READ hasLastOperation NOTIFY lastOperationChanged)
    // Set when the last clean moved nothing; empty otherwise.
    Q_PROPERTY(QString lastCleanMessage READ lastCleanMessage NOTIFY lastOperationChanged)

    // History
    Q_PROPERTY(OperationListModel *operations READ operationModel CONSTANT)
    Q_PROPERTY(bool isRefreshingHistory READ isRefreshingHistory NOTIFY isRefreshingHistoryChanged)
    // Why the history file could not be read or written; empty while all is well.
    Q_PROPERTY(QString historyProblem READ historyProblem NOTIFY historyProblemChanged)

public:
    enum Phase { Idle, Scanning, Finished, Failed };
    Q_ENUM(Phase)

    using CategoryTotal = ::CategoryTotal;

    // What the model is built from; tests replace parts of it.
    struct Environment
    {
        QString rulesPath = QStringLiteral(":/Rules.json");
        QString historyFileURL; // empty: OperationStore::defaultFileURL()
        OperationStore::Clock historyClock; // empty: the wall clock
        std::function<ScanEngine(const QString &home)> makeScanEngine; // empty: the standard engine
        std::function<CleanerEngine(const QString &home)> makeCleaner; // empty: the standard engine
        std::function<QSet<QString>()> runningApps; // for plans; empty: the running applications
        std::function<VolumeInfo()> volumeInfo; // empty: the home volume
        OperationStore::AttributeProbe historyProbe; // empty: lstat

        static Environment standard() { return {}; }
    };

    explicit ScanModel(QObject *parent = nullptr);
    explicit ScanModel(Environment environment, QObject *parent = nullptr);
    ~ScanModel() override;

    // --- Scan

    Phase phase() const { return m_phase; }
    QString phaseMessage() const { return m_phaseMessage; }
    bool isScanning() const { return m_phase == Scanning; }

    const QList<JunkItem> &items() const { return m_items->items(); }
    const QList<ScanWarning> &warnings() const { return m_warnings->warnings(); }
    JunkItemListModel *itemModel() const { return m_items; }
    ScanWarningListModel *warningModel() const { return m_warnings; }
    CategoryTotalListModel *categoryTotalModel() const { return m_categoryTotals; }
    int itemCount() const { return m_items->count(); }

    const std::optional<ScanProgress> &progress() const { return m_progress; }
    QVariant progressValue() const;
    bool hasProgress() const { return m_progress.has_value(); }
    qint64 completedRules() const { return m_progress ? m_progress->completedRules : 0; }
    qint64 totalRules() const { return m_progress ? m_progress->totalRules : 0; }
    QString currentRuleTitle() const { return m_progress ? m_progress->currentRuleTitle : QString(); }
    qint64 reclaimedBytes() const { return m_progress ? m_progress->reclaimedBytes : 0; }
    qint64 foundItems() const { return m_progress ? m_progress->foundItems : 0; }
    qint64 visitedEntries() const { return m_progress ? m_progress->visitedEntries : 0; }
    QDateTime stageStartedAt() const;
    // completedRules / totalRules within 0…1; 0 without progress or rules.
    double progressFraction() const;

    const std::optional<QDateTime> &lastScanDate() const { return m_lastScanDate; }
    QDateTime lastScanDateValue() const { return m_lastScanDate.value_or(QDateTime()); }
    double lastDuration() const { return m_lastDuration; }
    bool lastScanCancelled() const { return m_lastScanCancelled; }
    const VolumeInfo &volume() const { return m_volume; }
    qint64 volumeTotal() const { return m_volume.total; }
    qint64 volumeAvailable() const { return m_volume.available; }

    // Every rule of the table; the default-enabled ones; the load error's user text.
    const QList<ScanRule> &allRules() const { return m_allRules; }
    const QList<ScanRule> &rules() const { return m_rules; }
    int ruleCount() const { return int(m_rules.size()); }
    const std::optional<QString> &loadError() const { return m_loadError; }
    QString loadErrorText() const { return m_loadError.value_or(QString()); }

    // The rules of `rules()` that the settings of the last startScan did not switch off.
    QList<ScanRule> rulesForScan() const;
    // Whether a scan would have a rule left with these rule ids switched off (the settings'
    // disabledBuiltinRules); false without rules.
    Q_INVOKABLE bool canStartScan(const QStringList &disabledRuleIDs) const;

    // Does nothing while a scan task exists or when no rule is left to run.
    void startScan(const ScanSettings &settings);
    // The settings object's scan settings at the moment of the call.
    Q_INVOKABLE void startScan(AppSettings *settings);
    // Asks the running scan to stop; it still ends with its partial result.
    Q_INVOKABLE void cancelScan();

    // --- Totals

    qint64 totalBytes() const;
    qint64 selectedBytes() const;
    QList<CategoryTotal> categoryTotals() const;
    // The total of one category ("cache", …); 0 for an unknown text.
    Q_INVOKABLE qint64 categoryBytes(const QString &category) const;

    // --- Selection

    const QSet<QUuid> &selection() const { return m_selection; }
    int selectedCount() const { return int(m_selection.size()); }
    bool canClean() const;

    void toggleSelection(const QUuid &id);
    void setSelected(bool selected, const QList<JunkItem> &items);
    // 0 none (or an empty list), 1 some, 2 all.
    int selectionState(const QList<JunkItem> &items) const;

    Q_INVOKABLE void toggleSelection(const QString &id);
    Q_INVOKABLE bool isSelected(const QString &id) const;
    Q_INVOKABLE void setSelected(bool selected, const QStringList &ids);
    Q_INVOKABLE int selectionState(const QStringList &ids) const;
    // The same for all found items of one category ("cache", …), or of all categories ("").
    Q_INVOKABLE void setCategorySelected(const QString &category, bool selected);
    Q_INVOKABLE int categorySelectionState(const QString &category) const;
    // Replaces the selection by the safe items (the newest device-support folder excepted).
    Q_INVOKABLE void selectSafeItems();
    // Takes the matching found items off the list and their ids out of the selection; the
    // files themselves are left alone. Returns how many left.
    int removeItems(const std::function<bool(const JunkItem &)> &matches);

    static QSet<QUuid> safeItemIDs(const QList<JunkItem> &items);
    // The newest item of "dev.xcode.devicesupport": latest date (none counts as earliest),
    // then the name that sorts last.
    static std::optional<JunkItem> newestDeviceSupportItem(const QList<JunkItem> &items);
    static QList<CategoryTotal> categoryTotals(const QList<JunkItem> &items);

    // --- Page state

    const std::optional<JunkCategory> &resultCategory() const { return m_resultCategory; }
    void setResultCategory(const std::optional<JunkCategory> &category);
    QString resultCategoryText() const { return m_resultCategory ? rawValue(*m_resultCategory) : QString(); }
    void setResultCategoryText(const QString &category);
    QString query() const { return m_query; }
    void setQuery(const QString &query);
    ResultFilter filter() const { return m_filter; }
    void setFilter(ResultFilter filter);
    QString filterText() const { return rawValue(m_filter); }
    void setFilterText(const QString &filter);
    JunkSorting sort() const { return m_sort; }
    void setSort(JunkSorting sort);
    QString sortText() const { return rawValue(m_sort); }
    void setSortText(const QString &sort);

    // --- Clean

    bool isCleaning() const { return m_isCleaning; }
    const std::optional<CleanPlan> &pendingPlan() const { return m_pendingPlan; }
    bool hasPendingPlan() const { return m_pendingPlan.has_value(); }
    bool pendingPlanAllowsItems() const { return m_pendingPlan && !m_pendingPlan->allowed.isEmpty(); }
    int pendingAllowedCount() const { return m_pendingPlan ? int(m_pendingPlan->allowed.size()) : 0; }
    int pendingSkippedCount() const { return m_pendingPlan ? int(m_pendingPlan->skipped.size()) : 0; }
    qint64 pendingAllowedBytes() const { return m_pendingPlan ? m_pendingPlan->allowedBytes() : 0; }

    // The plan for the selected items, in item order.
    Q_INVOKABLE void prepareClean();
    // The plan for one found item; the selection is left alone.
    void prepareCleanItem(const JunkItem &item);
    Q_INVOKABLE void prepareCleanItem(const QString &id);
    // Closes the confirmation without cleaning.
    Q_INVOKABLE void dismissPendingPlan();
    // The confirmation text of the pending plan; empty without one.
    QString cleanConfirmationMessage() const;
    static QString cleanConfirmationMessage(const CleanPlan &plan);
    // Runs the pending plan in the background and returns at once. A plan that allows no
    // item is only closed.
    Q_INVOKABLE void confirmClean();

    const std::optional<CleanOperation> &lastOperation() const { return m_lastOperation; }
    QVariant lastOperationValue() const;
    bool hasLastOperation() const { return m_lastOperation.has_value(); }
    QString lastCleanMessage() const { return m_lastCleanMessage; }

    // --- Restore: each does nothing while a clean or restore runs, or when nothing of the
    // operation is in the Trash. The operation is taken from the history by its id.

    // Undo of the last operation (the after-clean banner).
    Q_INVOKABLE void undoLastOperation();
    void restoreOperation(const QUuid &operationID);
    Q_INVOKABLE void restoreOperation(const QString &operationID);
    void restoreRecords(const QUuid &operationID, const QSet<QUuid> &recordIDs);
    Q_INVOKABLE void restoreRecords(const QString &operationID, const QStringList &recordIDs);
    Q_INVOKABLE void restoreAll();

    // --- History

    OperationStore &store() { return *m_store; }
    const QList<CleanOperation> &operations() const { return m_operationModel->operations(); }
    OperationListModel *operationModel() const { return m_operationModel; }
    Q_INVOKABLE QVariantMap operation(const QString &operationID) const;
    bool isRefreshingHistory() const { return m_isRefreshingHistory; }
    QString historyProblem() const { return m_historyProblem; }

    // Re-checks the history against the Trash in the background. Returns at once, and does
    // nothing while a clean, restore or refresh runs.
    Q_INVOKABLE void refreshHistory();
    // Removes one record from the history (never the file). Fails with the user-cancelled
    // error while a clean or restore runs, or with the store's save error.
    std::optional<PlatformError> removeHistoryRecord(const QUuid &recordID, const QUuid &operationID);
    // The same for QML: the error text, or empty on success.
    Q_INVOKABLE QString removeHistoryRecord(const QString &recordID, const QString &operationID);
    // Writes an unsaved history again; true when the file now holds it.
    Q_INVOKABLE bool retryHistorySave();

    // For pages that move files themselves: stores their operation (when it has records) and
    // shows it as the last operation. They do not wait for `isCleaning`.
    void recordOperation(const CleanOperation &operation);

    const CleanerEngine &cleaner() const { return *m_cleaner; }

signals:
    void phaseChanged();
    void itemCountChanged();
    void totalBytesChanged();
    void progressChanged();
    void lastScanChanged();
    void volumeChanged();
    void selectionChanged();
    void selectedBytesChanged();
    void canCleanChanged();
    void resultCategoryChanged();
    void queryChanged();
    void filterChanged();
    void sortChanged();
    void isCleaningChanged();
    void pendingPlanChanged();
    void lastOperationChanged();
    void isRefreshingHistoryChanged();
    void historyProblemChanged();

    // After the items of a finished scan are published.
    void scanFinished();
    // After the result of a clean or restore is published.
    void cleanFinished();
    void restoreFinished();
    // After a refresh ended, applied or dropped.
    void historyRefreshed();

private:
    enum class Job { clean, restore };

    void setPhase(Phase phase, const QString &message = {});
    void setItems(const QList<JunkItem> &items);
    void setWarnings(const QList<ScanWarning> &warnings);
    void setProgress(const std::optional<ScanProgress> &progress);
    void setSelection(const QSet<QUuid> &selection);
    void setVolume(const VolumeInfo &volume);
    void setCleaning(bool cleaning);
    void setPendingPlan(std::optional<CleanPlan> plan);
    void setLastOperation(std::optional<CleanOperation> operation);
    void setRefreshingHistory(bool refreshing);
    void sampleVolume();
    // Publishes the store's operations and its problem text.
    void publishOperations();
    // Emits the derived values (totals, counts, canClean) that changed.
    void publishDerived();

    void finishScan(const ScanReport &report);
    void endScanTask();
    void finishClean(const CleanOperation &operation);
    // The one guarded entry of every restore: tests and sets isCleaning, then runs `work`.
    void beginRestore(std::function<QFuture<QList<CleanOperation>>()> work);
    void finishRestore(const QList<CleanOperation> &updated);
    void finishRefresh(const QList<CleanOperation> &snapshot, const QList<CleanOperation> &refreshed,
                       quint64 generation);
    std::optional<CleanOperation> currentOperation(const QUuid &id) const;
    QList<JunkItem> itemsOfCategory(const QString &category) const;
    QList<JunkItem> itemsWithIDs(const QStringList &ids) const;

    Environment m_environment;

    Phase m_phase = Idle;
    QString m_phaseMessage;
    JunkItemListModel *m_items;
    ScanWarningListModel *m_warnings;
    CategoryTotalListModel *m_categoryTotals;
    OperationListModel *m_operationModel;
    std::optional<ScanProgress> m_progress;
    QSet<QUuid> m_selection;
    std::optional<JunkCategory> m_resultCategory;
    QString m_query;
    ResultFilter m_filter = ResultFilter::all;
    JunkSorting m_sort = JunkSorting::size;
    VolumeInfo m_volume;
    std::optional<QDateTime> m_lastScanDate;
    double m_lastDuration = 0;
    bool m_lastScanCancelled = false;
    bool m_isCleaning = false;
    std::optional<CleanPlan> m_pendingPlan;
    std::optional<CleanOperation> m_lastOperation;
    QString m_lastCleanMessage;
    bool m_isRefreshingHistory = false;
    QString m_historyProblem;

    QList<ScanRule> m_allRules;
    QList<ScanRule> m_rules;
    std::optional<QString> m_loadError;
    QSet<QString> m_settingsRuleDisabledIDs;
    std::unique_ptr<ScanSession> m_scanTask;
    std::shared_ptr<CancellationToken> m_scanCancellation;
    std::unique_ptr<CleanerEngine> m_cleaner;
    std::unique_ptr<OperationStore> m_store;

    // The clean or restore running now, kept so that the model can still record it when it
    // is destroyed first.
    Job m_job = Job::clean;
    QFuture<QList<CleanOperation>> m_jobFuture;
    // Counts the cleans and restores begun, so a refresh sees whether one began meanwhile.
    quint64 m_jobGeneration = 0;

    // Last published derived values.
    qint64 m_publishedTotalBytes = 0;
    qint64 m_publishedSelectedBytes = 0;
    int m_publishedItemCount = 0;
    bool m_publishedCanClean = false;
};
