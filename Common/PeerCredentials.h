#pragma once

// Who is on the other end of a Unix socket, whether its uid has an account, and whether an
// executable is one that only root could have put in place.

#include <optional>
#include <string>
#include <sys/types.h>

struct PeerIdentity
{
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
};

// One entry of the user database.
struct UserEntry
{
    uid_t uid = 0;
    gid_t gid = 0;
    std::string home;
};

// The user database's entry of `uid`; nothing when there is none.
std::optional<UserEntry> userDatabaseEntry(uid_t uid);

// SO_PEERCRED of a connected Unix socket.
std::optional<PeerIdentity> peerIdentity(int socketFd);

// True when `path` is owned by `owner`, every folder above it by `owner` or root, and none is
// writable by group or others. A link on the way is followed only where root owns it and it
// sits in a folder of root's (as Debian's /lib -> usr/lib); its target is judged the same way.
// What the path names is judged as the file however the walk reaches it (a last "..", a link
// to "."). A missing path fails, and so does any name (or a trailing "/") after a non-folder.
bool isOwnedAndProtected(const std::string &path, uid_t owner = 0);
