#pragma once

// A child of this process that connects to a daemon's socket as a peer the daemon must not
// admit although it runs the client executable: from a user namespace of its own (its uid
// mapped to itself, as `unshare -U` makes it), the same holding as many supplementary groups
// as the kernel allows (root maps them, as newgidmap does for a user's subordinate range), or,
// for root, as a uid without an account. Plain C++ and POSIX.

#include <cerrno>
#include <cstddef>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <string>
#include <vector>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

class ForeignPeer
{
public:
    enum class Kind { ownUserNamespace, ownUserNamespaceWithGroups, uidWithoutAccount };

    // The supplementary groups of a peer of ownUserNamespaceWithGroups.
    static constexpr int manyGroups = 65000;

    // Forks the child, which makes `count` connections to `address` (an abstract name when it
    // starts with NUL) and then waits for the far end to close each of them.
    ForeignPeer(Kind kind, const std::string &address, int count)
    {
        sockaddr_un target{};
        target.sun_family = AF_UNIX;
        if (address.size() >= sizeof target.sun_path) {
            m_failure = "socket address too long";
            return;
        }
        std::memcpy(target.sun_path, address.data(), address.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address.size()
                                                   + (address.empty() || address.front() ? 1 : 0));
        const std::string map = std::to_string(::geteuid()) + " " + std::to_string(::geteuid()) + " 1\n";
        const uid_t stranger = uidWithoutAccount();
        const bool withGroups = kind == Kind::ownUserNamespaceWithGroups;
        const std::vector<gid_t> groups = withGroups ? groupsToHold() : std::vector<gid_t>();
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            m_failure = "no pipe";
            return;
        }
        int mapped[2];
        if (::pipe2(mapped, O_CLOEXEC) != 0) {
            ::close(ends[0]);
            ::close(ends[1]);
            m_failure = "no pipe";
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ends[0]);
            ::close(mapped[1]);
            // Only system calls from here on: the parent may have threads. The parent words
            // the error (strerror reads the locale's catalogue).
            const auto fail = [&](const char *what) {
                const int error = errno;
                (void)!::write(ends[1], "u", 1);
                (void)!::write(ends[1], &error, sizeof error);
                (void)!::write(ends[1], what, std::strlen(what));
                ::_exit(1);
            };
            if (kind == Kind::ownUserNamespace) {
                if (::unshare(CLONE_NEWUSER) != 0)
                    fail("unshare(CLONE_NEWUSER)");
                const int file = ::open("/proc/self/uid_map", O_WRONLY | O_CLOEXEC);
                if (file < 0 || ::write(file, map.data(), map.size()) != static_cast<ssize_t>(map.size()))
                    fail("writing uid_map");
                ::close(file);
            } else if (withGroups) {
                // The parent writes both maps, then the groups are taken.
                char go = 0;
                if (::unshare(CLONE_NEWUSER) != 0)
                    fail("unshare(CLONE_NEWUSER)");
                if (::write(ends[1], "n", 1) != 1 || ::read(mapped[0], &go, 1) != 1 || go != 'm')
                    ::_exit(1);
                if (::setgroups(groups.size(), groups.data()) != 0)
                    fail("setgroups");
            } else if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(stranger, stranger, stranger) != 0) {
                fail("setresuid");
            }
            (void)!::write(ends[1], "s", 1);
            int fds[64];
            const int made = count < 64 ? count : 64;
            for (int i = 0; i < made; ++i) {
                fds[i] = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (fds[i] < 0 || ::connect(fds[i], reinterpret_cast<const sockaddr *>(&target), length) != 0)
                    fail("connect");
            }
            // Each must be closed by the daemon without a byte (within 20 s for all).
            timespec start{};
            ::clock_gettime(CLOCK_MONOTONIC, &start);
            bool closed = true;
            for (int i = 0; i < made && closed; ++i) {
                timespec now{};
                ::clock_gettime(CLOCK_MONOTONIC, &now);
                const long left = 20000 - (now.tv_sec - start.tv_sec) * 1000 - (now.tv_nsec - start.tv_nsec) / 1000000;
                pollfd p{fds[i], POLLIN, 0};
                char byte = 0;
                closed = left > 0 && ::poll(&p, 1, static_cast<int>(left)) == 1 && ::read(fds[i], &byte, 1) == 0;
            }
            (void)!::write(ends[1], closed ? "c" : "o", 1);
            ::pause();
            ::_exit(0);
        }
        ::close(ends[1]);
        ::close(mapped[0]);
        m_status = ends[0];
        if (m_pid < 0) {
            ::close(mapped[1]);
            m_failure = "no fork";
            return;
        }
        char started = 0;
        bool told = ::read(m_status, &started, 1) == 1;
        if (told && started == 'n') {
            m_failure = mapUserAndGroups(m_pid, map);
            (void)!::write(mapped[1], m_failure.empty() ? "m" : "f", 1);
            told = m_failure.empty() && ::read(m_status, &started, 1) == 1;
        }
        ::close(mapped[1]);
        if (!m_failure.empty())
            return;
        if (!told) {
            m_failure = "the child ended";
        } else if (started != 's') {
            int error = 0;
            char text[256] = {};
            const bool worded = ::read(m_status, &error, sizeof error) == sizeof error;
            const ssize_t n = worded ? ::read(m_status, text, sizeof text - 1) : 0;
            m_failure = n > 0 ? std::string(text, static_cast<size_t>(n)) + ": " + std::strerror(error)
                              : std::string("the child failed");
        }
    }
    ~ForeignPeer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_status >= 0)
            ::close(m_status);
    }
    ForeignPeer(const ForeignPeer &) = delete;
    ForeignPeer &operator=(const ForeignPeer &) = delete;

    // Why the peer could not be made; empty when it connects.
    const std::string &failure() const { return m_failure; }

    // Whether the daemon closed every connection without a word (waits for the child's word).
    bool allClosedWithoutReply() const
    {
        char result = 0;
        return m_failure.empty() && ::read(m_status, &result, 1) == 1 && result == 'c';
    }

    // Maps `uidMap` (one line of uid_map) and gids 0..65535 to a range outside, as root may for
    // any process, in the user namespace that `pid` has just made. An error text, or "".
    static std::string mapUserAndGroups(pid_t pid, const std::string &uidMap)
    {
        const std::string folder = "/proc/" + std::to_string(pid) + "/";
        const auto write = [&](const char *name, const std::string &text) {
            const int file = ::open((folder + name).c_str(), O_WRONLY | O_CLOEXEC);
            const bool written = file >= 0 && ::write(file, text.data(), text.size()) == ssize_t(text.size());
            const int error = errno;
            if (file >= 0)
                ::close(file);
            return written ? std::string() : std::string("writing ") + name + ": " + std::strerror(error);
        };
        std::string failure = write("uid_map", uidMap);
        if (failure.empty())
            failure = write("gid_map", "0 " + std::to_string(groupsOutside) + " 65536\n");
        return failure;
    }

    // Gids 1..manyGroups, as seen inside such a namespace.
    static std::vector<gid_t> groupsToHold()
    {
        std::vector<gid_t> groups(manyGroups);
        for (int i = 0; i < manyGroups; ++i)
            groups[size_t(i)] = gid_t(i + 1);
        return groups;
    }

    // A uid above the ordinary range that the user database does not know.
    static uid_t uidWithoutAccount()
    {
        uid_t uid = 54321;
        while (::getpwuid(uid))
            ++uid;
        return uid;
    }

private:
    // Where the namespace's gids lie outside: six digits each, as a user's subordinate range.
    static constexpr gid_t groupsOutside = 900000;

    pid_t m_pid = -1;
    int m_status = -1;
    std::string m_failure;
};
