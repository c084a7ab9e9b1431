/*
 * Holds the found trace groups as list rows, turns them into display texts, and moves the ticked
 * ones to the Trash. The rows are the only store of the groups, while the selection is a separate
 * set of trace ids that each rebuild of the rows turns into ticks. Scans and cleans take copies of
 * what they need to a background thread and hand their result to a callback, which updates the
 * selection first, then the rows, then the busy flag, and only then signals. A finished clean
 * drops what was moved and ends by asking for a new scan.
 */
#include "ViewModels/PrivacyModel.h"

#include "Foundation/Background.h"
#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/Saturating.h"
#include "Foundation/TextFormat.h"
#include "Platform/HomeFolder.h"
#include "Services/CleanerEngine.h"
#include "Services/RunningApplications.h"
#include "Platform/NativePath.h"

namespace {

// Negative counts become 0 before the cast, because -1 as an unsigned 64-bit number would show as
// an enormous size.
QString byteText(qint64 bytes)
{
    return formatByteCount(quint64(qMax<qint64>(0, bytes)));
}

// Chrome's traces also take Chromium's profiles (~/.config/chromium): a group is named after
// the browser whose profile folders it found.
QString shownText(const PrivacyGroup &group, const QString &text)
{
    // An absent application name also differs from "Chrome", so such groups keep their text.
    if (group.trace.appName != QLatin1String("Chrome"))
        return text;
    bool chrome = false;
    bool chromium = false;
    for (const JunkItem &item : group.items) {
        if (item.url.contains(QLatin1String("/.config/chromium/")))
            chromium = true;
        else
            chrome = true;
    }
    // Without a Chromium path the text stays as it is, also for a group with no items. Otherwise
    // every "Chrome" in it is replaced: by "Chromium" if all items lie in that folder, by "Chrome
    // / Chromium" if both kinds were found.
    if (!chromium)
        return text;
    QString out = text;
    return out.replace(QLatin1String("Chrome"),
                       chrome ? QStringLiteral("Chrome / Chromium") : QStringLiteral("Chromium"));
}

// Decides what may be ticked, in toggle() and after a scan. It is stricter than cleanableGroups(),
// which still lets review-only groups through.
bool cleanable(const PrivacyGroup &group)
{
    return !group.isAppRunning && !group.isReviewOnly();
}

// A background process gets its own wording, since the application may have no window left for the
// user to close.
QString runningNotice(const PrivacyGroup &group)
{
    if (!group.isAppRunning)
        return {};
    if (group.hasBackgroundProcess)
        return formatText(localizedText(QStringLiteral("「%@」已退出前台，但仍有后台进程在运行。请完全退出后再清理。")),
                          {group.trace.appName.value_or(QStringLiteral("对应 App"))});
    return formatText(localizedText(QStringLiteral("请先退出「%@」再清理")),
                      {group.trace.appName.value_or(localizedText(QStringLiteral("对应 App")))});
}

} // namespace

// Builds the list with the trace id as each row's key, which is what toggle() looks rows up by.
// The texts are derived from the row's group on reading, so nothing but the group and its tick is
// stored.
PrivacyGroupRowList *newPrivacyGroupRowList(QObject *parent)
{
    using R = PrivacyGroupRow;
    return new PrivacyGroupRowList(
        [](const R &row) { return row.group.trace.id; },
        {
            {R::TraceIdRole, "traceID", [](const R &r) { return QVariant(r.group.trace.id); }},
            {R::TitleRole, "title",
             [](const R &r) { return QVariant(shownText(r.group, localizedText(r.group.trace.title))); }},
            {R::TagRole, "tag",
             [](const R &r) { return QVariant(QLatin1Char('[') + r.group.trace.tag + QLatin1Char(']')); }},
            {R::DetailRole, "detail",
             [](const R &r) { return QVariant(shownText(r.group, localizedText(r.group.trace.detail))); }},
            {R::ConsequenceRole, "consequence",
             [](const R &r) { return QVariant(shownText(r.group, localizedText(r.group.trace.consequence))); }},
            {R::RiskRole, "risk", [](const R &r) { return QVariant(rawValue(r.group.trace.risk)); }},
            {R::IsDangerRole, "isDanger", [](const R &r) { return QVariant(r.group.trace.risk == Risk::danger); }},
            {R::IsAppRunningRole, "isAppRunning", [](const R &r) { return QVariant(r.group.isAppRunning); }},
            {R::SelectedRole, "selected", [](const R &r) { return QVariant(r.selected); }},
            {R::SummaryRole, "summary",
             [](const R &r) {
                 return QVariant(formatText(localizedText(QStringLiteral("%lld 项 · %@")),
                                            {qint64(r.group.items.size()), byteText(r.group.bytes())}));
             }},
            {R::FileNamesRole, "fileNames",
             [](const R &r) {
                 QStringList names;
                 for (const JunkItem &item : r.group.items.mid(0, 3))
                     names.append(NativePath::display(item.displayName.value_or(item.url)));
                 return QVariant(names);
             }},
            {R::FileSizesRole, "fileSizes",
             [](const R &r) {
                 // Takes the same first three items in the same order as the file names, so that
                 // entry i of both lists describes one file. With fewer than three items, mid()
                 // returns what there is.
                 QStringList sizes;
                 for (const JunkItem &item : r.group.items.mid(0, 3))
                     sizes.append(byteText(item.allocatedSize));
                 return QVariant(sizes);
             }},
            {R::MoreFilesRole, "moreFiles",
             [](const R &r) {
                 // With 5 items, 3 are named and the text speaks of 2 more; with 3 or fewer it is
                 // empty.
                 const qsizetype more = r.group.items.size() - 3;
                 return QVariant(more > 0
                                     ? formatText(localizedText(QStringLiteral("… 另有 %lld 个文件")), {qint64(more)})
                                     : QString());
             }},
            {R::RunningNoticeRole, "runningNotice",
             [](const R &r) { return QVariant(shownText(r.group, runningNotice(r.group))); }},
            {R::ReviewOnlyRole, "reviewOnly", [](const R &r) { return QVariant(r.group.isReviewOnly()); }},
            {R::ReviewNoticeRole, "reviewNotice",
             [](const R &r) {
                 // The first item's reason stands for the whole group; first() needs a non-empty
                 // list.
                 return QVariant(r.group.isReviewOnly() ? r.group.items.first().reviewOnly.value_or(QString())
                                                        : QString());
             }},
        },
        parent);
}

PrivacyModel::PrivacyModel(QObject *parent) : PrivacyModel(Environment{}, parent) { }

// Fills in whatever the caller left unset. Home and the running lookup must come before the
// default clean, which copies both into its closure.
PrivacyModel::PrivacyModel(Environment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment))
{
    if (m_environment.home.isEmpty())
        m_environment.home = HomeFolder::real();
    if (!m_environment.running)
        m_environment.running = [](bool includeBackgroundOnly) {
            return runningApplicationBundleIDs(includeBackgroundOnly);
        };
    if (!m_environment.collect)
        m_environment.collect = [](const QString &home, const QSet<QString> &all, const QSet<QString> &foreground) {
            return PrivacyScan::collectGroups(home, all, foreground);
        };
    if (!m_environment.clean) {
        m_environment.clean = [home = m_environment.home, running = m_environment.running](const QList<JunkItem> &items,
                                                                                           CleanJournal &journal) {
            // Passed on as a function, not as a finished set, so the running applications can be
            // asked for during the clean instead of being taken from the last scan.
            const auto all = [running] { return running(true); };
            const CleanerEngine engine(home, CleanerEngine::Providers{all, {}, {}, {}});
            return PrivacyScan::clean(items, engine, all, journal);
        };
    }
    m_rows = newPrivacyGroupRowList(this);
}

// The selection is set before applyGroups(), which reads it to tick the rows.
PrivacyModel::PrivacyModel(Environment environment, const InitialState &initial, QObject *parent)
    : PrivacyModel(std::move(environment), parent)
{
    m_selection = initial.selection;
    m_isScanning = initial.isScanning;
    m_isCleaning = initial.isCleaning;
    m_lastMessage = initial.lastMessage;
    m_skippedReasons = initial.skippedReasons;
    applyGroups(initial.groups);
}

QList<PrivacyGroup> PrivacyModel::groups() const
{
    QList<PrivacyGroup> out;
    for (const PrivacyGroupRow &row : m_rows->records())
        out.append(row.group);
    return out;
}

// Recomputes each row's tick from the selection, so any change to m_selection has to be followed
// by a call to this.
void PrivacyModel::applyGroups(const QList<PrivacyGroup> &groups)
{
    QList<PrivacyGroupRow> rows;
    for (const PrivacyGroup &group : groups)
        rows.append({group, m_selection.contains(group.trace.id)});
    m_rows->setRecords(std::move(rows));
}

QList<PrivacyGroup> PrivacyModel::cleanableGroups() const
{
    QList<PrivacyGroup> out;
    for (const PrivacyGroupRow &row : m_rows->records()) {
        if (!row.group.isAppRunning)
            out.append(row.group);
    }
    return out;
}

// Filters twice: by group (ticked, application not running) and by item. A ticked group of 5 items
// with 2 for review only yields 3.
QList<JunkItem> PrivacyModel::selectedItems() const
{
    QList<JunkItem> items;
    for (const PrivacyGroup &group : cleanableGroups()) {
        if (!m_selection.contains(group.trace.id))
            continue;
        for (const JunkItem &item : group.items) {
            if (!item.reviewOnly)
                items.append(item);
        }
    }
    return items;
}

// Measured over the same list that clean() takes, so the amount shown and the items moved follow
// one set of rules.
qint64 PrivacyModel::selectedBytes() const
{
    return totalPromisedBytes(selectedItems());
}

void PrivacyModel::scan()
{
    if (m_isScanning)
        return;
    m_isScanning = true;
    emit changed();
    // The work gets a copy of the environment and so never touches the model's members from the
    // other thread.
    Background::runInBackground(
        this,
        [environment = m_environment] {
            return environment.collect(environment.home, environment.running(true), environment.running(false));
        },
        [this](const QList<PrivacyGroup> &groups) {
            // The selection is read when the result arrives, so ticks changed while the scan ran
            // are respected.
            QSet<QString> kept;
            for (const PrivacyGroup &group : groups) {
                if (cleanable(group) && m_selection.contains(group.trace.id))
                    kept.insert(group.trace.id);
            }
            m_selection = std::move(kept);
            applyGroups(groups);
            // Cleared before the signals, so a slot that answers them can already start another
            // scan.
            m_isScanning = false;
            emit changed();
            emit scanFinished();
        },
        Background::userInitiated);
}

void PrivacyModel::toggle(const QString &traceID)
{
    const PrivacyGroupRow *row = m_rows->rows().find(traceID);
    if (!row || !cleanable(row->group))
        return;
    // remove() returns false if the id was not there, which makes this pair a toggle.
    if (!m_selection.remove(traceID))
        m_selection.insert(traceID);
    applyGroups(groups());
    emit changed();
}

// Drops the reasons left by an earlier clean, which would not belong to this message. Selection
// and rows stay, so the user can try again.
void PrivacyModel::refuse(const QString &message)
{
    m_lastMessage = message;
    m_lastMessageIsFailure = true;
    m_skippedReasons.clear();
    emit changed();
}

bool PrivacyModel::clean(const JournaledMove &move)
{
    // The list is fixed here; ticks changed while the clean runs do not affect what is moved.
    const QList<JunkItem> items = selectedItems();
    if (items.isEmpty() || m_isCleaning)
        return false;
    m_isCleaning = true;
    emit changed();
    Background::runInBackground(
        this,
        [clean = m_environment.clean, items, move] {
            const CleanOperation operation = clean(items, move.journal());
            // Handed over here, so that the history gets it whether this model lives or not.
            move.finish(operation);
            return operation;
        },
        [this](const CleanOperation &operation) { finishClean(operation); }, Background::userInitiated);
    // True means started, not succeeded; the outcome arrives through finishClean().
    return true;
}

void PrivacyModel::finishClean(const CleanOperation &operation)
{
    // The history holds it already (the move handed it over).

    // What reached the Trash is never offered again, whatever the rescan finds.
    QSet<QString> moved;
    QStringList failures;
    for (const CleanRecord &one : operation.records) {
        // Moved items are matched by path: the record's originalPath against the item's url.
        if (one.state == CleanRecord::State::trashed)
            moved.insert(one.originalPath);
        else if (one.state == CleanRecord::State::failed && one.failureReason)
            failures.append(
                formatText(localizedText(QStringLiteral("%@：%@")),
                           {NativePath::display(one.displayName.value_or(one.originalPath)), *one.failureReason}));
    }
    QList<PrivacyGroup> kept;
    // A group of 4 items with 3 moved stays with 1; a group left without items disappears.
    for (PrivacyGroup group : groups()) {
        group.items.removeIf([&moved](const JunkItem &item) { return moved.contains(item.url); });
        if (!group.items.isEmpty())
            kept.append(std::move(group));
    }
    QString message = formatText(localizedText(QStringLiteral("已移入废纸篓 %lld 项 · %@")),
                                 {qint64(operation.trashedCount()), byteText(operation.bytes)});
    const qsizetype failed = operation.failedRecords().size();
    if (failed > 0)
        message += formatText(localizedText(QStringLiteral("，%lld 项失败")), {qint64(failed)});
    m_lastMessage = message;
    // Stays false even when some items failed, because the flag stands for a clean that could not
    // start; single failures are told by the message and the reasons.
    m_lastMessageIsFailure = false;
    m_skippedReasons = failures;
    // Emptied before the rows are rebuilt, so that the remaining groups come out unticked.
    m_selection.clear();
    applyGroups(kept);
    m_isCleaning = false;
    emit changed();
    emit cleanFinished();
    scan();
}
