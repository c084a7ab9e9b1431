/*
 * Exercises the duplicate-result cache through its public functions with GoogleTest, from the
 * bytes it writes to the places it lives. The early tests stay in memory: they encode rows to
 * JSON, decode them again, and feed hand-written JSON to the decoder. Later ones go through disk,
 * where loading also checks each row against the files that exist and turns the survivors into
 * junk items. The last group covers the environment switch, taking over a file from the old
 * location, and the default paths. Several tests change process-wide environment variables, so
 * each has to put the old value back before another test runs.
 */
#include "Services/DuplicateResultCache.h"

#include "support/CleanerFixtures.h"
#include "support/DuplicateFixtures.h"
#include "support/PlatformFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QTemporaryDir>

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <ctime>

namespace {

using DuplicateResultCache::Contents;
using DuplicateResultCache::Row;

// Builds times from epoch seconds in explicit UTC, so expected values don't depend on the time
// zone of the machine. Milliseconds are separate because rows and savedAt lose them on writing
// while fingerprints keep them; tests pass a non-zero value to tell the two apart.
QDateTime utc(qint64 seconds, int milliseconds = 0)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).addMSecs(milliseconds);
}

// Splices the text in unquoted as the single element of items, so the caller supplies a complete
// JSON value. That also allows a row that isn't an object: passing "a" with its quotes gives an
// array holding a string. The savedAt here is valid, so a failed decode comes from the row.
QByteArray fileWithRow(const char *row)
{
    return QByteArray(R"({"savedAt":"2025-03-01T09:30:00Z","items":[)") + row + "]}";
}

// Truncates an existing file, and returns false on a failed open or a short write. The parent
// folder must already exist, since QFile doesn't create one. The destructor closes the file on
// return, so the bytes are flushed before the caller reads them back.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

TEST(DuplicateResultCacheTest, WritesTheStoredForm)
{
    Contents contents;
    contents.savedAt = utc(1'740'821'400, 750); // 2025-03-01T09:30:00.750Z
    contents.items = {
        Row{"/h/Downloads/a.zip", 4096, utc(1'740'821'400, 999), "/h/keep.zip", 2, "a", {}, {}},
        Row{"/h/Downloads/b.zip", 8192, std::nullopt, std::nullopt, 1, std::nullopt, {}, {}},
    };
    const QByteArray data = DuplicateResultCache::encode(contents);
    EXPECT_FALSE(data.contains('\n')) << "compact";
    EXPECT_TRUE(data.contains(R"("savedAt":"2025-03-01T09:30:00Z")"));

    const QJsonObject root = QJsonDocument::fromJson(data).object();
    // Indexing a QJsonValue that isn't an array, or is too short, gives an undefined value whose
    // toObject() is empty. A missing row therefore shows up as failed expectations below, not as a
    // crash.
    const QJsonObject first = root.value("items")[0].toObject();
    EXPECT_EQ(first.value("path").toString(), "/h/Downloads/a.zip");
    EXPECT_EQ(first.value("size").toInteger(), 4096);
    EXPECT_EQ(first.value("modified").toString(), "2025-03-01T09:30:00Z");
    EXPECT_EQ(first.value("relatedPath").toString(), "/h/keep.zip");
    EXPECT_EQ(first.value("relatedCount").toInteger(), 2);
    EXPECT_EQ(first.value("displayName").toString(), "a");
    // Absent values leave their keys out.
    EXPECT_EQ(root.value("items")[1].toObject().keys(), (QStringList{"path", "relatedCount", "size"}));
}

// Varies the optional fields across five rows: odd rows have a related path, row 3 has a non-ASCII
// display name, and row 0 has a size and count of zero, which must come back as zero. Sizes reach
// 4,000,000,000,000, well past 32 bits.
TEST(DuplicateResultCacheTest, RoundTripKeepsRowsInOrderAndDropsFractions)
{
    Contents contents;
    contents.savedAt = utc(1'740'821'400);
    for (int i = 0; i < 5; ++i)
        contents.items.append(Row{QStringLiteral("/h/c%1").arg(i),
                                  qint64(i) * 1'000'000'000'000,
                                  utc(1'700'000'000 + i, 321),
                                  i % 2 ? std::optional<QString>("/h/k") : std::nullopt,
                                  i,
                                  i == 3 ? std::optional<QString>("名字") : std::nullopt,
                                  {},
                                  {}});
    const auto decoded = DuplicateResultCache::decode(DuplicateResultCache::encode(contents));
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->items.size(), 5);
    for (int i = 0; i < 5; ++i) {
        // Only the expected time is altered: the row was built with 321 ms, and decoding must
        // return the whole second. The other fields are compared exactly as they went in, at the
        // same index, which is what checks the order.
        Row expected = contents.items[i];
        expected.modified = utc(1'700'000'000 + i);
        EXPECT_EQ(decoded->items[i], expected) << i;
    }
    EXPECT_EQ(decoded->savedAt, contents.savedAt);
}

// Guards against reading the wall-clock digits as local time before applying the zone. The process
// is moved to Berlin, where 02:30 on that day is skipped, so such a detour would yield an invalid
// or shifted time.
TEST(DuplicateResultCacheTest, TimesInALocalDaylightSavingGapAreRead)
{
    // 02:00 to 03:00 on 30 March 2025 does not exist in Berlin; as UTC it is an ordinary hour.
    const QByteArray previous = qgetenv("TZ");
    // qgetenv returns an empty array both for an unset variable and for an empty one, so this flag
    // is needed to restore the right state of the two.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    // A guard is used because a failed ASSERT and GTEST_SKIP both return early, and the zone must
    // not leak into later tests. tzset() has to follow each change so that the C library rereads
    // TZ.
    const auto restore = qScopeGuard([&] {
        if (hadZone)
            qputenv("TZ", previous);
        else
            qunsetenv("TZ");
        ::tzset();
    });
    // Parses the same digits without a zone, hence as local time. If that gives a valid time, the
    // environment doesn't show the gap and the checks below would prove nothing, so the test is
    // skipped instead of passing emptily.
    if (QDateTime::fromString("2025-03-30T02:30:00", "yyyy-MM-ddTHH:mm:ss").isValid())
        GTEST_SKIP() << "the time zone database has no gap here";

    // Four spellings of one instant, 02:30 UTC. For example 03:30 at +0100 is one hour ahead, and
    // 01:30 at -01:00 is one hour behind. They cover Z, offsets with and without a colon, and a
    // negative offset.
    const struct
    {
        const char *text;
        qint64 seconds;
    } cases[] = {
        {"2025-03-30T02:30:00Z", 1'743'301'800},
        {"2025-03-30T02:30:00+00:00", 1'743'301'800},
        {"2025-03-30T03:30:00+0100", 1'743'301'800},
        {"2025-03-30T01:30:00-01:00", 1'743'301'800},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QByteArray row = R"({"path":"/a","size":1,"relatedCount":1,"modified":")" + QByteArray(c.text) + R"("})";
        QByteArray file = fileWithRow(row.constData());
        // Puts the same text into savedAt, so one decode tests both date fields. The row already
        // holds the case's own text, so only the top-level date matches.
        file.replace("2025-03-01T09:30:00Z", c.text);
        const auto decoded = DuplicateResultCache::decode(file);
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(decoded->savedAt, utc(c.seconds));
        EXPECT_EQ(decoded->items.value(0).modified, utc(c.seconds));
    }
    // The program's own writing of such a time reads back.
    Contents contents;
    contents.savedAt = utc(1'743'301'800);
    contents.items.append(Row{QStringLiteral("/a"), 1, utc(1'743'301'800), std::nullopt, 1, std::nullopt, {}, {}});
    const QByteArray written = DuplicateResultCache::encode(contents);
    EXPECT_TRUE(written.contains(R"("savedAt":"2025-03-30T02:30:00Z")")) << written.toStdString();
    // Whole contents can be compared directly here because both times are whole seconds and lose
    // nothing in writing.
    EXPECT_EQ(DuplicateResultCache::decode(written), contents);
}

// The search's fingerprints of a copy and its kept file survive the file whole (identities
// past 2^53, milliseconds); a malformed one reads as absent without losing the row.
TEST(DuplicateResultCacheTest, FingerprintsRoundTripAndMalformedOnesReadAsAbsent)
{
    Contents contents;
    contents.savedAt = utc(1'740'821'400);
    Row row{QStringLiteral("/h/c"), 4096, utc(1'700'000'000), QStringLiteral("/h/k"), 1, std::nullopt, {}, {}};
    // Both identities are also above the signed 64-bit maximum, so storing them as a double or a
    // signed number would change them. The fingerprint's size of 4000 differs from the row's 4096,
    // and its 321 ms from the row's whole second, so values taken from the wrong place are
    // noticed.
    row.foundAs = FileFingerprint{0xFFFF'FFFF'FFFF'FF01ULL, 0x8000'0000'0000'0003ULL, 4000, utc(1'700'000'000, 321)};
    row.relatedFoundAs = FileFingerprint{2049, 77, 4000, std::nullopt};
    contents.items.append(row);
    const QByteArray encoded = DuplicateResultCache::encode(contents);
    const auto decoded = DuplicateResultCache::decode(encoded);
    ASSERT_TRUE(decoded.has_value());
    ASSERT_EQ(decoded->items.size(), 1);
    EXPECT_EQ(decoded->items[0].foundAs, row.foundAs);
    EXPECT_EQ(decoded->items[0].relatedFoundAs, row.relatedFoundAs);
    // The conversion to a junk item must carry the fingerprint along too, not only the decoded
    // row.
    EXPECT_EQ(DuplicateResultCache::itemFor(decoded->items[0]).foundAs, row.foundAs);

    QByteArray damaged = encoded;
    // Turns the kept file's inode from a JSON string into a number. Just that fingerprint contains
    // 77, so the copy's own must survive. The ASSERT_NE below proves the replacement matched;
    // without it, a changed spelling in encode would leave the data undamaged.
    damaged.replace("\"inode\":\"77\"", "\"inode\":77");
    ASSERT_NE(damaged, encoded);
    const auto partly = DuplicateResultCache::decode(damaged);
    ASSERT_TRUE(partly.has_value());
    ASSERT_EQ(partly->items.size(), 1);
    EXPECT_EQ(partly->items[0].foundAs, row.foundAs);
    EXPECT_EQ(partly->items[0].relatedFoundAs, std::nullopt);
}

// Draws the line between what is tolerated and what rejects the file. Unknown keys and a null
// optional are accepted, but a wrong type, a missing mandatory key or a date that isn't whole
// seconds with a zone makes decode return nothing at all, not merely drop the row.
TEST(DuplicateResultCacheTest, DecodingTakesOnlyWellFormedFiles)
{
    struct Case
    {
        const char *name;
        QByteArray data;
        bool decodes;
    };
    const QList<Case> cases{
        {"minimal row", fileWithRow(R"({"path":"/a","size":1,"relatedCount":1})"), true},
        {"no rows", R"({"savedAt":"2025-03-01T09:30:00Z","items":[]})", true},
        {"offset date",
         fileWithRow(R"({"path":"/a","size":1,"relatedCount":1,"modified":"2025-03-01T17:30:00+08:00"})"), true},
        {"null optional", fileWithRow(R"({"path":"/a","size":1,"relatedCount":1,"relatedPath":null})"), true},
        {"unknown key", fileWithRow(R"({"path":"/a","size":1,"relatedCount":1,"extra":true})"), true},
        {"not JSON", "{\"savedAt\":", false},
        {"empty file", "", false},
        {"array root", "[]", false},
        {"no savedAt", R"({"items":[]})", false},
        {"no items", R"({"savedAt":"2025-03-01T09:30:00Z"})", false},
        {"items not array", R"({"savedAt":"2025-03-01T09:30:00Z","items":{}})", false},
        {"savedAt number", R"({"savedAt":1,"items":[]})", false},
        {"row not object", fileWithRow(R"("a")"), false},
        {"row without path", fileWithRow(R"({"size":1,"relatedCount":1})"), false},
        {"row without size", fileWithRow(R"({"path":"/a","relatedCount":1})"), false},
        {"row without relatedCount", fileWithRow(R"({"path":"/a","size":1})"), false},
        {"size as text", fileWithRow(R"({"path":"/a","size":"1","relatedCount":1})"), false},
        {"size with fraction", fileWithRow(R"({"path":"/a","size":1.5,"relatedCount":1})"), false},
        {"path as number", fileWithRow(R"({"path":7,"size":1,"relatedCount":1})"), false},
        {"displayName as number", fileWithRow(R"({"path":"/a","size":1,"relatedCount":1,"displayName":3})"), false},
        {"fractional seconds",
         fileWithRow(R"({"path":"/a","size":1,"relatedCount":1,"modified":"2025-03-01T09:30:00.5Z"})"), false},
        {"date without zone",
         fileWithRow(R"({"path":"/a","size":1,"relatedCount":1,"modified":"2025-03-01T09:30:00"})"), false},
        {"date only", fileWithRow(R"({"path":"/a","size":1,"relatedCount":1,"modified":"2025-03-01"})"), false},
        {"impossible date", fileWithRow(R"({"path":"/a","size":1,"relatedCount":1,"modified":"2025-02-30T09:30:00Z"})"),
         false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DuplicateResultCache::decode(c.data).has_value(), c.decodes) << c.name;

    // The table only checks that the offset date is accepted; this checks its value. 17:30 at
    // +08:00 is 09:30 UTC, which is 1,740,821,400.
    const auto offset = DuplicateResultCache::decode(
        fileWithRow(R"({"path":"/a","size":1,"relatedCount":1,"modified":"2025-03-01T17:30:00+08:00"})"));
    EXPECT_EQ(offset->items[0].modified, utc(1'740'821'400));
}

// Five rows go in and two come out. A row is dropped when its copy is gone, when its recorded
// keeper is gone, or when the copy is a link to nothing. A row with no recorded keeper has nothing
// to check on that side and stays.
TEST(DuplicateResultCacheTest, LoadingKeepsCopiesWhoseKeeperStillExists)
{
    CleanerFixtureHome fixture;
    const QString keeper = fixture.writeFile("Projects/keep.bin");
    const QString kept = fixture.writeFile("Downloads/kept.bin");
    const QString noKeeperRecorded = fixture.writeFile("Downloads/alone.bin");
    const QString orphan = fixture.writeFile("Downloads/orphan.bin");
    const QString dangling = fixture.makeLink(fixture.path("nothing"), "Downloads/dangling.bin");
    const QString file = fixture.path("cache/duplicate-results.json");

    Contents contents;
    contents.savedAt = utc(1'740'821'400);
    contents.items = {
        Row{kept, 4096, utc(1'700'000'000), keeper, 1, "kept", {}, {}},
        Row{fixture.path("Downloads/deleted.bin"), 4096, std::nullopt, keeper, 1, std::nullopt, {}, {}},
        Row{orphan, 4096, std::nullopt, fixture.path("Projects/gone.bin"), 1, std::nullopt, {}, {}},
        Row{dangling, 4096, std::nullopt, keeper, 1, std::nullopt, {}, {}},
        Row{noKeeperRecorded, 8192, std::nullopt, std::nullopt, 3, std::nullopt, {}, {}},
    };
    // writeBytes doesn't create folders, so this has to come first.
    fixture.makeFolder("cache");
    ASSERT_TRUE(writeBytes(file, DuplicateResultCache::encode(contents)));

    const auto items = DuplicateResultCache::load(file);
    ASSERT_TRUE(items.has_value());
    ASSERT_EQ(items->size(), 2);
    const JunkItem &first = items->at(0);
    // Rows carry no id, so loading has to supply one. It must be non-null here, and the two items
    // must differ, as checked further down.
    EXPECT_FALSE(first.id.isNull());
    EXPECT_EQ(first.url, kept);
    EXPECT_EQ(first.category, JunkCategory::duplicate);
    EXPECT_EQ(first.ruleID, "user.duplicates");
    EXPECT_EQ(first.ruleTitle, "重复文件");
    EXPECT_EQ(first.kind, ItemKind::file);
    EXPECT_EQ(first.allocatedSize, 4096);
    EXPECT_EQ(first.lastModified, utc(1'700'000'000));
    EXPECT_EQ(first.risk, Risk::caution);
    EXPECT_EQ(first.reason, cleanerText("与保留文件内容相同。"));
    EXPECT_EQ(first.consequence, cleanerText("删除的是重复副本；保留文件不受影响。"));
    EXPECT_EQ(first.relatedPath, keeper);
    EXPECT_EQ(first.relatedCount, 1);
    EXPECT_EQ(first.displayName, "kept");
    EXPECT_FALSE(first.groupTitle.has_value());
    EXPECT_EQ(items->at(1).url, noKeeperRecorded);
    EXPECT_FALSE(items->at(1).relatedPath.has_value());
    EXPECT_FALSE(items->at(1).lastModified.has_value());
    EXPECT_NE(items->at(0).id, items->at(1).id);

    // Unreadable and damaged files give nothing; the file stays as it was.
    EXPECT_FALSE(DuplicateResultCache::load(fixture.path("cache/missing.json")).has_value());
    ASSERT_TRUE(writeBytes(file, "{\"savedAt\":"));
    EXPECT_FALSE(DuplicateResultCache::load(file).has_value());
    EXPECT_TRUE(QFile::exists(file));
}

// The copy and its keeper are real files because load would otherwise drop the row, and the count
// of 1 would fail.
TEST(DuplicateResultCacheTest, SavingCreatesTheFolderAndReplacesTheFile)
{
    QTemporaryDir root;
    const QString file = root.filePath("data/Corvane/duplicate-results.json");
    const QString copy = duplicatesWriteFile(root.filePath("copy.bin"), "x");
    const QString keeper = duplicatesWriteFile(root.filePath("keep.bin"), "x");
    ASSERT_TRUE(DuplicateResultCache::save(file, {duplicatesCopyItem(copy, keeper)}, utc(1'740'821'400)));
    EXPECT_EQ(DuplicateResultCache::load(file)->size(), 1);

    // Saving an empty list still writes a file. Loading it gives an empty list, distinct from the
    // absent result that a missing or damaged file gives.
    ASSERT_TRUE(DuplicateResultCache::save(file, {}, utc(1'740'821'401)));
    const auto empty = DuplicateResultCache::load(file);
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->isEmpty());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // QJsonObject keeps its keys sorted, so items comes before savedAt. Comparing every byte also
    // shows that nothing of the longer first save is left behind.
    EXPECT_EQ(written.readAll(), R"({"items":[],"savedAt":"2025-03-01T09:30:01Z"})");
}

// Presence alone is what counts: unset leaves the cache on, while set to an empty string turns it
// off. The checks between change and restore are all EXPECTs, which don't return early, so the
// restoring code is reached even when one fails.
TEST(DuplicateResultCacheTest, EnvironmentSwitchesTheCacheOff)
{
    const QByteArray previous = qgetenv("XCTestConfigurationFilePath");
    const bool wasSet = qEnvironmentVariableIsSet("XCTestConfigurationFilePath");
    qunsetenv("XCTestConfigurationFilePath");
    EXPECT_FALSE(DuplicateResultCache::disabledByEnvironment());
    qputenv("XCTestConfigurationFilePath", "");
    EXPECT_TRUE(DuplicateResultCache::disabledByEnvironment());
    if (wasSet)
        qputenv("XCTestConfigurationFilePath", previous);
    else
        qunsetenv("XCTestConfigurationFilePath");
    EXPECT_TRUE(DuplicateResultCache::defaultFileURL().endsWith("/Corvane/duplicate-results.json"));
}

// The result of an earlier version, left in the data folder, is read once and removed.
TEST(DuplicateResultCacheTest, LegacyFileMovesToTheCacheFolderOnce)
{
    // What stands at the old path before the call. A link and a folder are separate cases because
    // neither may be treated as a result file: the link itself is removed, the folder stays.
    enum class Old { file, none, linkToFile, folder };
    const struct
    {
        const char *name;
        Old old;
        bool newExists;
        QByteArray expectedNew; // empty: no new file
        bool oldRemains;
    } cases[] = {
        {"old only: taken over", Old::file, false, "old", false},
        {"both: the new one stays", Old::file, true, "new", false},
        {"neither", Old::none, false, "", false},
        {"old is a link: removed unread", Old::linkToFile, false, "", false},
        {"old is a folder: left alone", Old::folder, false, "", true},
    };
    // Each case gets its own temporary folder, so nothing left by one can affect the next. When no
    // new file exists beforehand, the test doesn't create the cache folder, so taking over the old
    // file has to work without it.
    for (const auto &c : cases) {
        QTemporaryDir root;
        const QString legacy = root.filePath("share/Corvane/duplicate-results.json");
        const QString current = root.filePath("cache/Corvane/duplicate-results.json");
        const QString outside = duplicatesWriteFile(root.filePath("outside.json"), "outside");
        QDir().mkpath(root.filePath("share/Corvane"));
        switch (c.old) {
        case Old::file:
            duplicatesWriteFile(legacy, "old");
            break;
        case Old::linkToFile:
            ASSERT_TRUE(QFile::link(outside, legacy));
            break;
        case Old::folder:
            QDir().mkpath(legacy);
            break;
        case Old::none:
            break;
        }
        if (c.newExists)
            duplicatesWriteFile(current, "new");

        DuplicateResultCache::adoptLegacyFile(legacy, current);

        QFile adopted(current);
        if (c.expectedNew.isEmpty()) {
            EXPECT_FALSE(adopted.exists()) << c.name;
        } else {
            ASSERT_TRUE(adopted.open(QIODevice::ReadOnly)) << c.name;
            EXPECT_EQ(adopted.readAll(), c.expectedNew) << c.name;
        }
        // exists() follows a link and is false when the target is missing, so isSymLink() is
        // needed as well to notice a link that was left in place.
        EXPECT_EQ(QFileInfo(legacy).exists() || QFileInfo(legacy).isSymLink(), c.oldRemains) << c.name;
        // The link case points at this file. Its content must neither be moved to the cache nor
        // changed or deleted along with the link.
        QFile untouched(outside);
        ASSERT_TRUE(untouched.open(QIODevice::ReadOnly));
        EXPECT_EQ(untouched.readAll(), QByteArray("outside")) << c.name;
    }
}

// The two variables name different folders, so a path built from the wrong one fails its
// expectation. The file name and the folder above it are the same in both places; only the base
// differs.
TEST(DuplicateResultCacheTest, LivesInTheCacheFolderAndWasInTheDataFolder)
{
    QTemporaryDir root;
    PlatformScopedEnvironment cache("XDG_CACHE_HOME", root.filePath("cache"));
    PlatformScopedEnvironment data("XDG_DATA_HOME", root.filePath("share"));
    EXPECT_EQ(DuplicateResultCache::defaultFileURL(), root.filePath("cache/Corvane/duplicate-results.json"));
    EXPECT_EQ(DuplicateResultCache::legacyFileURL(), root.filePath("share/Corvane/duplicate-results.json"));
}
