#pragma once

#include "Models/AppSettings.h"
#include "ViewModels/OverviewValues.h"
#include "ViewModels/RecordListModel.h"
#include "ViewModels/ResultsPageState.h"
#include "ViewModels/ScanController.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

// One row of the overview's category summary as shown: the category's figures, whether it
// heads the list and whether it is the open one.
struct OverviewCategoryEntry
{
    OverviewView::CategoryRow row;
    bool first = false;
    bool expanded = false;

    bool operator==(const OverviewCategoryEntry &) const = default;
};

// The overview page's category summary: one row per category of the last scan, largest
// first, with the row that is open. Rows are kept by category.
class OverviewCategoryModel : public RecordListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The overview presenter fills its category rows.")

public:
    enum Role {
        CategoryRole = Qt::UserRole + 1,
        TitleRole,
        SymbolRole,
        BytesRole,
        BytesTextRole,
        ItemCountRole,
        SummaryRole,
        ShareRole,
        RuleTitlesRole,
        IsFirstRole,
        ExpandedRole,
    };
    Q_ENUM(Role)

    explicit OverviewCategoryModel(QObject *parent = nullptr);

    const QList<OverviewView::CategoryRow> &rows() const { return m_rows; }
    void setRows(const QList<OverviewView::CategoryRow> &rows);
    // The open category's raw value, or empty.
    void setExpanded(const QString &category);

protected:
    int recordCount() const override { return m_entries.size(); }
    QVariant recordValue(int row, int role) const override { return m_entries.value(row, role); }

private:
    void publish();

    RecordRows<OverviewCategoryEntry, QString> m_entries;
    QList<OverviewView::CategoryRow> m_rows;
    QString m_expanded;
};

// What the overview page shows, derived from the scan model and the settings: recomputed
// when one of their published values changes, and once a second for the stage timer while
// a scan stage runs. The page binds to it and calls its actions.
class OverviewPresenter : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(ScanController *scanController READ scanController WRITE setScanController NOTIFY inputsChanged)
    // What prepareResults prepares: the results page's kept state.
    Q_PROPERTY(ResultsPageState *resultsState READ resultsState WRITE setResultsState NOTIFY inputsChanged)
    Q_PROPERTY(AppSettings *settings READ settings WRITE setSettings NOTIFY inputsChanged)

    // Scan panel
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY stateChanged)
    Q_PROPERTY(bool hasResults READ hasResults NOTIFY stateChanged)
    Q_PROPERTY(double scanFraction READ scanFraction NOTIFY stateChanged)
    Q_PROPERTY(bool canStartScan READ canStartScan NOTIFY stateChanged)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY stateChanged)
    Q_PROPERTY(QString statusSymbol READ statusSymbol NOTIFY stateChanged)
    Q_PROPERTY(QString scanHeadline READ scanHeadline NOTIFY stateChanged)
    Q_PROPERTY(QString scanDescription READ scanDescription NOTIFY stateChanged)
    Q_PROPERTY(QString gaugeValueText READ gaugeValueText NOTIFY stateChanged)
    Q_PROPERTY(QString gaugeSubtitle READ gaugeSubtitle NOTIFY stateChanged)
    // The item count under the gauge's figure, or undefined.
    Q_PROPERTY(QVariant gaugeCount READ gaugeCount NOTIFY stateChanged)
    // The fraction of a running scan, or undefined.
    Q_PROPERTY(QVariant gaugeProgress READ gaugeProgress NOTIFY stateChanged)
    // {category, bytes} per category, largest first; empty while scanning.
    Q_PROPERTY(QVariantList gaugeTotals READ gaugeTotals NOTIFY stateChanged)
    // A QML number: Qt 6.4's qmllint knows no 64-bit integer type.
    Q_PROPERTY(double totalBytes READ totalBytes NOTIFY stateChanged)
    Q_PROPERTY(QString ruleProgressText READ ruleProgressText NOTIFY stateChanged)
    Q_PROPERTY(QString currentRuleText READ currentRuleText NOTIFY stateChanged)
    Q_PROPERTY(bool showsStageStatus READ showsStageStatus NOTIFY stageChanged)
    Q_PROPERTY(QString stageStatusText READ stageStatusText NOTIFY stageChanged)
    Q_PROPERTY(bool showsSlowStageNote READ showsSlowStageNote NOTIFY stageChanged)
    // "cancel", "openResults" (with a rescan button beside it), "rescan" or "start".
    Q_PROPERTY(QString buttons READ buttons NOTIFY stateChanged)
    // The last scan's date as shown; empty before the first scan.
    Q_PROPERTY(QString lastScanText READ lastScanText NOTIFY stateChanged)

    // Notices and section 02
    Q_PROPERTY(QString loadErrorText READ loadErrorText NOTIFY inputsChanged)
    Q_PROPERTY(bool showsFailure READ showsFailure NOTIFY stateChanged)
    Q_PROPERTY(QString failureText READ failureText NOTIFY stateChanged)
    Q_PROPERTY(QString unreadableText READ unreadableText NOTIFY stateChanged)
    Q_PROPERTY(bool showsCancelledNotice READ showsCancelledNotice NOTIFY stateChanged)
    // "panel", "emptyResult" or "" (nothing).
    Q_PROPERTY(QString categoriesSlot READ categoriesSlot NOTIFY stateChanged)
    // "%lld 项" with every found item.
    Q_PROPERTY(QString itemCountText READ itemCountText NOTIFY stateChanged)
    Q_PROPERTY(OverviewCategoryModel *categories READ categories CONSTANT)
    // Raw value of the open category; empty when every row is closed.
    Q_PROPERTY(QString expandedCategory READ expandedCategory WRITE setExpandedCategory NOTIFY expandedCategoryChanged)

    // Startup disk
    Q_PROPERTY(bool diskReadable READ diskReadable NOTIFY diskChanged)
    Q_PROPERTY(QString diskCapacityText READ diskCapacityText NOTIFY diskChanged)
    Q_PROPERTY(double diskUsedFraction READ diskUsedFraction NOTIFY diskChanged)
    Q_PROPERTY(QString diskUsedText READ diskUsedText NOTIFY diskChanged)

public:
    using Clock = std::function<QDateTime()>;

    explicit OverviewPresenter(QObject *parent = nullptr);

    ScanController *scanController() const { return m_model; }
    void setScanController(ScanController *model);
    ResultsPageState *resultsState() const { return m_resultsState; }
    void setResultsState(ResultsPageState *state);
    AppSettings *settings() const { return m_settings; }
    void setSettings(AppSettings *settings);
    // The clock of the stage timer; the wall clock unless a test sets one.
    void setClock(Clock clock);

    const OverviewScanState &state() const { return m_state; }
    bool isScanning() const { return m_state.phase == ScanController::Scanning; }
    bool hasResults() const { return OverviewView::hasResults(m_state); }
    double scanFraction() const { return OverviewView::scanFraction(m_state.progress); }
    bool canStartScan() const { return m_canStartScan; }
    QString statusTitle() const { return m_texts.statusTitle; }
    QString statusSymbol() const { return m_texts.statusSymbol; }
    QString scanHeadline() const { return m_texts.headline; }
    QString scanDescription() const { return m_texts.description; }
    QString gaugeValueText() const { return m_texts.gaugeValue; }
    QString gaugeSubtitle() const { return m_texts.gaugeSubtitle; }
    QVariant gaugeCount() const;
    QVariant gaugeProgress() const;
    QVariantList gaugeTotals() const { return m_gaugeTotals; }
    qint64 totalBytes() const { return m_state.totalBytes; }
    QString ruleProgressText() const { return OverviewView::ruleProgressText(m_state.progress); }
    QString currentRuleText() const { return OverviewView::currentRuleText(m_state.progress); }
    bool showsStageStatus() const { return m_stage.has_value(); }
    QString stageStatusText() const { return m_stage ? m_stage->text : QString(); }
    bool showsSlowStageNote() const { return m_stage && m_stage->slow; }
    QString buttons() const;
    QString lastScanText() const { return m_lastScanText; }

    QString loadErrorText() const;
    bool showsFailure() const { return m_state.phase == ScanController::Failed; }
    QString failureText() const { return m_failureText; }
    QString unreadableText() const { return OverviewView::unreadableNoticeText(m_state.warningCount); }
    bool showsCancelledNotice() const { return OverviewView::showsCancelledNotice(m_state); }
    QString categoriesSlot() const;
    QString itemCountText() const;
    OverviewCategoryModel *categories() const { return m_categories; }
    QString expandedCategory() const { return m_expandedCategory; }
    void setExpandedCategory(const QString &category);

    bool diskReadable() const { return m_disk.readable; }
    QString diskCapacityText() const { return m_disk.capacityText; }
    double diskUsedFraction() const { return m_disk.usedFraction; }
    QString diskUsedText() const { return m_disk.usedText; }

    // The page appeared: the disk's figures are read again, apart from any scan.
    Q_INVOKABLE void appear();
    // Opens the row of `category`, or closes it when it is the open one.
    Q_INVOKABLE void toggleCategory(const QString &category);
    // Starts a scan with the settings' scan settings (the model ignores it while one runs).
    Q_INVOKABLE void startScan();
    Q_INVOKABLE void cancelScan();
    // Prepares the results page for one category ("" for all): category, empty search, no
    // filter. The page switches the section afterwards.
    Q_INVOKABLE void prepareResults(const QString &category);

    // Reads the stage timer again at the clock's time (tests call it directly).
    void refreshStage();

signals:
    void inputsChanged();
    void stateChanged();
    void stageChanged();
    void diskChanged();
    void expandedCategoryChanged();

protected:
    // The scan's state as the page shows it: read from the scan controller (empty without
    // one). A stand-in of the page (pictures) answers a fixed state instead.
    virtual OverviewScanState readScanState() const;
    // Reads the state again; publishes it when something changed.
    void refreshState();

private:
    void reconnect();
    void refreshCategories();
    void refreshDisk();
    void phaseChanged();

    QPointer<ScanController> m_model;
    QPointer<ResultsPageState> m_resultsState;
    QPointer<AppSettings> m_settings;
    QList<QMetaObject::Connection> m_connections;
    Clock m_clock;
    QTimer m_stageTimer;

    OverviewScanState m_state;
    OverviewView::ScanTexts m_texts;
    bool m_canStartScan = false;
    QVariantList m_gaugeTotals;
    QString m_lastScanText;
    QString m_failureText;
    std::optional<OverviewView::StageStatus> m_stage;
    OverviewView::DiskUsage m_disk;
    ScanController::Phase m_lastPhase = ScanController::Idle;
    QString m_expandedCategory;
    OverviewCategoryModel *m_categories;
};
