#pragma once

// Who may talk to a root daemon: only the installed application, run by a user with an account.
// The peer's process must live in the daemon's own user namespace (a child namespace could
// give one user any number of uids), its uid must have an entry in the user database, it must
// run exactly the installed executable, and that file (and every folder above it) must be one
// that only its owner could have put in place. Shared by both daemons.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <sys/stat.h>
#include <sys/types.h>

struct PeerPolicy
{
    PeerPolicy() = default;
    PeerPolicy(std::string path, uid_t owner) : clientPath(std::move(path)), clientOwner(owner) { }

    std::string clientPath; // the installed application, absolute
    uid_t clientOwner = 0;  // who must own it and the folders above it
    // Test builds only: the user an admitted process counts as, in place of its uid
    // (nothing: its own), so a test can be several users at once.
    std::function<std::optional<uid_t>(pid_t)> testUser;
    // Test builds only: false pins the process by its id as on kernels without SO_PEERPIDFD.
    bool pinBySocket = true;
    // Whether a uid has an account; nothing: the user database's entry (hasUserAccount).
    std::function<bool(uid_t)> hasAccount;
};

// Whether the user database has an entry for `uid`.
bool hasUserAccount(uid_t uid);

// The test builds' `testUser`: a process named "uid-N" (its comm) counts as user N.
std::optional<uid_t> userFromProcessName(pid_t pid);

enum class PeerVerdict {
    admitted,
    noCredentials,  // the socket has no peer credentials
    gone,           // the peer ended (its process id may name another process now)
    notClient,      // the peer runs another executable
    unprotected,    // the client file could have been replaced by someone else
    notThePeer,     // the process now at the peer's id is another user's or started after the accept
    otherNamespace, // the peer lives in another user namespace than the daemon
    noAccount,      // the peer's uid has no entry in the user database
};

// The process that was admitted, pinned for the connection's checks (polkit's subject).
struct PeerProcess
{
    pid_t pid = 0;
    uid_t uid = 0;           // SO_PEERCRED's, equal to the process's effective uid
    uint64_t startTicks = 0; // its start time (readStartTicks), clock ticks since boot
};

// Clock ticks (sysconf _SC_CLK_TCK) of the boot clock now, the clock of a process's start time.
uint64_t bootClockTicks();

// Checks the peer of a connected Unix socket accepted at `acceptedAtTicks` (bootClockTicks).
// The process id is pinned by a pidfd from the socket where the kernel offers one (else
// opened from the id), and everything is read through the process's /proc folder opened
// first. Where the pidfd had to be opened from the id, the id may have been reused before:
// the process must have the SO_PEERCRED uid and have started strictly before the accept's
// tick. The process must share the daemon's user namespace and its uid have an account; both
// are decided before anything whose length the peer chooses is read. The verdict is "gone"
// unless the same process is still alive after all reads.
// On admission `admitted`, when given, describes the process.
PeerVerdict checkPeer(int socketFd, const PeerPolicy &policy, uint64_t acceptedAtTicks,
                      PeerProcess *admitted = nullptr);

// The verdict on the peer's executable from the target of its /proc/PID/exe link, the
// status of that image (`running`) and lstat of `clientPath` (`installed`): admitted only when
// the link names the path and the path holds that very regular file.
PeerVerdict executableVerdict(std::string_view exeLink, const struct stat &running, const struct stat &installed,
                              const std::string &clientPath);

// Field 22 (start time) of a /proc/PID/stat text; nothing when it cannot be read. The name
// may hold spaces and parentheses, so fields are counted from the last ')'.
bool processStartTicks(const std::string &statText, uint64_t &ticks);
// The start time of process `pid` whose /proc folder is open as `processFolderFd`, read from
// its leading thread's own stat (task/PID/stat), which holds the same start time as the
// process's stat at a cost that does not grow with its threads: the kernel sums the process's
// stat over every thread. False when that file cannot be read, as once the process has ended.
bool readStartTicks(int processFolderFd, pid_t pid, uint64_t &ticks);
