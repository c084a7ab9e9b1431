#include "ViewModels/TrashPagePresenter.h"

#include "Foundation/Formatting.h"
#include "Platform/Gui/DesktopActions.h"
#include "ViewModels/DesktopNotice.h"

#include <algorithm>

namespace {

// The phases in which a privileged run has not been sent yet.
bool earlyPhase(UninstallAuthorizationPhase phase)
{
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

TrashPagePresenter::TrashPagePresenter(QObject *parent) : QObject(parent)
{
    refresh();
}

void TrashPagePresenter::setModel(TrashModel *model)
{
    if (m_model == model)
        return;
    m_model = model;
    watchModel();
    emit modelChanged();
    refresh();
}

void TrashPagePresenter::setScansOnAppear(bool scans)
{
    if (m_state.scansOnAppear == scans)
        return;
    m_state.scansOnAppear = scans;
    emit scansOnAppearChanged();
    refresh();
}

void TrashPagePresenter::setPageWidth(double width)
{
    if (qFuzzyCompare(m_pageWidth, width))
        return;
    m_pageWidth = width;
    emit pageWidthChanged();
}

void TrashPagePresenter::watchModel()
{
    for (const auto &connection : std::as_const(m_modelConnections))
        QObject::disconnect(connection);
    m_modelConnections.clear();
    if (!m_model)
        return;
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

void TrashPagePresenter::refresh()
{
    TrashPage::PageState state;
    state.scansOnAppear = m_state.scansOnAppear;
    QStringList pending;
    if (const TrashModel *model = m_model) {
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
        state.privilegedAvailable = model->privilegedDeletionAvailable() && state.systemdRunning;
        pending = urlsOf(model->authorizationItems());
        state.selectionMatchesPending =
            TrashPage::selectionMatchesPendingAuthorization(pending, urlsOf(model->selectedItems()));
    }

    m_state = state;
    m_bar = TrashPage::actionBar(state);
    const qint64 total = m_model ? m_model->totalBytes() : 0;
    m_totalBytesText = formatByteCount(quint64(std::max<qint64>(total, 0)));
    m_hasMessage = m_model && m_model->hasLastMessage();
    m_message = m_model ? m_model->lastMessageText() : QString();
    m_hasSession = m_model && m_model->hasAuthorizationSession();
    m_pendingAuthorization = pending.size();
    m_failedCount = m_model ? m_model->failedDeletionURLs().size() : 0;
    m_pendingAction = m_model ? m_model->pendingAction() : TrashModel::NoPendingAction;
    // What the confirmation deletes was fixed when it was asked for: its count and size.
    const int pendingCount = m_model ? m_model->pendingCount() : 0;
    m_confirmation = TrashPage::confirmation(m_pendingAction == TrashModel::EmptyTrash, pendingCount, pendingCount,
                                             m_model ? m_model->pendingBytes() : 0);
    emit changed();
}

QString TrashPagePresenter::section() const
{
    switch (TrashPage::mainSection(m_state)) {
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
    return TrashPage::mainSection(m_state) == TrashPage::MainSection::list && !m_state.lastMessageIsError;
}

void TrashPagePresenter::appear()
{
    if (m_state.scansOnAppear && m_model)
        m_model->scan();
}

void TrashPagePresenter::becameActive()
{
    if (m_state.scansOnAppear && m_model && m_state.permissionLimited && !m_state.isWorking)
        m_model->scan();
}

void TrashPagePresenter::disappear()
{
    if (m_model && m_model->hasAuthorizationSession() && earlyPhase(m_model->authorizationPhase()))
        m_model->cancelAuthorization();
}

void TrashPagePresenter::openTrashFolder() const
{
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

void TrashPagePresenter::reviewAuthorization()
{
    if (m_model)
        m_model->reviewAuthorization();
}
