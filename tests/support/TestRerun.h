#pragma once

// Runs this test program again as a child: one named test of it, with a report that says
// whether that test ran. Plain C++ and POSIX, for the engine's and the daemons' tests alike.

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestRerun {

inline std::string selfExecutable()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// The environment of a child that runs one named test of this program: gtest's sharding
// variables are left out, or the child would run only its shard's part of a one-test filter,
// that is most often nothing; so are the variables whose names begin `without`.
inline std::vector<std::string> environmentForOneTest(const std::string &without = {})
{
    std::vector<std::string> out;
    for (char **entry = environ; *entry; ++entry) {
        const std::string variable(*entry);
        if (variable.rfind("GTEST_TOTAL_SHARDS=", 0) == 0 || variable.rfind("GTEST_SHARD_INDEX=", 0) == 0
            || variable.rfind("GTEST_SHARD_STATUS_FILE=", 0) == 0
            || (!without.empty() && variable.rfind(without, 0) == 0))
            continue;
        out.push_back(variable);
    }
    return out;
}

// The number of tests that a run with "--gtest_output=json:PATH" reports it ran; -1 when the
// report cannot be read.
inline int testsRunIn(const std::string &jsonReport)
{
    std::ifstream in(jsonReport);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The report's first member that counts tests is the whole run's ("tests": N).
    const std::string key = "\"tests\": ";
    const size_t at = text.find(key);
    if (at == std::string::npos)
        return -1;
    return std::atoi(text.c_str() + at + key.size());
}

// Runs `program` with `arguments` (the first is its name) in `environment`, as a child that
// ends with this process; its exit status, 128 + the signal when killed; nothing when it
// cannot be made.
inline std::optional<int> runChild(const std::string &program, const std::vector<std::string> &arguments,
                                   const std::vector<std::string> &environment)
{
    // Both lists are made before the fork: the child only calls exec.
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &variable : environment)
        envp.push_back(const_cast<char *>(variable.c_str()));
    envp.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // Ends with this process (a test time-out kills only the first).
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    if (child < 0)
        return std::nullopt;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the one test `test` ("Suite.Name") of `program` in `environment`, with `arguments`
// after the filter, its report written into `folder`; its exit status, 125 when it passed but
// ran no test (a one-test run that ran nothing passes nothing); nothing when it cannot be made.
inline std::optional<int> runOneTest(const std::string &program, const std::string &test, const std::string &folder,
                                     const std::vector<std::string> &environment,
                                     std::vector<std::string> arguments = {})
{
    const std::string report = folder + "/report.json";
    arguments.insert(arguments.begin(), {program, "--gtest_filter=" + test, "--gtest_output=json:" + report});
    const std::optional<int> status = runChild(program, arguments, environment);
    if (status == 0 && testsRunIn(report) != 1)
        return 125;
    return status;
}

} // namespace TestRerun
