/*
 * Checks the path from app bundles on disk to the list of updates offered. One test writes small
 * bundles into a scratch folder and loads them through AppInventory, so feed address, store mark
 * and version come from real property lists. The rule tests skip the disk: they build InstalledApp
 * values in memory and pass them to UpdateCheck for choosing candidates, comparing versions,
 * sorting and wording the result. Nothing here makes a network request, so the feed addresses need
 * not exist.
 */
#include "Services/UpdateCheck.h"

#include "support/ProcessFixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// The keys go into the dict as raw XML, so a caller can also pass a malformed or wrongly typed
// entry. A failed ASSERT_TRUE leaves only this helper: the failure is recorded, but the calling
// test carries on with its next line.
void writeBundle(const QString &path, const QString &keys, bool appStore = false)
{
    QDir().mkpath(path + QStringLiteral("/Contents"));
    QFile plist(path + QStringLiteral("/Contents/Info.plist"));
    ASSERT_TRUE(plist.open(QIODevice::WriteOnly));
    plist.write(
        QStringLiteral("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>%1</dict></plist>").arg(keys).toUtf8());
    // The receipt is created with no content, so the store mark expected later must come from the
    // file being there and not from what it holds.
    if (appStore) {
        QDir().mkpath(path + QStringLiteral("/Contents/_MASReceipt"));
        QFile receipt(path + QStringLiteral("/Contents/_MASReceipt/receipt"));
        ASSERT_TRUE(receipt.open(QIODevice::WriteOnly));
    }
}

// Neither argument is escaped: a value holding & or < would make the whole property list invalid
// XML.
QString key(const char *name, const QString &value)
{
    return QStringLiteral("<key>%1</key><string>%2</string>").arg(QLatin1String(name), value);
}

// A null feed leaves feedURL unset, which is different from setting an empty address. The id
// follows from the name: "A" becomes /Applications/A.app, the path the update is later compared
// with.
InstalledApp app(const QString &name, const QString &version, const char *feed, bool appStore = false)
{
    InstalledApp out;
    out.id = QStringLiteral("/Applications/") + name + QStringLiteral(".app");
    out.name = name;
    out.version = version;
    if (feed)
        out.feedURL = QUrl(QString::fromLatin1(feed));
    out.isAppStore = appStore;
    return out;
}

} // namespace

TEST(UpdateCheckInventory, FeedAddressAndAppStoreReceipt)
{
    ScratchFolder scratch;
    const QString root = QString::fromStdString(scratch.folder("Applications"));
    writeBundle(root + QStringLiteral("/Feed.app"),
                key("CFBundleIdentifier", QStringLiteral("org.feed"))
                    + key("SUFeedURL", QStringLiteral("https://feed.test/appcast.xml"))
                    + key("CFBundleShortVersionString", QStringLiteral("1.9")));
    writeBundle(root + QStringLiteral("/Store.app"),
                key("CFBundleIdentifier", QStringLiteral("org.store"))
                    + key("SUFeedURL", QStringLiteral("https://store.test/a.xml")),
                true);
    // The feed key is present but holds a number, and the bundle has no version, so this one app
    // serves both the feed check and the "0" version check below.
    writeBundle(root + QStringLiteral("/Odd.app"), key("CFBundleIdentifier", QStringLiteral("org.odd"))
                                                       + QStringLiteral("<key>SUFeedURL</key><integer>3</integer>"));
    // Unlike Odd, the value has the right type here, and it is the text itself that must be turned
    // down as an address.
    writeBundle(root + QStringLiteral("/Spaces.app"), key("CFBundleIdentifier", QStringLiteral("org.spaces"))
                                                          + key("SUFeedURL", QStringLiteral("not a url at all")));
    writeBundle(root + QStringLiteral("/Local.app"), key("CFBundleIdentifier", QStringLiteral("org.local"))
                                                         + key("SUFeedURL", QStringLiteral("file:///tmp/feed.xml")));

    const QList<InstalledApp> apps = AppInventory::load({{root}}, {});
    ASSERT_EQ(apps.size(), 5);
    // Looking apps up by name keeps the checks free of the order in which the inventory returns
    // them. The bundles give no name of their own, so the keys are the folder names without .app.
    QHash<QString, InstalledApp> byName;
    for (const InstalledApp &one : apps)
        byName.insert(one.name, one);
    EXPECT_EQ(byName[QStringLiteral("Feed")].feedURL, QUrl(QStringLiteral("https://feed.test/appcast.xml")));
    EXPECT_FALSE(byName[QStringLiteral("Feed")].isAppStore);
    EXPECT_TRUE(byName[QStringLiteral("Store")].isAppStore);
    EXPECT_FALSE(byName[QStringLiteral("Odd")].feedURL);
    EXPECT_FALSE(byName[QStringLiteral("Spaces")].feedURL);
    // Any scheme is kept here; the fetcher makes no request for it.
    EXPECT_EQ(byName[QStringLiteral("Local")].feedURL, QUrl(QStringLiteral("file:///tmp/feed.xml")));
    // An app without a version counts as "0", so that it can still be compared with a release.
    EXPECT_EQ(UpdateCheck::installedVersion(byName[QStringLiteral("Odd")]), QStringLiteral("0"));
    EXPECT_EQ(UpdateCheck::installedVersion(byName[QStringLiteral("Feed")]), QStringLiteral("1.9"));
}

TEST(UpdateCheckRules, CandidatesAreTheFirstTwentyFeedsOutsideTheAppStore)
{
    QList<InstalledApp> apps = {app(QStringLiteral("NoFeed"), QStringLiteral("1"), nullptr),
                                app(QStringLiteral("Store"), QStringLiteral("1"), "https://s.test/a", true),
                                app(QStringLiteral("File"), QStringLiteral("1"), "file:///tmp/a")};
    // With File there are 26 apps that qualify, six more than the limit. File takes the first
    // place and App0 to App18 the other 19, which is why App18 comes last.
    for (int i = 0; i < 25; ++i)
        apps.append(app(QStringLiteral("App%1").arg(i), QStringLiteral("1"), "https://a.test/feed"));
    const QList<InstalledApp> chosen = UpdateCheck::candidates(apps);
    ASSERT_EQ(chosen.size(), 20);
    EXPECT_EQ(chosen.first().name, QStringLiteral("File")); // uses up a place, never requested
    EXPECT_EQ(chosen.last().name, QStringLiteral("App18"));
}

TEST(UpdateCheckRules, UpdatesSortAndNote)
{
    const FeedRelease r200{QStringLiteral("2.0.0"), std::nullopt};
    const FeedRelease r110{QStringLiteral("1.10"), QUrl(QStringLiteral("https://e.test/d.zip"))};
    // 2.0 and 2.0.0 are the same version, so the missing third part must not make the release look
    // newer.
    EXPECT_FALSE(UpdateCheck::updateFor(app(QStringLiteral("A"), QStringLiteral("2.0"), "https://a"), r200));
    EXPECT_FALSE(UpdateCheck::updateFor(app(QStringLiteral("A"), QStringLiteral("1.9"), "https://a"), std::nullopt));
    // The parts are compared as numbers: 10 is above 9, so 1.10 is newer than 1.9. Compared as
    // text, "1.10" would sort before "1.9" and the update would be missed.
    const auto update = UpdateCheck::updateFor(app(QStringLiteral("A"), QStringLiteral("1.9"), "https://a"), r110);
    // Has to stop the test when there is no update, because the next line dereferences the
    // optional.
    ASSERT_TRUE(update);
    EXPECT_EQ(*update, (AppUpdate{QStringLiteral("/Applications/A.app"),
                                  QStringLiteral("A"),
                                  QStringLiteral("1.9"),
                                  QStringLiteral("1.10"),
                                  QUrl(QStringLiteral("https://e.test/d.zip")),
                                  {},
                                  false}));
    // A dash in place of a version has no number in it and is treated as "0", so release 1.0
    // counts as newer and the update reports "0", not the dash.
    const auto unversioned = UpdateCheck::updateFor(app(QStringLiteral("B"), QStringLiteral("—"), "https://b"),
                                                    FeedRelease{QStringLiteral("1.0"), std::nullopt});
    ASSERT_TRUE(unversioned);
    EXPECT_EQ(unversioned->currentVersion, QStringLiteral("0"));

    QList<AppUpdate> updates;
    // The names are added out of order, with two that differ only in case, so the expected list
    // also fixes that "Alpha" comes before "alpha".
    for (const char *name : {"beta", "Alpha", "gamma", "alpha"})
        updates.append(
            {QString::fromLatin1(name) + QStringLiteral(".app"), QString::fromLatin1(name), {}, {}, {}, {}, false});
    UpdateCheck::sortByName(updates);
    QStringList order;
    for (const AppUpdate &one : updates)
        order.append(one.name);
    EXPECT_EQ(order, (QStringList{QStringLiteral("Alpha"), QStringLiteral("alpha"), QStringLiteral("beta"),
                                  QStringLiteral("gamma")}));

    // Zero has a sentence of its own instead of a count of 0; other counts, such as 12, are put
    // into the text.
    EXPECT_EQ(UpdateCheck::resultNote(0), QStringLiteral("没有发现可更新的应用（appcast 与 Flatpak）。"));
    EXPECT_EQ(UpdateCheck::resultNote(12), QStringLiteral("发现 12 个可更新应用。"));
}
