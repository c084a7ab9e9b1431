#pragma once

#include "Models/CleanRecord.h"
#include "Foundation/EnumText.h"
#include "Models/JunkItem.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>
#include <QUuid>

#include <functional>
#include <optional>

// What the operation history page derives from the clean history: which records it shows,
// how it counts, filters, searches and summarises operations, and the texts and tones of its
// rows. Pure functions of their arguments; nothing here touches the history store.

// The page's filter, in the order of its segmented control.
enum class HistoryFilter { all, recoverable, restored, removed, partial };

template <>
struct EnumTraits<HistoryFilter>
{
    static constexpr std::array<std::pair<HistoryFilter, const char *>, 5> cases{{
        {HistoryFilter::all, "all"},
        {HistoryFilter::recoverable, "recoverable"},
        {HistoryFilter::restored, "restored"},
        {HistoryFilter::removed, "removed"},
        {HistoryFilter::partial, "partial"},
    }};
};

// The filter's caption, looked up on every call.
QString title(HistoryFilter filter);

// One line of an operation's per-category breakdown (one per category).
struct HistoryCategorySummary
{
    JunkCategory category = JunkCategory::cache;
    qint64 count = 0;
    qint64 bytes = 0;

    bool operator==(const HistoryCategorySummary &) const = default;
};

// Colour roles of the page; each raw value names the palette colour that draws it.
enum class HistoryTone { secondary, accent, green, orange, red };

template <>
struct EnumTraits<HistoryTone>
{
    static constexpr std::array<std::pair<HistoryTone, const char *>, 5> cases{{
        {HistoryTone::secondary, "secondaryLabel"},
        {HistoryTone::accent, "accent"},
        {HistoryTone::green, "green"},
        {HistoryTone::orange, "orange"},
        {HistoryTone::red, "red"},
    }};
};

namespace HistoryPage {

inline constexpr qint64 keepSeconds = 30 * 24 * 3600;

// --- Visible records: every record except an unavailable one and a failed one whose Trash
// copy and original are both gone.

bool isVisibleRecord(const CleanRecord &record);
QList<CleanRecord> visibleRecords(const CleanOperation &operation);
qint64 visibleRecoverableCount(const CleanOperation &operation);
qint64 visibleRestoredCount(const CleanOperation &operation);
qint64 visibleRemovedCount(const CleanOperation &operation);
QList<CleanRecord> visibleFailedRecords(const CleanOperation &operation);
// Saturating sum of the sizes of the visible records.
qint64 visibleBytes(const CleanOperation &operation);

// Whole days until the operation leaves the history, rounded up, within 0…30.
int daysLeft(const CleanOperation &operation, const QDateTime &now);

// Case-insensitive search in the operation's date text and its visible records' names,
// paths, category raw values, rule titles, failure reasons and category titles. A blank
// query (after trimming) matches everything.
bool matchesHistoryQuery(const CleanOperation &operation, const QString &query,
                         const QTimeZone &zone = QTimeZone::systemTimeZone(),
                         const std::optional<QString> &language = std::nullopt);

// Bytes of the visible trashed records of all operations (saturating).
qint64 historyRecoverableBytes(const QList<CleanOperation> &operations);
// Operations with a visible record in the Trash and 1 to 7 days left.
qint64 historyExpiringSoonCount(const QList<CleanOperation> &operations, const QDateTime &now);
// Operations with at least one visible record.
qint64 historyBadgeCount(const QList<CleanOperation> &operations);
// Visible records grouped by category, largest byte total first; equal totals keep the
// order in which their categories first appear among the records.
QList<HistoryCategorySummary> historyCategorySummaries(const CleanOperation &operation);
// displayName when present and not empty, else the last component of the original path.
QString historyDisplayName(const CleanRecord &record);

bool passes(HistoryFilter filter, const CleanOperation &operation);

// --- The page's derived lists

// Operations with at least one visible record, in history order.
QList<CleanOperation> shownOperations(const QList<CleanOperation> &operations);
// The shown operations that pass the filter and the query, in order.
QList<CleanOperation> filteredOperations(const QList<CleanOperation> &shown, HistoryFilter filter, const QString &query,
                                         const QTimeZone &zone = QTimeZone::systemTimeZone(),
                                         const std::optional<QString> &language = std::nullopt);
// Visible trashed records of all operations, and visible failed records of all operations.
qint64 recoverableTotal(const QList<CleanOperation> &shown);
qint64 failedTotal(const QList<CleanOperation> &shown);

// --- Selection: the chosen operation and the ticked records of it.

struct Selection
{
    std::optional<QUuid> operationID;
    QSet<QUuid> recordIDs;

    bool operator==(const Selection &) const = default;
};

// The operation the detail shows: the chosen one while it is listed, else the first listed.
std::optional<CleanOperation> selectedOperation(const QList<CleanOperation> &filtered,
                                                const std::optional<QUuid> &operationID);
// Keeps a listed choice; otherwise chooses the first listed operation (none for an empty
// list) and unticks every record.
Selection ensureSelection(Selection selection, const QList<CleanOperation> &filtered);
// After a change of the history: ensureSelection, then only the selected operation's visible
// trashed records stay ticked.
Selection reconcileSelection(Selection selection, const QList<CleanOperation> &filtered);
// Identifiers of the visible records in state trashed.
QSet<QUuid> recoverableRecordIDs(const CleanOperation &operation);
// All recoverable records, or none when exactly those were ticked.
QSet<QUuid> toggledSelectAll(const QSet<QUuid> &ticked, const CleanOperation &operation);
// Saturating size of the visible records whose ids are ticked.
qint64 selectedBytes(const CleanOperation &operation, const QSet<QUuid> &ticked);

// --- Texts and tones of rows and the detail header

struct Status
{
    QString label;
    HistoryTone tone = HistoryTone::secondary;

    bool operator==(const Status &) const = default;
};

// 失败 / 部分失败 / 可恢复 / 已恢复 / 已卸载 / 无条目, by the first rule that applies.
Status operationStatus(const CleanOperation &operation);
// "N 项 · bytes[ · 可恢复 N 项][ · 已卸载 N 项]".
QString operationSummary(const CleanOperation &operation, const std::optional<QString> &language = std::nullopt);
// "N 项 · bytes".
QString countAndBytes(const CleanOperation &operation, const std::optional<QString> &language = std::nullopt);

// The days-left label, shown only while a visible record is in the Trash.
struct DaysLeftLabel
{
    bool shown = false;
    QString text;        // 今天到期 / 剩 N 天
    bool urgent = false; // 7 days or fewer

    bool operator==(const DaysLeftLabel &) const = default;
};
DaysLeftLabel daysLeftLabel(const CleanOperation &operation, const QDateTime &now,
                            const std::optional<QString> &language = std::nullopt);

// Month, day and time without the year (rows), and with the year (the detail header).
QString rowDateText(const QDateTime &date, const QTimeZone &zone = QTimeZone::systemTimeZone(),
                    const std::optional<QString> &language = std::nullopt);
QString detailDateText(const QDateTime &date, const QTimeZone &zone = QTimeZone::systemTimeZone(),
                       const std::optional<QString> &language = std::nullopt);

// The state badge: the Chinese label (classic), the console caption (other skins), the tint.
QString stateLabel(CleanRecord::State state);
QString stateCaption(CleanRecord::State state);
HistoryTone stateTone(CleanRecord::State state);

// Whether something exists at a path (a dangling link counts); tests inject their own.
using ExistenceProbe = std::function<bool(const QString &path)>;
bool itemExists(const QString &path);

// Where "reveal" points for a record: the Trash copy (trashed), the original when something
// is there (failed, or trashed without a Trash path), the restored place (restored); none
// for unavailable and removed records.
std::optional<QString> revealPath(const CleanRecord &record, const ExistenceProbe &exists = {});
// The reveal button's tooltip: source, original, Trash, restored place and failure, one per
// line, each only when known.
QString recordHelpText(const CleanRecord &record);

} // namespace HistoryPage
