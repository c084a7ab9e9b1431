/*
 * Drives SettingsEditor over a UserDefaults store and AppSettings, and checks what reaches the
 * settings and what comes back from the store. Many tests share a fixture: a change goes through
 * the editor, the result is read from the settings, and where persistence matters a second
 * AppSettings is opened on the same store. Folder rules and exclusions are addressed by identifier
 * text, because their lists may change between two calls. Lists of builtin rules need a
 * ScanController, built here from a rule file in a temporary folder. Other tests cover value
 * stepping, texts, path picking, damaged stored values and the containers folder.
 */
#include "Foundation/UuidText.h"
#include "Models/AppSettings.h"
#include "Platform/UserDefaults.h"
#include "ViewModels/DuplicatePageFolderBrowser.h"
#include "Models/RuleCatalog.h"
#include "Platform/HomeFolder.h"
#include "ViewModels/JunkEnvironment.h"
#include "ViewModels/ScanController.h"
#include "ViewModels/SettingsEditor.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// The identifier in the text form that the editor's methods take to address a row.
QString idOf(const CustomScanRule &rule)
{
    return uuidText(rule.id);
}
QString idOf(const ScanExclusion &exclusion)
{
    return uuidText(exclusion.id);
}

// Keeps the list's order and its duplicates, so one comparison checks content and position
// together.
QStringList paths(const QList<CustomScanRule> &rules)
{
    QStringList out;
    for (const auto &rule : rules)
        out << rule.path;
    return out;
}

// The member order matters: settings refers to store and editor gets a pointer to settings, so
// each is built after what it uses and destroyed before it.
struct Editor : ::testing::Test
{
    UserDefaults store;
    AppSettings settings{store};
    SettingsEditor editor;
    void SetUp() override { editor.setSettings(&settings); }
};

} // namespace

// A step moves by the full amount and is then held in the range: 10 down by 5 gives 5, and 5 down
// gives 0, which becomes 1. The next step up from 1 would be 6, so values are not pulled back onto
// a grid.
TEST(SettingsEditorValues, StepsStayInTheirRangeFromAnyStoredValue)
{
    // The extremes show that a step cannot overflow: max going up still gives 200, and min going
    // down still gives 0.
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    constexpr qint64 min = std::numeric_limits<qint64>::min();
    const struct
    {
        qint64 value, lower, upper, step;
        bool up;
        qint64 expected;
    } cases[] = {
        {10, 1, 200, 5, false, 5},    {5, 1, 200, 5, false, 1}, // clamped at the lower bound
        {1, 1, 200, 5, false, 1},     {196, 1, 200, 5, true, 200},      {200, 1, 200, 5, true, 200},
        {0, 1, 200, 5, true, 5},      // below the range, up
        {-50, 1, 200, 5, true, 1},    // far below: lands on the bound
        {300, 1, 200, 5, false, 200}, // above the range, down
        {max, 1, 200, 5, false, 200}, {max, 1, 200, 5, true, 200},      {min, 1, 200, 5, true, 1},
        {min, 0, 3650, 30, false, 0}, {3640, 0, 3650, 30, true, 3650},  {20, 0, 3650, 30, false, 0},
        {45, 0, 3650, 30, true, 75}, // off the grid: steps from its own value
        {45, 0, 3650, 30, false, 15}, {5000, 0, 3650, 30, false, 3650}, {500, 100, 20000, 100, true, 600},
        {0, 0, 365, 7, true, 7},
    };
    // The message carries the start value and direction, which together with the expected result
    // identify the row.
    for (const auto &c : cases)
        EXPECT_EQ(SettingsKit::steppedValue(c.value, c.lower, c.upper, c.step, c.up), c.expected)
            << c.value << (c.up ? " up" : " down");
    // The int form has to hold at the ends of its own type as well.
    EXPECT_EQ(SettingsKit::step(std::numeric_limits<int>::max(), 1, 200, 5, true), 200);
    EXPECT_EQ(SettingsKit::step(std::numeric_limits<int>::min(), 1, 200, 5, false), 1);
}

// Zero days has a text of its own that means no time limit, while a negative stored number is
// shown as it is and not hidden. The label joins its parts with a full-width colon.
TEST(SettingsEditorValues, ValueTexts)
{
    EXPECT_EQ(SettingsKit::unitText(500, " MB"), "500 MB");
    EXPECT_EQ(SettingsKit::unitText(-3, " GB"), "-3 GB");
    EXPECT_EQ(SettingsKit::unitText(20000, " MB"), "20000 MB"); // no grouping
    EXPECT_EQ(SettingsKit::ageText(0), "不限时间");
    EXPECT_EQ(SettingsKit::ageText(7), "7 天前");
    EXPECT_EQ(SettingsKit::ageText(-7), "-7 天前");
    EXPECT_EQ(SettingsKit::stepperLabel("阈值", "10 GB"), "阈值：10 GB");
}

// Identifiers taken before the list changes must still reach the right rule afterwards, or reach
// nothing when that rule is gone.
TEST_F(Editor, FolderRulesAreAddressedByIdentifierUnderAChangingList)
{
    editor.addFolderRules({"/a", "/b", "/c"});
    ASSERT_EQ(paths(settings.customScanRules()), (QStringList{"/a", "/b", "/c"}));
    // A newly added folder rule starts enabled, with a minimum age of 30 days.
    for (const auto &rule : settings.customScanRules()) {
        EXPECT_EQ(rule.minAgeDays, 30);
        EXPECT_TRUE(rule.enabled);
    }
    const QString a = idOf(settings.customScanRules()[0]);
    const QString b = idOf(settings.customScanRules()[1]);
    const QString c = idOf(settings.customScanRules()[2]);

    // Another window removes the first row and reorders the rest under the open editor.
    QList<CustomScanRule> reordered = {settings.customScanRules()[2], settings.customScanRules()[1]};
    // The list is now /c, /b. /c moved from index 2 to index 0, so a call that went by the old
    // position would miss it.
    settings.setCustomScanRules(reordered);

    editor.stepFolderRule(b, true);
    editor.setFolderRuleEnabled(c, false);
    editor.stepFolderRule(a, true); // gone: nothing changes
    editor.removeFolderRule(a);
    // Text that is no identifier matches no rule and must leave the list alone.
    editor.setFolderRuleEnabled("not-an-id", false);

    // Only the two valid calls show: /c is off and keeps its 30 days, /b went from 30 to 60 and
    // stays on. The order set by the other window is kept.
    const auto rules = settings.customScanRules();
    ASSERT_EQ(paths(rules), (QStringList{"/c", "/b"}));
    EXPECT_EQ(rules[0].minAgeDays, 30);
    EXPECT_FALSE(rules[0].enabled);
    EXPECT_EQ(rules[1].minAgeDays, 60);
    EXPECT_TRUE(rules[1].enabled);

    editor.removeFolderRule(c);
    ASSERT_EQ(paths(settings.customScanRules()), QStringList{"/b"});
    EXPECT_EQ(idOf(settings.customScanRules()[0]), b);
}

// Adding the same path twice gives two rules. Their identifiers differ, so stepping one must not
// touch the other.
TEST_F(Editor, FolderRuleStepsAndDuplicatesPersist)
{
    editor.addFolderRules({"/same", "/same"});
    const auto rules = settings.customScanRules();
    ASSERT_EQ(rules.size(), 2);
    EXPECT_NE(rules[0].id, rules[1].id);

    const QString first = idOf(rules[0]);
    // 200 steps of 30 days from 30 would end at 6030, so the loop runs into the upper bound of
    // 3650 and has to stay there.
    for (int i = 0; i < 200; ++i)
        editor.stepFolderRule(first, true);
    EXPECT_EQ(settings.customScanRules()[0].minAgeDays, 3650);
    EXPECT_EQ(settings.customScanRules()[1].minAgeDays, 30);
    // The first step takes 30 to 0, the second must hold at 0 and not go negative.
    editor.stepFolderRule(idOf(rules[1]), false);
    editor.stepFolderRule(idOf(rules[1]), false);
    EXPECT_EQ(settings.customScanRules()[1].minAgeDays, 0);

    // A second AppSettings on the same store shows that the steps were written through and are not
    // just held in the first object. The scan settings must carry the same rules.
    AppSettings reread(store);
    EXPECT_EQ(reread.customScanRules(), settings.customScanRules());
    EXPECT_EQ(reread.scanSettings().customScanRules, settings.customScanRules());
}

// A folder rule steps from its stored value, bounded only in the direction it moves.
TEST_F(Editor, FolderRuleStepsFromAnyStoredAge)
{
    // The pair at 5000 shows the difference from SettingsKit::steppedValue: going down gives 4970
    // although that is still above 3650, where steppedValue would land on 3650. Going up, the
    // upper bound applies and the value drops to 3650.
    const struct
    {
        qint64 stored;
        bool up;
        qint64 expected;
    } cases[] = {
        {3640, true, 3650}, {3650, true, 3650}, {20, false, 0},     {0, false, 0},
        {45, true, 75},     {45, false, 15},    {5000, true, 3650}, {5000, false, 4970},
    };
    for (const auto &c : cases) {
        // Replaces the list with a single rule holding the raw age. The identifier is new in each
        // round, so it is read back from the settings before the step.
        settings.setCustomScanRules({CustomScanRule{QUuid::createUuid(), QStringLiteral("/a"), c.stored, true}});
        editor.stepFolderRule(idOf(settings.customScanRules()[0]), c.up);
        EXPECT_EQ(settings.customScanRules()[0].minAgeDays, c.expected) << c.stored << (c.up ? " up" : " down");
    }
}

// The kind comes from the disk at the moment of adding: a folder covers its subdirectories, while
// a file or a path that does not exist does not. It can be changed later for each entry.
TEST_F(Editor, ExclusionsByIdentifierAndKind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("folder");
    const QString file = dir.filePath("file.txt");
    ASSERT_TRUE(QDir().mkdir(folder));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();

    // The missing path is still added; it just gets no subdirectory coverage.
    editor.addExclusions({folder, file, dir.filePath("missing")});
    auto exclusions = settings.scanExclusions();
    ASSERT_EQ(exclusions.size(), 3);
    EXPECT_TRUE(exclusions[0].includesSubdirectories);
    EXPECT_FALSE(exclusions[1].includesSubdirectories);
    EXPECT_FALSE(exclusions[2].includesSubdirectories);

    const QString folderId = idOf(exclusions[0]);
    const QString fileId = idOf(exclusions[1]);
    // The list is now the missing path, then the file. The folder's identifier is stale from here
    // on, and the file has kept its index of 1.
    settings.setScanExclusions({exclusions[2], exclusions[1]}); // removed and reordered elsewhere
    editor.setExclusionIncludesSubdirectories(fileId, true);
    // The folder is already gone, so this must not remove one of the two entries that are left.
    editor.removeExclusion(folderId);
    exclusions = settings.scanExclusions();
    ASSERT_EQ(exclusions.size(), 2);
    EXPECT_FALSE(exclusions[0].includesSubdirectories);
    EXPECT_TRUE(exclusions[1].includesSubdirectories);
    EXPECT_EQ(exclusions[1].path, file);
    // The scan settings are asked with the file's own path, which has to match although the entry
    // is no folder.
    EXPECT_TRUE(settings.scanSettings().isExcluded(file));

    editor.removeExclusion(fileId);
    editor.removeExclusion(idOf(exclusions[0]));
    EXPECT_TRUE(settings.scanExclusions().isEmpty());
}

// Runs without a ScanController, so the editor has no catalog to look the identifiers up in. Such
// a rule is treated as on by default, and its switch goes through the disabled list.
TEST_F(Editor, BuiltinRuleSwitchesRoundTrip)
{
    // An identifier that matches no current rule must survive both switches below, so the editor
    // has to change the stored set and not rebuild it from known rules.
    settings.setDisabledBuiltinRules({"gone.rule"});
    editor.setBuiltinRuleEnabled("x.cache", false);
    EXPECT_FALSE(editor.isBuiltinRuleEnabled("x.cache"));
    EXPECT_EQ(settings.scanSettings().disabledRuleIDs, (QSet<QString>{"gone.rule", "x.cache"}));
    editor.setBuiltinRuleEnabled("x.cache", true);
    EXPECT_EQ(settings.disabledBuiltinRules(), QSet<QString>{"gone.rule"});
    EXPECT_TRUE(editor.isBuiltinRuleEnabled("x.cache"));
}

// A default-off rule's switch shows that it does not run and turns it on through its own
// list; the disabled list keeps only default rules, so stored settings keep their meaning.
TEST_F(Editor, DefaultOffRulesSwitchOnApartFromTheDisabledList)
{
    QTemporaryDir dir;
    const QString rulesPath = dir.filePath(QStringLiteral("Rules.json"));
    RuleCatalog catalog;
    catalog.version = 1;
    // One rule that is on by default and one that is not, to send the same switch call down both
    // paths.
    for (const auto &[id, on] : {std::pair{"on.rule", true}, std::pair{"off.rule", false}}) {
        ScanRule rule;
        rule.id = QString::fromLatin1(id);
        rule.title = rule.id;
        rule.includes = {QStringLiteral("~/.cache/") + rule.id};
        rule.defaultEnabled = on;
        catalog.rules << rule;
    }
    QFile file(rulesPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(catalog.encode());
    file.close();
    // The fixed volume figures keep the controller from depending on the real disk. The
    // environment has to be complete before the controller is built from it.
    JunkEnvironment env;
    env.rulesPath = rulesPath;
    env.volumeInfo = [] { return VolumeInfo{1000, 500}; };
    ScanController scan(env);
    editor.setScanController(&scan);
    // The spy starts after the controller is set, so the counts below cover changes of the
    // switches only.
    QSignalSpy switches(&editor, &SettingsEditor::builtinRuleSwitchesChanged);

    EXPECT_TRUE(editor.isBuiltinRuleEnabled("on.rule"));
    EXPECT_FALSE(editor.isBuiltinRuleEnabled("off.rule"));
    EXPECT_EQ(editor.enabledBuiltinRules(), QStringList{"on.rule"});

    editor.setBuiltinRuleEnabled("off.rule", true);
    EXPECT_TRUE(editor.isBuiltinRuleEnabled("off.rule"));
    // Turning on a default-off rule adds it to the optional list and leaves the disabled list
    // empty.
    EXPECT_EQ(settings.enabledOptionalRules(), QSet<QString>{"off.rule"});
    EXPECT_TRUE(settings.disabledBuiltinRules().isEmpty());
    EXPECT_EQ(editor.enabledBuiltinRules(), (QStringList{"on.rule", "off.rule"}));
    EXPECT_EQ(switches.count(), 1);
    EXPECT_EQ(settings.scanSettings().enabledRuleIDs, QSet<QString>{"off.rule"});

    // An older store that lists a default-off rule as disabled still reads as off.
    settings.setDisabledBuiltinRules({"off.rule"});
    // With the optional list emptied as well, off.rule appears only in the disabled list, which
    // agrees with its default.
    settings.setEnabledOptionalRules({});
    EXPECT_FALSE(editor.isBuiltinRuleEnabled("off.rule"));
    editor.setBuiltinRuleEnabled("on.rule", false);
    // Turning off on.rule adds to the disabled list; the off.rule entry already there is kept.
    EXPECT_EQ(settings.disabledBuiltinRules(), (QSet<QString>{"off.rule", "on.rule"}));
    EXPECT_TRUE(editor.enabledBuiltinRules().isEmpty());
    // One signal for turning off.rule on, one for each of the two direct writes to the settings,
    // and one for turning on.rule off. The editor therefore also reports changes that did not go
    // through it.
    EXPECT_EQ(switches.count(), 4);

    // The switch survives a restart.
    editor.setBuiltinRuleEnabled("off.rule", true);
    AppSettings again(store);
    EXPECT_EQ(again.enabledOptionalRules(), QSet<QString>{"off.rule"});
}

// A folder rule on a protected personal folder finds nothing; the editor names it, and only it.
TEST_F(Editor, FolderRulesOnProtectedFoldersAreNamed)
{
    QTemporaryDir dir;
    const QString home = dir.path();
    QDir().mkpath(home + QStringLiteral("/.config"));
    QFile userDirs(home + QStringLiteral("/.config/user-dirs.dirs"));
    ASSERT_TRUE(userDirs.open(QIODevice::WriteOnly));
    // Gives the documents folder a localized name. Both that name and plain "Documents" are
    // expected to be protected, so this file adds to the fixed names and does not replace them.
    userDirs.write("XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n");
    userDirs.close();
    // Put in place once the user-dirs file is complete, and kept until the test ends because the
    // editor looks up the home folder itself in protectedFolderRulePaths.
    HomeFolder::ScopedOverride homeOverride{home};
    // A folder below a protected one counts too, as "Pictures/2026" shows. The home folder itself
    // does not, although it contains them all.
    const struct
    {
        const char *relative;
        bool isProtected;
    } cases[] = {
        {"Documents", true}, {"Pictures/2026", true}, {"Music", true},     {"Desktop", true},    {"Videos", true},
        {"Movies", true},    {"文档", true},          {"Projects", false}, {"Downloads", false}, {"", false},
    };
    QStringList paths;
    QStringList expected;
    for (const auto &c : cases) {
        // The home folder itself is passed as it is, without a slash at its end.
        const QString path = c.relative[0] ? home + QLatin1Char('/') + QString::fromUtf8(c.relative) : home;
        EXPECT_EQ(SettingsEditor::isProtectedFolder(path, home), c.isProtected) << c.relative;
        paths << path;
        if (c.isProtected)
            expected << path;
    }
    // All ten paths go in with one call, which must raise one signal and not one for each path.
    QSignalSpy changed(&editor, &SettingsEditor::folderRulesChanged);
    editor.addFolderRules(paths);
    EXPECT_EQ(changed.count(), 1);
    // Protected rules are still added; the editor only lists their paths, in the order of the
    // rules.
    EXPECT_EQ(editor.protectedFolderRulePaths(), expected);
}

TEST_F(Editor, LargeFileRootsAndDuplicateFolders)
{
    // Switching off every choice on offer clears the default roots too, so the set ends up empty.
    for (const QVariant &choice : SettingsKit::largeFileRootChoices())
        editor.setLargeFileRoot(choice.toMap().value("name").toString(), false);
    // An unknown name must not enter the set, even when it is switched on.
    editor.setLargeFileRoot("nonsense", true);
    EXPECT_TRUE(settings.largeFileRootSet().isEmpty());
    {
        AppSettings reread(store); // an empty stored list stays empty, not the default
        EXPECT_TRUE(reread.largeFileRootSet().isEmpty());
    }
    editor.setLargeFileRoot("pictures", true);
    EXPECT_TRUE(editor.hasLargeFileRoot("pictures"));
    EXPECT_FALSE(editor.hasLargeFileRoot("movies"));

    // Two spellings of the same visible name: one uses a single character for the accented letter,
    // the other a plain e followed by a combining accent.
    const QString composed = QString::fromUtf8("/data/caf\u00e9");
    const QString decomposed = QString::fromUtf8("/data/cafe\u0301");
    settings.setDuplicateRoots({"/b"});
    editor.addDuplicateRoots({"/a", "/b"});
    // /b is already listed and is not added again; the new /a goes to the end.
    EXPECT_EQ(settings.duplicateRoots(), (QStringList{"/b", "/a"}));
    editor.addDuplicateRoots({composed, decomposed}); // both new to the snapshot
    editor.addDuplicateRoots({decomposed});           // now listed
    // /b, /a and the two spellings make 4; the last call added nothing.
    EXPECT_EQ(settings.duplicateRoots().size(), 4);
    // Stored settings may hold a folder twice. Removing it has to drop both entries, or the row
    // would seem to stay after a click.
    settings.setDuplicateRoots({"/a", "/b", "/a"});
    editor.removeDuplicateRoot("/a");
    EXPECT_EQ(settings.duplicateRoots(), QStringList{"/b"});
    EXPECT_EQ(settings.scanSettings().duplicateRoots, QStringList{"/b"});
}

// The rules list starts with the rules that can find something on this system, in table order.
TEST_F(Editor, BuiltinRowsListRulesThatFindSomethingHereFirst)
{
    QTemporaryDir dir;
    const QString rulesPath = dir.filePath(QStringLiteral("Rules.json"));
    RuleCatalog catalog;
    catalog.version = 1;
    // Mac and Linux rules alternate in the table, so the expected order can only come from
    // regrouping.
    for (const auto &[id, include] :
         {std::pair{"mac.xcode", "~/Library/Developer/Xcode/DerivedData/*"}, std::pair{"linux.npm", "~/.npm/_cacache"},
          std::pair{"mac.safari", "~/Library/Caches/com.apple.Safari"},
          std::pair{"linux.thumbs", "~/.cache/thumbnails/*"}}) {
        ScanRule rule;
        rule.id = QString::fromLatin1(id);
        rule.title = rule.id;
        rule.includes = {QString::fromLatin1(include)};
        catalog.rules << rule;
    }
    QFile file(rulesPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(catalog.encode());
    file.close();
    JunkEnvironment env;
    env.rulesPath = rulesPath;
    env.volumeInfo = [] { return VolumeInfo{1000, 500}; };
    ScanController scan(env);
    editor.setScanController(&scan);

    QStringList ids;
    for (const QVariant &row : editor.builtinRules())
        ids << row.toMap().value(QStringLiteral("id")).toString();
    // Each group keeps its table order: npm before thumbs, then xcode before safari. The rules for
    // the other system are moved down, not left out.
    EXPECT_EQ(ids, (QStringList{"linux.npm", "linux.thumbs", "mac.xcode", "mac.safari"}));
}

// The fixture sets no controller, so the rows must be empty and the count zero, without a null
// access.
TEST_F(Editor, WithoutAScanControllerThereAreNoBuiltinRows)
{
    EXPECT_TRUE(editor.builtinRules().isEmpty());
    EXPECT_EQ(editor.builtinRuleCount(), 0);
}

// The web address is dropped without leaving a gap, and the space in "/tmp/a b" comes back
// unescaped.
TEST(SettingsEditorPaths, OnlyLocalFilesBecomePaths)
{
    const QVariantList urls = {QUrl::fromLocalFile("/home/x/Music"), QUrl("https://example.org/a"),
                               QUrl::fromLocalFile("/tmp/a b")};
    EXPECT_EQ(SettingsKit::localPaths(urls), (QStringList{"/home/x/Music", "/tmp/a b"}));
}

// The exclusion picker lists files after the folders; only folders can be entered.
TEST(SettingsEditorPaths, ExclusionPickerListsFilesAfterFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkpath("b-folder");
    // The differing case tests the sorting: by character code "C.log" would come before "a.txt",
    // but the browser is expected to list "a.txt" first.
    for (const char *name : {"a.txt", "C.log"}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    DuplicatePageFolderBrowser browser;
    browser.setFolder(dir.path());
    // Files stay hidden until they are asked for.
    EXPECT_EQ(browser.entries(), QStringList{"b-folder"});
    browser.setIncludesFiles(true);
    EXPECT_EQ(browser.entries(), (QStringList{"b-folder", "a.txt", "C.log"}));
    EXPECT_TRUE(browser.isFolder("b-folder"));
    EXPECT_FALSE(browser.isFolder("a.txt"));
    browser.toggle(browser.pathOf("a.txt"));
    browser.toggle(browser.pathOf("b-folder"));

    // The browser hands over bare paths, so the editor has to find out by itself which of them is
    // a folder.
    UserDefaults store;
    AppSettings settings(store);
    SettingsEditor editor;
    editor.setSettings(&settings);
    editor.addExclusions(browser.chosen());
    ASSERT_EQ(settings.scanExclusions().size(), 2);
    EXPECT_FALSE(settings.scanExclusions()[0].includesSubdirectories);
    EXPECT_TRUE(settings.scanExclusions()[1].includesSubdirectories);
}

// Each section's values as the settings window reads them back after a restart, from good
// and from damaged stored values.
TEST(SettingsSectionsReadBack, StoredValuesTable)
{
    // Each row is written as a raw object, past the setters of AppSettings, since those could not
    // produce the damaged values.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct
    {
        // Used only in the failure message; the key alone decides what is written.
        const char *section;
        const char *key;
        QVariant stored;
        // A value of the wrong type gives the default: the text "20" reads as 10, and false for an
        // age reads as 30, not 0. Numbers do pass as switches, so 1 reads as true. A number too
        // large for int stops at the type's limit, while 0 and -7 come back unchanged because
        // reading does not apply the window's ranges. One wrong element, as in "/x" and 2, voids
        // the whole list.
        std::function<QVariant(const AppSettings &)> read;
        QVariant expected;
    } cases[] = {
        {"general", "settings.menuBarOnly", true, [](auto &s) { return QVariant(s.menuBarOnly()); }, true},
        {"general", "settings.menuBarOnly", QString("yes"), [](auto &s) { return QVariant(s.menuBarOnly()); }, false},
        {"general", "settings.launchAtLogin", 1, [](auto &s) { return QVariant(s.launchAtLogin()); }, true},
        {"menubar", "settings.menuBarMetric", QString("storage"),
         [](auto &s) { return QVariant(s.menuBarMetricText()); }, QString("storage")},
        {"menubar", "settings.menuBarMetric", QVariantList{"vpn"},
         [](auto &s) { return QVariant(s.menuBarMetricText()); }, QString("cpu")},
        {"alert", "settings.diskAlertEnabled", true, [](auto &s) { return QVariant(s.diskAlertEnabled()); }, true},
        {"alert", "settings.diskAlertThresholdGB", 196, [](auto &s) { return QVariant(s.diskAlertThresholdGB()); },
         196},
        {"alert", "settings.diskAlertThresholdGB", 0, [](auto &s) { return QVariant(s.diskAlertThresholdGB()); }, 0},
        {"alert", "settings.diskAlertThresholdGB", 1e15, [](auto &s) { return QVariant(s.diskAlertThresholdGB()); },
         std::numeric_limits<int>::max()},
        {"alert", "settings.diskAlertThresholdGB", -1e15, [](auto &s) { return QVariant(s.diskAlertThresholdGB()); },
         std::numeric_limits<int>::min()},
        {"alert", "settings.diskAlertThresholdGB", QString("20"),
         [](auto &s) { return QVariant(s.diskAlertThresholdGB()); }, 10},
        {"bigfiles", "settings.largeFileThresholdMB", 20000, [](auto &s) { return QVariant(s.largeFileThresholdMB()); },
         20000},
        {"bigfiles", "settings.largeFileThresholdMB", QVariantMap{},
         [](auto &s) { return QVariant(s.largeFileThresholdMB()); }, 500},
        {"bigfiles", "settings.largeFileMinAgeDays", 0, [](auto &s) { return QVariant(s.largeFileMinAgeDays()); }, 0},
        {"bigfiles", "settings.largeFileMinAgeDays", -7, [](auto &s) { return QVariant(s.largeFileMinAgeDays()); }, -7},
        {"bigfiles", "settings.largeFileMinAgeDays", false, [](auto &s) { return QVariant(s.largeFileMinAgeDays()); },
         30},
        {"bigfiles", "settings.largeFileRoots", QVariantList{"documents", "pictures"},
         [](auto &s) { return QVariant(s.largeFileRootTexts()); }, QStringList{"documents", "pictures"}},
        {"bigfiles", "settings.largeFileRoots", QString("documents"),
         [](auto &s) { return QVariant(s.largeFileRootTexts()); }, QStringList{"desktop", "downloads", "movies"}},
        {"dupes", "settings.duplicateRoots", QVariantList{"/x", "/x"},
         [](auto &s) { return QVariant(s.duplicateRoots()); }, QStringList{"/x", "/x"}},
        {"dupes", "settings.duplicateRoots", QVariantList{"/x", 2},
         [](auto &s) { return QVariant(s.duplicateRoots()); }, QStringList{}},
        {"leftovers", "settings.scanAppLeftovers", false, [](auto &s) { return QVariant(s.scanAppLeftovers()); },
         false},
        {"leftovers", "settings.scanAppLeftovers", QString("false"),
         [](auto &s) { return QVariant(s.scanAppLeftovers()); }, true},
        {"leftovers", "settings.includeContainers", 1.0, [](auto &s) { return QVariant(s.includeContainers()); }, true},
        {"skin", "settings.appSkin", QString("resonance"), [](auto &s) { return QVariant(s.appSkinText()); },
         QString("resonance")},
        {"skin", "settings.appSkin", QString(""), [](auto &s) { return QVariant(s.appSkinText()); },
         QString("classic")},
    };
    int index = 0;
    for (const auto &c : cases) {
        // A file of its own for each row, so that no earlier value can answer for a later one.
        const QString file = dir.filePath(QStringLiteral("defaults-%1.json").arg(index++));
        {
            // The inner scope ends this store before the file is opened again, which stands in for
            // quitting the application.
            UserDefaults store(file);
            store.setObject(c.key, c.stored);
        }
        UserDefaults restarted(file);
        AppSettings settings(restarted);
        EXPECT_EQ(c.read(settings), c.expected) << c.section << " " << c.key;
    }
}

// Every value set through the window comes back after a restart.
TEST(SettingsSectionsReadBack, EveryChangeSurvivesARestart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("defaults.json");
    // Declared outside the block because the identifier is compared after the restart.
    QString ruleId;
    {
        UserDefaults store(file);
        AppSettings settings(store);
        SettingsEditor editor;
        editor.setSettings(&settings);
        settings.setMenuBarMetric(MenuBarMetric::vpn);
        // The three steps start from the defaults: 10 + 5 = 15, 500 + 100 = 600 and 30 - 7 = 23,
        // the values expected further down.
        settings.setDiskAlertThresholdGB(SettingsKit::step(settings.diskAlertThresholdGB(), 1, 200, 5, true));
        settings.setLargeFileThresholdMB(SettingsKit::step(settings.largeFileThresholdMB(), 100, 20000, 100, true));
        settings.setLargeFileMinAgeDays(SettingsKit::step(settings.largeFileMinAgeDays(), 0, 365, 7, false));
        editor.setLargeFileRoot("documents", true);
        editor.addDuplicateRoots({"/srv/photos"});
        settings.setScanAppLeftovers(false);
        settings.setAppSkin(AppSkin::steam);
        editor.addFolderRules({"/srv/tmp"});
        ruleId = uuidText(settings.customScanRules().first().id);
        editor.stepFolderRule(ruleId, true);
        editor.addExclusions({"/srv/keep"});
        // No controller is set, so this goes to the disabled list.
        editor.setBuiltinRuleEnabled("some.rule", false);
    }
    // The first store, its settings and its editor are gone by now, so the values below can only
    // come from the file.
    UserDefaults store(file);
    AppSettings settings(store);
    EXPECT_EQ(settings.menuBarMetric(), MenuBarMetric::vpn);
    EXPECT_EQ(settings.diskAlertThresholdGB(), 15);
    EXPECT_EQ(settings.largeFileThresholdMB(), 600);
    EXPECT_EQ(settings.largeFileMinAgeDays(), 23);
    // "documents" joins the three default roots and comes out between "desktop" and "downloads",
    // not at the end.
    EXPECT_EQ(settings.largeFileRootTexts(), (QStringList{"desktop", "documents", "downloads", "movies"}));
    EXPECT_EQ(settings.duplicateRoots(), QStringList{"/srv/photos"});
    EXPECT_FALSE(settings.scanAppLeftovers());
    EXPECT_EQ(settings.appSkin(), AppSkin::steam);
    ASSERT_EQ(settings.customScanRules().size(), 1);
    EXPECT_EQ(uuidText(settings.customScanRules().first().id), ruleId);
    // One step up from the starting age: 30 + 30 = 60.
    EXPECT_EQ(settings.customScanRules().first().minAgeDays, 60);
    ASSERT_EQ(settings.scanExclusions().size(), 1);
    EXPECT_EQ(settings.disabledBuiltinRules(), QSet<QString>{"some.rule"});

    // What a scan would be given after the restart, derived from the values just read.
    const ScanSettings next = settings.scanSettings();
    // A megabyte counts as 1048576 bytes here, so 600 MB become 629145600 bytes.
    EXPECT_EQ(next.largeFileThresholdBytes, 600LL * 1048576);
    EXPECT_EQ(next.largeFileMinAgeDays, 23);
    EXPECT_FALSE(next.scanAppLeftovers);
    EXPECT_EQ(next.customScanRules.first().minAgeDays, 60);
}

// The container switch is offered only for a home whose Library/Containers is a real
// folder: the leftover scan reaches nothing else through it.
TEST(SettingsEditor, ContainersSwitchNeedsTheFolder)
{
    struct Case
    {
        const char *name;
        // Lays out the folders below an empty home. It returns nothing, which the ASSERT macros
        // used inside need, as they leave through a plain return.
        std::function<void(const QString &home)> make;
        bool offered;
    };
    const Case cases[] = {
        {"Linux home", [](const QString &) {}, false},
        {"Library without containers", [](const QString &home) { QDir(home).mkpath("Library/Caches"); }, false},
        {"containers folder", [](const QString &home) { QDir(home).mkpath("Library/Containers"); }, true},
        {"containers is a file",
         [](const QString &home) {
             // The parent has to exist first, as opening a file creates no folders.
             QDir(home).mkpath("Library");
             QFile file(home + "/Library/Containers");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         false},
        {"containers is a link",
         [](const QString &home) {
             // The target is a real folder, so a check that follows links would wrongly offer the
             // switch.
             QDir(home).mkpath("elsewhere/Containers");
             QDir(home).mkpath("Library");
             ASSERT_TRUE(QFile::link(home + "/elsewhere/Containers", home + "/Library/Containers"));
         },
         false},
        {"Library is a link",
         [](const QString &home) {
             // Here Containers is a real folder and only its parent is a link. Looking at the last
             // part of the path alone is not enough.
             QDir(home).mkpath("elsewhere/Containers");
             ASSERT_TRUE(QFile::link(home + "/elsewhere", home + "/Library"));
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new home for each case, so that no layout is left over from the one before.
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        c.make(home.path());
        EXPECT_EQ(SettingsEditor::hasContainersFolder(home.path()), c.offered);
    }
    // Without a home path the answer is no.
    EXPECT_FALSE(SettingsEditor::hasContainersFolder(QString()));
}
