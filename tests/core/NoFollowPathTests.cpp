/*
 * Checks which symbolic links may be passed through when a folder is opened or created by path, on
 * a temporary tree whose home path itself runs through a link. The fixture builds the tree before
 * each test, and the test then sets the home folder with a scoped override, because the same path
 * is accepted or refused depending on where home is. A refusal is read from -1 together with
 * errno.
 */
#include "Foundation/UniqueFd.h"
#include "Platform/HomeFolder.h"
#include "Platform/NoFollowPath.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <sys/stat.h>

namespace {

// Device and inode together name one file system object, so two routes to the same folder compare
// equal although their path strings differ.
struct Identity
{
    dev_t device;
    ino_t inode;
    bool operator==(const Identity &) const = default;
};

Identity identityOf(int fd)
{
    struct stat st
    { };
    EXPECT_EQ(::fstat(fd, &st), 0);
    return {st.st_dev, st.st_ino};
}

Identity identityOf(const QString &path)
{
    // lstat does not follow a link in the last component: a path ending in a link yields the
    // link's own identity, not its target's.
    struct stat st
    { };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return {st.st_dev, st.st_ino};
}

class NoFollowPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        root = m_dir.path();
        // The real home lives elsewhere; the account's home path goes through a link, as a
        // /home that points at another disk does.
        ASSERT_TRUE(QDir().mkpath(root + "/disk/alice/Library/Caches/app"));
        ASSERT_TRUE(QDir().mkpath(root + "/outside/secret"));
        ASSERT_TRUE(QFile::link(root + "/disk", root + "/home"));
        home = root + "/home/alice";
    }

    QTemporaryDir m_dir;
    QString root;
    QString home;
};

} // namespace

TEST_F(NoFollowPathTest, LinksAboveTheHomeFolderAreTheSystemsAndFollowed)
{
    HomeFolder::ScopedOverride override(home);
    UniqueFd fd(NoFollowPath::openFolder(home + "/Library/Caches/app"));
    ASSERT_GE(fd.get(), 0) << errno;
    EXPECT_EQ(identityOf(fd.get()), identityOf(root + "/disk/alice/Library/Caches/app"));

    UniqueFd created(NoFollowPath::openOrCreateFolder(home + "/Library/New/Deeper", 0700));
    ASSERT_GE(created.get(), 0) << errno;
    EXPECT_TRUE(QFileInfo(root + "/disk/alice/Library/New/Deeper").isDir());
}

TEST_F(NoFollowPathTest, LinksInsideTheHomeFolderAreRefused)
{
    HomeFolder::ScopedOverride override(home);
    ASSERT_TRUE(QFile::link(root + "/outside", home + "/Library/Swapped"));

    // Cleared because a call that succeeds need not reset errno, so an ELOOP left from earlier
    // could satisfy the check below.
    errno = 0;
    EXPECT_EQ(NoFollowPath::openFolder(home + "/Library/Swapped/secret"), -1);
    EXPECT_EQ(errno, ELOOP);
    errno = 0;
    EXPECT_EQ(NoFollowPath::openFolder(home + "/Library/Swapped"), -1);
    EXPECT_EQ(errno, ELOOP);

    errno = 0;
    EXPECT_EQ(NoFollowPath::openOrCreateFolder(home + "/Library/Swapped/made", 0700), -1);
    EXPECT_EQ(errno, ELOOP);
    // A refusal that came only after creating the folder would leave it here, on the far side of
    // the link.
    EXPECT_FALSE(QFileInfo::exists(root + "/outside/made"));
}

TEST_F(NoFollowPathTest, OutsideTheHomeFolderNoLinkIsFollowed)
{
    // With the home elsewhere, the same linked path is an ordinary path with a link in it.
    HomeFolder::ScopedOverride override(root + "/outside");
    errno = 0;
    EXPECT_EQ(NoFollowPath::openFolder(home + "/Library/Caches/app"), -1);
    EXPECT_EQ(errno, ELOOP);
}

TEST_F(NoFollowPathTest, PlainPathsOpenAndMissingOnesSayNotFound)
{
    HomeFolder::ScopedOverride override(home);
    UniqueFd fd(NoFollowPath::openFolder(root + "/outside/secret"));
    ASSERT_GE(fd.get(), 0);
    EXPECT_EQ(identityOf(fd.get()), identityOf(root + "/outside/secret"));

    errno = 0;
    EXPECT_EQ(NoFollowPath::openFolder(home + "/Library/Missing"), -1);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(NoFollowPath::openFolder(QStringLiteral("relative/path")), -1);
    EXPECT_EQ(errno, EINVAL);
}
