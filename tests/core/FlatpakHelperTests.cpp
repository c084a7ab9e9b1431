#include "Platform/Flatpak.h"
#include "Platform/ChildProcesses.h"
#include "Platform/FlatpakUpdates.h"

#include "support/OwnProcess.h"
#include "support/PrivateDBus.h"
#include "support/ProcessFixtures.h"
#include "support/Unprivileged.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// flatpak's CLI (1.16.6 here) builds a tiny repository: a runtime of one file and an app in two
// branches whose AppStream name holds a tab and a line break, installed per user into the
// scratch folder (FLATPAK_USER_DIR), where no polkit question arises.
class FlatpakHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        flatpak = QStandardPaths::findExecutable(QStringLiteral("flatpak")).toStdString();
        if (flatpak.empty())
            GTEST_SKIP() << "flatpak is not installed";
        ASSERT_TRUE(dir.isValid());
        const std::string root = dir.path().toStdString();
        const std::string script = R"sh(set -e
cd "$1"
mkdir -p rt/usr
echo runtime > rt/usr/README
printf '[Runtime]\nname=org.corvtest.Platform\nruntime=org.corvtest.Platform/x86_64/1\nsdk=org.corvtest.Platform/x86_64/1\n' > rt/metadata
"$FLATPAK" build-export --runtime --files=usr repo rt 1 >/dev/null
"$FLATPAK" build-update-repo repo >/dev/null
"$FLATPAK" --user remote-add --no-gpg-verify local "file://$1/repo"
"$FLATPAK" --user install -y --noninteractive local org.corvtest.Platform//1 >/dev/null
for branch in stable beta; do
  rm -rf app
  "$FLATPAK" build-init app org.corvtest.Hello org.corvtest.Platform org.corvtest.Platform 1
  mkdir -p app/files/bin app/files/share/app-info/xmls
  printf '#!/bin/sh\nexec sleep 1000\n' > app/files/bin/hello
  chmod 755 app/files/bin/hello
  printf '<?xml version="1.0"?>\n<components version="0.8" origin="local"><component type="desktop"><id>org.corvtest.Hello</id><name>Hello&#9;system&#9;1.0 GB&#10;org.other.App</name><releases><release version="2.5.1" timestamp="1700000000"/></releases></component></components>\n' | gzip > app/files/share/app-info/xmls/org.corvtest.Hello.xml.gz
  "$FLATPAK" build-finish app --command=hello >/dev/null
  "$FLATPAK" build-export repo app "$branch" >/dev/null
done
"$FLATPAK" build-update-repo repo >/dev/null
"$FLATPAK" --user install -y --noninteractive local org.corvtest.Hello//stable org.corvtest.Hello//beta >/dev/null
)sh";
        const std::string scriptFile = root + "/make-installation.sh";
        ASSERT_TRUE(writeWholeFile(scriptFile, script));
        const std::string command = "sh '" + scriptFile + "' '" + root + "' > '" + root + "/make.log' 2>&1";
        tool.emplace("FLATPAK", flatpak);
        user.emplace("FLATPAK_USER_DIR", root + "/user");
        // Before it installs an app for a user other than root, flatpak asks the system bus
        // for the user's parental controls, and without a system bus it fails ("Could not
        // connect: No such file or directory"). A bus of the test's own, with no accounts
        // service on it, is a machine without parental controls.
        if (::geteuid() != 0 && qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS")
            && !QFileInfo::exists(QStringLiteral("/var/run/dbus/system_bus_socket"))) {
            systemBus = std::make_unique<PrivateDBus>();
            ASSERT_FALSE(systemBus->address().isEmpty()) << "dbus-daemon did not start";
            systemBusAddress.emplace("DBUS_SYSTEM_BUS_ADDRESS", systemBus->address().toStdString());
        }
        system.emplace("FLATPAK_SYSTEM_DIR", root + "/system");
        ASSERT_EQ(std::system(command.c_str()), 0)
            << "the scratch installation could not be made: " << readWholeFile(root + "/make.log").value_or("");
        environment = Flatpak::Environment::installed();
        environment.helperPath = CORVANE_FLATPAK_HELPER;
    }

    std::string flatpak;
    QTemporaryDir dir;
    std::optional<ScopedEnvironmentVariable> tool;
    std::optional<ScopedEnvironmentVariable> user;
    std::optional<ScopedEnvironmentVariable> system;
    std::unique_ptr<PrivateDBus> systemBus;
    std::optional<ScopedEnvironmentVariable> systemBusAddress;
    Flatpak::Environment environment;
};

TEST_F(FlatpakHelperTest, ListsEachRefTypedAndRemovesTheChosenOne)
{
    const auto listed = Flatpak::listApps(environment);
    ASSERT_TRUE(listed.hasValue()) << listed.error().debugDescription.value_or("").toStdString();
    ASSERT_EQ(listed->size(), 2);
    QStringList branches;
    for (const Flatpak::App &app : *listed) {
        EXPECT_EQ(app.id, "org.corvtest.Hello");
        EXPECT_EQ(app.arch, "x86_64");
        EXPECT_EQ(app.installation, Flatpak::Installation::user);
        EXPECT_EQ(app.name, "Hello system 1.0 GB org.other.App") << "one app, its name on one line";
        EXPECT_EQ(app.version, "2.5.1");
        EXPECT_GT(app.bytes, 0);
        branches << app.branch;
    }
    branches.sort();
    EXPECT_EQ(branches, (QStringList{"beta", "stable"}));
    EXPECT_TRUE(Flatpak::runningInstances(environment).value().isEmpty());

    Flatpak::App beta = listed->at(0).branch == "beta" ? listed->at(0) : listed->at(1);
    const Flatpak::RemovalResult removed = Flatpak::uninstall(environment, beta);
    EXPECT_EQ(removed.outcome, Flatpak::Removal::removed)
        << (removed.error ? removed.error->debugDescription.value_or("").toStdString() : "");
    EXPECT_FALSE(Flatpak::isInstalled(environment, {beta.id, beta.installation, beta.arch, beta.branch}).value());
    EXPECT_TRUE(Flatpak::isInstalled(environment, {beta.id, beta.installation, {}, {}}).value())
        << "the stable branch stays";

    const Flatpak::RemovalResult again = Flatpak::uninstall(environment, beta);
    EXPECT_EQ(again.outcome, Flatpak::Removal::notInstalled);
    ASSERT_TRUE(again.error);
    EXPECT_EQ(again.error->localizedDescription, "flatpak 在该安装中找不到这个应用。");
    EXPECT_NE(again.error->debugDescription.value_or("").indexOf(
                  "flatpak-error-quark 1: org.corvtest.Hello/x86_64/beta not installed"),
              -1)
        << "libflatpak's words in the diagnostics";
}

// The running instances name their refs: what `flatpak run` leaves in XDG_RUNTIME_DIR/.flatpak
// (flatpak 1.16.6: the sandbox's flatpak-info as "info", and ".ref", which the running sandbox
// holds a read lock on; an instance whose lock nobody holds is gone, and flatpak removes it),
// here for the beta of the scratch installation, held by this test.
TEST_F(FlatpakHelperTest, TheRunningInstancesNameTheirRefs)
{
    const QString runtime = dir.filePath(QStringLiteral("run"));
    const auto instance = [&](const char *number, const QString &appPath) {
        const QString folder = runtime + "/.flatpak/" + number;
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(
            writeWholeFile((folder + "/info").toStdString(),
                           "[Application]\nname=org.corvtest.Hello\nruntime=runtime/org.corvtest.Platform/x86_64/1\n\n"
                           "[Instance]\ninstance-id="
                               + std::string(number) + "\napp-path=" + appPath.toStdString()
                               + "\nbranch=beta\narch=x86_64\nflatpak-version=1.16.6\n"));
        EXPECT_TRUE(writeWholeFile((folder + "/pid").toStdString(), std::to_string(::getpid())));
        const int fd = ::open(QFile::encodeName(folder + "/.ref").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        struct flock lock
        { };
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        EXPECT_EQ(::fcntl(fd, F_SETLK, &lock), 0);
        return fd;
    };
    const int beta = instance("1001", dir.filePath("user/app/org.corvtest.Hello/x86_64/beta/abc/files"));
    const int elsewhere = instance("1002", "/opt/flatpak/app/org.corvtest.Hello/x86_64/beta/abc/files");
    const auto closeBoth = qScopeGuard([&] {
        ::close(beta);
        ::close(elsewhere);
    });
    const ScopedEnvironmentVariable runtimeDir("XDG_RUNTIME_DIR", runtime.toStdString());
    const auto running = Flatpak::runningInstances(environment);
    ASSERT_TRUE(running.hasValue()) << running.error().debugDescription.value_or("").toStdString();
    QList<Flatpak::Instance> instances = *running;
    std::stable_sort(instances.begin(), instances.end(), [](const Flatpak::Instance &a, const Flatpak::Instance &b) {
        return a.installation > b.installation;
    });
    const QList<Flatpak::Instance> expected{{"org.corvtest.Hello", Flatpak::Installation::user, "x86_64", "beta"},
                                            {"org.corvtest.Hello", std::nullopt, "x86_64", "beta"}};
    EXPECT_EQ(instances, expected) << "the second runs from a folder of neither installation";
}

// Every entry below `root` and `root` itself, byte for byte: name, type and mode, owner, size,
// modification time and, for a file, a digest of its bytes; one line each.
std::string treeListing(const QString &root)
{
    QStringList lines;
    const auto line = [&](const QString &path) {
        struct stat info
        { };
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
            return;
        QString entry = QStringLiteral("%1 %2 %3 %4 %5.%6")
                            .arg(path.mid(root.size()))
                            .arg(info.st_mode, 0, 8)
                            .arg(info.st_uid)
                            .arg(info.st_size)
                            .arg(info.st_mtim.tv_sec)
                            .arg(info.st_mtim.tv_nsec);
        QFile file(path);
        if (S_ISREG(info.st_mode) && file.open(QIODevice::ReadOnly))
            entry += u' ' + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        lines << entry;
    };
    line(root);
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        line(it.next());
    lines.sort();
    return lines.join(u'\n').toStdString();
}

// Removals from the system installation, as a user other than root (nobody, when the test runs
// as root): libflatpak hands them to flatpak's system helper on the system bus, here a stand-in on
// a bus of the test's own. The installation made per user serves as the system one: both have the
// same layout.
class FlatpakSystemRemovalTest : public FlatpakHelperTest
{
protected:
    void SetUp() override
    {
        FlatpakHelperTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        if (::geteuid() == 0 && QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
            GTEST_SKIP() << "running as root without setpriv to drop privileges";
        const QString system = dir.filePath(QStringLiteral("system"));
        ASSERT_TRUE(QDir(system).removeRecursively());
        ASSERT_TRUE(QDir().rename(dir.filePath(QStringLiteral("user")), system));
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        home = root ? nobodysFolder.path() : ownFolder.path().toStdString();
        ASSERT_FALSE(home.empty());
        openTreeForEveryone(dir.path());
    }

    void TearDown() override
    {
        standIn.kill();
        standIn.waitForFinished();
    }

    // The stand-in, deciding as the real helper does for a user whose agent got the password, or
    // as `deciding` says ("refuse" every Uninstall: a dismissed question; "hold" every Uninstall
    // unanswered: a question nobody answers).
    void startStandIn(const char *deciding = nullptr)
    {
        QStringList arguments{bus.address(), log, dir.filePath(QStringLiteral("system")),
                              QString::fromStdString(flatpak)};
        if (deciding)
            arguments << QString::fromLatin1(deciding);
        standIn.start(QStringLiteral(FLATPAK_SYSTEM_HELPER_STAND_IN), arguments);
        ASSERT_TRUE(QTest::qWaitFor([&] { return readWholeFile(log.toStdString()).value_or("") == "ready\n"; }, 20000))
            << standIn.readAllStandardError().constData();
    }

    // The helper's environment as that user: `base` with `home`, the test's system bus and
    // `extra` besides.
    std::vector<std::string> userEnvironment(const std::vector<std::string> &base,
                                             const std::vector<std::string> &extra) const
    {
        std::vector<std::string> entries;
        for (const std::string &entry : base) {
            if (entry.rfind("HOME=", 0) != 0 && entry.rfind("XDG_", 0) != 0 && entry.rfind("DBUS_", 0) != 0
                && entry.rfind("TMPDIR=", 0) != 0)
                entries.push_back(entry);
        }
        entries.push_back("HOME=" + home);
        entries.push_back("DBUS_SYSTEM_BUS_ADDRESS=" + bus.address().toStdString());
        entries.insert(entries.end(), extra.begin(), extra.end());
        return entries;
    }

    // `executable` with `arguments`, run as that user: through setpriv as nobody for root.
    std::pair<std::string, std::vector<std::string>> userCommand(const std::string &executable,
                                                                 const std::vector<std::string> &arguments) const
    {
        if (!root)
            return {executable, arguments};
        std::vector<std::string> argv{"--reuid=65534", "--regid=65534", "--clear-groups", executable};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return {"/usr/bin/setpriv", argv};
    }

    // The helper runs as that user with `home`, the test's system bus and `extra` besides.
    void runAsUser(const std::vector<std::string> &extra = {})
    {
        const Flatpak::Runner run = environment.run;
        environment.run = [this, run, extra](const std::string &executable, const std::vector<std::string> &arguments,
                                             double timeoutSeconds, const ProcessRunOptions &options) {
            ProcessRunOptions asUser = options;
            asUser.environment = userEnvironment(asUser.environment.value_or(utf8ChildEnvironment()), extra);
            const auto [program, argv] = userCommand(executable, arguments);
            return run(program, argv, timeoutSeconds, asUser);
        };
    }

    // The helper started as that user with `arguments` and `extra` in its environment, left
    // running (for the signals a test sends it).
    void startHelper(QProcess &helper, const std::vector<std::string> &arguments,
                     const std::vector<std::string> &extra) const
    {
        QStringList entries;
        for (const std::string &entry : userEnvironment(utf8ChildEnvironment(), extra))
            entries << QString::fromStdString(entry);
        const auto [program, argv] = userCommand(CORVANE_FLATPAK_HELPER, arguments);
        QStringList qargv;
        for (const std::string &argument : argv)
            qargv << QString::fromStdString(argument);
        helper.setEnvironment(entries);
        helper.start(QString::fromStdString(program), qargv);
    }

    // Until the stand-in got `count` Uninstall calls in all (each one a polkit question that
    // stays open with "hold").
    bool waitForUninstallCalls(int count) const
    {
        return QTest::qWaitFor(
            [&] {
                const std::string calls = readWholeFile(log.toStdString()).value_or("");
                int found = 0;
                for (std::size_t at = calls.find("\nUninstall "); at != std::string::npos;
                     at = calls.find("\nUninstall ", at + 1))
                    ++found;
                return found >= count;
            },
            60000);
    }

    // A temporary folder of the user the helper runs as.
    std::string userTemporaryFolder()
    {
        const QString temporary = dir.filePath(QStringLiteral("tmp"));
        EXPECT_TRUE(QDir().mkpath(temporary));
        if (root) {
            EXPECT_EQ(std::system(("chown 65534:65534 '" + temporary.toStdString() + "'").c_str()), 0);
        }
        return temporary.toStdString();
    }

    Flatpak::App listedBeta()
    {
        const auto listed = Flatpak::listApps(environment);
        if (!listed) {
            ADD_FAILURE() << listed.error().debugDescription.value_or("").toStdString();
            return {};
        }
        EXPECT_EQ(listed->size(), 2);
        for (const Flatpak::App &app : *listed) {
            if (app.branch == "beta")
                return app;
        }
        return {};
    }

    const bool root = ::geteuid() == 0;
    PrivateDBus bus{true};
    const QString log = dir.filePath(QStringLiteral("system-helper.log"));
    QProcess standIn;
    NobodysTemporaryFolder nobodysFolder;
    QTemporaryDir ownFolder;
    std::string home;
};

// Only a call that leaves polkit free to ask the user's agent can remove the app (the real helper
// refuses any other with "Flatpak system operation Uninstall not allowed for user",
// FlatpakFixtures.h); the stand-in, playing the agent that got the password, removes it.
TEST_F(FlatpakSystemRemovalTest, ASystemRemovalLeavesPolkitFreeToAsk)
{
    startStandIn();
    runAsUser();
    const Flatpak::App beta = listedBeta();
    ASSERT_EQ(beta.installation, Flatpak::Installation::system);
    const Flatpak::RemovalResult removed = Flatpak::uninstall(environment, beta);
    EXPECT_EQ(removed.outcome, Flatpak::Removal::removed)
        << (removed.error ? removed.error->debugDescription.value_or("").toStdString() : "");
    const std::string calls = readWholeFile(log.toStdString()).value_or("");
    EXPECT_NE(calls.find("\nUninstall flags=0 "), std::string::npos) << "no NO_INTERACTION: " << calls;
    EXPECT_FALSE(Flatpak::isInstalled(environment, {beta.id, beta.installation, beta.arch, beta.branch}).value());
    EXPECT_TRUE(Flatpak::isInstalled(environment, {beta.id, beta.installation, {}, {}}).value())
        << "the stable branch stays";
}

// A refused removal, in a su session (no XDG_RUNTIME_DIR) with a temporary folder of its own:
// the home stays as it was (libflatpak 1.16.6 would make ~/.cache/flatpak/system-cache) and the
// temporary folder ends empty.
TEST_F(FlatpakSystemRemovalTest, ARefusedSystemRemovalLeavesTheHomeAsItWas)
{
    startStandIn("refuse");
    const QString temporary = QString::fromStdString(userTemporaryFolder());
    ASSERT_TRUE(writeWholeFile(home + "/.profile", "PATH=$PATH\n"));
    runAsUser({"TMPDIR=" + temporary.toStdString()});
    const Flatpak::App beta = listedBeta();
    const std::string before = treeListing(QString::fromStdString(home));
    const Flatpak::RemovalResult refused = Flatpak::uninstall(environment, beta);
    EXPECT_EQ(refused.outcome, Flatpak::Removal::notAuthorized)
        << (refused.error ? refused.error->debugDescription.value_or("").toStdString() : "");
    EXPECT_EQ(treeListing(QString::fromStdString(home)), before);
    EXPECT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    EXPECT_TRUE(Flatpak::isInstalled(environment, {beta.id, beta.installation, beta.arch, beta.branch}).value());
}

// The scratch cache folders ("corvane-flatpak-" and six letters or digits) in `temporary`.
QStringList scratchFolders(const std::string &temporary)
{
    static const QRegularExpression name(QStringLiteral("^corvane-flatpak-[A-Za-z0-9]{6}$"));
    QStringList found;
    for (const std::string &entry : folderEntries(temporary)) {
        struct stat info
        { };
        const QString text = QString::fromStdString(entry);
        if (name.match(text).hasMatch() && ::lstat((temporary + '/' + entry).c_str(), &info) == 0
            && S_ISDIR(info.st_mode))
            found << text;
    }
    return found;
}

const std::vector<std::string> removeBeta{"uninstall", "system", "app/org.corvtest.Hello/x86_64/beta"};

// A removal whose polkit question is still open when a signal comes (SIGTERM: the application's
// time-out) removes its scratch cache folder, answers nothing and ends by that signal; the
// home stays as it was and the app installed.
TEST_F(FlatpakSystemRemovalTest, ASignalDuringARemovalLeavesNothingBehind)
{
    startStandIn("hold");
    const std::string temporary = userTemporaryFolder();
    ASSERT_TRUE(writeWholeFile(home + "/.profile", "PATH=$PATH\n"));
    const std::string before = treeListing(QString::fromStdString(home));
    int calls = 0;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        QProcess helper;
        startHelper(helper, removeBeta, {"TMPDIR=" + temporary});
        ASSERT_TRUE(waitForUninstallCalls(++calls)) << helper.readAllStandardError().constData();
        EXPECT_EQ(scratchFolders(temporary).size(), 1) << "the run's scratch cache folder";
        ASSERT_EQ(::kill(pid_t(helper.processId()), signal), 0);
        ASSERT_TRUE(helper.waitForFinished(60000)) << "the removal was not cancelled";
        EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(helper.exitCode(), signal);
        EXPECT_EQ(helper.readAllStandardOutput().toStdString(), "");
        EXPECT_EQ(folderEntries(temporary), std::vector<std::string>());
        EXPECT_EQ(treeListing(QString::fromStdString(home)), before);
    }
    runAsUser();
    EXPECT_TRUE(
        Flatpak::isInstalled(environment, {"org.corvtest.Hello", Flatpak::Installation::system, "x86_64", "beta"})
            .value());
}

// A run killed with SIGKILL leaves its scratch cache folder; the user's next run removes it,
// but not the folder of a run that is alive (a removal whose question waits, seen by a listing
// meanwhile), nor a link, file or folder of another shape with such a name, nor, as root, the
// folder of another user.
TEST_F(FlatpakSystemRemovalTest, TheNextRunRemovesTheScratchFolderOfAKilledOne)
{
    startStandIn("hold");
    const std::string temporary = userTemporaryFolder();
    const std::string target = temporary + "/target";
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(target + "/flatpak")));
    ASSERT_TRUE(writeWholeFile(target + "/flatpak/kept", "kept\n"));
    ASSERT_EQ(::symlink(target.c_str(), (temporary + "/corvane-flatpak-Linked").c_str()), 0);
    ASSERT_TRUE(writeWholeFile(temporary + "/corvane-flatpak-AFile1", ""));
    for (const char *other : {"corvane-flatpak-abc12", "corvane-flatpak-abc1234", "corvane-flatpak-ab.de1"})
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(temporary + '/' + other)));
    if (root) {
        ASSERT_EQ(std::system(("chown -R -h 65534:65534 '" + temporary + "'").c_str()), 0);
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(temporary + "/corvane-flatpak-Others")));
    }
    const std::vector<std::string> staying = folderEntries(temporary);
    const std::string targetBefore = treeListing(QString::fromStdString(target));
    const auto runsFolders = [&] {
        QStringList found = scratchFolders(temporary);
        found.removeAll(QStringLiteral("corvane-flatpak-Others"));
        return found;
    };

    QProcess killed;
    startHelper(killed, removeBeta, {"TMPDIR=" + temporary});
    ASSERT_TRUE(waitForUninstallCalls(1)) << killed.readAllStandardError().constData();
    const QStringList left = runsFolders();
    ASSERT_EQ(left.size(), 1) << left.join(u' ').toStdString();
    ASSERT_EQ(::kill(pid_t(killed.processId()), SIGKILL), 0);
    ASSERT_TRUE(killed.waitForFinished(60000));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(temporary) + u'/' + left[0] + "/flatpak/system-cache"))
        << "what a killed run leaves";

    QProcess alive;
    startHelper(alive, removeBeta, {"TMPDIR=" + temporary});
    ASSERT_TRUE(waitForUninstallCalls(2)) << alive.readAllStandardError().constData();
    const QStringList held = runsFolders();
    ASSERT_EQ(held.size(), 1) << "the killed run's folder went: " << held.join(u' ').toStdString();
    EXPECT_NE(held[0], left[0]);

    // Another run meanwhile (one that makes a scratch folder of its own and removes it).
    runAsUser({"TMPDIR=" + temporary});
    ASSERT_TRUE(Flatpak::listApps(environment).hasValue());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(temporary) + u'/' + held[0] + "/flatpak/system-cache"))
        << "a live run's folder stays";

    ASSERT_EQ(::kill(pid_t(alive.processId()), SIGTERM), 0);
    ASSERT_TRUE(alive.waitForFinished(60000));
    EXPECT_EQ(folderEntries(temporary), staying);
    EXPECT_EQ(treeListing(QString::fromStdString(target)), targetBefore) << "nothing through the link";
    struct stat link
    { };
    ASSERT_EQ(::lstat((temporary + "/corvane-flatpak-Linked").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
}

// A loopback port nobody listens on: bound, then closed, so a connection to it is refused.
int refusingPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

// A loopback server that accepts every connection and never answers, holding them open until it
// goes; it counts them. Given `answersAfterSeconds`, it answers "404 Not Found" to each one
// from that long after its first connection on (a remote that is only slow).
class SilentServer
{
public:
    explicit SilentServer(int answersAfterSeconds = 0)
    {
        m_listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listening < 0 || ::bind(m_listening, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::listen(m_listening, 64) != 0
            || ::getsockname(m_listening, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, answersAfterSeconds] {
            using Clock = std::chrono::steady_clock;
            std::optional<Clock::time_point> answering;
            while (!m_stopping.load()) {
                pollfd ready{m_listening, POLLIN, 0};
                if (answering && Clock::now() >= *answering) {
                    for (const int connection : std::exchange(m_held, {}))
                        answer(connection);
                }
                if (::poll(&ready, 1, 100) <= 0)
                    continue;
                const int connection = ::accept4(m_listening, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection >= 0) {
                    if (answersAfterSeconds > 0 && !answering)
                        answering = Clock::now() + std::chrono::seconds(answersAfterSeconds);
                    m_held.push_back(connection);
                    m_accepted.fetch_add(1);
                }
            }
        });
    }
    ~SilentServer()
    {
        m_stopping.store(true);
        if (m_thread.joinable())
            m_thread.join();
        for (const int connection : m_held)
            ::close(connection);
        if (m_listening >= 0)
            ::close(m_listening);
    }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    int port() const { return m_port; }
    int accepted() const { return m_accepted.load(); }

private:
    // Reads the request (what of it has come), answers and closes; a client gone meanwhile is
    // no failure.
    static void answer(int connection)
    {
        pollfd request{connection, POLLIN, 0};
        char bytes[4096];
        if (::poll(&request, 1, 1000) > 0)
            (void)!::recv(connection, bytes, sizeof bytes, MSG_DONTWAIT);
        static constexpr char notFound[] = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        (void)!::send(connection, notFound, sizeof notFound - 1, MSG_NOSIGNAL);
        ::close(connection);
    }

    int m_listening = -1;
    int m_port = -1;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_accepted{0};
    std::vector<int> m_held; // the server thread's
    std::thread m_thread;
};

// The system installation with apps from three remotes: Hello from "local" (a folder) with an
// update waiting there, Refused from "refusing" (a loopback port nobody listens on) and Silent
// from "silent" (a loopback server that never answers); no network. The check runs as a user
// other than root, so that the system installation's cache is the run's scratch folder.
class FlatpakRemotesTest : public FlatpakSystemRemovalTest
{
protected:
    void SetUp() override
    {
        FlatpakSystemRemovalTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_GT(silent.port(), 0);
        const int refused = refusingPort();
        ASSERT_GT(refused, 0);
        const std::string root = dir.path().toStdString();
        const std::string script = R"sh(set -e
cd "$1"
export FLATPAK_USER_DIR="$1/system"
app() {
  rm -rf app
  "$FLATPAK" build-init app "$1" org.corvtest.Platform org.corvtest.Platform 1
  mkdir -p app/files/bin app/files/share/app-info/xmls
  printf '#!/bin/sh\nexec sleep 1000\n' > app/files/bin/hello
  chmod 755 app/files/bin/hello
  printf '<?xml version="1.0"?>\n<components version="0.8" origin="local"><component type="desktop"><id>%s</id><name>%s</name><releases><release version="%s" timestamp="1700000000"/></releases></component></components>\n' "$1" "$1" "$2" | gzip > "app/files/share/app-info/xmls/$1.xml.gz"
  "$FLATPAK" build-finish app --command=hello >/dev/null
  "$FLATPAK" build-export repo app stable >/dev/null
}
app org.corvtest.Refused 1.0
app org.corvtest.Silent 1.0
"$FLATPAK" build-update-repo repo >/dev/null
for remote in refusing silent; do "$FLATPAK" --user remote-add --no-gpg-verify "$remote" "file://$1/repo"; done
"$FLATPAK" --user install -y --noninteractive refusing org.corvtest.Refused//stable >/dev/null
"$FLATPAK" --user install -y --noninteractive silent org.corvtest.Silent//stable >/dev/null
app org.corvtest.Hello 2.6.0
"$FLATPAK" build-update-repo repo >/dev/null
"$FLATPAK" --user update --appstream local >/dev/null
"$FLATPAK" --user remote-modify --url="http://127.0.0.1:$2/repo" refusing
"$FLATPAK" --user remote-modify --url="http://127.0.0.1:$3/repo" silent
)sh";
        const std::string scriptFile = root + "/add-remotes.sh";
        ASSERT_TRUE(writeWholeFile(scriptFile, script));
        const std::string command = "sh '" + scriptFile + "' '" + root + "' " + std::to_string(refused) + ' '
                                    + std::to_string(silent.port()) + " > '" + root + "/remotes.log' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0)
            << "the remotes could not be made: " << readWholeFile(root + "/remotes.log").value_or("");
        refusedURL = "http://127.0.0.1:" + QString::number(refused) + "/repo";
        silentURL = "http://127.0.0.1:" + QString::number(silent.port()) + "/repo";
        openTreeForEveryone(dir.path());
    }

    SilentServer silent;
    QString refusedURL;
    QString silentURL;
};

// The system installation with apps from two more remotes, each a loopback server that answers
// only half the deadline after the deadline has passed.
class FlatpakSlowRemotesTest : public FlatpakSystemRemovalTest
{
protected:
    void SetUp() override
    {
        FlatpakSystemRemovalTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_GT(slow[0].port(), 0);
        ASSERT_GT(slow[1].port(), 0);
        const std::string root = dir.path().toStdString();
        const std::string script = R"sh(set -e
cd "$1"
export FLATPAK_USER_DIR="$1/system"
for n in 1 2; do
  rm -rf app
  "$FLATPAK" build-init app "org.corvtest.Slow$n" org.corvtest.Platform org.corvtest.Platform 1
  mkdir -p app/files/bin
  printf '#!/bin/sh\nexec sleep 1000\n' > app/files/bin/hello
  chmod 755 app/files/bin/hello
  "$FLATPAK" build-finish app --command=hello >/dev/null
  "$FLATPAK" build-export repo app stable >/dev/null
done
"$FLATPAK" build-update-repo repo >/dev/null
for n in 1 2; do
  "$FLATPAK" --user remote-add --no-gpg-verify "slow$n" "file://$1/repo"
  "$FLATPAK" --user install -y --noninteractive "slow$n" "org.corvtest.Slow$n//stable" >/dev/null
done
"$FLATPAK" --user remote-modify --url="http://127.0.0.1:$2/repo" slow1
"$FLATPAK" --user remote-modify --url="http://127.0.0.1:$3/repo" slow2
)sh";
        const std::string scriptFile = root + "/add-slow-remotes.sh";
        ASSERT_TRUE(writeWholeFile(scriptFile, script));
        const std::string command = "sh '" + scriptFile + "' '" + root + "' " + std::to_string(slow[0].port()) + ' '
                                    + std::to_string(slow[1].port()) + " > '" + root + "/remotes.log' 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0)
            << "the remotes could not be made: " << readWholeFile(root + "/remotes.log").value_or("");
        openTreeForEveryone(dir.path());
    }

    static constexpr int answerSeconds = 4;
    SilentServer slow[2]{SilentServer(answerSeconds * 3 / 2), SilentServer(answerSeconds * 3 / 2)};
};

// Each remote that could not be asked is named, with libflatpak's words, beside the update the
// reachable one gave (and its version, asked of that remote alone); the answer keeps the fields
// an older reader knows. libflatpak 1.16.6 alone (list_installed_refs_for_update) only warned on
// standard error ("Treating remote fetch error as non-fatal since app/org.corvtest.Refused/
// x86_64/stable is already installed") and waited minutes for the silent one.
TEST_F(FlatpakRemotesTest, EachRemoteThatCouldNotBeReachedIsNamedBesideTheUpdates)
{
    const std::string temporary = userTemporaryFolder();
    runAsUser({"TMPDIR=" + temporary});
    FlatpakUpdates::Environment updates;
    updates.helper = environment;
    updates.flatpakPath = QString::fromStdString(flatpak);
    updates.answerSeconds = 4;
    updates.timeoutSeconds = 60;
    const FlatpakUpdates::Result result = FlatpakUpdates::check(updates);
    EXPECT_TRUE(result.unreadable.isEmpty()) << result.unreadable.join(u' ').toStdString();
    ASSERT_EQ(result.updates.size(), 1);
    EXPECT_EQ(result.updates[0], (FlatpakUpdates::Update{"org.corvtest.Hello", "Hello system 1.0 GB org.other.App",
                                                         "2.5.1", "2.6.0", true}));
    ASSERT_EQ(result.unreachable.size(), 2);
    const FlatpakUpdates::Unreachable &refusing = result.unreachable[0];
    EXPECT_EQ(refusing.installation, Flatpak::Installation::system);
    EXPECT_EQ(refusing.remote, "refusing");
    EXPECT_EQ(refusing.url, refusedURL);
    EXPECT_TRUE(refusing.answered);
    EXPECT_TRUE(refusing.refused);
    EXPECT_EQ(refusing.message, "While fetching " + refusedURL + "/summary.idx: [7] Couldn't connect to server");
    const FlatpakUpdates::Unreachable &quiet = result.unreachable[1];
    EXPECT_EQ(quiet.remote, "silent");
    EXPECT_EQ(quiet.url, silentURL);
    EXPECT_FALSE(quiet.answered);
    EXPECT_FALSE(quiet.refused);
    EXPECT_EQ(quiet.seconds, 4);
    EXPECT_GE(silent.accepted(), 1) << "the silent remote was asked";
    EXPECT_EQ(folderEntries(temporary), std::vector<std::string>()) << "the scratch folder is removed";

    // The answer as the helper gives it, its older fields kept.
    QProcess helper;
    startHelper(helper, {"updates", "4"}, {"TMPDIR=" + temporary});
    ASSERT_TRUE(helper.waitForFinished(60000));
    EXPECT_EQ(helper.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(helper.exitCode(), 0);
    const QJsonObject answer = QJsonDocument::fromJson(helper.readAllStandardOutput()).object();
    EXPECT_EQ(answer.value("unreadable").toArray(), QJsonArray());
    EXPECT_EQ(answer.value("updates").toArray(), (QJsonArray{QJsonObject{{"installation", "system"},
                                                                         {"remote", "local"},
                                                                         {"id", "org.corvtest.Hello"},
                                                                         {"arch", "x86_64"},
                                                                         {"branch", "stable"}}}));
    const QJsonArray unreachable = answer.value("unreachable").toArray();
    ASSERT_EQ(unreachable.size(), 2);
    EXPECT_EQ(unreachable[1].toObject().value("error").toObject(),
              (QJsonObject{{"domain", "g-io-error-quark"}, {"code", 24}, {"message", "no answer within 4 s"}}));
}

// SIGTERM (the application's time-out), SIGINT and SIGHUP end a check that waits for the silent
// remote at once: by that signal, with nothing answered and the scratch folder removed.
TEST_F(FlatpakRemotesTest, ASignalEndsACheckThatWaitsForARemote)
{
    const std::string temporary = userTemporaryFolder();
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        const int asked = silent.accepted();
        QProcess helper;
        startHelper(helper, {"updates", "600"}, {"TMPDIR=" + temporary});
        ASSERT_TRUE(QTest::qWaitFor([&] { return silent.accepted() > asked; }, 60000))
            << helper.readAllStandardError().constData();
        EXPECT_EQ(scratchFolders(temporary).size(), 1) << "the run's scratch cache folder";
        ASSERT_EQ(::kill(pid_t(helper.processId()), signal), 0);
        ASSERT_TRUE(helper.waitForFinished(5000)) << "the check went on after the signal";
        EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(helper.exitCode(), signal);
        EXPECT_EQ(helper.readAllStandardOutput().toStdString(), "");
        EXPECT_EQ(folderEntries(temporary), std::vector<std::string>());
    }
}

// The processes whose environment holds `entry` ("NAME=value").
std::vector<pid_t> processesWith(const std::string &entry)
{
    std::vector<pid_t> found;
    for (const std::string &name : folderEntries("/proc")) {
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const std::string environment = readWholeFile("/proc/" + name + "/environ").value_or("");
        for (std::size_t at = 0; at < environment.size();) {
            const std::size_t end = std::min(environment.find('\0', at), environment.size());
            if (environment.compare(at, end - at, entry) == 0)
                found.push_back(pid_t(std::stol(name)));
            at = end + 1;
        }
    }
    return found;
}

// Quitting while a check waits for the silent remote: the helper gets SIGTERM at once (it
// removes its scratch folder on that signal), the check comes back without waiting for the
// remote's 600 s, no process of it is left, and nothing more is started.
TEST_F(FlatpakRemotesTest, QuittingDuringACheckLeavesNoHelperRunning)
{
    RUN_IN_A_PROCESS_OF_ITS_OWN();
    const std::string temporary = userTemporaryFolder();
    const std::string mark = "CORVANE_TEST_CHECK=" + std::to_string(::getpid());
    runAsUser({"TMPDIR=" + temporary, mark});
    FlatpakUpdates::Environment updates;
    updates.helper = environment;
    updates.flatpakPath = QString::fromStdString(flatpak);
    updates.answerSeconds = 600;
    updates.timeoutSeconds = 900;
    auto checked = std::make_shared<std::promise<FlatpakUpdates::Result>>();
    std::future<FlatpakUpdates::Result> result = checked->get_future();
    std::thread([checked, updates] { checked->set_value(FlatpakUpdates::check(updates)); }).detach();
    ASSERT_TRUE(QTest::qWaitFor([&] { return silent.accepted() > 0; }, 60000)) << "the silent remote was asked";
    EXPECT_EQ(processesWith(mark).size(), 1u) << "the helper runs";

    ChildProcesses::stopForQuit();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready) << "the check waits on";
    EXPECT_TRUE(result.get().updates.isEmpty());
    EXPECT_EQ(processesWith(mark), std::vector<pid_t>());
    EXPECT_EQ(folderEntries(temporary), std::vector<std::string>()) << "the helper ended by SIGTERM";
    EXPECT_FALSE(Flatpak::listApps(environment).hasValue()) << "nothing starts once quitting";
    EXPECT_EQ(processesWith(mark), std::vector<pid_t>());
}

// Two remotes that stay silent past the deadline and answer at half of it again: the call has
// one deadline for every remote, so neither answered within it, and both are named so. A
// deadline per remote (the second waited for from the end of the first wait) would take the
// second one's late answer.
TEST_F(FlatpakSlowRemotesTest, EveryRemoteIsWaitedForWithinTheOneDeadlineOfTheCall)
{
    const std::string temporary = userTemporaryFolder();
    QProcess helper;
    startHelper(helper, {"updates", std::to_string(answerSeconds)}, {"TMPDIR=" + temporary});
    ASSERT_TRUE(helper.waitForFinished(120000));
    EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().constData();
    const QJsonObject answer = QJsonDocument::fromJson(helper.readAllStandardOutput()).object();
    EXPECT_GE(slow[0].accepted(), 1);
    EXPECT_GE(slow[1].accepted(), 1);
    const QJsonArray unreachable = answer.value("unreachable").toArray();
    ASSERT_EQ(unreachable.size(), 2) << QJsonDocument(answer).toJson().constData();
    QStringList named;
    for (const QJsonValue &value : unreachable) {
        const QJsonObject remote = value.toObject();
        named << remote.value("remote").toString();
        EXPECT_FALSE(remote.value("answered").toBool()) << QJsonDocument(remote).toJson().constData();
        EXPECT_EQ(remote.value("error").toObject().value("message").toString().toStdString(),
                  "no answer within " + std::to_string(answerSeconds) + " s");
    }
    named.sort();
    EXPECT_EQ(named, (QStringList{"slow1", "slow2"}));
}

// The helper's reads of a home where Flatpak was never used leave it as it was: no user
// installation is opened where it has no repository (libflatpak 1.16.6 would make
// ~/.local/share/flatpak/repo and .changed), wherever FLATPAK_USER_DIR or XDG_DATA_HOME place it;
// a system installation read (or a removal from it tried) by a user other than root leaves no
// ~/.cache/flatpak/system-cache, and the scratch cache it gets instead leaves the temporary
// folder empty; without XDG_RUNTIME_DIR no ~/.cache is made for the instances; with gvfs's GIO
// module (its stand-in) in GIO's module folder and named in GIO_EXTRA_MODULES, no module is
// loaded: without a session bus or XDG_RUNTIME_DIR, as root reading a system installation in a
// su session, gvfs's module would make ~/.cache on loading, and with a session bus gvfs would
// make ~/.cache/gvfs and ~/.cache/gvfsd. Run as this user and, for root, also as nobody.
TEST(FlatpakHelper, ReadingLeavesAHomeWithoutFlatpakAsItWas)
{
    const std::string flatpak = QStandardPaths::findExecutable(QStringLiteral("flatpak")).toStdString();
    struct Case
    {
        const char *name;
        QStringList folders;     // made in the home first
        const char *userDir;     // FLATPAK_USER_DIR below the home, when set
        const char *dataHome;    // XDG_DATA_HOME below the home, when set
        bool runtimeDir;         // XDG_RUNTIME_DIR set, as in a session
        bool systemInstallation; // the system folder holds a repository
        bool sessionBus;         // DBUS_SESSION_BUS_ADDRESS names a bus
    };
    const Case cases[] = {
        {"an empty home", {}, nullptr, nullptr, true, true, false},
        {"the XDG folders there", {".local/share", ".cache", ".config"}, nullptr, nullptr, true, true, false},
        {"FLATPAK_USER_DIR", {".local/share"}, "apps/flatpak", nullptr, true, true, false},
        {"XDG_DATA_HOME", {"data"}, nullptr, "data", true, false, false},
        {"no runtime folder", {}, nullptr, nullptr, false, false, false},
        {"no runtime folder or session bus, a system installation", {}, nullptr, nullptr, false, true, false},
        {"a su session: a session bus, no runtime folder", {".cache"}, nullptr, nullptr, false, true, true},
        {"a su session in an empty home", {}, nullptr, nullptr, false, true, true},
    };
    PrivateDBus sessionBus(true);
    ASSERT_FALSE(sessionBus.address().isEmpty()) << "dbus-daemon did not start";
    std::vector<bool> asNobody{false};
    if (::geteuid() == 0 && !QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        asNobody.push_back(true);
    for (const bool nobody : asNobody) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (nobody ? ", as nobody" : ""));
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString home = dir.filePath(QStringLiteral("home"));
            const QString system = dir.filePath(QStringLiteral("system"));
            const QString runtime = dir.filePath(QStringLiteral("run"));
            const QString temporary = dir.filePath(QStringLiteral("tmp"));
            for (const QString &folder : QStringList{home, system, runtime, temporary})
                ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_TRUE(writeWholeFile((home + "/.profile").toStdString(), "PATH=$PATH\n"));
            for (const QString &folder : c.folders)
                ASSERT_TRUE(QDir().mkpath(home + u'/' + folder));
            if (c.systemInstallation) {
                if (flatpak.empty())
                    continue;
                // flatpak 1.16.6 makes an installation's repository on its first command.
                const std::string make =
                    "FLATPAK_USER_DIR='" + system.toStdString() + "' '" + flatpak + "' --user remotes >/dev/null 2>&1";
                ASSERT_EQ(std::system(make.c_str()), 0);
                ASSERT_TRUE(QFileInfo::exists(system + "/repo"));
            }
            openTreeForEveryone(dir.path());
            std::vector<std::string> command;
            if (nobody) {
                for (const QString &folder : QStringList{home, runtime, temporary})
                    ASSERT_EQ(std::system(("chown -R 65534:65534 '" + folder.toStdString() + "'").c_str()), 0);
                command = {"--reuid=65534", "--regid=65534", "--clear-groups", CORVANE_FLATPAK_HELPER};
            }
            std::vector<std::string> environment{"PATH=/usr/bin:/bin",
                                                 "LC_ALL=C.UTF-8",
                                                 "HOME=" + home.toStdString(),
                                                 "FLATPAK_SYSTEM_DIR=" + system.toStdString(),
                                                 "TMPDIR=" + temporary.toStdString(),
                                                 std::string("GIO_MODULE_DIR=") + GVFS_STAND_IN_MODULES,
                                                 std::string("GIO_EXTRA_MODULES=") + GVFS_STAND_IN_MODULES};
            if (c.sessionBus)
                environment.push_back("DBUS_SESSION_BUS_ADDRESS=" + sessionBus.address().toStdString());
            if (c.userDir)
                environment.push_back("FLATPAK_USER_DIR=" + (home + u'/' + QLatin1String(c.userDir)).toStdString());
            if (c.dataHome)
                environment.push_back("XDG_DATA_HOME=" + (home + u'/' + QLatin1String(c.dataHome)).toStdString());
            if (c.runtimeDir)
                environment.push_back("XDG_RUNTIME_DIR=" + runtime.toStdString());
            ProcessRunOptions options;
            options.environment = environment;
            const std::string homeBefore = treeListing(home);
            const std::string systemBefore = treeListing(system);
            const std::pair<std::vector<std::string>, std::string> runs[] = {
                {{"list"}, R"j({"apps":[],"unreadable":[]})j"},
                {{"running"}, R"j({"running":[]})j"},
                {{"updates"}, R"j({"unreachable":[],"unreadable":[],"updates":[]})j"},
                // Not a read, but there is nothing to remove either: libflatpak's own answer.
                {{"uninstall", "user", "app/org.example.Hello/x86_64/stable"},
                 R"j({"error":{"code":1,"domain":"flatpak-error-quark","message":"org.example.Hello/x86_64/stable not installed"}})j"},
                {{"uninstall", "system", "app/org.example.Hello/x86_64/stable"},
                 R"j({"error":{"code":1,"domain":"flatpak-error-quark","message":"org.example.Hello/x86_64/stable not installed"}})j"},
            };
            for (const auto &[arguments, expected] : runs) {
                std::vector<std::string> argv = command;
                argv.insert(argv.end(), arguments.begin(), arguments.end());
                const ProcessRun ran =
                    runProcess(nobody ? "/usr/bin/setpriv" : CORVANE_FLATPAK_HELPER, argv, 60, options);
                ASSERT_TRUE(std::holds_alternative<ProcessRunResult>(ran));
                const auto &result = std::get<ProcessRunResult>(ran);
                EXPECT_EQ(result.stdoutText, expected + "\n") << arguments[0] << ": " << result.stderrText;
                EXPECT_EQ(treeListing(home), homeBefore) << arguments[0];
                EXPECT_EQ(treeListing(system), systemBefore) << arguments[0];
                EXPECT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                          QStringList())
                    << arguments[0] << ": the scratch cache is removed";
            }
        }
    }
}

} // namespace
