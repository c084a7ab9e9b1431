/*
 * Checks the functions that turn recorded clean operations into what a history page shows: counts,
 * filters, search hits, labels, the selection and the path to reveal. Each test builds operations
 * from fixture records, passes them to stateless HistoryPage calls and compares plain values, so
 * no window or real Trash is needed. One visibility rule runs through most of the results, because
 * hidden records must not reach totals, summaries or search. The current time, time zone, language
 * and file lookup are passed in as arguments where a function needs them. The shared fixture
 * installs the Chinese texts that the expected strings are written in.
 */
#include "Services/HistoryPageModel.h"

#include "Foundation/Localization.h"
#include "support/HistoryPageFixtures.h"
#include "Platform/NativePath.h"

#include <gtest/gtest.h>

using namespace HistoryPageFixtures;
using State = CleanRecord::State;

namespace {

// Serves both as the language loaded into the bundle and as the language argument of the
// formatting calls; the expected texts match only while the two agree.
const QString chinese = QStringLiteral("zh-Hans");
// Passing a fixed zone keeps the expected dates and hours the same on a machine in any time zone.
const QTimeZone utc = QTimeZone::utc();

class HistoryPageModelTest : public ::testing::Test
{
protected:
    // Must stay declared before texts, which is constructed from it. Members are built in
    // declaration order and destroyed in reverse, so the bundle exists for as long as the override
    // does.
    LocalizationBundle bundle{QStringLiteral(":/strings"), {chinese}};
    LocalizationBundle::ScopedMainOverride texts{bundle};
};

// Builds a failed record whose flag has three meanings: true means the target is gone and hides
// the record, while false and nullopt both leave it visible. Records with no flag stored therefore
// still show up as failures.
CleanRecord failed(std::optional<bool> targetMissing)
{
    CleanRecord out = record(State::failed);
    out.failureReason = QStringLiteral("权限不足");
    out.failureTargetMissing = targetMissing;
    return out;
}

// Takes seconds, not days, and counts back from the fixture's fixed time. Longer ages are written
// as multiples of day, so ago(22 * day) is 22 days old and ago(0) is the fixed time itself.
QDateTime ago(qint64 seconds)
{
    return fixedNow().addSecs(-seconds);
}

constexpr qint64 day = 86'400;

} // namespace

// Starts with the rule for a single record, then shows that the counts, filters, badge and list
// built on it agree. Only unavailable records and failures whose target is known to be missing are
// hidden.
TEST_F(HistoryPageModelTest, VisibilityDecidesCountsFiltersAndBadge)
{
    EXPECT_TRUE(HistoryPage::isVisibleRecord(record(State::trashed)));
    EXPECT_TRUE(HistoryPage::isVisibleRecord(record(State::restored)));
    EXPECT_TRUE(HistoryPage::isVisibleRecord(record(State::removed)));
    EXPECT_FALSE(HistoryPage::isVisibleRecord(record(State::unavailable)));
    EXPECT_TRUE(HistoryPage::isVisibleRecord(failed(std::nullopt)));
    EXPECT_TRUE(HistoryPage::isVisibleRecord(failed(false)));
    EXPECT_FALSE(HistoryPage::isVisibleRecord(failed(true)));

    using F = HistoryFilter;
    const struct
    {
        const char *name;
        CleanOperation operation;
        // All five numbers cover visible records only. The mixed row has five records, but the
        // unavailable one and the failure with a missing target drop out, which leaves 3 visible:
        // one recoverable, one restored and one failed.
        qint64 visible, recoverable, restored, removed, failedCount;
        // Lists the filters that must accept the operation; any filter not named here must reject
        // it. An empty list means that even the "all" filter turns down an operation with nothing
        // visible. The partial filter needs just one visible failure, so an operation that failed
        // entirely passes it too.
        QList<F> keptBy;
    } cases[] = {
        {"only unavailable", operation({record(State::unavailable), record(State::unavailable)}), 0, 0, 0, 0, 0, {}},
        {"failure with its target gone", operation({failed(true)}), 0, 0, 0, 0, 0, {}},
        {"failure without the flag", operation({failed(std::nullopt)}), 1, 0, 0, 0, 1, {F::all, F::partial}},
        {"mixed",
         operation({record(State::trashed), record(State::restored), record(State::unavailable), failed(false),
                    failed(true)}),
         3,
         1,
         1,
         0,
         1,
         {F::all, F::recoverable, F::restored, F::partial}},
        {"all restored",
         operation({record(State::restored), record(State::restored)}),
         2,
         0,
         2,
         0,
         0,
         {F::all, F::restored}},
        {"uninstalled", operation({record(State::removed)}), 1, 0, 0, 1, 0, {F::all, F::removed}},
    };
    // Collects the operations in table order, so the list checks after the loop can refer back to
    // rows by index.
    QList<CleanOperation> all;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const CleanOperation &op = c.operation;
        all << op;
        EXPECT_EQ(HistoryPage::visibleRecords(op).size(), c.visible);
        EXPECT_EQ(HistoryPage::visibleRecoverableCount(op), c.recoverable);
        EXPECT_EQ(HistoryPage::visibleRestoredCount(op), c.restored);
        EXPECT_EQ(HistoryPage::visibleRemovedCount(op), c.removed);
        EXPECT_EQ(HistoryPage::visibleFailedRecords(op).size(), c.failedCount);
        // Runs through all filters rather than just the expected ones, so a filter that accepts
        // too much fails here as well.
        for (const F filter : allCases<F>())
            EXPECT_EQ(HistoryPage::passes(filter, op), c.keptBy.contains(filter)) << rawValue(filter).toStdString();
    }
    // Badge and shown list: operations with a visible record, whatever their states.
    EXPECT_EQ(HistoryPage::historyBadgeCount(all), 4);
    // The first two of the six operations have no visible record, so four remain and the first one
    // shown is the table's third row. This also proves that the input order is kept.
    const auto shown = HistoryPage::shownOperations(all);
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown.first().id, cases[2].operation.id);
    // Only the mixed operation holds a trashed record, which gives 1. The two failures come from
    // the row without the flag and from the mixed row; the failures with a missing target are not
    // counted.
    EXPECT_EQ(HistoryPage::recoverableTotal(shown), 1);
    EXPECT_EQ(HistoryPage::failedTotal(shown), 2);
}

// Pins the order of the filters, their titles and their raw values, and checks that a raw value
// converts back to the same filter. Adding or reordering a filter means updating both lists here.
TEST_F(HistoryPageModelTest, FilterTitlesAndRawValues)
{
    const QStringList titles{"全部", "可恢复", "已恢复", "已卸载", "失败"};
    const QStringList raws{"all", "recoverable", "restored", "removed", "partial"};
    ASSERT_EQ(allCases<HistoryFilter>().size(), 5u);
    for (int i = 0; i < 5; ++i) {
        const HistoryFilter filter = allCases<HistoryFilter>()[std::size_t(i)];
        EXPECT_EQ(title(filter), titles[i]);
        EXPECT_EQ(rawValue(filter), raws[i]);
        EXPECT_EQ(fromRawValue<HistoryFilter>(raws[i]), filter);
    }
    // Raw values are matched with case and have no default: an unknown or empty text gives no
    // filter, so the caller must choose the fallback.
    EXPECT_FALSE(fromRawValue<HistoryFilter>(u"All").has_value());
    EXPECT_FALSE(fromRawValue<HistoryFilter>(u"").has_value());
}

// The days left are 30 days minus the age, with a started day counted as a whole one, then limited
// to 0 to 30. At an age of 29 days less one second, a day and a second remain, which gives 2; one
// second later exactly a day remains, which gives 1. A future date would give 33 and is cut to 30.
TEST_F(HistoryPageModelTest, DaysLeftRoundsUpWithinZeroToThirty)
{
    const struct
    {
        const char *name;
        // Holds a value in all rows, so it can be dereferenced below. The "no date" row holds an
        // invalid QDateTime rather than nullopt, and that must count as 0 days left.
        std::optional<QDateTime> date;
        int days;
    } cases[] = {
        {"dated now", fixedNow(), 30},
        {"in the future", fixedNow().addDays(3), 30},
        {"one second old", ago(1), 30},
        {"a day old", ago(day), 29},
        {"29 days 23 hours old", ago(29 * day + 23 * 3600), 1},
        {"one second left", ago(30 * day - 1), 1},
        {"exactly a day left", ago(29 * day), 1},
        {"a day and a second left", ago(29 * day - 1), 2},
        {"exactly 30 days old", ago(30 * day), 0},
        {"years old", ago(400 * day), 0},
        {"no date", QDateTime(), 0},
    };
    for (const auto &c : cases) {
        CleanOperation op = operation({record(State::trashed)});
        op.date = *c.date;
        EXPECT_EQ(HistoryPage::daysLeft(op, fixedNow()), c.days) << c.name;
    }
}

// Uses operations on both sides of each limit, so that the expiring count, the recoverable bytes
// and the recoverable total can be seen to follow different rules for the same history.
TEST_F(HistoryPageModelTest, StatisticsOverTheHistory)
{
    const auto trashedOf = [](qint64 size) { return record(State::trashed, QStringLiteral("/h/a"), size); };
    const QList<CleanOperation> ops{
        operation({trashedOf(100), record(State::restored, "/h/b", 7000)}, ago(0)), // 30 days left
        operation({trashedOf(20)}, ago(23 * day)),                                  // 7 days left: expiring
        operation({trashedOf(3)}, ago(29 * day + 1)),                               // 1 day left: expiring
        operation({record(State::restored)}, ago(27 * day)),                        // 3 days left, nothing in the Trash
        operation({trashedOf(5000)}, ago(30 * day)),                                // 0 days left, not yet pruned
        operation({trashedOf(1)}, ago(22 * day)),                                   // 8 days left
        operation({record(State::unavailable, "/h/u", 99999), failed(true)}, ago(25 * day)),
    };
    // Counts operations with 1 to 7 days left that still have something in the Trash. Those with 7
    // and 1 days left qualify; 8 is too many, 0 is already past, and the one with 3 days left has
    // only a restored record.
    EXPECT_EQ(HistoryPage::historyExpiringSoonCount(ops, fixedNow()), 2);
    // Expiry plays no part in the byte total: the 5000 bytes of the operation with 0 days left
    // still count. The restored 7000 and the unavailable 99999 do not, so the sum is 5124.
    EXPECT_EQ(HistoryPage::historyRecoverableBytes(ops), 100 + 20 + 3 + 5000 + 1);
    EXPECT_EQ(HistoryPage::recoverableTotal(HistoryPage::shownOperations(ops)), 5);

    // Byte totals saturate instead of wrapping.
    const qint64 huge = std::numeric_limits<qint64>::max() - 10;
    // Two sizes of the maximum less 10 cannot be added in a qint64, and signed overflow is
    // undefined in C++. The sum has to stop at the maximum, both across the history and within one
    // operation.
    const QList<CleanOperation> big{operation({trashedOf(huge), trashedOf(huge)})};
    EXPECT_EQ(HistoryPage::historyRecoverableBytes(big), std::numeric_limits<qint64>::max());
    EXPECT_EQ(HistoryPage::visibleBytes(big.first()), std::numeric_limits<qint64>::max());
}

// Gives each record a text that the others lack, so a hit shows which field was searched. The
// negative rows matter just as much: they fix which stored fields must stay out of the search.
TEST_F(HistoryPageModelTest, SearchLooksInDateAndVisibleRecordTexts)
{
    CleanRecord named = record(State::trashed, QStringLiteral("/home/u/Movies/clip.mov"), 10, JunkCategory::bigFile);
    named.displayName = QStringLiteral("假期视频");
    named.ruleTitle = QStringLiteral("大文件扫描");
    CleanRecord emptyName = record(State::restored, QStringLiteral("/home/u/.cache/tool/cache.db"));
    // Sets a present but empty name, which differs from having no name at all. The record must
    // still be found through its path.
    emptyName.displayName = QString();
    CleanRecord reason = failed(false);
    reason.originalPath = QStringLiteral("/home/u/Library/Logs/x.log");
    reason.category = JunkCategory::log;
    reason.failureReason = QStringLiteral("原位置已有文件");
    // This record is unavailable and therefore hidden. Its path and reason contain words found
    // nowhere else in the operation, so a match on them would mean hidden records are being
    // searched.
    CleanRecord hidden = record(State::unavailable, QStringLiteral("/home/u/secret/hidden.txt"));
    hidden.failureReason = QStringLiteral("废纸篓里已找不到该项");

    const CleanOperation op = operation({named, emptyName, reason, hidden});
    const struct
    {
        const char *query;
        // A query that is empty after trimming matches everything, so a search box holding only
        // spaces does not empty the list. Case is ignored for paths and category raw values alike.
        bool matches;
    } cases[] = {
        {"", true},           {"   \n\t ", true},  {"2024年12月16日", true}, // date text
        {"14:05", true},      {"假期", true},                                // display name
        {"clip.mov", true},                                                  // path
        {"CLIP.MOV", true},   {"BIGFILE", true},                             // category raw value, any case
        {"大文件扫描", true},                                                // rule title
        {"原位置已有", true},                                                // failure reason
        {"应用缓存", true},                                                  // category title of the cache record
        {"日志", true},                                                      // category title of the log record
        {"  tool  ", true},                                                  // trimmed
        {"cache.db", true},                        // path of a record whose display name is empty
        {"hidden", false},                         // only in a hidden record
        {"已找不到", false},  {".trashed", false}, // Trash paths are not searched
        {"rule.test", false},                      // nor rule ids
        {"restored", false},                       // nor states
        {"zzz", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HistoryPage::matchesHistoryQuery(op, QString::fromUtf8(c.query), utc, chinese), c.matches) << c.query;
    }
}

// An operation must pass the filter and the query, and the survivors keep the order in which they
// were given. Operations are compared by id, so the checks do not depend on their other fields.
TEST_F(HistoryPageModelTest, FilteredOperationsKeepOrderAndApplyBoth)
{
    CleanRecord photo = record(State::trashed, QStringLiteral("/home/u/Pictures/a.jpg"));
    // These ages are 10, 20 and 30 seconds, since no factor of day is used. All three operations
    // are recent and expiry cannot affect the result.
    const CleanOperation first = operation({photo}, ago(10));
    const CleanOperation second =
        operation({record(State::restored, QStringLiteral("/home/u/Pictures/b.jpg"))}, ago(20));
    const CleanOperation third = operation({record(State::trashed, QStringLiteral("/home/u/doc.txt"))}, ago(30));
    const QList<CleanOperation> shown{first, second, third};
    const auto ids = [](const QList<CleanOperation> &ops) {
        QList<QUuid> out;
        for (const auto &op : ops)
            out << op.id;
        return out;
    };
    EXPECT_EQ(ids(HistoryPage::filteredOperations(shown, HistoryFilter::all, {}, utc, chinese)),
              (QList<QUuid>{first.id, second.id, third.id}));
    EXPECT_EQ(ids(HistoryPage::filteredOperations(shown, HistoryFilter::recoverable, {}, utc, chinese)),
              (QList<QUuid>{first.id, third.id}));
    // The query alone would match the first two operations and the filter alone the first and
    // third, so only the first survives both. The lowercase query also has to match "Pictures" in
    // the path.
    EXPECT_EQ(ids(HistoryPage::filteredOperations(shown, HistoryFilter::recoverable, QStringLiteral("pictures"), utc,
                                                  chinese)),
              (QList<QUuid>{first.id}));
    EXPECT_TRUE(HistoryPage::filteredOperations(shown, HistoryFilter::removed, {}, utc, chinese).isEmpty());
}

// Visible records are grouped by category, and the groups are sorted by total size, not by their
// largest record or their record count.
TEST_F(HistoryPageModelTest, CategorySummariesLargestFirst)
{
    const auto rec = [](JunkCategory category, qint64 size, State state = State::trashed) {
        return record(state, QStringLiteral("/h/x"), size, category);
    };
    // The two log records, 10 and 500 bytes, add up to 510 and move ahead of the 300 bytes of
    // cache. The hidden privacy record is by far the largest, so counting it by mistake would put
    // it first.
    const CleanOperation op = operation({
        rec(JunkCategory::log, 10), rec(JunkCategory::cache, 300), rec(JunkCategory::log, 500),
        rec(JunkCategory::bigFile, 100), rec(JunkCategory::duplicate, 100), rec(JunkCategory::mail, 1),
        rec(JunkCategory::privacy, 1'000'000, State::unavailable), // hidden: no summary
    });
    const QList<HistoryCategorySummary> expected{
        {JunkCategory::log, 2, 510},       {JunkCategory::cache, 1, 300},
        {JunkCategory::bigFile, 1, 100}, // equal totals: first seen first
        {JunkCategory::duplicate, 1, 100}, {JunkCategory::mail, 1, 1},
    };
    EXPECT_EQ(HistoryPage::historyCategorySummaries(op), expected);
    EXPECT_TRUE(HistoryPage::historyCategorySummaries(operation({record(State::unavailable)})).isEmpty());
}

// A stored name is used when it has text; otherwise the last part of the path stands in. A
// trailing slash is ignored, so "/home/u/.cache/pip/" gives "pip", while the root stays "/"
// instead of becoming empty.
TEST_F(HistoryPageModelTest, DisplayNames)
{
    const struct
    {
        std::optional<QString> displayName;
        const char *path;
        const char *expected;
    } cases[] = {
        {QStringLiteral("Xcode 缓存"), "/home/u/Library/Caches/com.apple.dt.Xcode", "Xcode 缓存"},
        {QString(), "/home/u/Library/Caches/com.apple.dt.Xcode", "com.apple.dt.Xcode"},
        {std::nullopt, "/home/u/.cache/pip/", "pip"},
        {std::nullopt, "file.txt", "file.txt"},
        {std::nullopt, "/", "/"},
    };
    for (const auto &c : cases) {
        CleanRecord r = record(State::trashed, QString::fromUtf8(c.path));
        r.displayName = c.displayName;
        EXPECT_EQ(HistoryPage::historyDisplayName(r), QString::fromUtf8(c.expected)) << c.path;
    }
}

// The status follows an order of precedence: a failure outranks records in the Trash, and those
// outrank restored ones. One failure among three visible records therefore reads as partly failed,
// even though two can still be recovered.
TEST_F(HistoryPageModelTest, OperationStatusAndTexts)
{
    const struct
    {
        const char *name;
        CleanOperation operation;
        const char *label;
        HistoryTone tone;
        // Count and size cover visible records, with 1 KB being 1000 bytes here. The uninstalled
        // row stays at 1 KB although its hidden record has 5000 bytes. The recoverable and
        // uninstalled parts are left out when their count is zero.
        const char *summary;
    } cases[] = {
        {"all failed", operation({failed(false), failed(false), failed(std::nullopt)}), "失败", HistoryTone::orange,
         "3 项 · 3 KB"},
        {"one failed of three", operation({failed(false), record(State::trashed), record(State::trashed)}), "部分失败",
         HistoryTone::orange, "3 项 · 3 KB · 可恢复 2 项"},
        {"in the Trash", operation({record(State::trashed), record(State::restored)}), "可恢复", HistoryTone::accent,
         "2 项 · 2 KB · 可恢复 1 项"},
        {"restored", operation({record(State::restored)}), "已恢复", HistoryTone::green, "1 项 · 1 KB"},
        {"uninstalled", operation({record(State::removed), record(State::unavailable, "/h/u", 5000)}), "已卸载",
         HistoryTone::orange, "1 项 · 1 KB · 已卸载 1 项"},
        {"nothing visible", operation({record(State::unavailable)}), "无条目", HistoryTone::secondary, "0 项 · 0 KB"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto status = HistoryPage::operationStatus(c.operation);
        EXPECT_EQ(status.label, QString::fromUtf8(c.label));
        EXPECT_EQ(status.tone, c.tone);
        EXPECT_EQ(HistoryPage::operationSummary(c.operation, chinese), QString::fromUtf8(c.summary));
    }
}

// The label exists only while something is in the Trash; a restored operation gets the default
// one, however old it is. The last flag turns on at 7 days and stays on at 0, where the text says
// it expires today. The expiring count differs here, since it leaves out 0 days.
TEST_F(HistoryPageModelTest, DaysLeftLabel)
{
    const struct
    {
        const char *name;
        QList<CleanRecord> records;
        QDateTime date;
        HistoryPage::DaysLeftLabel label;
    } cases[] = {
        {"fresh", {record(State::trashed)}, ago(0), {true, "剩 30 天", false}},
        {"eight days", {record(State::trashed)}, ago(22 * day), {true, "剩 8 天", false}},
        {"seven days", {record(State::trashed)}, ago(23 * day), {true, "剩 7 天", true}},
        {"past its time", {record(State::trashed)}, ago(31 * day), {true, "今天到期", true}},
        {"nothing in the Trash", {record(State::restored)}, ago(29 * day), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HistoryPage::daysLeftLabel(operation(c.records, c.date), fixedNow(), chinese), c.label) << c.name;
}

// The row text leaves out the year and the detail text includes it. Hours are padded to two
// digits, so 9:07 becomes "09:07".
TEST_F(HistoryPageModelTest, DateTexts)
{
    const QDateTime date(QDate(2024, 3, 5), QTime(9, 7), QTimeZone::utc());
    EXPECT_EQ(HistoryPage::rowDateText(date, utc, chinese), "3月5日 09:07");
    EXPECT_EQ(HistoryPage::detailDateText(date, utc, chinese), "2024年3月5日 09:07");
    // Only the presence of the year is checked for English, which leaves the wording and order of
    // the parts free to differ.
    EXPECT_FALSE(HistoryPage::rowDateText(date, utc, QStringLiteral("en")).contains(QStringLiteral("2024")));
    EXPECT_TRUE(HistoryPage::detailDateText(date, utc, QStringLiteral("en")).contains(QStringLiteral("2024")));
}

// Follows a selection, made up of a chosen operation and its ticked records, while the history
// changes underneath it. Ticks belong to one operation, so they are cleared whenever the choice
// has to move to another.
TEST_F(HistoryPageModelTest, SelectionUpkeep)
{
    const CleanRecord a1 = record(State::trashed);
    const CleanRecord a2 = record(State::trashed);
    const CleanRecord a3 = record(State::restored);
    const CleanOperation a = operation({a1, a2, a3});
    const CleanRecord b1 = record(State::trashed);
    const CleanOperation b = operation({b1});
    using Sel = HistoryPage::Selection;

    // ensureSelection keeps a listed choice, else takes the first and unticks.
    EXPECT_EQ(HistoryPage::ensureSelection(Sel{b.id, {b1.id}}, {a, b}), (Sel{b.id, {b1.id}}));
    EXPECT_EQ(HistoryPage::ensureSelection(Sel{std::nullopt, {}}, {a, b}), (Sel{a.id, {}}));
    EXPECT_EQ(HistoryPage::ensureSelection(Sel{b.id, {b1.id}}, {a}), (Sel{a.id, {}}));
    EXPECT_EQ(HistoryPage::ensureSelection(Sel{b.id, {b1.id}}, {}), (Sel{std::nullopt, {}}));

    // reconcileSelection also drops ticks that are no longer in the Trash.
    CleanOperation after = a;
    // The copy keeps the ids of the operation and its records, so it stands for the same operation
    // after a reload. The choice survives, and only the tick on the restored record is dropped.
    after.records[0].state = State::restored;
    EXPECT_EQ(HistoryPage::reconcileSelection(Sel{a.id, {a1.id, a2.id}}, {after, b}), (Sel{a.id, {a2.id}}));
    CleanOperation gone = a;
    gone.records[1].state = State::unavailable;
    EXPECT_EQ(HistoryPage::reconcileSelection(Sel{a.id, {a1.id, a2.id}}, {gone}), (Sel{a.id, {a1.id}}));
    EXPECT_EQ(HistoryPage::reconcileSelection(Sel{a.id, {a1.id}}, {}), (Sel{std::nullopt, {}}));

    // selectedOperation falls back to the first listed.
    EXPECT_EQ(HistoryPage::selectedOperation({a, b}, b.id)->id, b.id);
    // An id that is not in the list is treated like no choice at all. Only an empty list gives no
    // operation, so callers must check for that before dereferencing.
    EXPECT_EQ(HistoryPage::selectedOperation({a, b}, QUuid::createUuid())->id, a.id);
    EXPECT_EQ(HistoryPage::selectedOperation({a, b}, std::nullopt)->id, a.id);
    EXPECT_FALSE(HistoryPage::selectedOperation({}, a.id).has_value());

    // Select all: partial or empty → all trashed; all → none.
    const QSet<QUuid> all{a1.id, a2.id};
    EXPECT_EQ(HistoryPage::toggledSelectAll({a1.id}, a), all);
    EXPECT_EQ(HistoryPage::toggledSelectAll({}, a), all);
    EXPECT_EQ(HistoryPage::toggledSelectAll(all, a), QSet<QUuid>());
    // A tick from another operation does not count towards "all selected" and is discarded, so the
    // result holds exactly this operation's trashed records. The restored a3 is not part of it
    // either.
    EXPECT_EQ(HistoryPage::toggledSelectAll({b1.id}, a), all);

    // Selected bytes count ticked visible records only.
    EXPECT_EQ(HistoryPage::selectedBytes(a, {a1.id, b1.id}), 1000);
    EXPECT_EQ(HistoryPage::selectedBytes(a, {}), 0);
}

// Covers all five states, including unavailable, which the lists hide but which still has a badge.
// A failed record is red here, whereas the status of an operation with failures is orange.
TEST_F(HistoryPageModelTest, StateBadgeTexts)
{
    const struct
    {
        State state;
        const char *label, *caption;
        HistoryTone tone;
    } cases[] = {
        {State::trashed, "已移入废纸篓", "[TRASHED]", HistoryTone::secondary},
        {State::restored, "已恢复", "[RESTORED]", HistoryTone::green},
        {State::failed, "失败", "[FAILED]", HistoryTone::red},
        {State::unavailable, "无法恢复", "[UNAVAILABLE]", HistoryTone::orange},
        {State::removed, "已卸载", "[REMOVED]", HistoryTone::orange},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(HistoryPage::stateLabel(c.state), QString::fromUtf8(c.label));
        EXPECT_EQ(HistoryPage::stateCaption(c.state), QString::fromUtf8(c.caption));
        EXPECT_EQ(HistoryPage::stateTone(c.state), c.tone);
    }
}

// The state decides which path comes first, and the file lookup matters only for some states. A
// recorded Trash path or restored path is returned even though the lookup here reports it as
// absent.
TEST_F(HistoryPageModelTest, RevealLocations)
{
    const QString original = QStringLiteral("/home/u/.cache/app/blob.bin");
    // Stands in for the disk and knows a single path, the original one. The inner function copies
    // both values because it is used after this call has returned and its parameter is gone.
    const auto exists = [&](bool present) {
        return [present, original](const QString &path) { return present && path == original; };
    };
    // Sets both paths explicitly, so {} means that no such path is recorded, whatever the fixture
    // record started with.
    const auto with = [&](State state, std::optional<QString> trashed, std::optional<QString> restored) {
        CleanRecord r = record(state, original);
        r.trashedPath = trashed;
        r.restoredPath = restored;
        return r;
    };
    const QString trash = QStringLiteral("/home/u/.local/share/Trash/files/blob.bin");
    const QString restoredAt = QStringLiteral("/home/u/.cache/app/blob 2.bin");
    const struct
    {
        const char *name;
        CleanRecord record;
        bool originalExists;
        std::optional<QString> expected;
    } cases[] = {
        {"trashed", with(State::trashed, trash, {}), false, trash},
        {"trashed without Trash path, original there", with(State::trashed, {}, {}), true, original},
        {"trashed without Trash path, nothing there", with(State::trashed, {}, {}), false, std::nullopt},
        {"failed, original there", with(State::failed, trash, {}), true, original},
        {"failed, nothing there", with(State::failed, trash, {}), false, std::nullopt},
        {"restored elsewhere", with(State::restored, {}, restoredAt), false, restoredAt},
        {"restored, no place recorded", with(State::restored, {}, {}), false, original},
        {"unavailable", with(State::unavailable, trash, {}), true, std::nullopt},
        {"removed", with(State::removed, {}, {}), true, std::nullopt},
    };
    // A failed record ignores its Trash path and needs the original to exist. A restored one falls
    // back to the original without a lookup. Unavailable and removed records give nothing, even
    // when the original is there.
    for (const auto &c : cases)
        EXPECT_EQ(HistoryPage::revealPath(c.record, exists(c.originalExists)), c.expected) << c.name;
}

// The lines come in a fixed order: source, original place, Trash place, restored place, failure
// reason. A field without a value gets no line, and there is no line break at the end.
TEST_F(HistoryPageModelTest, HelpTextListsKnownFieldsInOrder)
{
    CleanRecord r = record(State::trashed, QStringLiteral("/home/u/.cache/app/blob.bin"));
    r.trashedPath = QStringLiteral("/home/u/.local/share/Trash/files/blob.bin");
    r.ruleTitle = QStringLiteral("应用缓存");
    EXPECT_EQ(HistoryPage::recordHelpText(r), "来源：应用缓存\n原位置：/home/u/.cache/app/blob.bin\n"
                                              "废纸篓：/home/u/.local/share/Trash/files/blob.bin");
    CleanRecord bare = record(State::failed, QStringLiteral("/a/b"));
    bare.restoredPath = QStringLiteral("/a/b 2");
    bare.failureReason = QStringLiteral("原位置已有文件");
    EXPECT_EQ(HistoryPage::recordHelpText(bare), "原位置：/a/b\n已恢复到：/a/b 2\n失败原因：原位置已有文件");
    // Bytes that are not UTF-8 are shown marked.
    CleanRecord odd = record(State::trashed, NativePath::decode("/home/u/.cache/caf\xe9.log"));
    // A lone byte E9 is not valid UTF-8. The decoded path must still carry it, so that the text
    // can show it as the four characters \xe9 rather than as a replacement mark.
    odd.trashedPath = NativePath::decode("/home/u/.local/share/Trash/files/caf\xe9.log");
    EXPECT_EQ(HistoryPage::recordHelpText(odd), "原位置：/home/u/.cache/caf\\xe9.log\n"
                                                "废纸篓：/home/u/.local/share/Trash/files/caf\\xe9.log");
}
