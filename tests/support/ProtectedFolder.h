#pragma once

// Folders that the peer checks trust (isOwnedAndProtected), wherever the checkout lies: a
// checkout under /tmp sits below a world-writable folder, so tests that name their own
// program as a trusted client run it from a copy in a folder of their own. Plain C++ and
// POSIX, for the engine's and the daemons' tests alike.

#include "Common/PeerCredentials.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ProtectedFolder {

inline std::string selfExecutable()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// A new folder (mode 0755) that isOwnedAndProtected accepts for this user, made under the first
// of the runtime folder, /run (for root) and the home folder that qualifies; empty when none
// does.
inline std::string make(const std::string &prefix)
{
    std::string bases[3];
    if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"))
        bases[0] = runtime;
    // Root's home is closed to others; /run lets a test's child running as nobody in.
    if (::geteuid() == 0)
        bases[1] = "/run";
    if (const char *home = std::getenv("HOME"))
        bases[2] = home;
    for (const std::string &base : bases) {
        if (base.empty() || !isOwnedAndProtected(base, ::geteuid()))
            continue;
        std::string pattern = base + "/" + prefix + "-XXXXXX";
        if (::mkdtemp(pattern.data()) && ::chmod(pattern.c_str(), 0755) == 0)
            return pattern;
    }
    return {};
}

// Removes a folder made by make() with everything in it.
inline void remove(const std::string &folder)
{
    std::error_code ignored;
    if (!folder.empty())
        std::filesystem::remove_all(folder, ignored);
}

// The environment of a child that runs one named test of this program: gtest's sharding
// variables are left out, or the child would run only its shard's part of a one-test filter,
// that is most often nothing.
inline std::vector<std::string> environmentForOneTest()
{
    std::vector<std::string> out;
    for (char **entry = environ; *entry; ++entry) {
        const std::string variable(*entry);
        if (variable.rfind("GTEST_TOTAL_SHARDS=", 0) == 0 || variable.rfind("GTEST_SHARD_INDEX=", 0) == 0
            || variable.rfind("GTEST_SHARD_STATUS_FILE=", 0) == 0)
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

enum class Rerun {
    // The same arguments and environment: the copy runs what this run would have run.
    asGiven,
    // One named test: it must run in the copy, sharding or not; a run of no test fails.
    oneTest,
};

// When this program does not lie in a protected place, runs it again, with `arguments`, from a
// copy in a folder made by make() and answers its exit status (128 + signal when killed);
// nothing when it already lies in one, or no such folder can be made (the tests that need it
// then say so).
inline std::optional<int> rerunFromProtectedCopy(std::vector<std::string> arguments, Rerun kind = Rerun::asGiven)
{
    const std::string self = selfExecutable();
    if (self.empty() || isOwnedAndProtected(self, ::geteuid()))
        return std::nullopt;
    const std::string folder = make("test-program");
    if (folder.empty())
        return std::nullopt;
    const std::string copy = folder + "/" + std::filesystem::path(self).filename().string();
    struct stat info
    { };
    std::error_code error;
    // A link costs nothing, but only a file of this user's own passes the check.
    bool placed = false;
    if (::stat(self.c_str(), &info) == 0 && info.st_uid == ::geteuid()) {
        std::filesystem::create_hard_link(self, copy, error);
        placed = !error;
    }
    if (!placed) {
        error.clear();
        placed = std::filesystem::copy_file(self, copy, error);
    }
    // The copy passes the check, so it runs the tests itself rather than copying again.
    if (!placed || ::chmod(copy.c_str(), 0755) != 0 || !isOwnedAndProtected(copy, ::geteuid())) {
        remove(folder);
        return std::nullopt;
    }
    const std::string report = folder + "/report.json";
    std::vector<std::string> environment;
    if (kind == Rerun::oneTest) {
        arguments.push_back("--gtest_output=json:" + report);
        environment = environmentForOneTest();
    } else {
        for (char **entry = environ; *entry; ++entry)
            environment.emplace_back(*entry);
    }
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
        ::execve(copy.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const int ran = kind == Rerun::oneTest ? testsRunIn(report) : 1;
    remove(folder);
    if (child < 0)
        return std::nullopt;
    const int exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // A one-test run that ran nothing passes nothing.
    if (exitStatus == 0 && ran != 1)
        return 125;
    return exitStatus;
}

inline std::optional<int> rerunFromProtectedCopy(char **argv)
{
    std::vector<std::string> arguments;
    for (char **argument = argv; *argument; ++argument)
        arguments.emplace_back(*argument);
    return rerunFromProtectedCopy(arguments);
}

} // namespace ProtectedFolder
