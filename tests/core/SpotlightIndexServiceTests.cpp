/*
 * Exercises the index service along its three paths: reading the updater's health from systemd,
 * reading the index size, and rebuilding the index through pkexec. Each call takes an Environment
 * whose paths, limits and callbacks the tests replace, so scripted answers or small shell scripts
 * take the place of the system's tools. Health queries go through plocate, then mlocate, then the
 * installed programs. The size comes from the daemon when it is ready and from a local du
 * otherwise, and one test runs that path against a real child daemon. Outcomes are compared
 * together with the diagnostics that record which command ran.
 */
#include "Services/SpotlightIndexService.h"

#include "Foundation/Localization.h"
#include "Services/IndrovaClient.h"
#include "daemon/ChildDaemon.h"
#include "support/ProcessFixtures.h"
#include "support/ProtectedTest.h"

#include <gtest/gtest.h>

#include <map>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using State = SpotlightIndexHealthState;
using Kind = SpotlightIndexError::Kind;
namespace Service = SpotlightIndexService;

// Builds a run that did start, whatever its exit status. A run that timed out is also a result,
// marked by the flag, and not a ProcessRunError.
ProcessRun answer(const std::string &out, int status = 0, bool timedOut = false, const std::string &err = {})
{
    return ProcessRunResult{status, out, err, timedOut};
}

// A launch error with ENOENT means systemctl itself is absent. The health mapping gives no state
// for it, whereas other runner errors, such as EACCES while creating a folder, give unknown.
ProcessRun missingTool()
{
    return ProcessRunError{ProcessRunError::Kind::launch, ENOENT, "No such file or directory"};
}

TEST(SpotlightIndexHealth, EachTimerAnswerMapsToAState)
{
    struct Case
    {
        const char *name;
        ProcessRun enabled;
        // Empty when is-active was not asked, as for a disabled timer.
        std::optional<ProcessRun> active;
        bool database;
        // Empty means that this timer does not exist here, which lets readHealth go on to the next
        // tool. State::unknown is different: it is an answer, and the search ends with it.
        std::optional<State> state;
    };
    // The printed word decides, not the exit status: "failed" and "inactive" both come with status
    // 3, yet give error and disabled. The database flag matters once the timer is on and active:
    // without the file that is an error, while a masked timer without it is simply disabled.
    const Case cases[] = {
        {"enabled, active, database", answer("enabled\n"), answer("active\n"), true, State::enabled},
        {"static, activating", answer("static\n"), answer("activating\n"), true, State::enabled},
        {"enabled-runtime, reloading", answer("enabled-runtime\n"), answer("reloading\n"), true, State::enabled},
        {"indirect, active", answer("indirect\n"), answer("active\n"), true, State::enabled},
        {"active without a database", answer("enabled\n"), answer("active\n"), false, State::error},
        {"failed timer", answer("enabled\n"), answer("failed\n", 3), true, State::error},
        {"enabled, inactive", answer("enabled\n"), answer("inactive\n", 3), true, State::disabled},
        {"enabled, deactivating", answer("enabled\n"), answer("deactivating\n", 3), true, State::disabled},
        {"disabled", answer("disabled\n", 1), std::nullopt, true, State::disabled},
        {"masked", answer("masked\n", 1), std::nullopt, true, State::disabled},
        {"masked-runtime", answer("masked-runtime\n", 1), std::nullopt, false, State::disabled},
        {"unknown unit", answer("not-found\n", 1), std::nullopt, true, std::nullopt},
        {"older systemctl's complaint",
         answer("", 1, false, "Failed to get unit file state: No such file or directory\n"), std::nullopt, true,
         std::nullopt},
        {"systemctl missing", missingTool(), std::nullopt, true, std::nullopt},
        {"is-enabled timed out", answer("", -1, true), std::nullopt, true, State::unknown},
        {"is-active timed out", answer("enabled\n"), answer("", -1, true), true, State::unknown},
        {"is-active could not run", answer("enabled\n"),
         ProcessRun(ProcessRunError{ProcessRunError::Kind::fileRead, EIO, "read"}), true, State::unknown},
        {"runner failed", ProcessRun(ProcessRunError{ProcessRunError::Kind::folderCreation, EACCES, "x"}), std::nullopt,
         true, State::unknown},
        {"other unit states", answer("generated\n"), std::nullopt, true, State::unknown},
        {"no answer", answer("", 1), std::nullopt, true, State::unknown},
        {"enabled without the second answer", answer("enabled\n"), std::nullopt, true, State::unknown},
        {"unknown activity", answer("enabled\n"), answer("maintenance\n"), true, State::unknown},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Service::healthFromSystemd(c.enabled, c.active, c.database), c.state) << c.name;
}

// A scripted systemctl: answers per "verb unit", records every call.
struct FakeSystem
{
    // Keyed by verb and unit, for example "is-enabled mlocate.timer"; the executable is not part
    // of the key.
    std::map<std::string, ProcessRun> answers;
    std::vector<std::string> installed; // paths that exist
    std::vector<std::string> calls;

    // The callbacks capture this object, so it must outlive the returned environment.
    Service::Environment environment()
    {
        Service::Environment environment;
        environment.systemctlPath = "/fake/systemctl";
        environment.exists = [this](const std::string &path) {
            return std::find(installed.begin(), installed.end(), path) != installed.end();
        };
        environment.run = [this](const std::string &executable, const std::vector<std::string> &arguments, double,
                                 const ProcessRunOptions &) -> ProcessRun {
            std::string call = executable;
            for (const std::string &argument : arguments)
                call += " " + argument;
            calls.push_back(call);
            // Expects at least two arguments, the verb and the unit; at() throws if a call has
            // fewer.
            const auto found = answers.find(arguments.at(0) + " " + arguments.at(1));
            // A unit without a scripted answer is reported as not-found with status 1, which the
            // health mapping reads as no such timer. Cases therefore list only the timers that
            // exist.
            return found == answers.end() ? answer("not-found\n", 1) : found->second;
        };
        return environment;
    }
};

TEST(SpotlightIndexHealth, PlocateFirstThenMlocateThenThePrograms)
{
    struct Case
    {
        const char *name;
        std::map<std::string, ProcessRun> answers;
        std::vector<std::string> installed;
        Service::Health health;
    };
    const std::string plocateDb = "/var/lib/plocate/plocate.db";
    const std::string mlocateDb = "/var/lib/mlocate/mlocate.db";
    // The first tool with a state wins, even when that state is disabled or unknown, so a working
    // mlocate does not hide a plocate that was switched off. If neither timer exists, an installed
    // program gives unknown under its name, and no program at all gives disabled with an empty
    // name.
    const Case cases[] = {
        {"plocate on",
         {{"is-enabled plocate-updatedb.timer", answer("enabled\n")},
          {"is-active plocate-updatedb.timer", answer("active\n")}},
         {plocateDb},
         {State::enabled, "plocate"}},
        {"plocate off wins over mlocate on",
         {{"is-enabled plocate-updatedb.timer", answer("disabled\n", 1)},
          {"is-enabled mlocate.timer", answer("enabled\n")},
          {"is-active mlocate.timer", answer("active\n")}},
         {mlocateDb},
         {State::disabled, "plocate"}},
        {"mlocate when plocate is unknown",
         {{"is-enabled mlocate.timer", answer("enabled\n")}, {"is-active mlocate.timer", answer("active\n")}},
         {mlocateDb},
         {State::enabled, "mlocate"}},
        {"plocate's query times out: unknown, never off",
         {{"is-enabled plocate-updatedb.timer", answer("", -1, true)},
          {"is-enabled mlocate.timer", answer("disabled\n", 1)}},
         {},
         {State::unknown, "plocate"}},
        {"no timer, a program installed", {}, {"/usr/bin/mlocate"}, {State::unknown, "mlocate"}},
        {"no locate tool at all", {}, {}, {State::disabled, ""}},
    };
    for (const Case &c : cases) {
        // A new system for each case keeps answers and recorded calls from carrying over.
        FakeSystem system{c.answers, c.installed, {}};
        EXPECT_EQ(Service::readHealth(system.environment()), c.health) << c.name;
    }
}

TEST(SpotlightIndexHealth, AsksIsActiveOnlyOfAnEnabledTimer)
{
    FakeSystem system{{{"is-enabled plocate-updatedb.timer", answer("disabled\n", 1)}}, {}, {}};
    Service::readHealth(system.environment());
    // Comparing the whole list also shows that mlocate was not queried after plocate had answered.
    EXPECT_EQ(system.calls, (std::vector<std::string>{"/fake/systemctl is-enabled plocate-updatedb.timer"}));
}

TEST(SpotlightIndexHealth, ThroughAFakeSystemctlOnDisk)
{
    ScratchFolder folder;
    const std::string log = folder.file("calls");
    const std::string database = folder.file("plocate.db");
    ASSERT_TRUE(writeWholeFile(database, "x"));
    // Starts from the installed environment so that the real process runner is used; the systemctl
    // path and the tool list are then pointed into the scratch folder.
    Service::Environment environment = Service::Environment::installed();
    // The script appends its arguments to the log, one line per call, so the log shows both the
    // queries and their order.
    environment.systemctlPath = folder.script("systemctl", "echo \"$@\" >> " + log
                                                               + "\ncase \"$1\" in is-enabled) echo enabled;; "
                                                                 "is-active) echo active;; esac\n");
    // The program path in this entry is never created; the timer's answers and the database file
    // are enough for enabled.
    environment.locateTools = {{"plocate", "plocate-updatedb.timer", folder.file("plocate"), database}};
    EXPECT_EQ(Service::readHealth(environment), (Service::Health{State::enabled, "plocate"}));
    EXPECT_EQ(readWholeFile(log), "is-enabled plocate-updatedb.timer\nis-active plocate-updatedb.timer\n");

    environment.systemctlPath = folder.script("slow", "sleep 30\n");
    // The script sleeps for 30 seconds against a limit of 0.2, so the query is cut off and must
    // end as unknown, not as disabled.
    environment.statusTimeoutSeconds = 0.2;
    EXPECT_EQ(Service::readHealth(environment).state, State::unknown);
}

// --- the size read

struct SizeReadTest : ::testing::Test
{
    ScratchFolder folder;
    // Read by the callback at call time, so a test may change it before or after building its
    // environment.
    IndrovaAvailability availability = IndrovaAvailability::notRegistered;
    int helperReads = 0;

    // The body becomes a fake du. It receives the folder as its second argument, which is why the
    // scripts print or quote $2.
    Service::Environment environment(const std::string &duBody)
    {
        Service::Environment environment;
        environment.availability = [this] { return availability; };
        environment.availabilityFailure = [](IndrovaAvailability state) {
            return IndrovaAvailability::failure(state, IndrovaEnvironment{});
        };
        environment.readThroughHelper = [this]() -> SpotlightIndexReadResult {
            ++helperReads;
            // 777 is not a multiple of 1024, so it cannot be mistaken for a size that the local
            // reader computed from du's kilobytes.
            return IndexSizeRead{777, "helper"};
        };
        environment.localReader.duPath = folder.script("du", duBody);
        environment.localReader.folders = {folder.folder("index")};
        // With no names to look for, the empty index folder still counts as an index. The
        // missing-index test below sets a name to get the opposite.
        environment.localReader.databaseNames = {};
        return environment;
    }
};

TEST_F(SizeReadTest, LocalReadWhenTheDaemonIsNotReady)
{
    const auto result = Service::readIndexSizeOnce(environment("printf '12\\t%s\\n' \"$2\"\n"));
    ASSERT_TRUE(result.hasValue());
    // du -sk counts in units of 1024 bytes, so the printed 12 becomes 12288.
    EXPECT_EQ(result.value().bytes, 12 * 1024);
    EXPECT_EQ(helperReads, 0);
}

TEST_F(SizeReadTest, ReadyGoesThroughTheDaemonOnly)
{
    availability = IndrovaAvailability::ready;
    // A du that exits with 99 would turn any use of its answer into a failure, so the success
    // below has to come from the helper.
    const auto result = Service::readIndexSizeOnce(environment("exit 99\n"));
    ASSERT_TRUE(result.hasValue());
    EXPECT_EQ(result.value(), (IndexSizeRead{777, "helper"}));
    EXPECT_EQ(helperReads, 1);
}

TEST_F(SizeReadTest, RefusedLocalReadIsTheAvailabilitysFailure)
{
    struct Case
    {
        IndrovaAvailability availability;
        Kind kind;
    };
    // The same refusal from du is reported differently depending on the daemon: the kind names
    // what keeps the helper from being used, not the permission error itself.
    const Case cases[] = {
        {IndrovaAvailability::notRegistered, Kind::helperUnavailable},
        {IndrovaAvailability::requiresApproval, Kind::approvalRequired},
        {IndrovaAvailability::unavailable, Kind::helperUnavailable},
    };
    for (const Case &c : cases) {
        availability = c.availability;
        const auto result = Service::readIndexSizeOnce(
            environment("echo \"du: cannot read '$2': Operation not permitted\" >&2\nexit 1\n"));
        ASSERT_FALSE(result.hasValue());
        EXPECT_EQ(result.error().kind, c.kind);
        const QString diagnostics = result.error().diagnostics.value_or(QString());
        EXPECT_TRUE(diagnostics.contains(QStringLiteral("Operation not permitted"))) << diagnostics.toStdString();
        // The helper's availability follows the local account after a blank line, so both causes
        // stay readable in one text.
        EXPECT_TRUE(diagnostics.contains(QStringLiteral("\n\nhelper availability=") + c.availability.caseName()))
            << diagnostics.toStdString();
    }
}

TEST_F(SizeReadTest, NoIndexLocallyIsMissingIndexWhateverTheDaemon)
{
    // A locate folder holding no database (only its cache tag): no index, which the daemon
    // would not find either.
    for (const IndrovaAvailability state : {IndrovaAvailability::notRegistered, IndrovaAvailability::unavailable}) {
        availability = state;
        // du would report 8 here, so the size read alone would succeed. The absent plocate.db is
        // what makes the result missingIndex.
        Service::Environment tagOnly = environment("printf '8\\t%s\\n' \"$2\"\n");
        tagOnly.localReader.databaseNames = {"plocate.db"};
        const auto result = Service::readIndexSizeOnce(tagOnly);
        ASSERT_FALSE(result.hasValue());
        EXPECT_EQ(result.error().kind, Kind::missingIndex);
        EXPECT_EQ(result.error().errorDescription(),
                  localizedText(QStringLiteral(
                      "未找到 locate 索引数据库（/var/lib/plocate/plocate.db 或 /var/lib/mlocate/mlocate.db）。")));
        // The daemon's state has no part in this failure, so the diagnostics must not mention it.
        EXPECT_FALSE(result.error().diagnostics.value_or(QString()).contains(QStringLiteral("helper availability")));
        EXPECT_EQ(helperReads, 0);
    }
}

TEST_F(SizeReadTest, LocalTimeOutIsTimedOutWithTheLocalAccountOnly)
{
    // For a refused read this state would give approvalRequired. A time-out keeps its own kind,
    // since approval would not explain it.
    availability = IndrovaAvailability::requiresApproval;
    Service::Environment slow = environment("sleep 30\n");
    slow.localReader.timeoutSeconds = 0.2;
    const auto result = Service::readIndexSizeOnce(slow);
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error().kind, Kind::timedOut);
    EXPECT_FALSE(result.error().diagnostics.value_or(QString()).contains(QStringLiteral("helper availability")));
}

// The daemon's test build, answering this test program as its client.
TEST(SpotlightIndexSizeThroughTheDaemon, ReadsTheTestDaemonsAnswer)
{
    // The daemon answers only a client that lies in a protected place.
    RUN_FROM_PROTECTED_PLACE();
    ScratchFolder folder;
    const std::string socketPath = folder.file("indrova.sock");
    const std::string du = folder.script("du", "printf '2048\\t%s\\n' \"$2\"\n");
    const std::string index = folder.folder("index");

    // The socket is bound and listening before the daemon starts, so a client that connects early
    // waits in the queue and is not turned away.
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, because strcpy also writes the terminating zero into sun_path.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listening, 4), 0);
    // readlink does not terminate its result. The zeroed buffer and the one byte held back keep
    // self a valid C string.
    char self[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // The daemon gets its settings through these variables: this program's path as the accepted
    // client, the fake du, and the folder to measure.
    ChildDaemon daemon(INDROVA_TESTABLE, listening,
                       {"PATH=/usr/bin:/bin", "TMPDIR=" + folder.path(),
                        std::string("INDROVA_TEST_CLIENT_PATH=") + self, "INDROVA_TEST_EUID=0",
                        "INDROVA_TEST_IDLE_SECONDS=600", "INDROVA_TEST_DU=" + du,
                        "INDROVA_TEST_INDEX_FOLDERS=" + index});
    ::close(listening);
    ASSERT_GT(daemon.pid(), 0);

    IndrovaClientOptions client;
    client.socketPath = socketPath;
    // The daemon is a child of this process, so the peer has the test's own uid and not root's.
    client.expectedPeerUid = ::getuid();
    client.folderIsProtected = [](const std::string &) { return true; };
    client.availability = [] { return IndrovaAvailability(IndrovaAvailability::ready); };
    client.availabilityFailure = [](IndrovaAvailability state) {
        return IndrovaAvailability::failure(state, IndrovaEnvironment{});
    };
    client.diagnostics = [] { return QStringLiteral("test"); };

    Service::Environment environment;
    environment.availability = client.availability;
    // Captures the options by copy, so the callback keeps its own set.
    environment.readThroughHelper = [client] { return readThroughHelper(nullptr, client); };
    // A local read would fail with this program, so a successful result shows that the daemon
    // answered.
    environment.localReader.duPath = "/bin/false";
    const auto result = Service::readIndexSizeOnce(environment);
    ASSERT_TRUE(result.hasValue()) << result.error().diagnostics.value_or(QString()).toStdString();
    EXPECT_EQ(result.value().bytes, 2048 * 1024);
    // The diagnostics carry the command line run on the daemon's side, which proves that the fake
    // du measured the test's folder.
    EXPECT_TRUE(result.value().diagnostics.contains(QString::fromStdString(du + " -sk " + index)))
        << result.value().diagnostics.toStdString();
}

// --- the rebuild with a fake pkexec

TEST(SpotlightIndexRebuild, PkexecOutcomes)
{
    ScratchFolder folder;
    const std::string log = folder.file("argv");
    struct Case
    {
        const char *name;
        std::string body;
        // Empty means that the rebuild succeeded; otherwise it holds the error.
        Service::RebuildOutcome outcome;
        bool timedOut = false;
    };
    // Leaves the diagnostics empty, to match the outcome after the loop has checked and reset
    // them.
    const auto failure = [](const char *message) {
        return Service::RebuildOutcome(SpotlightIndexError{QString::fromUtf8(message), {}, Kind::operationFailed});
    };
    // Text on stderr becomes the message unchanged, trailing newline included. Silence or a lone
    // newline counts as no message and gives the generic sentence, and a time-out has a sentence
    // of its own.
    const Case cases[] = {
        {"allowed", "echo \"$@\" > " + log + "\n", std::nullopt},
        // A dismissed prompt is a failed rebuild like any other, told by pkexec's own words.
        {"dismissed", "echo 'Error executing command as another user: Request dismissed' >&2\nexit 126\n",
         failure("Error executing command as another user: Request dismissed\n")},
        {"dismissed without a message", "exit 126\n", failure("locate 索引操作失败。")},
        {"refused with a message", "echo 'Error executing command: Not authorized' >&2\nexit 127\n",
         failure("Error executing command: Not authorized\n")},
        {"failed without a message", "echo >&2\nexit 1\n", failure("locate 索引操作失败。")},
        {"hangs", "sleep 30\n", failure("locate 索引操作超时，请检查状态后重试。"), true},
    };
    for (const Case &c : cases) {
        Service::Environment environment = Service::Environment::installed();
        environment.pkexecPath = folder.script("pkexec", c.body);
        // The first path does not exist, so the rebuild has to skip it and hand the second to
        // pkexec.
        environment.updatedbPaths = {folder.file("missing-updatedb"), folder.script("updatedb", "exit 0\n")};
        // Short enough to cut off the sleeping script quickly, while the others have time to
        // finish.
        environment.rebuildTimeoutSeconds = 0.3;
        Service::RebuildOutcome outcome = Service::rebuild(environment);
        // Diagnostics are the run's account; compare them apart.
        if (outcome) {
            auto &error = *outcome;
            const QString diagnostics = error.diagnostics.value_or(QString());
            // Pins the start of the account: the pkexec path, the chosen updatedb as its argument,
            // then the exit line.
            EXPECT_TRUE(diagnostics.startsWith(
                QString::fromStdString(environment.pkexecPath + " " + folder.file("updatedb") + "\nexit=")))
                << c.name << ": " << diagnostics.toStdString();
            EXPECT_EQ(diagnostics.contains(QStringLiteral("timeout=true")), c.timedOut) << c.name;
            error.diagnostics.reset();
        }
        EXPECT_EQ(outcome, c.outcome) << c.name;
    }
    // The allowed case is the one that writes this log, so its content is that run's argument
    // list.
    EXPECT_EQ(readWholeFile(log), folder.file("updatedb") + "\n")
        << "pkexec gets the first builder present, as one argument";
}

TEST(SpotlightIndexRebuild, MissingUpdatedbRunsNothing)
{
    ScratchFolder folder;
    Service::Environment environment = Service::Environment::installed();
    // Starting this script would leave a file named "ran", so its absence below shows that pkexec
    // was not run.
    environment.pkexecPath = folder.script("pkexec", "touch " + folder.file("ran") + "\n");
    environment.updatedbPaths = {folder.file("updatedb"), folder.file("sbin-updatedb")};
    const Service::RebuildOutcome outcome = Service::rebuild(environment);
    // The missing builder is reported as an error, not taken as a finished rebuild.
    ASSERT_TRUE(outcome);
    EXPECT_FALSE(readWholeFile(folder.file("ran")));
}

} // namespace
