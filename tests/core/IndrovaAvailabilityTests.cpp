/*
 * Checks whether the index helper can be used and how it is switched on and off through pkexec and
 * systemctl. The tests build an Installation, a complete working layout in a scratch folder, break
 * one thing in it and hand its environment() to the functions under test. Availability is decided
 * in a fixed order: the running application first, then the unit files and the daemon, then
 * systemd's answer, so an earlier failure hides a later one. The fake tools read their answers
 * from files at the moment they run, and a fake pkexec can rewrite those files to act out a change
 * of state.
 */
#include "Services/IndrovaAvailability.h"

#include "Common/IndrovaWire.h"
#include "support/ForkAlone.h"
#include "support/ProcessFixtures.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Kind = SpotlightIndexError::Kind;

namespace {

// The accepted form that the altered socket units start from. The rows further down search for its
// exact lines, so a change here can leave their edits without a match. The comment line shows that
// comments are allowed.
const std::string socketUnitText = R"(# Corvane index helper
[Unit]
Description=Corvane index helper socket

[Socket]
ListenStream=/run/corvane/indrova.sock
SocketMode=0666
DirectoryMode=0755

[Install]
WantedBy=sockets.target
)";

// The daemon's path is a parameter because ExecStart has to name the same file as the
// environment's daemonPath, which differs for each scratch folder. The ";" line covers the second
// comment style.
std::string serviceUnitText(const std::string &daemon)
{
    return "[Unit]\nDescription=Corvane index helper\nRequires=com.quellmarch.corva.indrova.socket\n"
           "After=com.quellmarch.corva.indrova.socket\n\n[Service]\n; socket-activated\nExecStart="
           + daemon + "\nNoNewPrivileges=yes\nProtectSystem=strict\n";
}

// An installed layout in a scratch folder: units, daemon, application and the link that
// names the running executable; fake systemctl and pkexec scripts whose answers come from
// files the test (or the fake pkexec) rewrites.
struct Installation
{
    // Must stay the first member, since the paths below are created inside it while the members
    // are initialised.
    ScratchFolder root;
    std::string units = root.folder("units");
    std::string daemon = root.folder("libexec") + "/Indrova";
    std::string application = root.folder("bin") + "/Corvane";
    std::string selfLink = root.file("self-exe");
    // Holds the answers and call logs of the fake tools, apart from the folders whose owner and
    // mode are checked.
    std::string state = root.folder("state");
    // Who must own the trusted files: root when the test runs as root.
    uid_t owner = ::geteuid();

    // Leaves a state in which the checks pass and systemd answers enabled and active, so a test
    // that breaks one thing can lay the result on that one thing.
    Installation()
    {
        writeWholeFile(units + "/" + indrovaSocketUnit, socketUnitText);
        writeWholeFile(units + "/" + indrovaServiceUnit, serviceUnitText(daemon));
        writeWholeFile(daemon, "#!/bin/sh\nexit 0\n", 0755);
        writeWholeFile(application, "#!/bin/sh\nexit 0\n", 0755);
        ::symlink(application.c_str(), selfLink.c_str());
        setSystemd("enabled", 0, "active", 0);
        // Logs its arguments, then answers from the state files, which are read again on each run,
        // so a test can change the answer without writing a new script. A command other than
        // is-enabled and is-active prints nothing and exits with 1.
        root.script("systemctl", "echo \"$@\" >> " + state
                                     + "/systemctl-calls\n"
                                       "case \"$1\" in\n"
                                       "is-enabled) cat "
                                     + state + "/enabled-out; cat " + state + "/enabled-err >&2; exit $(cat " + state
                                     + "/enabled-code);;\n"
                                       "is-active) cat "
                                     + state + "/active-out; exit $(cat " + state
                                     + "/active-code);;\n"
                                       "esac\nexit 1");
        setPkexec(0);
    }

    // Rewrites all five answer files, so nothing is left from an earlier call; the defaults
    // describe a unit that is not running. An empty `enabled` gives empty output without a
    // newline, as when the tool has written to stderr alone.
    void setSystemd(const std::string &enabled, int enabledCode, const std::string &active = "inactive",
                    int activeCode = 3, const std::string &enabledErr = "")
    {
        writeWholeFile(state + "/enabled-out", enabled.empty() ? "" : enabled + "\n");
        writeWholeFile(state + "/enabled-code", std::to_string(enabledCode));
        writeWholeFile(state + "/enabled-err", enabledErr);
        writeWholeFile(state + "/active-out", active + "\n");
        writeWholeFile(state + "/active-code", std::to_string(activeCode));
    }

    // The fake pkexec records its arguments, runs `effect` and exits with `code`.
    void setPkexec(int code, const std::string &effect = "")
    {
        ::unlink(root.file("pkexec").c_str());
        // The command handed to pkexec is recorded but not run. `effect` is shell text that runs
        // before the exit, which lets it change what systemctl will say when it is asked
        // afterwards.
        root.script("pkexec",
                    "echo \"$@\" >> " + state + "/pkexec-calls\n" + effect + "\nexit " + std::to_string(code));
    }

    // A missing log reads as empty, so an empty result means the tool was not run.
    std::string calls(const char *tool) const { return readWholeFile(state + "/" + tool + "-calls").value_or(""); }

    // Owned by `owner`, no link and not writable by group or others, from the path up to the
    // scratch folder (the system's check goes on up to "/").
    bool fixtureProtected(const std::string &path) const
    {
        // The walk below ends at the scratch folder, so a path that does not lie under it is
        // refused at once.
        if (!path.starts_with(root.path()))
            return false;
        std::string current = path;
        for (;;) {
            struct stat info
            { };
            // lstat looks at a link itself and not at its target, so a link anywhere on the way up
            // is refused. A path that does not exist fails here too.
            if (::lstat(current.c_str(), &info) != 0 || S_ISLNK(info.st_mode) || info.st_uid != owner
                || (info.st_mode & (S_IWGRP | S_IWOTH)))
                return false;
            // Tested after the checks, so the scratch folder's own owner and mode count as well.
            if (current == root.path())
                return true;
            // Drops the last part of the path, for example from libexec/Indrova to libexec and
            // then to the scratch folder.
            current = current.substr(0, current.find_last_of('/'));
        }
    }

    // Starts from the installed settings and points the paths at the scratch layout. The result
    // refers back to this object, so it must not be used after the Installation is gone.
    IndrovaEnvironment environment() const
    {
        IndrovaEnvironment e = IndrovaEnvironment::installed();
        e.systemctlPath = root.file("systemctl");
        e.pkexecPath = root.file("pkexec");
        e.unitFolder = units;
        e.daemonPath = daemon;
        e.applicationPath = application;
        e.selfExecutableLink = selfLink;
        // The constructor does not create this file; a test that wants to look sandboxed writes
        // it.
        e.flatpakInfoPath = root.file("flatpak-info");
        // A name of the tests' own, so a snap variable already set where the tests run does not
        // change the result.
        e.snapVariable = "CORVANE_TEST_SNAP";
        // Captures the object and not a copy, so `owner` is read when the check runs and a later
        // change to it takes effect.
        e.isProtected = [this](const std::string &path) { return fixtureProtected(path); };
        return e;
    }
};

// Changes the first match and returns the text as it was when there is none. A row whose search
// text no longer occurs would therefore write a valid unit, and its test would fail for that
// reason.
std::string replaced(std::string text, const std::string &from, const std::string &to)
{
    const auto at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

} // namespace

// The number is the status and the state is what it leads to; 0 and 3 both become notRegistered.
// The running state is asked for after an answer that counts as enabled, and a unit that is
// enabled but not running gives 2, the same as a masked one.
TEST(IndrovaStatus, EachSystemdAnswerMapsToAStatusAndAState)
{
    struct Row
    {
        const char *enabled;
        int enabledCode;
        const char *active;
        int activeCode;
        const char *enabledErr;
        int status;
        IndrovaAvailability::Value state;
        // Whether is-active may appear in the call log; for the other rows the first answer
        // already settles the status.
        bool asksActive;
    };
    // The disabled, linked, alias and bad rows say "active" on purpose: the second answer would be
    // favourable, and it must not be asked for. The two rows with empty output differ in stderr
    // alone: "No such file or directory" means not found, 3, and the text about systemd not
    // running means 4.
    const Row rows[] = {
        {"enabled", 0, "active", 0, "", 1, IndrovaAvailability::ready, true},
        {"enabled", 0, "listening", 0, "", 1, IndrovaAvailability::ready, true},
        {"enabled-runtime", 0, "active", 0, "", 1, IndrovaAvailability::ready, true},
        {"static", 0, "active", 0, "", 1, IndrovaAvailability::ready, true},
        {"enabled", 0, "inactive", 3, "", 2, IndrovaAvailability::requiresApproval, true},
        {"indirect", 0, "failed", 3, "", 2, IndrovaAvailability::requiresApproval, true},
        {"masked", 1, "inactive", 3, "", 2, IndrovaAvailability::requiresApproval, false},
        {"disabled", 1, "active", 0, "", 0, IndrovaAvailability::notRegistered, false},
        {"not-found", 4, "inactive", 3, "", 3, IndrovaAvailability::notRegistered, false},
        {"", 1, "inactive", 3, "Failed to get unit file state for x.socket: No such file or directory\n", 3,
         IndrovaAvailability::notRegistered, false},
        {"linked", 0, "active", 0, "", 4, IndrovaAvailability::unavailable, false},
        {"alias", 0, "active", 0, "", 4, IndrovaAvailability::unavailable, false},
        {"bad", 1, "active", 0, "", 4, IndrovaAvailability::unavailable, false},
        {"", 1, "active", 0, "System has not been booted with systemd as init system (PID 1). Can't operate.\n", 4,
         IndrovaAvailability::unavailable, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.enabled) + "/" + row.active);
        // A new layout for each row starts with an empty call log, so the checks below see this
        // row's calls and no others.
        Installation install;
        install.setSystemd(row.enabled, row.enabledCode, row.active, row.activeCode, row.enabledErr);
        const auto environment = install.environment();
        EXPECT_EQ(indrovaServiceStatus(environment), row.status);
        EXPECT_EQ(IndrovaAvailability::current(environment), row.state);
        const std::string calls = install.calls("systemctl");
        EXPECT_NE(calls.find(std::string("is-enabled ") + indrovaSocketUnit + "\n"), std::string::npos) << calls;
        EXPECT_EQ(calls.find("is-active") != std::string::npos, row.asksActive) << calls;
    }
}

// A systemctl that cannot be run gives the same status as a unit systemd does not know, so the
// state is notRegistered and not unavailable.
TEST(IndrovaStatus, MissingSystemctlIsNotFound)
{
    Installation install;
    auto environment = install.environment();
    environment.systemctlPath = install.root.file("no-such-systemctl");
    EXPECT_EQ(indrovaServiceStatus(environment), 3);
    EXPECT_EQ(IndrovaAvailability::current(environment), IndrovaAvailability::notRegistered);
    EXPECT_EQ(indrovaStatusName(3), QStringLiteral("notFound"));
}

// The same environment object is used throughout, so a different answer has to come from reading
// the files and asking systemctl again.
TEST(IndrovaStatus, NothingIsCached)
{
    Installation install;
    const auto environment = install.environment();
    EXPECT_EQ(IndrovaAvailability::current(environment), IndrovaAvailability::ready);
    install.setSystemd("disabled", 1);
    EXPECT_EQ(IndrovaAvailability::current(environment), IndrovaAvailability::notRegistered);
    ::chmod(install.daemon.c_str(), 0644);
    // systemd still answers "disabled" here, so this also shows that the check of the installed
    // files comes before systemd's answer.
    EXPECT_EQ(IndrovaAvailability::current(environment), IndrovaAvailability::unavailable);
}

// The table of refused layouts below depends on this: a refusal proves something because the
// unchanged layout is accepted.
TEST(IndrovaPayload, InstalledLayoutIsValid)
{
    Installation install;
    EXPECT_TRUE(payloadValid(install.environment()));
}

// The unit files in Resources/systemd, as the install step configures them, pass the
// application's own check; a hardening line added there must be one the check knows.
TEST(IndrovaPayload, TheProjectsOwnUnitsAreValid)
{
    Installation install;
    const std::string source = std::string(CORVANE_SOURCE_DIR) + "/Resources/systemd/";
    const auto socket = readWholeFile(source + indrovaSocketUnit);
    // The service file is a template; its placeholder is filled in below with the scratch libexec
    // folder, so that ExecStart matches the daemon the environment expects.
    const auto service = readWholeFile(source + indrovaServiceUnit + ".in");
    // Both texts are dereferenced further down, so the test has to stop here if either file could
    // not be read.
    ASSERT_TRUE(socket && service);
    const std::string libexec = install.daemon.substr(0, install.daemon.find_last_of('/'));
    ::unlink((install.units + "/" + indrovaSocketUnit).c_str());
    ::unlink((install.units + "/" + indrovaServiceUnit).c_str());
    writeWholeFile(install.units + "/" + indrovaSocketUnit, *socket);
    writeWholeFile(install.units + "/" + indrovaServiceUnit,
                   replaced(*service, "@CMAKE_INSTALL_FULL_LIBEXECDIR@", libexec));
    EXPECT_TRUE(payloadValid(install.environment()));
}

// The units are accepted for what they are known to contain, so a key, section or value that is
// not expected is refused even where it looks harmless. The later rows keep the text as it was and
// change the files' type, mode or presence.
TEST(IndrovaPayload, AnythingBesidesTheShippedUnitsIsUnavailable)
{
    struct Row
    {
        const char *what;
        // Applied to a new Installation for each row, so changes do not add up.
        std::function<void(Installation &)> change;
    };
    // Returns a function that writes the altered unit once the row runs. The strings are captured
    // by copy because the parameters are gone by then.
    const auto editSocket = [](std::string from, std::string to) {
        return [from, to](Installation &i) {
            writeWholeFile(i.units + "/" + indrovaSocketUnit, replaced(socketUnitText, from, to));
        };
    };
    // The service text is built inside the inner function, because the daemon's path is not known
    // until the row's Installation exists.
    const auto editService = [](std::string from, std::string to) {
        return [from, to](Installation &i) {
            writeWholeFile(i.units + "/" + indrovaServiceUnit, replaced(serviceUnitText(i.daemon), from, to));
        };
    };
    // The NUL row gives its string a length, since a plain literal would end at the NUL: "#", the
    // NUL, "ExecStartPre=", "/bin/sh -c id", the newline and "NoNewPrivileges" are 1 + 1 + 13 + 13
    // + 1 + 15 = 44 characters. In the carriage return and NUL rows a reader that splits at
    // newlines alone would see one comment or value and miss the second setting.
    const std::vector<Row> rows = {
        {"socket ExecStartPre", editSocket("SocketMode=0666", "SocketMode=0666\nExecStartPre=/bin/sh -c id")},
        {"socket unknown key", editSocket("SocketMode=0666", "SocketMode=0666\nFreeBind=yes")},
        {"wrong ListenStream", editSocket("/run/corvane/indrova.sock", "/tmp/indrova.sock")},
        {"second ListenStream", editSocket("SocketMode", "ListenStream=/tmp/other.sock\nSocketMode")},
        {"extra listener", editSocket("SocketMode", "ListenDatagram=/tmp/other.sock\nSocketMode")},
        {"per-connection services", editSocket("SocketMode", "Accept=yes\nSocketMode")},
        {"other service", editSocket("SocketMode", "Service=other.service\nSocketMode")},
        {"unknown section", editSocket("[Install]", "[X-Extra]\nKey=1\n[Install]")},
        {"continued line", editSocket("DirectoryMode=0755", "DirectoryMode=0755 \\\n  0700")},
        {"no socket section", editSocket("[Socket]", "[Sockets]")},
        {"service ExecStartPre", editService("NoNewPrivileges", "ExecStartPre=/bin/true\nNoNewPrivileges")},
        // systemd ends a line at a carriage return and at a NUL too.
        {"command after a comment's carriage return",
         editService("NoNewPrivileges", "#\rExecStartPre=/bin/sh -c id\nNoNewPrivileges")},
        {"command after a value's carriage return",
         editService("NoNewPrivileges", "KillMode=mixed\rExecStartPre=/bin/sh -c id\nNoNewPrivileges")},
        {"command after a comment's NUL",
         editService("NoNewPrivileges", std::string("#\0ExecStartPre=/bin/sh -c id\nNoNewPrivileges", 44))},
        {"second ExecStart", editService("NoNewPrivileges", "ExecStart=/bin/true\nNoNewPrivileges")},
        {"reset ExecStart", editService("NoNewPrivileges", "ExecStart=\nNoNewPrivileges")},
        {"ExecStart with arguments", editService("NoNewPrivileges", "X=1\nNoNewPrivileges")},
        {"preloaded library", editService("NoNewPrivileges", "Environment=LD_PRELOAD=/tmp/x.so\nNoNewPrivileges")},
        {"other user", editService("NoNewPrivileges", "User=nobody\nNoNewPrivileges")},
        {"pulls another unit", editService("Requires=com.quellmarch.corva.indrova.socket",
                                           "Requires=com.quellmarch.corva.indrova.socket evil.service")},
        {"repeated section", editService("NoNewPrivileges=yes", "[Service]\nNoNewPrivileges=yes")},
        {"daemon not executable", [](Installation &i) { ::chmod(i.daemon.c_str(), 0644); }},
        {"daemon missing", [](Installation &i) { ::unlink(i.daemon.c_str()); }},
        {"daemon is a folder",
         [](Installation &i) {
             ::unlink(i.daemon.c_str());
             ::mkdir(i.daemon.c_str(), 0755);
         }},
        {"service unit missing", [](Installation &i) { ::unlink((i.units + "/" + indrovaServiceUnit).c_str()); }},
        {"group-writable socket unit",
         [](Installation &i) { ::chmod((i.units + "/" + indrovaSocketUnit).c_str(), 0664); }},
        {"world-writable unit folder", [](Installation &i) { ::chmod(i.units.c_str(), 0777); }},
        {"unit is a link",
         [](Installation &i) {
             // The text stays correct and readable through the link; the link itself is what must
             // be refused.
             const std::string unit = i.units + "/" + indrovaServiceUnit;
             ::rename(unit.c_str(), (i.root.path() + "/moved").c_str());
             ::symlink((i.root.path() + "/moved").c_str(), unit.c_str());
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Installation install;
        // This row needs the scratch daemon's path, so its text is written here and not by the
        // row's own function. The path first occurs in ExecStart, which becomes the daemon's path
        // followed by --debug.
        if (std::string(row.what) == "ExecStart with arguments")
            writeWholeFile(install.units + "/" + indrovaServiceUnit,
                           replaced(serviceUnitText(install.daemon), install.daemon, install.daemon + " --debug"));
        else
            row.change(install);
        const auto environment = install.environment();
        EXPECT_FALSE(payloadValid(environment));
        // systemd answers enabled and active in these rows, so the unavailable state comes from
        // the files.
        EXPECT_EQ(IndrovaAvailability::current(environment), IndrovaAvailability::unavailable);
    }
}

TEST(IndrovaPayload, UnitOwnedBySomeoneElseIsUnavailable)
{
    Installation install;
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a fixture file to another user";
    // `owner` stays root here, so the changed owner is the one thing that no longer fits; the mode
    // and the text are untouched.
    ASSERT_EQ(::chown((install.units + "/" + indrovaSocketUnit).c_str(), 65534, 65534), 0);
    EXPECT_FALSE(payloadValid(install.environment()));
}

// Root is not held back by ordinary file permissions, so the checks are repeated in a child
// process that has given up root. The child sends one letter for each check through a pipe, and
// the parent compares them.
TEST(IndrovaPayload, ModesHoldForAnOrdinaryUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP()
            << "runs the checks as uid 65534, which needs root; as an ordinary user the other tests already do";
    Installation install;
    // Has to match the files' new owner, because the protection check compares against it.
    install.owner = 65534;
    const std::string socketUnit = install.units + "/" + indrovaSocketUnit;
    // The folders are included because the check climbs from each file to the scratch folder.
    // Owning the files also lets the child change their modes after it has dropped root.
    for (const std::string &path :
         {install.root.path(), install.units, socketUnit, install.units + "/" + indrovaServiceUnit,
          install.root.path() + "/libexec", install.daemon})
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0) << path;
    const auto environment = install.environment();
    int answer[2];
    ASSERT_EQ(::pipe(answer), 0);
    const pid_t child = forkAlone();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, so the destructors and the test framework's own exit work
    // run once, in the parent.
    if (child == 0) {
        // The groups go first and the user last: after setresuid the process no longer has the
        // right to change its groups. Exit code 2 marks a failure here, and 3 one in writing the
        // answer.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0
            || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(2);
        char results[3];
        results[0] = payloadValid(environment) ? 'T' : 'F';
        ::chmod(install.daemon.c_str(), 0644);
        // The daemon gets its execute bits back after this check, so the third answer depends on
        // the socket unit's mode alone.
        results[1] = payloadValid(environment) ? 'T' : 'F';
        ::chmod(install.daemon.c_str(), 0755);
        ::chmod(socketUnit.c_str(), 0664);
        results[2] = payloadValid(environment) ? 'T' : 'F';
        ::_exit(::write(answer[1], results, 3) == 3 ? 0 : 3);
    }
    ::close(answer[1]);
    // One byte longer than the answer and filled with zeros, so it ends as a string for the
    // comparison below.
    char results[4] = {};
    // The parent closed its writing end first; otherwise this read could wait for ever if the
    // child ended without answering.
    const auto got = ::read(answer[0], results, 3);
    ::close(answer[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The letters mean something once the child has ended normally with 0 and all three have
    // arrived, so this stops the test before they are compared.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && got == 3);
    EXPECT_STREQ(results, "TFF"); // valid; daemon without execute bits; group-writable unit
}

// Each block breaks one condition in a layout of its own: where the running executable's link
// leads, who may write to the application, the Flatpak file and the snap variable. The first block
// shows that the layout passes without such a change.
TEST(IndrovaSignature, OnlyTheInstalledUnsandboxedApplication)
{
    {
        Installation install;
        EXPECT_TRUE(appSignatureSupported(install.environment()));
    }
    {
        Installation install;
        ::unlink(install.selfLink.c_str());
        ::symlink((install.root.path() + "/build/bin/Corvane").c_str(), install.selfLink.c_str());
        EXPECT_FALSE(appSignatureSupported(install.environment()));
    }
    {
        // Mode 0775 lets the group replace the application, which is enough to refuse it although
        // the link still leads to it.
        Installation install;
        ::chmod(install.application.c_str(), 0775);
        EXPECT_FALSE(appSignatureSupported(install.environment()));
    }
    {
        Installation install;
        writeWholeFile(install.root.file("flatpak-info"), "[Application]\n");
        EXPECT_FALSE(appSignatureSupported(install.environment()));
    }
    {
        Installation install;
        ScopedEnvironmentVariable snap("CORVANE_TEST_SNAP", std::string("/snap/corvane/1"));
        EXPECT_FALSE(appSignatureSupported(install.environment()));
    }
}

TEST(IndrovaSignature, UnsupportedWinsOverABrokenPayload)
{
    Installation install;
    ::chmod(install.daemon.c_str(), 0644);
    // The file is empty, so its presence is what counts and not its contents.
    writeWholeFile(install.root.file("flatpak-info"), "");
    EXPECT_EQ(IndrovaAvailability::current(install.environment()), IndrovaAvailability::unsupportedSignature);
}

// Uses the real settings, where the link leads to this test program and not to the installed
// application.
TEST(IndrovaSignature, BuildFolderRunIsUnsupported)
{
    // This test program is not the installed application.
    EXPECT_FALSE(appSignatureSupported());
    auto environment = IndrovaEnvironment::installed();
    // With this path the test does not ask the machine's own systemd, and a result that depended
    // on its answer would come out differently.
    environment.systemctlPath = "/nonexistent/systemctl";
    EXPECT_EQ(IndrovaAvailability::current(environment), IndrovaAvailability::unsupportedSignature);
}

// The text is compared line by line, so the order, the labels and the spelling of the values are
// fixed here.
TEST(IndrovaDiagnostics, FiveLinesEndingWithBothChecks)
{
    Installation install;
    const QString text = indrovaDiagnostics(install.environment());
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 5) << text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("helper smStatus=1 (enabled)"));
    EXPECT_EQ(lines[1], QStringLiteral("appBundle=") + QString::fromStdString(install.application));
    EXPECT_EQ(lines[2], QStringLiteral("helperPlist=%1/%2; exists=true")
                            .arg(QString::fromStdString(install.units), QLatin1String(indrovaSocketUnit)));
    EXPECT_EQ(lines[3],
              QStringLiteral("helperExecutable=%1; executable=true").arg(QString::fromStdString(install.daemon)));
    EXPECT_EQ(lines[4], QStringLiteral("payloadValid=true; appSignatureSupported=true"));

    ::unlink((install.units + "/" + indrovaSocketUnit).c_str());
    ::chmod(install.daemon.c_str(), 0644);
    // Changed together with the missing socket unit and the daemon without execute bits, so each
    // of the first, third and fourth lines shows its own failure.
    install.setSystemd("not-found", 4);
    const QStringList broken = indrovaDiagnostics(install.environment()).split(QLatin1Char('\n'));
    ASSERT_EQ(broken.size(), 5);
    EXPECT_EQ(broken[0], QStringLiteral("helper smStatus=3 (notFound)"));
    EXPECT_TRUE(broken[2].endsWith(QStringLiteral("; exists=false")));
    EXPECT_TRUE(broken[3].endsWith(QStringLiteral("; executable=false")));
    // The two checks are reported separately: the broken files leave the result for the
    // application at true.
    EXPECT_EQ(broken[4], QStringLiteral("payloadValid=false; appSignatureSupported=true"));
}

// Even the ready state has a failure text, the same as for unavailable, for a read that fails
// although the helper looked usable.
TEST(IndrovaDiagnostics, FailureOfEachState)
{
    struct Row
    {
        IndrovaAvailability::Value state;
        Kind kind;
        const char *message;
    };
    const Row rows[] = {
        {IndrovaAvailability::notRegistered, Kind::helperUnavailable, "普通读取未成功，请启用辅助读取后重试。"},
        {IndrovaAvailability::requiresApproval, Kind::approvalRequired,
         "辅助服务 com.quellmarch.corva.indrova.socket 被屏蔽或未运行。请在终端运行 sudo systemctl unmask "
         "com.quellmarch.corva.indrova.socket 和 sudo systemctl enable --now com.quellmarch.corva.indrova.socket，"
         "然后重试读取。"},
        {IndrovaAvailability::ready, Kind::helperUnavailable, "辅助读取不可用，请重新构建并安装完整的 Corvane。"},
        {IndrovaAvailability::unavailable, Kind::helperUnavailable, "辅助读取不可用，请重新构建并安装完整的 Corvane。"},
        {IndrovaAvailability::unsupportedSignature, Kind::unsupportedSignature,
         "辅助读取只在安装的 Corvane 软件包中可用。"},
    };
    Installation install;
    const auto environment = install.environment();
    // Taken once before the loop, as nothing in the layout changes; each error must carry the same
    // text after a line of its own that names the state.
    const QString diagnostics = indrovaDiagnostics(environment);
    for (const Row &row : rows) {
        const IndrovaAvailability state = row.state;
        SCOPED_TRACE(state.caseName().toStdString());
        const SpotlightIndexError error = IndrovaAvailability::failure(state, environment);
        EXPECT_EQ(error.kind, row.kind);
        EXPECT_EQ(error.message, QString::fromUtf8(row.message));
        EXPECT_EQ(error.diagnostics,
                  QStringLiteral("helper availability=") + state.caseName() + QLatin1Char('\n') + diagnostics);
    }
}

// No error is an empty optional. The fake pkexec leaves systemctl's answer at "disabled", so an
// exit code of 0 is accepted without asking for the status again.
TEST(IndrovaRegistration, EnableRunsSystemctlThroughPkexec)
{
    Installation install;
    install.setSystemd("disabled", 1);
    install.setPkexec(0);
    EXPECT_FALSE(registerIndrova(install.environment()));
    // pkexec is given systemctl by its full path, and the one recorded line shows that a single
    // prompt was enough.
    EXPECT_EQ(install.calls("pkexec"), install.root.file("systemctl") + " enable --now " + indrovaSocketUnit + "\n");
}

// 126 and 127 are pkexec's own codes for a dismissed prompt and a refused authorisation. Other
// non-zero codes count as a failed command, unless the unit turns out to be enabled and active
// afterwards.
TEST(IndrovaRegistration, PkexecOutcomes)
{
    using Outcome = IndrovaRegistrationError::Outcome;
    struct Row
    {
        int exitCode;
        const char *statusAfter; // is-enabled answer after the run; active throughout
        // Empty means that the failure is forgiven and no error comes back.
        std::optional<Outcome> outcome;
    };
    const Row rows[] = {
        {126, "disabled", Outcome::cancelled},
        {126, "enabled", Outcome::cancelled}, // a dismissed prompt is never taken as success
        {127, "disabled", Outcome::notAuthorized},
        {1, "enabled", std::nullopt}, // failed, but enabled and active: benign
        {1, "disabled", Outcome::commandFailed},
        {5, "masked", Outcome::commandFailed},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.exitCode) + " " + row.statusAfter);
        Installation install;
        install.setSystemd("disabled", 1);
        // This writes the script; its effect happens later, inside registerIndrova. It replaces
        // the printed word and leaves the exit code file at 1, so "enabled" is recognised here by
        // the text.
        install.setPkexec(row.exitCode, "echo " + std::string(row.statusAfter) + " > " + install.state
                                            + "/enabled-out; echo 'Failed to enable unit' >&2");
        // Sets "active" for the whole run, so a row that ends with "enabled" reaches status 1, and
        // before the run the unit is still disabled.
        install.setSystemd("disabled", 1, "active", 0);
        const auto error = registerIndrova(install.environment());
        if (!row.outcome) {
            EXPECT_FALSE(error);
            continue;
        }
        ASSERT_TRUE(error);
        // The error is one of two types: this one for a pkexec run that went wrong, and
        // SpotlightIndexError for a check that failed before it.
        const auto *failure = std::get_if<IndrovaRegistrationError>(&*error);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->outcome, *row.outcome);
        EXPECT_EQ(failure->cancelled(), *row.outcome == Outcome::cancelled);
        EXPECT_EQ(failure->status, row.exitCode);
        // The code and pkexec's stderr both have to reach the text, since the outcome alone does
        // not say what went wrong.
        EXPECT_TRUE(failure->diagnostics.contains(QStringLiteral("exit=%1, timeout=false").arg(row.exitCode)));
        EXPECT_TRUE(failure->diagnostics.contains(QStringLiteral("Failed to enable unit")));
        EXPECT_TRUE(failure->debugDescription().endsWith(failure->diagnostics));
    }
}

// An installation that would be refused anyway must not ask the user for a password. The first row
// breaks two things and expects the error about the application, which is the same order as for
// the availability.
TEST(IndrovaRegistration, ChecksComeBeforeThePrompt)
{
    struct Row
    {
        const char *what;
        std::function<void(Installation &)> change;
        Kind kind;
    };
    const std::vector<Row> rows = {
        {"sandboxed and broken",
         [](Installation &i) {
             writeWholeFile(i.root.file("flatpak-info"), "");
             ::chmod(i.daemon.c_str(), 0644);
         },
         Kind::unsupportedSignature},
        {"broken payload", [](Installation &i) { ::chmod(i.daemon.c_str(), 0644); }, Kind::helperUnavailable},
        {"daemon writable by group", [](Installation &i) { ::chmod(i.daemon.c_str(), 0775); }, Kind::helperUnavailable},
        {"daemon reached through a link",
         [](Installation &i) {
             // The daemon keeps its contents and mode in the new folder, and the old path still
             // leads to it, so the link is the one difference.
             const std::string real = i.root.folder("real") + "/Indrova";
             ::rename(i.daemon.c_str(), real.c_str());
             ::symlink(real.c_str(), i.daemon.c_str());
         },
         Kind::helperUnavailable},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        Installation install;
        row.change(install);
        const auto error = registerIndrova(install.environment());
        ASSERT_TRUE(error);
        const auto *failure = std::get_if<SpotlightIndexError>(&*error);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->kind, row.kind);
        // An empty log shows that the refusal came before pkexec was started.
        EXPECT_TRUE(install.calls("pkexec").empty());
    }
}

// Mode 0775 keeps the execute bits, so the payload check still passes, while the same mode makes
// the registration refuse in the test above.
TEST(IndrovaRegistration, DaemonCheckLeavesTheAvailabilityAlone)
{
    Installation install;
    ::chmod(install.daemon.c_str(), 0775);
    // Only the registration looks at who may change the daemon.
    EXPECT_EQ(IndrovaAvailability::current(install.environment()), IndrovaAvailability::ready);
}

// The earlier checks pass here, so the error is of the registration type, and its outcome sets a
// tool that could not be started apart from one that ran and failed.
TEST(IndrovaRegistration, MissingPkexecIsALaunchFailure)
{
    Installation install;
    auto environment = install.environment();
    environment.pkexecPath = install.root.file("no-pkexec");
    const auto error = registerIndrova(environment);
    ASSERT_TRUE(error);
    const auto *failure = std::get_if<IndrovaRegistrationError>(&*error);
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->outcome, IndrovaRegistrationError::Outcome::launchFailed);
}

// Registration forgives a failed command when the unit ends up enabled and active; switching off
// has no such exception. No check comes first either, so the error has a single type and needs no
// variant.
TEST(IndrovaRegistration, DisableReturnsEveryErrorUnchanged)
{
    Installation install;
    install.setPkexec(0);
    EXPECT_FALSE(unregisterIndrova(install.environment()));
    EXPECT_EQ(install.calls("pkexec"), install.root.file("systemctl") + " disable --now " + indrovaSocketUnit + "\n");

    // Still enabled and active afterwards, and still an error: nothing is benign here.
    install.setPkexec(1);
    const auto error = unregisterIndrova(install.environment());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->outcome, IndrovaRegistrationError::Outcome::commandFailed);
    // The dismissed prompt is told apart from a failed command here too, through the same exit
    // code as for enabling.
    install.setPkexec(126);
    EXPECT_TRUE(unregisterIndrova(install.environment())->cancelled());
}

// Tries all 25 pairs of outcome and status. One of them is benign, a failed command with status 1,
// so a timeout or a dismissed prompt stays an error even when the unit is running.
TEST(IndrovaRegistration, BenignOnlyWhenEnabledAndActiveAfterACommandFailure)
{
    using Outcome = IndrovaRegistrationError::Outcome;
    for (Outcome outcome : {Outcome::cancelled, Outcome::notAuthorized, Outcome::commandFailed, Outcome::timedOut,
                            Outcome::launchFailed}) {
        for (int status : {0, 1, 2, 3, 4})
            EXPECT_EQ(isBenignRegistrationError({outcome, 1, {}}, status),
                      outcome == Outcome::commandFailed && status == 1);
    }
}
