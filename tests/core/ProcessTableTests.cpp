/*
 * Tests how process records are built from proc text, and what happens when that text is cut
 * short, malformed, unreadable or gone midway. Plain tests feed byte strings straight to the
 * parsers, fixture tests write a fake proc folder and read it back through options, and live tests
 * look at the running system. The fixture tests keep two outcomes apart: a process that has ended
 * is left out, while one that is there but cannot be judged makes the answer unknown. Several
 * tests change the fake folder between readings, so the order of their steps matters.
 */
#include "Platform/ProcessTable.h"

#include "support/PolicyFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The size is passed along because the records hold NUL bytes; a QByteArray built from the pointer
// alone would stop at the first one.
QByteArray bytes(const char *data, size_t size)
{
    return QByteArray(data, qsizetype(size));
}

} // namespace

TEST(ProcessTable, ParsesArgumentRecords)
{
    // A NUL ends an argument and does not start another, so "node" with and without it gives one
    // entry. Empty arguments count: "a\0\0b\0" gives three entries and a lone NUL gives one empty
    // entry. Bytes that are not valid UTF-8 become replacement characters, here one for each of
    // the two bytes, and do not spoil their neighbours.
    const struct
    {
        QByteArray record;
        QStringList expected;
    } cases[] = {
        {QByteArray(), {}},
        {bytes("node", 4), {"node"}},
        {bytes("node\0", 5), {"node"}},
        {bytes("node\0cli.js\0", 12), {"node", "cli.js"}},
        {bytes("node\0cli.js", 11), {"node", "cli.js"}},
        {bytes("a\0\0b\0", 5), {"a", "", "b"}},
        {bytes("\0", 1), {""}},
        {bytes("\0\0", 2), {"", ""}},
        {bytes("x\0\xff\xfe\0y\0", 7), {"x", QString(2, QChar::ReplacementCharacter), "y"}},
        {QByteArray("\xe4\xb8\xad\xe6\x96\x87") + '\0', {QStringLiteral("中文")}},
    };
    // The message shows the record as hex, since text printed through constData() would end at the
    // first NUL.
    for (const auto &c : cases)
        EXPECT_EQ(ProcessTable::parseArgumentRecord(c.record), c.expected) << c.record.toHex().constData();
}

TEST(ProcessTable, BoundsArgumentCountAndLength)
{
    QStringList many;
    for (int i = 0; i < 200; ++i)
        many << QString::number(i);
    // The count limit keeps the start of the record: of the arguments 0 to 199 the first 128
    // remain, so the last one is 127.
    const QStringList kept = ProcessTable::parseArgumentRecord(PolicyFakeProc::record(many), 128, 512);
    ASSERT_EQ(kept.size(), 128);
    EXPECT_EQ(kept.last(), QStringLiteral("127"));

    const QString longArgument(600, QLatin1Char('a'));
    EXPECT_EQ(ProcessTable::parseArgumentRecord(PolicyFakeProc::record({longArgument}), 128, 512).first(),
              QString(512, QLatin1Char('a')));

    // Characters as the user sees them: a letter with a combining accent counts once.
    QString accented;
    // Each letter takes two QChars, e and U+0301. A limit of 512 visible characters therefore
    // leaves 1024 QChars, and the cut must not part a letter from its accent. The -1 below leaves
    // the number of arguments unbounded.
    for (int i = 0; i < 600; ++i)
        accented += QStringLiteral("e\u0301");
    const QString cut = ProcessTable::parseArgumentRecord(PolicyFakeProc::record({accented}), -1, 512).first();
    EXPECT_EQ(cut.size(), 1024);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("e\u0301")));

    // A record of a whole megabyte without any NUL is one argument.
    const QByteArray huge(ProcessTable::maxRecordBytes, 'z');
    EXPECT_EQ(ProcessTable::parseArgumentRecord(huge).size(), 1);
}

TEST(ProcessTable, ParsesEnvironmentRecords)
{
    // Unlike arguments, empty environment entries are dropped: the doubled NUL after PATH adds
    // nothing. The last entry counts although no NUL ends it.
    const QByteArray record =
        QByteArray("PATH=/usr/bin") + '\0' + '\0' + "XCODE_RUNNING_FOR_PLAYGROUNDS=1" + '\0' + "LANG=C";
    const QStringList entries = ProcessTable::parseEnvironmentRecord(record);
    EXPECT_EQ(entries, (QStringList{"PATH=/usr/bin", "XCODE_RUNNING_FOR_PLAYGROUNDS=1", "LANG=C"}));
    EXPECT_TRUE(entries.contains(QStringLiteral("XCODE_RUNNING_FOR_PLAYGROUNDS=1")));
    // The match is on a whole entry, so a value of 10 must not be taken for 1, as a search for the
    // text inside the record would do.
    EXPECT_FALSE(ProcessTable::parseEnvironmentRecord(QByteArray("XCODE_RUNNING_FOR_PLAYGROUNDS=10") + '\0')
                     .contains(QStringLiteral("XCODE_RUNNING_FOR_PLAYGROUNDS=1")));
    EXPECT_TRUE(ProcessTable::parseEnvironmentRecord(QByteArray()).isEmpty());
}

TEST(ProcessTable, ReadsRealUidFromStatus)
{
    // The line lists several ids and the real one comes first: a process with real uid 1000 and
    // effective uid 0 still belongs to 1000.
    EXPECT_EQ(ProcessTable::realUidFromStatus("Name:\tbash\nUid:\t1000\t0\t0\t0\nGid:\t5\n"), 1000u);
    EXPECT_EQ(ProcessTable::realUidFromStatus("Uid:    501 501 501 501"), 501u);
    EXPECT_FALSE(ProcessTable::realUidFromStatus("Name:\tbash\nGid:\t5\n"));
    EXPECT_FALSE(ProcessTable::realUidFromStatus("Uid:\tabc\n"));
    EXPECT_FALSE(ProcessTable::realUidFromStatus(""));
    EXPECT_FALSE(ProcessTable::realUidFromStatus("Uid:\n"));
    // Skipping blanks must stop at the end of the line; a parser that ran on could reach the 5 of
    // the Gid line.
    EXPECT_FALSE(ProcessTable::realUidFromStatus("Uid: \t \nGid:\t5\n"));
    // This number does not fit in 32 bits. It has to be refused, because a wrapped value could
    // name some other user.
    EXPECT_FALSE(ProcessTable::realUidFromStatus("Uid:\t99999999999\n"));
    // The name itself reads "Uid:", so the label counts only at the start of a line; the answer is
    // 7 from the second line.
    EXPECT_EQ(ProcessTable::realUidFromStatus("Name:\tUid:\nUid:\t7"), 7u);
}

TEST(ProcessTable, TellsKernelThreads)
{
    // The value decides, not the presence of the line: 1 means a kernel thread, 0 does not. Where
    // nothing can be told, the answer is false.
    const struct
    {
        QByteArray status;
        bool kernelThread;
    } cases[] = {
        {"Name:\tkworker/0:1\nUid:\t0\t0\t0\t0\nKthread:\t1\nThreads:\t1\n", true},
        {"Name:\tbash\nUid:\t0\t0\t0\t0\nKthread:\t0\n", false},
        // Kernels without the line tell nothing.
        {"Name:\tkthreadd\nPPid:\t0\nUid:\t0\t0\t0\t0\n", false},
        // Only a line of its own counts, not a name that reads like one.
        {"Name:\tKthread:\t1\nUid:\t0\n", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProcessTable::isKernelThread(c.status), c.kernelThread) << c.status.constData();
}

TEST(ProcessTable, WidensCutShortNames)
{
    // The kernel keeps 15 bytes of a name.
    EXPECT_EQ(ProcessTable::displayName("Code Helper (Re", "/opt/x/Code Helper (Renderer)"),
              QStringLiteral("Code Helper (Renderer)"));
    // A 15-byte name is widened only if the executable's file name begins with it. This one does
    // not, so the short name stays.
    EXPECT_EQ(ProcessTable::displayName("Code Helper (Re", "/opt/x/other"), QStringLiteral("Code Helper (Re"));
    // Four bytes were never cut, so node is kept although the executable's name begins with the
    // same letters.
    EXPECT_EQ(ProcessTable::displayName("node", "/usr/bin/nodejs"), QStringLiteral("node"));
    EXPECT_EQ(ProcessTable::displayName("", "/usr/bin/python3.11"), QStringLiteral("python3.11"));
    // With no name, the executable's file name stands in, without the " (deleted)" that Linux
    // appends to the link of a removed file.
    EXPECT_EQ(ProcessTable::displayName("", "/usr/bin/tool (deleted)"), QStringLiteral("tool"));
    EXPECT_EQ(ProcessTable::displayName("", ""), QString());
}

// Gives each test its own temporary directory, removed with the fixture, and options that read a
// proc folder inside it. That folder does not exist until a test builds a PolicyFakeProc, which
// the test for a table that cannot be established relies on.
class ProcessTableFake : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString procRoot() const { return dir.path() + QStringLiteral("/proc"); }
    ProcessTable::Options options() const
    {
        ProcessTable::Options o;
        o.procRoot = procRoot();
        // Ownership is judged against this number, not against the account running the tests, so
        // the fake entries give the same result everywhere.
        o.uid = 1000;
        return o;
    }

    QTemporaryDir dir;
};

TEST_F(ProcessTableFake, ListsOnlyTheUsersProcessesInOrder)
{
    PolicyFakeProc proc(procRoot());
    proc.add({.pid = 10,
              .realUid = 1000,
              .comm = "bash",
              .exe = "/usr/bin/bash",
              .cmdline = PolicyFakeProc::record({"-bash"})});
    proc.add({.pid = 11, .realUid = 0, .comm = "sshd", .exe = "/usr/sbin/sshd"});
    proc.add({.pid = 12,
              .realUid = 1000,
              .comm = "node",
              .exe = "/usr/bin/node",
              .cmdline = PolicyFakeProc::record({"node", "/opt/cli.js"})});
    // Entries whose names are not numbers must be passed over, folders and plain files alike; they
    // are neither processes nor a reason for the reading to fail.
    policyMakeFolder(procRoot() + QStringLiteral("/self"));
    policyMakeFolder(procRoot() + QStringLiteral("/sys"));
    policyWriteFile(procRoot() + QStringLiteral("/uptime"), "1.0 2.0\n");

    const auto processes = ProcessTable::currentUserProcesses(options());
    ASSERT_TRUE(processes);
    ASSERT_EQ(processes->size(), 2);
    // The values stand for pid, name, executable path, arguments and whether the arguments were
    // unavailable. The arguments show that the leading dash of a login shell is kept.
    EXPECT_EQ(processes->at(0), (ProcessInfo{10, "bash", "/usr/bin/bash", {"-bash"}, false}));
    EXPECT_EQ(processes->at(1), (ProcessInfo{12, "node", "/usr/bin/node", {"node", "/opt/cli.js"}, false}));
}

// Names come from the status text unless the kernel escaped them there; readers on several
// threads each take their share of the process numbers.
// A file is held open when a descriptor of one of the user's processes leads to it; what
// cannot be looked at makes the answer unknown, never "free".
TEST_F(ProcessTableFake, TellsWhetherAProcessOfTheUserHoldsAFileOpen)
{
    PolicyFakeProc proc(procRoot());
    proc.add({.pid = 30, .realUid = 1000, .comm = "session"});
    proc.add({.pid = 31, .realUid = 0, .comm = "other"});
    const QString held = dir.filePath("held.log");
    const QString free = dir.filePath("free.log");
    const QString others = dir.filePath("others.log");
    for (const QString &path : {held, free, others})
        policyWriteFile(path, "x");
    // Makes a descriptor the way proc shows it, as a symbolic link in the process's fd folder. The
    // assertion inside leaves only this lambda when it fails; the test itself goes on.
    const auto descriptor = [this](int pid, const char *fd, const QString &target) {
        const QString folder = procRoot() + QStringLiteral("/%1/fd").arg(pid);
        policyMakeFolder(folder);
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                            QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(fd)).constData()),
                  0);
    };
    descriptor(30, "2", held);
    // The target was never created. A descriptor that leads nowhere must not make the answers for
    // other files unknown.
    descriptor(30, "7", dir.filePath("gone.log"));
    descriptor(31, "1", others);
    const QString link = dir.filePath("link.log");
    // A second path to the held file. The question is about the entry named, not what it leads to,
    // so `held` is in use while `link` is not.
    ASSERT_EQ(::symlink(QFile::encodeName(held).constData(), QFile::encodeName(link).constData()), 0);

    // The answer has three states, and comparing with true or false also fails on an unknown one;
    // a plain truth test would confuse unknown with free.
    EXPECT_EQ(ProcessTable::isHeldOpen(held, options()), true);
    EXPECT_EQ(ProcessTable::isHeldOpen(free, options()), false);
    EXPECT_EQ(ProcessTable::isHeldOpen(others, options()), false); // another user's process
    EXPECT_EQ(ProcessTable::isHeldOpen(link, options()), false);   // the link itself is not open
    EXPECT_EQ(ProcessTable::isHeldOpen(dir.filePath("missing.log"), options()), false);
    // Several entries from one reading give each the answer it gets alone, in their order.
    using Answers = QList<std::optional<bool>>;
    const QString missingFile = dir.filePath("missing.log");
    // The held file is asked about twice, at the second and last place. Both must answer true, so
    // a lookup keyed by file has to serve repeats.
    EXPECT_EQ(ProcessTable::areHeldOpen({free, held, others, link, missingFile, held}, options()),
              (Answers{false, true, false, false, false, true}));
    EXPECT_EQ(ProcessTable::areHeldOpen({}, options()), Answers());

    // A living process whose descriptors cannot be listed: unknown, unless another holds it.
    proc.add({.pid = 32, .realUid = 1000, .comm = "closed"});
    // A plain file where the fd folder belongs makes the listing fail while process 32 still
    // counts as alive.
    policyWriteFile(procRoot() + QStringLiteral("/32/fd"), "not a folder");
    EXPECT_EQ(ProcessTable::isHeldOpen(free, options()), std::nullopt);
    EXPECT_EQ(ProcessTable::isHeldOpen(held, options()), true);
    // One closed process affects only the undecided entry: `free` becomes unknown, `held` is
    // settled by process 30, and a file that does not exist cannot be held by anyone.
    EXPECT_EQ(ProcessTable::areHeldOpen({free, held, missingFile}, options()), (Answers{std::nullopt, true, false}));

    // No table: unknown, except where nothing is there.
    ProcessTable::Options missing = options();
    missing.procRoot = dir.filePath("no-proc");
    EXPECT_EQ(ProcessTable::isHeldOpen(free, missing), std::nullopt);
    EXPECT_EQ(ProcessTable::areHeldOpen({held, missingFile}, missing), (Answers{std::nullopt, false}));
}

// On the real table a file this process holds open is never reported free.
TEST(ProcessTableLive, AFileThisProcessHoldsIsNeverReportedFree)
{
    // The directory is declared before the file, so the file is closed before the directory is
    // removed. The file stays open until the end of the test, which the check depends on.
    QTemporaryDir dir;
    QFile file(dir.filePath("open.log"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Both true and unknown pass, because the real table may not be readable in full; only a
    // definite "free" is wrong.
    EXPECT_NE(ProcessTable::isHeldOpen(file.fileName()), std::optional<bool>(false));
}

TEST_F(ProcessTableFake, TakesNamesFromStatusAndSplitsTheTableIntoShares)
{
    PolicyFakeProc proc(procRoot());
    proc.add({.pid = 80, .realUid = 1000, .comm = "plain"});
    proc.add({.pid = 81, .realUid = 1000, .comm = "back\\slash"});
    proc.add({.pid = 82, .realUid = 1000, .comm = "line\nfeed"});
    proc.add({.pid = 83, .realUid = 1000, .comm = "odd"});

    // A failed reading becomes an empty list here, so it shows up as a mismatch in the comparison
    // and is never dereferenced.
    const auto names = [](const std::optional<QList<ProcessInfo>> &processes) {
        QStringList out;
        for (const ProcessInfo &p : processes.value_or(QList<ProcessInfo>()))
            out << p.name;
        return out;
    };
    // The names must come out as they were written, with one backslash and a real line feed, not
    // in the escaped form of the status text.
    EXPECT_EQ(names(ProcessTable::currentUserProcesses(options())),
              (QStringList{"plain", "back\\slash", "line\nfeed", "odd"}));
    ProcessTable::Options share = options();
    // With two shares, share 1 of the pids 80 to 83 holds 81 and 83. The other two belong to share
    // 0, so together the shares cover the table without overlap.
    share.shards = 2;
    share.shard = 1;
    EXPECT_EQ(names(ProcessTable::currentUserProcesses(share)), (QStringList{"back\\slash", "odd"}));
}

// Readers that share one listing read every process once between them, whichever thread
// takes which; the table of them all is the table one reader makes alone.
TEST_F(ProcessTableFake, ReadersSharingOneListingReadEachProcessOnce)
{
    PolicyFakeProc proc(procRoot());
    // Every fifth pid belongs to root: 12 of the 60, which leaves the 48 expected below.
    for (qint32 pid = 100; pid < 160; ++pid)
        proc.add({.pid = pid, .realUid = pid % 5 == 0 ? 0u : 1000u, .comm = "p" + QByteArray::number(pid)});
    const auto alone = ProcessTable::currentUserProcesses(options());
    ASSERT_TRUE(alone);
    ASSERT_EQ(alone->size(), 48);

    const auto listing = ProcessTable::ProcessListing::list(procRoot());
    ASSERT_TRUE(listing);
    // The listing counts all 60 entries, root's included, since ownership is judged only when a
    // reader opens an entry.
    EXPECT_EQ(listing->size(), 60u);
    ProcessTable::Options shared = options();
    shared.listing = listing;
    // One slot for each reader, made before the threads start. The vector does not grow
    // afterwards, so the references the threads hold stay valid and no two threads write to the
    // same slot.
    std::vector<std::optional<QList<ProcessInfo>>> parts(3);
    {
        std::vector<std::thread> readers;
        for (auto &part : parts)
            readers.emplace_back([&part, &shared] { part = ProcessTable::currentUserProcesses(shared); });
        // All readers must be done before the slots are read; joining them is also what makes
        // their results visible to this thread.
        for (std::thread &reader : readers)
            reader.join();
    }
    QList<ProcessInfo> together;
    for (const auto &part : parts) {
        // A reader that got no entries still has to return a list, even if an empty one; an absent
        // value would mean that its reading failed.
        ASSERT_TRUE(part);
        EXPECT_TRUE(std::is_sorted(part->begin(), part->end(),
                                   [](const ProcessInfo &a, const ProcessInfo &b) { return a.pid < b.pid; }));
        together.append(*part);
    }
    // Each part is ordered in itself, but their pids interleave, so the joined list needs sorting
    // before it can equal the table of the single reader. A process read twice would remain as a
    // repeat and fail the comparison.
    std::sort(together.begin(), together.end(),
              [](const ProcessInfo &a, const ProcessInfo &b) { return a.pid < b.pid; });
    EXPECT_EQ(together, *alone);
    // Once taken, a listing hands out nothing more.
    EXPECT_EQ(ProcessTable::currentUserProcesses(shared), QList<ProcessInfo>());
    EXPECT_FALSE(ProcessTable::ProcessListing::list(dir.filePath("no-proc")));
}

// Files are read whole whether they fit the buffer's part on the stack or not, the same
// buffer serves several reads, and a record past the bound is refused.
TEST_F(ProcessTableFake, ReadsFilesOfEverySizeThroughOneBuffer)
{
    PolicyFakeProc proc(procRoot());
    proc.add({.pid = 5, .realUid = 1000, .comm = "a"});
    const QString folder = procRoot() + QStringLiteral("/5/");
    const ProcessTable::ProcessFolder open(5, procRoot());
    ASSERT_TRUE(open.isOpen());
    ProcessTable::ProcFileBuffer buffer;
    // The sizes lie just below, at and just above 16384, go on to larger ones, and end with the
    // largest record accepted. Zero is there because an empty file is a valid result, not a
    // failure.
    for (const qsizetype size :
         std::initializer_list<qsizetype>{0, 1, 16383, 16384, 16385, 32768, 40000, ProcessTable::maxRecordBytes}) {
        QByteArray text(size, 'x');
        // Marks every 997th byte with a varying letter, a at 0 and j at 997, since 997 % 26 = 9.
        // Plain filler would hide a block that was repeated, lost or shifted.
        for (qsizetype i = 0; i < size; i += 997)
            text[i] = char('a' + i % 26);
        policyWriteFile(folder + QStringLiteral("environ"), text);
        const auto read = open.read("environ", buffer);
        ASSERT_TRUE(read) << size;
        // The result is checked before the next read through the same buffer, which may overwrite
        // what it refers to.
        EXPECT_EQ(*read, text) << size;
        EXPECT_EQ(open.read("environ"), text) << size;
        // A small file right after a large one.
        EXPECT_EQ(open.read("comm", buffer), QByteArrayView("a\n")) << size;
    }
    policyWriteFile(folder + QStringLiteral("environ"), QByteArray(ProcessTable::maxRecordBytes + 1, 'x'));
    // Cleared first, so that the E2BIG below can only come from this read and not from an earlier
    // call.
    errno = 0;
    EXPECT_FALSE(open.read("environ", buffer));
    EXPECT_EQ(errno, E2BIG);
    EXPECT_FALSE(open.read("environ"));
    EXPECT_FALSE(open.read("missing", buffer));
    // There is no process 6. Its folder does not open, and reading through it has to fail quietly.
    EXPECT_FALSE(ProcessTable::ProcessFolder(6, procRoot()).read("comm", buffer));
}

TEST_F(ProcessTableFake, MarksUnreadableArgumentsAndReadsOnlyWhatIsWanted)
{
    PolicyFakeProc proc(procRoot());
    proc.add({.pid = 20, .realUid = 1000, .comm = "node", .exe = "/usr/bin/node"});  // no cmdline
    // An empty record is treated like an absent one: the process is running something, but what it
    // was started with is not known.
    proc.add({.pid = 21, .realUid = 1000, .comm = "deno", .cmdline = QByteArray()}); // zombie: empty
    proc.add({.pid = 22, .realUid = 1000, .comm = "vim", .cmdline = PolicyFakeProc::record({"vim", "x"})});

    ProcessTable::Options o = options();
    // The filter is asked once the name is known and before the arguments are read, so it can
    // decide by name.
    o.wantsArguments = [](const ProcessInfo &p) { return p.name != QLatin1String("vim"); };
    const auto processes = ProcessTable::currentUserProcesses(o);
    ASSERT_TRUE(processes);
    ASSERT_EQ(processes->size(), 3);
    EXPECT_TRUE(processes->at(0).argumentsUnavailable);
    EXPECT_TRUE(processes->at(1).argumentsUnavailable);
    // No executable was given, yet the entry stays in the table with an empty path, because its
    // name is enough to identify it.
    EXPECT_EQ(processes->at(1).executablePath, QString());
    // Arguments that were not asked for are empty but not marked unavailable. A caller can thus
    // tell "not wanted" from "could not be read".
    EXPECT_FALSE(processes->at(2).argumentsUnavailable);
    EXPECT_TRUE(processes->at(2).arguments.isEmpty());
}

TEST_F(ProcessTableFake, FailsClosedWhenTheTableCannotBeEstablished)
{
    // No /proc at all.
    EXPECT_FALSE(ProcessTable::currentUserProcesses(options()));

    // A process of the user with neither name nor executable that is still there.
    {
        PolicyFakeProc proc(procRoot());
        proc.add({.pid = 30, .realUid = 1000, .comm = "ok"});
        // One process that cannot be named spoils the whole table, although process 30 is in
        // order: a list that silently left it out would look complete.
        proc.add({.pid = 31, .realUid = 1000});
        EXPECT_FALSE(ProcessTable::currentUserProcesses(options()));
    }
    // Process 31 must be gone before the next case, or it would make that reading fail too and
    // hide what the case is meant to show.
    QDir(procRoot()).removeRecursively();

    // A status without its Uid line cannot be judged.
    {
        PolicyFakeProc proc(procRoot());
        // The status is there but has no owner in it, so the process might be the user's. It is
        // not skipped, as one with no status at all would be.
        proc.add({.pid = 40, .realUid = std::nullopt, .comm = "odd"});
        EXPECT_FALSE(ProcessTable::currentUserProcesses(options()));
    }
}

// Each process that goes into the table is shown once to `inspect` with its folder open;
// skipped ones are not.
TEST_F(ProcessTableFake, InspectsEachListedProcessThroughItsOpenFolder)
{
    PolicyFakeProc proc(procRoot());
    proc.add({.pid = 90, .realUid = 1000, .comm = "a", .cgroup = "0::/a\n"});
    proc.add({.pid = 91, .realUid = 0, .comm = "root", .cgroup = "0::/root\n"});
    // Left out for a different reason than process 91: the owner fits, but the zombie has ended.
    proc.add({.pid = 92, .realUid = 1000, .comm = "gone", .state = "Z (zombie)"});
    proc.add({.pid = 93, .realUid = 1000, .comm = "b", .cgroup = "0::/b\n"});

    ProcessTable::Options o = options();
    QList<QPair<qint32, QByteArray>> seen;
    // The folder passed in belongs to the process being shown, so the cgroup text has to match the
    // pid. A read that fails is recorded as "unreadable" and breaks the comparison below.
    o.inspect = [&seen](const ProcessInfo &process, const ProcessTable::ProcessFolder &folder) {
        seen.append({process.pid, folder.read("cgroup").value_or("unreadable")});
    };
    const auto processes = ProcessTable::currentUserProcesses(o);
    ASSERT_TRUE(processes);
    EXPECT_EQ(processes->size(), 2);
    EXPECT_EQ(seen, (QList<QPair<qint32, QByteArray>>{{90, "0::/a\n"}, {93, "0::/b\n"}}));
}

TEST_F(ProcessTableFake, SkipsProcessesThatEnded)
{
    PolicyFakeProc proc(procRoot());
    // A folder with no status file is what a process leaves when it ends between the listing and
    // the read. It is skipped, and the rest of the table stands.
    proc.add({.pid = 50, .realUid = 1000, .comm = "gone", .writeStatus = false});
    proc.add({.pid = 51, .realUid = 1000, .comm = "here"});
    const auto processes = ProcessTable::currentUserProcesses(options());
    ASSERT_TRUE(processes);
    ASSERT_EQ(processes->size(), 1);
    EXPECT_EQ(processes->first().name, QStringLiteral("here"));
}

TEST(ProcessTable, TellsEndedProcessesFromLivingOnes)
{
    // Zombie and dead count as ended unless the Threads line tells of more than one thread;
    // without that line the state alone decides. Without a state the process is taken to be
    // living, so it is not dropped by mistake.
    const struct
    {
        QByteArray status;
        bool ended;
    } cases[] = {
        {"Name:\tpython3\nState:\tZ (zombie)\nUid:\t1000\nThreads:\t1\n", true},
        {"State:\tX (dead)\nThreads:\t1\n", true},
        {"State:\tZ (zombie)\n", true},
        // A leader that exited while its other threads run.
        {"State:\tZ (zombie)\nThreads:\t4\n", false},
        {"State:\tS (sleeping)\nThreads:\t1\n", false},
        {"State:\tR (running)", false},
        {"Name:\tx\n", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ProcessTable::hasEnded(c.status), c.ended) << c.status.constData();
}

// A process that ends while the table is read is left out, whichever read it failed; the
// rest of the table stands.
TEST_F(ProcessTableFake, LeavesOutProcessesThatEndWhileTheTableIsRead)
{
    PolicyFakeProc proc(procRoot());
    proc.add({.pid = 70, .realUid = 1000, .comm = "python3", .state = "Z (zombie)"});
    // Its leader is a zombie, but with three threads the process still runs and has to stay in the
    // table.
    proc.add({.pid = 71, .realUid = 1000, .comm = "node", .state = "Z (zombie)", .threads = 3});
    proc.add({.pid = 72, .realUid = 1000, .comm = "python3", .cmdline = PolicyFakeProc::record({"python3", "x.py"})});
    proc.add({.pid = 73, .realUid = 1000, .comm = "bash"});

    // Process 72 ends after its name was read and before its arguments are.
    ProcessTable::Options o = options();
    // The filter serves as a hook at the right moment. It deletes the folder of process 72 and
    // then returns true, so the arguments are looked for and the read fails. The entry must vanish
    // then, not stay with its arguments marked unavailable.
    o.wantsArguments = [this](const ProcessInfo &p) {
        if (p.pid == 72)
            QDir(procRoot() + QStringLiteral("/72")).removeRecursively();
        return p.name != QLatin1String("bash");
    };
    const auto processes = ProcessTable::currentUserProcesses(o);
    ASSERT_TRUE(processes);
    QList<qint32> pids;
    for (const ProcessInfo &p : *processes)
        pids << p.pid;
    EXPECT_EQ(pids, (QList<qint32>{71, 73}));
    // The leader with living threads keeps its name; its arguments are not known.
    EXPECT_TRUE(processes->first().argumentsUnavailable);
}

TEST(ProcessTableLive, LeavesOutAZombieChild)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit so that it runs none of the exit handlers and flushes none of
    // the output buffers copied from the test program.
    if (child == 0)
        ::_exit(0);
    // Not reaped yet: a zombie until waitpid below.
    for (int i = 0; i < 200; ++i) {
        const auto status = ProcessTable::readProcessFile(qint32(child), "status");
        if (status && ProcessTable::hasEnded(*status))
            break;
        ::usleep(5000);
    }
    // The table has to be read before waitpid, since reaping removes the zombie and there would be
    // nothing left to leave out. The assertions come after it, so a failure does not leave the
    // child unreaped.
    const auto processes = ProcessTable::currentUserProcesses();
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(processes);
    EXPECT_TRUE(std::none_of(processes->begin(), processes->end(),
                             [child](const ProcessInfo &p) { return p.pid == qint32(child); }));
}

TEST_F(ProcessTableFake, ReadsArgumentsEnvironmentAndFilesOfOneProcess)
{
    PolicyFakeProc proc(procRoot());
    QStringList arguments{"node"};
    // Together with "node" this makes 301 arguments, more than the limit of 128 used in the first
    // check below.
    for (int i = 0; i < 300; ++i)
        arguments << QStringLiteral("arg%1").arg(i);
    proc.add({.pid = 60,
              .realUid = 1000,
              .comm = "node",
              .cmdline = PolicyFakeProc::record(arguments),
              .environ = PolicyFakeProc::record({"HOME=/home/u", "XCODE_RUNNING_FOR_PLAYGROUNDS=1"}),
              .cgroup = "0::/user.slice/app.slice/app-gnome-org.gnome.Terminal-42.scope\n"});
    // One byte over the accepted size. Such a record is refused as a whole, not cut, so the result
    // is absent and not one shortened argument.
    proc.add({.pid = 61, .realUid = 1000, .comm = "big", .cmdline = QByteArray(ProcessTable::maxRecordBytes + 1, 'a')});

    EXPECT_EQ(ProcessTable::readArguments(60, procRoot(), 128, 512)->size(), 128);
    EXPECT_EQ(ProcessTable::readArguments(60, procRoot())->size(), 301);
    EXPECT_FALSE(ProcessTable::readArguments(61, procRoot()));
    EXPECT_FALSE(ProcessTable::readArguments(99, procRoot()));
    EXPECT_TRUE(
        ProcessTable::readEnvironment(60, procRoot())->contains(QStringLiteral("XCODE_RUNNING_FOR_PLAYGROUNDS=1")));
    // Process 61 exists but was given no environment, which has to read as unknown and not as an
    // empty list.
    EXPECT_FALSE(ProcessTable::readEnvironment(61, procRoot()));
    EXPECT_TRUE(ProcessTable::readProcessFile(60, "cgroup", procRoot())->contains("Terminal"));
}

TEST(ProcessTableLive, FindsThisProcess)
{
    const auto processes = ProcessTable::currentUserProcesses();
    ASSERT_TRUE(processes);
    const qint32 self = qint32(::getpid());
    const auto it =
        std::find_if(processes->begin(), processes->end(), [&](const ProcessInfo &p) { return p.pid == self; });
    ASSERT_NE(it, processes->end());
    // The table reports the path the kernel resolved, so symbolic links in the program's own path
    // have to be resolved before the two can be equal.
    const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    EXPECT_EQ(it->executablePath, executable);
    // The name has to be the end of the path. For a program name of more than 15 bytes, this holds
    // only if the cut name was widened.
    EXPECT_TRUE(executable.endsWith(it->name)) << it->name.toStdString();
    EXPECT_FALSE(it->argumentsUnavailable);
    ASSERT_FALSE(it->arguments.isEmpty());
    // The first argument is whatever the program was started with, perhaps a relative path, so
    // only the file names are compared.
    EXPECT_EQ(QFileInfo(it->arguments.first()).fileName(), QFileInfo(executable).fileName());
    EXPECT_TRUE(ProcessTable::readEnvironment(self));
}
