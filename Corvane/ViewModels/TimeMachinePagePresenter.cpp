/*
 * Turns the snapshot model into timeline rows, a block of texts and flags for the page, and the
 * details of the selected snapshot. Changes in the model are scheduled, while calls made through
 * the presenter update at once; both end in update(), which reads the model through read(). The
 * time zone decides the day grouping and the times shown, so changing it rebuilds everything.
 * Deletion runs from request to confirm or cancel on a held copy of the snapshot, which also
 * supplies the confirmation text.
 */
#include "ViewModels/TimeMachinePagePresenter.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"

#include <cerrno>

namespace {

using Row = SnapshotTimelineRow;

// The startup volume (snapper's root configuration, or the macOS listing) by that name, any
// other volume by its mount point.
bool onStartupVolume(const TimeMachineSnapshot &snapshot)
{
    return snapshot.config.isEmpty() || snapshot.volume == QLatin1String("/");
}

QString sizeOf(const TimeMachineSnapshot &snapshot)
{
    // The test is for presence, not for zero: a snapshot with 0 private bytes shows a size, and
    // only a missing value gives the unreadable text.
    return snapshot.privateBytes ? formatByteCount(quint64(*snapshot.privateBytes))
                                 : localizedText(QStringLiteral("无法读取"));
}

} // namespace

// The list identifies rows by their snapshot id. The id goes to QML as text without braces, and
// select() parses that same text back.
TimeMachinePagePresenter::TimeMachinePagePresenter(QObject *parent)
    : QObject(parent),
      m_rows(new RecordList<Row, QUuid>([](const Row &row) { return row.id; },
                                        {
                                            {Row::IdRole, "snapshotId",
                                             [](const Row &r) { return r.id.toString(QUuid::WithoutBraces); }},
                                            {Row::DayTextRole, "dayText", [](const Row &r) { return r.dayText; }},
                                            {Row::TimeTextRole, "timeText", [](const Row &r) { return r.timeText; }},
                                            {Row::SizeTextRole, "sizeText", [](const Row &r) { return r.sizeText; }},
                                            {Row::DescriptionTextRole, "descriptionText",
                                             [](const Row &r) { return r.descriptionText; }},
                                            {Row::IsNewestRole, "isNewest", [](const Row &r) { return r.isNewest; }},
                                            {Row::SelectedRole, "selected", [](const Row &r) { return r.selected; }},
                                        },
                                        this))
{ }

void TimeMachinePagePresenter::setModel(TimeMachineSnapshotModel *model)
{
    if (m_model == model)
        return;
    // Drops the old model's connection so that it can no longer schedule updates of this page.
    QObject::disconnect(m_connection);
    m_model = model;
    if (m_model)
        m_connection = connect(m_model, &TimeMachineSnapshotModel::changed, this, [this] { m_turn.schedule(); });
    emit modelChanged();
    update();
}

void TimeMachinePagePresenter::setTimeZone(const QTimeZone &zone)
{
    m_zone = zone;
    // Day headings and times all depend on the zone, so the rows are rebuilt although the model
    // has not changed.
    update();
}

void TimeMachinePagePresenter::update()
{
    QList<Row> rows;
    Published next = read(rows);
    // Compared before the move below empties the new value. The rows are outside Published and are
    // therefore set regardless of the result.
    const bool same = next == m_published;
    m_published = std::move(next);
    m_rows->setRecords(rows);
    if (!same)
        emit changed();
}

// Fills the rows through the parameter and returns the rest. It leaves early without a model, and
// again without a selection, so later fields keep their defaults in those cases.
TimeMachinePagePresenter::Published TimeMachinePagePresenter::read(QList<Row> &rows) const
{
    Published p;
    const TimeMachineSnapshotModel *model = m_model;
    const bool hasLoaded = model && model->hasLoaded();
    const bool hasError = model && model->error();
    const bool isEmpty = !model || model->snapshots().isEmpty();

    p.isBusy = model && model->isBusy();
    // The condition groups as (not loaded or stale), so a stale list is also reported as an
    // unknown count instead of an old number.
    p.countText = !hasLoaded || model->isStale() ? localizedText(QStringLiteral("快照数量未知"))
                                                 : formatText(localizedText(QStringLiteral("%lld 个本地快照")),
                                                              {qint64(model->snapshots().size())});
    p.readButtonTitle = hasLoaded ? localizedText(QStringLiteral("刷新")) : localizedText(QStringLiteral("读取快照"));
    p.notice = model ? model->notice().value_or(QString()) : QString();
    p.errorText = model ? model->error().value_or(QString()) : QString();
    // After a failed refresh the earlier list stays visible with this note; an error before the
    // first load shows neither the list nor the note.
    p.showsStaleNote = hasError && hasLoaded;
    p.showsList = hasLoaded && !isEmpty;
    // An error rules this out, so a failed read is not presented as having no snapshots.
    p.showsEmpty = hasLoaded && isEmpty && !hasError;
    // The invitation to read appears only in the untouched state: a model is set, nothing is
    // loaded or running, and no error is reported.
    p.showsInvitation = model && !hasLoaded && !p.isBusy && !hasError;
    p.diagnosticsText = model ? model->diagnostics() : QString();
    if (!model)
        return p;

    const TimeMachineSnapshotService::VolumeFacts &facts = model->volumeFacts();
    QStringList parts;
    if (!facts.fileSystem.isEmpty())
        parts << facts.fileSystem;
    if (facts.snapperInstalled)
        parts << QStringLiteral("snapper");
    p.volumeCaption = parts.join(QStringLiteral(" · "));

    const auto &snapshots = model->snapshots();
    const auto selectedID = model->selectedID();
    for (qsizetype i = 0; i < snapshots.size(); ++i) {
        const TimeMachineSnapshot &s = snapshots.at(i);
        const QDate day = s.date.toTimeZone(m_zone).date();
        Row row;
        row.id = s.id;
        // Only the first row of a run of equal days carries the heading. For May 3 09:00, May 3
        // 08:00 and May 2 22:00, the first and third rows get one and the second stays empty. The
        // days are compared in the chosen zone, since a snapshot near midnight can fall on another
        // date there.
        if (i == 0 || snapshots.at(i - 1).date.toTimeZone(m_zone).date() != day)
            row.dayText = formatDate(s.date, m_zone);
        row.timeText = s.date.toTimeZone(m_zone).time().toString(QStringLiteral("HH:mm:ss"));
        row.sizeText = sizeOf(s);
        row.descriptionText = s.description.simplified(); // one line in the row
        // Relies on the model listing the newest snapshot first, as does the deletion note below.
        row.isNewest = i == 0;
        row.selected = selectedID && *selectedID == s.id;
        rows.append(row);
    }

    p.selected = model->selectedSnapshot();
    if (!p.selected)
        return p;
    const TimeMachineSnapshot &chosen = *p.selected;
    p.createdText = dateTimeText(chosen.date);
    if (onStartupVolume(chosen))
        p.volumeText = localizedText(QStringLiteral("启动数据卷"));
    else if (chosen.volume.isEmpty())
        p.volumeText = formatText(localizedText(QStringLiteral("snapper 配置「%@」")), {chosen.config});
    else
        p.volumeText = chosen.volume;
    p.sizeText = sizeOf(chosen);
    // Three cases: a known size gets a note on what exclusive size means, ENODATA is explained as
    // quotas being off, and any other outcome, including a missing error code, gets the general
    // advice.
    if (chosen.privateBytes)
        p.sizeNote = localizedText(QStringLiteral("快照独占大小，不等于删除后立即释放的空间。"));
    else if (chosen.sizeErrorCode == ENODATA)
        p.sizeNote =
            localizedText(QStringLiteral("btrfs 未开启配额，无法读取独占大小。可用 snapper setup-quota 开启后刷新。"));
    else
        p.sizeNote = localizedText(QStringLiteral("系统未返回此快照的大小，请检查权限后刷新。"));
    p.identityLines = {chosen.name, chosen.id.toString(QUuid::WithoutBraces).toUpper()};
    // The raw error number is added to the identity lines only when a code is present.
    if (chosen.sizeErrorCode)
        p.identityLines.append(formatText(QStringLiteral("qgroup size errno=%d"), {qint64(*chosen.sizeErrorCode)}));
    // first() requires a non-empty list, so this depends on selectedSnapshot() returning a value
    // only while the list has entries.
    const bool newest = snapshots.first().id == chosen.id;
    p.deletionNote =
        newest ? localizedText(QStringLiteral("默认保留最近一次快照，供本机恢复使用。"))
               : localizedText(QStringLiteral("删除此项会失去这个本地还原点。实际回收空间无法按快照数量推算。"));
    p.deleteEnabled = model->canDelete(chosen);
    return p;
}

QString TimeMachinePagePresenter::dateTimeText(const QDateTime &date) const
{
    const QDateTime local = date.toTimeZone(m_zone);
    // The date follows the display locale's short form, while the time keeps a fixed 24-hour
    // pattern with seconds, which tells apart snapshots made within the same minute.
    return displayLocale().toString(local.date(), QLocale::ShortFormat) + QLatin1Char(' ')
           + local.time().toString(QStringLiteral("HH:mm:ss"));
}

QString TimeMachinePagePresenter::confirmationMessage() const
{
    if (!m_pending)
        return {};
    // The numbered specifiers tie each argument to its place, so a translation can name the time
    // before the volume.
    if (!onStartupVolume(*m_pending) && !m_pending->volume.isEmpty())
        return formatText(localizedText(QStringLiteral("将删除 %1$@ 上 %2$@ "
                                                       "的本地还原点。操作无法撤销，不会移入废纸篓，外置备份不在操作"
                                                       "范围内。需要管理员授权。")),
                          {m_pending->volume, dateTimeText(m_pending->date)});
    return formatText(localizedText(
                          QStringLiteral("将删除启动数据卷上 %@ "
                                         "的本地还原点。操作无法撤销，不会移入废纸篓，外置备份不在操作范围内。"
                                         "需要管理员授权。")),
                      {dateTimeText(m_pending->date)});
}

void TimeMachinePagePresenter::setShowsDiagnostics(bool shows)
{
    if (m_showsDiagnostics == shows)
        return;
    m_showsDiagnostics = shows;
    emit pageStateChanged();
}

void TimeMachinePagePresenter::refresh()
{
    if (!m_model)
        return;
    m_model->refresh();
    // Updates directly so that whatever refresh() has already changed in the model is published
    // when this call returns.
    update();
}

void TimeMachinePagePresenter::select(const QString &id)
{
    if (!m_model)
        return;
    // Text that is not a valid id parses to a null QUuid, which is handed to the model like any
    // other id.
    m_model->setSelectedID(QUuid::fromString(id));
    update();
}

void TimeMachinePagePresenter::requestDeletion()
{
    if (!deleteEnabled() || m_pending)
        return;
    // Keeps a copy of the selected snapshot, so the confirmation goes on naming, and later
    // deletes, this one even if the selection or the list changes meanwhile.
    m_pending = m_published.selected;
    emit pageStateChanged();
}

void TimeMachinePagePresenter::cancelDeletion()
{
    if (!m_pending)
        return;
    m_pending.reset();
    emit pageStateChanged();
}

void TimeMachinePagePresenter::confirmDeletion()
{
    if (!m_pending)
        return;
    // Copied out first because reset() destroys the held value. Clearing it before the removal
    // closes the confirmation and makes a second confirm return at the guard.
    const TimeMachineSnapshot snapshot = *m_pending;
    m_pending.reset();
    emit pageStateChanged();
    if (!m_model)
        return;
    m_model->remove(snapshot);
    update();
}
