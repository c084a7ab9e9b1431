#pragma once

#include "Foundation/Background.h"
#include "Models/AppSettings.h"
#include "Models/JunkGrouping.h"
#include "Models/JunkItem.h"
#include "Models/RuleCatalog.h"
#include "Models/ScanSettings.h"
#include "Platform/SystemMetrics.h"
#include "Services/ScanEngine.h"
#include "Services/ScanTypes.h"
#include "ViewModels/JunkEnvironment.h"
#include "ViewModels/ScanListModels.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <vector>
#include <optional>

// The junk scan of the application: the scan and its progress, the report (found items,
// warnings, category totals), the last scan, the volume, the rule table, and the selection
// of found items. Lives on the main thread; the scan runs as a cancellable task on the pool
// and reports back here in order.
class ScanController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application creates the scan controller.")

    // Scan
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString phaseMessage READ phaseMessage NOTIFY phaseChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY phaseChanged)
    Q_PROPERTY(JunkItemListModel *items READ itemModel CONSTANT)
    Q_PROPERTY(ScanWarningListModel *warnings READ warningModel CONSTANT)
    Q_PROPERTY(CategoryTotalListModel *categoryTotals READ categoryTotalModel CONSTANT)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemCountChanged)
    // A QML number: Qt 6.4's qmllint knows no 64-bit integer type.
    Q_PROPERTY(double totalBytes READ totalBytes NOTIFY totalBytesChanged)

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

public:
    enum Phase { Idle, Scanning, Finished, Failed };
    Q_ENUM(Phase)

    using CategoryTotal = ::CategoryTotal;
    using Environment = JunkEnvironment;

    explicit ScanController(QObject *parent = nullptr);
    explicit ScanController(Environment environment, QObject *parent = nullptr);
    ~ScanController() override;

    // Starts decoding the standard environment's rule table on the pool, so the controller
    // made from it does not decode it on the main thread. Where to call it: see
    // RuleCatalog::readAhead.
    static void readRulesAhead();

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

    // The rules of `allRules()` that run under the settings of the last startScan: the
    // default-enabled ones not switched off, the default-off ones switched on.
    QList<ScanRule> rulesForScan() const;
    // Whether a scan would have a rule to run with these switches (the settings'
    // disabledBuiltinRules and enabledOptionalRules); false without rules.
    Q_INVOKABLE bool canStartScan(const QStringList &disabledRuleIDs, const QStringList &enabledRuleIDs = {}) const;

    // Does nothing while a scan task exists or when no rule is left to run.
    void startScan(const ScanSettings &settings);
    // Asks the running scan to stop; it still ends with its partial result.
    Q_INVOKABLE void cancelScan();

    // --- Totals

    // Allocated sizes, review-only items included (as every category total); the selected
    // total is what a clean of the selection frees.
    qint64 totalBytes() const;
    qint64 selectedBytes() const;
    QList<CategoryTotal> categoryTotals() const;
    // The total of one category ("cache", …); 0 for an unknown text.
    Q_INVOKABLE qint64 categoryBytes(const QString &category) const;

    // --- Selection

    const QSet<QUuid> &selection() const { return m_selection; }
    int selectedCount() const { return int(m_selection.size()); }
    // The selected found items, in item order.
    QList<JunkItem> selectedItems() const;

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
    // The same, handing back the items taken off, in list order.
    QList<JunkItem> takeItems(const std::function<bool(const JunkItem &)> &matches);
    // Lists again, at their place in the result, items that were taken off this result (the
    // files are back); items of an earlier result and items still listed are ignored. They
    // come back unselected. Returns how many came back.
    int putBackItems(const QList<JunkItem> &items);

    // Reads the volume's figures again (statvfs; cheap enough for the main thread).
    Q_INVOKABLE void refreshVolume();

    static QSet<QUuid> safeItemIDs(const QList<JunkItem> &items);
    // The newest item of "dev.xcode.devicesupport": latest date (none counts as earliest),
    // then the name that sorts last.
    static std::optional<JunkItem> newestDeviceSupportItem(const QList<JunkItem> &items);
    static QList<CategoryTotal> categoryTotals(const QList<JunkItem> &items);

signals:
    void phaseChanged();
    void itemCountChanged();
    void totalBytesChanged();
    void progressChanged();
    void lastScanChanged();
    void volumeChanged();
    void selectionChanged();
    void selectedBytesChanged();

    // A scan begins: the old result is about to go.
    void scanStarted();
    // After the items of a finished scan are published.
    void scanFinished();

private:
    void setPhase(Phase phase, const QString &message = {});
    void setItems(const QList<JunkItem> &items);
    void setProgress(const std::optional<ScanProgress> &progress);
    void setSelection(const QSet<QUuid> &selection);
    void setVolume(const VolumeInfo &volume);
    // Emits the derived values (totals, counts) that changed.
    void publishDerived();
    void finishScan(const ScanReport &report);
    QList<JunkItem> itemsOfCategory(const QString &category) const;
    // Each item's place in the last finished result, by id; empty while none is shown.
    QHash<QUuid, qsizetype> m_resultOrder;

    Environment m_environment;

    Phase m_phase = Idle;
    QString m_phaseMessage;
    JunkItemListModel *m_items;
    ScanWarningListModel *m_warnings;
    CategoryTotalListModel *m_categoryTotals;
    std::optional<ScanProgress> m_progress;
    QSet<QUuid> m_selection;
    VolumeInfo m_volume;
    std::optional<QDateTime> m_lastScanDate;
    double m_lastDuration = 0;
    bool m_lastScanCancelled = false;

    QList<ScanRule> m_allRules;
    QList<ScanRule> m_rules;
    std::optional<QString> m_loadError;
    ScanSettings m_ruleSwitches; // only the rule switches of the last startScan
    // The running scan's task; finished tasks wait in m_finishedScanTasks until they have
    // delivered their result (they are deleted on a later turn of the event loop).
    std::unique_ptr<CancellableTask<ScanReport, ScanProgress>> m_scanTask;
    std::vector<std::unique_ptr<CancellableTask<ScanReport, ScanProgress>>> m_finishedScanTasks;

    // Last published derived values.
    qint64 m_publishedTotalBytes = 0;
    qint64 m_publishedSelectedBytes = 0;
    int m_publishedItemCount = 0;
};
