/*
 * Checks how lines leave the Trash's directorysizes cache, first on bytes in memory through
 * withoutLines, then on real files in a scratch folder through forget. The file steps build on one
 * another: the cache left by one is the starting state of the next, so they cannot be reordered
 * freely. Inode numbers serve to tell a replaced file from one left as it was.
 */
#include "Platform/TrashDirectorySizes.h"

#include "support/PlatformFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct stat lstatOf(const QString &path)
{
    struct stat info
    { };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

} // namespace

// Only the lines of the forgotten names go; every other byte stays, odd lines included.
TEST(TrashDirectorySizes, DropsTheNamedLinesAndKeepsEveryOtherByte)
{
    struct Case
    {
        const char *name;
        QByteArray content;
        QList<QByteArray> names;
        QByteArray kept;
    };
    // A name is compared after percent-decoding and as bytes: caf%E9 decodes to the single byte E9
    // and goes, while caf%C3%A9 decodes to the two bytes C3 A9 and stays. In the CRLF case the
    // carriage return is no part of the name, so "gone" still matches, and the whole break goes
    // with its line.
    const Case cases[] = {
        {"one of three",
         "16384 1700000000 Tree\n4096 1700000001 Other%20Folder\n8192 1700000002 orphan\n",
         {"Tree"},
         "4096 1700000001 Other%20Folder\n8192 1700000002 orphan\n"},
        {"a percent-encoded name", "4096 1700000001 Other%20Folder\n", {"Other Folder"}, ""},
        {"a name that is not UTF-8", "4096 1 caf%E9\n4096 2 caf%C3%A9\n", {"caf\xe9"}, "4096 2 caf%C3%A9\n"},
        {"a longer name of the same start", "1 1 Tree2\n2 2 Tree\n", {"Tree"}, "1 1 Tree2\n"},
        {"the last line without its break", "1 1 keep\n2 2 gone", {"gone"}, "1 1 keep\n"},
        {"a kept last line without its break", "2 2 gone\n1 1 keep", {"gone"}, "1 1 keep"},
        {"blank, odd and CRLF lines",
         "\n1 1 gone\r\nnot a line\n\n3 3 keep  \n",
         {"gone"},
         "\nnot a line\n\n3 3 keep  \n"},
        {"several names", "1 1 a\n2 2 b\n3 3 c\n", {"c", "a"}, "2 2 b\n"},
        {"nothing named", "1 1 a\n", {"b"}, "1 1 a\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TrashDirectorySizes::withoutLines(c.content, c.names), c.kept) << c.name;
}

TEST(TrashDirectorySizes, RewritesTheCacheWholeAndLeavesOddOnesAlone)
{
    QTemporaryDir root;
    const QString trash = root.filePath("Trash");
    const QString cache = trash + "/directorysizes";
    QDir().mkpath(trash);

    // A missing cache is fine.
    TrashDirectorySizes::forget(trash, {"a"});
    EXPECT_FALSE(QFile::exists(cache));

    // Replaced by a new file with the old one's mode; no temporary file left.
    ASSERT_TRUE(platformWriteFile(cache, "1 1 a\n2 2 b\n"));
    ::chmod(QFile::encodeName(cache).constData(), 0640);
    // Read before the call: a file rewritten in place would keep this number, while a new one made
    // beside it and moved over it has another.
    const ino_t before = lstatOf(cache).st_ino;
    TrashDirectorySizes::forget(trash, {"a"});
    EXPECT_EQ(platformReadFile(cache), QByteArray("2 2 b\n"));
    EXPECT_NE(lstatOf(cache).st_ino, before);
    // The mask drops the file type bits, so 0640 is compared with the permission bits alone.
    EXPECT_EQ(lstatOf(cache).st_mode & 07777, 0640u);
    EXPECT_EQ(QDir(trash).entryList(QDir::Files | QDir::Hidden), QStringList{"directorysizes"});

    // Without a line to drop the file is not touched.
    const ino_t kept = lstatOf(cache).st_ino;
    TrashDirectorySizes::forget(trash, {"zzz"});
    EXPECT_EQ(lstatOf(cache).st_ino, kept);

    // A link in its place is neither followed nor replaced.
    const QString elsewhere = root.filePath("elsewhere");
    ASSERT_TRUE(platformWriteFile(elsewhere, "2 2 b\n"));
    // The old cache has to go first, since QFile::link does not overwrite an existing file.
    ASSERT_TRUE(QFile::remove(cache));
    ASSERT_TRUE(QFile::link(elsewhere, cache));
    TrashDirectorySizes::forget(trash, {"b"});
    EXPECT_EQ(platformReadFile(elsewhere), QByteArray("2 2 b\n"));
    EXPECT_TRUE(QFileInfo(cache).isSymLink());

    // Nor is a link on the way to the Trash folder.
    const QString real = root.filePath("real");
    QDir().mkpath(real);
    ASSERT_TRUE(platformWriteFile(real + "/directorysizes", "1 1 a\n"));
    ASSERT_TRUE(QFile::link(real, root.filePath("linked")));
    TrashDirectorySizes::forget(root.filePath("linked"), {"a"});
    EXPECT_EQ(platformReadFile(real + "/directorysizes"), QByteArray("1 1 a\n"));
}
