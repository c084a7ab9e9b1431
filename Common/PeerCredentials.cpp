#include "PeerCredentials.h"

#include <algorithm>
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

namespace {

// Links followed on the way to one path, as the kernel allows.
constexpr int maxLinksFollowed = 40;

// A folder on the way (or the file itself, `isTarget`) that only `owner` or root can change.
bool protectedStatus(const struct stat &info, uid_t owner, bool isTarget)
{
    // Folders above may also be root's: root could replace the file anyway.
    const bool ownerOk = info.st_uid == owner || (!isTarget && info.st_uid == 0);
    // A sticky, world-writable folder (like /tmp) still lets others replace entries.
    return ownerOk && !(info.st_mode & (S_IWGRP | S_IWOTH));
}

// The names of `path` after `/`, last first, so that the next one is at the back. A trailing
// `/` counts as a last "." (what it names must be a folder).
void pushComponents(std::vector<std::string> &pending, const std::string &path)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t end = std::min(path.find('/', start), path.size());
        if (end > start)
            names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    if (!names.empty() && path.back() == '/')
        names.emplace_back(".");
    pending.insert(pending.end(), names.rbegin(), names.rend());
}

} // namespace

bool isOwnedAndProtected(const std::string &path, uid_t owner)
{
    if (path.empty() || path.front() != '/')
        return false;
    struct stat info
    { };
    if (::lstat("/", &info) != 0 || !protectedStatus(info, owner, false))
        return false;
    // Walked from "/" down, so that every folder is judged where the path really runs: a link
    // is followed only where root owns it and it sits in a folder of root's that nobody else
    // may change (Debian's /lib -> usr/lib), and its target is judged the same way.
    std::vector<std::string> pending;
    pushComponents(pending, path);
    std::string current;         // the objects reached so far, no link among them
    uid_t currentUid = 0;        // the owner of `current` ("/" is root's)
    bool currentIsFolder = true; // nothing is looked up below a file
    int linksFollowed = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        if (!currentIsFolder)
            return false;
        if (name == ".")
            continue;
        if (name == "..") {
            // `current` holds no link, so its parent is what ".." names; every folder on the
            // way down to it was judged.
            current.erase(current.empty() ? 0 : current.find_last_of('/'));
            if (::lstat(current.empty() ? "/" : current.c_str(), &info) != 0)
                return false;
            currentUid = info.st_uid;
            continue;
        }
        const std::string next = current + "/" + name;
        if (::lstat(next.c_str(), &info) != 0)
            return false;
        if (S_ISLNK(info.st_mode)) {
            if (info.st_uid != 0 || currentUid != 0 || ++linksFollowed > maxLinksFollowed)
                return false;
            char target[PATH_MAX];
            const ssize_t length = ::readlink(next.c_str(), target, sizeof target);
            if (length <= 0 || length >= static_cast<ssize_t>(sizeof target))
                return false;
            if (target[0] == '/')
                current.clear();
            pushComponents(pending, std::string(target, static_cast<size_t>(length)));
            continue;
        }
        if (!protectedStatus(info, owner, false))
            return false;
        current = next;
        currentUid = info.st_uid;
        currentIsFolder = S_ISDIR(info.st_mode);
    }
    // What the path names, however the walk came to it (a last "..", a link to "."), is judged
    // as the file itself. A path that comes down to "/" is root's.
    if (current.empty())
        return owner == 0;
    return ::lstat(current.c_str(), &info) == 0 && protectedStatus(info, owner, true);
}
