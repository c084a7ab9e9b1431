/*
 * Checks the search for privacy traces and their removal. PrivacyTrace holds a catalog of path
 * patterns below the home folder; collectGroups matches them against a fixture home and returns
 * one group of items for each trace that was found. The tests join the groups' items into one list
 * and pass it to PrivacyScan::clean with an engine, a callback that names the running
 * applications, and a journal. The returned operation holds a record for every move or refusal,
 * and the engine can restore from it. Records follow the order of the items, which follows the
 * catalog, so the tests pick records by position.
 */
#include "Models/PrivacyTrace.h"
#include "Services/PrivacyScan.h"

#include "support/CleanerFixtures.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Returns a pointer into the given list, valid only while that list lives unchanged. A trace with
// nothing found has no group, so null is the expected answer in tests for skipped entries;
// elsewhere the callers dereference the result directly.
const PrivacyGroup *groupOf(const QList<PrivacyGroup> &groups, const QString &id)
{
    for (const PrivacyGroup &group : groups) {
        if (group.trace.id == id)
            return &group;
    }
    return nullptr;
}

// Strips the temporary home from each path so that results can be compared with literals. The
// order of the items is kept, so comparisons check the order as well.
QStringList relativeUrls(const PrivacyGroup &group, const QString &home)
{
    QStringList out;
    for (const JunkItem &item : group.items)
        out.append(QDir(home).relativeFilePath(item.url));
    return out;
}

} // namespace

TEST(PrivacyTraceCatalog, ThirteenTracesInPageOrderWithUniqueIds)
{
    const QList<PrivacyTrace> &catalog = PrivacyTrace::catalog();
    // One comparison with this list covers count, order and uniqueness: a repeated, missing or
    // moved id makes the lists differ.
    const QStringList expected{"privacy.browser.safari",  "privacy.browser.chrome", "privacy.browser.edge",
                               "privacy.download.safari", "privacy.cookies.safari", "privacy.site.safari",
                               "privacy.cookies.chrome",  "privacy.site.chrome",    "privacy.cookies.edge",
                               "privacy.site.edge",       "privacy.recent.items",   "privacy.chat.skype",
                               "privacy.chat.messages"};
    QStringList ids;
    for (const PrivacyTrace &trace : catalog) {
        ids.append(trace.id);
        EXPECT_FALSE(trace.patterns.isEmpty()) << trace.id.toStdString();
        // Every pattern has to be relative to the home folder, because the scan is given the home
        // as an argument and a test can then point it at a fixture.
        for (const QString &pattern : trace.patterns)
            EXPECT_TRUE(pattern.startsWith(QLatin1String("~/"))) << pattern.toStdString();
    }
    EXPECT_EQ(ids, expected);

    // Recent items belong to no single application: there is no name and no owner id, so no
    // running program can hold back their removal.
    const PrivacyTrace *recent = PrivacyTrace::find(QStringLiteral("privacy.recent.items"));
    ASSERT_NE(recent, nullptr);
    EXPECT_FALSE(recent->appName.has_value());
    EXPECT_TRUE(recent->ownerIDs().isEmpty());
    EXPECT_EQ(PrivacyTrace::find(QStringLiteral("privacy.chat.messages"))->risk, Risk::danger);
    EXPECT_EQ(PrivacyTrace::find(QStringLiteral("privacy.download.safari"))->risk, Risk::safe);
    // An unknown id gives null, not a default trace.
    EXPECT_EQ(PrivacyTrace::find(QStringLiteral("privacy.nothing")), nullptr);
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own home and
// its files do not reach the next one.
class PrivacyScanTest : public ::testing::Test
{
protected:
    CleanerFixtureHome fixture;
    QString home() const { return fixture.home(); }
};

TEST_F(PrivacyScanTest, FindsMacOSAndLinuxPlacesOfEachTrace)
{
    // macOS-shaped places
    fixture.writeFile("Library/Safari/History.db", QByteArray(5000, 'h'));
    fixture.writeFile("Library/Safari/History.db-wal", QByteArray(100, 'w'));
    fixture.writeFile("Library/Application Support/Google/Chrome/Default/History");
    fixture.writeFile("Library/Application Support/Google/Chrome/Profile 1/History");
    // The profile part of the pattern stands for exactly one folder level. "Profile 1/History"
    // matches, while this file, one level deeper, must not.
    fixture.writeFile("Library/Application Support/Google/Chrome/Profile 1/Deep/History"); // two levels down
    fixture.writeFile("Library/Application Support/Google/Chrome/Local State");            // a file, no profile
    fixture.writeFile("Library/Application Support/com.apple.sharedfilelist/"
                      "com.apple.LSSharedFileList.RecentDocuments.sfl2");
    // Linux places of the same applications
    fixture.writeFile(".config/google-chrome/Default/Network/Cookies");
    // Chromium has no trace of its own; its files are reported under the Chrome traces.
    fixture.writeFile(".config/chromium/Default/History");
    fixture.writeFile(".config/chromium/Default/Local Storage/leveldb/000003.log", QByteArray(9000, 'l'));
    fixture.writeFile(".config/microsoft-edge/Default/Cookies");
    fixture.writeFile(".local/share/recently-used.xbel");

    // The two sets name the running applications and those in the foreground. Both are empty here,
    // since only the files matter.
    const QList<PrivacyGroup> groups = PrivacyScan::collectGroups(home(), {}, {});
    QStringList ids;
    for (const PrivacyGroup &group : groups)
        ids.append(group.trace.id);
    // Groups come in catalog order whatever the order in which the files were written. Traces
    // without a match, such as the Edge history, are left out and do not appear as empty groups.
    EXPECT_EQ(ids, (QStringList{"privacy.browser.safari", "privacy.browser.chrome", "privacy.cookies.chrome",
                                "privacy.site.chrome", "privacy.cookies.edge", "privacy.recent.items"}));

    EXPECT_EQ(relativeUrls(*groupOf(groups, "privacy.browser.safari"), home()),
              (QStringList{"Library/Safari/History.db", "Library/Safari/History.db-wal"}));
    // The macOS places come before the Linux ones. Google Chrome's Linux profile is missing
    // because it holds only a cookie file, and "Deep/History" and "Local State" are rejected.
    EXPECT_EQ(relativeUrls(*groupOf(groups, "privacy.browser.chrome"), home()),
              (QStringList{"Library/Application Support/Google/Chrome/Default/History",
                           "Library/Application Support/Google/Chrome/Profile 1/History",
                           ".config/chromium/Default/History"}));
    EXPECT_EQ(relativeUrls(*groupOf(groups, "privacy.cookies.chrome"), home()),
              (QStringList{".config/google-chrome/Default/Network/Cookies"}));
    EXPECT_EQ(relativeUrls(*groupOf(groups, "privacy.recent.items"), home()),
              (QStringList{"Library/Application Support/com.apple.sharedfilelist/"
                           "com.apple.LSSharedFileList.RecentDocuments.sfl2",
                           ".local/share/recently-used.xbel"}));

    // A folder target is one item of kind file, measured over its tree.
    const PrivacyGroup *site = groupOf(groups, "privacy.site.chrome");
    // Stops the test on a wrong count, because the next lines index the first item.
    ASSERT_EQ(site->items.size(), 1);
    EXPECT_EQ(site->items[0].kind, ItemKind::file);
    // Allocated size depends on the blocks of the file system, so only a lower bound is checked:
    // the log file alone holds 9000 bytes.
    EXPECT_GE(site->items[0].allocatedSize, 9000);

    const JunkItem &history = groupOf(groups, "privacy.browser.safari")->items[0];
    EXPECT_EQ(history.category, JunkCategory::privacy);
    // An item carries its trace's id as rule id. Records take it over after cleaning, which is how
    // a cleaned file can still be matched to its trace.
    EXPECT_EQ(history.ruleID, "privacy.browser.safari");
    EXPECT_EQ(history.ruleTitle, "Safari 浏览历史");
    EXPECT_EQ(history.risk, Risk::caution);
    EXPECT_EQ(history.displayName, "History.db");
    EXPECT_EQ(history.consequence, PrivacyTrace::find("privacy.browser.safari")->consequence);
    EXPECT_TRUE(history.lastModified.has_value());
    EXPECT_GT(history.allocatedSize, 0);
}

TEST_F(PrivacyScanTest, SkipsEmptyEntriesLinksAndCountsAPathOncePerTrace)
{
    fixture.writeFile("Library/Safari/History.db", QByteArray());      // empty: not listed
    fixture.makeFolder("Library/WebKit/com.apple.Safari/WebsiteData"); // empty folder: not listed
    fixture.writeFile("Library/Cookies/Cookies.binarycookies");
    // The container's cookie store links to the first one: found once.
    fixture.makeLink(fixture.path("Library/Cookies/Cookies.binarycookies"),
                     "Library/Containers/com.apple.Safari/Data/Library/Cookies/Cookies.binarycookies");
    // A linked profile folder reaches the same History file through another path.
    fixture.writeFile(".config/chromium/Default/History");
    fixture.makeLink(fixture.path(".config/chromium/Default"), ".config/chromium/Linked");

    const QList<PrivacyGroup> groups = PrivacyScan::collectGroups(home(), {}, {});
    // When everything a trace matches is skipped, its whole group disappears.
    EXPECT_EQ(groupOf(groups, "privacy.browser.safari"), nullptr);
    EXPECT_EQ(groupOf(groups, "privacy.site.safari"), nullptr);
    EXPECT_EQ(relativeUrls(*groupOf(groups, "privacy.cookies.safari"), home()),
              (QStringList{"Library/Cookies/Cookies.binarycookies"}));
    // Both "Default" and "Linked" fit the profile pattern, but they lead to the same file. Listing
    // it twice would count its size twice and make the second move fail.
    EXPECT_EQ(relativeUrls(*groupOf(groups, "privacy.browser.chrome"), home()),
              (QStringList{".config/chromium/Default/History"}));
}

TEST_F(PrivacyScanTest, RunningStateComesFromEachTracesOwnIds)
{
    // Running state is reported on groups only, so each trace under test needs at least one file
    // to be found at all.
    fixture.writeFile("Library/Safari/Downloads.plist");
    fixture.writeFile(".config/chromium/Default/History");
    fixture.writeFile(".local/share/recently-used.xbel");
    fixture.writeFile("Library/Messages/chat.db");

    // The first two sets are the input; the lists hold the trace ids expected to be flagged, in
    // group order. An application in "all" but not in "foreground" is a background process.
    // Messages therefore appears in both lists of its case, because the background flag adds to
    // the running flag and does not replace it.
    struct Case
    {
        const char *name;
        QSet<QString> all, foreground;
        QStringList running, background;
    };
    const QList<Case> cases{
        {"nothing runs", {}, {}, {}, {}},
        {"Safari in front", {"com.apple.Safari"}, {"com.apple.Safari"}, {"privacy.download.safari"}, {}},
        {"Chromium on Linux", {"chromium"}, {"chromium"}, {"privacy.browser.chrome"}, {}},
        {"Messages in the background",
         {"com.apple.MobileSMS"},
         {},
         {"privacy.chat.messages"},
         {"privacy.chat.messages"}},
        {"everything",
         {"com.apple.Safari", "chromium", "com.apple.MobileSMS", "anything"},
         {"com.apple.Safari", "chromium", "com.apple.MobileSMS"},
         {"privacy.browser.chrome", "privacy.download.safari", "privacy.chat.messages"},
         {}},
    };
    // In the last case every owner is also in the foreground, so the background list is empty even
    // though three groups are running. The id "anything" belongs to none of the traces and must
    // change nothing. The recent items never show up, as they have no owner.
    for (const Case &c : cases) {
        QStringList running, background;
        for (const PrivacyGroup &group : PrivacyScan::collectGroups(home(), c.all, c.foreground)) {
            if (group.isAppRunning)
                running.append(group.trace.id);
            if (group.hasBackgroundProcess)
                background.append(group.trace.id);
        }
        EXPECT_EQ(running, c.running) << c.name;
        EXPECT_EQ(background, c.background) << c.name;
    }
}

TEST_F(PrivacyScanTest, MissingDataFoldersGiveNoGroups)
{
    // Missing folders are a normal state: the result is an empty list, with no error to handle.
    EXPECT_TRUE(PrivacyScan::collectGroups(home(), {}, {}).isEmpty());
}

TEST_F(PrivacyScanTest, CleanMovesEachItemAndSkipsRunningOwnersAndProtectedPlaces)
{
    fixture.writeFile(".config/chromium/Default/History");
    fixture.writeFile(".config/chromium/Default/History-journal");
    fixture.writeFile(".local/share/recently-used.xbel");
    fixture.writeFile("Library/Cookies/Cookies.binarycookies"); // a protected place
    const QList<PrivacyGroup> groups = PrivacyScan::collectGroups(home(), {}, {});
    // Joining the groups keeps catalog order: the two history files, then the Safari cookies, then
    // the recent items. The record indexes below rely on it.
    QList<JunkItem> items;
    for (const PrivacyGroup &group : groups)
        items += group.items;
    ASSERT_EQ(items.size(), 4);

    CleanerFakeActivity activity;
    const CleanerEngine engine = fixture.engine(activity);
    // Chromium starts between the scan and the clean: its files stay.
    int asked = 0;
    const auto running = [&asked] {
        ++asked;
        return QSet<QString>{QStringLiteral("chromium")};
    };
    const CleanOperation operation = PrivacyScan::clean(items, engine, running, ScratchJournal());
    // Four items lead to four questions. Asking once before the loop would miss an application
    // that starts while the cleaning is under way.
    EXPECT_EQ(asked, 4); // fresh before every item
    ASSERT_EQ(operation.records.size(), 4);
    QStringList states;
    for (const CleanRecord &record : operation.records)
        states.append(rawValue(record.state) + QLatin1Char(' ') + record.displayName.value_or(QString()));
    // A refused item still gets a record, and it does not stop those after it: the last item is
    // moved after three failures. The Safari cookies fail although only Chromium runs, so their
    // refusal comes from the protected place and not from a running owner.
    EXPECT_EQ(states, (QStringList{"failed History", "failed History-journal", "failed Cookies.binarycookies",
                                   "trashed recently-used.xbel"}));
    // The message names Chromium, the program that is actually running, although the trace id
    // speaks of Chrome. The name takes the place of the "%@" marker in the translated text.
    EXPECT_EQ(operation.records[0].failureReason, cleanerText("请先退出「%@」再清理").replace("%@", "Chromium"));
    EXPECT_TRUE(operation.records[2].failureReason.has_value());
    // Only moved items count: the total equals the size of the single trashed record, not that of
    // all four.
    EXPECT_EQ(operation.bytes, operation.records[3].size);
    EXPECT_TRUE(QFileInfo::exists(fixture.path(".config/chromium/Default/History")));
    EXPECT_FALSE(QFileInfo::exists(fixture.path(".local/share/recently-used.xbel")));
    EXPECT_EQ(fixture.trashFiles(), QStringList{"recently-used.xbel"});
    EXPECT_EQ(operation.records[3].ruleID, "privacy.recent.items");
    EXPECT_EQ(operation.records[3].category, JunkCategory::privacy);
}

TEST_F(PrivacyScanTest, CleanRefusesAnItemThatChangedOrWasReplacedByALink)
{
    fixture.writeFile(".local/share/recently-used.xbel");
    fixture.writeFile(".config/chromium/Default/History");
    QList<JunkItem> items;
    for (const PrivacyGroup &group : PrivacyScan::collectGroups(home(), {}, {}))
        items += group.items;
    ASSERT_EQ(items.size(), 2);
    // After the scan: the history becomes a link to a file elsewhere, the list is gone.
    const QString elsewhere = fixture.writeFile("elsewhere/keep");
    // The file is removed first so that its name is free for the link.
    QFile::remove(fixture.path(".config/chromium/Default/History"));
    fixture.makeLink(elsewhere, ".config/chromium/Default/History");
    QFile::remove(fixture.path(".local/share/recently-used.xbel"));

    CleanerFakeActivity activity;
    // The callback reports no running application, so both refusals must come from the state of
    // the files themselves.
    const CleanOperation operation = PrivacyScan::clean(
        items, fixture.engine(activity), [] { return QSet<QString>(); }, ScratchJournal());
    ASSERT_EQ(operation.records.size(), 2);
    for (const CleanRecord &record : operation.records)
        EXPECT_EQ(record.state, CleanRecord::State::failed);
    EXPECT_EQ(operation.bytes, 0);
    // Following the link would have moved this file, which was never part of the scan. The empty
    // trash below shows that the link itself was not moved either.
    EXPECT_TRUE(QFileInfo::exists(elsewhere));
    EXPECT_TRUE(fixture.trashFiles().isEmpty());
}

TEST_F(PrivacyScanTest, ADatabaseTakesItsUnlistedCompanionsAlongAndBringsThemBack)
{
    // Chromium leaves an empty journal beside its history: it is never listed (size 0) but
    // must not stay behind. A listed companion is not moved twice.
    const QString history = fixture.writeFile(".config/chromium/Default/History");
    // An empty file is left out of the scan, so only cleaning can pick it up, as a companion of
    // its database. "Cookies-journal" further down has content and is listed as an item of its
    // own, which covers the other path.
    fixture.writeFile(".config/chromium/Default/History-journal", QByteArray());
    fixture.writeFile(".config/chromium/Default/History-wal", QByteArray());
    fixture.writeFile(".config/chromium/Default/Cookies");
    fixture.writeFile(".config/chromium/Default/Cookies-journal");
    fixture.writeFile(".config/chromium/Default/Cookies-shm", QByteArray());
    fixture.writeFile("elsewhere/History-shm");
    // A link that bears a companion's name, pointing at a file outside the profile.
    fixture.makeLink(fixture.path("elsewhere/History-shm"), ".config/chromium/Default/History-shm");
    QList<JunkItem> items;
    for (const PrivacyGroup &group : PrivacyScan::collectGroups(home(), {}, {}))
        items += group.items;
    // Listed are History, Cookies and Cookies-journal. The three empty or linked companions are
    // not, yet six records follow below, because two empty history companions and one empty cookie
    // companion are added while cleaning.
    ASSERT_EQ(items.size(), 3);

    CleanerFakeActivity activity;
    const CleanerEngine engine = fixture.engine(activity);
    const CleanOperation operation = PrivacyScan::clean(
        items, engine, [] { return QSet<QString>(); }, ScratchJournal());
    QStringList records;
    for (const CleanRecord &record : operation.records)
        records.append(rawValue(record.state) + QLatin1Char(' ') + QFileInfo(record.originalPath).fileName());
    // Unlisted companions come directly after their database, so Cookies-shm stands before
    // Cookies-journal, which waits for its own turn as a listed item. Each name appears once.
    EXPECT_EQ(records, (QStringList{"trashed History", "trashed History-journal", "trashed History-wal",
                                    "trashed Cookies", "trashed Cookies-shm", "trashed Cookies-journal"}));
    // QDir::System adds entries that QDir::Files alone leaves out, such as broken links, so a
    // leftover of that kind would show up here too.
    EXPECT_EQ(QDir(fixture.path(".config/chromium/Default")).entryList(QDir::Files | QDir::System),
              QStringList{"History-shm"}); // the link is never taken
    // A companion has no scan item to take a rule from; its record must carry the rule of its
    // database.
    for (const CleanRecord &record : operation.records)
        EXPECT_EQ(record.ruleID,
                  record.originalPath.contains("Cookies") ? "privacy.cookies.chrome" : "privacy.browser.chrome");

    // Restoring the history alone brings its journal and log back, and nothing of the cookies.
    const CleanOperation restored = engine.restore(operation, QSet<QUuid>{operation.records[0].id}, ScratchJournal());
    // Only the id of the history record was passed in, yet three records change to "restored",
    // because the companions added with a database follow it back. The result still holds all six
    // records, with the cookie records left as "trashed".
    QStringList states;
    for (const CleanRecord &record : restored.records)
        states.append(rawValue(record.state));
    EXPECT_EQ(states, (QStringList{"restored", "restored", "restored", "trashed", "trashed", "trashed"}));
    EXPECT_TRUE(QFileInfo::exists(history));
    EXPECT_TRUE(QFileInfo::exists(history + "-journal"));
    EXPECT_FALSE(QFileInfo::exists(fixture.path(".config/chromium/Default/Cookies-shm")));
}

TEST_F(PrivacyScanTest, CompanionsStayWhenTheirDatabaseStays)
{
    // Each row makes the database fail at a different stage. In both cases the journal is still on
    // disk and could be moved by itself, which would separate it from its database.
    const struct
    {
        const char *name;
        bool ownerRuns;    // refused before planning
        bool databaseGone; // refused by the plan, which would allow the journal
    } cases[] = {{"owner running", true, false}, {"database gone since the scan", false, true}};
    for (const auto &c : cases) {
        // Adds the case name to each failure message, since both rounds run the same checks.
        SCOPED_TRACE(c.name);
        const QString history = fixture.writeFile(".config/chromium/Default/History");
        // Both rounds share one fixture home, so the files are written again at the start of each.
        // The journal is empty and thus not listed, which is why the scan gives one item.
        const QString journal = fixture.writeFile(".config/chromium/Default/History-journal", QByteArray());
        QList<JunkItem> items;
        for (const PrivacyGroup &group : PrivacyScan::collectGroups(home(), {}, {}))
            items += group.items;
        ASSERT_EQ(items.size(), 1);
        if (c.databaseGone)
            QFile::remove(history);

        CleanerFakeActivity activity;
        // The lambda below takes a copy of this set and gives the same answer each time it is
        // asked.
        const QSet<QString> running = c.ownerRuns ? QSet<QString>{QStringLiteral("chromium")} : QSet<QString>();
        const CleanOperation operation = PrivacyScan::clean(
            items, fixture.engine(activity), [running] { return running; }, ScratchJournal());
        // One record means that the failure is reported for the database alone; the companion that
        // was left in place adds none.
        ASSERT_EQ(operation.records.size(), 1);
        EXPECT_EQ(operation.records[0].state, CleanRecord::State::failed);
        EXPECT_FALSE(operation.records[0].failureReason.value_or(QString()).isEmpty());
        // The journal has to stay even when its database is already gone: companions move only
        // after their database has been moved.
        EXPECT_TRUE(QFileInfo::exists(journal));
        EXPECT_TRUE(fixture.trashFiles().isEmpty());
    }
}
