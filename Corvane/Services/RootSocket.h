#pragma once

// Connecting to a root daemon's Unix socket and checking who answers.
//
// The check: the socket's folder must be one that only root can change (so only root can
// have made the socket), and the peer's SO_PEERCRED uid must be the expected one (root).
// The daemon's executable cannot be checked from here: an ordinary user may not read
// /proc/PID/exe of a root process, so the protected folder stands in for it.

#include <chrono>
#include <functional>
#include <string>
#include <sys/types.h>

namespace RootSocket {

enum class Status { ok, timedOut, failed };

struct Target
{
    std::string socketPath;
    uid_t expectedPeerUid = 0;
    // True when only the expected owner can change the folder holding the socket.
    std::function<bool(const std::string &folder)> folderIsProtected;
};

// Checks the folder, connects the non-blocking stream socket `fd` (waiting at most until
// `deadline`) and checks the peer. Nothing is written. On failure `what` says why.
Status connectChecked(int fd, const Target &target, std::chrono::steady_clock::time_point deadline,
                      std::string &what);

// "what: strerror (errno N)".
std::string errnoText(const std::string &what, int error);

// The folder part of a path ("." when there is none).
std::string folderOf(const std::string &path);

} // namespace RootSocket
