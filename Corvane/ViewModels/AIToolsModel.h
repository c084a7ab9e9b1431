#pragma once

#include "Foundation/Background.h"
#include "Foundation/EnumText.h"
#include "Models/CleanRecord.h"
#include "Services/AIToolScanner.h"
#include "Services/CleanPlan.h"
#include "Services/CleanerEngine.h"
#include "ViewModels/JournaledMove.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

// Which tool's units the AI-tools page lists.
enum class AIToolFilter { all, codex, claude, dsh };

template <>
struct EnumTraits<AIToolFilter>
{
    static constexpr std::array<std::pair<AIToolFilter, const char *>, 4> cases{{
        {AIToolFilter::all, "all"},
        {AIToolFilter::codex, "codex"},
        {AIToolFilter::claude, "claude"},
        {AIToolFilter::dsh, "dsh"},
    }};
};

// Whether the filter admits units of the tool.
bool admits(AIToolFilter filter, AITool tool);

// The tools' names as the page shows them (never translated).
QString aiToolName(AITool tool);

// The model of the AI-tools page, kept by the window for its whole life: one scan of the AI
// tools' caches at a time, its units with their per-tool states and warnings, the page's
// filter, focus and selection, and the clean of the selected units: planned by the clean
// engine, confirmed by the user, checked again against one fresh sample of what runs, then
// moved to the Trash by the engine, which checks each item once more (with the activity of
// that moment) right before it moves it. Main thread only; scans and cleans run on the pool.
//
// Selection, focus and filter are independent: a selected unit stays selected when the
// filter hides it, and the focused unit may be hidden until the filter next changes.
class AIToolsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The window keeps the AI-tools model.")

public:
    enum class Phase { idle, scanning, finished };

    // What the model is built from; tests replace the parts. The providers must be callable
    // from any thread.
    struct Environment
    {
        QString home;                                          // empty: HomeFolder::real()
        std::function<AIToolCachePolicy::Activity()> activity; // empty: the system's, sampled per use
        CleanerEngine::Providers cleanerProviders;             // empty ones: the system's
        std::shared_ptr<const CleanFileManager> fileManager;   // empty: the real file system
        std::function<QDateTime()> now;                        // empty: the wall clock
        // Whether the Claude desktop application is there; empty: /Applications/Claude.app,
        // else Applications/Claude.app in the home folder.
        std::function<bool()> claudeAppInstalled;
    };

    // Where a model starts (pictures): a finished scan.
    struct InitialState
    {
        QList<AIToolUnit> units;
        QMap<AITool, AIToolToolState> states;
        QList<ScanWarning> warnings;
        bool cancelled = false;
        QSet<QString> selected;
        std::optional<QString> message;
        // A scan under way at this point (nothing runs: the picture of a scan).
        std::optional<AIToolScanProgress> scanning;
    };

    explicit AIToolsModel(QObject *parent = nullptr);
    explicit AIToolsModel(Environment environment, QObject *parent = nullptr);
    AIToolsModel(Environment environment, const InitialState &initial, QObject *parent = nullptr);
    ~AIToolsModel() override;

    const QString &home() const { return m_environment.home; }
    // Whether the Claude desktop application exists (asked on each call).
    bool claudeAppInstalled() const { return m_environment.claudeAppInstalled(); }

    Phase phase() const { return m_phase; }
    const QList<AIToolUnit> &units() const { return m_units; }
    const QMap<AITool, AIToolToolState> &states() const { return m_states; }
    const QList<ScanWarning> &warnings() const { return m_warnings; }
    const std::optional<AIToolScanProgress> &progress() const { return m_progress; }
    bool hasScanned() const { return m_hasScanned; }
    bool lastScanCancelled() const { return m_lastScanCancelled; }
    bool isVerifyingClean() const { return m_isVerifyingClean; }
    const QSet<QString> &selectedIDs() const { return m_selectedIDs; }
    const std::optional<QString> &focusedID() const { return m_focusedID; }
    AIToolFilter filter() const { return m_filter; }
    const std::optional<QString> &message() const { return m_message; }
    const std::optional<CleanPlan> &pendingPlan() const { return m_pendingPlan; }
    const QSet<QString> &pendingUnitIDs() const { return m_pendingUnitIDs; }

    // --- Derived values (computed on each call)

    QList<AIToolUnit> visibleUnits() const;
    // The visible units by kind (cache, then log), each ordered by tool (stable); empty kinds
    // are left out.
    QList<std::pair<AIToolKind, QList<AIToolUnit>>> visibleGroups() const;
    // The focused unit (whatever the filter), else the first visible one.
    std::optional<AIToolUnit> focusedUnit() const;
    QList<AIToolUnit> selectedUnits() const;
    qint64 selectedBytes() const;
    // Selected units the filter hides.
    int hiddenSelectionCount() const;
    bool canClean() const;
    // Units without a blocked reason.
    qint64 availableBytes() const;
    int availableUnitCount() const;
    int installedToolCount() const;
    double progressFraction() const;
    int unitCount(AIToolFilter filter) const;

    // --- Operations

    void setFilter(AIToolFilter filter);
    void setFocusedID(const QString &ruleID);
    // Adds or removes a unit; a blocked unit, or any while a clean is checked, is left alone.
    void toggleSelection(const QString &ruleID);
    void clearSelection();
    // Nothing while a scan runs or a clean is checked.
    void startScan();
    void cancelScan();

    // The plan for the selected units, waiting for the user's confirmation; when it allows
    // nothing, the message says why and no plan is kept.
    void prepareClean();
    // The confirmation's text for the pending plan; empty without one.
    QString cleanConfirmationMessage() const;
    void dismissPendingPlan();
    // Checks the plan again and moves what passes through `move`, which records the operation
    // in the history; false (nothing started) without a pending plan or while one is checked.
    bool confirmClean(const JournaledMove &move);
    // Drops the pending plan and shows why its clean may not start (the history cannot take it).
    void refuse(const QString &message);

    // "headline" then at most `limit` lines "· name：reason", each name the item's file name.
    static QString skipSummary(const QList<CleanPlan::Skip> &skips, const QString &headline, int limit = 5);

signals:
    // Any value changed; once per step of an operation.
    void changed();

private:
    struct ConfirmResult
    {
        QList<CleanPlan::Skip> skips;
        std::optional<CleanOperation> operation; // none: nothing reached the engine
    };

    void publish() { emit changed(); }
    void finishScan(const AIToolScanReport &report);
    void finishClean(const ConfirmResult &result);
    AIToolCachePolicy::Activity sampleActivity() const;

    Environment m_environment;
    std::shared_ptr<CleanerEngine> m_cleaner;
    Phase m_phase = Phase::idle;
    QList<AIToolUnit> m_units;
    QMap<AITool, AIToolToolState> m_states;
    QList<ScanWarning> m_warnings;
    std::optional<AIToolScanProgress> m_progress;
    bool m_hasScanned = false;
    bool m_lastScanCancelled = false;
    bool m_isVerifyingClean = false;
    QSet<QString> m_selectedIDs;
    std::optional<QString> m_focusedID;
    AIToolFilter m_filter = AIToolFilter::all;
    std::optional<QString> m_message;
    std::optional<CleanPlan> m_pendingPlan;
    QSet<QString> m_pendingUnitIDs;
    std::unique_ptr<CancellableTask<AIToolScanReport, AIToolScanProgress>> m_scan;
};
