#include "ViewModels/DuplicateFilesModel.h"

#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Foundation/Saturating.h"
#include "Services/DuplicateResultCache.h"
#include "Services/DuplicateScanner.h"
#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Services/RunningApplications.h"
#include "Foundation/TextFormat.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QHash>
#include <QPromise>
#include <QThreadPool>

// The search's shared state: the cancel flag it polls and the count of entries it looked at.
struct DuplicateFilesModel::SearchTask
{
    std::atomic<bool> cancelled{false};
    std::atomic<qint64> visited{0};
};

namespace {

constexpr int progressIntervalMs = 200;
constexpr int searchPriority = 1; // ahead of queued ordinary pool work

// Calls `done` with the result on the owner's thread, unless the owner is gone by then.
template <typename T, typename Done>
void whenFinished(QObject *owner, const QFuture<T> &future, Done done)
{
    auto *watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->future().result());
    });
    watcher->setFuture(future);
}

QString movedMessage(const CleanOperation &operation)
{
    return formatText(localizedText(QStringLiteral("已移入废纸篓 %lld 项 · %@")),
                      {qint64(operation.trashedCount()), formatByteCount(quint64(std::max<qint64>(0, operation.bytes)))});
}

} // namespace

// --- Creation

DuplicateFilesModel::DuplicateFilesModel(QObject *parent) : DuplicateFilesModel(Environment::standard(), parent) { }

DuplicateFilesModel::DuplicateFilesModel(Environment environment, QObject *parent)
    : QObject(parent),
      m_environment(std::move(environment)),
      m_items(new JunkItemListModel(this)),
      m_groups(new DuplicateGroupListModel(this)),
      m_protectedGroups(new DuplicateGroupListModel(this)),
      m_progressTimer(new QTimer(this))
{
    m_home = Paths::standardize(m_environment.home.isEmpty() ? HomeFolder::real() : m_environment.home);
    if (!m_environment.runningApps)
        m_environment.runningApps = [] { return runningApplicationBundleIDs(true); };
    if (!m_environment.search) {
        m_environment.search = [](const QStringList &roots, const ScanHooks &hooks) {
            return DuplicateScanner::scan(roots, DuplicateScanner::standardMinimumSize,
                                          DuplicateScanner::standardMaximumFiles, hooks);
        };
    }
    m_cleaner = std::make_unique<CleanerEngine>(m_home, m_environment.providers, m_environment.fileManager);

    m_progressTimer->setInterval(progressIntervalMs);
    connect(m_progressTimer, &QTimer::timeout, this, [this] {
        if (!m_scanTask)
            return;
        const qint64 visited = m_scanTask->visited.load();
        if (visited != m_scannedEntries) {
            m_scannedEntries = visited;
            emit progressChanged();
        }
    });

    loadCache();
}

DuplicateFilesModel::~DuplicateFilesModel()
{
    if (m_scanTask)
        m_scanTask->cancelled = true;
    if (m_scanFuture.isValid())
        m_scanFuture.waitForFinished();
    // A clean in flight has already moved files: record it before going.
    if (m_isCleaning && m_cleanFuture.isValid()) {
        m_cleanFuture.waitForFinished();
        if (m_cleanFuture.resultCount() > 0) {
            const CleanOperation operation = m_cleanFuture.result();
            if (!operation.records.isEmpty()) {
                if (m_cleanCompletion)
                    m_cleanCompletion(operation);
                if (m_environment.recordOperation)
                    m_environment.recordOperation(operation);
            }
        }
    }
}

QString DuplicateFilesModel::cacheURL() const
{
    return m_environment.cacheFileURL.isEmpty() ? DuplicateResultCache::defaultFileURL() : m_environment.cacheFileURL;
}

bool DuplicateFilesModel::cacheEnabled() const
{
    return m_environment.cacheEnabled.value_or(!DuplicateResultCache::disabledByEnvironment());
}

// --- Publishing

void DuplicateFilesModel::setPhase(Phase phase, const QString &message)
{
    if (phase == m_phase && message == m_phaseMessage)
        return;
    m_phase = phase;
    m_phaseMessage = message;
    emit phaseChanged();
}

void DuplicateFilesModel::setItems(const QList<JunkItem> &items)
{
    if (items == m_items->items())
        return;
    m_items->setItems(items);
    rebuildGroups();
    emit itemsChanged();
    emit selectionChanged();
}

void DuplicateFilesModel::rebuildGroups()
{
    const QList<JunkItem> cleanable = cleanableItems();
    const QList<JunkItem> guarded = protectedItems();
    m_cleanableCount = int(cleanable.size());
    m_protectedCount = int(guarded.size());
    m_groups->setGroups(groups(cleanable), m_selection);
    m_protectedGroups->setGroups(groups(guarded), m_selection);
}

void DuplicateFilesModel::setCleaning(bool cleaning)
{
    if (cleaning == m_isCleaning)
        return;
    m_isCleaning = cleaning;
    emit isCleaningChanged();
}

void DuplicateFilesModel::setLastMessage(std::optional<QString> message)
{
    if (message == m_lastMessage)
        return;
    m_lastMessage = std::move(message);
    emit lastMessageChanged();
}

void DuplicateFilesModel::setSelection(const QSet<QUuid> &selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    publishSelection();
}

void DuplicateFilesModel::publishSelection()
{
    m_items->setSelection(m_selection);
    m_groups->setSelection(m_selection);
    m_protectedGroups->setSelection(m_selection);
    emit selectionChanged();
}

// --- Search

void DuplicateFilesModel::scan(const QStringList &roots)
{
    if (roots.isEmpty() || m_phase == Scanning)
        return;
    if (m_scanTask)
        m_scanTask->cancelled = true;

    setPhase(Scanning);
    setItems({});
    setSelection({});
    setLastMessage(std::nullopt);

    auto task = std::make_shared<SearchTask>();
    m_scanTask = task;
    m_scannedEntries = 0;
    emit progressChanged();
    m_progressTimer->start();

    auto promise = std::make_shared<QPromise<ScanOutcome>>();
    m_scanFuture = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start(
        [promise, task, roots, search = m_environment.search] {
            ScanHooks hooks;
            hooks.isCancelled = [task] { return task->cancelled.load(); };
            hooks.visit = [task] { task->visited.fetch_add(1, std::memory_order_relaxed); };
            promise->addResult(search(roots, hooks));
            promise->finish();
        },
        searchPriority);
    whenFinished(this, m_scanFuture, [this, task](const ScanOutcome &outcome) { finishSearch(task, outcome); });
}

void DuplicateFilesModel::startScan(AppSettings *settings)
{
    if (settings)
        scan(settings->duplicateRoots());
}

void DuplicateFilesModel::finishSearch(const std::shared_ptr<SearchTask> &task, const ScanOutcome &outcome)
{
    // An abandoned search, or one a newer search replaced, publishes nothing.
    if (task->cancelled || task != m_scanTask)
        return;
    m_scanTask.reset();
    m_scanFuture = {};
    m_progressTimer->stop();
    m_scannedEntries = 0;
    emit progressChanged();

    setItems(outcome.items);
    setPhase(Finished);
    setLastMessage(outcome.warnings.isEmpty() ? std::nullopt : std::optional<QString>(outcome.warnings.first().message));
    saveCache();
    emit scanFinished();
}

void DuplicateFilesModel::cancelScan()
{
    if (m_scanTask) {
        m_scanTask->cancelled = true;
        m_scanTask.reset();
    }
    m_progressTimer->stop();
    if (m_scannedEntries != 0) {
        m_scannedEntries = 0;
        emit progressChanged();
    }
    setPhase(Idle);
}

void DuplicateFilesModel::waitForScan()
{
    if (!m_scanFuture.isValid())
        return;
    m_scanFuture.waitForFinished();
    // Delivers the watcher's queued notice.
    while (m_scanTask && !m_scanTask->cancelled)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// --- Result

QList<JunkItem> DuplicateFilesModel::cleanableItems() const
{
    QList<JunkItem> result;
    for (const JunkItem &item : items()) {
        if (m_cleaner->protector().isCleanable(item.url))
            result.append(item);
    }
    return result;
}

QList<JunkItem> DuplicateFilesModel::protectedItems() const
{
    QList<JunkItem> result;
    for (const JunkItem &item : items()) {
        if (!m_cleaner->protector().isCleanable(item.url) && DuplicateCleaner::isRemovableDuplicate(item, m_home))
            result.append(item);
    }
    return result;
}

qint64 DuplicateFilesModel::totalBytes() const
{
    return totalAllocatedSize(items());
}

QList<DuplicateGroup> DuplicateFilesModel::groups(const QList<JunkItem> &items)
{
    return DuplicateCleaner::groups(items);
}

// --- Selection

QList<JunkItem> DuplicateFilesModel::selectedItems() const
{
    QList<JunkItem> result;
    for (const JunkItem &item : items()) {
        if (m_selection.contains(item.id))
            result.append(item);
    }
    return result;
}

qint64 DuplicateFilesModel::selectedBytes() const
{
    return totalAllocatedSize(selectedItems());
}

void DuplicateFilesModel::toggle(const QUuid &id)
{
    QSet<QUuid> selection = m_selection;
    if (!selection.remove(id))
        selection.insert(id);
    setSelection(selection);
}

void DuplicateFilesModel::toggle(const QString &id)
{
    const QUuid uuid = ScanListText::idFromText(id);
    if (!uuid.isNull())
        toggle(uuid);
}

bool DuplicateFilesModel::isSelected(const QString &id) const
{
    return m_selection.contains(ScanListText::idFromText(id));
}

void DuplicateFilesModel::selectAll()
{
    QSet<QUuid> selection;
    for (const JunkItem &item : items())
        selection.insert(item.id);
    setSelection(selection);
}

void DuplicateFilesModel::clearSelection()
{
    setSelection({});
}

// --- Clean

void DuplicateFilesModel::cleanSelected(Completion onComplete)
{
    const QList<JunkItem> selected = selectedItems();
    if (selected.isEmpty() || m_isCleaning)
        return;
    setCleaning(true);

    const CleanPlan plan = DuplicateCleaner::guardPlan(m_cleaner->makePlan(selected, m_environment.runningApps()));
    if (plan.allowed.isEmpty()) {
        setCleaning(false);
        const QString reason = plan.skipped.isEmpty() ? localizedText(QStringLiteral("没有可处理的文件。"))
                                                      : plan.skipped.first().reason;
        setLastMessage(formatText(localizedText(QStringLiteral("没有文件被移入废纸篓：%@")), {reason}));
        return;
    }

    m_cleanCompletion = std::move(onComplete);
    m_cleanFuture = DuplicateCleaner::executeGuardedInBackground(*m_cleaner, plan);
    whenFinished(this, m_cleanFuture, [this](const CleanOperation &operation) {
        m_cleanFuture = {};
        const Completion completion = std::exchange(m_cleanCompletion, {});
        finishClean(operation, completion,
                    localizedText(QStringLiteral("没有文件被移入废纸篓，可能已被移除或位于受保护目录。")));
    });
}

void DuplicateFilesModel::cleanProtected(const QList<JunkItem> &copies, Completion onComplete)
{
    if (copies.isEmpty() || copies.size() > protectedCleanLimit || m_isCleaning)
        return;
    QSet<QUuid> protectedIDs;
    for (const JunkItem &item : protectedItems())
        protectedIDs.insert(item.id);
    const QList<JunkItem> accepted =
        DuplicateCleaner::acceptedProtectedCopies(copies, protectedIDs, m_home, protectedCleanLimit);
    if (accepted.isEmpty()) {
        setLastMessage(localizedText(QStringLiteral("没有可移入废纸篓的受保护文件，保留副本可能已不存在。")));
        return;
    }
    setCleaning(true);
    const CleanOperation operation =
        DuplicateCleaner::moveProtectedCopies(accepted, m_cleaner->fileManager(), QDateTime::currentDateTimeUtc());
    finishClean(operation, onComplete,
                localizedText(QStringLiteral("没有文件被移入废纸篓，可能已被移除或保留副本不可用。")));
}

void DuplicateFilesModel::cleanProtected(const QStringList &ids)
{
    QHash<QUuid, JunkItem> byID;
    for (const JunkItem &item : items())
        byID.insert(item.id, item);
    QList<JunkItem> copies;
    for (const QString &text : ids) {
        const auto found = byID.constFind(ScanListText::idFromText(text));
        if (found != byID.cend())
            copies.append(*found);
    }
    cleanProtected(copies);
}

void DuplicateFilesModel::finishClean(const CleanOperation &operation, const Completion &onComplete,
                                      const QString &emptyMessage)
{
    if (!operation.records.isEmpty()) {
        if (onComplete)
            onComplete(operation);
        if (m_environment.recordOperation)
            m_environment.recordOperation(operation);
    }
    removeTrashed(operation);
    setSelection({});
    setCleaning(false);
    saveCache();
    setLastMessage(operation.trashedCount() > 0 ? movedMessage(operation) : emptyMessage);
    emit cleanFinished(operation.records.isEmpty() ? QVariantMap() : ScanListText::operationMap(operation));
}

void DuplicateFilesModel::removeTrashed(const CleanOperation &operation)
{
    QSet<QString> trashed;
    for (const CleanRecord &record : operation.records) {
        if (record.state == CleanRecord::State::trashed)
            trashed.insert(record.originalPath);
    }
    if (trashed.isEmpty())
        return;
    QList<JunkItem> kept;
    for (const JunkItem &item : items()) {
        if (!trashed.contains(item.url))
            kept.append(item);
    }
    setItems(kept);
}

void DuplicateFilesModel::waitForClean()
{
    if (!m_cleanFuture.isValid())
        return;
    m_cleanFuture.waitForFinished();
    while (m_isCleaning)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

// --- Cache

void DuplicateFilesModel::saveCache() const
{
    if (!cacheEnabled())
        return;
    DuplicateResultCache::save(cacheURL(), items(), QDateTime::currentDateTimeUtc());
}

void DuplicateFilesModel::loadCache()
{
    if (!cacheEnabled())
        return;
    const auto cached = DuplicateResultCache::load(cacheURL());
    if (!cached)
        return;
    setItems(*cached);
    if (!cached->isEmpty())
        setPhase(Finished);
}
