/*
 * Runs the Trash listing and deletion against scratch folders with real files, links and modes. A
 * typical test fills files/ and info/, lists the entries to get items that carry an identity,
 * passes these to remove together with a journal, and then reads the result back from the disk.
 * Where access rights matter, the work runs through runAsNobody and hands its findings back as a
 * short byte string. Tests without the fixture cover entries made by gio, the error chain and the
 * message texts.
 */
#include "Services/TrashStore.h"

#include "Common/ProcessRunner.h"

#include "Foundation/Formatting.h"
#include "Services/AuthorizedUninstallErrors.h"
#include "Services/CleanJournal.h"
#include "Services/ErrorText.h"
#include "Services/FileSize.h"
#include "support/PlatformFixtures.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

// Describes a link itself, not its target. The struct starts zeroed and the result of the call is
// dropped, so a missing path gives an inode and mode of 0 rather than stray values.
struct stat lstatOf(const QString &path)
{
    struct stat info
    { };
    ::lstat(encoded(path).constData(), &info);
    return info;
}

// True for a link whose target is gone too, because lstat does not follow it. QFileInfo::exists
// would follow the link and answer for the target.
bool exists(const QString &path)
{
    struct stat info
    { };
    return ::lstat(encoded(path).constData(), &info) == 0;
}

// A home Trash in a scratch folder, with a place outside it that links may point at.
class TrashStoreTest : public ::testing::Test
{
protected:
    // Members are initialised in the order they are declared, and the paths below are built from
    // this one, so it has to stay first. Being first it is also destroyed last, and the scratch
    // folder is removed after the journal pointer is released.
    QTemporaryDir root;
    QString trash = root.filePath("Trash");
    QString files = trash + "/files";
    QString outside = root.filePath("outside");
    QString history = root.filePath("history/operations.json");
    std::shared_ptr<CleanJournal> journal = CleanJournal::beginDeletion(history).value();

    void SetUp() override
    {
        // mkpath makes the missing parents as well, so Trash itself comes into being here. The
        // outside folder lies beside Trash, not in it, so damage there means that a deletion left
        // the Trash.
        QDir().mkpath(files);
        QDir().mkpath(trash + "/info");
        QDir().mkpath(outside);
    }

    // The relative path may name folders that do not exist yet, as in "Tree/a/b/c/leaf.txt"; the
    // write makes them. A failed write is recorded but the path is still returned, so the test
    // goes on and may fail again further down.
    QString entry(const QString &relative, const QByteArray &content = QByteArray(5000, 'x'))
    {
        const QString path = files + "/" + relative;
        EXPECT_TRUE(platformWriteFile(path, content));
        return path;
    }
    void info(const QString &name, const QByteArray &date)
    {
        // The name goes into Path without percent-encoding, which suits the plain names used with
        // this helper. A failed ASSERT leaves just this helper; the calling test carries on.
        ASSERT_TRUE(platformWriteFile(trash + "/info/" + name + ".trashinfo",
                                      "[Trash Info]\nPath=/home/u/" + name.toUtf8() + "\nDeletionDate=" + date + "\n"));
    }
    // Takes a fresh listing at every call, so the item describes the entry as it is at that
    // moment. Tests that swap or change an entry must call this before the change. An unlisted
    // name fails the test and yields a default item.
    TrashItem listed(const QString &name) const
    {
        for (const TrashItem &item : TrashStore::list(files).items) {
            if (item.name() == name)
                return item;
        }
        ADD_FAILURE() << "not listed: " << name.toStdString();
        return {};
    }
    QStringList fileNames() const
    {
        // Without Hidden the dot names would be missing, and without System broken links and
        // special files would be, so a leftover could pass for an empty folder.
        return QDir(files).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

// The names of a folder in the order the folder listing returns them.
QStringList readdirOrder(const QString &folder)
{
    QStringList names;
    // QDir sorts by name by default, which would hide the order wanted here, so the folder is read
    // directly. If it cannot be opened, the loop condition becomes null at once and the list stays
    // empty.
    DIR *dir = ::opendir(encoded(folder).constData());
    while (const dirent *entry = dir ? ::readdir(dir) : nullptr) {
        if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
            names.append(QFile::decodeName(entry->d_name));
    }
    if (dir)
        ::closedir(dir);
    return names;
}

} // namespace

TEST_F(TrashStoreTest, ListsEntriesWithSizesDatesAndIdentities)
{
    const QString file = entry("report.pdf", QByteArray(10000, 'r'));
    info("report.pdf", "2026-03-04T05:06:07");
    entry("Project/src/main.cpp", QByteArray(20000, 'm'));
    entry("Project/src/deep/more.txt", QByteArray(9000, 'n'));
    info("Project", "2025-12-01T10:00:00");
    const QString orphan = entry("no-info.txt", QByteArray(3000, 'o'));
    entry(".hidden");
    entry(".Corvane-delete-1234");
    // A link entry describes itself: its target outside is neither sized nor entered.
    platformWriteFile(outside + "/big.bin", QByteArray(400000, 'b'));
    // The link points at a folder, so a listing that followed it would report a directory and
    // could count the 400000 bytes of big.bin.
    ASSERT_EQ(::symlink(encoded(outside).constData(), encoded(files + "/link-to-outside").constData()), 0);

    const TrashStore::Listing listing = TrashStore::list(files);
    EXPECT_FALSE(listing.permissionLimited);
    // Six top-level names: report.pdf, Project, no-info.txt, .hidden, .Corvane-delete-1234 and
    // link-to-outside. The files below Project add to its size but are no entries of their own.
    ASSERT_EQ(listing.items.size(), 6);
    for (qsizetype i = 1; i < listing.items.size(); ++i)
        EXPECT_GE(listing.items[i - 1].bytes, listing.items[i].bytes);

    const TrashItem project = listed("Project");
    EXPECT_TRUE(project.isDirectory);
    EXPECT_EQ(project.bytes, FileSize::directoryStats(files + "/Project").bytes);
    EXPECT_GT(project.bytes, 0);
    // The content modification date, not the deletion date of the info file.
    ASSERT_TRUE(project.modified);
    // The file system keeps fractions of a second, so both sides are compared in whole seconds.
    // The info file says 2025-12-01, which makes a mix-up of the two dates visible in the next
    // check.
    EXPECT_EQ(project.modified->toSecsSinceEpoch(), lstatOf(files + "/Project").st_mtim.tv_sec);
    EXPECT_NE(project.modified, QDateTime::fromString("2025-12-01T10:00:00", Qt::ISODate));
    EXPECT_FALSE(project.isUnreadable);

    const TrashItem report = listed("report.pdf");
    EXPECT_FALSE(report.isDirectory);
    EXPECT_EQ(report.url, file);
    // The size is the space allocated, not the length: st_blocks counts units of 512 bytes. With
    // 4096-byte blocks, for example, the 10000 bytes of the report take three blocks, so 24 units
    // or 12288 bytes.
    EXPECT_EQ(report.bytes, qint64(lstatOf(file).st_blocks) * 512);
    ASSERT_TRUE(report.modified);
    EXPECT_EQ(report.modified->toSecsSinceEpoch(), lstatOf(file).st_mtim.tv_sec);
    ASSERT_TRUE(report.identity);
    EXPECT_EQ(report.identity, *UninstallIdentity::capture(encoded(file).toStdString()));

    // Without an info file the same.
    const TrashItem noInfo = listed("no-info.txt");
    ASSERT_TRUE(noInfo.modified);
    EXPECT_EQ(noInfo.modified->toSecsSinceEpoch(), lstatOf(orphan).st_mtim.tv_sec);

    const TrashItem link = listed("link-to-outside");
    EXPECT_FALSE(link.isDirectory);
    EXPECT_LT(link.bytes, 400000);
    // Called for its side effect: a name that is not in the listing fails the test inside listed,
    // so the returned items can be dropped.
    listed(".hidden");
    listed(".Corvane-delete-1234");

    // Every listing gives new ids.
    EXPECT_NE(TrashStore::list(files).items.first().id, listing.items.first().id);
}

TEST_F(TrashStoreTest, EqualSizesKeepTheFolderOrderAndTheLimitCutsInThatOrder)
{
    // The same content gives the files the same size, so sorting by size has nothing to go by and
    // any reordering of equal items shows. The count of 1200 lies above the default limit of 1000,
    // so the cut is exercised too.
    for (int i = 0; i < 1200; ++i)
        entry(QStringLiteral("n%1").arg(i), "same");
    const QStringList order = readdirOrder(files);
    const TrashStore::Listing listing = TrashStore::list(files);
    ASSERT_EQ(listing.items.size(), 1000);
    // ASSERT rather than EXPECT, so a shifted order stops at the first wrong index instead of
    // printing up to a thousand failures.
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(listing.items[i].name(), order[i]) << i;

    const TrashStore::Listing few = TrashStore::list(files, 3);
    EXPECT_EQ(few.items.size(), 3);
}

TEST_F(TrashStoreTest, AnUnreadableFolderIsPermissionLimitedAndAMissingOneEmpty)
{
    // An absent folder means an empty Trash, not a lack of access. A path that exists but is a
    // plain file cannot be opened as a folder either, yet it is reported as limited, so the two
    // cases are kept apart.
    const TrashStore::Listing missing = TrashStore::list(root.filePath("nowhere/files"));
    EXPECT_FALSE(missing.permissionLimited);
    EXPECT_TRUE(missing.items.isEmpty());
    platformWriteFile(root.filePath("plain"), "not a folder");
    EXPECT_TRUE(TrashStore::list(root.filePath("plain")).permissionLimited);

    entry("a");
    // The tree is opened up before files/ is closed, so that mode 0 is the last word on that
    // folder while its parents stay passable. Otherwise the listing could fail on a parent and
    // prove nothing about files/.
    openTreeForEveryone(root.path());
    // Closed to its owner too: the listing runs as this user where nobody cannot be taken on.
    ASSERT_EQ(::chmod(encoded(files).constData(), 0), 0);
    // The answer reads as permissionLimited, a slash and the item count, so "1/0" is a limited
    // listing without items. The mode is put back before the skip is decided, so that the scratch
    // folder can be cleaned up on either path.
    const auto answer = runAsNobody([&] {
        const TrashStore::Listing listing = TrashStore::list(files);
        return QByteArray::number(int(listing.permissionLimited)) + "/" + QByteArray::number(listing.items.size());
    });
    ::chmod(encoded(files).constData(), 0700);
    if (!answer)
        GTEST_SKIP() << "cannot run as an unprivileged user";
    EXPECT_EQ(*answer, "1/0");
}

TEST_F(TrashStoreTest, DeletesNestedFoldersWithoutFollowingLinksOutOfTheTrash)
{
    const QString keptFile = outside + "/keep.txt";
    platformWriteFile(keptFile, "precious");
    platformWriteFile(outside + "/folder/inner.txt", "precious too");
    entry("Tree/a/b/c/leaf.txt");
    entry("Tree/a/b/other.txt");
    entry("Tree/top.txt");
    // Three links lead out of the Trash: to a file, to a folder deep in the tree, and one that is
    // an entry itself. Removing a link must take the link alone, and the two kept files show
    // whether anything was entered through them.
    ASSERT_EQ(::symlink(encoded(keptFile).constData(), encoded(files + "/Tree/a/file-link").constData()), 0);
    ASSERT_EQ(::symlink(encoded(outside + "/folder").constData(), encoded(files + "/Tree/a/b/folder-link").constData()),
              0);
    ASSERT_EQ(::symlink(encoded(outside).constData(), encoded(files + "/outside-link").constData()), 0);
    info("Tree", "2026-01-01T00:00:00");
    info("outside-link", "2026-01-01T00:00:00");
    entry("orphan/inside.txt"); // no info file
    // Two of the three lines belong to entries deleted below. Other%20Folder has no entry in
    // files/ at all, and its line must still survive, since lines go by the names removed and not
    // by what is left on disk.
    ASSERT_TRUE(platformWriteFile(trash + "/directorysizes",
                                  "16384 1700000000 Tree\n4096 1700000001 Other%20Folder\n8192 1700000002 orphan\n"));

    QList<TrashItem> items{listed("Tree"), listed("outside-link"), listed("orphan")};
    std::vector<TrashStore::RemovalProgress> reports;
    const QList<TrashStore::Removal> removals =
        TrashStore::remove(items, files, *journal, [&](const TrashStore::RemovalProgress &p) { reports.push_back(p); });

    ASSERT_EQ(removals.size(), 3);
    for (const TrashStore::Removal &removal : removals) {
        EXPECT_TRUE(removal.removed) << removal.item.name().toStdString() << ": "
                                     << (removal.error ? diagnosticErrorText(*removal.error).toStdString() : "");
        // An offer is the item handed on for privileged deletion, so a removal that succeeded must
        // not carry one.
        EXPECT_FALSE(removal.offer);
    }
    EXPECT_TRUE(fileNames().isEmpty());
    EXPECT_TRUE(QDir(trash + "/info").entryList(QDir::Files).isEmpty());
    EXPECT_EQ(platformReadFile(keptFile), "precious");
    EXPECT_EQ(platformReadFile(outside + "/folder/inner.txt"), "precious too");
    EXPECT_EQ(platformReadFile(trash + "/directorysizes"), "4096 1700000001 Other%20Folder\n");

    ASSERT_FALSE(reports.empty());
    // The last report has to show the final state: three of three entries done, and 12 file system
    // objects removed in total.
    EXPECT_EQ(reports.back().entriesDone, 3);
    EXPECT_EQ(reports.back().entryCount, 3);
    // Tree: 3 files, 2 links, 3 folders and itself; the link entry; orphan and its file.
    EXPECT_EQ(reports.back().filesRemoved, 9 + 1 + 2);
}

TEST_F(TrashStoreTest, AnEntrySwappedAfterTheListingIsSkippedAndReported)
{
    entry("swapped.txt", "original");
    entry("folder/inner.txt");
    entry("plain.txt");
    platformWriteFile(outside + "/victim.txt", "must survive");
    // The items are taken before the swap, so their identities belong to the old objects. Listing
    // afterwards would capture the new ones, and nothing would look changed.
    const TrashItem swapped = listed("swapped.txt");
    const TrashItem folder = listed("folder");
    const TrashItem plain = listed("plain.txt");

    // Replaced by another file of the same name, and a folder replaced by a link out of the Trash.
    ASSERT_EQ(::unlink(encoded(swapped.url).constData()), 0);
    // "original" and "impostor" are both 8 bytes long and the name is the same, so neither name
    // nor size gives the swap away; the identity has to.
    entry("swapped.txt", "impostor");
    ASSERT_EQ(::rename(encoded(folder.url).constData(), encoded(root.filePath("moved-folder")).constData()), 0);
    ASSERT_EQ(::symlink(encoded(outside).constData(), encoded(folder.url).constData()), 0);

    const auto removals = TrashStore::remove({swapped, folder, plain}, files, *journal);
    ASSERT_EQ(removals.size(), 3);
    // The results follow the order of the items passed in: 0 is the swapped file, 1 the folder
    // turned link, 2 the untouched file. The third succeeds, so a refused entry does not stop
    // those after it.
    for (int i : {0, 1}) {
        EXPECT_FALSE(removals[i].removed);
        ASSERT_TRUE(removals[i].error);
        EXPECT_EQ(removals[i].error->domain, QStringLiteral("Corvane.UninstallPolicyError"));
        EXPECT_EQ(removals[i].error->code, int(UninstallPolicyError::Case::targetChanged));
        EXPECT_FALSE(removals[i].offer);
    }
    EXPECT_TRUE(removals[2].removed);
    EXPECT_EQ(platformReadFile(swapped.url), "impostor");
    EXPECT_EQ(platformReadFile(outside + "/victim.txt"), "must survive");
    // The link itself has to remain. This check uses lstat, so it sees the link and not the folder
    // behind it.
    EXPECT_TRUE(exists(folder.url));

    // A vanished entry fails with the status error; without identity, with the file error.
    TrashItem gone = plain;
    // plain was deleted by the call above, so the item now names nothing. With an identity the
    // failure comes from checking it; once that is reset, the check falls away and the file
    // removal itself reports the missing file.
    const auto vanished = TrashStore::remove({gone}, files, *journal);
    ASSERT_TRUE(vanished[0].error);
    EXPECT_EQ(vanished[0].error->domain, QStringLiteral("Corvane.UninstallPolicyError"));
    EXPECT_EQ(vanished[0].error->code, int(UninstallPolicyError::Case::posix));
    gone.identity.reset();
    const auto unchecked = TrashStore::remove({gone}, files, *journal);
    ASSERT_TRUE(unchecked[0].error);
    EXPECT_EQ(unchecked[0].error->code, CocoaError::fileNoSuchFile);
}

TEST_F(TrashStoreTest, EntriesOutsideTheFolderFailWithTheWritePermissionErrorAndAreNotOffered)
{
    entry("inner/deeper.txt");
    platformWriteFile(outside + "/x.txt", "x");
    const TrashItem base = listed("inner");
    // The places are a file outside, a file below an entry, the parent of the folder, the folder
    // itself, and a nested file written with "..". The last has the parent files/inner/.., then
    // inner again, which comes to files/inner and not files, so it is no direct child.
    const QStringList places{outside + "/x.txt", files + "/inner/deeper.txt", files + "/..", files,
                             files + "/inner/../inner/deeper.txt"};
    for (const QString &place : places) {
        SCOPED_TRACE(place.toStdString());
        // The item keeps the identity of "inner" while its path changes. For a file such as x.txt
        // that identity would not fit, yet the expected error is the one about write permission,
        // so the place is judged before the identity.
        TrashItem item = base;
        item.url = place;
        const auto removals = TrashStore::remove({item}, files, *journal);
        ASSERT_TRUE(removals[0].error);
        EXPECT_EQ(removals[0].error->domain, QString::fromLatin1(ErrorDomain::cocoa));
        EXPECT_EQ(removals[0].error->code, CocoaError::fileWriteNoPermission);
        // No underlying error means that the refusal came from the path check and not from a
        // failed system call. Nor is such an entry offered, so a path outside the folder does not
        // reach the privileged deletion.
        EXPECT_FALSE(removals[0].error->underlying);
        EXPECT_FALSE(removals[0].offer);
    }
    EXPECT_TRUE(exists(outside + "/x.txt"));
    EXPECT_TRUE(exists(files + "/inner/deeper.txt"));

    // A parent written with ".." that leads back to the folder is the folder.
    TrashItem dotted = base;
    // The parent here is files/inner/.., which resolves to files, so the item counts as a direct
    // child. It relies on inner still existing, since ".." is resolved through it.
    dotted.url = files + "/inner/../inner";
    EXPECT_TRUE(TrashStore::remove({dotted}, files, *journal)[0].removed);
}

TEST_F(TrashStoreTest, AStoppedDeletionLeavesTheRestInTheTrash)
{
    // The entry has to be large enough for a progress report to come while files are still left in
    // it; the last check of the test depends on that.
    for (int i = 0; i < 2000; ++i)
        entry(QStringLiteral("many/f%1").arg(i), "");
    entry("later.txt");
    const QList<TrashItem> items{listed("many"), listed("later.txt")};
    const auto token = CancellationToken::make();
    // Stopped from the first progress report inside the big entry.
    const auto removals = TrashStore::remove(
        items, files, *journal,
        [&](const TrashStore::RemovalProgress &p) {
            // A report may come before anything is gone, so the stop waits for the first one that
            // counts a removed file. That places it inside "many", the first item of the list.
            if (p.filesRemoved > 0)
                token->cancel();
        },
        token.get());
    ASSERT_EQ(removals.size(), 2);
    // Both items end with the cancellation error: the first was cut off halfway, the second never
    // lost anything. A stop is not a permission failure, so neither is offered.
    for (const TrashStore::Removal &removal : removals) {
        EXPECT_FALSE(removal.removed);
        ASSERT_TRUE(removal.error);
        EXPECT_TRUE(removal.error->isTaskCancellation());
        EXPECT_FALSE(removal.offer);
    }
    EXPECT_TRUE(exists(files + "/later.txt"));
    EXPECT_TRUE(exists(trash + "/info") && exists(files + "/many"));
    EXPECT_GT(QDir(files + "/many").entryList(QDir::Files).size(), 0);
}

// As nobody: a read-only folder of the user's own inside an entry goes; a folder that belongs
// to root stops its entry, which is then offered for privileged deletion unless it is a
// staging entry of the daemon or was listed without identity.
TEST_F(TrashStoreTest, PermissionFailuresAsNobody)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a root-owned folder inside a user's Trash";
    // lchown changes a link itself and leaves its target alone. The result is not checked, which
    // the loop below makes use of: it tries paths that some of the entries do not have.
    const auto own = [](const QString &path) { ::lchown(encoded(path).constData(), 65534, 65534); };
    entry("ReadOnly/locked/one.txt");
    entry("ReadOnly/locked/sub/two.txt");
    entry("RootInside/ok.txt");
    entry("RootInside/rootdir/secret.txt");
    entry(".Corvane-delete-5/rootdir/secret.txt");
    entry("NoIdentity/rootdir/secret.txt");
    info("ReadOnly", "2026-01-01T00:00:00");
    info("RootInside", "2026-01-01T00:00:00");
    openTreeForEveryone(root.path());
    // Removing a name needs write permission on the folder that holds it, not on the file. These
    // three therefore go to the unprivileged user; otherwise every entry would fail at the top and
    // the inner folders would not be tested.
    for (const QString &path : {trash, files, trash + "/info"})
        own(path);
    for (const char *name : {"ReadOnly", "RootInside", ".Corvane-delete-5", "NoIdentity"}) {
        const QString top = files + "/" + QString::fromUtf8(name);
        QStringList paths{top};
        // One list serves all four entries, and paths that an entry lacks simply fail. "/rootdir"
        // is left out on purpose of the setup: it stays with root, and that is what stops the
        // three entries that have it.
        for (const char *sub : {"/locked", "/locked/one.txt", "/locked/sub", "/locked/sub/two.txt", "/ok.txt"})
            paths << top + QString::fromUtf8(sub);
        for (const QString &path : paths)
            own(path);
    }
    own(trash + "/info/ReadOnly.trashinfo");
    own(trash + "/info/RootInside.trashinfo");
    // Mode 0500 lets the owner read and enter a folder but not remove names from it. Both levels
    // are locked, so the deletion has to restore write permission twice on its way down.
    ASSERT_EQ(::chmod(encoded(files + "/ReadOnly/locked/sub").constData(), 0500), 0);
    ASSERT_EQ(::chmod(encoded(files + "/ReadOnly/locked").constData(), 0500), 0);

    QList<TrashItem> items{listed("ReadOnly"), listed("RootInside"), listed(".Corvane-delete-5"), listed("NoIdentity")};
    items[3].identity.reset();
    // Each part reads as name, then removed, permission failure (-1 without an error) and offered.
    // With an offer two more flags follow: it has a new id, and its identity equals one captured
    // after the attempt. RootInside:0,1,1,1,1 is thus not removed, refused for permission,
    // offered, and still valid although ok.txt has gone from it.
    const auto answer = runAsNobody([&] {
        QByteArray out;
        for (const TrashStore::Removal &r : TrashStore::remove(items, files, *journal)) {
            out += r.item.name().toUtf8() + ":" + QByteArray::number(int(r.removed)) + ","
                   + QByteArray::number(r.error ? int(TrashStore::isPermissionFailure(*r.error)) : -1) + ","
                   + QByteArray::number(int(r.offer.has_value()));
            if (r.offer)
                out += "," + QByteArray::number(int(r.offer->id != r.item.id)) + ","
                       + QByteArray::number(
                           int(r.offer->identity == *UninstallIdentity::capture(encoded(r.item.url).toStdString())));
            out += ";";
        }
        return out;
    });
    ASSERT_TRUE(answer) << "cannot run as an unprivileged user";
    EXPECT_EQ(*answer, "ReadOnly:1,-1,0;RootInside:0,1,1,1,1;.Corvane-delete-5:0,1,0;NoIdentity:0,1,0;");
    EXPECT_FALSE(exists(files + "/ReadOnly"));
    EXPECT_FALSE(exists(trash + "/info/ReadOnly.trashinfo"));
    // What could go went; the root-owned part and the info file stay.
    EXPECT_FALSE(exists(files + "/RootInside/ok.txt"));
    EXPECT_TRUE(exists(files + "/RootInside/rootdir/secret.txt"));
    EXPECT_TRUE(exists(trash + "/info/RootInside.trashinfo"));
}

// A folder of the user's own that the user made unreadable is listed as unreadable, not as
// empty, and goes as its owner would remove it: its rights come back first, no link inside is
// followed, and nothing is offered to the privileged path. Run as nobody when root.
TEST_F(TrashStoreTest, AnOwnUnreadableFolderIsSaidSoAndRemovedByItsOwner)
{
    entry("Locked/inner/one.txt");
    entry("Locked/two.txt");
    entry("plain.txt");
    const QString linked = outside + "/linked";
    ASSERT_TRUE(platformWriteFile(linked + "/kept.txt", "kept"));
    ASSERT_EQ(::symlink(encoded(linked).constData(), encoded(files + "/Locked/inner/out").constData()), 0);
    openTreeForEveryone(root.path());
    if (::geteuid() == 0) {
        QStringList paths{root.path()};
        // Without the FollowSymlinks flag the walk lists the link in Locked/inner but does not
        // descend through it. The paths are gathered first and change owner afterwards, so the
        // walk is finished before anything is altered.
        QDirIterator walk(root.path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
        while (walk.hasNext())
            paths << walk.next();
        for (const QString &path : paths)
            ASSERT_EQ(::lchown(encoded(path).constData(), 65534, 65534), 0) << path.toStdString();
    }
    // The linked folder gets a mode of its own so that a change shows. A deletion that gave rights
    // back through the link would turn 0500 into something else, even if it left kept.txt in
    // place.
    ASSERT_EQ(::chmod(encoded(linked).constData(), 0500), 0);
    // The inner folder is closed first. For an ordinary user the path to it can no longer be
    // walked once Locked itself has mode 0.
    ASSERT_EQ(::chmod(encoded(files + "/Locked/inner").constData(), 0), 0);
    ASSERT_EQ(::chmod(encoded(files + "/Locked").constData(), 0), 0);

    const auto answer = runAsNobody([&] {
        QByteArray out;
        QList<TrashItem> locked;
        for (const TrashItem &item : TrashStore::list(files).items) {
            out += item.name().toUtf8() + ":" + QByteArray::number(int(item.isUnreadable)) + ";";
            if (item.name() == QLatin1String("Locked"))
                locked << item;
        }
        for (const TrashStore::Removal &r : TrashStore::remove(locked, files, *journal))
            out += "removed:" + QByteArray::number(int(r.removed)) + "," + QByteArray::number(int(r.offer.has_value()));
        return out;
    });
    ASSERT_TRUE(answer) << "cannot run as an unprivileged user";
    // plain.txt comes first because the listing puts larger sizes ahead, and what lies in Locked
    // cannot be counted while it is closed. The final 1,0 means removed and not offered.
    EXPECT_EQ(*answer, "plain.txt:0;Locked:1;removed:1,0");
    EXPECT_FALSE(exists(files + "/Locked"));
    EXPECT_TRUE(exists(linked + "/kept.txt"));
    EXPECT_EQ(lstatOf(linked).st_mode & 07777, 0500u);
    EXPECT_TRUE(exists(files + "/plain.txt"));
}

TEST_F(TrashStoreTest, AFolderWithAPartThatCannotBeReadHasASizeMarkedIncomplete)
{
    // Partly has a readable file of 20000 bytes beside a closed folder, so its size is a true
    // lower bound. OnlyHidden has nothing readable but the folder itself, which still counts as
    // incomplete rather than unreadable, because its top level can be listed.
    entry("Partly/seen.txt", QByteArray(20000, 's'));
    entry("Partly/hidden/unseen.txt", QByteArray(90000, 'u'));
    entry("Whole/one.txt");
    entry("OnlyHidden/hidden/unseen.txt");
    openTreeForEveryone(root.path());
    ASSERT_EQ(::chmod(encoded(files + "/Partly/hidden").constData(), 0), 0);
    ASSERT_EQ(::chmod(encoded(files + "/OnlyHidden/hidden").constData(), 0), 0);

    const auto answer = runAsNobody([&] {
        QByteArray out;
        for (const QString name : {"Partly", "Whole", "OnlyHidden"}) {
            const TrashItem item = listed(name);
            out += name.toUtf8() + ":" + QByteArray::number(int(item.isUnreadable))
                   + QByteArray::number(int(item.isPartial)) + ":" + QByteArray(item.bytes >= 20000 ? "big" : "small")
                   + ";";
        }
        return out;
    });
    ::chmod(encoded(files + "/Partly/hidden").constData(), 0700);
    ::chmod(encoded(files + "/OnlyHidden/hidden").constData(), 0700);
    if (!answer)
        GTEST_SKIP() << "cannot run as an unprivileged user";
    // The two digits are isUnreadable and isPartial. Partly:01:big has the 20000 visible bytes
    // counted and the gap marked; Whole:00:small is complete; OnlyHidden:01:small misses its file.
    EXPECT_EQ(*answer, "Partly:01:big;Whole:00:small;OnlyHidden:01:small;");
}

// Entries put into the Trash by the desktop's own tool are listed with their names and content
// dates, and deleting them leaves files/ and info/ as the tool would expect.
TEST(TrashStoreDesktop, EntriesTrashedWithGioAreListedAndDeleted)
{
    const std::string gio = "/usr/bin/gio";
    if (::access(gio.c_str(), X_OK) != 0)
        GTEST_SKIP() << "gio is not installed";
    QTemporaryDir root;
    const QString data = root.filePath("data");
    const QString work = root.filePath("work");
    QDir().mkpath(data);
    platformWriteFile(work + "/a file.txt", "hello");
    platformWriteFile(work + "/folder/sub/blob", QByteArray(100000, 'b'));
    ASSERT_EQ(::symlink("/etc/hostname", encoded(work + "/folder/link").constData()), 0);
    ProcessRunOptions options;
    // gio finds the home Trash through XDG_DATA_HOME, so the items land in data/Trash within the
    // scratch folder and not in the Trash of the user who runs the tests.
    options.environment = std::vector<std::string>{"XDG_DATA_HOME=" + data.toStdString(),
                                                   "HOME=" + root.path().toStdString(), "LC_ALL=C"};
    const ProcessRun run =
        runProcess(gio, {"trash", (work + "/a file.txt").toStdString(), (work + "/folder").toStdString()}, 60, options);
    const auto *result = std::get_if<ProcessRunResult>(&run);
    // The run can fail to start, end with an error, or put the items elsewhere, depending on the
    // system. None of that says anything about TrashStore, so the test is skipped instead of
    // failed.
    if (!result || result->status != 0 || !QFileInfo::exists(data + "/Trash/files/folder"))
        GTEST_SKIP() << "gio trash did not put the items into the home Trash here";

    const QString files = data + "/Trash/files";
    const TrashStore::Listing listing = TrashStore::list(files);
    ASSERT_EQ(listing.items.size(), 2);
    // The folder holds 100000 bytes and the file 5, so the order by size is certain here.
    EXPECT_EQ(listing.items[0].name(), QStringLiteral("folder"));
    EXPECT_EQ(listing.items[1].name(), QStringLiteral("a file.txt"));
    for (const TrashItem &item : listing.items) {
        ASSERT_TRUE(item.modified);
        EXPECT_EQ(item.modified->toSecsSinceEpoch(), lstatOf(item.url).st_mtim.tv_sec);
    }

    const auto journal = CleanJournal::beginDeletion(root.filePath("history/operations.json"));
    ASSERT_TRUE(journal);
    const auto removals = TrashStore::remove(listing.items, files, *journal.value());
    for (const TrashStore::Removal &removal : removals)
        EXPECT_TRUE(removal.removed);
    EXPECT_TRUE(QDir(files).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QDir(data + "/Trash/info").isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // The trashed folder contained a link to this file, so its presence shows that the link was
    // removed and not its target.
    EXPECT_TRUE(QFileInfo::exists("/etc/hostname"));
}

TEST(TrashStoreErrors, PermissionFailuresFollowTheChainWithinItsBound)
{
    const PlatformError cocoa513(ErrorDomain::cocoa, 513, "w");
    const PlatformError cocoa257(ErrorDomain::cocoa, 257, "r");
    const PlatformError other(ErrorDomain::cocoa, 512, "other");
    // Each pass puts one more outer record around the error, and code 4 is no permission failure
    // itself. Depth 7 makes the inner error the 8th record, which is still looked at; depth 8
    // makes it the 9th, which is not.
    const auto nested = [](PlatformError error, int depth) {
        for (int i = 0; i < depth; ++i)
            error = PlatformError(ErrorDomain::cocoa, 4, "outer").wrapping(error);
        return error;
    };
    const struct
    {
        const char *name;
        PlatformError error;
        bool expected;
    } cases[] = {
        {"cocoa 513", cocoa513, true},
        {"cocoa 257", cocoa257, true},
        {"posix EACCES", PlatformError::posix(EACCES), true},
        {"posix EPERM", PlatformError::posix(EPERM), true},
        {"posix ENOENT", PlatformError::posix(ENOENT), false},
        {"other cocoa", other, false},
        {"remove EACCES", PlatformError::fromErrno(EACCES, PlatformError::FileOperation::remove, "/x"), true},
        {"underlying at the 8th record", nested(PlatformError::posix(EACCES), 7), true},
        {"underlying at the 9th record", nested(PlatformError::posix(EACCES), 8), false},
        {"policy posix EACCES", AuthorizedUninstall::toPlatformError(UninstallPolicyError::posix(EACCES)), false},
        {"policy target changed",
         AuthorizedUninstall::toPlatformError(UninstallPolicyError::of(UninstallPolicyError::Case::targetChanged)),
         false},
        {"OSStatus -5000", PlatformError(ErrorDomain::osStatus, -5000, "s"), false},
    };
    // The same EACCES counts when it is a plain system error but not when it comes wrapped as a
    // policy error, so the domain matters as well as the number.
    for (const auto &c : cases)
        EXPECT_EQ(TrashStore::isPermissionFailure(c.error), c.expected) << c.name;
}

TEST(TrashStoreMessages, SummaryAndFailureLines)
{
    EXPECT_EQ(TrashStore::summaryMessage(2, 2000000, {}),
              QStringLiteral("已彻底删除 2 项 · %1").arg(formatByteCount(2000000)));
    EXPECT_EQ(TrashStore::summaryMessage(0, 0, {}), QStringLiteral("已彻底删除 0 项 · %1").arg(formatByteCount(0)));
    EXPECT_EQ(formatByteCount(0), QStringLiteral("0 KB"));
    const QString line = TrashStore::failureLine("a.txt", "你没有权限修改“a.txt”。");
    EXPECT_EQ(line, QStringLiteral("a.txt：你没有权限修改“a.txt”。"));
    // The number of failures is the length of the list, here 2, and each line follows on a row of
    // its own. With an empty list, as in the first calls, the failure part is left out altogether.
    EXPECT_EQ(TrashStore::summaryMessage(1, 1000, {line, "b：x"}),
              QStringLiteral("已彻底删除 1 项 · %1，2 项失败\na.txt：你没有权限修改“a.txt”。\nb：x")
                  .arg(formatByteCount(1000)));
}

TEST_F(TrashStoreTest, NamesThatAreNotUtf8AreListedAndDeleted)
{
    // File names are bytes: these decode to no valid UTF-8, so only the listed bytes reach them.
    const QList<QByteArray> names{QByteArray("bad\xff\xfe"), QByteArray("caf\xe9"), QByteArray("\x80lead")};
    const QByteArray folder = encoded(files) + '/';
    for (const QByteArray &name : names) {
        const int fd = ::open((folder + name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "x", 1), 1);
        ::close(fd);
    }
    ASSERT_EQ(::mkdir((folder + QByteArray("dir\xff")).constData(), 0700), 0);
    // A second undecodable name lies inside the folder, so the bytes must survive the descent into
    // a folder as well as the listing of the top level.
    const int inner = ::open((folder + QByteArray("dir\xff/in\xfe")).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(inner, 0);
    ::close(inner);

    const QList<TrashItem> items = TrashStore::list(files).items;
    ASSERT_EQ(items.size(), 4);
    const QList<TrashStore::Removal> removals = TrashStore::remove(items, files, *journal, nullptr);
    ASSERT_EQ(removals.size(), 4);
    for (const TrashStore::Removal &removal : removals)
        EXPECT_TRUE(removal.removed) << (removal.error ? diagnosticErrorText(*removal.error).toStdString() : "");
    // The folder is read directly and without filters, so a leftover counts however its name
    // decodes.
    EXPECT_TRUE(readdirOrder(files).isEmpty());
}

// An entry is shown by the name its info file records: a name trashed twice is stored under
// another one. What GLib 2.74 does here, from `gio trash dup.txt` twice as a user:
//   $ gio trash --list
//   trash:///dup.txt	/home/tester/dup.txt
//   trash:///dup.2.txt	/home/tester/dup.txt
//   $ gio list -a standard::display-name trash:///
//   dup.txt    ... standard::display-name=dup.txt
//   dup.2.txt  ... standard::display-name=dup.txt
// Without a readable info file that names a place, the stored name stays.
TEST_F(TrashStoreTest, EntriesGoByTheOriginalNameTheirInfoFileRecords)
{
    struct Case
    {
        const char *stored;
        QByteArray info; // the info file's content; empty: none
        const char *shown;
        const char *deleted; // DeletionDate as read; empty: none
    };
    // The shown name is the last part of Path after decoding: a%20b/D%C3%A9j%C3%A0%20vu.txt gives
    // "Déjà vu.txt". A path without a last part, or one that climbs with "..", gives no name, and
    // a Path outside the [Trash Info] group is ignored. The date is read on its own, so "no-path"
    // has one although its name falls back.
    const Case cases[] = {
        {"dup.txt", "[Trash Info]\nPath=/home/tester/dup.txt\nDeletionDate=2026-12-25T00:36:46\n", "dup.txt",
         "2026-12-25T00:36:46"},
        {"dup.2.txt", "[Trash Info]\nPath=/home/tester/dup.txt\nDeletionDate=2026-12-25T00:36:46\n", "dup.txt",
         "2026-12-25T00:36:46"},
        {"dup.txt_1", "[Trash Info]\nPath=/home/tester/docs/dup.txt\nDeletionDate=2026-12-26T08:00:00\n", "dup.txt",
         "2026-12-26T08:00:00"},
        // Percent-encoded, as gio wrote it for "a b/Déjà vu.txt".
        {"Deja", "[Trash Info]\nPath=/tmp/home/a%20b/D%C3%A9j%C3%A0%20vu.txt\nDeletionDate=2026-12-25T00:36:46\n",
         "Déjà vu.txt", "2026-12-25T00:36:46"},
        {"relative", "[Trash Info]\nPath=Documents/plan.odt\n", "plan.odt", ""},
        // A byte that is not UTF-8 is shown as \xNN, never as U+FFFD.
        {"cafe", "[Trash Info]\nPath=/home/tester/caf%E9.txt\n", "caf\\xe9.txt", ""},
        {"no-group", "Path=/home/tester/elsewhere.txt\n", "no-group", ""},
        {"no-path", "[Trash Info]\nDeletionDate=2026-12-25T00:36:46\n", "no-path", "2026-12-25T00:36:46"},
        {"root", "[Trash Info]\nPath=/\n", "root", ""},
        {"climbs", "[Trash Info]\nPath=../../etc/passwd\n", "climbs", ""},
        {"no-info", "", "no-info", ""},
    };
    for (const Case &c : cases) {
        entry(QString::fromUtf8(c.stored));
        // An empty content stands for no info file, so nothing is written; an empty file would be
        // a different case.
        if (!c.info.isEmpty()) {
            ASSERT_TRUE(platformWriteFile(trash + "/info/" + QString::fromUtf8(c.stored) + ".trashinfo", c.info));
        }
    }
    // An info file that is a link, or a folder, is not read.
    entry("linked");
    platformWriteFile(outside + "/linked.trashinfo", "[Trash Info]\nPath=/home/tester/bait.txt\n");
    ASSERT_TRUE(QFile::link(outside + "/linked.trashinfo", trash + "/info/linked.trashinfo"));
    entry("folder-info");
    QDir().mkpath(trash + "/info/folder-info.trashinfo");

    const TrashStore::Listing listing = TrashStore::list(files);
    // The table's entries plus "linked" and "folder-info", whose info files must not cost them
    // their place in the listing.
    ASSERT_EQ(listing.items.size(), std::size(cases) + 2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        const TrashItem item = listed(QString::fromUtf8(c.stored));
        // The stored name and path stay as they are on disk even where another name is shown,
        // because deletion works with them.
        EXPECT_EQ(item.name(), QString::fromUtf8(c.stored));
        EXPECT_EQ(item.url, files + "/" + QString::fromUtf8(c.stored));
        EXPECT_EQ(item.displayName(), QString::fromUtf8(c.shown));
        // A missing date becomes a null string and the table holds an empty one; QString compares
        // the two as equal.
        EXPECT_EQ(item.deletionDate ? item.deletionDate->toString(Qt::ISODate) : QString(),
                  QString::fromUtf8(c.deleted));
    }
    EXPECT_EQ(listed("linked").displayName(), QStringLiteral("linked"));
    EXPECT_EQ(listed("folder-info").displayName(), QStringLiteral("folder-info"));

    // Deleting one of two entries of the same name takes the one chosen, by its stored name.
    const auto removals = TrashStore::remove({listed("dup.2.txt")}, files, *journal);
    ASSERT_EQ(removals.size(), 1);
    EXPECT_TRUE(removals[0].removed);
    EXPECT_FALSE(exists(files + "/dup.2.txt"));
    EXPECT_FALSE(exists(trash + "/info/dup.2.txt.trashinfo"));
    EXPECT_TRUE(exists(files + "/dup.txt"));
    EXPECT_TRUE(exists(trash + "/info/dup.txt.trashinfo"));
}

// An unreadable info file is no name: the stored one stays. Run as nobody when root, whom the
// mode does not bind.
TEST_F(TrashStoreTest, AnUnreadableInfoFileLeavesTheStoredName)
{
    entry("locked");
    // This local name hides the fixture's info helper, so the file is written directly here.
    const QString info = trash + "/info/locked.trashinfo";
    ASSERT_TRUE(platformWriteFile(info, "[Trash Info]\nPath=/home/tester/secret.txt\n"));
    openTreeForEveryone(root.path());
    ASSERT_EQ(::chmod(encoded(info).constData(), 0), 0);
    const auto answer = runAsNobody([&] {
        const TrashStore::Listing listing = TrashStore::list(files);
        // The "?" stands for a wrong number of items, so that the comparison below fails instead
        // of reading an item that is not there.
        return listing.items.size() == 1 ? listing.items[0].displayName().toUtf8() : QByteArray("?");
    });
    ASSERT_TRUE(answer) << "cannot run as an unprivileged user";
    EXPECT_EQ(*answer, "locked");
}
