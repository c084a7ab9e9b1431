#pragma once

// A daemon's test build run as a child process through an inherited listening socket (fd 3,
// LISTEN_PID naming the child) under the confinement its systemd unit sets, a scratch folder
// for it, this test program's path (the client the test builds admit) and a wait for a
// condition. Plain C++ and POSIX.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

inline std::string selfExecutable()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
}

// Whether `predicate` holds within `limit`, looked at every few milliseconds.
template <typename Predicate>
bool within(std::chrono::milliseconds limit, Predicate predicate)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return predicate();
}

// Whether `predicate` holds within 20 s.
template <typename Predicate>
bool eventually(Predicate predicate)
{
    return within(std::chrono::seconds(20), predicate);
}

class TemporaryFolder
{
public:
    TemporaryFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "daemon-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    const std::string &path() const { return m_path; }

private:
    std::string m_path;
};

// This process's name for as long as the object lives; the test build counts a process
// named "uid-N" as user N.
class ProcessName
{
public:
    explicit ProcessName(const char *name)
    {
        ::prctl(PR_GET_NAME, m_saved);
        ::prctl(PR_SET_NAME, name);
    }
    ~ProcessName() { ::prctl(PR_SET_NAME, m_saved); }
    ProcessName(const ProcessName &) = delete;
    ProcessName &operator=(const ProcessName &) = delete;

private:
    char m_saved[17] = {};
};

// What a service unit confines its daemon to, as its file says: the capability bounding set
// (the capabilities' names as the unit writes them), NoNewPrivileges= and UMask=. `problem`
// says what could not be read.
struct UnitConfinement
{
    std::vector<std::string> capabilities;
    bool noNewPrivileges = false;
    mode_t umask = 0022;
    std::string problem;

    static UnitConfinement read(const std::string &unitPath)
    {
        UnitConfinement confinement;
        std::ifstream unit(unitPath);
        if (!unit) {
            confinement.problem = "cannot read " + unitPath;
            return confinement;
        }
        bool bounded = false;
        for (std::string line; std::getline(unit, line);) {
            const auto equals = line.find('=');
            if (line.empty() || line[0] == '#' || equals == std::string::npos)
                continue;
            const std::string key = line.substr(0, equals);
            const std::string value = line.substr(equals + 1);
            if (key == "CapabilityBoundingSet") {
                // Lines add up; an inverted list ("~") is not what these units write.
                if (value.starts_with("~"))
                    confinement.problem = "an inverted CapabilityBoundingSet= is not read here";
                std::istringstream names(value);
                for (std::string name; names >> name;)
                    confinement.capabilities.push_back(name);
                bounded = true;
            } else if (key == "NoNewPrivileges") {
                confinement.noNewPrivileges = value == "yes" || value == "true" || value == "1";
            } else if (key == "UMask") {
                confinement.umask = static_cast<mode_t>(std::stoul(value, nullptr, 8));
            }
        }
        if (!bounded)
            confinement.problem = unitPath + " sets no CapabilityBoundingSet=";
        return confinement;
    }

    // The arguments of util-linux's setpriv that start a program so confined: the bounding
    // set (only root may lower it; anyone else holds no capability anyway), no inheritable
    // capabilities, no new privileges.
    std::vector<std::string> setprivArguments() const
    {
        std::vector<std::string> arguments{"/usr/bin/setpriv"};
        if (::geteuid() == 0) {
            std::string set = "--bounding-set=-all";
            for (const std::string &name : capabilities) {
                std::string plain = name.starts_with("CAP_") ? name.substr(4) : name;
                std::transform(plain.begin(), plain.end(), plain.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                set += ",+" + plain;
            }
            arguments.push_back(set);
        }
        arguments.push_back("--inh-caps=-all");
        if (noNewPrivileges)
            arguments.push_back("--no-new-privs");
        arguments.push_back("--");
        return arguments;
    }

    // The bounding set as /proc/PID/status shows it ("CapBnd:"), from the kernel's numbers of
    // the names these units use.
    uint64_t boundingMask() const
    {
        static const std::pair<const char *, int> numbers[] = {{"CAP_CHOWN", 0},           {"CAP_DAC_OVERRIDE", 1},
                                                               {"CAP_DAC_READ_SEARCH", 2}, {"CAP_FOWNER", 3},
                                                               {"CAP_SETGID", 6},          {"CAP_SETUID", 7},
                                                               {"CAP_SYS_PTRACE", 19}};
        uint64_t mask = 0;
        for (const std::string &name : capabilities) {
            const auto found = std::find_if(std::begin(numbers), std::end(numbers),
                                            [&](const auto &entry) { return name == entry.first; });
            mask |= found == std::end(numbers) ? ~uint64_t(0) : uint64_t(1) << found->second;
        }
        return mask;
    }
};

// The field `key` of /proc/`pid`/status ("NoNewPrivs", "CapBnd", ...); empty when missing.
inline std::string processStatusField(pid_t pid, const std::string &key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(key + ":")) {
            const auto value = line.find_first_not_of(" \t", key.size() + 1);
            return value == std::string::npos ? std::string() : line.substr(value);
        }
    }
    return {};
}

class ChildDaemon
{
public:
    // The service unit the build made for the daemon whose test build is `path`
    // ("<build>/tests/indrova_testable" → "<build>/systemd/com.quellmarch.corva.indrova.service").
    static std::string unitOf(const std::string &path)
    {
        const std::filesystem::path program(path);
        std::string name = program.filename().string();
        name = name.substr(0, name.find("_testable"));
        return (program.parent_path().parent_path() / "systemd" / ("com.quellmarch.corva." + name + ".service"))
            .string();
    }

    // Starts the daemon with `listenFd` at fd 3 and LISTEN_PID naming the child itself, under
    // the confinement of its unit (through setpriv, which runs it in its own place: the same
    // process). Starts nothing (pid -1) when the unit cannot be read.
    ChildDaemon(const char *path, int listenFd, const std::vector<std::string> &environment)
        : ChildDaemon(path, listenFd, environment, UnitConfinement::read(unitOf(path)))
    { }

    ChildDaemon(const char *path, int listenFd, const std::vector<std::string> &environment,
                const UnitConfinement &confinement)
    {
        if (!confinement.problem.empty()) {
            std::fprintf(stderr, "not started: %s\n", confinement.problem.c_str());
            return;
        }
        std::vector<std::string> arguments = confinement.setprivArguments();
        arguments.push_back(path);
        std::vector<char *> argv;
        for (std::string &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const mode_t umask = confinement.umask;
        std::vector<std::string> strings = environment;
        strings.push_back("LISTEN_FDS=1");
        std::vector<char *> envp;
        for (std::string &entry : strings)
            envp.push_back(entry.data());
        // Filled in by the child with its own id; only async-signal-safe work after fork.
        char listenPid[32] = "LISTEN_PID=";
        envp.push_back(listenPid);
        envp.push_back(nullptr);

        m_pid = ::fork();
        if (m_pid == 0) {
            char digits[16];
            int count = 0;
            for (pid_t value = ::getpid(); value > 0; value /= 10)
                digits[count++] = static_cast<char>('0' + value % 10);
            char *out = listenPid + 11;
            while (count > 0)
                *out++ = digits[--count];
            *out = '\0';
            if (listenFd == 3) {
                const int flags = ::fcntl(3, F_GETFD);
                ::fcntl(3, F_SETFD, flags & ~FD_CLOEXEC);
            } else if (::dup2(listenFd, 3) != 3) {
                ::_exit(126);
            }
            ::umask(umask);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
    }
    ~ChildDaemon()
    {
        if (m_pid > 0 && !m_reaped) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    pid_t pid() const { return m_pid; }

    // Whether the child runs `path` by now (setpriv has handed over to it).
    bool runs(const std::string &path) const
    {
        std::error_code error;
        return std::filesystem::read_symlink("/proc/" + std::to_string(m_pid) + "/exe", error)
               == std::filesystem::path(path);
    }

    // The exit status, once the child has ended (at most 30 s); nothing if it still runs.
    std::optional<int> exitStatus()
    {
        if (m_pid <= 0)
            return std::nullopt;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
            if (done == m_pid) {
                m_reaped = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }

private:
    pid_t m_pid = -1;
    bool m_reaped = false;
};
