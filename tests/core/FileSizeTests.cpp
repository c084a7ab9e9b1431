/*
 * Checks directory walking and cancellation against real folders built on disk. Fixtures write
 * files and links into temporary folders and work out the expected totals with lstat, and the
 * tests compare those with what directoryStats and directoryFreshness return. The single-walk
 * tests cover links, dates, stopping and depth; the later ones repeat the walk with several thread
 * counts and expect equal results. Permission tests run the walk in a separate, less privileged
 * process, hand plain integers back, and restore folder modes before they finish.
 */
#include "Foundation/CancellationToken.h"
#include "Services/FileSize.h"
#include "support/ForkAlone.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <cstring>

#include <array>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <grp.h>
#include <unistd.h>

namespace {

// Creates missing parent folders first, because QFile does not. The assertion returns from this
// helper only, so a failed open marks the test as failed while the caller carries on. The file is
// flushed and closed when it goes out of scope, so callers can stat it straight away.
void writeFile(const QString &path, qsizetype size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(QByteArray(size, 'x'));
}

// The target is stored as text and need not exist, which lets a fixture create a dangling link.
void makeLink(const QString &target, const QString &link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
}

// Gives disk usage rather than length: st_blocks counts 512-byte units whatever the file system's
// own block size is. A one-byte file can therefore take up far more than one byte. lstat measures
// a link itself instead of its target, and -1 reports a failed lookup.
qint64 allocated(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return qint64(st.st_blocks) * 512;
}

void setModified(const QString &path, qint64 seconds, bool followLink = true)
{
    // The first entry is the access time and the second the modification time; both get the same
    // whole second.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, followLink ? 0 : AT_SYMLINK_NOFOLLOW),
              0);
}

QDateTime utc(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// root/
//   a.txt (1000 B), .hidden (5000 B)
//   sub/b.bin (70000 B), sub/deeper/c (1 B)
//   Tool.app/Contents/MacOS/tool (9000 B)        a package: its contents count
//   empty/
//   link-to-big -> <outside big folder>         never entered
//   link-to-file -> a.txt                        counts nothing
struct Tree
{
    QTemporaryDir dir;
    QString root;
    QString big;
    QStringList files;

    Tree()
    {
        root = dir.path() + "/root";
        big = dir.path() + "/big";
        // These five regular files are the only ones under root, and each is also recorded in
        // files, so the expected totals come from this one table.
        for (const auto &[name, size] :
             std::vector<std::pair<QString, qsizetype>>{{"a.txt", 1000},
                                                        {".hidden", 5000},
                                                        {"sub/b.bin", 70000},
                                                        {"sub/deeper/c", 1},
                                                        {"Tool.app/Contents/MacOS/tool", 9000}}) {
            writeFile(root + "/" + name, size);
            files << root + "/" + name;
        }
        QDir().mkpath(root + "/empty");
        // The linked folder holds 20 × 100000 = 2000000 bytes against 85001 bytes written under
        // root, so entering the link by mistake would be obvious in the totals.
        for (int i = 0; i < 20; ++i)
            writeFile(big + QString("/f%1").arg(i), 100000);
        makeLink(big, root + "/link-to-big");
        makeLink(root + "/a.txt", root + "/link-to-file");
    }

    qint64 expectedBytes() const
    {
        // Measured from disk on each call rather than summed from the written sizes, since
        // allocation depends on the file system.
        qint64 sum = 0;
        for (const auto &file : files)
            sum += allocated(file);
        return sum;
    }
};

} // namespace

TEST(CancellationToken, StaysCancelledAndIsSharedAcrossThreads)
{
    auto token = CancellationToken::make();
    EXPECT_FALSE(token->isCancelled());
    // The lambda holds its own copy of the token handle, and join orders the cancel before the
    // check below.
    std::thread worker([token] { token->cancel(); });
    worker.join();
    EXPECT_TRUE(token->isCancelled());
    token->cancel();
    EXPECT_TRUE(token->isCancelled());
    // A new token starts uncancelled, so the state belongs to one token and its copies, not to the
    // class.
    EXPECT_FALSE(CancellationToken::make()->isCancelled());
}

TEST(FileSize, EmptyFolderIsCompleteEvenWhenStopped)
{
    QTemporaryDir dir;
    // The stop test would end the walk at once, but it is asked once per entry. With no entries it
    // is never asked, and the result is complete.
    int polls = 0;
    const auto stats = FileSize::directoryStats(dir.path(), [&] {
        ++polls;
        return true;
    });
    EXPECT_EQ(stats, (FileSize::DirectoryStats{0, 0, std::nullopt, true}));
    EXPECT_EQ(polls, 0);
    EXPECT_EQ(FileSize::directoryFreshness(dir.path()), (FileSize::DirectoryFreshness{std::nullopt, true}));
}

TEST(FileSize, MissingFolderIsIncomplete)
{
    QTemporaryDir dir;
    const QString missing = dir.path() + "/nope";
    EXPECT_EQ(FileSize::directoryStats(missing), (FileSize::DirectoryStats{0, 0, std::nullopt, false}));
    EXPECT_EQ(FileSize::directoryFreshness(missing), (FileSize::DirectoryFreshness{std::nullopt, false}));
    EXPECT_FALSE(FileSize::directoryStats(QString()).isComplete);
}

TEST(FileSize, CountsAllocatedBytesOfRegularFilesIncludingHiddenAndPackages)
{
    Tree tree;
    setModified(tree.root + "/a.txt", 1'600'000'000);
    setModified(tree.root + "/Tool.app/Contents/MacOS/tool", 1'700'000'000);
    setModified(tree.root + "/.hidden", 1'500'000'000);
    // Each regular file needs an old date. One left at its creation time would be newer than
    // 1'700'000'000 and would become the latest.
    setModified(tree.root + "/sub/b.bin", 1'000);
    setModified(tree.root + "/sub/deeper/c", 1'000);
    // Newer folders and links do not count: only regular files carry the date.
    setModified(tree.root + "/sub", 1'900'000'000);
    // The false argument stamps the link itself. Following it would date a.txt at 1'950'000'000
    // and change the expected result.
    setModified(tree.root + "/link-to-file", 1'950'000'000, false);
    // This date can only surface if the walk enters link-to-big.
    setModified(tree.big + "/f3", 1'990'000'000);

    const auto stats = FileSize::directoryStats(tree.root);
    EXPECT_EQ(stats.bytes, tree.expectedBytes());
    EXPECT_GT(stats.bytes, 0);
    EXPECT_EQ(stats.files, 5);
    EXPECT_EQ(stats.latestModified, utc(1'700'000'000));
    EXPECT_TRUE(stats.isComplete);

    const auto freshness = FileSize::directoryFreshness(tree.root);
    EXPECT_EQ(freshness, (FileSize::DirectoryFreshness{utc(1'700'000'000), true}));

    // Trailing slashes and the sub-second part of the date.
    const timespec precise[2] = {{1'800'000'000, 123'456'789}, {1'800'000'000, 123'456'789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(tree.root + "/a.txt").constData(), precise, 0), 0);
    const auto again = FileSize::directoryStats(tree.root + "//");
    // 123'456'789 ns is cut to 123 ms, giving 1'800'000'000 × 1000 + 123. a.txt now has the newest
    // date, ahead of the packaged tool.
    EXPECT_EQ(again.latestModified, QDateTime::fromMSecsSinceEpoch(1'800'000'000'123, Qt::UTC));
    EXPECT_EQ(again.bytes, stats.bytes);
}

TEST(FileSize, VisitSeesEveryEntryButNothingBehindLinks)
{
    Tree tree;
    QStringList visited;
    int ticks = 0;
    // The visit callback may take the path or nothing; both forms must be called equally often and
    // leave the totals unchanged.
    const auto withPaths = FileSize::directoryStats(tree.root, {}, [&](const QString &path) { visited << path; });
    const auto withTicks = FileSize::directoryStats(tree.root, {}, [&] { ++ticks; });
    EXPECT_EQ(withPaths, withTicks);

    const QStringList relative{"a.txt",
                               ".hidden",
                               "sub",
                               "sub/b.bin",
                               "sub/deeper",
                               "sub/deeper/c",
                               "Tool.app",
                               "Tool.app/Contents",
                               "Tool.app/Contents/MacOS",
                               "Tool.app/Contents/MacOS/tool",
                               "empty",
                               "link-to-big",
                               "link-to-file"};
    QSet<QString> expected;
    for (const auto &name : relative)
        expected << tree.root + "/" + name;
    EXPECT_EQ(QSet<QString>(visited.begin(), visited.end()), expected);
    // The set comparison hides duplicates, so the size check catches an entry visited twice. The
    // 13 entries are 5 files, 6 folders and 2 links; root itself is not among them.
    EXPECT_EQ(visited.size(), relative.size());
    EXPECT_EQ(ticks, relative.size());

    // A folder is yielded before its contents.
    EXPECT_LT(visited.indexOf(tree.root + "/sub"), visited.indexOf(tree.root + "/sub/deeper"));
    // indexOf returns -1 for an absent path, which would pass as "before", so this relies on the
    // set comparison above. Sibling order is left open because directory listings promise none.
    EXPECT_LT(visited.indexOf(tree.root + "/sub/deeper"), visited.indexOf(tree.root + "/sub/deeper/c"));
}

TEST(FileSize, LinkedFolderAddsNothing)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/root";
    QDir().mkpath(root);
    for (int i = 0; i < 10; ++i)
        writeFile(dir.path() + QString("/big/f%1").arg(i), 200000);
    makeLink(dir.path() + "/big", root + "/big");
    makeLink(root, root + "/self"); // a loop, were links followed
    const auto stats = FileSize::directoryStats(root);
    EXPECT_EQ(stats, (FileSize::DirectoryStats{0, 0, std::nullopt, true}));

    // A starting folder that is itself a link is not entered either.
    EXPECT_FALSE(FileSize::directoryStats(root + "/big").isComplete);
    EXPECT_EQ(FileSize::directoryStats(root + "/big").files, 0);
}

TEST(FileSize, StopHalfwayKeepsPartialTotals)
{
    QTemporaryDir dir;
    for (int i = 0; i < 10; ++i)
        writeFile(dir.path() + QString("/f%1").arg(i), 10);
    const auto full = FileSize::directoryStats(dir.path());
    ASSERT_EQ(full.files, 10);

    int polls = 0;
    int visits = 0;
    // Polls 1 to 4 return false and let four entries through; the fifth returns true before its
    // entry is visited or counted.
    const auto stats = FileSize::directoryStats(
        dir.path(), [&] { return ++polls > 4; }, [&] { ++visits; });
    EXPECT_EQ(polls, 5); // once per entry, before the entry is visited
    EXPECT_EQ(visits, 4);
    EXPECT_EQ(stats.files, 4);
    EXPECT_GT(stats.bytes, 0);
    EXPECT_LT(stats.bytes, full.bytes);
    EXPECT_TRUE(stats.latestModified.has_value());
    EXPECT_FALSE(stats.isComplete);

    auto token = CancellationToken::make();
    token->cancel();
    // Cancelled before the start in a folder that has entries, the walk counts nothing and is
    // incomplete, unlike the empty folder, which is complete.
    const auto stopped = FileSize::directoryStats(dir.path(), [token] { return token->isCancelled(); });
    EXPECT_EQ(stopped, (FileSize::DirectoryStats{0, 0, std::nullopt, false}));
}

TEST(FileSize, WithoutStopTestTheThreadsInterruptionStops)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/f", 10);
    FileSize::DirectoryStats stats;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // The request is made inside the running thread because QThread ignores one made before
        // the thread has started.
        QThread::currentThread()->requestInterruption();
        stats = FileSize::directoryStats(dir.path());
    }));
    thread->start();
    thread->wait();
    // Reading stats needs no lock, since wait returns only after the thread has finished writing
    // it.
    EXPECT_EQ(stats, (FileSize::DirectoryStats{0, 0, std::nullopt, false}));
    // The interruption belongs to the other thread, so the same call from this one walks the
    // folder normally.
    EXPECT_EQ(FileSize::directoryStats(dir.path()).files, 1);
}

// Deeper than the walk keeps descriptors open for, so upper levels are closed and reopened.
TEST(FileSize, DeepTreeIsWalkedCompletely)
{
    QTemporaryDir dir;
    QString folder = dir.path();
    QStringList levels;
    // Each level adds only two characters, so the deepest folder lies about 300 characters below
    // the start, well within the path length limit.
    for (int level = 0; level < 150; ++level) {
        folder += "/d";
        writeFile(folder + "/before", 100);
        levels << folder;
    }
    // Written after the next level exists, so that levels are resumed after reopening.
    qint64 expectedBytes = 0;
    for (const auto &level : levels) {
        writeFile(level + "/after", 10);
        expectedBytes += allocated(level + "/before") + allocated(level + "/after");
    }
    const QString deepest = levels.last();
    int visits = 0;
    bool sawDeepest = false;
    const auto stats = FileSize::directoryStats(dir.path(), {}, [&](const QString &path) {
        ++visits;
        sawDeepest = sawDeepest || path == deepest + "/before";
    });
    EXPECT_TRUE(stats.isComplete);
    EXPECT_EQ(stats.files, 300);
    EXPECT_EQ(stats.bytes, expectedBytes);
    // Each of the 150 levels contributes three entries: the folder d, before and after. That makes
    // 450 visits, of which 300 are files.
    EXPECT_EQ(visits, 450);
    EXPECT_TRUE(sawDeepest);
}

// A subfolder that cannot be listed lowers completeness; the rest is still counted. Root
// reads through permission bits, so the walk runs in a child process without the
// capabilities that bypass them.
TEST(FileSize, UnreadableSubfolderLowersCompleteness)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/readable", 4096);
    writeFile(dir.path() + "/locked/inside", 4096);
    // The mode is cleared only after the inner file exists, since nothing could be created there
    // afterwards without bypassing permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path() + "/locked").constData(), 0), 0);
    const qint64 readableBytes = allocated(dir.path() + "/readable");

    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = forkAlone();
    ASSERT_GE(child, 0);
    // The child leaves through _exit on every path, so no destructors run in it and the temporary
    // folder stays in place for the parent.
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::geteuid() == 0) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct data[2]{};
            if (::syscall(SYS_capget, &header, data) != 0)
                ::_exit(2);
            // Capabilities are spread over 32-bit words: cap / 32 picks the word and cap % 32 the
            // bit. These two are numbers 1 and 2, so both clear bits in data[0]. Starting from the
            // capget result keeps the other capabilities as they were.
            for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
                data[cap / 32].effective &= ~(1u << (cap % 32));
            if (::syscall(SYS_capset, &header, data) != 0)
                ::_exit(3);
        }
        // Passing a stop test that never fires keeps the walk from consulting the thread's
        // interruption flag.
        const auto stats = FileSize::directoryStats(dir.path(), [] { return false; });
        const auto fresh = FileSize::directoryFreshness(dir.path());
        const qint64 answer[4] = {stats.bytes, stats.files, stats.isComplete, fresh.isComplete};
        const bool written = ::write(pipeFds[1], answer, sizeof answer) == sizeof answer;
        ::_exit(written ? 0 : 4);
    }
    ::close(pipeFds[1]);
    // Starting at -1 keeps an answer that never arrived from looking like real counts.
    qint64 answer[4] = {-1, -1, -1, -1};
    // The read waits for the child's 32 bytes. The parent has closed its own write end, so a child
    // that exits without answering produces end of file here instead of a hang.
    const auto got = ::read(pipeFds[0], answer, sizeof answer);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(QFile::encodeName(dir.path() + "/locked").constData(), 0700);
    // The folder mode is already restored at this point, because a failed assertion leaves the
    // test and the temporary folder must still be removable.
    ASSERT_TRUE(WIFEXITED(status));
    // Codes 2 and 3 mean the capabilities could not be changed, so the test cannot tell anything.
    // Code 4, a short write, fails below instead.
    if (WEXITSTATUS(status) == 2 || WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "cannot drop the capabilities that bypass permission bits";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(got, qsizetype(sizeof answer));
    EXPECT_EQ(answer[0], readableBytes);
    EXPECT_EQ(answer[1], 1);
    EXPECT_EQ(answer[2], 0);
    EXPECT_EQ(answer[3], 0);
}

namespace {

// Several subtrees with links, hard links, a deep chain (deeper than the walk keeps open)
// and many small files, so that every worker gets folders to walk.
struct WideTree
{
    QTemporaryDir dir;
    QString root;
    // Running totals of what a complete walk must report; anything written without add has to be
    // added by hand or stays out of them.
    qint64 bytes = 0;
    qint64 files = 0;

    WideTree()
    {
        root = dir.path() + "/root";
        for (int top = 0; top < 6; ++top) {
            for (int sub = 0; sub < 5; ++sub) {
                // Makes 6 × 5 × 7 = 210 files, from 100 bytes for f0 to 24676 bytes for f6.
                for (int f = 0; f < 7; ++f)
                    add(QString("/t%1/s%2/f%3").arg(top).arg(sub).arg(f), 100 + 4096 * f);
            }
        }
        QString deep = "/deep";
        for (int level = 0; level < 120; ++level) {
            deep += "/d";
            add(deep + "/x", 10);
        }
        // Every name of a hard-linked file counts, as with one thread.
        add("/t0/hard", 20000);
        ::link(QFile::encodeName(root + "/t0/hard").constData(), QFile::encodeName(root + "/t1/hard2").constData());
        // The second name is made by link rather than add, so its size and count are added here;
        // the same blocks deliberately count twice.
        bytes += allocated(root + "/t1/hard2");
        files += 1;
        writeFile(dir.path() + "/outside/big", 500000);
        makeLink(dir.path() + "/outside", root + "/t2/link-to-folder");
        makeLink(root + "/t0/hard", root + "/t3/link-to-file");
        makeLink(root + "/nowhere", root + "/t4/dangling");
    }

    // Expects a relative path with a leading slash, and measures the file after writing it so that
    // the totals hold allocated bytes.
    void add(const QString &relative, qsizetype size)
    {
        writeFile(root + relative, size);
        bytes += allocated(root + relative);
        files += 1;
    }
};

// Supplies the options for the walks that vary the thread count, so those differ in nothing else.
FileSize::WalkOptions spreading(int threads)
{
    return {threads, 0};
}

} // namespace

TEST(FileSizeThreads, SameTotalsWhateverTheThreadCount)
{
    WideTree tree;
    const auto one = FileSize::directoryStats(tree.root, [] { return false; }, {}, {1, {}});
    EXPECT_EQ(one.bytes, tree.bytes);
    EXPECT_EQ(one.files, tree.files);
    EXPECT_TRUE(one.isComplete);
    for (int threads : {2, 4, 8, 0}) {
        SCOPED_TRACE(threads);
        std::atomic<int> visits = 0;
        const auto many = FileSize::directoryStats(
            tree.root, [] { return false; }, [&] { ++visits; }, spreading(threads));
        EXPECT_EQ(many, one);
        // 6×(1 + 5×8) top entries, the deep chain (2 per level + deep), hard, hard2, three links.
        EXPECT_EQ(visits.load(), 6 * (1 + 5 * 8) + 120 * 2 + 1 + 2 + 3);
    }
}

TEST(FileSizeThreads, VisitAndCancelRunOnTheCallingThreadOnly)
{
    WideTree tree;
    const auto caller = std::this_thread::get_id();
    std::atomic<int> foreign = 0;
    FileSize::directoryStats(
        tree.root,
        [&] {
            // The comparison adds 1 for a call on another thread and 0 otherwise. The counter is
            // atomic because the calls it looks for would come from several threads at once.
            foreign += std::this_thread::get_id() != caller;
            return false;
        },
        [&] { foreign += std::this_thread::get_id() != caller; }, spreading(8));
    EXPECT_EQ(foreign.load(), 0);
}

TEST(FileSizeThreads, StopPartWayGivesPartialIncompleteTotals)
{
    WideTree tree;
    for (int threads : {1, 2, 8}) {
        SCOPED_TRACE(threads);
        // One walker polls before every entry and stops at the 21st. With helpers only the calling
        // thread polls: before each root entry it hands out, then between the helpers' reports,
        // which on a busy machine may all come after they finished. A stop at the root's second
        // entry always comes first: the rest of the root is never walked.
        const int stopAfter = threads == 1 ? 20 : 1;
        std::atomic<int> polls = 0;
        const auto stats = FileSize::directoryStats(
            tree.root, [&] { return ++polls > stopAfter; }, {}, spreading(threads));
        EXPECT_FALSE(stats.isComplete);
        // Strictly fewer holds for any listing order: one walker passes at most 20 entries, and
        // with helpers at least one root folder is left out, each of which contains files.
        EXPECT_LT(stats.files, tree.files);
        auto token = CancellationToken::make();
        token->cancel();
        const auto stopped = FileSize::directoryStats(
            tree.root, [token] { return token->isCancelled(); }, {}, spreading(threads));
        EXPECT_EQ(stopped, (FileSize::DirectoryStats{0, 0, std::nullopt, false}));
    }
}

TEST(FileSizeThreads, UnreadableFoldersLoseOnlyTheirContentsAsNobody)
{
    WideTree tree;
    // Written without add, so the expected totals leave out both files behind the locked folder.
    writeFile(tree.root + "/t5/locked/inside", 4096);
    writeFile(tree.root + "/t5/locked/more/deeper", 4096);
    // Readable by nobody: the folders on the way and everything else.
    ::chmod(QFile::encodeName(tree.dir.path()).constData(), 0755);
    openTreeForEveryone(tree.root);
    // Closed after the pass over the whole tree, so that locked ends up with mode 0 whatever that
    // pass set.
    ASSERT_EQ(::chmod(QFile::encodeName(tree.root + "/t5/locked").constData(), 0), 0);
    // Results are collected first and compared after the folder is unlocked again.
    std::vector<std::array<qint64, 4>> answers;
    for (int threads : {1, 2, 4, 8}) {
        const auto answer = runAsNobody([&] {
            const auto stats = FileSize::directoryStats(
                tree.root, [] { return false; }, {}, spreading(threads));
            // The result crosses the process boundary as raw bytes, so it is reduced to four
            // integers. The thread count travels along to label a failure.
            const std::array<qint64, 4> values{stats.bytes, stats.files, stats.isComplete, threads};
            return QByteArray(reinterpret_cast<const char *>(values.data()), sizeof values);
        });
        // The size check also protects the copy below, which reads exactly 32 bytes. The mode is
        // restored before skipping, as the skip leaves the test.
        if (!answer || answer->size() != qsizetype(sizeof(std::array<qint64, 4>))) {
            ::chmod(QFile::encodeName(tree.root + "/t5/locked").constData(), 0700);
            GTEST_SKIP() << "cannot run the walk as an unprivileged user";
        }
        std::array<qint64, 4> values{};
        std::memcpy(values.data(), answer->constData(), sizeof values);
        answers.push_back(values);
    }
    ::chmod(QFile::encodeName(tree.root + "/t5/locked").constData(), 0700);
    for (const auto &answer : answers) {
        SCOPED_TRACE(answer[3]);
        EXPECT_EQ(answer[0], tree.bytes);
        EXPECT_EQ(answer[1], tree.files);
        // Zero means incomplete: the locked folder costs completeness, while the totals still
        // cover everything outside it.
        EXPECT_EQ(answer[2], 0);
    }
}
