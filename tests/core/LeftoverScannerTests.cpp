/*
 * Runs the leftover scan over a home folder built in a temporary directory and checks which files
 * and folders it offers as remains of applications that are gone. Most tests use the fixture's
 * scan(), which passes a fixed set of installed identifiers; those about finding installed
 * applications pass std::nullopt with their own ApplicationFolders, so that the scan gathers the
 * names itself. The ~/.cache tests also set file dates far back after creating the files and
 * supply the names of running processes, because both age and running applications decide there.
 * The rest cover the identifier pattern, the order of targets, the limit, cancelling and the scan
 * engine's leftover stage.
 */
#include "Services/LeftoverScanner.h"
#include "Platform/CacheOwner.h"
#include "Platform/NativePath.h"
#include "Services/ProcessSnapshot.h"
#include "Services/ScanEngine.h"
#include "Foundation/Localization.h"

#include "support/ByteNames.h"
#include "support/StagesFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Above zero on purpose: the scan does not report items that take up no space on disk.
constexpr qint64 fileBytes = 8 * 1024;

class LeftoverScannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a home folder.
        ASSERT_TRUE(dir.isValid());
        home = dir.filePath("home");
        ASSERT_TRUE(stagesMakeFolder(home + "/Library"));
    }

    // Creates a file below the home and returns its absolute path. The write is checked with
    // EXPECT because gtest's ASSERT macros cannot be used in a function that returns a value.
    QString file(const QString &relative, qint64 size = fileBytes) const
    {
        const QString path = home + QLatin1Char('/') + relative;
        EXPECT_TRUE(stagesWriteFile(path, size)) << path.toStdString();
        return path;
    }

    // The default empty set means that nothing is installed. That differs from std::nullopt, which
    // makes the scan look up the installed applications itself.
    ScanOutcome scan(const QSet<QString> &installed = {}, bool containers = false, qint64 limit = 300,
                     const ScanHooks &hooks = {}) const
    {
        return LeftoverScanner::scan(home, installed, containers, limit, hooks, ApplicationFolders{});
    }

    QTemporaryDir dir;
    QString home;
    // Must stay declared before the override, whose constructor takes it; members are destroyed in
    // reverse, so the override also ends first. The expected titles and reasons in the tests are
    // Chinese and rest on this pair.
    const LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    LocalizationBundle::ScopedMainOverride language{chinese};
};

TEST(LeftoverPatternTest, MatchesNamesShapedLikeBundleIdentifiers)
{
    struct Case
    {
        const char *name;
        bool matches;
    };
    // A match needs three or more non-empty parts, so "com.example" fails with two. An underscore
    // passes inside a later part ("t_ool") but not in the first part or at the start of a part.
    // Only the shape counts: in "com.example.tool.plist" the extension is simply a fourth part.
    const Case cases[] = {
        {"com.example.tool", true},
        {"com.example.tool.helper", true},
        {"9com.ex-ample.t_ool", true},
        {"COM.Example.Tool", true},
        {"com.example", false},
        {"Example Data", false},
        {".com.example.tool", false},
        {"com..example.tool", false},
        {"com.example.tool.", false},
        {"co_m.example.tool", false},
        {"com._example.tool", false},
        {"-com.example.tool", false},
        {"com.example.tool.plist", true},
        {"com.exämple.tool", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LeftoverScanner::looksLikeBundleIdentifier(QString::fromUtf8(c.name)), c.matches) << c.name;
}

TEST_F(LeftoverScannerTest, ReportsLeftoversWithAllTheirFields)
{
    // The same file name goes into two targets. Preferences drops ".plist" before judging and
    // naming the item and Caches does not, so the two reasons below differ.
    const QString preferences = file("Library/Preferences/com.example.tool.plist");
    const QString cacheFile = file("Library/Caches/com.example.tool.plist");
    // Files at two depths, 24 KiB and 8 KiB, so the folder's size comes out right only if it is
    // summed through all its subfolders.
    file("Library/Application Support/com.Example.Data/a/b.db", 3 * fileBytes);
    file("Library/Application Support/com.Example.Data/c.db");
    const QString support = home + "/Library/Application Support/com.Example.Data";

    const ScanOutcome outcome = scan();

    // Fatal, because the items are then taken by index.
    ASSERT_EQ(outcome.items.size(), 3);
    EXPECT_TRUE(outcome.warnings.isEmpty());
    // Targets in table order: Caches, then Preferences, then Application Support.
    const JunkItem &cache = outcome.items[0];
    const JunkItem &plist = outcome.items[1];
    const JunkItem &folder = outcome.items[2];
    EXPECT_EQ(cache.url, cacheFile);
    EXPECT_EQ(cache.reason, "没有找到对应的 App（com.example.tool.plist），可能是卸载残留。");
    EXPECT_EQ(plist.url, preferences);
    EXPECT_EQ(plist.reason, "没有找到对应的 App（com.example.tool），可能是卸载残留。");
    EXPECT_EQ(plist.kind, ItemKind::file);
    EXPECT_EQ(plist.allocatedSize, stagesAllocatedSize(preferences));
    EXPECT_EQ(folder.url, support);
    EXPECT_EQ(folder.kind, ItemKind::directory);
    // The sum of the two files alone; the directories' own blocks are not part of the figure.
    EXPECT_EQ(folder.allocatedSize, stagesAllocatedSize(support + "/a/b.db") + stagesAllocatedSize(support + "/c.db"));
    EXPECT_EQ(folder.reason, "没有找到对应的 App（com.Example.Data），可能是卸载残留。");
    for (const JunkItem &item : outcome.items) {
        EXPECT_FALSE(item.id.isNull());
        EXPECT_EQ(item.category, JunkCategory::leftover);
        EXPECT_EQ(item.ruleID, "app.leftovers");
        EXPECT_EQ(item.ruleTitle, "应用残留");
        EXPECT_FALSE(item.lastModified);
        EXPECT_EQ(item.risk, Risk::caution);
        EXPECT_EQ(item.consequence, "如果这个 App 其实还在用（例如不在 /Applications 里），删除会丢掉它的设置。");
        EXPECT_FALSE(item.relatedPath);
        EXPECT_EQ(item.relatedCount, 0);
        EXPECT_FALSE(item.displayName);
        EXPECT_FALSE(item.groupTitle);
    }
}

TEST_F(LeftoverScannerTest, InstalledIdentifiersMatchWholeAndIgnoringCase)
{
    file("Library/Caches/com.Example.Tool/data");
    const QString folder = home + "/Library/Caches/com.Example.Tool";

    struct Case
    {
        const char *name;
        QSet<QString> installed;
        QStringList expected;
    };
    // The longer and the shorter identifier each share a beginning with the folder's name, yet
    // neither protects it: only equality apart from case does.
    const Case cases[] = {
        {"installed, other case", {"com.example.tool"}, {}},
        {"installed, given in capitals", {"COM.EXAMPLE.TOOL"}, {}},
        {"only a longer identifier installed", {"com.example.tool.helper"}, {folder}},
        {"only a shorter identifier installed", {"com.example"}, {folder}},
        {"nothing installed", {}, {folder}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(stagesItemPaths(scan(c.installed)), stagesSorted(c.expected)) << c.name;
}

TEST_F(LeftoverScannerTest, NeverReportsWhatIsNotALeftover)
{
    // These four have data on disk and nothing is installed, but names under com.apple and the
    // identifier com.quellmarch.corva are exempt, whatever their case.
    file("Library/Caches/com.apple.Safari/Cache.db");
    file("Library/Preferences/COM.APPLE.finder.plist");
    file("Library/Preferences/com.quellmarch.corva.plist");
    file("Library/Caches/Com.Quellmarch.Corva/x");
    file("Library/Caches/com.example/x"); // two parts
    file("Library/Caches/Example Data/x");
    file("Library/Caches/.com.example.hidden/x");
    // From here to the sparse file, the names have the right shape but nothing is allocated on
    // disk, so there would be nothing to gain from removing them.
    stagesMakeFolder(home + "/Library/Caches/com.example.empty");
    file("Library/Logs/com.example.emptyfile", 0);
    file("Library/Preferences/com.example.sparse.plist", 0);
    // One MiB long but without data blocks, which shows that size is judged by allocation and not
    // by length.
    stagesWriteSparseFile(home + "/Library/Logs/com.example.sparse", 1 << 20);
    // The link's target holds real data, so following the link would give a non-zero size and a
    // false report.
    const QString target = file("elsewhere/com.example.target", fileBytes);
    stagesMakeLink(target, home + "/Library/Caches/com.example.link");
    stagesMakeLink(home + "/elsewhere", home + "/Library/Logs/com.example.folderlink");
    // Well-shaped names in places that are not targets: two other Library folders and the home
    // folder itself.
    file("Library/Group Containers/group.com.example.tool/x");
    file("Library/Cookies/com.example.tool.binarycookies");
    file("com.example.tool/x");
    // Developer tools' roots and AI-tool data.
    file("Library/Caches/org.swift.swiftpm/repositories/x");
    file("Library/Caches/com.openai.codex/Cache.db");
    file("Library/Caches/com.deepseek.dsh.ShipIt/update.zip");
    file("Library/Logs/com.openai.codex/a.log");
    file("Library/Application Support/com.openai.codex/state.json");

    // Containers are switched on so that even the widest scan stays empty. The five developer and
    // AI tool entries just above have both the shape and the size of a leftover, so it takes an
    // exemption by name to keep them out.
    const ScanOutcome outcome = scan({}, true);

    EXPECT_EQ(stagesItemPaths(outcome), stagesSorted({}));
}

// The same tree is scanned with both values of the flag, so the flag alone decides whether
// Library/Containers is searched.
TEST_F(LeftoverScannerTest, ContainersOnlyWhenAsked)
{
    file("Library/Containers/com.example.sandboxed/Data/x");
    const QString folder = home + "/Library/Containers/com.example.sandboxed";
    EXPECT_EQ(stagesItemPaths(scan({}, false)), stagesSorted(QStringList{}));
    EXPECT_EQ(stagesItemPaths(scan({}, true)), stagesSorted(QStringList{folder}));
}

TEST_F(LeftoverScannerTest, StripsExtensionsOnlyInItsTargets)
{
    file("Library/Saved Application State/com.example.editor.savedState/windows.plist");
    file("Library/LaunchAgents/com.example.updater.plist");
    // Taken whole, this is "com.example.editor.log", an identifier of four parts that equals
    // nothing in the installed set. The log is therefore offered although its application is
    // installed.
    const QString logs = file("Library/Logs/com.example.editor.log");

    const ScanOutcome outcome = scan({"com.example.editor", "com.example.updater"});

    // Stripped to an installed identifier in Saved Application State and LaunchAgents;
    // in Logs the name is tested whole.
    EXPECT_EQ(stagesItemPaths(outcome), stagesSorted(QStringList{logs}));
}

TEST_F(LeftoverScannerTest, StopsAtTheLimitWithoutExaminingTheRest)
{
    // Five more files than the limit of 300, followed by a folder in Application Support, a target
    // that comes after Preferences.
    for (int i = 0; i < 305; ++i)
        file(QStringLiteral("Library/Preferences/com.example.app%1.plist").arg(i));
    file("Library/Application Support/com.example.later/x");

    StagesHookProbe probe;
    const ScanOutcome outcome = scan({}, false, 300, probe.hooks());

    EXPECT_EQ(outcome.items.size(), 300);
    // One visit for each reported file: the scan stops at the limit without looking at the 301st
    // file or at the later target.
    EXPECT_EQ(probe.visits, 300);
    for (const JunkItem &item : outcome.items)
        EXPECT_TRUE(item.url.contains("/Library/Preferences/"));
}

TEST_F(LeftoverScannerTest, CancellingWhileMeasuringLeavesThatFolderOut)
{
    const QString small = file("Library/Caches/com.example.small");
    // Enough files that the folder is still being measured when the probe cancels at the tenth
    // visit.
    for (int i = 0; i < 50; ++i)
        file(QStringLiteral("Library/Logs/com.example.big/f%1").arg(i));

    StagesHookProbe probe;
    // Visit 1 is the small cache, 2 the big folder, 3 onwards its contents.
    probe.cancelWhen = [](const StagesHookProbe &p) { return p.visits >= 10; };
    // By visit 10 only eight of the fifty files have been seen, visits 3 to 10. A size from those
    // would be too low, so the folder is dropped, while the small cache, already finished, stays
    // in the result.
    const ScanOutcome outcome = scan({}, false, 300, probe.hooks());

    EXPECT_EQ(stagesItemPaths(outcome), stagesSorted(QStringList{small}));

    StagesHookProbe early;
    // Cancelled from the outset: the hook is asked before the first visit, so the count stays at
    // 0.
    early.cancelWhen = [](const StagesHookProbe &) { return true; };
    EXPECT_TRUE(scan({}, false, 300, early.hooks()).items.isEmpty());
    EXPECT_EQ(early.visits, 0);
}

TEST_F(LeftoverScannerTest, InstalledApplicationsComeFromBundlesAndDesktopEntries)
{
    const QString applications = dir.filePath("Applications");
    const QString userApplications = dir.filePath("UserApplications");
    const QString desktopEntries = dir.filePath("share/applications");
    ASSERT_TRUE(stagesMakeAppBundle(applications + "/Editor.app", QStringLiteral("com.Example.Editor")));
    // Found one folder down, with the extension compared without case.
    ASSERT_TRUE(stagesMakeAppBundle(applications + "/Utilities/Tool.APP", QStringLiteral("com.example.tool")));
    // Three folders (Tools, Editors, Sub) lie between the root and Deep.app, and it is still
    // found. Deeper.app below has four and lies beyond the depth searched.
    ASSERT_TRUE(stagesMakeAppBundle(applications + "/Tools/Editors/Sub/Deep.app", QStringLiteral("com.example.deep")));
    ASSERT_TRUE(
        stagesMakeAppBundle(applications + "/Tools/Editors/Sub/Sub2/Deeper.app", QStringLiteral("com.example.deeper")));
    // A bundle inside another bundle: the search does not go into a bundle it has found, so the
    // helper's identifier is not collected.
    ASSERT_TRUE(stagesMakeAppBundle(applications + "/Editor.app/Contents/Helpers/Helper.app",
                                    QStringLiteral("com.example.helper")));
    // Hidden folders are passed over, and the bundle without an identifier below adds nothing to
    // the set.
    ASSERT_TRUE(stagesMakeAppBundle(applications + "/.Hidden/Secret.app", QStringLiteral("com.example.secret")));
    ASSERT_TRUE(stagesMakeAppBundle(applications + "/NoIdentifier.app", std::nullopt));
    ASSERT_TRUE(stagesMakeAppBundle(userApplications + "/Mine.app", QStringLiteral("org.example.mine")));
    ASSERT_TRUE(stagesWriteFile(desktopEntries + "/org.example.Flat.desktop"));
    // A subfolder becomes part of the desktop entry's id, joined with a hyphen, so this one is
    // expected as "kde-org.example.sub".
    ASSERT_TRUE(stagesWriteFile(desktopEntries + "/kde/org.example.Sub.desktop"));
    ASSERT_TRUE(stagesWriteFile(desktopEntries + "/firefox.desktop"));
    ASSERT_TRUE(stagesWriteFile(desktopEntries + "/notes.txt"));
    ApplicationFolders folders;
    // The middle folder does not exist. It must be skipped without ending the search, or Mine.app
    // in the last one would be lost.
    folders.bundleFolders = {applications, dir.filePath("missing"), userApplications};
    folders.desktopEntryFolders = {desktopEntries};

    StagesHookProbe probe;
    const QSet<QString> installed = installedApplicationBundleIDs(probe.hooks(), folders);

    // Every identifier is in lower case, which is what lets later comparisons ignore case.
    EXPECT_EQ(installed, (QSet<QString>{"com.example.editor", "com.example.tool", "com.example.deep",
                                        "org.example.mine", "org.example.flat", "kde-org.example.sub", "firefox"}));
    EXPECT_GT(probe.visits, 0);

    // Without given identifiers the scan looks them up itself.
    file("Library/Caches/com.example.editor/x");
    file("Library/Caches/org.example.flat/x");
    file("Library/Caches/com.example.deeper/x");
    file("Library/Caches/com.example.helper/x");
    // The editor and flat caches are protected by the lookup. The deeper and helper ones are
    // offered because that lookup does not reach their bundles, so an application nested too deep
    // counts as gone.
    const ScanOutcome outcome = LeftoverScanner::scan(home, std::nullopt, false, 300, {}, folders);
    EXPECT_EQ(stagesItemPaths(outcome),
              stagesSorted({home + "/Library/Caches/com.example.deeper", home + "/Library/Caches/com.example.helper"}));

    StagesHookProbe stopped;
    stopped.cancelWhen = [](const StagesHookProbe &p) { return p.visits >= 1; };
    // Cancelling after one visit may leave at most the one identifier found by then, and no second
    // visit may follow.
    EXPECT_TRUE(installedApplicationBundleIDs(stopped.hooks(), folders).size() <= 1);
    EXPECT_EQ(stopped.visits, 1);
}

// A Flatpak removal cut off before its leftovers moved leaves the sandbox home and the Application
// Support folder of an app that is gone: offered then, never while any ref's app folder is there.
TEST_F(LeftoverScannerTest, AGoneFlatpaksSandboxHomeAndDataAreLeftovers)
{
    file(".var/app/org.example.Hello/config/settings");
    file("Library/Application Support/org.example.Hello/state");
    const QString appFolders = dir.filePath("flatpak/app");
    ApplicationFolders folders;
    folders.packageFolders = {appFolders};
    // The package folder's name alone marks the application as installed. No desktop entry folder
    // is given, so nothing else could protect the two items.
    ASSERT_TRUE(stagesMakeFolder(appFolders + "/org.example.Hello/x86_64/stable"));
    EXPECT_TRUE(LeftoverScanner::scan(home, std::nullopt, false, 300, {}, folders).items.isEmpty())
        << "installed, desktop entry or not";

    // The home stays as it was between the two scans, so the loss of the package folder alone
    // turns both items into leftovers.
    ASSERT_TRUE(QDir(appFolders + "/org.example.Hello").removeRecursively());
    const ScanOutcome outcome = LeftoverScanner::scan(home, std::nullopt, false, 300, {}, folders);
    EXPECT_EQ(stagesItemPaths(outcome), stagesSorted({home + "/.var/app/org.example.Hello",
                                                      home + "/Library/Application Support/org.example.Hello"}));
}

TEST(LeftoverTargetsTest, ListsTheLibraryFoldersInOrder)
{
    // The flag tells whether a file extension is stripped before the name is judged. The order
    // matters as well: items are reported in it, and once the limit is reached the later targets
    // are the ones left out. Library/Containers is listed here even though a scan uses it only on
    // request.
    const QList<LeftoverScanner::Target> expected = {
        {"Library/Caches", false},
        {"Library/Logs", false},
        {"Library/Preferences", true},
        {"Library/Application Support", false},
        {"Library/Saved Application State", true},
        {"Library/LaunchAgents", true},
        {".var/app", false},
        {"Library/Containers", false},
    };
    EXPECT_EQ(LeftoverScanner::targets(), expected);
}

} // namespace

// A cache folder's name against the names installed and running applications go by.
TEST(LeftoverCacheNames, MatchWholeOrByTheLastPartIgnoringCase)
{
    // Each entry also counts by its last part: "org.gnome.nautilus" covers "nautilus", and
    // "firefox_firefox" covers "firefox".
    const std::optional<QSet<QString>> names =
        LeftoverScanner::installedNames({QStringLiteral("org.gnome.nautilus"), QStringLiteral("firefox_firefox"),
                                         QStringLiteral("code")},
                                        ApplicationFolders{});
    ASSERT_TRUE(names);
    const struct
    {
        const char *name;
        bool installed;
    } cases[] = {
        {"nautilus", true}, // the desktop entry's last part
        {"Nautilus", true}, // without case
        {"org.gnome.Nautilus", true},
        {"firefox", true}, // a snap's "name_app" entry
        {"code", true},
        {"com.example.code", true}, // by the folder's last part
        {"gnome", false},           // an inner part is no name
        {"nautilus-extra", false},
        {"vscode", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LeftoverScanner::matchesInstalledName(QString::fromUtf8(c.name), *names), c.installed) << c.name;

    // Kept names are spared whether or not an application owns them. Some variants count too, such
    // as "fontconfig-old" and "tracker3", but "Huggingface2" shows that a kept name with something
    // added is not always kept.
    EXPECT_TRUE(LeftoverScanner::keepsCacheName(QStringLiteral("huggingface")));
    EXPECT_TRUE(LeftoverScanner::keepsCacheName(QStringLiteral("fontconfig-old")));
    EXPECT_TRUE(LeftoverScanner::keepsCacheName(QStringLiteral("tracker3")));
    EXPECT_FALSE(LeftoverScanner::keepsCacheName(QStringLiteral("Huggingface2")));
    EXPECT_FALSE(LeftoverScanner::keepsCacheName(QStringLiteral("oldapp")));
}

// ~/.cache on a Linux home: a long-untouched folder that no installed or running application
// goes by is offered for review; anything installed, running, recently used or kept is not.
TEST_F(LeftoverScannerTest, LinuxCacheFoldersOfRemovedApplications)
{
    const QString bin = dir.filePath("bin");
    const QString packages = dir.filePath("flatpak-app");
    const QString entries = dir.filePath("share/applications");
    ASSERT_TRUE(stagesWriteFile(bin + "/gimp"));
    ASSERT_TRUE(stagesMakeFolder(packages + "/org.example.FlatTool"));
    ASSERT_TRUE(stagesWriteFile(entries + "/org.gnome.Nautilus.desktop"));
    // All but the first two have one reason to stay: gimp is an executable, flattool a package,
    // nautilus a desktop entry, slack a running process, huggingface and tracker3 are kept names,
    // fresh holds a recent file and .hidden is a hidden folder.
    for (const char *relative :
         {".cache/oldapp/data.bin", ".cache/removed.tool/sub/blob", ".cache/gimp/tiles", ".cache/flattool/x",
          ".cache/nautilus/x", ".cache/slack/x", ".cache/huggingface/model", ".cache/tracker3/meta.db",
          ".cache/fresh/old.bin", ".cache/fresh/new.bin", ".cache/.hidden/x"})
        file(QString::fromUtf8(relative));
    // Old and without an owner, but a file lying directly in .cache; only folders are offered
    // there.
    file(".cache/loose-file.bin");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Far beyond the 90 days that the reason text mentions, so the exact threshold does not matter
    // here.
    const qint64 old = now.addDays(-800).toSecsSinceEpoch();
    // Everything is old but one file of "fresh".
    QDirIterator it(home + "/.cache", QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList all{home + "/.cache"};
    while (it.hasNext())
        all << it.next();
    // Dates are set only after every file exists, because creating an entry renews the
    // modification time of its folder.
    for (const QString &path : all) {
        const struct timespec times[2] = {{old, 0}, {old, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    const qint64 recent = now.addDays(-10).toSecsSinceEpoch();
    const struct timespec recentTimes[2] = {{recent, 0}, {recent, 0}};
    // Ten days is within the 90. The folder "fresh" and its other file stay old, so the scan has
    // to look at the files inside and let the newest decide.
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(home + "/.cache/fresh/new.bin").constData(), recentTimes, 0), 0);

    ApplicationFolders folders;
    folders.desktopEntryFolders = {entries};
    folders.executableFolders = {bin, dir.filePath("missing")};
    folders.packageFolders = {packages};
    // Capitalised unlike the folder "slack", so the match with running names has to ignore case.
    folders.runningNames = [] { return std::optional<QStringList>(QStringList{QStringLiteral("Slack")}); };

    // The same "now" from which the dates were derived is passed in, so ages do not depend on how
    // long the test takes.
    const ScanOutcome outcome = LeftoverScanner::scan(home, std::nullopt, false, 300, {}, folders, now);
    EXPECT_EQ(stagesItemPaths(outcome), stagesSorted({home + "/.cache/oldapp", home + "/.cache/removed.tool"}));
    for (const JunkItem &item : outcome.items) {
        EXPECT_EQ(item.category, JunkCategory::leftover);
        EXPECT_EQ(item.risk, Risk::caution);
        EXPECT_EQ(item.kind, ItemKind::directory);
        EXPECT_GT(item.allocatedSize, 0);
        EXPECT_TRUE(item.reason.contains(QStringLiteral("90 天")));
    }

    // Unreadable process names rule nothing out: nothing is offered.
    folders.runningNames = [] { return std::optional<QStringList>(); };
    EXPECT_TRUE(LeftoverScanner::scan(home, std::nullopt, false, 300, {}, folders, now).items.isEmpty());
    // The limit counts these items too.
    folders.runningNames = [] { return std::optional<QStringList>(QStringList{}); };
    // With nothing running, slack loses its protection and three folders qualify: oldapp,
    // removed.tool and slack. The limit of 1 leaves one of them.
    EXPECT_EQ(LeftoverScanner::scan(home, std::nullopt, false, 1, {}, folders, now).items.size(), 1);
}

// An application's cache folder named the way its owner is found for the result rows (the
// id's last two elements hyphenated, the entry's Name) is that application's, never a leftover.
TEST_F(LeftoverScannerTest, ACacheFolderWithAnOwnerIsNoLeftover)
{
    const QString entries = dir.filePath("share/applications");
    ASSERT_TRUE(QDir().mkpath(entries));
    QFile entry(entries + "/org.gnome.Maps.desktop");
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    // Exec starts gapplication and not a program of its own, so the command does not lead to
    // "gnome-maps"; the id does, through its last two parts.
    entry.write("[Desktop Entry]\nName=Maps\nType=Application\nExec=gapplication launch org.gnome.Maps\n"
                "Icon=org.gnome.Maps\nDBusActivatable=true\n");
    entry.close();
    QFile named(entries + "/org.example.Atlas.desktop");
    ASSERT_TRUE(named.open(QIODevice::WriteOnly));
    // Neither the id nor the command resembles "star-charts", so only the Name can connect that
    // folder to this entry.
    named.write("[Desktop Entry]\nName=Star Charts\nType=Application\nExec=atlas\n");
    named.close();
    // The owner is the display name expected from cacheOwnerApplication, empty when there is none.
    // "oldmaps" merely ends in "maps", which is not enough to belong to Maps.
    const struct
    {
        const char *folder;
        bool offered;
        const char *owner;
    } cases[] = {
        {"gnome-maps", false, "Maps"},         // org.gnome.Maps
        {"star-charts", false, "Star Charts"}, // the Name, a hyphen for its space
        {"oldmaps", true, ""},
    };
    const qint64 old = QDateTime::currentDateTimeUtc().addDays(-800).toSecsSinceEpoch();
    const struct timespec times[2] = {{old, 0}, {old, 0}};
    // Only each folder and its file are made old. .cache itself keeps a fresh date, which does not
    // matter because age is judged folder by folder.
    for (const auto &c : cases) {
        const QString folder = home + "/.cache/" + QString::fromUtf8(c.folder);
        file(".cache/" + QString::fromUtf8(c.folder) + "/tiles.db");
        for (const QString &path : {folder + "/tiles.db", folder})
            ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    }
    ApplicationFolders folders;
    folders.desktopEntryFolders = {entries};
    // An empty list says that nothing is running. An empty optional would say that the names could
    // not be read, and then "oldmaps" would not be offered either.
    folders.runningNames = [] { return std::optional<QStringList>(QStringList{}); };

    const ScanOutcome outcome = LeftoverScanner::scan(home, std::nullopt, false, 300, {}, folders);
    // Built from the same desktop entries as the scan, so that both lookups have the same
    // applications to choose from.
    const Workspace workspace(Workspace::Roots{{}, {entries}});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder);
        const QString folder = home + "/.cache/" + QString::fromUtf8(c.folder);
        EXPECT_EQ(std::any_of(outcome.items.cbegin(), outcome.items.cend(),
                              [&](const JunkItem &item) { return item.url == folder; }),
                  c.offered);
        // The same rule names the owner on the result rows.
        const auto owner = cacheOwnerApplication(folder, home, workspace);
        EXPECT_EQ(owner ? owner->displayName : QString(), QString::fromUtf8(c.owner));
    }
}

// A cache folder whose name is not UTF-8 is named in its reason with \xNN, never with U+FFFD.
TEST_F(LeftoverScannerTest, ACacheFolderNamedWithAByteThatIsNotUtf8IsNamedAsItsBytes)
{
    // The byte 0xE9 at the end of the name opens a multi-byte sequence in UTF-8 that is never
    // completed, so the name cannot be decoded as UTF-8. The path is kept as bytes and used with
    // plain system calls, so that it reaches the disk unchanged.
    const QByteArray folder = NativePath::encode(home) + "/.cache/caf\xe9";
    ASSERT_EQ(::mkdir(NativePath::encode(home + "/.cache").constData(), 0700), 0);
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const ByteNames::RemovedAtEnd removed{NativePath::decode(folder)};
    const int fd = ::open((folder + "/tiles.db").constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "tiles", 5), 5);
    ::close(fd);
    const qint64 old = QDateTime::currentDateTimeUtc().addDays(-800).toSecsSinceEpoch();
    const struct timespec times[2] = {{old, 0}, {old, 0}};
    // Done after the file is written and closed, since both creating and writing would renew the
    // dates.
    for (const QByteArray &path : {folder + "/tiles.db", folder})
        ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    ApplicationFolders folders;
    folders.runningNames = [] { return std::optional<QStringList>(QStringList{}); };

    const ScanOutcome outcome = LeftoverScanner::scan(home, std::nullopt, false, 300, {}, folders);
    ASSERT_EQ(outcome.items.size(), 1);
    // Compared as bytes: the item's path must lead back to the very folder on disk, or a later
    // removal could not find it.
    EXPECT_EQ(NativePath::encode(outcome.items[0].url), folder);
    // The reason shows the byte as the four characters \xe9; the doubled backslash is only C++
    // escaping.
    EXPECT_TRUE(outcome.items[0].reason.contains(QStringLiteral("（caf\\xe9）")))
        << outcome.items[0].reason.toStdString();
}

// The scan's leftover stage takes the running names from the scan's own reading of the
// process table, and rules nothing out when that reading failed.
TEST_F(LeftoverScannerTest, TheScanStageJudgesRunningNamesFromTheScansProcessTable)
{
    file(".cache/corvane-probe-tool/data.bin");
    const qint64 old = QDateTime::currentDateTimeUtc().addDays(-800).toSecsSinceEpoch();
    for (const char *relative : {".cache", ".cache/corvane-probe-tool", ".cache/corvane-probe-tool/data.bin"}) {
        const struct timespec times[2] = {{old, 0}, {old, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD,
                              QFile::encodeName(home + QLatin1Char('/') + QLatin1String(relative)).constData(), times,
                              AT_SYMLINK_NOFOLLOW),
                  0);
    }
    // Named exactly like the cache folder, so a process table that contains it must keep the
    // folder from being offered.
    const ProcessInfo probe{7, QStringLiteral("corvane-probe-tool"), QString(), {}, false};
    // An empty list is a table that was read and holds no process; std::nullopt is a reading that
    // failed. Only the first allows the folder to be offered.
    const struct
    {
        const char *name;
        std::optional<QList<ProcessInfo>> processes;
        bool offered;
    } cases[] = {
        {"not running", QList<ProcessInfo>{}, true},
        {"running", QList<ProcessInfo>{probe}, false},
        {"table unreadable", std::nullopt, false},
    };
    // The engine's own stage is called in place of LeftoverScanner::scan, so the test also covers
    // the way from hooks.processes to the running names.
    const auto stage = ScanEngine::Stages::standard().leftovers;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScanHooks hooks;
        hooks.processes = std::make_shared<const ProcessSnapshot>(c.processes, QList<RunningApplication>());
        // The stage takes no ApplicationFolders, so the test cannot choose which applications
        // count as installed. It relies on a folder name that no real application is likely to
        // use.
        const ScanOutcome outcome = stage(home, false, 300, hooks);
        const bool offered = std::any_of(outcome.items.begin(), outcome.items.end(), [this](const JunkItem &item) {
            return item.url == home + QStringLiteral("/.cache/corvane-probe-tool");
        });
        EXPECT_EQ(offered, c.offered);
    }
}
