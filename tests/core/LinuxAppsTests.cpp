/*
 * Checks how Flatpak refs and AppImages are listed, matched to running processes, searched for
 * leftover files and uninstalled. The Flatpak tests put a scripted helper in the environment, so a
 * listing or removal is whatever its shell text prints and however it exits. The AppImage and
 * leftover tests fill a temporary home folder and compare what is found there. The uninstall tests
 * join the parts: a removal writes an intent to a journal before the helper runs, its end settles
 * the intent or leaves it open, and recovery asks for the list again before anything lands in the
 * history.
 */
#include "Foundation/Localization.h"
#include "Platform/AppImages.h"
#include "Platform/Flatpak.h"
#include "Platform/Workspace.h"
#include "Services/AppInventory.h"
#include "Services/AppLeftovers.h"
#include "Services/AppUninstall.h"
#include "Services/CleanJournal.h"
#include "Services/OperationStore.h"

#include "Services/ErrorText.h"
#include "support/FlatpakFixtures.h"
#include "support/PolicyFixtures.h"
#include "support/ForkAlone.h"
#include "support/ProcessFixtures.h"
#include "support/CleanerFixtures.h"
#include "support/StagesFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The removal tests compare whole Chinese sentences. They put this bundle in place with a
// ScopedMainOverride, so the expected text does not hang on the language of the machine that runs
// them.
const LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};

// Creates the parent folders as needed and replaces whatever the path held, so a test can name a
// deep path in an empty home. The result is false when the file cannot be opened or the wanted
// mode cannot be set.
bool writeText(const QString &path, const QByteArray &text, QFile::Permissions permissions = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text);
    file.close();
    // Empty flags mean that the file keeps the mode it was created with. That is how
    // NotExecutable.AppImage comes to lack the execute bit, so the default must not turn into a
    // call of setPermissions.
    return permissions == QFile::Permissions() || file.setPermissions(permissions);
}

// On Unix the Owner and User flags both stand for the owner's bits, so this amounts to 0700. The
// inventory passes over an AppImage without an execute bit, so a file that should be listed needs
// this mode.
constexpr QFile::Permissions executable =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::ExeUser;

using FlatpakAnswers::listTwoBranchesAndUserCopy;

// Builds a ref with the values the fixture list gives for Hello. Only installation and branch
// vary, so comparing whole structs checks every other field as well. The size of 2,502,656 comes
// back in the byte total of the uninstall test.
Flatpak::App helloRef(Flatpak::Installation installation, const char *branch)
{
    return {"org.example.Hello", "x86_64", branch, "Hello 你好", "2.5.1", installation, 2'502'656};
}

// The helper's answers are JSON: a name holding tabs and line breaks (flatpak's own list prints
// it raw, and a crafted one there forged a system row and a second app) stays one app's name.
TEST(FlatpakAdapter, ListingsAreReadAsTypedRecords)
{
    const auto real = Flatpak::parseList(listTwoBranchesAndUserCopy);
    ASSERT_TRUE(real.hasValue());
    ASSERT_EQ(real->size(), 3);
    // The order is part of what is checked: the user's copy comes first, then the system's
    // branches with beta before stable.
    EXPECT_EQ(real->at(0), helloRef(Flatpak::Installation::user, "stable"));
    EXPECT_EQ(real->at(1), helloRef(Flatpak::Installation::system, "beta"));
    EXPECT_EQ(real->at(2), helloRef(Flatpak::Installation::system, "stable"));
    EXPECT_EQ(Flatpak::refText(real->at(1)), "app/org.example.Hello/x86_64/beta");

    // The text is a raw string, so \t and \n reach the parser as JSON escapes and only decoding
    // turns them into real tabs and line breaks. Without the raw string they would be control
    // characters inside the JSON itself.
    const QByteArray forged =
        R"({"apps":[{"installation":"user","id":"org.ok.App","arch":"x86_64","branch":"stable",)"
        R"("name":"Ok\t1.0\tsystem\t1.0 GB\norg.other.App\tOther\t1\tuser","version":"1\n2","bytes":1000}],"unreadable":[]})";
    const auto one = Flatpak::parseList(forged);
    ASSERT_TRUE(one.hasValue());
    ASSERT_EQ(one->size(), 1);
    EXPECT_EQ(one->at(0).installation, Flatpak::Installation::user);
    // Each tab and line break has become one space, so what looks like a second row stays inside
    // this one name. The version goes the same way: 1, a line break and 2 read as "1 2".
    EXPECT_EQ(one->at(0).name, "Ok 1.0 system 1.0 GB org.other.App Other 1 user");
    EXPECT_EQ(one->at(0).version, "1 2");
    EXPECT_EQ(one->at(0).bytes, 1000);

    // One ref per case, judged alone: whether it stays in the list and, if so, with what size.
    struct Ref
    {
        const char *name;
        const char *fields; // inside the ref's object
        bool kept;
        // Looked at only for a ref that is kept. A missing size and a negative one both read as 0,
        // and 1e30, which no qint64 can hold, stops at the largest value instead of wrapping
        // round.
        qint64 bytes;
    };
    for (const Ref &c : {
             Ref{"plain", R"("installation":"system","id":"org.a.B","arch":"aarch64","branch":"3.2.1")", true, 0},
             Ref{"no AppStream name: the id",
                 R"("installation":"user","id":"org.a.B","arch":"x86_64","branch":"stable","name":"")", true, 0},
             Ref{"a custom installation", R"("installation":"extra","id":"org.a.B","arch":"x86_64","branch":"stable")",
                 false, 0},
             Ref{"an id that is none", R"("installation":"user","id":"../etc.x.y","arch":"x86_64","branch":"stable")",
                 false, 0},
             Ref{"a branch that climbs", R"("installation":"user","id":"org.a.B","arch":"x86_64","branch":"..")", false,
                 0},
             Ref{"a branch with a slash", R"("installation":"user","id":"org.a.B","arch":"x86_64","branch":"a/b")",
                 false, 0},
             Ref{"an option for a branch",
                 R"("installation":"user","id":"org.a.B","arch":"x86_64","branch":"--system")", false, 0},
             Ref{"no arch", R"("installation":"user","id":"org.a.B","branch":"stable")", false, 0},
             Ref{"a size past the range",
                 R"("installation":"user","id":"org.a.B","arch":"x","branch":"s","bytes":1e30)", true,
                 std::numeric_limits<qint64>::max()},
             Ref{"a negative size", R"("installation":"user","id":"org.a.B","arch":"x","branch":"s","bytes":-5)", true,
                 0},
         }) {
        // The fields become the one object in apps. A ref that is turned down therefore leaves an
        // answer that succeeded and is empty: one bad entry is dropped by itself and does not make
        // the whole list an error.
        const auto listed = Flatpak::parseList(QByteArray(R"({"apps":[{)") + c.fields + R"(}],"unreadable":[]})");
        ASSERT_TRUE(listed.hasValue()) << c.name;
        ASSERT_EQ(listed->size(), c.kept ? 1 : 0) << c.name;
        if (c.kept) {
            EXPECT_EQ(listed->at(0).bytes, c.bytes) << c.name;
            // None of the kept cases carries a usable name; it is missing or empty. A name that is
            // not empty must therefore have been filled in, so the page has something to show for
            // the app.
            EXPECT_FALSE(listed->at(0).name.isEmpty()) << c.name;
        }
    }

    // An installation libflatpak could not read costs only its own refs; with none read at
    // all the list is an error with libflatpak's words.
    const QByteArray partly = R"({"apps":[{"installation":"user","id":"org.a.B","arch":"x","branch":"s"}],)"
                              R"("unreadable":[{"installation":"system","message":"Permission denied"}]})";
    EXPECT_EQ(Flatpak::parseList(partly).value().size(), 1);
    // An empty apps list is no error by itself, as the dropped refs above show. It becomes one
    // when an installation is reported unreadable beside it, because "nothing installed" would
    // then be a guess.
    const auto none =
        Flatpak::parseList(R"({"apps":[],"unreadable":[{"installation":"system","message":"Permission denied"}]})");
    ASSERT_FALSE(none.hasValue());
    EXPECT_EQ(none.error().code, EIO);
    EXPECT_NE(none.error().debugDescription.value_or("").indexOf("system: Permission denied"), -1);
    // Here the answer as a whole has the wrong form: no text, a tab-separated table, an array at
    // the top, apps as an object, and JSON that is cut off. Each must be an error, since an empty
    // list would read as no apps installed.
    for (const char *broken : {"", "org.ok.App\tOk\t1.0\tuser\t1 MB\n", "[]", R"({"apps":{}})", R"({"apps":[)"})
        EXPECT_FALSE(Flatpak::parseList(broken).hasValue()) << broken;

    const QList<Flatpak::Instance> userStable{{"org.example.Hello", Flatpak::Installation::user, "x86_64", "stable"}};
    EXPECT_EQ(Flatpak::parseRunning(FlatpakAnswers::runningHello).value(), userStable);
    // The empty installation becomes nullopt and the branch --x an empty string, while the id and
    // arch are kept. The other entries vanish: two have an id that is not valid, and two are a
    // string and a number where an object belongs.
    const QList<Flatpak::Instance> unknownParts{{"org.ok.App", std::nullopt, "x86_64", {}}};
    EXPECT_EQ(
        Flatpak::parseRunning(
            R"({"running":[{"id":"org.ok.App","installation":"","arch":"x86_64","branch":"--x"},{"id":"../x.y.z"},)"
            R"("org.ok.App",7,{"id":"-a.b.c","installation":"user","arch":"x","branch":"s"}]})")
            .value(),
        unknownParts)
        << "an installation or branch that is none is unknown";
    EXPECT_FALSE(Flatpak::parseRunning("org.ok.App\n").hasValue());
}

// Running is a ref's: with the user's stable running (the real answers and flatpak-info), the
// system's branches of the same id are not running, through flatpak's instances as through the
// process table. What an instance leaves unknown counts as running every ref of its id.
TEST(FlatpakAdapter, ARunningBranchIsPerRef)
{
    const auto user = Flatpak::Installation::user;
    const auto system = Flatpak::Installation::system;
    const Flatpak::App userStable = helloRef(user, "stable");
    const Flatpak::App systemBeta = helloRef(system, "beta");
    const Flatpak::App systemStable = helloRef(system, "stable");
    // The instances name installation, arch and branch as well as the id, which is what lets
    // runs() tell the three refs of Hello apart.
    const auto instances = Flatpak::parseRunning(FlatpakAnswers::runningHello).value();
    EXPECT_TRUE(Flatpak::runs(instances, userStable));
    EXPECT_FALSE(Flatpak::runs(instances, systemBeta));
    EXPECT_FALSE(Flatpak::runs(instances, systemStable));
    // Here the system's beta runs and its stable still does not, so the installation alone is not
    // enough for a match; the branch has to agree too.
    const auto both = Flatpak::parseRunning(FlatpakAnswers::runningBothBranches).value();
    EXPECT_TRUE(Flatpak::runs(both, systemBeta));
    EXPECT_FALSE(Flatpak::runs(both, systemStable));
    const QList<Flatpak::Instance> unknown{{"org.example.Hello", std::nullopt, {}, {}}};
    EXPECT_TRUE(Flatpak::runs(unknown, systemBeta));
    // Unknown parts match whatever the ref has, but the id has to agree even then, so an instance
    // of Hello says nothing about another app.
    EXPECT_FALSE(Flatpak::runs(unknown, {"org.other.App", "x86_64", "beta", {}, {}, system, 0}));

    const QString home = "/home/tester";
    FakeFlatpakHelper helper(listTwoBranchesAndUserCopy, FlatpakAnswers::runningHello);
    // Two sources are passed. The id set says that Hello runs, and the instances say which of its
    // refs. The instances have to win, or the two system refs would be marked as running along
    // with the user's.
    const auto listed = AppInventory::loadFlatpaks(helper.environment, home, {"org.example.Hello"},
                                                   Flatpak::runningInstances(helper.environment).value());
    ASSERT_TRUE(listed.hasValue());
    ASSERT_EQ(listed->size(), 3);
    for (const InstalledApp &app : *listed)
        EXPECT_EQ(app.isRunning, app.installation == user) << app.id.toStdString();
    // The same call without instances. An id cannot tell the three refs apart, so all of them
    // count as running; calling any of them stopped would be a guess.
    const auto byID = AppInventory::loadFlatpaks(helper.environment, home, {"org.example.Hello"});
    ASSERT_TRUE(byID.hasValue());
    EXPECT_TRUE(std::all_of(byID->cbegin(), byID->cend(), [](const InstalledApp &app) { return app.isRunning; }))
        << "without the instances, the process table's ids";

    // The process table: the sandbox's `sleep` of the user's stable, and bwrap outside it.
    QTemporaryDir dir;
    PolicyFakeProc proc(dir.filePath("proc"));
    const unsigned uid = ::getuid();
    // This outer process carries neither FLATPAK_ID nor a flatpak-info. The false answers for the
    // system's refs below also show that such a process does not count as a possible run of them.
    proc.add({.pid = 24415, .realUid = uid, .comm = "bwrap", .exe = "/usr/bin/bwrap"});
    // The program path, /usr/bin/sleep, says nothing about the app. The id is in the environment
    // and the exact ref in the flatpak-info, so a match by program would miss this process.
    proc.add({.pid = 24419,
              .realUid = uid,
              .comm = "sleep",
              .exe = "/usr/bin/sleep",
              .environ = PolicyFakeProc::record({"FLATPAK_ID=org.example.Hello"}),
              .flatpakInfo = QByteArray(FlatpakAnswers::flatpakInfoUserStable)});
    const auto appOf = [&](const Flatpak::App &ref) { return AppInventory::fromFlatpak(ref, home); };
    // The answer has three values: true, false, or empty when it cannot be told. Comparing with a
    // filled optional keeps an unknown from passing as false.
    EXPECT_EQ(AppInventory::isRunning(appOf(userStable), proc.root()), std::optional<bool>(true));
    EXPECT_EQ(AppInventory::isRunning(appOf(systemBeta), proc.root()), std::optional<bool>(false));
    EXPECT_EQ(AppInventory::isRunning(appOf(systemStable), proc.root()), std::optional<bool>(false));
    // A process of the id whose sandbox cannot be read (FLATPAK_ID alone) may run any of them.
    proc.add({.pid = 30000,
              .realUid = uid,
              .comm = "hello",
              .exe = "/usr/bin/hello",
              .environ = PolicyFakeProc::record({"FLATPAK_ID=org.example.Hello"})});
    // The same ref was false a few lines up, and the process added since is all that changed. The
    // checks that expect false have to stay before that call to add.
    EXPECT_EQ(AppInventory::isRunning(appOf(systemBeta), proc.root()), std::optional<bool>(true));

    // A flatpak-info without an app path names its ref by arch and branch.
    const QByteArray bare = "[Application]\nname=org.example.Hello\n[Instance]\nbranch=stable\narch=x86_64\n";
    // This text names no installation. Arch x86_64 and branch stable are enough for the system's
    // stable to count as run, even though the user's stable would fit just as well; the beta is
    // ruled out by its branch.
    EXPECT_TRUE(Flatpak::infoRunsRef(bare, systemStable, Flatpak::deployFolder(home, systemStable)));
    EXPECT_FALSE(Flatpak::infoRunsRef(bare, systemBeta, Flatpak::deployFolder(home, systemBeta)));
    // Arch and branch are missing here, which alone would leave them open, but another app's name
    // settles the matter.
    EXPECT_FALSE(Flatpak::infoRunsRef("[Application]\nname=org.other.App\n", systemBeta,
                                      Flatpak::deployFolder(home, systemBeta)));
}

// A ref's deploy folder is the installation's root, then app, id, arch and branch. The second half
// goes the other way, from a path back to the ref, and both directions have to agree because
// records keep only the path.
TEST(FlatpakAdapter, DeployFoldersNameOneRef)
{
    const auto user = Flatpak::Installation::user;
    const auto system = Flatpak::Installation::system;
    EXPECT_EQ(Flatpak::deployFolder("/home/u", helloRef(user, "stable")),
              "/home/u/.local/share/flatpak/app/org.example.Hello/x86_64/stable");
    EXPECT_EQ(Flatpak::deployFolder("/home/u", helloRef(system, "beta")),
              "/var/lib/flatpak/app/org.example.Hello/x86_64/beta");

    struct Deployed
    {
        QString path;
        // Empty when the path is no deploy folder of either installation. A path that stops at the
        // app folder gives a value whose arch and branch are empty.
        std::optional<Flatpak::Deployed> found;
    };
    const QString id = "org.example.Hello";
    // A path counts with exactly one part below app (the id) or three (id, arch, branch); two or
    // four parts are refused. A trailing slash is ignored and x/.. is resolved before the parts
    // are read. The runtime folder, the home of another user and an id of only two elements are
    // refused as well.
    for (const Deployed &c : {
             Deployed{"/home/u/.local/share/flatpak/app/org.example.Hello/x86_64/stable",
                      Flatpak::Deployed{id, user, "x86_64", "stable"}},
             Deployed{"/var/lib/flatpak/app/org.example.Hello/x86_64/beta/",
                      Flatpak::Deployed{id, system, "x86_64", "beta"}},
             // The form older records name: the app folder alone.
             Deployed{"/var/lib/flatpak/app/org.example.Hello", Flatpak::Deployed{id, system, {}, {}}},
             Deployed{"/var/lib/flatpak/app/x/../org.example.Hello", Flatpak::Deployed{id, system, {}, {}}},
             Deployed{"/var/lib/flatpak/app/org.example.Hello/x86_64", std::nullopt},
             Deployed{"/var/lib/flatpak/app/org.example.Hello/x86_64/beta/abc", std::nullopt},
             Deployed{"/var/lib/flatpak/app/org.example", std::nullopt},
             Deployed{"/var/lib/flatpak/runtime/org.example.Hello/x86_64/1", std::nullopt},
             Deployed{"/home/v/.local/share/flatpak/app/org.example.Hello", std::nullopt},
             Deployed{"/home/u/Applications/org.example.Hello", std::nullopt},
         })
        EXPECT_EQ(Flatpak::fromDeployFolder("/home/u", c.path), c.found) << c.path.toStdString();
}

// Each outcome as the real helper ended it (see FlatpakFixtures.h), and the ends a helper can
// meet besides: killed, or hanging past the time-out.
TEST(FlatpakAdapter, RemovalsEndAsLibflatpakEndedThem)
{
    // The messages are made while uninstall() runs, so the override has to be in place before the
    // loop and last until its end.
    LocalizationBundle::ScopedMainOverride language{chinese};
    struct Case
    {
        const char *name;
        // Shell text that the fake helper runs for its uninstall command. What it prints and how
        // it ends is all that uninstall() gets to judge by.
        std::string uninstall;
        Flatpak::Removal outcome;
        const char *message; // nullptr: not checked
        const char *words;   // in the debug description
    };
    const auto system = Flatpak::Installation::system;
    for (const Case &c : {
             Case{"removed after the password", FakeFlatpakHelper::answer(FlatpakAnswers::removed, 0),
                  Flatpak::Removal::removed, nullptr, nullptr},
             Case{"a wrong password or a dismissed question", FakeFlatpakHelper::answer(FlatpakAnswers::notAllowed, 1),
                  Flatpak::Removal::notAuthorized, "未获授权（授权请求被取消或被拒绝），应用未卸载，关联文件未清理。",
                  "g-dbus-error-quark 9: Flatpak system operation Uninstall not allowed for user"},
             Case{"no such ref", FakeFlatpakHelper::answer(FlatpakAnswers::notInstalled, 1),
                  Flatpak::Removal::notInstalled, "flatpak 在该安装中找不到这个应用。",
                  "flatpak-error-quark 1: org.example.Hello/x86_64/beta not installed"},
             // GIO's permission-denied is no refusal of polkit's: a failed removal, not a cancellation.
             Case{"the files could not be removed", FakeFlatpakHelper::answer(FlatpakAnswers::permissionDenied, 1),
                  Flatpak::Removal::failed, "flatpak 未能完成卸载。", "g-io-error-quark 14: Permission denied"},
             Case{"the helper killed", "kill -9 $$", Flatpak::Removal::failed,
                  "Flatpak 辅助程序意外结束，没有给出结果。", "corvane-flatpak uninstall"},
             Case{"the helper ends without an answer", "exit 1", Flatpak::Removal::failed,
                  "Flatpak 辅助程序意外结束，没有给出结果。", nullptr},
             // Only {"removed":true} says the ref is gone.
             Case{"exit 0 with output that is no answer", "echo 'Uninstalling org.example.Hello'; exit 0",
                  Flatpak::Removal::failed, "Flatpak 辅助程序的回答无法识别。", "Uninstalling org.example.Hello"},
             Case{"exit 1 with output that is no answer", "echo 'Uninstalling org.example.Hello'; exit 1",
                  Flatpak::Removal::failed, "Flatpak 辅助程序的回答无法识别。", "Uninstalling org.example.Hello"},
             Case{"the helper hangs", "exec sleep 30", Flatpak::Removal::failed,
                  "Flatpak 辅助程序在限定时间内没有结束，已被停止。", nullptr},
         }) {
        FakeFlatpakHelper helper;
        helper.setUninstall(c.uninstall);
        // One second against the sleep of 30 makes the hanging case end by the time-out, while the
        // other snippets finish at once. That snippet uses exec so that sleep takes the place of
        // the shell and no shell is left waiting for it.
        helper.environment.uninstallTimeoutSeconds = 1;
        const Flatpak::RemovalResult result = Flatpak::uninstall(helper.environment, helloRef(system, "beta"));
        EXPECT_EQ(result.outcome, c.outcome) << c.name;
        // The log has to hold exactly this line: one call with the installation and the full ref,
        // whatever the outcome. A second line would mean that a failed removal had been tried
        // again.
        EXPECT_EQ(helper.log(), "uninstall|system|app/org.example.Hello/x86_64/beta|\n") << c.name;
        if (c.outcome == Flatpak::Removal::removed) {
            EXPECT_FALSE(result.error) << c.name;
            continue;
        }
        ASSERT_TRUE(result.error) << c.name;
        // Callers tell a refusal from a failure by asking the error, so this has to agree with the
        // outcome both ways. Otherwise a real failure would pass for a dismissed question, or a
        // dismissed question for a failure.
        EXPECT_EQ(isUserCancellation(*result.error), c.outcome == Flatpak::Removal::notAuthorized) << c.name;
        if (c.message) {
            EXPECT_EQ(result.error->localizedDescription, c.message) << c.name;
        }
        if (c.words) {
            EXPECT_NE(result.error->debugDescription.value_or("").indexOf(c.words), -1)
                << c.name << ": " << result.error->debugDescription.value_or("").toStdString();
        }
    }

    // A ref part that is no ref part never reaches the helper.
    FakeFlatpakHelper helper;
    for (const char *branch : {"--system", "../x", "a/b", ""}) {
        const auto refused = Flatpak::uninstall(helper.environment, helloRef(system, branch));
        ASSERT_TRUE(refused.error) << branch;
        EXPECT_EQ(refused.error->code, EINVAL) << branch;
    }
    // Still empty after four refusals, so the parts are checked before a process is started. A
    // branch such as --system can then not arrive at the helper as an option.
    EXPECT_EQ(helper.log(), "");

    // Without the helper nothing is listed, and a removal says what is missing.
    Flatpak::Environment missing = helper.environment;
    missing.helperPath = helper.folder.file("not-there/corvane-flatpak");
    // For a listing, a missing helper is an ordinary state: the answer is an empty list and not an
    // error. A default Environment gives the same.
    EXPECT_TRUE(Flatpak::listApps(missing).value().isEmpty());
    EXPECT_TRUE(Flatpak::listApps(Flatpak::Environment{}).value().isEmpty());
    const auto gone = Flatpak::uninstall(missing, helloRef(system, "beta"));
    // A removal cannot treat the missing helper as nothing to do. The outcome says that nothing
    // was uninstalled, and ENOENT with its message says why.
    EXPECT_EQ(gone.outcome, Flatpak::Removal::notInstalled);
    ASSERT_TRUE(gone.error);
    EXPECT_EQ(gone.error->code, ENOENT);
    EXPECT_EQ(gone.error->localizedDescription, "未找到 flatpak。");
    // The same missing helper that gives listApps an empty list has to be an error here. Reading
    // that empty list as "not installed" would claim the ref is gone although nothing could look.
    EXPECT_FALSE(Flatpak::isInstalled(missing, {"org.example.Hello", system, {}, {}}).hasValue())
        << "no helper tells nothing about what is installed";

    // A listing that fails is an error of the inventory, with the helper's words.
    FakeFlatpakHelper broken;
    broken.setList("");
    // Replaces the whole script and not just one snippet, so every command prints to stderr and
    // exits with 3. What it wrote to stderr has to come through to the debug description of the
    // inventory's error.
    writeWholeFile(broken.folder.file("corvane-flatpak"), "#!/bin/sh\necho 'oops' >&2\nexit 3\n", 0755);
    const auto unreadable = AppInventory::loadFlatpaks(broken.environment, "/home/u", {});
    ASSERT_FALSE(unreadable.hasValue());
    EXPECT_NE(unreadable.error().debugDescription.value_or("").indexOf("oops"), -1);
}

// This command is text to show; the removal itself goes through the helper with the full ref. The
// flag names the installation, since the same id can be in both, and the two slashes leave the
// arch out while still naming the branch.
TEST(FlatpakAdapter, TheRemovalShownIsTheRefsOwn)
{
    EXPECT_EQ(Flatpak::uninstallCommand(helloRef(Flatpak::Installation::system, "beta")),
              "flatpak uninstall --system org.example.Hello//beta");
    EXPECT_EQ(Flatpak::uninstallCommand(helloRef(Flatpak::Installation::user, "stable")),
              "flatpak uninstall --user org.example.Hello//stable");
}

// The cases draw the rule: three or more elements between single dots, ASCII letters, digits and
// underscores, no element starting with a digit, and a hyphen only in the last element and not at
// the start. An id becomes part of a path and of a helper's argument, so slashes, spaces, line
// breaks and leading dashes must not pass.
TEST(FlatpakAdapter, AppIDsFollowFlatpaksRule)
{
    for (const char *id : {"org.gnome.Maps", "com.github.tchx84.Flatseal", "org.example.App-Name", "io._private.tool",
                           "org.Example.App_2"})
        EXPECT_TRUE(Flatpak::isValidAppID(QString::fromUtf8(id))) << id;
    // At most 255 characters: the edge on both sides.
    const QString longest = QStringLiteral("org.example.") + QString(243, QLatin1Char('a'));
    // "org.example." has 12 characters, and 243 more make 255, the longest id that passes. The
    // other one below is longer by a single letter, so a limit that is off by one fails on one
    // side or the other.
    ASSERT_EQ(longest.size(), 255);
    EXPECT_TRUE(Flatpak::isValidAppID(longest));
    const QString tooLong = longest + QLatin1Char('a');
    for (const QString &id :
         {QString(), QStringLiteral("org.gnome"), QStringLiteral("../../etc.passwd.x"), QStringLiteral(".."),
          QStringLiteral("org/gnome.Maps.x"), QStringLiteral("-org.gnome.Maps"), QStringLiteral("--user.a.b"),
          QStringLiteral("org.gnome.Maps\nevil"), QStringLiteral("org.a-b.c"), QStringLiteral("org.1a.b"),
          QStringLiteral("org..a.b"), QStringLiteral(".org.a.b"), QStringLiteral("org.a.b."),
          QStringLiteral("org.a.b c"), QStringLiteral("org.é.b"), tooLong})
        EXPECT_FALSE(Flatpak::isValidAppID(id)) << id.toStdString();
}

// Goes from the parts to the whole: names taken from file names, programs taken from Exec lines,
// entries matched to files, and then the inventory that puts them together for one home folder.
TEST(AppImageInventory, NamesComeFromTheIntegratorsEntryElseTheFileName)
{
    struct Name
    {
        const char *file;
        const char *name;
    };
    // Arch and version are cut from the end, after a dash or an underscore: Krita-5.2.2-x86_64
    // becomes Krita, and balenaEtcher_v1.18.11_x64 becomes balenaEtcher. In my-app-aarch64 only
    // the arch goes, because app is no version. A name that is nothing but a version keeps its 1
    // and does not end up empty.
    for (const Name &c : {Name{"Krita-5.2.2-x86_64.AppImage", "Krita"}, Name{"Obsidian-1.4.16.AppImage", "Obsidian"},
                          Name{"balenaEtcher_v1.18.11_x64.AppImage", "balenaEtcher"}, Name{"Tool.appimage", "Tool"},
                          Name{"my-app-aarch64.AppImage", "my-app"}, Name{"1.0.AppImage", "1"}})
        EXPECT_EQ(AppImages::nameFromFileName(QString::fromUtf8(c.file)), c.name) << c.file;

    // The Exec program as GLib reads the command line (the one reader of Workspace), so a
    // quoting that GLib takes is the file, and one it refuses names none.
    struct Exec
    {
        const char *value;
        std::optional<QString> program;
    };
    // The path comes back without its quotes or backslashes and without arguments such as %U. For
    // env the assignment after it is stepped over too, so the result is the file that really
    // starts and not env. A blank value, an open quote and the trailing # give no program.
    for (const Exec &c :
         {Exec{"/a/Tool.AppImage %U", "/a/Tool.AppImage"},
          Exec{"\"/a/My Tool.AppImage\" --no-sandbox %U", "/a/My Tool.AppImage"},
          Exec{"\"/a/q\\\"t.AppImage\"", "/a/q\"t.AppImage"}, Exec{"  ", std::nullopt},
          Exec{"'/a/My Tool.AppImage' %U", "/a/My Tool.AppImage"}, Exec{"/a/My\\ Tool.AppImage", "/a/My Tool.AppImage"},
          Exec{"env DESKTOPINTEGRATION=1 /a/Tool.AppImage", "/a/Tool.AppImage"},
          Exec{"/a/Tool.AppImage #", std::nullopt}, Exec{"\"/a/open", std::nullopt}})
        EXPECT_EQ(Workspace::execProgramPath(QString::fromUtf8(c.value)), c.program) << c.value;

    QTemporaryDir dir;
    const QString home = dir.path();
    const QString apps = home + "/Applications";
    // Only Krita and Plain are to be listed. Each of the others differs in one way: NotExecutable
    // lacks the execute bit, tool the suffix, .Hidden starts with a dot, Folder is a directory and
    // Link is a symbolic link to a file that is listed already.
    ASSERT_TRUE(writeText(apps + "/Krita-5.2.2-x86_64.AppImage", "ELF", executable));
    ASSERT_TRUE(writeText(apps + "/Plain-1.0.AppImage", "ELF", executable));
    ASSERT_TRUE(writeText(apps + "/NotExecutable.AppImage", "ELF"));
    ASSERT_TRUE(writeText(home + "/.local/bin/tool", "ELF", executable));
    ASSERT_TRUE(writeText(home + "/AppImages/.Hidden.AppImage", "ELF", executable));
    QDir().mkpath(apps + "/Folder.AppImage");
    ASSERT_EQ(::symlink(QFile::encodeName(apps + "/Plain-1.0.AppImage").constData(),
                        QFile::encodeName(home + "/AppImages/Link.AppImage").constData()),
              0);
    // Name says "Krita (AppImage)" and X-AppImage-Name says "Krita", so the check on the name
    // below shows which key is taken. The file name without .desktop comes back as the app's
    // bundleID.
    const QString entry = home + "/.local/share/applications/appimagekit_1f2e-Krita.desktop";
    ASSERT_TRUE(writeText(entry, "[Desktop Entry]\nType=Application\nName=Krita (AppImage)\nX-AppImage-Name=Krita\n"
                                 "X-AppImage-Version=5.2.2\nExec=\""
                                     + (apps + "/Krita-5.2.2-x86_64.AppImage").toUtf8()
                                     + "\" %F\nIcon=appimagekit_1f2e_krita\n"));

    // An entry quoting the path in single quotes, one naming it only by its TryExec path (taken
    // as it is, spaces and all), and one whose Exec GLib refuses.
    ASSERT_TRUE(writeText(apps + "/My Tool.AppImage", "ELF", executable));
    ASSERT_TRUE(writeText(apps + "/Other Tool.AppImage", "ELF", executable));
    ASSERT_TRUE(writeText(apps + "/Refused.AppImage", "ELF", executable));
    const QString quoted = home + "/.local/share/applications/quoted.desktop";
    ASSERT_TRUE(writeText(quoted, "[Desktop Entry]\nType=Application\nName=Quoted\nExec='"
                                      + (apps + "/My Tool.AppImage").toUtf8() + "' %U\n"));
    const QString tried = home + "/.local/share/applications/tried.desktop";
    ASSERT_TRUE(writeText(tried, "[Desktop Entry]\nType=Application\nName=Tried\nTryExec="
                                     + (apps + "/Other Tool.AppImage").toUtf8() + "\nExec=launch-other\n"));
    ASSERT_TRUE(writeText(home + "/.local/share/applications/refused.desktop",
                          "[Desktop Entry]\nType=Application\nName=Refused\nExec="
                              + (apps + "/Refused.AppImage").toUtf8() + " #\n"));
    const QList<AppImages::DesktopEntry> entries = AppImages::desktopEntries(home + "/.local/share/applications");
    // Looks an entry up by the full path of the file and gives the entry's own path, or an empty
    // string when none fits. The refused Exec has to end in that empty string and not in a near
    // match.
    const auto entryPath = [&](const char *name) {
        const auto found = AppImages::entryFor(entries, apps + "/" + name);
        return found ? found->path : QString();
    };
    EXPECT_EQ(entryPath("My Tool.AppImage"), quoted);
    EXPECT_EQ(entryPath("Other Tool.AppImage"), tried);
    EXPECT_EQ(entryPath("Refused.AppImage"), QString());
    // These three are executable AppImages as well and would be listed. They have to be gone
    // before the inventory is loaded, which then expects two apps.
    for (const char *name : {"My Tool.AppImage", "Other Tool.AppImage", "Refused.AppImage"})
        ASSERT_TRUE(QFile::remove(apps + "/" + name));

    // The last argument names the file that is running. Only Plain is in it, so the two apps have
    // to differ in isRunning.
    const QList<InstalledApp> listed =
        AppInventory::loadAppImages(AppImages::Folders::defaults(home), {}, {apps + "/Plain-1.0.AppImage"});
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].kind, InstalledApp::Kind::appImage);
    EXPECT_EQ(listed[0].name, "Krita");
    EXPECT_EQ(listed[0].version, "5.2.2");
    EXPECT_EQ(listed[0].bundleID, "appimagekit_1f2e-Krita");
    EXPECT_EQ(listed[0].desktopEntry, entry);
    // The icon's source is the entry file itself, not its Icon value appimagekit_1f2e_krita.
    EXPECT_EQ(listed[0].iconPath, entry);
    EXPECT_GT(listed[0].bytes, 0);
    EXPECT_FALSE(listed[0].isRunning);
    EXPECT_EQ(listed[1].name, "Plain");
    // The 1.0 in the file name is cut from the name but not taken for a version. Without an entry
    // the version is a dash and the bundleID is the whole file name, suffix included.
    EXPECT_EQ(listed[1].version, "—");
    EXPECT_EQ(listed[1].bundleID, "Plain-1.0.AppImage");
    EXPECT_TRUE(listed[1].desktopEntry.isEmpty());
    EXPECT_TRUE(listed[1].isRunning) << "its file runs";

    EXPECT_TRUE(AppInventory::isUnchanged(listed[1]));
    // The new file is written beside the old one and renamed over it, so the path stays the same
    // while the file behind it is another. A check that only asked whether the path exists would
    // take it for the app that was listed.
    ASSERT_TRUE(writeText(apps + "/new", "other", executable));
    ASSERT_EQ(::rename(QFile::encodeName(apps + "/new").constData(),
                       QFile::encodeName(apps + "/Plain-1.0.AppImage").constData()),
              0);
    EXPECT_FALSE(AppInventory::isUnchanged(listed[1])) << "another file at the same place";
}

// Folder names are compared whole and without regard to case, and claims by other apps take a name
// away again. The search below runs several times over the same files, with only the NameSearch
// changing.
TEST(LinuxAppLeftovers, AnAppImagesFoldersAreFoundByNameNeverByAnotherAppsName)
{
    QTemporaryDir dir;
    const QString home = dir.path();
    const QString entry = home + "/.local/share/applications/krita.desktop";
    ASSERT_TRUE(writeText(entry, "[Desktop Entry]\nType=Application\nName=Krita\nExec=/x/Krita.AppImage\n"
                                 "Icon=appimagekit_krita\n"));
    struct Case
    {
        const char *path; // below home; a trailing "/" makes an empty folder
        qint64 bytes;
        bool offered;
    };
    // krita, Krita and KRITA are hits; krita-old, .krita and kritadisplayrc are not. What is
    // offered is the folder itself, so .config/krita/kritarc appears as .config/krita. The icon
    // files are found by the entry's Icon value instead, whatever their size folder or format.
    const Case cases[] = {
        {".config/krita/kritarc", 8192, true},
        {".cache/Krita/thumbs", 16384, true},
        {".local/share/KRITA/brushes", 4096, true},
        {".config/kritadisplayrc", 4096, false}, // a file whose name only starts with the name
        {".config/gimp/gimprc", 4096, false},    // another name
        {".config/krita-old/x", 4096, false},
        {".config/.krita/x", 4096, false},
        {".local/share/icons/hicolor/256x256/apps/appimagekit_krita.png", 4096, true},
        {".local/share/icons/hicolor/scalable/apps/appimagekit_krita.svg", 4096, true},
        {".local/share/icons/hicolor/48x48/apps/other.png", 4096, false},
    };
    for (const Case &c : cases)
        ASSERT_TRUE(stagesWriteFile(home + "/" + c.path, c.bytes)) << c.path;
    QDir().mkpath(home + "/.cache/krita-empty");
    // A link named like the app is never offered.
    QDir().mkpath(home + "/elsewhere");
    ASSERT_TRUE(stagesWriteFile(home + "/elsewhere/data", 4096));
    // The name fits and the target holds data, so being a link is the only thing that keeps it
    // out. Offering it would reach for files that live somewhere else.
    ASSERT_EQ(::symlink(QFile::encodeName(home + "/elsewhere").constData(),
                        QFile::encodeName(home + "/.config/Krita").constData()),
              0);

    // The desktop entry serves twice: it is offered itself, and its Icon value, appimagekit_krita,
    // supplies the name of the icon files. That name is not among the search names, so without the
    // entry the icons would not be found.
    AppLeftovers::NameSearch search;
    search.names = {"krita"};
    search.desktopEntry = entry;
    search.includesIcons = true;
    QStringList found;
    // Path and kind go into one string, and the list is sorted, so a single comparison covers both
    // without depending on the order of the search.
    for (const AppLeftover &l : AppLeftovers::findByName(home, search))
        found.append(l.path.mid(home.size() + 1) + " " + l.kind);
    found.sort();
    EXPECT_EQ(found, (QStringList{".cache/Krita 缓存", ".config/krita 偏好设置", ".local/share/KRITA 应用数据",
                                  ".local/share/applications/krita.desktop 桌面入口",
                                  ".local/share/icons/hicolor/256x256/apps/appimagekit_krita.png 图标",
                                  ".local/share/icons/hicolor/scalable/apps/appimagekit_krita.svg 图标"}));

    // A name that another app's entry or a running process goes by is not this app's.
    search.claimed = {"krita", "appimagekit_krita"};
    QStringList claimed;
    for (const AppLeftover &l : AppLeftovers::findByName(home, search))
        claimed.append(l.kind);
    // The claims take away the folders and, through appimagekit_krita, the icons. The entry stays,
    // because it belongs to the app by its path and not by a name that another app could share.
    EXPECT_EQ(claimed, QStringList{"桌面入口"});

    // Without names in use nothing but the entry.
    AppLeftovers::NameSearch unknown;
    unknown.desktopEntry = entry;
    EXPECT_EQ(AppLeftovers::findByName(home, unknown).size(), 1);

    // An entry outside the user's applications folder is not offered.
    AppLeftovers::NameSearch outside;
    outside.desktopEntry = home + "/elsewhere/krita.desktop";
    EXPECT_TRUE(AppLeftovers::findByName(home, outside).isEmpty());

    // The claimed names of other entries: id, its last element, Name, WM class, Icon, program.
    AppImages::DesktopEntry gimp{"/u/org.gimp.GIMP.desktop",
                                 "org.gimp.GIMP",
                                 {{"Name", "GNU Image"},
                                  {"Exec", "/usr/bin/gimp-2.10 %U"},
                                  {"Icon", "gimp"},
                                  {"StartupWMClass", "Gimp-2.10"}}};
    AppImages::DesktopEntry own{entry, "krita", {{"Name", "Krita"}}};
    // Six sources give four names once the case is folded. The last id element and the Icon both
    // give gimp, and the WM class and the program both give gimp-2.10; the id and the Name make up
    // the rest. No krita appears, since the second argument names the app's own entry, which is
    // left out.
    EXPECT_EQ(AppImages::claimedNames({gimp, own}, entry),
              (QSet<QString>{"org.gimp.gimp", "gimp", "gnu image", "gimp-2.10"}));
}

// Each kind of claim on its own: an entry whose other keys claim nothing of the probe.
TEST(LinuxAppLeftovers, EachKeyOfAnotherEntryClaimsItsName)
{
    struct Case
    {
        const char *kind;
        QString id;
        QHash<QString, QString> fields;
        const char *claimed;
    };
    const Case cases[] = {
        {"id", "notesapp", {}, "notesapp"},
        {"last id element", "org.example.Quill", {}, "quill"},
        {"Name", "org.example.a1", {{"Name", "Pad Pro"}}, "pad pro"},
        {"StartupWMClass", "org.example.a2", {{"StartupWMClass", "Scribe"}}, "scribe"},
        {"Icon", "org.example.a3", {{"Icon", "inkwell"}}, "inkwell"},
        {"Exec program", "org.example.a4", {{"Exec", "\"/opt/x/ledger-bin\" --new %U"}}, "ledger-bin"},
    };
    for (const Case &c : cases) {
        const AppImages::DesktopEntry entry{"/u/" + c.id + ".desktop", c.id, c.fields};
        // An empty path means that no entry is the app's own, so the one in the list claims its
        // names. The check after it passes the entry's own path and has to get nothing.
        const QSet<QString> names = AppImages::claimedNames({entry}, QString());
        EXPECT_TRUE(names.contains(QString::fromUtf8(c.claimed))) << c.kind;
        // The own entry claims nothing.
        EXPECT_TRUE(AppImages::claimedNames({entry}, entry.path).isEmpty()) << c.kind;
    }
    // An icon given as a path names a file, not an app.
    EXPECT_FALSE(AppImages::claimedNames({{"/u/a.b.c.desktop", "a.b.c", {{"Icon", "/opt/icons/pad.png"}}}}, QString())
                     .contains("/opt/icons/pad.png"));
}

// Folders the desktop shares never go by an app's name, nor what the junk clean protects.
TEST(LinuxAppLeftovers, SharedAndProtectedFoldersAreNeverOfferedByName)
{
    QTemporaryDir dir;
    const QString home = dir.path();
    for (const char *path :
         {".config/pulse/cookie", ".cache/pulse/x", ".config/autostart/x.desktop", ".config/systemd/user/x.service",
          ".local/share/keyrings/login.keyring", ".config/fontconfig/fonts.conf", ".local/share/applications/x.desktop",
          ".config/dconf/user", ".config/gtk-3.0/settings.ini", ".local/share/Notes/n.txt", ".config/Notes/n.conf"})
        ASSERT_TRUE(stagesWriteFile(home + "/" + path, 4096)) << path;
    // The user keeps their documents in a folder that happens to carry an app's name.
    ASSERT_TRUE(writeText(home + "/.config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/.local/share/Notes\"\n"));

    AppLeftovers::NameSearch search;
    search.names = {"pulse",        "autostart", "systemd", "keyrings", "fontconfig",
                    "applications", "dconf",     "gtk-3.0", "notes"};
    QStringList found;
    for (const AppLeftover &l : AppLeftovers::findByName(home, search))
        found.append(l.path.mid(home.size() + 1));
    // The one hit shows that the search does look by these names. .config/Notes is an ordinary
    // folder, while .local/share/Notes is the documents folder according to user-dirs.dirs and is
    // held back under the very same name.
    EXPECT_EQ(found, QStringList{".config/Notes"});
    // The set holds its names case-folded, so a lookup has to fold first: "Autostart" is found as
    // "autostart". Looked up as written, a folder with other capitals would slip past the list.
    for (const char *name : {"pulse", "Autostart", "systemd", "keyrings", "icons", "flatpak", "dconf", "gtk-3.0"})
        EXPECT_TRUE(AppLeftovers::sharedFolderNames().contains(QString::fromLatin1(name).toCaseFolded())) << name;
}

// A folder of AppImages that is a link to another lists each file once.
TEST(AppImageInventory, AFileReachedThroughALinkedFolderIsListedOnce)
{
    QTemporaryDir dir;
    const QString home = dir.path();
    ASSERT_TRUE(writeText(home + "/Applications/Notes-3.2-x86_64.AppImage", "ELF", executable));
    ASSERT_EQ(::symlink(QFile::encodeName(home + "/Applications").constData(),
                        QFile::encodeName(home + "/AppImages").constData()),
              0);
    AppImages::Folders folders = AppImages::Folders::defaults(home);
    // With the linked folder first, the file is met under AppImages and then again under
    // Applications. Both are the same file, so one record stays, with the path it was first met
    // by.
    folders.roots = {home + "/AppImages", home + "/Applications"};
    const QList<AppImages::AppImage> found = AppImages::list(folders);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].path, home + "/AppImages/Notes-3.2-x86_64.AppImage") << "found first through the first root";
}

// A Flatpak's data is looked up by its id, not by a display name: first the sandbox home below
// .var/app, then the cache folder named after the id.
TEST(LinuxAppLeftovers, AFlatpaksSandboxHomeIsFoundByItsValidID)
{
    QTemporaryDir dir;
    const QString home = dir.path();
    ASSERT_TRUE(stagesWriteFile(home + "/.var/app/org.ok.App/config/settings", 64 * 1024));
    ASSERT_TRUE(stagesWriteFile(home + "/Library/Caches/org.ok.App/blob", 8192));
    // A sandbox home with nothing in it. It has a valid id and it exists, yet it must not be
    // offered, as the check further down shows.
    QDir().mkpath(home + "/.var/app/org.empty.App");
    const QList<AppLeftover> found = AppLeftovers::findFlatpak(home, "org.ok.App");
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].path, home + "/.var/app/org.ok.App");
    EXPECT_EQ(found[0].kind, "容器");
    EXPECT_EQ(found[1].kind, "缓存");
    EXPECT_TRUE(AppLeftovers::findFlatpak(home, "org.empty.App").isEmpty());
    // Put below .var/app, ".." would be .var itself and org.ok.App/config a folder inside the
    // sandbox home. Both exist here with data in them, so the empty results have to come from the
    // check of the id and not from a missing folder.
    for (const char *id : {"..", "org.ok", "../.var/app/org.ok.App", "org.ok.App/config"})
        EXPECT_TRUE(AppLeftovers::findFlatpak(home, QString::fromUtf8(id)).isEmpty()) << id;
}

// The list after the system's beta is gone. The system's stable is still in it under the same id,
// so a check by id and installation alone would think the removal had failed; only the whole ref
// shows that the beta went.
const std::string helloWithoutBeta =
    R"({"apps":[{"arch":"x86_64","branch":"stable","bytes":2502656,"id":"org.example.Hello","installation":"system","name":"Hello 你好","version":"2.5.1"}],"unreadable":[]})";

// The app that most removal tests below work on. It is a system ref, so its path lies below
// /var/lib/flatpak whatever home is passed.
InstalledApp systemHelloBeta(const QString &home)
{
    return AppInventory::fromFlatpak(helloRef(Flatpak::Installation::system, "beta"), home);
}

TEST(LinuxAppUninstall, AFlatpakRemovalIsRecordedAsRemovedAndCountsItsLeftoversMoves)
{
    LocalizationBundle::ScopedMainOverride language{chinese};
    const InstalledApp app = systemHelloBeta("/home/u");
    EXPECT_EQ(app.path, "/var/lib/flatpak/app/org.example.Hello/x86_64/beta");
    EXPECT_EQ(app.branch, "beta");
    const CleanRecord removed = AppUninstall::appRemoved(app);
    EXPECT_EQ(removed.state, CleanRecord::State::removed);
    // No trash path: the ref is deleted and not moved, so the record must not suggest that it
    // could be put back from the trash.
    EXPECT_FALSE(removed.trashedPath);
    EXPECT_EQ(removed.category, JunkCategory::application);
    EXPECT_EQ(removed.ruleID, "app.uninstall");
    EXPECT_EQ(removed.displayName, "Hello 你好");
    AppLeftover leftover{QUuid::createUuid(), "/home/u/.var/app/org.example.Hello", 1'000'000, "容器", true, {}};
    const CleanOperation both =
        AppUninstall::makeOperation({removed, AppUninstall::leftoverMoved(leftover, QString("/t/org.example.Hello"))});
    // The operation's total is 3,502,656 bytes, while the message speaks of one item of 1 MB. Only
    // the leftover went to the trash, so only its size belongs in that part of the sentence.
    EXPECT_EQ(both.bytes, 2'502'656 + 1'000'000);
    EXPECT_EQ(AppUninstall::resultMessage(both), "已卸载 Hello 你好。已移入废纸篓 1 项 · 1 MB");
    EXPECT_EQ(AppUninstall::resultMessage(AppUninstall::makeOperation({removed})), "已卸载 Hello 你好。");

    // Running, or not known to be stopped: nothing is asked to remove it.
    for (const std::optional<bool> running : {std::optional<bool>(true), std::optional<bool>()}) {
        FakeFlatpakHelper quiet;
        // removeFlatpak calls this probe itself, so the answer is that of the moment of removal
        // and not of the earlier listing. An empty answer, not known, is refused just like true.
        const auto busy = AppUninstall::removeFlatpak(
            app, quiet.environment, ScratchJournal(), [&] { return running; }, "/home/u");
        ASSERT_FALSE(busy.hasValue());
        EXPECT_EQ(busy.error().code, EBUSY);
        EXPECT_EQ(quiet.log(), "");
    }
}

// How a removal ended decides its record, and after a failure what is installed then: a
// helper that dies once the ref is gone removed it; one whose state cannot be read leaves the
// intent for the recovery. The helper's answers are the real ones (FlatpakFixtures.h).
TEST(LinuxAppUninstall, AFailedRemovalAsksWhetherTheRefIsStillInstalled)
{
    LocalizationBundle::ScopedMainOverride language{chinese};
    // What the caller has to tell apart: a removal that is done, a failure to be recorded, a
    // refusal that is not recorded, and an end nobody could determine, which is left for the
    // recovery.
    enum class Ends { removed, failed, cancelled, unsettled };
    struct Case
    {
        const char *name;
        // Runs in the helper's shell, so a case can first change what the helper lists and then
        // end in any way it likes. That separates what happened to the ref from what the helper
        // said about it.
        std::string uninstall;
        std::string listAfter; // list.sh once the removal ran; empty: unchanged
        Ends ends;
        const char *message; // the page's line; nullptr: not checked
    };
    // Rewrites the list beside the script, found through $0, so that the next listing no longer
    // has the beta. The quoted 'EOF' keeps the shell from expanding anything in the JSON. It goes
    // before the answer or the kill, as nothing after a kill would run.
    const std::string withoutBeta = "cat <<'EOF' > \"$(dirname \"$0\")/list.json\"\n" + helloWithoutBeta + "\nEOF\n";
    for (const Case &c : {
             Case{"removed",
                  withoutBeta + FakeFlatpakHelper::answer(FlatpakAnswers::removed, 0),
                  {},
                  Ends::removed,
                  nullptr},
             Case{"the helper killed once the ref was gone", withoutBeta + "kill -9 $$", {}, Ends::removed, nullptr},
             Case{"the helper killed before",
                  "kill -9 $$",
                  {},
                  Ends::failed,
                  "未能卸载「Hello 你好」，已停止关联文件清理。Flatpak 辅助程序意外结束，没有给出结果。"},
             Case{"the files could not be removed",
                  FakeFlatpakHelper::answer(FlatpakAnswers::permissionDenied, 1),
                  {},
                  Ends::failed,
                  "未能卸载「Hello 你好」，已停止关联文件清理。flatpak 未能完成卸载。"},
             // An exit 0 says nothing by itself: the installation still lists the ref.
             Case{"exit 0 with output that is no answer",
                  "echo 'Uninstalling org.example.Hello'; exit 0",
                  {},
                  Ends::failed,
                  "未能卸载「Hello 你好」，已停止关联文件清理。Flatpak 辅助程序的回答无法识别。"},
             Case{"exit 0 with output that is no answer, once the ref was gone",
                  withoutBeta + "echo 'Uninstalling org.example.Hello'; exit 0",
                  {},
                  Ends::removed,
                  nullptr},
             Case{"polkit refused",
                  FakeFlatpakHelper::answer(FlatpakAnswers::notAllowed, 1),
                  {},
                  Ends::cancelled,
                  "未获授权（授权请求被取消或被拒绝），应用未卸载，关联文件未清理。"},
             // Gone before the removal ran: not this removal's doing.
             Case{"no such ref",
                  withoutBeta + FakeFlatpakHelper::answer(FlatpakAnswers::notInstalled, 1),
                  {},
                  Ends::failed,
                  "未能卸载「Hello 你好」，已停止关联文件清理。flatpak 在该安装中找不到这个应用。"},
             Case{"killed, and the list fails after", "kill -9 $$", "echo 'oops' >&2; exit 1", Ends::unsettled,
                  "无法确认该应用是否已卸载，将在下次启动时核对并记入删除历史。"},
             Case{"killed, and the list hangs after", "kill -9 $$", "exec sleep 30", Ends::unsettled, nullptr},
         }) {
        QTemporaryDir dir;
        const QString historyFile = dir.filePath("Corvane/operations.json");
        FakeFlatpakHelper helper;
        // Keeps the case with the hanging list short: its sleep of 30 seconds is cut off after
        // one.
        helper.environment.listTimeoutSeconds = 1;
        // The list has to work until the removal and break only afterwards, so the uninstall
        // snippet writes the new list.sh itself, and it must do so before it kills its shell. The
        // text before the last "kill" is kept, then comes the heredoc, then the kill again. In
        // both cases that use this, "kill" stands at position 0, so the kept part is empty.
        helper.setUninstall(c.listAfter.empty() ? c.uninstall
                                                : c.uninstall.substr(0, c.uninstall.rfind("kill")) + "cat > '"
                                                      + helper.folder.file("list.sh") + "' <<'EOF'\n" + c.listAfter
                                                      + "\nEOF\nkill -9 $$");
        const InstalledApp app = systemHelloBeta(dir.filePath("home"));
        auto journal = CleanJournal::begin(historyFile);
        ASSERT_TRUE(journal.hasValue());
        const auto result = AppUninstall::removeFlatpak(
            app, helper.environment, *journal->get(), [] { return false; }, dir.filePath("home"));
        // A second journal on the same history can see what others left open. The first one is
        // still open at this point, so its intent is read back as another copy of the program
        // would find it.
        auto later = CleanJournal::begin(historyFile);
        ASSERT_TRUE(later.hasValue());
        const QList<CleanRecord> unsettled = (*later)->unsettledRemovals();
        (*later)->discard();
        // Only a removal's own outcome settles its intent; the page records a failure apart.
        EXPECT_EQ(unsettled.size(), c.ends == Ends::removed ? 0 : 1) << c.name;
        if (c.ends == Ends::removed) {
            ASSERT_TRUE(result.hasValue()) << c.name;
            EXPECT_EQ(result->state, CleanRecord::State::removed);
            continue;
        }
        ASSERT_FALSE(result.hasValue()) << c.name;
        EXPECT_EQ(AppUninstall::isUnsettled(result.error()), c.ends == Ends::unsettled) << c.name;
        if (c.ends == Ends::unsettled) {
            if (c.message) {
                EXPECT_EQ(result.error().localizedDescription, c.message) << c.name;
            }
            continue;
        }
        // Turns the error into what the page shows. Each end that reaches this line has a message,
        // but only a real failure also carries a record; a refusal is marked as cancelled and
        // leaves nothing for the history.
        const AppUninstall::Failure failure = AppUninstall::failure(app, result.error(), false);
        EXPECT_FALSE(failure.requiresRetry) << c.name;
        EXPECT_EQ(failure.cancelled, c.ends == Ends::cancelled) << c.name;
        EXPECT_EQ(failure.record.has_value(), c.ends == Ends::failed) << c.name << ": nothing recorded for a refusal";
        if (c.message) {
            EXPECT_EQ(failure.message, c.message) << c.name;
        }
        if (failure.record) {
            // Named after the app like its removed record; the page's reason first, then the diagnostics.
            EXPECT_EQ(failure.record->displayName, std::optional<QString>("Hello 你好")) << c.name;
            const QString reason = failure.record->failureReason.value_or("");
            EXPECT_TRUE(failure.message.endsWith(result.error().localizedDescription)) << c.name;
            // The line break after the sentence matters: the reason has to be the page's own words
            // first, with the diagnostics on the lines below them.
            EXPECT_TRUE(reason.startsWith(result.error().localizedDescription + u'\n'))
                << c.name << ": " << reason.toStdString();
            // This is the system's text for EIO. The helper's own words explain the failure, so
            // the general text of the error code has no place in the history.
            EXPECT_EQ(reason.indexOf("Input/output error"), -1) << c.name << ": " << reason.toStdString();
        }
    }
}

// While another journal holds a removal of the same ref without its outcome (one still running,
// here or in another copy, or one cut off and not yet settled), a second removal is refused
// before anything runs.
TEST(LinuxAppUninstall, ASecondRemovalWaitsForTheFirstToSettle)
{
    LocalizationBundle::ScopedMainOverride language{chinese};
    QTemporaryDir dir;
    const QString home = dir.filePath("home");
    const QString historyFile = dir.filePath("Corvane/operations.json");
    const InstalledApp beta = systemHelloBeta(home);
    // With the path cut down to the app folder, the record no longer says which branch it means.
    // It could be the beta, so its open intent has to hold up a removal of the beta as well.
    InstalledApp olderRecord = beta;
    olderRecord.path = "/var/lib/flatpak/app/org.example.Hello"; // as records before branches name it
    const InstalledApp stable = AppInventory::fromFlatpak(helloRef(Flatpak::Installation::system, "stable"), home);
    const InstalledApp userBeta = AppInventory::fromFlatpak(helloRef(Flatpak::Installation::user, "beta"), home);

    struct Case
    {
        const char *name;
        const InstalledApp *first; // its intent stays in another journal
        // Whether the first journal also gets an outcome for its intent. If not, the intent stays
        // open, as it would while that removal is still running or after it was cut off.
        bool firstEnded;
        const InstalledApp *second;
        bool refused;
    };
    for (const Case &c : {
             Case{"the same ref", &beta, false, &beta, true},
             Case{"an older record of the id", &olderRecord, false, &beta, true},
             Case{"settled", &beta, true, &beta, false},
             Case{"another branch", &beta, false, &stable, false},
             Case{"the other installation", &beta, false, &userBeta, false},
         }) {
        // All cases share one history file. That is why both journals are discarded at the end of
        // each round: an intent left behind would make the next case look busy.
        auto first = CleanJournal::begin(historyFile);
        ASSERT_TRUE(first.hasValue());
        const CleanRecord intent = AppUninstall::appRemoved(*c.first);
        (*first)->intend(intent);
        // Given the same record, the outcome settles the intent written just before. The sync that
        // follows comes ahead of the second journal, so that the second can see either state.
        if (c.firstEnded)
            (*first)->outcome(intent);
        (*first)->sync();

        FakeFlatpakHelper helper;
        auto second = CleanJournal::begin(historyFile);
        ASSERT_TRUE(second.hasValue());
        const auto result = AppUninstall::removeFlatpak(
            *c.second, helper.environment, *second->get(), [] { return false; }, home);
        // The cases that are not refused have to succeed outright. Another branch or the other
        // installation shares the id with the open removal, and blocking by id alone would hold
        // those up too.
        EXPECT_EQ(!result.hasValue(), c.refused) << c.name;
        if (c.refused) {
            // The same code as for an app that is running; it is the message that tells the user
            // to wait for an earlier removal.
            EXPECT_EQ(result.error().code, EBUSY) << c.name;
            EXPECT_EQ(result.error().localizedDescription,
                      "这个应用的上一次卸载还在进行，或其结果尚未确认，暂不能再次卸载。请稍后再试。")
                << c.name;
            EXPECT_EQ(helper.log(), "") << c.name << ": nothing runs";
        }
        (*first)->discard();
        (*second)->discard();
    }
}

// The recovery settles a cut-off removal only when it can know: while the process table cannot
// be read, a removal of the ref still runs, or libflatpak fails or hangs, the journal waits and
// nothing lands in the history.
TEST(LinuxAppUninstall, ARemovalWhoseStateCannotBeKnownStaysUnsettled)
{
    using Kind = CleanJournal::RemovalAnswer::Kind;
    // A removal is recognised by its command line: the uninstall command, the installation and the
    // full ref. This one matches the journal's intent in all three.
    ProcessInfo runningRemoval;
    runningRemoval.pid = 4242;
    runningRemoval.name = "corvane-flatpak";
    runningRemoval.arguments = {"/usr/libexec/corvane-flatpak", "uninstall", "system",
                                "app/org.example.Hello/x86_64/beta"};
    ProcessInfo otherRemoval = runningRemoval;
    // One letter more than the ref in question. Compared as a whole it is another app's removal
    // and must not hold up the recovery; a comparison by prefix would fall for it.
    otherRemoval.arguments.last() = "app/org.example.Hellos/x86_64/beta";
    struct Case
    {
        const char *name;
        // An empty list means the table was read and nothing of interest runs. No value means it
        // could not be read, and then a removal may still be under way.
        std::optional<QList<ProcessInfo>> processes;
        std::string list; // list.sh
        Kind kind;
    };
    const std::string gone = "echo '" + helloWithoutBeta + "'";
    for (const Case &c : {
             Case{"gone", QList<ProcessInfo>{}, gone, Kind::removed},
             Case{"another app's removal runs", QList<ProcessInfo>{otherRemoval}, gone, Kind::removed},
             Case{"still listed", QList<ProcessInfo>{}, "echo '" + std::string(listTwoBranchesAndUserCopy) + "'",
                  Kind::notRemoved},
             Case{"the process table cannot be read", std::nullopt, gone, Kind::unknown},
             Case{"its removal still runs", QList<ProcessInfo>{runningRemoval}, gone, Kind::unknown},
             Case{"the list fails", QList<ProcessInfo>{}, "echo 'oops' >&2; exit 1", Kind::unknown},
             Case{"the list hangs", QList<ProcessInfo>{}, "exec sleep 30", Kind::unknown},
         }) {
        QTemporaryDir dir;
        const QString home = dir.filePath("home");
        const QString historyFile = dir.filePath("Corvane/operations.json");
        {
            // The journal's life ends with this block, before the recovery looks for it. It leaves
            // an intent without an outcome, just as a removal that was cut off would.
            auto journal = CleanJournal::begin(historyFile);
            ASSERT_TRUE(journal.hasValue());
            (*journal)->intend(AppUninstall::appRemoved(systemHelloBeta(home)));
            (*journal)->sync();
        }
        FakeFlatpakHelper helper;
        helper.environment.listTimeoutSeconds = 1;
        helper.setListSnippet(c.list);
        // The process list is passed as a function, so that a case can supply its own table or
        // none. The last test leaves this argument out and has to notice a helper process that is
        // really running.
        const auto check = AppUninstall::flatpakRemovalCheck(helper.environment, home, [&] { return c.processes; });
        const QList<CleanJournal::Recovered> recovered =
            CleanJournal::recover(historyFile, home + "/.local/share/Trash", nullptr, check);
        if (c.kind == Kind::unknown) {
            EXPECT_TRUE(recovered.isEmpty()) << c.name << ": nothing lands";
            EXPECT_TRUE(CleanJournal::anyLeftBehind(historyFile)) << c.name << ": the journal waits";
            continue;
        }
        ASSERT_EQ(recovered.size(), 1) << c.name;
        ASSERT_EQ(recovered[0].operation.records.size(), 1) << c.name;
        // Still being listed is an answer too: the removal did not happen, so it lands as failed.
        // Only the unknown cases keep the journal waiting.
        EXPECT_EQ(recovered[0].operation.records[0].state,
                  c.kind == Kind::removed ? CleanRecord::State::removed : CleanRecord::State::failed)
            << c.name;
    }
}

} // namespace

// A Flatpak removal killed with the model lands in the history at the next start: libflatpak is
// asked whether the ref is still installed, and while the helper's removal runs on (it has its
// own process group) the journal waits for a later start.
TEST(LinuxAppUninstall, AFlatpakRemovalCutOffLandsInTheHistoryAtTheNextStart)
{
    // Where the kill falls in relation to the helper: after it removed the ref, while it is still
    // running, or after it reported a refusal. In each case the process dies before an outcome is
    // written to the journal.
    enum class Moment { afterFlatpakExits, beforeFlatpakExits, afterFlatpakFailed };
    struct Case
    {
        const char *name;
        Moment moment;
        std::string uninstall;
        CleanRecord::State state;
    };
    const std::string listed = R"({"apps":[{"arch":"x86_64","branch":"stable","bytes":12000000,"id":"org.ok.Viewer",)"
                               R"("installation":"user","name":"Viewer","version":"2.1"}],"unreadable":[]})";
    // An empty snippet means that the loop writes one which removes the ref. Only the last case,
    // the refusal, brings its own and leaves the list alone.
    const Case cases[] = {
        {"between flatpak's exit and the outcome line", Moment::afterFlatpakExits, "", CleanRecord::State::removed},
        {"before flatpak exits", Moment::beforeFlatpakExits, "", CleanRecord::State::removed},
        {"after flatpak failed", Moment::afterFlatpakFailed, FakeFlatpakHelper::answer(FlatpakAnswers::notAllowed, 1),
         CleanRecord::State::failed},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString home = dir.filePath("home");
        const QString historyFile = dir.filePath("Corvane/operations.json");
        FakeFlatpakHelper tool(listed);
        // Two marker files keep the processes in step: the script creates "started" when it
        // begins, and it may be made to wait for "go" before it removes anything. The list file is
        // the one the script empties to show that the ref is gone.
        const std::string started = tool.folder.file("started");
        const std::string go = tool.folder.file("go");
        const std::string list = tool.folder.file("list.json");
        // The list is emptied only after the wait for "go". Until then the ref is still listed
        // although its removal is under way, so a recovery that went by the list alone would write
        // the removal down as failed.
        writeWholeFile(tool.folder.file("uninstall.sh"),
                       c.moment == Moment::afterFlatpakFailed
                           ? c.uninstall
                           : ": > '" + started + "'\n"
                                 + (c.moment == Moment::beforeFlatpakExits
                                        ? "while [ ! -e '" + go + "' ]; do sleep 0.01; done\n"
                                        : std::string())
                                 + "echo '{\"apps\":[],\"unreadable\":[]}' > '" + list + "'\n"
                                 + FakeFlatpakHelper::answer(FlatpakAnswers::removed, 0));
        const InstalledApp app = AppInventory::fromFlatpak({"org.ok.Viewer", "x86_64", "stable", "Viewer", "2.1",
                                                            Flatpak::Installation::user, 12'000'000},
                                                           home);

        // The child plays the program that gets killed. It has to be a process of its own, since
        // the SIGKILL it raises would otherwise end the whole test run.
        const pid_t child = forkAlone();
        ASSERT_GE(child, 0);
        // The child leaves this block only through _exit or SIGKILL, so it does not run on into
        // the parent's checks or the rest of the test run.
        if (child == 0) {
            auto journal = CleanJournal::begin(historyFile);
            if (!journal)
                ::_exit(2);
            Flatpak::Environment flatpak = tool.environment;
            // Wraps the helper's run. Other commands go through and return their result as usual;
            // uninstall ends in SIGKILL, so its result does not get back to removeFlatpak.
            flatpak.run = [inner = tool.environment.run, moment = c.moment,
                           started](const std::string &executable, const std::vector<std::string> &arguments,
                                    double timeout, const ProcessRunOptions &options) -> ProcessRun {
                if (arguments.front() == "uninstall" && moment == Moment::beforeFlatpakExits) {
                    // flatpak started in a group of its own; the model dies while it runs. The
                    // list is made before the fork: the child only calls exec.
                    std::vector<char *> argv{const_cast<char *>(executable.c_str())};
                    for (const std::string &argument : arguments)
                        argv.push_back(const_cast<char *>(argument.c_str()));
                    argv.push_back(nullptr);
                    const pid_t runner = ::fork();
                    if (runner == 0) {
                        ::setpgid(0, 0);
                        ::execv(executable.c_str(), argv.data());
                        ::_exit(127);
                    }
                    // The process may die only once the script has begun. By then the helper is in
                    // the process table, where the parent's first recovery has to find it. If it
                    // died earlier, that recovery could see no running removal and a ref that is
                    // still listed, and settle on failed.
                    while (::access(started.c_str(), F_OK) != 0)
                        ::usleep(1000);
                    ::raise(SIGKILL);
                }
                ProcessRun ran = inner(executable, arguments, timeout, options);
                // Reached after the helper has ended. Its effect on the list is there, but the
                // process dies here, before the outcome can be written.
                if (arguments.front() == "uninstall")
                    ::raise(SIGKILL);
                return ran;
            };
            AppUninstall::removeFlatpak(
                app, flatpak, *journal->get(), [] { return std::optional<bool>(false); }, home);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child) << c.name;
        // An exit with 0 or 2 would mean that the removal returned normally or that the journal
        // could not be opened. Only a death by SIGKILL leaves the state that the rest of the test
        // is about.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << c.name << " " << status;

        // Uses the plain environment and not the wrapped one. The wrapper lived only in the child,
        // so the recovery's questions to the helper are answered normally.
        const CleanJournal::RemovalCheck check = AppUninstall::flatpakRemovalCheck(tool.environment, home);
        const QString trash = home + "/.local/share/Trash";
        if (c.moment == Moment::beforeFlatpakExits) {
            EXPECT_TRUE(CleanJournal::recover(historyFile, trash, nullptr, check).isEmpty())
                << "flatpak still runs: not known yet";
            EXPECT_TRUE(CleanJournal::anyLeftBehind(historyFile));
            // Lets the script go on, so it has to come after the two checks that the journal
            // waits. From here the script empties the list, answers and exits, and the removal can
            // be settled as done.
            writeWholeFile(go, "");
        }
        QList<CleanJournal::Recovered> recovered;
        // After "go" the helper needs a moment to finish, and while its process is there the
        // recovery gives nothing. So it is asked again until something comes back, for at most 30
        // seconds. In the other two cases the helper has ended already.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                recovered = CleanJournal::recover(historyFile, trash, nullptr, check);
                return !recovered.isEmpty();
            },
            30'000))
            << c.name;
        ASSERT_EQ(recovered.size(), 1);
        const CleanOperation &operation = recovered[0].operation;
        ASSERT_EQ(operation.records.size(), 1) << c.name;
        const CleanRecord &record = operation.records[0];
        EXPECT_EQ(record.state, c.state) << c.name;
        EXPECT_EQ(record.originalPath, app.path);
        EXPECT_EQ(record.size, 12'000'000);
        EXPECT_EQ(operation.bytes, AppUninstall::makeOperation(operation.records).bytes)
            << c.name << ": the total a finished removal records";
        if (c.state == CleanRecord::State::failed) {
            EXPECT_EQ(record.failureReason, "卸载被中断，flatpak 之后仍列出该应用：它未被卸载。");
        }

        OperationStore store(historyFile);
        // recover() has only handed the operation over; land() is the step that puts it into the
        // history.
        EXPECT_TRUE(CleanJournal::land(store, recovered, {}).isEmpty());
        // A new store reads the file again, so this shows that the operation was saved and not
        // merely held in memory by the first store.
        ASSERT_EQ(OperationStore(historyFile).operations().size(), 1);
        // Once the operation is in the history, its journal has to be gone. Left behind, it would
        // be found again at the next start and the same removal could land twice.
        EXPECT_FALSE(CleanJournal::anyLeftBehind(historyFile)) << c.name;
    }
}
