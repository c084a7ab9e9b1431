/*
 * Runs the Trash page: lists the folder, keeps the selection, and deletes entries either directly
 * or through a privileged helper. A direct deletion runs as a background task and ends in
 * finishDeletion, which offers the entries that need more rights for an authorized run; that run
 * goes from review through startAuthorizedDeletion to finishAuthorizedDeletion. Both kinds open a
 * journal before touching any file, and both finish by updating the list at once and then listing
 * the folder again. The scanning flag, the working flag and the session decide which requests are
 * accepted, so they must be set and cleared in the order used here.
 */
#include "ViewModels/TrashModel.h"

#include "Foundation/Localization.h"
#include "Foundation/Saturating.h"
#include "Foundation/TextFormat.h"
#include "Foundation/UuidText.h"
#include "Platform/Paths.h"
#include "Services/CleanJournal.h"
#include "Services/ErrorText.h"
#include "Services/OperationStore.h"
#include "Services/SablewickRegistration.h"
#include "Services/SystemdUnits.h"
#include "ViewModels/PrivilegedOperations.h"
#include "ViewModels/TrashPageLogic.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

// The sum saturates, so sizes too large to add stay at the limit of the type and do not wrap to a
// negative total.
qint64 sumOfBytes(const QList<TrashItem> &items)
{
    qint64 total = 0;
    for (const TrashItem &item : items)
        total = saturatingAdd(total, item.bytes);
    return total;
}

const auto itemID = [](const TrashItem &item) { return item.id; };

} // namespace

TrashRowList *newTrashRowList(QObject *parent)
{
    using R = TrashRow;
    // Rows are keyed by URL while the selection works with ids, so a row can be matched across
    // listings by where its entry lies.
    return new TrashRowList(
        [](const R &row) { return row.item.url; },
        {
            {Qt::DisplayRole, "display", [](const R &row) { return row.item.displayName(); }},
            {R::IdRole, "id", [](const R &row) { return uuidText(row.item.id); }},
            {R::UrlRole, "url", [](const R &row) { return row.item.url; }},
            {R::NameRole, "name", [](const R &row) { return row.item.displayName(); }},
            {R::BytesRole, "bytes", [](const R &row) { return row.item.bytes; }},
            {R::ModifiedRole, "modified",
             [](const R &row) { return row.item.modified ? QVariant(*row.item.modified) : QVariant(QDateTime()); }},
            {R::IsDirectoryRole, "isDirectory", [](const R &row) { return row.item.isDirectory; }},
            {R::HasIdentityRole, "hasIdentity", [](const R &row) { return row.item.identity.has_value(); }},
            {R::SelectedRole, "selected", [](const R &row) { return row.selected; }},
            {R::FailedRole, "failed", [](const R &row) { return row.failed; }},
            {R::SizeTextRole, "sizeText",
             [](const R &row) {
                 // The unreadable and partial flags go along with the bytes, since the number
                 // alone cannot tell a full size from an incomplete one.
                 return TrashPage::sizeText(row.item.bytes, row.item.isUnreadable, row.item.isPartial);
             }},
            {R::NameDetailRole, "nameDetail", [](const R &row) { return row.nameDetail; }},
        },
        parent);
}

// ---- model

TrashModel::TrashModel(QObject *parent) : TrashModel(Environment{}, InitialState{}, parent) { }

TrashModel::TrashModel(Environment environment, QObject *parent)
    : TrashModel(std::move(environment), InitialState{}, parent)
{ }

TrashModel::TrashModel(Environment environment, InitialState initial, QObject *parent)
    : QObject(parent), m_environment(std::move(environment)), m_rows(newTrashRowList(this))
{
    // Standardized like the paths in setTrashFolder, so that the comparison there works on one
    // form of the path.
    m_trashRoot = m_environment.trashRoot.isEmpty() ? TrashStore::defaultFilesFolder()
                                                    : Paths::standardize(m_environment.trashRoot);
    m_historyFileURL =
        m_environment.historyFileURL.isEmpty() ? OperationStore::defaultFileURL() : m_environment.historyFileURL;
    m_authorizedDelete = m_environment.authorizedDelete;
    // Deletions record nothing: a finished one only lets its journal go.
    if (!m_environment.beginDeletion)
        m_ownMoves = std::make_shared<JournaledMoves>(this, [](const CleanOperation &,
                                                               const std::shared_ptr<CleanJournal> &, bool) {});
    // An injected deletion without its own check leaves this empty; permanentlyDelete then keeps
    // the availability flag at its present value.
    if (!m_environment.privilegedDeletionAvailable && !m_environment.authorizedDelete) {
        // The authorization settings are captured by value because the check runs in the
        // background work, which may outlive the model.
        m_environment.privilegedDeletionAvailable = [authorization = m_environment.authorization] {
            return UninstallAuthorizationClient::isHelperTrusted(
                authorization ? *authorization : UninstallAuthorizationClient::Environment::installed());
        };
    }

    m_systemdRunning =
        m_environment.systemdRunning ? m_environment.systemdRunning() : SystemdUnits::bootedWithSystemd();

    // The start state is written straight to the members, without the change signals that the
    // setters emit.
    m_entries = initial.items;
    publishRows();
    m_permissionLimited = initial.permissionLimited;
    m_isScanning = initial.isScanning;
    // A start state with items or with limited permission counts as a finished listing, which also
    // fixes the folder: setTrashFolder is ignored from then on.
    m_hasScanned = !initial.items.isEmpty() || initial.permissionLimited;
    m_session = std::move(initial.session);
    m_phase = initial.phase;
    // A session that starts out running must also raise the working flag, or new scans and
    // deletions would be accepted beside it.
    m_isWorking = m_session && m_session->stage == AuthorizationSession::Stage::running;
}

// A deletion still running goes on to its end: the moves that hold its journal wait for it
// (the model's own, here). A privileged run is cancelled with its operations object.
TrashModel::~TrashModel()
{
    if (m_deletion)
        m_deletion->release();
    m_deletion.reset();
    if (m_ownMoves)
        m_ownMoves->close();
}

void TrashModel::setTrashFolder(const QString &folder)
{
    const QString root = folder.isEmpty() ? TrashStore::defaultFilesFolder() : Paths::standardize(folder);
    // The folder can change only before the first listing starts. Later the entries, the selection
    // and the offers would belong to another folder than the root passed to a deletion.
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

void TrashModel::publishRows()
{
    // Rebuilds every row from the entries, the selection and the failed URLs. Whoever changes one
    // of these three must call this, or the rows show old flags.
    QList<TrashRow> rows;
    rows.reserve(m_entries.size());
    const QStringList details = TrashPage::nameDetails(m_entries);
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const Item &item = m_entries[i];
        // details runs parallel to the entries, so the index must be the same. Selection is looked
        // up by id, failure by URL.
        rows.append({item, m_selection.contains(item.id), m_failedDeletionURLs.contains(item.url), details[i]});
    }
    m_rows->setRecords(std::move(rows));
}

void TrashModel::setItems(const QList<Item> &items)
{
    // An equal list publishes nothing, so a scan that finds no change does not disturb the rows.
    if (items == m_entries)
        return;
    m_entries = items;
    publishRows();
    emit itemsChanged();
    emit selectionChanged(); // the chosen count and bytes follow the list
}

qint64 TrashModel::totalBytes() const
{
    return sumOfBytes(items());
}

void TrashModel::setSelection(const QSet<QUuid> &selection)
{
    if (!m_selection.assign(selection))
        return;
    // The selected flag is part of each row, so a new selection needs new rows before its signal
    // goes out.
    publishRows();
    emit selectionChanged();
}

// The ids come in the order of selectedItems, not in the arbitrary order of a hash set.
QStringList TrashModel::selectionIDs() const
{
    QStringList ids;
    for (const Item &item : selectedItems())
        ids.append(uuidText(item.id));
    return ids;
}

void TrashModel::setSelectionIDs(const QStringList &ids)
{
    // Text that is not a valid id is skipped. If none is valid, the set stays empty and the
    // selection is cleared.
    QSet<QUuid> selection;
    for (const QString &text : ids) {
        if (const auto id = uuidFromText(text))
            selection.insert(*id);
    }
    setSelection(selection);
}

QList<TrashModel::Item> TrashModel::selectedItems() const
{
    return m_selection.chosen(m_entries, itemID);
}

int TrashModel::selectedCount() const
{
    return m_selection.totals(m_entries, itemID, [](const Item &item) { return item.bytes; }).count;
}

qint64 TrashModel::selectedBytes() const
{
    return m_selection.totals(m_entries, itemID, [](const Item &item) { return item.bytes; }).bytes;
}

void TrashModel::scan()
{
    // Refused while a deletion works, so finishing code has to lower the working flag before it
    // asks for a new listing.
    if (m_isScanning || m_isWorking)
        return;
    setScanning(true);
    // The selection is remembered by path because it must be rebuilt from the ids of the new
    // listing, which need not match the old ones.
    QSet<QString> remembered;
    for (const Item &item : selectedItems())
        remembered.insert(Paths::standardize(item.url));

    // The root is copied into the work, so the listing does not read the member from another
    // thread.
    Background::runInBackground(
        this, [root = m_trashRoot] { return TrashStore::list(root); },
        [this, remembered](const TrashStore::Listing &listing) {
            if (!m_hasScanned) {
                m_hasScanned = true;
                emit hasScannedChanged();
            }
            // The entries go in before the selection, so the rows published for the selection are
            // already built from the new list.
            setItems(listing.items);
            // Only a whole listing tells that an entry is gone.
            if (!listing.permissionLimited && listing.items.size() < TrashStore::listingLimit)
                keepListedAuthorizationItems(listing.items);
            if (m_permissionLimited != listing.permissionLimited) {
                m_permissionLimited = listing.permissionLimited;
                emit permissionLimitedChanged();
            }
            // Selects whatever now lies at a remembered path: with a and b chosen before and only
            // b still listed, b alone is chosen afterwards.
            QSet<QUuid> selection;
            for (const Item &item : listing.items) {
                if (remembered.contains(Paths::standardize(item.url)))
                    selection.insert(item.id);
            }
            setSelection(selection);
            // Lowered before the follow-up scan below, which would otherwise return at its own
            // guard.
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
    // Built in a separate set and handed to setSelection, which compares it with the current one
    // and publishes once.
    SelectionSet all;
    all.selectAll(m_entries, itemID);
    setSelection(all.ids());
}

void TrashModel::toggleSelection(const QUuid &id)
{
    // Toggles a copy, because changing the member directly would leave setSelection no difference
    // to detect and nothing would be published.
    SelectionSet toggled = m_selection;
    toggled.toggle(id);
    setSelection(toggled.ids());
}

void TrashModel::toggleSelection(const QString &id)
{
    if (const auto parsed = uuidFromText(id))
        toggleSelection(*parsed);
}

bool TrashModel::isSelected(const QString &id) const
{
    // Text that does not parse as an id counts as not selected.
    const auto parsed = uuidFromText(id);
    return parsed && m_selection.contains(*parsed);
}

// ---- deletion

void TrashModel::setLastMessage(const std::optional<QString> &message)
{
    if (message == m_lastMessage)
        return;
    // Stored before the signal, so a listener that reads the message back gets the new one.
    m_lastMessage = message;
    emit lastMessageChanged();
}

void TrashModel::setPrivilegedDeletionAvailable(bool available)
{
    if (available == m_privilegedDeletionAvailable)
        return;
    m_privilegedDeletionAvailable = available;
    emit privilegedDeletionAvailableChanged();
}

void TrashModel::setLastMessageText(const QString &text)
{
    // Empty text means no message at all, not an empty message.
    setLastMessage(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}

void TrashModel::permanentlyDelete(const QList<Item> &chosen)
{
    // An open session blocks a direct deletion in any stage, also after its run has ended, until
    // it is dismissed.
    if (chosen.isEmpty() || m_isWorking || m_session)
        return;
    // The journal is opened before any state changes. When that fails the refusal has already been
    // published, so returning is enough.
    const std::optional<JournaledMove> move = beginDeletionMove();
    if (!move)
        return;
    setWorking(true);
    // Publishes the number of entries at once, so the page knows the total before the first report
    // from the work arrives.
    TrashStore::RemovalProgress start;
    start.entryCount = int(chosen.size());
    setProgress(start);

    auto task = std::make_shared<CancellableTask<QList<TrashStore::Removal>, TrashStore::RemovalProgress>>(this);
    // The member keeps the task reachable for the destructor and is emptied by the finish handler
    // below.
    m_deletion = task;
    task->onProgress([this](const TrashStore::RemovalProgress &progress) { setProgress(progress); });
    // Written by the work before it returns, read once it has finished.
    auto available = std::make_shared<std::atomic<bool>>(m_privilegedDeletionAvailable);
    task->onFinished([this, available](const QList<TrashStore::Removal> &removals) {
        // The task is on the stack: it goes once the event loop is back.
        QMetaObject::invokeMethod(
            this, [task = std::exchange(m_deletion, {})] {}, Qt::QueuedConnection);
        // Published before finishDeletion puts the offers out, so whoever reacts to new offers
        // already reads the matching availability.
        setPrivilegedDeletionAvailable(available->load());
        finishDeletion(removals);
    });
    // The work holds what it uses: it may outlive this model.
    task->start([chosen, root = m_trashRoot, available, check = m_environment.privilegedDeletionAvailable,
                 move = *move](const TaskReporter<TrashStore::RemovalProgress> &reporter) {
        // The token lets the removal notice a cancellation; what it returns still goes through the
        // normal finish.
        auto removals = TrashStore::remove(
            chosen, root, move.journal(),
            [&reporter](const TrashStore::RemovalProgress &progress) { reporter.report(progress); },
            reporter.token().get());
        // Each entry is gone with its info file or still there: nothing is left to complete.
        move.journal().discard();
        move.abandon();
        // The helper is checked only if some entry is offered for authorized deletion, and here,
        // off the main thread. Without offers the flag keeps the value it was created with.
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
    // Goes through the list and not through the ids, so the entries keep the list's order and ids
    // that are not listed drop out.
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
    // Splits the results in one pass. For 3 entries of which two, 10 and 5 bytes large, are
    // removed and one fails with an offer, it yields a count of 2, 15 bytes, one failed URL, one
    // failure line and one offer.
    for (const TrashStore::Removal &removal : removals) {
        if (removal.removed) {
            removedIDs.insert(removal.item.id);
            ++removedCount;
            removedBytes = saturatingAdd(removedBytes, removal.item.bytes);
            continue;
        }
        failedURLs.append(removal.item.url);
        // An offered entry is still reported as failed; the offer comes on top of its failure
        // line.
        if (removal.offer)
            offers.append(*removal.offer);
        failureLines.append(TrashStore::failureLine(removal.item.displayName(),
                                                    removal.error ? removal.error->localizedDescription : QString()));
    }

    // Set before the message, so a listener woken by the message reads the error flag that belongs
    // to it.
    setLastMessageIsError(!failureLines.isEmpty());
    setFailedDeletionURLs(failedURLs);
    // Replaces the offers of an earlier deletion, with an empty list too.
    setAuthorizationItems(offers);
    setLastMessage(TrashStore::summaryMessage(removedCount, removedBytes, failureLines));

    // Removed entries leave the list at once, without waiting for the new listing.
    QList<Item> remaining;
    for (const Item &item : items()) {
        if (!removedIDs.contains(item.id))
            remaining.append(item);
    }
    setItems(remaining);
    // Removed ids are taken out here because setItems does not prune the selection.
    setSelection(m_selection.ids() - removedIDs);

    setProgress({});
    // Has to come before relist, since scan refuses to start while the model is working.
    setWorking(false);
    emit deletionFinished();
    relist();
}

void TrashModel::relist()
{
    // permanentlyDelete does not wait for a listing, so one may still be running here. The flag
    // makes its completion scan once more, however many requests came in meanwhile.
    if (m_isScanning)
        m_rescanAfterListing = true;
    else
        scan();
}

bool TrashModel::requestDeleteSelection()
{
    // Hands over the entries chosen at this moment, so the question is about a fixed set of
    // records.
    if (m_isWorking || m_isScanning || m_session || !m_pending.request(DeleteSelection, selectedItems()))
        return false;
    emit pendingActionChanged();
    return true;
}

bool TrashModel::requestEmptyTrash()
{
    // Asks about the entries as listed now; whatever reaches the folder afterwards is not part of
    // the request.
    if (m_isWorking || m_isScanning || m_session || !m_pending.request(EmptyTrash, items()))
        return false;
    emit pendingActionChanged();
    return true;
}

void TrashModel::confirmPendingAction()
{
    const auto answered = m_pending.confirm();
    if (!answered)
        return;
    emit pendingActionChanged();
    // Deletes the records of the answered request and does not read the selection again. The
    // guards in permanentlyDelete still apply.
    permanentlyDelete(answered->records);
}

void TrashModel::cancelPendingAction()
{
    if (m_pending.cancel())
        emit pendingActionChanged();
}

qint64 TrashModel::pendingBytes() const
{
    return sumOfBytes(pendingItems());
}

// ---- authorization session

void TrashModel::keepListedAuthorizationItems(const QList<Item> &listed)
{
    // An entry offered for authorized deletion that has left the Trash needs no rights any
    // more. A running or reviewed session keeps what it was started with.
    if (m_session || m_authorizationItems.isEmpty())
        return;
    // Maps each listed path to its identity, so every offer is checked with a single lookup.
    QHash<QString, std::optional<UninstallIdentity>> present;
    for (const Item &item : listed)
        present.insert(Paths::standardize(item.url), item.identity);
    QList<Item> kept;
    for (const Item &item : std::as_const(m_authorizationItems)) {
        const auto found = present.constFind(Paths::standardize(item.url));
        if (found == present.cend())
            continue;
        // The same path can hold another file by now. If both identities are known, device and
        // inode must match: an offer with inode 100 is dropped when the path now shows inode 205.
        // If either is unknown, the path alone decides.
        const bool same = !item.identity || !*found
                          || (item.identity->device == (*found)->device && item.identity->inode == (*found)->inode);
        if (same)
            kept.append(item);
    }
    setAuthorizationItems(kept);
}

void TrashModel::setAuthorizationItems(const QList<Item> &items)
{
    if (items == m_authorizationItems)
        return;
    m_authorizationItems = items;
    emit authorizationItemsChanged();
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

void TrashModel::reviewAuthorization()
{
    if (m_isWorking || m_isScanning || m_authorizationItems.isEmpty())
        return;
    AuthorizationSession session;
    // The session takes its own copy of the offers, which startAuthorizedDeletion later runs on.
    session.items = m_authorizationItems;
    session.stage = AuthorizationSession::Stage::review;
    setSession(session);
}

void TrashModel::startAuthorizedDeletion()
{
    if (m_isWorking || m_isScanning || m_authorizationItems.isEmpty())
        return;
    // A run starts either from a session under review or directly without one; a session in any
    // other stage is left as it is.
    if (m_session && m_session->stage != AuthorizationSession::Stage::review)
        return;
    const QList<Item> runItems = m_session ? m_session->items : m_authorizationItems;
    QList<TrashEntry> entries;
    // Keyed by URL and handed to the operation beside the entries, so that it has the identity
    // recorded for each one.
    QHash<QString, UninstallIdentity> expected;
    for (const Item &item : runItems) {
        entries.append({item.url, item.nameBytes()});
        if (item.identity)
            expected.insert(item.url, *item.identity);
    }
    // All or nothing: with 3 items and identities for only 2 of them, 2 < 3 stops the run before a
    // journal is opened or the session changes.
    if (expected.size() < runItems.size())
        return;
    auto journal = beginDeletionJournal();
    if (!journal)
        return;
    // The operation gets the journal by reference, so this member keeps it alive until the run has
    // finished.
    m_runJournal = journal;

    AuthorizationSession session;
    session.items = runItems;
    session.stage = AuthorizationSession::Stage::running;
    setSession(session);
    setWorking(true);
    setAuthorizationPhase(Phase::preparing);

    if (!m_authorizedDelete)
        m_authorizedDelete = defaultAuthorizedDelete();
    // Numbers the run, so that an answer arriving late from an earlier one can be told apart.
    const quint64 run = ++m_runGeneration;
    // A filled m_cancelRun marks a run as open. The placeholder is needed because the operation
    // may deliver its outcome before it has returned its cancel function.
    m_cancelRun = [] {};
    // The callbacks hold a guarded pointer, since they may be called after the model is gone.
    QPointer<TrashModel> self(this);
    const auto progress = [self](Phase phase) {
        if (self)
            self->setAuthorizationPhase(phase);
    };
    std::function<void()> cancel =
        m_authorizedDelete(entries, expected, *journal, progress, [self, runItems, run](const DeletionResult &outcome) {
            // Accepts an outcome only for the current run and only once: finishAuthorizedDeletion
            // empties m_cancelRun, so a second delivery is dropped.
            if (self && self->m_runGeneration == run && self->m_cancelRun)
                self->finishAuthorizedDeletion(runItems, outcome);
        });
    // The operation may have ended already (a refusal delivered at once).
    if (m_runGeneration == run && m_cancelRun)
        m_cancelRun = cancel ? std::move(cancel) : [] {};
}

void TrashModel::cancelAuthorization()
{
    // Only passes the request on. The session, the working flag and the message change when the
    // outcome arrives.
    if (m_cancelRun)
        m_cancelRun();
}

void TrashModel::approveHelper()
{
    // Approval counts only while an open run waits for it; in other phases the call does nothing.
    if (!m_isWorking || !m_cancelRun || m_phase != Phase::waitingForApproval)
        return;
    if (m_environment.approveHelper)
        m_environment.approveHelper();
    else if (m_operations)
        m_operations->approveHelper();
}

void TrashModel::finishAuthorizedDeletion(const QList<Item> &runItems, const DeletionResult &outcome)
{
    // Reads m_phase for how far the run got, so it must come before the phase is set back to idle
    // below.
    const TrashAuthorization::Report report = TrashAuthorization::report(runItems, outcome, m_phase);
    // A batch whose outcome is unknown leaves its journal to the next start.
    if (const auto journal = std::exchange(m_runJournal, {}); journal && !report.outcomeUnknown)
        journal->discard();
    if (m_session)
        setSession(TrashAuthorization::applied(*m_session, report));
    setLastMessage(report.message);
    setLastMessageIsError(report.isError);
    // Without a delivered answer it is not known what was removed, so the entries, the selection
    // and the failed marks stay until the new listing.
    if (report.delivered) {
        setFailedDeletionURLs(report.failedURLs);
        QList<Item> remaining;
        QSet<QUuid> removedIDs;
        for (const Item &item : items()) {
            if (report.removedURLs.contains(item.url))
                removedIDs.insert(item.id);
            else
                remaining.append(item);
        }
        setItems(remaining);
        setSelection(m_selection.ids() - removedIDs);
    }
    // The offers are used up by any ending, a cancelled one included.
    setAuthorizationItems({});

    setWorking(false);
    setAuthorizationPhase(Phase::idle);
    // Closes the run: later outcomes are ignored, and cancelAuthorization and approveHelper do
    // nothing.
    m_cancelRun = {};
    emit deletionFinished();
    relist();
}

void TrashModel::dismissAuthorizationSession()
{
    // A running session cannot be dismissed, because its end still has to be recorded in it.
    if (m_isWorking)
        return;
    // The message of a cancelled run goes away with its session; after other endings the result
    // stays readable.
    if (m_session && m_session->stage == AuthorizationSession::Stage::cancelled)
        setLastMessage(std::nullopt);
    setSession(std::nullopt);
}

std::shared_ptr<CleanJournal> TrashModel::beginDeletionJournal()
{
    auto journal = CleanJournal::beginDeletion(m_historyFileURL);
    if (journal)
        return journal.value();
    // Publishes the refusal here, so the caller only has to return on null.
    refuseDeletion(journal.error());
    return nullptr;
}

std::optional<JournaledMove> TrashModel::beginDeletionMove()
{
    const auto begin = [this]() -> Expected<JournaledMove, PlatformError> {
        if (m_environment.beginDeletion)
            return m_environment.beginDeletion();
        auto journal = CleanJournal::beginDeletion(m_historyFileURL);
        if (!journal)
            return Unexpected{journal.error()};
        // m_ownMoves is created in the constructor exactly when no beginDeletion was given, so it
        // exists on this path.
        return m_ownMoves->open(journal.value());
    };
    const Expected<JournaledMove, PlatformError> move = begin();
    if (move)
        return move.value();
    refuseDeletion(move.error());
    return std::nullopt;
}

void TrashModel::refuseDeletion(const PlatformError &error)
{
    setLastMessageIsError(true);
    // A deletion moves nothing: the refusal says that nothing was deleted.
    setLastMessage(formatText(localizedText(QStringLiteral("清理历史无法写入，未删除任何文件：%@")),
                              {error.localizedDescription}));
    // Emitted although nothing ran, so whoever waits for the end of a deletion is released. The
    // working flag needs no reset, as callers raise it only after the journal is open.
    emit deletionFinished();
}

TrashModel::AuthorizedDelete TrashModel::defaultAuthorizedDelete()
{
    // The operations object is created and connected once and then reused; a second connection
    // would report each phase twice.
    if (!m_operations) {
        m_operations = m_environment.authorization ? new PrivilegedOperations(*m_environment.authorization, this)
                                                   : new PrivilegedOperations(this);
        // The connection outlives a single run, so phases go through m_runProgress, which holds
        // the callback of the current run and is empty between runs.
        connect(m_operations, &PrivilegedOperations::phaseReported, this, [this](int phase) {
            if (m_runProgress)
                m_runProgress(static_cast<Phase>(phase));
        });
    }
    return [this](const QList<TrashEntry> &entries, const QHash<QString, UninstallIdentity> &expected,
                  CleanJournal &journal, const std::function<void(Phase)> &progress,
                  AuthorizedDeleteDone done) -> std::function<void()> {
        // Stored before the deletion starts, so phases reported during the call itself are not
        // lost.
        m_runProgress = progress;
        m_operations->deleteTrash(entries, expected, journal,
                                  [this, done = std::move(done)](const PrivilegedOperations::DeletionResult &result) {
                                      // Cleared before the result is passed on, so a late phase
                                      // cannot overwrite the idle phase set by the finish.
                                      m_runProgress = {};
                                      if (done)
                                          done(result);
                                  });
        // The cancel function may be kept longer than the operations object, so it checks a
        // guarded pointer first.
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
    // The failed flag is part of the rows, so they are rebuilt before the signal.
    publishRows();
    emit failedDeletionURLsChanged();
}

void TrashModel::setSession(std::optional<AuthorizationSession> session)
{
    // The whole session is compared, so a change of stage alone is published and an equal session
    // is not.
    if (session == m_session)
        return;
    m_session = std::move(session);
    emit authorizationSessionChanged();
}

void TrashModel::setProgress(const TrashStore::RemovalProgress &progress)
{
    // When only the current entry has moved on, it is stored without a signal. With the counts
    // still at 2 of 5 and 40 files, the new entry is kept quietly; the signal follows when a count
    // changes.
    if (progress.entriesDone == m_progress.entriesDone && progress.entryCount == m_progress.entryCount
        && progress.filesRemoved == m_progress.filesRemoved) {
        m_progress.current = progress.current;
        return;
    }
    m_progress = progress;
    emit deletionProgressChanged();
}
