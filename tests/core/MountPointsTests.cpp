/*
 * Checks that cleaning and moving to the Trash respect the mount table. The first tests cover the
 * table itself: unescape decodes a field, parse collects the mount points, and containsMountPoint
 * compares them with a path. The later ones run CleanerEngine on a fixture home, once with real
 * mounts inside a separate namespace and once with replaced tables. Both make a plan before
 * conditions change and execute it afterwards, because execution has to check again and not rely
 * on the plan.
 */
#include "Platform/FolderSizePool.h"
#include "Platform/MountPoints.h"
#include "Platform/Paths.h"
#include "Platform/Trash.h"

#include "Services/CleanerEngine.h"
#include "Services/FileSize.h"
#include "support/CleanerFixtures.h"
#include "support/MountNamespace.h"
#include "support/PlatformFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

TEST(MountPoints, UnescapeDecodesOctalEscapes)
{
    struct Case
    {
        const char *field;
        QString path;
    };
    // An escape is a backslash and exactly three octal digits: \040 is 32, a space. In \089 the 8
    // is no octal digit, so the text stays as it is, and so does a lone backslash at the end.
    const Case cases[] = {
        {"/mnt/plain", QStringLiteral("/mnt/plain")},
        {"/mnt/with\\040space", QStringLiteral("/mnt/with space")},
        {"/mnt/tab\\011and\\012newline", QStringLiteral("/mnt/tab\tand\nnewline")},
        {"/mnt/back\\134slash", QStringLiteral("/mnt/back\\slash")},
        {"/mnt/\\344\\270\\255", QStringLiteral("/mnt/中")},  // UTF-8 bytes, escaped one by one
        {"/mnt/short\\04", QStringLiteral("/mnt/short\\04")}, // not three digits: kept
        {"/mnt/not\\089octal", QStringLiteral("/mnt/not\\089octal")},
        {"/mnt/end\\", QStringLiteral("/mnt/end\\")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MountPoints::unescape(c.field), c.path) << c.field;
}

TEST(MountPoints, ParseTakesTheFifthFieldOfEachLine)
{
    // The fourth field is the root within the mounted file system and the fifth is where it is
    // mounted, so the second line must give /mnt/parent and not /mnt1. Lines that are too short,
    // blank or carry a relative path are skipped without spoiling the others.
    const QByteArray table = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                             "36 35 98:0 /mnt1 /mnt/parent rw,noatime master:1 - ext3 /dev/root rw,errors=continue\n"
                             "40 22 0:35 / /home/ada/.cache/my\\040mount rw,nosuid - fuse.sshfs host: rw\n"
                             "garbage line\n"
                             "41 22 0:36 / relative rw - tmpfs tmpfs rw\n"
                             "\n";
    EXPECT_EQ(MountPoints::parse(table), QStringList({QStringLiteral("/"), QStringLiteral("/mnt/parent"),
                                                      QStringLiteral("/home/ada/.cache/my mount")}));
    EXPECT_TRUE(MountPoints::current().value_or(QStringList()).contains(QStringLiteral("/")));
}

TEST(MountPoints, ContainsMountPointAtOrBelowOnly)
{
    // The question is whether taking the path would take a mount along. A path inside a mount,
    // such as mnt/inner, therefore does not count, although "/" and /home lie above it. Paths are
    // normalised first, so app/x/../ means app, and whole components are compared, so ap does not
    // match app.
    const QStringList table{QStringLiteral("/"), QStringLiteral("/home"), QStringLiteral("/home/ada/.cache/app/mnt")};
    struct Case
    {
        const char *path;
        bool contains;
    };
    const Case cases[] = {
        {"/home/ada/.cache/app/mnt", true},
        {"/home/ada/.cache/app", true},
        {"/home/ada/.cache/app/", true},
        {"/home/ada/.cache/app/x/../", true},
        {"/home/ada/.cache/app/mnt/inner", false},
        {"/home/ada/.cache/other", false},
        {"/home/ada/.cache/ap", false},
        {"/home/ada/.cache/app/mntx", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MountPoints::containsMountPoint(table, QString::fromUtf8(c.path)), c.contains) << c.path;
}

namespace {

// Gives 0 or 1 for the callback to add up, since it hands back only a number; the name of a failed
// check goes to stderr.
int check(bool ok, const char *what)
{
    if (!ok)
        std::fprintf(stderr, "failed: %s\n", what);
    return ok ? 0 : 1;
}

} // namespace

// A file system mounted inside a cache is neither sized with it nor moved with it: planning
// skips the cache with the mount text, and a mount that appears after planning stops the
// move too.
TEST(MountPoints, CleansNeverTakeAMountPointAlong)
{
    CleanerFixtureHome home;
    CleanerFakeActivity activity;
    home.writeFile(QStringLiteral("Library/Caches/app/own.bin"), QByteArray(4096, 'c'));
    const QString mountPoint = home.path(QStringLiteral("Library/Caches/app/mnt"));
    ASSERT_TRUE(QDir().mkpath(mountPoint));
    const QString precious = home.writeFile(QStringLiteral("Documents/precious/thesis.txt"), QByteArray(1 << 20, 't'));
    const JunkItem cache =
        home.item(QStringLiteral("Library/Caches/app"), QStringLiteral("cache.fixture"), 100, ItemKind::directory);
    const CleanerEngine engine = home.engine(activity);
    const QString mountText = cleanerText("包含挂载点，已跳过");

    // The callback returns its count of failed checks, or 50 or 51 when a mount call fails. A
    // negative result means the namespace could not be had.
    const int failures = MountNamespace::run([&] {
        int failed = 0;
        // Made while nothing is mounted and kept, so that it can be executed later against a
        // changed tree.
        const CleanPlan before = engine.makePlan({cache}, {});
        failed += check(before.allowed.size() == 1, "planned before the mount");

        // Another device: the walk does not enter it.
        const qint64 unmounted = FileSize::directoryStats(cache.url).bytes;
        if (::mount("tmpfs", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=4m") != 0)
            return 50;
        // Written after the mount, so the megabyte lands on the tmpfs; a walk that crossed over
        // would report a larger size.
        home.writeFile(QStringLiteral("Library/Caches/app/mnt/big.bin"), QByteArray(1 << 20, 'm'));
        failed += check(FileSize::directoryStats(cache.url).bytes == unmounted, "sequential size stays");
        FileSize::WalkOptions parallel;
        parallel.threads = 4;
        // Zero lets the work spread from the start; with a higher threshold this tiny tree might
        // never leave one thread.
        parallel.spreadAfterEntries = 0;
        failed +=
            check(FileSize::directoryStats(cache.url, {}, {}, parallel).bytes == unmounted, "parallel size stays");
        {
            // The pool that sizes a scan's folders, with the listing split from the first entry.
            FolderSizePool pool(4, 0);
            const int slot = pool.request(cache.url, 0, {});
            // Each wait passes the entry count just read and lasts at most 50 ms, after which
            // finished is looked at again.
            while (!pool.progress(slot).finished)
                pool.waitForProgress(slot, pool.progress(slot).entries, std::chrono::milliseconds(50));
            failed += check(pool.progress(slot).bytes == unmounted, "pooled size stays");
        }
        ::umount(QFile::encodeName(mountPoint).constData());

        // The same device, bound in: planning and execution both refuse.
        if (::mount(QFile::encodeName(home.path(QStringLiteral("Documents/precious"))).constData(),
                    QFile::encodeName(mountPoint).constData(), nullptr, MS_BIND, nullptr)
            != 0)
            return 51;
        // A bind mount keeps the device number of its source, so comparing devices cannot reveal
        // it. Only the mount table can.
        const CleanPlan during = engine.makePlan({cache}, {});
        failed +=
            check(during.allowed.isEmpty() && during.skipped.size() == 1 && during.skipped.first().reason == mountText,
                  "plan skips the mount");
        // The old plan still allows the cache, so the refusal must come from execution itself.
        const CleanOperation operation = engine.execute(before, ScratchJournal());
        failed += check(operation.records.size() == 1 && operation.records.first().state == CleanRecord::State::failed
                            && operation.records.first().failureReason == mountText,
                        "execution refuses the mount");
        // Moving the cache along with the bound folder would have put the thesis at risk, so both
        // its place and the empty Trash are checked.
        failed += check(QFile::exists(precious) && home.trashFiles().isEmpty(), "nothing moved");
        return failed;
    });
    if (failures < 0)
        GTEST_SKIP() << "needs root and a mount namespace of its own";
    EXPECT_EQ(failures, 0);
}

// A table that cannot be read, reads empty or lists no "/" (every process has a mount there)
// is no table: nothing is read from it, and neither a clean nor a move to the Trash goes on as
// if nothing were mounted; each refuses in words and moves nothing. A table read right is used.
TEST(MountPoints, WithoutATableNothingMoves)
{
    CleanerFixtureHome home;
    CleanerFakeActivity activity;
    QTemporaryDir tables;
    const QString good = tables.filePath("good");
    const QString empty = tables.filePath("empty");
    // Has two valid lines but no "/", so it must be refused as a whole, not used for the mounts it
    // does list.
    const QString rootless = tables.filePath("rootless");
    ASSERT_TRUE(platformWriteFile(good, "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                        "23 22 0:51 / /mnt/usb rw - vfat /dev/sdb1 rw\n"));
    ASSERT_TRUE(platformWriteFile(empty, ""));
    ASSERT_TRUE(platformWriteFile(rootless, "23 22 0:51 / /mnt/usb rw - vfat /dev/sdb1 rw\n"
                                            "24 22 0:52 / /home rw - ext4 /dev/sdc1 rw\n"));
    struct Case
    {
        const char *name;
        QString table;
        std::optional<QStringList> read;
    };
    // The readable table must stay last: its case moves files into the Trash of the shared home,
    // and the refusing cases expect that Trash to be empty.
    const Case cases[] = {
        {"missing", tables.filePath("missing"), std::nullopt},
        {"a folder", tables.path(), std::nullopt},
        {"empty", empty, std::nullopt},
        {"without \"/\"", rootless, std::nullopt},
        {"read right", good, QStringList{QStringLiteral("/"), QStringLiteral("/mnt/usb")}},
    };
    const QString tableText = cleanerText("无法读取挂载表，已跳过");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case's index gives each one its own cache folder and document, so a file moved by
        // one case is not missed by another.
        const QString relative = QStringLiteral("Library/Caches/app-%1").arg(&c - cases);
        const QString cached = home.writeFile(relative + "/own.bin", QByteArray(4096, 'c'));
        const QString document = home.writeFile(QStringLiteral("Documents/doc-%1.txt").arg(&c - cases), "kept");
        const JunkItem cache = home.item(relative, QStringLiteral("cache.fixture"), 4096, ItemKind::directory);
        const CleanerEngine engine = home.engine(activity);
        const CleanPlan before = engine.makePlan({cache}, {}); // with the process's own table
        ASSERT_EQ(before.allowed.size(), 1);

        // Replaces the table until the end of this pass. It has to come after the plan above,
        // which needs a readable table, and must be gone before the next pass makes its own.
        MountPoints::ScopedTable table(c.table);
        EXPECT_EQ(MountPoints::current(), c.read);
        const CleanPlan plan = engine.makePlan({cache}, {});
        const CleanOperation operation = engine.execute(before, ScratchJournal());
        ASSERT_EQ(operation.records.size(), 1);
        // The Trash is tried directly as well, since it needs the table to choose a folder and
        // must refuse without the engine's help.
        const auto moved = Trash(home.trashFolder()).moveToTrash(document);
        if (c.read) {
            EXPECT_EQ(plan.allowed.size(), 1);
            EXPECT_EQ(operation.records.first().state, CleanRecord::State::trashed);
            EXPECT_TRUE(moved.hasValue());
            continue;
        }
        ASSERT_EQ(plan.skipped.size(), 1);
        EXPECT_EQ(plan.skipped.first().reason, tableText);
        EXPECT_EQ(operation.records.first().state, CleanRecord::State::failed);
        EXPECT_EQ(operation.records.first().failureReason, tableText);
        // Stops here if the move succeeded, because there would be no error to read below.
        ASSERT_FALSE(moved.hasValue());
        EXPECT_EQ(moved.error().localizedDescription,
                  QStringLiteral("无法读取挂载表，不能确定“%1”该移入哪个废纸篓，未移动。")
                      .arg(Paths::lastComponent(document)));
        EXPECT_TRUE(QFile::exists(cached));
        EXPECT_TRUE(QFile::exists(document));
        EXPECT_TRUE(home.trashFiles().isEmpty());
    }
}
