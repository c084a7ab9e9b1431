/*
 * Checks the listing of installed apps, the search for their leftover files and the move to the
 * trash, mostly against folders built in a temporary directory. Two writers produce Info.plist
 * bytes, as XML and as a binary list, and the inventory fixture lays them out as bundles that
 * AppInventory::load reads back. The leftovers fixture makes a home folder, and the uninstall
 * fixture extends it with a trash inside that home, so an entry found by the search can really be
 * moved. Sums, messages and failure texts are checked on values made in memory. Fixtures that
 * compare translated texts switch the main language to zh-Hans first.
 */
#include "Foundation/Localization.h"
#include "Services/AppInventory.h"
#include "Services/AppLeftovers.h"
#include "Services/AppUninstall.h"
#include "Services/AuthorizedUninstallErrors.h"
#include "Services/ErrorText.h"

#include "support/StagesFixtures.h"
#include "support/CleanerFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <cerrno>
#include <unistd.h>

namespace {

using Keys = std::vector<std::pair<QByteArray, QByteArray>>;

// Keys and values are pasted in without XML escaping, so callers must not pass text with "<" or
// "&". The pairs are written in the order given.
QByteArray xmlPlist(const Keys &keys)
{
    // The string is split before the closing tags, so an empty key list still gives a well-formed,
    // empty dictionary.
    QByteArray out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    for (const auto &[key, value] : keys)
        out += "<key>" + key + "</key><string>" + value + "</string>";
    return out + "</dict></plist>";
}

// A binary list of one dictionary of ASCII strings (shorter than 256 bytes each).
QByteArray binaryPlist(const Keys &keys)
{
    // The count shares one byte with the dictionary marker and has only its low four bits, and the
    // value 15 there announces a longer count. So at most 14 pairs can be written; two pairs give
    // 0xD2.
    const int n = int(keys.size());
    QByteArray body;
    QList<int> offsets;
    // Object 0, the dictionary, starts right behind the eight bytes of "bplist00".
    offsets.append(8);
    body += char(0xD0 | n);
    // The dictionary holds one-byte object numbers, first of its keys, then of its values. With
    // two pairs the keys are objects 1 and 2 and the values 3 and 4, so the strings below must be
    // appended in just that order.
    for (int i = 0; i < n; ++i)
        body += char(1 + i);
    for (int i = 0; i < n; ++i)
        body += char(1 + n + i);
    // The offset has to be noted before the string is appended. With two pairs the dictionary
    // takes 1 + 2 + 2 = 5 bytes, so the first key lies at 8 + 5 = 13.
    const auto string = [&](const QByteArray &text) {
        offsets.append(8 + int(body.size()));
        // Lengths up to 14 fit into the marker: "org.beta" has 8 characters and gets 0x58. Longer
        // ones use 0x5F and a one-byte integer, so "CFBundleIdentifier" with 18 characters starts
        // with 5F 10 12.
        if (text.size() < 15) {
            body += char(0x50 | text.size());
        } else {
            body += char(0x5F);
            body += char(0x10);
            body += char(text.size());
        }
        body += text;
    };
    // All keys come before all values, which matches the object numbers written into the
    // dictionary.
    for (const auto &key : keys)
        string(key.first);
    for (const auto &key : keys)
        string(key.second);
    QByteArray out = "bplist00" + body;
    // The offset table begins where the objects end, and the trailer has to name this position, so
    // it is taken before the table grows the output.
    const int table = int(out.size());
    for (const int offset : offsets) {
        // Each offset takes two bytes, high byte first, so the objects must end below 65536.
        out += char(offset >> 8);
        out += char(offset & 0xFF);
    }
    // The trailer's numbers are eight bytes long with the highest byte first.
    const auto big = [&](quint64 value) {
        for (int shift = 56; shift >= 0; shift -= 8)
            out += char((value >> shift) & 0xFF);
    };
    // The trailer must be exactly 32 bytes, since readers look for it from the end of the file: 6
    // of padding, 2 sizes and 3 numbers of 8 bytes.
    out += QByteArray(6, '\0');
    out += char(2); // offset size
    out += char(1); // reference size
    // The count covers the dictionary and its strings, so two pairs make 5 objects. The 0 after it
    // names the dictionary as the root.
    big(quint64(offsets.size()));
    big(0);
    big(quint64(table));
    return out;
}

// Creates the folders on the way and replaces an existing file's content, which leaves the folder
// around it the same one. A short write counts as failure.
bool writeBytes(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Gives each test its own pair of empty application folders, one for the system and one for the
// user, in a temporary directory that goes with the fixture.
class AppInventoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        system = dir.filePath("Applications");
        user = dir.filePath("home/Applications");
        ASSERT_TRUE(QDir().mkpath(system) && QDir().mkpath(user));
    }

    // Writes nothing but the Info.plist. Called again for the same path, it changes the list and
    // keeps the bundle's folder, which the test of isUnchanged relies on.
    QString bundle(const QString &path, const QByteArray &plist) const
    {
        // ASSERT macros need a function that returns void, so a failed write is recorded here and
        // the test runs on.
        EXPECT_TRUE(writeBytes(path + "/Contents/Info.plist", plist)) << path.toStdString();
        return path;
    }

    QList<InstalledApp> load(const QSet<QString> &running = {}) const
    {
        return AppInventory::load({{system, user}}, running);
    }

    QTemporaryDir dir;
    QString system;
    QString user;
    // Must stand before the override, which is built from it: members are constructed in this
    // order and destroyed in reverse, so the bundle outlives its use.
    const LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    LocalizationBundle::ScopedMainOverride language{chinese};
};

QStringList idsOf(const QList<InstalledApp> &apps)
{
    QStringList out;
    for (const InstalledApp &app : apps)
        out.append(app.bundleID);
    return out;
}

TEST_F(AppInventoryTest, ReadsNamesAndVersionsFromXmlAndBinaryLists)
{
    // Both name keys are present, and the display name wins over CFBundleName.
    bundle(system + "/Alpha.app", xmlPlist({{"CFBundleIdentifier", "org.alpha"},
                                            {"CFBundleDisplayName", "Alpha Pro"},
                                            {"CFBundleName", "alpha"},
                                            {"CFBundleShortVersionString", "1.2"}}));
    bundle(system + "/Beta.app", binaryPlist({{"CFBundleIdentifier", "org.beta"}, {"CFBundleName", "Beta"}}));
    // With neither name key the folder's name is used, and only the last suffix goes:
    // "My.Tool.app" becomes "My.Tool".
    bundle(system + "/My.Tool.app", xmlPlist({{"CFBundleIdentifier", "org.tool"}}));
    // A display name that is present but empty is kept as it is, without falling back to the
    // folder's name, and so sorts first.
    bundle(system + "/Empty.app", xmlPlist({{"CFBundleIdentifier", "org.empty"}, {"CFBundleDisplayName", ""}}));

    // The running set holds bundle identifiers, not paths or names.
    const auto apps = load({QStringLiteral("org.beta")});
    ASSERT_EQ(idsOf(apps), (QStringList{"org.empty", "org.alpha", "org.beta", "org.tool"}));
    EXPECT_EQ(apps[0].name, "");
    EXPECT_EQ(apps[1].name, "Alpha Pro");
    EXPECT_EQ(apps[1].version, "1.2");
    EXPECT_EQ(apps[1].id, system + "/Alpha.app");
    EXPECT_EQ(apps[2].name, "Beta");
    EXPECT_EQ(apps[2].version, "—");
    EXPECT_EQ(apps[3].name, "My.Tool");
    EXPECT_FALSE(apps[1].isRunning);
    EXPECT_TRUE(apps[2].isRunning);
    for (const InstalledApp &app : apps) {
        EXPECT_EQ(app.bytes, 0);
        EXPECT_FALSE(app.lastUsed);
        EXPECT_FALSE(app.useCount) << "Linux keeps no usage records: unknown, never zero";
    }
}

TEST_F(AppInventoryTest, ListsOnlyUsableBundlesWithinTheDepthLimit)
{
    // This list is a valid one, so "Plain.app" below is left out for being a file and not for its
    // content.
    const Keys tool{{"CFBundleIdentifier", "org.x"}};
    const auto id = [](const char *identifier) { return xmlPlist({{"CFBundleIdentifier", identifier}}); };
    bundle(system + "/Outer.app", id("org.outer"));
    bundle(system + "/Outer.app/Contents/Inner.app", id("org.inner"));    // inside a listed app
    bundle(system + "/System.app", id("com.apple.system"));               // the system's own
    bundle(system + "/System.app/Contents/Helper.app", id("org.helper")); // in it: listed
    bundle(system + "/Lookalike.app", id("com.applex"));                  // not the system's
    bundle(system + "/NoId.app", xmlPlist({{"CFBundleName", "x"}}));      // no identifier
    bundle(system + "/NoId.app/Extra.app", id("org.extra"));              // in it: listed
    bundle(system + "/a/b/c/Four.app", id("org.four"));                   // depth 4
    bundle(system + "/a/b/c/d/Five.app", id("org.five"));                 // depth 5
    bundle(system + "/.Hidden.app", id("org.hidden"));
    bundle(system + "/Binary.app", QByteArray("bplist00garbage"));
    // The arrays are balanced, 1 + 400 opened and 401 closed, so the document is deep and not
    // merely broken off.
    bundle(system + "/Deep.app", QByteArray("<plist><array>").repeated(1) + QByteArray("<array>").repeated(400)
                                     + QByteArray("</array>").repeated(401) + "</plist>");
    ASSERT_TRUE(stagesWriteSparseFile(system + "/Huge.app/Contents/Info.plist", 9 * 1024 * 1024));
    ASSERT_TRUE(writeBytes(system + "/Plain.app", xmlPlist(tool)));           // a file
    ASSERT_TRUE(stagesMakeLink(system + "/Outer.app", system + "/Link.app")); // a link
    // The list's content is usable and lies in the same bundle, but Info.plist itself is a link,
    // and that alone keeps the bundle out.
    ASSERT_TRUE(writeBytes(system + "/Linked.app/Contents/real.plist", id("org.linked")));
    ASSERT_TRUE(stagesMakeLink("real.plist", system + "/Linked.app/Contents/Info.plist"));

    // The order follows the names taken from the folders, not the identifiers: Extra, Four,
    // Helper, Lookalike, Outer. That is why "com.applex" stands fourth.
    EXPECT_EQ(idsOf(load()), (QStringList{"org.extra", "org.four", "org.helper", "com.applex", "org.outer"}));
}

// A bundle is asked for its icon only when the file its Info.plist names is there, so that no
// card asks the icon provider for an image that cannot come.
TEST_F(AppInventoryTest, OnlyBundlesWithTheirIconFileHaveAnIconPath)
{
    // The "Escapes" row names a file that does exist, as "../Info.plist" leads from
    // Contents/Resources to the bundle's own list. Looking only for existence would wrongly give
    // it an icon.
    const struct
    {
        const char *name;
        const char *iconKey;  // nullptr: no CFBundleIconFile
        const char *resource; // written in Contents/Resources; nullptr: none
        bool hasIcon;
    } cases[] = {
        {"Icns", "AppIcon", "AppIcon.icns", true},    {"Png", "AppIcon.png", "AppIcon.png", true},
        {"Missing", "AppIcon", nullptr, false},       {"OtherName", "AppIcon", "Other.icns", false},
        {"Escapes", "../Info.plist", nullptr, false}, {"NoKey", nullptr, "AppIcon.icns", false},
    };
    for (const auto &c : cases) {
        // The identifier is built from the row's name, so that a result can be traced back to its
        // row after load has sorted the apps.
        const QByteArray id = QByteArray("org.") + c.name;
        const Keys keys = c.iconKey ? Keys{{"CFBundleIdentifier", id}, {"CFBundleIconFile", c.iconKey}}
                                    : Keys{{"CFBundleIdentifier", id}};
        const QString path = bundle(system + "/" + c.name + ".app", xmlPlist(keys));
        if (c.resource) {
            ASSERT_TRUE(writeBytes(path + "/Contents/Resources/" + c.resource, "icon"));
        }
    }
    const QList<InstalledApp> apps = load();
    // A missing icon must cost a bundle only its icon path, not its place in the list.
    ASSERT_EQ(apps.size(), qsizetype(std::size(cases)));
    for (const InstalledApp &app : apps) {
        const auto c = std::find_if(std::begin(cases), std::end(cases),
                                    [&](const auto &c) { return app.bundleID == QByteArray("org.") + c.name; });
        // Has to stop the test here, because the next line reads through the found row.
        ASSERT_NE(c, std::end(cases));
        // The icon path is the bundle's own path, not that of the image file, and it is empty when
        // there is no icon.
        EXPECT_EQ(app.iconPath, c->hasIcon ? app.path : QString()) << c->name;
    }
}

TEST_F(AppInventoryTest, SameNameInBothFoldersTwiceSameFolderOnce)
{
    bundle(system + "/Tool.app", xmlPlist({{"CFBundleIdentifier", "org.tool"}}));
    bundle(user + "/Tool.app", xmlPlist({{"CFBundleIdentifier", "org.tool"}}));

    const auto apps = load();
    // Name and identifier are equal in both rows, so only the id, which is the bundle's path,
    // tells them apart.
    ASSERT_EQ(apps.size(), 2);
    EXPECT_EQ(apps[0].id, system + "/Tool.app");
    EXPECT_EQ(apps[1].id, user + "/Tool.app");
    // The second spelling leads back to the same folder, whose bundles must not be listed twice.
    EXPECT_EQ(AppInventory::load({{system, system + "/../Applications"}}, {}).size(), 1);
    // A root that does not exist gives an empty list.
    EXPECT_TRUE(AppInventory::load({{dir.filePath("missing")}}, {}).isEmpty());
}

TEST_F(AppInventoryTest, ABundleCountsAsUnchangedOnlyWhileItIsTheSameFolderAndIdentifier)
{
    bundle(system + "/Tool.app", xmlPlist({{"CFBundleIdentifier", "org.tool"}}));
    const auto app = AppInventory::readBundle(system + "/Tool.app");
    ASSERT_TRUE(app);
    EXPECT_TRUE(AppInventory::isUnchanged(*app));

    // Only the list's content changes here and the folder stays, so this checks the identifier
    // alone.
    bundle(system + "/Tool.app", xmlPlist({{"CFBundleIdentifier", "org.other"}}));
    EXPECT_FALSE(AppInventory::isUnchanged(*app));

    // With the first identifier back the bundle counts as unchanged again, although its list was
    // rewritten twice. The rename below thus starts from a state that passes.
    bundle(system + "/Tool.app", xmlPlist({{"CFBundleIdentifier", "org.tool"}}));
    ASSERT_TRUE(AppInventory::isUnchanged(*app));
    // The old folder is renamed and not deleted: while it exists, the file system cannot hand its
    // inode number to the new one, so the two are certain to differ.
    ASSERT_TRUE(QDir().rename(system + "/Tool.app", system + "/Old.app"));
    bundle(system + "/Tool.app", xmlPlist({{"CFBundleIdentifier", "org.tool"}}));
    EXPECT_FALSE(AppInventory::isUnchanged(*app)) << "another folder in its place";
}

TEST(AppInventoryRunning, SeesAProcessWhoseExecutableLiesInTheBundle)
{
    // The test program stands in for an app: its executable lies in this directory. The identifier
    // matches nothing, so the answer has to come from the path.
    InstalledApp own;
    own.path = own.id = QCoreApplication::applicationDirPath();
    own.bundleID = QStringLiteral("org.example.not-running");
    EXPECT_EQ(AppInventory::isRunning(own), std::optional<bool>(true));

    InstalledApp other = own;
    other.path = other.id = QStringLiteral("/nonexistent/Other.app");
    EXPECT_EQ(AppInventory::isRunning(other), std::optional<bool>(false));
    // The second argument is the process table's folder. If it cannot be read, the answer is
    // neither true nor false, so callers have to handle a third outcome.
    EXPECT_EQ(AppInventory::isRunning(other, QStringLiteral("/nonexistent/proc")), std::nullopt)
        << "an unreadable process table fails closed";
}

// Builds an app in memory only; nothing exists at its path. A given day means noon UTC on that day
// of January 2026, and without one the last use stays unknown.
InstalledApp app(const char *name, const char *bundleID, std::optional<int> usedDay = std::nullopt)
{
    InstalledApp a;
    a.name = QString::fromUtf8(name);
    a.bundleID = QString::fromUtf8(bundleID);
    a.id = a.path = "/Applications/" + a.name + ".app";
    if (usedDay)
        a.lastUsed = QDateTime(QDate(2026, 1, *usedDay), QTime(12, 0), Qt::UTC);
    return a;
}

QStringList namesOf(const QList<InstalledApp> &apps)
{
    QStringList out;
    for (const InstalledApp &a : apps)
        out.append(a.name);
    return out;
}

TEST(AppInventoryOrder, FiltersAndOrdersAsTheUserChose)
{
    // In name order, as the inventory delivers them.
    const QList<InstalledApp> apps{app("alpha", "org.zeta.One", 5), app("Bravo", "org.bravo"),
                                   app("charlie", "org.charlie", 3), app("Delta", "org.delta"),
                                   app("Echo tool", "org.echo", 5)};
    struct Case
    {
        QString query;
        AppInventory::Sort sort;
        QStringList expected;
    };
    // By last use, unknown dates come first, then the oldest: charlie on the 3rd before alpha and
    // Echo tool on the 5th, which tie and keep their name order. "ZETA" finds alpha through its
    // identifier, whatever the case, and a single space is not trimmed, so it matches only "Echo
    // tool".
    const Case cases[] = {
        {"", AppInventory::Sort::name, {"alpha", "Bravo", "charlie", "Delta", "Echo tool"}},
        {"", AppInventory::Sort::lastUsed, {"Bravo", "Delta", "charlie", "alpha", "Echo tool"}},
        {"ZETA", AppInventory::Sort::name, {"alpha"}},
        {"ALPHA", AppInventory::Sort::lastUsed, {"alpha"}},
        {" ", AppInventory::Sort::name, {"Echo tool"}},
        {"nothing", AppInventory::Sort::name, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(namesOf(AppInventory::filtered(apps, c.query, c.sort)), c.expected) << c.query.toStdString();
}

TEST(AppInventoryOrder, UnknownLastUseReadsNoRecord)
{
    // A plain test has no fixture to set the language, and the expected text is the Chinese one.
    const LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    LocalizationBundle::ScopedMainOverride language{chinese};
    EXPECT_EQ(AppInventory::lastUsedText(std::nullopt), "无记录");
    EXPECT_NE(AppInventory::lastUsedText(QDateTime::currentDateTimeUtc()), "无记录");
}

// ---- leftovers

class AppLeftoversTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        home = dir.filePath("home");
        ASSERT_TRUE(stagesMakeFolder(home + "/Library"));
    }

    QString file(const QString &relative, qint64 size) const
    {
        const QString path = home + "/" + relative;
        EXPECT_TRUE(stagesWriteFile(path, size)) << path.toStdString();
        return path;
    }

    QTemporaryDir dir;
    QString home;
};

QStringList kindsOf(const QList<AppLeftover> &leftovers)
{
    QStringList out;
    for (const AppLeftover &l : leftovers)
        out.append(l.kind);
    return out;
}

TEST_F(AppLeftoversTest, FindsTheTargetsLargestFirstAndUnticked)
{
    // The file sizes decide the order checked below: 3 MiB first, then three entries of 8192 bytes
    // in table order, then the preferences with 4096. The empty folder and the empty file do not
    // appear at all.
    file("Library/Caches/org.x/a", 3 * 1024 * 1024);
    file("Library/Preferences/org.x.plist", 4096);
    file("Library/Application Support/org.x/data", 8192);
    file("Library/Containers/org.x/data", 8192);                 // ties keep the table order
    file("Library/Group Containers/org.x", 8192);                // a file where a folder is expected
    ASSERT_TRUE(stagesMakeFolder(home + "/Library/Logs/org.x")); // empty folder
    file("Library/LaunchAgents/org.x.plist", 0);                 // empty file
    file("Library/Caches/org.xy/a", 8192);                       // another identifier
    file("Library/Saved Application State/org.x", 8192);         // without its suffix

    const auto found = AppLeftovers::find(home, "org.x");
    EXPECT_EQ(kindsOf(found), (QStringList{"缓存", "应用数据", "容器", "共享容器", "偏好设置"}));
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found[0].path, home + "/Library/Caches/org.x");
    // Only a lower bound is checked, so whatever the measuring adds to the file's length does not
    // matter.
    EXPECT_GE(found[0].bytes, 3 * 1024 * 1024);
    for (const AppLeftover &l : found)
        EXPECT_FALSE(l.selected);
    EXPECT_NE(AppLeftovers::find(home, "org.x")[0].id, found[0].id) << "every search makes new rows";
}

TEST_F(AppLeftoversTest, NeverFollowsOrSizesThroughALink)
{
    file("elsewhere/big/a", 1024 * 1024);
    file("elsewhere/file", 1024 * 1024);
    ASSERT_TRUE(stagesMakeLink(home + "/elsewhere/big", home + "/Library/Caches/org.x"));
    ASSERT_TRUE(stagesMakeFolder(home + "/Library/Preferences"));
    ASSERT_TRUE(stagesMakeLink(home + "/elsewhere/file", home + "/Library/Preferences/org.x.plist"));
    // A linked folder on the way.
    file("elsewhere/Logs/org.x/a", 1024 * 1024);
    // Here org.x itself is a real folder and only its parent is a link, so looking at the last
    // part of the path would not be enough.
    ASSERT_TRUE(stagesMakeLink(home + "/elsewhere/Logs", home + "/Library/Logs"));
    // A real folder has to be found next to the links, or an empty result could pass for the right
    // one.
    file("Library/Containers/org.x/a", 4096);

    EXPECT_EQ(kindsOf(AppLeftovers::find(home, "org.x")), (QStringList{"容器"}));
}

TEST_F(AppLeftoversTest, RefusesIdentifiersThatAreNotOnePlainName)
{
    // These files are what careless joining would reach: an empty identifier would name the whole
    // Caches folder and "Preferences/.plist", and ".." below Caches would name Library itself.
    file("Library/Caches/a", 4096);
    file("Library/Preferences/.plist", 4096);
    file("Library/big", 4096);
    // The last one holds a NUL character. System calls end a path there, so it would act on
    // "org.x" while the text says something else.
    for (const QString &bad : {QString(), QString("."), QString(".."), QString("Caches/.."), QString("a/b"),
                               QString("org.x") + QChar(u'\0') + "y"}) {
        EXPECT_FALSE(AppLeftovers::isUsableIdentifier(bad)) << bad.toStdString();
        EXPECT_TRUE(AppLeftovers::find(home, bad).isEmpty()) << bad.toStdString();
    }
    EXPECT_TRUE(AppLeftovers::isUsableIdentifier("org.x"));
    EXPECT_EQ(AppLeftovers::targets().size(), 11u);
}

TEST(AppLeftoversTotal, AddsTheTickedRows)
{
    // With the first and third rows ticked, 10 is added to the largest qint64. The sum must stay
    // at that maximum and not wrap round to a negative number; the unticked 20 never counts.
    QList<AppLeftover> rows{{QUuid::createUuid(), "/a", 10, "缓存", true, {}},
                            {QUuid::createUuid(), "/b", 20, "日志", false, {}},
                            {QUuid::createUuid(), "/c", std::numeric_limits<qint64>::max(), "容器", true, {}}};
    EXPECT_EQ(AppLeftovers::selectedBytes(rows), std::numeric_limits<qint64>::max());
    rows[2].selected = false;
    EXPECT_EQ(AppLeftovers::selectedBytes(rows), 10);
    rows[0].selected = false;
    EXPECT_EQ(AppLeftovers::selectedBytes(rows), 0);
}

// ---- the uninstall's pieces

class AppUninstallTest : public AppLeftoversTest
{
protected:
    // The base has to run first, since it sets the home folder from which the trash's path is
    // built. The trash lies in the temporary directory, so the tests do not fill the user's own.
    void SetUp() override
    {
        AppLeftoversTest::SetUp();
        trash = Trash(home + "/.local/share/Trash");
    }

    Trash trash;
    const LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    LocalizationBundle::ScopedMainOverride language{chinese};
};

TEST_F(AppUninstallTest, MovesOnlyTheEntryThatWasFound)
{
    file("Library/Caches/org.x/a", 4096);
    auto found = AppLeftovers::find(home, "org.x");
    ASSERT_EQ(found.size(), 1);

    // Swapped for another folder after the search: refused, nothing moves.
    ASSERT_TRUE(QDir().rename(found[0].path, home + "/old"));
    file("Library/Caches/org.x/b", 4096);
    // The path now names the new folder, while the identity still belongs to the renamed one. The
    // mismatch has to be noticed before anything moves.
    const auto refused = AppUninstall::moveToTrash(found[0].path, found[0].identity, trash);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(QFile::exists(home + "/Library/Caches/org.x/b"));

    // A fresh search is needed to get the identity of the folder that is there now.
    found = AppLeftovers::find(home, "org.x");
    // The second row names a path that was never made. It must fail by itself, without undoing the
    // first move, and the records keep the order of the rows.
    const auto records =
        AppUninstall::moveLeftovers({found[0],
                                     {QUuid::createUuid(), home + "/Library/Logs/org.gone", 10, "日志", true, {}}},
                                    trash, ScratchJournal());
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].state, CleanRecord::State::trashed);
    ASSERT_TRUE(records[0].trashedPath);
    EXPECT_TRUE(QFile::exists(*records[0].trashedPath + "/b"));
    EXPECT_FALSE(QFile::exists(found[0].path));
    EXPECT_EQ(records[0].category, JunkCategory::leftover);
    EXPECT_EQ(records[0].ruleID, "app.uninstall");
    EXPECT_EQ(records[0].ruleTitle, "应用残留");
    EXPECT_EQ(records[0].displayName, "org.x");
    EXPECT_EQ(records[1].state, CleanRecord::State::failed);
    EXPECT_FALSE(records[1].trashedPath);
    EXPECT_TRUE(records[1].failureReason && !records[1].failureReason->isEmpty());
}

TEST_F(AppUninstallTest, OperationSumsWhatReachedTheTrashAndTheMessageCountsIt)
{
    InstalledApp tool = app("Tool", "org.tool");
    tool.bytes = 2'000'000;
    const AppLeftover cache{QUuid::createUuid(), "/h/Library/Caches/org.tool", 1'000'000, "缓存", true, {}};
    const AppLeftover logs{QUuid::createUuid(), "/h/Library/Logs/org.tool", 500'000, "日志", true, {}};

    // The records are built from given paths, so nothing on disk is touched. The sum is 2,000,000
    // + 1,000,000, shown in decimal units as 3 MB.
    const CleanOperation all = AppUninstall::makeOperation(
        {AppUninstall::appMoved(tool, "/t/Tool.app"), AppUninstall::leftoverMoved(cache, "/t/org.tool")});
    EXPECT_EQ(all.bytes, 3'000'000);
    EXPECT_EQ(all.records[0].category, JunkCategory::application);
    EXPECT_EQ(all.records[0].ruleTitle, "应用程序");
    EXPECT_EQ(all.records[0].displayName, "Tool.app");
    EXPECT_EQ(AppUninstall::resultMessage(all), "已移入废纸篓 2 项 · 3 MB");

    // An app moved without a known place in the trash still counts as moved. The 500,000 bytes of
    // the logs stay out of the sum because their move failed.
    const CleanOperation partly =
        AppUninstall::makeOperation({AppUninstall::appMoved(tool, std::nullopt),
                                     AppUninstall::leftoverNotMoved(logs, PlatformError::posix(EACCES))});
    EXPECT_EQ(partly.bytes, 2'000'000);
    EXPECT_EQ(AppUninstall::resultMessage(partly), "已移入废纸篓 1 项 · 2 MB，1 项失败");

    // A size of 0 takes nothing from the count: the message still speaks of one item.
    InstalledApp unmeasured = tool;
    unmeasured.bytes = 0;
    EXPECT_EQ(AppUninstall::resultMessage(AppUninstall::makeOperation({AppUninstall::appMoved(unmeasured, {})})),
              "已移入废纸篓 1 项 · 0 KB");
}

TEST_F(AppUninstallTest, AFailedMoveOfTheBundleSaysWhatComesNext)
{
    const InstalledApp tool = app("Tool", "org.tool");
    const PlatformError denied = PlatformError::fromErrno(EACCES, PlatformError::FileOperation::move, tool.path);
    const PlatformError busy = PlatformError::fromErrno(EBUSY, PlatformError::FileOperation::move, tool.path);
    struct Case
    {
        PlatformError error;
        bool authorized;
        bool cancelled;
        bool retry;
        QString messageStart;
    };
    // A refused permission asks for another try and shows the hint, while a busy file shows its
    // own description and asks for none. The same busy error after an authorized attempt does ask
    // for a retry, and a cancellation is no failure at all.
    const Case cases[] = {
        {denied, false, false, true, "未能卸载「Tool」，已停止关联文件清理。" + permissionHintText()},
        {busy, false, false, false, "未能卸载「Tool」，已停止关联文件清理。" + busy.localizedDescription},
        {busy, true, false, true, "未能完成「Tool」的授权卸载。"},
        {PlatformError::taskCancellation(), true, true, false, "已取消卸载，未继续清理关联文件。"},
    };
    for (const Case &c : cases) {
        const auto failure = AppUninstall::failure(tool, c.error, c.authorized);
        EXPECT_EQ(failure.cancelled, c.cancelled);
        EXPECT_EQ(failure.requiresRetry, c.retry);
        EXPECT_TRUE(failure.message.startsWith(c.messageStart)) << failure.message.toStdString();
        // Cancelling leaves no record, so every other outcome must have one before its fields are
        // read below.
        EXPECT_EQ(failure.record.has_value(), !c.cancelled);
        if (failure.record) {
            EXPECT_EQ(failure.record->state, CleanRecord::State::failed);
            EXPECT_EQ(failure.record->category, JunkCategory::application);
            if (c.authorized) {
                // The record's reason starts with the message shown to the user and may go on with
                // more detail.
                EXPECT_TRUE(failure.record->failureReason->startsWith(failure.message));
            }
        }
    }

    // polkit without an agent: what to do, in the user's words, and no status code of
    // another system.
    const PlatformError noAgent =
        AuthorizedUninstall::polkitError(AuthorizedUninstall::PolkitAnswer::noAgent, QStringLiteral("pkcheck …"), 4242);
    const auto failure = AppUninstall::failure(tool, noAgent, true);
    // The whole message is compared here, not just its start. The 4242 passed above turns up in
    // the suggested command, while the "pkcheck" detail must not show.
    EXPECT_EQ(failure.message,
              QStringLiteral("未能完成「Tool」的授权卸载。无法请求管理员授权：当前会话中没有 polkit 身份验证代理"
                             "（通常由桌面环境提供）。请在桌面会话中启动 Corvane 后重试，或在终端运行“pkttyagent "
                             "--process 4242”并保持它运行，再重试。 关联文件未清理。"));
}

} // namespace
