/*
 * Drives Trash against real files in temporary folders and checks both halves of each trashed
 * item: the entry in files/ and its record in info/. The first group shares a fixture with a
 * home-style Trash; later groups build top-directory trashes on a volume, run moves on the
 * background pool, and finally set up whole mount layouts in a child process with its own root.
 * Most tests follow one path: make an item, move it, read the record back through infoFor, then
 * restore or delete it. Refusals are checked as closely as successes: the item must still be there
 * and no info file may stay behind. Where a test needs root, it skips or passes over that case for
 * an ordinary user.
 */
#include "Platform/HomeFolder.h"
#include "Platform/MountPoints.h"
#include "Platform/Trash.h"
#include "support/MountNamespace.h"
#include "support/PlatformFixtures.h"
#include "Services/ErrorText.h"
#include "Foundation/Background.h"

#include "Common/TrashRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Gives each test a new temporary folder with the Trash at data/Trash and the items below home/.
// The Trash folder is not made here, so a test that moves something also covers its creation.
class TrashTest : public ::testing::Test
{
protected:
    QTemporaryDir root;
    // Members are initialised in the order they are declared: this path is built from root, and
    // trash is built from this path, so the three declarations must keep their order.
    QString trashFolder = root.filePath("data/Trash");
    Trash trash{trashFolder};

    // Writes a file below home/ and returns its absolute path. Tests pass nested names such as
    // "Documents/report.pdf" without making the folders first, so they count on the write to make
    // them. A failed write is reported with EXPECT, because ASSERT cannot be used in a function
    // that returns a value.
    QString item(const QString &relative, const QByteArray &content = "payload")
    {
        const QString path = root.filePath("home/" + relative);
        EXPECT_TRUE(platformWriteFile(path, content));
        return path;
    }
    QString infoPath(const QString &name) const { return trashFolder + "/info/" + name + ".trashinfo"; }
    // Hidden is needed because the record of ".hidden" is ".hidden.trashinfo", which a plain
    // listing leaves out; a record left behind for such an item would go unseen.
    QStringList infoNames() const { return QDir(trashFolder + "/info").entryList(QDir::Files | QDir::Hidden); }
    QStringList fileNames() const
    {
        // System adds dangling links, which QDir otherwise leaves out, and Hidden adds dot names,
        // so that an empty answer really means that nothing is in files/.
        return QDir(trashFolder + "/files")
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

// Answers the permission bits of the entry itself, not of what a link leads to. A path that cannot
// be examined gives 0, so a comparison with 0700 fails for a missing folder instead of passing.
unsigned modeOf(const QString &path)
{
    struct stat st
    { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST_F(TrashTest, MovesAFileAndRecordsWhereItCameFrom)
{
    const QString source = item("Documents/report.pdf");
    const auto moved = trash.moveToTrash(source);
    ASSERT_TRUE(moved.hasValue()) << diagnosticErrorText(moved.error()).toStdString();
    EXPECT_EQ(moved.value(), trashFolder + "/files/report.pdf");
    EXPECT_FALSE(QFileInfo::exists(source));
    EXPECT_EQ(platformReadFile(moved.value()), QByteArray("payload"));
    // The mask drops the setuid, setgid and sticky bits, since a setgid bit can be inherited from
    // the parent folder; what counts is that group and others get nothing.
    EXPECT_EQ(modeOf(trashFolder) & 0777, 0700u);
    EXPECT_EQ(modeOf(trashFolder + "/files") & 0777, 0700u);
    EXPECT_EQ(modeOf(trashFolder + "/info") & 0777, 0700u);

    const QByteArray info = platformReadFile(infoPath("report.pdf"));
    const QList<QByteArray> lines = info.split('\n');
    // Three lines, each ended by a newline, split into four parts, the last one empty. A missing
    // final newline or an extra line would change the count.
    ASSERT_EQ(lines.size(), 4) << info.constData();
    EXPECT_EQ(lines[0], "[Trash Info]");
    // The slash is excluded from the encoding, so the folders in the recorded path stay readable
    // while other special characters are escaped.
    EXPECT_EQ(lines[1], "Path=" + QUrl::toPercentEncoding(source, "/"));
    ASSERT_TRUE(lines[2].startsWith("DeletionDate="));
    // "DeletionDate=" is 13 characters long, so mid(13) leaves just the date, which carries no
    // time zone and is read as local time.
    const QDateTime date = QDateTime::fromString(QString::fromLatin1(lines[2].mid(13)), "yyyy-MM-ddTHH:mm:ss");
    EXPECT_TRUE(date.isValid()) << lines[2].constData();
    // A window of a day is enough to show that the current time was recorded, without failing on a
    // slow run or a clock change.
    EXPECT_LT(qAbs(date.secsTo(QDateTime::currentDateTime())), 24 * 3600);
    EXPECT_EQ(lines[3], "");

    const auto entry = trash.infoFor(moved.value());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, QStringLiteral("report.pdf"));
    EXPECT_EQ(entry->trashedPath, moved.value());
    EXPECT_EQ(entry->originalPath, source);
    // The record holds whole seconds, so the entry must equal the date parsed from the file above,
    // not the exact moment of the move.
    EXPECT_EQ(entry->deletionDate, date);
}

TEST_F(TrashTest, MovesAFolderWithItsLinksUntouched)
{
    // The file only serves to make its folder exist: absolutePath() turns home/Caches/app/blob
    // into home/Caches/app, and that folder is what gets moved.
    const QString folder = QFileInfo(item("Caches/app/blob")).absolutePath();
    // The target home/elsewhere is never made, so the link dangles. A move that followed links
    // would lose it or fail; here it must arrive with the same target text.
    ASSERT_TRUE(QFile::link(root.filePath("home/elsewhere"), folder + "/link"));
    const auto moved = trash.moveToTrash(folder);
    ASSERT_TRUE(moved.hasValue());
    EXPECT_EQ(moved.value(), trashFolder + "/files/app");
    EXPECT_EQ(platformReadFile(moved.value() + "/blob"), QByteArray("payload"));
    EXPECT_EQ(QFile::symLinkTarget(moved.value() + "/link"), root.filePath("home/elsewhere"));
    EXPECT_EQ(trash.infoFor(moved.value())->originalPath, folder);
}

TEST_F(TrashTest, PathsArePercentEncoded)
{
    // The folder name mixes spaces, a percent sign and a character of three UTF-8 bytes; the file
    // name has characters with a meaning in URLs.
    const QString source = item("a b%c 中/x?#=y.txt");
    const auto moved = trash.moveToTrash(source);
    ASSERT_TRUE(moved.hasValue());
    const QByteArray info = platformReadFile(infoPath("x?#=y.txt"));
    // The percent sign must itself become %25, or reading the path back could take it for the
    // start of an escape. The one Chinese character becomes three escapes, one for each UTF-8
    // byte, and the newline at the end shows that nothing follows the name.
    EXPECT_TRUE(info.contains("/a%20b%25c%20%E4%B8%AD/x%3F%23%3Dy.txt\n")) << info.constData();
    EXPECT_EQ(trash.infoFor(moved.value())->originalPath, source);
}

TEST_F(TrashTest, NameCollisionsGetNumberedNames)
{
    // The rows share one Trash and build on those before them, so their order matters: "a 3.txt"
    // comes out only because the first two rows took "a.txt" and "a 2.txt". A file gets the number
    // before its last suffix ("archive.tar 2.gz"), a folder at the very end ("v1.2 2"), and a
    // leading dot does not start a suffix (".hidden 2").
    const struct
    {
        const char *source;
        const char *trashed;
    } cases[] = {
        {"one/a.txt", "a.txt"},
        {"two/a.txt", "a 2.txt"},
        {"three/a.txt", "a 3.txt"},
        {"one/Cache/f", "Cache"},
        {"two/Cache/f", "Cache 2"},
        {"one/.hidden", ".hidden"},
        {"two/.hidden", ".hidden 2"},
        {"one/v1.2/f", "v1.2"},
        {"two/v1.2/f", "v1.2 2"},
        {"one/archive.tar.gz", "archive.tar.gz"},
        {"two/archive.tar.gz", "archive.tar 2.gz"},
    };
    for (const auto &c : cases) {
        QString source = item(QString::fromUtf8(c.source));
        // Rows that end in "/f" stand for a folder: the file is made so that the folder exists,
        // then the folder itself is moved.
        if (QString::fromUtf8(c.source).endsWith("/f"))
            source = QFileInfo(source).absolutePath();
        const auto moved = trash.moveToTrash(source);
        ASSERT_TRUE(moved.hasValue()) << c.source;
        EXPECT_EQ(moved.value(), trashFolder + "/files/" + QString::fromUtf8(c.trashed)) << c.source;
        EXPECT_EQ(trash.infoFor(moved.value())->originalPath, source) << c.source;
    }
    // The eleven rows must leave eleven records and eleven items; fewer would mean that one
    // replaced another, more that an unsuccessful try at a name left something behind.
    EXPECT_EQ(infoNames().size(), std::size(cases));
    EXPECT_EQ(fileNames().size(), std::size(cases));
}

TEST_F(TrashTest, ItemsWithoutInfoAreNeverReplaced)
{
    // Left behind by another program: files/notes.txt with no info file.
    ASSERT_TRUE(platformWriteFile(trashFolder + "/files/notes.txt", "older"));
    // The name is free in info/ but taken in files/, so a check of the info folder alone would
    // choose it. A name has to be free in both, and the older item must keep its content.
    const auto moved = trash.moveToTrash(item("notes.txt", "newer"));
    ASSERT_TRUE(moved.hasValue());
    EXPECT_EQ(moved.value(), trashFolder + "/files/notes 2.txt");
    EXPECT_EQ(platformReadFile(trashFolder + "/files/notes.txt"), QByteArray("older"));
    // The exact list also shows that no record for the name that was passed over stays behind; it
    // would wrongly attach itself to the older item.
    EXPECT_EQ(infoNames(), QStringList{"notes 2.txt.trashinfo"});
}

// An info file already there (another program's record whose item is gone, or a link) is never
// written over or through, whether the info folder's file system makes unnamed files or, like
// vfat and exfat, does not: O_TMPFILE there fails with EOPNOTSUPP (seen through Debian 12's
// fusefat 0.1a-3 and exfat-fuse 1.3.0) or, on kernels older than unnamed files, EISDIR. The
// move takes the next name instead.
TEST_F(TrashTest, AnInfoFileThatIsThereIsNeverReplaced)
{
    // Each row repeats the same two collisions with another answer to the request for an unnamed
    // file, so that both ways of writing the record are held to the same result.
    const struct
    {
        const char *name;
        int unnamedError; // 0: the file system's own answer
    } fileSystems[] = {
        {"this file system", 0},
        {"no unnamed files (EOPNOTSUPP)", EOPNOTSUPP},
        {"no unnamed files (EISDIR)", EISDIR},
    };
    int round = 0;
    for (const auto &fs : fileSystems) {
        SCOPED_TRACE(fs.name);
        const QString folder = QStringLiteral("round%1").arg(++round);
        const QString outside = root.filePath(folder + "/outside");
        ASSERT_TRUE(QDir().mkpath(outside));
        const QByteArray older = "[Trash Info]\nPath=/elsewhere/notes.txt\nDeletionDate=2026-12-01T08:00:00\n";
        ASSERT_TRUE(platformWriteFile(infoPath("notes.txt"), older));
        // The link points to a file that does not exist. Writing through it would create
        // outside/target, which makes such a mistake visible in the check further down.
        ASSERT_TRUE(QFile::link(outside + "/target", infoPath("link.txt")));

        int unnamedOpens = 0;
        TrashMoveGuard guard;
        // For the first row the hook stays unset, so the move makes its own open call and the
        // result depends on the file system the test runs on.
        if (fs.unnamedError) {
            // Stands in for the open call and fails the way a system call does, with errno set and
            // -1 returned; the move is then expected to create the record in another way.
            guard.openUnnamed = [&](int) {
                ++unnamedOpens;
                errno = fs.unnamedError;
                return -1;
            };
        }
        for (const char *name : {"notes.txt", "link.txt"}) {
            const QString source = item(folder + "/" + QString::fromUtf8(name));
            const auto moved = trash.moveToTrash(source, guard);
            ASSERT_TRUE(moved.hasValue()) << name << ": " << diagnosticErrorText(moved.error()).toStdString();
            // "notes.txt" becomes "notes 2.txt": the taken record pushes the move on to the next
            // number, although files/ has no entry of that name.
            EXPECT_EQ(QFileInfo(moved.value()).fileName().toStdString(),
                      QString::fromUtf8(name).replace(".txt", " 2.txt").toStdString());
            EXPECT_EQ(trash.infoFor(moved.value())->originalPath, source);
            EXPECT_FALSE(QFileInfo::exists(source));
        }
        EXPECT_EQ(platformReadFile(infoPath("notes.txt")), older);
        EXPECT_EQ(QFileInfo(infoPath("link.txt")).symLinkTarget(), outside + "/target");
        EXPECT_FALSE(QFileInfo::exists(outside + "/target"));
        // Each candidate name asked for an unnamed file first: two names for each item.
        EXPECT_EQ(unnamedOpens, fs.unnamedError ? 4 : 0);
        // The old record and the link must both still be listed beside the two new records. System
        // is needed for the link, as it dangles.
        EXPECT_EQ(QDir(trashFolder + "/info").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
                  (QStringList{"link 2.txt.trashinfo", "link.txt.trashinfo", "notes 2.txt.trashinfo",
                               "notes.txt.trashinfo"}));

        // The next round plants the same record and link again. With the old ones still there,
        // making the link would fail, and "notes 2.txt" would already be taken.
        QDir(trashFolder).removeRecursively();
    }
}

TEST_F(TrashTest, LongNamesAreShortenedToFitTheInfoFile)
{
    const QString name = QString(80, QChar(0x4E2D)) + ".log"; // 244 bytes in UTF-8
    const auto moved = trash.moveToTrash(item(name));
    ASSERT_TRUE(moved.hasValue()) << diagnosticErrorText(moved.error()).toStdString();
    // The item may get another name in the Trash than it had at home, so the checks below use the
    // name the move reports and not the one it started with.
    const QString trashedName = QFileInfo(moved.value()).fileName();
    EXPECT_TRUE(trashedName.endsWith(".log"));
    // The limit of 255 counts bytes, not characters, so the encoded name is measured. It is
    // measured with the suffix on, because the info file's name is the longer of the two.
    EXPECT_LE(QFile::encodeName(trashedName + ".trashinfo").size(), 255);
    EXPECT_TRUE(QFileInfo::exists(infoPath(trashedName)));
    // Whatever name the item has in the Trash, the record keeps the full original one, so a
    // restore can bring it back unchanged.
    EXPECT_EQ(trash.infoFor(moved.value())->originalPath, root.filePath("home/" + name));
}

TEST_F(TrashTest, DanglingLinkIsMovedAsALink)
{
    const QString link = root.filePath("home/dangling");
    // item() is not used in this test, so nothing else has made the home folder yet, and the link
    // could not be created without it.
    QDir().mkpath(root.filePath("home"));
    ASSERT_TRUE(QFile::link(root.filePath("home/missing"), link));
    const auto moved = trash.moveToTrash(link);
    ASSERT_TRUE(moved.hasValue());
    // exists() follows links and would answer false for this one even after a correct move, so the
    // link's target is read instead.
    EXPECT_EQ(QFileInfo(moved.value()).symLinkTarget(), root.filePath("home/missing"));
}

TEST_F(TrashTest, FailedMovesLeaveNoInfoFile)
{
    const auto missing = trash.moveToTrash(root.filePath("home/never-existed"));
    ASSERT_FALSE(missing.hasValue());
    // An error has two layers: a code of its own and, below it, the errno of the call that failed.
    // Here code 4 goes with ENOENT.
    EXPECT_EQ(missing.error().code, 4);
    EXPECT_EQ(missing.error().underlying->code, ENOENT);
    EXPECT_TRUE(infoNames().isEmpty());

    const auto rootFolder = trash.moveToTrash(QStringLiteral("/"));
    EXPECT_FALSE(rootFolder.hasValue());

    // Moving the trash into itself fails at the rename, after the info file was written.
    const auto itself = trash.moveToTrash(trashFolder);
    ASSERT_FALSE(itself.hasValue());
    EXPECT_TRUE(infoNames().isEmpty());
    EXPECT_TRUE(fileNames().isEmpty());

    // Mode bits do not stop root, so the denied move below would succeed. The skip comes this late
    // so that the checks above run for any user.
    if (platformBypassesPermissions())
        GTEST_SKIP() << "permission bits do not apply to this user";
    const QString locked = item("locked/keep.txt");
    const QString lockedFolder = QFileInfo(locked).absolutePath();
    // Taking an entry out of a folder needs write permission on the folder, not on the file, so
    // 0555 on the folder is what blocks the move.
    ASSERT_EQ(::chmod(QFile::encodeName(lockedFolder).constData(), 0555), 0);
    // The mode is put back right after the move and before the first ASSERT, which could leave the
    // test early; otherwise the temporary folder could not be emptied.
    const auto denied = trash.moveToTrash(locked);
    ::chmod(QFile::encodeName(lockedFolder).constData(), 0755);
    ASSERT_FALSE(denied.hasValue());
    EXPECT_EQ(denied.error().code, 513);
    EXPECT_EQ(denied.error().underlying->code, EACCES);
    EXPECT_TRUE(isPermissionDenied(denied.error()));
    EXPECT_TRUE(QFileInfo::exists(locked));
    EXPECT_TRUE(infoNames().isEmpty());
    EXPECT_TRUE(fileNames().isEmpty());
}

// Destructive moves never follow a link in the item's folders, and a guarded move refuses an
// entry that is no longer the one that was checked; either way nothing moves and no info file
// stays behind.
TEST_F(TrashTest, GuardedMovesRefuseLinksAndChangedEntries)
{
    const QString real = item("real/keep.txt");
    const QString linked = root.filePath("home/linked");
    ASSERT_EQ(::symlink(QFile::encodeName(QFileInfo(real).absolutePath()).constData(),
                        QFile::encodeName(linked).constData()),
              0);
    // The link is one of the folders on the way, not the item. A link that is itself the item
    // moves normally, as the dangling link above shows.
    const auto throughLink = trash.moveToTrash(linked + "/keep.txt");
    ASSERT_FALSE(throughLink.hasValue());
    EXPECT_EQ(throughLink.error().underlying->code, ELOOP);

    struct stat st
    { };
    ASSERT_EQ(::lstat(QFile::encodeName(real).constData(), &st), 0);
    TrashMoveGuard other;
    // Same device but the next inode number, so the identity cannot match the file at that path.
    // It stands for an entry that was swapped between the check and the move.
    other.expected = TrashMoveGuard::Identity{quint64(st.st_dev), quint64(st.st_ino) + 1};
    const auto changed = trash.moveToTrash(real, other);
    ASSERT_FALSE(changed.hasValue());
    EXPECT_EQ(changed.error().underlying->code, ESTALE);
    EXPECT_TRUE(QFileInfo::exists(real));
    EXPECT_TRUE(infoNames().isEmpty());
    EXPECT_TRUE(fileNames().isEmpty());

    // The same entry moves, and the restore destination may not be reached through a link.
    TrashMoveGuard same;
    same.expected = TrashMoveGuard::Identity{quint64(st.st_dev), quint64(st.st_ino)};
    QStringList steps;
    // Records the steps as the guard reports them. The list holds a reference to the local
    // variable, so the guard must not outlive it.
    same.step = [&steps](TrashMoveGuard::Step step, const QString &) { steps.append(QString::number(int(step))); };
    const auto moved = trash.moveToTrash(real, same);
    ASSERT_TRUE(moved.hasValue());
    // Each step must be reported once and in this order; a step left out, repeated or reordered
    // changes the list.
    EXPECT_EQ(steps, (QStringList{"0", "1", "2"}));
    // The link still leads to the folder the file came from, where its name is now free. Nothing
    // but the link can therefore be the reason for the refusal.
    const auto error = trash.restore(moved.value(), linked + "/keep.txt");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->underlying->code, ELOOP);
    EXPECT_FALSE(QFileInfo::exists(real));
    // The refused restore must leave the item in the Trash, neither moved nor lost between the two
    // places.
    EXPECT_EQ(fileNames(), QStringList{"keep.txt"});
}

TEST_F(TrashTest, RestoreMovesBackAndNeverReplaces)
{
    const QString source = item("Desktop/plan.txt", "original");
    const QString trashed = trash.moveToTrash(source).value();

    // Something new took the old place: the restore refuses and changes nothing.
    ASSERT_TRUE(platformWriteFile(source, "newcomer"));
    // restore() answers an optional error: a value means refused, nullopt means done. A bare check
    // for true further down therefore expects a refusal.
    const auto blocked = trash.restore(trashed, source);
    ASSERT_TRUE(blocked);
    // An occupied destination gives code 516 over EEXIST. Both files are then read to show that
    // neither was replaced, and the record must stay so that a later restore still works.
    EXPECT_EQ(blocked->code, 516);
    EXPECT_EQ(blocked->underlying->code, EEXIST);
    EXPECT_EQ(platformReadFile(source), QByteArray("newcomer"));
    EXPECT_EQ(platformReadFile(trashed), QByteArray("original"));
    EXPECT_TRUE(QFileInfo::exists(infoPath("plan.txt")));

    // A missing destination folder is reported, not created.
    const auto noFolder = trash.restore(trashed, root.filePath("home/gone/plan.txt"));
    ASSERT_TRUE(noFolder);
    // The same code as for a missing item: here it is the destination's folder that does not
    // exist.
    EXPECT_EQ(noFolder->code, 4);
    EXPECT_TRUE(QFileInfo::exists(trashed));

    // With the newcomer gone the very same call succeeds, so the earlier refusals left the Trash
    // in a usable state. The record goes together with the item.
    ASSERT_TRUE(QFile::remove(source));
    EXPECT_EQ(trash.restore(trashed, source), std::nullopt);
    EXPECT_EQ(platformReadFile(source), QByteArray("original"));
    EXPECT_FALSE(QFileInfo::exists(trashed));
    EXPECT_TRUE(infoNames().isEmpty());

    // Only items of a trash can be restored.
    const QString outside = item("Desktop/other.txt");
    // The file exists and the destination is free, so the refusal can come only from where the
    // file lies.
    EXPECT_TRUE(trash.restore(outside, root.filePath("home/moved.txt")));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(trash.restore(trashFolder + "/files/absent", root.filePath("home/absent")));
}

// A folder that leaves the Trash, put back or deleted, takes its line of the size cache with
// it; the other lines stay as they were.
TEST_F(TrashTest, RestoreAndDeletionDropTheSizeLineOfTheirFolder)
{
    item("Photos/2026/a.jpg");
    item("Old stuff/b.txt");
    const QString photos = trash.moveToTrash(root.filePath("home/Photos")).value();
    const QString old = trash.moveToTrash(root.filePath("home/Old stuff")).value();
    // The cache is written by hand after both moves, so its content is known whatever the moves
    // themselves did. Names in it are percent-encoded, so the line for "Old stuff" is found only
    // when the encoded name is compared.
    const QString cache = trashFolder + "/directorysizes";
    ASSERT_TRUE(
        platformWriteFile(cache, "4096 1700000000 Photos\n8192 1700000001 Old%20stuff\n2048 1700000002 Other\n"));

    EXPECT_EQ(trash.restore(photos, root.filePath("home/Photos")), std::nullopt);
    // Only the line of the restored folder goes. "Other" has no item in this Trash and still
    // stays, so removing one line is not a general clean-up of the cache.
    EXPECT_EQ(platformReadFile(cache), QByteArray("8192 1700000001 Old%20stuff\n2048 1700000002 Other\n"));
    EXPECT_EQ(trash.permanentlyDelete(old), std::nullopt);
    EXPECT_EQ(platformReadFile(cache), QByteArray("2048 1700000002 Other\n"));
}

TEST_F(TrashTest, PermanentDeletionStaysInsideTheItem)
{
    const QString target = item("outside/target.txt", "keep me");
    // The file's folder is home/project/src; adding "/.." and cleaning the path gives
    // home/project, the folder that is moved and deleted.
    const QString folder = QFileInfo(item("project/src/main.c")).absolutePath() + "/..";
    const QString project = QDir::cleanPath(folder);
    item("project/readonly/inner/file.txt");
    // Two links lead out of the project, one to a file and one to that file's folder. Deleting
    // through either of them would destroy target.txt.
    ASSERT_TRUE(QFile::link(target, project + "/file-link"));
    ASSERT_TRUE(QFile::link(QFileInfo(target).absolutePath(), project + "/src/dir-link"));
    ::chmod(QFile::encodeName(project + "/readonly/inner").constData(), 0555);
    ::chmod(QFile::encodeName(project + "/readonly").constData(), 0555);

    // Both nested folders are 0555 by now, so an ordinary user cannot remove what they hold until
    // the deletion has made them writable. The move is not affected, because it only renames the
    // project folder, which is still writable.
    const QString trashed = trash.moveToTrash(project).value();
    EXPECT_EQ(trash.permanentlyDelete(trashed), std::nullopt);
    EXPECT_FALSE(QFileInfo::exists(trashed));
    EXPECT_TRUE(infoNames().isEmpty());
    // The content outside must survive the deletion of both links that led to it.
    EXPECT_EQ(platformReadFile(target), QByteArray("keep me"));

    // Nothing outside a trash is ever deleted.
    const auto refused = trash.permanentlyDelete(target);
    // The answer is an optional error, so true means that the deletion was refused; the next check
    // shows that the file is really still there.
    ASSERT_TRUE(refused);
    EXPECT_TRUE(QFileInfo::exists(target));
    const auto missing = trash.permanentlyDelete(trashFolder + "/files/none");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->code, 4);
}

TEST_F(TrashTest, ListShowsItemsByName)
{
    const QString b = item("b.txt");
    const QString a = item("dir/a");
    // "b.txt" is moved before "a", so the order checked below can come only from sorting by name,
    // not from the order of deletion.
    trash.moveToTrash(b);
    trash.moveToTrash(a);
    ASSERT_TRUE(platformWriteFile(trashFolder + "/files/c-orphan"));
    ASSERT_TRUE(platformWriteFile(infoPath("d-no-item"), "[Trash Info]\nPath=/x\n"));

    const QList<TrashEntry> entries = trash.list();
    // Three entries, not four: an item without a record is listed, a record without an item is
    // not.
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].name, QStringLiteral("a"));
    EXPECT_EQ(entries[0].originalPath, a);
    EXPECT_TRUE(entries[0].deletionDate);
    EXPECT_EQ(entries[1].name, QStringLiteral("b.txt"));
    EXPECT_EQ(entries[1].originalPath, b);
    // An item without a record is still shown with its name and path, but with neither an original
    // path nor a date, so a caller must be ready for both to be absent.
    EXPECT_EQ(entries[2], (TrashEntry{"c-orphan", trashFolder + "/files/c-orphan", std::nullopt, std::nullopt}));

    // A Trash folder that does not exist gives an empty list; listing needs no folder to be made
    // first.
    EXPECT_TRUE(Trash(root.filePath("nowhere")).list().isEmpty());
}

TEST_F(TrashTest, InfoFilesFromOtherProgramsAreReadCarefully)
{
    ASSERT_TRUE(platformWriteFile(trashFolder + "/files/x"));
    // Each row is a record for the same item. Comments, Windows line ends and other groups before
    // the right one are accepted. A relative path starts at the folder that holds the Trash, so
    // "rel/x" for data/Trash becomes data/rel/x. A path that climbs out with ".." gives no
    // original path.
    const struct
    {
        const char *info;
        std::optional<QString> original;
    } cases[] = {
        {"[Trash Info]\nPath=/a/b%20c\nDeletionDate=2024-03-01T10:20:30\n", QStringLiteral("/a/b c")},
        {"# comment\n[Trash Info]\r\nPath=/a/b\r\n", QStringLiteral("/a/b")},
        {"[Other]\nPath=/wrong\n[Trash Info]\nPath=/right\n", QStringLiteral("/right")},
        {"[Trash Info]\nPath=rel/x\n", root.filePath("data/rel/x")},
        {"[Trash Info]\nPath=../escape\n", std::nullopt},
        {"[Trash Info]\nDeletionDate=garbage\n", std::nullopt},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(platformWriteFile(infoPath("x"), c.info));
        const auto entry = trash.infoFor(trashFolder + "/files/x");
        // An unusable record still gives an entry, since the item itself is there; only the
        // original path is left empty.
        ASSERT_TRUE(entry) << c.info;
        EXPECT_EQ(entry->originalPath, c.original) << c.info;
    }
    ASSERT_TRUE(platformWriteFile(infoPath("x"), "[Trash Info]\nPath=/a\nDeletionDate=2024-03-01T10:20:30\n"));
    EXPECT_EQ(trash.infoFor(trashFolder + "/files/x")->deletionDate, QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)));
    // Records belong to the direct children of files/. Something deeper inside a trashed folder
    // has none of its own, and neither has a path outside the Trash.
    EXPECT_FALSE(trash.infoFor(trashFolder + "/files/x/inner"));
    EXPECT_FALSE(trash.infoFor(root.filePath("home/x")));
}

TEST_F(TrashTest, InsideTrashFiles)
{
    const QString uid = QString::number(::getuid());
    // The paths are judged by their form; none of them is created. The item must lie strictly
    // below files/, so "files" itself does not count and neither does the look-alike "filesx", and
    // ".." may not lead out to info/. On a volume both per-user forms count, but only with the
    // current user's id: an "x" after it already makes the name foreign.
    const struct
    {
        QString path;
        bool inside;
    } cases[] = {
        {trashFolder + "/files/a", true},
        {trashFolder + "/files/a/b/c", true},
        {trashFolder + "/files", false},
        {trashFolder + "/info/a.trashinfo", false},
        {trashFolder + "/filesx/a", false},
        {trashFolder + "/files/../info/a", false},
        {"/media/usb/.Trash-" + uid + "/files/a", true},
        {"/media/usb/.Trash/" + uid + "/files/a/b", true},
        {"/media/usb/.Trash-" + uid + "/files", false},
        {"/media/usb/.Trash-99999999/files/a", uid == "99999999"},
        {"/media/usb/.Trash/" + uid + "x/files/a", false},
        {root.filePath("home/files/a"), false},
    };
    // The row with the fixed number computes its expected value from the real user id, so it also
    // holds for a user who happens to have that number.
    for (const auto &c : cases)
        EXPECT_EQ(trash.isInsideTrashFiles(c.path), c.inside) << c.path.toStdString();
}

TEST_F(TrashTest, DefaultHomeTrashFollowsTheDataHome)
{
    // The variable must be set before the default Trash is constructed, as the second check reads
    // the folder from a new object.
    PlatformScopedEnvironment data("XDG_DATA_HOME", root.filePath("xdg"));
    EXPECT_EQ(Trash::defaultHomeTrashFolder(), root.filePath("xdg/Trash"));
    EXPECT_EQ(Trash().homeTrashFolder(), root.filePath("xdg/Trash"));
}

TEST(TrashTopDirectory, MountPointIsTheLongestHolder)
{
    // A mount point holds a path only at a folder boundary, and the longest match wins.
    // "/mnt/usbx/y" begins with the text "/mnt/usb" but belongs to "/mnt", and "/homework" falls
    // back to "/" instead of "/home".
    const QStringList mounts{"/", "/mnt", "/mnt/usb", "/media/a b", "/home"};
    const struct
    {
        const char *path;
        const char *top;
    } cases[] = {
        {"/mnt/usb/photos/x", "/mnt/usb"},
        {"/mnt/usb", "/mnt/usb"},
        {"/mnt/usbx/y", "/mnt"},
        {"/media/a b/z", "/media/a b"},
        {"/media/ab/z", "/"},
        {"/home/user", "/home"},
        {"/homework", "/"},
        {"/", "/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Trash::mountPointFor(QString::fromUtf8(c.path), mounts), QString::fromUtf8(c.top)) << c.path;
    // Reads the real table of the running system. A failed read becomes an empty list, so it fails
    // this check instead of passing unnoticed.
    EXPECT_TRUE(Trash::mountPoints().value_or(QStringList()).contains(QStringLiteral("/")));
    // The fifth field of a line is the mount point. Special characters are written there as octal
    // escapes, so \040 becomes a space and \134 a backslash, while raw UTF-8 bytes pass through as
    // they are. The line with too few fields is dropped without losing the others.
    EXPECT_EQ(Trash::mountPointsFrom("22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                     "40 22 8:17 / /media/USB\\040Disk\\134x rw - vfat /dev/sdb1 rw\n"
                                     "41 22 0:5 / /mnt/caf\xc3\xa9 rw - tmpfs tmpfs rw\n"
                                     "broken\n"),
              (QStringList{"/", "/media/USB Disk\\x", QString::fromUtf8("/mnt/caf\xc3\xa9")}));
}

TEST(TrashTopDirectory, SharedTrashNeedsARealStickyFolder)
{
    const QString uid = QString::number(::getuid());
    QTemporaryDir dir;
    // Returns a value, so it cannot use ASSERT. On failure it reports the top folder and gives an
    // empty string, which makes the caller's comparison fail too instead of reading a missing
    // value.
    const auto folderFor = [&](const QString &top) -> QString {
        const auto trash = Trash::topDirectoryTrash(top);
        EXPECT_TRUE(trash.hasValue()) << top.toStdString();
        return trash.hasValue() ? trash.value() : QString();
    };

    // No .Trash: the per-user folder, private, with files/ and info/.
    const QString plain = dir.filePath("plain");
    QDir().mkpath(plain);
    EXPECT_EQ(folderFor(plain), plain + "/.Trash-" + uid);
    EXPECT_EQ(modeOf(plain + "/.Trash-" + uid) & 0777, 0700u);
    EXPECT_EQ(modeOf(plain + "/.Trash-" + uid + "/files") & 0777, 0700u);
    EXPECT_EQ(modeOf(plain + "/.Trash-" + uid + "/info") & 0777, 0700u);

    // A sticky .Trash holds one folder per user.
    const QString sticky = dir.filePath("sticky");
    // The mode is set separately by chmod, because the one mkpath gives is cut by the umask.
    QDir().mkpath(sticky + "/.Trash");
    ::chmod(QFile::encodeName(sticky + "/.Trash").constData(), 01777);
    EXPECT_EQ(folderFor(sticky), sticky + "/.Trash/" + uid);
    EXPECT_TRUE(QFileInfo(sticky + "/.Trash/" + uid + "/info").isDir());
    // The shared folder was usable, so the fallback beside it must not have been made as well.
    EXPECT_FALSE(QFileInfo::exists(sticky + "/.Trash-" + uid));

    // Without the sticky bit, or as a link, .Trash is not used.
    const QString loose = dir.filePath("loose");
    QDir().mkpath(loose + "/.Trash");
    ::chmod(QFile::encodeName(loose + "/.Trash").constData(), 0777);
    EXPECT_EQ(folderFor(loose), loose + "/.Trash-" + uid);
    // Being turned down must leave no trace: no per-user folder may appear inside the loose
    // .Trash.
    EXPECT_FALSE(QFileInfo::exists(loose + "/.Trash/" + uid));

    const QString linked = dir.filePath("linked");
    QDir().mkpath(linked);
    // The link leads to the sticky folder that was accepted above, so nothing but its being a link
    // can be the reason to pass it over.
    ASSERT_TRUE(QFile::link(sticky + "/.Trash", linked + "/.Trash"));
    EXPECT_EQ(folderFor(linked), linked + "/.Trash-" + uid);

    // A per-user trash that is a link is refused.
    const QString trap = dir.filePath("trap");
    // There is no .Trash here, so the per-user folder is the only candidate. As that is a link,
    // the answer is an error and not yet another name, and nothing may be created in the folder it
    // leads to.
    QDir().mkpath(trap + "/elsewhere");
    ASSERT_TRUE(QFile::link(trap + "/elsewhere", trap + "/.Trash-" + uid));
    EXPECT_FALSE(Trash::topDirectoryTrash(trap).hasValue());
    EXPECT_TRUE(QDir(trap + "/elsewhere").isEmpty());
}

TEST(TrashTopDirectory, RecordsPathsRelativeToTheTopDirectory)
{
    QTemporaryDir dir;
    // Links in the temporary folder's own path are resolved first. Moves refuse links among an
    // item's folders, and the recorded path is taken relative to this top, so both must start from
    // the real path.
    const QString top = QFileInfo(dir.path()).canonicalFilePath();
    const QString source = top + "/Photos/2024/img 1.jpg";
    ASSERT_TRUE(platformWriteFile(source, "jpeg"));
    const QString folder = Trash::topDirectoryTrash(top).value();

    // This home Trash plays no part in the move, which names its folder explicitly; the path is
    // there only because the object needs one.
    const Trash trash(top + "/home-trash-unused");
    const auto moved = trash.moveIntoTrashFolder(source, folder, top);
    ASSERT_TRUE(moved.hasValue()) << diagnosticErrorText(moved.error()).toStdString();
    EXPECT_EQ(moved.value(), folder + "/files/img 1.jpg");
    // The newline before "Path=" and the missing leading slash show that the record is relative:
    // it stays valid when the volume is mounted somewhere else.
    EXPECT_TRUE(platformReadFile(folder + "/info/img 1.jpg.trashinfo").contains("\nPath=Photos/2024/img%201.jpg\n"));
    EXPECT_TRUE(trash.isInsideTrashFiles(moved.value()));
    // Reading joins the relative path to the top directory again, so callers still get an absolute
    // path.
    EXPECT_EQ(trash.infoFor(moved.value())->originalPath, source);

    EXPECT_EQ(trash.restore(moved.value(), source), std::nullopt);
    EXPECT_EQ(platformReadFile(source), QByteArray("jpeg"));
    EXPECT_FALSE(QFileInfo::exists(folder + "/info/img 1.jpg.trashinfo"));

    // An item outside the top directory cannot be recorded relative to it.
    QTemporaryDir other;
    const QString stray = other.filePath("stray.txt");
    ASSERT_TRUE(platformWriteFile(stray));
    EXPECT_FALSE(trash.moveIntoTrashFolder(stray, folder, top).hasValue());
    EXPECT_TRUE(QFileInfo::exists(stray));
    // The first item's record went with its restore, so an empty folder shows that the refused
    // move left none of its own.
    EXPECT_TRUE(QDir(folder + "/info").isEmpty());
}

// A top-directory trash whose folder, files/ or info/ another user owns takes nothing,
// whatever their modes: each owner is checked on the folder opened for the move.
TEST(TrashTopDirectory, AFolderOwnedByAnotherUserTakesNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    // The empty string hands over the Trash folder itself, the other two rows one of its
    // subfolders, so each of the three owners is tested alone.
    for (const char *foreign : {"", "/files", "/info"}) {
        SCOPED_TRACE(std::string("another user's: .Trash-0") + foreign);
        QTemporaryDir dir;
        const QString top = QFileInfo(dir.path()).canonicalFilePath();
        const QString source = top + "/item.txt";
        ASSERT_TRUE(platformWriteFile(source, "mine"));
        const QString folder = top + "/.Trash-0";
        ASSERT_TRUE(QDir().mkpath(folder + "/files") && QDir().mkpath(folder + "/info"));
        // The folders were just made by root, so this one change leaves exactly one of them with a
        // foreign owner.
        ASSERT_EQ(::chown(QFile::encodeName(folder + QString::fromLatin1(foreign)).constData(), 65534, 65534), 0);

        const Trash trash(top + "/home-trash-unused");
        const auto moved = trash.moveIntoTrashFolder(source, folder, top);
        // Root is not held back by mode bits, so this refusal has to come from comparing owners
        // and not from a failed write.
        ASSERT_FALSE(moved.hasValue());
        EXPECT_EQ(platformReadFile(source), QByteArray("mine"));
        EXPECT_TRUE(QDir(folder + "/files").isEmpty());
        EXPECT_TRUE(QDir(folder + "/info").isEmpty());
        // With no .Trash at the top, the foreign folder is the only candidate, so looking up the
        // top directory's trash has to fail as well.
        EXPECT_FALSE(Trash::topDirectoryTrash(top).hasValue());
    }
}

// The application's top-directory trash is the one the daemon's rule names: where the user's
// folder in a sticky .Trash holds a files/ or info/ that is a link, a file or another user's,
// both take .Trash-<uid>, and nothing is made through the link.
TEST(TrashTopDirectory, TheSharedFolderIsLeftWhereItsFilesOrInfoAreNotTheUsersOwn)
{
    const QString uid = QString::number(::getuid());
    // child names the subfolder to spoil and arrange puts the wrong thing in its place. In the
    // first row both are empty: nothing is spoiled and the shared folder is expected to be used.
    struct Case
    {
        const char *state;
        const char *child;
        std::function<void(const QString &path)> arrange;
        bool needsRoot;
    };
    QTemporaryDir elsewhere;
    // An ASSERT inside a lambda leaves only the lambda. A failed arrangement marks the test as
    // failed, but the row still runs on.
    const auto link = [&](const QString &path) { ASSERT_TRUE(QFile::link(elsewhere.path(), path)); };
    const auto file = [](const QString &path) { ASSERT_TRUE(platformWriteFile(path)); };
    const auto foreign = [](const QString &path) {
        ASSERT_TRUE(QDir().mkpath(path));
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    };
    const Case cases[] = {
        {"both the user's", nullptr, {}, false},        {"files a link", "files", link, false},
        {"files a file", "files", file, false},         {"files another user's", "files", foreign, true},
        {"info a link", "info", link, false},           {"info a file", "info", file, false},
        {"info another user's", "info", foreign, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        // Goes on to the next row instead of skipping the test, so an ordinary user still checks
        // the links and the plain files.
        if (c.needsRoot && ::geteuid() != 0)
            continue;
        QTemporaryDir dir;
        const QString top = QFileInfo(dir.path()).canonicalFilePath();
        const QString mine = top + "/.Trash/" + uid;
        ASSERT_TRUE(QDir().mkpath(mine));
        ASSERT_EQ(::chmod(QFile::encodeName(top + "/.Trash").constData(), 01777), 0);
        for (const char *child : {"files", "info"}) {
            // The null check comes first because qstrcmp must tell two real names apart here, and
            // because arrange is empty in that row: calling an empty std::function throws.
            if (c.child && qstrcmp(c.child, child) == 0)
                c.arrange(mine + "/" + QString::fromLatin1(child));
            else
                ASSERT_TRUE(QDir().mkpath(mine + "/" + QString::fromLatin1(child)));
        }
        const auto trash = Trash::topDirectoryTrash(top);
        ASSERT_TRUE(trash.hasValue());
        // One spoiled subfolder is enough to give up the shared folder as a whole; files/ and
        // info/ are never taken from two different trashes.
        EXPECT_EQ(trash.value(), c.child ? top + "/.Trash-" + uid : mine);
        // The same top and user id go straight to the shared rule, so the two answers cannot drift
        // apart unnoticed.
        EXPECT_EQ(trash.value().toStdString(),
                  TrashRules::topDirectoryTrash(QFile::encodeName(top).toStdString(), ::getuid()).path());
    }
    // Checked once after the loop, because the link rows all lead to this one folder: anything
    // made through a link in any of them would still be here.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
}

TEST(TrashMove, RunsOffTheCallingThreadAndPassesResultsOn)
{
    // A move to the Trash runs on the pool; its result, an error included, comes back unchanged.
    using MoveResult = Expected<std::optional<QString>, PlatformError>;
    QThread *caller = QThread::currentThread();
    // Starts out as the calling thread, so the comparison below also fails if the job never ran.
    QThread *ranOn = caller;
    auto absent = Background::runOnPool([&]() -> MoveResult {
        ranOn = QThread::currentThread();
        return std::optional<QString>();
    });
    // The job writes to a local variable through a reference, so the wait must come before that
    // variable is read or goes out of scope.
    absent.waitForFinished();
    EXPECT_NE(ranOn, caller);
    // There are two levels here: the outer value says that there was no error, the inner nullopt
    // that there is no path to report. The pool must not blur one into the other.
    ASSERT_TRUE(absent.result().hasValue());
    EXPECT_EQ(absent.result().value(), std::nullopt);

    // Built from EACCES, the error carries code 513; both the code and the underlying errno must
    // come back from the pool as they went in.
    const PlatformError error = PlatformError::fromErrno(EACCES, PlatformError::FileOperation::move, "/x");
    auto failed = Background::runOnPool([&]() -> MoveResult { return Unexpected{error}; });
    failed.waitForFinished();
    ASSERT_FALSE(failed.result().hasValue());
    EXPECT_EQ(failed.result().error().code, 513);
    EXPECT_EQ(failed.result().error().underlying, error.underlying);
}

TEST(TrashMove, OnThePoolTheHomeTrashTakesTheItem)
{
    QTemporaryDir dir;
    // The Trash is constructed inside the job and looks up its folder there, so the variable has
    // to stay set until the job has finished. The item and this data folder share one temporary
    // folder, so the move stays within one file system.
    PlatformScopedEnvironment data("XDG_DATA_HOME", dir.filePath("share"));
    const QString source = dir.filePath("doc.txt");
    ASSERT_TRUE(platformWriteFile(source));
    auto moved = Background::runOnPool([source] { return Trash().moveToTrash(source); });
    moved.waitForFinished();
    ASSERT_TRUE(moved.result().hasValue());
    EXPECT_EQ(moved.result().value(), dir.filePath("share/Trash/files/doc.txt"));

    // The same call again: the first move has taken the file away, so now the error has to travel
    // back through the pool.
    auto missing = Background::runOnPool([source] { return Trash().moveToTrash(source); });
    missing.waitForFinished();
    ASSERT_FALSE(missing.result().hasValue());
    EXPECT_EQ(missing.result().error().code, 4);
}

namespace {

// Runs `arrange` and then `body` in a child process whose "/" is a small file system of its own
// (a tmpfs in a mount namespace of its own, entered with chroot), so that whatever a move makes
// at the top of "/" is made there and the real "/" is never touched. `arrange` gets the new
// root's path before it is entered; both answer the number of failed checks (printed to
// stderr). -1: no such root here (not root, or no mounts allowed).
int inFixtureRoot(const std::function<int(const std::string &root)> &arrange, const std::function<int()> &body)
{
    // Made before the child starts and removed after it ends. The mounts exist only in the child's
    // namespace, so here the folder stays empty.
    QTemporaryDir folder;
    const std::string root = QFile::encodeName(folder.path()).toStdString();
    return MountNamespace::run([&] {
        // The tmpfs has to come first, as the proc folder is made inside it. Proc is mounted
        // before the chroot because the real /proc cannot be reached afterwards.
        if (::mount("tmpfs", root.c_str(), "tmpfs", 0, "size=4m") != 0 || ::mkdir((root + "/proc").c_str(), 0555) != 0
            || ::mount("proc", (root + "/proc").c_str(), "proc", 0, nullptr) != 0)
            return MountNamespace::unavailable;
        // Runs before the root is entered, so it still needs the outer path as a prefix. If
        // anything fails here, the body is not run on a half-built layout.
        const int arranged = arrange(root);
        if (arranged != 0)
            return arranged;
        // chroot does not change the working directory; without the chdir, relative paths would
        // still start outside the new root.
        if (::chroot(root.c_str()) != 0 || ::chdir("/") != 0)
            return MountNamespace::unavailable;
        return body();
    });
}

// Gives 0 or 1 so that callers can add up the failures. It prints because a failed gtest check in
// the child process would not reach the test in the parent; only the number comes back.
int check(bool ok, const std::string &what)
{
    if (!ok)
        std::fprintf(stderr, "failed: %s\n", what.c_str());
    return ok ? 0 : 1;
}

// Looks at the entry itself, so that a dangling link counts as present too.
bool present(const char *path)
{
    struct stat st
    { };
    return ::lstat(path, &st) == 0;
}

} // namespace

// Where the home's file system is not the one that holds "/", or the home Trash is not on the
// home's file system or mount, an item either lands in the Trash the shared rule names or is
// refused with the no-trash text; no Trash is ever made at the top of "/" (an earlier version
// made "/.Trash-0" in each of these layouts), and a home item never goes to a top-directory
// Trash, whatever links lie below the home. The ask-ahead (a confirmation's) answers what the
// move then does, in the move's words, also where a top-directory Trash cannot be had (someone
// else's ".Trash-UID" on a volume anyone may write, a top where none can be made), where the
// rename would cross devices or mounts the rule does not see (a mount at ".Trash-UID", a bind
// mount below the top, devices that differ under one listed mount as btrfs subvolumes do),
// and where the mount table cannot be read or lists no "/"; a refused move makes nothing. Run
// as root, as the layouts need mounts; the permission layouts move as an ordinary user.
TEST(TrashLayouts, NoTrashIsMadeAtTheTopOfTheSystemsFileSystem)
{
    // The layouts spell this id out in names such as "/vol/.Trash-1001", so a change here has to
    // be made there as well.
    constexpr uid_t user = 1001;
    struct Move
    {
        const char *item;
        const char *landsAt; // nothing: refused
        // Whether the refusal must give the top of the system's file system as its reason in the
        // debug text; that is so only for the first layout's note in /root.
        bool systemFileSystem;
    };
    struct Layout
    {
        const char *name;
        // Runs outside the new root, so created paths need the prefix. The text of a symbolic link
        // does not get it, because it is followed only after the chroot.
        std::function<bool(const std::string &root)> arrange;
        const char *accountHome; // the user database's
        const char *homeVariable;
        // Both moves run in the same root, one after the other. The one that must be refused
        // stands first, because a successful second move may fill the very folder that the refusal
        // has to leave empty or unmade.
        Move moves[2];
        const char *untouched;        // a folder the refused move must leave empty, if any
        uid_t mover = 0;              // who moves; the items and their folders are theirs
        const char *table = nullptr;  // the mount table read instead of the process's, if any
        bool tableRefusal = false;    // refused for the table, in its words
        const char *absent = nullptr; // what a refused move must not make, if anything
    };
    // Creates the folders below the new root, parents included, and reports a failure as false
    // instead of throwing.
    const auto folders = [](const std::string &root, std::initializer_list<const char *> paths) {
        for (const char *path : paths) {
            std::error_code error;
            std::filesystem::create_directories(root + path, error);
            if (error)
                return false;
        }
        return true;
    };
    // The mount point must exist beforehand, and whatever it already held is hidden afterwards.
    // That is why the layouts make folders, mount, and then make folders again; the && between the
    // steps keeps that order and stops at the first failure.
    const auto mountTmpfs = [](const std::string &path, const char *options = "size=4m") {
        return ::mount("tmpfs", path.c_str(), "tmpfs", 0, options) == 0;
    };
    // The mode is set outright, so the umask that applied when the folder was made has no say in
    // it.
    const auto owned = [](const std::string &path, uid_t uid, mode_t mode = 0755) {
        return ::chown(path.c_str(), uid, uid) == 0 && ::chmod(path.c_str(), mode) == 0;
    };
    const auto written = [](const std::string &path, const char *content) {
        return platformWriteFile(QFile::decodeName(QByteArray::fromStdString(path)), content);
    };
    // What the table would say if the mounts at the Trash were subvolumes of the file system
    // above them: one mount, devices that differ.
    const char *subvolumeTable = "22 1 0:50 / / rw - tmpfs tmpfs rw\n"
                                 "23 22 0:51 / /vol rw - tmpfs tmpfs rw\n"
                                 "24 22 0:52 / /home rw - tmpfs tmpfs rw\n";
    const Layout layouts[] = {
        {"root with another user's home, on a file system of its own, as $HOME",
         [&](const std::string &root) {
             // /home is a file system of its own while /root lies on the one of "/". With $HOME at
             // /home/ada, the note in /root could only go to the top of "/", so it is refused; the
             // report goes to the home Trash.
             return folders(root, {"/root", "/home"}) && mountTmpfs(root + "/home")
                    && folders(root, {"/home/ada/Documents"});
         },
         "/root",
         "/home/ada",
         {{"/root/notes.txt", nullptr, true},
          {"/home/ada/Documents/report.txt", "/home/ada/.local/share/Trash/files/report.txt", false}},
         nullptr},
        {"the home Trash a link into another file system",
         [&](const std::string &root) {
             // The home Trash is a link that leads to /home, another file system, so a note in
             // /root cannot be renamed into it. The report lies on /home but outside the account's
             // home, so it goes to the Trash at the top of /home.
             return folders(root, {"/root/.local/share", "/home"}) && mountTmpfs(root + "/home")
                    && folders(root, {"/home/trash", "/home/ada"})
                    && ::symlink("/home/trash", (root + "/root/.local/share/Trash").c_str()) == 0;
         },
         "/root",
         "/root",
         {{"/root/notes.txt", nullptr, false}, {"/home/ada/report.txt", "/home/.Trash-0/files/report.txt", false}},
         "/home/trash"},
        {"the home's data folder a link into another file system, the home on one of its own",
         [&](const std::string &root) {
             // Three file systems: "/", /home and /other. The home's data folder leads to /other,
             // so the report is refused and not sent to /home/.Trash-0, while a note that lies on
             // /other uses the Trash at the top there.
             return folders(root, {"/home", "/other"}) && mountTmpfs(root + "/home") && mountTmpfs(root + "/other")
                    && folders(root, {"/home/ada/.local", "/other/share"})
                    && ::symlink("/other/share", (root + "/home/ada/.local/share").c_str()) == 0;
         },
         "/home/ada",
         "/home/ada",
         {{"/home/ada/report.txt", nullptr, false}, {"/other/notes.txt", "/other/.Trash-0/files/notes.txt", false}},
         "/home/ada/.local/share/Trash/files"},
        {"a home that is a bind mount",
         [&](const std::string &root) {
             // The bind mount has the same device number as "/", yet the kernel refuses a rename
             // between two mounts. Comparing devices alone would therefore promise a move that
             // fails.
             return folders(root, {"/store/ada", "/users/ada", "/srv"})
                    && ::mount((root + "/store/ada").c_str(), (root + "/users/ada").c_str(), nullptr, MS_BIND, nullptr)
                           == 0;
         },
         "/users/ada",
         "/users/ada",
         {{"/srv/notes.txt", nullptr, false},
          {"/users/ada/report.txt", "/users/ada/.local/share/Trash/files/report.txt", false}},
         "/users/ada/.local/share/Trash/info"},
        {"a volume anyone may write, whose .Trash-UID another user made first",
         [&](const std::string &root) {
             // The folder for user 1001 is made by root, so it has the right name but the wrong
             // owner. The volume itself is writable for the mover, which leaves the owner as the
             // reason for the refusal.
             return folders(root, {"/home/ada", "/vol"}) && owned(root + "/home/ada", user)
                    && mountTmpfs(root + "/vol", "size=4m,mode=1777") && folders(root, {"/vol/.Trash-1001"});
         },
         "/home/ada",
         "/home/ada",
         {{"/vol/Stuck", nullptr, false},
          {"/home/ada/report.txt", "/home/ada/.local/share/Trash/files/report.txt", false}},
         "/vol/.Trash-1001",
         user},
        {"a volume where no .Trash-UID can be made",
         [&](const std::string &root) {
             // The top of the volume belongs to root with mode 0755, so the mover cannot make a
             // Trash there. The item's own folder is the mover's, so it does not stand in the way.
             return folders(root, {"/home/ada", "/vol"}) && owned(root + "/home/ada", user)
                    && mountTmpfs(root + "/vol", "size=4m,mode=0755") && folders(root, {"/vol/data"})
                    && owned(root + "/vol/data", user);
         },
         "/home/ada",
         "/home/ada",
         {{"/vol/data/Stuck", nullptr, false},
          {"/home/ada/report.txt", "/home/ada/.local/share/Trash/files/report.txt", false}},
         nullptr,
         user},
        {"the top's .Trash-UID a mount of another file system",
         [&](const std::string &root) {
             // The mounted folder has the right owner and a private mode, so it passes as a Trash
             // by its looks; only the file system below it differs from the item's.
             return folders(root, {"/vol"}) && mountTmpfs(root + "/vol") && folders(root, {"/vol/.Trash-0"})
                    && mountTmpfs(root + "/vol/.Trash-0", "size=4m,mode=0700");
         },
         "/root",
         "/root",
         {{"/vol/notes.txt", nullptr, false}, {"/root/report.txt", "/root/.local/share/Trash/files/report.txt", false}},
         "/vol/.Trash-0"},
        {"a bind mount below the top",
         [&](const std::string &root) {
             // One file system seen through two mounts. The note under /vol/shared is refused and
             // must not cause /vol/.Trash-0 to be made, whereas the report directly in /vol then
             // makes that folder and lands in it.
             return folders(root, {"/vol"}) && mountTmpfs(root + "/vol") && folders(root, {"/vol/store", "/vol/shared"})
                    && ::mount((root + "/vol/store").c_str(), (root + "/vol/shared").c_str(), nullptr, MS_BIND, nullptr)
                           == 0;
         },
         "/root",
         "/root",
         {{"/vol/shared/notes.txt", nullptr, false}, {"/vol/report.txt", "/vol/.Trash-0/files/report.txt", false}},
         nullptr,
         0,
         nullptr,
         false,
         "/vol/.Trash-0"},
        {"devices that differ under one listed mount, as subvolumes",
         [&](const std::string &root) {
             // The table handed to the process lists "/", /vol and /home but not the mounts at
             // /vol/.Trash-0 and /home/ada/Projects. By the table each item shares a mount with
             // the folder above it; only the device numbers show the border.
             return folders(root, {"/vol", "/home"}) && mountTmpfs(root + "/vol") && mountTmpfs(root + "/home")
                    && folders(root, {"/vol/.Trash-0", "/home/ada/Projects"})
                    && mountTmpfs(root + "/vol/.Trash-0", "size=4m,mode=0700")
                    && mountTmpfs(root + "/home/ada/Projects") && written(root + "/table", subvolumeTable);
         },
         "/home/ada",
         "/home/ada",
         {{"/vol/notes.txt", nullptr, false},
          {"/home/ada/Projects/report.txt", "/home/ada/Projects/.Trash-0/files/report.txt", false}},
         "/vol/.Trash-0",
         0,
         "/table"},
        {"a mount table that cannot be read",
         [&](const std::string &root) {
             // Nothing is ever written at /no-table, so reading the table fails. Even the note in
             // /root is refused then, although it lies on the same file system as the home.
             return folders(root, {"/root", "/vol"}) && mountTmpfs(root + "/vol");
         },
         "/root",
         "/root",
         {{"/root/notes.txt", nullptr, false}, {"/vol/report.txt", nullptr, false}},
         nullptr,
         0,
         "/no-table",
         true,
         "/vol/.Trash-0"},
        {"a mount table without \"/\"",
         [&](const std::string &root) {
             // The table can be read but lists only /vol. It is treated like an unreadable one,
             // also for the report on /vol, whose own mount is listed.
             return folders(root, {"/root", "/vol"}) && mountTmpfs(root + "/vol")
                    && written(root + "/table", "23 22 0:51 / /vol rw - tmpfs tmpfs rw\n");
         },
         "/root",
         "/root",
         {{"/root/notes.txt", nullptr, false}, {"/vol/report.txt", nullptr, false}},
         nullptr,
         0,
         "/table",
         true,
         "/root/.local/share/Trash/files"},
    };
    for (const Layout &layout : layouts) {
        SCOPED_TRACE(layout.name);
        // Each layout gets a child process and a root of its own, so changed user ids, environment
        // variables and mounts end with it and cannot affect the next layout.
        const int failed = inFixtureRoot(
            [&](const std::string &root) {
                int arranged = check(layout.arrange(root), "arranged");
                for (const Move &move : layout.moves) {
                    // Items are written after the layout is in place; written earlier, they would
                    // be hidden below the mounts.
                    arranged += check(written(root + move.item, "kept"), move.item);
                    if (layout.mover != 0)
                        arranged += check(::chown((root + move.item).c_str(), layout.mover, layout.mover) == 0,
                                          std::string(move.item) + ": the mover's");
                }
                return arranged;
            },
            [&] {
                // The account's home and $HOME are set separately because they differ in the first
                // layout. XDG_DATA_HOME is cleared, as it would otherwise decide where the home
                // Trash is.
                HomeFolder::ScopedOverride account(QString::fromUtf8(layout.accountHome));
                ::setenv("HOME", layout.homeVariable, 1);
                ::unsetenv("XDG_DATA_HOME");
                // The groups and the group id go first and the user id last, since giving up root
                // also gives up the right to change the other two.
                if (layout.mover != 0
                    && (::setgroups(0, nullptr) != 0 || ::setresgid(layout.mover, layout.mover, layout.mover) != 0
                        || ::setresuid(layout.mover, layout.mover, layout.mover) != 0))
                    return check(false, "moving as the user");
                // Declared outside the condition so that the replaced table stays in force for
                // both moves; without a table in the layout the process's own is read.
                std::optional<MountPoints::ScopedTable> table;
                if (layout.table)
                    table.emplace(QString::fromUtf8(layout.table));
                // Read after the change of user, so the name checked is the one the mover would
                // make: .Trash-1001 in the permission layouts, .Trash-0 in the others.
                const std::string topTrash = "/.Trash-" + std::to_string(::getuid());
                int failed = 0;
                for (const Move &move : layout.moves) {
                    const std::string item = move.item;
                    // Asked ahead (a confirmation does), the rule gives the answer the move gets.
                    const auto foreseen = Trash().noTrashFor(QString::fromUtf8(move.item));
                    const auto moved = Trash().moveToTrash(QString::fromUtf8(move.item));
                    failed +=
                        check(!present(topTrash.c_str()) && !present("/.Trash"), item + ": nothing at the top of /");
                    // One side counts refusals and the other successes, hence the negation: a
                    // reason must be foreseen exactly when the move then fails.
                    failed += check(foreseen.has_value() == !moved.hasValue(),
                                    item + ": foreseen as it went, not "
                                        + (foreseen ? foreseen->localizedDescription.toStdString()
                                                    : std::string("without a refusal"))
                                        + " before "
                                        + (moved ? moved.value().toStdString()
                                                 : moved.error().localizedDescription.toStdString()));
                    // Texts are compared only when both sides refused; a disagreement has already
                    // been counted above, and there would be no second text to read.
                    if (foreseen && !moved)
                        failed += check(foreseen->localizedDescription == moved.error().localizedDescription
                                            && foreseen->debugDescription == moved.error().debugDescription,
                                        item + ": foreseen in the move's words");
                    if (move.landsAt) {
                        failed += check(moved.hasValue() && moved.value() == QString::fromUtf8(move.landsAt),
                                        item + ": lands in the rule's Trash, not at "
                                            + (moved ? moved.value().toStdString() : std::string("no Trash")));
                        // The returned path alone does not prove the move, so the content is read
                        // at the place where the item should have landed.
                        failed += check(platformReadFile(QString::fromUtf8(move.landsAt)) == "kept", item + ": moved");
                        continue;
                    }
                    failed += check(!moved, item + ": refused, not moved to "
                                                + (moved ? moved.value().toStdString() : std::string()));
                    failed += check(platformReadFile(QString::fromUtf8(move.item)) == "kept", item + ": stays");
                    // An item that was moved against expectation has no error to read, so the
                    // checks on the error's text are left out; the failure is already counted.
                    if (moved)
                        continue;
                    const QString name = QString::fromUtf8(move.item).section(QLatin1Char('/'), -1);
                    // The full text shown to the user is compared, so a change of wording has to
                    // be made here too. A table that cannot be used has a sentence of its own,
                    // since the volume may well have a Trash.
                    const QString words = layout.tableRefusal
                                              ? QStringLiteral("无法读取挂载表，不能确定“%1”该移入哪个废纸篓，未移动。")
                                              : QStringLiteral("“%1”所在的卷没有可用的废纸篓。");
                    failed +=
                        check(moved.error().localizedDescription == words.arg(name),
                              item + ": the refusal's text, not " + moved.error().localizedDescription.toStdString());
                    // Compares two truth values, so it fails both when the reason is missing and
                    // when it is given for a refusal that has another cause.
                    failed += check(moved.error().debugDescription.value_or(QString()).contains(
                                        QStringLiteral("no Trash is made at the system's top"))
                                        == move.systemFileSystem,
                                    item + ": the system's file system named only where it is the reason");
                    // A folder that does not exist counts as empty too, so a path may be named
                    // here that the layout never makes.
                    if (layout.untouched)
                        failed += check(QDir(QString::fromUtf8(layout.untouched)).isEmpty(),
                                        item + ": nothing made in " + layout.untouched);
                    // Stricter than the check before it: here the entry itself must not exist, not
                    // even as an empty folder.
                    if (layout.absent)
                        failed += check(!present(layout.absent), item + ": " + layout.absent + " not made");
                }
                return failed;
            });
        // Negative means that the fixture root could not be set up. That would hold for the other
        // layouts as well, so the whole test is skipped instead of just this one.
        if (failed < 0)
            GTEST_SKIP() << "needs root and a mount namespace of its own";
        EXPECT_EQ(failed, 0) << "see the failed checks above";
    }
}
