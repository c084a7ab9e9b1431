/*
 * Checks the platform layer for arithmetic that clamps, file metadata, the data folder, volume
 * sizes and errors made from errno. Tests that touch files build them in a QTemporaryDir and
 * compare the result with a direct lstat or stat call, so the expected metadata comes from the
 * file system rather than from constants. Where a result depends on XDG_DATA_HOME or the home
 * folder, a scoped object replaces that setting first and has to stay alive during the calls under
 * test.
 */
#include "Platform/AppSupport.h"
#include "Platform/FileStat.h"
#include "Platform/HomeFolder.h"
#include "Platform/NativePath.h"
#include "Platform/PlatformError.h"
#include "Foundation/Saturating.h"
#include "Platform/SystemMetrics.h"
#include "support/PlatformFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qint64 qmax = std::numeric_limits<qint64>::max();
constexpr qint64 qmin = std::numeric_limits<qint64>::min();
} // namespace

TEST(PlatformSaturating, ClampsAtBothEnds)
{
    // Each row serves both operations. With qmax = 2^63 - 1, the value qmax / 2 + 1 is 2^62:
    // doubled it is 2^63, one above the range, so the product clamps while the sum stays exact. In
    // the row below it, -2^62 - 1 doubled is two below qmin and clamps at the lower end.
    const struct
    {
        qint64 a, b, sum, product;
    } cases[] = {
        {2, 3, 5, 6},
        {qmax, 1, qmax, qmax},
        {qmax - 1, 1, qmax, qmax - 1},
        {qmin, -1, qmin, qmax},
        {qmin, 1, qmin + 1, qmin},
        {qmax, qmax, qmax, qmax},
        {qmax / 2 + 1, 2, qmax / 2 + 3, qmax},
        {-(qmax / 2) - 2, 2, -(qmax / 2), qmin},
        {qmin, qmin, qmin, qmax},
        {qmax, qmin, -1, qmin},
        {0, qmin, qmin, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(saturatingAdd(c.a, c.b), c.sum) << c.a << " + " << c.b;
        EXPECT_EQ(saturatingMul(c.a, c.b), c.product) << c.a << " * " << c.b;
    }
    EXPECT_EQ(saturatingSub(qmin, 1), qmin);
    // Subtracting a negative number can pass the upper end: qmax - (-1) would be qmax + 1.
    EXPECT_EQ(saturatingSub(qmax, -1), qmax);
    EXPECT_EQ(saturatingSub(5, 7), -2);
    // The left operand is unsigned and may itself lie above qmax. 2^62 * 2 = 2^63 still fits in 64
    // unsigned bits, so checking only for unsigned wraparound would miss it; the limit is the
    // signed maximum.
    EXPECT_EQ(saturatingMulUnsigned(~0ULL, 512), qmax);
    EXPECT_EQ(saturatingMulUnsigned(1ULL << 62, 2), qmax);
    EXPECT_EQ(saturatingMulUnsigned(8, 512), 4096);
    // Signed overflow is not allowed in a constant expression, so this compiles only if the
    // addition is constexpr and detects the overflow before it happens.
    static_assert(saturatingAdd(qmax, 5) == qmax);
}

TEST(PlatformFileStat, LinksAreNotFollowed)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("data.bin");
    ASSERT_TRUE(platformWriteFile(file, QByteArray(10000, 'a')));
    const QString link = dir.filePath("link");
    const QString dangling = dir.filePath("dangling");
    ASSERT_TRUE(QFile::link(file, link));
    ASSERT_TRUE(QFile::link(dir.filePath("missing"), dangling));

    const auto info = FileStat::info(file);
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->isRegularFile());
    EXPECT_EQ(info->size, 10000);
    // The keyword struct is needed because stat is also the name of a function; the braces zero
    // the buffer.
    struct stat st
    { };
    ASSERT_EQ(::lstat(QFile::encodeName(file).constData(), &st), 0);
    // On Linux st_blocks counts units of 512 bytes whatever the block size of the file system, so
    // 24 blocks mean 12288 bytes for these 10000.
    EXPECT_EQ(info->allocatedSize, qint64(st.st_blocks) * 512);
    EXPECT_EQ(info->identity, (FileStat::Identity{quint64(st.st_dev), quint64(st.st_ino)}));
    // Nanoseconds are cut down to whole milliseconds, not rounded.
    EXPECT_EQ(info->modificationDate.toMSecsSinceEpoch(),
              qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    EXPECT_EQ(info->modificationDate.timeSpec(), Qt::UTC);
    // A creation date is optional, so its absence is no failure. One second of slack is allowed
    // when it is compared with the modification date.
    if (info->creationDate) {
        EXPECT_LE(*info->creationDate, info->modificationDate.addSecs(1));
    }

    const auto linkInfo = FileStat::info(link);
    ASSERT_TRUE(linkInfo);
    EXPECT_TRUE(linkInfo->isSymbolicLink());
    // A symbolic link has an inode of its own; an equal identity would mean that the link had been
    // followed.
    EXPECT_NE(linkInfo->identity, info->identity);
    EXPECT_TRUE(FileStat::isSymbolicLink(link));
    EXPECT_FALSE(FileStat::isSymbolicLink(file));

    // Existence is that of the directory entry itself, so a link without a target counts as
    // present.
    EXPECT_TRUE(FileStat::exists(dangling));
    EXPECT_FALSE(FileStat::exists(dir.filePath("missing")));
    EXPECT_FALSE(FileStat::info(dir.filePath("missing")));
    EXPECT_FALSE(FileStat::exists(QString()));
    EXPECT_TRUE(FileStat::info(dir.path())->isDirectory());
    EXPECT_EQ(FileStat::identity(link), linkInfo->identity);
}

TEST(PlatformFileStat, DatesFromTimespec)
{
    EXPECT_EQ(FileStat::dateFromTimespec(1, 999999999).toMSecsSinceEpoch(), 1999);
    // Nanoseconds count forward from the second even before the epoch: -1 s + 0.5 s = -500 ms.
    EXPECT_EQ(FileStat::dateFromTimespec(-1, 500000000).toMSecsSinceEpoch(), -500);
    EXPECT_EQ(FileStat::dateFromTimespec(0, 0), QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
}

TEST(PlatformAppSupport, FolderUnderDataHomeCreatedPrivate)
{
    QTemporaryDir dir;
    PlatformScopedEnvironment data("XDG_DATA_HOME", dir.filePath("data/share"));
    const QString expected = dir.filePath("data/share/Corvane");
    EXPECT_EQ(AppSupport::folder(), expected);
    EXPECT_FALSE(QFileInfo::exists(expected)); // the getter creates nothing

    const auto made = AppSupport::ensureFolder();
    ASSERT_TRUE(made.hasValue());
    EXPECT_EQ(made.value(), expected);
    struct stat st
    { };
    ASSERT_EQ(::stat(QFile::encodeName(expected).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The parent folder "data" was missing too, and it must be created as private as the last
    // folder.
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("data")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // An existing folder keeps its mode.
    ASSERT_EQ(::chmod(QFile::encodeName(expected).constData(), 0750), 0);
    ASSERT_TRUE(AppSupport::ensureFolder().hasValue());
    ASSERT_EQ(::stat(QFile::encodeName(expected).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
}

TEST(PlatformAppSupport, FileInTheWayIsAnError)
{
    QTemporaryDir dir;
    // A regular file stands where the data home should be, so no folder can be created below it.
    ASSERT_TRUE(platformWriteFile(dir.filePath("share")));
    PlatformScopedEnvironment data("XDG_DATA_HOME", dir.filePath("share"));
    const auto made = AppSupport::ensureFolder();
    ASSERT_FALSE(made.hasValue());
    EXPECT_EQ(made.error().domain, QLatin1String(ErrorDomain::cocoa));
    EXPECT_EQ(made.error().code, CocoaError::fileWriteFileExists);
}

TEST(PlatformSystemMetrics, VolumeOfRootAndFailures)
{
    const VolumeInfo root = SystemMetrics::volumeInfo(QStringLiteral("/"));
    EXPECT_GT(root.total, 0);
    EXPECT_GE(root.available, 0);
    EXPECT_LE(root.available, root.total);
    // Free counts the root reserve too, so it is never below what a user may write.
    EXPECT_GE(root.free, root.available);
    EXPECT_LE(root.free, root.total);

    // Failure is reported as a default VolumeInfo, not as an error, so callers must compare
    // against that value.
    EXPECT_EQ(SystemMetrics::volumeInfo(QStringLiteral("/no/such/place")), VolumeInfo{});
    EXPECT_EQ(SystemMetrics::volumeInfo(QString()), VolumeInfo{});

    QTemporaryDir dir;
    {
        // Without an argument the home folder's volume is measured. The block ends this override
        // before the next one begins.
        HomeFolder::ScopedOverride home(dir.path());
        EXPECT_GT(SystemMetrics::volumeInfo().total, 0);
    }
    HomeFolder::ScopedOverride missing(dir.filePath("gone"));
    EXPECT_EQ(SystemMetrics::volumeInfo(), VolumeInfo{});
}

TEST(PlatformErrorRecord, FileErrorsWrapThePosixCode)
{
    using Op = PlatformError::FileOperation;
    // The same errno maps to different codes by operation: ENOENT gives 260 for a read but 4 for a
    // move or removal. Errors without a mapping of their own fall back to 256 for reading (EIO)
    // and 512 for changes (EBUSY, EXDEV).
    const struct
    {
        int errorNumber;
        Op operation;
        qint64 cocoaCode;
    } cases[] = {
        {EACCES, Op::write, 513}, {EPERM, Op::move, 513},  {EACCES, Op::remove, 513}, {EACCES, Op::read, 257},
        {EPERM, Op::read, 257},   {ENOENT, Op::move, 4},   {ENOENT, Op::remove, 4},   {ENOENT, Op::read, 260},
        {ENOTDIR, Op::read, 260}, {EEXIST, Op::move, 516}, {ENOSPC, Op::write, 640},  {EDQUOT, Op::move, 640},
        {EROFS, Op::remove, 642}, {EBUSY, Op::move, 512},  {EIO, Op::read, 256},      {EXDEV, Op::write, 512},
    };
    for (const auto &c : cases) {
        const PlatformError error =
            PlatformError::fromErrno(c.errorNumber, c.operation, QStringLiteral("/a/b/报告 1.txt"));
        EXPECT_EQ(error.domain, QLatin1String("NSCocoaErrorDomain")) << c.errorNumber;
        EXPECT_EQ(error.code, c.cocoaCode) << c.errorNumber;
        ASSERT_TRUE(error.underlying) << c.errorNumber;
        EXPECT_EQ(error.underlying->domain, QLatin1String("NSPOSIXErrorDomain"));
        EXPECT_EQ(error.underlying->code, c.errorNumber);
        EXPECT_FALSE(error.underlying->localizedDescription.isEmpty());
        // The chain is one level deep: the POSIX error wraps nothing further.
        EXPECT_FALSE(error.underlying->underlying);
        EXPECT_TRUE(error.localizedDescription.contains(QStringLiteral("“报告 1.txt”")))
            << error.localizedDescription.toStdString();
        EXPECT_EQ(error.filePath, QStringLiteral("/a/b/报告 1.txt"));
        EXPECT_FALSE(error.isTaskCancellation());
    }
    // A name holding a format marker is inserted as it is.
    EXPECT_TRUE(PlatformError::fromErrno(ENOENT, Op::move, QStringLiteral("/x/%@ %d"))
                    .localizedDescription.contains(QStringLiteral("“%@ %d”")));
    // A byte that is not UTF-8 is shown as \xNN, never as U+FFFD; the path keeps the byte.
    const QString byteName = NativePath::decode("/a/caf\xe9.txt");
    const PlatformError bytes = PlatformError::fromErrno(EACCES, Op::read, byteName);
    EXPECT_TRUE(bytes.localizedDescription.contains(QStringLiteral("“caf\\xe9.txt”")))
        << bytes.localizedDescription.toStdString();
    // Encoding the stored path must return the original bytes, or a later file operation would
    // miss the file.
    EXPECT_EQ(NativePath::encode(bytes.filePath.value_or(QString())), QByteArray("/a/caf\xe9.txt"));
    EXPECT_TRUE(PlatformError::taskCancellation().isTaskCancellation());
}
