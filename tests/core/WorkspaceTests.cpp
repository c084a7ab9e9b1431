/*
 * Checks how property lists are read, how an application is found by its identifier, and how a
 * cache folder is traced to the application that owns it. The lookup tests first write bundles and
 * desktop entries into a scratch tree, then build a Workspace over those folders and query it, so
 * the results do not depend on what the machine has installed. The cache-owner tests pass that
 * same Workspace on, together with a home path that is only text. The Exec, name and default-root
 * tests call Workspace's static functions and need no tree. UI language, home folder and
 * environment variables are process-wide, so a test that changes them also puts them back.
 */
#include "Foundation/Localization.h"
#include "Platform/HomeFolder.h"
#include "Platform/PropertyList.h"
#include "Platform/Workspace.h"
#include "Platform/CacheOwner.h"
#include "support/ModelsFixtures.h"
#include "support/FifoRelease.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <sys/time.h>

namespace {

// Moves a folder's modification date into the past, so that the next change shows.
void ageFolder(const QString &path)
{
    // Access and modification time both become 1,000,000,000 seconds after the epoch, in September
    // 2001. That is so far back that a later change to the folder gives it a different date even
    // where the filesystem stores coarse timestamps.
    const timeval times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    // A fatal assertion returns from this helper only, which is why the function must be void. The
    // calling test is marked as failed but carries on.
    ASSERT_EQ(utimes(QFile::encodeName(path).constData(), times), 0);
}

} // namespace

// Covers each value type once and checks the Qt type that it arrives as. The non-ASCII name also
// shows that the text is decoded as UTF-8.
TEST(PropertyList, ReadsXmlValuesOfEveryKind)
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>Name</key><string>Café 应用</string>
  <key>Count</key><integer>42</integer>
  <key>Negative</key><integer>-3</integer>
  <key>Ratio</key><real>0.25</real>
  <key>On</key><true/>
  <key>Off</key><false/>
  <key>When</key><date>2024-01-02T03:04:05Z</date>
  <key>Blob</key><data>AAEC</data>
  <key>List</key><array><string>a</string><integer>1</integer></array>
  <key>Nested</key><dict><key>Inner</key><string>x</string></dict>
</dict></plist>)";
    const auto map = PropertyList::parseDictionary(xml);
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->value("Name").toString(), "Café 应用");
    EXPECT_EQ(map->value("Count").toLongLong(), 42);
    EXPECT_EQ(map->value("Negative").toLongLong(), -3);
    EXPECT_DOUBLE_EQ(map->value("Ratio").toDouble(), 0.25);
    // The type is checked as well as the value, because toBool() would also accept a nonzero
    // number or a string such as "true".
    EXPECT_EQ(map->value("On").typeId(), QMetaType::Bool);
    EXPECT_TRUE(map->value("On").toBool());
    EXPECT_FALSE(map->value("Off").toBool());
    // The trailing Z in the date means UTC, so the expected value has to be built in UTC too. In
    // local time the comparison would depend on the machine's time zone.
    EXPECT_EQ(map->value("When").toDateTime(), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC));
    // The length is given explicitly because the data begins with a zero byte, at which a plain C
    // string would already end.
    EXPECT_EQ(map->value("Blob").toByteArray(), QByteArray("\x00\x01\x02", 3));
    // The outer parentheses keep the preprocessor from splitting the braced list at its comma into
    // a further macro argument.
    EXPECT_EQ(map->value("List").toList(), (QVariantList{QString("a"), qint64(1)}));
    EXPECT_EQ(map->value("Nested").toMap().value("Inner").toString(), "x");
}

TEST(PropertyList, ReadsBinaryAndRejectsGarbage)
{
    const auto map = PropertyList::parseDictionary(ModelsFixtures::binaryInfoPlist());
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(map->value("CFBundleIdentifier").toString(), "com.example.Binary");
    EXPECT_EQ(map->value("LSMinimumSystemVersion").toLongLong(), 10);
    EXPECT_TRUE(map->value("Flag").toBool());
    EXPECT_EQ(map->value("Arr").toList(), (QVariantList{1.5, QString("x")}));

    EXPECT_EQ(PropertyList::parse(""), std::nullopt);
    EXPECT_EQ(PropertyList::parse("not a property list"), std::nullopt);
    // A binary property list is read from the trailer in its last 32 bytes. Keeping only the first
    // 40 bytes leaves a valid beginning but loses that trailer, so the reader has to notice the
    // cut instead of reading past the end.
    EXPECT_EQ(PropertyList::parse(ModelsFixtures::binaryInfoPlist().left(40)), std::nullopt);
    // The XML is well formed, but its top level is an array, and parseDictionary() accepts nothing
    // but a dictionary there.
    EXPECT_EQ(PropertyList::parseDictionary(R"(<plist version="1.0"><array/></plist>)"), std::nullopt);
    EXPECT_EQ(PropertyList::load("/nonexistent/Info.plist"), std::nullopt);
}

// Gives each test its own empty tree with a system and a user application folder and one folder of
// desktop entries. GoogleTest makes a new fixture object per test, so nothing written by one test
// is seen by another.
class WorkspaceLookup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() keeps the test body from running, so no test writes to paths
        // built from an empty root.
        ASSERT_TRUE(m_root.isValid());
        m_system = m_root.path() + "/Applications";
        m_user = m_root.path() + "/home/Applications";
        m_desktop = m_root.path() + "/share/applications";
        QDir().mkpath(m_system);
        QDir().mkpath(m_user);
        QDir().mkpath(m_desktop);
    }

    // Application folders come first, then the desktop-entry folders. The system folder stands
    // ahead of the user's, and the duplicate-identifier test depends on that order.
    Workspace::Roots roots() const { return {{m_system, m_user}, {m_desktop}}; }

    // Deletes the whole tree when the fixture is destroyed, so the paths below are valid only as
    // long as the test runs.
    QTemporaryDir m_root;
    QString m_system;
    QString m_user;
    QString m_desktop;
};

TEST_F(WorkspaceLookup, FindsBundlesByIdentifier)
{
    const QString safari = ModelsFixtures::writeAppBundle(m_system, "Safari", "com.apple.Safari");
    // This bundle lies one level deeper, in a subfolder of the system folder, and has to be found
    // there as well.
    const QString terminal = ModelsFixtures::writeAppBundle(m_system + "/Utilities", "Terminal", "com.apple.Terminal");
    const QString shadow = ModelsFixtures::writeAppBundle(m_user, "Safari Copy", "com.apple.Safari");
    // The name has a dot of its own. Only the ".app" ending may be dropped, so the display name
    // expected below is "Tool.Pro" and not "Tool".
    const QString binary = m_user + "/Tool.Pro.app";
    ModelsFixtures::writeFile(binary + "/Contents/Info.plist", ModelsFixtures::binaryInfoPlist());
    // A bundle whose property list cannot be parsed must be passed over without hiding its
    // neighbours in the same folder.
    ModelsFixtures::writeFile(m_system + "/Broken.app/Contents/Info.plist", "garbage");
    const Workspace workspace(roots());

    // Two bundles carry this identifier, one in each application folder. The one from the folder
    // listed first in the roots is expected.
    const auto found = workspace.application("com.apple.Safari");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->path, safari);
    EXPECT_EQ(found->displayName, "Safari");
    // The bundle was written as "com.apple.Terminal", so this lookup in lower case shows that
    // letter case does not matter in identifiers.
    EXPECT_EQ(workspace.applicationPath("com.apple.terminal"), terminal);
    const auto tool = workspace.application("com.example.Binary");
    ASSERT_TRUE(tool.has_value());
    EXPECT_EQ(tool->displayName, "Tool.Pro");
    EXPECT_EQ(workspace.application("com.example.Missing"), std::nullopt);
    EXPECT_EQ(workspace.application(""), std::nullopt);
    // Followed as a path from the system folder, this text would lead back to a folder that
    // exists. Finding nothing shows that an identifier is not resolved that way.
    EXPECT_EQ(workspace.application("../Applications"), std::nullopt);
}

TEST_F(WorkspaceLookup, DesktopEntriesByReverseDomainName)
{
    // Three traps lie in this entry: a German name stands before the plain one, "\s" is the
    // format's escape for a space, and a later action group has a Name of its own. The expected
    // result is "GNOME Maps", from the main group's plain Name.
    ModelsFixtures::writeFile(m_desktop + "/org.gnome.Maps.desktop",
                              "# comment\n[Desktop Entry]\nType=Application\nName[de]=Karten\nName=GNOME\\sMaps\n"
                              "Exec=gnome-maps\n[Desktop Action new]\nName=New\n");
    ModelsFixtures::writeFile(m_desktop + "/org.example.Hidden.desktop",
                              "[Desktop Entry]\nType=Application\nName=Hidden\nHidden=true\n");
    // An entry of a type other than Application is no application, even though its file name has
    // the right form.
    ModelsFixtures::writeFile(m_desktop + "/org.example.Link.desktop", "[Desktop Entry]\nType=Link\nName=Link\n");
    ModelsFixtures::writeFile(m_desktop + "/org.example.Both.desktop",
                              "[Desktop Entry]\nType=Application\nName=Entry\n");
    // Bundle and desktop entry share one identifier here, and the lookup is expected to prefer the
    // bundle.
    const QString bundle = ModelsFixtures::writeAppBundle(m_system, "Both", "org.example.Both");
    const Workspace workspace(roots());

    const auto maps = workspace.application("org.gnome.Maps");
    ASSERT_TRUE(maps.has_value());
    EXPECT_EQ(maps->displayName, "GNOME Maps");
    EXPECT_EQ(maps->path, m_desktop + "/org.gnome.Maps.desktop");
    EXPECT_EQ(workspace.application("org.example.Hidden"), std::nullopt);
    EXPECT_EQ(workspace.application("org.example.Link"), std::nullopt);
    EXPECT_EQ(workspace.applicationPath("org.example.Both"), bundle);
}

TEST_F(WorkspaceLookup, IndexFollowsInstallsAndRemovals)
{
    ModelsFixtures::writeAppBundle(m_system, "First", "com.example.First");
    // The folders get an old date before the Workspace first looks at them. Without this, an
    // install within the same timestamp tick could leave the date as it was, and the change would
    // not show.
    ageFolder(m_system);
    ageFolder(m_system + "/First.app");
    const Workspace workspace(roots());
    EXPECT_TRUE(workspace.application("com.example.First").has_value());
    // Asking for the missing application before it is installed matters: if the miss were
    // remembered for good, the same question after the install would fail.
    EXPECT_FALSE(workspace.application("com.example.Later").has_value());

    // Creating the bundle adds an entry to the system folder, which moves that folder's
    // modification date from 2001 to now.
    ModelsFixtures::writeAppBundle(m_system, "Later", "com.example.Later");
    EXPECT_TRUE(workspace.application("com.example.Later").has_value());

    // Set back once more, so that the removal below changes the date again. The lookup in between
    // makes the Workspace see the folder in its aged state while First is still there.
    ageFolder(m_system);
    EXPECT_TRUE(workspace.application("com.example.First").has_value());
    ASSERT_TRUE(QDir(m_system + "/First.app").removeRecursively());
    EXPECT_FALSE(workspace.application("com.example.First").has_value());
}

TEST_F(WorkspaceLookup, CacheOwnerNeedsABundleIdentifierFolderUnderTheHomeCaches)
{
    const QString safari = ModelsFixtures::writeAppBundle(m_system, "Safari", "com.apple.Safari");
    const Workspace workspace(roots());
    const QString home = "/Users/u";

    const auto owner = cacheOwnerApplication("/Users/u/Library/Caches/com.apple.Safari/fsCachedData", home, workspace);
    EXPECT_EQ(owner, (CacheOwnerApplication{"Safari", safari}));
    // The home path may end in a slash, and the identifier's folder itself counts just like a path
    // beneath it.
    EXPECT_EQ(cacheOwnerApplication("/Users/u/Library/Caches/com.apple.Safari", "/Users/u/", workspace), owner);

    // In order: a folder not named by an identifier, the caches folder with and without a slash,
    // an identifier with no application, another user's home, and a path with a "." element, which
    // is not normalised before it is compared.
    for (const char *path : {"/Users/u/Library/Caches/Google/Chrome", "/Users/u/Library/Caches/",
                             "/Users/u/Library/Caches", "/Users/u/Library/Caches/com.example.None/x",
                             "/Users/v/Library/Caches/com.apple.Safari", "/Users/u/Library/./Caches/com.apple.Safari"})
        EXPECT_EQ(cacheOwnerApplication(QString::fromUtf8(path), home, workspace), std::nullopt) << path;
}

// The program is the last path element of the command once quoting is undone. For "env -u
// SESSION_MANAGER GDK_BACKEND=x11 slack", env, its option with the option's argument and the
// assignment are all skipped, which leaves "slack". Shells, interpreters and flatpak give no
// result, since their own names say nothing about the application they start.
TEST(Workspace, ExecProgramNamesTheApplicationItRuns)
{
    const struct
    {
        const char *exec;
        // Empty when the line names no application or cannot be parsed. An error in a later word
        // counts too: "tool "arg" gives nothing although its first word is complete.
        std::optional<QString> program;
    } cases[] = {
        {"gnome-maps %U", QStringLiteral("gnome-maps")},
        {"/usr/bin/code --unity-launch %F", QStringLiteral("code")},
        {"\"/opt/My App/bin/my-app\" --new-window", QStringLiteral("my-app")},
        {"env BAMF_DESKTOP_FILE_HINT=/var/lib/snapd/desktop/applications/firefox_firefox.desktop /snap/bin/firefox %u",
         QStringLiteral("firefox")},
        {"env -u SESSION_MANAGER GDK_BACKEND=x11 slack", QStringLiteral("slack")},
        {"/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=gnome-maps org.gnome.Maps", std::nullopt},
        // A D-Bus activated entry names the application id it launches.
        {"gapplication launch org.gnome.Maps %U", QStringLiteral("org.gnome.Maps")},
        {"/usr/bin/gapplication launch org.gnome.Weather", QStringLiteral("org.gnome.Weather")},
        {"gapplication list-apps", std::nullopt},
        {"gapplication launch", std::nullopt},
        {"gapplication launch %U", std::nullopt},
        {"sh -c \"exec tool\"", std::nullopt},
        {"python3 /opt/thing/main.py", std::nullopt},
        {"env", std::nullopt},
        {"", std::nullopt},
        {"%U", std::nullopt},
        // Words end at spaces, tabs and line feeds only, as GLib splits them; other Unicode
        // spaces are part of the word.
        {"my\u00a0app --x", QStringLiteral("my\u00a0app")},
        {"tool\u2003mode %U", QStringLiteral("tool\u2003mode")},
        {"tool\u200aextra", QStringLiteral("tool\u200aextra")},
        {"a\vb c", QStringLiteral("a\vb")},
        {"a\fb c", QStringLiteral("a\fb")},
        {"\t tool\t%F", QStringLiteral("tool")},
        {"\ntool\narg", QStringLiteral("tool")},
        // Quoting the desktop-entry format leaves undefined, read as GLib reads it.
        {"'/opt/My App/bin/my-app' --new", QStringLiteral("my-app")},
        {"/opt/My\\ App/bin/my-app %U", QStringLiteral("my-app")},
        {"my\\-app", QStringLiteral("my-app")},
        {"\"/opt/x/a\\qb\" %U", QStringLiteral("a\\qb")},
        {"\"/opt/x/a\\\"b\"", QStringLiteral("a\"b")},
        {"/opt/\"x y\"/'z w'/tool", QStringLiteral("tool")},
        {"'' tool", std::nullopt},
        {"env '' tool", std::nullopt},
        {"tool\\\nname", QStringLiteral("toolname")},
        {"tool#1 %U", QStringLiteral("tool#1")},
        {"#tool", std::nullopt},
        {"# comment\ntool", QStringLiteral("tool")},
        {"'tool", std::nullopt},
        {"\"tool", std::nullopt},
        {"tool \"arg", std::nullopt},
        {"tool \\", std::nullopt},
        // A comment's "#" that the text ends with is a quote never closed to GLib.
        {"tool #", std::nullopt},
        {"tool\n#", std::nullopt},
        {"tool #x", QStringLiteral("tool")},
        {"tool\t#", QStringLiteral("tool")},
    };
    // The literals are UTF-8 and must be decoded as such, or the rows with Unicode spaces would
    // test other characters. Streaming the command names the failing row, as the loop itself does
    // not.
    for (const auto &c : cases)
        EXPECT_EQ(Workspace::execProgram(QString::fromUtf8(c.exec)), c.program) << c.exec;
}

// Each line as GLib 2.74.6 (Debian 12's libglib2.0-0 2.74.6-2+deb12u9) reads it: g_shell_parse_argv,
// and g_desktop_app_info_new_from_filename over an entry "Exec=<value>" (which refuses every
// value that the first refuses).
TEST(Workspace, ExecArgumentsAreWhatGLibParses)
{
    // A backslash depends on the quoting around it. Unquoted, a\qb becomes aqb. In double quotes
    // it stays a\qb, because there the backslash escapes only a few characters, the double quote
    // among them. In single quotes it is always kept. A "#" starts a comment only at the beginning
    // of a word, so "foo#" stays whole.
    const struct
    {
        const char *exec;
        // No value means that the line is refused, which differs from a list with no words. An
        // empty line and one of a single space are refused.
        std::optional<QStringList> arguments;
    } cases[] = {
        {"foo #bar", QStringList{"foo"}},
        {"foo # x", QStringList{"foo"}},
        {"foo # ", QStringList{"foo"}},
        {"foo#", QStringList{"foo#"}},
        {"foo #\nbar", QStringList{"foo", "bar"}},
        {"true\t#", QStringList{"true", "#"}},
        {"foo \"a b\"", QStringList{"foo", "a b"}},
        {"foo 'a b'", QStringList{"foo", "a b"}},
        {"foo\\ bar", QStringList{"foo bar"}},
        {"foo \"a\\\"b\"", QStringList{"foo", "a\"b"}},
        {"foo 'a\\b'", QStringList{"foo", "a\\b"}},
        {"foo \"a\\qb\"", QStringList{"foo", "a\\qb"}},
        {"true a\\qb", QStringList{"true", "aqb"}},
        {"foo ;bar", QStringList{"foo", ";bar"}},
        {"\"/opt/My App/run\" %U", QStringList{"/opt/My App/run", "%U"}},
        // Refused: "Text ended before matching quote was found for #.", "… for \".", "Text ended
        // just after a “\” character.", "Text was empty (or contained only whitespace)".
        {"foo #", std::nullopt},
        {"true\n#", std::nullopt},
        {"#", std::nullopt},
        {"foo \"a", std::nullopt},
        {"foo a\\", std::nullopt},
        {"#foo", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Workspace::execArguments(QString::fromUtf8(c.exec)), c.arguments) << c.exec;
}

// Matches folder names against several features of an entry: its id, its program, its window
// class, its icon and its name. The entries are chosen so that most rows can be reached by only
// some of these.
TEST_F(WorkspaceLookup, LinuxCacheFoldersTakeTheirOwnerFromDesktopEntries)
{
    // Lines of Debian 12's own entries: gnome-maps 43.5-2~deb12u1 (org.gnome.Maps.desktop),
    // transmission-gtk 3.00-2.1+deb12u1 (transmission-gtk.desktop) and remmina 1.4.29+dfsg-1
    // (org.remmina.Remmina.desktop, and org.remmina.Remmina-file.desktop, which sorts first).
    ModelsFixtures::writeFile(m_desktop + "/org.gnome.Maps.desktop",
                              "[Desktop Entry]\nName[zh_CN]=地图\nName=Maps\n"
                              "Exec=gapplication launch org.gnome.Maps %U\nIcon=org.gnome.Maps\n"
                              "Type=Application\nDBusActivatable=true\n");
    // The action group has a Name and an Exec of its own. Neither may replace those of the main
    // group, so the owner is expected to be called "Transmission".
    ModelsFixtures::writeFile(m_desktop + "/transmission-gtk.desktop",
                              "[Desktop Entry]\nName=Transmission\nExec=transmission-gtk %U\nIcon=transmission\n"
                              "TryExec=transmission-gtk\nType=Application\nActions=Pause;Minimize;\n\n"
                              "[Desktop Action Pause]\nName=Start Transmission with All Torrents Paused\n"
                              "Exec=transmission-gtk --paused\n");
    ModelsFixtures::writeFile(m_desktop + "/org.remmina.Remmina.desktop",
                              "[Desktop Entry]\nName=Remmina\nName[zh_CN]=Remmina\n"
                              "GenericName[zh_CN]=远程桌面客户端\nTryExec=remmina-file-wrapper\n"
                              "Exec=remmina-file-wrapper %U\nIcon=org.remmina.Remmina\nType=Application\n"
                              "StartupWMClass=org.remmina.Remmina\nActions=Kiosk;Profile;Tray;Quit;\n");
    // Shares its icon and its wrapper program with the entry above, so those two cannot tell them
    // apart. A folder called "remmina" must still go to org.remmina.Remmina, whose id ends in that
    // word, and not to "Remmina Connect".
    ModelsFixtures::writeFile(m_desktop + "/org.remmina.Remmina-file.desktop",
                              "[Desktop Entry]\nType=Application\nName=Remmina Connect\nTryExec=/usr/bin/remmina\n"
                              "Exec=remmina-file-wrapper -c %U\nIcon=org.remmina.Remmina\nActions=Edit;\n"
                              "NoDisplay=true\n\n[Desktop Action Edit]\nName=Remmina Edit\n"
                              "Exec=/usr/bin/remmina -e %U\n");
    ModelsFixtures::writeFile(m_desktop + "/code.desktop",
                              "[Desktop Entry]\nType=Application\nName=Visual Studio Code\nStartupWMClass=Code\n"
                              "Exec=/usr/share/code/code --unity-launch %F\n");
    ModelsFixtures::writeFile(
        m_desktop + "/org.videolan.VLC.desktop",
        "[Desktop Entry]\nType=Application\nName=VLC\nExec=/usr/bin/vlc --started-from-file %U\n");
    // A Flatpak export runs flatpak, which names no application folder.
    ModelsFixtures::writeFile(m_desktop + "/org.example.Viewer.desktop",
                              "[Desktop Entry]\nType=Application\nName=Viewer\n"
                              "Exec=/usr/bin/flatpak run --branch=stable org.example.Viewer\n");
    // The id's last element is two words run together. Split where the capitals are, "TextTool"
    // matches the folder "text-tool", and with the element before it "example-text-tool".
    ModelsFixtures::writeFile(m_desktop + "/org.example.TextTool.desktop",
                              "[Desktop Entry]\nName=Text Tool\nExec=gapplication launch org.example.TextTool\n"
                              "Type=Application\nDBusActivatable=true\n");
    ModelsFixtures::writeFile(m_desktop + "/gone.desktop",
                              "[Desktop Entry]\nType=Application\nName=Gone\nHidden=true\n");
    // Aged after the last entry is written and before the first lookup, so that the install and
    // the removal near the end of the test change the folder's date.
    ageFolder(m_desktop);
    const LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    // Held in an optional so that the test can end the override early with reset(). Constructing
    // it in place means that the override need not be copied or moved.
    std::optional<LocalizationBundle::ScopedMainOverride> language{std::in_place, chinese};
    const Workspace workspace(roots());
    // This home is never created. The paths under it are compared as text, while the desktop
    // entries come from the scratch tree.
    const QString home = "/home/u";
    const CacheOwnerApplication code{"Visual Studio Code", m_desktop + "/code.desktop"};
    const CacheOwnerApplication vlc{"VLC", m_desktop + "/org.videolan.VLC.desktop"};
    const CacheOwnerApplication viewer{"Viewer", m_desktop + "/org.example.Viewer.desktop"};
    // The expected name is the entry's Name[zh_CN], since the override above sets the UI language
    // to zh-Hans.
    const CacheOwnerApplication maps{"地图", m_desktop + "/org.gnome.Maps.desktop"};
    const CacheOwnerApplication transmission{"Transmission", m_desktop + "/transmission-gtk.desktop"};
    const CacheOwnerApplication remmina{"Remmina", m_desktop + "/org.remmina.Remmina.desktop"};
    const CacheOwnerApplication textTool{"Text Tool", m_desktop + "/org.example.TextTool.desktop"};

    const struct
    {
        const char *path;
        std::optional<CacheOwnerApplication> owner;
    } cases[] = {
        {"/home/u/.cache/code/x", code},             // the entry's id
        {"/home/u/.config/Code/Cache/data_0", code}, // its window class, whatever the case
        {"/home/u/.cache/vlc/art", vlc},             // its program
        {"/home/u/.cache/org.gnome.Maps", maps},     // its Name in the UI language
        {"/home/u/.var/app/org.gnome.Maps/cache", maps},
        {"/home/u/.cache/gapplication", std::nullopt},                // the launcher of D-Bus activated entries
        {"/home/u/.config/transmission/settings.json", transmission}, // its Icon
        {"/home/u/.cache/transmission/favicons", transmission},
        {"/home/u/.cache/transmission-gtk", transmission},
        {"/home/u/.config/remmina/remmina.pref", remmina}, // its id's last element, past a wrapper
        {"/home/u/.cache/remmina", remmina},
        {"/home/u/.var/app/org.example.Viewer/cache/x", viewer}, // a Flatpak id
        {"/home/u/.cache/flatpak/x", std::nullopt},              // the launcher is no owner
        {"/home/u/.cache/gone/x", std::nullopt},                 // a hidden entry counts for nothing
        {"/home/u/.cache/unknown-tool/x", std::nullopt},
        {"/home/u/.cache/", std::nullopt},
        {"/home/u/.cache", std::nullopt},
        {"/home/u/.local/share/vlc/ml.xspf", vlc},
        {"/home/u/.local/share/remmina/x.remmina", remmina}, // Remmina's profiles
        {"/home/u/.cache/gnome-maps/tiles", maps},           // the id's last two elements
        {"/home/u/.local/share/gnome-maps", maps},
        {"/home/u/.cache/maps", maps},                  // its Name
        {"/home/u/.cache/example-text-tool", textTool}, // with the words of the last
        {"/home/u/.cache/text-tool", textTool},
        {"/home/u/.config/visual-studio-code", code}, // its Name with hyphens
        {"/home/u/.config/Visual Studio Code", code},
        {"/home/u/.local/share/org.gnome", std::nullopt},
        {"/home/u/.local/share/", std::nullopt},
        {"/home/u/.local/sharex/vlc", std::nullopt},
        {"/home/v/.cache/vlc/art", std::nullopt}, // another user's home
        {"/home/u/.var/app/", std::nullopt},
    };
    // All rows share one Workspace, so the same lookups are also tested in sequence, with hits and
    // misses mixed.
    for (const auto &c : cases)
        EXPECT_EQ(cacheOwnerApplication(QString::fromUtf8(c.path), home, workspace), c.owner) << c.path;
    EXPECT_EQ(cacheOwnerApplication("/home/u/.cache/vlc", "/home/u/", workspace), vlc);

    // An entry installed later is found; one removed is gone.
    EXPECT_EQ(cacheOwnerApplication("/home/u/.cache/later/x", home, workspace), std::nullopt);
    // One entry is added and another removed before the next lookup, so a single refresh has to
    // pick up both changes.
    ModelsFixtures::writeFile(m_desktop + "/later.desktop",
                              "[Desktop Entry]\nType=Application\nName=Later\nExec=later\n");
    ASSERT_TRUE(QFile::remove(m_desktop + "/code.desktop"));
    EXPECT_EQ(cacheOwnerApplication("/home/u/.cache/later/x", home, workspace),
              (CacheOwnerApplication{"Later", m_desktop + "/later.desktop"}));
    // This folder was matched through the window class of code.desktop earlier in the test. With
    // the entry gone, that match must go as well, not just the one by id.
    EXPECT_EQ(cacheOwnerApplication("/home/u/.config/Code/Cache", home, workspace), std::nullopt);

    // In English the entry's plain Name.
    language.reset();
    const LocalizationBundle english{QStringLiteral(":/strings"), {QStringLiteral("en")}};
    LocalizationBundle::ScopedMainOverride inEnglish{english};
    // The names are checked on a new Workspace, built while the English override is in force and
    // over the same folders as before.
    const Workspace again(roots());
    EXPECT_EQ(cacheOwnerApplication("/home/u/.cache/org.gnome.Maps", home, again),
              (CacheOwnerApplication{"Maps", m_desktop + "/org.gnome.Maps.desktop"}));
    EXPECT_EQ(again.application("org.gnome.Maps")->displayName, "Maps");
}

// A desktop entry's Name in the UI language, by the entry's locale keys.
TEST(Workspace, LocalizedNameFollowsTheUiLanguage)
{
    // There are no keys for pt_BR, de or en, so those languages have to fall back to something
    // more general.
    const QHash<QString, QString> fields{{"Name", "Maps"},
                                         {"Name[zh_CN]", "地图"},
                                         {"Name[zh_TW]", "地圖"},
                                         {"Name[pt]", "Mapas"}};
    // The UI language is a tag with a script or a region, while the entry's keys are locales:
    // zh-Hans takes zh_CN and zh-Hant takes zh_TW. For pt-BR the region is dropped and Name[pt] is
    // used. German, English and an empty language end at the plain Name.
    const struct
    {
        const char *language;
        const char *name;
    } cases[] = {
        {"zh-Hans", "地图"}, {"zh-Hant", "地圖"}, {"pt-BR", "Mapas"}, {"en", "Maps"}, {"de", "Maps"}, {"", "Maps"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Workspace::localizedName(fields, QString::fromUtf8(c.language)), QString::fromUtf8(c.name))
            << c.language;
    // Without a zh_CN key the bare language key is the next choice, ahead of the plain Name.
    EXPECT_EQ(Workspace::localizedName({{"Name", "Maps"}, {"Name[zh]", "地图"}}, "zh-Hans"), "地图");
}

TEST(Workspace, DefaultRootsFollowTheRealHomeAndXdgFolders)
{
    HomeFolder::ScopedOverride home("/home/tester");
    // qgetenv() returns a null array for an unset variable and an empty one for a variable set to
    // nothing. The restore at the end uses that difference to unset what was not set before.
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    const QByteArray savedDirs = qgetenv("XDG_DATA_DIRS");
    qunsetenv("XDG_DATA_HOME");
    // Three cases in one value: an absolute folder, a relative one that must be dropped, and one
    // with a trailing slash, which must not lead to a double slash in the result.
    qputenv("XDG_DATA_DIRS", "/var/lib/flatpak/exports/share:relative/ignored:/usr/share/");
    const Workspace::Roots roots = Workspace::defaultRoots();
    EXPECT_EQ(roots.applicationFolders, QStringList({"/Applications", "/home/tester/Applications"}));
    // The order is part of the result: the user's data folder, here the default under the home as
    // XDG_DATA_HOME is unset, then the listed folders in their own order, then the user's Flatpak
    // exports.
    EXPECT_EQ(roots.desktopEntryFolders,
              QStringList({"/home/tester/.local/share/applications", "/var/lib/flatpak/exports/share/applications",
                           "/usr/share/applications", "/home/tester/.local/share/flatpak/exports/share/applications"}));
    // Reached even when a check above fails, because EXPECT does not leave the test. An ASSERT
    // there would skip this and leave the changed variables to later tests.
    savedHome.isNull() ? qunsetenv("XDG_DATA_HOME") : qputenv("XDG_DATA_HOME", savedHome);
    savedDirs.isNull() ? qunsetenv("XDG_DATA_DIRS") : qputenv("XDG_DATA_DIRS", savedDirs);
}

TEST(PropertyListLoad, RefusesWhatIsNotARegularFile)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("Info.plist");
    // Opening a FIFO for reading normally blocks until something opens it for writing. Nothing
    // writes to this one, so a loader that simply opened the path would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Starts as true so that the check below passes only if the load really ran and returned
    // nothing.
    bool loaded = true;
    EXPECT_TRUE(finishesWithoutAWriter(fifo, [&] { loaded = PropertyList::load(fifo).has_value(); }));
    EXPECT_FALSE(loaded);
    // A folder can be opened on Linux but not read like a file, so it must be refused as well,
    // just like the missing file after it.
    EXPECT_FALSE(PropertyList::load(dir.path()).has_value());
    EXPECT_FALSE(PropertyList::load(dir.filePath("missing.plist")).has_value());
}
