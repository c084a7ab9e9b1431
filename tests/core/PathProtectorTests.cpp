/*
 * Checks the two questions PathProtector answers about a path: whether isCleanable allows it, and
 * whether containsSymbolicLink meets a link on the way to it. The fixture gives each test its own
 * temporary home and runtime folder. A test first prepares what the answer depends on, namely the
 * folders and links, XDG_RUNTIME_DIR or the user-dirs.dirs file, and only then builds the
 * protector it questions. Where that file changes, a new protector is built instead of asking the
 * old one again.
 */
#include "Services/PathProtector.h"

#include "support/PolicyFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class PathProtectorTest : public ::testing::Test
{
protected:
    // The assertions are fatal, so a test body does not run on a half-built tree.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        home = policyMakeFolder(dir.path() + QStringLiteral("/Users/me"));
        runtime = policyMakeFolder(dir.path() + QStringLiteral("/run/me"));
        // Access for the owner alone, as the XDG standard demands of a runtime directory.
        ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    }

    // Joins without normalising, so ".." in a table entry reaches the protector untouched. The
    // text is read as UTF-8 because later tables hold Chinese names.
    QString h(const char *relative) const { return home + QLatin1Char('/') + QString::fromUtf8(relative); }

    QTemporaryDir dir;
    QString home, runtime;
};

TEST_F(PathProtectorTest, CleanableOnlyWellInsideTheHomeFolder)
{
    PolicyScopedEnvironment runtimeEnv("XDG_RUNTIME_DIR", runtime);
    // The trailing slash is deliberate: home() has to return the path without it, and the cases
    // below compare against that form.
    const PathProtector protector(home + QStringLiteral("/"));
    EXPECT_EQ(protector.home(), home);
    // Direct children of the home folder are refused, apart from the two session logs, while
    // "Library/Caches" one level deeper passes. Protected folders match by whole components:
    // "Documents/x" is refused but "DocumentsArchive/x" is not. The path is normalised first, so
    // "Library/Caches/x/../../Keychains/k" is judged as "Library/Keychains/k" and refused, and
    // "Library/Caches/x/../y" as "Library/Caches/y". A home path with "X" appended shares the text
    // but is another folder. Below the runtime folder only the search-index entries pass.
    const struct
    {
        QString path;
        bool cleanable;
    } cases[] = {
        {home, false},
        {home + QStringLiteral("/"), false},
        {h("Library"), false},
        {h("Downloads"), false},
        {h(".Trash"), false},
        {h("Library/Caches"), true},
        // The session's error log is the one item directly in the home that qualifies.
        {h(".xsession-errors"), true},
        {h(".xsession-errors.old"), true},
        {h(".xsession-errors.bak"), false},
        {h(".bashrc"), false},
        {h("xsession-errors"), false},
        {h("Downloads/x.zip"), true},
        {h("Library/Caches/com.example.app"), true},
        {h(".cache/pip/http"), true},
        {h("Documents/x"), false},
        {h("Documents"), false},
        {h("DocumentsArchive/x"), true},
        {h(".ssh/id_ed25519"), false},
        {h("Desktop/a/b"), false},
        {h("Library/Keychains/login.keychain-db"), false},
        {h("Library/Application Support/MobileSync/Backup/abc"), false},
        {h("Library/Application Support/AddressBook"), false},
        {h("Library/Application Support/com.apple.TCC/TCC.db"), false},
        {h("Library/Application Support/MobileSyncX/y"), true},
        {h("Library/Cookies/x"), false},
        {h("Library/Mobile Documents/com~apple~CloudDocs"), false},
        {h("Movies/a.mov"), false},
        {h("Music/a"), false},
        {h("Pictures/a"), false},
        {h("Library/Caches/../../Documents/x"), false},
        {h("Library/Caches/x/../../Keychains/k"), false},
        {h("Library/Caches/x/../y"), true},
        {h("Library/../Library"), false},
        {home + QStringLiteral("/../other/Library/Caches/x"), false},
        {home + QStringLiteral("X/Library/Caches/x"), false},
        {QStringLiteral("/Applications/Safari.app"), false},
        {QStringLiteral("/"), false},
        {QString(), false},
        {QStringLiteral("Library/Caches/x"), false},
        // The search-index caches are cleanable wherever they lie.
        {h("Library/Caches/com.apple.Spotlight"), true},
        {runtime + QStringLiteral("/C/com.apple.Spotlight"), true},
        {runtime + QStringLiteral("/0/com.apple.Spotlight/x"), true},
        {runtime + QStringLiteral("/T/x"), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(protector.isCleanable(c.path), c.cleanable) << c.path.toStdString();
}

TEST_F(PathProtectorTest, WithoutAnAbsoluteHomeNothingIsInside)
{
    // Braces are needed here: with parentheses the line would declare a function instead of an
    // object.
    const PathProtector protector{QString()};
    EXPECT_FALSE(protector.isCleanable(QStringLiteral("/etc/passwd")));
    EXPECT_FALSE(protector.isCleanable(QStringLiteral("/home/me/Library/Caches/x")));
    // With "/" as home every absolute path would lie inside it, and "/etc/passwd" is deep enough
    // to pass the rule about direct children. Such a home therefore has to be refused as a whole.
    const PathProtector rootHome(QStringLiteral("/"));
    EXPECT_FALSE(rootHome.isCleanable(QStringLiteral("/etc/passwd")));
}

TEST_F(PathProtectorTest, FindsALinkAtEveryLevelBelowTheHomeFolder)
{
    const PathProtector protector(home);
    const QString item = h("Library/Caches/app/data/file");
    policyWriteFile(item);
    EXPECT_FALSE(protector.containsSymbolicLink(item));
    EXPECT_FALSE(protector.containsSymbolicLink(home));
    // Levels that do not exist are no links, so a missing path gets the same answer as a real one.
    EXPECT_FALSE(protector.containsSymbolicLink(h("Library/Caches/app/missing/deeper")));

    // Replace each level in turn by a link to an identical real tree elsewhere.
    const QStringList levels{"Library", "Library/Caches", "Library/Caches/app", "Library/Caches/app/data",
                             "Library/Caches/app/data/file"};
    // Each round moves one level away, puts a link in its place, asks, and moves it back. The item
    // stays reachable at the same path throughout, so only the link can change the answer. The
    // last level is the file itself, which shows that the final component is tested too.
    for (const QString &level : levels) {
        QTemporaryDir elsewhere;
        const QString original = home + QLatin1Char('/') + level;
        const QString moved = elsewhere.path() + QStringLiteral("/target");
        ASSERT_TRUE(QFile::rename(original, moved)) << level.toStdString();
        ASSERT_TRUE(policyMakeLink(moved, original));
        EXPECT_TRUE(protector.containsSymbolicLink(item)) << level.toStdString();
        EXPECT_TRUE(protector.containsSymbolicLink(original)) << level.toStdString();
        // A missing item below a linked folder is still reached through the link.
        EXPECT_TRUE(protector.containsSymbolicLink(original + QStringLiteral("/missing"))) << level.toStdString();
        // Removes the link and not its target, which frees the name for the real tree to return
        // to. Without this step the next round would start with a link already in place.
        ASSERT_TRUE(QFile::remove(original));
        ASSERT_TRUE(QFile::rename(moved, original));
        EXPECT_FALSE(protector.containsSymbolicLink(item)) << level.toStdString();
    }
    // A dangling link is a link.
    ASSERT_TRUE(policyMakeLink(QStringLiteral("/nonexistent"), h("Library/Caches/dangling")));
    // The test must look at the link itself: a check that follows it would find no target and take
    // the item for merely missing.
    EXPECT_TRUE(protector.containsSymbolicLink(h("Library/Caches/dangling")));
    // ".." is removed before the walk: the link is not on the standardised path.
    EXPECT_FALSE(protector.containsSymbolicLink(h("Library/Caches/dangling/../app/data/file")));
}

TEST_F(PathProtectorTest, TheHomeFolderItselfIsTheBoundary)
{
    const QString realHome = policyMakeFolder(dir.path() + QStringLiteral("/real"));
    policyWriteFile(realHome + QStringLiteral("/Library/Caches/x"));
    const QString linkedHome = dir.path() + QStringLiteral("/linkedhome");
    ASSERT_TRUE(policyMakeLink(realHome, linkedHome));
    // This home is itself a link. Levels are tested below the home only, so the link in the home's
    // own path does not count for items inside it.
    const PathProtector protector(linkedHome);
    EXPECT_FALSE(protector.containsSymbolicLink(linkedHome + QStringLiteral("/Library/Caches/x")));
    EXPECT_FALSE(protector.containsSymbolicLink(linkedHome));
    // The same place seen from outside this home passes through the link.
    EXPECT_TRUE(PathProtector(home).containsSymbolicLink(linkedHome + QStringLiteral("/Library/Caches/x")));
}

TEST_F(PathProtectorTest, SearchIndexCachesStopAtThePrivateTemporaryArea)
{
    // The private area is reached through a linked folder above it, as /var is on macOS.
    const QString realParent = policyMakeFolder(dir.path() + QStringLiteral("/private/var"));
    const QString area = policyMakeFolder(realParent + QStringLiteral("/folders/me"));
    // Given the same owner-only mode as the runtime folder of the fixture.
    ASSERT_EQ(::chmod(QFile::encodeName(area).constData(), 0700), 0);
    ASSERT_TRUE(policyMakeLink(realParent, dir.path() + QStringLiteral("/var")));
    // Same folder as area, but spelled through the link "var". This spelling goes into the
    // environment, so the items below must use it as well.
    const QString areaThroughLink = dir.path() + QStringLiteral("/var/folders/me");
    PolicyScopedEnvironment runtimeEnv("XDG_RUNTIME_DIR", areaThroughLink);

    const PathProtector protector(home);
    const QString cacheItem = areaThroughLink + QStringLiteral("/C/com.apple.Spotlight/index");
    policyWriteFile(cacheItem);
    EXPECT_TRUE(protector.isCleanable(cacheItem));
    // The path crosses the link "var", yet the answer is no: for a search-index item the walk ends
    // at the private area and does not test what lies above it.
    EXPECT_FALSE(protector.containsSymbolicLink(cacheItem));

    // Below the area every level is still tested.
    const QString cFolder = areaThroughLink + QStringLiteral("/0");
    const QString elsewhere = policyMakeFolder(dir.path() + QStringLiteral("/elsewhere/com.apple.Spotlight"));
    // Here the link is the folder "0", directly inside the area, so it falls within the stretch
    // that is tested even for a search-index item.
    ASSERT_TRUE(policyMakeLink(dir.path() + QStringLiteral("/elsewhere"), cFolder));
    EXPECT_TRUE(protector.containsSymbolicLink(cFolder + QStringLiteral("/com.apple.Spotlight")));
    // The folder has to exist as the link's content, but its returned path is not needed.
    Q_UNUSED(elsewhere);

    // Any other item outside the home folder is tested up to "/", through the link.
    const QString other = areaThroughLink + QStringLiteral("/T/file");
    policyWriteFile(other);
    EXPECT_TRUE(protector.containsSymbolicLink(other));
    // The same file by its real path has no link on the way. As this walk goes up to "/", the test
    // also relies on the path of the temporary folder being free of links.
    EXPECT_FALSE(protector.containsSymbolicLink(realParent + QStringLiteral("/folders/me/T/file")));
}

// A path without a fixed starting point cannot be walked, so the answer is the refusing one, true,
// for relative and empty paths alike. "/" is absolute and has no component that could be a link,
// hence false.
TEST_F(PathProtectorTest, RelativePathsCannotBeJudged)
{
    const PathProtector protector(home);
    EXPECT_TRUE(protector.containsSymbolicLink(QStringLiteral("Library/Caches/x")));
    EXPECT_TRUE(protector.containsSymbolicLink(QString()));
    EXPECT_FALSE(protector.containsSymbolicLink(QStringLiteral("/")));
}

// A Linux home: the XDG personal folders by their English and configured names, and the
// stores of keys and passwords, are kept like their macOS counterparts.
TEST_F(PathProtectorTest, LinuxHomesKeepPersonalFoldersAndSecretStores)
{
    // The entries cover three ways to name a folder: relative to $HOME, as an absolute path that
    // lies inside the home (music), and as an absolute path outside it (videos).
    policyWriteFile(h(".config/user-dirs.dirs"), "# written by xdg-user-dirs-update\n"
                                                 "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n"
                                                 "XDG_DOWNLOAD_DIR=\"$HOME/下载\"\n"
                                                 "XDG_TEMPLATES_DIR=\"$HOME/模板\"\n"
                                                 "XDG_PUBLICSHARE_DIR=\"$HOME/公共\"\n"
                                                 "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n"
                                                 "XDG_MUSIC_DIR=\""
                                                     + home.toUtf8()
                                                     + "/media/音乐\"\n"
                                                       "XDG_PICTURES_DIR=\"$HOME/图片\"\n"
                                                       "XDG_VIDEOS_DIR=\"/srv/videos\"\n");
    const PathProtector protector(home);
    // "media/音乐" is protected with its contents, but its neighbour "media/other" is not, so
    // protecting a nested folder does not spread to the parent's other children. "srv/videos/x"
    // here means a path below the home, which the outside entry "/srv/videos" must not affect.
    // "文档库" and "keyringsX" merely begin like a protected name and stay cleanable.
    const struct
    {
        const char *relative;
        bool cleanable;
    } cases[] = {
        {"文档/report.odt", false},
        {"文档", false},
        {"桌面/a/b", false},
        {"模板/x", false},
        {"公共/x", false},
        {"图片/2024/x.jpg", false},
        {"media/音乐", false},
        {"media/音乐/a.flac", false},
        {"media/other", true},
        // The English names stay protected beside the configured ones.
        {"Videos/a.mkv", false},
        {"Documents/x", false},
        {"Desktop/x", false},
        {"Music/x", false},
        {"Pictures/x", false},
        {"Public/x", false},
        {"Templates/x", false},
        // The download folder is like Downloads: its contents are cleanable.
        {"下载/installer.deb", true},
        {"Downloads/x.zip", true},
        // A folder outside the home folder is ignored.
        {"srv/videos/x", true},
        {".gnupg/private-keys-v1.d/k.key", false},
        {".gnupg", false},
        {".local/share/keyrings/login.keyring", false},
        {".local/share/keyringsX/x", true},
        {".local/share/Trash/files/x", true},
        {".password-store/mail.gpg", false},
        {".pki/nssdb/cert9.db", false},
        {".ssh/id_ed25519", false},
        {".cache/mozilla/firefox/x", true},
        {"文档库/x", true},
        {"Videos2/x", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(protector.isCleanable(h(c.relative)), c.cleanable) << c.relative;

    // The configured download folder itself is never cleanable, even deeper than a child.
    policyWriteFile(h(".config/user-dirs.dirs"), "XDG_DOWNLOAD_DIR=\"$HOME/data/incoming\"\n");
    const PathProtector deeper(home);
    EXPECT_FALSE(deeper.isCleanable(h("data/incoming")));
    EXPECT_TRUE(deeper.isCleanable(h("data/incoming/x.iso")));
    // A sibling at the same depth passes, so the refusal of "data/incoming" comes from its being
    // the configured download folder and not from its depth.
    EXPECT_TRUE(deeper.isCleanable(h("data/other")));
}

TEST_F(PathProtectorTest, ADamagedUserDirsFileKeepsTheDefaults)
{
    // Cut-off UTF-8, NUL bytes, lines without key or value, relative and escaping paths.
    static const char damaged[] = "XDG_DOCUMENTS_DIR=\"$HOME/文档\"\n"
                                  "XDG_DESKTOP_DIR=\"$HOME\"\n" // turned off, not the whole home
                                  "XDG_MUSIC_DIR=\"$HOME/音\xe4\n"
                                  "\0\xff\n=\"\"\nXDG_\nXDG_PICTURES_DIR=\"..\"\n"
                                  "XDG_VIDEOS_DIR=\"$HOME/../../etc\"\nXDG_TEMPLATES_DIR=";
    // The length is given because the text holds a NUL byte, at which a plain C string would end
    // and drop the lines after it. Subtracting 1 leaves out the terminator the compiler adds.
    policyWriteFile(h(".config/user-dirs.dirs"), QByteArray(damaged, sizeof damaged - 1));
    const PathProtector protector(home);
    // Exactly one entry survives, appended after the defaults. The desktop line names the home
    // itself, and accepting it would protect everything; the pictures path is relative, the videos
    // path leaves the home through "..", and the templates line has no value.
    EXPECT_EQ(protector.protectedSubpaths(), PathProtector::protectedHomeSubpaths() + QStringList{"文档"});
    EXPECT_FALSE(protector.isCleanable(h("文档/x")));
    EXPECT_TRUE(protector.isCleanable(h("Library/Caches/x")));
    EXPECT_TRUE(protector.isCleanable(h(".cache/x")));
    // The file turns the desktop folder off, but the built-in English name is still refused:
    // entries in the file add to the defaults and do not replace them.
    EXPECT_FALSE(protector.isCleanable(h("Desktop/x")));
    EXPECT_FALSE(protector.isCleanable(h("Videos/x")));

    // A folder instead of the file, or an unreadable file, leaves the defaults alone.
    ASSERT_TRUE(QFile::remove(h(".config/user-dirs.dirs")));
    policyMakeFolder(h(".config/user-dirs.dirs"));
    // A newly built protector has lost "文档" again, so the list is back to the defaults alone.
    EXPECT_EQ(PathProtector(home).protectedSubpaths(), PathProtector::protectedHomeSubpaths());
}
