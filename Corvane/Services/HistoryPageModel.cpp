/*
 * Turns stored clean operations into what a history page draws: lists, counts, sizes, selection
 * and texts. The counts, totals, filters and summaries rest on one visibility test per record, so
 * they agree about hidden records. The page's lists come in steps: operations with a visible
 * record are kept, filter and query narrow them, and the selection is then checked against the
 * narrowed list. The functions share no state and take the current time as an argument; the file
 * system is asked only whether an item exists.
 */
#include "Services/HistoryPageModel.h"

#include "Foundation/Saturating.h"
#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/NativePath.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

#include <sys/stat.h>

namespace {

// Trailing slashes are cut first, otherwise a folder path such as "/a/b/" would give an empty name
// instead of "b". An empty path gives an empty string.
QString lastPathComponent(const QString &path)
{
    qsizetype end = path.size();
    // Stopping at length 1 keeps a path made only of slashes as "/", which is then returned whole.
    while (end > 1 && path.at(end - 1) == QLatin1Char('/'))
        --end;
    const QString trimmed = path.left(end);
    if (trimmed == QLatin1String("/"))
        return trimmed;
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

QString itemsText(qint64 count, const std::optional<QString> &language)
{
    return formatText(localizedText(QStringLiteral("%lld 项"), language), {count});
}

// Negative counts become 0 before the cast, since quint64(-1) would wrap to a number near 2^64 and
// show as a huge size.
QString bytesText(qint64 bytes, const std::optional<QString> &language)
{
    return formatByteCount(quint64(std::max<qint64>(0, bytes)), language);
}

// For trashed, restored and removed records the visibility test is always true. For failed ones it
// takes out those whose target is known to be missing, and for unavailable ones the result is 0.
qint64 countVisible(const CleanOperation &operation, CleanRecord::State state)
{
    return qint64(std::count_if(operation.records.begin(), operation.records.end(), [&](const CleanRecord &record) {
        return record.state == state && HistoryPage::isVisibleRecord(record);
    }));
}

// Japanese also writes month and day with 月 and 日, so rowDateText can use one pattern for both
// languages.
bool writesChineseDates(const QLocale &locale)
{
    return locale.language() == QLocale::Chinese || locale.language() == QLocale::Japanese;
}

} // namespace

QString title(HistoryFilter filter)
{
    switch (filter) {
    case HistoryFilter::all:
        return localizedText(QStringLiteral("全部"));
    case HistoryFilter::recoverable:
        return localizedText(QStringLiteral("可恢复"));
    case HistoryFilter::restored:
        return localizedText(QStringLiteral("已恢复"));
    case HistoryFilter::removed:
        return localizedText(QStringLiteral("已卸载"));
    case HistoryFilter::partial:
        return localizedText(QStringLiteral("失败"));
    }
    return {};
}

namespace HistoryPage {

bool isVisibleRecord(const CleanRecord &record)
{
    if (record.state == CleanRecord::State::unavailable)
        return false;
    // An unset failureTargetMissing counts as false, so a failure stays visible unless its target
    // is recorded as gone.
    if (record.state == CleanRecord::State::failed && record.failureTargetMissing.value_or(false))
        return false;
    return true;
}

QList<CleanRecord> visibleRecords(const CleanOperation &operation)
{
    QList<CleanRecord> out;
    for (const CleanRecord &record : operation.records) {
        if (isVisibleRecord(record))
            out.append(record);
    }
    return out;
}

qint64 visibleRecoverableCount(const CleanOperation &operation)
{
    return countVisible(operation, CleanRecord::State::trashed);
}

qint64 visibleRestoredCount(const CleanOperation &operation)
{
    return countVisible(operation, CleanRecord::State::restored);
}

qint64 visibleRemovedCount(const CleanOperation &operation)
{
    return countVisible(operation, CleanRecord::State::removed);
}

QList<CleanRecord> visibleFailedRecords(const CleanOperation &operation)
{
    QList<CleanRecord> out;
    for (const CleanRecord &record : operation.records) {
        if (record.state == CleanRecord::State::failed && isVisibleRecord(record))
            out.append(record);
    }
    return out;
}

qint64 visibleBytes(const CleanOperation &operation)
{
    qint64 total = 0;
    for (const CleanRecord &record : operation.records) {
        // A negative size is taken as 0 so that it cannot lower the total, and the saturating add
        // holds the sum at the qint64 limit instead of overflowing. The other byte sums on this
        // page follow the same rule.
        if (isVisibleRecord(record))
            total = saturatingAdd(total, std::max<qint64>(0, record.size));
    }
    return total;
}

// Measures from now to the operation's date plus the keep time. An operation 29 days and 1 hour
// old has 23 hours left, 82,800,000 ms, which gives 0 whole days plus 1 for the remainder. One
// dated after now is held at 30. The result 0 means expired, or that one of the dates is invalid.
int daysLeft(const CleanOperation &operation, const QDateTime &now)
{
    if (!operation.date.isValid() || !now.isValid())
        return 0;
    constexpr qint64 dayMs = 86'400'000;
    const qint64 remaining =
        saturatingSub(saturatingAdd(operation.date.toMSecsSinceEpoch(), keepSeconds * 1000), now.toMSecsSinceEpoch());
    if (remaining <= 0)
        return 0;
    // The remainder is tested instead of adding dayMs - 1 before dividing, because that sum could
    // overflow when remaining sits near the qint64 limit.
    const qint64 days = remaining / dayMs + (remaining % dayMs != 0 ? 1 : 0);
    if (days > 29)
        return 30;
    if (days < 1)
        return 0;
    return int(days);
}

bool matchesHistoryQuery(const CleanOperation &operation, const QString &query, const QTimeZone &zone,
                         const std::optional<QString> &language)
{
    const QString needle = query.trimmed();
    if (needle.isEmpty())
        return true;
    const auto contains = [&](const QString &text) { return text.contains(needle, Qt::CaseInsensitive); };
    // The date is tried before the records, so a match on it accepts the operation even if none of
    // its records is visible.
    if (contains(formatDateTime(operation.date, zone, language)))
        return true;
    for (const CleanRecord &record : operation.records) {
        if (!isVisibleRecord(record))
            continue;
        // A present but empty display name is searched as it is.
        if (contains(record.displayName ? *record.displayName : lastPathComponent(record.originalPath)))
            return true;
        if (contains(record.originalPath) || contains(rawValue(record.category)))
            return true;
        if (record.ruleTitle && contains(*record.ruleTitle))
            return true;
        if (record.failureReason && contains(*record.failureReason))
            return true;
        if (contains(title(record.category)))
            return true;
    }
    return false;
}

qint64 historyRecoverableBytes(const QList<CleanOperation> &operations)
{
    qint64 total = 0;
    for (const CleanOperation &operation : operations) {
        for (const CleanRecord &record : operation.records) {
            if (record.state == CleanRecord::State::trashed && isVisibleRecord(record))
                total = saturatingAdd(total, std::max<qint64>(0, record.size));
        }
    }
    return total;
}

// Rounding up in daysLeft sets the edge: with exactly 7 days left an operation counts, with 7 days
// and 1 minute it has 8 and does not. Expired operations and invalid dates give 0 and fall below
// the lower bound.
qint64 historyExpiringSoonCount(const QList<CleanOperation> &operations, const QDateTime &now)
{
    return qint64(std::count_if(operations.begin(), operations.end(), [&](const CleanOperation &operation) {
        if (visibleRecoverableCount(operation) == 0)
            return false;
        const int days = daysLeft(operation, now);
        return days >= 1 && days <= 7;
    }));
}

qint64 historyBadgeCount(const QList<CleanOperation> &operations)
{
    return qint64(std::count_if(operations.begin(), operations.end(), [](const CleanOperation &operation) {
        return std::any_of(operation.records.begin(), operation.records.end(), isVisibleRecord);
    }));
}

// Groups by a linear search through the summaries built so far, which leaves them in order of
// first appearance. With sizes 5 for category A, 20 for B and 15 for A, both reach 20 and the
// stable sort keeps A ahead of B.
QList<HistoryCategorySummary> historyCategorySummaries(const CleanOperation &operation)
{
    QList<HistoryCategorySummary> summaries;
    for (const CleanRecord &record : operation.records) {
        if (!isVisibleRecord(record))
            continue;
        auto it = std::find_if(summaries.begin(), summaries.end(), [&](const HistoryCategorySummary &summary) {
            return summary.category == record.category;
        });
        if (it == summaries.end()) {
            summaries.append({record.category, 0, 0});
            // append may reallocate the list and invalidate the iterator, so it is taken again and
            // points at the entry just added.
            it = summaries.end() - 1;
        }
        it->count += 1;
        it->bytes = saturatingAdd(it->bytes, std::max<qint64>(0, record.size));
    }
    std::stable_sort(summaries.begin(), summaries.end(),
                     [](const HistoryCategorySummary &a, const HistoryCategorySummary &b) {
                         return a.bytes > b.bytes;
                     });
    return summaries;
}

QString historyDisplayName(const CleanRecord &record)
{
    if (record.displayName && !record.displayName->isEmpty())
        return *record.displayName;
    return lastPathComponent(record.originalPath);
}

// The filters overlap: an operation with one trashed and one visible failed record passes both
// recoverable and partial. A single visible failure is enough for partial, and an operation in
// which everything failed passes it too.
bool passes(HistoryFilter filter, const CleanOperation &operation)
{
    switch (filter) {
    case HistoryFilter::all:
        return std::any_of(operation.records.begin(), operation.records.end(), isVisibleRecord);
    case HistoryFilter::recoverable:
        return visibleRecoverableCount(operation) > 0;
    case HistoryFilter::restored:
        return visibleRestoredCount(operation) > 0;
    case HistoryFilter::removed:
        return visibleRemovedCount(operation) > 0;
    case HistoryFilter::partial:
        return !visibleFailedRecords(operation).isEmpty();
    }
    return false;
}

QList<CleanOperation> shownOperations(const QList<CleanOperation> &operations)
{
    QList<CleanOperation> out;
    for (const CleanOperation &operation : operations) {
        if (std::any_of(operation.records.begin(), operation.records.end(), isVisibleRecord))
            out.append(operation);
    }
    return out;
}

// The filter runs first because it only looks at states and flags, while the query formats a date
// and compares strings. Each filter demands a visible record, so passing a list not yet reduced by
// shownOperations gives the same result.
QList<CleanOperation> filteredOperations(const QList<CleanOperation> &shown, HistoryFilter filter, const QString &query,
                                         const QTimeZone &zone, const std::optional<QString> &language)
{
    QList<CleanOperation> out;
    for (const CleanOperation &operation : shown) {
        if (passes(filter, operation) && matchesHistoryQuery(operation, query, zone, language))
            out.append(operation);
    }
    return out;
}

qint64 recoverableTotal(const QList<CleanOperation> &shown)
{
    qint64 total = 0;
    for (const CleanOperation &operation : shown)
        total = saturatingAdd(total, visibleRecoverableCount(operation));
    return total;
}

qint64 failedTotal(const QList<CleanOperation> &shown)
{
    qint64 total = 0;
    for (const CleanOperation &operation : shown)
        total = saturatingAdd(total, qint64(visibleFailedRecords(operation).size()));
    return total;
}

// Returns a copy, which stays usable after the list changes. An id that is not in the list is
// treated like no id.
std::optional<CleanOperation> selectedOperation(const QList<CleanOperation> &filtered,
                                                const std::optional<QUuid> &operationID)
{
    if (filtered.isEmpty())
        return std::nullopt;
    if (operationID) {
        for (const CleanOperation &operation : filtered) {
            if (operation.id == *operationID)
                return operation;
        }
    }
    return filtered.first();
}

// A listed choice is returned untouched, ticks included, even if ticked records have changed state
// since; reconcileSelection trims those.
Selection ensureSelection(Selection selection, const QList<CleanOperation> &filtered)
{
    if (selection.operationID) {
        const bool listed = std::any_of(filtered.begin(), filtered.end(), [&](const CleanOperation &operation) {
            return operation.id == *selection.operationID;
        });
        if (listed)
            return selection;
    }
    selection.operationID = filtered.isEmpty() ? std::nullopt : std::optional<QUuid>(filtered.first().id);
    // The ticks belonged to the operation that is no longer chosen and must not carry over to
    // another one.
    selection.recordIDs.clear();
    return selection;
}

Selection reconcileSelection(Selection selection, const QList<CleanOperation> &filtered)
{
    // This has to come first, so that the ticks are compared with the operation that will really
    // be shown. Ticks a, b and c with only b and d still in the Trash leave b.
    selection = ensureSelection(std::move(selection), filtered);
    const auto operation = selectedOperation(filtered, selection.operationID);
    if (!operation) {
        selection.recordIDs.clear();
        return selection;
    }
    selection.recordIDs.intersect(recoverableRecordIDs(*operation));
    return selection;
}

QSet<QUuid> recoverableRecordIDs(const CleanOperation &operation)
{
    QSet<QUuid> ids;
    for (const CleanRecord &record : operation.records) {
        if (record.state == CleanRecord::State::trashed && isVisibleRecord(record))
            ids.insert(record.id);
    }
    return ids;
}

// Compares whole sets, not sizes. With a and b recoverable, ticking only a leads to both, and so
// does an outdated id ticked next to them. With nothing recoverable the result is empty either
// way.
QSet<QUuid> toggledSelectAll(const QSet<QUuid> &ticked, const CleanOperation &operation)
{
    const QSet<QUuid> all = recoverableRecordIDs(operation);
    return ticked == all ? QSet<QUuid>() : all;
}

// The state is not tested here, only visibility and the tick. The sum covers recoverable records
// alone as long as the ticks come from recoverableRecordIDs, which callers have to ensure.
qint64 selectedBytes(const CleanOperation &operation, const QSet<QUuid> &ticked)
{
    qint64 total = 0;
    for (const CleanRecord &record : operation.records) {
        if (isVisibleRecord(record) && ticked.contains(record.id))
            total = saturatingAdd(total, std::max<qint64>(0, record.size));
    }
    return total;
}

// Failures outrank the rest. Of 3 visible records, 3 failures give 失败, while 1 failure gives 部分失败
// even if the other 2 can still be recovered. Failures with a missing target are in neither count,
// so one of those beside a trashed record still gives 可恢复.
Status operationStatus(const CleanOperation &operation)
{
    const qint64 visible = qint64(visibleRecords(operation).size());
    const qint64 failed = qint64(visibleFailedRecords(operation).size());
    if (failed > 0 && failed == visible)
        return {localizedText(QStringLiteral("失败")), HistoryTone::orange};
    if (failed > 0)
        return {localizedText(QStringLiteral("部分失败")), HistoryTone::orange};
    if (visibleRecoverableCount(operation) >= 1)
        return {localizedText(QStringLiteral("可恢复")), HistoryTone::accent};
    if (visibleRestoredCount(operation) >= 1)
        return {localizedText(QStringLiteral("已恢复")), HistoryTone::green};
    if (visibleRemovedCount(operation) >= 1)
        return {localizedText(QStringLiteral("已卸载")), HistoryTone::orange};
    return {localizedText(QStringLiteral("无条目")), HistoryTone::secondary};
}

QString countAndBytes(const CleanOperation &operation, const std::optional<QString> &language)
{
    return itemsText(qint64(visibleRecords(operation).size()), language) + QStringLiteral(" · ")
           + bytesText(visibleBytes(operation), language);
}

// The optional parts need not add up to the first number, which also includes restored and failed
// records: five visible records with 3 in the Trash and 1 removed read 5, 3 and 1.
QString operationSummary(const CleanOperation &operation, const std::optional<QString> &language)
{
    QStringList parts{countAndBytes(operation, language)};
    if (const qint64 recoverable = visibleRecoverableCount(operation); recoverable >= 1)
        parts << localizedText(QStringLiteral("可恢复"), language) + QLatin1Char(' ')
                     + itemsText(recoverable, language);
    if (const qint64 removed = visibleRemovedCount(operation); removed >= 1)
        parts << localizedText(QStringLiteral("已卸载"), language) + QLatin1Char(' ') + itemsText(removed, language);
    return parts.join(QStringLiteral(" · "));
}

DaysLeftLabel daysLeftLabel(const CleanOperation &operation, const QDateTime &now,
                            const std::optional<QString> &language)
{
    if (visibleRecoverableCount(operation) < 1)
        return {};
    const int days = daysLeft(operation, now);
    DaysLeftLabel label;
    label.shown = true;
    // Zero days is urgent as well, so an expired operation, or one with an invalid date, gets both
    // 今天到期 and the urgent mark.
    label.urgent = days <= 7;
    label.text = days < 1 ? localizedText(QStringLiteral("今天到期"), language)
                          : formatText(localizedText(QStringLiteral("剩 %lld 天"), language), {qint64(days)});
    return label;
}

QString rowDateText(const QDateTime &date, const QTimeZone &zone, const std::optional<QString> &language)
{
    const QLocale locale = displayLocale(language);
    // The day must be read in the target zone: 23:30 UTC on 4 March is already 5 March at UTC+8.
    // An invalid zone falls back to the system's local time.
    const QDateTime local = zone.isValid() ? date.toTimeZone(zone) : date.toLocalTime();
    const QString pattern = writesChineseDates(locale) ? QStringLiteral("M月d日") : QStringLiteral("MMM d,");
    return locale.toString(local.date(), pattern) + QLatin1Char(' ') + formatTime(date, zone, language);
}

QString detailDateText(const QDateTime &date, const QTimeZone &zone, const std::optional<QString> &language)
{
    return formatDateTime(date, zone, language);
}

QString stateLabel(CleanRecord::State state)
{
    switch (state) {
    case CleanRecord::State::trashed:
        return localizedText(QStringLiteral("已移入废纸篓"));
    case CleanRecord::State::restored:
        return localizedText(QStringLiteral("已恢复"));
    case CleanRecord::State::failed:
        return localizedText(QStringLiteral("失败"));
    case CleanRecord::State::unavailable:
        return localizedText(QStringLiteral("无法恢复"));
    case CleanRecord::State::removed:
        return localizedText(QStringLiteral("已卸载"));
    }
    return {};
}

QString stateCaption(CleanRecord::State state)
{
    // The caption words stay untranslated; only the bracket format goes through the localization
    // lookup.
    QString caption;
    switch (state) {
    case CleanRecord::State::trashed:
        caption = QStringLiteral("TRASHED");
        break;
    case CleanRecord::State::restored:
        caption = QStringLiteral("RESTORED");
        break;
    case CleanRecord::State::failed:
        caption = QStringLiteral("FAILED");
        break;
    case CleanRecord::State::unavailable:
        caption = QStringLiteral("UNAVAILABLE");
        break;
    case CleanRecord::State::removed:
        caption = QStringLiteral("REMOVED");
        break;
    }
    return formatText(localizedText(QStringLiteral("[%@]")), {caption});
}

// A failed record is red, whereas operationStatus gives a failed operation orange; changing one
// does not change the other.
HistoryTone stateTone(CleanRecord::State state)
{
    switch (state) {
    case CleanRecord::State::trashed:
        return HistoryTone::secondary;
    case CleanRecord::State::restored:
        return HistoryTone::green;
    case CleanRecord::State::failed:
        return HistoryTone::red;
    case CleanRecord::State::unavailable:
    case CleanRecord::State::removed:
        return HistoryTone::orange;
    }
    return HistoryTone::secondary;
}

// lstat examines a link itself instead of its target. Any error counts as absent, so an item in a
// folder that may not be searched is reported as missing.
bool itemExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    struct stat info;
    return ::lstat(NativePath::encode(path).constData(), &info) == 0;
}

// Only the original location is probed. The Trash path and the restored path are handed out as
// recorded, so a result is no proof that something is still there. An empty probe falls back to
// itemExists.
std::optional<QString> revealPath(const CleanRecord &record, const ExistenceProbe &exists)
{
    const auto originalIfPresent = [&]() -> std::optional<QString> {
        const bool present = exists ? exists(record.originalPath) : itemExists(record.originalPath);
        return present ? std::optional<QString>(record.originalPath) : std::nullopt;
    };
    switch (record.state) {
    case CleanRecord::State::trashed:
        if (record.trashedPath)
            return record.trashedPath;
        return originalIfPresent();
    case CleanRecord::State::failed:
        return originalIfPresent();
    case CleanRecord::State::restored:
        return record.restoredPath ? record.restoredPath : std::optional<QString>(record.originalPath);
    case CleanRecord::State::unavailable:
    case CleanRecord::State::removed:
        return std::nullopt;
    }
    return std::nullopt;
}

// The original location is listed for every record. The rule title serves as a localization key,
// while the failure reason is inserted as stored.
QString recordHelpText(const CleanRecord &record)
{
    QStringList lines;
    if (record.ruleTitle)
        lines << formatText(localizedText(QStringLiteral("来源：%@")), {localizedText(*record.ruleTitle)});
    lines << formatText(localizedText(QStringLiteral("原位置：%@")), {NativePath::display(record.originalPath)});
    if (record.trashedPath)
        lines << formatText(localizedText(QStringLiteral("废纸篓：%@")), {NativePath::display(*record.trashedPath)});
    if (record.restoredPath)
        lines << formatText(localizedText(QStringLiteral("已恢复到：%@")), {NativePath::display(*record.restoredPath)});
    if (record.failureReason)
        lines << formatText(localizedText(QStringLiteral("失败原因：%@")), {*record.failureReason});
    return lines.join(QLatin1Char('\n'));
}

} // namespace HistoryPage
