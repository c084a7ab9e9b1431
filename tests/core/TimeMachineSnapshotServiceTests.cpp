/*
 * Exercises how local snapshots are listed, ordered and deleted, with made-up data in place of the
 * machine's own snapshots. Parsers, the date and name rules and the deletion check are called
 * directly with literal or fixture text. Whole listings and deletions run through an Environment
 * that names shell scripts instead of snapper and pkexec; the scripts note their arguments, so a
 * test sees what was run as well as what came back. Reads return a value or a
 * TimeMachineSnapshotError, while deleteSnapshot returns an empty optional on success.
 */
#include "Services/TimeMachineSnapshotService.h"

#include "support/ProcessFixtures.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QSet>

#include <cerrno>

namespace {

namespace Service = TimeMachineSnapshotService;
using Kind = TimeMachineSnapshotError::Kind;
using Cause = TimeMachineSnapshotError::ReadCause;

// A zone with daylight saving time, so the date table can hold a local time that does not exist
// (29 March 2026, 02:30) and one that occurs twice (25 October 2026, 02:30).
const QTimeZone berlin(QByteArrayLiteral("Europe/Berlin"));

// Builds the expected date through QDateTime itself. For the repeated hour the table therefore
// expects whichever of the two instants QDateTime picks for this zone.
QDateTime local(int y, int mo, int d, int h, int mi, int s, const QTimeZone &zone = berlin)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), zone);
}

TEST(SnapshotDate, NameToDateRules)
{
    struct Case
    {
        const char *name;
        // Empty when the name must not give a date at all.
        std::optional<QDateTime> date;
    };
    const Case cases[] = {
        {"com.apple.TimeMachine.2026-12-17-081500.local", local(2026, 12, 17, 8, 15, 0)},
        {"com.apple.TimeMachine.2024-02-29-235959.local", local(2024, 2, 29, 23, 59, 59)},
        {"com.apple.TimeMachine.2026-02-30-120000.local", std::nullopt},                  // 30 February
        {"com.apple.TimeMachine.2026-1-17-081500.local", std::nullopt},                   // one-digit month
        {"com.apple.TimeMachine.2026-03-29-023000.local", std::nullopt},                  // inside the spring gap
        {"com.apple.TimeMachine.2026-10-25-023000.local", local(2026, 10, 25, 2, 30, 0)}, // the repeated hour
        {"com.apple.TimeMachine.2026-12-17-086000.local", std::nullopt},                  // second 60
        {"com.apple.TimeMachine.2026-12-17-246000.local", std::nullopt},
        {"com.apple.TimeMachine.2026-12-17-081500", std::nullopt},     // no suffix
        {"com.apple.os.update-2026-12-17-081500.local", std::nullopt}, // another kind
        {"com.apple.TimeMachine.local", std::nullopt},                 // prefix and suffix overlap
        {"com.apple.TimeMachine..local", std::nullopt},
        {"com.apple.TimeMachine. 2026-12-17-081500.local", std::nullopt},
        {"com.apple.TimeMachine.２０２６-12-17-081500.local", std::nullopt}, // wide digits
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        const auto date = Service::snapshotDate(QString::fromUtf8(c.name), berlin);
        EXPECT_EQ(date.has_value(), c.date.has_value()) << c.name;
        // Both must be present before they are dereferenced; a mismatch has already been reported
        // by the line above.
        if (date && c.date) {
            // Compares instants, so the way each QDateTime stores its zone plays no role.
            EXPECT_EQ(date->toMSecsSinceEpoch(), c.date->toMSecsSinceEpoch()) << c.name;
        }
    }
}

// A diskutil listing with the given <dict> elements.
QByteArray plist(const QString &snapshots, const QString &extra = {})
{
    // The extra text lands in the root dictionary, before the Snapshots key, and both arguments
    // are inserted as raw XML.
    return (QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>)")
            + extra + QStringLiteral("<key>Snapshots</key><array>") + snapshots
            + QStringLiteral("</array></dict></plist>"))
        .toUtf8();
}

// A null name or uuid leaves its key out altogether, which is how the tests make incomplete
// elements; an empty but non-null text would still write the key. Nothing is escaped, so the texts
// must not contain XML markup characters.
QString element(const QString &name, const QString &uuid, const QString &more = {})
{
    QString out = QStringLiteral("<dict>");
    if (!name.isNull())
        out += QStringLiteral("<key>SnapshotName</key><string>%1</string>").arg(name);
    if (!uuid.isNull())
        out += QStringLiteral("<key>SnapshotUUID</key><string>%1</string>").arg(uuid);
    return out + more + QStringLiteral("</dict>");
}

// One day older than tmB, so a list sorted newest first puts tmB ahead of it.
const QString tmA = QStringLiteral("com.apple.TimeMachine.2026-12-15-080000.local");
const QString tmB = QStringLiteral("com.apple.TimeMachine.2026-12-16-080000.local");
// Contains letters on purpose: its lower-case form is a different text but the same UUID, which
// the duplicate check needs.
const QString uuidA = QStringLiteral("0A1B2C3D-0000-4000-8000-000000000001");
const QString uuidB = QStringLiteral("AB1B2C3D-0000-4000-8000-000000000002");

// One unusable element refuses the whole output instead of shortening the list. The rows also fix
// the order of the checks: the name is needed even for an element that would be skipped, while
// RootTo, RevertTo and a foreign name skip an element before its UUID is looked at, so skipped
// elements may lack a UUID or share one.
TEST(SnapshotPropertyList, WholeOutputRules)
{
    struct Case
    {
        const char *name;
        QByteArray output;
        std::optional<int> count; // nothing: invalidData
    };
    const QString xid = QStringLiteral("<key>SnapshotXID</key><integer>%1</integer>");
    const Case cases[] = {
        {"two snapshots", plist(element(tmA, uuidA) + element(tmB, uuidB)), 2},
        {"empty array", plist({}), 0},
        {"Error beside Snapshots", plist(element(tmA, uuidA), QStringLiteral("<key>Error</key><false/>")), {}},
        {"no Snapshots", QByteArrayLiteral("<plist version=\"1.0\"><dict/></plist>"), {}},
        {"root is an array", QByteArrayLiteral("<plist version=\"1.0\"><array/></plist>"), {}},
        {"not a property list", QByteArrayLiteral("diskutil: error"), {}},
        {"element not a dictionary", plist(QStringLiteral("<string>x</string>")), {}},
        {"other snapshots are skipped",
         plist(element(QStringLiteral("com.apple.os.update-ABC"), {}) + element(tmA, uuidA)), 1},
        {"no name fails even for a skipped one", plist(element({}, uuidA)), {}},
        {"name not a text", plist(QStringLiteral("<dict><key>SnapshotName</key><integer>3</integer></dict>")), {}},
        {"RootTo true skips before the UUID", plist(element(tmA, {}, QStringLiteral("<key>RootTo</key><true/>"))), 0},
        {"RevertTo 1 skips", plist(element(tmA, {}, QStringLiteral("<key>RevertTo</key><integer>1</integer>"))), 0},
        {"RootTo false keeps", plist(element(tmA, uuidA, QStringLiteral("<key>RootTo</key><false/>"))), 1},
        {"RootTo text keeps", plist(element(tmA, uuidA, QStringLiteral("<key>RootTo</key><string>true</string>"))), 1},
        {"missing UUID", plist(element(tmA, {})), {}},
        {"UUID in braces", plist(element(tmA, QStringLiteral("{") + uuidA + QStringLiteral("}"))), {}},
        {"UUID too short", plist(element(tmA, uuidA.chopped(1))), {}},
        {"same UUID twice, either case", plist(element(tmA, uuidA) + element(tmB, uuidA.toLower())), {}},
        {"duplicate only among skipped ones",
         plist(element(QStringLiteral("x"), uuidA) + element(QStringLiteral("y"), uuidA) + element(tmA, uuidA)), 1},
        {"XID present", plist(element(tmA, uuidA, xid.arg(42))), 1},
    };
    for (const Case &c : cases) {
        const auto listed = Service::parseSnapshotList(c.output, berlin);
        // Stops the test on a mismatch, because the lines below read either the value or the error
        // depending on c.count.
        ASSERT_EQ(listed.hasValue(), c.count.has_value()) << c.name;
        if (c.count) {
            EXPECT_EQ(listed->size(), *c.count) << c.name;
        } else {
            // Compares the complete error, so the field between kind and cause has to be empty as
            // well.
            EXPECT_EQ(listed.error(), (TimeMachineSnapshotError{Kind::invalidData, {}, Cause::failed})) << c.name;
        }
    }
}

// An unusable SnapshotXID costs only the identifier, not the snapshot or the list. Zero counts as
// no identifier, a real is accepted when it is whole (12 but not 1.5), and 1e30 is refused because
// 64 bits end near 1.8e19.
TEST(SnapshotPropertyList, TransactionIdentifiers)
{
    struct Case
    {
        const char *name;
        QString value;
        std::optional<quint64> id;
    };
    const Case cases[] = {
        {"integer", QStringLiteral("<integer>9001</integer>"), 9001},
        {"zero", QStringLiteral("<integer>0</integer>"), std::nullopt},
        {"negative", QStringLiteral("<integer>-4</integer>"), std::nullopt},
        {"Boolean", QStringLiteral("<true/>"), std::nullopt},
        {"text", QStringLiteral("<string>77</string>"), std::nullopt},
        {"whole real", QStringLiteral("<real>12</real>"), 12},
        {"fraction", QStringLiteral("<real>1.5</real>"), std::nullopt},
        {"beyond 64 bits", QStringLiteral("<real>1e30</real>"), std::nullopt},
        {"missing", QString(), std::nullopt},
    };
    for (const Case &c : cases) {
        // A null value leaves out the key as well, for the "missing" row; the other rows place
        // their own XML element after it.
        const QString more = c.value.isNull() ? QString() : QStringLiteral("<key>SnapshotXID</key>") + c.value;
        const auto listed = Service::parseSnapshotList(plist(element(tmA, uuidA, more)), berlin);
        ASSERT_TRUE(listed.hasValue()) << c.name;
        ASSERT_EQ(listed->size(), 1) << c.name;
        const TimeMachineSnapshot &s = listed->first();
        EXPECT_EQ(s.transactionID, c.id) << c.name;
        // This listing says nothing about sizes, so both the size and its error code stay unset
        // instead of becoming 0.
        EXPECT_EQ(s.privateBytes, std::nullopt) << c.name;
        EXPECT_EQ(s.sizeErrorCode, std::nullopt) << c.name;
    }
}

// Elements go in as oldest, then two of the same date with their UUIDs in descending order, so
// neither rule can pass by keeping the input order. The lower-case "b" in the input must not
// change the place after "9".
TEST(SnapshotPropertyList, NewestFirstThenUuidText)
{
    const QString same = QStringLiteral("com.apple.TimeMachine.2026-12-16-080000.local");
    const auto listed =
        Service::parseSnapshotList(plist(element(tmA, QStringLiteral("C0000000-0000-4000-8000-000000000003"))
                                         + element(same, QStringLiteral("b0000000-0000-4000-8000-000000000002"))
                                         + element(same, QStringLiteral("90000000-0000-4000-8000-000000000001"))),
                                   berlin);
    ASSERT_TRUE(listed.hasValue());
    ASSERT_EQ(listed->size(), 3);
    EXPECT_EQ(listed->at(0).id, QUuid(QStringLiteral("90000000-0000-4000-8000-000000000001"))); // a digit first
    EXPECT_EQ(listed->at(1).id, QUuid(QStringLiteral("B0000000-0000-4000-8000-000000000002")));
    EXPECT_EQ(listed->at(2).name, tmA);
    EXPECT_EQ(listed->at(1).name, same); // stored as read
}

// Builds a record whose id and name follow from n: 3 gives an id ending in 000000000003 and the
// name "root #3". Two calls with the same arguments give equal records.
TimeMachineSnapshot snapshot(int n, const QDateTime &date, const QString &config = QStringLiteral("root"))
{
    TimeMachineSnapshot s;
    s.id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    s.name = config + QStringLiteral(" #") + QString::number(n);
    s.date = date;
    s.config = config;
    s.number = quint64(n);
    return s;
}

// A deletion is allowed only when the shown record is found again in the fresh list and is not the
// newest there.
TEST(SnapshotDeletionTarget, OnlyAnOlderSnapshotStillListedAlike)
{
    const QDateTime day = QDateTime(QDate(2026, 12, 17), QTime(8, 0), QTimeZone::utc());
    const TimeMachineSnapshot newest = snapshot(3, day);
    const TimeMachineSnapshot older = snapshot(2, day.addDays(-1));
    // Size and transaction number may change between two reads of the same snapshot, so they must
    // not stand in the way of a match.
    TimeMachineSnapshot resized = older;
    resized.privateBytes = 999;
    resized.transactionID = 12;
    // Keeps the id of the older record, so a lookup by id alone would wrongly accept it; the same
    // holds for the copy with the changed date.
    TimeMachineSnapshot renamed = older;
    renamed.name = QStringLiteral("root #9");
    TimeMachineSnapshot redated = older;
    redated.date = older.date.addSecs(1);
    struct Case
    {
        const char *name;
        TimeMachineSnapshot shown;
        Service::Snapshots fresh;
        bool allowed;
    };
    const Case cases[] = {
        {"older one", older, {newest, older}, true},
        {"size and transaction changed", older, {newest, resized}, true},
        {"the newest", newest, {newest, older}, false},
        {"gone meanwhile", older, {newest}, false},
        {"name differs", renamed, {newest, older}, false},
        {"date differs", redated, {newest, older}, false},
        {"empty fresh list", older, {}, false},
    };
    for (const Case &c : cases) {
        const auto target = Service::deletionTarget(c.shown, c.fresh);
        EXPECT_EQ(target.hasValue(), c.allowed) << c.name;
        if (!target.hasValue()) {
            // Every refusal has the same kind, whether the record is gone, altered or the newest.
            EXPECT_EQ(target.error().kind, Kind::changed) << c.name;
        }
    }
}

// The name is passed to snapper as the argument after -c, so a leading hyphen, which could be read
// as an option, is refused along with separators and white space.
TEST(SnapperConfigNames, FormOfAnArgument)
{
    const std::pair<const char *, bool> cases[] = {
        {"root", true}, {"home", true},  {"data_2", true}, {"", false},     {"-c", false},
        {"a/b", false}, {"../x", false}, {"a b", false},   {"a\nb", false}, {"--all", false},
    };
    for (const auto &[name, valid] : cases)
        EXPECT_EQ(Service::validConfigName(QString::fromUtf8(name)), valid) << name;

    // Only names that come back unchanged from their UTF-8 bytes: a lone surrogate would be
    // sent as U+FFFD and name another configuration.
    const std::pair<QString, bool> texts[] = {
        {QStringLiteral("a") + QChar(0xD800), false},
        {QString(QChar(0xDC00)) + QStringLiteral("b"), false},
        {QStringLiteral("a") + QChar(0xFFFD), true}, // the replacement character itself is a character
        {QStringLiteral("数据"), true},
        {QStringLiteral("a") + QString::fromUcs4(U"\U0001F600"), true}, // a whole pair
    };
    for (const auto &[name, valid] : texts)
        EXPECT_EQ(Service::validConfigName(name), valid) << name.toStdString();
}

QByteArray fixture(const char *name)
{
    QFile file(QStringLiteral(CORVANE_SOURCE_DIR "/tests/fixtures/snapper/") + QString::fromLatin1(name));
    // ASSERT_TRUE cannot be used in a function that returns a value. When the file does not open,
    // the result is empty and the caller's parse fails too.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

TEST(SnapperListing, RecordedOutputsParse)
{
    const Service::SnapperConfig root{QStringLiteral("root"), QStringLiteral("/")};
    // Stands in for the subvolume data of the disk. Snapshot 1 has no entry on purpose, so its
    // lookup fails, and snapshot 3 has transaction number 0, which must come out as no number.
    QHash<QString, BtrfsSubvolumeInfo> volumes;
    volumes.insert(QStringLiteral("/.snapshots/2/snapshot"),
                   {QUuid(QStringLiteral("11111111-2222-4333-8444-555555555555")), 812});
    volumes.insert(QStringLiteral("/.snapshots/3/snapshot"),
                   {QUuid(QStringLiteral("21111111-2222-4333-8444-555555555555")), 0});
    // The parser asks with the path it builds from the configuration's subvolume and the snapshot
    // number: "/" and 2 give "/.snapshots/2/snapshot".
    const auto read = [&](const QString &path) -> std::optional<BtrfsSubvolumeInfo> {
        if (volumes.contains(path))
            return volumes.value(path);
        return std::nullopt;
    };
    const auto listed = Service::parseSnapperList(fixture("list-root.json"), root, read, true);
    ASSERT_TRUE(listed.hasValue());
    ASSERT_EQ(listed->size(), 3); // number 0 is the live volume
    const TimeMachineSnapshot &first = listed->at(0);
    EXPECT_EQ(first.name, QStringLiteral("root #1"));
    EXPECT_EQ(first.date, QDateTime(QDate(2026, 12, 15), QTime(8, 0, 1), QTimeZone::utc()));
    EXPECT_EQ(first.privateBytes, 16384);
    EXPECT_EQ(first.transactionID, std::nullopt);
    EXPECT_FALSE(first.id.isNull()); // unreadable subvolume: a stable made-up id
    // A second parse has to give the same id, since a deletion compares a record from one read
    // with the list from another.
    EXPECT_EQ(Service::parseSnapperList(fixture("list-root.json"), root, read, true)->at(0).id, first.id);
    const TimeMachineSnapshot &odd = listed->at(1);
    EXPECT_EQ(odd.id, QUuid(QStringLiteral("11111111-2222-4333-8444-555555555555")));
    EXPECT_EQ(odd.transactionID, 812u);
    EXPECT_EQ(odd.number, 2u);
    EXPECT_EQ(odd.config, QStringLiteral("root"));
    EXPECT_EQ(odd.description, QStringLiteral("apt \"install\" -y\nfoo; rm -rf / -c x"));
    EXPECT_EQ(listed->at(2).description, QStringLiteral("升级后 ✓"));
    EXPECT_EQ(listed->at(2).privateBytes, 0); // a size of 0 is a size
    EXPECT_EQ(listed->at(2).transactionID, std::nullopt);

    const Service::SnapperConfig home{QStringLiteral("home"), QStringLiteral("/home/")};
    // The subvolume has a trailing slash and no reader is given, yet the listing must still parse.
    // With sizes asked for, a missing size is recorded as ENODATA and does not fail the read.
    const auto quotaOff = Service::parseSnapperList(fixture("list-home.json"), home, {}, true);
    ASSERT_TRUE(quotaOff.hasValue());
    ASSERT_EQ(quotaOff->size(), 1);
    EXPECT_EQ(quotaOff->at(0).privateBytes, std::nullopt);
    EXPECT_EQ(quotaOff->at(0).sizeErrorCode, ENODATA);
    // With sizes not asked for, the same missing size is no error.
    const auto unsized = Service::parseSnapperList(fixture("list-home.json"), home, {}, false);
    EXPECT_EQ(unsized->at(0).sizeErrorCode, std::nullopt);
}

TEST(SnapperListing, UnusableOutputs)
{
    const Service::SnapperConfig root{QStringLiteral("root"), QStringLiteral("/")};
    // Every row fails for the configuration "root", including well-formed JSON that holds only
    // "home". Numbers must be whole, non-negative JSON numbers, so "3", -3 and 3.5 all fail, and a
    // single bad entry refuses the whole listing.
    const char *lists[] = {
        "",
        "not json",
        "[]",
        R"({"home": []})",
        R"({"root": [{"number": "3", "date": "2026-12-17 08:00:00"}]})",
        R"({"root": [{"number": -3, "date": "2026-12-17 08:00:00"}]})",
        R"({"root": [{"number": 3.5, "date": "2026-12-17 08:00:00"}]})",
        R"({"root": [{"number": 3, "date": "17.12.2026"}]})",
        R"({"root": [{"number": 3, "date": "2026-02-30 08:00:00"}]})",
        R"({"root": [{"number": 3}]})",
        R"({"root": [7]})",
    };
    for (const char *text : lists) {
        const auto listed = Service::parseSnapperList(QByteArray(text), root, {}, true);
        ASSERT_FALSE(listed.hasValue()) << text;
        EXPECT_EQ(listed.error().kind, Kind::invalidData) << text;
    }
    // One bad entry refuses all configurations. The last two rows carry a lone surrogate, once as
    // a JSON escape, which the raw string keeps as written, and once as raw bytes that are not
    // valid UTF-8.
    const char *configs[] = {
        "",
        R"({})",
        R"({"configs": {}})",
        R"({"configs": [{"config": "-a", "subvolume": "/"}]})",
        R"({"configs": [{"config": "a/b", "subvolume": "/"}]})",
        R"({"configs": [{"config": "root"}]})",
        R"({"configs": [{"config": "a\ud800", "subvolume": "/"}]})",
        "{\"configs\": [{\"config\": \"a\xed\xa0\x80\", \"subvolume\": \"/\"}]}",
    };
    for (const char *text : configs)
        EXPECT_FALSE(Service::parseSnapperConfigs(QByteArray(text)).hasValue()) << text;
}

// snapper and pkexec as scripts in a scratch folder, run through the one process runner.
struct FakeTools
{
    // Holds the scripts and the files they write, so every FakeTools starts without notes from
    // another test.
    ScratchFolder folder;
    std::string snapper;
    // Empty until makePkexec is called; environment() then names a file that was not created.
    std::string pkexec;

    // `configs` and each configuration's listing are files of the fixtures folder.
    explicit FakeTools(const std::string &configs, const std::string &extra = {})
    {
        const std::string fixtures = CORVANE_SOURCE_DIR "/tests/fixtures/snapper/";
        // Each call is first added to snapper.log, then the extra lines run, then the arguments
        // select an answer. An extra that exits therefore cuts off the answer to every call,
        // beginning with list-configs, but the call is still logged. Arguments that match no
        // pattern end with status 1, so an unexpected command line makes the read fail.
        snapper = folder.script("snapper", "echo \"$*\" >> '" + folder.file("snapper.log") + "'\n" + extra
                                               + "case \"$*\" in\n"
                                                 "  *list-configs*) cat '"
                                               + fixtures + configs
                                               + "' ;;\n"
                                                 "  *'-c root list'*) cat '"
                                               + fixtures
                                               + "list-root.json' ;;\n"
                                                 "  *'-c home list'*) cat '"
                                               + fixtures
                                               + "list-home.json' ;;\n"
                                                 "  *) echo 'unknown' >&2; exit 1 ;;\n"
                                                 "esac");
    }

    // A pkexec that notes its arguments and ends with `status` (126: the prompt was dismissed).
    void makePkexec(int status)
    {
        // Each argument is written with a closing "|", so "-c|root|" can be told from a single
        // argument "-c root". The file is overwritten on each run and holds the last call only.
        // The script does not start snapper, so the listing is the same after a "successful"
        // deletion.
        pkexec = folder.script("pkexec", "printf '%s|' \"$@\" > '" + folder.file("pkexec.args") + "'\nexit "
                                             + std::to_string(status));
    }

    // Starts from the installed settings and replaces the ones that would reach the machine's own
    // tools. The result holds paths into the folder, so it is usable only as long as this object
    // lives.
    Service::Environment environment() const
    {
        Service::Environment environment = Service::Environment::installed();
        environment.snapperPath = snapper;
        environment.pkexecPath = pkexec.empty() ? folder.file("no-pkexec") : pkexec;
        // The listed snapshots exist only in the fixtures, so subvolume details of this machine
        // must not be mixed in.
        environment.subvolume = {};
        // The captured listings come from snapper on a btrfs root.
        environment.rootFileSystem = [] { return QStringLiteral("btrfs"); };
        environment.listTimeoutSeconds = 20;
        return environment;
    }

    // The script creates this file when it runs, so a file that cannot be read is reported as
    // "(not run)".
    std::string pkexecArguments() const { return readWholeFile(folder.file("pkexec.args")).value_or("(not run)"); }
};

// Joins the listings of two configurations into one list.
TEST(SnapperListing, ThroughFakeTools)
{
    FakeTools tools("list-configs.json");
    const auto listed = Service::listSnapshots(tools.environment(), true);
    ASSERT_TRUE(listed.hasValue()) << listed.error().diagnostics.toStdString();
    ASSERT_EQ(listed->size(), 4);
    QStringList names;
    for (const TimeMachineSnapshot &s : *listed)
        names << s.name;
    // The order goes by date across configurations: home #7 stands between root #3 and root #2 and
    // is not grouped under its own configuration.
    EXPECT_EQ(names, QStringList({"root #3", "home #7", "root #2", "root #1"}));
    // Fixes the calls and their order: the configurations first, then one listing for each. The
    // --utc option matters because the dates in the JSON carry no zone.
    EXPECT_EQ(readWholeFile(tools.folder.file("snapper.log")),
              "--jsonout list-configs\n--utc --jsonout -c root list\n--utc --jsonout -c home list\n");
}

TEST(SnapperListing, ALongTimelineIsReadWhole)
{
    // 400 snapshots: well past the process runner's default output cap.
    ScratchFolder folder;
    Service::Environment environment = Service::Environment::installed();
    // The loop prints a comma before each entry except the first, so the array stays valid JSON.
    // An entry is a little over 200 bytes, which makes more than 80,000 bytes for 400 of them.
    environment.snapperPath = folder.script(
        "snapper",
        "case \"$*\" in\n"
        "  *list-configs*) echo '{\"configs\":[{\"config\":\"root\",\"subvolume\":\"/\"}]}' ;;\n"
        "  *) printf '{\"root\":['; i=1\n"
        "     while [ $i -le 400 ]; do\n"
        "       [ $i -gt 1 ] && printf ','\n"
        "       printf '{\"subvolume\":\"/\",\"number\":%d,\"default\":false,\"active\":false,\"type\":\"single\","
        "\"pre-number\":null,\"date\":\"2026-03-01 10:00:00\",\"user\":\"root\",\"used-space\":null,"
        "\"cleanup\":\"timeline\",\"description\":\"timeline\",\"userdata\":null}' $i\n"
        "       i=$((i+1))\n"
        "     done\n"
        "     printf ']}\\n' ;;\n"
        "esac");
    environment.subvolume = {};
    environment.listTimeoutSeconds = 20;
    const auto listed = Service::listSnapshots(environment, true);
    // Output cut off at a limit would no longer be valid JSON and would fail here.
    ASSERT_TRUE(listed.hasValue()) << listed.error().diagnostics.toStdString();
    EXPECT_EQ(listed->size(), 400);
}

// A configuration named with a lone surrogate never reaches an argument list, neither for
// the listing nor (so) for a deletion.
TEST(SnapperListing, ANameThatDoesNotSurviveItsBytesStopsTheRead)
{
    ScratchFolder folder;
    Service::Environment environment = Service::Environment::installed();
    environment.snapperPath = folder.script(
        "snapper",
        "echo \"$*\" >> '" + folder.file("snapper.log")
            + "'\n"
              "case \"$*\" in\n"
              "  *list-configs*) printf '%s\\n' '{\"configs\":[{\"config\":\"a\\ud800\",\"subvolume\":\"/\"}]}' ;;\n"
              "  *) echo '{}' ;;\n"
              "esac");
    environment.subvolume = {};
    environment.listTimeoutSeconds = 20;
    const auto listed = Service::listSnapshots(environment, true);
    ASSERT_FALSE(listed.hasValue());
    EXPECT_EQ(listed.error().kind, Kind::invalidData);
    // A single line shows that the read ended after the configurations and that snapper was not
    // called with the name.
    EXPECT_EQ(readWholeFile(folder.file("snapper.log")), "--jsonout list-configs\n");
}

TEST(SnapperListing, WhatStopsARead)
{
    struct Case
    {
        const char *name;
        std::string configs;
        std::string extra; // script lines before the answer
        // Points snapperPath at a file that does not exist, in place of the script.
        bool missing;
        double timeout;
        Kind kind;
        Cause cause;
    };
    // The last two rows outlast a limit of 0.3 seconds. "exec" replaces the shell, so stopping the
    // process stops the sleep itself. The trap row turns SIGTERM into exit status 3, and the sleep
    // runs in the background because a shell handles a trap during "wait" but not during a
    // foreground command. The read must still count as timed out, not as a failure with status 3.
    const Case cases[] = {
        {"no configuration", "list-configs-none.json", {}, false, 20, Kind::read, Cause::noConfiguration},
        {"snapper missing", "list-configs.json", {}, true, 20, Kind::read, Cause::snapperMissing},
        // What snapper says tells the cause apart.
        {"no system bus", "list-configs.json", "echo 'Failure (dbus fatal exception).' >&2; exit 1\n", false, 20,
         Kind::read, Cause::serviceUnavailable},
        {"snapperd cannot start", "list-configs.json",
         "echo 'Failure (org.freedesktop.DBus.Error.ServiceUnknown).' >&2; exit 1\n", false, 20, Kind::read,
         Cause::serviceUnavailable},
        {"not allowed", "list-configs.json", "echo 'No permissions.' >&2; exit 1\n", false, 20, Kind::read,
         Cause::notPermitted},
        {"configuration gone", "list-configs.json", "echo 'Unknown config.' >&2; exit 1\n", false, 20, Kind::read,
         Cause::noConfiguration},
        {"snapper fails otherwise", "list-configs.json", "echo 'IO Error (x).' >&2; exit 1\n", false, 20, Kind::read,
         Cause::failed},
        {"snapper hangs", "list-configs.json", "exec sleep 30\n", false, 0.3, Kind::timedOut, Cause::failed},
        {"hangs, then killed with a status", "list-configs.json", "trap 'exit 3' TERM; sleep 30 & wait\n", false, 0.3,
         Kind::timedOut, Cause::failed},
    };
    for (const Case &c : cases) {
        FakeTools tools(c.configs, c.extra);
        Service::Environment environment = tools.environment();
        if (c.missing)
            environment.snapperPath = tools.folder.file("not-there/snapper");
        environment.listTimeoutSeconds = c.timeout;
        const auto listed = Service::listSnapshots(environment, true);
        ASSERT_FALSE(listed.hasValue()) << c.name;
        EXPECT_EQ(listed.error().kind, c.kind) << c.name;
        EXPECT_EQ(listed.error().cause, c.cause) << c.name;
        // Each failure has to leave some diagnostic text, even when no process could be started.
        EXPECT_FALSE(listed.error().diagnostics.isEmpty()) << c.name;
    }
    // Unlike installed(), a default Environment names neither a snapper nor a way to read the root
    // file system, which counts as snapper missing.
    Service::Environment none;
    EXPECT_EQ(Service::listSnapshots(none, true).error().cause, Cause::snapperMissing);
}

// Without snapper, the message says what would help: snapper on btrfs (or on a root whose
// type is not known), nothing on a file system that keeps no snapshots.
TEST(SnapperListing, WithoutSnapperTheRootFileSystemDecidesTheMessage)
{
    const struct
    {
        const char *fileSystem;
        Cause cause;
        const char *message;
    } cases[] = {
        {"ext4", Cause::noSnapshotFileSystem, "无法读取本地快照：启动卷的文件系统（ext4）不保存快照。"},
        {"xfs", Cause::noSnapshotFileSystem, "无法读取本地快照：启动卷的文件系统（xfs）不保存快照。"},
        {"btrfs", Cause::snapperMissing,
         "无法读取本地快照：未找到 snapper。本机的本地快照由 snapper 在 btrfs 卷上管理。"},
        {"", Cause::snapperMissing, "无法读取本地快照：未找到 snapper。本机的本地快照由 snapper 在 btrfs 卷上管理。"},
    };
    for (const auto &c : cases) {
        Service::Environment environment;
        // Captures the row by reference, which is fine as the environment does not outlive this
        // turn of the loop.
        environment.rootFileSystem = [&] { return QString::fromLatin1(c.fileSystem); };
        const auto listed = Service::listSnapshots(environment, true);
        ASSERT_FALSE(listed.hasValue()) << c.fileSystem;
        EXPECT_EQ(listed.error().cause, c.cause) << c.fileSystem;
        EXPECT_EQ(listed.error().errorDescription(), QString::fromUtf8(c.message)) << c.fileSystem;
        // The startup volume facts take the type from the same function, so they agree with the
        // message.
        EXPECT_EQ(Service::startupVolumeFacts(environment).fileSystem, QString::fromLatin1(c.fileSystem));
    }
}

// Runs a listing, then a deletion of its oldest entry, for each way pkexec can end. Statuses 126
// and 127 come from pkexec itself, and of the failures only 126 counts as cancelled.
TEST(SnapperDeletion, ThroughAFakePkexec)
{
    struct Case
    {
        const char *name;
        int status;
        std::optional<Kind> kind;
    };
    const Case cases[] = {
        {"allowed", 0, std::nullopt},
        {"dismissed", 126, Kind::cancelled},
        {"not authorized", 127, Kind::deletion},
        {"snapper failed", 1, Kind::deletion},
    };
    for (const Case &c : cases) {
        FakeTools tools("list-configs.json");
        tools.makePkexec(c.status);
        const auto shown = Service::listSnapshots(tools.environment(), true);
        ASSERT_TRUE(shown.hasValue()) << c.name;
        // The list is sorted newest first, so the last entry is root #1.
        const TimeMachineSnapshot oldest = shown->last(); // sizes differ from the fresh read
        const auto outcome = Service::deleteSnapshot(tools.environment(), oldest);
        // Reduces the optional error to its kind, so success, an empty optional, can be compared
        // with the table as well.
        EXPECT_EQ(outcome ? std::optional(outcome->kind) : std::nullopt, c.kind) << c.name;
        // pkexec gets the full path of the script followed by four separate arguments, whatever
        // status it ends with.
        EXPECT_EQ(tools.pkexecArguments(), tools.snapper + "|-c|root|delete|1|") << c.name;
        if (outcome) {
            // The diagnostics begin with the command under its plain name, not the script's path,
            // and put the exit status on the next line.
            EXPECT_TRUE(outcome->diagnostics.startsWith(QStringLiteral("snapper -c root delete 1\nexit="))) << c.name;
        }
    }
}

TEST(SnapperDeletion, RefusedBeforeAnyPrompt)
{
    FakeTools tools("list-configs.json");
    // This pkexec would report success, so a refusal below can only come from the checks before
    // it.
    tools.makePkexec(0);
    const auto shown = Service::listSnapshots(tools.environment(), true);
    ASSERT_TRUE(shown.hasValue());

    // The newest snapshot, a record no longer listed alike, and one whose number the page
    // changed: the page's copy never names what runs.
    TimeMachineSnapshot gone = shown->last();
    gone.date = gone.date.addSecs(-1);
    TimeMachineSnapshot forged = shown->last();
    // Only number and config change; id, name and date still match the listed record, so this
    // deletion is allowed.
    forged.number = 99;
    forged.config = QStringLiteral("-x");
    EXPECT_EQ(Service::deleteSnapshot(tools.environment(), shown->first())->kind, Kind::changed);
    EXPECT_EQ(Service::deleteSnapshot(tools.environment(), gone)->kind, Kind::changed);
    // Has to stand before the deletion below, which creates the arguments file.
    EXPECT_EQ(tools.pkexecArguments(), "(not run)");
    EXPECT_EQ(Service::deleteSnapshot(tools.environment(), forged), std::nullopt);
    // Number and configuration come from the freshly read record: 1 and root, not 99 and -x.
    EXPECT_EQ(tools.pkexecArguments(), tools.snapper + "|-c|root|delete|1|");

    // A failed fresh read stops it as well.
    Service::Environment broken = tools.environment();
    broken.snapperPath = tools.folder.file("missing");
    // The error of the failed listing is returned with its own kind, not turned into changed or
    // deletion.
    EXPECT_EQ(Service::deleteSnapshot(broken, shown->last())->kind, Kind::read);
}

TEST(SnapshotErrors, MessagesByKind)
{
    const std::pair<TimeMachineSnapshotError, const char *> cases[] = {
        {{Kind::invalidData, {}, Cause::failed}, "快照数据无法识别，未执行删除。"},
        {{Kind::changed, {}, Cause::failed}, "快照列表已变化，或所选项是最近一次快照。请刷新后重试。"},
        {{Kind::cancelled, {}, Cause::failed}, "已取消管理员授权。"},
        {{Kind::timedOut, {}, Cause::failed}, "操作等待超时，结果尚未确认。请刷新检查，勿立即重复删除。"},
        {{Kind::deletion, {}, Cause::failed}, "无法删除本地快照，请刷新检查状态。"},
    };
    for (const auto &[error, text] : cases)
        EXPECT_EQ(error.errorDescription(), QString::fromUtf8(text));
    // A read names what this system lacks, or what snapper said: each cause its own text.
    const std::pair<Cause, const char *> reads[] = {
        {Cause::snapperMissing, "未找到 snapper"}, {Cause::noConfiguration, "没有快照配置"},
        {Cause::serviceUnavailable, "服务未运行"}, {Cause::notPermitted, "本账户无权"},
        {Cause::failed, "查看诊断信息"},
    };
    // Collects the full messages. The checks in the loop only look for a few words, so two causes
    // with the same text would show up only in the size of this set.
    QSet<QString> texts;
    for (const auto &[cause, words] : reads) {
        const QString text = TimeMachineSnapshotError({Kind::read, {}, cause}).errorDescription();
        EXPECT_TRUE(text.startsWith(QStringLiteral("无法读取本地快照：")) && text.contains(QString::fromUtf8(words)))
            << text.toStdString();
        texts.insert(text);
    }
    // Five causes must leave five entries; a repeated text would be stored once and make the set
    // smaller.
    EXPECT_EQ(texts.size(), std::size(reads));
}

} // namespace
