/*
 * Launches real shell scripts and system tools through runProcess and checks the ProcessRun that
 * comes back, which holds either a ProcessRunResult or a ProcessRunError. Tests unpack it with
 * resultOf or errorOf, which record a test failure when the other alternative is present. The
 * fixture points TMPDIR at a scratch folder, and many tests check that it stays empty. Children
 * report their process numbers through files: pidFromFile waits for such a number and processEnds
 * then waits for that process to go. A few tests call RunFolder, decodeUtf8Lossy, the environment
 * builders and processDiagnosticsText directly.
 */
#include "Common/ProcessRunner.h"
#include "Common/RunFolder.h"
#include "Common/TextDecoding.h"

#include "support/OwnProcess.h"
#include "support/ProcessFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The time-out of a run that only the guard under test ends early (a cap, a stop, the sink):
// far beyond what the guard takes, and short of the test runner's limit, so that a guard
// that does not hold fails the test instead of hanging it.
constexpr double guardedRunSeconds = 30;

// Returns a copy, so a caller may pass a temporary run and bind the result to a const reference.
// An error is recorded without ending the test; the default result returned then makes the checks
// after it run on empty values.
ProcessRunResult resultOf(const ProcessRun &run)
{
    if (const auto *result = std::get_if<ProcessRunResult>(&run))
        return *result;
    ADD_FAILURE() << "the run failed: " << std::get<ProcessRunError>(run).description;
    return {};
}

// The counterpart of resultOf for runs that must fail. Its message tells a run that reached its
// time-out, where the guard under test did not hold, from a child that ended by itself.
ProcessRunError errorOf(const ProcessRun &run)
{
    if (const auto *error = std::get_if<ProcessRunError>(&run))
        return *error;
    const ProcessRunResult &result = std::get<ProcessRunResult>(run);
    ADD_FAILURE() << (result.timedOut ? "the run went on until its time-out" : "the run ended by itself")
                  << ", with status " << result.status;
    return {};
}

// True once `path` no longer names a live process (gone, or a zombie of someone else).
bool processEnds(pid_t pid, std::chrono::milliseconds patience = 30s)
{
    // The steady clock keeps the wait the right length even when the system time is changed
    // meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
    while (std::chrono::steady_clock::now() < deadline) {
        const auto text = readWholeFile(stat);
        if (!text)
            return true;
        // The command name stands in parentheses and may hold spaces or a ')' itself, so the last
        // ')' is the one that closes it. In "12 (a) b) Z 1" the state letter Z stands two
        // characters after that one. The size check covers a text cut short.
        const auto close = text->rfind(')');
        if (close != std::string::npos && close + 2 < text->size() && (*text)[close + 2] == 'Z')
            return true;
        std::this_thread::sleep_for(20ms);
    }
    // Patience ran out with the process still there and not a zombie.
    return false;
}

// The text's lines without their ends; a last line without an end counts too.
std::vector<std::string> linesOf(const std::string &text)
{
    // "a\nb" gives "a" and "b": the second search finds no end, so the rest is taken and the loop
    // stops. "a\n" gives only "a", because start then equals the size; an empty text gives no
    // lines, and empty lines in the middle are kept.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

// Compares whole lines, so a longer line that merely contains the wanted text does not count.
bool hasLine(const std::string &text, const std::string &line)
{
    const auto lines = linesOf(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Waits up to 30 seconds for a script to write its number, and returns -1 if none comes. Callers
// must check for a positive value before they signal it, since kill with -1 addresses every
// process the caller may signal.
pid_t pidFromFile(const std::string &path)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (std::chrono::steady_clock::now() < deadline) {
        // The shell creates the file before echo writes into it, so an empty file is possible. The
        // closing newline shows that the whole number has arrived; stol stops at it.
        if (const auto text = readWholeFile(path); text && !text->empty() && text->back() == '\n')
            return static_cast<pid_t>(std::stol(*text));
        std::this_thread::sleep_for(20ms);
    }
    return -1;
}

// The pids of this process's children, running or ended and not yet collected.
std::set<pid_t> childrenOfThisProcess()
{
    // The kernel lists children under the thread that started them, so the lists of all threads
    // are merged. A thread that ends during the walk has a list that cannot be opened, which adds
    // nothing.
    std::set<pid_t> children;
    for (const auto &task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream list(task.path() / "children");
        for (pid_t pid = 0; list >> pid;)
            children.insert(pid);
    }
    return children;
}

// Base of the tests that start children. Members are built in the order they are declared: the
// scratch folder first, then the folder inside it, then the TMPDIR setting that names it. They go
// in reverse, so their order matters.
class ProcessRunnerTest : public ::testing::Test
{
protected:
    ProcessRunOptions options() const
    {
        ProcessRunOptions options;
        // The time between SIGTERM and SIGKILL. It is short so that tests with children that
        // ignore SIGTERM end soon; tests that must see SIGTERM take effect set a long one instead.
        options.graceSeconds = 0.2;
        return options;
    }

    ScratchFolder scratch;
    // Nothing of a run may land on disk, here or anywhere.
    const std::string runs = scratch.folder("runs");
    const ScopedEnvironmentVariable tmpdir{"TMPDIR", runs};
};

TEST_F(ProcessRunnerTest, ReportsExitCodeAndBothOutputsAndLeavesNothingBehind)
{
    // One stream ends with a newline and the other does not, so the exact comparisons below also
    // show that neither text is trimmed or completed.
    const auto script = scratch.script("exit3", "printf 'out\\n'; printf 'err' >&2; exit 3");
    const auto run = runProcess(script, {}, 10, options());
    const auto &result = resultOf(run);
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.stdoutText, "out\n");
    EXPECT_EQ(result.stderrText, "err");
    EXPECT_FALSE(result.timedOut);
    EXPECT_TRUE(folderEntries(runs).empty());
}

TEST_F(ProcessRunnerTest, PassesArgumentsVerbatimWithoutAShell)
{
    const std::vector<std::string> arguments{"a b", "$HOME", "*", "'quoted'", ""};
    // printf repeats its format for each remaining argument, so each one appears in its own
    // brackets and the empty one as []. A shell in between would have split "a b", expanded $HOME
    // and * and removed the quotes.
    const auto run = runProcess("/usr/bin/printf", {"[%s]", "a b", "$HOME", "*", "'quoted'", ""}, 10, options());
    EXPECT_EQ(resultOf(run).stdoutText, "[a b][$HOME][*]['quoted'][]");
}

TEST_F(ProcessRunnerTest, StatusOfAChildEndedBySignalIsTheSignalNumber)
{
    // The signal is reported as its bare number, without the 128 a shell would add. Were the
    // signal ignored or blocked, the script would go on through the sleep and end with status 0.
    const auto script = scratch.script("selfkill", "kill -USR1 $$; sleep 5");
    const auto &result = resultOf(runProcess(script, {}, 10, options()));
    EXPECT_EQ(result.status, SIGUSR1);
    EXPECT_FALSE(result.timedOut);
}

TEST_F(ProcessRunnerTest, ChildIgnoringTerminateIsKilledAfterTheGrace)
{
    // An ignored signal stays ignored across exec, so the sleeps started by the loop ignore
    // SIGTERM as well. "ready" is printed after the trap is set and so proves that it was in
    // place.
    const auto script = scratch.script("stubborn", "trap '' TERM\necho ready\nwhile :; do sleep 0.05; done");
    std::chrono::steady_clock::duration took{};
    // The shell must have set its trap before the limit ends.
    const auto result = withGrowingTimeLimit(
        0.3,
        [&](double limit) {
            const auto started = std::chrono::steady_clock::now();
            auto run = resultOf(runProcess(script, {}, limit, options()));
            // Set anew by each call, so the bound below applies to the last try and not to the sum
            // of all of them.
            took = std::chrono::steady_clock::now() - started;
            return run;
        },
        [](const ProcessRunResult &run) { return run.stdoutText.empty(); });
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.status, SIGKILL);
    EXPECT_EQ(result.stdoutText, "ready\n");
    EXPECT_LT(took, 20s);
    EXPECT_TRUE(folderEntries(runs).empty());
}

TEST_F(ProcessRunnerTest, ChildEndingOnTerminateKeepsTimedOut)
{
    // exec puts sleep in the shell's place, so the signal reaches a process that keeps the default
    // handling of SIGTERM.
    const auto script = scratch.script("sleeper", "exec sleep 30");
    auto runOptions = options();
    runOptions.graceSeconds = 60; // it ends at the first signal, however busy the machine
    const auto &result = resultOf(runProcess(script, {}, 0.3, runOptions));
    // The child ended by itself on SIGTERM within the grace, yet the run still counts as timed
    // out: the flag tells why the child was stopped, the status how it ended.
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.status, SIGTERM);
}

TEST_F(ProcessRunnerTest, BackgroundGrandchildHoldingTheOutputsDoesNotHoldTheRun)
{
    const auto pidFile = scratch.file("grandchild.pid");
    // The background sleep inherits both outputs and keeps them open after the shell has exited. A
    // run that waited for the end of the output would last the sleep's 30 seconds; the bound of 10
    // seconds below tells the two apart.
    const auto script =
        scratch.script("forker", "sleep 30 &\necho $! > '" + pidFile + "'\necho done\necho warn >&2\nexit 0");
    const auto started = std::chrono::steady_clock::now();
    const auto &result = resultOf(runProcess(script, {}, 20, options()));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_EQ(result.status, 0);
    EXPECT_FALSE(result.timedOut);
    // Ending without waiting for the end of the output must not lose what the child had written
    // before it exited.
    EXPECT_EQ(result.stdoutText, "done\n");
    EXPECT_EQ(result.stderrText, "warn\n");
    EXPECT_TRUE(folderEntries(runs).empty());
    const pid_t grandchild = pidFromFile(pidFile);
    // Must be fatal: with -1 the kill below would reach far more than the grandchild.
    ASSERT_GT(grandchild, 0);
    // The grandchild still leads nothing and sits in the ended child's group; stop it.
    ::kill(grandchild, SIGKILL);
}

TEST_F(ProcessRunnerTest, TimeOutStopsTheGrandchildrenInTheChildsGroup)
{
    struct Case
    {
        const char *name;
        const char *prologue; // how the child and its background grandchild treat SIGTERM
    };
    // In the first case SIGTERM to the group is enough. In the second the grandchild inherits the
    // ignored signal, so it has to be reached by the SIGKILL that follows the grace.
    const Case cases[] = {
        {"default", ""},
        {"ignoring", "trap '' TERM\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto pidFile = scratch.file(std::string(c.name) + ".pid");
        // The closing wait keeps the shell alive until the limit; without it the child would exit
        // at once and no time-out would occur.
        const auto script = scratch.script(std::string("family-") + c.name,
                                           std::string(c.prologue) + "sleep 30 &\necho $! > '" + pidFile + "'\nwait");
        // The child must have started its grandchild before the limit ends.
        const auto result = withGrowingTimeLimit(
            0.5,
            [&](double limit) {
                ::unlink(pidFile.c_str());
                // The pid file was removed just before, so a number found afterwards belongs to
                // this try and not to the grandchild of an earlier one.
                return resultOf(runProcess(script, {}, limit, options()));
            },
            [&](const ProcessRunResult &) {
                const auto text = readWholeFile(pidFile);
                // A missing or unfinished number means that the limit ended before the grandchild
                // was recorded, so the try cannot be judged.
                return !text || text->empty() || text->back() != '\n';
            });
        EXPECT_TRUE(result.timedOut);
        // A status of -1 stands for a child not yet collected when the last wait ended. With the
        // grace given here, the child must have been collected.
        EXPECT_NE(result.status, -1);
        const pid_t grandchild = pidFromFile(pidFile);
        ASSERT_GT(grandchild, 0);
        EXPECT_TRUE(processEnds(grandchild)) << "grandchild " << grandchild << " survived the time-out";
    }
}

TEST_F(ProcessRunnerTest, OutputUpToTheCapIsKeptWholeAndDecodedWithReplacement)
{
    struct Case
    {
        const char *name;
        std::string command;
        std::string expectedStdout;
    };
    // Each broken sequence becomes one replacement character: \377 alone, \303 because '(' cannot
    // follow it, with the '(' itself kept, and \342\202 cut off by the end. The cap counts raw
    // bytes: 65535 letters and one stray byte make 65536 and pass, though the decoded text is
    // 65538 bytes long.
    const Case cases[] = {
        {"exactly the cap", "head -c 65536 /dev/zero | tr '\\000' a", std::string(65536, 'a')},
        {"invalid bytes", "printf 'ok\\377\\303(\\342\\202'", "ok\xEF\xBF\xBD\xEF\xBF\xBD(\xEF\xBF\xBD"},
        {"character cut off at the end", "head -c 65535 /dev/zero | tr '\\000' b; printf '\\303'",
         std::string(65535, 'b') + "\xEF\xBF\xBD"},
        {"valid text", "printf '\\344\\275\\240\\345\\245\\275 \\360\\237\\230\\200'", "你好 😀"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The command runs twice, the second time into standard error. With 65536 bytes on each
        // stream, the case at the cap also shows that the two streams are counted apart.
        const auto script = scratch.script("output", c.command + "\n{ " + c.command + "; } >&2");
        const auto &result = resultOf(runProcess(script, {}, 20, options()));
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.stdoutText, c.expectedStdout);
        EXPECT_EQ(result.stderrText, c.expectedStdout);
    }
}

TEST_F(ProcessRunnerTest, OutputPastTheCapStopsTheChildAndFailsTheRun)
{
    struct Case
    {
        const char *name;
        std::string body; // after the child has written its number to the pid file
        size_t cap;
    };
    // The cases differ in who floods and in how the child ends. 4097 bytes against a cap of 4096
    // fail the run although the child exits with 0, and with a cap of 0 the first byte is already
    // too much. The deaf loop needs SIGKILL, and the grandchild's flood counts as the child's own
    // output.
    const Case cases[] = {
        {"endless standard output", "exec yes flood", 65536},
        {"endless standard error", "exec yes flood >&2", 65536},
        {"endless and deaf to SIGTERM", "trap '' TERM\nwhile :; do echo flood; done", 4096},
        {"one byte past the cap, then a clean exit", "head -c 4097 /dev/zero; exit 0", 4096},
        {"a background grandchild floods while the child waits", "yes flood &\nwait", 4096},
        {"no output allowed", "echo one", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case uses the same file name, so the old file is removed first; otherwise
        // pidFromFile could return the number of the previous child.
        const auto pidFile = scratch.file("flooder.pid");
        ::unlink(pidFile.c_str());
        // The number is written before the body runs, and it stays right where the body uses exec,
        // which keeps the process number.
        const auto script = scratch.script("flooder", "echo $$ > '" + pidFile + "'\n" + c.body);
        auto runOptions = options();
        runOptions.maximumOutputBytes = c.cap;
        // Only the cap can end these runs before their time-out.
        const auto &error = errorOf(runProcess(script, {}, guardedRunSeconds, runOptions));
        EXPECT_EQ(error.kind, ProcessRunError::Kind::outputLimit);
        EXPECT_EQ(error.errorNumber, EFBIG);
        // The message must name the cap that was in force, for example "4096 bytes".
        EXPECT_NE(error.description.find(std::to_string(c.cap) + " bytes"), std::string::npos) << error.description;
        const pid_t child = pidFromFile(pidFile);
        ASSERT_GT(child, 0);
        EXPECT_TRUE(processEnds(child));
        EXPECT_TRUE(folderEntries(runs).empty());
    }
}

TEST_F(ProcessRunnerTest, AStopRequestEndsTheChildAndFailsTheRun)
{
    const auto pidFile = scratch.file("stopped.pid");
    const auto script = scratch.script("patient", "echo $$ > '" + pidFile + "'\nexec sleep 600");
    std::stop_source source;
    auto runOptions = options();
    runOptions.stopToken = source.get_token();
    // The run below blocks this thread, so the stop has to come from another one. It waits for the
    // child's number first, so that the request meets a child that is already running.
    std::thread stopper([&] {
        pidFromFile(pidFile);
        source.request_stop();
    });
    const auto &error = errorOf(runProcess(script, {}, guardedRunSeconds, runOptions));
    stopper.join();
    EXPECT_EQ(error.kind, ProcessRunError::Kind::stopped);
    const pid_t child = pidFromFile(pidFile);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(processEnds(child));

    // Asked before the start: nothing is waited for.
    std::stop_source early;
    // With the stop already requested, the run must report it. If the request were overlooked,
    // sleep would go on until the time-out and errorOf would record a failure.
    early.request_stop();
    runOptions.stopToken = early.get_token();
    EXPECT_EQ(errorOf(runProcess("/bin/sleep", {"600"}, guardedRunSeconds, runOptions)).kind,
              ProcessRunError::Kind::stopped);
}

// A program that quits stops every process: each running child gets SIGTERM at once (one
// that waits without a stop token of its own, one whose output goes to a sink), each run
// fails with `stopped`, and a later run starts nothing. Once for the whole process, so alone.
TEST_F(ProcessRunnerTest, StoppingEveryProcessEndsEachRunningChildAndStartsNoMore)
{
    RUN_IN_A_PROCESS_OF_ITS_OWN();
    struct Run
    {
        const char *name;
        bool sink;
        std::string pidFile;
        std::string endFile;
        // Written by the run's thread and read after the join, so it needs no lock. It starts as a
        // result, not an error, so errorOf fails the test if nothing was stored.
        ProcessRun outcome = ProcessRunResult{};
    };
    // Hides the fixture's member of the same name. The array does not move, so the threads can
    // hold references to its elements.
    Run runs[] = {{"waiting", false, {}, {}}, {"sinking", true, {}, {}}};
    std::vector<std::thread> threads;
    for (Run &run : runs) {
        run.pidFile = scratch.file(std::string(run.name) + ".pid");
        run.endFile = scratch.file(std::string(run.name) + ".end");
        // SIGTERM is told apart from the SIGKILL after the grace: only it is caught.
        const auto script =
            scratch.script(run.name, "trap 'echo TERM > \"" + run.endFile + "\"; exit 0' TERM\necho $$ > '"
                                         + run.pidFile + "'\nwhile :; do sleep 0.1; done");
        auto runOptions = options();
        // Long enough that SIGKILL cannot come before the trap has written its line, even on a
        // busy machine.
        runOptions.graceSeconds = guardedRunSeconds;
        if (run.sink)
            runOptions.outputSink = [](std::string_view) { return true; };
        // The script path and the options are copied because they go out of scope at the end of
        // each pass; the entry in the array outlives the thread.
        threads.emplace_back(
            [&run, script, runOptions] { run.outcome = runProcess(script, {}, guardedRunSeconds, runOptions); });
    }
    // Both children must be running before the stop; otherwise a run might be refused at its start
    // and the signal would not be tested.
    for (const Run &run : runs)
        ASSERT_GT(pidFromFile(run.pidFile), 0) << run.name;
    stopEveryProcess();
    for (std::thread &thread : threads)
        thread.join();
    for (const Run &run : runs) {
        SCOPED_TRACE(run.name);
        // The trap ends the child with exit 0, but a run ended by the stop is still reported as an
        // error and not as a result.
        EXPECT_EQ(errorOf(run.outcome).kind, ProcessRunError::Kind::stopped);
        EXPECT_EQ(readWholeFile(run.endFile).value_or(""), "TERM\n");
        EXPECT_TRUE(processEnds(pidFromFile(run.pidFile)));
    }

    const auto started = scratch.file("started");
    const auto script = scratch.script("later", "echo started > '" + started + "'");
    // The stop lasts: a run begun after it is refused as well. The file that the script would
    // write shows that it did not run, and the empty set of children that all earlier ones were
    // collected.
    EXPECT_EQ(errorOf(runProcess(script, {}, guardedRunSeconds, options())).kind, ProcessRunError::Kind::stopped);
    EXPECT_FALSE(readWholeFile(started).has_value()) << "nothing starts after the stop";
    EXPECT_TRUE(childrenOfThisProcess().empty());
}

TEST(TextDecoding, ReplacesEachIllFormedSubpartOnce)
{
    struct Case
    {
        std::string bytes;
        std::string expected;
    };
    // The UTF-8 form of U+FFFD, the replacement character.
    const std::string r = "\xEF\xBF\xBD";
    // Bytes that are a valid beginning of a character are replaced together, so E2 82 gives one
    // replacement. E0 must be followed by A0 to BF, so in E0 80 80 the first byte stands alone and
    // the other two are strays: three replacements. The last literal is split because the compiler
    // would otherwise read the b as a further hex digit of \xFF.
    const Case cases[] = {
        {"", ""},
        {"plain ascii\n", "plain ascii\n"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xC0\x80", r + r},                 // overlong lead bytes are never valid
        {"\xE0\x80\x80", r + r + r},         // overlong three-byte form
        {"\xED\xA0\x80", r + r + r},         // surrogate
        {"\xF4\x90\x80\x80", r + r + r + r}, // past U+10FFFF
        {"\xE2\x82", r},                     // cut off at the end
        {"\xE2\x82x", r + "x"},              // broken by an ASCII byte
        {"\x80\xBF", r + r},                 // stray continuation bytes
        {"\xF0\x9F\x98", r},                 // four-byte form missing its last byte
        {"a\xFF"
         "b",
         "a" + r + "b"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(decodeUtf8Lossy(c.bytes), c.expected) << testing::PrintToString(c.bytes);
}

TEST_F(ProcessRunnerTest, LaunchFailuresAreReportedAndLeaveNoFolder)
{
    const auto notExecutable = scratch.file("plain.txt");
    // The content is a valid script; what prevents the launch is the missing execute permission.
    ASSERT_TRUE(writeWholeFile(notExecutable, "#!/bin/sh\nexit 0\n", 0644));
    const auto folderPath = scratch.folder("a-folder");
    struct Case
    {
        std::string executable;
        int errorNumber;
    };
    // A relative path and an empty one are refused with EINVAL, where a plain exec of a missing
    // file would give ENOENT. The executable therefore has to be named by an absolute path.
    const Case cases[] = {
        {scratch.file("missing"), ENOENT},
        {notExecutable, EACCES},
        {folderPath, EACCES},
        {"bin/sh", EINVAL},
        {"", EINVAL},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.executable);
        int acquired = 0;
        int released = 0;
        auto runOptions = options();
        // The lease is a function that returns the function to call on release. Counting both
        // shows that a failed launch still takes the lease once and gives it back once.
        runOptions.lease = [&] {
            ++acquired;
            return std::function<void()>([&] { ++released; });
        };
        const auto run = runProcess(c.executable, {}, 10, runOptions);
        const auto &error = errorOf(run);
        EXPECT_EQ(error.kind, ProcessRunError::Kind::launch);
        EXPECT_EQ(error.errorNumber, c.errorNumber);
        EXPECT_FALSE(error.description.empty());
        EXPECT_EQ(acquired, 1);
        EXPECT_EQ(released, 1);
        EXPECT_TRUE(folderEntries(runs).empty());
    }
}

TEST_F(ProcessRunnerTest, ChildEnvironmentForcesTheCLocaleAndKeepsTheRest)
{
    // The value holds a space and a second '=', so an entry that was cut at the wrong '=' or split
    // at the space would not match below.
    const ScopedEnvironmentVariable probe("CORVANE_RUNNER_PROBE", std::string("a b=c"));
    {
        const ScopedEnvironmentVariable locale("LC_ALL", std::string("de_DE.UTF-8"));
        const auto environment = childEnvironment();
        // Two counts are needed: one finds the wanted entry, the other shows that no second LC_ALL
        // stands beside it. An entry merely added after the inherited one would pass the first and
        // fail the second.
        EXPECT_EQ(std::count(environment.begin(), environment.end(), "LC_ALL=C"), 1);
        EXPECT_EQ(std::count_if(environment.begin(), environment.end(),
                                [](const std::string &entry) { return entry.starts_with("LC_ALL="); }),
                  1);
        EXPECT_EQ(std::count(environment.begin(), environment.end(), "CORVANE_RUNNER_PROBE=a b=c"), 1);

        // No environment is set in the options, so this shows what a child gets by default, as the
        // child itself sees it.
        const auto &result = resultOf(runProcess("/usr/bin/env", {}, 10, options()));
        const auto lines = linesOf(result.stdoutText);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "LC_ALL=C"), 1) << result.stdoutText;
        EXPECT_EQ(result.stdoutText.find("de_DE"), std::string::npos);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "CORVANE_RUNNER_PROBE=a b=c"), 1) << result.stdoutText;
    }
    {
        // With LC_ALL unset there is nothing to replace, and the entry must be added.
        const ScopedEnvironmentVariable locale("LC_ALL", std::nullopt);
        const auto environment = childEnvironment();
        EXPECT_EQ(std::count(environment.begin(), environment.end(), "LC_ALL=C"), 1);
    }
    // For tools read as UTF-8: the same, in the UTF-8 C locale.
    for (const std::optional<std::string> &before :
         {std::optional<std::string>("de_DE.UTF-8"), std::optional<std::string>()}) {
        const ScopedEnvironmentVariable locale("LC_ALL", before);
        const auto environment = utf8ChildEnvironment();
        EXPECT_EQ(std::count_if(environment.begin(), environment.end(),
                                [](const std::string &entry) { return entry.starts_with("LC_ALL="); }),
                  1);
        EXPECT_EQ(std::count(environment.begin(), environment.end(), "LC_ALL=C.UTF-8"), 1);
        EXPECT_EQ(std::count(environment.begin(), environment.end(), "CORVANE_RUNNER_PROBE=a b=c"), 1);
    }

    auto runOptions = options();
    // A given environment is passed on exactly as it is, without LC_ALL added to it.
    runOptions.environment = std::vector<std::string>{"ONLY=this", "AND=that"};
    EXPECT_EQ(resultOf(runProcess("/usr/bin/env", {}, 10, runOptions)).stdoutText, "ONLY=this\nAND=that\n");
    // An empty list differs from no list: the child gets no variables at all, not the default
    // ones, so env prints nothing.
    runOptions.environment = std::vector<std::string>{};
    EXPECT_EQ(resultOf(runProcess("/usr/bin/env", {}, 10, runOptions)).stdoutText, "");
}

TEST_F(ProcessRunnerTest, ChildStartsWithDefaultSignalsNothingBlockedAndStdinFromDevNull)
{
    // The daemon ignores SIGTERM and may block signals; its children must not inherit that.
    struct sigaction ignore
    { };
    // Ignored signals and the signal mask are inherited across fork and exec, unlike handlers, so
    // a child would start with them unless the runner resets them.
    ignore.sa_handler = SIG_IGN;
    struct sigaction previousTerm
    { };
    struct sigaction previousHup
    { };
    ::sigaction(SIGTERM, &ignore, &previousTerm);
    ::sigaction(SIGHUP, &ignore, &previousHup);
    sigset_t block;
    sigset_t previousMask;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR2);
    ::pthread_sigmask(SIG_BLOCK, &block, &previousMask);

    // These runs take place while the changed signal settings are in force. Their outcomes are
    // stored and judged after the settings have been restored.
    const auto status = runProcess("/bin/cat", {"/proc/self/status"}, 10, options());
    const auto stdinLink = runProcess("/usr/bin/readlink", {"/proc/self/fd/0"}, 10, options());
    // If the child still ignored SIGTERM, it would survive its own signal and end with status 0
    // after the sleep.
    const auto script = scratch.script("terminated", "kill -TERM $$; sleep 5; exit 0");
    const auto terminated = runProcess(script, {}, 10, options());

    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    ::sigaction(SIGHUP, &previousHup, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);

    const std::string text = resultOf(status).stdoutText;
    // Each is a bit mask with one bit per signal; all zeros means that none is ignored or, in the
    // next line, blocked.
    EXPECT_TRUE(hasLine(text, "SigIgn:\t0000000000000000")) << text;
    EXPECT_TRUE(hasLine(text, "SigBlk:\t0000000000000000")) << text;
    EXPECT_EQ(resultOf(stdinLink).stdoutText, "/dev/null\n");
    EXPECT_EQ(resultOf(terminated).status, SIGTERM);
}

// A conversation: the child's output reaches the sink while it runs, and what the caller
// writes into the given descriptor is the child's standard input, whose end it sees.
TEST_F(ProcessRunnerTest, OutputReachesTheSinkAsItComesAndStdinIsTheCallersPipe)
{
    int ends[2] = {-1, -1};
    // Close-on-exec keeps the write end out of the child. If the child held it too, its read would
    // not see the end of the input after the test closes its own copy.
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const auto script =
        scratch.script("echoer", "echo ready\nwhile read line; do echo \"got $line\"; done\necho bye\n");
    auto runOptions = options();
    runOptions.standardInput = ends[0];
    std::string seen;
    // Compares all the output so far, not the latest piece, so a line that came in two pieces
    // would still match once complete. "ready" is answered with "one", "got one" with the end of
    // the input, and the child then says "bye". Replacing the descriptor with -1 prevents closing
    // it twice.
    runOptions.outputSink = [&](std::string_view bytes) {
        seen.append(bytes);
        // Each answer only once the child has asked: output kept until the end would
        // leave both waiting until the time-out.
        if (seen == "ready\n")
            EXPECT_EQ(::write(ends[1], "one\n", 4), 4);
        else if (seen == "ready\ngot one\n")
            ::close(std::exchange(ends[1], -1));
        return true;
    };
    const auto &result = resultOf(runProcess(script, {}, guardedRunSeconds, runOptions));
    ::close(ends[0]);
    // Still open only if the conversation stalled before the second answer.
    if (ends[1] >= 0)
        ::close(ends[1]);
    EXPECT_FALSE(result.timedOut) << "the output reached the sink only at the end";
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(seen, "ready\ngot one\nbye\n");
    EXPECT_TRUE(result.stdoutText.empty()); // handed on, not kept

    // A sink that refuses stops the child: the run fails as a stopped one, nothing outlives it.
    const auto pidFile = scratch.file("refused.pid");
    const auto chatty =
        scratch.script("chatty", "echo $$ > '" + pidFile + "'\nwhile :; do echo more; sleep 0.05; done");
    auto refusing = options();
    // Returning false is the refusal. The script prints without end, so only the runner can end
    // this run before its time-out.
    refusing.outputSink = [](std::string_view) { return false; };
    EXPECT_EQ(errorOf(runProcess(chatty, {}, guardedRunSeconds, refusing)).kind, ProcessRunError::Kind::stopped)
        << "the sink's refusal did not stop the child";
    const pid_t child = pidFromFile(pidFile);
    ASSERT_GT(child, 0);
    EXPECT_TRUE(processEnds(child));
}

TEST_F(ProcessRunnerTest, ChildLeadsItsOwnGroupAndWritesIntoPipes)
{
    // What follows the ')' in the stat line is split into words: the state, the parent's number
    // and the process group. $3 is therefore the group, printed next to the shell's own number.
    const auto script = scratch.script("whereami", "set -- $(cut -d')' -f2 /proc/$$/stat)\n"
                                                   "echo \"$$ $3\"\n"
                                                   "readlink /proc/$$/fd/1 /proc/$$/fd/2\n");
    const auto &result = resultOf(runProcess(script, {}, 10, options()));
    std::smatch match;
    // A pipe's link reads "pipe:[number]"; an output sent to a file would show a path and not
    // match.
    const std::regex expected("([0-9]+) ([0-9]+)\npipe:\\[[0-9]+\\]\npipe:\\[[0-9]+\\]\n");
    ASSERT_TRUE(std::regex_match(result.stdoutText, match, expected)) << result.stdoutText;
    EXPECT_EQ(match[1].str(), match[2].str()); // process group ID is the child's own
    EXPECT_TRUE(folderEntries(runs).empty());
}

TEST_F(ProcessRunnerTest, ChildHoldsNoneOfTheRunnersDescriptors)
{
    // Pipes this program holds already (say, from whoever started it) are not the runner's.
    std::vector<std::string> earlier;
    // Lists what this process's own descriptors point to, by letting a child look into its /proc
    // folder. Pipes found here are left out of the count at the end.
    const auto own =
        resultOf(runProcess("/usr/bin/find",
                            {"/proc/" + std::to_string(::getpid()) + "/fd/", "-mindepth", "1", "-printf", "%l\\n"}, 10,
                            options()));
    for (const auto &line : linesOf(own.stdoutText))
        earlier.push_back(line);
    // A second run in flight on another thread must not leak its descriptors either: its
    // child holds the run open until the look is over.
    const auto started = scratch.file("started");
    const auto gate = scratch.file("gate");
    // Opening a FIFO for reading blocks until someone opens it for writing, so the held child
    // stays alive exactly until the test opens the gate.
    ASSERT_EQ(::mkfifo(gate.c_str(), 0600), 0);
    const auto held = scratch.script("held", "echo $$ > '" + started + "'\nread line < '" + gate + "'");
    std::thread other([&] { runProcess(held, {}, 60, options()); });
    // The number is written before the script reaches the gate, so a positive value means that the
    // other run is under way.
    const bool inFlight = pidFromFile(started) > 0;
    const auto result = resultOf(
        runProcess("/usr/bin/find", {"/proc/self/fd/", "-mindepth", "1", "-printf", "%f %l\\n"}, 10, options()));
    // Opening the write end blocks while there is no reader. If the other child did not start, the
    // test would hang here.
    if (inFlight) {
        const int opened = ::open(gate.c_str(), O_WRONLY);
        EXPECT_EQ(::write(opened, "\n", 1), 1);
        ::close(opened);
    }
    other.join();
    EXPECT_TRUE(inFlight);
    std::vector<std::string> pipes;
    for (const auto &line : linesOf(result.stdoutText)) {
        const std::string fd = line.substr(0, line.find(' '));
        // A line such as "0 /dev/null" is cut at its first space into descriptor and target.
        // Descriptors that find opens for its own walk point to folders, not to pipes, and so are
        // passed over.
        const std::string target = line.substr(line.find(' ') + 1);
        if (fd == "0")
            EXPECT_EQ(target, "/dev/null");
        else if (target.starts_with("pipe:") && std::find(earlier.begin(), earlier.end(), target) == earlier.end())
            pipes.push_back(fd);
    }
    // Standard output and standard error are the child's own two pipes. A further pipe leaked from
    // this run or from the held one would add a number to the list.
    EXPECT_EQ(pipes, (std::vector<std::string>{"1", "2"})) << result.stdoutText;
}

TEST_F(ProcessRunnerTest, RunFolderIsNeverAnExistingOne)
{
    const auto existing = scratch.folder("runs/taken");
    ASSERT_TRUE(writeWholeFile(existing + "/stdout", "earlier"));
    ASSERT_EQ(::symlink(existing.c_str(), (runs + "/link").c_str()), 0);
    ASSERT_TRUE(writeWholeFile(runs + "/file", ""));
    // A folder, a link to a folder and a plain file: whatever already has the name must make the
    // creation fail. In particular the link must not be followed into the folder it points to.
    for (const char *name : {"taken", "link", "file"}) {
        SCOPED_TRACE(name);
        auto created = RunFolder::create(runs, name);
        ASSERT_TRUE(std::holds_alternative<ProcessRunError>(created));
        EXPECT_EQ(std::get<ProcessRunError>(created).kind, ProcessRunError::Kind::folderCreation);
        EXPECT_EQ(std::get<ProcessRunError>(created).errorNumber, EEXIST);
    }
    // The failed attempts must neither change nor remove what was there, so the content and the
    // list of entries are both compared.
    EXPECT_EQ(readWholeFile(existing + "/stdout"), "earlier");
    EXPECT_EQ(folderEntries(runs), (std::vector<std::string>{"file", "link", "taken"}));

    // Inside a fresh folder a file is created only once, and the folder goes with it.
    {
        auto created = RunFolder::create(runs, "fresh");
        ASSERT_TRUE(std::holds_alternative<RunFolder>(created));
        auto &folder = std::get<RunFolder>(created);
        struct stat info
        { };
        ASSERT_EQ(::stat(folder.path().c_str(), &info), 0);
        // Only the owner may enter the folder or list it.
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        auto first = folder.createFile("stdout");
        ASSERT_TRUE(std::holds_alternative<int>(first));
        // The descriptor must lie above the three standard ones, and it belongs to the caller, who
        // closes it.
        EXPECT_GT(std::get<int>(first), STDERR_FILENO);
        ::close(std::get<int>(first));
        auto second = folder.createFile("stdout");
        ASSERT_TRUE(std::holds_alternative<ProcessRunError>(second));
        EXPECT_EQ(std::get<ProcessRunError>(second).kind, ProcessRunError::Kind::fileCreation);
        EXPECT_EQ(std::get<ProcessRunError>(second).errorNumber, EEXIST);
    }
    // Leaving the block destroyed the folder object, which removed the fresh folder together with
    // the file in it.
    EXPECT_EQ(folderEntries(runs), (std::vector<std::string>{"file", "link", "taken"}));
    EXPECT_NE(newUuidText(), newUuidText());
}

TEST_F(ProcessRunnerTest, RefusedLeaseLaunchesNothing)
{
    const auto marker = scratch.file("ran");
    const auto script = scratch.script("marker", "touch '" + marker + "'");
    auto runOptions = options();
    // An empty function in place of a release function means that the lease was refused.
    runOptions.lease = [] { return std::function<void()>(); };
    // Compared with the state before, not with an empty set, because earlier tests in the same
    // process may have left children that are not yet collected.
    const std::set<pid_t> childrenBefore = childrenOfThisProcess();
    const auto &error = errorOf(runProcess(script, {}, 10, runOptions));
    // A refused lease has a kind of its own, distinct from `stopped`, which a stop request or a
    // sink's refusal gives.
    EXPECT_EQ(error.kind, ProcessRunError::Kind::userCancelled);
    EXPECT_FALSE(error.description.empty());
    EXPECT_EQ(childrenOfThisProcess(), childrenBefore); // none started and left running
    EXPECT_FALSE(readWholeFile(marker).has_value());
    EXPECT_TRUE(folderEntries(runs).empty());
}

TEST_F(ProcessRunnerTest, LeaseIsHeldFromBeforeLaunchUntilTheChildHasEnded)
{
    const auto pidFile = scratch.file("child.pid");
    const auto script = scratch.script("leased", "echo $$ > '" + pidFile + "'\nsleep 0.2");
    std::atomic<int> acquired = 0;
    std::atomic<int> released = 0;
    // Both flags start with the value that fails the test, so a lease that is not called cannot
    // pass unnoticed.
    bool startedBeforeAcquire = true;
    bool childGoneAtRelease = false;
    auto runOptions = options();
    runOptions.lease = [&] {
        ++acquired;
        // The script's first act is to write this file, so its absence here speaks for a child not
        // yet started.
        startedBeforeAcquire = readWholeFile(pidFile).has_value();
        return std::function<void()>([&] {
            const pid_t child = pidFromFile(pidFile);
            // Signal 0 is not delivered but only tests whether the process exists. A zombie still
            // exists, so ESRCH means that the child was collected and not merely ended. The check
            // for a positive number keeps -1 out of kill.
            childGoneAtRelease = child > 0 && ::kill(child, 0) != 0 && errno == ESRCH;
            ++released;
        });
    };
    const auto &result = resultOf(runProcess(script, {}, 10, runOptions));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(acquired, 1);
    // Checked directly after the run returns: for a child that ends in time, the release has
    // happened by then.
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(startedBeforeAcquire);
    EXPECT_TRUE(childGoneAtRelease);
}

TEST_F(ProcessRunnerTest, ChildOutlivingEveryWaitIsReapedLaterThenReleasesTheLease)
{
    // With no grace the kill cannot have taken effect when the last wait ends, so the
    // run reports -1 (or, rarely, the kill) and the reaping happens in the background.
    const auto pidFile = scratch.file("child.pid");
    const auto script =
        scratch.script("stubborn", "trap '' TERM\necho $$ > '" + pidFile + "'\nwhile :; do sleep 0.05; done");
    // The release may come from another thread while this one is looking, so the lock guards the
    // counter and the flag.
    std::mutex mutex;
    int released = 0;
    bool childGoneAtRelease = false;
    auto runOptions = options();
    runOptions.graceSeconds = 0;
    runOptions.lease = [&] {
        return std::function<void()>([&] {
            // Read before the lock is taken, since it may wait for the file and would otherwise
            // hold up the loop below.
            const pid_t child = pidFromFile(pidFile);
            std::lock_guard lock(mutex);
            childGoneAtRelease = child > 0 && ::kill(child, 0) != 0 && errno == ESRCH;
            ++released;
        });
    };
    const auto &result = resultOf(runProcess(script, {}, 0.3, runOptions));
    EXPECT_TRUE(result.timedOut);
    // -1 means that the child had not been collected when the run returned.
    EXPECT_TRUE(result.status == -1 || result.status == SIGKILL) << result.status;
    EXPECT_TRUE(folderEntries(runs).empty());
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
        {
            // The inner block gives the lock up before the sleep, so that the release can take it.
            // The loop ends on the release or at the deadline, and the checks below tell which it
            // was.
            std::lock_guard lock(mutex);
            if (released > 0 || std::chrono::steady_clock::now() > deadline)
                break;
        }
        std::this_thread::sleep_for(10ms);
    }
    std::lock_guard lock(mutex);
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(childGoneAtRelease);
}

TEST_F(ProcessRunnerTest, ChildOutlivingEveryWaitWithoutALeaseIsCollectedByALaterRun)
{
    const auto pidFile = scratch.file("late.pid");
    const auto script =
        scratch.script("late", "trap '' TERM\necho $$ > '" + pidFile + "'\nwhile :; do sleep 0.05; done");
    auto runOptions = options();
    runOptions.graceSeconds = 0;
    const auto &result = resultOf(runProcess(script, {}, 0.3, runOptions));
    EXPECT_TRUE(result.timedOut);
    const pid_t child = pidFromFile(pidFile);
    ASSERT_GT(child, 0);
    // Killed, and left unreaped by no thread of ours: a zombie until the next run.
    ASSERT_TRUE(processEnds(child));
    // An unrelated run that ends normally; the leftover child must be collected along with it.
    EXPECT_EQ(resultOf(runProcess("/bin/true", {}, 10, options())).status, 0);
    // processEnds is already content with a zombie, which keeps its entry in /proc. The entry
    // disappears once the child has been collected.
    EXPECT_FALSE(readWholeFile("/proc/" + std::to_string(child) + "/stat").has_value());
}

TEST_F(ProcessRunnerTest, ConcurrentRunsKeepTheirOwnOutputs)
{
    // The short sleep makes the runs overlap. The argument comes back in both streams and in the
    // status, so a mix-up shows in any of them; 7 % 7 makes the last run end with 0.
    const auto script =
        scratch.script("echoer", "sleep 0.1; printf '%s' \"$1\"; printf 'e%s' \"$1\" >&2; exit $(($1 % 7))");
    constexpr int count = 8;
    // Sized beforehand, so each thread writes its own element and needs no lock; a vector that
    // grew would move the elements under the threads.
    std::vector<ProcessRun> runs_(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i)
        threads.emplace_back([&, i] { runs_[i] = runProcess(script, {std::to_string(i)}, 20, options()); });
    for (auto &thread : threads)
        thread.join();
    for (int i = 0; i < count; ++i) {
        const auto &result = resultOf(runs_[i]);
        EXPECT_EQ(result.stdoutText, std::to_string(i));
        EXPECT_EQ(result.stderrText, "e" + std::to_string(i));
        EXPECT_EQ(result.status, i % 7);
    }
    EXPECT_TRUE(folderEntries(runs).empty());
}

TEST(ProcessDiagnostics, FourLinesWithOutputsUnchanged)
{
    ProcessRunResult result;
    result.status = 0;
    result.stdoutText = "123\t/x\n";
    result.stderrText = "";
    // The output's own newline is kept and the separator follows it, hence the blank line before
    // stderr. An empty output leaves just its label.
    EXPECT_EQ(processDiagnosticsText("/usr/bin/du -sk /x", result),
              "/usr/bin/du -sk /x\nexit=0, timeout=false\nstdout: 123\t/x\n\nstderr: ");
    // Changes every field to cover the other forms: a negative status is printed as it is, and the
    // spaces around the error text stay.
    result.status = -1;
    result.timedOut = true;
    result.stdoutText = "";
    result.stderrText = " spaced \n";
    EXPECT_EQ(processDiagnosticsText("tool", result), "tool\nexit=-1, timeout=true\nstdout: \nstderr:  spaced \n");
}

} // namespace
