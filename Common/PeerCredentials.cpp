#include "PeerCredentials.h"

#include <cerrno>
#include <climits>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

std::optional<UserEntry> userDatabaseEntry(uid_t uid)
{
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    int error = 0;
    while ((error = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE
           && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (error != 0 || !found || found->pw_uid != uid)
        return std::nullopt;
    return UserEntry{found->pw_uid, found->pw_gid, found->pw_dir ? found->pw_dir : ""};
}

std::optional<PeerIdentity> peerIdentity(int socketFd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return std::nullopt;
    return PeerIdentity{credentials.pid, credentials.uid, credentials.gid};
}

bool isOwnedAndProtected(const std::string &path, uid_t owner)
{
    if (path.empty() || path.front() != '/')
        return false;
    std::string current = path;
    for (;;) {
        struct stat info
        { };
        if (::lstat(current.c_str(), &info) != 0)
            return false;
        // Folders above may also be root's: root could replace the file anyway.
        const bool ownerOk = info.st_uid == owner || (current != path && info.st_uid == 0);
        if (S_ISLNK(info.st_mode) || !ownerOk)
            return false;
        // A sticky, world-writable folder (like /tmp) still lets others replace entries.
        if (info.st_mode & (S_IWGRP | S_IWOTH))
            return false;
        if (current == "/")
            return true;
        const auto slash = current.find_last_of('/');
        current = slash == 0 ? std::string("/") : current.substr(0, slash);
    }
}
