#pragma once

// For a test that needs a process of its own. One that forks a child with more than
// async-signal-safe work to do: forkAlone waits until no other thread of the process runs,
// and a thread that an earlier test left behind (a bus connection's, say) never ends. One
// that depends on what a process sets once (the application's fonts). Such a test runs
// alone in a new process of this program, whatever the runner, the order, the shard or the
// shuffle.

#include "support/TestRerun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace TestRerun {

// The running test as a filter names it ("Suite.Name"); empty outside a test.
inline std::string currentTestName()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    return test ? std::string(test->test_suite_name()) + "." + test->name() : std::string();
}

// Names, in the environment of that new process, the one test it runs.
constexpr const char *aloneVariable = "CORVANE_TEST_ALONE";

// Runs the current test again alone in a new process of this program and answers that run's
// exit status (125 when it ran no test, 126 when it could not be started); nothing when this
// process is that run.
inline std::optional<int> rerunCurrentTestAlone()
{
    const std::string name = currentTestName();
    const char *alone = std::getenv(aloneVariable);
    if (name.empty() || (alone && name == alone))
        return std::nullopt;
    const char *temporary = std::getenv("TMPDIR");
    std::string folder = std::string(temporary && *temporary ? temporary : "/tmp") + "/corvane-alone-XXXXXX";
    if (!::mkdtemp(folder.data()))
        return 126;
    std::vector<std::string> environment = environmentForOneTest(std::string(aloneVariable) + "=");
    environment.push_back(std::string(aloneVariable) + "=" + name);
    const std::optional<int> status = runOneTest(selfExecutable(), name, folder, environment);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return status.value_or(126);
}

} // namespace TestRerun

// Ends the test with the exit status of `rerun` (an optional exit status) when it ran the
// test elsewhere; `where` names that run.
#define END_WITH_RERUN(rerun, where)                                                                                   \
    do {                                                                                                               \
        if (const auto rerunStatus = (rerun)) {                                                                        \
            ASSERT_EQ(*rerunStatus, 0) << "the test failed, or did not run, " where;                                   \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)

// Ends the test with the result of its run alone in a process of its own, unless this
// process is that run.
#define RUN_IN_A_PROCESS_OF_ITS_OWN() END_WITH_RERUN(TestRerun::rerunCurrentTestAlone(), "in a process of its own")
