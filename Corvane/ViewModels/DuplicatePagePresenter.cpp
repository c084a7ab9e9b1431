/*
 * Condenses the duplicate-files model and the settings into one published snapshot that the page's
 * getters read. Signals from either source go through scheduleRefresh, which leads to one refresh
 * for a whole turn, while the page's own requests change the source and refresh directly. refresh
 * rebuilds the snapshot, updates the presenter's two group lists and emits changed only if the
 * snapshot differs. Without a model the page falls back to the idle phase, zero counts and empty
 * lists.
 */
#include "ViewModels/DuplicatePagePresenter.h"

#include "Foundation/Formatting.h"

#include <QFont>
#include <QFontMetricsF>

#include <limits>

namespace {

DuplicatePage::Phase phaseOf(DuplicateFilesModel::Phase phase)
{
    // Mapped name by name, so the two enums do not have to keep the same numeric values.
    switch (phase) {
    case DuplicateFilesModel::Scanning:
        return DuplicatePage::Phase::scanning;
    case DuplicateFilesModel::Finished:
        return DuplicatePage::Phase::finished;
    case DuplicateFilesModel::Failed:
        return DuplicatePage::Phase::failed;
    case DuplicateFilesModel::Idle:
        break;
    }
    return DuplicatePage::Phase::idle;
}

} // namespace

DuplicatePagePresenter::DuplicatePagePresenter(QObject *parent)
    : QObject(parent), m_groups(new DuplicateGroupListModel(this)), m_protectedGroups(new DuplicateGroupListModel(this))
{
    // Fills the snapshot before a model or settings arrive, so the getters already return the idle
    // texts. Both group lists must exist by now, because refresh writes to them.
    refresh();
}

void DuplicatePagePresenter::setModel(DuplicateFilesModel *model)
{
    if (m_model == model)
        return;
    m_model = model;
    watchModel();
    emit modelChanged();
    refresh();
}

void DuplicatePagePresenter::setSettings(AppSettings *settings)
{
    if (m_settings == settings)
        return;
    // Otherwise the former settings object would go on triggering refreshes. Disconnecting an
    // empty or already broken connection does no harm.
    QObject::disconnect(m_settingsConnection);
    m_settings = settings;
    if (settings)
        m_settingsConnection =
            connect(settings, &AppSettings::duplicateRootsChanged, this, [this] { scheduleRefresh(); });
    emit settingsChanged();
    refresh();
}

void DuplicatePagePresenter::watchModel()
{
    // The stored handles break exactly the links made here and leave other listeners of the model
    // alone.
    for (const auto &connection : std::as_const(m_modelConnections))
        QObject::disconnect(connection);
    m_modelConnections.clear();
    if (!m_model)
        return;
    const auto touched = [this] { scheduleRefresh(); };
    // destroyed is watched too: m_model is a QPointer and is null by the time of the refresh, so
    // the page returns to its state without a model.
    m_modelConnections = {
        connect(m_model, &DuplicateFilesModel::phaseChanged, this, touched),
        connect(m_model, &DuplicateFilesModel::itemsChanged, this, touched),
        connect(m_model, &DuplicateFilesModel::selectionChanged, this, touched),
        connect(m_model, &DuplicateFilesModel::isCleaningChanged, this, touched),
        connect(m_model, &DuplicateFilesModel::lastMessageChanged, this, touched),
        connect(m_model, &QObject::destroyed, this, touched),
    };
}

void DuplicatePagePresenter::scheduleRefresh()
{
    // Several signals in one turn, such as new items with a new selection, cost a single refresh.
    m_turn.schedule();
}

void DuplicatePagePresenter::refresh()
{
    using namespace DuplicatePage;
    const DuplicateFilesModel *model = m_model;
    const Phase phase = model ? phaseOf(model->phase()) : Phase::idle;
    const bool hasItems = model && model->itemCount() > 0;
    Published next;
    next.roots = m_settings ? m_settings->duplicateRoots() : QStringList();
    next.scan = scanRow(phase, next.roots.size());
    next.area = DuplicatePage::resultArea(phase, hasItems);
    next.card = stateCard(phase);
    // The model needs no null check here, since the phase can be failed only when there is one.
    next.failureText = phase == Phase::failed ? model->phaseMessage() : QString();
    next.groupCount = model ? model->groupCount() : 0;
    const qint64 total = model ? model->totalBytes() : 0;
    // A negative total counts as zero, because the cast would otherwise wrap to a huge number.
    next.totalBytesText = formatByteCount(total > 0 ? quint64(total) : 0);
    next.isCleaning = model && model->isCleaning();
    next.bar = selectionBar(model ? model->selectedCount() : 0, model ? model->selectedBytes() : 0, hasItems,
                            model && model->hasSelection(), next.isCleaning);
    next.protectedCount = model ? model->protectedCount() : 0;
    next.message = model ? model->lastMessage() : std::nullopt;

    // Compared before the move, which leaves next without its values. The snapshot is then stored
    // before anything is emitted, so listeners read the new one.
    const bool same = next == m_published;
    m_published = std::move(next);
    const QSet<QUuid> selection = model ? model->selection() : QSet<QUuid>();
    // The lists are updated even when the snapshot is the same, because that holds only counts and
    // texts: swapping one ticked copy for another of equal size changes the selection but not the
    // selection bar.
    m_groups->setGroups(model ? model->groupModel()->groups() : QList<DuplicateGroup>(), selection);
    m_protectedGroups->setGroups(model ? model->protectedGroupModel()->groups() : QList<DuplicateGroup>(), selection);
    if (!same)
        emit changed();
}

QString DuplicatePagePresenter::resultArea() const
{
    switch (m_published.area) {
    case DuplicatePage::ResultArea::groupList:
        return QStringLiteral("groupList");
    case DuplicatePage::ResultArea::failure:
        return QStringLiteral("failure");
    case DuplicatePage::ResultArea::stateCard:
        break;
    }
    // QML compares these words as text, so they have to match the ones used there.
    return QStringLiteral("stateCard");
}

void DuplicatePagePresenter::addFolders(const QStringList &chosen)
{
    if (!m_settings)
        return;
    m_settings->setDuplicateRoots(DuplicatePage::addingFolders(m_settings->duplicateRoots(), chosen));
    // Publishes at once instead of waiting for the settings' signal; a scheduled refresh that
    // follows finds an equal snapshot and does not emit changed again.
    refresh();
}

void DuplicatePagePresenter::removeFolder(const QString &path)
{
    if (!m_settings)
        return;
    // Stored before the model is trimmed, because the trimming below reads the list back from the
    // settings.
    m_settings->setDuplicateRoots(DuplicatePage::removingFolder(m_settings->duplicateRoots(), path));
    // The groups found in that folder are no longer asked for.
    if (m_model)
        m_model->keepWithinRoots(m_settings->duplicateRoots());
    refresh();
}

void DuplicatePagePresenter::startScan()
{
    if (!m_model || !m_settings)
        return;
    // Uses the stored list rather than the published one, which may be a turn behind.
    m_model->scan(m_settings->duplicateRoots());
    refresh();
}

void DuplicatePagePresenter::cancelScan()
{
    if (!m_model)
        return;
    m_model->cancelScan();
    refresh();
}

void DuplicatePagePresenter::toggle(const QString &id)
{
    if (!m_model)
        return;
    m_model->toggle(id);
    refresh();
}

void DuplicatePagePresenter::selectAll()
{
    if (!m_model)
        return;
    m_model->selectAll();
    refresh();
}

void DuplicatePagePresenter::clearSelection()
{
    if (!m_model)
        return;
    m_model->clearSelection();
    refresh();
}

void DuplicatePagePresenter::cleanSelected()
{
    if (!m_model)
        return;
    m_model->cleanSelected();
    refresh();
}

void DuplicatePagePresenter::cleanProtected(const QStringList &ids)
{
    if (!m_model)
        return;
    m_model->cleanProtected(ids);
    refresh();
}

QVariantList DuplicatePagePresenter::protectedSnapshot() const
{
    // Without a model protectedGroups is null, and snapshot turns that into an empty list.
    return snapshot(protectedGroups());
}

QString DuplicatePagePresenter::groupSubtitle(int copyCount, double totalBytes)
{
    // QML hands numbers over as doubles: negative and not-a-number count as zero, and the
    // conversion saturates.
    qint64 bytes = 0;
    // The limit lies just under 2^63, about 9.22e18, beyond which the conversion to qint64 is
    // undefined. Not-a-number fails both comparisons and leaves zero.
    if (totalBytes >= 9.2e18)
        bytes = std::numeric_limits<qint64>::max();
    else if (totalBytes > 0)
        bytes = qint64(totalBytes);
    return DuplicatePage::groupSubtitle(copyCount, bytes);
}

QString DuplicatePagePresenter::fileName(const QString &path)
{
    return DuplicatePage::fileName(path);
}

QString DuplicatePagePresenter::folderOf(const QString &path)
{
    return DuplicatePage::folderOf(path);
}

QString DuplicatePagePresenter::elideMiddle(const QString &text, const QString &family, int pixelSize, double width,
                                            int lines)
{
    // An item without a width yet gets its full text back instead of a bare ellipsis.
    if (width <= 0 || lines < 1)
        return text;
    QFont font(family);
    // Qt accepts only pixel sizes above zero.
    font.setPixelSize(qMax(pixelSize, 1));
    const QFontMetricsF metrics(font);
    // Wrapping anywhere loses part of every line but the last; leave room for it.
    const double room = lines == 1 ? width : width * lines * 0.92;
    // With a width of 200, one line gives a room of 200 and three lines give 200 * 3 * 0.92 = 552.
    return metrics.elidedText(text, Qt::ElideMiddle, room);
}

QVariantList DuplicatePagePresenter::snapshot(QAbstractItemModel *model)
{
    QVariantList rows;
    if (!model)
        return rows;
    // The role names become the map keys, so QML reads a row's values under the names a delegate
    // would use.
    const QHash<int, QByteArray> roles = model->roleNames();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        QVariantMap map;
        for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
            const QVariant value = model->data(index, it.key());
            // The cast gives null for plain values and for objects that are no list model, and
            // those are stored as they are. The recursion ends only if nested models never lead
            // back to an outer one.
            if (auto *nested = qobject_cast<QAbstractItemModel *>(value.value<QObject *>()))
                map.insert(QString::fromUtf8(it.value()), snapshot(nested));
            else
                map.insert(QString::fromUtf8(it.value()), value);
        }
        rows << map;
    }
    return rows;
}
