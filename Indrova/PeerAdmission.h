#pragma once

// Who may talk to the daemon: only the installed application. The peer's process must run
// exactly the installed executable, and that file (and every folder above it) must be one
// that only its owner could have put in place.

#include <string>
#include <sys/types.h>

struct PeerPolicy
{
    std::string clientPath; // the installed application, absolute
    uid_t clientOwner = 0;  // who must own it and the folders above it
};

enum class PeerVerdict {
    admitted,
    noCredentials, // the socket has no peer credentials
    gone,          // the peer ended (its process id may name another process now)
    notClient,     // the peer runs another executable
    unprotected,   // the client file could have been replaced by someone else
};

// Checks the peer of a connected Unix socket. The process id is pinned by a pidfd from the
// socket where the kernel offers one (else from the id), and the executable is read through
// the process's /proc folder opened first; the verdict is "gone" unless the same process
// is still alive after the executable was read.
PeerVerdict checkPeer(int socketFd, const PeerPolicy &policy);
