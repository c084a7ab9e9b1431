/*
 * Exercises file reading, atomic writing, clean-up and locking against real files in temporary
 * folders. Most tests set up a file, link, pipe or folder, make one FileIO call, then check both
 * the reported error and what is left on disk. Failures carry a Cocoa code on the outside, and
 * where the system's reason matters the errno is looked up in the underlying record. Some tests
 * change state of the whole process, such as the umask, a signal action or the file-size limit,
 * and put it back before going on. The permission test needs an ordinary user and starts this
 * program again when it runs as root.
 */
#include "Platform/FileIO.h"
#include "Platform/FileLock.h"

#include "Platform/FileStat.h"
#include "Platform/NativePath.h"
#include "support/ByteNames.h"
#include "support/FifoRelease.h"
#include "support/PlatformFixtures.h"
#include "support/Unprivileged.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Uses lstat, so a link reports its own mode and not that of the file it names. A failed call
// gives 0, which a file with no permission bits would give as well.
mode_t modeOf(const QString &path)
{
    struct stat st
    { };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    // Drops the file type and keeps the permission, set-id and sticky bits.
    return st.st_mode & 07777;
}

mode_t currentUmask()
{
    // The umask can be read only by setting it, so it is 0 for a moment and then put back. The
    // mask belongs to the whole process: a file created by another thread in between would get too
    // wide a mode.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Names in the folder other than `keep`: temporary files a write left behind.
QStringList leftovers(const QString &folder, const QStringList &keep)
{
    // Hidden entries are listed too, so a temporary file with a leading dot would not go
    // unnoticed.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : keep)
        names.removeAll(name);
    return names;
}

// Looks just one level down, at the record directly beneath the outer error.
bool isPosix(const PlatformError &error, int code)
{
    return error.underlying && error.underlying->domain == QLatin1String(ErrorDomain::posix)
           && error.underlying->code == code;
}

} // namespace

TEST(FileIO, ReadsWholeFilesUpToTheCap)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("file");
    ASSERT_TRUE(platformWriteFile(file, QByteArray(100, 'a')));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("pipe")).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));

    struct Case
    {
        const char *name;
        QString path;
        qint64 cap;
        std::optional<QByteArray> content; // nothing: a failure with `code`
        qint64 code = 0;
    };
    const Case cases[] = {
        {"at the cap", file, 100, QByteArray(100, 'a')},
        {"under the cap", file, 1000, QByteArray(100, 'a')},
        {"one byte past the cap", file, 99, std::nullopt, CocoaError::fileReadUnknown},
        {"missing", dir.filePath("missing"), 100, std::nullopt, CocoaError::fileReadNoSuchFile},
        {"missing folder", dir.filePath("missing/file"), 100, std::nullopt, CocoaError::fileReadNoSuchFile},
        {"through a file", file + "/below", 100, std::nullopt, CocoaError::fileReadNoSuchFile},
        // A pipe with no writer would block a plain open.
        {"pipe", dir.filePath("pipe"), 100, std::nullopt, CocoaError::fileReadUnknown},
        {"folder", dir.filePath("folder"), 100, std::nullopt, CocoaError::fileReadUnknown},
        {"empty path", QString(), 100, std::nullopt, CocoaError::fileReadNoSuchFile},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts empty and is filled inside the lambda, so the result type needs no default value.
        std::optional<decltype(FileIO::readAll(c.path, c.cap))> made;
        // Asserted before `*made` is read. The pipe row is the one that could hang, but all rows
        // go through the same guard.
        ASSERT_TRUE(finishesWithoutAWriter(dir.filePath("pipe"), [&] { made = FileIO::readAll(c.path, c.cap); }));
        const auto &read = *made;
        // Stops the test when success and expectation differ, since the lines below read either
        // the value or the error.
        ASSERT_EQ(read.hasValue(), c.content.has_value());
        if (c.content) {
            EXPECT_EQ(read.value(), *c.content);
            continue;
        }
        EXPECT_EQ(read.error().domain, QLatin1String(ErrorDomain::cocoa));
        EXPECT_EQ(read.error().code, c.code);
        EXPECT_FALSE(read.error().localizedDescription.isEmpty());
    }

    // The pipe and the folder fail with the same Cocoa code, so the underlying EFBIG is what tells
    // a file over the cap apart. The debug text names the cap, 99 bytes, and not the size of the
    // file.
    const auto tooLarge = FileIO::readAll(file, 99);
    ASSERT_FALSE(tooLarge);
    EXPECT_TRUE(isPosix(tooLarge.error(), EFBIG));
    ASSERT_TRUE(tooLarge.error().debugDescription);
    EXPECT_TRUE(tooLarge.error().debugDescription->contains("99 bytes"));
}

TEST(FileIO, ReadsResourcesWithTheSameCap)
{
    // A path that starts with ":/" names a resource built into the program, not a file on disk,
    // yet the cap and the code for a missing file have to work the same way.
    const auto table = FileIO::readAll(":/strings/en.json", 64 * 1024 * 1024);
    ASSERT_TRUE(table);
    EXPECT_TRUE(table.value().startsWith('{'));
    const auto capped = FileIO::readAll(":/strings/en.json", 10);
    ASSERT_FALSE(capped);
    EXPECT_EQ(capped.error().code, CocoaError::fileReadUnknown);
    EXPECT_EQ(FileIO::readAll(":/strings/absent.json", 100).error().code, CocoaError::fileReadNoSuchFile);
}

TEST(FileIO, WritesReplaceTheWholeFileAndKeepItsMode)
{
    QTemporaryDir dir;
    const QString fresh = dir.filePath("fresh");
    ASSERT_EQ(FileIO::writeAtomically(fresh, "one"), std::nullopt);
    EXPECT_EQ(platformReadFile(fresh), QByteArray("one"));
    // A new file gets the mode a plain create would give it: with a umask of 022 that is 0644.
    EXPECT_EQ(modeOf(fresh), 0666 & ~currentUmask());

    const QString existing = dir.filePath("existing");
    // Longer than what replaces it, so a write that did not cut off the old content would leave a
    // visible tail.
    ASSERT_TRUE(platformWriteFile(existing, "a longer old content"));
    // With the common umask of 022 a new file would be 0644, so finding 0640 afterwards shows that
    // the mode was carried over from the old file.
    ASSERT_EQ(::chmod(QFile::encodeName(existing).constData(), 0640), 0);
    ASSERT_EQ(FileIO::writeAtomically(existing, "new"), std::nullopt);
    EXPECT_EQ(platformReadFile(existing), QByteArray("new"));
    EXPECT_EQ(modeOf(existing), mode_t(0640));

    // A link stays a link; the file it names gets the content.
    const QString link = dir.filePath("link");
    ASSERT_TRUE(QFile::link(existing, link));
    ASSERT_EQ(FileIO::writeAtomically(link, "through the link"), std::nullopt);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(platformReadFile(existing), QByteArray("through the link"));

    // Three successful writes, one of them through a link, must leave no other name in the folder.
    EXPECT_EQ(leftovers(dir.path(), {"fresh", "existing", "link"}), QStringList());
}

TEST(FileIO, FailedWritesLeaveTheOldFileAndNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("file");
    ASSERT_TRUE(platformWriteFile(file, "old"));

    // Writes past the file-size limit fail, for root too.
    struct sigaction ignore
    {
    }, previousAction{};
    // By default SIGXFSZ ends the process. When it is ignored, the write over the limit fails with
    // EFBIG instead, which the code under test can report.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previousAction), 0);
    struct rlimit previousLimit
    { };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previousLimit), 0);
    struct rlimit small = previousLimit;
    // Lowers just the soft limit. The hard limit stays, so the old value can be restored without
    // privileges.
    small.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // 100 bytes cannot fit under a limit of 4. The limit and the signal action are restored before
    // anything is asserted, because a failed ASSERT returns at once and would leave them in force
    // for the tests that follow.
    const auto error = FileIO::writeAtomically(file, QByteArray(100, 'n'));
    ::setrlimit(RLIMIT_FSIZE, &previousLimit);
    ::sigaction(SIGXFSZ, &previousAction, nullptr);

    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, CocoaError::fileWriteUnknown);
    EXPECT_TRUE(isPosix(*error, EFBIG));
    EXPECT_EQ(platformReadFile(file), QByteArray("old"));
    EXPECT_EQ(leftovers(dir.path(), {"file"}), QStringList());

    // A missing folder is not created.
    const auto missing = FileIO::writeAtomically(dir.filePath("missing/file"), "x");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->code, CocoaError::fileNoSuchFile);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing")));

    // A folder in the file's place stays.
    ASSERT_TRUE(platformWriteFile(dir.filePath("folder/inside"), "kept"));
    // The folder holds a file, and both must survive: the write has to fail and must not clear the
    // way for itself.
    EXPECT_TRUE(FileIO::writeAtomically(dir.filePath("folder"), "x"));
    EXPECT_EQ(platformReadFile(dir.filePath("folder/inside")), QByteArray("kept"));
    EXPECT_EQ(leftovers(dir.path(), {"file", "folder"}), QStringList());
}

// Only old temporary files of this file's own atomic writes go; young ones (a write may be
// running), links, other files' temporaries and look-alike names stay.
TEST(FileIO, SweepRemovesOnlyStaleTemporariesOfTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath("operations.json");
    ASSERT_FALSE(FileIO::writeAtomically(target, "[]"));
    // Creates the file first and then sets its modification time back, since writing would make it
    // new again. `ageSeconds` counts back from now, so 3600 makes a file one hour old.
    const auto make = [&](const QString &name, qint64 ageSeconds) {
        const QString path = dir.filePath(name);
        EXPECT_FALSE(FileIO::writeAtomically(path, "x"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(
            file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-ageSeconds), QFileDevice::FileModificationTime));
        return path;
    };
    const QString stale = make("operations.json.1a2b3c.tmp", 3600);
    // The name fits as well as the stale one does, so its age of five seconds is what keeps it.
    const QString young = make("operations.json.zz9.tmp", 5);
    const QString otherFile = make("defaults.json.1a2b3c.tmp", 3600);
    // Here the part before ".tmp" has a hyphen in it, which rules the name out although the file
    // is an hour old.
    const QString lookAlike = make("operations.json.not-ours.tmp", 3600);
    // Letters and digits would be accepted, as in "1a2b3c", but eight of them are too many.
    const QString tooLong = make("operations.json.12345678.tmp", 3600);
    const QString outside = make("kept.txt", 3600);
    // The link's name fits and the file it points to is an hour old, so a sweep that followed
    // links would take it for stale.
    const QString link = dir.filePath("operations.json.abc.tmp");
    ASSERT_TRUE(QFile::link(outside, link));

    // The result is the number of files removed, here just `stale`.
    EXPECT_EQ(FileIO::sweepAtomicTemporaries(target), 1);
    EXPECT_FALSE(QFileInfo::exists(stale));
    for (const QString &kept : {young, otherFile, lookAlike, tooLong, outside, target})
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    // A missing folder counts as nothing to sweep.
    EXPECT_EQ(FileIO::sweepAtomicTemporaries(dir.filePath("missing/operations.json")), 0);
}

// In a folder whose name is not UTF-8 ("caf\xe9"), as the bytes name it: a write through a
// relative link replaces the file it names, the sweep finds the stale temporaries, the
// listing names each entry, and a picture file opens for Qt's readers (a FIFO does not).
TEST(FileIO, WorksInAFolderWhoseNameIsNotUtf8)
{
    QTemporaryDir dir;
    // The path is put together as bytes, because the byte 0xe9 followed by "/" or "." is not valid
    // UTF-8. `NativePath::decode` turns it into the QString that the FileIO calls take.
    const QByteArray folderBytes = NativePath::encode(dir.path()) + "/caf\xe9";
    ASSERT_EQ(::mkdir(folderBytes.constData(), 0700), 0);
    const QString folder = NativePath::decode(folderBytes);
    const QString target = NativePath::decode(folderBytes + "/caf\xe9.json");
    ASSERT_EQ(FileIO::writeAtomically(target, "[]"), std::nullopt);
    // The link's text has no folder in it, so it must be resolved against the folder of the link
    // and not the current one.
    ASSERT_EQ(::symlink("caf\xe9.json", (folderBytes + "/link").constData()), 0);
    ASSERT_EQ(FileIO::writeAtomically(folder + QStringLiteral("/link"), "[1]"), std::nullopt);
    const auto written = FileIO::readAll(target, 100);
    ASSERT_TRUE(written);
    EXPECT_EQ(written.value(), QByteArray("[1]"));
    // Still a link after the write, so the new content went to the file it names and did not
    // replace the link.
    EXPECT_TRUE(FileStat::isSymbolicLink(folder + QStringLiteral("/link")));

    const QByteArray stale = folderBytes + "/caf\xe9.json.1a2b.tmp";
    // Made with plain system calls, so that the name on disk is exactly these bytes.
    const int fd = ::open(stale.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    // The first entry is the access time, which UTIME_OMIT leaves alone. The second sets the
    // modification time one hour back, old enough for the sweep.
    const struct timespec old[2] = {{0, UTIME_OMIT}, {QDateTime::currentSecsSinceEpoch() - 3600, 0}};
    ASSERT_EQ(::futimens(fd, old), 0);
    ::close(fd);
    ASSERT_EQ(::mkfifo((folderBytes + "/pipe").constData(), 0600), 0);
    // The pipe and the link are expected in the list beside the regular files, and the names have
    // to come in this order.
    EXPECT_EQ(FileIO::entryNames(folder, 100),
              (QStringList{NativePath::decode("caf\xe9.json"), NativePath::decode("caf\xe9.json.1a2b.tmp"),
                           QStringLiteral("link"), QStringLiteral("pipe")}));
    EXPECT_EQ(FileIO::sweepAtomicTemporaries(target), 1);
    // Four entries less the one that was swept: the target, the link and the pipe.
    EXPECT_EQ(FileIO::entryNames(folder, 100).size(), 3);
    EXPECT_TRUE(FileIO::entryNames(folder + QStringLiteral("/missing"), 100).isEmpty());

    QFile file;
    EXPECT_TRUE(FileIO::openForReading(target, file));
    EXPECT_EQ(file.readAll(), QByteArray("[1]"));
    QFile pipe;
    // Starts as true, so that a false afterwards must come from the call itself.
    bool pipeOpened = true;
    EXPECT_TRUE(finishesWithoutAWriter(folder + QStringLiteral("/pipe"), [&] {
        pipeOpened = FileIO::openForReading(folder + QStringLiteral("/pipe"), pipe);
    }));
    EXPECT_FALSE(pipeOpened);
    QFile none;
    // A folder is refused like the pipe, although the system would let it be opened for reading.
    EXPECT_FALSE(FileIO::openForReading(folder, none));
    ByteNames::removeTree(folder);
}

TEST(FileIO, DamagedFilesMoveAsideUnderAFreeName)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("store.json");
    const QString stamp = QStringLiteral("20240601T120000Z");
    const QString base = file + ".damaged-" + stamp;

    ASSERT_TRUE(platformWriteFile(file, "first"));
    const auto first = FileIO::moveAside(file, stamp);
    ASSERT_TRUE(first);
    // The result has two layers: the outer one tells success from failure, the inner one holds the
    // new path if there was something to move.
    EXPECT_EQ(first.value(), std::optional<QString>(base));

    // Taken names are never replaced.
    ASSERT_TRUE(platformWriteFile(file, "second"));
    ASSERT_TRUE(platformWriteFile(base + "-2", "someone else's"));
    // The plain name is taken by the first file and "-2" by the other one, so the search goes on
    // to "-3".
    const auto second = FileIO::moveAside(file, stamp);
    ASSERT_TRUE(second);
    EXPECT_EQ(second.value(), std::optional<QString>(base + "-3"));
    EXPECT_EQ(platformReadFile(base), QByteArray("first"));
    EXPECT_EQ(platformReadFile(base + "-2"), QByteArray("someone else's"));
    EXPECT_EQ(platformReadFile(base + "-3"), QByteArray("second"));
    EXPECT_FALSE(QFileInfo::exists(file));

    // Gone already: nothing to keep, no error.
    const auto gone = FileIO::moveAside(file, stamp);
    ASSERT_TRUE(gone);
    // A success without a path, which a caller can tell apart from a failed move.
    EXPECT_EQ(gone.value(), std::nullopt);

    // A folder moves whole.
    ASSERT_TRUE(platformWriteFile(dir.filePath("tree/inside"), "kept"));
    const auto folder = FileIO::moveAside(dir.filePath("tree"), stamp);
    // Checks both layers before the path is read below.
    ASSERT_TRUE(folder && folder.value());
    EXPECT_EQ(platformReadFile(*folder.value() + "/inside"), QByteArray("kept"));
}

// Permission bits: checked as an ordinary user. Run as root, the case runs again in a child
// process as "nobody", and is skipped only when that cannot be done.
TEST(FileIO, PermissionsAreReportedAndNothingIsLost)
{
    if (platformBypassesPermissions()) {
        // The parent, running as root, cannot see refusals by permission bits, so it only starts
        // the child and judges its output.
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (setpriv.isEmpty())
            GTEST_SKIP() << "running as root without setpriv to drop privileges";
        // Its own TMPDIR: this one may lie out of nobody's reach.
        const NobodysTemporaryFolder temporary;
        if (temporary.path().empty())
            GTEST_SKIP() << "no temporary folder that nobody can reach";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), QString::fromStdString(temporary.path()));
        // One named test: under gtest's sharding the child would run only its shard of it.
        for (const char *sharding : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
            environment.remove(QString::fromLatin1(sharding));
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Switches user and group to 65534 and drops the extra groups, through which root's access
        // could otherwise remain. The filter names this very test, and the child takes the path
        // below because it is no longer root.
        child.start(setpriv, {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                              QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
                              QStringLiteral("--gtest_filter=FileIO.PermissionsAreReportedAndNothingIsLost")});
        // There is no time limit on the child once it has started.
        if (!child.waitForStarted() || !child.waitForFinished(-1))
            GTEST_SKIP() << "could not run the case as an ordinary user";
        const QString output = QString::fromLocal8Bit(child.readAll());
        // A skip in the child is passed on as a skip, since its exit code alone would look like
        // success.
        if (child.exitStatus() == QProcess::NormalExit && output.contains("[  SKIPPED ]"))
            GTEST_SKIP() << qPrintable(output);
        // This is the banner gtest prints when it runs. Without it the program did not get that
        // far, which says nothing about FileIO.
        if (!output.contains("[==========]"))
            GTEST_SKIP() << "the test program cannot run as an ordinary user: " << qPrintable(output);
        EXPECT_EQ(child.exitCode(), 0) << qPrintable(output);
        // The exit code is not enough, because gtest also returns 0 when the filter matches no
        // test. The OK line proves that the case ran.
        EXPECT_TRUE(output.contains("[       OK ] FileIO.PermissionsAreReportedAndNothingIsLost"))
            << qPrintable(output);
        // The checks below are for the unprivileged process alone.
        return;
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("locked");
    const QString file = folder + "/file";
    const QString secret = dir.filePath("secret");
    ASSERT_TRUE(platformWriteFile(file, "old"));
    ASSERT_TRUE(platformWriteFile(secret, "hidden"));
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0), 0);
    // The folder can still be listed and entered, but no entry can be added, renamed or removed.
    // It has to be locked after the files are in place, and it gets 0755 back at the end so that
    // the temporary folder can be deleted.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);

    const auto unreadable = FileIO::readAll(secret, 100);
    ASSERT_FALSE(unreadable);
    EXPECT_EQ(unreadable.error().code, CocoaError::fileReadNoPermission);

    // The file itself may be written by its owner. What fails is putting a new file beside it, so
    // the write is refused and the old content is untouched.
    const auto write = FileIO::writeAtomically(file, "new");
    ASSERT_TRUE(write);
    EXPECT_EQ(write->code, CocoaError::fileWriteNoPermission);
    EXPECT_EQ(platformReadFile(file), QByteArray("old"));
    // The folder refused the new file, and the error says so.
    EXPECT_EQ(write->filePath, folder);
    EXPECT_TRUE(write->localizedDescription.contains(QStringLiteral("“locked”")))
        << write->localizedDescription.toStdString();

    // A lock file the folder cannot take names the folder; one that is there but refused, itself.
    const auto lock = FileLock::acquire(FileLock::lockPathFor(file));
    // The lock file does not exist yet, so taking the lock would mean creating it in the locked
    // folder.
    ASSERT_FALSE(lock);
    EXPECT_EQ(lock.error().filePath, folder);
    EXPECT_TRUE(lock.error().localizedDescription.contains(QStringLiteral("“locked”")));
    const auto refused = FileLock::acquire(secret);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().filePath, secret);

    // A rename changes the entries of the folder, so it is refused here whatever the mode of the
    // file.
    const auto aside = FileIO::moveAside(file, QStringLiteral("stamp"));
    ASSERT_FALSE(aside);
    EXPECT_EQ(aside.error().code, CocoaError::fileWriteNoPermission);
    EXPECT_EQ(platformReadFile(file), QByteArray("old"));
    EXPECT_EQ(leftovers(folder, {"file"}), QStringList());

    ::chmod(QFile::encodeName(folder).constData(), 0755);
}
