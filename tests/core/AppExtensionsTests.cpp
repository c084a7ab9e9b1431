/*
 * Covers the path of extension data from the tool's text output to the lists a user sees. A
 * listing goes through parseListing, which reads each kept bundle's Info.plist for its purpose, so
 * tests that check a purpose write bundles into a scratch folder first. The resulting AppExtension
 * values are then sorted, searched and grouped. The last tests run a shell script in the tool's
 * place, which can save its arguments to a file for the test to read back.
 */
#include "Services/AppExtensions.h"

#include "support/ProcessFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// Opening a QFile for writing does not create missing folders, so the parent path is made first.
// The function returns void because ASSERT_TRUE needs that; a failed open leaves only this helper,
// and the calling test goes on. The file is flushed and closed when the QFile goes out of scope,
// so the content can be read as soon as the call returns.
void writeText(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// An extension bundle whose Info.plist holds `extensionDictionary` under NSExtension.
void writeExtension(const QString &bundle, const QByteArray &extensionEntry)
{
    // The entry is pasted in as it is, so it must be well-formed plist XML. An empty entry gives a
    // valid plist that has no NSExtension key.
    writeText(bundle + QStringLiteral("/Contents/Info.plist"), "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>"
                                                               "<key>CFBundleIdentifier</key><string>x</string>"
                                                                   + extensionEntry + "</dict></plist>");
}

// Returns a key with its dictionary, ready to be placed inside the outer dict that writeExtension
// writes. The point is not escaped.
QByteArray pointEntry(const char *point)
{
    return QByteArray("<key>NSExtension</key><dict><key>NSExtensionPointIdentifier</key><string>") + point
           + "</string></dict>";
}

// The recorded text has @HOME@ in place of the home folder. Filling in the caller's scratch home
// lets the paths match both the home passed to parseListing and the bundles written there. A
// function that returns a value cannot use ASSERT_TRUE, so an unreadable fixture is reported and
// an empty text is returned.
QString recordedListing(const QString &home)
{
    QFile file(QStringLiteral(CORVANE_SOURCE_DIR "/tests/fixtures/pluginkit-list.txt"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QString::fromUtf8(file.readAll()).replace(QStringLiteral("@HOME@"), home);
}

// The id is host, dot, name: "Nimbus" and "Share" give "Nimbus.Share", which the search test looks
// for. Version, path and the enabled state keep their defaults.
AppExtension item(const QString &host, const QString &name, ExtensionPurpose purpose = ExtensionPurpose::other)
{
    AppExtension out;
    out.id = host + QLatin1Char('.') + name;
    out.name = name;
    out.hostApp = host;
    out.purpose = purpose;
    return out;
}

// Turns each item into "host/name", so that one comparison checks both the order and the contents.
QStringList names(const QList<AppExtension> &items)
{
    QStringList out;
    for (const AppExtension &one : items)
        out.append(one.hostApp + QLatin1Char('/') + one.name);
    return out;
}

} // namespace

// The whole text must match, including its case. "com.apple.Safari.extension" is safari but
// "com.apple.safari.extension" is other, and "com.apple.FinderSync.extra" does not count as a
// Finder extension because of its beginning.
TEST(ExtensionPurposes, ExtensionPointsMapExactly)
{
    using P = ExtensionPurpose;
    // The optional keeps an absent identifier apart from an empty one; both must end as other.
    const std::pair<std::optional<QString>, P> cases[] = {
        {std::nullopt, P::other},
        {QString(), P::other},
        {QStringLiteral("com.apple.FinderSync"), P::finderSync},
        {QStringLiteral("com.apple.share-services"), P::share},
        {QStringLiteral("com.apple.quicklook.preview"), P::quickLook},
        {QStringLiteral("com.apple.quicklook.thumbnail"), P::quickLook},
        {QStringLiteral("com.apple.intents-service"), P::intents},
        {QStringLiteral("com.apple.widgetkit-extension"), P::widget},
        {QStringLiteral("com.apple.AuthenticationServices.CredentialProviderExtension"), P::password},
        {QStringLiteral("com.apple.Safari.extension"), P::safari},
        {QStringLiteral("com.apple.Safari.web-extension"), P::safari},
        {QStringLiteral("com.apple.safari.extension"), P::other},
        {QStringLiteral("com.apple.fileprovider-nonui"), P::fileProvider},
        {QStringLiteral("com.apple.fileprovider"), P::fileProvider},
        {QStringLiteral("com.apple.diagnostic-extension"), P::diagnostic},
        {QStringLiteral("com.apple.Services"), P::services},
        {QStringLiteral("com.apple.SpotlightImporter"), P::spotlight},
        {QStringLiteral("com.apple.FinderSync.extra"), P::other},
        {QStringLiteral("COM.APPLE.FINDERSYNC"), P::other},
        {QStringLiteral("org.example.anything"), P::other},
    };
    for (const auto &[point, purpose] : cases)
        EXPECT_EQ(ExtensionPurposes::fromExtensionPoint(point), purpose)
            << point.value_or(QStringLiteral("<absent>")).toStdString();
}

TEST(ExtensionPurposes, CasesTitlesSymbolsAndTints)
{
    const auto cases = allCases<ExtensionPurpose>();
    // Stops here on a wrong count, because front and back need a container that is not empty. The
    // table below has one row for each of the 13 cases, so a new purpose needs a new count and a
    // new row.
    ASSERT_EQ(cases.size(), 13u);
    EXPECT_EQ(cases.front(), ExtensionPurpose::finderSync);
    EXPECT_EQ(cases.back(), ExtensionPurpose::other);
    // Raw values are compared with their case, so a capital F is enough to be refused.
    EXPECT_EQ(fromRawValue<ExtensionPurpose>(u"finderSync"), ExtensionPurpose::finderSync);
    EXPECT_FALSE(fromRawValue<ExtensionPurpose>(u"FinderSync"));

    struct Row
    {
        ExtensionPurpose purpose;
        const char *title;
        const char *symbol;
        const char *tint;
    };
    const Row rows[] = {
        {ExtensionPurpose::finderSync, "Finder 同步", "folder", "green"},
        {ExtensionPurpose::share, "分享扩展", "square.and.arrow.up", "blue"},
        {ExtensionPurpose::quickLook, "Quick Look", "eye", "purple"},
        {ExtensionPurpose::intents, "快捷指令", "bolt.fill", "orange"},
        {ExtensionPurpose::widget, "小组件", "square.grid.2x2", "pink"},
        {ExtensionPurpose::password, "密码填充", "key.fill", "teal"},
        {ExtensionPurpose::safari, "Safari 扩展", "safari", "blue"},
        {ExtensionPurpose::fileProvider, "文件提供", "externaldrive", "indigo"},
        {ExtensionPurpose::diagnostic, "诊断扩展", "stethoscope", "red"},
        {ExtensionPurpose::services, "服务菜单", "gearshape.2", "gray"},
        {ExtensionPurpose::spotlight, "Spotlight", "magnifyingglass", "yellow"},
        {ExtensionPurpose::gnomeShell, "GNOME Shell 扩展", "menubar.rectangle", "cyan"},
        {ExtensionPurpose::other, "其它扩展", "puzzlepiece.extension", "secondaryLabel"},
    };
    for (const Row &row : rows) {
        // Titles hold Chinese text and must be decoded as UTF-8. Symbols and tints are plain
        // ASCII, for which QLatin1String is enough.
        EXPECT_EQ(ExtensionPurposes::title(row.purpose), QString::fromUtf8(row.title));
        EXPECT_EQ(ExtensionPurposes::symbolName(row.purpose), QLatin1String(row.symbol));
        EXPECT_EQ(ExtensionPurposes::tintName(row.purpose), QLatin1String(row.tint));
    }
}

TEST(AppExtensionsListing, RecordedOutputKeepsThirdPartyBundlesOfTheTwoFolders)
{
    ScratchFolder scratch;
    const QString home = qs(scratch.folder("home"));
    // This bundle must exist before parsing, since the purpose is read from disk while the listing
    // is parsed. It is the one bundle the test creates, so the purpose of the Pixel Forge item can
    // be found.
    writeExtension(home + QStringLiteral("/Applications/Pixel Forge.app/Contents/PlugIns/ForgePreview.appex"),
                   pointEntry("com.apple.quicklook.thumbnail"));

    const QList<AppExtension> items = AppExtensions::parseListing(recordedListing(home), home);
    // parseListing keeps the order of the listing and does not sort. The count is asserted because
    // the checks below index up to 3.
    ASSERT_EQ(items.size(), 4) << names(items).join(u", ").toStdString();

    EXPECT_EQ(items[0].id, QStringLiteral("com.nimbus.notes.share"));
    EXPECT_EQ(items[0].version, QStringLiteral("4.2.1"));
    EXPECT_EQ(items[0].name, QStringLiteral("NimbusShare"));
    EXPECT_EQ(items[0].hostApp, QStringLiteral("Nimbus Notes"));
    EXPECT_TRUE(items[0].enabled);
    EXPECT_EQ(items[0].purpose, ExtensionPurpose::other); // no readable Info.plist

    EXPECT_EQ(items[1].id, QStringLiteral("com.nimbus.notes.widget"));
    EXPECT_FALSE(items[1].enabled);

    EXPECT_EQ(items[2].id, QStringLiteral("io.pixelforge.quicklook"));
    EXPECT_EQ(items[2].version, QStringLiteral("2.0.1"));
    EXPECT_TRUE(items[2].enabled); // a blank mark
    EXPECT_EQ(items[2].hostApp, QStringLiteral("Pixel Forge"));
    EXPECT_EQ(items[2].purpose, ExtensionPurpose::quickLook);

    EXPECT_EQ(items[3].id, QStringLiteral("org.loose.finder"));
    // The dash is the stored host text, not an empty string. The sorted listing further down has
    // this item first.
    EXPECT_EQ(items[3].hostApp, QStringLiteral("—"));
    EXPECT_EQ(items[3].name, QStringLiteral("Finder Sync"));
}

// One suffix is taken from the end and no more: "A.app.app" becomes "A.app", and the ".appex"
// inside "Photo.appexporter" stays. A path with a "." or ".." component is not listed, wherever it
// would lead. A component that merely starts with dots, such as "..x.app", is an ordinary name.
TEST(AppExtensionsListing, NamesLoseOnlyTheirSuffixAndPathsStayInTheirFolders)
{
    const QString home = QStringLiteral("/home/ann");
    struct Case
    {
        const char *path;
        const char *name; // nullptr: not listed
        const char *host;
    };
    // A null name and an empty one differ: ".app" and ".appex" alone are listed with empty names,
    // while null expects no item at all.
    const Case cases[] = {
        {"/Applications/Tide.apple.app/Contents/PlugIns/Photo.appexporter.appex", "Photo.appexporter", "Tide.apple"},
        {"/Applications/A.app.app/Contents/PlugIns/B.appex.appex", "B.appex", "A.app"},
        {"/Applications/.app/Contents/PlugIns/.appex", "", ""},
        {"/home/ann/Applications/Mapper.app/Contents/PlugIns/Map.appex", "Map", "Mapper"},
        {"/Applications/../System/Library/Share.appex", nullptr, nullptr},
        {"/Applications/../etc/Tool.app/Contents/PlugIns/X.appex", nullptr, nullptr},
        {"/Applications/./Tool.app/Contents/PlugIns/X.appex", nullptr, nullptr},
        {"/home/ann/Applications/../../../etc/X.appex", nullptr, nullptr},
        {"/Applications/Tool.app/Contents/PlugIns/X.appex/..", nullptr, nullptr},
        {"/Applications/..x.app/Contents/PlugIns/X..appex", "X.", "..x"},
    };
    for (const Case &one : cases) {
        // A line holds the mark, the identifier with its version in brackets, then fields
        // separated by tabs, the path being the fourth. ID and DATE only fill the two fields
        // between.
        const QString line = QStringLiteral("+    com.example.x(1.0)\tID\tDATE\t") + QString::fromUtf8(one.path);
        const QList<AppExtension> items = AppExtensions::parseListing(line, home);
        if (!one.name) {
            EXPECT_TRUE(items.isEmpty()) << one.path;
            continue;
        }
        // Without this stop, an empty result would make the items[0] below read out of range.
        ASSERT_EQ(items.size(), 1) << one.path;
        EXPECT_EQ(items[0].name, QString::fromUtf8(one.name)) << one.path;
        EXPECT_EQ(items[0].hostApp, QString::fromUtf8(one.host)) << one.path;
    }

    // Sorting and search see the names whole.
    QList<AppExtension> items = AppExtensions::parseListing(
        QStringLiteral("+ a.one(1)\tI\tD\t/Applications/Tide.apple.app/Contents/PlugIns/Photo.appexporter.appex\n"
                       "+ a.two(1)\tI\tD\t/Applications/Tidal.app/Contents/PlugIns/Z.appex\n"),
        home);
    // "Tidal" comes before "Tide.apple" because "a" precedes "e" at the fourth letter, which
    // reverses the order of the listing.
    AppExtensions::sort(items);
    EXPECT_EQ(names(items), (QStringList{QStringLiteral("Tidal/Z"), QStringLiteral("Tide.apple/Photo.appexporter")}));
    // The search ignores case and matches part of a text. "Photoporter" is what would remain if
    // ".appex" were cut from the middle of the name, so finding it would show that the name had
    // been damaged.
    EXPECT_EQ(AppExtensions::filtered(items, QStringLiteral("photo.appex")).size(), 1);
    EXPECT_TRUE(AppExtensions::filtered(items, QStringLiteral("Photoporter")).isEmpty());
}

TEST(AppExtensionsListing, PurposeFromTheBundle)
{
    ScratchFolder scratch;
    const QString root = qs(scratch.path());
    // Besides two good entries, these hold no NSExtension at all, a string where the dictionary
    // belongs, and an integer where the identifier text belongs. The last three must give other
    // and not an error.
    const std::pair<QByteArray, ExtensionPurpose> cases[] = {
        {pointEntry("com.apple.FinderSync"), ExtensionPurpose::finderSync},
        {pointEntry("com.apple.Safari.web-extension"), ExtensionPurpose::safari},
        {"", ExtensionPurpose::other},
        {"<key>NSExtension</key><string>com.apple.FinderSync</string>", ExtensionPurpose::other},
        {"<key>NSExtension</key><dict><key>NSExtensionPointIdentifier</key><integer>3</integer></dict>",
         ExtensionPurpose::other},
    };
    int index = 0;
    for (const auto &[entry, purpose] : cases) {
        // The counter gives every case its own bundle, E0.appex to E4.appex, so no case reads the
        // plist of another.
        const QString bundle = root + QStringLiteral("/E%1.appex").arg(index++);
        writeExtension(bundle, entry);
        EXPECT_EQ(AppExtensions::purposeOfBundle(bundle), purpose) << entry.toStdString();
    }
    // A plist that breaks off in the middle and a bundle that does not exist both end as other, so
    // a caller gets a purpose in either case.
    writeText(root + QStringLiteral("/Broken.appex/Contents/Info.plist"), "<plist><dict><key>");
    EXPECT_EQ(AppExtensions::purposeOfBundle(root + QStringLiteral("/Broken.appex")), ExtensionPurpose::other);
    EXPECT_EQ(AppExtensions::purposeOfBundle(root + QStringLiteral("/Missing.appex")), ExtensionPurpose::other);
}

TEST(AppExtensionsListing, SortIsStableOnOneKey)
{
    // "beta/Z" and "beta/z" are equal once case is ignored, so only the stability of the sort
    // keeps Z first, as given here. "BETA/a" moves ahead of both through its name.
    QList<AppExtension> items = {item(QStringLiteral("beta"), QStringLiteral("Z")),
                                 item(QStringLiteral("Alpha"), QStringLiteral("b")),
                                 item(QStringLiteral("BETA"), QStringLiteral("a")),
                                 item(QStringLiteral("alpha"), QStringLiteral("A")),
                                 item(QStringLiteral("beta"), QStringLiteral("z"))};
    AppExtensions::sort(items);
    // Hosts ignore case; within a host the name decides; equal keys keep their order.
    EXPECT_EQ(names(items), (QStringList{QStringLiteral("alpha/A"), QStringLiteral("Alpha/b"), QStringLiteral("BETA/a"),
                                         QStringLiteral("beta/Z"), QStringLiteral("beta/z")}));
}

TEST(AppExtensionsListing, SearchAndGroups)
{
    AppExtension share = item(QStringLiteral("Nimbus"), QStringLiteral("Share"), ExtensionPurpose::share);
    // Version and path are set on this item alone, so a query that matches through either of them
    // can find nothing else.
    share.version = QStringLiteral("4.2.1");
    share.path = QStringLiteral("/Applications/Nimbus.app/Contents/PlugIns/Share.appex");
    const AppExtension finder = item(QStringLiteral("Forge"), QStringLiteral("Sync"), ExtensionPurpose::finderSync);
    const AppExtension other = item(QStringLiteral("Forge"), QStringLiteral("Tool"), ExtensionPurpose::other);
    const QList<AppExtension> items = {share, finder, other};

    // The query is trimmed, and a blank one returns everything. The rows then match by host,
    // version, path, id and the title of the purpose; "Finder 同步" occurs in no other field of the
    // Finder item. Matches keep the order of the input, as the two Forge items show.
    const std::pair<QString, QList<AppExtension>> searches[] = {
        {QStringLiteral("   "), items},
        {QStringLiteral(" forge\n"), {finder, other}},
        {QStringLiteral("4.2"), {share}},
        {QStringLiteral("PLUGINS/share"), {share}},
        {QStringLiteral("nimbus.share"), {share}},
        {QStringLiteral("Finder 同步"), {finder}},
        {QStringLiteral("其它"), {other}},
        {QStringLiteral("nothing"), {}},
    };
    for (const auto &[query, expected] : searches)
        EXPECT_EQ(AppExtensions::filtered(items, query), expected) << query.toStdString();

    // The input starts with other and has share twice. Groups follow the order of the purposes,
    // not of the input, purposes without items get no group, and repeated items are kept.
    const QList<ExtensionGroup> groups = AppExtensions::groups({other, share, finder, share});
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0], (ExtensionGroup{ExtensionPurpose::finderSync, {finder}}));
    EXPECT_EQ(groups[1], (ExtensionGroup{ExtensionPurpose::share, {share, share}}));
    EXPECT_EQ(groups[2], (ExtensionGroup{ExtensionPurpose::other, {other}}));
    EXPECT_TRUE(AppExtensions::groups({}).isEmpty());
}

// Runs AppExtensions against a shell script that stands in for the tool. setupWith writes the
// script and points the Setup at it; a script that saves its arguments lets arguments() show what
// was passed.
class FakePluginKit : public ::testing::Test
{
protected:
    AppExtensions::Setup setupWith(const std::string &body)
    {
        AppExtensions::Setup setup;
        setup.tool = qs(scratch.script("pluginkit", body));
        setup.home = home;
        // An upper limit for scripts that end by themselves. The test of a hanging tool shortens
        // it.
        setup.timeoutSeconds = 5;
        return setup;
    }
    // A file that was never written reads as empty text, so a script that did not run shows up as
    // a failed comparison.
    QString arguments() const { return qs(readWholeFile(scratch.file("arguments")).value_or("")); }

    // Must stay declared before home, whose initializer uses it; members are initialized in the
    // order of declaration.
    ScratchFolder scratch;
    QString home = qs(scratch.folder("home"));
};

TEST_F(FakePluginKit, ListsTheRecordedOutputSorted)
{
    writeWholeFile(scratch.file("listing"), recordedListing(home).toStdString());
    // The script saves its arguments, prints the recorded listing and writes a note to standard
    // error. That note must neither become an item nor make the run fail. The quotes keep paths
    // with spaces whole.
    const auto setup = setupWith("echo \"$@\" > '" + scratch.file("arguments") + "'\ncat '" + scratch.file("listing")
                                 + "'\necho 'pluginkit: note' >&2\n");
    const AppExtensions::Listing listing = AppExtensions::list(setup);
    // echo joins the arguments with spaces and adds the newline.
    EXPECT_EQ(arguments(), QStringLiteral("-m -A -v\n"));
    EXPECT_FALSE(listing.toolMissing);
    EXPECT_EQ(names(listing.items),
              (QStringList{QStringLiteral("—/Finder Sync"), QStringLiteral("Nimbus Notes/NimbusShare"),
                           QStringLiteral("Nimbus Notes/NimbusWidget"), QStringLiteral("Pixel Forge/ForgePreview")}));
}

TEST_F(FakePluginKit, FailuresGiveAnEmptyListing)
{
    // The first script prints a good line but exits with 1, so its output must be dropped. In the
    // second, printf turns \377 into the byte 0xFF, which cannot occur in UTF-8, and the listing
    // is dropped as well. In none of these cases is the tool missing, because it did start.
    const std::pair<std::string, std::string> cases[] = {
        {"non-zero exit", "echo '+ a.b(1)\tx\ty\t/Applications/A.app/B.appex'\nexit 1\n"},
        {"invalid UTF-8", "printf '+ a.b(1)\\tx\\ty\\t/Applications/A.app/\\377.appex\\n'\n"},
        {"empty output", "exit 0\n"},
    };
    for (const auto &[label, body] : cases) {
        const AppExtensions::Listing listing = AppExtensions::list(setupWith(body));
        EXPECT_TRUE(listing.items.isEmpty()) << label;
        EXPECT_FALSE(listing.toolMissing) << label;
    }

    // Nothing was created under this path, so the tool cannot be started. Only this case sets
    // toolMissing, which lets a caller tell it from a failed run.
    AppExtensions::Setup missing;
    missing.tool = home + QStringLiteral("/no/pluginkit");
    const AppExtensions::Listing none = AppExtensions::list(missing);
    EXPECT_TRUE(none.items.isEmpty());
    EXPECT_TRUE(none.toolMissing);
    EXPECT_EQ(AppExtensions::run(missing, {}).outcome, AppExtensions::ToolRun::Outcome::missing);
}

TEST_F(FakePluginKit, AHangingToolIsStoppedWithBoundedOutput)
{
    // Writes far more than the cap, then never ends.
    auto setup = setupWith("yes '+ a.b(1)\tx\ty\t/Applications/A.app/B.appex' | head -c 2000000\nexec sleep 60\n");
    setup.timeoutSeconds = 0.5;
    setup.maximumOutputBytes = 4096;
    const AppExtensions::ToolRun run = AppExtensions::run(setup, {QStringLiteral("-m")});
    EXPECT_EQ(run.outcome, AppExtensions::ToolRun::Outcome::failed);
    // The part that was read before the stop is not handed out, so a cut-off listing cannot pass
    // for a full one.
    EXPECT_TRUE(run.text.isEmpty());
}

TEST_F(FakePluginKit, SwitchingPassesTheIdentifierAsOneArgument)
{
    // The bar after each argument makes the boundaries visible, which echo would hide.
    const auto setup = setupWith("printf '%s|' \"$@\" > '" + scratch.file("arguments") + "'\n");
    EXPECT_TRUE(AppExtensions::setEnabled(setup, QStringLiteral("com.example.ext; rm -rf x"), false));
    // Four arguments arrive, and the text with the semicolon and spaces is one of them: no shell
    // splits or runs it. Disabling sends "ignore", enabling sends "use".
    EXPECT_EQ(arguments(), QStringLiteral("-e|ignore|-i|com.example.ext; rm -rf x|"));
    EXPECT_TRUE(AppExtensions::setEnabled(setup, QStringLiteral("com.example.ext"), true));
    EXPECT_EQ(arguments(), QStringLiteral("-e|use|-i|com.example.ext|"));

    // The exit code decides the result: any of the scripts above that ends with 0 gives true, this
    // one gives false.
    EXPECT_FALSE(AppExtensions::setEnabled(setupWith("exit 3\n"), QStringLiteral("com.example.ext"), true));
}
