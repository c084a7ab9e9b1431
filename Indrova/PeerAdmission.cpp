/*
 * Decides whether the process at the other end of a Unix socket is the installed client. checkPeer
 * takes the peer's id from the socket, opens its /proc folder, then compares the executable's path
 * and file identity with the policy before looking at the file's protection. The first test that
 * fails gives the verdict, and liveness comes last so that it covers the reads before it.
 */
#include "PeerAdmission.h"

#include "Common/PeerCredentials.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77
#endif

namespace {

// Owns one descriptor, with -1 for none; copying is barred because two owners would close the same
// number twice.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// A pidfd of the socket's peer: from the socket itself (Linux 6.5), else opened by id.
int peerPidFd(int socketFd, pid_t pid)
{
    int pidFd = -1;
    socklen_t size = sizeof pidFd;
    if (::getsockopt(socketFd, SOL_SOCKET, SO_PEERPIDFD, &pidFd, &size) == 0 && size == sizeof pidFd && pidFd >= 0)
        return pidFd;
#ifdef SYS_pidfd_open
    const long opened = ::syscall(SYS_pidfd_open, pid, 0);
    if (opened >= 0)
        return static_cast<int>(opened);
#endif
    return -1;
}

bool stillAlive(int pidFd)
{
#ifdef SYS_pidfd_send_signal
    // Signal 0 delivers nothing and only tests for existence; EPERM still means the process is
    // there.
    if (pidFd >= 0)
        return ::syscall(SYS_pidfd_send_signal, pidFd, 0, nullptr, 0) == 0 || errno == EPERM;
#endif
    (void)pidFd;
    return true;
}

} // namespace

PeerVerdict checkPeer(int socketFd, const PeerPolicy &policy)
{
    const auto identity = peerIdentity(socketFd);
    if (!identity || identity->pid <= 0)
        return PeerVerdict::noCredentials;
    if (policy.clientPath.empty() || policy.clientPath.front() != '/')
        return PeerVerdict::notClient;

    const Fd pidFd(peerPidFd(socketFd, identity->pid));
    // Opened before the link is read: should the id be reused meanwhile, reads through this
    // folder fail instead of describing the newcomer.
    const std::string procFolder = "/proc/" + std::to_string(identity->pid);
    const Fd process(::open(procFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (process.get() < 0)
        return PeerVerdict::gone;

    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(process.get(), "exe", target, sizeof target);
    // readlinkat adds no terminator and cuts long targets silently, so a full buffer counts as
    // failure: with a PATH_MAX of 4096, the longest target accepted is 4095 bytes.
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof target))
        return PeerVerdict::gone;
    if (std::string_view(target, static_cast<size_t>(length)) != policy.clientPath)
        return PeerVerdict::notClient;

    // The running image must be the file now at that path, not one it replaced.
    struct stat running{};
    struct stat installed{};
    // Flag 0 follows the exe link to the running image, while lstat does not follow a link at the
    // client path, so a symlink there fails the regular-file test.
    if (::fstatat(process.get(), "exe", &running, 0) != 0 || ::lstat(policy.clientPath.c_str(), &installed) != 0)
        return PeerVerdict::gone;
    if (!S_ISREG(installed.st_mode) || running.st_dev != installed.st_dev || running.st_ino != installed.st_ino)
        return PeerVerdict::notClient;

    if (!isOwnedAndProtected(policy.clientPath, policy.clientOwner))
        return PeerVerdict::unprotected;

    if (!stillAlive(pidFd.get()))
        return PeerVerdict::gone;
    return PeerVerdict::admitted;
}
