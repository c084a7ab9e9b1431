/*
 * Checks which cache folders the policy names and which paths it counts as lying inside them. The
 * fixture builds a home, a private runtime folder and a cache folder in a temporary tree; the
 * tests then hand candidate values straight to userTemporaryRoot or set the XDG variables, and
 * read back entries, contains and entryContaining. The temporary root is the runtime folder if it
 * is private, else the cache folder if only its owner can write there, else .cache in the home.
 * Two of the six entries hang from that root and two follow the cache and data variables, so a
 * test has to set the variables before it asks for entries.
 */
#include "Services/SpotlightCachePolicy.h"

#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "support/PolicyFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Uses chmod because it sets the mode exactly, whatever the umask is, sticky bit included. An
// ASSERT needs a void function and leaves only this helper; the failure is recorded, but the
// caller runs on.
void setMode(const QString &path, mode_t mode)
{
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

} // namespace

// Each test gets a new instance and so a tree of its own, which QTemporaryDir removes at the end.
// The modes matter: 0700 makes runtime acceptable as a runtime folder, while 0755 is enough for
// cache, which others may read but not write.
class SpotlightCachePolicyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        home = policyMakeFolder(dir.path() + QStringLiteral("/home"));
        runtime = policyMakeFolder(dir.path() + QStringLiteral("/run/user"));
        setMode(runtime, 0700);
        cache = policyMakeFolder(dir.path() + QStringLiteral("/xdgcache"));
        setMode(cache, 0755);
    }

    QTemporaryDir dir;
    QString home, runtime, cache;
};

TEST_F(SpotlightCachePolicyTest, TemporaryRootIsAlwaysPrivate)
{
    // 01777 is the usual mode of /tmp: anyone may create files there, so it is refused in both
    // roles.
    const QString shared = policyMakeFolder(dir.path() + QStringLiteral("/shared"));
    setMode(shared, 01777);
    const QString open = policyMakeFolder(dir.path() + QStringLiteral("/open"));
    setMode(open, 0755);
    const QString groupWritable = policyMakeFolder(dir.path() + QStringLiteral("/group"));
    setMode(groupWritable, 0775);
    // The link points to the good runtime folder, so being a link is the only reason to refuse it.
    ASSERT_TRUE(policyMakeLink(runtime, dir.path() + QStringLiteral("/runlink")));
    // This folder is not created by the test: the last fallback is returned whether or not it
    // exists.
    const QString homeCache = home + QStringLiteral("/.cache");

    const struct
    {
        // std::nullopt stands for a variable that is not set.
        std::optional<QString> runtimeDir;
        std::optional<QString> cacheHome;
        QString expected;
    } cases[] = {
        {runtime, cache, runtime},
        {runtime + QStringLiteral("/"), std::nullopt, runtime},
        {open, cache, cache},                                    // not mode 0700
        {dir.path() + QStringLiteral("/runlink"), cache, cache}, // a link is not a private folder
        {shared, shared, homeCache},
        {QStringLiteral("/tmp"), QStringLiteral("/tmp"), homeCache},
        {QStringLiteral("/"), QStringLiteral("/"), homeCache},
        {QStringLiteral("/var/tmp"), QStringLiteral("/dev/shm"), homeCache},
        {QStringLiteral("run/user"), QStringLiteral("xdgcache"), homeCache}, // relative values are ignored
        {std::nullopt, groupWritable, homeCache},
        {std::nullopt, std::nullopt, homeCache},
        {QString(), QString(), homeCache},
        {dir.path() + QStringLiteral("/missing"), dir.path() + QStringLiteral("/missing2"), homeCache},
    };
    for (const auto &c : cases) {
        // For {open, cache} the first value fails on its mode 0755 and the second is taken. For
        // {shared, shared} both fail and the home's .cache is left. A trailing slash is dropped
        // from the result, as the second row shows.
        const QString root = SpotlightCachePolicy::userTemporaryRoot(c.runtimeDir, c.cacheHome, home);
        EXPECT_EQ(root, c.expected) << c.runtimeDir.value_or("-").toStdString() << " "
                                    << c.cacheHome.value_or("-").toStdString();
        // Holds for each row apart from its expected value, so a wrong expectation added to the
        // table cannot let a shared root through.
        EXPECT_NE(root, QStringLiteral("/"));
        EXPECT_NE(root, QStringLiteral("/tmp"));
    }
    // Even a broken home never yields "/" or "/tmp".
    EXPECT_EQ(SpotlightCachePolicy::userTemporaryRoot(std::nullopt, std::nullopt, QString()),
              QStringLiteral("/.cache"));
    // The slash of the home is not doubled: "/" gives "/.cache", not "//.cache".
    EXPECT_EQ(SpotlightCachePolicy::userTemporaryRoot(std::nullopt, std::nullopt, QStringLiteral("/")),
              QStringLiteral("/.cache"));
}

TEST_F(SpotlightCachePolicyTest, EntriesInDisplayOrder)
{
    // All three variables are fixed, because entries reads them and the values of the session
    // running the tests would move the expected paths.
    PolicyScopedEnvironment runtimeEnv("XDG_RUNTIME_DIR", runtime);
    PolicyScopedEnvironment cacheEnv("XDG_CACHE_HOME", std::nullopt);
    PolicyScopedEnvironment dataEnv("XDG_DATA_HOME", std::nullopt);
    // The home is passed with a trailing slash, yet the expected paths have single slashes.
    const auto entries = SpotlightCachePolicy::entries(home + QStringLiteral("/"));
    // Fatal, because the lines below index up to entries[5].
    ASSERT_EQ(entries.size(), 6);
    // The fields are title, detail, url, root and indexer. The extra brackets keep the commas
    // within the braces from splitting the macro's arguments.
    EXPECT_EQ(entries[0], (SpotlightCachePolicy::Entry{QStringLiteral("Spotlight 缓存"),
                                                       QStringLiteral("~/Library/Caches/com.apple.Spotlight"),
                                                       home + QStringLiteral("/Library/Caches/com.apple.Spotlight"),
                                                       home, QString()}));
    EXPECT_EQ(entries[1].url, home + QStringLiteral("/Library/Spotlight/ExtensionsCache"));
    EXPECT_EQ(entries[1].title, QStringLiteral("扩展缓存"));
    EXPECT_EQ(entries[2],
              (SpotlightCachePolicy::Entry{QStringLiteral("用户临时缓存"),
                                           QStringLiteral("DARWIN_USER_CACHE_DIR/com.apple.Spotlight"),
                                           runtime + QStringLiteral("/C/com.apple.Spotlight"), runtime, QString()}));
    // The detail is a label for display and still has "../0" in it; the url is the resolved place,
    // folder 0 beside C under the temporary root.
    EXPECT_EQ(entries[3],
              (SpotlightCachePolicy::Entry{QStringLiteral("临时数据"),
                                           QStringLiteral("DARWIN_USER_TEMP_DIR/../0/com.apple.Spotlight"),
                                           runtime + QStringLiteral("/0/com.apple.Spotlight"), runtime, QString()}));
    // The root is the folder directly above the cache, here .cache and not the home. The indexer
    // names the program that owns the data; it is empty for the Spotlight entries compared above.
    EXPECT_EQ(entries[4],
              (SpotlightCachePolicy::Entry{QStringLiteral("Tracker 3 缓存"), QStringLiteral("~/.cache/tracker3"),
                                           home + QStringLiteral("/.cache/tracker3"), home + QStringLiteral("/.cache"),
                                           QStringLiteral("tracker-miner-fs-3")}));
    EXPECT_EQ(entries[5],
              (SpotlightCachePolicy::Entry{QStringLiteral("Baloo 索引"), QStringLiteral("~/.local/share/baloo"),
                                           home + QStringLiteral("/.local/share/baloo"),
                                           home + QStringLiteral("/.local/share"), QStringLiteral("baloo_file")}));
}

// Tracker 3 and Baloo follow $XDG_CACHE_HOME and $XDG_DATA_HOME: inside the home folder as
// set, outside it only to a real folder of the user's that nobody else can write into.
TEST_F(SpotlightCachePolicyTest, DesktopSearchCachesFollowTheXdgFolders)
{
    const QString data = policyMakeFolder(dir.path() + QStringLiteral("/xdgdata"));
    setMode(data, 0700);
    const QString shared = policyMakeFolder(dir.path() + QStringLiteral("/shared"));
    setMode(shared, 01777);
    // The link leads to a folder that would be accepted by itself, so the refusal comes from the
    // link.
    ASSERT_TRUE(policyMakeLink(cache, dir.path() + QStringLiteral("/cachelink")));
    // Not created: a value inside the home is taken as set, even if the folder does not exist.
    const QString inHome = home + QStringLiteral("/xdg/cache");

    const struct
    {
        std::optional<QString> cacheHome, dataHome;
        // The detail is shortened with "~" only for places inside the home; outside it is the same
        // full path as the url.
        QString tracker, trackerDetail, baloo;
    } cases[] = {
        {cache, data, cache + QStringLiteral("/tracker3"), cache + QStringLiteral("/tracker3"),
         data + QStringLiteral("/baloo")},
        {inHome, std::nullopt, inHome + QStringLiteral("/tracker3"), QStringLiteral("~/xdg/cache/tracker3"),
         home + QStringLiteral("/.local/share/baloo")},
        {cache + QStringLiteral("/"), data + QStringLiteral("/./"), cache + QStringLiteral("/tracker3"),
         cache + QStringLiteral("/tracker3"), data + QStringLiteral("/baloo")},
        // Refused: relative, shared, a link, missing, "/".
        {QStringLiteral("relative/cache"), QStringLiteral("relative/data"), home + QStringLiteral("/.cache/tracker3"),
         QStringLiteral("~/.cache/tracker3"), home + QStringLiteral("/.local/share/baloo")},
        {shared, shared, home + QStringLiteral("/.cache/tracker3"), QStringLiteral("~/.cache/tracker3"),
         home + QStringLiteral("/.local/share/baloo")},
        {dir.path() + QStringLiteral("/cachelink"), dir.path() + QStringLiteral("/missing"),
         home + QStringLiteral("/.cache/tracker3"), QStringLiteral("~/.cache/tracker3"),
         home + QStringLiteral("/.local/share/baloo")},
        {QStringLiteral("/"), QStringLiteral("/"), home + QStringLiteral("/.cache/tracker3"),
         QStringLiteral("~/.cache/tracker3"), home + QStringLiteral("/.local/share/baloo")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.cacheHome.value_or(QStringLiteral("(unset)")).toStdString());
        // Both settings live for one pass of the loop. The rows differ, so entries has to read the
        // variables on each call; a value kept from the first row would fail the second.
        PolicyScopedEnvironment cacheEnv("XDG_CACHE_HOME", c.cacheHome);
        PolicyScopedEnvironment dataEnv("XDG_DATA_HOME", c.dataHome);
        const auto entries = SpotlightCachePolicy::entries(home);
        ASSERT_EQ(entries.size(), 6);
        EXPECT_EQ(entries[4].url, c.tracker);
        EXPECT_EQ(entries[4].detail, c.trackerDetail);
        EXPECT_EQ(entries[4].root, Paths::parent(c.tracker));
        EXPECT_EQ(entries[5].url, c.baloo);
        // The file does not exist, so containment is decided from the path. It also has to follow
        // the same variables as entries, or a moved cache would be listed but not recognised.
        EXPECT_TRUE(SpotlightCachePolicy::contains(c.tracker + QStringLiteral("/files/meta.db"), home));
        // A path deep inside the index leads back to its entry, and from there to the indexer that
        // owns it.
        EXPECT_EQ(SpotlightCachePolicy::entryContaining(c.baloo + QStringLiteral("/index"), home)->indexer,
                  QStringLiteral("baloo_file"));
    }
    // The default places are no desktop search's while its folders are elsewhere.
    PolicyScopedEnvironment cacheEnv("XDG_CACHE_HOME", cache);
    PolicyScopedEnvironment dataEnv("XDG_DATA_HOME", data);
    // A moved folder replaces the default place and is not added to it. With both variables
    // accepted, the default folders in the home are no longer contained.
    EXPECT_FALSE(SpotlightCachePolicy::contains(home + QStringLiteral("/.cache/tracker3"), home));
    EXPECT_FALSE(SpotlightCachePolicy::contains(home + QStringLiteral("/.local/share/baloo"), home));
}

TEST_F(SpotlightCachePolicyTest, FallsBackToTheHomeCacheWithoutAPrivateRuntimeFolder)
{
    PolicyScopedEnvironment runtimeEnv("XDG_RUNTIME_DIR", QStringLiteral("/tmp"));
    PolicyScopedEnvironment cacheEnv("XDG_CACHE_HOME", QStringLiteral("/tmp"));
    // The call without arguments takes no home, so the override supplies it; entries gets the home
    // as a parameter.
    HomeFolder::ScopedOverride realHome(home);
    EXPECT_EQ(SpotlightCachePolicy::userTemporaryRoot(), home + QStringLiteral("/.cache"));
    const auto entries = SpotlightCachePolicy::entries(home);
    // Both variables were refused, so the root is home/.cache and the folder C moves below it.
    EXPECT_EQ(entries[2].url, home + QStringLiteral("/.cache/C/com.apple.Spotlight"));
    // The slash in the prefix keeps out a sibling whose name merely starts like the home's.
    for (const auto &entry : entries)
        EXPECT_TRUE(entry.url.startsWith(home + QLatin1Char('/'))) << entry.url.toStdString();
}

TEST_F(SpotlightCachePolicyTest, Containment)
{
    PolicyScopedEnvironment runtimeEnv("XDG_RUNTIME_DIR", runtime);
    PolicyScopedEnvironment cacheEnv("XDG_CACHE_HOME", std::nullopt);
    PolicyScopedEnvironment dataEnv("XDG_DATA_HOME", std::nullopt);
    // A match has to end at a path separator and is case-sensitive, so com.apple.SpotlightX and
    // com.apple.spotlight are outside. ".." is resolved first:
    // Caches/Other/../com.apple.Spotlight/x becomes a path inside, while
    // com.apple.Spotlight/../Other becomes Caches/Other, outside. The cache folder itself counts
    // as contained, its parent does not. Under the runtime folder only the Spotlight folders in C
    // and 0 belong, not the one in T.
    const struct
    {
        QString path;
        bool contained;
    } cases[] = {
        {home + QStringLiteral("/Library/Caches/com.apple.Spotlight"), true},
        {home + QStringLiteral("/Library/Caches/com.apple.Spotlight/"), true},
        {home + QStringLiteral("/Library/Caches/com.apple.Spotlight/a/b"), true},
        {home + QStringLiteral("/Library/Caches/com.apple.SpotlightX"), false},
        {home + QStringLiteral("/Library/Caches/com.apple.spotlight"), false},
        {home + QStringLiteral("/Library/Caches/Other/../com.apple.Spotlight/x"), true},
        {home + QStringLiteral("/Library/Caches/com.apple.Spotlight/../Other"), false},
        {home + QStringLiteral("/Library/Spotlight/ExtensionsCache/x"), true},
        {home + QStringLiteral("/Library/Spotlight"), false},
        {runtime + QStringLiteral("/C/com.apple.Spotlight"), true},
        {runtime + QStringLiteral("/0/com.apple.Spotlight/db"), true},
        {runtime + QStringLiteral("/T/com.apple.Spotlight"), false},
        {runtime + QStringLiteral("/C"), false},
        {QStringLiteral("/tmp/C/com.apple.Spotlight"), false},
        {QStringLiteral("/C/com.apple.Spotlight"), false},
        {home + QStringLiteral("/.cache/tracker3/files/meta.db"), true},
        {home + QStringLiteral("/.cache/tracker3x"), false},
        {home + QStringLiteral("/.cache"), false},
        {home + QStringLiteral("/.local/share/baloo"), true},
        {QStringLiteral("/other/.cache/tracker3"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SpotlightCachePolicy::contains(c.path, home), c.contained) << c.path.toStdString();
}
