#pragma once

#include "Models/CleanRecord.h"
#include "Models/JunkItem.h"
#include "Models/SpotlightIndexError.h"
#include "Services/CleanPlan.h"
#include "Services/IndrovaAvailability.h"
#include "Services/SpotlightIndexService.h"
#include "ViewModels/JournaledMove.h"
#include "ViewModels/RecordListModel.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// One measured cache folder of the Spotlight page, with whether it is chosen. Rows are
// matched by the folder's path.
struct SpotlightCacheRow
{
    QString id; // the folder's standardised path
    QString title;
    QString detail;
    QString url;
    qint64 bytes = 0;
    bool selected = false;

    bool operator==(const SpotlightCacheRow &) const = default;

    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        DetailRole,
        UrlRole,
        BytesRole,
        SizeTextRole, // the size as a byte count
        SelectedRole,
        IsExtensionRole, // the title names the extension cache
    };
};
using SpotlightCacheRowList = RecordList<SpotlightCacheRow, QString>;
// An empty list with the roles of the model's entries (the model's own, or a page's copy).
SpotlightCacheRowList *newSpotlightCacheRowList(QObject *parent);

// The model of the Spotlight page, kept by the window for its whole life: the user's
// A clean of cache folders: no operation when the plan allowed none; what the plan left out
// (an owner that runs), with its reason, either way.
struct SpotlightCleanOutcome
{
    SpotlightCleanOutcome(std::optional<CleanOperation> operation = std::nullopt, QList<CleanPlan::Skip> skipped = {})
        : operation(std::move(operation)), skipped(std::move(skipped))
    { }
    std::optional<CleanOperation> operation;
    QList<CleanPlan::Skip> skipped;
};

// Spotlight cache folders (measured, chosen and moved to the Trash through the clean engine,
// each clean one operation for the shared history) and the system's file-name index (its
// size through the index daemon or unprivileged, its status from the locate tools, its
// rebuild with administrator rights, and turning the daemon on and off).
//
// Lives on the main thread; every child process, socket read and folder walk runs on the
// pool and publishes here. At most one index operation (a size read, a daemon action or a
// rebuild) runs at a time, in this model and in any other one of the process; one started
// meanwhile is refused and changes nothing. Cache measuring and cleaning exclude only
// themselves. Nothing polls by itself: the page asks.
class SpotlightCleanupModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The window keeps the Spotlight model.")

public:
    enum class Operation { read, helper, rebuild };
    enum class Prompt { none, enableHelper, awaitingApproval, repairHelper, grantFullDiskAccess };
    enum class HelperAction { enable, disable, repair };

    // A daemon action's failure: the availability's own error, or the command's.
    using ManageResult = std::optional<IndrovaSetupError>;

    // What the model is built from; every function runs on a pool thread. Tests replace them.
    struct Environment
    {
        QString home; // empty: HomeFolder::real()
        std::function<SpotlightIndexReadResult()> read;
        std::function<IndrovaAvailability()> availability;
        std::function<ManageResult(HelperAction)> manage;
        std::function<QString()> diagnostics;
        std::function<QDateTime()> now; // main thread
        std::function<SpotlightIndexService::Health()> health;
        std::function<SpotlightIndexService::RebuildOutcome()> rebuild;
        // The cache folders of a home, measured.
        std::function<QList<SpotlightCacheRow>(const QString &home)> measure;
        // Plans the items' move to the Trash and runs it, written ahead in the journal: no
        // operation when the plan allows none; what the plan left out either way.
        std::function<SpotlightCleanOutcome(const QList<JunkItem> &items, CleanJournal &journal)> clean;

        // The installed daemon, the real tools, the clean engine over the user's home.
        static Environment standard();
    };

    // Where a model starts (previews): a finished measurement, the daemon's availability,
    // the last size read (a size, or the read's failure) and the index status.
    struct InitialState
    {
        QList<SpotlightCacheRow> entries; // all chosen
        bool hasScannedCaches = false;
        IndrovaAvailability availability = IndrovaAvailability::notRegistered;
        std::optional<qint64> indexSize;
        std::optional<QDateTime> indexReadAt;
        std::optional<SpotlightIndexError> readFailure;
        std::optional<SpotlightIndexService::Health> health;
    };

    explicit SpotlightCleanupModel(QObject *parent = nullptr);
    explicit SpotlightCleanupModel(Environment environment, QObject *parent = nullptr);
    SpotlightCleanupModel(Environment environment, const InitialState &initial, QObject *parent = nullptr);
    ~SpotlightCleanupModel() override;

    // --- User caches

    RecordListModel *entryModel() const { return m_rows; }
    const QList<SpotlightCacheRow> &entries() const { return m_rows->records(); }
    const QSet<QString> &selected() const { return m_selected; }
    bool isScanning() const { return m_isScanning; }
    bool isCleaning() const { return m_isCleaning; }
    bool hasScannedCaches() const { return m_hasScannedCaches; }
    const std::optional<QString> &lastMessage() const { return m_lastMessage; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool allSelected() const;
    QList<SpotlightCacheRow> selectedEntries() const;
    qint64 selectedBytes() const;

    // Measures the folders (unless a measurement runs; the daemon's availability is read
    // again anyway), selects everything found, then reads the index status.
    void scanCaches();
    void toggle(const QString &id);
    void toggleSelectAll();
    // Moves the chosen folders to the Trash through `move`, which records the operation in the
    // history; false (nothing started) while a clean runs or nothing is chosen.
    bool cleanSelected(const JournaledMove &move);
    // Shows why a clean may not start (the history cannot take it).
    void refuse(const QString &message);
    // One line per folder that the plan left out: its title and why ("App 正在运行（…），跳过").
    std::optional<QString> skippedText(const QList<CleanPlan::Skip> &skipped) const;

    // --- The index

    SpotlightIndexHealthState indexState() const { return m_indexState; }
    // The locate tool that keeps the index; empty when none is installed (once read).
    const QString &locateTool() const { return m_locateTool; }
    bool hasReadHealth() const { return m_hasReadHealth; }
    const std::optional<qint64> &indexSize() const { return m_indexSize; }
    const std::optional<QDateTime> &indexReadAt() const { return m_indexReadAt; }
    bool isIndexSizeStale() const { return m_isIndexSizeStale; }
    bool needsHelperRepair() const { return m_needsHelperRepair; }
    const std::optional<QString> &indexErrorMessage() const { return m_indexErrorMessage; }
    const std::optional<QString> &indexMessage() const { return m_indexMessage; }
    const std::optional<SpotlightIndexError::Kind> &indexFailureKind() const { return m_indexFailureKind; }
    Operation indexOperation() const { return m_indexOperation; }
    bool isReadingSize() const { return m_isReadingSize; }
    bool isRebuilding() const { return m_isRebuilding; }
    bool isManagingHelper() const { return m_isManagingHelper; }
    bool isIndexBusy() const { return m_isReadingSize || m_isManagingHelper || m_isRebuilding; }
    const std::optional<QString> &indexReadDiagnostics() const { return m_indexReadDiagnostics; }
    IndrovaAvailability helperAvailability() const { return m_helperAvailability; }
    bool pendingReadAfterApproval() const { return m_pendingReadAfterApproval; }
    Prompt readPrompt() const;

    // The page appeared: unless a daemon action or a rebuild runs, reads the availability,
    // then the size (or the postponed read), and measures the caches.
    void loadOnAppear();
    // Reads the availability again; starts the postponed read when the daemon is ready now.
    void refreshHelperAvailability();
    // Each returns false when refused (another index operation runs).
    bool readIndexSize();
    bool manageHelper(HelperAction action);
    bool rebuildIndex();

    // Whether some model of the process runs an index operation.
    static bool indexOperationRunning();

signals:
    // Any published value changed; once per step of an operation.
    void changed();

private:
    void publish();
    bool beginIndexOperation();
    void endIndexOperation();
    void startAvailabilityRead(bool thenRead);
    void applyAvailability(IndrovaAvailability availability, bool thenRead);
    void readHealth();
    void setSelection(QSet<QString> selected);
    void applyRows(QList<SpotlightCacheRow> rows);
    void applyReadFailure(const SpotlightIndexError &error);

    Environment m_environment;
    SpotlightCacheRowList *m_rows;
    QSet<QString> m_selected;
    bool m_isScanning = false;
    bool m_isCleaning = false;
    bool m_hasScannedCaches = false;
    std::optional<QString> m_lastMessage;
    std::optional<QString> m_errorMessage;

    SpotlightIndexHealthState m_indexState = SpotlightIndexHealthState::unknown;
    QString m_locateTool;
    bool m_hasReadHealth = false;
    std::optional<qint64> m_indexSize;
    std::optional<QDateTime> m_indexReadAt;
    bool m_isIndexSizeStale = false;
    bool m_needsHelperRepair = false;
    std::optional<QString> m_indexErrorMessage;
    std::optional<QString> m_indexMessage;
    std::optional<SpotlightIndexError::Kind> m_indexFailureKind;
    Operation m_indexOperation = Operation::read;
    bool m_isReadingSize = false;
    bool m_isRebuilding = false;
    bool m_isManagingHelper = false;
    std::optional<QString> m_indexReadDiagnostics;
    IndrovaAvailability m_helperAvailability = IndrovaAvailability::notRegistered;
    bool m_pendingReadAfterApproval = false;
    bool m_holdsIndexGate = false;
};

template <>
struct EnumTraits<SpotlightCleanupModel::HelperAction>
{
    using A = SpotlightCleanupModel::HelperAction;
    static constexpr std::array<std::pair<A, const char *>, 3> cases{{
        {A::enable, "enable"},
        {A::disable, "disable"},
        {A::repair, "repair"},
    }};
};
