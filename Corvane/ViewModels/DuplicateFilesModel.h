#pragma once

#include "Models/AppSettings.h"
#include "Models/CleanRecord.h"
#include "Models/JunkItem.h"
#include "Services/CleanFileManager.h"
#include "Foundation/Background.h"
#include "Services/CleanerEngine.h"
#include "Services/ScanTypes.h"
#include "ViewModels/DuplicateFilesLists.h"
#include "ViewModels/JournaledMove.h"
#include "ViewModels/ScanListModels.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The duplicate-files feature: searches the folders the user lists for files of identical
// content, publishes the removable copies (never the kept file of a set), keeps the user's
// selection, moves copies to the Trash and keeps the last result across launches in
// "duplicate-results.json" in the cache folder (one left in the data folder moves there).
//
// One instance lives for the whole run (the application shell owns it), so a result outlives
// the page. Everything here runs on the main thread; the search runs on the thread pool and
// the normal clean's moves run there too. Every finished clean with at least one record is
// handed to the operation recorder (the shell connects the scan model's history), so it
// shows on the history page and can be restored there; QML does not record anything itself.
//
// For QML: `items` lists every copy with its selected role; `groups` are the copies the
// normal clean may take, one row per kept file with a `copies` list model; `protectedGroups`
// are the copies in the personal folders (Desktop, Documents, Movies, Music, Pictures),
// which only cleanProtected moves. A copy in neither list is shown nowhere but counts in
// totalBytes and selectAll.
class DuplicateFilesModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application creates the duplicate files model.")

    // Search
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    // The text of the failed phase; empty otherwise.
    Q_PROPERTY(QString phaseMessage READ phaseMessage NOTIFY phaseChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY phaseChanged)
    // Files looked at by the running search (0 when none runs); updated a few times a second.
    Q_PROPERTY(qint64 scannedEntries READ scannedEntries NOTIFY progressChanged)

    // Result
    Q_PROPERTY(JunkItemListModel *items READ itemModel CONSTANT)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY itemsChanged)
    // Every copy of the result, protected ones and those shown nowhere included.
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY itemsChanged)
    Q_PROPERTY(DuplicateGroupListModel *groups READ groupModel CONSTANT)
    Q_PROPERTY(int groupCount READ groupCount NOTIFY itemsChanged)
    Q_PROPERTY(int cleanableCount READ cleanableCount NOTIFY itemsChanged)
    Q_PROPERTY(DuplicateGroupListModel *protectedGroups READ protectedGroupModel CONSTANT)
    Q_PROPERTY(int protectedCount READ protectedCount NOTIFY itemsChanged)

    // Selection
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(qint64 selectedBytes READ selectedBytes NOTIFY selectionChanged)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY selectionChanged)

    // Clean
    Q_PROPERTY(bool isCleaning READ isCleaning NOTIFY isCleaningChanged)
    // The last result or refusal text; empty when there is none.
    Q_PROPERTY(QString lastMessage READ lastMessageText NOTIFY lastMessageChanged)
    Q_PROPERTY(bool hasLastMessage READ hasLastMessage NOTIFY lastMessageChanged)

public:
    enum Phase { Idle, Scanning, Finished, Failed };
    Q_ENUM(Phase)

    // The most copies one protected clean takes.
    static constexpr int protectedCleanLimit = 20;

    // The search as the model runs it: roots and hooks in, outcome out. Called on a pool thread.
    using Search = std::function<ScanOutcome(const QStringList &roots, const ScanHooks &hooks)>;
    // The journaled move of a clean about to start, which records its operation in the
    // history, or why nothing may move (translated).
    using MoveSource = std::function<Expected<JournaledMove, QString>()>;
    using Completion = std::function<void(const CleanOperation &)>;

    // What the model is built from; tests replace parts of it.
    struct Environment
    {
        QString home;         // empty: HomeFolder::real()
        QString cacheFileURL; // empty: DuplicateResultCache::defaultFileURL()
        // Whether the cache is read and written; none: unless "XCTestConfigurationFilePath"
        // is set in the environment.
        std::optional<bool> cacheEnabled;
        std::shared_ptr<const CleanFileManager> fileManager; // empty: the user's home Trash
        CleanerEngine::Providers providers;                  // empty members: the system's
        std::function<QSet<QString>()> runningApps;          // for plans; empty: the running applications
        Search search;        // empty: DuplicateScanner::scan with 1 MiB and 100,000 files
        MoveSource beginMove; // empty: nothing may move

        static Environment standard() { return {}; }
    };

    explicit DuplicateFilesModel(QObject *parent = nullptr);
    explicit DuplicateFilesModel(Environment environment, QObject *parent = nullptr);
    ~DuplicateFilesModel() override;

    const QString &home() const { return m_home; }
    const CleanerEngine &cleaner() const { return *m_cleaner; }
    // Where the cache lives; worked out on each use.
    QString cacheURL() const;
    bool cacheEnabled() const;
    void setMoveSource(MoveSource source) { m_environment.beginMove = std::move(source); }

    // --- Search

    Phase phase() const { return m_phase; }
    QString phaseMessage() const { return m_phaseMessage; }
    bool isScanning() const { return m_phase == Scanning; }
    qint64 scannedEntries() const { return m_scannedEntries; }

    // Starts a search of these folders (in this order). Ignored without roots and while a
    // search runs; otherwise clears items, selection and message at once.
    Q_INVOKABLE void scan(const QStringList &roots);
    // The settings' duplicate roots at the moment of the call.
    Q_INVOKABLE void startScan(AppSettings *settings);
    // Abandons the running search (its result is never published) and returns to idle;
    // items and selection stay.
    Q_INVOKABLE void cancelScan();

    // --- Result

    const QList<JunkItem> &items() const { return m_items->items(); }
    JunkItemListModel *itemModel() const { return m_items; }
    DuplicateGroupListModel *groupModel() const { return m_groups; }
    DuplicateGroupListModel *protectedGroupModel() const { return m_protectedGroups; }
    int itemCount() const { return m_items->count(); }
    int groupCount() const { return m_groups->count(); }
    int cleanableCount() const { return m_cleanableCount; }
    int protectedCount() const { return m_protectedCount; }
    qint64 totalBytes() const;

    // The items the path protector allows, in item order.
    QList<JunkItem> cleanableItems() const;
    // The items the path protector refuses that are removable duplicates, in item order.
    QList<JunkItem> protectedItems() const;

    // One group per kept file (a copy without one is keyed by its own path), each group's
    // copies largest first (ties in input order), groups by total size, largest first.
    static QList<DuplicateGroup> groups(const QList<JunkItem> &items);

    // --- Selection

    const QSet<QUuid> &selection() const { return m_selection; }
    // Keeps the ids of cleanable items only (what cleanSelected moves); the rest is dropped.
    void setSelection(const QSet<QUuid> &selection);
    // The items whose id is selected, in item order.
    QList<JunkItem> selectedItems() const;
    int selectedCount() const { return int(selectedItems().size()); }
    qint64 selectedBytes() const;
    bool hasSelection() const { return !m_selection.isEmpty(); }

    void toggle(const QUuid &id);
    Q_INVOKABLE void toggle(const QString &id);
    Q_INVOKABLE bool isSelected(const QString &id) const;
    // Every item, protected ones and those shown nowhere included.
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void clearSelection();

    // --- Clean

    bool isCleaning() const { return m_isCleaning; }
    const std::optional<QString> &lastMessage() const { return m_lastMessage; }
    QString lastMessageText() const { return m_lastMessage.value_or(QString()); }
    bool hasLastMessage() const { return m_lastMessage.has_value(); }

    // Moves the selected copies through the clean engine's plan and execution, in the
    // background; returns at once. Ignored with nothing selected or while a clean runs.
    // `onComplete` (and the recorder) get the operation on the main thread when it holds
    // records.
    void cleanSelected(Completion onComplete);
    Q_INVOKABLE void cleanSelected() { cleanSelected(Completion()); }

    // Moves 1 to 20 protected copies the user confirmed, after checking each copy and its
    // kept file again; finishes before it returns. Ids not among the protected copies are
    // ignored.
    void cleanProtected(const QList<JunkItem> &copies, Completion onComplete = {});
    Q_INVOKABLE void cleanProtected(const QStringList &ids);

    // Keeps only the copies that, with their kept file, lie in one of these folders: a folder
    // taken off the compare list takes its groups along (the cache too). Nothing while a clean
    // runs.
    void keepWithinRoots(const QStringList &roots);

    // --- Cache

    // Writes the current items (nothing when the cache is off; failures are silent).
    void saveCache() const;
    // Replaces the items by the cached copies that still exist with their kept file; sets
    // finished when one is left. Called once at creation.
    void loadCache();

    // Waits for a running normal clean and publishes it (tests).
    void waitForClean();
    // Waits for a running search and publishes it (tests).
    void waitForScan();

signals:
    void phaseChanged();
    void progressChanged();
    void itemsChanged();
    void selectionChanged();
    void isCleaningChanged();
    void lastMessageChanged();

    // A search's outcome was published.
    void scanFinished();
    // A clean ended; `operation` is its map (ScanListText::operationMap), or empty when the
    // clean moved nothing and made no record.
    void cleanFinished(const QVariantMap &operation);

private:
    // The search's task; its progress is the count of entries looked at.
    using SearchTask = CancellableTask<ScanOutcome, qint64>;

    void setPhase(Phase phase, const QString &message = {});
    void setItems(const QList<JunkItem> &items);
    void setCleaning(bool cleaning);
    void setLastMessage(std::optional<QString> message);
    void publishSelection();
    void rebuildGroups();
    void finishSearch(const ScanOutcome &outcome);
    // Detaches and cancels the current search and keeps it until its work has ended.
    void retireSearch();
    void finishClean(const CleanOperation &operation, const Completion &onComplete, const QString &emptyMessage);
    // The move of a clean about to start; nothing when the history cannot take one (the
    // message says why).
    std::optional<JournaledMove> beginMove();
    void removeTrashed(const CleanOperation &operation);

    Environment m_environment;
    QString m_home;
    std::unique_ptr<CleanerEngine> m_cleaner;

    Phase m_phase = Idle;
    QString m_phaseMessage;
    qint64 m_scannedEntries = 0;
    JunkItemListModel *m_items;
    DuplicateGroupListModel *m_groups;
    DuplicateGroupListModel *m_protectedGroups;
    QSet<QUuid> m_selection;
    bool m_isCleaning = false;
    std::optional<QString> m_lastMessage;

    std::unique_ptr<SearchTask> m_search;
    std::vector<std::unique_ptr<SearchTask>> m_retiredSearches;
    QFuture<CleanOperation> m_cleanFuture;
    Completion m_cleanCompletion;

    // Counts of the last grouping, kept until the items change.
    int m_cleanableCount = 0;
    int m_protectedCount = 0;
};
