/*
 * Checks how GNOME Shell extensions are listed and switched, without a running shell. The pure
 * parts come first: which uuids are acceptable and how the text printed by gsettings is parsed.
 * The rest runs against two small scripts standing in for gsettings and gnome-extensions, which
 * share key files in a scratch folder: what the one writes on a switch, the other prints on the
 * next read. That lets a test follow a switch from the tool's call to the state read back, and
 * change a key in between.
 */
#include "Services/GnomeShellExtensions.h"

#include "support/PlatformFixtures.h"
#include "support/ProcessFixtures.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

void writeText(const QString &path, const QByteArray &content)
{
    // A failure here is recorded but leaves only this helper, not the test that called it.
    ASSERT_TRUE(platformWriteFile(path, content));
}

// Puts id and state in one string, so that a single comparison covers the items, their order and
// their switches.
QStringList summary(const QList<AppExtension> &items)
{
    QStringList out;
    for (const AppExtension &item : items)
        out << item.id + (item.enabled ? QStringLiteral(" on") : QStringLiteral(" off"));
    return out;
}

} // namespace

TEST(GnomeShellExtensions, UuidsThatMayReachAnArgumentOrAPath)
{
    // A leading dash would read as an option, while a slash or two dots could lead out of the
    // extensions folder. Dashes further in are fine, as in dash-to-dock, but ".." is refused
    // anywhere. Blanks and control characters are refused too, and the length limit lies between
    // 255 and 256.
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("dash-to-dock@micxgx.gmail.com"), true},
        {QStringLiteral("user-theme@gnome-shell-extensions.gcampax.github.com"), true},
        {QStringLiteral("a"), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), false},
        {QStringLiteral("a..b@x"), false},
        {QStringLiteral("../etc"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("-rf"), false},
        {QStringLiteral("--help"), false},
        {QStringLiteral("a\nb"), false},
        {QStringLiteral("a\tb"), false},
        {QStringLiteral("a b"), false},
        {QStringLiteral("a\u0007b"), false},
        {QString(256, u'a'), false},
        {QString(255, u'a'), true},
    };
    for (const auto &[uuid, valid] : cases)
        EXPECT_EQ(GnomeShellExtensions::validUuid(uuid), valid) << uuid.toStdString();
}

TEST(GnomeShellExtensions, GsettingsValuesAreReadStrictly)
{
    using List = std::optional<QStringList>;
    // An empty list and no list are different results: "@as []" is how an empty array of strings
    // is printed, while text that is not one complete array gives nullopt. A bad escape costs its
    // own entry only: of the five in the 'good@x' row, one has an unknown escape, one lacks hex
    // digits, one lies above U+10FFFF and one is half a surrogate pair. The doubled backslashes
    // are C++ spelling; the parser sees single ones.
    const std::pair<QString, List> arrays[] = {
        {QStringLiteral("['a@b', 'c@d']\n"), QStringList{QStringLiteral("a@b"), QStringLiteral("c@d")}},
        {QStringLiteral("@as []\n"), QStringList{}},
        {QStringLiteral("[]"), QStringList{}},
        {QStringLiteral("['it\\'s', \"it's\"]"), QStringList{QStringLiteral("it's"), QStringLiteral("it's")}},
        {QStringLiteral("['a\\\\b', 'x\\u0041']"), QStringList{QStringLiteral("a\\b"), QStringLiteral("xA")}},
        {QStringLiteral("['a,b' , 'c']"), QStringList{QStringLiteral("a,b"), QStringLiteral("c")}},
        {QString(), std::nullopt},
        {QStringLiteral("['a'"), std::nullopt},
        {QStringLiteral("['a' 'b']"), std::nullopt},
        {QStringLiteral("['a',]"), std::nullopt},
        {QStringLiteral("[a]"), std::nullopt},
        // An escape GLib never prints leaves out that entry, not the list.
        {QStringLiteral("['a\\q']"), QStringList{}},
        {QStringLiteral("['bad\\q', 'good@x', 'x\\u00zz', 'y\\U0011ffff', 'z\\udc00']"),
         QStringList{QStringLiteral("good@x")}},
        // Only hex digits make a \u or \U escape: no sign, blank or "0x" among them.
        {QStringLiteral("['\\u+041', '\\u 041', '\\u0x41', 'kept', '\\U+0000041', '\\U 0000041', "
                        "'\\U0x000041', '\\u-041']"),
         QStringList{QStringLiteral("kept")}},
        // What GLib 2.74's gsettings prints for control characters and characters beyond the BMP.
        {QStringLiteral("['a\\ab\\bc\\fd\\ve', 'x\U0001F600y', 'z\\U000e0001w', \"it's\", 'tab\\there', "
                        "'q\\u0001r']"),
         QStringList{QStringLiteral("a\ab\bc\fd\ve"), QStringLiteral("x\U0001F600y"),
                     QStringLiteral("z") + QString::fromUcs4(U"\U000e0001") + QStringLiteral("w"),
                     QStringLiteral("it's"), QStringLiteral("tab\there"), QStringLiteral("q\u0001r")}},
        // An escaped U+FEFF stays, as GLib 2.74.6's gsettings prints it (`gsettings set … "['a<U+FEFF>b@x',
        // 'plain@y']"`, then `gsettings get`); so does one beyond the BMP next to it.
        {QStringLiteral("['a\\ufeffb@x', 'plain@y', '\\ufeff', '\\U0000feff\\U0001f600']"),
         QStringList{QStringLiteral("a\uFEFFb@x"), QStringLiteral("plain@y"), QStringLiteral("\uFEFF"),
                     QStringLiteral("\uFEFF\U0001F600")}},
        {QStringLiteral("['a']]"), std::nullopt},
        {QStringLiteral("true"), std::nullopt},
        {QStringLiteral("No such schema “org.gnome.shell”"), std::nullopt},
    };
    for (const auto &[text, expected] : arrays)
        EXPECT_EQ(GnomeShellExtensions::parseStringArray(text), expected) << text.toStdString();

    // The line break that gsettings prints at the end is accepted, other spellings are not.
    EXPECT_EQ(GnomeShellExtensions::parseBoolean(QStringLiteral("true\n")), true);
    EXPECT_EQ(GnomeShellExtensions::parseBoolean(QStringLiteral("false")), false);
    EXPECT_EQ(GnomeShellExtensions::parseBoolean(QStringLiteral("True")), std::nullopt);
    EXPECT_EQ(GnomeShellExtensions::parseBoolean(QString()), std::nullopt);
}

// A fixture home with a user and a system extension folder, and fake gsettings and
// gnome-extensions that keep the shell's keys in files.
class FakeGnomeShell : public ::testing::Test
{
protected:
    // Runs before each test on a fresh fixture object, so keys and call logs do not carry over
    // between tests.
    void SetUp() override
    {
        setKey("enabled", "['clock@example.org', 'dock@example.org', 'both@example.org']");
        setKey("disabled", "['both@example.org']");
        setKey("useroff", "false");
        // In a raw string the \n stays as two characters, which JSON then reads as a line break
        // inside the name.
        extension(user, "clock@example.org", R"({"uuid": "clock@example.org", "name": "Clock\nOverride",
            "description": "Changes the clock.", "version": 12})");
        // Has both version-name and version; the listing is expected to show 3.1, not 9.
        extension(user, "dock@example.org",
                  R"({"uuid": "dock@example.org", "name": "Dock", "version-name": "3.1", "version": 9})");
        extension(user, "both@example.org", R"({"uuid": "both@example.org", "name": "Both"})");
        extension(system, "dock@example.org", R"({"uuid": "dock@example.org", "name": "System Dock"})");
        // The version is a string where a number belongs, so it counts as not given.
        extension(system, "apps@gnome", R"({"uuid": "apps@gnome", "name": "Apps Menu", "version": "x"})");
        extension(system, "nameless@example.org", R"({"uuid": "nameless@example.org"})");
        // Not extensions: a uuid unlike its folder, hostile folder names, broken metadata.
        extension(user, "mismatch@example.org", R"({"uuid": "other@example.org", "name": "Other"})");
        // Here and in the next two, uuid and folder name agree, so only the check of the uuid
        // itself can keep them out.
        extension(user, "-rf", R"({"uuid": "-rf", "name": "Dash"})");
        extension(user, "a..b", R"({"uuid": "a..b", "name": "Dots"})");
        // Not a raw string: the folder name holds a real line break, and the JSON escape decodes
        // to the same text.
        extension(user, "line\nbreak", "{\"uuid\": \"line\\nbreak\", \"name\": \"Break\"}");
        extension(user, "broken@example.org", "{\"uuid\": ");
        // Valid JSON, but an array where an object is expected.
        extension(user, "array@example.org", "[\"array@example.org\"]");
        // A folder without metadata.json.
        QDir().mkpath(user + QStringLiteral("/empty@example.org"));

        // Answers just "get org.gnome.shell" with one of three keys and fails on anything else, so
        // a wrongly built command shows up as an error. The files are read at each call, so a
        // later setKey takes effect at once.
        environment.gsettingsPath = qs(scratch.script("gsettings", R"(
[ "$1" = get ] && [ "$2" = org.gnome.shell ] || exit 1
case "$3" in
enabled-extensions) cat ')" + scratch.file("enabled") + R"(' ;;
disabled-extensions) cat ')" + scratch.file("disabled") + R"(' ;;
disable-user-extensions) cat ')" + scratch.file("useroff") + R"(' ;;
*) exit 1 ;;
esac
)"));
        // Logs each argument followed by a bar, which makes the borders between arguments visible.
        // enable replaces the whole list with the one uuid and disable empties it, so the other
        // extensions are off after a switch.
        environment.gnomeExtensionsPath = qs(scratch.script("gnome-extensions", R"(
printf '%s|' "$@" >> ')" + scratch.file("calls") + R"('
case "$1" in
enable) printf "['%s']" "$2" > ')" + scratch.file("enabled") + R"(' ;;
disable) printf '@as []' > ')" + scratch.file("enabled") + R"(' ;;
esac
)"));
        environment.folders = {user, system};
        environment.timeoutSeconds = 5;
    }

    // Adds the line break with which gsettings ends its output.
    void setKey(const std::string &name, const std::string &value) { writeWholeFile(scratch.file(name), value + "\n"); }
    void extension(const QString &folder, const QString &name, const QByteArray &metadata)
    {
        writeText(folder + QLatin1Char('/') + name + QStringLiteral("/metadata.json"), metadata);
    }
    // Holds the calls since the test began, as the script appends; without a readable log the text
    // is empty.
    QString calls() const { return qs(readWholeFile(scratch.file("calls")).value_or("")); }

    // Has to stay above user and system: members are initialised in the order they are declared,
    // and those two take their paths from it.
    ScratchFolder scratch;
    QString user = qs(scratch.folder("home")) + QStringLiteral("/.local/share/gnome-shell/extensions");
    QString system = qs(scratch.folder("usr")) + QStringLiteral("/share/gnome-shell/extensions");
    GnomeShellExtensions::Environment environment;
};

TEST_F(FakeGnomeShell, ListsTheFoldersWithTheShellsState)
{
    // Of the 13 folders set up, seven are not valid extensions and one is the system's dock behind
    // the user's, which leaves five.
    const GnomeShellExtensions::Listing listing = GnomeShellExtensions::list(environment);
    EXPECT_TRUE(listing.missing.isEmpty());
    EXPECT_FALSE(listing.userExtensionsDisabled);
    // By name; the user's dock hides the system's; disabled-extensions wins over enabled.
    EXPECT_EQ(summary(listing.items),
              (QStringList{QStringLiteral("apps@gnome off"), QStringLiteral("both@example.org off"),
                           QStringLiteral("clock@example.org on"), QStringLiteral("dock@example.org on"),
                           QStringLiteral("nameless@example.org off")}));

    // The indexes below follow the sorted order just compared: Apps Menu, Both, Clock Override,
    // Dock, nameless.
    const AppExtension &clock = listing.items[2];
    // The line break in the name has become a blank.
    EXPECT_EQ(clock.name, QStringLiteral("Clock Override"));
    EXPECT_EQ(clock.description, QStringLiteral("Changes the clock."));
    EXPECT_EQ(clock.version, QStringLiteral("12"));
    EXPECT_EQ(clock.hostApp, QStringLiteral("GNOME Shell"));
    EXPECT_EQ(clock.path, user + QStringLiteral("/clock@example.org"));
    EXPECT_EQ(clock.purpose, ExtensionPurpose::gnomeShell);

    EXPECT_EQ(listing.items[3].name, QStringLiteral("Dock"));
    EXPECT_EQ(listing.items[3].version, QStringLiteral("3.1"));
    EXPECT_EQ(listing.items[3].path, user + QStringLiteral("/dock@example.org"));
    EXPECT_EQ(listing.items[0].version, QStringLiteral("—"));
    // Without a name in the metadata, the uuid takes its place.
    EXPECT_EQ(listing.items[4].name, QStringLiteral("nameless@example.org"));
}

TEST_F(FakeGnomeShell, UserExtensionsSwitchedOffAsAWhole)
{
    // The enabled list still names clock and dock; the overall switch must outweigh it while the
    // items stay listed.
    setKey("useroff", "true");
    const GnomeShellExtensions::Listing listing = GnomeShellExtensions::list(environment);
    EXPECT_TRUE(listing.userExtensionsDisabled);
    // Fatal, because the loop below would pass without checking anything on an empty list.
    ASSERT_EQ(listing.items.size(), 5);
    for (const AppExtension &item : listing.items)
        EXPECT_FALSE(item.enabled) << item.id.toStdString();
}

TEST_F(FakeGnomeShell, SwitchingReadsTheStateAgain)
{
    // The script writes the uuid into the enabled list, and success means that the state read
    // afterwards matches the request.
    EXPECT_TRUE(GnomeShellExtensions::setEnabled(environment, QStringLiteral("apps@gnome"), true));
    EXPECT_EQ(calls(), QStringLiteral("enable|apps@gnome|"));
    EXPECT_TRUE(GnomeShellExtensions::list(environment).items[0].enabled);

    // The list is now empty, which for a request to switch off is the success.
    EXPECT_TRUE(GnomeShellExtensions::setEnabled(environment, QStringLiteral("apps@gnome"), false));
    EXPECT_EQ(calls(), QStringLiteral("enable|apps@gnome|disable|apps@gnome|"));

    // The tool answers, but the shell still runs nothing of the user's.
    setKey("useroff", "true");
    // The script exits well and the list names apps@gnome again, so only the overall switch can
    // turn the result into false.
    EXPECT_FALSE(GnomeShellExtensions::setEnabled(environment, QStringLiteral("apps@gnome"), true));
    setKey("useroff", "false");

    // A uuid that could be an option or a path never reaches the tool.
    for (const char *hostile : {"-rf", "../x", "a/b", "a\nb", ""})
        EXPECT_FALSE(GnomeShellExtensions::setEnabled(environment, QString::fromUtf8(hostile), true)) << hostile;
    // The third enable comes from the case with the overall switch; the hostile uuids have added
    // nothing.
    EXPECT_EQ(calls(), QStringLiteral("enable|apps@gnome|disable|apps@gnome|enable|apps@gnome|"));

    // The enabled list still names apps@gnome from the last call, so reading the state alone would
    // report success. The false has to come from the tool's exit status, and below from its
    // missing path.
    environment.gnomeExtensionsPath = qs(scratch.script("failing", "echo 'Extension does not exist' >&2\nexit 2\n"));
    EXPECT_FALSE(GnomeShellExtensions::setEnabled(environment, QStringLiteral("apps@gnome"), true));
    environment.gnomeExtensionsPath.clear();
    EXPECT_FALSE(GnomeShellExtensions::setEnabled(environment, QStringLiteral("apps@gnome"), true));
}

TEST_F(FakeGnomeShell, MissingOrFailingToolsListNothingAndSayWhat)
{
    // Changes are made on copies, so that each case breaks one thing and starts from the working
    // setup.
    auto without = environment;
    without.gnomeExtensionsPath.clear();
    without.gsettingsPath.clear();
    GnomeShellExtensions::Listing listing = GnomeShellExtensions::list(without);
    EXPECT_TRUE(listing.items.isEmpty());
    EXPECT_EQ(listing.missing, (QStringList{QStringLiteral("gnome-extensions"), QStringLiteral("gsettings")}));

    // The tool is present in these cases but gives no usable answer: it fails, prints something
    // that is not an array, or does not finish. The schema is then named as missing, not the tool.
    // With exec, sleep takes the place of the script's shell, so ending that process leaves no
    // sleep behind.
    const std::pair<std::string, std::string> schemaCases[] = {
        {"no schema", "echo 'No such schema “org.gnome.shell”' >&2\nexit 1\n"},
        {"garbage", "echo 'hello'\n"},
        {"timed out", "exec sleep 30\n"},
    };
    int index = 0;
    for (const auto &[label, body] : schemaCases) {
        auto broken = environment;
        // A number in the name gives each case a script of its own.
        broken.gsettingsPath = qs(scratch.script("gsettings-" + std::to_string(index++), body));
        // Short against the 30 seconds of the sleeping script, so the timeout is what ends that
        // case.
        broken.timeoutSeconds = 0.5;
        listing = GnomeShellExtensions::list(broken);
        EXPECT_TRUE(listing.items.isEmpty()) << label;
        EXPECT_EQ(listing.missing, QStringList{QStringLiteral("org.gnome.shell")}) << label;
    }

    auto noFolders = environment;
    noFolders.folders = {qs(scratch.path()) + QStringLiteral("/nowhere")};
    listing = GnomeShellExtensions::list(noFolders);
    EXPECT_TRUE(listing.items.isEmpty());
    // A folder that does not exist is no error: the list is empty and nothing is reported missing,
    // unlike when a tool or the schema fails.
    EXPECT_TRUE(listing.missing.isEmpty());
}
