/*
 * Checks the functions that work out the menu bar panel's height limit, header tag, visible
 * sections, scan figures and scan texts. Their inputs are built by hand, so no scan runs and no
 * window is opened. The text test uses a fixture that puts the Chinese strings in force and passes
 * a fixed time, because it compares whole localized sentences. The other tests compare numbers,
 * flags and fixed tags and do without the fixture.
 */
#include "ViewModels/MenuBarPanelModel.h"

#include "Foundation/Localization.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

using namespace MenuBarPanel;
using Phase = ScanController::Phase;

class MenuBarPanelTest : public ::testing::Test
{
protected:
    // Must stay above the override, which is constructed from it. Members are destroyed in reverse
    // order, so the override ends before the bundle goes away.
    LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    LocalizationBundle::ScopedMainOverride texts{chinese};
};

// Passes counts through unchecked, so the tests can also build impossible ones such as 12 of 9 or
// a total of -1.
ScanProgress progress(qint64 done, qint64 total, QString rule = {}, qint64 bytes = 0)
{
    ScanProgress p;
    p.completedRules = done;
    p.totalRules = total;
    p.currentRuleTitle = std::move(rule);
    p.reclaimedBytes = bytes;
    return p;
}

TEST(MenuBarPanel, MaxHeight)
{
    // The limit is the given height less 80, held between 240 and 680: 900 would give 820 and is
    // capped, 600 gives 520, and 320 lands exactly on the lower bound.
    EXPECT_EQ(maxPanelHeight(900.0), 680);
    EXPECT_EQ(maxPanelHeight(600.0), 520);
    EXPECT_EQ(maxPanelHeight(320.0), 240);
    EXPECT_EQ(maxPanelHeight(300.0), 240);
    EXPECT_EQ(maxPanelHeight(0.0), 240);
    // Comparisons with NaN are false, so a clamp can let it slip through; the result must still be
    // the lower bound.
    EXPECT_EQ(maxPanelHeight(std::numeric_limits<double>::quiet_NaN()), 240);
    // An unknown height gets the full 680, unlike a known height of 0, which gets 240.
    EXPECT_EQ(maxPanelHeight(std::nullopt), 680);
    // The model's own version takes a negative number for an unknown height.
    EXPECT_EQ(MenuBarPanelModel::maxPanelHeight(-1), 680);
}

TEST(MenuBarPanel, HeaderTagByStyle)
{
    EXPECT_EQ(styleTag(PanelStyle::cards), QStringLiteral("SYS.PANEL"));
    EXPECT_EQ(styleTag(PanelStyle::ring), QStringLiteral("PANEL"));
}

TEST(MenuBarPanel, Sections)
{
    using M = MonitorModule;
    const struct
    {
        const char *name;
        // A QSet has no dependable order, so the extras cannot simply be copied from it: the case
        // naming systemInfo before trends expects trends first.
        QSet<MonitorModule> modules;
        bool diskLow;
        // The first flag needs both the storage module and a low disk; a low disk with only cpu,
        // or with no module, leaves it off. The third follows vpn, and the list holds the extras.
        Sections expected;
    } cases[] = {
        {"only vpn", {M::vpn}, false, {false, false, true, {}}},
        {"storage, disk low", {M::storage}, true, {true, true, false, {}}},
        {"no storage, disk low", {M::cpu}, true, {false, true, false, {}}},
        {"storage, disk fine", {M::storage, M::power}, false, {false, true, false, {}}},
        {"extras in declaration order",
         {M::systemInfo, M::trends, M::memory},
         false,
         {false, true, false, {M::trends, M::systemInfo}}},
        {"nothing", {}, true, {false, false, false, {}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sections(c.modules, c.diskLow), c.expected) << c.name;
}

TEST(MenuBarPanel, FractionAndLogPercent)
{
    // A total of 0 or less has no fraction, which differs from 0.0 for 0 of 5. The percentage
    // rounds, 1 of 8 being 12.5 and so 13. Past the total the fraction stops at 1.0 but the log
    // percentage runs on: 12 of 9 is 133.
    const struct
    {
        std::optional<ScanProgress> progress;
        std::optional<double> fraction;
        qint64 percent;
    } cases[] = {
        {std::nullopt, std::nullopt, 0}, {progress(0, 0), std::nullopt, 0},  {progress(0, 5), 0.0, 0},
        {progress(1, 8), 0.125, 13},     {progress(2, 3), 2.0 / 3.0, 67},    {progress(9, 9), 1.0, 100},
        {progress(12, 9), 1.0, 133},     {progress(3, -1), std::nullopt, 0},
    };
    for (const auto &c : cases) {
        // Exact comparison of doubles works here because 0.125 has an exact binary form and 2.0 /
        // 3.0 is the same division.
        EXPECT_EQ(scanFraction(c.progress), c.fraction);
        EXPECT_EQ(logPercent(c.progress), c.percent);
    }
}

TEST_F(MenuBarPanelTest, ScanTextsByState)
{
    // A fixed time keeps the result independent of the clock on the test machine.
    const QDateTime now(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);
    const QDateTime earlier = now.addSecs(-3600);

    ScanState never;
    ScanTexts t = scanTexts(never, now);
    EXPECT_FALSE(t.scanning);
    EXPECT_EQ(t.classicStartTitle, QStringLiteral("开始扫描"));
    EXPECT_EQ(t.skinnedStartTitle, QStringLiteral("开始扫描"));
    EXPECT_EQ(t.classicHint, QStringLiteral("尚未扫描"));
    EXPECT_EQ(t.skinnedStatus, QStringLiteral("尚未扫描"));
    EXPECT_TRUE(t.logRows.isEmpty());

    ScanState noRules;
    // Rules are present by default, so the state above got the "not scanned yet" hint; without
    // them the hint asks for rules instead.
    noRules.hasRules = false;
    EXPECT_EQ(scanTexts(noRules, now).classicHint, QStringLiteral("请先启用扫描规则"));

    // Right after a start: 0 of N with an empty title.
    ScanState starting;
    starting.phase = Phase::Scanning;
    starting.progress = progress(0, 8);
    t = scanTexts(starting, now);
    EXPECT_TRUE(t.scanning);
    EXPECT_TRUE(t.classicHint.isEmpty());
    EXPECT_EQ(t.percentText, QStringLiteral("0%"));
    // An empty title is treated in three ways: the classic line falls back to the general scanning
    // text, the skinned text stays empty and the log shows a dash.
    EXPECT_EQ(t.classicRuleLine, QStringLiteral("正在扫描…"));
    EXPECT_EQ(t.skinnedRuleText, QString());
    EXPECT_EQ(t.logRows, (QList<LogRow>{{QStringLiteral("RULE"), QStringLiteral("—")},
                                        {QStringLiteral("PROGRESS"), QStringLiteral("0/8")},
                                        {QStringLiteral("FOUND"), QStringLiteral("0 KB")},
                                        {QStringLiteral("PERCENT"), QStringLiteral("0%")}}));

    // Scanning without a progress, or with no rules to count.
    ScanState bare;
    bare.phase = Phase::Scanning;
    t = scanTexts(bare, now);
    EXPECT_TRUE(t.percentText.isEmpty());
    // With no progress at all the skinned text does fall back, unlike with a progress whose title
    // is empty.
    EXPECT_EQ(t.skinnedRuleText, QStringLiteral("正在扫描…"));
    EXPECT_TRUE(t.logRows.isEmpty());
    // A total of 0 gives no percentage to show, yet the log still has its four rows and prints 0%
    // in the last.
    bare.progress = progress(0, 0, QStringLiteral("浏览器缓存"), 1500000);
    t = scanTexts(bare, now);
    EXPECT_TRUE(t.percentText.isEmpty());
    EXPECT_EQ(t.logRows[3].value, QStringLiteral("0%"));
    EXPECT_EQ(t.logRows[0].value, QStringLiteral("浏览器缓存"));
    EXPECT_EQ(t.logRows[2].value, QStringLiteral("1.5 MB"));
    EXPECT_EQ(t.skinnedRuleText, QStringLiteral("浏览器缓存"));
    EXPECT_EQ(t.classicRuleLine, QStringLiteral("浏览器缓存"));

    // A scan that found nothing: classic rescans, skinned starts.
    ScanState empty;
    empty.phase = Phase::Finished;
    empty.lastScanDate = earlier;
    t = scanTexts(empty, now);
    EXPECT_EQ(t.classicStartTitle, QStringLiteral("重新扫描"));
    EXPECT_EQ(t.skinnedStartTitle, QStringLiteral("开始扫描"));
    EXPECT_EQ(t.skinnedStatus, QStringLiteral("0 项 · 0 KB"));
    // Tests only that some text is there, leaving its wording open.
    EXPECT_FALSE(t.lastScanText.isEmpty());

    // Copies the finished phase and the date, so the new skinned title can only come from the
    // counts set below.
    ScanState found = empty;
    found.itemCount = 12;
    found.totalBytes = 2'500'000;
    t = scanTexts(found, now);
    EXPECT_EQ(t.skinnedStartTitle, QStringLiteral("重新扫描"));
    EXPECT_EQ(t.countText, QStringLiteral("12 项"));
    EXPECT_EQ(t.bytesText, QStringLiteral("2.5 MB"));
    EXPECT_EQ(t.skinnedStatus, QStringLiteral("12 项 · 2.5 MB"));

    // A failed scan reads like a finished one.
    ScanState failed = found;
    failed.phase = Phase::Failed;
    // Compares every text with those of the found state, which t still holds; assigning t in
    // between would break this check.
    EXPECT_EQ(scanTexts(failed, now), t);
}

} // namespace
