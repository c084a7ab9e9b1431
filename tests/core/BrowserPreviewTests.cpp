/*
 * Checks how browser data is turned into a preview of sites and downloads, from single values up
 * to whole profile folders. Helpers build binary cookie stores byte by byte and SQLite databases
 * from statements, so each damaged input is a known change to a good one. The parsers are called
 * directly on such bytes, while the profile tests lay out a home folder and read it through the
 * same entry point each time. Databases are queried through copies in a separate temporary folder,
 * so many tests also check that no copy stays there and that the original is untouched.
 */
#include "Services/BrowserPreview.h"

#include "support/CleanerFixtures.h"
#include "support/ForkAlone.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <grp.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Writes the value with its highest byte first and grows the data with zero bytes when it is too
// short. Writing 0x01020304 at 0 gives the bytes 01 02 03 04.
void putUInt32(QByteArray &data, qint64 at, quint32 value)
{
    if (data.size() < at + 4)
        data.resize(at + 4, '\0');
    data[at] = char(value >> 24);
    data[at + 1] = char(value >> 16);
    data[at + 2] = char(value >> 8);
    data[at + 3] = char(value);
}

// One cookie page: the count, the record offsets, then 40-byte records each naming its
// domain right after the 32-byte head.
QByteArray cookiePage(const QList<QByteArray> &domains)
{
    QByteArray page;
    putUInt32(page, 0, 0x00000100);
    putUInt32(page, 4, quint32(domains.size()));
    putUInt32(page, 8, 0);
    // Records begin after the 12-byte head and one 4-byte offset per domain: at 20 for two
    // domains.
    qint64 recordStart = 12 + 4 * domains.size();
    for (qsizetype i = 0; i < domains.size(); ++i) {
        putUInt32(page, 12 + 4 * i, quint32(recordStart));
        QByteArray record(32, '\0');
        // The field at 16 in the record holds the domain's offset, counted from the start of the
        // record.
        putUInt32(record, 16, 32);
        record += domains[i] + '\0';
        // On the first pass this grows the page over the offset slots not yet written; later
        // passes find it at that size already. Each slot gets its value in its own pass.
        page.resize(recordStart);
        page += record;
        recordStart += record.size();
    }
    return page;
}

QByteArray cookieStore(const QList<QByteArray> &pages)
{
    QByteArray data("cook");
    putUInt32(data, 4, quint32(pages.size()));
    // The page sizes follow the 8-byte head, so with two pages the first page begins at 16. A
    // reader finds a page by adding up the sizes before it, which is why one wrong size can shift
    // all that follow.
    for (qsizetype i = 0; i < pages.size(); ++i)
        putUInt32(data, 8 + 4 * i, quint32(pages[i].size()));
    for (const QByteArray &page : pages)
        data += page;
    return data;
}

QStringList sitesText(const QList<BrowserSiteLogin> &sites)
{
    QStringList out;
    for (const BrowserSiteLogin &site : sites)
        out.append(site.host + QLatin1Char('=') + QString::number(site.cookieCount));
    return out;
}

bool runSql(const QString &path, const char *sql)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it has to be closed too.
        // Closing a null handle does nothing.
        sqlite3_close(db);
        return false;
    }
    const bool ok = sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The second argument is a whole SQL statement, not bare values. A failed assertion here leaves
// only this helper; the calling test goes on.
void makeCookies(const QString &path, const char *rows)
{
    // SQLite creates a missing database file but not the folders above it.
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(runSql(path, "CREATE TABLE cookies (host_key TEXT, name TEXT);"));
    ASSERT_TRUE(runSql(path, rows));
}

void makeHistory(const QString &path, const char *rows)
{
    QDir().mkpath(QFileInfo(path).path());
    // SQLite keeps text that is no number as text even in an INTEGER column, which lets tests
    // store '' as a time and 'x' as a size.
    ASSERT_TRUE(runSql(path, "CREATE TABLE downloads (target_path TEXT, start_time INTEGER, total_bytes INTEGER);"));
    ASSERT_TRUE(runSql(path, rows));
}

QStringList leftovers(const QString &root)
{
    return QDir(root).entryList({QStringLiteral("corvane-preview-*")}, QDir::AllEntries | QDir::Hidden);
}

} // namespace

// Only the first leading dot goes: "..example.com" is ".example.com", "..." is "..".
TEST(BinaryCookies, CountsHostsAcrossPagesWithoutTheLeadingDot)
{
    // In the first page ".example.com" and "example.com" become one host with 2 cookies, while
    // "..example.com" keeps one dot and stays apart. The lone "." becomes empty and is not listed.
    const QByteArray data = cookieStore({cookiePage({".example.com", "example.com", "..example.com", "...", "."}),
                                         cookiePage({"a.test", "a.test", "a.test", "b.test"})});
    QStringList sites = sitesText(BrowserPreviewReader::parseBinaryCookies(data));
    // Sorted so that the check does not depend on the order in which the parser returns hosts.
    sites.sort();
    EXPECT_EQ(sites, (QStringList{"..=1", ".example.com=1", "a.test=3", "b.test=1", "example.com=2"}));
}

TEST(BinaryCookies, HostileAndDamagedStoresAsATable)
{
    const QByteArray good = cookieStore({cookiePage({"one.test"}), cookiePage({"two.test"})});
    // Takes the data by value, so each case damages its own copy and the good store stays good.
    const auto with = [](QByteArray data, qint64 at, quint32 value) {
        putUInt32(data, at, value);
        return data;
    };
    // Where page two starts: 8 bytes of head, two 4-byte sizes, then page one. For "one.test" that
    // page is 12 + 4 + 32 + 9 = 57 bytes, so page two is at 73.
    const qint64 secondPage = 8 + 8 + cookiePage({"one.test"}).size();
    QByteArray noZero = cookieStore({cookiePage({"tail.test"})});
    noZero.chop(1); // the domain runs to the page end
    // The page lost a byte, so its stored size is lowered to match; otherwise the case would test
    // a page that runs past the end instead of a missing zero byte.
    putUInt32(noZero, 8, quint32(noZero.size() - 12));
    struct Case
    {
        const char *name;
        QByteArray data;
        QStringList sites;
    };
    // Damage to the head loses everything; damage inside one page loses that page and keeps the
    // other. Page one starts at 16, so its cookie count is at 20 and its first record offset at
    // 28. A first size of 12 moves the start of page two from 73 to 28, inside page one, so
    // neither host is found. In the domain offset case, the record starts 16 bytes into page two
    // and the field lies 16 bytes into the record.
    const QList<Case> cases{
        {"seven bytes", good.left(7), {}},
        {"wrong magic", QByteArray("kooc") + good.mid(4), {}},
        {"no pages", with(good, 4, 0), {}},
        {"2000 pages", with(good, 4, 2000), {}},
        {"huge page count", with(good, 4, 0xFFFFFFFF), {}},
        {"size table past the end", with(QByteArray("cook"), 4, 1999), {}},
        {"truncated second page", good.left(good.size() - 3), {"one.test=1"}},
        {"first page size 12", with(good, 8, 12), {}},
        {"page size past the end", with(good, 12, 0xFFFFFFF0), {"one.test=1"}},
        {"cookie count 5000 skips the page", with(good, 8 + 8 + 4, 5000), {"two.test=1"}},
        {"cookie count past the page", with(good, 8 + 8 + 4, 0x7FFFFFFF), {"two.test=1"}},
        {"record offset past the page", with(good, 8 + 8 + 12, 0xFFFFFFF0), {"two.test=1"}},
        {"domain offset past the page", with(good, secondPage + 16 + 16, 0xFFFFFFF0), {"one.test=1"}},
        {"domain without a zero byte", noZero, {"tail.test=1"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(sitesText(BrowserPreviewReader::parseBinaryCookies(c.data)), c.sites) << c.name;

    // Too few bytes read as 0, so a caller cannot tell a short buffer from a stored zero by the
    // value alone.
    EXPECT_EQ(BrowserPreviewReader::readUInt32BigEndian(QByteArray("\x01\x02\x03", 3), 0), 0u);
    EXPECT_EQ(BrowserPreviewReader::readUInt32BigEndian(QByteArray("\x01\x02\x03\x04", 4), 0), 0x01020304u);
    // No text comes back for a start at the end of the data or for bytes that are not valid UTF-8.
    // Otherwise the text stops at the first zero byte.
    EXPECT_FALSE(BrowserPreviewReader::cString(QByteArray("ab"), 2, 2));
    EXPECT_FALSE(BrowserPreviewReader::cString(QByteArray("\xff\xfe", 2), 0, 2));
    EXPECT_EQ(BrowserPreviewReader::cString(QByteArray("abc\0def", 7), 0, 7), QStringLiteral("abc"));
}

TEST(DownloadsList, ShapesAndEntriesAsATable)
{
    const auto plist = [](const QByteArray &body) {
        return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">") + body
               + QByteArray("</plist>");
    };
    const auto entry = [](const QByteArray &path) {
        return QByteArray("<dict><key>DownloadEntryPath</key><string>") + path + QByteArray("</string></dict>");
    };
    // Forty entries, of which the third has no path. The expected 29 shows that the list is cut to
    // 30 before entries without a path are dropped: 30 - 1, where dropping first would leave 30.
    QByteArray forty = "<array>";
    for (int i = 0; i < 40; ++i)
        forty += i == 2 ? QByteArray("<dict/>") : entry("/d/" + QByteArray::number(i));
    forty += "</array>";
    struct Case
    {
        const char *name;
        QByteArray data;
        int count;
        QString first;
    };
    // One element that is not a dictionary makes the whole array unusable, even with a good entry
    // beside it. "Items" wins over "entries" though it comes later in the file, and a key whose
    // value is not a list is passed over for the next one.
    const QList<Case> cases{
        {"not a list", "garbage", 0, {}},
        {"root array", plist("<array>" + entry("/a") + "</array>"), 1, "/a"},
        {"array with a string", plist("<array>" + entry("/a") + "<string>x</string></array>"), 0, {}},
        {"Items before entries",
         plist("<dict><key>entries</key><array>" + entry("/e") + "</array><key>Items</key><array>" + entry("/i")
               + "</array></dict>"),
         1, "/i"},
        {"Downloads not a list falls through",
         plist("<dict><key>Downloads</key><string>x</string><key>Items</key><array>" + entry("/i") + "</array></dict>"),
         1, "/i"},
        {"forty entries, the third without a path", plist(forty), 29, "/d/0"},
    };
    for (const Case &c : cases) {
        const QList<BrowserDownloadItem> items = BrowserPreviewReader::parseDownloadsPlist(c.data);
        EXPECT_EQ(items.size(), c.count) << c.name;
        // Asking an empty list for its first element is not allowed, and the cases that expect 0
        // have none.
        if (!items.isEmpty()) {
            EXPECT_EQ(items.first().path, c.first) << c.name;
        }
    }

    QVariantMap one{{"Path", QString()}, {"DownloadEntryPath", QStringLiteral("/x")}};
    EXPECT_FALSE(BrowserPreviewReader::downloadItem(one)) << "an empty Path is not replaced";
    // A "Path" that is not a string is passed over for "path", unlike the empty string above,
    // which ends the search. A size given as text is not converted and counts as 0.
    one = {{"Path", 7}, {"path", QStringLiteral("/y")}, {"FileSize", QStringLiteral("12")}};
    const auto item = BrowserPreviewReader::downloadItem(one);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->path, "/y");
    EXPECT_EQ(item->bytes, 0);
    EXPECT_FALSE(item->date);
    one = {{"path", QStringLiteral("/z")},
           {"fileSize", qint64(42)},
           {"DateAdded", QDateTime::fromSecsSinceEpoch(1000, Qt::UTC)}};
    EXPECT_EQ(BrowserPreviewReader::downloadItem(one)->bytes, 42);
    EXPECT_EQ(BrowserPreviewReader::downloadItem(one)->date, QDateTime::fromSecsSinceEpoch(1000, Qt::UTC));
}

TEST(BrowserPreviewValues, NumbersAndChromiumTimes)
{
    using BrowserPreviewReader::chromiumTime;
    using BrowserPreviewReader::wholeNumber;
    EXPECT_EQ(wholeNumber("42"), 42);
    EXPECT_EQ(wholeNumber("+7"), 7);
    EXPECT_EQ(wholeNumber("-1"), -1);
    // Both ends of the signed 64-bit range are accepted; one above the upper end is among the
    // refused texts below, so overflow gives no value instead of a wrapped one.
    EXPECT_EQ(wholeNumber("-9223372036854775808"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(wholeNumber("9223372036854775807"), std::numeric_limits<qint64>::max());
    for (const char *bad : {"", "+", "9223372036854775808", "1.5", " 1", "abc"})
        EXPECT_FALSE(wholeNumber(QString::fromLatin1(bad))) << bad;

    // Chromium counts microseconds from the start of 1601 in UTC, so 0 is a real date and not a
    // missing one.
    EXPECT_EQ(chromiumTime("0"), QDateTime(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC));
    // 13,000,000,000 seconds less the 11,644,473,600 between 1601 and 1970 leave 1,355,526,400 in
    // Unix time.
    EXPECT_EQ(chromiumTime("13000000000000000"),
              QDateTime::fromSecsSinceEpoch(13'000'000'000LL - 11'644'473'600LL, Qt::UTC));
    // The last two are numbers to a floating-point parser, but no date can hold them, so they must
    // be refused as well.
    for (const char *bad : {"", " 1", "x", "inf", "1e300"})
        EXPECT_FALSE(chromiumTime(QString::fromLatin1(bad))) << bad;

    // Whole microseconds to the exact millisecond (through a double some come out 1 ms
    // early, and a download at a whole minute would show the minute before).
    const QDateTime unix(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC);
    // Microseconds are rounded down to the millisecond, also below zero: 13300000019999999 ends in
    // 019,999 ms and not 020,000, and -1 becomes one full millisecond before 1601. Rounding
    // towards zero would break the negative rows. A fraction of a microsecond is dropped.
    const struct
    {
        const char *text;
        qint64 millisecondsSince1970;
    } exact[] = {
        {"13300000000123000", 13'300'000'000'123LL - 11'644'473'600'000LL},
        {"13300000020000000", 13'300'000'020'000LL - 11'644'473'600'000LL},
        {"13300000019999999", 13'300'000'019'999LL - 11'644'473'600'000LL},
        {"+11644473600000000", 0},
        {"-1", -11'644'473'600'001LL},
        {"9223372036854775807", 9'223'372'036'854'775LL - 11'644'473'600'000LL},
        {"-9223372036854775808", -9'223'372'036'854'776LL - 11'644'473'600'000LL},
        {"13300000000123000.5", 13'300'000'000'123LL - 11'644'473'600'000LL},
    };
    for (const auto &c : exact)
        EXPECT_EQ(chromiumTime(QString::fromLatin1(c.text)), unix.addMSecs(c.millisecondsSince1970)) << c.text;
    // This time is a whole minute, so a result one millisecond early would show second 59.
    EXPECT_EQ(chromiumTime("13300000020000000")->time().second(), 0);
}

// Gives each test its own home and its own folder for copies, both below one temporary folder that
// goes away with the fixture. The two are kept apart so that a leftover copy can be told from the
// profile's files.
class ChromiumReaderTest : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running. The browser's folder is named but
    // not created, as one test needs it missing.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        home = dir.path() + QStringLiteral("/home");
        temp = dir.path() + QStringLiteral("/tmp");
        ASSERT_TRUE(QDir().mkpath(home));
        ASSERT_TRUE(QDir().mkpath(temp));
        root = home + QStringLiteral("/.config/chromium");
    }

    // Reads the disk anew at each call, so a test can change the files between two calls and
    // compare the previews.
    BrowserPreview read() const { return BrowserPreviewReader::preview(BrowserKind::chrome, home, temp); }

    QTemporaryDir dir;
    QString home, temp, root;
};

TEST_F(ChromiumReaderTest, NoProfilesGiveTheNoteAndHiddenOrEmptyFoldersAreNoProfiles)
{
    BrowserPreview preview = read();
    EXPECT_TRUE(preview.sites.isEmpty());
    EXPECT_EQ(preview.note, QStringLiteral("未检测到 Chrome 配置目录"));
    EXPECT_FALSE(preview.permissionLimited);

    QDir().mkpath(root + "/.Hidden");
    QFile(root + "/.Hidden/History").open(QIODevice::WriteOnly);
    QDir().mkpath(root + "/Empty");
    QFile(root + "/File").open(QIODevice::WriteOnly);
    // None of the three counts as a profile: a hidden folder even with a history in it, a folder
    // without databases, and a plain file.
    EXPECT_TRUE(BrowserPreviewReader::chromiumProfiles(root).isEmpty());
    EXPECT_EQ(BrowserPreviewReader::preview(BrowserKind::edge, home, temp).note,
              QStringLiteral("未检测到 Edge 配置目录"));
}

TEST_F(ChromiumReaderTest, MergesProfilesFromPrivateCopiesThatAreRemoved)
{
    // The two profiles keep their cookies in different places, "Network/Cookies" and "Cookies",
    // and both must be found.
    makeCookies(root + "/Default/Network/Cookies",
                "INSERT INTO cookies VALUES ('.example.com','a'),('.example.com','b'),('.example.com','c'),"
                "('example.com','d');");
    makeCookies(root + "/Profile 1/Cookies",
                "INSERT INTO cookies VALUES ('.example.com','a'),('.example.com','b'),('.example.com','c'),"
                "('.example.com','d');");
    // '/d/shared' is also in the other profile with other values; the preview keeps this row, with
    // 100 bytes. The row with '' as its time gets no date.
    makeHistory(root + "/Default/History",
                "INSERT INTO downloads VALUES ('/d/shared',13000000000000000,100),('/d/old',0,-1),"
                "('/d/nodate','',5);");
    makeHistory(root + "/Profile 1/History", "INSERT INTO downloads VALUES ('/d/shared',1,1),('/d/new',20,'x');");
    // A stale copy of a crashed run is swept; other folders stay.
    QDir().mkpath(temp + "/corvane-preview-stale/inner");
    QDir().mkpath(temp + "/unrelated");

    const BrowserPreview preview = read();
    // 3 cookies from one profile and 4 from the other make 7. The leading dot is kept here, so
    // "example.com" is a host of its own, unlike in the binary store.
    EXPECT_EQ(sitesText(preview.sites), (QStringList{".example.com=7", "example.com=1"}));
    QStringList downloads;
    for (const BrowserDownloadItem &item : preview.downloads)
        downloads.append(item.path + QLatin1Char(' ') + QString::number(item.bytes) + (item.date ? " d" : " -"));
    // Downloads come profile by profile, newest first within each, not sorted overall: '/d/new'
    // has a later time than '/d/old' but follows it. SQLite sorts text above integers, so the row
    // with '' as its time leads. A size of -1 is kept, while 'x' becomes 0.
    EXPECT_EQ(downloads, (QStringList{"/d/nodate 5 -", "/d/shared 100 d", "/d/old -1 d", "/d/new 0 d"}));
    EXPECT_FALSE(preview.note);
    // This covers both the copies made by this read and the stale folder planted before it.
    EXPECT_TRUE(leftovers(temp).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(temp + "/unrelated"));
}

TEST_F(ChromiumReaderTest, QueriesACopyAndLeavesTheOriginalAndNoCopyBehind)
{
    const QString db = root + "/Default/History";
    makeHistory(db, "INSERT INTO downloads VALUES ('/d/one',1,1);");
    ASSERT_TRUE(QFile(db + "-journal").open(QIODevice::WriteOnly));
    struct stat original
    { };
    // Taken after the database is complete and before the query, so a difference later on can only
    // stem from the reading.
    ASSERT_EQ(::stat(QFile::encodeName(db).constData(), &original), 0);

    const auto rows = BrowserPreviewReader::queryCopy(db, "SELECT target_path FROM downloads", temp);
    ASSERT_TRUE(rows);
    EXPECT_EQ(*rows, (QList<QStringList>{{"/d/one"}}));
    EXPECT_TRUE(leftovers(temp).isEmpty());
    struct stat after
    { };
    ASSERT_EQ(::stat(QFile::encodeName(db).constData(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_nsec, original.st_mtim.tv_nsec);
    EXPECT_EQ(after.st_size, original.st_size);
    EXPECT_TRUE(QFileInfo::exists(db + "-journal"));

    // A statement that fails still removes its copy.
    EXPECT_FALSE(BrowserPreviewReader::queryCopy(db, "SELECT nothing FROM nowhere", temp));
    EXPECT_TRUE(leftovers(temp).isEmpty());
}

// A browser that is running keeps its newest rows in the "-wal" until it checkpoints: the
// copy is read with its log applied, by this user and (when this is root) by nobody, whom
// file modes bind, with and without a "-shm" beside it.
TEST_F(ChromiumReaderTest, ReadsRowsThatOnlyTheWriteAheadLogHolds)
{
    const QString db = root + "/Default/History";
    ASSERT_TRUE(QDir().mkpath(root + "/Default"));
    // This connection stays open until the end of the test. Closing the last one would move the
    // log into the database and delete it, and there would be nothing left to test.
    sqlite3 *writer = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(db).constData(), &writer), SQLITE_OK);
    const auto exec = [&](const char *sql) {
        return sqlite3_exec(writer, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    // With automatic checkpoints off, the explicit one moves the first row into the database and
    // empties the log. The row inserted afterwards is then in the log alone, so a copy without the
    // log would miss it.
    ASSERT_TRUE(exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                     "CREATE TABLE downloads (target_path TEXT, start_time INTEGER, total_bytes INTEGER);"
                     "INSERT INTO downloads VALUES ('/d/checkpointed',1,1);"
                     "PRAGMA wal_checkpoint(TRUNCATE);"
                     "INSERT INTO downloads VALUES ('/d/in-log',13300000020000000,2);"));
    const qint64 logSize = QFileInfo(db + "-wal").size();
    ASSERT_GT(logSize, 0);
    ASSERT_TRUE(QFileInfo::exists(db + "-shm"));

    // The writer is still open while the files are copied.
    const QString statement = QStringLiteral("SELECT target_path FROM downloads ORDER BY target_path");
    const QList<QStringList> expected{{"/d/checkpointed"}, {"/d/in-log"}};
    EXPECT_EQ(BrowserPreviewReader::queryCopy(db, statement, temp), expected);
    const BrowserPreview preview = read();
    ASSERT_EQ(preview.downloads.size(), 2);
    // Newest first: the row from the log has the later start time, the other one only 1.
    EXPECT_EQ(preview.downloads[0].path, "/d/in-log");
    EXPECT_EQ(preview.downloads[0].date->time(), QTime(4, 27)); // 2022-06-18 04:27:00 UTC
    EXPECT_TRUE(leftovers(temp).isEmpty());

    // Only the database and its log, as a browser that lost its "-shm" leaves them.
    const QString bare = dir.path() + "/bare/History";
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/bare"));
    ASSERT_TRUE(QFile::copy(db, bare));
    ASSERT_TRUE(QFile::copy(db + "-wal", bare + "-wal"));
    EXPECT_EQ(BrowserPreviewReader::queryCopy(bare, statement, temp), expected);
    // SQLite makes a "-shm" when it opens a database with a log, so its absence shows that the
    // original was not opened in place.
    EXPECT_FALSE(QFileInfo::exists(bare + "-shm"));

    // As nobody: the copies are nobody's own, in nobody's private folder.
    const bool isRoot = ::geteuid() == 0;
    constexpr uid_t nobody = 65534;
    const QString nobodyTemp = dir.path() + "/nobody-tmp";
    ASSERT_TRUE(QDir().mkpath(nobodyTemp));
    if (isRoot) {
        // Lets other users pass through each folder from the profile up to, but not including,
        // "/". The other mode bits stay: 0700 becomes 0711. Without this nobody could not reach
        // the files, whatever their own modes are.
        for (QString path = root + "/Default"; path != QLatin1String("/"); path = QFileInfo(path).path()) {
            struct stat st
            { };
            ::stat(QFile::encodeName(path).constData(), &st);
            ::chmod(QFile::encodeName(path).constData(), (st.st_mode & 07777) | 0011);
        }
        for (const char *suffix : {"", "-wal", "-shm"})
            ::chmod(QFile::encodeName(db + suffix).constData(), 0644);
        // The reader has to create its copies in this folder, which nobody can do only once it
        // owns it.
        ASSERT_EQ(::chown(QFile::encodeName(nobodyTemp).constData(), nobody, nobody), 0);
    }
    const pid_t child = forkAlone();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The order matters: after setuid the process has no right left to change its groups. Exit
        // code 2 marks a failure here, apart from 1 for wrong rows. Without root the child simply
        // reads as the same user.
        if (isRoot && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(2);
        // The child leaves through _exit, which skips destructors and exit handlers; otherwise it
        // could remove the temporary folder that the parent still uses.
        const auto rows = BrowserPreviewReader::queryCopy(db, statement, nobodyTemp);
        ::_exit(rows == expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code, so this is checked before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(leftovers(nobodyTemp).isEmpty());

    // The browser's log is as it was: nothing was checkpointed into the original.
    EXPECT_EQ(QFileInfo(db + "-wal").size(), logSize);
    // Closed last, after the log's size was compared, because closing may checkpoint the log.
    sqlite3_close(writer);
}

TEST_F(ChromiumReaderTest, HostileDatabasesAsATable)
{
    const QString profile = root + "/Default";
    QDir().mkpath(profile);
    // A good history sits beside each bad cookie file, to show that one unreadable database does
    // not cost the other.
    makeHistory(profile + "/History", "INSERT INTO downloads VALUES ('/d/kept',1,1);");
    const QString cookies = profile + "/Cookies";
    // A valid database outside the profile. If the link to it were followed, "secret.test" would
    // turn up among the sites.
    const QString elsewhere = dir.path() + "/elsewhere.db";
    makeCookies(elsewhere, "INSERT INTO cookies VALUES ('secret.test','x');");
    struct Case
    {
        const char *name;
        std::function<void()> make;
    };
    const QList<Case> cases{
        {"not a database",
         [&] {
             QFile f(cookies);
             f.open(QIODevice::WriteOnly);
             f.write(QByteArray(4096, 'z'));
         }},
        {"a truncated database",
         [&] {
             makeCookies(cookies, "INSERT INTO cookies VALUES ('a.test','x');");
             QFile f(cookies);
             f.open(QIODevice::ReadWrite);
             // Cuts the file short within its first page at SQLite's usual page size of 4096
             // bytes, so the header is still there but the table is not whole.
             f.resize(1500);
         }},
        {"no cookies table", [&] { ASSERT_TRUE(runSql(cookies, "CREATE TABLE other (x);")); }},
        {"a link to another database", [&] { QFile::link(elsewhere, cookies); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(cookies).constData(), 0600), 0); }},
    };
    for (const Case &c : cases) {
        // Clears the previous case, since neither a link nor a pipe can be created over an
        // existing file. For a link this removes the link and not its target.
        QFile::remove(cookies);
        c.make();
        const BrowserPreview preview = read();
        EXPECT_TRUE(preview.sites.isEmpty()) << c.name;
        // Fatal, because the next line reads the first element. For the pipe, getting here at all
        // shows that the reader did not wait for a writer.
        ASSERT_EQ(preview.downloads.size(), 1) << c.name;
        EXPECT_EQ(preview.downloads[0].path, "/d/kept") << c.name;
        EXPECT_TRUE(leftovers(temp).isEmpty()) << c.name;
    }
}

TEST_F(ChromiumReaderTest, ProfilesThatYieldNothingGiveTheEmptyNote)
{
    // The statement adds no rows, so the profile is found but has no downloads. The note therefore
    // differs from the one for a missing profile folder.
    makeHistory(root + "/Default/History", "SELECT 1;");
    EXPECT_EQ(read().note, QStringLiteral("没有读取到站点或下载记录"));
}

TEST(SafariReader, ReadsTheStoreAndListOrSaysWhyNot)
{
    QTemporaryDir dir;
    const QString home = dir.path();
    // Nothing of Safari: an empty preview, not a permission problem.
    BrowserPreview preview = BrowserPreviewReader::readSafari(home);
    EXPECT_FALSE(preview.permissionLimited);
    EXPECT_EQ(preview.note, QStringLiteral("Safari 没有可预览的站点或下载记录"));

    QDir().mkpath(home + "/Library/Safari");
    QDir().mkpath(home + "/Library/Cookies");
    // An empty history file that can be read changes nothing: the note is the same as with no
    // Safari files at all.
    QFile history(home + "/Library/Safari/History.db");
    ASSERT_TRUE(history.open(QIODevice::WriteOnly));
    history.close();
    preview = BrowserPreviewReader::readSafari(home);
    EXPECT_FALSE(preview.permissionLimited);
    EXPECT_EQ(preview.note, QStringLiteral("Safari 没有可预览的站点或下载记录"));

    QFile store(home + "/Library/Cookies/Cookies.binarycookies");
    ASSERT_TRUE(store.open(QIODevice::WriteOnly));
    store.write(cookieStore({cookiePage({".apple.com", "apple.com"})}));
    store.close();
    preview = BrowserPreviewReader::readSafari(home);
    // Both records count for one host, as the leading dot is dropped in this format.
    EXPECT_EQ(sitesText(preview.sites), QStringList{"apple.com=2"});
    EXPECT_FALSE(preview.note);

    // Root can read files whatever their mode, so the blocked case can only be shown as another
    // user.
    if (::geteuid() != 0) {
        // Files that are there but unreadable are blocked.
        for (const QString &path : {history.fileName(), store.fileName()})
            ::chmod(QFile::encodeName(path).constData(), 0);
        preview = BrowserPreviewReader::readSafari(home);
        // The files exist but cannot be opened, and this sets the flag that stayed false when they
        // were missing or empty. The note changes with it, so the user is told to look at
        // permissions instead of that there is no data.
        EXPECT_TRUE(preview.permissionLimited);
        EXPECT_EQ(preview.note, QStringLiteral("无法读取 Safari 数据，请检查这些文件的访问权限"));
    }
}
