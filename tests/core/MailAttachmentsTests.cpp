/*
 * Tests for scanning Mail's two download folders, sorting attachments into kinds by file name, and
 * moving chosen ones to the trash. FixtureHome builds a throwaway home on the real file system, so
 * links, permission bits and renames behave as they would for a user. The scan tests read a
 * Mail::ScanResult of items plus a flag for folders that could not be read. The clean test feeds
 * such items to moveToTrash after changing the disk beneath them, because an item is only a record
 * of what the walk saw and may be stale when its move comes.
 */
#include "Services/MailAttachments.h"

#include "support/Unprivileged.h"
#include "support/CleanerFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace Mail = MailAttachments;

// A home with Mail's two download folders.
struct FixtureHome
{
    QTemporaryDir dir;
    QString home = dir.path() + QStringLiteral("/home");
    QString container = home + QStringLiteral("/Library/Containers/com.apple.mail/Data/Library/Mail Downloads");
    QString legacy = home + QStringLiteral("/Library/Mail Downloads");
    QString trash = dir.path() + QStringLiteral("/Trash");

    // Creates the parent folders first, so a test can name any depth in one call. A size of 0
    // gives an empty file.
    QString write(const QString &path, qsizetype bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(QByteArray(bytes, 'x'));
        return path;
    }
    // Cuts the home path and the slash after it (size + 1), so expected lists don't depend on the
    // random temporary folder. It holds only for items below home.
    QStringList names(const QList<Mail::Item> &items) const
    {
        QStringList out;
        for (const Mail::Item &item : items)
            out << item.path.mid(home.size() + 1);
        return out;
    }
};

TEST(MailAttachmentScan, ListsRegularFilesLargestFirst)
{
    FixtureHome f;
    f.write(f.container + "/A1/report.pdf", 20000);
    // The empty file and the two dotted paths are missing from the expected list. At 9000 bytes
    // the dotted ones would come second if the walk took them, so they cannot hide at the end.
    f.write(f.container + "/A1/empty.txt", 0);
    f.write(f.container + "/.hidden.png", 9000);
    f.write(f.container + "/.cache/inside.png", 9000);
    f.write(f.container + "/B2/notes.rtfd/TXT.rtf", 5000);
    f.write(f.container + "/B2/same-a.bin", 5000);
    QDir().mkpath(f.container + "/C3/folder");
    // The link leads to the largest file. Following it would list the same report twice.
    ASSERT_EQ(::symlink((f.container + "/A1/report.pdf").toUtf8().constData(),
                        (f.container + "/C3/link.pdf").toUtf8().constData()),
              0);
    f.write(f.legacy + "/old.zip", 5000);

    const Mail::ScanResult result = Mail::scan(Mail::defaultSources(f.home));
    EXPECT_FALSE(result.permissionLimited);
    const QString c = QStringLiteral("Library/Containers/com.apple.mail/Data/Library/Mail Downloads");
    // Equal sizes keep the walk's order: names in byte order, the first source first.
    EXPECT_EQ(f.names(result.items), QStringList({c + "/A1/report.pdf", c + "/B2/notes.rtfd/TXT.rtf",
                                                  c + "/B2/same-a.bin", "Library/Mail Downloads/old.zip"}));
    EXPECT_EQ(result.items.first().source, QStringLiteral("Apple Mail"));
    EXPECT_EQ(result.items.last().source, QStringLiteral("Mail Downloads（旧版）"));
    EXPECT_GT(result.items.first().bytes, 0);
    EXPECT_TRUE(result.items.first().modified.has_value());
    // Two items must not share an id, since the id is what tells them apart.
    EXPECT_NE(result.items.first().id, result.items.at(1).id);
}

TEST(MailAttachmentScan, MissingUnreadableAndLimited)
{
    {
        FixtureHome f;
        const auto none = Mail::scan(Mail::defaultSources(f.home));
        EXPECT_TRUE(none.items.isEmpty());
        EXPECT_FALSE(none.permissionLimited);
    }
    {
        // A first source of 7 small files with a limit of 5: the first 5 met, and the second
        // source adds nothing.
        FixtureHome f;
        // Sizes grow with the number, 100 to 106, so the two files left out, f5 and f6, are the
        // largest. The limit therefore cuts the walk itself, not the list sorted by size.
        for (int i = 0; i < 7; ++i)
            f.write(f.container + QStringLiteral("/f%1.dat").arg(i), 100 + i);
        f.write(f.legacy + "/big.dat", 100000);
        const auto limited = Mail::scan(Mail::defaultSources(f.home), 5);
        ASSERT_EQ(limited.items.size(), 5);
        // Reduced to bare names and sorted, because this case is about which files were met and
        // not about their order.
        QStringList names = f.names(limited.items);
        for (QString &name : names)
            name = name.section(QLatin1Char('/'), -1);
        names.sort();
        EXPECT_EQ(names, QStringList({"f0.dat", "f1.dat", "f2.dat", "f3.dat", "f4.dat"}));
    }
    {
        // The container folder cannot be read; the legacy one still is.
        FixtureHome f;
        f.write(f.container + "/secret.pdf", 4096);
        f.write(f.legacy + "/old.pdf", 4096);
        ASSERT_EQ(::chmod(f.container.toUtf8().constData(), 0), 0);
        openTreeForEveryone(f.dir.path());
        // Closed once more after openTreeForEveryone, so the folder has mode 0 when the scan runs,
        // whatever that call did to the modes in the tree.
        ASSERT_EQ(::chmod(f.container.toUtf8().constData(), 0), 0);
        // Mode bits don't stop root, so the scan goes through runAsNobody. The count and the flag
        // are folded into one byte string: one legacy file and a limited scan read "1 limited".
        const auto answer = runAsNobody([&] {
            const auto result = Mail::scan(Mail::defaultSources(f.home));
            return QByteArray::number(result.items.size()) + (result.permissionLimited ? " limited" : " open");
        });
        ::chmod(f.container.toUtf8().constData(), 0700);
        // The folder has its 0700 back before this ASSERT can leave the test, so the temporary
        // tree can still be removed.
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, QByteArray("1 limited"));
    }
}

TEST(MailAttachmentKinds, ByExtension)
{
    using K = MailAttachmentKind;
    struct Case
    {
        const char *name;
        // The first kind listed is also the one kindOf must return. For book.epub that is
        // document, although the file matches archive too.
        QList<K> kinds; // besides all; zip-based documents are archives as well
    };
    const Case cases[] = {
        {"photo.JPG", {K::image}},
        {"scan.png", {K::image}},
        {"report.pdf", {K::document}},
        {"notes.md", {K::document}},
        {"book.epub", {K::document, K::archive}},
        {"plan.xlsx", {K::document, K::archive}},
        {"slides.key", {K::document, K::archive}},
        {"letter.txt", {K::document}},
        {"bundle.tgz", {K::archive}},
        {"files.zip", {K::archive}},
        {"data.7z", {K::archive}},
        {"noextension", {K::other}},
        {"tool.exe", {K::other}},
    };
    for (const Case &c : cases) {
        const QString path = QStringLiteral("/m/") + QString::fromUtf8(c.name);
        EXPECT_TRUE(Mail::matches(K::all, path)) << c.name;
        // Kinds that are not listed are checked as well, so a file matching one kind too many
        // fails here.
        for (const K kind : {K::image, K::document, K::archive, K::other})
            EXPECT_EQ(Mail::matches(kind, path), c.kinds.contains(kind)) << c.name << " " << int(kind);
        EXPECT_EQ(Mail::kindOf(path), c.kinds.first()) << c.name;
    }
}

TEST(MailAttachmentClean, EachItemCheckedRightBeforeItsMove)
{
    FixtureHome f;
    f.write(f.container + "/kept/a.pdf", 9000);
    f.write(f.container + "/kept/b.pdf", 8000);
    f.write(f.container + "/swapped/c.pdf", 7000);
    f.write(f.container + "/linked/d.pdf", 6000);
    f.write(f.container + "/moved-folder/e.pdf", 5000);
    f.write(f.container + "/gone/g.pdf", 4000);
    const auto scanned = Mail::scan(Mail::defaultSources(f.home));
    ASSERT_EQ(scanned.items.size(), 6);

    // After the walk: c.pdf replaced by another file, d.pdf by a link, e.pdf's folder by a
    // link to a folder holding a file of that name, g.pdf removed.
    f.write(f.container + "/swapped/c.new", 7000);
    ASSERT_EQ(::rename((f.container + "/swapped/c.new").toUtf8().constData(),
                       (f.container + "/swapped/c.pdf").toUtf8().constData()),
              0);
    QFile::remove(f.container + "/linked/d.pdf");
    // The target is a regular file, so a check that follows links would find nothing odd.
    ASSERT_EQ(::symlink((f.container + "/kept/a.pdf").toUtf8().constData(),
                        (f.container + "/linked/d.pdf").toUtf8().constData()),
              0);
    // The old path still leads to the very same e.pdf through the link, so comparing the file
    // alone would pass. Only the replaced folder gives it away.
    ASSERT_TRUE(QDir().rename(f.container + "/moved-folder", f.dir.path() + "/elsewhere"));
    ASSERT_EQ(::symlink((f.dir.path() + "/elsewhere").toUtf8().constData(),
                        (f.container + "/moved-folder").toUtf8().constData()),
              0);
    QFile::remove(f.container + "/gone/g.pdf");
    // An item that claims a folder it is not below.
    Mail::Item outside = scanned.items.first();
    // This is a copy of the largest item, kept/a.pdf, which is why a.pdf appears below among both
    // the trashed and the failed names.
    outside.sourceFolder = f.legacy;

    QList<Mail::Item> items = scanned.items;
    items.append(outside);
    QList<std::pair<int, int>> steps;
    const Trash trash(f.trash);
    const QList<CleanRecord> records = Mail::moveToTrash(
        items, trash,
        [&](int done, int total) {
            steps.append({done, total});
        },
        ScratchJournal());
    // Six scanned items and the added one: failures get a record and a progress step too, so the
    // count reaches 7 of 7.
    ASSERT_EQ(records.size(), 7);
    EXPECT_EQ(steps.size(), 7);
    EXPECT_EQ(steps.last(), std::make_pair(7, 7));

    QStringList trashed, failed;
    for (const CleanRecord &r : records) {
        const QString name = r.displayName.value_or(QString());
        (r.state == CleanRecord::State::trashed ? trashed : failed) << name;
        EXPECT_EQ(r.ruleID, QStringLiteral("mail.attachments"));
        EXPECT_EQ(r.category, JunkCategory::mail);
        EXPECT_EQ(r.ruleTitle, QStringLiteral("邮件附件"));
        // A trashed path goes with the trashed state and a reason with the failed state, never the
        // other way round.
        EXPECT_EQ(r.trashedPath.has_value(), r.state == CleanRecord::State::trashed);
        EXPECT_EQ(r.failureReason.has_value(), r.state == CleanRecord::State::failed);
    }
    trashed.sort();
    failed.sort();
    EXPECT_EQ(trashed, QStringList({"a.pdf", "b.pdf"}));
    EXPECT_EQ(failed, QStringList({"a.pdf", "c.pdf", "d.pdf", "e.pdf", "g.pdf"}));
    // What failed stays where it is; the link's target and the swapped file are untouched.
    EXPECT_TRUE(QFileInfo::exists(f.container + "/swapped/c.pdf"));
    EXPECT_TRUE(QFileInfo(f.container + "/linked/d.pdf").isSymLink());
    EXPECT_TRUE(QFileInfo::exists(f.dir.path() + "/elsewhere/e.pdf"));
    EXPECT_TRUE(QFileInfo::exists(f.trash + "/files/a.pdf"));
}

} // namespace
