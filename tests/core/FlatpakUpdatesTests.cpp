/*
 * Tests the path from a Flatpak update query to the rows a user sees, and the lookup and launch of
 * GNOME Software. Ids are checked first, since they end up as command arguments. The parsing tests
 * feed fixed text to parseWaiting, parseVersions and join, then turn one result into an AppUpdate
 * row and its command line. The check test runs the same chain against a fake helper and a fake
 * flatpak script, which record their calls so that order and arguments can be compared. The last
 * test writes desktop entries into scratch folders and passes in its own program lookup and
 * launcher, so no real software centre is started.
 */
#include "Platform/Flatpak.h"
#include "Platform/FlatpakUpdates.h"
#include "Services/SoftwareCentreApp.h"
#include "Services/UpdateCheck.h"

#include "support/FlatpakFixtures.h"
#include "support/ProcessFixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

TEST(FlatpakUpdates, AppIdsThatMayReachACommand)
{
    // The flag is the expected verdict. An id with a leading dash, such as "--user", would be read
    // as an option by the command it is passed to, while slashes, spaces, line breaks and
    // semicolons have no place in an id.
    const std::pair<const char *, bool> cases[] = {
        {"org.gnome.Builder", true},
        {"com.visualstudio.code-oss", true},
        {"io.github.some_one.App2", true},
        {"", false},
        {"single", false},
        {"-org.x.Y", false},
        {"--user", false},
        {"org..x", false},
        {".org.x", false},
        {"org.x.", false},
        {"../../etc", false},
        {"org/x.y", false},
        {"org.x y", false},
        {"org.x\ny", false},
        {"org.x;rm", false},
        {"Application ID", false},
        // flatpak's own rule, also for updates: three elements, "-" only in the last, no digit first.
        {"org.example", false},
        {"org.my-co.App", false},
        {"org.example.2App", false},
    };
    for (const auto &[id, valid] : cases)
        EXPECT_EQ(Flatpak::isValidAppID(QString::fromUtf8(id)), valid) << id;
    EXPECT_FALSE(Flatpak::isValidAppID(QStringLiteral("a.") + QString(254, u'b')));
}

Flatpak::App ref(const char *id, Flatpak::Installation installation, const char *branch = "stable")
{
    // The values are positional, so they must follow the member order of Flatpak::App; the id is
    // given twice and the braces leave the fifth value empty.
    return {id, "x86_64", branch, id, {}, installation, 0};
}

// The waiting refs come typed from libflatpak; a remote version only from lines that name
// exactly those refs: a version with a line break in it cannot add or move a row.
TEST(FlatpakUpdates, WaitingRefsAreTypedAndVersionsFramedByTheirRefs)
{
    const auto user = Flatpak::Installation::user;
    const auto system = Flatpak::Installation::system;
    const auto waiting = FlatpakUpdates::parseWaiting(FlatpakAnswers::updatesStable);
    ASSERT_TRUE(waiting);
    ASSERT_EQ(waiting->refs.size(), 2);
    EXPECT_EQ(waiting->refs[0], ref("org.example.Hello", user));
    EXPECT_EQ(waiting->refs[1], ref("org.example.Hello", system));
    EXPECT_TRUE(waiting->unreadable.isEmpty());
    // The adjacent literals join into one JSON document. The first ref falls to its id, the second
    // has a good id but a branch with slashes; both are dropped without failing the whole parse,
    // and the unreadable installation is still reported.
    const auto filtered = FlatpakUpdates::parseWaiting(
        R"j({"updates":[{"installation":"user","id":"--evil.a.b","arch":"x86_64","branch":"stable"},)j"
        R"j({"installation":"user","id":"org.a.B","arch":"x86_64","branch":"../x"}],)j"
        R"j("unreadable":[{"installation":"system","message":"Unable to load summary from remote local"}]})j");
    ASSERT_TRUE(filtered);
    EXPECT_TRUE(filtered->refs.isEmpty());
    EXPECT_EQ(filtered->unreadable, QList<Flatpak::Installation>{system});
    // Text that is not JSON gives no value at all, which a caller can tell apart from a valid
    // answer with no refs.
    EXPECT_FALSE(FlatpakUpdates::parseWaiting("org.a.B\t1\n"));

    const QList<Flatpak::App> systemHello{ref("org.example.Hello", system)};
    const QString helloRef = QStringLiteral("app/org.example.Hello/x86_64/stable");
    EXPECT_EQ(FlatpakUpdates::parseVersions(FlatpakAnswers::remoteLsSystem, systemHello),
              (QHash<QString, QString>{{helloRef, "2.6.0"}}));
    // A ref's text names no installation, so the user's answer can be matched against the system
    // ref. Its empty version is kept as an entry with an empty string.
    EXPECT_EQ(FlatpakUpdates::parseVersions(FlatpakAnswers::remoteLsUser, systemHello),
              (QHash<QString, QString>{{helloRef, ""}}));
    // Only the first tab separates ref from version. What follows is "2.6", a tab, \x07 and "x";
    // the tab and the control character each become a space, giving "2.6", two spaces and "x".
    EXPECT_EQ(FlatpakUpdates::parseVersions("app/org.example.Hello/x86_64/stable\t2.6\t\x07x\n", systemHello)
                  .value(helloRef),
              "2.6  x");
    // One unexpected or repeated ref voids the whole answer: the first two texts begin with a
    // proper 2.6.0 line, yet not even that version survives.
    for (const char *forged : {
             // A version that breaks its line to name another app, or the same ref again.
             "app/org.example.Hello/x86_64/stable\t2.6.0\napp/org.victim.App/x86_64/stable\t9.9\n",
             "app/org.example.Hello/x86_64/stable\t2.6.0\napp/org.example.Hello/x86_64/stable\t9.9\n",
             "app/org.victim.App/x86_64/stable\t9.9\n",
             "",
         })
        EXPECT_TRUE(FlatpakUpdates::parseVersions(QString::fromUtf8(forged), systemHello).isEmpty()) << forged;

    Flatpak::App installed = ref("org.example.Hello", system);
    installed.name = "Hello 你好";
    installed.version = "2.5.1";
    // Only the system copy is installed here, but both refs wait. Name and current version are
    // matched per installation, while the new version is looked up by ref text alone, so 2.6.0
    // appears in both results.
    const QList<FlatpakUpdates::Update> updates =
        FlatpakUpdates::join({installed}, {ref("org.example.Hello", system), ref("org.example.Hello", user)},
                             {{helloRef, "2.6.0"}});
    ASSERT_EQ(updates.size(), 2);
    EXPECT_EQ(updates[0], (FlatpakUpdates::Update{"org.example.Hello", "Hello 你好", "2.5.1", "2.6.0", true}));
    // The user's ref of the same id is another app; an unlisted one keeps its id as name.
    EXPECT_EQ(updates[1], (FlatpakUpdates::Update{"org.example.Hello", "org.example.Hello", "", "2.6.0", false}));

    // With both versions empty the row shows a dash for each. The true flag marks the system
    // installation and comes back in the row id and as --system in the command.
    const AppUpdate row =
        UpdateCheck::flatpakUpdate(FlatpakUpdates::Update{"org.example.Paint", "Paint", "", "", true});
    EXPECT_EQ(row.id, QStringLiteral("flatpak:system:org.example.Paint"));
    EXPECT_EQ(row.currentVersion, QStringLiteral("—"));
    EXPECT_EQ(row.latestVersion, QStringLiteral("—"));
    EXPECT_FALSE(row.downloadURL);
    EXPECT_EQ(UpdateCheck::flatpakCommand(row), QStringLiteral("flatpak update --system org.example.Paint"));
    // A row that did not come from Flatpak has no command, so the result is empty.
    EXPECT_TRUE(UpdateCheck::flatpakCommand(AppUpdate{}).isEmpty());
}

TEST(FlatpakUpdates, BothInstallationsAreAskedThroughTheHelperAndTheTool)
{
    FakeFlatpakHelper helper;
    helper.setUpdates(FlatpakAnswers::updatesStable);
    ScratchFolder scratch;
    const std::string calls = scratch.file("calls");
    FlatpakUpdates::Environment environment;
    environment.helper = helper.environment;
    environment.timeoutSeconds = 10;
    // The script appends each argument followed by "|" and then a line break, so one call makes
    // one line in the file. The second argument picks the answer. That answer is printf's format
    // inside single quotes, so it must contain no quote or percent sign.
    environment.flatpakPath =
        qs(scratch.script("flatpak", "printf '%s|' \"$@\" >> '" + calls + "'\necho >> '" + calls
                                         + "'\ncase \"$2\" in\n--system) printf '" + FlatpakAnswers::remoteLsSystem
                                         + "' ;;\n--user) printf '" + FlatpakAnswers::remoteLsUser + "' ;;\nesac\n"));
    const FlatpakUpdates::Result result = FlatpakUpdates::check(environment);
    EXPECT_FALSE(result.flatpakMissing);
    EXPECT_EQ(result.installedApps, 3);
    ASSERT_EQ(result.updates.size(), 2);
    // The user's row comes first and has no new version, because the user's remote answer lists
    // the ref with an empty one.
    EXPECT_EQ(result.updates[0], (FlatpakUpdates::Update{"org.example.Hello", "Hello 你好", "2.5.1", "", false}));
    EXPECT_EQ(result.updates[1], (FlatpakUpdates::Update{"org.example.Hello", "Hello 你好", "2.5.1", "2.6.0", true}));
    EXPECT_TRUE(result.unreadable.isEmpty());
    EXPECT_EQ(helper.log(), "list|\nupdates|15|\n");
    EXPECT_EQ(qs(readWholeFile(calls).value_or("")),
              QStringLiteral("remote-ls|--user|--updates|--app|--columns=ref,version|\n"
                             "remote-ls|--system|--updates|--app|--columns=ref,version|\n"));

    // An installation libflatpak could not ask is unreadable; a helper that fails or hangs makes
    // both; a missing one asks nothing.
    helper.setUpdates(
        R"j({"updates":[{"installation":"user","id":"org.example.Hello","arch":"x86_64","branch":"stable"}],)j"
        R"j("unreadable":[{"installation":"system","message":"Unable to load summary"}]})j");
    const FlatpakUpdates::Result partly = FlatpakUpdates::check(environment);
    // The user's update is still returned, so one unreadable installation does not discard the
    // other's result.
    EXPECT_EQ(partly.unreadable, QStringList{QStringLiteral("--system")});
    EXPECT_EQ(partly.updates.size(), 1);
    // exec replaces the shell with sleep, so stopping the helper's process stops the sleep too.
    // Thirty seconds is far beyond the half second allowed below.
    helper.setListSnippet("exec sleep 30");
    helper.environment.listTimeoutSeconds = 0.5;
    // The changed timeout has to be assigned again, as check reads the helper settings held in
    // environment.
    environment.helper = helper.environment;
    const FlatpakUpdates::Result hung = FlatpakUpdates::check(environment);
    EXPECT_TRUE(hung.updates.isEmpty());
    EXPECT_EQ(hung.unreadable, (QStringList{QStringLiteral("--user"), QStringLiteral("--system")}));

    // flatpakPath still names the fake tool, so it is the empty helper environment alone that
    // makes Flatpak count as missing.
    environment.helper = Flatpak::Environment{};
    const FlatpakUpdates::Result missing = FlatpakUpdates::check(environment);
    EXPECT_TRUE(missing.flatpakMissing);
    EXPECT_TRUE(missing.unreadable.isEmpty());
}

TEST(SoftwareCentreApp, FoundByItsDesktopEntry)
{
    ScratchFolder scratch;
    const QString program = qs(scratch.script("gnome-software", "exit 0\n"));
    const QString user = qs(scratch.folder("user"));
    const QString system = qs(scratch.folder("system"));
    // WriteOnly truncates, so each call replaces that folder's entry. Entries stay in place
    // between steps, which makes the order of the steps below matter.
    const auto write = [](const QString &folder, const QByteArray &text) {
        QFile file(folder + QStringLiteral("/org.gnome.Software.desktop"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    const auto onPath = [&program](const QString &name) {
        return name == QLatin1String("gnome-software") ? program : QString();
    };

    // The program could be found by name, but without a desktop entry nothing is returned.
    EXPECT_FALSE(SoftwareCentreApp::find({user, system}, onPath));
    write(system, "[Desktop Entry]\nType=Application\nExec=gnome-software %U\n");
    EXPECT_EQ(SoftwareCentreApp::find({user, system}, onPath), program);
    // No lookup function is passed, so the absolute TryExec path has to be enough, and it wins
    // over an Exec that names something else.
    write(system, "[Desktop Entry]\nType=Application\nTryExec=" + program.toUtf8() + "\nExec=whatever\n");
    EXPECT_EQ(SoftwareCentreApp::find({user, system}, {}), program);
    // Another program under the name, a hidden entry, a missing program.
    write(system, "[Desktop Entry]\nType=Application\nExec=sh -c evil\n");
    EXPECT_FALSE(SoftwareCentreApp::find({user, system}, onPath));
    write(system, "[Desktop Entry]\nType=Application\nExec=gnome-software\n");
    write(user, "[Desktop Entry]\nType=Application\nHidden=true\nExec=gnome-software\n");
    // The user folder is listed first, so its hidden entry masks the usable one in the system
    // folder.
    EXPECT_FALSE(SoftwareCentreApp::find({user, system}, onPath));
    // Leaving out the user folder takes the hidden entry out of play; the search now fails only
    // because the lookup finds no program.
    EXPECT_FALSE(SoftwareCentreApp::find({system}, [](const QString &) { return QString(); }));

    QStringList launched;
    const auto launcher = [&launched](const QString &executable, const QStringList &arguments) {
        launched << executable + u' ' + arguments.join(u' ');
        return true;
    };
    EXPECT_TRUE(SoftwareCentreApp::openDetails(program, QStringLiteral("org.example.Writer"), launcher));
    EXPECT_FALSE(SoftwareCentreApp::openDetails(program, QStringLiteral("--help.x"), launcher));
    EXPECT_FALSE(SoftwareCentreApp::openDetails(QString(), QStringLiteral("org.example.Writer"), launcher));
    // A single recorded launch shows that the two refused calls, one with a bad id and one with no
    // program, never reached the launcher.
    EXPECT_EQ(launched, QStringList{program + QStringLiteral(" --details=org.example.Writer")});
}
