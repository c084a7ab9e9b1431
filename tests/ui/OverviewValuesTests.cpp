/*
 * Checks the functions that turn a scan's state, progress, items and volume figures into what the
 * overview page displays: texts, button sets, percentages, sorted rows and disk usage. The small
 * builders at the top make the inputs, and many tests are tables whose rows pair an input with the
 * expected values, run in a loop that names the failing row. Times and time zones are passed in as
 * arguments, so the results do not depend on the clock. The fixture switches the texts to Chinese
 * for each test, while one test outside it loads its own English table.
 */
#include "ViewModels/OverviewValues.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

using Phase = ScanController::Phase;

// Chinese texts: every lookup answers its key.
class OverviewValuesTest : public ::testing::Test
{
protected:
    // Must be declared before the override that uses it, so that it is built first and destroyed
    // last.
    LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    LocalizationBundle::ScopedMainOverride texts{chinese};
};

// Sets the numbers as given, without checking them, so tests can pass impossible progress such as
// 4 of 3 or -1 of 3.
ScanProgress progress(qint64 done, qint64 total, QString rule = {}, std::optional<QDateTime> stageStart = {},
                      qint64 visited = 0)
{
    ScanProgress out;
    out.completedRules = done;
    out.totalRules = total;
    out.currentRuleTitle = std::move(rule);
    out.stageStartedAt = stageStart;
    out.visitedEntries = visited;
    return out;
}

// Item count and byte total are set independently, so a state can hold items of 0 bytes. The
// defaults describe a scan that found nothing, had no warnings and was not cancelled.
OverviewScanState state(Phase phase, qint64 items = 0, qint64 warnings = 0, bool cancelled = false,
                        std::optional<ScanProgress> scanProgress = {}, qint64 bytes = 0)
{
    OverviewScanState out;
    out.phase = phase;
    out.itemCount = items;
    out.totalBytes = bytes;
    out.warningCount = warnings;
    out.lastScanCancelled = cancelled;
    out.progress = scanProgress;
    return out;
}

// Each item gets its own id but the same path; the rows group items by category, so the shared
// path does not matter.
JunkItem item(JunkCategory category, qint64 size, Risk risk = Risk::safe,
              const QString &ruleTitle = QStringLiteral("规则"))
{
    JunkItem out;
    out.id = QUuid::createUuid();
    out.url = QStringLiteral("/home/u/x");
    out.category = category;
    out.allocatedSize = size;
    out.risk = risk;
    out.ruleTitle = ruleTitle;
    return out;
}

} // namespace

TEST_F(OverviewValuesTest, ScanPanelTextsAndButtonsFollowTheStateTable)
{
    // Formatted with the same function the texts are expected to use, so the table checks which
    // value is shown and not how a byte count is written.
    const QString bytes12 = formatByteCount(12'000'000);
    struct Case
    {
        const char *name;
        OverviewScanState state;
        // Filled in order: status title, status symbol, headline, description, gauge value, gauge
        // subtitle.
        OverviewView::ScanTexts texts;
        OverviewView::ScanButtons buttons;
    };
    const QString idleDescription = QStringLiteral("先查看这台电脑上有哪些可管理的文件，再决定是否清理。");
    const QString itemsDescription = QStringLiteral("按类别核对文件来源与用途，选择你希望清理的内容。");
    // The rows fix an order of precedence. A running scan comes first, then found items, which win
    // over cancellation, warnings and even a failed or idle phase in headline and buttons. Without
    // items, a finished scan reports cancellation before unreadable folders, and those before
    // "nothing found". Two of three rules give 66.7, shown as 67%, and a scan without rules shows
    // 0%.
    const Case cases[] = {
        {"before any scan",
         state(Phase::Idle),
         {"准备就绪", "doc.text.magnifyingglass", "从一次扫描开始", idleDescription, "待扫描", "准备就绪"},
         OverviewView::ScanButtons::start},
        {"failed without items",
         state(Phase::Failed),
         {"扫描失败", "doc.text.magnifyingglass", "从一次扫描开始", idleDescription, "待扫描", "扫描失败"},
         OverviewView::ScanButtons::start},
        {"two of three rules",
         state(Phase::Scanning, 0, 0, false, progress(2, 3)),
         {"扫描中…", "viewfinder", "正在发现可清理内容…", "扫描结果仍在汇总中，完成后可按类别核对。", "67%",
          "扫描进度"},
         OverviewView::ScanButtons::cancel},
        {"scanning without rules",
         state(Phase::Scanning, 0, 0, false, progress(0, 0)),
         {"扫描中…", "viewfinder", "正在发现可清理内容…", "扫描结果仍在汇总中，完成后可按类别核对。", "0%", "扫描进度"},
         OverviewView::ScanButtons::cancel},
        {"finished with twelve items",
         state(Phase::Finished, 12, 0, false, {}, 12'000'000),
         {"扫描完成", "checkmark.circle", "有 12 项文件值得检查", itemsDescription, bytes12, "扫描发现"},
         OverviewView::ScanButtons::openResultsAndRescan},
        {"warnings change nothing with items",
         state(Phase::Finished, 12, 4, false, {}, 12'000'000),
         {"扫描完成", "checkmark.circle", "有 12 项文件值得检查", itemsDescription, bytes12, "扫描发现"},
         OverviewView::ScanButtons::openResultsAndRescan},
        {"cancelled with items",
         state(Phase::Finished, 12, 0, true, {}, 12'000'000),
         {"扫描已取消", "checkmark.circle", "有 12 项文件值得检查", itemsDescription, bytes12, "扫描发现"},
         OverviewView::ScanButtons::openResultsAndRescan},
        {"cancelled before warnings",
         state(Phase::Finished, 0, 3, true),
         {"扫描已取消", "checkmark.circle", "扫描已取消", "仅保留取消前已扫描到的结果，可重新扫描。", "—",
          "扫描已取消"},
         OverviewView::ScanButtons::rescan},
        {"unreadable folders",
         state(Phase::Finished, 0, 3),
         {"扫描完成", "checkmark.circle", "部分目录未能读取", "未读取的目录不代表没有清理项。请检查权限后重新扫描。",
          "—", "扫描完成"},
         OverviewView::ScanButtons::rescan},
        {"nothing found",
         state(Phase::Finished),
         {"扫描完成", "checkmark.circle", "本次未发现清理项", "当前扫描结果无需额外操作，可在需要时再次扫描。", "—",
          "扫描完成"},
         OverviewView::ScanButtons::rescan},
        {"failed with items",
         state(Phase::Failed, 2, 0, false, {}, 0),
         {"扫描失败", "doc.text.magnifyingglass", "有 2 项文件值得检查", itemsDescription, formatByteCount(0),
          "扫描发现"},
         OverviewView::ScanButtons::openResultsAndRescan},
        {"idle with items",
         state(Phase::Idle, 1, 0, false, {}, 1),
         {"准备就绪", "doc.text.magnifyingglass", "有 1 项文件值得检查", itemsDescription, formatByteCount(1),
          "扫描发现"},
         OverviewView::ScanButtons::openResultsAndRescan},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OverviewView::ScanTexts texts = OverviewView::scanTexts(c.state);
        EXPECT_EQ(texts.statusTitle, c.texts.statusTitle);
        EXPECT_EQ(texts.statusSymbol, c.texts.statusSymbol);
        EXPECT_EQ(texts.headline, c.texts.headline);
        EXPECT_EQ(texts.description, c.texts.description);
        EXPECT_EQ(texts.gaugeValue, c.texts.gaugeValue);
        EXPECT_EQ(texts.gaugeSubtitle, c.texts.gaugeSubtitle);
        EXPECT_EQ(OverviewView::scanButtons(c.state), c.buttons);
        // The status title is also available on its own, from the phase and the cancelled flag. It
        // has to agree with the one in the full set of texts.
        EXPECT_EQ(OverviewView::statusTitle(c.state.phase, c.state.lastScanCancelled), c.texts.statusTitle);
    }
}

TEST_F(OverviewValuesTest, ResultsAreNeverShownWhileScanning)
{
    // Five items are already counted here, but the running phase hides them. In the other phases
    // the item count alone decides.
    EXPECT_FALSE(OverviewView::hasResults(state(Phase::Scanning, 5)));
    EXPECT_FALSE(OverviewView::hasResults(state(Phase::Finished, 0)));
    EXPECT_TRUE(OverviewView::hasResults(state(Phase::Finished, 1)));
    EXPECT_TRUE(OverviewView::hasResults(state(Phase::Failed, 1)));
    EXPECT_TRUE(OverviewView::hasResults(state(Phase::Idle, 1)));
}

TEST_F(OverviewValuesTest, PercentageRoundsHalvesUpAndStaysWithinBounds)
{
    constexpr qint64 maximum = std::numeric_limits<qint64>::max();
    struct Case
    {
        qint64 done, total;
        qint64 percent;
        double fraction;
    };
    // Halves go up: 1/8 is 12.5 and gives 13. For 57/200 the exact value is 28.5, but 0.285 * 100
    // in doubles lands just below it, so rounding that product would give 28 instead of 29. A
    // total of zero or less and a negative done count give 0, and 4/3 stops at 100. With the
    // largest 64-bit values, multiplying the done count by 100 in integers would overflow.
    const Case cases[] = {
        {1, 2, 50, 0.5},
        {2, 3, 67, 2.0 / 3.0},
        {1, 3, 33, 1.0 / 3.0},
        {0, 0, 0, 0},
        {5, 0, 0, 0},
        {3, -1, 0, 0},
        {-1, 3, 0, 0},
        {4, 3, 100, 1},
        {1, 200, 1, 0.005},
        {1, 8, 13, 0.125},
        {57, 200, 29, 0.285},
        {maximum - 1, maximum, 100, 1},
        {maximum / 2, maximum, 50, 0.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.done << "/" << c.total);
        EXPECT_EQ(OverviewView::scanPercent(progress(c.done, c.total)), c.percent);
        EXPECT_DOUBLE_EQ(OverviewView::scanFraction(progress(c.done, c.total)), c.fraction);
    }
    // No progress counts as 0, so callers need no check of their own before the first report
    // arrives.
    EXPECT_EQ(OverviewView::scanPercent(std::nullopt), 0);
    EXPECT_EQ(OverviewView::scanFraction(std::nullopt), 0);
}

TEST_F(OverviewValuesTest, ProgressLinesOfARunningScan)
{
    EXPECT_EQ(OverviewView::ruleProgressText(progress(2, 3)), QStringLiteral("2/3 条规则"));
    EXPECT_EQ(OverviewView::ruleProgressText(std::nullopt), QStringLiteral("0/0 条规则"));
    EXPECT_EQ(OverviewView::currentRuleText(progress(1, 3, QStringLiteral("浏览器缓存"))),
              QStringLiteral("正在扫描：浏览器缓存"));
    // Without a rule title the line is empty, instead of ending after the colon.
    EXPECT_TRUE(OverviewView::currentRuleText(progress(1, 3)).isEmpty());
    EXPECT_TRUE(OverviewView::currentRuleText(std::nullopt).isEmpty());
}

TEST_F(OverviewValuesTest, StageTimerCountsWholeSecondsAndTurnsSlowAtEight)
{
    // A fixed moment; the current time is passed in as an offset from it, so nothing here waits
    // for real seconds.
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(1'800'000'000'000, QTimeZone::utc());
    struct Case
    {
        qint64 elapsedMs;
        qint64 seconds;
        bool slow;
    };
    // Seconds are cut, not rounded: 7,999 ms is still 7 and not slow, while 8,000 ms is 8 and
    // slow. A time before the stage start, as after a clock change, counts as 0 instead of going
    // negative.
    const Case cases[] = {
        {0, 0, false},    {999, 0, false},    {7'900, 7, false}, {7'999, 7, false},
        {8'000, 8, true}, {10'000, 10, true}, {-500, 0, false},  {-3'000, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.elapsedMs);
        const auto status = OverviewView::stageStatus(progress(1, 4, {}, start, 42), start.addMSecs(c.elapsedMs));
        ASSERT_TRUE(status);
        EXPECT_EQ(status->seconds, c.seconds);
        EXPECT_EQ(status->slow, c.slow);
        EXPECT_EQ(status->text, QStringLiteral("已检查 42 项 · 本阶段耗时 %1 秒").arg(c.seconds));
    }
    // Without a stage start there is nothing to measure, so no status is returned at all, even
    // though rules are being counted.
    EXPECT_FALSE(OverviewView::stageStatus(progress(1, 4), start));
    EXPECT_FALSE(OverviewView::stageStatus(std::nullopt, start));

    // The timer ticks on whole seconds after the stage start, also before it began.
    const std::pair<qint64, int> ticks[] = {{0, 1000},   {250, 750},     {999, 1},   {8'000, 1000},
                                            {-300, 300}, {-1'000, 1000}, {-1'001, 1}};
    for (const auto &[elapsed, delay] : ticks) {
        SCOPED_TRACE(elapsed);
        EXPECT_EQ(OverviewView::nextStageTick(start, start.addMSecs(elapsed)), delay);
    }
}

TEST_F(OverviewValuesTest, NoticesAndTheCategoriesSlot)
{
    using Slot = OverviewView::CategoriesSlot;
    struct Case
    {
        const char *name;
        OverviewScanState state;
        Slot slot;
        bool cancelledNotice;
    };
    // Items in a finished scan give the panel, cancelled or not. The empty-result card needs a
    // finished scan with no items, no warnings and no cancellation, because otherwise "nothing
    // found" would claim more than the scan could see. The cancelled notice is independent of the
    // slot, so it can stand beside a panel.
    const Case cases[] = {
        {"before any scan", state(Phase::Idle), Slot::nothing, false},
        {"scanning", state(Phase::Scanning, 0, 0, false, progress(0, 2)), Slot::nothing, false},
        {"failed", state(Phase::Failed), Slot::nothing, false},
        {"found items", state(Phase::Finished, 3), Slot::panel, false},
        {"nothing found", state(Phase::Finished), Slot::emptyResult, false},
        {"nothing readable", state(Phase::Finished, 0, 3), Slot::nothing, false},
        {"stopped empty", state(Phase::Finished, 0, 0, true), Slot::nothing, true},
        {"stopped with items", state(Phase::Finished, 4, 2, true), Slot::panel, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OverviewView::categoriesSlot(c.state), c.slot);
        EXPECT_EQ(OverviewView::showsCancelledNotice(c.state), c.cancelledNotice);
    }
    EXPECT_EQ(OverviewView::unreadableNoticeText(3), QStringLiteral("3 个位置无法读取（权限不足），已跳过。"));
    // Zero unreadable places give an empty text, so the notice can be left out.
    EXPECT_TRUE(OverviewView::unreadableNoticeText(0).isEmpty());
}

TEST_F(OverviewValuesTest, CategoryRowsAreLargestFirstWithTiesInCategoryOrder)
{
    constexpr qint64 gigabyte = 1'000'000'000;
    // Cache totals 5 GB and log 3 + 2 = 5 GB, a tie. The log items come earlier in the list, so
    // cache in front shows that ties follow the category order and not the order of arrival.
    const QList<JunkItem> items = {
        item(JunkCategory::bigFile, gigabyte),
        item(JunkCategory::log, 3 * gigabyte, Risk::safe),
        item(JunkCategory::log, 2 * gigabyte, Risk::caution),
        item(JunkCategory::cache, 5 * gigabyte),
    };
    const QList<OverviewView::CategoryRow> rows = OverviewView::categoryRows(items);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].category, JunkCategory::cache);
    EXPECT_EQ(rows[1].category, JunkCategory::log);
    EXPECT_EQ(rows[2].category, JunkCategory::bigFile);
    EXPECT_EQ(rows[1].itemCount, 2);
    EXPECT_EQ(rows[1].bytes, 5 * gigabyte);
    // A single caution item marks the whole row, although the larger log item is safe.
    EXPECT_TRUE(rows[1].needsReview);
    EXPECT_FALSE(rows[0].needsReview);
    // Shares are parts of the sum over all categories: 5 + 5 + 1 = 11 GB.
    EXPECT_DOUBLE_EQ(rows[0].share, 5.0 / 11.0);
    EXPECT_DOUBLE_EQ(rows[2].share, 1.0 / 11.0);

    // All sizes 0: declaration order, empty shares.
    const QList<OverviewView::CategoryRow> empty = OverviewView::categoryRows(
        {item(JunkCategory::commandLine, 0), item(JunkCategory::trash, 0), item(JunkCategory::developer, 0)});
    ASSERT_EQ(empty.size(), 3);
    EXPECT_EQ(empty[0].category, JunkCategory::developer);
    EXPECT_EQ(empty[1].category, JunkCategory::trash);
    EXPECT_EQ(empty[2].category, JunkCategory::commandLine);
    for (const auto &row : empty)
        EXPECT_EQ(row.share, 0);

    EXPECT_TRUE(OverviewView::categoryRows({}).isEmpty());
    // A review-only find counts as its row shows it, in the order and in the shares.
    JunkItem film = item(JunkCategory::bigFile, 4000);
    film.reviewOnly = QStringLiteral("位于受保护的位置，仅供查看，清理时不会移动。");
    // The film's 4,000 of 5,000 bytes give a share of 0.8. Leaving out review-only bytes would put
    // cache first, with the whole share.
    const QList<OverviewView::CategoryRow> reviewed =
        OverviewView::categoryRows({item(JunkCategory::cache, 1000), film});
    ASSERT_EQ(reviewed.size(), 2);
    EXPECT_EQ(reviewed[0].category, JunkCategory::bigFile);
    EXPECT_EQ(reviewed[0].bytes, 4000);
    EXPECT_DOUBLE_EQ(reviewed[0].share, 0.8);
    EXPECT_DOUBLE_EQ(reviewed[1].share, 0.2);
    // Equal totals keep their order when sorted as plain totals too.
    const QList<CategoryTotal> sorted = OverviewView::sortedCategoryTotals(
        {{JunkCategory::developer, 1}, {JunkCategory::cache, 5}, {JunkCategory::log, 5}, {JunkCategory::mail, 9}});
    ASSERT_EQ(sorted.size(), 4);
    EXPECT_EQ(sorted[0].category, JunkCategory::mail);
    EXPECT_EQ(sorted[1].category, JunkCategory::cache);
    EXPECT_EQ(sorted[2].category, JunkCategory::log);
    EXPECT_EQ(sorted[3].category, JunkCategory::developer);
}

TEST_F(OverviewValuesTest, RiskWordOfACategory)
{
    struct Case
    {
        QList<Risk> risks;
        const char *summary;
    };
    // Any risk other than safe switches the word for the row, and danger gets the same wording as
    // caution.
    const Case cases[] = {
        {{Risk::safe, Risk::safe, Risk::safe}, "3 项 · 安全"},
        {{Risk::safe, Risk::caution, Risk::safe}, "3 项 · 需确认"},
        {{Risk::danger}, "1 项 · 需确认"},
    };
    for (const Case &c : cases) {
        QList<JunkItem> items;
        // All items share one category, so they fold into one row whose count and flag feed the
        // summary text.
        for (const Risk risk : c.risks)
            items.append(item(JunkCategory::cache, 10, risk));
        const auto rows = OverviewView::categoryRows(items);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(OverviewView::categorySummaryText(rows[0].itemCount, rows[0].needsReview),
                  QString::fromUtf8(c.summary));
    }
}

TEST_F(OverviewValuesTest, RuleTitlesAreDistinctAndInCodePointOrder)
{
    const QList<JunkItem> items = {
        item(JunkCategory::cache, 1, Risk::safe, QStringLiteral("浏览器缓存")),
        item(JunkCategory::cache, 1, Risk::safe, QStringLiteral("Xcode")),
        item(JunkCategory::cache, 1, Risk::safe, QStringLiteral("浏览器缓存")),
        item(JunkCategory::log, 1, Risk::safe, QStringLiteral("日志")),
    };
    const auto rows = OverviewView::categoryRows(items);
    ASSERT_EQ(rows.size(), 2);
    // The repeated title appears once, and the Latin one comes first because its code points are
    // lower than the Chinese ones.
    EXPECT_EQ(rows[0].ruleTitles, QStringLiteral("Xcode · 浏览器缓存"));
    EXPECT_EQ(rows[1].ruleTitles, QStringLiteral("日志"));

    // Code points, not UTF-16 units: U+FF21 comes before U+1F600 although its first unit is larger.
    const QString fullwidthA = QString(QChar(0xFF21));
    // Outside the basic plane, so QString stores it as two surrogates, the first being 0xD83D.
    // That is below 0xFF21, so comparing unit by unit would put the emoji first.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(OverviewView::joinedRuleTitles({emoji, fullwidthA}), fullwidthA + QStringLiteral(" · ") + emoji);
    // Composed and decomposed forms are one title.
    EXPECT_EQ(OverviewView::joinedRuleTitles({QStringLiteral("Caf\u00E9"), QStringLiteral("Cafe\u0301")}),
              QStringLiteral("Caf\u00E9"));
}

TEST(OverviewRuleTitles, TitlesThatTranslateAlikeShowOnce)
{
    // Declared before the bundle that is given its path, so the folder is removed only after the
    // bundle is gone.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile table(QDir(folder.path()).filePath(QStringLiteral("en.json")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write(R"({"旧缓存": "Caches", "缓存": "Caches", "日志": "Logs"})");
    // Closing writes out buffered data, so the bundle created next finds the complete table.
    table.close();
    LocalizationBundle english(folder.path(), {QStringLiteral("en")});
    LocalizationBundle::ScopedMainOverride texts(english);
    // Two different keys both translate to "Caches", so duplicates have to be dropped after
    // translation. The sorting uses the translated texts as well: the log title is given first but
    // ends up last.
    EXPECT_EQ(OverviewView::joinedRuleTitles(
                  {QStringLiteral("日志"), QStringLiteral("缓存"), QStringLiteral("旧缓存")}),
              QStringLiteral("Caches · Logs"));
}

TEST_F(OverviewValuesTest, DiskUsageOfTheHomeVolume)
{
    constexpr qint64 maximum = std::numeric_limits<qint64>::max();
    struct Case
    {
        const char *name;
        VolumeInfo volume;
        bool readable;
        qint64 used;
        double fraction;
    };
    // Volumes are total, available and, where given, free. Used is total minus free, or minus
    // available when free is not given: 1000 - 250 = 750, which over the total gives 0.75. More
    // free than total stops at 0 used. Subtracting the negative extreme would overflow, so that
    // result is held at the largest value. A total of zero or less counts as unreadable.
    const Case cases[] = {
        {"unreadable", {0, 0}, false, 0, 0},
        {"negative total", {-5, 3}, false, 0, 0},
        {"three quarters", {500'000'000'000, 125'000'000'000}, true, 375'000'000'000, 0.75},
        {"more free than total", {100, 250}, true, 0, 0},
        {"full", {1, 0}, true, 1, 1},
        {"negative free saturates", {maximum, -maximum}, true, maximum, 1},
        // Used as df counts it: the root reserve (free − available) is not used space.
        {"root reserve not counted as used", {1000, 100, 250}, true, 750, 0.75},
        {"free known, nothing available", {1000, 0, 50}, true, 950, 0.95},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OverviewView::DiskUsage usage = OverviewView::diskUsage(c.volume);
        EXPECT_EQ(usage.readable, c.readable);
        EXPECT_EQ(usage.usedBytes, c.used);
        EXPECT_DOUBLE_EQ(usage.usedFraction, c.fraction);
        // An unreadable volume shows its message in place of the capacity and leaves the used text
        // empty, so no made-up figures appear.
        if (!c.readable) {
            EXPECT_EQ(usage.capacityText, QStringLiteral("暂时无法读取"));
            EXPECT_TRUE(usage.usedText.isEmpty());
        }
    }
    const OverviewView::DiskUsage usage = OverviewView::diskUsage({500'000'000'000, 125'000'000'000});
    EXPECT_EQ(usage.capacityText, QStringLiteral("可用 125 GB / 500 GB"));
    EXPECT_EQ(usage.usedText, QStringLiteral("已用 375 GB"));
    // Used space is held at 0 when more is free than the total, so the text reads 0 KB and not a
    // negative size.
    EXPECT_EQ(OverviewView::diskUsage({100, 250}).usedText, QStringLiteral("已用 0 KB"));
    // Available stays what the user may write.
    EXPECT_EQ(OverviewView::diskUsage({500'000'000'000, 100'000'000'000, 125'000'000'000}).capacityText,
              QStringLiteral("可用 100 GB / 500 GB"));
}

TEST_F(OverviewValuesTest, LastScanDateShowsMonthDayAndTime)
{
    // The time zone is given both here and in the calls below, so the expected hour holds on a
    // machine in any zone. The year does not appear in the Chinese text.
    const QDateTime date(QDate(2026, 12, 16), QTime(14, 5), QTimeZone::utc());
    EXPECT_EQ(OverviewView::lastScanDateText(date, QTimeZone::utc(), QStringLiteral("zh-Hans")),
              QStringLiteral("12月16日 14:05"));
    // For English only the date part is compared; how the time is written after it is left open.
    EXPECT_TRUE(OverviewView::lastScanDateText(date, QTimeZone::utc(), QStringLiteral("en"))
                    .startsWith(QStringLiteral("Dec 16, ")));
}
