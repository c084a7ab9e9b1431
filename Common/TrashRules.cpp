/*
 * Works out where a trashed entry belongs by comparing device numbers, without creating or opening
 * a folder. The choice starts from the entry's own status: the home's device leads to the home
 * Trash, otherwise the climb to the top of the entry's file system leads to a Trash there or to a
 * refusal. Folders found in a shared Trash are examined at the time of the call, so the answer
 * describes that moment and whoever opens them later has to check again.
 */
#include "TrashRules.h"

#include "PeerCredentials.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace TrashRules {

namespace {

std::string withoutTrailingSlashes(std::string path)
{
    // A lone "/" is kept, so the root does not turn into an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// "/a/b" gives "/a"; "/a" and "/" both give "/", so climbing ends at the root.
std::string parentOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

} // namespace

std::string dataFolderBeneathHome(const std::string &home, const std::string &xdgDataHome)
{
    const std::string fallback = ".local/share";
    const std::string base = withoutTrailingSlashes(home);
    // The home with one slash after it: "/" for a home of "/".
    const std::string prefix = base == "/" ? base : base + "/";
    // The slash at the end of the prefix keeps "/home/u2/data" from counting as beneath "/home/u".
    if (xdgDataHome.empty() || xdgDataHome.front() != '/' || !xdgDataHome.starts_with(prefix))
        return fallback;
    std::string rest = xdgDataHome.substr(prefix.size());
    while (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    // The value named the home itself, as "/home/u//" does.
    if (rest.empty())
        return fallback;
    // No "." or ".." components and no empty ones.
    size_t start = 0;
    // Checks one component per round: "a//b" fails on its empty middle part, and "a/../.." fails
    // before it could lead out of the home.
    for (;;) {
        const size_t slash = rest.find('/', start);
        const std::string part = rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            return fallback;
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return rest;
}

bool isApplicationBundleName(std::string_view name)
{
    // Four characters are just the extension, so "a.app" is the shortest length that passes.
    if (name.size() <= 4 || name == "." || name == ".." || name.find('/') != std::string_view::npos
        || name.find('\0') != std::string_view::npos)
        return false;
    const std::string_view extension = name.substr(name.size() - 4);
    // Changes ASCII letters only, so the result does not depend on the locale.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return extension[0] == '.' && lower(extension[1]) == 'a' && lower(extension[2]) == 'p'
           && lower(extension[3]) == 'p';
}

std::string TrashFolder::path() const
{
    // A base of "/" is dropped, giving "/.Trash-1000" and not "//.Trash-1000".
    return (base == "/" ? std::string() : base) + "/" + beneath;
}

std::optional<Account> accountOfUid(uid_t uid)
{
    auto entry = userDatabaseEntry(uid);
    if (!entry || entry->home.empty() || entry->home.front() != '/')
        return std::nullopt;
    return Account{entry->uid, entry->gid, std::move(entry->home)};
}

std::optional<std::string> homeOfUid(uid_t uid)
{
    if (auto account = accountOfUid(uid))
        return std::move(account->home);
    return std::nullopt;
}

TrashFolder homeTrash(const std::string &home, const std::string &xdgDataHome)
{
    return TrashFolder{withoutTrailingSlashes(home), dataFolderBeneathHome(home, xdgDataHome) + "/Trash", false, false};
}

std::optional<std::string> mountTopOf(const std::string &folder)
{
    std::string current = withoutTrailingSlashes(folder);
    struct stat info
    { };
    if (current.empty() || current.front() != '/' || ::lstat(current.c_str(), &info) != 0)
        return std::nullopt;
    const dev_t device = info.st_dev;
    // With another device mounted at "/mnt/usb", "/mnt/usb/a/b" climbs to "/mnt/usb" and stops,
    // because "/mnt" has a different device number. A parent that cannot be read ends the climb
    // too, and the folder reached so far counts as the top.
    while (current != "/") {
        const std::string parent = parentOf(current);
        struct stat above
        { };
        if (::lstat(parent.c_str(), &above) != 0 || above.st_dev != device)
            break;
        current = parent;
    }
    return current;
}

Choice trashFolderFor(const std::string &entryPath, const std::string &home, const std::string &xdgDataHome, uid_t uid)
{
    struct stat entry
    { };
    // lstat judges a link by where the link itself lies, not by its target.
    if (entryPath.empty() || entryPath.front() != '/' || ::lstat(entryPath.c_str(), &entry) != 0)
        return NoTrash::unreadable;
    // The home as the system has it (links at or above it are the system's); nothing beneath
    // it, where the user may put links, has a say.
    struct stat homeStatus
    { };
    if (::stat(withoutTrailingSlashes(home).c_str(), &homeStatus) != 0)
        return NoTrash::unreadable;
    if (homeStatus.st_dev == entry.st_dev)
        return homeTrash(home, xdgDataHome);
    // The climb starts at the folder that holds the entry's name. Without removing trailing
    // slashes, the parent of "/mnt/usb/x/" would come out as "/mnt/usb/x", the entry itself.
    const auto top = mountTopOf(parentOf(withoutTrailingSlashes(entryPath)));
    struct stat topStatus
    { };
    struct stat root
    { };
    if (!top || ::lstat(top->c_str(), &topStatus) != 0 || ::stat("/", &root) != 0)
        return NoTrash::unreadable;
    // Compares devices, not paths, so a top other than "/" is refused as well when it lies on the
    // root's device.
    if (topStatus.st_dev == root.st_dev)
        return NoTrash::systemFileSystem;
    return topDirectoryTrash(*top, uid);
}

bool isOwnRealFolder(const struct stat &status, uid_t uid)
{
    return S_ISDIR(status.st_mode) && status.st_uid == uid;
}

TrashFolder topDirectoryTrash(const std::string &top, uid_t uid)
{
    const std::string topPrefix = top == "/" ? std::string() : top;
    const std::string id = std::to_string(uid);
    struct stat shared
    { };
    // A link named ".Trash" fails the folder test, since lstat does not follow it.
    const bool sticky = ::lstat((topPrefix + "/.Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode)
                        && (shared.st_mode & S_ISVTX) != 0;
    if (!sticky)
        return ownTopDirectoryTrash(top, uid);
    // Anyone may make names in the shared folder: one named after this user that is not the
    // user's own folder is someone else's. A place that cannot be looked at counts as taken.
    const std::string own = topPrefix + "/.Trash/" + id;
    // When the user's folder does not exist yet, all three lookups give ENOENT and the shared
    // place is still chosen.
    for (const std::string &path : {own, own + "/files", own + "/info"}) {
        struct stat status
        { };
        // An existing path must pass the ownership test; for a failed lookup, ENOENT alone is
        // accepted, so EACCES leads to the user's separate folder.
        if (::lstat(path.c_str(), &status) == 0 ? !isOwnRealFolder(status, uid) : errno != ENOENT)
            return ownTopDirectoryTrash(top, uid);
    }
    return TrashFolder{top, ".Trash/" + id, true, true};
}

TrashFolder ownTopDirectoryTrash(const std::string &top, uid_t uid)
{
    return TrashFolder{top, ".Trash-" + std::to_string(uid), false, true};
}

} // namespace TrashRules
