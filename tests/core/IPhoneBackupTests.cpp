/*
 * Checks how phone backup folders are found, described, ranked and moved to the Trash. The first
 * tests feed metadata maps and in-memory backups to parsing, ordering and total functions, without
 * touching the disk. The store tests then build real folders below a temporary home, scan them and
 * pass the scanned values to the move. A scanned value carries the folder's path and identity, so
 * the move can tell whether the disk has changed since the scan. Links, pipes, unreadable folders
 * and changes during a scan are created for real.
 */
#include "Models/IPhoneBackup.h"
#include "Platform/PropertyList.h"
#include "Services/IPhoneBackupStore.h"

#include "support/IPhoneBackupFixtures.h"
#include "support/CleanerFixtures.h"
#include "support/StagesFixtures.h"
#include "support/Unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

using IPhoneBackupMetadata::Parsed;

// Two fixed UTC dates with the later one in the same week; tests use them to tell which of two
// sources a date came from and which backup is newer.
const QDateTime monday(QDate(2024, 12, 16), QTime(9, 30), Qt::UTC);
const QDateTime wednesday(QDate(2024, 12, 18), QTime(21, 5), Qt::UTC);
const QString unknownDevice = QStringLiteral("未知设备");

QVariantMap map(std::initializer_list<std::pair<const char *, QVariant>> entries)
{
    QVariantMap out;
    for (const auto &[key, value] : entries)
        out.insert(QString::fromLatin1(key), value);
    return out;
}

// Builds a backup in memory only: its path does not exist and no identity is set, so it suits the
// ordering and total rules but not the move. It is encrypted and undated unless told otherwise.
IPhoneBackup backup(const char *id, qint64 bytes, std::optional<QDateTime> date = std::nullopt, bool encrypted = true,
                    const char *name = "iPhone")
{
    IPhoneBackup b;
    b.id = QString::fromLatin1(id);
    b.url = QStringLiteral("/backups/") + b.id;
    b.deviceName = QString::fromUtf8(name);
    b.bytes = bytes;
    b.lastBackup = date;
    b.isEncrypted = encrypted;
    return b;
}

// Reduces a list to its ids, so that a failed order check prints readable names instead of whole
// backups.
std::vector<std::string> ids(const QList<IPhoneBackup> &backups)
{
    std::vector<std::string> out;
    for (const IPhoneBackup &b : backups)
        out.push_back(b.id.toStdString());
    return out;
}

// Sorts stably, so backups that the comparison treats as equal keep their given order. That makes
// ties visible: if a result swaps two entries, the comparison itself must have ranked them.
template <typename Less>
std::vector<std::string> sorted(QList<IPhoneBackup> backups, Less less)
{
    std::stable_sort(backups.begin(), backups.end(), less);
    return ids(backups);
}

// Each field falls back on its own, and a value of the wrong type counts as missing instead of
// being converted. The two lists differ in rank: the info list wins for the date, the manifest for
// encryption.
TEST(IPhoneBackupMetadataTest, ParsesEachFieldWithItsFallbacks)
{
    struct Case
    {
        const char *name;
        QVariantMap info;
        QVariantMap manifest;
        // The fields are device name, model, system version, last backup date and encryption. {}
        // in the middle three means no value, while the name always has a text because the
        // unknown-device label replaces a missing or blank one.
        Parsed expected;
    };
    const std::vector<Case> cases = {
        {"both empty", {}, {}, {unknownDevice, std::nullopt, std::nullopt, std::nullopt, false}},
        {"blank name", map({{"Device Name", QStringLiteral(" \n\t ")}}), {}, {unknownDevice, {}, {}, {}, false}},
        {"name trimmed, known product wrapped in space",
         map({{"Device Name", QStringLiteral("  Anna 的 iPhone\n")},
              {"Product Type", QStringLiteral(" iPhone15,2\n")},
              {"Product Version", QStringLiteral(" 17.5.1 ")}}),
         {},
         {QStringLiteral("Anna 的 iPhone"), QStringLiteral("iPhone 14 Pro"), QStringLiteral("17.5.1"), {}, false}},
        {"iPad identifier stays raw",
         map({{"Product Type", QStringLiteral("iPad13,4")}}),
         {},
         {unknownDevice, QStringLiteral("iPad13,4"), {}, {}, false}},
        {"name of another type", map({{"Device Name", 42}}), {}, {unknownDevice, {}, {}, {}, false}},
        {"info date wins",
         map({{"Last Backup Date", monday}}),
         map({{"Date", wednesday}}),
         {unknownDevice, {}, {}, monday, false}},
        {"date stored as text: the manifest's date",
         map({{"Last Backup Date", QStringLiteral("2024-12-16T09:30:00Z")}}),
         map({{"Date", wednesday}}),
         {unknownDevice, {}, {}, wednesday, false}},
        {"manifest date as text: none",
         {},
         map({{"Date", QStringLiteral("2024-12-18")}}),
         {unknownDevice, {}, {}, {}, false}},
        {"manifest encryption wins",
         map({{"IsEncrypted", true}}),
         map({{"IsEncrypted", false}}),
         {unknownDevice, {}, {}, {}, false}},
        {"manifest encryption as text: the info's",
         map({{"IsEncrypted", true}}),
         map({{"IsEncrypted", QStringLiteral("YES")}}),
         {unknownDevice, {}, {}, {}, true}},
        {"encryption as a number counts as absent", map({{"IsEncrypted", 1}}), {}, {unknownDevice, {}, {}, {}, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // In the rows where both lists hold a usable value, the two values differ, so the result
        // shows which list was used. A manifest value of false must still beat a true from the
        // info list; being present is what counts, not being true.
        EXPECT_EQ(IPhoneBackupMetadata::parse(c.info, c.manifest), c.expected);
    }
}

// The lookup is exact and respects case. An identifier that is not in the table comes back
// unchanged, so the user sees the raw identifier rather than nothing.
TEST(IPhoneBackupMetadataTest, ProductNamesMatchExactly)
{
    EXPECT_EQ(IPhoneBackupMetadata::productName(QStringLiteral("iPhone17,1")), QStringLiteral("iPhone 16 Pro"));
    EXPECT_EQ(IPhoneBackupMetadata::productName(QStringLiteral("iPhone14,6")),
              QStringLiteral("iPhone SE (3rd generation)"));
    EXPECT_EQ(IPhoneBackupMetadata::productName(QStringLiteral("iphone17,1")), QStringLiteral("iphone17,1"));
    EXPECT_EQ(IPhoneBackupMetadata::productName(QStringLiteral("iPhone12,1")), QStringLiteral("iPhone12,1"));
}

// Up to ten characters are shown whole; from eleven on, the first four and last four remain around
// an ellipsis. The mixed row has 13 visible characters, and its accented letter and its emoji with
// a skin tone each count as one. Cutting by UTF-16 units could split either of them.
TEST(IPhoneBackupTest, ShortIdentifierCountsCharactersNotBytes)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("0123456789"), QStringLiteral("0123456789")},
        {QStringLiteral("0123456789a"), QStringLiteral("0123…789a")},
        {QStringLiteral("00008110-001A2B3C4D5E6F70"), QStringLiteral("0000…6F70")},
        {QStringLiteral("é́ab设备cdefghi👍🏽"), QStringLiteral("é́ab设…ghi👍🏽")},
        {QString(), QString()},
    };
    for (const auto &[id, shown] : cases) {
        IPhoneBackup b;
        b.id = id;
        EXPECT_EQ(b.shortIdentifier(), shown) << id.toStdString();
    }
}

// Stale means strictly older than the limit, so a backup of exactly 30 days is still fine and one
// second more is not. Missing encryption needs attention at any age, and a missing date alone
// never does.
TEST(IPhoneBackupRulesTest, AttentionIsStaleOrUnencrypted)
{
    const QDateTime now(QDate(2025, 1, 31), QTime(12, 0), Qt::UTC);
    struct Case
    {
        const char *name;
        // Age in seconds before the fixed time. A negative age puts the backup in the future,
        // which must not count as stale, and nullopt leaves it undated.
        std::optional<qint64> ageSeconds;
        bool encrypted;
        bool stale;
        bool attention;
    };
    const std::vector<Case> cases = {
        {"exactly 30 days, encrypted", IPhoneBackups::staleSeconds, true, false, false},
        {"30 days and a second, encrypted", IPhoneBackups::staleSeconds + 1, true, true, true},
        {"30 days less a second, encrypted", IPhoneBackups::staleSeconds - 1, true, false, false},
        {"today, unencrypted", 60, false, false, true},
        {"no date, encrypted", std::nullopt, true, false, false},
        {"no date, unencrypted", std::nullopt, false, false, true},
        {"in the future, encrypted", -86400, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        IPhoneBackup b = backup("a", 1, std::nullopt, c.encrypted);
        // The minus sign turns an age into an earlier time; for -86400 it gives a date one day
        // ahead.
        if (c.ageSeconds)
            b.lastBackup = now.addSecs(-*c.ageSeconds);
        EXPECT_EQ(IPhoneBackups::isStale(b, now), c.stale);
        EXPECT_EQ(IPhoneBackups::needsAttention(b, now), c.attention);
    }
}

// Each order is tried on its main key first and then on ties, because a list that jumps between
// equal entries would be hard to use.
TEST(IPhoneBackupRulesTest, OrdersAndTheirTies)
{
    using namespace IPhoneBackups;
    // Listing: newest first, dated before undated, undated by name with numbers by value.
    EXPECT_EQ(sorted({backup("mon", 1, monday), backup("none", 9), backup("wed", 1, wednesday)}, scanOrder),
              (std::vector<std::string>{"wed", "mon", "none"}));
    // Both are undated, so the name decides, and 2 comes before 10 because digits are compared as
    // numbers. Plain text order would put "iPhone 10" first.
    EXPECT_EQ(sorted({backup("ten", 1, {}, true, "iPhone 10"), backup("two", 1, {}, true, "iPhone 2")}, scanOrder),
              (std::vector<std::string>{"two", "ten"}));
    // Same date and same name: the size does not decide here, and the given order stays although
    // the second is larger.
    EXPECT_EQ(sorted({backup("x", 1, monday), backup("y", 2, monday)}, scanOrder),
              (std::vector<std::string>{"x", "y"}));

    const qint64 gb = 1'000'000'000;
    // The two 5 GB backups are tied on size, and the dated one goes first even though it was given
    // second.
    EXPECT_EQ(sorted({backup("undated", 5 * gb), backup("dated", 5 * gb, monday), backup("big", 8 * gb)}, sizeOrder),
              (std::vector<std::string>{"big", "dated", "undated"}));
    // Having a date outweighs size, so a 1-byte dated backup leads an 8 GB undated one. Among
    // undated backups the larger comes first.
    EXPECT_EQ(sorted({backup("five", 5 * gb), backup("eight", 8 * gb), backup("old", 1, monday)}, dateOrder),
              (std::vector<std::string>{"old", "eight", "five"}));
    EXPECT_EQ(sorted({backup("small", 1, wednesday), backup("large", 2, wednesday)}, dateOrder),
              (std::vector<std::string>{"large", "small"}));
    // The date is ignored in this order: "a" precedes "b" by id although "b" is newer.
    EXPECT_EQ(sorted({backup("b", 3, wednesday), backup("a", 3, monday), backup("c", 4)}, sizeThenIdOrder),
              (std::vector<std::string>{"c", "a", "b"}));
    // Equal in both keys: the given order stays.
    EXPECT_EQ(sorted({backup("q", 3, monday), backup("p", 3, monday)}, sizeOrder),
              (std::vector<std::string>{"q", "p"}));
}

// Covers the figures for a whole list, including the empty-handed cases: no dated backup, a total
// of zero and a sum too large to hold.
TEST(IPhoneBackupRulesTest, TotalsAndShares)
{
    using namespace IPhoneBackups;
    const QList<IPhoneBackup> list = {backup("a", 10, monday, true, "Anna"), backup("b", 30, {}, false, "Anna"),
                                      backup("c", 60, wednesday, true, "Ben")};
    EXPECT_EQ(totalBytes(list), 100);
    EXPECT_EQ(encryptedCount(list), 2);
    // The undated backup is skipped rather than treated as the oldest or newest. A list without
    // any date gives no value at all.
    EXPECT_EQ(latestBackupDate(list), wednesday);
    EXPECT_EQ(latestBackupDate({backup("a", 1)}), std::nullopt);
    // Devices are told apart by name, so the two backups called "Anna" count as one device and the
    // three backups give 2.
    EXPECT_EQ(deviceCount(list), 2);
    // Adding 5 to the largest qint64 must stop at that maximum, since a wrapped sum would turn
    // negative.
    EXPECT_EQ(totalBytes({backup("a", std::numeric_limits<qint64>::max()), backup("b", 5)}),
              std::numeric_limits<qint64>::max());

    struct Case
    {
        qint64 bytes, total;
        const char *text;
    };
    // Shares are rounded to whole percent with halves going up: 25 of 1000 is 2.5 and shows 3%, 5
    // of 1000 is 0.5 and shows 1%, and 4 of 1000 is 0.4 and shows 0%. A total of zero gives 0% and
    // must not be divided by.
    for (const Case &c : std::vector<Case>{{1, 1, "100%"},
                                           {25, 1000, "3%"},
                                           {4, 1000, "0%"},
                                           {5, 1000, "1%"},
                                           {0, 1000, "0%"},
                                           {0, 0, "0%"},
                                           {7, 0, "0%"}}) {
        EXPECT_EQ(shareText(c.bytes, c.total), QString::fromLatin1(c.text)) << c.bytes << "/" << c.total;
    }
}

class IPhoneBackupStoreTest : public ::testing::Test
{
protected:
    // Creates the whole backup path and points the Trash at the same temporary home, so nothing
    // outside it is touched. A failed ASSERT in SetUp keeps the test body from running on a
    // half-built folder.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + "/home/Library/Application Support/MobileSync/Backup";
        ASSERT_TRUE(QDir().mkpath(root));
        trash = Trash(dir.path() + "/home/.local/share/Trash");
    }

    QString at(const QString &name) const { return root + "/" + name; }

    QTemporaryDir dir;
    QString root;
    // Replaced in SetUp, because its folder depends on the temporary path, which is known only
    // once dir exists.
    Trash trash;
};

// Separates four situations that all yield an empty list: no root, a root that is a file, an empty
// root and one that cannot be read. Only the file and the unreadable folder are errors; having no
// backup folder is a normal, complete result.
TEST_F(IPhoneBackupStoreTest, RootStates)
{
    EXPECT_EQ(IPhoneBackupStore::rootIn(dir.path() + "/home"), root);

    const auto absent = IPhoneBackupStore::scan(dir.path() + "/nowhere");
    EXPECT_TRUE(absent.backups.isEmpty());
    EXPECT_FALSE(absent.rootExists);
    EXPECT_EQ(absent.errorMessage, std::nullopt);
    EXPECT_TRUE(absent.isComplete);

    ASSERT_TRUE(backupWrite(dir.path() + "/file", "x"));
    const auto file = IPhoneBackupStore::scan(dir.path() + "/file");
    EXPECT_TRUE(file.rootExists);
    EXPECT_EQ(file.errorMessage, QStringLiteral("备份路径不是目录。"));

    const auto empty = IPhoneBackupStore::scan(root);
    EXPECT_TRUE(empty.rootExists);
    EXPECT_TRUE(empty.backups.isEmpty());
    EXPECT_EQ(empty.errorMessage, std::nullopt);

    // Puts a backup inside first, so that a count of 0 below comes from the denied access and not
    // from an empty folder.
    ASSERT_TRUE(makeBackup(root, "dev1", {}));
    openTreeForEveryone(dir.path());
    // Mode 0300 leaves the owner write and search rights but takes away reading, so the folder's
    // entries cannot be listed. The scan has to run unprivileged, because root is not held back by
    // permission bits.
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0300), 0);
    const auto locked = runAsNobody([this] {
        const auto result = IPhoneBackupStore::scan(root);
        // Packs the count and message into one byte string, which is what the helper hands back
        // from the unprivileged run.
        return QByteArray::number(result.backups.size()) + "|" + result.errorMessage.value_or(QString()).toUtf8();
    });
    ::chmod(QFile::encodeName(root).constData(), 0755);
    // Checked only after the mode has been restored. A failing ASSERT leaves the test at once, and
    // the temporary folder would then stay unreadable when it is cleaned up.
    ASSERT_TRUE(locked.has_value());
    EXPECT_EQ(QString::fromUtf8(*locked), QStringLiteral("0|无法读取备份目录，请检查文件夹的访问权限。"));
}

// Uses one backup with an XML list and one with a binary list, then adds entries that look similar
// but must be treated differently. A plain folder without lists still counts as a backup of an
// unknown device; hidden folders, files and links do not.
TEST_F(IPhoneBackupStoreTest, ListsDeviceFoldersFromXmlAndBinaryLists)
{
    ASSERT_TRUE(makeBackup(root, "00008110-001A2B3C4D5E6F70",
                           {QStringLiteral("Anna 的 iPhone"), QStringLiteral("iPhone16,1"), QStringLiteral("17.5"),
                            monday, true, false, 8192}));
    ASSERT_TRUE(makeBackup(root, "binary-ipad",
                           {QStringLiteral("Ben iPad"), QStringLiteral("iPad13,4"), QStringLiteral("16.1"), wednesday,
                            false, true, 4096}));
    // A folder without any list, one under a hidden name, a plain file and a link to a backup.
    ASSERT_TRUE(backupWrite(at("bare/data"), QByteArray(4096, 'y')));
    ASSERT_TRUE(makeBackup(root, ".hidden", {}));
    ASSERT_TRUE(backupWrite(at("notes.txt"), "x"));
    ASSERT_TRUE(stagesMakeLink(at("binary-ipad"), at("linked")));

    const auto result = IPhoneBackupStore::scan(root);
    EXPECT_TRUE(result.isComplete);
    EXPECT_EQ(result.errorMessage, std::nullopt);
    // Newest first: Wednesday, then Monday, then the folder with no date. The exact comparison
    // also proves that the hidden folder, the text file and the link were left out.
    ASSERT_EQ(ids(result.backups), (std::vector<std::string>{"binary-ipad", "00008110-001A2B3C4D5E6F70", "bare"}));

    const IPhoneBackup &ipad = result.backups[0];
    EXPECT_EQ(ipad.deviceName, QStringLiteral("Ben iPad"));
    EXPECT_EQ(ipad.model, QStringLiteral("iPad13,4"));
    EXPECT_EQ(ipad.osVersion, QStringLiteral("16.1"));
    EXPECT_EQ(ipad.lastBackup, wednesday);
    EXPECT_FALSE(ipad.isEncrypted);
    EXPECT_EQ(ipad.url, at("binary-ipad"));

    const IPhoneBackup &phone = result.backups[1];
    EXPECT_EQ(phone.model, QStringLiteral("iPhone 15 Pro"));
    EXPECT_TRUE(phone.isEncrypted);
    // A lower bound is enough here, since the property lists and the rounding to disk blocks add
    // to the 8192 bytes of data.
    EXPECT_GE(phone.bytes, 8192);
    // The scan must record which folder it saw, because the move later compares this with what is
    // then at the path.
    EXPECT_EQ(phone.identity, FileStat::identity(at("00008110-001A2B3C4D5E6F70")));

    const IPhoneBackup &bare = result.backups[2];
    EXPECT_EQ(bare.deviceName, unknownDevice);
    EXPECT_EQ(bare.model, std::nullopt);
    EXPECT_EQ(bare.lastBackup, std::nullopt);
    EXPECT_FALSE(bare.isEncrypted);
    // The folder holds a single file, so its size can be compared exactly, and it is the space
    // allocated on disk that counts rather than the file's length.
    EXPECT_EQ(bare.bytes, stagesAllocatedSize(at("bare/data")));
}

// A list that cannot be used must cost the backup only its details, not its place in the listing.
// Each case puts something different where Info.plist belongs, and all must end up as an unknown
// device.
TEST_F(IPhoneBackupStoreTest, ListsThatAreNotPlainBoundedFilesCountAsAbsent)
{
    const QByteArray goodInfo = backupXmlPlist(plistString("Device Name", QStringLiteral("Real")));
    struct Case
    {
        const char *id;
        std::function<bool(const QString &info)> make;
    };
    const std::vector<Case> cases = {
        {"damaged", [](const QString &info) { return backupWrite(info, "<?xml version=\"1.0\"?><plist><dict><key>"); }},
        {"array at the top",
         [](const QString &info) {
             // The replacement relies on the helper writing an empty list as exactly
             // <dict></dict>. The result is a well-formed list whose top level is an array instead
             // of a dictionary.
             return backupWrite(info, backupXmlPlist("").replace("<dict></dict>", "<array><string>a</string></array>"));
         }},
        {"nested too deep",
         [](const QString &info) {
             QByteArray deep = "<key>Device Name</key><string>Deep</string><key>x</key>";
             // Opens one more array than the permitted depth. A valid name stands in front of the
             // nesting, so the check fails if the reader keeps what it had read before reaching
             // the limit.
             for (int i = 0; i <= PropertyList::maximumDepth; ++i)
                 deep += "<array>";
             for (int i = 0; i <= PropertyList::maximumDepth; ++i)
                 deep += "</array>";
             return backupWrite(info, backupXmlPlist(deep));
         }},
        {"a link to a good list",
         [&](const QString &info) {
             // The target is a good list with the name "Real", so that name would appear if the
             // link were followed.
             return backupWrite(dir.path() + "/elsewhere.plist", goodInfo)
                    && stagesMakeLink(dir.path() + "/elsewhere.plist", info);
         }},
        {"a pipe", [](const QString &info) { return ::mkfifo(QFile::encodeName(info).constData(), 0600) == 0; }},
        {"a folder", [](const QString &info) { return QDir().mkpath(info); }},
        {"over the size cap",
         [&](const QString &info) {
             return backupWrite(info, goodInfo)
                    && stagesWriteSparseFile(info, IPhoneBackupStore::maximumPropertyListBytes + 1);
         }},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(QDir().mkpath(at(c.id)));
        ASSERT_TRUE(c.make(at(c.id) + "/Info.plist")) << c.id;
    }
    const auto result = IPhoneBackupStore::scan(root);
    // All folders must still be listed. The pipe case also shows that the scan does not wait:
    // opening a pipe for reading normally blocks until somebody writes to it.
    ASSERT_EQ(result.backups.size(), qsizetype(cases.size()));
    for (const IPhoneBackup &b : result.backups)
        EXPECT_EQ(b.deviceName, unknownDevice) << b.id.toStdString();
}

// Puts the only large file 40 folders down, so the size reaches 65536 only if the measuring goes
// all the way to the bottom.
TEST_F(IPhoneBackupStoreTest, MeasuresDeepTrees)
{
    ASSERT_TRUE(makeBackup(root, "deep", {QStringLiteral("Deep"), {}, {}, monday, true, false, 1}));
    QString path = at("deep");
    for (int i = 0; i < 40; ++i)
        path += "/d";
    ASSERT_TRUE(backupWrite(path + "/blob", QByteArray(65536, 'z')));
    const auto result = IPhoneBackupStore::scan(root);
    ASSERT_EQ(result.backups.size(), 1);
    EXPECT_GE(result.backups[0].bytes, 65536);
}

// The scan asks the given function again and again whether to stop. A stopped scan returns what it
// has with isComplete false and no error, so callers must look at that flag before treating the
// list as the full set.
TEST_F(IPhoneBackupStoreTest, StoppedListingIsIncomplete)
{
    for (const char *id : {"a", "b", "c"})
        ASSERT_TRUE(makeBackup(root, id, {}));
    const auto stoppedAtOnce = IPhoneBackupStore::scan(root, [] { return true; });
    EXPECT_FALSE(stoppedAtOnce.isComplete);
    EXPECT_TRUE(stoppedAtOnce.backups.isEmpty());
    EXPECT_TRUE(stoppedAtOnce.rootExists);
    EXPECT_EQ(stoppedAtOnce.errorMessage, std::nullopt);

    int polls = 0;
    // Answers no 12 times and yes from the 13th question on. Three backups have to cause more than
    // 12 questions for this to stop midway; if the scan came to ask less often, the number here
    // would need lowering.
    const auto stoppedLater = IPhoneBackupStore::scan(root, [&polls] { return ++polls > 12; });
    EXPECT_FALSE(stoppedLater.isComplete);
    EXPECT_LT(stoppedLater.backups.size(), 3);
}

// Uses the stop question as a hook to change the disk in the middle of a scan. A backup that
// disappears this way is dropped silently, and the scan still counts as complete.
TEST_F(IPhoneBackupStoreTest, FolderMovedAwayDuringTheListingIsLeftOut)
{
    for (const char *id : {"stays", "goes"})
        ASSERT_TRUE(makeBackup(root, id, {}));
    bool moved = false;
    const auto result = IPhoneBackupStore::scan(root, [&] {
        if (!moved && QFileInfo::exists(at("goes/Info.plist"))) {
            // Moves the folder out of the root but within the same temporary folder, so a plain
            // rename is enough. The flag is set only if the rename worked, and that stops further
            // attempts.
            moved = QDir().rename(at("goes"), dir.path() + "/gone");
        }
        // Never asks for a stop, so an incomplete result could come only from the vanished folder.
        return false;
    });
    ASSERT_TRUE(moved);
    EXPECT_TRUE(result.isComplete);
    EXPECT_EQ(ids(result.backups), (std::vector<std::string>{"stays"}));
}

// Follows one backup from the scan through the move to the record that the shared history uses.
// The record must hold enough to show the backup there and to put it back.
TEST_F(IPhoneBackupStoreTest, MovesOneBackupToTheTrashWithItsRecord)
{
    ASSERT_TRUE(makeBackup(root, "dev1", {QStringLiteral("Anna"), {}, {}, monday, true, false, 4096}));
    const auto listed = IPhoneBackupStore::scan(root);
    ASSERT_EQ(listed.backups.size(), 1);
    const IPhoneBackup b = listed.backups[0];

    const auto moved = IPhoneBackupStore::moveToTrash(b, root, trash, ScratchJournal());
    // The error is read only when the check fails, since the message after the macro is not
    // evaluated on success.
    ASSERT_TRUE(moved.hasValue()) << moved.error().errorDescription().toStdString();
    const CleanOperation &op = moved.value();
    // The operation and its single record both take over the size measured by the scan, so the
    // history shows the same figure as the backup list.
    EXPECT_EQ(op.bytes, b.bytes);
    ASSERT_EQ(op.records.size(), 1);
    const CleanRecord &r = op.records[0];
    EXPECT_EQ(r.originalPath, b.url);
    EXPECT_EQ(r.size, b.bytes);
    EXPECT_EQ(r.ruleID, QStringLiteral("iphone.backup"));
    EXPECT_EQ(r.category, JunkCategory::bigFile);
    EXPECT_EQ(r.state, CleanRecord::State::trashed);
    EXPECT_EQ(r.ruleTitle, QStringLiteral("iPhone 备份"));
    EXPECT_EQ(r.displayName, QStringLiteral("Anna"));
    ASSERT_TRUE(r.trashedPath.has_value());
    // Finding the list inside the trashed folder shows that the folder moved as a whole, with its
    // content.
    EXPECT_TRUE(QFileInfo::exists(*r.trashedPath + "/Info.plist"));
    EXPECT_FALSE(FileStat::exists(b.url));
    // Restorable from the shared history: the Trash knows where it came from.
    const auto entry = trash.infoFor(*r.trashedPath);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->originalPath, b.url);
}

// The move must act only on the very folder that was scanned, directly below the root. Four
// backups are scanned first and the disk is changed afterwards, so the values handed to the move
// are out of date or point too deep.
TEST_F(IPhoneBackupStoreTest, RefusesWhatIsNotTheListedFolder)
{
    using Kind = IPhoneBackupStoreError::Kind;
    for (const char *id : {"link", "gone", "swapped", "inner"})
        ASSERT_TRUE(makeBackup(root, id, {}));
    ASSERT_TRUE(makeBackup(root + "/inner", "nested", {}));
    const auto listed = IPhoneBackupStore::scan(root);
    QHash<QString, IPhoneBackup> byId;
    for (const IPhoneBackup &b : listed.backups)
        byId.insert(b.id, b);

    // Folder swapped for a link to a copy elsewhere.
    ASSERT_TRUE(QDir().rename(at("link"), dir.path() + "/link-target"));
    ASSERT_TRUE(stagesMakeLink(dir.path() + "/link-target", at("link")));
    // Folder gone.
    ASSERT_TRUE(QDir(at("gone")).removeRecursively());
    // Folder replaced by another folder of the same name.
    ASSERT_TRUE(QDir().rename(at("swapped"), dir.path() + "/swapped-old"));
    ASSERT_TRUE(makeBackup(root, "swapped", {}));
    // A folder one level deeper than the root.
    IPhoneBackup nested = byId.value("inner");
    nested.url = at("inner/nested");
    // Path and identity are both correct for the nested folder, which leaves its depth below the
    // root as the only reason to refuse it.
    nested.identity = *FileStat::identity(nested.url);

    const std::vector<std::pair<IPhoneBackup, QString>> cases = {
        {byId.value("link"), at("link")},
        {byId.value("gone"), at("gone")},
        {byId.value("swapped"), at("swapped")},
        {nested, at("inner/nested")},
    };
    for (const auto &[b, path] : cases) {
        SCOPED_TRACE(path.toStdString());
        const auto refused = IPhoneBackupStore::moveToTrash(b, root, trash, ScratchJournal());
        ASSERT_FALSE(refused.hasValue());
        // All four give the same kind of error, including the folder that is simply gone; callers
        // cannot tell the causes apart from it.
        EXPECT_EQ(refused.error().kind, Kind::invalidPath);
        EXPECT_EQ(refused.error().errorDescription(), QStringLiteral("备份路径校验失败，未删除。"));
    }
    // A refusal must leave the disk as it was: the link, its target, the replacement folder and
    // the nested folder are still there, and the Trash is empty.
    EXPECT_TRUE(FileStat::isSymbolicLink(at("link")));
    EXPECT_TRUE(QFileInfo::exists(dir.path() + "/link-target/Info.plist"));
    EXPECT_TRUE(QFileInfo::exists(at("swapped/Info.plist")));
    EXPECT_TRUE(QFileInfo::exists(at("inner/nested/Info.plist")));
    EXPECT_TRUE(trash.list().isEmpty());

    // Both "." and "inner/.." lead back to the root itself, and accepting them would put all
    // backups in the Trash at once. A trailing slash does not change which folder is meant, so it
    // is allowed.
    EXPECT_FALSE(IPhoneBackupStore::isValidBackupFolder(at("."), root));
    EXPECT_FALSE(IPhoneBackupStore::isValidBackupFolder(root + "/inner/..", root));
    EXPECT_TRUE(IPhoneBackupStore::isValidBackupFolder(at("inner") + "/", root));
}

// A failed move adds the reason it was given to its message, while a missing backup has a fixed
// text and needs no detail.
TEST(IPhoneBackupStoreErrorTest, Descriptions)
{
    using Kind = IPhoneBackupStoreError::Kind;
    EXPECT_EQ((IPhoneBackupStoreError{Kind::trashFailed, QStringLiteral("磁盘已满")}).errorDescription(),
              QStringLiteral("移到废纸篓失败：磁盘已满"));
    EXPECT_EQ((IPhoneBackupStoreError{Kind::missing, {}}).errorDescription(), QStringLiteral("备份已被移动或删除。"));
}

} // namespace
