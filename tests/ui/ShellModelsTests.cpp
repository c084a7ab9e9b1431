/*
 * Exercises the models behind the application window without loading any QML. The about rules and
 * relative times are plain functions checked against tables. The sidebar tests build the scan,
 * history and clean objects on a temporary home, hand them to a SidebarModel, and compare its
 * texts, badges and progress before, during and after a scan. The navigator tests follow a
 * selection to its page type, its file and the typed values given to the page. Model factories are
 * set per section for all navigators at once, so a test that sets one also clears it.
 */
#include "App/AboutInfo.h"
#include "App/Navigator.h"
#include "App/PageContext.h"
#include "App/SidebarModel.h"
#include "support/JunkModels.h"
#include "Models/AppSettings.h"
#include "Platform/UserDefaults.h"
#include "Skin/SkinPalette.h"
#include "Skin/SkinStyle.h"
#include "support/ShellFixtures.h"

#include <QAbstractItemModelTester>
#include <QMetaEnum>
#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr int waitLimit = 30'000; // ms; a ceiling for a hung test, never a measurement

// Replaces what would depend on the machine: no application counts as running and the volume has
// fixed numbers, so a scan sees just what the fixture wrote.
JunkEnvironment environmentFor(const ShellFixtureHome &fixture)
{
    JunkEnvironment env;
    env.rulesPath = fixture.rulesPath();
    env.runningApps = [] { return QSet<QString>(); };
    env.volumeInfo = [] { return VolumeInfo{1000, 500}; };
    return env;
}

// targetMissing has three states that the badge test tells apart: true, false and not given. The
// path is the same in each record because the count does not look at it.
CleanRecord record(CleanRecord::State state, std::optional<bool> targetMissing = std::nullopt)
{
    CleanRecord out;
    out.id = QUuid::createUuid();
    out.originalPath = QStringLiteral("/home/u/.cache/x");
    out.state = state;
    out.failureTargetMissing = targetMissing;
    return out;
}

CleanOperation operation(QList<CleanRecord> records)
{
    CleanOperation out;
    out.id = QUuid::createUuid();
    out.date = QDateTime::currentDateTimeUtc();
    out.records = std::move(records);
    return out;
}

} // namespace

// --- About window rules

TEST(ShellAbout, VersionText)
{
    EXPECT_EQ(AboutInfo::versionText(QStringLiteral("2.1"), QStringLiteral("45")), QStringLiteral("2.1 (45)"));
    EXPECT_EQ(AboutInfo::versionText(QStringLiteral("3.0"), QStringLiteral("7")), QStringLiteral("3.0 (7)"));
    // An empty build and a missing one are treated alike: no parentheses. A missing version
    // becomes 1.0 and still takes a build, giving 1.0 (9).
    EXPECT_EQ(AboutInfo::versionText(QStringLiteral("3.0"), QString()), QStringLiteral("3.0"));
    EXPECT_EQ(AboutInfo::versionText(QStringLiteral("3.0"), std::nullopt), QStringLiteral("3.0"));
    EXPECT_EQ(AboutInfo::versionText(std::nullopt, std::nullopt), QStringLiteral("1.0"));
    EXPECT_EQ(AboutInfo::versionText(std::nullopt, QStringLiteral("9")), QStringLiteral("1.0 (9)"));
}

TEST(ShellAbout, CurrentVersionFollowsTheApplication)
{
    // The version and the buildVersion property belong to the application object that all tests
    // share, so both are put back before the test ends.
    const QString savedVersion = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("0.4.2"));
    EXPECT_EQ(AboutInfo::currentVersionText(), QStringLiteral("0.4.2"));
    qApp->setProperty("buildVersion", QStringLiteral("118"));
    EXPECT_EQ(AboutInfo::currentVersionText(), QStringLiteral("0.4.2 (118)"));
    // Setting a dynamic property to an invalid QVariant removes it, which returns the text to the
    // form without a build.
    qApp->setProperty("buildVersion", QVariant());
    QCoreApplication::setApplicationVersion(QString());
    EXPECT_EQ(AboutInfo::currentVersionText(), QStringLiteral("1.0"));
    QCoreApplication::setApplicationVersion(savedVersion);
}

TEST(ShellAbout, WindowHeightRule)
{
    // Usable heights are rounded up and then held to at least 460: 512.3 gives 513 and 459.2 gives
    // 460. Zero, negative, NaN and infinite measurements are no height at all and give 520, so
    // infinity is not treated as a very tall window.
    const std::pair<double, int> cases[] = {
        {300, 460},
        {459.2, 460},
        {460, 460},
        {512.3, 513},
        {600, 600},
        {0, 520},
        {-4, 520},
        {std::numeric_limits<double>::quiet_NaN(), 520},
        {std::numeric_limits<double>::infinity(), 520},
    };
    for (const auto &[measured, height] : cases)
        EXPECT_EQ(AboutInfo::windowHeight(measured), height) << measured;
}

TEST(ShellAbout, ColoursPerSkin)
{
    // The about window's glows: classic uses a fixed blue and orange, not the desktop accent.
    for (const bool dark : {false, true}) {
        // The expected colour goes through the same fromRgbF conversion, so rounding to the stored
        // channel values cannot make the two differ. The loop requires the same colours for light
        // and dark.
        EXPECT_EQ(SkinPalette::shared(AppSkin::classic, dark)->brand(), QColor::fromRgbF(0.16f, 0.47f, 0.94f));
        EXPECT_EQ(SkinPalette::shared(AppSkin::classic, dark)->secondaryBrand(), QColor::fromRgbF(0.96f, 0.55f, 0.16f));
    }
    // Outside classic the glows come from the skin itself: here the brand equals the accent, and
    // below the second brand equals the second accent.
    EXPECT_EQ(SkinPalette::shared(AppSkin::eva, true)->brand(), SkinPalette::shared(AppSkin::eva, true)->accent());
    EXPECT_EQ(SkinPalette::shared(AppSkin::steam, true)->secondaryBrand(),
              SkinPalette::shared(AppSkin::steam, true)->secondaryAccent());

    // White labels on the accent-filled home-page button under classic and precision only;
    // the name in the title design: rounded, monospaced for the console skins, else default.
    for (const AppSkin skin : {AppSkin::classic, AppSkin::precision})
        EXPECT_TRUE(SkinStyle::shared(skin)->lightOnAccent()) << rawValue(skin).toStdString();
    for (const AppSkin skin :
         {AppSkin::cyberpunk, AppSkin::eva, AppSkin::industrial, AppSkin::steam, AppSkin::resonance})
        EXPECT_FALSE(SkinStyle::shared(skin)->lightOnAccent()) << rawValue(skin).toStdString();
    EXPECT_EQ(QString::fromLatin1(typography(AppSkin::classic).title), QStringLiteral("rounded"));
    EXPECT_EQ(QString::fromLatin1(typography(AppSkin::steam).title), QStringLiteral("monospaced"));
    EXPECT_EQ(QString::fromLatin1(typography(AppSkin::resonance).title), QStringLiteral("default"));
    EXPECT_TRUE(AboutInfo::homePage().isValid());
    EXPECT_EQ(AboutInfo::homePage().scheme(), QStringLiteral("https"));
}

// --- Sidebar rules

TEST(ShellSidebar, HistoryBadgeCountsOperationsWithARecordWorthShowing)
{
    using S = CleanRecord::State;
    EXPECT_EQ(historyBadgeCount({}), 0);
    // Positions matter, because the last check takes rows 1 and 5 out again. A failure whose
    // target is known to be missing does not count; a failure with the flag false or not given
    // does.
    const QList<CleanOperation> operations = {
        operation({record(S::trashed)}),                               // counts
        operation({record(S::unavailable), record(S::failed, true)}),  // nothing worth showing
        operation({record(S::failed, false), record(S::unavailable)}), // a plain failure counts
        operation({record(S::failed)}),                                // failure without the flag counts
        operation({record(S::restored)}),                              // restored records count
        operation({}),                                                 // no records
    };
    // Rows 0, 2, 3 and 4 count. Row 2 holds two records and adds one, since operations are counted
    // and not records.
    EXPECT_EQ(historyBadgeCount(operations), 4);
    EXPECT_EQ(historyBadgeCount({operations[1], operations[5]}), 0);
}

TEST(ShellSidebar, ShortRelativeTime)
{
    ShellFixtureHome fixture; // Chinese texts
    const QDateTime now = QDateTime::fromString(QStringLiteral("2025-06-15T12:00:00Z"), Qt::ISODate);
    // Each unit is cut down, not rounded: 3599 s is 59 minutes and 20 days are 2 weeks. The pairs
    // around 60, 3600 and 86400 hold the exact second at which the unit changes.
    const std::pair<qint64, const char *> cases[] = {
        {0, "0秒前"},         {59, "59秒前"},        {60, "1分钟前"},         {3599, "59分钟前"},
        {3600, "1小时前"},    {86399, "23小时前"},   {86400, "1天前"},        {6 * 86400, "6天前"},
        {7 * 86400, "1周前"}, {20 * 86400, "2周前"}, {40 * 86400, "1个月前"}, {400 * 86400, "1年前"},
        {-30, "0秒前"}, // a date in the future
    };
    for (const auto &[secondsAgo, expected] : cases)
        EXPECT_EQ(shortRelativeTime(now.addSecs(-secondsAgo), now), QString::fromUtf8(expected)) << secondsAgo;
}

TEST(ShellSidebar, RelativeTimeIsReadAgainWhenItsTextChanges)
{
    ShellFixtureHome fixture;
    const QDateTime now = QDateTime::fromString(QStringLiteral("2025-06-15T12:00:00Z"), Qt::ISODate);
    constexpr qint64 s = 1000;
    constexpr qint64 hour = 3600 * s;
    // Up to a week the result is the rest of the running unit: at 61.5 s the second minute begins
    // at 120 s, so 58.5 s remain. At 3 days and 1 hour, 23 hours remain. For -2500 ms, 2500 pass
    // until the date is reached and 1000 more until the text shows one second.
    const std::pair<qint64, qint64> cases[] = {
        // milliseconds since the scan → until the text changes
        {0, s},
        {400, 600},
        {59 * s + 900, 100}, // "59秒前" → "1分钟前"
        {60 * s, 60 * s},    // minutes: the next whole minute, not every second
        {61 * s + 500, 58 * s + 500},
        {3599 * s, s}, // "59分钟前" → "1小时前"
        {2 * hour + 10 * s, hour - 10 * s},
        {24 * hour, 24 * hour}, // days
        {3 * 24 * hour + hour, 23 * hour},
        {30 * 24 * hour, hour}, // weeks and months follow calendar dates: hourly
        {-2500, 3500},          // a date ahead of the clock reads 0 s until a second past it
    };
    for (const auto &[since, expected] : cases) {
        EXPECT_EQ(msecsUntilRelativeTimeChanges(now.addMSecs(-since), now), expected) << since;
        // Read again at that moment, the text has changed (and not a moment before).
        const QDateTime date = now.addMSecs(-since);
        const QDateTime later = now.addMSecs(expected);
        // From a week on, the result is an hourly re-read after which the text may well be the
        // same, so the exact check covers younger dates. For 400 ms it reads at 1000 ms, where the
        // text is new, and at 999 ms, where it is still the old one.
        if (since >= 0 && since < 7 * 24 * hour) {
            EXPECT_NE(shortRelativeTime(date, later), shortRelativeTime(date, now)) << since;
            EXPECT_EQ(shortRelativeTime(date, later.addMSecs(-1)), shortRelativeTime(date, now)) << since;
        }
    }
}

TEST(ShellSidebar, RowsAndGroupsInSidebarOrder)
{
    ShellFixtureHome fixture;
    SidebarModel model;
    // Checks the model against the item model rules, now and on its later signals. Fatal ends the
    // test program at the first breach instead of adding a failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(model.rowCount(), 18);
    QStringList sections;
    QStringList groups;
    for (int row = 0; row < model.rowCount(); ++row) {
        sections << model.data(model.index(row), SidebarModel::SectionRole).toString();
        const QString group = model.data(model.index(row), SidebarModel::GroupRole).toString();
        // A name is added when it differs from the one before, so a group split into two places
        // would appear twice and fail the comparison. The isEmpty() test comes first because
        // last() needs an element, and the first group's name is itself empty.
        if (groups.isEmpty() || groups.last() != group)
            groups << group;
    }
    EXPECT_EQ(sections, QStringList({"overview", "clean", "duplicates", "history", "mailAttachments", "trash",
                                     "monitor", "uninstaller", "updates", "extensions", "privacy", "skin", "rules",
                                     "spotlight", "timeMachine", "aiTools", "iphoneBackups", "menuBarPanel"}));
    EXPECT_EQ(groups, QStringList({"", "清理", "监控", "应用程序", "隐私", "外观", "工具", "托盘"}));
    // Every section once; each row carries its section's own code, not its place in the list.
    for (const QString &section : sections)
        EXPECT_EQ(sections.count(section), 1) << section.toStdString();
    QStringList codes;
    for (int row = 0; row < model.rowCount(); ++row)
        codes << model.data(model.index(row), SidebarModel::CodeRole).toString();
    // The codes are deliberately out of step with the rows: duplicates is in row 2 with code 12,
    // and monitor is in row 6 with code 08. A code computed from the row number would fail here.
    EXPECT_EQ(codes, QStringList({"00", "01", "12", "02", "03", "04", "08", "05", "06", "07", "09", "10", "13", "14",
                                  "15", "16", "17", "11"}));
    // The lookup is case sensitive and answers -1 for a text that names no section, so callers
    // have to check before using the row.
    EXPECT_EQ(model.indexOf(QStringLiteral("iphoneBackups")), 16);
    EXPECT_EQ(model.indexOf(QStringLiteral("iPhoneBackups")), -1);
    EXPECT_EQ(model.indexOf(QString()), -1);
}

TEST(ShellSidebar, WithoutAScanControllerNothingCanStart)
{
    SidebarModel model;
    EXPECT_EQ(model.status(), SidebarModel::NeverScanned);
    EXPECT_FALSE(model.scanEnabled());
    EXPECT_FALSE(model.hasProgress());
    // -1 means there is no badge, which is different from a count of zero.
    EXPECT_EQ(model.cleanBadge(), -1);
    model.cancelScan(); // no model: nothing happens
}

namespace {

class ShellSidebarScan : public ::testing::Test
{
protected:
    ShellFixtureHome fixture;
    UserDefaults defaults; // in memory
    // Built from defaults, which therefore has to be declared first; members are created in the
    // order of declaration.
    AppSettings settings{defaults};
    // The sidebar's clock reads this member on each call, so a test moves time by assigning to it.
    QDateTime now = QDateTime::fromString(QStringLiteral("2025-06-15T12:00:00Z"), Qt::ISODate);

    // The sidebar is given plain addresses and a clock that refers to the fixture. The tests
    // create the JunkModels before the sidebar, so the sidebar is destroyed first and does not
    // outlive what it points to.
    void prepare(SidebarModel &sidebar, JunkModels &scan)
    {
        sidebar.setClock([this] { return now; });
        sidebar.setScanController(&scan.scan);
        sidebar.setHistoryModel(&scan.history);
        sidebar.setCleanController(&scan.clean);
    }

    // A failed ASSERT in here leaves just this helper and the calling test goes on, which is why
    // the first test checks the phase again after the call.
    static void waitForScan(JunkModels &scan)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return scan.scan.phase() != ScanController::Scanning; }, waitLimit));
        // Delivers what the end of the scan has queued, so the sidebar is up to date before the
        // checks.
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(ShellSidebarScan, StatusTextsAndControlThroughAScan)
{
    // The files have to exist before the scan starts; their number comes back below as the item
    // count and as the badge.
    fixture.writeJunk(3);
    JunkModels scan(environmentFor(fixture));
    SidebarModel sidebar;
    QAbstractItemModelTester tester(&sidebar, QAbstractItemModelTester::FailureReportingMode::Fatal);
    prepare(sidebar, scan);

    // Never scanned.
    EXPECT_EQ(sidebar.status(), SidebarModel::NeverScanned);
    EXPECT_EQ(sidebar.statusText(), QStringLiteral("尚未扫描"));
    EXPECT_EQ(sidebar.scanTitle(), QStringLiteral("开始扫描"));
    EXPECT_EQ(sidebar.scanSubtitle(), QStringLiteral("检查可清理文件"));
    EXPECT_TRUE(sidebar.scanEnabled());
    EXPECT_FALSE(sidebar.hasProgress());
    EXPECT_EQ(sidebar.cleanBadge(), -1);

    // The press starts a scan; while it runs the control cancels and the bar shows progress.
    QSignalSpy badges(&sidebar, &QAbstractItemModel::dataChanged);
    sidebar.toggleScan(&settings);
    // No events have run since the press, so the change to Scanning has to happen inside
    // toggleScan() itself. For the same reason the progress further down is still exactly 0.
    EXPECT_TRUE(sidebar.scanning());
    EXPECT_EQ(sidebar.status(), SidebarModel::Scanning);
    EXPECT_EQ(sidebar.statusText(), QStringLiteral("正在扫描…"));
    EXPECT_EQ(sidebar.scanTitle(), QStringLiteral("取消扫描"));
    EXPECT_EQ(sidebar.scanSubtitle(), QStringLiteral("正在检查文件"));
    EXPECT_TRUE(sidebar.scanEnabled());
    EXPECT_TRUE(sidebar.hasProgress());
    EXPECT_EQ(sidebar.progress(), 0.0);

    waitForScan(scan);
    ASSERT_EQ(scan.scan.phase(), ScanController::Finished);
    ASSERT_EQ(scan.scan.items().size(), 3);
    EXPECT_EQ(sidebar.status(), SidebarModel::Scanned);
    EXPECT_FALSE(sidebar.hasProgress());
    EXPECT_EQ(sidebar.scanTitle(), QStringLiteral("重新扫描"));
    EXPECT_EQ(sidebar.cleanBadge(), 3);
    // Row 1 is the clean section. A view reads the badge through this role, and the dataChanged
    // signal checked next is what makes it read again.
    EXPECT_EQ(sidebar.data(sidebar.index(1), SidebarModel::BadgeRole).toInt(), 3);
    EXPECT_FALSE(badges.isEmpty());

    // The relative time of the last scan, against the sidebar's clock.
    now = scan.scan.lastScanDate()->addSecs(125);
    // 125 s are two whole minutes. No signal is sent when the clock moves; the text is worked out
    // at the time it is read.
    EXPECT_EQ(sidebar.statusText(), QStringLiteral("上次扫描：2分钟前"));
}

TEST_F(ShellSidebarScan, PressingTwiceStartsThenCancels)
{
    fixture.writeJunk(2);
    JunkModels scan(environmentFor(fixture));
    SidebarModel sidebar;
    prepare(sidebar, scan);
    sidebar.toggleScan(&settings);
    // The first press has already set the phase to Scanning and no events run in between, so this
    // press reliably meets a running scan and cancels it.
    sidebar.toggleScan(&settings);
    waitForScan(scan);
    // A cancelled scan also ends in Finished; lastScanCancelled() is what tells the two apart.
    EXPECT_EQ(scan.scan.phase(), ScanController::Finished);
    EXPECT_TRUE(scan.scan.lastScanCancelled());
    // A finished (even cancelled) scan reads like an idle one with a date.
    EXPECT_EQ(sidebar.status(), SidebarModel::Scanned);
}

TEST(ShellSidebarRules, WithoutRulesTheStartIsDisabled)
{
    // The one rule is switched off by its last argument, and a disabled rule does not appear in
    // rules(). The assertion below makes sure the test really starts without usable rules.
    ShellFixtureHome fixture(
        {ShellFixtureHome::cacheRule(QStringLiteral("off"), QStringLiteral("~/.cache/off/*"), false)});
    JunkModels scan(environmentFor(fixture));
    ASSERT_TRUE(scan.scan.rules().isEmpty());
    SidebarModel sidebar;
    sidebar.setScanController(&scan.scan);
    sidebar.setHistoryModel(&scan.history);
    sidebar.setCleanController(&scan.clean);
    EXPECT_FALSE(sidebar.scanEnabled());
    EXPECT_EQ(sidebar.scanSubtitle(), QStringLiteral("请先启用扫描规则"));
    UserDefaults defaults;
    AppSettings settings(defaults);
    // Called directly, past the disabled control: the start itself has to refuse too, leaving the
    // phase at Idle.
    sidebar.startScan(&settings);
    EXPECT_EQ(scan.scan.phase(), ScanController::Idle);
}

TEST(ShellSidebarProgress, ProgressIsDoneOverTotalWithinZeroAndOne)
{
    // The model's own progress is published at start with 0 of the total; later values come
    // from the engine. The fraction is checked against the published total.
    ShellFixtureHome fixture;
    JunkModels scan(environmentFor(fixture));
    SidebarModel sidebar;
    sidebar.setScanController(&scan.scan);
    sidebar.setHistoryModel(&scan.history);
    sidebar.setCleanController(&scan.clean);
    // Started on the controller and not through the sidebar, to show that the sidebar reads the
    // progress wherever the scan was started.
    scan.scan.startScan(ScanSettings());
    ASSERT_TRUE(scan.scan.progress());
    // Keeps the division below from having a zero divisor.
    EXPECT_GE(scan.scan.progress()->totalRules, 1);
    // Both sides are read without running events in between, so they see the same progress. The
    // casts matter: dividing the integers would give 0 until the last rule is done.
    EXPECT_EQ(sidebar.progress(),
              double(scan.scan.progress()->completedRules) / double(scan.scan.progress()->totalRules));
    // Lets the scan end before its models are destroyed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scan.scan.phase() != ScanController::Scanning; }, waitLimit));
}

// --- Navigation

TEST(ShellNavigator, EverySectionHasItsPage)
{
    const std::pair<SidebarSection, const char *> expected[] = {
        {SidebarSection::overview, "OverviewView"},
        {SidebarSection::clean, "ResultsView"},
        {SidebarSection::duplicates, "DuplicateFilesView"},
        {SidebarSection::history, "HistoryView"},
        {SidebarSection::mailAttachments, "MailAttachmentsView"},
        {SidebarSection::trash, "TrashView"},
        {SidebarSection::uninstaller, "UninstallerView"},
        {SidebarSection::updates, "UpdatesView"},
        {SidebarSection::extensions, "ExtensionsView"},
        {SidebarSection::monitor, "MonitorView"},
        {SidebarSection::privacy, "PrivacyView"},
        {SidebarSection::menuBarPanel, "MenuBarPanelSettingsView"},
        {SidebarSection::skin, "AppSkinSettingsView"},
        {SidebarSection::rules, "ScanRulesView"},
        {SidebarSection::spotlight, "SpotlightCleanupView"},
        {SidebarSection::timeMachine, "TimeMachineSnapshotView"},
        {SidebarSection::aiTools, "AIToolsView"},
        {SidebarSection::iphoneBackups, "IPhoneBackupView"},
    };
    // Together with the 18 different sections listed above, this count shows that the route table
    // has no further entry. A new section needs a row here and in the sidebar test.
    ASSERT_EQ(Navigator::routes().size(), 18);
    Navigator navigator;
    for (const auto &[section, page] : expected) {
        SCOPED_TRACE(rawValue(section).toStdString());
        EXPECT_EQ(Navigator::route(section).section, section);
        navigator.setSelection(section);
        EXPECT_EQ(navigator.pageType(), QLatin1String(page));
        EXPECT_EQ(navigator.pageUrl(), Navigator::pageFile(navigator.pageType()));
        // These five sections have their model kept by the navigator; the other rows must say that
        // theirs is not. Changing a route's flag means changing this list.
        const bool kept = section == SidebarSection::trash || section == SidebarSection::spotlight
                          || section == SidebarSection::timeMachine || section == SidebarSection::aiTools
                          || section == SidebarSection::iphoneBackups;
        EXPECT_EQ(Navigator::route(section).keepsModel, kept);
    }
    // Every page of the table is built.
    for (const Navigator::Route &route : Navigator::routes()) {
        SCOPED_TRACE(route.pageType);
        const QUrl file = Navigator::pageFile(QString::fromLatin1(route.pageType));
        EXPECT_TRUE(file.isValid());
        // The slash in front is part of the comparison, so the whole file name has to match and
        // not just its ending.
        EXPECT_TRUE(file.path().endsWith(QLatin1String("/") + QLatin1String(route.pageType) + QLatin1String(".qml")));
    }
    // An unknown page type gives an invalid URL instead of a path to a file that does not exist.
    EXPECT_FALSE(Navigator::pageFile(QStringLiteral("NoSuchView")).isValid());
    EXPECT_FALSE(Navigator::pageFile(QString()).isValid());
}

TEST(ShellNavigator, SelectionTexts)
{
    Navigator navigator;
    EXPECT_EQ(navigator.selectionText(), QStringLiteral("overview"));
    QSignalSpy changed(&navigator, &Navigator::selectionChanged);

    navigator.setSelectionText(QStringLiteral("trash"));
    EXPECT_EQ(navigator.sectionText(), QStringLiteral("trash"));
    // Texts that name no section are ignored; letter case and blanks matter.
    for (const char *text : {"Trash", "trash ", "iPhoneBackups", "nothing"})
        navigator.setSelectionText(QLatin1String(text));
    EXPECT_EQ(navigator.sectionText(), QStringLiteral("trash"));
    // Five texts were set and one was accepted, so the four ignored ones must not have sent a
    // signal.
    EXPECT_EQ(changed.count(), 1);

    // No selection shows the overview.
    navigator.setSelectionText(QString());
    // The selection and the shown section differ here: the selection is really empty, while the
    // section and the page fall back to the overview.
    EXPECT_FALSE(navigator.selection());
    EXPECT_EQ(navigator.selectionText(), QString());
    EXPECT_EQ(navigator.sectionText(), QStringLiteral("overview"));
    EXPECT_EQ(navigator.pageType(), QStringLiteral("OverviewView"));
    EXPECT_EQ(changed.count(), 2);
    navigator.setSelectionText(QString()); // no change, no signal
    EXPECT_EQ(changed.count(), 2);
}

TEST(ShellNavigator, KeptModelsLiveAsLongAsTheirNavigator)
{
    int created = 0;
    // Factories are set for the class and not for one navigator, so both navigators below use this
    // one. It holds a reference to the local counter and must not stay set after this test.
    Navigator::setModelFactory(SidebarSection::spotlight, [&created](QObject *parent) {
        ++created;
        // The parent passed in is what ties the model's life to its navigator.
        return new QObject(parent);
    });
    // A factory for a page that owns its model is never used.
    Navigator::setModelFactory(SidebarSection::updates, [&created](QObject *parent) {
        ++created;
        return new QObject(parent);
    });

    QPointer<QObject> first;
    {
        Navigator navigator;
        first = navigator.keptModel(QStringLiteral("spotlight"));
        ASSERT_TRUE(first);
        // The text and the enum forms lead to the same object, and asking again does not create a
        // second one.
        EXPECT_EQ(navigator.keptModel(SidebarSection::spotlight), first.data());
        // A factory is set for this section, but its route does not keep a model, so the answer is
        // null and the counter stays at 1.
        EXPECT_EQ(navigator.keptModel(QStringLiteral("updates")), nullptr);
        EXPECT_EQ(navigator.keptModel(QStringLiteral("timeMachine")), nullptr); // no factory yet
        EXPECT_EQ(created, 1);

        // A second window keeps its own.
        Navigator other;
        EXPECT_NE(other.keptModel(SidebarSection::spotlight), first.data());
        EXPECT_EQ(created, 2);
    }
    EXPECT_FALSE(first); // released with the navigator
    // An empty function takes the factory away again. Left in place, it would write to a counter
    // that no longer exists as soon as a later test asked for this model.
    Navigator::setModelFactory(SidebarSection::spotlight, {});
    Navigator::setModelFactory(SidebarSection::updates, {});
}

// Every input a page may take is either one of the context's models, under the same name, or
// one the navigator gives itself: an input renamed on one side only fails here.
TEST(ShellNavigator, InputsAreTheContextsModelsAndTheNavigatorsOwn)
{
    using I = Navigator::Input;
    const QMetaEnum inputs = QMetaEnum::fromType<I>();
    // A new input that the navigator supplies itself has to be added here; any other needs a
    // property of the same name in PageContext.
    const QSet<I> ownInputs = {I::navigator, I::keptModel, I::pageModel, I::section};
    QSet<QString> contextNames;
    for (int i = 0; i < inputs.keyCount(); ++i) {
        const auto input = I(inputs.value(i));
        const QString name = Navigator::inputName(input);
        EXPECT_EQ(name, QLatin1String(inputs.key(i)));
        const int index = PageContext::staticMetaObject.indexOfProperty(name.toLatin1().constData());
        // Checks both directions at once: a shared input must be a property of the context, and an
        // input of the navigator's own must not be.
        EXPECT_EQ(index >= 0, !ownInputs.contains(input)) << name.toStdString();
        if (index >= 0)
            contextNames.insert(name);
    }
    // ... and the context holds nothing a page could not be given.
    const QMetaObject &context = PageContext::staticMetaObject;
    // Starting at propertyOffset() skips what is inherited, such as objectName from QObject, which
    // is no page input.
    for (int i = context.propertyOffset(); i < context.propertyCount(); ++i)
        EXPECT_TRUE(contextNames.contains(QLatin1String(context.property(i).name()))) << context.property(i).name();
}

TEST(ShellNavigator, PagePropertiesAreTypedValuesByInputName)
{
    UserDefaults defaults;
    AppSettings settings(defaults);
    OnboardingModel onboarding(defaults, FullDiskAccessProbe());
    // The models are given by position: settings is the first, onboarding the eighth, and the six
    // between them are missing on purpose.
    PageContext context({&settings, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &onboarding});
    Navigator navigator;
    navigator.setContext(&context);

    // The overview's inputs, each under its name; a missing model is a typed null.
    navigator.setSelection(SidebarSection::overview);
    const QVariantMap overview = navigator.pageProperties();
    // QVariantMap sorts its keys, so this list is alphabetical and says nothing about the order of
    // the inputs in the route.
    EXPECT_EQ(overview.keys(),
              QStringList({QStringLiteral("navigator"), QStringLiteral("onboarding"), QStringLiteral("resultsState"),
                           QStringLiteral("scanController"), QStringLiteral("settings")}));
    EXPECT_EQ(overview.value(QStringLiteral("settings")).value<AppSettings *>(), &settings);
    EXPECT_EQ(overview.value(QStringLiteral("onboarding")).value<OnboardingModel *>(), &onboarding);
    EXPECT_EQ(overview.value(QStringLiteral("navigator")).value<Navigator *>(), &navigator);
    const QVariant scan = overview.value(QStringLiteral("scanController"));
    // The variant keeps the pointer type although the pointer is null, so a missing model can be
    // told from an input that was not passed at all.
    EXPECT_EQ(scan.metaType(), QMetaType::fromType<ScanController *>());
    EXPECT_EQ(scan.value<ScanController *>(), nullptr);

    // Without a context every shared input is a typed null.
    Navigator alone;
    alone.setSelection(SidebarSection::history);
    const QVariantMap history = alone.pageProperties();
    EXPECT_EQ(history.keys(), QStringList({QStringLiteral("cleanController"), QStringLiteral("historyModel")}));
    EXPECT_EQ(history.value(QStringLiteral("historyModel")).metaType(), QMetaType::fromType<HistoryModel *>());
    EXPECT_EQ(history.value(QStringLiteral("historyModel")).value<HistoryModel *>(), nullptr);
}

TEST(ShellNavigator, APageModelIsNewForEachShowingOfItsPage)
{
    int created = 0;
    Navigator::setModelFactory(SidebarSection::uninstaller, [&created](QObject *parent) {
        ++created;
        return new QObject(parent);
    });
    {
        Navigator navigator;
        EXPECT_EQ(navigator.pageModel(), nullptr);
        navigator.setSelection(SidebarSection::uninstaller);
        // Stands for the page being shown: the map carries the model, and pageModel() afterwards
        // returns the same object.
        const QVariantMap first = navigator.pageProperties();
        QPointer<QObject> firstModel = navigator.pageModel();
        ASSERT_TRUE(firstModel);
        EXPECT_EQ(first.value(QStringLiteral("pageModel")).value<QObject *>(), firstModel.data());
        EXPECT_EQ(navigator.keptModel(SidebarSection::uninstaller), nullptr) << "not kept";

        // Another page: the model goes with the page before it.
        navigator.setSelection(SidebarSection::overview);
        EXPECT_FALSE(navigator.pageProperties().contains(QStringLiteral("pageModel")));
        EXPECT_EQ(navigator.pageModel(), nullptr);
        // Deferred deletions wait for an event loop, and none runs here, so they are sent by hand.
        // Without this line a model released with deleteLater() would still exist at the next
        // check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(firstModel);

        // Shown again: a new one.
        navigator.setSelection(SidebarSection::uninstaller);
        navigator.pageProperties();
        EXPECT_TRUE(navigator.pageModel());
        // Two showings and two models: coming back to the page does not bring back the first one.
        EXPECT_EQ(created, 2);
    }
    Navigator::setModelFactory(SidebarSection::uninstaller, {});
}
