#include "Services/RuleScan.h"

#include "Platform/PlatformError.h"
#include "support/EngineFixtures.h"
#include "support/PlatformFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

using namespace EngineFixtures;

namespace {

using Activity = DeveloperCachePolicy::Activity;

// Nothing runs; no developer tool vetoes anything.
Activity idle()
{
    return Activity{{}, QSet<QString>{}};
}

QStringList urls(const QList<JunkItem> &items)
{
    QStringList out;
    for (const JunkItem &item : items)
        out << item.url;
    return out;
}

class RuleScanTests : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString home = dir.path();
    PathProtector protector{home};

    QString at(const QString &relative) const { return home + QLatin1Char('/') + relative; }

    ScanOutcome scan(const ScanRule &rule, const ScanHooks &hooks = {}, std::optional<Activity> activity = idle(),
                     std::optional<QDateTime> start = std::nullopt) const
    {
        return RuleScan::scanRule(rule, protector, home, hooks, activity, start);
    }
};

} // namespace

TEST_F(RuleScanTests, IncludedURLsKeepTheFirstOfPlacesThatStandardiseAlike)
{
    makeFolder(at(QStringLiteral("Library/Caches/a")));
    makeFolder(at(QStringLiteral("Library/Caches/b")));
    const ScanRule r =
        rule(QStringLiteral("t"), {QStringLiteral("~/Library/Foo/../Caches/b"), QStringLiteral("~/Library/Caches/*"),
                                   QStringLiteral("~/Library/./Caches/a")});
    EXPECT_EQ(RuleScan::includedURLs(r, home),
              (QStringList{at(QStringLiteral("Library/Foo/../Caches/b")), at(QStringLiteral("Library/Caches/a"))}));
}

// Rule paths below ~/Downloads follow the download folder the home configures; a folder
// that user-dirs cannot give (a secret store, outside the home) leaves the English name alone.
TEST_F(RuleScanTests, DownloadPatternsFollowTheConfiguredDownloadFolder)
{
    struct Case
    {
        const char *name;
        const char *userDirs; // nullptr: no file
        QStringList found;
    };
    const Case cases[] = {
        {"no user-dirs", nullptr, {QStringLiteral("Downloads/old.deb")}},
        {"localised",
         "XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n",
         {QStringLiteral("Downloads/old.deb"), QStringLiteral("下载/setup.deb")}},
        {"the English name", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", {QStringLiteral("Downloads/old.deb")}},
        {"a secret store", "XDG_DOWNLOAD_DIR=\"$HOME/.gnupg\"\n", {QStringLiteral("Downloads/old.deb")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir scratch;
        const QString root = scratch.path();
        const auto in = [&root](const QString &relative) { return root + QLatin1Char('/') + relative; };
        writeFile(in(QStringLiteral("Downloads/old.deb")), 4096);
        writeFile(in(QStringLiteral("下载/setup.deb")), 4096);
        writeFile(in(QStringLiteral("下载/notes.txt")), 4096);
        writeFile(in(QStringLiteral(".gnupg/key.deb")), 4096);
        if (c.userDirs) {
            QDir().mkpath(in(QStringLiteral(".config")));
            QFile file(in(QStringLiteral(".config/user-dirs.dirs")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.userDirs);
        }
        const PathProtector own(root);
        const ScanRule r = rule(QStringLiteral("installers"), {QStringLiteral("~/Downloads/*.deb")});
        QStringList expected;
        for (const QString &relative : c.found)
            expected << in(relative);
        EXPECT_EQ(urls(RuleScan::scanRule(r, own, root, {}, idle(), std::nullopt).items), expected);
    }
}

TEST_F(RuleScanTests, ItemsCarryTheRuleAndTheMeasuredPlace)
{
    const QString folder = makeFolder(at(QStringLiteral("Library/Caches/com.example.cache")));
    writeFile(folder + QStringLiteral("/one"), 10000);
    writeFile(folder + QStringLiteral("/sub/two"), 70000);
    writeFile(folder + QStringLiteral("/.hidden"), 5000);
    const QString file = writeFile(at(QStringLiteral("Library/Caches/loose.bin")), 20000);
    const QString package = makeFolder(at(QStringLiteral("Library/Caches/Tool.app/Contents")));
    writeFile(package + QStringLiteral("/binary"), 9000);
    setModified(file, 1'600'000'000);

    ScanRule r = rule(QStringLiteral("cache.test"), {QStringLiteral("~/Library/Caches/*")});
    r.category = JunkCategory::log;
    r.risk = Risk::caution;
    r.consequence = std::nullopt;
    const ScanOutcome outcome = scan(r);
    EXPECT_TRUE(outcome.warnings.isEmpty());
    ASSERT_EQ(outcome.items.size(), 3);

    // File-manager order: case ignored.
    EXPECT_EQ(urls(outcome.items), (QStringList{folder, file, at(QStringLiteral("Library/Caches/Tool.app"))}));
    const JunkItem &cache = outcome.items.at(0);
    const JunkItem &loose = outcome.items.at(1);
    const JunkItem &app = outcome.items.at(2);
    EXPECT_EQ(app.kind, ItemKind::package);
    EXPECT_EQ(app.allocatedSize, allocatedSize(package + QStringLiteral("/binary")));

    EXPECT_EQ(cache.kind, ItemKind::directory);
    EXPECT_EQ(cache.allocatedSize, allocatedSize(folder + QStringLiteral("/one"))
                                       + allocatedSize(folder + QStringLiteral("/sub/two"))
                                       + allocatedSize(folder + QStringLiteral("/.hidden")));

    EXPECT_EQ(loose.kind, ItemKind::file);
    EXPECT_EQ(loose.allocatedSize, allocatedSize(file));
    EXPECT_EQ(loose.lastModified, QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC));
    EXPECT_FALSE(loose.id.isNull());
    EXPECT_NE(loose.id, cache.id);
    EXPECT_EQ(loose.category, JunkCategory::log);
    EXPECT_EQ(loose.ruleID, QStringLiteral("cache.test"));
    EXPECT_EQ(loose.ruleTitle, r.title);
    EXPECT_EQ(loose.risk, Risk::caution);
    EXPECT_EQ(loose.reason, r.reason);
    EXPECT_EQ(loose.consequence, std::nullopt);
    EXPECT_EQ(loose.relatedPath, std::nullopt);
    EXPECT_EQ(loose.relatedCount, 0);
    EXPECT_EQ(loose.displayName, std::nullopt);
    EXPECT_EQ(loose.groupTitle, std::nullopt);
}

TEST_F(RuleScanTests, TheURLIsKeptAsExpandedAndEmptyPlacesGiveNothing)
{
    writeFile(at(QStringLiteral("Library/Caches/x/data")), 4096);
    makeFolder(at(QStringLiteral("Library/Caches/empty/inner")));
    writeFile(at(QStringLiteral("Library/Caches/zero")), 0);
    const ScanOutcome outcome = scan(
        rule(QStringLiteral("t"), {QStringLiteral("~/Library/Caches/../Caches/x"),
                                   QStringLiteral("~/Library/Caches/empty"), QStringLiteral("~/Library/Caches/zero")}));
    EXPECT_EQ(urls(outcome.items), QStringList{at(QStringLiteral("Library/Caches/../Caches/x"))});
    EXPECT_TRUE(outcome.warnings.isEmpty());
}

TEST_F(RuleScanTests, AMissingLiteralPlaceGivesOneWarningWithThePlatformDescription)
{
    const QString missing = at(QStringLiteral("Library/Caches/missing"));
    const ScanOutcome outcome = scan(rule(QStringLiteral("t"), {QStringLiteral("~/Library/Caches/missing")}));
    EXPECT_TRUE(outcome.items.isEmpty());
    ASSERT_EQ(outcome.warnings.size(), 1);
    EXPECT_EQ(outcome.warnings.at(0).path, missing);
    EXPECT_EQ(outcome.warnings.at(0).message,
              PlatformError::fromErrno(ENOENT, PlatformError::FileOperation::read, missing).localizedDescription);
    EXPECT_FALSE(outcome.warnings.at(0).message.isEmpty());
}

// A pattern ending in "/" offers each folder it reaches as one item; where a place is missing,
// lies below a file or is no folder, it is passed over without a warning. A folder that cannot
// be looked into still warns.
TEST_F(RuleScanTests, WholeFolderPatternsOfferFoldersAndPassOverTheRest)
{
    const QString gpu = at(QStringLiteral("app/Default/GPUCache"));
    writeFile(gpu + QStringLiteral("/data_0"), 8192);
    writeFile(gpu + QStringLiteral("/index"), 4096);
    makeFolder(at(QStringLiteral("app/Crashpad")));           // no GPUCache
    writeFile(at(QStringLiteral("app/Local State")), 100);    // a file: its GPUCache lies below it
    writeFile(at(QStringLiteral("app/Odd/GPUCache")), 100);   // a file of that name
    makeLink(gpu, at(QStringLiteral("app/Linked/GPUCache"))); // a link to a folder
    const ScanOutcome outcome =
        scan(rule(QStringLiteral("t"), {QStringLiteral("~/app/*/GPUCache/"), QStringLiteral("~/gone/GPUCache/")}));
    EXPECT_EQ(urls(outcome.items), QStringList{gpu});
    EXPECT_EQ(outcome.items.value(0).kind, ItemKind::directory);
    EXPECT_EQ(outcome.items.value(0).allocatedSize,
              allocatedSize(gpu + QStringLiteral("/data_0")) + allocatedSize(gpu + QStringLiteral("/index")));
    EXPECT_TRUE(outcome.warnings.isEmpty()) << outcome.warnings.value(0).path.toStdString();
    // The places are those of the pattern without its "/".
    EXPECT_EQ(RuleScan::includedURLs(rule(QStringLiteral("t"), {QStringLiteral("~/gone/GPUCache/")}), home),
              QStringList{at(QStringLiteral("gone/GPUCache"))});

    if (platformBypassesPermissions())
        return; // root looks into every folder
    const QString shut = makeFolder(at(QStringLiteral("shut/Default")));
    ASSERT_EQ(::chmod(QFile::encodeName(at(QStringLiteral("shut"))).constData(), 0), 0);
    const ScanOutcome denied = scan(rule(QStringLiteral("t"), {QStringLiteral("~/shut/Default/GPUCache/")}));
    ::chmod(QFile::encodeName(at(QStringLiteral("shut"))).constData(), 0700);
    EXPECT_TRUE(denied.items.isEmpty());
    ASSERT_EQ(denied.warnings.size(), 1);
    EXPECT_EQ(denied.warnings.at(0).path, shut + QStringLiteral("/GPUCache"));
}

TEST_F(RuleScanTests, ProtectedLinkedExcludedAndAIToolPlacesAreSkippedSilently)
{
    const QString outside = makeFolder(dir.filePath(QStringLiteral("outside")));
    writeFile(outside + QStringLiteral("/big"), 50000);
    writeFile(at(QStringLiteral("Library/Caches/keep/data")));
    writeFile(at(QStringLiteral("Library/Caches/com.apple.Safari/data")));
    writeFile(at(QStringLiteral("Library/Caches/com.openai.codex/data")));
    makeLink(outside, at(QStringLiteral("Library/Caches/linked")));
    makeLink(outside + QStringLiteral("/big"), at(QStringLiteral("Library/Caches/linked-file")));
    writeFile(at(QStringLiteral("Documents/Caches/mine")));
    writeFile(at(QStringLiteral("toplevel")));
    // A place below a linked folder inside the home.
    makeLink(at(QStringLiteral("Library/Caches")), at(QStringLiteral("Library/Alias")));

    const ScanRule r = rule(QStringLiteral("t"),
                            {QStringLiteral("~/Library/Caches/*"), QStringLiteral("~/Documents/Caches/*"),
                             QStringLiteral("~/toplevel"), QStringLiteral("~/Library/Alias/keep")},
                            {QStringLiteral("~/Library/Caches/com.apple.*")});
    const ScanOutcome outcome = scan(r);
    EXPECT_EQ(urls(outcome.items), QStringList{at(QStringLiteral("Library/Caches/keep"))});
    EXPECT_TRUE(outcome.warnings.isEmpty());
}

TEST_F(RuleScanTests, MinimumAgeLooksAtThePlaceItselfFromTheScanStart)
{
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    const qint64 day = 86'400;
    const QString twoDays = writeFile(at(QStringLiteral("Library/Logs/two-days")));
    const QString threeDays = writeFile(at(QStringLiteral("Library/Logs/three-days")));
    const QString future = writeFile(at(QStringLiteral("Library/Logs/future")));
    const QString oldFolder = makeFolder(at(QStringLiteral("Library/Logs/old-folder")));
    writeFile(oldFolder + QStringLiteral("/fresh"));
    setModified(twoDays, start.toSecsSinceEpoch() - 2 * day);
    setModified(threeDays, start.toSecsSinceEpoch() - 3 * day);
    setModified(future, start.toSecsSinceEpoch() + 10);
    setModified(oldFolder + QStringLiteral("/fresh"), start.toSecsSinceEpoch());
    setModified(oldFolder, start.toSecsSinceEpoch() - 30 * day);

    const QStringList patterns{QStringLiteral("~/Library/Logs/*")};
    const ScanOutcome threeDayRule = scan(rule(QStringLiteral("log"), patterns, {}, 3), {}, idle(), start);
    EXPECT_EQ(urls(threeDayRule.items), (QStringList{oldFolder, threeDays}));

    const ScanOutcome zeroDayRule = scan(rule(QStringLiteral("log"), patterns, {}, 0), {}, idle(), start);
    EXPECT_EQ(urls(zeroDayRule.items), (QStringList{oldFolder, threeDays, twoDays}));

    const ScanOutcome noAgeRule = scan(rule(QStringLiteral("log"), patterns), {}, idle(), start);
    EXPECT_EQ(urls(noAgeRule.items), (QStringList{future, oldFolder, threeDays, twoDays}));
}

TEST_F(RuleScanTests, ADeveloperToolRuleIsVetoedAsAWholeWhileTheToolRuns)
{
    ScanRule pip = rule(QStringLiteral("dev.python.pip-cache"),
                        {QStringLiteral("~/Library/Caches/pip/http*"), QStringLiteral("~/Library/Caches/pip/wheels*")});
    const Activity python{{}, QSet<QString>{QStringLiteral("python3.11")}};

    // Nothing on disk: no warning, even though python runs.
    ScanOutcome absent = scan(pip, {}, python);
    EXPECT_TRUE(absent.items.isEmpty());
    EXPECT_TRUE(absent.warnings.isEmpty());

    writeFile(at(QStringLiteral("Library/Caches/pip/http/a/b")), 8192);
    writeFile(at(QStringLiteral("Library/Caches/pip/wheels/w.whl")), 8192);
    writeFile(at(QStringLiteral("Library/Caches/pip/selfcheck.json")), 8192);

    const ScanOutcome vetoed = scan(pip, {}, python);
    EXPECT_TRUE(vetoed.items.isEmpty());
    ASSERT_EQ(vetoed.warnings.size(), 1);
    EXPECT_EQ(vetoed.warnings.at(0).path, QStringLiteral("~/Library/Caches/pip/http*"));
    EXPECT_TRUE(vetoed.warnings.at(0).message.contains(QStringLiteral("python3.11")))
        << vetoed.warnings.at(0).message.toStdString();

    // Unknown process state also vetoes the rule.
    const ScanOutcome unknown = scan(pip, {}, Activity{{}, std::nullopt});
    EXPECT_TRUE(unknown.items.isEmpty());
    EXPECT_EQ(unknown.warnings.size(), 1);

    const ScanOutcome free = scan(pip, {}, idle());
    EXPECT_EQ(urls(free.items), (QStringList{at(QStringLiteral("Library/Caches/pip/http")),
                                             at(QStringLiteral("Library/Caches/pip/wheels"))}));
    EXPECT_TRUE(free.warnings.isEmpty());

    // Without include patterns the warning names the rule's title.
    pip.includes = {};
    EXPECT_TRUE(scan(pip, {}, python).warnings.isEmpty()); // nothing exists, so no veto
}

TEST_F(RuleScanTests, AGeneralRuleReachingADeveloperCacheObeysThatTool)
{
    writeFile(at(QStringLiteral("Library/Caches/pip/http/a")), 8192);
    writeFile(at(QStringLiteral("Library/Caches/pip/selfcheck.json")), 8192);
    writeFile(at(QStringLiteral("Library/Caches/other/a")), 8192);

    // The tool's root itself is never a unit.
    const ScanRule general = rule(QStringLiteral("cache.user"), {QStringLiteral("~/Library/Caches/*")});
    const Activity python{{}, QSet<QString>{QStringLiteral("python3")}};
    EXPECT_EQ(urls(scan(general, {}, python).items), QStringList{at(QStringLiteral("Library/Caches/other"))});

    const ScanRule deep = rule(QStringLiteral("cache.deep"), {QStringLiteral("~/Library/Caches/pip/*")});
    const ScanOutcome vetoed = scan(deep, {}, python);
    EXPECT_TRUE(vetoed.items.isEmpty());
    ASSERT_EQ(vetoed.warnings.size(), 1);
    EXPECT_EQ(vetoed.warnings.at(0).path, at(QStringLiteral("Library/Caches/pip/http")));

    const ScanOutcome allowed = scan(deep, {}, idle());
    EXPECT_EQ(urls(allowed.items), QStringList{at(QStringLiteral("Library/Caches/pip/http"))});
    EXPECT_TRUE(allowed.warnings.isEmpty());
}

TEST_F(RuleScanTests, XcodeArchivesShowTheApplicationNameAndVersion)
{
    const QString archives = at(QStringLiteral("Library/Developer/Xcode/Archives"));
    writeXcodeArchive(archives + QStringLiteral("/2024-03-05/Foo 2024-03-05 09.12.33.xcarchive"),
                      xcodeInfoPlist(QStringLiteral("Applications/Foo.app"), QStringLiteral("1.2"),
                                     QStringLiteral("45"), std::nullopt));
    writeXcodeArchive(archives + QStringLiteral("/2024-03-06/2024-03-06.xcarchive"), std::nullopt);
    writeXcodeArchive(archives + QStringLiteral("/2024-03-07/ 2024-03-07 x.xcarchive"), std::nullopt);

    ScanRule r = rule(QStringLiteral("dev.xcode.archives"),
                      {QStringLiteral("~/Library/Developer/Xcode/Archives/*/*.xcarchive")});
    const ScanOutcome outcome = scan(r);
    ASSERT_EQ(outcome.items.size(), 3);
    EXPECT_EQ(outcome.items.at(0).kind, ItemKind::package);
    EXPECT_EQ(outcome.items.at(0).displayName, QStringLiteral("Foo 1.2"));
    EXPECT_EQ(outcome.items.at(0).groupTitle, QStringLiteral("Foo"));
    EXPECT_EQ(outcome.items.at(1).displayName, QStringLiteral("2024-03-06"));
    EXPECT_EQ(outcome.items.at(2).displayName, std::nullopt);
    EXPECT_EQ(outcome.items.at(2).groupTitle, std::nullopt);

    // Other rules never read archive details.
    r.id = QStringLiteral("dev.other");
    EXPECT_EQ(scan(r).items.at(0).displayName, std::nullopt);
}

TEST_F(RuleScanTests, CancellationDuringAWalkDropsThePlaceBeingMeasured)
{
    writeFile(at(QStringLiteral("Library/Caches/a/data")));
    for (int i = 0; i < 50; ++i)
        writeFile(at(QStringLiteral("Library/Caches/b/f%1").arg(i)));
    writeFile(at(QStringLiteral("Library/Caches/c/data")));

    bool stop = false;
    int visits = 0;
    ScanHooks hooks;
    hooks.isCancelled = [&stop] { return stop; };
    hooks.visit = [&] {
        // Candidate a, its one entry, candidate b, then 20 entries into b's walk.
        if (++visits == 23)
            stop = true;
    };
    const ScanOutcome outcome = scan(rule(QStringLiteral("t"), {QStringLiteral("~/Library/Caches/*")}), hooks);
    EXPECT_EQ(urls(outcome.items), QStringList{at(QStringLiteral("Library/Caches/a"))});
    EXPECT_EQ(visits, 23);

    // Cancelled before the first candidate: nothing at all, not even a visit.
    visits = 0;
    const ScanOutcome none = scan(rule(QStringLiteral("t"), {QStringLiteral("~/Library/Caches/*")}), hooks);
    EXPECT_TRUE(none.items.isEmpty());
    EXPECT_EQ(visits, 0);
}
