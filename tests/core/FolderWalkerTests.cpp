#include "Platform/FolderWalker.h"
#include "Platform/NativePath.h"
#include "support/ByteNames.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void touch(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << path.constData();
    ::close(fd);
}

struct Seen
{
    int depth = 0;
    std::optional<FolderWalker::Type> type;
};

// Every entry of a walk that enters every folder, by path.
QHash<QString, Seen> walkAll(FolderWalker &walker)
{
    QHash<QString, Seen> seen;
    walker.walk([&](const FolderWalker::Entry &entry) {
        EXPECT_FALSE(seen.contains(entry.path())) << entry.path().toStdString();
        seen.insert(entry.path(), {entry.depth(), entry.type()});
        return FolderWalker::Action::enter;
    });
    return seen;
}

} // namespace

// Deeper than the walk keeps folders open, so upper levels are closed and reopened; the
// paths built for reopened levels stay right.
TEST(FolderWalker, DeepTreeKeepsDepthsAndPathsAcrossReopenedLevels)
{
    QTemporaryDir dir;
    QString folder = dir.path();
    for (int level = 1; level <= 120; ++level) {
        folder += "/d";
        ASSERT_TRUE(QDir().mkpath(folder));
        touch(QFile::encodeName(folder + "/before"));
    }
    // Written after the deepest level exists, so that they are listed on reopened levels.
    folder = dir.path();
    for (int level = 1; level <= 120; ++level) {
        folder += "/d";
        touch(QFile::encodeName(folder + "/after"));
    }

    FolderWalker walker(dir.path() + "//");
    ASSERT_TRUE(walker.open());
    const auto seen = walkAll(walker);
    EXPECT_TRUE(walker.isComplete());
    EXPECT_EQ(seen.size(), 360);
    folder = dir.path();
    for (int level = 1; level <= 120; ++level) {
        folder += "/d";
        ASSERT_TRUE(seen.contains(folder)) << level;
        EXPECT_EQ(seen[folder].depth, level);
        EXPECT_EQ(seen[folder].type, FolderWalker::Type::directory);
        for (const char *name : {"/before", "/after"}) {
            ASSERT_TRUE(seen.contains(folder + name)) << level << name;
            EXPECT_EQ(seen[folder + name].depth, level + 1);
            EXPECT_EQ(seen[folder + name].type, FolderWalker::Type::regular);
        }
    }
}

TEST(FolderWalker, LinksAreListedButNeverEntered)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/root";
    ASSERT_TRUE(QDir().mkpath(root + "/sub"));
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/outside"));
    touch(QFile::encodeName(dir.path() + "/outside/hidden-away"));
    ASSERT_EQ(::symlink(QFile::encodeName(dir.path() + "/outside").constData(),
                        QFile::encodeName(root + "/sub/link").constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(root).constData(), QFile::encodeName(root + "/loop").constData()), 0);

    FolderWalker walker(root);
    ASSERT_TRUE(walker.open());
    const auto seen = walkAll(walker);
    EXPECT_TRUE(walker.isComplete());
    EXPECT_EQ(QSet<QString>(seen.keyBegin(), seen.keyEnd()),
              (QSet<QString>{root + "/sub", root + "/sub/link", root + "/loop"}));
    EXPECT_EQ(seen[root + "/sub/link"].type, FolderWalker::Type::symbolicLink);

    // A starting folder that is a link, a file or missing does not open.
    EXPECT_FALSE(FolderWalker(root + "/loop").open());
    EXPECT_FALSE(FolderWalker(dir.path() + "/outside/hidden-away").open());
    EXPECT_FALSE(FolderWalker(dir.path() + "/missing").open());
    EXPECT_FALSE(FolderWalker(QString()).open());
}

// Names that are not UTF-8 come out as text that encodes back to their exact bytes, below
// such a folder too, whether one walker lists them or several share the tree.
TEST(FolderWalker, NamesThatAreNotTextKeepTheirBytes)
{
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path());
    const QByteArray odd = base + "/odd\xff";
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(base + "/plain")));
    ASSERT_EQ(::mkdir(odd.constData(), 0700), 0);
    touch(odd + "/inside");
    touch(odd + "/caf\xe9.log");
    touch(base + "/plain/caf\xc3\xa9");
    const QSet<QByteArray> expected = {base + "/plain", base + "/plain/caf\xc3\xa9", odd, odd + "/inside",
                                       odd + "/caf\xe9.log"};

    FolderWalker walker(dir.path());
    ASSERT_TRUE(walker.open());
    QSet<QByteArray> paths;
    walker.walk([&](const FolderWalker::Entry &entry) {
        EXPECT_EQ(NativePath::encode(entry.name()), entry.nameBytes());
        paths.insert(NativePath::encode(entry.path()));
        return FolderWalker::Action::enter;
    });
    EXPECT_EQ(paths, expected);

    // Handed to another worker at once, the odd folder's path travels as bytes.
    ParallelFolderWalker parallel(dir.path(), {.threads = 2, .spreadAfterEntries = 0});
    ASSERT_TRUE(parallel.open());
    std::mutex lock;
    QSet<QByteArray> parallelPaths;
    parallel.walk([&](int, const FolderWalker::Entry &entry) {
        const std::lock_guard guard(lock);
        parallelPaths.insert(NativePath::encode(entry.path()));
        return FolderWalker::Action::enter;
    });
    EXPECT_EQ(parallelPaths, expected);

    // QTemporaryDir cannot name what is not text.
    ::unlink((odd + "/inside").constData());
    ::unlink((odd + "/caf\xe9.log").constData());
    ::rmdir(odd.constData());
}

// A folder and a file of every name that holds U+FEFF's bytes: each entry's text encodes back
// to its own bytes, so no two of them meet under one path.
TEST(FolderWalker, NamesWithAByteOrderMarkKeepTheirBytes)
{
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/tree");
    const QByteArray base = NativePath::encode(root);
    ASSERT_EQ(::mkdir(base.constData(), 0700), 0);
    QSet<QByteArray> expected;
    for (const QByteArray &name : ByteNames::byteOrderMarkNames()) {
        ASSERT_EQ(::mkdir((base + '/' + name).constData(), 0700), 0) << name.toHex().constData();
        touch(base + '/' + name + '/' + name);
        expected << base + '/' + name << base + '/' + name + '/' + name;
    }

    FolderWalker walker(root);
    ASSERT_TRUE(walker.open());
    QSet<QByteArray> paths;
    walker.walk([&](const FolderWalker::Entry &entry) {
        EXPECT_EQ(NativePath::encode(entry.name()).toHex(), entry.nameBytes().toHex());
        paths.insert(NativePath::encode(entry.path()));
        return FolderWalker::Action::enter;
    });
    EXPECT_EQ(ByteNames::hexList(paths), ByteNames::hexList(expected));
    ByteNames::removeTree(root);
}

TEST(FolderWalker, NextSkipsAFolderAndStopEndsTheWalk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/skipped"));
    touch(QFile::encodeName(dir.path() + "/skipped/inside"));
    for (int i = 0; i < 5; ++i)
        touch(QFile::encodeName(dir.path() + QString("/f%1").arg(i)));

    FolderWalker skipping(dir.path());
    ASSERT_TRUE(skipping.open());
    int visits = 0;
    skipping.walk([&](const FolderWalker::Entry &entry) {
        ++visits;
        EXPECT_EQ(entry.depth(), 1);
        return FolderWalker::Action::next;
    });
    EXPECT_EQ(visits, 6);

    // The std::function form walks the same way.
    FolderWalker stopping(dir.path());
    ASSERT_TRUE(stopping.open());
    visits = 0;
    const FolderWalker::Visitor visitor = [&](const FolderWalker::Entry &) {
        return ++visits == 3 ? FolderWalker::Action::stop : FolderWalker::Action::enter;
    };
    stopping.walk(visitor);
    EXPECT_EQ(visits, 3);
}

TEST(FolderWalker, OptionsFollowTheRootLinkAndListByName)
{
    QTemporaryDir dir;
    const QString target = dir.path() + "/target";
    ASSERT_TRUE(QDir().mkpath(target + "/b"));
    for (const char *name : {"c", "B", "a", "\xc3\xa9", "a.txt", "b/z", "b/y"})
        touch(QFile::encodeName(target + "/" + QFile::decodeName(name)));
    const QString link = dir.path() + "/link";
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    // A link further down is still listed, never entered.
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(target + "/b/up").constData()), 0);

    FolderWalker walker(link, {.followRootLink = true, .sortByName = true});
    ASSERT_TRUE(walker.open());
    struct stat st
    { };
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(walker.rootStatus().st_ino, st.st_ino);
    EXPECT_EQ(walker.rootStatus().st_dev, st.st_dev);

    QStringList order;
    walker.walk([&](const FolderWalker::Entry &entry) {
        order.append(entry.path().mid(link.size() + 1));
        return FolderWalker::Action::enter;
    });
    // Byte order of the names, each folder's contents right after it.
    EXPECT_EQ(order, (QStringList{"B", "a", "a.txt", "b", "b/up", "b/y", "b/z", "c", QString::fromUtf8("\xc3\xa9")}));

    FolderWalker unsorted(link);
    EXPECT_FALSE(unsorted.open());
}
