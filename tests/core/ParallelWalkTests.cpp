// The walks that spread over workers give the same answers at every worker count: folder
// sizes of the rule scan's pool, duplicate sets, large files and custom-folder items, over
// one tree with links (never followed), hard links, deep nesting, many small folders and,
// run as nobody, an unreadable folder. Folders are handed out from the first entry on.

#include "Platform/FolderSizePool.h"
#include "Services/CustomFolderStage.h"
#include "Services/DuplicateScanner.h"
#include "Services/FileSize.h"
#include "Services/LargeFileStage.h"
#include "Services/SizedFolders.h"

#include "support/Unprivileged.h"
#include "support/StagesFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr qint64 MiB = 1024 * 1024;
constexpr int threadCounts[] = {1, 2, 4, 8};

// Written to the disk before it returns: with delayed allocation the file system picks a
// file's blocks only when it writes the data out, and a file that lands in several pieces
// then gains a block of extents, so its st_blocks would grow between one walk and the next.
bool writeContent(const QString &path, qint64 size, char seed)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block(64 * 1024, seed);
    for (qint64 left = size; left > 0; left -= block.size()) {
        if (file.write(block.constData(), std::min<qint64>(left, block.size())) < 0)
            return false;
    }
    return file.flush() && ::fsync(file.handle()) == 0;
}

struct Tree
{
    QTemporaryDir dir;
    QString root;
    QDateTime old = QDateTime::currentDateTimeUtc().addDays(-400);

    Tree()
    {
        root = dir.path() + "/root";
        // Many small folders, so that every worker gets some.
        for (int top = 0; top < 12; ++top)
            for (int f = 0; f < 30; ++f)
                small(QStringLiteral("many/t%1/s%2/f%3").arg(top).arg(f % 4).arg(f), 100 + 300 * f);
        // Duplicates of 1 MiB and more: a pair, a triple across folders, a hard link, one
        // more at the bottom of a deep chain, and one behind a link to a folder outside.
        content("dup/a/one", MiB, 'a');
        content("dup/b/one", MiB, 'a');
        content("dup/c/two", MiB + 5, 'b');
        content("many/t3/two", MiB + 5, 'b');
        content("many/t7/s1/two", MiB + 5, 'b');
        content("dup/hard/three", 2 * MiB, 'c');
        ::link(QFile::encodeName(root + "/dup/hard/three").constData(),
               QFile::encodeName(root + "/dup/hard/three-again").constData());
        content("dup/lonely/three", 2 * MiB, 'c');
        QString deep = "deep";
        for (int level = 0; level < 70; ++level) {
            deep += "/d";
            small(deep + "/x", 10);
        }
        content(deep + "/one", MiB, 'a');
        EXPECT_TRUE(writeContent(dir.path() + "/outside/one", MiB, 'a'));
        EXPECT_TRUE(stagesMakeLink(dir.path() + "/outside", root + "/dup/link-to-folder"));
        EXPECT_TRUE(stagesMakeLink(root + "/dup/a/one", root + "/dup/link-to-file"));
    }

    void small(const QString &relative, qint64 size)
    {
        EXPECT_TRUE(stagesWriteFile(root + "/" + relative, size));
        EXPECT_TRUE(stagesSetModified(root + "/" + relative, old));
    }

    void content(const QString &relative, qint64 size, char seed)
    {
        EXPECT_TRUE(writeContent(root + "/" + relative, size, seed));
        EXPECT_TRUE(stagesSetModified(root + "/" + relative, old));
    }

    // Readable by nobody except one locked folder with duplicates and small files inside.
    void lockOneFolder()
    {
        content("many/t5/locked/one", MiB, 'a');
        small("many/t5/locked/inner/small", 5000);
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        openTreeForEveryone(root);
        ::chmod(QFile::encodeName(root + "/many/t5/locked").constData(), 0);
    }

    ~Tree() { ::chmod(QFile::encodeName(root + "/many/t5/locked").constData(), 0700); }
};

FileSize::WalkOptions everyFolderHandedOut(int threads)
{
    return {threads, 0};
}

DuplicateScanner::Options duplicateOptions(int threads)
{
    DuplicateScanner::Options options;
    options.threads = threads;
    options.spreadAfterEntries = 0;
    return options;
}

// The sets as lists of paths below the root.
QList<QStringList> setPaths(const QList<DuplicateScanner::DuplicateSet> &sets, const QString &root)
{
    QList<QStringList> out;
    for (const auto &set : sets) {
        QStringList paths;
        for (const auto &file : set)
            paths << file.url.mid(root.size() + 1);
        out << paths;
    }
    return out;
}

QStringList itemPaths(const ScanOutcome &outcome)
{
    QStringList out;
    for (const JunkItem &item : outcome.items)
        out << item.url + QStringLiteral(" ") + QString::number(item.allocatedSize);
    return out;
}

// The size of every folder the pool walked, asked for all at once.
struct PoolAnswer
{
    QList<qint64> bytes;
    QList<qint64> entries;
    bool operator==(const PoolAnswer &) const = default;
};

PoolAnswer sizeWithPool(const QStringList &folders, int threads)
{
    FolderSizePool pool(threads, 0);
    std::vector<int> slotOf;
    for (qsizetype i = 0; i < folders.size(); ++i) {
        struct stat st
        { };
        ::lstat(QFile::encodeName(folders[i]).constData(), &st);
        slotOf.push_back(pool.request(folders[i], i, {quint64(st.st_dev), quint64(st.st_ino)}));
    }
    PoolAnswer answer;
    for (const int slot : slotOf) {
        qint64 visits = 0;
        ScanHooks hooks;
        hooks.visit = [&visits] { ++visits; };
        answer.bytes << SizedFolders::replay(pool, slot, hooks).value_or(-1);
        answer.entries << visits;
    }
    return answer;
}

// Everything the walks answer for the tree at one worker count, as text.
QByteArray allAnswers(const Tree &tree, int threads)
{
    QStringList lines;
    const QStringList folders{tree.root, tree.root + "/many", tree.root + "/dup", tree.root + "/deep",
                              tree.root + "/dup/link-to-folder"};
    const PoolAnswer pool = sizeWithPool(folders, threads);
    for (qsizetype i = 0; i < folders.size(); ++i)
        lines << QStringLiteral("pool %1 %2").arg(pool.bytes[i]).arg(pool.entries[i]);
    const auto stats = FileSize::directoryStats(
        tree.root, [] { return false; }, {}, everyFolderHandedOut(threads));
    lines << QStringLiteral("stats %1 %2 %3").arg(stats.bytes).arg(stats.files).arg(stats.isComplete);
    const auto sets = DuplicateScanner::findDuplicateSets({tree.root}, MiB, 100000, {}, duplicateOptions(threads));
    for (const QStringList &set : setPaths(sets.value(), tree.root))
        lines << QStringLiteral("set ") + set.join(QLatin1Char(' '));
    ScanSettings settings;
    settings.largeFileThresholdBytes = 4096;
    settings.largeFileMinAgeDays = 0;
    settings.largeFileRoots = {tree.root};
    lines << itemPaths(scanLargeFiles(settings, {}, QDateTime::currentDateTimeUtc(), everyFolderHandedOut(threads)));
    const QList<CustomScanRule> rules{{QUuid::createUuid(), tree.root + "/many", 30, true}};
    lines << itemPaths(
        scanCustomFolders(rules, tree.dir.path(), {}, QDateTime::currentDateTime(), everyFolderHandedOut(threads)));
    return lines.join(QLatin1Char('\n')).toUtf8();
}

QByteArray statsLine(const QByteArray &answers)
{
    for (const QByteArray &line : answers.split('\n'))
        if (line.startsWith("stats "))
            return line;
    return {};
}

} // namespace

TEST(ParallelWalks, SameAnswersAtEveryWorkerCount)
{
    Tree tree;
    const QByteArray one = allAnswers(tree, 1);
    // What one worker finds is right: links add nothing, both names of the hard link count
    // in sizes, and the sets hold each file once.
    const auto sets = DuplicateScanner::findDuplicateSets({tree.root}, MiB, 100000, {}, duplicateOptions(1));
    ASSERT_TRUE(sets);
    const QList<QStringList> expected{
        {"deep" + QString("/d").repeated(70) + "/one", "dup/a/one", "dup/b/one"},
        {"dup/c/two", "many/t3/two", "many/t7/s1/two"},
        {"dup/hard/three", "dup/lonely/three"},
    };
    QList<QStringList> got = setPaths(*sets, tree.root);
    for (QStringList &set : got)
        set.sort();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);
    const PoolAnswer pool = sizeWithPool({tree.root + "/dup/link-to-folder"}, 1);
    EXPECT_EQ(pool.bytes, QList<qint64>{0}); // the link itself is never entered
    EXPECT_EQ(statsLine(one).right(2), " 1") << one.constData();

    for (const int threads : threadCounts) {
        SCOPED_TRACE(threads);
        EXPECT_EQ(allAnswers(tree, threads), one);
    }
}

TEST(ParallelWalks, UnreadableFolderLosesTheSameAtEveryWorkerCountAsNobody)
{
    Tree tree;
    tree.lockOneFolder();
    QList<QByteArray> answers;
    for (const int threads : threadCounts) {
        const auto answer = runAsNobody([&] { return allAnswers(tree, threads); });
        if (!answer)
            GTEST_SKIP() << "cannot run the walks as an unprivileged user";
        answers << *answer;
    }
    // The locked folder's duplicate is not found; the walk is incomplete.
    EXPECT_FALSE(answers.front().contains("locked")) << answers.front().constData();
    EXPECT_EQ(statsLine(answers.front()).right(2), " 0") << answers.front().constData();
    for (qsizetype i = 1; i < answers.size(); ++i) {
        SCOPED_TRACE(threadCounts[i]);
        EXPECT_EQ(answers[i], answers.front());
    }
}

TEST(ParallelWalks, CancellationPartWayStopsEveryWalk)
{
    Tree tree;
    for (const int threads : threadCounts) {
        SCOPED_TRACE(threads);
        const auto cancelAfter = [](qint64 polls) {
            auto count = std::make_shared<qint64>(0);
            ScanHooks hooks;
            hooks.isCancelled = [count, polls] { return ++*count > polls; };
            return hooks;
        };

        // The pool's replay stops at the poll that answers true, and stops the pool.
        FolderSizePool pool(threads, 0);
        const int slot = pool.request(tree.root, 0, {});
        qint64 visits = 0;
        ScanHooks hooks = cancelAfter(50);
        hooks.visit = [&visits] { ++visits; };
        EXPECT_EQ(SizedFolders::replay(pool, slot, hooks), std::nullopt);
        EXPECT_EQ(visits, 50);

        // Sizes: partial totals, marked incomplete.
        const auto full = FileSize::directoryStats(tree.root, [] { return false; }, {}, {1, {}});

        // A pool stopped elsewhere ends the replay: the whole size or nothing, never a wait.
        FolderSizePool stopped(threads, 0);
        const int other = stopped.request(tree.root, 0, {});
        stopped.stop();
        if (const std::optional<qint64> bytes = SizedFolders::replay(stopped, other, {})) {
            EXPECT_EQ(*bytes, full.bytes);
        }

        // A stop at the second entry of the root: the rest of the root is never walked.
        const auto partial =
            FileSize::directoryStats(tree.root, cancelAfter(1).isCancelled, {}, everyFolderHandedOut(threads));
        EXPECT_FALSE(partial.isComplete);
        EXPECT_LT(partial.files, full.files);

        // Duplicates: nothing at all.
        EXPECT_EQ(DuplicateScanner::findDuplicateSets({tree.root}, MiB, 100000, cancelAfter(1),
                                                      duplicateOptions(threads)),
                  std::nullopt);

        // Large files: what was found, largest first.
        ScanSettings settings;
        settings.largeFileThresholdBytes = 4096;
        settings.largeFileMinAgeDays = 0;
        settings.largeFileRoots = {tree.root};
        const ScanOutcome all = scanLargeFiles(settings, {}, QDateTime::currentDateTimeUtc(), {threads, 0});
        const ScanOutcome some =
            scanLargeFiles(settings, cancelAfter(1), QDateTime::currentDateTimeUtc(), {threads, 0});
        EXPECT_LT(some.items.size(), all.items.size());
        for (qsizetype i = 1; i < some.items.size(); ++i)
            EXPECT_GE(some.items[i - 1].allocatedSize, some.items[i].allocatedSize);
    }
}

TEST(ParallelWalks, CapsCutAtTheSameFilesAtEveryWorkerCount)
{
    Tree tree;
    // More old files than the custom-folder stage keeps, and more candidates than the
    // duplicate search is allowed.
    for (int i = 0; i < 320; ++i)
        tree.small(QStringLiteral("capped/x%1/f%2").arg(i % 9).arg(i), 5000);
    const QList<CustomScanRule> rules{{QUuid::createUuid(), tree.root + "/capped", 30, true}};
    QStringList firstItems;
    QList<QStringList> firstSets;
    for (const int threads : threadCounts) {
        SCOPED_TRACE(threads);
        const ScanOutcome outcome =
            scanCustomFolders(rules, tree.dir.path(), {}, QDateTime::currentDateTime(), everyFolderHandedOut(threads));
        ASSERT_EQ(outcome.items.size(), CustomFolderStage::maximumItems);
        const auto sets = DuplicateScanner::findDuplicateSets({tree.root + "/dup", tree.root + "/many"}, MiB, 3, {},
                                                              duplicateOptions(threads));
        ASSERT_TRUE(sets);
        if (threads == 1) {
            firstItems = itemPaths(outcome);
            firstSets = setPaths(*sets, tree.root);
            // dup/a/one, dup/b/one and dup/c/two are the first three in path order.
            EXPECT_EQ(firstSets, (QList<QStringList>{{"dup/a/one", "dup/b/one"}}));
            continue;
        }
        EXPECT_EQ(itemPaths(outcome), firstItems);
        EXPECT_EQ(setPaths(*sets, tree.root), firstSets);
    }
}
