/*
 * Tests a scanner that finds files of equal content, keeps one file of a set and reports the rest
 * as junk items. Files with chosen bytes and dates are written below a fresh temporary folder,
 * then scanned as a whole or passed through the scanner's steps: collecting, hashing a prefix,
 * hashing whole contents, grouping into sets and building items. Counting hooks show how much was
 * read, and runs with one hashing thread are compared with runs on four. Results depend on
 * modification dates and on name order within a folder, so both are set on purpose in the data.
 */
#include "Services/DuplicateScanner.h"

#include "Services/DuplicateDigest.h"

#include "Platform/HomeFolder.h"
#include "Platform/PackageFolders.h"
#include "Foundation/Localization.h"
#include "Services/PathProtector.h"

#include "Platform/NativePath.h"
#include "support/ByteNames.h"
#include "support/Unprivileged.h"
#include "support/DuplicateFixtures.h"
#include "support/ProcessFixtures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The unit of the read counts below: a whole-file read announces itself once per MiB, so a 3 MiB
// file gives three heartbeats.
constexpr qint64 MiB = 1048576;
constexpr qint64 prefixBytes = DuplicateScanner::prefixLength;
// Seconds since the epoch in UTC. The three values ascend, so a file dated year2021 is the keeper
// over equal files dated later.
constexpr qint64 year2021 = 1609459200; // 2021-01-01
constexpr qint64 year2022 = 1640995200;
constexpr qint64 year2023 = 1672531200;

using DuplicateScanner::FileEntry;

// Tallies filled by the hooks of countingHooks. They add up over scans that share one object, so a
// test that needs the figures of a single scan makes a new one.
struct Counters
{
    // One per read of file data: one for a prefix and one for each MiB of a whole file.
    int heartbeats = 0;
    // One per file met by the walk, counted before size is considered, so files below the minimum
    // are included.
    int visits = 0;
    // Number of times the scanner asked whether to stop. The cancellation test uses the total of a
    // full run as the range of points to stop at.
    int polls = 0;
};

// Hooks that count their calls; `cancelAfterPolls` makes isCancelled answer true from
// that poll on.
ScanHooks countingHooks(Counters &counters, int cancelAfterPolls = -1)
{
    // The lambdas hold a reference to the counters, so the counters must outlive the hooks.
    ScanHooks hooks;
    hooks.isCancelled = [&counters, cancelAfterPolls] {
        // Counted before the comparison, so a limit of 0 cancels at the first poll and a limit of
        // 2 answers false twice and true from the third poll. The default of -1 fails the first
        // condition and lets the scan run through.
        ++counters.polls;
        return cancelAfterPolls >= 0 && counters.polls > cancelAfterPolls;
    };
    hooks.visit = [&counters] { ++counters.visits; };
    hooks.heartbeat = [&counters] { ++counters.heartbeats; };
    return hooks;
}

// The first member is the thread count. With one thread the order and number of reads are fixed,
// which makes exact heartbeat counts possible.
const DuplicateScanner::Options serial{1, {}};
// Four threads select the parallel paths, whose walk and read counts may differ from the serial
// ones while the reported sets must not.
const DuplicateScanner::Options parallel{4, {}};

} // namespace

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder and
// cannot see files written by another.
class DuplicateScannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test goes on to write
        // below an empty root.
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
    }

    // Turns a name relative to the temporary folder into the full path that results are compared
    // with; p("a") is root + "/a".
    QString p(const QString &relative) const { return root + QLatin1Char('/') + relative; }
    // Returns the path of the written file, which tests keep as the expected url or relatedPath.
    // The date defaults to the middle year, so a file can be made older or newer than a default
    // one.
    QString write(const QString &relative, const QByteArray &content, qint64 modified = year2022) const
    {
        return duplicatesWriteFile(p(relative), content, modified);
    }
    // Scans with the standard limits. The standard minimum is 1 MiB, as MinimumSizeIsInclusive
    // pins down, so tests with shorter files call the scanner's functions directly with a minimum
    // of 1.
    ScanOutcome scan(const QStringList &roots, const ScanHooks &hooks = {},
                     const DuplicateScanner::Options &options = {}) const
    {
        return DuplicateScanner::scan(roots, DuplicateScanner::standardMinimumSize,
                                      DuplicateScanner::standardMaximumFiles, hooks, options);
    }
    // Takes the paths out in item order. Callers turn the list into a set where copies may come in
    // either order.
    static QStringList urls(const QList<JunkItem> &items)
    {
        QStringList out;
        for (const JunkItem &item : items)
            out << item.url;
        return out;
    }

    // Removes the folder and its content when the fixture is destroyed, so tests need no clean-up
    // of their own for ordinary names.
    QTemporaryDir dir;
    QString root;
};

TEST_F(DuplicateScannerTest, ThreeCopiesAcrossFoldersKeepTheOldest)
{
    // The folder named here is not created, so there are no tables to load and the texts come out
    // as the Chinese source strings. The bundle is declared before the override because locals are
    // destroyed in reverse order: the override ends while its bundle still exists.
    const LocalizationBundle chinese(dir.path() + QStringLiteral("/no-tables"), {"zh-Hans"});
    LocalizationBundle::ScopedMainOverride scoped(chinese);
    // The extra 17 bytes make the length no multiple of 1 MiB, so the whole-file hash has to take
    // in a short last piece.
    const QByteArray content = duplicatesContent(2 * MiB + 17, 1);
    const QString oldest = write(QStringLiteral("a/photo.jpg"), content, year2021);
    const QString middle = write(QStringLiteral("b/deep/er/photo copy.jpg"), content, year2022);
    const QString newest = write(QStringLiteral("c/photo (2).jpg"), content, year2023);

    for (const auto &options : {serial, parallel}) {
        // The newest root first: the keeper is chosen by date, not by walk order.
        const ScanOutcome outcome = scan({p("c"), p("b"), p("a")}, {}, options);
        EXPECT_TRUE(outcome.warnings.isEmpty());
        ASSERT_EQ(outcome.items.size(), 2);
        const QStringList found = urls(outcome.items);
        // Compared as a set because the two copies have equal sizes, and this test makes no demand
        // on which is listed first.
        EXPECT_EQ(QSet<QString>(found.begin(), found.end()), (QSet<QString>{middle, newest}));
        for (const JunkItem &item : outcome.items) {
            EXPECT_FALSE(item.id.isNull());
            EXPECT_EQ(item.category, JunkCategory::duplicate);
            EXPECT_EQ(item.ruleID, QStringLiteral("user.duplicates"));
            EXPECT_EQ(item.ruleTitle, QStringLiteral("重复文件"));
            EXPECT_EQ(item.kind, ItemKind::file);
            EXPECT_EQ(item.risk, Risk::caution);
            // The size and date on the item must be those of the copy itself, since that is the
            // file that would be removed, not those of the keeper.
            EXPECT_EQ(item.allocatedSize, FileStat::info(item.url)->allocatedSize);
            EXPECT_EQ(item.lastModified, FileStat::info(item.url)->modificationDate);
            EXPECT_EQ(item.relatedPath, oldest);
            // Counts the other members of the set, keeper included: three equal files give 2 for
            // each copy.
            EXPECT_EQ(item.relatedCount, 2);
            EXPECT_EQ(item.reason, QStringLiteral("与另外 2 个文件内容完全相同；保留的是：") + oldest);
            EXPECT_EQ(item.consequence, QStringLiteral("删除这份副本不会丢内容，但请确认保留的那份还在原处。"));
            EXPECT_FALSE(item.displayName);
            EXPECT_FALSE(item.groupTitle);
        }
    }
}

// A keeper named with a byte that is not UTF-8, in a folder named so too: its copy's reason
// spells the byte out as every name is shown, and the path the page acts on keeps it.
TEST_F(DuplicateScannerTest, TheKeepersPathIsShownWithItsBytesSpeltOut)
{
    const LocalizationBundle chinese(dir.path() + QStringLiteral("/no-tables"), {"zh-Hans"});
    LocalizationBundle::ScopedMainOverride scoped(chinese);
    // Built as raw bytes for the system calls. In UTF-8, 0xe9 opens a three-byte sequence, and no
    // continuation bytes follow it here, so the name is not valid UTF-8.
    const std::string folder = NativePath::encode(root).toStdString() + "/caf\xe9";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    // Given a name so that it lasts until the test ends; an unnamed temporary would be destroyed
    // at the semicolon, before the folder has been used.
    const ByteNames::RemovedAtEnd removed{NativePath::decode(folder)};
    const std::string content = duplicatesContent(MiB, 3).toStdString();
    const std::string keeper = folder + "/caf\xe9.png";
    // The space after the escape matters: a hex escape takes in as many hex digits as follow, so a
    // "c" directly after \xe9 would become part of the number.
    const std::string copy = folder + "/caf\xe9 copy.png";
    for (const auto &[path, seconds] : {std::pair{keeper, year2021}, std::pair{copy, year2022}}) {
        ASSERT_TRUE(writeWholeFile(path, content));
        // The first entry is the access time and the second the modification time. The second one
        // decides that the file from 2021 is kept.
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    const ScanOutcome outcome = scan({NativePath::decode(folder)});
    ASSERT_EQ(outcome.items.size(), 1);
    // Encoded back to bytes before comparing, which proves the path survives the trip through
    // QString. A path with a replacement character in it would name no file on disk.
    EXPECT_EQ(NativePath::encode(outcome.items[0].url).toStdString(), copy);
    EXPECT_EQ(NativePath::encode(outcome.items[0].relatedPath.value_or(QString())).toStdString(), keeper);
    // The doubled backslash stands for one in the text, so the reader sees the four characters
    // \xe9 in place of the byte, in the folder name as well as in the file name.
    EXPECT_EQ(outcome.items[0].reason, QStringLiteral("与另外 1 个文件内容完全相同；保留的是：") + root
                                           + QStringLiteral("/caf\\xe9/caf\\xe9.png"));
}

TEST_F(DuplicateScannerTest, TextsFollowTheStringTables)
{
    const QByteArray content = duplicatesContent(MiB, 2);
    const QString keeper = write(QStringLiteral("x/one"), content, year2021);
    write(QStringLiteral("x/two"), content, year2022);

    // Takes the tables from the Qt resources compiled into the program. As above, the bundle has
    // to be declared ahead of the override that uses it.
    const LocalizationBundle english(QStringLiteral(":/strings"), {"en-US"});
    LocalizationBundle::ScopedMainOverride scoped(english);
    const ScanOutcome outcome = scan({p("x")});
    ASSERT_EQ(outcome.items.size(), 1);
    EXPECT_EQ(outcome.items[0].reason,
              QStringLiteral("Identical in content to 1 other files; the one kept is: ") + keeper);
    EXPECT_EQ(outcome.items[0].consequence,
              QStringLiteral("Removing this copy loses no content, but make sure the kept one is still in place."));
    EXPECT_EQ(outcome.items[0].ruleTitle, QStringLiteral("重复文件")); // stored untranslated
}

TEST_F(DuplicateScannerTest, MinimumSizeIsInclusive)
{
    // One byte to either side of the limit: two equal files of 1048575 bytes give nothing, while
    // 1048576 and 1048577 bytes give one copy.
    const struct
    {
        qint64 size;
        int items;
    } cases[] = {{MiB, 1}, {MiB - 1, 0}, {MiB + 1, 1}};
    for (const auto &c : cases) {
        // A folder of its own for each size keeps the files of earlier rounds out of the scan.
        const QString folder = QStringLiteral("size-%1").arg(c.size);
        const QByteArray content = duplicatesContent(c.size, 3);
        write(folder + QStringLiteral("/a"), content, year2021);
        write(folder + QStringLiteral("/b"), content, year2022);
        EXPECT_EQ(scan({p(folder)}).items.size(), c.items) << c.size;
    }
}

TEST_F(DuplicateScannerTest, ReadsOnlyWhatTheComparisonNeeds)
{
    // Counted with one hashing thread, where every read is announced by one heartbeat.
    const QByteArray base = duplicatesContent(3 * MiB, 4);
    QByteArray otherTail = base;
    // XOR with a value other than zero changes the byte whatever it held, so the contents are sure
    // to differ while the length stays the same.
    otherTail[otherTail.size() - 1] = char(otherTail.back() ^ 0x5a); // same first 64 KiB
    QByteArray otherHead = base;
    otherHead[0] = char(otherHead[0] ^ 0x5a);

    const struct
    {
        // Used as the folder name and in failure messages, so it must be a valid file name and
        // differ between cases.
        const char *name;
        QByteArray second;
        // A different head ends after the two prefix reads. A different tail passes the prefix
        // comparison, so both files are then read whole: 2 + 2 * 3 = 8, the same cost as for an
        // identical pair.
        int heartbeats; // 3 MiB files: 1 read for the prefix, 3 for the whole file
        int items;
    } cases[] = {
        {"different-head", otherHead, 2, 0},
        {"different-tail", otherTail, 2 + 6, 0},
        {"identical", base, 2 + 6, 1},
    };
    for (const auto &c : cases) {
        const QString folder = QString::fromUtf8(c.name);
        write(folder + QStringLiteral("/1"), base, year2021);
        write(folder + QStringLiteral("/2"), c.second, year2022);
        // These three must add no reads. One has a size no other file shares, and the small pair
        // is equal but below the minimum, so it yields no item either.
        write(folder + QStringLiteral("/unique-size"), duplicatesContent(2 * MiB, 5));
        write(folder + QStringLiteral("/small-a"), duplicatesContent(1000, 6));
        write(folder + QStringLiteral("/small-b"), duplicatesContent(1000, 6));
        Counters counters;
        const ScanOutcome outcome = scan({p(folder)}, countingHooks(counters), serial);
        EXPECT_EQ(outcome.items.size(), c.items) << c.name;
        EXPECT_EQ(counters.heartbeats, c.heartbeats) << c.name;
        // Two compared files, one of a unique size and two small ones: the walk announces all five
        // even though three are not opened for comparison.
        EXPECT_EQ(counters.visits, 5) << c.name;
    }
}

TEST_F(DuplicateScannerTest, ParallelScansReadAndFindWhatSerialOnesDo)
{
    // The same files as above, hashed on several threads: the quick prefix hash of files
    // longer than 64 KiB picks the same files to read whole, and the sets come out the same.
    const QByteArray base = duplicatesContent(3 * MiB, 21);
    QByteArray otherTail = base;
    otherTail[otherTail.size() - 1] = char(otherTail.back() ^ 0x5a);
    QByteArray otherHead = base;
    // The last byte inside the prefix, at index prefixBytes - 1. The next variant changes index
    // prefixBytes, the first byte outside, so a prefix read one byte too short or too long would
    // show in the read counts or in the digests.
    otherHead[qsizetype(prefixBytes - 1)] = char(otherHead[qsizetype(prefixBytes - 1)] ^ 0x5a);
    QByteArray pastHead = base;
    pastHead[qsizetype(prefixBytes)] = char(pastHead[qsizetype(prefixBytes)] ^ 0x5a);

    const struct
    {
        const char *name;
        QList<QByteArray> contents;
        int items;
    } cases[] = {
        {"last byte of the prefix", {base, otherHead}, 0},
        {"first byte after it", {base, pastHead}, 0},
        {"different tail", {base, otherTail, base}, 1},
        {"two pairs", {base, otherTail, otherTail, base, otherHead}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QStringLiteral("parallel/") + QString::fromUtf8(c.name);
        // Dates rise by one second per file, so the lowest number in a set is its keeper in both
        // modes and the pairs can be compared exactly.
        for (qsizetype i = 0; i < c.contents.size(); ++i)
            write(folder + QStringLiteral("/%1").arg(i), c.contents[i], year2021 + i);
        Counters serialCounters;
        const ScanOutcome serialOutcome = scan({p(folder)}, countingHooks(serialCounters), serial);
        Counters parallelCounters;
        const ScanOutcome parallelOutcome = scan({p(folder)}, countingHooks(parallelCounters), parallel);
        EXPECT_EQ(serialOutcome.items.size(), c.items);
        QStringList serialPairs;
        for (const JunkItem &item : serialOutcome.items)
            serialPairs << item.url + QLatin1String(" <- ") + item.relatedPath.value_or(QString());
        QStringList parallelPairs;
        for (const JunkItem &item : parallelOutcome.items)
            parallelPairs << item.url + QLatin1String(" <- ") + item.relatedPath.value_or(QString());
        // Sorted because items of equal size may be listed in another order by the two runs; the
        // test is about which pairs are found.
        serialPairs.sort();
        parallelPairs.sort();
        EXPECT_EQ(parallelPairs, serialPairs);
        // Side by side a file no other equals is read no further: never more than serially.
        EXPECT_LE(parallelCounters.heartbeats, serialCounters.heartbeats);
        // The lower bound: the files of a case share one size, so each needs at least its prefix
        // read.
        EXPECT_GE(parallelCounters.heartbeats, qsizetype(c.contents.size()));
    }
}

TEST_F(DuplicateScannerTest, ShortFilesAreReadOnceAndGroupedAsSerially)
{
    // Files no longer than the prefix: a few of one size are read side by side, more of one
    // size one by one; either way each is read once and the sets are the serial ones.
    const QByteArray a = duplicatesContent(prefixBytes, 23);
    QByteArray b = a;
    // Same length but another byte at index 10, so this file lands in the same size group as the
    // two equal ones and has to be told apart by its content.
    b[10] = char(b[10] ^ 0x5a);
    const QByteArray c = duplicatesContent(5000, 24);
    QByteArray d = c;
    d[4999] = char(d[4999] ^ 0x5a);
    const QList<QPair<QString, QByteArray>> files = {
        {QStringLiteral("short/a1"), a},      {QStringLiteral("short/a2"), a},
        {QStringLiteral("short/b"), b},       {QStringLiteral("short/lone"), duplicatesContent(777, 25)},
        {QStringLiteral("short/many/00"), c},
    };
    for (const auto &[name, content] : files)
        write(name, content, year2021);
    // More files of one size than are read side by side: two sets and a file alone.
    const qsizetype many = qsizetype(DuplicateScanner::LockstepReader::maximumFiles) + 3;
    for (qsizetype i = 1; i < many; ++i)
        write(QStringLiteral("short/many/%1").arg(i, 2, 10, QLatin1Char('0')),
              i == 5 ? duplicatesContent(5000, 26) : (i % 2 ? c : d), year2021 + i);
    const auto setsWith = [&](const DuplicateScanner::Options &options, int &heartbeats) {
        Counters counters;
        // Calls findDuplicateSets directly with a minimum of 1 byte, since these files are far
        // below the standard minimum of scan.
        const auto sets = DuplicateScanner::findDuplicateSets({p("short")}, 1, 1000, countingHooks(counters), options);
        heartbeats = counters.heartbeats;
        QList<QStringList> out;
        // value() throws when the search returned nothing, so a run that was stopped fails the
        // test and is not taken for one without duplicates.
        for (const auto &set : sets.value()) {
            QStringList names;
            for (const FileEntry &entry : set)
                names << entry.url.mid(root.size() + 1);
            out << names;
        }
        // Sorts the sets among each other and leaves the order inside a set alone, so a different
        // keeper or member order still counts as a difference.
        std::sort(out.begin(), out.end());
        return out;
    };
    int serialReads = 0;
    int parallelReads = 0;
    const auto serialSets = setsWith(serial, serialReads);
    // The pair a1 and a2, plus the two sets in the folder with many files.
    ASSERT_EQ(serialSets.size(), 3);
    EXPECT_EQ(serialSets[0], (QStringList{QStringLiteral("short/a1"), QStringLiteral("short/a2")}));
    EXPECT_EQ(setsWith(parallel, parallelReads), serialSets);
    // a1, a2 and b take one read each, and so do the files in the folder with many; the file of
    // 777 bytes takes none.
    EXPECT_EQ(serialReads, 3 + many);
    EXPECT_EQ(parallelReads, serialReads);
}

TEST_F(DuplicateScannerTest, QuickPrefixTellsBeginningsApartWithTheDigestsChecks)
{
    const QByteArray base = duplicatesContent(2 * MiB, 22);
    QByteArray inPrefix = base;
    // Changes one bit inside the prefix, which is enough to demand a different value. The next
    // variant differs just past the prefix and must get the same value as the base file.
    inPrefix[100] = char(inPrefix[100] ^ 0x01);
    QByteArray afterPrefix = base;
    afterPrefix[qsizetype(prefixBytes)] = char(afterPrefix[qsizetype(prefixBytes)] ^ 0x01);
    const QByteArray shortFile = duplicatesContent(prefixBytes, 22);
    write(QStringLiteral("quick/base"), base, year2021);
    write(QStringLiteral("quick/copy"), base, year2022);
    write(QStringLiteral("quick/in-prefix"), inPrefix, year2021);
    write(QStringLiteral("quick/after-prefix"), afterPrefix, year2021);
    write(QStringLiteral("quick/short"), shortFile, year2021);
    // Collected with a minimum of 1 byte so that the short file is listed too. The entries hold
    // each file's state at this moment, against which later reads are checked.
    const auto collected = DuplicateScanner::collectFiles({p("quick")}, 1, 10);
    ASSERT_EQ(collected.files.size(), 5);
    DuplicateScanner::Sha256Reader reader;
    // Looks a file up by name and returns its prefix value, or nothing unless the result is ok.
    // The entry is dereferenced without a check, so the name must be one of the five collected.
    const auto quick = [&](const QString &name, int *reads = nullptr) -> std::optional<DuplicateScanner::Digest> {
        const auto entry = std::find_if(collected.files.begin(), collected.files.end(), [&](const FileEntry &file) {
            return file.url == p(QStringLiteral("quick/") + name);
        });
        DuplicateScanner::Digest value;
        // The callback runs before a read and its answer decides whether to go on: true continues,
        // false stops.
        const auto result = reader.quickPrefix(DuplicateScanner::FileRef::of(*entry), prefixBytes, value, [reads] {
            if (reads)
                ++*reads;
            return true;
        });
        if (result != DuplicateScanner::Sha256Reader::Result::ok)
            return std::nullopt;
        return value;
    };
    int reads = 0;
    const auto baseValue = quick(QStringLiteral("base"), &reads);
    ASSERT_TRUE(baseValue);
    // The prefix of a 2 MiB file takes a single read.
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(quick(QStringLiteral("copy")), baseValue);
    EXPECT_EQ(quick(QStringLiteral("after-prefix")), baseValue);
    EXPECT_NE(quick(QStringLiteral("in-prefix")), baseValue);
    // A file no longer than the prefix gets its SHA-256, which is its whole digest.
    const auto shortValue = quick(QStringLiteral("short"));
    ASSERT_TRUE(shortValue);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(shortValue->data()), 32),
              QCryptographicHash::hash(shortFile, QCryptographicHash::Sha256));
    // Shortened after it was listed: no value.
    ASSERT_EQ(::truncate(QFile::encodeName(p("quick/copy")).constData(), MiB), 0);
    EXPECT_FALSE(quick(QStringLiteral("copy")));
    // Told to stop before the read.
    DuplicateScanner::Digest value;
    EXPECT_EQ(reader.quickPrefix(DuplicateScanner::FileRef::of(collected.files[0]), prefixBytes, value,
                                 [] { return false; }),
              DuplicateScanner::Sha256Reader::Result::stopped);
}

TEST_F(DuplicateScannerTest, NothingToCompareOpensNoFile)
{
    write(QStringLiteral("one/only"), duplicatesContent(2 * MiB, 7));
    write(QStringLiteral("one/tiny"), duplicatesContent(10, 7));
    // Shared by the three scans below, so its figures are sums over all of them.
    Counters counters;
    EXPECT_TRUE(scan({}, countingHooks(counters)).items.isEmpty());
    EXPECT_TRUE(scan({p("one")}, countingHooks(counters)).items.isEmpty());
    EXPECT_TRUE(scan({p("missing")}, countingHooks(counters)).items.isEmpty());
    EXPECT_EQ(counters.heartbeats, 0);
    // Both visits come from the second scan, which meets two files. The scan without roots and the
    // one with a missing root add nothing.
    EXPECT_EQ(counters.visits, 2);
}

TEST_F(DuplicateScannerTest, AFileReachedTwiceIsOneFile)
{
    const QByteArray content = duplicatesContent(MiB + 5, 8);
    const QString keeper = write(QStringLiteral("top/a"), content, year2021);
    const QString copy = write(QStringLiteral("top/nested/b"), content, year2022);

    // Repeated, nested, unstandardised and slash-ended roots.
    const QStringList roots = {p("top"), p("top/nested"), p("top/"), p("top/nested/../nested"), p("top")};
    for (const auto &options : {serial, parallel}) {
        const ScanOutcome outcome = scan(roots, {}, options);
        ASSERT_EQ(outcome.items.size(), 1);
        EXPECT_EQ(outcome.items[0].url, copy);
        EXPECT_EQ(outcome.items[0].relatedPath, keeper);
        // Still 1 with five roots: the count is of distinct files, not of the times a file was
        // met.
        EXPECT_EQ(outcome.items[0].relatedCount, 1);
    }

    // A lone file named by two roots is never its own duplicate.
    write(QStringLiteral("lone/x"), content, year2021);
    EXPECT_TRUE(scan({p("lone"), p("lone"), p("lone/.")}).items.isEmpty());

    // Nested roots first: the inner root's walk finds the file first; still one file.
    const auto collected = DuplicateScanner::collectFiles({p("top/nested"), p("top")}, MiB, 100);
    ASSERT_EQ(collected.files.size(), 2);
    // The newer file comes first, which shows that collectFiles returns files in the order found
    // and leaves the ordering by date to a later step.
    EXPECT_EQ(collected.files[0].url, copy);
    EXPECT_EQ(collected.files[1].url, keeper);
}

TEST_F(DuplicateScannerTest, HardLinksAreOneFileAndNeverOfferedAsCopies)
{
    const QByteArray content = duplicatesContent(2 * MiB, 9);

    // Two names of one file and nothing else: no duplicate.
    const QString original = write(QStringLiteral("links/a/file"), content, year2021);
    // Both names lead to the same inode, so their contents are equal by nature although only one
    // file takes up space.
    ASSERT_TRUE(duplicatesMakeHardLink(original, p("links/b/same-file")));
    EXPECT_TRUE(scan({p("links")}).items.isEmpty());

    // With a real copy that is newer, the copy is offered and the linked file kept.
    const QString copy = write(QStringLiteral("links/c/copy"), content, year2023);
    ScanOutcome outcome = scan({p("links")});
    ASSERT_EQ(outcome.items.size(), 1);
    EXPECT_EQ(outcome.items[0].url, copy);
    EXPECT_EQ(outcome.items[0].relatedPath, original);
    // One other file, not two: the second name of the linked file is not counted as a member.
    EXPECT_EQ(outcome.items[0].relatedCount, 1);

    // When the copy is older it is kept, and the linked file is not offered: removing one
    // of its names would free nothing.
    ASSERT_TRUE(duplicatesSetModified(copy, year2021 - 100));
    EXPECT_TRUE(scan({p("links")}).items.isEmpty());
    // Looks at the sets beneath the empty result: the pair is still found, and the linked file is
    // dropped only when items are made from the set.
    const auto sets = DuplicateScanner::findDuplicateSets({p("links")}, MiB, 100);
    ASSERT_TRUE(sets);
    ASSERT_EQ(sets->size(), 1);
    ASSERT_EQ(sets->at(0).size(), 2);
    EXPECT_EQ(sets->at(0)[0].url, copy);
    // The link count travels with the entry, and it is what lets the later step leave this file
    // out.
    EXPECT_EQ(sets->at(0)[1].linkCount, 2u);
}

TEST_F(DuplicateScannerTest, LinksHiddenFoldersAndPackagesTakeNoPart)
{
    const QByteArray content = duplicatesContent(MiB, 10);
    // Written beside the scanned root "r", so these files can be reached only by following one of
    // the links made below.
    const QString outside = duplicatesWriteFile(p("outside/real"), content, year2021);
    duplicatesWriteFile(p("outside/folder/real2"), content, year2021);
    write(QStringLiteral("r/visible"), content, year2022);
    ASSERT_TRUE(duplicatesMakeSymbolicLink(outside, p("r/link-to-file")));
    ASSERT_TRUE(duplicatesMakeSymbolicLink(p("outside/folder"), p("r/link-to-folder")));
    write(QStringLiteral("r/.hidden/copy"), content);
    write(QStringLiteral("r/Viewer.app/Contents/copy"), content);
    write(QStringLiteral("r/Shots.photoslibrary/copy"), content);
    // Five further paths below "r" lead to equal content. An empty result means none of them was
    // taken and "visible" stood alone.
    EXPECT_TRUE(scan({p("r")}).items.isEmpty());

    // A hidden file directly in a folder does take part.
    const QString hidden = write(QStringLiteral("r/.hidden-file"), content, year2023);
    const ScanOutcome outcome = scan({p("r")});
    ASSERT_EQ(outcome.items.size(), 1);
    EXPECT_EQ(outcome.items[0].url, hidden);

    // A hidden folder or a package named as a root is walked.
    EXPECT_EQ(scan({p("r/.hidden"), p("r/Viewer.app")}).items.size(), 1);
}

TEST(DuplicateScannerPackages, PackageFolderNames)
{
    // "X.APP" shows that case is ignored, and "a.b.framework" that the part after the last dot
    // decides.
    for (const char *name : {"Safari.app", "X.APP", "Photos Library.photoslibrary", "a.b.framework", "Doc.rtfd"})
        EXPECT_TRUE(PackageFolders::isPackageName(QString::fromUtf8(name))) << name;
    // Near misses: a suffix without a name before it, a name without a dot, an empty suffix, an
    // unrelated suffix and one that merely begins with "app".
    for (const char *name : {".app", "app", "folder", "photos.", "archive.zip", "my.application"})
        EXPECT_FALSE(PackageFolders::isPackageName(QString::fromUtf8(name))) << name;
}

TEST_F(DuplicateScannerTest, DeepTreesAreWalkedToTheEndAndBack)
{
    // Deeper than the number of folders the walk keeps open: the shallow levels are
    // reopened when the walk climbs back to them.
    const QByteArray content = duplicatesContent(MiB, 18);
    // Grows into deep/l000/l001 and so on down to l149, with numbers padded to three digits.
    QString deep = QStringLiteral("deep");
    for (int level = 0; level < 150; ++level)
        deep += QStringLiteral("/l%1").arg(level, 3, 10, QLatin1Char('0'));
    const QString bottom = write(deep + QStringLiteral("/bottom"), content, year2021);
    // Sorts after l001 within l000, so in name order it is reached after the whole deep branch.
    // The file zz-last plays the same part one level further up. Losing the place in a shallow
    // folder would lose these two.
    const QString after = write(QStringLiteral("deep/l000/zz/after"), content, year2022);
    const QString last = write(QStringLiteral("deep/zz-last"), content, year2023);
    for (const auto &options : {serial, parallel}) {
        const ScanOutcome outcome = scan({p("deep")}, {}, options);
        ASSERT_EQ(outcome.items.size(), 2);
        // The deepest file is the oldest, so the keeper can be right only if the walk got to the
        // bottom.
        EXPECT_EQ(outcome.items[0].relatedPath, bottom);
        const QStringList found = urls(outcome.items);
        EXPECT_EQ(QSet<QString>(found.begin(), found.end()), (QSet<QString>{after, last}));
    }
}

TEST_F(DuplicateScannerTest, KeeperIsOldestThenFirstFound)
{
    const QByteArray content = duplicatesContent(MiB, 11);
    // Equal dates: the earlier root wins, then the order of names within a folder.
    write(QStringLiteral("second/a"), content, year2022);
    const QString first = write(QStringLiteral("first/z"), content, year2022);
    write(QStringLiteral("first/zz"), content, year2022);
    for (const auto &options : {serial, parallel}) {
        const ScanOutcome outcome = scan({p("first"), p("second")}, {}, options);
        ASSERT_EQ(outcome.items.size(), 2);
        for (const JunkItem &item : outcome.items)
            EXPECT_EQ(item.relatedPath, first);
    }

    // A missing date counts as the earliest.
    FileEntry dated, undated, otherUndated;
    dated.modified = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    EXPECT_TRUE(DuplicateScanner::keeperOrder(undated, dated));
    EXPECT_FALSE(DuplicateScanner::keeperOrder(dated, undated));
    // Two entries without a date rank as equal. Neither goes before the other, so the order in
    // which they were found can decide.
    EXPECT_FALSE(DuplicateScanner::keeperOrder(undated, otherUndated));
    FileEntry later;
    later.modified = QDateTime::fromSecsSinceEpoch(1, Qt::UTC);
    EXPECT_TRUE(DuplicateScanner::keeperOrder(dated, later));
    EXPECT_FALSE(DuplicateScanner::keeperOrder(later, dated));
    // An entry must not come before itself: standard sorting needs a strict order, and its
    // behaviour is undefined without one.
    EXPECT_FALSE(DuplicateScanner::keeperOrder(dated, dated));
}

TEST_F(DuplicateScannerTest, StopsCollectingAtTheFileCap)
{
    const QByteArray content = duplicatesContent(MiB, 12);
    for (const char *name : {"a", "b", "c", "d"})
        write(QStringLiteral("cap/") + QString::fromUtf8(name), content, year2022);
    // The serial walk stops at the cap; the parallel one walks everything and cuts the
    // files in path order, so the same files are compared.
    const struct
    {
        DuplicateScanner::Options options;
        // The cap is 2 for both modes. The serial walk ends after two files, while the parallel
        // one meets all four before cutting the list down to "a" and "b".
        int visits;
    } cases[] = {{serial, 2}, {parallel, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options.threads);
        Counters counters;
        const ScanOutcome outcome = DuplicateScanner::scan({p("cap")}, MiB, 2, countingHooks(counters), c.options);
        ASSERT_EQ(outcome.items.size(), 1); // only "a" and "b" were collected
        EXPECT_EQ(outcome.items[0].url, p("cap/b"));
        EXPECT_EQ(outcome.items[0].relatedCount, 1);
        EXPECT_EQ(counters.visits, c.visits);
        // A cap of 0 means no files at all, not a scan without a limit.
        EXPECT_TRUE(DuplicateScanner::scan({p("cap")}, MiB, 0, {}, c.options).items.isEmpty());
    }
}

TEST_F(DuplicateScannerTest, CancellationAtAnyPointReportsNothing)
{
    const QByteArray content = duplicatesContent(3 * MiB, 13);
    for (const char *name : {"a", "b", "c"})
        write(QStringLiteral("cancel/") + QString::fromUtf8(name), content, year2022);

    // Serial: polls are 3 entries, then per file one before the digest and one per read.
    Counters full;
    // A run without cancelling, to learn how many polls there are and to make sure that there is
    // something to report when nothing stops the scan.
    ASSERT_EQ(scan({p("cancel")}, countingHooks(full), serial).items.size(), 2);
    // The polling hook turns true at poll number after + 1, so the loop cancels once at each poll
    // of the full run, from the first to the very last. A stop near the end must not leave a
    // partial result behind.
    for (int after = 0; after < full.polls; ++after) {
        Counters counters;
        EXPECT_TRUE(scan({p("cancel")}, countingHooks(counters, after), serial).items.isEmpty()) << after;
    }

    // Parallel: cancelled from the first piece read on.
    bool cancelled = false;
    ScanHooks hooks;
    hooks.isCancelled = [&cancelled] { return cancelled; };
    // The first read sets the flag, so the walk has finished by then and the cancellation falls
    // into the hashing.
    hooks.heartbeat = [&cancelled] { cancelled = true; };
    EXPECT_TRUE(scan({p("cancel")}, hooks, parallel).items.isEmpty());
    // A stopped search returns no value, which callers can tell from an empty list, the answer for
    // a finished search without duplicates.
    EXPECT_TRUE(DuplicateScanner::findDuplicateSets({p("cancel")}, MiB, 10, hooks, parallel) == std::nullopt);
}

TEST_F(DuplicateScannerTest, ParallelHashingAnnouncesEveryRead)
{
    const QByteArray content = duplicatesContent(2 * MiB, 14);
    for (int i = 0; i < 6; ++i)
        write(QStringLiteral("many/%1").arg(i), content, year2021 + i);
    Counters counters;
    const ScanOutcome outcome = scan({p("many")}, countingHooks(counters), parallel);
    ASSERT_EQ(outcome.items.size(), 5);
    // One read for the prefix and two for the 2 MiB content of each file, 18 in total. The equal
    // contents give no file a reason to stop early.
    EXPECT_EQ(counters.heartbeats, 6 * (1 + 2));
    for (const JunkItem &item : outcome.items)
        EXPECT_EQ(item.relatedPath, p("many/0"));
}

TEST_F(DuplicateScannerTest, SideBySideReadingHashesEachContentOnceAndStopsAtTheDifference)
{
    // 3 MiB files that share their first 64 KiB; `late` differs in the second MiB, `last` in
    // the third.
    const QByteArray base = duplicatesContent(3 * MiB, 18);
    QByteArray late = base;
    // Ten bytes into the second MiB, so the first piece is still equal and the difference appears
    // with the second read.
    late[qsizetype(MiB + 10)] = char(late[qsizetype(MiB + 10)] ^ 0x5a);
    QByteArray last = base;
    last[qsizetype(3 * MiB - 1)] = char(last[qsizetype(3 * MiB - 1)] ^ 0x5a);
    // Differs within the first MiB, past the first part read of it.
    QByteArray early = base;
    early[qsizetype(MiB / 2)] = char(early[qsizetype(MiB / 2)] ^ 0x5a);

    const struct
    {
        const char *name;
        QList<QByteArray> contents;
        // True when the list holds every file that could be equal to one another. A file that
        // differs from the rest can then be given up, as nothing else is left for it to match.
        bool complete;
        // Whether a digest is expected, by file. Without one the file was found to equal no other
        // in the list.
        QList<bool> digested;
        // Pieces of 1 MiB over the files together. In the second case the two equal files take
        // three each, and the differing one stops after its second piece: 3 + 3 + 2 = 8.
        int reads;
    } cases[] = {
        {"equal pair", {base, base}, true, {true, true}, 6},
        {"a file no other equals is read no further", {base, late, base}, true, {true, false, true}, 3 + 3 + 2},
        {"two contents", {base, last, base, last}, true, {true, true, true, true}, 12},
        {"nothing equal", {base, late}, true, {false, false}, 2 + 2},
        {"a difference inside the first piece", {early, base, base}, true, {false, true, true}, 1 + 3 + 3},
        // Part of a longer list: a file may equal one read in another part.
        {"part of a list", {base, late}, false, {true, true}, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QStringLiteral("lockstep/") + QString::fromUtf8(c.name);
        // The names are single digits, so name order matches the index and the collected files
        // line up with contents and digested below.
        for (qsizetype i = 0; i < c.contents.size(); ++i)
            write(folder + QStringLiteral("/%1").arg(i), c.contents[i], year2021 + i);
        const auto collected = DuplicateScanner::collectFiles({p(folder)}, MiB, 100);
        ASSERT_EQ(collected.files.size(), c.contents.size());
        std::vector<DuplicateScanner::FileRef> files;
        for (const FileEntry &entry : collected.files)
            files.push_back(DuplicateScanner::FileRef::of(entry));

        DuplicateScanner::LockstepReader reader;
        std::vector<std::optional<DuplicateScanner::Digest>> digests;
        int reads = 0;
        // Digests come back by position in files. The result is ok even when some files have none;
        // the value tells whether the run finished, not whether all files got a digest.
        ASSERT_EQ(reader.digest(files, c.complete, digests,
                                [&reads] {
                                    ++reads;
                                    return true;
                                }),
                  DuplicateScanner::Sha256Reader::Result::ok);
        EXPECT_EQ(reads, c.reads);
        ASSERT_EQ(digests.size(), std::size_t(c.contents.size()));
        for (std::size_t k = 0; k < digests.size(); ++k) {
            ASSERT_EQ(digests[k].has_value(), c.digested[qsizetype(k)]) << k;
            if (!digests[k])
                continue;
            // The SHA-256 of the file's whole content, whichever file's bytes were hashed.
            const QByteArray sha = QCryptographicHash::hash(c.contents[qsizetype(k)], QCryptographicHash::Sha256);
            EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(digests[k]->data()), 32), sha) << k;
        }
    }
}

TEST_F(DuplicateScannerTest, SideBySideReadingLeavesOutFilesThatChangedOrStop)
{
    const QByteArray content = duplicatesContent(2 * MiB, 19);
    for (const char *name : {"a", "b", "c"})
        write(QStringLiteral("moving/") + QString::fromUtf8(name), content, year2021);
    const auto collected = DuplicateScanner::collectFiles({p("moving")}, MiB, 10);
    ASSERT_EQ(collected.files.size(), 3);
    std::vector<DuplicateScanner::FileRef> files;
    for (const FileEntry &entry : collected.files)
        files.push_back(DuplicateScanner::FileRef::of(entry));
    // Shortened after it was listed.
    ASSERT_EQ(::truncate(QFile::encodeName(p("moving/b")).constData(), MiB), 0);

    DuplicateScanner::LockstepReader reader;
    std::vector<std::optional<DuplicateScanner::Digest>> digests;
    ASSERT_EQ(reader.digest(files, true, digests, [] { return true; }), DuplicateScanner::Sha256Reader::Result::ok);
    // The first two conditions guard the dereferences in the third. A changed file in the middle
    // must not disturb the result of its neighbours.
    EXPECT_TRUE(digests[0] && digests[2] && *digests[0] == *digests[2]);
    EXPECT_FALSE(digests[1]);

    // Told to stop before a read: nothing counts.
    int reads = 0;
    // Allows the first read and refuses the second, so the run stops with work already begun.
    EXPECT_EQ(reader.digest(files, true, digests, [&reads] { return ++reads < 2; }),
              DuplicateScanner::Sha256Reader::Result::stopped);
}

TEST_F(DuplicateScannerTest, ParallelSetsEqualSerialOnesForLongLists)
{
    // Longer lists than are read side by side at once, with files that differ late.
    const QByteArray base = duplicatesContent(2 * MiB, 20);
    QByteArray late = base;
    // Lies in the second MiB, beyond the prefix, so both contents share a prefix value and end up
    // in one long list for the full comparison.
    late[qsizetype(MiB + 1)] = char(late[qsizetype(MiB + 1)] ^ 0x5a);
    // More than two full loads of the reader, with three files over, so equal files are spread
    // across parts and have to be matched by their digests.
    const qsizetype count = qsizetype(DuplicateScanner::LockstepReader::maximumFiles) * 2 + 3;
    for (qsizetype i = 0; i < count; ++i)
        write(QStringLiteral("long/%1").arg(i, 3, 10, QLatin1Char('0')), i % 5 == 4 ? late : base, year2021 + i);
    // Has the same content as every fifth file, so it joins that set as its newest member and the
    // number of sets stays at two.
    write(QStringLiteral("long/alone"), late, year2023);
    const auto paths = [](const std::optional<QList<DuplicateScanner::DuplicateSet>> &sets) {
        QList<QStringList> out;
        for (const auto &set : sets.value()) {
            QStringList names;
            for (const FileEntry &entry : set)
                names << entry.url;
            out << names;
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto serialSets = paths(DuplicateScanner::findDuplicateSets({p("long")}, MiB, 1000, {}, serial));
    ASSERT_EQ(serialSets.size(), 2);
    EXPECT_EQ(paths(DuplicateScanner::findDuplicateSets({p("long")}, MiB, 1000, {}, parallel)), serialSets);
}

TEST_F(DuplicateScannerTest, CopiesInPersonalFoldersAreReportedForThePageToGuard)
{
    // The scanner reports every copy; which may be cleaned is the path protector's call.
    const QString home = QDir(root).filePath(QStringLiteral("home"));
    // In force until the test ends, so the scan and the protector both work with the made-up home
    // folder and not with the user's own.
    HomeFolder::ScopedOverride scopedHome(home);
    const QByteArray content = duplicatesContent(MiB, 15);
    const QString keeper = write(QStringLiteral("home/Downloads/report.pdf"), content, year2021);
    const QString inDocuments = write(QStringLiteral("home/Documents/report.pdf"), content, year2022);
    const QString inCaches = write(QStringLiteral("home/Library/Caches/report.pdf"), content, year2023);
    const ScanOutcome outcome = scan(
        {home + QStringLiteral("/Downloads"), home + QStringLiteral("/Documents"), home + QStringLiteral("/Library")});
    ASSERT_EQ(outcome.items.size(), 2);
    // Given the same folder as the override. Only its answers differ between the two copies; the
    // scanner has reported both alike.
    const PathProtector protector(home);
    for (const JunkItem &item : outcome.items) {
        EXPECT_EQ(item.relatedPath, keeper);
        if (item.url == inDocuments) {
            // The two checks belong together: the protector does not count this file as cleanable,
            // yet the item still says that it is a duplicate which can be removed.
            EXPECT_FALSE(protector.isCleanable(item.url));
            EXPECT_TRUE(item.isRemovableDuplicate());
        } else {
            EXPECT_EQ(item.url, inCaches);
            EXPECT_TRUE(protector.isCleanable(item.url));
        }
    }
}

TEST_F(DuplicateScannerTest, ChangedFilesGetNoDigest)
{
    const QByteArray content = duplicatesContent(2 * MiB, 16);
    const QString a = write(QStringLiteral("changed/a"), content, year2021);
    const QString b = write(QStringLiteral("changed/b"), content, year2022);
    const auto collected = DuplicateScanner::collectFiles({p("changed")}, MiB, 10);
    ASSERT_EQ(collected.files.size(), 2);

    // A length of 0 asks for the whole file, while 65536 in the next call limits the hash to the
    // first 64 KiB.
    const auto digest = DuplicateScanner::digest(collected.files[0], 0, true);
    ASSERT_TRUE(digest);
    EXPECT_EQ(*digest, QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex()));
    EXPECT_EQ(DuplicateScanner::digest(collected.files[0], 65536, false),
              QString::fromLatin1(QCryptographicHash::hash(content.left(65536), QCryptographicHash::Sha256).toHex()));

    // Shortened after it was listed: no digest, not even of the part that is left.
    ASSERT_EQ(::truncate(QFile::encodeName(b).constData(), MiB), 0);
    EXPECT_FALSE(DuplicateScanner::digest(collected.files[1], 0, true));
    // The first 64 KiB are still in place and unchanged, but the file has half its listed length,
    // so even this part is refused.
    EXPECT_FALSE(DuplicateScanner::digest(collected.files[1], 65536, false));
    // Replaced by another file under the same name.
    const QString replacement = write(QStringLiteral("changed/a.new"), content, year2021);
    ASSERT_EQ(::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(a).constData()), 0);
    EXPECT_FALSE(DuplicateScanner::digest(collected.files[0], 0, true));
}

TEST_F(DuplicateScannerTest, UnreadableFilesAreLeftOut)
{
    const QByteArray content = duplicatesContent(2 * MiB, 17);
    const QString c = write(QStringLiteral("locked/c"), content, year2021);
    write(QStringLiteral("locked/d"), content, year2022);
    write(QStringLiteral("locked/e"), content, year2023);
    // QTemporaryDir makes its folder private to the owner, which would shut out another user. This
    // runs before the chmod so that the mode set on c is the one in force during the scan.
    openTreeForEveryone(root);
    ASSERT_EQ(::chmod(QFile::encodeName(c).constData(), 0), 0);
    // As nobody when run as root, whom file modes do not stop: each found copy and its kept file.
    const auto found = [&] {
        return runAsNobody([&] {
            QStringList lines;
            for (const JunkItem &item : scan({p("locked")}).items)
                lines << item.url + QLatin1String(" <- ") + item.relatedPath.value_or(QString());
            return lines.join(QLatin1Char('\n')).toUtf8();
        });
    };
    const auto first = found();
    if (!first)
        GTEST_SKIP() << "cannot scan as an unprivileged user";
    // The oldest file, c, cannot be read and so is not the keeper. That place goes to d, and e is
    // the one copy left to report.
    EXPECT_EQ(*first, (p("locked/e") + QLatin1String(" <- ") + p("locked/d")).toUtf8());
    ASSERT_EQ(::chmod(QFile::encodeName(p("locked/d")).constData(), 0), 0);
    // With d locked as well, e has nothing to be compared with. The text "not run" keeps a failed
    // run from passing as an empty result.
    EXPECT_EQ(found().value_or("not run"), QByteArray());
}

TEST_F(DuplicateScannerTest, SparseFilesCountTheirLengthWhenNothingIsAllocated)
{
    duplicatesWriteSparseFile(p("sparse/a"), 4 * MiB);
    duplicatesWriteSparseFile(p("sparse/b"), 4 * MiB);
    const auto collected = DuplicateScanner::collectFiles({p("sparse")}, MiB, 10);
    ASSERT_EQ(collected.files.size(), 2);
    // File systems differ in what they allocate for such a file, so the test asks for the figure
    // rather than assuming zero.
    const qint64 allocated = FileStat::info(p("sparse/b"))->allocatedSize;
    const ScanOutcome outcome = scan({p("sparse")});
    ASSERT_EQ(outcome.items.size(), 1);
    // Reports the allocated size if there is one and otherwise the length of 4 MiB, so the copy is
    // not listed with a size of zero.
    EXPECT_EQ(outcome.items[0].allocatedSize, allocated > 0 ? allocated : 4 * MiB);
}

TEST(DuplicateScannerItems, LargestFirstAndAtMostTwoHundred)
{
    // Synthetic sets: one of 250 files of different sizes, one of 3 files, one whose only
    // copy is a hard link.
    auto entry = [](const QString &url, qint64 allocated, quint64 links = 1) {
        FileEntry e;
        e.url = url;
        e.size = allocated;
        e.allocatedSize = allocated;
        e.linkCount = links;
        return e;
    };
    DuplicateScanner::DuplicateSet big{entry(QStringLiteral("/k/big"), 1)};
    // 249 copies with sizes from 1000 to 1049, each size shared by several files, which gives the
    // sort ties to keep in order.
    for (int i = 0; i < 249; ++i)
        big.append(entry(QStringLiteral("/c/%1").arg(i), 1000 + i % 50));
    const DuplicateScanner::DuplicateSet small{entry(QStringLiteral("/k/small"), 5),
                                               entry(QStringLiteral("/c/x"), 5000),
                                               entry(QStringLiteral("/c/y"), 5000)};
    // The largest size of all, but with two links, so it would head the list if it were not left
    // out.
    const DuplicateScanner::DuplicateSet linked{entry(QStringLiteral("/k/l"), 1),
                                                entry(QStringLiteral("/c/l"), 9000, 2)};

    const QList<JunkItem> items = DuplicateScanner::itemsForSets({big, small, linked});
    // 249 copies from the big set and 2 from the small one make 251 candidates, and the smallest
    // 51 are cut off.
    ASSERT_EQ(items.size(), 200);
    EXPECT_EQ(items[0].url, QStringLiteral("/c/x"));
    EXPECT_EQ(items[1].url, QStringLiteral("/c/y"));
    EXPECT_EQ(items[0].relatedCount, 2);
    EXPECT_TRUE(items[0].reason.contains(QStringLiteral("/k/small")));
    EXPECT_EQ(items[0].relatedPath, QStringLiteral("/k/small"));
    // With "greater than" as the order, the check passes when no item is larger than the one
    // before it; neighbours of equal size are allowed.
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(),
                               [](const JunkItem &a, const JunkItem &b) { return a.allocatedSize > b.allocatedSize; }));
    for (qsizetype i = 2; i < items.size(); ++i) {
        EXPECT_EQ(items[i].relatedCount, 249); // dropped members still count
        EXPECT_EQ(items[i].relatedPath, QStringLiteral("/k/big"));
    }
    // Equal sizes keep their set order.
    EXPECT_EQ(items[2].url, QStringLiteral("/c/49"));
    EXPECT_EQ(items[3].url, QStringLiteral("/c/99"));
    EXPECT_TRUE(DuplicateScanner::itemsForSets({linked}).isEmpty());
    EXPECT_EQ(DuplicateScanner::itemsForSets({big, small}, 2).size(), 2);
    // A limit of 0 gives no items and does not mean that there is no limit.
    EXPECT_TRUE(DuplicateScanner::itemsForSets({big, small}, 0).isEmpty());
}
