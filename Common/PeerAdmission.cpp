#include "PeerAdmission.h"

#include "PeerCredentials.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef SO_PEERPIDFD
#define SO_PEERPIDFD 77
#endif

namespace {

class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) { }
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
// `fromSocket` says which.
int peerPidFd(int socketFd, pid_t pid, bool useSocket, bool &fromSocket)
{
    int pidFd = -1;
    socklen_t size = sizeof pidFd;
    fromSocket = false;
    if (useSocket && ::getsockopt(socketFd, SOL_SOCKET, SO_PEERPIDFD, &pidFd, &size) == 0 && size == sizeof pidFd
        && pidFd >= 0) {
        fromSocket = true;
        return pidFd;
    }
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
    if (pidFd >= 0)
        return ::syscall(SYS_pidfd_send_signal, pidFd, 0, nullptr, 0) == 0 || errno == EPERM;
#endif
    (void)pidFd;
    return true;
}

// A small /proc file, read through the process folder.
bool readSmall(int folderFd, const char *name, std::string &text)
{
    const Fd file(::openat(folderFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (file.get() < 0)
        return false;
    text.clear();
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(file.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0)
            return true;
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > 65536)
            return false;
    }
}

template <typename Number>
bool parseDecimal(std::string_view text, Number &value)
{
    if (text.empty())
        return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Whether the process open as `processFd` lives in this process's user namespace.
bool sharesUserNamespace(int processFd, bool &readable)
{
    struct stat own
    { };
    struct stat theirs
    { };
    readable = ::stat("/proc/self/ns/user", &own) == 0 && ::fstatat(processFd, "ns/user", &theirs, 0) == 0;
    return readable && own.st_dev == theirs.st_dev && own.st_ino == theirs.st_ino;
}

} // namespace

bool hasUserAccount(uid_t uid)
{
    return userDatabaseEntry(uid).has_value();
}

uint64_t bootClockTicks()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const long hertz = ::sysconf(_SC_CLK_TCK);
    const uint64_t perSecond = hertz > 0 ? static_cast<uint64_t>(hertz) : 100;
    return static_cast<uint64_t>(now.tv_sec) * perSecond
           + static_cast<uint64_t>(now.tv_nsec) / (1000000000ull / perSecond);
}

bool processStartTicks(const std::string &statText, uint64_t &ticks)
{
    const auto close = statText.rfind(')');
    if (close == std::string::npos)
        return false;
    // After the name: field 3 (state) onwards; the start time is field 22.
    size_t position = close + 1;
    std::string_view field;
    for (int index = 3; index <= 22; ++index) {
        const auto start = statText.find_first_not_of(' ', position);
        if (start == std::string::npos)
            return false;
        auto end = statText.find_first_of(" \n", start);
        if (end == std::string::npos)
            end = statText.size();
        field = std::string_view(statText).substr(start, end - start);
        position = end;
    }
    return parseDecimal(field, ticks);
}

bool readStartTicks(int processFolderFd, pid_t pid, uint64_t &ticks)
{
    const std::string name = "task/" + std::to_string(pid) + "/stat";
    std::string text;
    return readSmall(processFolderFd, name.c_str(), text) && processStartTicks(text, ticks);
}

std::optional<uid_t> userFromProcessName(pid_t pid)
{
    const std::string path = "/proc/" + std::to_string(pid);
    const Fd process(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    std::string name;
    if (process.get() < 0 || !readSmall(process.get(), "comm", name))
        return std::nullopt;
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    uid_t uid = 0;
    if (!name.starts_with("uid-") || !parseDecimal(std::string_view(name).substr(4), uid))
        return std::nullopt;
    return uid;
}

PeerVerdict executableVerdict(std::string_view exeLink, const struct stat &running, const struct stat &installed,
                              const std::string &clientPath)
{
    // A replaced or removed image reads "PATH (deleted)" and so differs from the path.
    if (exeLink != clientPath)
        return PeerVerdict::notClient;
    // The running image must be the file now at that path, not one it replaced.
    if (!S_ISREG(installed.st_mode) || running.st_dev != installed.st_dev || running.st_ino != installed.st_ino)
        return PeerVerdict::notClient;
    return PeerVerdict::admitted;
}

PeerVerdict checkPeer(int socketFd, const PeerPolicy &policy, uint64_t acceptedAtTicks, PeerProcess *admitted)
{
    const auto identity = peerIdentity(socketFd);
    if (!identity || identity->pid <= 0)
        return PeerVerdict::noCredentials;
    if (policy.clientPath.empty() || policy.clientPath.front() != '/')
        return PeerVerdict::notClient;

    bool pinnedBySocket = false;
    const Fd pidFd(peerPidFd(socketFd, identity->pid, policy.pinBySocket, pinnedBySocket));
    // Opened before anything is read: should the id be reused meanwhile, reads through this
    // folder fail instead of describing the newcomer.
    const std::string procFolder = "/proc/" + std::to_string(identity->pid);
    const Fd process(::open(procFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (process.get() < 0)
        return PeerVerdict::gone;

    // This runs on the one accept thread for strangers too, so the namespace and the user are
    // decided from what costs the same for every peer: the namespace link, the folder's owner
    // (the kernel keeps a process's /proc folder owned by its effective uid, dumpable or not)
    // and the leading thread's own stat. status is never read: it renders every supplementary
    // group, and a user may hold 65,536 of them in a namespace of her own.
    struct stat folder
    { };
    if (::fstat(process.get(), &folder) != 0)
        return PeerVerdict::gone;
    // A child namespace maps any of the user's subordinate uids; only this namespace's
    // accounts count as users.
    bool namespaceReadable = false;
    if (!sharesUserNamespace(process.get(), namespaceReadable))
        return namespaceReadable ? PeerVerdict::otherNamespace : PeerVerdict::gone;

    // The process behind the id must be the one that connected: the same user, and, where
    // the pidfd had to be opened by id (Linux before 6.5, where the id may have been reused
    // since the connect), started before the accept's tick.
    uint64_t startTicks = 0;
    if (!readStartTicks(process.get(), identity->pid, startTicks))
        return PeerVerdict::gone;
    if (folder.st_uid != identity->uid || (!pinnedBySocket && startTicks >= acceptedAtTicks))
        return PeerVerdict::notThePeer;

    if (!(policy.hasAccount ? policy.hasAccount(identity->uid) : hasUserAccount(identity->uid)))
        return PeerVerdict::noAccount;

    char target[PATH_MAX];
    const ssize_t length = ::readlinkat(process.get(), "exe", target, sizeof target);
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof target))
        return PeerVerdict::gone;
    struct stat running
    { };
    struct stat installed
    { };
    if (::fstatat(process.get(), "exe", &running, 0) != 0 || ::lstat(policy.clientPath.c_str(), &installed) != 0)
        return PeerVerdict::gone;
    if (const PeerVerdict verdict = executableVerdict(std::string_view(target, static_cast<size_t>(length)), running,
                                                      installed, policy.clientPath);
        verdict != PeerVerdict::admitted)
        return verdict;

    if (!isOwnedAndProtected(policy.clientPath, policy.clientOwner))
        return PeerVerdict::unprotected;

    if (!stillAlive(pidFd.get()))
        return PeerVerdict::gone;
    if (admitted) {
        *admitted = {identity->pid, identity->uid, startTicks};
        if (policy.testUser) {
            if (const auto user = policy.testUser(identity->pid))
                admitted->uid = *user;
        }
    }
    return PeerVerdict::admitted;
}
