/*
 * Turns the backup model's state and the page's own choices (filter, sort, selection, hover,
 * pending delete, dismissed banner) into values and rows ready to display. Everything passes
 * through refresh(), which builds a Published snapshot, resolves the selection and refills the two
 * row lists; most getters only read that snapshot. Actions change a choice first, then call
 * refresh() and emit changed(), while model changes arrive through scheduleRefresh. A delete takes
 * two steps, requestTrash and confirmDelete, and the refresh that sees the move end settles the
 * selection.
 */
#include "ViewModels/IPhoneBackupPagePresenter.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/Gui/DesktopActions.h"
#include "ViewModels/CleanController.h"

#include <algorithm>

namespace {

using namespace IPhoneBackupPage;

QString byteText(qint64 bytes)
{
    // Clamps before the unsigned conversion, where -1 would become 18446744073709551615.
    return formatByteCount(quint64(qMax<qint64>(0, bytes)));
}

// Both lists use the same row type and roles, so a list row and a bar segment of one backup carry
// the same values. The parent owns the list.
IPhoneBackupRowList *makeRows(QObject *parent)
{
    using R = IPhoneBackupRow;
    return new IPhoneBackupRowList(
        [](const R &row) { return row.id; },
        {
            {R::IdRole, "backupID", [](const R &r) { return QVariant(r.id); }},
            {R::DeviceNameRole, "deviceName", [](const R &r) { return QVariant(r.deviceName); }},
            {R::DetailsRole, "details", [](const R &r) { return QVariant(r.details); }},
            {R::IsIpadRole, "isIpad", [](const R &r) { return QVariant(r.isIpad); }},
            {R::IsEncryptedRole, "isEncrypted", [](const R &r) { return QVariant(r.isEncrypted); }},
            {R::IsStaleRole, "isStale", [](const R &r) { return QVariant(r.isStale); }},
            {R::SizeTextRole, "sizeText", [](const R &r) { return QVariant(r.sizeText); }},
            {R::ShareTextRole, "shareText", [](const R &r) { return QVariant(r.shareText); }},
            {R::ShareCaptionRole, "shareCaption", [](const R &r) { return QVariant(r.shareCaption); }},
            {R::FractionRole, "fraction", [](const R &r) { return QVariant(r.fraction); }},
            {R::ColorIndexRole, "colorIndex", [](const R &r) { return QVariant(r.colorIndex); }},
            {R::TooltipRole, "tooltip", [](const R &r) { return QVariant(r.tooltip); }},
            {R::SelectedRole, "selected", [](const R &r) { return QVariant(r.selected); }},
            {R::HighlightedRole, "highlighted", [](const R &r) { return QVariant(r.highlighted); }},
        },
        parent);
}

} // namespace

IPhoneBackupPagePresenter::IPhoneBackupPagePresenter(QObject *parent)
    : QObject(parent), m_rows(makeRows(this)), m_segments(makeRows(this))
{
    m_copyTimer.setSingleShot(true);
    m_copyTimer.setInterval(copyFeedbackMilliseconds);
    connect(&m_copyTimer, &QTimer::timeout, this, [this] {
        m_copied.reset();
        emit changed();
    });
    // Fills the snapshot and the rows for the state without a model, so getters have consistent
    // values from the start.
    refresh();
}

void IPhoneBackupPagePresenter::setModel(IPhoneBackupModel *model)
{
    if (m_model == model)
        return;
    // Without this the previous model would go on triggering refreshes here.
    QObject::disconnect(m_modelConnection);
    m_model = model;
    if (m_model)
        m_modelConnection =
            connect(m_model, &IPhoneBackupModel::changed, this, &IPhoneBackupPagePresenter::scheduleRefresh);
    // Counts the new model's current message as already seen, so the refresh below does not take
    // it for a fresh one and drop a dismissal.
    m_seenMessage = m_model ? m_model->lastMessage() : std::nullopt;
    emit modelChanged();
    if (refresh())
        emit changed();
}

CleanController *IPhoneBackupPagePresenter::cleanController() const
{
    return m_cleanController;
}

void IPhoneBackupPagePresenter::setCleanController(CleanController *controller)
{
    if (m_cleanController == controller)
        return;
    m_cleanController = controller;
    emit modelChanged();
}

QList<IPhoneBackup> IPhoneBackupPagePresenter::backups() const
{
    return m_model ? m_model->backups() : QList<IPhoneBackup>();
}

// Rebuilds the snapshot and both row lists, and returns whether the snapshot changed. It does not
// emit changed() itself; callers do. Hover and row selection are not compared as such, so callers
// that change them emit regardless of the result.
bool IPhoneBackupPagePresenter::refresh()
{
    const QList<IPhoneBackup> all = backups();
    const QDateTime now = m_model ? m_model->now() : QDateTime::currentDateTimeUtc();
    // Any change of message, including to none, ends a dismissal. After a dismissed "A", a refresh
    // that sees no message lets a later "A" show again.
    if (m_model && m_model->lastMessage() != m_seenMessage) {
        m_seenMessage = m_model->lastMessage();
        m_dismissedMessage.reset();
    }
    Published next;
    next.isScanning = m_model && m_model->isScanning();
    next.isDeleting = m_model && m_model->isDeleting();
    // Stricter than the model, which would accept a listing during a move.
    next.rescanEnabled = m_model && !next.isScanning && !next.isDeleting;
    next.hasScanned = m_model && m_model->hasScanned();
    next.errorMessage = m_model ? m_model->errorMessage().value_or(QString()) : QString();
    next.lastMessage = m_model ? m_model->lastMessage() : std::nullopt;
    next.backupCount = int(all.size());
    next.totalBytes = IPhoneBackups::totalBytes(all);
    next.countsText = formatText(localizedText(QStringLiteral("%lld 份备份 · %lld 台设备")),
                                 {qint64(all.size()), qint64(IPhoneBackups::deviceCount(all))});
    next.latestText = dateText(IPhoneBackups::latestBackupDate(all));
    const int encrypted = IPhoneBackups::encryptedCount(all);
    next.encryptedText = QString::number(encrypted) + QStringLiteral(" / ") + QString::number(all.size());
    next.allEncrypted = m_model && encrypted == all.size();
    next.visible = visibleBackups(all, m_filter, m_sort, now);
    // The move started by confirmDelete has ended. If the backup is still listed the move failed
    // and the selection stays; if it is gone a new one is chosen. This needs next.visible and must
    // come before next.shown, which is resolved from m_selectedID.
    if (m_deletingID && !next.isDeleting) {
        const bool kept =
            std::any_of(all.begin(), all.end(), [this](const IPhoneBackup &b) { return b.id == *m_deletingID; });
        if (!kept)
            m_selectedID = selectionAfterRemoval(all, next.visible);
        m_deletingID.reset();
    }
    next.shown = selectedBackup(all, next.visible, m_selectedID);
    next.attentionCount = IPhoneBackupPage::attentionCount(all, now);
    next.showsStaleWarning = next.shown && IPhoneBackups::isStale(*next.shown, now);
    // Compared before the move below, which leaves next unusable; from there on the code reads
    // m_published.
    const bool differs = !(next == m_published);
    m_published = std::move(next);

    const qint64 total = m_published.totalBytes;
    // Indices come from all backups, not the visible ones, so filtering or sorting does not
    // recolour a backup.
    const QHash<QString, int> colours = colorIndices(all);
    const std::optional<IPhoneBackup> &shown = m_published.shown;
    const auto row = [&](const IPhoneBackup &b) {
        IPhoneBackupRow r;
        r.id = b.id;
        r.deviceName = b.deviceName;
        r.details = rowDetails(b);
        r.isIpad = isIpad(b);
        r.isEncrypted = b.isEncrypted;
        r.isStale = IPhoneBackups::isStale(b, now);
        r.sizeText = byteText(b.bytes);
        r.shareText = IPhoneBackups::shareText(b.bytes, total);
        r.shareCaption = b.isEncrypted ? formatText(localizedText(QStringLiteral("已加密 · %@")), {r.shareText})
                                       : formatText(localizedText(QStringLiteral("占总量 %@")), {r.shareText});
        // Avoids dividing by zero when the backups have no bytes; otherwise 25 of 100 bytes gives
        // 0.25.
        r.fraction = total < 1 ? 0.0 : double(b.bytes) / double(total);
        r.colorIndex = colours.value(b.id);
        r.tooltip = b.deviceName + QStringLiteral(" · ") + r.sizeText;
        r.selected = shown && shown->id == b.id;
        // Hovering a backup in either the list or the bar highlights it in both, as both are built
        // by this function from the same hovered id.
        r.highlighted = r.selected || (m_hoveredID && *m_hoveredID == b.id);
        return r;
    };
    QList<IPhoneBackupRow> rows;
    for (const IPhoneBackup &b : std::as_const(m_published.visible))
        rows.append(row(b));
    m_rows->setRecords(std::move(rows));
    QList<IPhoneBackupRow> segments;
    // The segments cover every backup whatever the filter, so their fractions relate to the same
    // total as the rows.
    for (const IPhoneBackup &b : distributionOrder(all))
        segments.append(row(b));
    m_segments->setRecords(std::move(segments));
    return differs;
}

bool IPhoneBackupPagePresenter::showsBanner() const
{
    // A dismissal is remembered by its text, so it hides only that message and a different one
    // shows at once.
    return m_published.lastMessage && m_published.lastMessage != m_dismissedMessage;
}

QString IPhoneBackupPagePresenter::bannerText() const
{
    return showsBanner() ? *m_published.lastMessage : QString();
}

bool IPhoneBackupPagePresenter::showsEmptyCard() const
{
    // An error suppresses the card, since a failed listing does not show that there are no
    // backups.
    return !isScanning() && m_published.backupCount == 0 && errorMessage().isEmpty();
}

QString IPhoneBackupPagePresenter::emptyTitle() const
{
    return m_published.hasScanned ? localizedText(QStringLiteral("没有发现本地 iPhone / iPad 备份。"))
                                  : localizedText(QStringLiteral("还没有扫描备份。"));
}

QString IPhoneBackupPagePresenter::allFilterTitle() const
{
    return formatText(localizedText(QStringLiteral("全部 (%lld)")), {qint64(m_published.backupCount)});
}

QString IPhoneBackupPagePresenter::attentionFilterTitle() const
{
    return formatText(localizedText(QStringLiteral("需留意 (%lld)")), {qint64(m_published.attentionCount)});
}

QString IPhoneBackupPagePresenter::filterText() const
{
    return m_filter == Filter::attention ? QStringLiteral("attention") : QStringLiteral("all");
}

QString IPhoneBackupPagePresenter::sortText() const
{
    return m_sort == Sort::date ? QStringLiteral("date") : QStringLiteral("size");
}

QString IPhoneBackupPagePresenter::sortTitle() const
{
    return m_sort == Sort::date ? localizedText(QStringLiteral("按最近备份"))
                                : localizedText(QStringLiteral("按占用最大"));
}

QString IPhoneBackupPagePresenter::totalText() const
{
    return byteText(m_published.totalBytes);
}

QString IPhoneBackupPagePresenter::attentionText() const
{
    return formatText(localizedText(QStringLiteral("%lld 项")), {qint64(m_published.attentionCount)});
}

QString IPhoneBackupPagePresenter::detailModelLine() const
{
    return m_published.shown ? modelLine(*m_published.shown) : QString();
}

QString IPhoneBackupPagePresenter::detailSizeText() const
{
    return m_published.shown ? byteText(m_published.shown->bytes) : QString();
}

QString IPhoneBackupPagePresenter::detailShareText() const
{
    // The code below dereferences the shown backup without a test, so showsDetailShare() must be
    // false when there is none.
    if (!showsDetailShare())
        return {};
    return formatText(localizedText(QStringLiteral("占总备份 %@")),
                      {IPhoneBackups::shareText(m_published.shown->bytes, m_published.totalBytes)});
}

QString IPhoneBackupPagePresenter::detailDateText() const
{
    return m_published.shown ? dateText(m_published.shown->lastBackup) : QString();
}

QString IPhoneBackupPagePresenter::detailPathText() const
{
    // A shortened path for display; copyPath and reveal use the backup's url instead.
    return m_published.shown ? QStringLiteral("MobileSync/Backup/") + m_published.shown->id : QString();
}

QString IPhoneBackupPagePresenter::copiedField() const
{
    // The mark belongs to the backup it was copied from: showing another one hides it, and going
    // back before the timer fires brings it back.
    if (!m_copied || !m_published.shown || m_copied->second != m_published.shown->id)
        return {};
    return m_copied->first == CopyField::udid ? QStringLiteral("udid") : QStringLiteral("path");
}

QString IPhoneBackupPagePresenter::deleteMessage() const
{
    if (!m_pendingDelete)
        return {};
    return formatText(localizedText(
                          QStringLiteral("「%@」的本地备份将移入废纸篓，可在删除历史中恢复；清空废纸篓后无法恢复。")),
                      {m_pendingDelete->deviceName});
}

void IPhoneBackupPagePresenter::appear()
{
    if (m_model)
        m_model->scanIfNeeded();
}

void IPhoneBackupPagePresenter::rescan()
{
    if (m_model)
        m_model->scan();
}

void IPhoneBackupPagePresenter::setFilter(const QString &filter)
{
    // Any text other than "attention" selects all.
    const Filter next = filter == QLatin1String("attention") ? Filter::attention : Filter::all;
    m_filter = next;
    const QDateTime now = m_model ? m_model->now() : QDateTime::currentDateTimeUtc();
    // Uses the new filter, so m_filter has to be set first; refresh() then resolves the shown
    // backup from the adjusted id.
    m_selectedID = selectionAfterFilter(m_selectedID, visibleBackups(backups(), m_filter, m_sort, now));
    refresh();
    emit changed();
}

void IPhoneBackupPagePresenter::showAll()
{
    if (m_filter == Filter::all)
        return;
    // The selection needs no adjusting, because widening the filter cannot hide a backup that was
    // visible.
    m_filter = Filter::all;
    refresh();
    emit changed();
}

void IPhoneBackupPagePresenter::setSort(const QString &sort)
{
    const Sort next = sort == QLatin1String("date") ? Sort::date : Sort::size;
    if (m_sort == next)
        return;
    m_sort = next;
    refresh();
    emit changed();
}

void IPhoneBackupPagePresenter::select(const QString &id)
{
    // Compares with the explicit choice, not with the backup shown by default. Selecting the one
    // already shown therefore still stores it, and it stays shown when the sort order changes.
    if (m_selectedID == id)
        return;
    m_selectedID = id;
    refresh();
    emit changed();
}

void IPhoneBackupPagePresenter::setHovered(const QString &id, bool hovered)
{
    if (hovered) {
        if (m_hoveredID == id)
            return;
        m_hoveredID = id;
    } else {
        // Ignores a leave for a backup that is no longer the hovered one. If the pointer goes from
        // A to B and B's enter arrives first, the late leave of A must not clear B.
        if (m_hoveredID != id)
            return;
        m_hoveredID.reset();
    }
    refresh();
    emit changed();
}

void IPhoneBackupPagePresenter::locate(const QString &id)
{
    const QList<IPhoneBackup> all = backups();
    const auto found = std::find_if(all.begin(), all.end(), [&id](const IPhoneBackup &b) { return b.id == id; });
    if (found == all.end())
        return;
    // Drops the filter only when it would hide the backup, so the located one has a row in the
    // list.
    if (m_filter == Filter::attention && m_model && !IPhoneBackups::needsAttention(*found, m_model->now()))
        m_filter = Filter::all;
    m_selectedID = id;
    refresh();
    emit changed();
}

void IPhoneBackupPagePresenter::selectNeighbour(int step)
{
    if (m_published.visible.isEmpty())
        return;
    // Stays 0 when the shown backup is filtered out, so stepping then starts from the first row.
    int at = 0;
    for (int i = 0; i < m_published.visible.size(); ++i) {
        if (m_published.shown && m_published.visible.at(i).id == m_published.shown->id)
            at = i;
    }
    // Stops at the ends without wrapping: with three rows, at 2 and step 1 gives 3, clamped back
    // to 2.
    const int next = std::clamp(at + step, 0, int(m_published.visible.size()) - 1);
    select(m_published.visible.at(next).id);
}

void IPhoneBackupPagePresenter::requestTrash()
{
    if (!trashEnabled() || m_pendingDelete)
        return;
    // Keeps a copy, so the dialog and the confirmed move refer to the backup asked about even if
    // the selection changes meanwhile.
    m_pendingDelete = m_published.shown;
    emit changed();
}

void IPhoneBackupPagePresenter::cancelDelete()
{
    if (!m_pendingDelete)
        return;
    m_pendingDelete.reset();
    emit changed();
}

void IPhoneBackupPagePresenter::confirmDelete()
{
    if (!m_pendingDelete)
        return;
    // Copied out first because the reset destroys the stored value.
    const IPhoneBackup backup = *m_pendingDelete;
    m_pendingDelete.reset();
    emit changed();
    // Checked again here because the model may have been replaced or have started a move since the
    // request.
    if (!m_model || m_model->isDeleting())
        return;
    // Set before the move starts, as the model emits changed() from within moveToTrash. Its
    // deleting flag is already up by then, so a refresh during the move keeps this id.
    m_deletingID = backup.id;
    // If the move is refused, the callback clears the id before refuse() reports the reason, so no
    // later refresh waits on a move that never began.
    CleanController::startJournaledMove(
        m_cleanController,
        [this](const QString &why) {
            m_deletingID.reset();
            m_model->refuse(why);
        },
        [&](const JournaledMove &move) { return m_model->moveToTrash(backup, move); });
}

void IPhoneBackupPagePresenter::copy(CopyField field, const QString &text)
{
    if (!m_published.shown)
        return;
    DesktopActions::copyText(text);
    m_copied = std::make_pair(field, m_published.shown->id);
    // Restarts a timer already running, so a second copy gets the full feedback time.
    m_copyTimer.start();
    emit changed();
}

void IPhoneBackupPagePresenter::copyIdentifier()
{
    if (m_published.shown)
        copy(CopyField::udid, m_published.shown->id);
}

void IPhoneBackupPagePresenter::copyPath()
{
    if (m_published.shown)
        copy(CopyField::path, m_published.shown->url);
}

void IPhoneBackupPagePresenter::reveal() const
{
    if (m_published.shown)
        DesktopActions::revealItems({m_published.shown->url});
}

void IPhoneBackupPagePresenter::dismissBanner()
{
    if (!showsBanner())
        return;
    // No refresh is needed: showsBanner() compares this with the snapshot directly.
    m_dismissedMessage = m_published.lastMessage;
    emit changed();
}
