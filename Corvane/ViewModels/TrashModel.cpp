#include "ViewModels/TrashModel.h"

#include "Foundation/Localization.h"
#include "Foundation/Saturating.h"
#include "Foundation/TextFormat.h"
#include "Foundation/UuidText.h"
#include "Platform/Paths.h"
#include "Services/ErrorText.h"
#include "Services/SablewickRegistration.h"
#include "ViewModels/PrivilegedOperations.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

QVariantMap itemMap(const TrashItem &item)
{
    return {
        {QStringLiteral("id"), uuidText(item.id)},
        {QStringLiteral("url"), item.url},
        {QStringLiteral("name"), item.name()},
        {QStringLiteral("bytes"), item.bytes},
        {QStringLiteral("modified"), item.modified ? QVariant(*item.modified) : QVariant(QDateTime())},
        {QStringLiteral("isDirectory"), item.isDirectory},
        {QStringLiteral("hasIdentity"), item.identity.has_value()},
    };
}

qint64 sumOfBytes(const QList<TrashItem> &items)
{
    qint64 total = 0;
    for (const TrashItem &item : items)
        total = saturatingAdd(total, item.bytes);
    return total;
}

} // namespace

// ---- list model

int TrashItemListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant TrashItemListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return {};
    const TrashItem &item = m_items.at(index.row());
    switch (role) {
    case IdRole: return uuidText(item.id);
    case Qt::DisplayRole:
    case NameRole: return item.name();
    case UrlRole: return item.url;
    case BytesRole: return item.bytes;
    case ModifiedRole: return item.modified ? QVariant(*item.modified) : QVariant(QDateTime());
    case IsDirectoryRole: return item.isDirectory;
    case HasIdentityRole: return item.identity.has_value();
    case SelectedRole: return m_selection.contains(item.id);
    case FailedRole: return m_failed.contains(item.url);
    default: return {};
    }
}

QHash<int, QByteArray> TrashItemListModel::roleNames() const
{
    return {
        {IdRole, "id"},
        {UrlRole, "url"},
        {NameRole, "name"},
        {BytesRole, "bytes"},
        {ModifiedRole, "modified"},
        {IsDirectoryRole, "isDirectory"},
        {HasIdentityRole, "hasIdentity"},
        {SelectedRole, "selected"},
        {FailedRole, "failed"},
    };
}

QVariantMap TrashItemListModel::get(int row) const
{
    if (row < 0 || row >= m_items.size())
        return {};
    QVariantMap map = itemMap(m_items.at(row));
    map.insert(QStringLiteral("selected"), m_selection.contains(m_items.at(row).id));
    map.insert(QStringLiteral("failed"), m_failed.contains(m_items.at(row).url));
    return map;
}

void TrashItemListModel::setItems(const QList<TrashItem> &items)
{
    if (items == m_items)
        return;
    const bool countChanges = items.size() != m_items.size();
    beginResetModel();
    m_items = items;
    endResetModel();
    if (countChanges)
        emit countChanged();
}

void TrashItemListModel::setSelection(const QSet<QUuid> &selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    if (!m_items.isEmpty())
        emit dataChanged(index(0), index(int(m_items.size()) - 1), {SelectedRole});
}

void TrashItemListModel::setFailed(const QSet<QString> &failedURLs)
{
    if (failedURLs == m_failed)
        return;
    m_failed = failedURLs;
    if (!m_items.isEmpty())
        emit dataChanged(index(0), index(int(m_items.size()) - 1), {FailedRole});
}

// ---- session

qint64 TrashModel::AuthorizationSession::removedBytes() const
{
    qint64 total = 0;
    for (const Item &item : items) {
        if (removedURLs.contains(item.url))
            total = saturatingAdd(total, item.bytes);
    }
    return total;
}

// ---- model

TrashModel::TrashModel(QObject *parent) : TrashModel(Environment{}, InitialState{}, parent) { }

TrashModel::TrashModel(Environment environment, QObject *parent)
    : TrashModel(std::move(environment), InitialState{}, parent)
{
}

TrashModel::TrashModel(Environment environment, InitialState initial, QObject *parent)
    : QObject(parent), m_environment(std::move(environment)), m_items(new TrashItemListModel(this))
{
    m_trashRoot = m_environment.trashRoot.isEmpty() ? TrashStore::defaultFilesFolder()
                                                    : Paths::standardize(m_environment.trashRoot);
    m_authorizedDelete = m_environment.authorizedDelete;
    if (!m_environment.privilegedDeletionAvailable && !m_environment.authorizedDelete) {
        m_environment.privilegedDeletionAvailable = [authorization = m_environment.authorization] {
            return UninstallAuthorizationClient::isHelperTrusted(
                authorization ? *authorization : UninstallAuthorizationClient::Environment::installed());
        };
    }

    m_items->setItems(initial.items);
    m_permissionLimited = initial.permissionLimited;
    m_isScanning = initial.isScanning;
    m_hasScanned = !initial.items.isEmpty() || initial.permissionLimited;
    m_session = std::move(initial.session);
    m_phase = initial.phase;
    m_isWorking = m_session && m_session->stage == AuthorizationSession::Stage::running;
}

// A deletion still running is cancelled between entries and waited for; a privileged run
// is cancelled with its operations object.
TrashModel::~TrashModel()
{
    m_deletion.reset();
}

void TrashModel::setTrashFolder(const QString &folder)
{
    const QString root = folder.isEmpty() ? TrashStore::defaultFilesFolder() : Paths::standardize(folder);
    if (root == m_trashRoot || m_hasScanned || m_isScanning || m_isWorking)
        return;
    m_trashRoot = root;
    emit trashFolderChanged();
}

void TrashModel::setAuthorizedDelete(AuthorizedDelete operation)
{
    m_authorizedDelete = std::move(operation);
}

// ---- listing and selection

void TrashModel::setItems(const QList<Item> &items)
{
    if (items == m_items->items())
        return;
    m_items->setItems(items);
    emit itemsChanged();
    emit selectionChanged(); // the chosen count and bytes follow the list
}

qint64 TrashModel::totalBytes() const
{
    return sumOfBytes(items());
}

void TrashModel::setSelection(const QSet<QUuid> &selection)
{
    if (selection == m_selection)
        return;
    m_selection = selection;
    m_items->setSelection(m_selection);
    emit selectionChanged();
}

QStringList TrashModel::selectionIDs() const
{
    QStringList ids;
    for (const Item &item : items()) {
        if (m_selection.contains(item.id))
            ids.append(uuidText(item.id));
    }
    return ids;
}

void TrashModel::setSelectionIDs(const QStringList &ids)
{
    QSet<QUuid> selection;
    for (const QString &text : ids) {
        if (const auto id = uuidFromText(text))
            selection.insert(*id);
    }
    setSelection(selection);
}

QList<TrashModel::Item> TrashModel::selectedItems() const
{
    QList<Item> chosen;
    for (const Item &item : items()) {
        if (m_selection.contains(item.id))
            chosen.append(item);
    }
    return chosen;
}

qint64 TrashModel::selectedBytes() const
{
    return sumOfBytes(selectedItems());
}

void TrashModel::scan()
{
    if (m_isScanning || m_isWorking)
        return;
    setScanning(true);
    QSet<QString> remembered;
    for (const Item &item : selectedItems())
        remembered.insert(Paths::standardize(item.url));

    Background::runInBackground(
        this, [root = m_trashRoot] { return TrashStore::list(root); },
        [this, remembered](const TrashStore::Listing &listing) {
            if (!m_hasScanned) {
                m_hasScanned = true;
                emit hasScannedChanged();
            }
            setItems(listing.items);
            if (m_permissionLimited != listing.permissionLimited) {
                m_permissionLimited = listing.permissionLimited;
                emit permissionLimitedChanged();
            }
            QSet<QUuid> selection;
            for (const Item &item : listing.items) {
                if (remembered.contains(Paths::standardize(item.url)))
                    selection.insert(item.id);
            }
            setSelection(selection);
            setScanning(false);
            emit scanFinished();
            // A deletion ended while this listing ran: what it read may be gone already.
            if (std::exchange(m_rescanAfterListing, false))
                scan();
        },
        Background::userInitiated);
}

void TrashModel::selectAll()
{
    QSet<QUuid> all;
    for (const Item &item : items())
        all.insert(item.id);
    setSelection(all);
}

void TrashModel::toggleSelection(const QUuid &id)
{
    QSet<QUuid> selection = m_selection;
    if (!selection.remove(id))
        selection.insert(id);
    setSelection(selection);
}

void TrashModel::toggleSelection(const QString &id)
{
    if (const auto parsed = uuidFromText(id))
        toggleSelection(*parsed);
}

bool TrashModel::isSelected(const QString &id) const
{
    const auto parsed = uuidFromText(id);
    return parsed && m_selection.contains(*parsed);
}

// ---- deletion

void TrashModel::setLastMessage(const std::optional<QString> &message)
{
    if (message == m_lastMessage)
        return;
    m_lastMessage = message;
    emit lastMessageChanged();
}

void TrashModel::setLastMessageText(const QString &text)
{
    setLastMessage(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

void TrashModel::permanentlyDelete(const QList<Item> &chosen)
{
    if (chosen.isEmpty() || m_isWorking || m_session)
        return;
    setWorking(true);
    TrashStore::RemovalProgress start;
    start.entryCount = int(chosen.size());
    setProgress(start);

    auto task = std::make_shared<CancellableTask<QList<TrashStore::Removal>, TrashStore::RemovalProgress>>(this);
    m_deletion = task;
    task->onProgress([this](const TrashStore::RemovalProgress &progress) { setProgress(progress); });
    // Written by the work before it returns, read once it has finished.
    auto available = std::make_shared<std::atomic<bool>>(m_privilegedDeletionAvailable);
    task->onFinished([this, available](const QList<TrashStore::Removal> &removals) {
        // The task is on the stack: it goes once the event loop is back.
        QMetaObject::invokeMethod(this, [task = std::exchange(m_deletion, {})] { }, Qt::QueuedConnection);
        if (available->load() != m_privilegedDeletionAvailable) {
            m_privilegedDeletionAvailable = available->load();
            emit privilegedDeletionAvailableChanged();
        }
        finishDeletion(removals);
    });
    task->start([chosen, root = m_trashRoot, available, check = m_environment.privilegedDeletionAvailable](
                    const TaskReporter<TrashStore::RemovalProgress> &reporter) {
        auto removals = TrashStore::remove(
            chosen, root, [&reporter](const TrashStore::RemovalProgress &progress) { reporter.report(progress); },
            reporter.token().get());
        const bool offers = std::any_of(removals.begin(), removals.end(),
                                        [](const TrashStore::Removal &removal) { return removal.offer.has_value(); });
        if (offers && check)
            available->store(check());
        return removals;
    });
}

void TrashModel::permanentlyDelete(const QStringList &ids)
{
    QSet<QUuid> wanted;
    for (const QString &text : ids) {
        if (const auto id = uuidFromText(text))
            wanted.insert(*id);
    }
    QList<Item> chosen;
    for (const Item &item : items()) {
        if (wanted.contains(item.id))
            chosen.append(item);
    }
    permanentlyDelete(chosen);
}

void TrashModel::finishDeletion(const QList<TrashStore::Removal> &removals)
{
    QSet<QUuid> removedIDs;
    qint64 removedCount = 0;
    qint64 removedBytes = 0;
    QStringList failureLines;
    QStringList failedURLs;
    QList<Item> offers;
    for (const TrashStore::Removal &removal : removals) {
        if (removal.removed) {
            removedIDs.insert(removal.item.id);
            ++removedCount;
            removedBytes = saturatingAdd(removedBytes, removal.item.bytes);
            continue;
        }
        failedURLs.append(removal.item.url);
        if (removal.offer)
            offers.append(*removal.offer);
        failureLines.append(TrashStore::failureLine(
            removal.item.name(), removal.error ? removal.error->localizedDescription : QString()));
    }

    setLastMessageIsError(!failureLines.isEmpty());
    setFailedDeletionURLs(failedURLs);
    setAuthorizationItems(offers);
    setLastMessage(TrashStore::summaryMessage(removedCount, removedBytes, failureLines));

    QList<Item> remaining;
    for (const Item &item : items()) {
        if (!removedIDs.contains(item.id))
            remaining.append(item);
    }
    setItems(remaining);
    setSelection(m_selection - removedIDs);

    setProgress({});
    setWorking(false);
    emit deletionFinished();
    relist();
}

void TrashModel::relist()
{
    if (m_isScanning)
        m_rescanAfterListing = true;
    else
        scan();
}

bool TrashModel::requestDeleteSelection()
{
    if (m_pendingAction != NoPendingAction || m_isWorking || m_isScanning || m_session)
        return false;
    QList<Item> chosen = selectedItems();
    if (chosen.isEmpty())
        return false;
    setPending(DeleteSelection, std::move(chosen));
    return true;
}

bool TrashModel::requestEmptyTrash()
{
    if (m_pendingAction != NoPendingAction || m_isWorking || m_isScanning || m_session || items().isEmpty())
        return false;
    setPending(EmptyTrash, items());
    return true;
}

void TrashModel::confirmPendingAction()
{
    if (m_pendingAction == NoPendingAction)
        return;
    const QList<Item> chosen = m_pendingItems;
    setPending(NoPendingAction, {});
    permanentlyDelete(chosen);
}

void TrashModel::cancelPendingAction()
{
    setPending(NoPendingAction, {});
}

qint64 TrashModel::pendingBytes() const
{
    return sumOfBytes(m_pendingItems);
}

// ---- authorization session

void TrashModel::setAuthorizationItems(const QList<Item> &items)
{
    if (items == m_authorizationItems)
        return;
    m_authorizationItems = items;
    emit authorizationItemsChanged();
}

QVariantList TrashModel::authorizationItemList() const
{
    QVariantList list;
    for (const Item &item : m_authorizationItems)
        list.append(itemMap(item));
    return list;
}

void TrashModel::setAuthorizationPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    emit authorizationPhaseChanged();
}

QString TrashModel::authorizationPhaseMessage() const
{
    return uninstallAuthorizationPhaseMessage(m_phase);
}

QVariant TrashModel::authorizationSessionValue() const
{
    if (!m_session)
        return QVariant::fromValue(nullptr);
    const AuthorizationSession &session = *m_session;
    QVariantList items;
    for (const Item &item : session.items) {
        QVariantMap map = itemMap(item);
        map.insert(QStringLiteral("removed"), session.removedURLs.contains(item.url));
        map.insert(QStringLiteral("failure"), session.failures.value(item.url));
        items.append(map);
    }
    QStringList removed;
    for (const Item &item : session.items) {
        if (session.removedURLs.contains(item.url))
            removed.append(item.url);
    }
    QVariantMap failures;
    for (auto it = session.failures.cbegin(); it != session.failures.cend(); ++it)
        failures.insert(it.key(), it.value());
    return QVariantMap{
        {QStringLiteral("stage"), int(session.stage)},
        {QStringLiteral("items"), items},
        {QStringLiteral("removedURLs"), removed},
        {QStringLiteral("failures"), failures},
        {QStringLiteral("diagnostic"), session.diagnostic.value_or(QString())},
        {QStringLiteral("hasDiagnostic"), session.diagnostic.has_value()},
        {QStringLiteral("outcomeUnknown"), session.outcomeUnknown},
        {QStringLiteral("removedBytes"), session.removedBytes()},
        {QStringLiteral("removedCount"), int(removed.size())},
        {QStringLiteral("failureCount"), int(session.failures.size())},
    };
}

void TrashModel::reviewAuthorization()
{
    if (m_isWorking || m_isScanning || m_authorizationItems.isEmpty())
        return;
    AuthorizationSession session;
    session.items = m_authorizationItems;
    session.stage = AuthorizationSession::Stage::review;
    setSession(session);
}

void TrashModel::startAuthorizedDeletion()
{
    if (m_isWorking || m_isScanning || m_authorizationItems.isEmpty())
        return;
    if (m_session && m_session->stage != AuthorizationSession::Stage::review)
        return;
    const QList<Item> runItems = m_session ? m_session->items : m_authorizationItems;
    QStringList entries;
    QHash<QString, UninstallIdentity> expected;
    for (const Item &item : runItems) {
        entries.append(item.url);
        if (item.identity)
            expected.insert(item.url, *item.identity);
    }
    if (expected.size() < runItems.size())
        return;

    AuthorizationSession session;
    session.items = runItems;
    session.stage = AuthorizationSession::Stage::running;
    setSession(session);
    setWorking(true);
    setAuthorizationPhase(Phase::preparing);

    if (!m_authorizedDelete)
        m_authorizedDelete = defaultAuthorizedDelete();
    const quint64 run = ++m_runGeneration;
    m_cancelRun = [] { };
    QPointer<TrashModel> self(this);
    const auto progress = [self](Phase phase) {
        if (self)
            self->setAuthorizationPhase(phase);
    };
    std::function<void()> cancel =
        m_authorizedDelete(entries, expected, progress, [self, runItems, run](const DeletionResult &outcome) {
            if (self && self->m_runGeneration == run && self->m_cancelRun)
                self->finishAuthorizedDeletion(runItems, outcome);
        });
    // The operation may have ended already (a refusal delivered at once).
    if (m_runGeneration == run && m_cancelRun)
        m_cancelRun = cancel ? std::move(cancel) : [] { };
}

void TrashModel::cancelAuthorization()
{
    if (m_cancelRun)
        m_cancelRun();
}

void TrashModel::finishAuthorizedDeletion(const QList<Item> &runItems, const DeletionResult &outcome)
{
    if (!outcome) {
        const PlatformError &error = outcome.error();
        const bool cancelled = isUserCancellation(error);
        setLastMessageIsError(!cancelled);
        setLastMessage(cancelled ? localizedText(QStringLiteral("已取消授权删除，尚未提交删除请求。"))
                                 : error.localizedDescription);
        if (m_session) {
            AuthorizationSession session = *m_session;
            session.stage = cancelled ? AuthorizationSession::Stage::cancelled : AuthorizationSession::Stage::failed;
            session.diagnostic = error.localizedDescription;
            session.outcomeUnknown = !cancelled && m_phase == Phase::moving;
            setSession(session);
        }
        setAuthorizationItems({});
    } else {
        const UninstallAuthorizationClient::TrashDeletionResult &result = outcome.value();
        const QSet<QString> removed(result.removed.cbegin(), result.removed.cend());
        if (m_session) {
            AuthorizationSession session = *m_session;
            session.removedURLs = removed;
            session.failures = result.failures;
            if (removed.size() == runItems.size() && result.failures.isEmpty())
                session.stage = AuthorizationSession::Stage::completed;
            else if (removed.isEmpty())
                session.stage = AuthorizationSession::Stage::failed;
            else
                session.stage = AuthorizationSession::Stage::partial;
            setSession(session);
        }
        qint64 removedBytes = 0;
        QStringList failedURLs;
        QStringList failureLines;
        for (const Item &item : runItems) {
            if (removed.contains(item.url))
                removedBytes = saturatingAdd(removedBytes, item.bytes);
            const auto failure = result.failures.constFind(item.url);
            if (failure != result.failures.cend()) {
                failedURLs.append(item.url);
                failureLines.append(TrashStore::failureLine(item.name(), failure.value()));
            }
        }
        QString message = TrashStore::summaryMessage(qint64(removed.size()), removedBytes, {});
        if (!result.failures.isEmpty()) {
            message += formatText(localizedText(QStringLiteral("，%lld 项失败")), {qint64(result.failures.size())});
            message += QLatin1Char('\n') + failureLines.join(QLatin1Char('\n'));
        }
        setLastMessage(message);
        setLastMessageIsError(!result.failures.isEmpty());
        setFailedDeletionURLs(failedURLs);

        QList<Item> remaining;
        QSet<QUuid> removedIDs;
        for (const Item &item : items()) {
            if (removed.contains(item.url))
                removedIDs.insert(item.id);
            else
                remaining.append(item);
        }
        setItems(remaining);
        setSelection(m_selection - removedIDs);
        setAuthorizationItems({});
    }

    setWorking(false);
    setAuthorizationPhase(Phase::idle);
    m_cancelRun = {};
    emit deletionFinished();
    relist();
}

void TrashModel::dismissAuthorizationSession()
{
    if (m_isWorking)
        return;
    if (m_session && m_session->stage == AuthorizationSession::Stage::cancelled)
        setLastMessage(std::nullopt);
    setSession(std::nullopt);
}

TrashModel::AuthorizedDelete TrashModel::defaultAuthorizedDelete()
{
    if (!m_operations) {
        m_operations = m_environment.authorization ? new PrivilegedOperations(*m_environment.authorization, this)
                                                   : new PrivilegedOperations(this);
        connect(m_operations, &PrivilegedOperations::phaseReported, this, [this](int phase) {
            if (m_runProgress)
                m_runProgress(static_cast<Phase>(phase));
        });
    }
    return [this](const QStringList &entries, const QHash<QString, UninstallIdentity> &expected,
                  const std::function<void(Phase)> &progress, AuthorizedDeleteDone done) -> std::function<void()> {
        m_runProgress = progress;
        m_operations->deleteTrash(entries, expected,
                                  [this, done = std::move(done)](const PrivilegedOperations::DeletionResult &result) {
                                      m_runProgress = {};
                                      if (done)
                                          done(result);
                                  });
        return [operations = QPointer<PrivilegedOperations>(m_operations)] {
            if (operations)
                operations->cancel();
        };
    };
}

// ---- published state

void TrashModel::setScanning(bool scanning)
{
    if (scanning == m_isScanning)
        return;
    m_isScanning = scanning;
    emit isScanningChanged();
}

void TrashModel::setWorking(bool working)
{
    if (working == m_isWorking)
        return;
    m_isWorking = working;
    emit isWorkingChanged();
}

void TrashModel::setLastMessageIsError(bool isError)
{
    if (isError == m_lastMessageIsError)
        return;
    m_lastMessageIsError = isError;
    emit lastMessageIsErrorChanged();
}

void TrashModel::setFailedDeletionURLs(const QStringList &urls)
{
    if (urls == m_failedDeletionURLs)
        return;
    m_failedDeletionURLs = urls;
    m_items->setFailed(QSet<QString>(urls.cbegin(), urls.cend()));
    emit failedDeletionURLsChanged();
}

void TrashModel::setSession(std::optional<AuthorizationSession> session)
{
    if (session == m_session)
        return;
    m_session = std::move(session);
    emit authorizationSessionChanged();
}

void TrashModel::setPending(PendingAction action, QList<Item> items)
{
    if (action == m_pendingAction && items == m_pendingItems)
        return;
    m_pendingAction = action;
    m_pendingItems = std::move(items);
    emit pendingActionChanged();
}

void TrashModel::setProgress(const TrashStore::RemovalProgress &progress)
{
    if (progress.entriesDone == m_progress.entriesDone && progress.entryCount == m_progress.entryCount
        && progress.filesRemoved == m_progress.filesRemoved) {
        m_progress.current = progress.current;
        return;
    }
    m_progress = progress;
    emit deletionProgressChanged();
}
