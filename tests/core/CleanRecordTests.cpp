/*
 * Checks how clean operations and their records are turned into JSON and back, and how they behave
 * as plain values. The encoder and decoder are held against a fixture file, then tables of small
 * JSON objects probe what the decoder accepts. Those tables start from a minimal valid object and
 * change at most one key per row, so a surprising result points at that key. Reading is all or
 * nothing: one bad record spoils its operation, and one bad operation spoils the whole history.
 * The last tests compare, hash and count operations without any JSON.
 */
#include "Models/CleanRecord.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Text that does not parse yields a null id rather than an error, so a typing slip here would
// surface later, as a mismatch against the fixture.
QUuid uuid(const char *text)
{
    return QUuid::fromString(QLatin1String(text));
}

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

// The id is new on every call, so two records made from equal arguments still differ; a test that
// wants equal records copies one instead. The Trash path is filled in whatever the state, which is
// why callers that need a record without one reset it.
CleanRecord record(CleanRecord::State state, qint64 size)
{
    CleanRecord r;
    r.id = QUuid::createUuid();
    r.originalPath = QStringLiteral("/home/ada/Library/Caches/item");
    r.trashedPath = QStringLiteral("/home/ada/.local/share/Trash/files/item");
    r.size = size;
    r.ruleID = QStringLiteral("cache.app");
    r.category = JunkCategory::cache;
    r.state = state;
    return r;
}

// The two operations that tests/fixtures/operations-golden.json holds.
QList<CleanOperation> goldenOperations()
{
    CleanRecord r1;
    r1.id = uuid("0B3C5D7E-1111-4A2B-8C3D-4E5F60718293");
    r1.originalPath = "/home/ada/Library/Caches/com.example.app";
    r1.trashedPath = "/home/ada/.local/share/Trash/files/com.example.app";
    r1.size = 4096;
    r1.ruleID = "cache.app";
    r1.category = JunkCategory::cache;
    r1.state = CleanRecord::State::trashed;
    r1.ruleTitle = "应用缓存";
    r1.displayName = "Example \"App\"";

    CleanRecord r2;
    r2.id = uuid("5C6D7E8F-2222-4B3C-9D4E-5F6071829304");
    r2.originalPath = "/home/ada/Library/Logs/old.log";
    r2.size = 50;
    r2.ruleID = "log.user";
    r2.category = JunkCategory::log;
    r2.state = CleanRecord::State::failed;
    r2.failureReason = "已被移除";
    r2.failureTargetMissing = true;
    r2.ruleTitle = "用户日志";

    CleanRecord r3;
    r3.id = uuid("A1B2C3D4-3333-4C5D-8E6F-708192A3B4C5");
    r3.originalPath = "/home/ada/Library/Developer/Xcode/DerivedData";
    r3.size = 1;
    r3.ruleID = "dev.xcode.derived";
    r3.category = JunkCategory::developer;
    r3.state = CleanRecord::State::trashed;

    CleanRecord r4;
    r4.id = uuid("B2C3D4E5-4444-4D5E-9F60-718293A4B5C6");
    r4.originalPath = "/home/ada/Downloads/a.zip";
    r4.trashedPath = "/home/ada/.local/share/Trash/files/a.zip";
    r4.size = 9007199254740993; // above 2^53: must stay exact
    r4.ruleID = "user.bigFiles";
    r4.category = JunkCategory::bigFile;
    r4.state = CleanRecord::State::restored;
    r4.restoredPath = "/home/ada/Downloads/a 恢复 2.zip";
    // False differs from unset here: the field is optional, and a stored false must come back as
    // false and not as an absent value.
    r4.failureTargetMissing = false;

    CleanRecord r5;
    r5.id = uuid("C3D4E5F6-5555-4E5F-A061-8293A4B5C6D7");
    r5.originalPath = "/usr/local/Cellar/ripgrep";
    r5.size = 0;
    r5.ruleID = "cli.uninstall";
    r5.category = JunkCategory::commandLine;
    r5.state = CleanRecord::State::removed;
    r5.displayName = "ripgrep";

    CleanRecord r6;
    r6.id = uuid("D4E5F607-6666-4F60-B172-93A4B5C6D7E8");
    r6.originalPath = "/home/ada/Pictures/copy 2.jpg";
    r6.trashedPath = "/home/ada/.local/share/Trash/files/copy 2.jpg";
    r6.size = 7;
    r6.ruleID = "user.duplicates";
    r6.category = JunkCategory::duplicate;
    r6.state = CleanRecord::State::unavailable;
    r6.failureReason = "废纸篓里已找不到该项（可能已被清空）";

    // The total is 4097, the 4096 of r1 plus the 1 of r3; the 50 of the failed r2 is not in it.
    CleanOperation first{uuid("3F2504E0-4F89-41D3-9A0C-0305E82C3301"), utc(2024, 5, 6, 7, 8, 9), {r1, r2, r3}, 4097};
    // The total equals the size of r4, since r5 has size 0 and the 7 of r6 is left out. As 2^53 +
    // 1 it has no exact double: a trip through one would give 9007199254740992, and both the text
    // and the value would stop matching.
    CleanOperation second{uuid("9A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D"),
                          utc(2024, 5, 1, 0, 0, 0),
                          {r4, r5, r6},
                          9007199254740993};
    return {first, second};
}

// The path comes from a source folder fixed at compile time, so the working folder of the test run
// does not matter. A file that cannot be opened gives an empty array along with the failed
// expectation, and the caller has to stop on that.
QByteArray golden()
{
    QFile file(QStringLiteral(CORVANE_SOURCE_DIR "/tests/fixtures/operations-golden.json"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// A record object with the six required keys; `edit` changes it before decoding.
QJsonObject minimalRecordJson()
{
    return QJsonObject{
        {"id", "0B3C5D7E-1111-4A2B-8C3D-4E5F60718293"},
        {"originalPath", "/tmp/a"},
        {"size", 100},
        {"ruleID", "cache.app"},
        {"category", "cache"},
        {"state", "trashed"},
    };
}

QJsonObject minimalOperationJson()
{
    return QJsonObject{
        {"id", "3F2504E0-4F89-41D3-9A0C-0305E82C3301"},
        {"date", "2024-05-06T07:08:09Z"},
        {"records", QJsonArray{minimalRecordJson()}},
        {"bytes", 100},
    };
}

} // namespace

TEST(CleanRecordJson, GoldenFileIsWrittenByteForByteAndReadBack)
{
    const QByteArray expected = golden();
    ASSERT_FALSE(expected.isEmpty());

    // Writing and reading are each checked against the file and not against each other. A mistake
    // made the same way in both directions would pass a plain round trip, but it cannot match the
    // stored bytes.
    const auto written = CleanHistoryFormat::encode(goldenOperations());
    ASSERT_TRUE(written.hasValue()) << written.error().toStdString();
    EXPECT_EQ(written.value(), expected) << written.value().constData();

    const auto read = CleanHistoryFormat::decode(expected);
    ASSERT_TRUE(read.hasValue()) << read.error().toStdString();
    EXPECT_EQ(read.value(), goldenOperations());
}

TEST(CleanRecordJson, TrashedRecordWithoutOptionalsHasExactlySixKeys)
{
    CleanRecord r = record(CleanRecord::State::trashed, 100);
    r.trashedPath.reset();
    const QJsonObject object = r.toJson();
    EXPECT_EQ(object.keys(), QStringList({"category", "id", "originalPath", "ruleID", "size", "state"}));
    // The id is written in upper case without braces, while QUuid gives lower-case digits; hence
    // the conversion.
    EXPECT_EQ(object.value("id").toString(), r.id.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(object.value("category").toString(), "cache");
    EXPECT_EQ(object.value("state").toString(), "trashed");
}

TEST(CleanRecordJson, RecordDecodingRules)
{
    struct Case
    {
        const char *name;
        const char *key;
        QJsonValue value; // Undefined removes the key
        bool readable;
    };
    const QJsonValue absent(QJsonValue::Undefined);
    // Numbers pass by value and not by spelling: 100.0 is whole and accepted, 1.5 has a fraction,
    // and 1e30 is far above the 64-bit limit of about 9.2e18. Null counts as absent for an
    // optional key but is refused for a required one. State and category names must match in case,
    // whereas the digits of an id may be in either case as long as the hyphens are there.
    const Case cases[] = {
        {"all required keys", "", absent, true},
        {"unknown key ignored", "color", "blue", true},
        {"lower-case identifier", "id", "0b3c5d7e-1111-4a2b-8c3d-4e5f60718293", true},
        {"optional text null", "trashedPath", QJsonValue::Null, true},
        {"integral size written as 100.0", "size", 100.0, true},
        {"unknown state", "state", "deleted", false},
        {"unknown category", "category", "junk", false},
        {"state in other case", "state", "Trashed", false},
        {"fractional size", "size", 1.5, false},
        {"size as text", "size", "100", false},
        {"size beyond 64 bits", "size", 1e30, false},
        {"missing originalPath", "originalPath", absent, false},
        {"missing state", "state", absent, false},
        {"null required key", "ruleID", QJsonValue::Null, false},
        {"identifier with braces", "id", "{0B3C5D7E-1111-4A2B-8C3D-4E5F60718293}", false},
        {"identifier without hyphens", "id", "0B3C5D7E11114A2B8C3D4E5F60718293", false},
        {"optional text of wrong type", "displayName", 3, false},
        {"failureTargetMissing as text", "failureTargetMissing", "true", false},
    };
    for (const Case &c : cases) {
        QJsonObject object = minimalRecordJson();
        if (*c.key) {
            if (c.value.isUndefined())
                object.remove(c.key);
            else
                object.insert(c.key, c.value);
        }
        const auto decoded = CleanRecord::fromJson(object);
        EXPECT_EQ(decoded.hasValue(), c.readable) << c.name;
    }
}

TEST(CleanRecordJson, FailureTargetMissingReadsNullAndAbsenceAsAbsent)
{
    QJsonObject object = minimalRecordJson();
    // The result is dereferenced without a check, which relies on the minimal record being
    // readable, as the table above establishes.
    EXPECT_EQ(CleanRecord::fromJson(object)->failureTargetMissing, std::nullopt);
    object.insert("failureTargetMissing", QJsonValue::Null);
    EXPECT_EQ(CleanRecord::fromJson(object)->failureTargetMissing, std::nullopt);
    object.insert("failureTargetMissing", false);
    EXPECT_EQ(CleanRecord::fromJson(object)->failureTargetMissing, std::optional<bool>(false));
}

TEST(CleanRecordJson, OperationDecodingRules)
{
    struct Case
    {
        const char *name;
        const char *key;
        QJsonValue value;
        bool readable;
    };
    QJsonObject badRecord = minimalRecordJson();
    badRecord.insert("state", "deleted");
    const QJsonValue absent(QJsonValue::Undefined);
    // A date needs the T, a zone and a day that exists: 30 February is refused even though its
    // form is right. Fractions of a second and offsets other than Z are readable. An empty record
    // list is fine, but each element that is present has to be a readable record object.
    const Case cases[] = {
        {"complete", "", absent, true},
        {"no records", "records", QJsonArray(), true},
        {"date with fraction", "date", "2024-05-06T07:08:09.250Z", true},
        {"date with offset", "date", "2024-05-06T15:08:09+08:00", true},
        {"missing bytes", "bytes", absent, false},
        {"fractional bytes", "bytes", 1.5, false},
        {"missing date", "date", absent, false},
        {"date without zone", "date", "2024-05-06T07:08:09", false},
        {"date with space", "date", "2024-05-06 07:08:09Z", false},
        {"impossible date", "date", "2024-02-30T00:00:00Z", false},
        {"date as number", "date", 1714979289, false},
        {"records not an array", "records", QJsonObject(), false},
        {"one unreadable record", "records", QJsonArray{minimalRecordJson(), badRecord}, false},
        {"record that is no object", "records", QJsonArray{1}, false},
    };
    for (const Case &c : cases) {
        QJsonObject object = minimalOperationJson();
        if (*c.key) {
            if (c.value.isUndefined())
                object.remove(c.key);
            else
                object.insert(c.key, c.value);
        }
        EXPECT_EQ(CleanOperation::fromJson(object).hasValue(), c.readable) << c.name;
    }
}

TEST(CleanRecordJson, DatesAreWrittenInUtcCutToTheSecond)
{
    // In UTC+8, 15:08:09.999 is 07:08:09.999 in UTC. The fraction is cut and not rounded, so the
    // text ends in 09 and not in 10.
    const QDateTime local = QDateTime(QDate(2024, 5, 6), QTime(15, 8, 9, 999), QTimeZone(8 * 3600));
    EXPECT_EQ(CleanHistoryFormat::dateText(local), QString("2024-05-06T07:08:09Z"));
    EXPECT_EQ(CleanHistoryFormat::dateFromText(u"2024-05-06T15:08:09+08:00"), utc(2024, 5, 6, 7, 8, 9));
    // Reading keeps the fraction, .5 becoming 500 ms; it is writing that drops it.
    EXPECT_EQ(CleanHistoryFormat::dateFromText(u"2024-05-06T07:08:09.5Z"), utc(2024, 5, 6, 7, 8, 9, 500));
    EXPECT_EQ(CleanHistoryFormat::dateText(QDateTime()), std::nullopt);

    CleanOperation operation{QUuid::createUuid(),
                             utc(2024, 5, 6, 7, 8, 9, 640),
                             {record(CleanRecord::State::trashed, 1)},
                             1};
    const auto written = CleanHistoryFormat::encode({operation});
    ASSERT_TRUE(written.hasValue());
    const auto read = CleanHistoryFormat::decode(written.value());
    ASSERT_TRUE(read.hasValue());
    EXPECT_EQ(read->first().date, utc(2024, 5, 6, 7, 8, 9));
    // The 640 ms are lost in the written text, so the original is cut to the same second before
    // the two are compared.
    operation.date = utc(2024, 5, 6, 7, 8, 9);
    EXPECT_EQ(read->first(), operation);
}

TEST(CleanRecordJson, DatesCarriedPastTheWritableYearsAreHeldAtTheirEdge)
{
    // The offset can carry a date out of years 1 to 9999. 23:30 at -01:00 is 00:30 on the first
    // day of year 10000 in UTC, so it is held at the last second of 9999, while 22:30 becomes
    // 23:30 and stays. At the other end 00:10 at +01:00 falls before year 1 and is raised to its
    // first second, and 01:10 becomes 00:10.
    const struct
    {
        const char16_t *text;
        QDateTime expected;
    } cases[] = {
        {u"9999-12-31T23:30:00-01:00", utc(9999, 12, 31, 23, 59, 59)},
        {u"9999-12-31T23:59:59.999-23:59", utc(9999, 12, 31, 23, 59, 59)},
        {u"9999-12-31T22:30:00-01:00", utc(9999, 12, 31, 23, 30, 0)},
        {u"0001-01-01T00:10:00+01:00", utc(1, 1, 1, 0, 0, 0)},
        {u"0001-01-01T01:10:00+01:00", utc(1, 1, 1, 0, 10, 0)},
    };
    for (const auto &c : cases) {
        const auto date = CleanHistoryFormat::dateFromText(c.text);
        ASSERT_TRUE(date) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(*date, c.expected) << QString::fromUtf16(c.text).toStdString();
        EXPECT_TRUE(CleanHistoryFormat::dateText(*date)) << QString::fromUtf16(c.text).toStdString();
    }

    // A history holding such a date, beside an ordinary operation, is written again whole.
    QJsonObject late = minimalOperationJson();
    late.insert("id", "3F2504E0-4F89-41D3-9A0C-0305E82C3302");
    late.insert("date", "9999-12-31T23:30:00-01:00");
    const auto read = CleanHistoryFormat::decode(QJsonDocument(QJsonArray{late, minimalOperationJson()}).toJson());
    ASSERT_TRUE(read.hasValue());
    ASSERT_EQ(read->size(), 2);
    const auto written = CleanHistoryFormat::encode(*read);
    ASSERT_TRUE(written.hasValue()) << written.error().toStdString();
    const auto again = CleanHistoryFormat::decode(*written);
    ASSERT_TRUE(again.hasValue());
    EXPECT_EQ(*again, *read);
    EXPECT_EQ(again->first().date, utc(9999, 12, 31, 23, 59, 59));
}

TEST(CleanRecordJson, ArrayWithOneBadElementIsUnreadable)
{
    QJsonObject bad = minimalOperationJson();
    bad.remove("bytes");
    const QByteArray content = QJsonDocument(QJsonArray{minimalOperationJson(), bad}).toJson();
    EXPECT_FALSE(CleanHistoryFormat::decode(content).hasValue());
    // The top level has to be an array: the same operation without one around it is refused, and
    // so is text cut off in the middle. An empty array is a valid, empty history.
    EXPECT_FALSE(CleanHistoryFormat::decode(QJsonDocument(minimalOperationJson()).toJson()).hasValue());
    EXPECT_FALSE(CleanHistoryFormat::decode("[{\"id\": ").hasValue());
    EXPECT_TRUE(CleanHistoryFormat::decode("[]").hasValue());
}

TEST(CleanOperationValues, DerivedCountsFollowTheRecordsWhileBytesStays)
{
    const CleanRecord trashed = record(CleanRecord::State::trashed, 100);
    CleanRecord failed = record(CleanRecord::State::failed, 50);
    failed.trashedPath.reset();
    failed.failureReason = "已被移除";
    CleanOperation operation{QUuid::createUuid(), utc(2024, 5, 6, 7, 8, 9), {trashed, failed}, 100};

    EXPECT_EQ(operation.trashedCount(), 1);
    EXPECT_EQ(operation.restoredCount(), 0);
    EXPECT_EQ(operation.failedRecords(), QList<CleanRecord>({failed}));
    EXPECT_TRUE(operation.hasTrashedRecords());

    const CleanOperation before = operation;
    // Changing a state moves the record from one count to the other at once, because the counts
    // are worked out from the records. The stored total stays at 100, so it goes on telling how
    // much was cleaned, even after a restore.
    operation.records[0].state = CleanRecord::State::restored;
    operation.records[0].restoredPath = trashed.originalPath;
    EXPECT_EQ(operation.bytes, 100);
    EXPECT_EQ(operation.trashedCount(), 0);
    EXPECT_EQ(operation.restoredCount(), 1);
    EXPECT_FALSE(operation.hasTrashedRecords());
    EXPECT_NE(operation, before);
    EXPECT_FALSE(CleanOperation{}.hasTrashedRecords());
}

TEST(CleanOperationValues, OperationsDifferingInOneRecordStateAreUnequal)
{
    const CleanOperation a{QUuid::createUuid(),
                           utc(2024, 5, 6, 7, 8, 9),
                           {record(CleanRecord::State::trashed, 1), record(CleanRecord::State::trashed, 2)},
                           3};
    CleanOperation b = a;
    EXPECT_EQ(a, b);
    // Equal operations must hash alike for use in hashed containers. The last check asks for more:
    // a change of one record's state also has to reach the hash.
    EXPECT_EQ(qHash(a), qHash(b));
    b.records[1].state = CleanRecord::State::unavailable;
    EXPECT_NE(a, b);
    EXPECT_NE(qHash(a), qHash(b));
}
