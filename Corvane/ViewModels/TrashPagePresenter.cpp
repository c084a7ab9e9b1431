/*
 * Keeps a snapshot of the Trash model for the page and hands the page's requests back to that
 * model. A model signal schedules a refresh, which builds a new snapshot through publish, stores
 * it, updates the rows and emits one shared signal if a value differs. The property getters for
 * sections, texts and buttons read the snapshot, so they agree with each other but can trail the
 * model until the refresh runs. Requests go straight to the model, and their effects return by way
 * of its signals.
 */
#include "ViewModels/TrashPagePresenter.h"

#include "Foundation/Formatting.h"
#include "Platform/Gui/DesktopActions.h"
#include "ViewModels/DesktopNotice.h"

#include <algorithm>

namespace {

// The phases in which a privileged run has not been sent yet.
bool earlyPhase(UninstallAuthorizationPhase phase)
{
    // disappear cancels in these phases; any other phase counts as sent and is left alone.
    return phase == UninstallAuthorizationPhase::preparing || phase == UninstallAuthorizationPhase::waitingForApproval
           || phase == UninstallAuthorizationPhase::requestingPermission;
}

QStringList urlsOf(const QList<TrashItem> &items)
{
    QStringList urls;
    for (const TrashItem &item : items)
        urls << item.url;
    return urls;
}

} // namespace

TrashPagePresenter::TrashPagePresenter(QObject *parent) : QObject(parent), m_rows(newTrashRowList(this))
{
    // Gives the getters usable values before a model is set: with scansOnAppear at its default,
    // the section is "loading" and the rows are empty.
    refresh();
}

void TrashPagePresenter::setModel(TrashModel *model)
{
    if (m_model == model)
        return;
    // Stored before watchModel, which connects to whatever m_model holds. The refresh comes after
    // modelChanged, so a handler of that signal still reads the previous model's snapshot.
    m_model = model;
    watchModel();
    emit modelChanged();
    refresh();
}

void TrashPagePresenter::setScansOnAppear(bool scans)
{
    if (m_scansOnAppear == scans)
        return;
    m_scansOnAppear = scans;
    emit scansOnAppearChanged();
    // The flag is part of the snapshot. Turning it off on an empty page that was never scanned
    // moves the section from "loading" to "empty".
    refresh();
}

void TrashPagePresenter::setPageWidth(double width)
{
    // The comparison is relative, so rounding noise in a layout does not emit. No refresh is
    // needed, as the width feeds isWide alone, which has this signal as its own notifier: going
    // from 699 to 700 makes it true.
    if (qFuzzyCompare(m_pageWidth, width))
        return;
    m_pageWidth = width;
    emit pageWidthChanged();
}

void TrashPagePresenter::watchModel()
{
    // Connections to the previous model must go first, or its signals would keep scheduling
    // refreshes for a page that shows another one.
    for (const auto &connection : std::as_const(m_modelConnections))
        QObject::disconnect(connection);
    m_modelConnections.clear();
    if (!m_model)
        return;
    // The destroyed signal is included because QPointer has cleared m_model by then; the refresh
    // that follows publishes the values of a page without a model.
    const auto touched = [this] { scheduleRefresh(); };
    m_modelConnections = {
        connect(m_model, &TrashModel::itemsChanged, this, touched),
        connect(m_model, &TrashModel::isScanningChanged, this, touched),
        connect(m_model, &TrashModel::hasScannedChanged, this, touched),
        connect(m_model, &TrashModel::permissionLimitedChanged, this, touched),
        connect(m_model, &TrashModel::selectionChanged, this, touched),
        connect(m_model, &TrashModel::isWorkingChanged, this, touched),
        connect(m_model, &TrashModel::deletionProgressChanged, this, touched),
        connect(m_model, &TrashModel::lastMessageChanged, this, touched),
        connect(m_model, &TrashModel::lastMessageIsErrorChanged, this, touched),
        connect(m_model, &TrashModel::failedDeletionURLsChanged, this, touched),
        connect(m_model, &TrashModel::pendingActionChanged, this, touched),
        connect(m_model, &TrashModel::authorizationItemsChanged, this, touched),
        connect(m_model, &TrashModel::authorizationPhaseChanged, this, touched),
        connect(m_model, &TrashModel::authorizationSessionChanged, this, touched),
        connect(m_model, &TrashModel::privilegedDeletionAvailableChanged, this, touched),
        connect(m_model, &QObject::destroyed, this, touched),
    };
}

void TrashPagePresenter::scheduleRefresh()
{
    m_turn.schedule();
}

// Static, so the snapshot depends on the two arguments alone. A null model is valid and leaves the
// defaults: no items, no message, no session and no pending action.
TrashPagePresenter::Published TrashPagePresenter::publish(const TrashModel *model, bool scansOnAppear)
{
    Published out;
    TrashPage::PageState &state = out.state;
    state.scansOnAppear = scansOnAppear;
    QStringList pending;
    if (model) {
        state.isScanning = model->isScanning();
        state.hasScanned = model->hasScanned();
        state.isWorking = model->isWorking();
        state.permissionLimited = model->permissionLimited();
        state.lastMessageIsError = model->lastMessageIsError();
        state.itemCount = model->itemCount();
        state.selectionCount = int(model->selectedItems().size());
        state.selectedCount = model->selectedCount();
        state.selectedBytes = model->selectedBytes();
        state.deletionDone = model->deletionDone();
        state.deletionCount = model->deletionCount();
        // Without systemd no socket unit starts the daemon, trusted or not.
        state.systemdRunning = model->systemdRunning();
        // Both conditions are folded into one flag here, so the action bar and the review button
        // need no systemd test of their own.
        state.privilegedAvailable = model->privilegedDeletionAvailable() && state.systemdRunning;
        pending = urlsOf(model->authorizationItems());
        // Compares the entries awaiting authorization with the current selection. If they are the
        // same set, the action bar offers to authorize and the notice drops its review button.
        state.selectionMatchesPending =
            TrashPage::selectionMatchesPendingAuthorization(pending, urlsOf(model->selectedItems()));
    }

    // The state has to be complete at this point, since the bar is computed from it once and
    // stored beside it.
    out.bar = TrashPage::actionBar(state);
    const qint64 total = model ? model->totalBytes() : 0;
    // A negative total is shown as 0 instead of wrapping to a huge unsigned number.
    out.totalBytesText = formatByteCount(quint64(std::max<qint64>(total, 0)));
    out.hasMessage = model && model->hasLastMessage();
    out.message = model ? model->lastMessageText() : QString();
    out.hasSession = model && model->hasAuthorizationSession();
    out.pendingAuthorization = pending.size();
    out.failedCount = model ? model->failedDeletionURLs().size() : 0;
    out.pendingAction = model ? model->pendingAction() : TrashModel::NoPendingAction;
    // What the confirmation deletes was fixed when it was asked for: its count and size.
    const int pendingCount = model ? model->pendingCount() : 0;
    // One count serves both parameters, because confirmation reads just the one that matches its
    // first argument. Without a pending action the wording for a selection is still built;
    // confirmationShown tells whether it applies.
    out.confirmation = TrashPage::confirmation(out.pendingAction == TrashModel::EmptyTrash, pendingCount, pendingCount,
                                               model ? model->pendingBytes() : 0);
    return out;
}

void TrashPagePresenter::refresh()
{
    Published next = publish(m_model, m_scansOnAppear);
    // Compared before the move below replaces the old snapshot.
    const bool differs = !(next == m_published);
    m_published = std::move(next);
    // Set even when the snapshot is equal, since a row can change without moving any count or text
    // in it. The snapshot and the rows are both current before changed is emitted, so its handlers
    // see one consistent page.
    m_rows->setRecords(m_model ? m_model->rows().records() : QList<TrashRow>());
    if (differs)
        emit changed();
}

QString TrashPagePresenter::section() const
{
    switch (TrashPage::mainSection(m_published.state)) {
    case TrashPage::MainSection::loading:
        return QStringLiteral("loading");
    case TrashPage::MainSection::permission:
        return QStringLiteral("permission");
    case TrashPage::MainSection::list:
        return QStringLiteral("list");
    case TrashPage::MainSection::empty:
        break;
    }
    return QStringLiteral("empty");
}

bool TrashPagePresenter::showsSummary() const
{
    // An error message hides the summary even while the list is shown.
    return TrashPage::mainSection(m_published.state) == TrashPage::MainSection::list
           && !m_published.state.lastMessageIsError;
}

void TrashPagePresenter::appear()
{
    // Runs on each appearance, not just the first. A listed Trash keeps its list during the new
    // scan, because showsLoading requires an empty list or a missing first scan.
    if (m_scansOnAppear && m_model)
        m_model->scan();
}

void TrashPagePresenter::becameActive()
{
    // Scans again just while access is limited, so returning to the application with a readable
    // Trash costs nothing. A running operation is not disturbed. Both flags come from the last
    // snapshot.
    if (m_scansOnAppear && m_model && m_published.state.permissionLimited && !m_published.state.isWorking)
        m_model->scan();
}

void TrashPagePresenter::disappear()
{
    // Asks the model directly, since the snapshot may be a turn behind and the phase is not part
    // of it.
    if (m_model && m_model->hasAuthorizationSession() && earlyPhase(m_model->authorizationPhase()))
        m_model->cancelAuthorization();
}

void TrashPagePresenter::openTrashFolder() const
{
    // A missing model and an unknown root both end as an empty path, and nothing is opened.
    const QString folder = m_model ? m_model->trashRoot() : QString();
    if (!folder.isEmpty())
        DesktopNotice::openFile(folder);
}

void TrashPagePresenter::reveal(const QString &path) const
{
    DesktopNotice::reveal(path);
}

void TrashPagePresenter::revealFailedDeletions() const
{
    const QStringList paths = m_model ? m_model->failedDeletionURLs() : QStringList();
    if (!paths.isEmpty())
        DesktopActions::revealItems(paths, {});
}

void TrashPagePresenter::selectAll()
{
    // Like the requests below, this does nothing without a model and does not refresh by itself;
    // the model's signals bring the new state back.
    if (m_model)
        m_model->selectAll();
}

void TrashPagePresenter::clearSelection()
{
    if (m_model)
        m_model->clearSelection();
}

void TrashPagePresenter::toggle(const QString &id)
{
    if (m_model)
        m_model->toggleSelection(id);
}

// The confirmation appears once the model reports a pending action and a refresh has published it,
// not on return from this call.
void TrashPagePresenter::requestDeleteSelection()
{
    if (m_model)
        m_model->requestDeleteSelection();
}

void TrashPagePresenter::requestEmptyTrash()
{
    if (m_model)
        m_model->requestEmptyTrash();
}

void TrashPagePresenter::confirmPending()
{
    if (m_model)
        m_model->confirmPendingAction();
}

void TrashPagePresenter::cancelPending()
{
    if (m_model)
        m_model->cancelPendingAction();
}

// Once the model reports a session, hasSession becomes true and showsMessageSlot turns false, even
// if a message is present.
void TrashPagePresenter::reviewAuthorization()
{
    if (m_model)
        m_model->reviewAuthorization();
}
