#include "ViewModels/TrashPagePresenter.h"

#include "Foundation/Formatting.h"
#include "Platform/Gui/DesktopActions.h"
#include "ViewModels/DesktopNotice.h"

#include <QAbstractItemModel>
#include <QMetaProperty>

#include <algorithm>
#include <QSet>

namespace {

// Model properties whose changes redraw the page.
constexpr const char *watchedProperties[] = {
    "itemCount",         "totalBytes",         "isScanning",        "hasScanned",
    "permissionLimited", "selection",          "selectedCount",     "selectedBytes",
    "isWorking",         "hasLastMessage",     "lastMessageIsError", "failedDeletionURLs",
    "pendingAction",     "pendingCount",       "pendingBytes",      "authorizationItems",
    "authorizationItemCount", "hasAuthorizationSession", "authorizationPhase", "deletionDone",
};

// The phases in which a privileged run has not been sent yet.
bool earlyPhase(int phase)
{
    const auto value = UninstallAuthorizationPhase(phase);
    return value == UninstallAuthorizationPhase::preparing || value == UninstallAuthorizationPhase::waitingForApproval
           || value == UninstallAuthorizationPhase::requestingPermission;
}

int roleNamed(const QAbstractItemModel *model, const QByteArray &name)
{
    const QHash<int, QByteArray> roles = model->roleNames();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        if (it.value() == name)
            return it.key();
    }
    return -1;
}

} // namespace

TrashPagePresenter::TrashPagePresenter(QObject *parent) : QObject(parent)
{
    refresh();
}

void TrashPagePresenter::setModel(QObject *model)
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
    const QMetaObject *meta = m_model->metaObject();
    const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("refresh()"));
    QSet<int> signalIndexes;
    for (const char *name : watchedProperties) {
        const int index = meta->indexOfProperty(name);
        if (index < 0)
            continue;
        const QMetaProperty property = meta->property(index);
        if (property.hasNotifySignal() && !signalIndexes.contains(property.notifySignalIndex())) {
            signalIndexes.insert(property.notifySignalIndex());
            m_modelConnections << connect(m_model, property.notifySignal(), this, slot);
        }
    }
    // The rows carry the selection flags that the pending-entries comparison reads.
    if (auto *rows = qobject_cast<QAbstractItemModel *>(read("items").value<QObject *>())) {
        m_modelConnections << connect(rows, &QAbstractItemModel::dataChanged, this, &TrashPagePresenter::refresh);
        m_modelConnections << connect(rows, &QAbstractItemModel::modelReset, this, &TrashPagePresenter::refresh);
        m_modelConnections << connect(rows, &QAbstractItemModel::rowsRemoved, this, &TrashPagePresenter::refresh);
        m_modelConnections << connect(rows, &QAbstractItemModel::rowsInserted, this, &TrashPagePresenter::refresh);
    }
}

QVariant TrashPagePresenter::read(const char *name) const
{
    return m_model ? m_model->property(name) : QVariant();
}

QStringList TrashPagePresenter::selectedPaths() const
{
    QStringList paths;
    auto *rows = qobject_cast<QAbstractItemModel *>(read("items").value<QObject *>());
    if (!rows)
        return paths;
    const int url = roleNamed(rows, "url");
    const int selected = roleNamed(rows, "selected");
    if (url < 0 || selected < 0)
        return paths;
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QModelIndex index = rows->index(row, 0);
        if (index.data(selected).toBool())
            paths << index.data(url).toString();
    }
    return paths;
}

void TrashPagePresenter::refresh()
{
    TrashPage::PageState state;
    state.scansOnAppear = m_state.scansOnAppear;
    state.isScanning = read("isScanning").toBool();
    state.hasScanned = read("hasScanned").toBool();
    state.isWorking = read("isWorking").toBool();
    state.permissionLimited = read("permissionLimited").toBool();
    state.lastMessageIsError = read("lastMessageIsError").toBool();
    state.itemCount = read("itemCount").toInt();
    state.selectionCount = read("selection").toStringList().size();
    state.selectedCount = read("selectedCount").toInt();
    state.selectedBytes = read("selectedBytes").toLongLong();
    state.deletionDone = read("deletionDone").toInt();
    state.deletionCount = read("deletionCount").toInt();

    QStringList pending;
    for (const QVariant &item : read("authorizationItems").toList())
        pending << item.toMap().value(QStringLiteral("url")).toString();
    state.selectionMatchesPending = TrashPage::selectionMatchesPendingAuthorization(pending, selectedPaths());
    state.privilegedAvailable = read("privilegedDeletionAvailable").toBool();

    m_state = state;
    m_bar = TrashPage::actionBar(state);
    m_totalBytesText = formatByteCount(quint64(std::max<qint64>(read("totalBytes").toLongLong(), 0)));
    m_hasMessage = read("hasLastMessage").toBool();
    m_hasSession = read("hasAuthorizationSession").toBool();
    m_pendingAuthorization = pending.size();
    m_failedCount = read("failedDeletionURLs").toStringList().size();
    m_pendingAction = read("pendingAction").toInt();
    // What the confirmation deletes was fixed when it was asked for: its count and size.
    m_confirmation = TrashPage::confirmation(m_pendingAction == 2, read("pendingCount").toInt(),
                                             read("pendingCount").toInt(), read("pendingBytes").toLongLong());
    emit changed();
}

QString TrashPagePresenter::section() const
{
    switch (TrashPage::mainSection(m_state)) {
    case TrashPage::MainSection::loading: return QStringLiteral("loading");
    case TrashPage::MainSection::permission: return QStringLiteral("permission");
    case TrashPage::MainSection::list: return QStringLiteral("list");
    case TrashPage::MainSection::empty: break;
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
        QMetaObject::invokeMethod(m_model, "scan");
}

void TrashPagePresenter::becameActive()
{
    if (m_state.scansOnAppear && m_model && m_state.permissionLimited && !m_state.isWorking)
        QMetaObject::invokeMethod(m_model, "scan");
}

void TrashPagePresenter::disappear()
{
    if (m_model && m_hasSession && earlyPhase(read("authorizationPhase").toInt()))
        QMetaObject::invokeMethod(m_model, "cancelAuthorization");
}

void TrashPagePresenter::openTrashFolder() const
{
    const QString folder = read("trashFolder").toString();
    if (!folder.isEmpty())
        DesktopNotice::openFile(folder);
}

void TrashPagePresenter::reveal(const QString &path) const
{
    DesktopNotice::reveal(path);
}

void TrashPagePresenter::revealFailedDeletions() const
{
    const QStringList paths = read("failedDeletionURLs").toStringList();
    if (!paths.isEmpty())
        DesktopActions::revealItems(paths, {});
}
