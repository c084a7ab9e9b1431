#pragma once

// A daemon's test build run as a child process through an inherited listening socket (fd 3,
// LISTEN_PID naming the child), a scratch folder for it, this test program's path (the client
// the test builds admit) and a wait for a condition. Plain C++ and POSIX.

#include <chrono>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/prctl.h>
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

// Whether `predicate` holds within 20 s, looked at every few milliseconds.
template <typename Predicate>
bool eventually(Predicate predicate)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (predicate())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return predicate();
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

class ChildDaemon
{
public:
    // Starts the daemon with `listenFd` at fd 3 and LISTEN_PID naming the child itself.
    ChildDaemon(const char *path, int listenFd, const std::vector<std::string> &environment)
    {
        std::vector<std::string> strings = environment;
        strings.push_back("LISTEN_FDS=1");
        std::vector<char *> envp;
        for (std::string &entry : strings)
            envp.push_back(entry.data());
        // Filled in by the child with its own id; only async-signal-safe work after fork.
        char listenPid[32] = "LISTEN_PID=";
        envp.push_back(listenPid);
        envp.push_back(nullptr);
        char *const argv[] = {const_cast<char *>(path), nullptr};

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
            ::execve(path, argv, envp.data());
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

    // The exit status, once the child has ended (at most 30 s); nothing if it still runs.
    std::optional<int> exitStatus()
    {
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
