/*
 * Runs scanLargeFiles over real files in a temporary folder and compares the items it returns. The
 * fixture makes a Downloads folder, big() writes files below it and settings() turns a threshold
 * and roots into ScanSettings with the age test off. Where the course of the walk matters, a
 * StagesHookProbe passes its hooks to the scan, counts visits and polls, and can cancel. The
 * fixture also holds a Chinese language override for its whole life, which fixes the expected
 * reason texts. The last test stands outside the fixture and checks the path order on plain
 * strings.
 */
#include "Services/LargeFileStage.h"
#include "Foundation/Localization.h"
#include "Services/StageFiles.h"
#include "Platform/NativePath.h"

#include "support/Unprivileged.h"
#include "support/StagesFixtures.h"

#include <QDir>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Size of an ordinary test file and also the usual threshold. The threshold is inclusive and
// compared with the allocated size, so a file of this length must take up at least 65,536 bytes on
// disk to be reported.
constexpr qint64 fileBytes = 64 * 1024;

class LargeFileStageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        downloads = dir.filePath("Downloads");
        ASSERT_TRUE(stagesMakeFolder(downloads));
    }

    // Settings over the given roots with a threshold of `threshold` bytes and no age test.
    ScanSettings settings(qint64 threshold, QStringList roots = {}) const
    {
        ScanSettings out;
        out.largeFileThresholdBytes = threshold;
        // Zero turns the age test off, so files written a moment ago qualify. Tests of the age set
        // this field again afterwards.
        out.largeFileMinAgeDays = 0;
        out.largeFileRoots = roots.isEmpty() ? QStringList{downloads} : roots;
        return out;
    }

    // Uses EXPECT because ASSERT cannot return from a function that has a result: a failed write
    // is recorded, but the calling test goes on.
    QString big(const QString &relative, qint64 size = fileBytes) const
    {
        const QString path = downloads + QLatin1Char('/') + relative;
        EXPECT_TRUE(stagesWriteFile(path, size)) << path.toStdString();
        return path;
    }

    QTemporaryDir dir;
    QString downloads;
    // Declared before the override that is built from it, so it is also destroyed after it.
    // Swapping the two would hand the override a bundle that does not exist yet.
    const LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    LocalizationBundle::ScopedMainOverride language{chinese};
};

TEST_F(LargeFileStageTest, ReportsAFileWithAllItsFields)
{
    const QString path = big("sub/movie.mkv");
    const QDateTime modified = QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC);
    ASSERT_TRUE(stagesSetModified(path, modified));
    ScanSettings s = settings(fileBytes);
    s.largeFileMinAgeDays = 30;

    const ScanOutcome outcome = scanLargeFiles(s, {});

    ASSERT_EQ(outcome.items.size(), 1);
    EXPECT_TRUE(outcome.warnings.isEmpty());
    const JunkItem &item = outcome.items.first();
    EXPECT_FALSE(item.id.isNull());
    EXPECT_EQ(item.url, path);
    EXPECT_EQ(item.category, JunkCategory::bigFile);
    EXPECT_EQ(item.ruleID, "user.bigfiles");
    EXPECT_EQ(item.ruleTitle, "大文件");
    EXPECT_EQ(item.kind, ItemKind::file);
    EXPECT_EQ(item.allocatedSize, stagesAllocatedSize(path));
    EXPECT_EQ(item.lastModified, modified);
    EXPECT_EQ(item.risk, Risk::caution);
    // Sizes are shown in decimal units: 65,536 bytes are 65.5 KB, rounded to 66.
    EXPECT_EQ(item.reason, "大于 66 KB，且 30 天以上没有修改。");
    EXPECT_EQ(item.consequence, "删除后不可恢复，请先确认这个文件不再需要。");
    EXPECT_FALSE(item.relatedPath);
    EXPECT_EQ(item.relatedCount, 0);
    EXPECT_FALSE(item.displayName);
    EXPECT_FALSE(item.groupTitle);
}

TEST_F(LargeFileStageTest, ReasonNamesTheSettingAsWritten)
{
    struct Case
    {
        qint64 threshold;
        qint64 minAge;
        const char *reason;
    };
    // The text repeats the settings without correcting them. 500 * 1,048,576 is 524,288,000 bytes,
    // hence 524.3 MB; a negative age is printed with its sign, and the largest qint64 must come
    // out whole, with no arithmetic that overflows.
    const Case cases[] = {
        {500 * 1'048'576LL, 0, "大于 524.3 MB，且 0 天以上没有修改。"},
        {1'000'000'000, -3, "大于 1 GB，且 -3 天以上没有修改。"},
        {1, std::numeric_limits<qint64>::max(), "大于 1 字节，且 9223372036854775807 天以上没有修改。"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LargeFileStage::reasonText(c.threshold, c.minAge), QString::fromUtf8(c.reason)) << c.minAge;

    const LocalizationBundle english(QStringLiteral(":/strings"), {QStringLiteral("en-US")});
    LocalizationBundle::ScopedMainOverride scoped(english);
    EXPECT_EQ(LargeFileStage::reasonText(1'000'000'000, 7), "Larger than 1 GB and not modified for 7 days or more.");
}

TEST_F(LargeFileStageTest, ThresholdComparesAllocatedSizeInclusively)
{
    const QString path = big("exact.bin");
    big("other/.keep", 1);
    // Has a length of 512 MiB but hardly any blocks. It would turn up in the results below if the
    // scan compared lengths instead of allocated sizes.
    ASSERT_TRUE(stagesWriteSparseFile(downloads + "/sparse.img", 512LL * 1024 * 1024));
    const qint64 allocated = stagesAllocatedSize(path);
    // An allocation of 0 would turn the third case into a threshold of 0, for which the scan walks
    // nothing.
    ASSERT_GT(allocated, 0);

    struct Case
    {
        qint64 threshold;
        QStringList expected;
        qint64 minimumVisits;
    };
    // A threshold of zero or less means no scan at all, not that every file qualifies. The other
    // two cases sit on either side of the limit: equal is reported, one byte more is not. Their 4
    // visits are exact.bin, other, other/.keep and sparse.img.
    const Case cases[] = {
        {0, {}, 0},
        {-5, {}, 0},
        {allocated, {path}, 4},
        {allocated + 1, {}, 4},
    };
    for (const Case &c : cases) {
        StagesHookProbe probe;
        const ScanOutcome outcome = scanLargeFiles(settings(c.threshold), probe.hooks());
        EXPECT_EQ(stagesItemPaths(outcome), stagesSorted(c.expected)) << c.threshold;
        if (c.minimumVisits == 0) {
            EXPECT_EQ(probe.visits, 0) << "no root walked for threshold " << c.threshold;
        } else {
            EXPECT_GE(probe.visits, c.minimumVisits);
        }
    }
}

TEST_F(LargeFileStageTest, MinimumAgeCountsWholeDaysBackFromTheScan)
{
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
    // 30 * 86,400 is 2,592,000 seconds. The cutoff keeps the 123 milliseconds of the scan time and
    // is not moved to the start of a day.
    const QDateTime cutoff = now.addSecs(-30 * 86'400);
    const QString path = big("file.bin");

    struct Case
    {
        const char *name;
        qint64 minAge;
        QDateTime modified;
        // Added to the modification time on disk, because QDateTime holds milliseconds at the
        // finest. With 500,000 the file is half a millisecond too new, which a comparison in
        // milliseconds would miss.
        long extraNanoseconds;
        bool reported;
    };
    // The last two cases guard the arithmetic. The largest qint64 in days overflows once
    // multiplied by 86,400; the largest divided by 86,400 still fits as seconds but not as
    // milliseconds. A wrapped cutoff could land in the future and report everything, whereas the
    // right answer is that no file is that old.
    const Case cases[] = {
        {"exactly at the cutoff", 30, cutoff, 0, true},
        {"a second after the cutoff", 30, cutoff.addSecs(1), 0, false},
        {"half a millisecond after the cutoff", 30, cutoff, 500'000, false},
        {"long before the cutoff", 30, cutoff.addDays(-400), 0, true},
        {"age test off: modified now", 0, now, 0, true},
        {"negative age counts as off", -4, now.addSecs(3600), 0, true},
        {"huge age: nothing is old enough", std::numeric_limits<qint64>::max(),
         QDateTime::fromSecsSinceEpoch(0, Qt::UTC), 0, false},
        {"huge age: even a date before 1900", std::numeric_limits<qint64>::max() / 86'400,
         QDateTime::fromSecsSinceEpoch(-4'000'000'000LL, Qt::UTC), 0, false},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(stagesSetModified(path, c.modified, c.extraNanoseconds)) << c.name;
        ScanSettings s = settings(fileBytes);
        s.largeFileMinAgeDays = c.minAge;
        const ScanOutcome outcome = scanLargeFiles(s, {}, now);
        EXPECT_EQ(outcome.items.size(), c.reported ? 1 : 0) << c.name;
    }
}

TEST_F(LargeFileStageTest, SkipsPackagesHiddenFoldersNodeModulesAndLinks)
{
    const QString outside = dir.filePath("elsewhere/target.bin");
    ASSERT_TRUE(stagesWriteFile(outside, fileBytes));
    // A leading dot matters only for folders: this file is expected in the results, while the one
    // in .cache is not.
    const QString hiddenFile = big(".hidden-archive.zip");
    const QString plain = big("nested/deeper/plain.iso");
    big("Editor.app/Contents/Resources/data.pak");
    big("Library.photoslibrary/originals/1.heic");
    big("Tool.APP/inside.bin");
    big(".cache/blob.bin");
    big("project/node_modules/pkg/huge.node");
    big("project/Node_Modules/kept.bin"); // only the exact name is cut off
    ASSERT_TRUE(stagesMakeLink(outside, downloads + "/link-to-file.bin"));
    ASSERT_TRUE(stagesMakeLink(dir.filePath("elsewhere"), downloads + "/link-to-folder"));
    // Opening a pipe to read blocks until a writer appears, so a scan that opened it that way
    // would hang here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(downloads + "/pipe").constData(), 0600), 0);

    const ScanOutcome outcome = scanLargeFiles(settings(fileBytes), {});

    EXPECT_EQ(stagesItemPaths(outcome),
              stagesSorted({hiddenFile, plain, downloads + "/project/Node_Modules/kept.bin"}));
}

TEST_F(LargeFileStageTest, OffersFilesWhoseNamesAreNotUtf8ByTheirBytes)
{
    const QByteArray folder = QFile::encodeName(downloads) + "/bad-\xff";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    // One path has the invalid byte in a folder, the other in the file name itself. Both are made
    // with system calls, since 0xff and 0xfe never occur in valid UTF-8.
    const QList<QByteArray> odd = {folder + "/inside.bin", QFile::encodeName(downloads) + "/\xfe.bin"};
    for (const QByteArray &path : odd) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        const QByteArray data(fileBytes, 'x');
        ASSERT_EQ(::write(fd, data.constData(), data.size()), data.size());
        ::close(fd);
    }
    const QString good = big("good.bin");

    const ScanOutcome outcome = scanLargeFiles(settings(fileBytes), {});

    QSet<QByteArray> found;
    for (const JunkItem &item : outcome.items)
        found.insert(NativePath::encode(item.url));
    EXPECT_EQ(found, (QSet<QByteArray>{QFile::encodeName(good), odd[0], odd[1]}));
    // Removed by their bytes: the temporary folder's own removal goes by decoded names.
    ::unlink(odd[0].constData());
    ::rmdir(folder.constData());
    ::unlink(odd[1].constData());
}

TEST_F(LargeFileStageTest, RootsThatAreNotFoldersContributeNothing)
{
    const QString inDownloads = big("a.bin");
    const QString fileRoot = dir.filePath("root-file.bin");
    ASSERT_TRUE(stagesWriteFile(fileRoot, fileBytes));
    const QString linkToFile = dir.filePath("link-to-file");
    ASSERT_TRUE(stagesMakeLink(fileRoot, linkToFile));
    const QString dangling = dir.filePath("dangling");
    ASSERT_TRUE(stagesMakeLink(dir.filePath("gone"), dangling));

    // The usable root comes last, so the test also shows that a missing or unsuitable root does
    // not end the scan.
    const ScanOutcome outcome =
        scanLargeFiles(settings(fileBytes, {dir.filePath("missing"), fileRoot, linkToFile, dangling, downloads + "/"}),
                       {});

    // The root as given, without its trailing "/", with the relative path appended.
    EXPECT_EQ(stagesItemPaths(outcome), stagesSorted(QStringList{inDownloads}));
}

// A personal folder kept on another disk, reached through a link in the home folder (through a
// chain of links too), gives its files under the root as given; a link below it is still
// passed over, and roots that lead to one folder give its files once, under the first.
TEST_F(LargeFileStageTest, ARootLinkedToAFolderIsWalkedThroughItsOwnLinkOnly)
{
    const QString inDownloads = big("a.bin");
    const QString disk = dir.filePath("disk");
    ASSERT_TRUE(stagesWriteFile(disk + "/Videos/film.mkv", fileBytes));
    ASSERT_TRUE(stagesWriteFile(disk + "/Videos/season/episode.mkv", fileBytes));
    ASSERT_TRUE(stagesWriteFile(disk + "/other/below-a-link.bin", fileBytes));
    ASSERT_TRUE(stagesMakeLink(disk + "/other", disk + "/Videos/link-to-folder"));
    ASSERT_TRUE(stagesMakeLink(disk + "/other/below-a-link.bin", disk + "/Videos/link-to-file.bin"));
    const QString videos = dir.filePath("Videos");
    ASSERT_TRUE(stagesMakeLink(disk + "/Videos", videos));
    const QString desktop = dir.filePath("Desktop");
    // The first link of a chain, Desktop to Downloads-link to Downloads. A symbolic link may be
    // made before its target exists.
    ASSERT_TRUE(stagesMakeLink(dir.filePath("Downloads-link"), desktop));
    ASSERT_TRUE(stagesMakeLink(downloads, dir.filePath("Downloads-link")));
    const QString movies = dir.filePath("Movies");
    ASSERT_TRUE(stagesMakeLink(disk + "/Videos", movies));

    // The order of the roots decides the paths. Videos claims the folder on the disk, so Movies
    // adds nothing; Downloads comes before Desktop, so a.bin is listed under Downloads.
    const ScanOutcome outcome = scanLargeFiles(settings(fileBytes, {videos, downloads, desktop, movies}), {});

    EXPECT_EQ(stagesItemPaths(outcome),
              stagesSorted(QStringList{videos + "/film.mkv", videos + "/season/episode.mkv", inDownloads}));
}

TEST_F(LargeFileStageTest, WalksEveryRootAndEveryLevelOfADeepTree)
{
    // Deeper than the walk keeps folders open: levels are closed and reopened on the way back.
    const QString desktop = dir.filePath("Desktop");
    QStringList expected;
    QString level = desktop;
    for (int i = 0; i < 45; ++i) {
        level += QStringLiteral("/d%1").arg(i);
        ASSERT_TRUE(stagesWriteFile(level + "/x.bin", fileBytes));
        expected << level + "/x.bin";
    }
    // Twice the size of the others, so its place at the front is certain. The 45 files of equal
    // size are compared only as a sorted set.
    const QString first = big("first.bin", 2 * fileBytes);
    expected << first;

    const ScanOutcome outcome = scanLargeFiles(settings(fileBytes, {downloads, desktop}), {});

    ASSERT_EQ(outcome.items.size(), 46);
    EXPECT_EQ(outcome.items[0].url, first);
    EXPECT_EQ(stagesItemPaths(outcome), stagesSorted(expected));
}

TEST_F(LargeFileStageTest, KeepsTheTwoHundredLargestLargestFirst)
{
    // 250 qualifying files in five sizes, 50 of each.
    for (int i = 0; i < 250; ++i)
        big(QStringLiteral("f%1.bin").arg(i), fileBytes * (1 + i % 5));
    // Sizes repeat in a cycle of five, so f0, f5, f10 and so on form the smallest group. Keeping
    // 200 of 250 drops exactly those 50, and each item left must be larger than this one.
    const qint64 smallest = stagesAllocatedSize(downloads + "/f0.bin");

    const ScanOutcome outcome = scanLargeFiles(settings(fileBytes), {});

    ASSERT_EQ(outcome.items.size(), 200);
    for (qsizetype i = 1; i < outcome.items.size(); ++i)
        EXPECT_GE(outcome.items[i - 1].allocatedSize, outcome.items[i].allocatedSize);
    for (const JunkItem &item : outcome.items)
        EXPECT_GT(item.allocatedSize, smallest) << item.url.toStdString();
}

TEST_F(LargeFileStageTest, CancellationReturnsWhatWasFoundSortedAndStopsLaterRoots)
{
    const QString desktop = dir.filePath("Desktop");
    ASSERT_TRUE(stagesWriteFile(desktop + "/never.bin", fileBytes));
    for (int i = 0; i < 10; ++i)
        big(QStringLiteral("f%1.bin").arg(i), fileBytes * (1 + i));

    {
        StagesHookProbe probe;
        // Downloads is flat, so each visit is one qualifying file, and four visits give four
        // items. Which four depends on the order of the directory, so only their number, their
        // sorting and their root are checked.
        probe.cancelWhen = [](const StagesHookProbe &p) { return p.visits >= 4; };
        const ScanOutcome outcome = scanLargeFiles(settings(fileBytes, {downloads, desktop}), probe.hooks());
        EXPECT_EQ(probe.visits, 4);
        ASSERT_EQ(outcome.items.size(), 4);
        for (qsizetype i = 1; i < outcome.items.size(); ++i)
            EXPECT_GT(outcome.items[i - 1].allocatedSize, outcome.items[i].allocatedSize);
        for (const JunkItem &item : outcome.items)
            EXPECT_TRUE(item.url.startsWith(downloads));
    }
    {
        StagesHookProbe probe;
        // Cancelled from the start: the single poll shows that the second root is not even asked
        // about.
        probe.cancelWhen = [](const StagesHookProbe &) { return true; };
        const ScanOutcome outcome = scanLargeFiles(settings(fileBytes, {downloads, desktop}), probe.hooks());
        EXPECT_TRUE(outcome.items.isEmpty());
        EXPECT_EQ(probe.visits, 0);
        EXPECT_EQ(probe.polls, 1);
    }
}

TEST_F(LargeFileStageTest, UnreadableFolderLosesOnlyItsOwnContents)
{
    big("locked/secret.bin");
    const QString open = big("open/visible.bin");
    // Has to come before the chmod, so that mode 0 is the last one set on the locked folder.
    openTreeForEveryone(dir.path());
    ASSERT_EQ(::chmod(QFile::encodeName(downloads + "/locked").constData(), 0), 0);

    // As nobody when run as root, whom folder modes do not stop: the paths found and the
    // number of warnings.
    const auto answer = runAsNobody([&] {
        const ScanOutcome outcome = scanLargeFiles(settings(fileBytes), {});
        std::string lines;
        for (const std::string &path : stagesItemPaths(outcome))
            lines += path + "\n";
        lines += std::to_string(outcome.warnings.size());
        return QByteArray::fromStdString(lines);
    });

    ::chmod(QFile::encodeName(downloads + "/locked").constData(), 0700);
    // The mode is put back before this point because GTEST_SKIP returns from the test, and the
    // temporary folder must be able to empty the locked one in either case.
    if (!answer)
        GTEST_SKIP() << "cannot scan as an unprivileged user";
    std::string expected;
    for (const std::string &path : stagesSorted(QStringList{open}))
        expected += path + "\n";
    expected += "0";
    EXPECT_EQ(answer->toStdString(), expected);
}

} // namespace

// The slash sorts below every other character that follows a shared beginning. By plain bytes '-'
// (0x2D) comes before '/' (0x2F) and /r/a-b would precede /r/a/z, which is not how a walk meets
// them. Equal paths give false in both directions, as a sort requires of its comparison.
TEST(StageFilesOrder, PathsSortAsAWalkByNameMeetsThem)
{
    // (a, b, a before b)
    const std::vector<std::tuple<QString, QString, bool>> cases{
        {"/r/a/z", "/r/a-b", true}, // a folder's contents before a sibling that extends its name
        {"/r/a-b", "/r/a/z", false},
        {"/r/B", "/r/a", true}, // bytes, not letters
        {"/r/a", "/r/a", false},
        {"/r/\u00e9", "/r/\U0001F600", true}, // code points, as UTF-8 bytes compare
        {"/r/\U0001F600", "/r/\uFF21", false},
        {"/r/x", "/r/x/y", true},
        // Long shared beginnings, the difference at each place within a run of four characters.
        {"/home/someone/Music/a/b", "/home/someone/Music-old/c", true},
        {"/home/someone/Pictures/2024/x", "/home/someone/Pictures/2023/y", false},
        {"/home/someone/Pictures/2023/\U0001F600", "/home/someone/Pictures/2023/\uFF21", false},
        {"/home/someone/abcdefgh", "/home/someone/abcdefgi", true},
        {"/home/someone/abcdefgh", "/home/someone/abcdefgh/", true},
    };
    // The emoji cases catch a comparison by UTF-16 units. U+1F600 is stored as a pair that begins
    // with 0xD83D, below 0xFF21, yet its code point is the higher one and its UTF-8 form begins
    // with 0xF0 against 0xEF, so it must sort after U+FF21.
    for (const auto &[a, b, before] : cases) {
        SCOPED_TRACE((a + " vs " + b).toStdString());
        EXPECT_EQ(StageFiles::pathOrderBefore(a, b), before);
    }
}
