#include "TrashRules.h"

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace TrashRules {

namespace {

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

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
    if (xdgDataHome.empty() || xdgDataHome.front() != '/' || !xdgDataHome.starts_with(base + "/"))
        return fallback;
    std::string rest = xdgDataHome.substr(base.size() + 1);
    while (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    if (rest.empty())
        return fallback;
    // No "." or ".." components and no empty ones.
    size_t start = 0;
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
    if (name.size() <= 4 || name == "." || name == ".." || name.find('/') != std::string_view::npos
        || name.find('\0') != std::string_view::npos)
        return false;
    const std::string_view extension = name.substr(name.size() - 4);
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return extension[0] == '.' && lower(extension[1]) == 'a' && lower(extension[2]) == 'p'
           && lower(extension[3]) == 'p';
}

std::string TrashFolder::path() const
{
    return (base == "/" ? std::string() : base) + "/" + beneath;
}

std::optional<Account> accountOfUid(uid_t uid)
{
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd *found = nullptr;
    while (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == ERANGE && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_dir || found->pw_dir[0] != '/')
        return std::nullopt;
    return Account{found->pw_uid, found->pw_gid, found->pw_dir};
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

std::optional<TrashFolder> trashFolderFor(const std::string &entryPath, const std::string &home,
                                          const std::string &xdgDataHome, uid_t uid)
{
    struct stat entry
    { };
    if (entryPath.empty() || entryPath.front() != '/' || ::lstat(entryPath.c_str(), &entry) != 0)
        return std::nullopt;
    const TrashFolder inHome = homeTrash(home, xdgDataHome);
    // The home Trash's device, or the home's while the Trash is still to be made.
    struct stat trash
    { };
    if (::stat(inHome.path().c_str(), &trash) != 0 && ::stat(inHome.base.c_str(), &trash) != 0)
        return std::nullopt;
    if (trash.st_dev == entry.st_dev)
        return inHome;
    const auto top = mountTopOf(parentOf(withoutTrailingSlashes(entryPath)));
    if (!top)
        return std::nullopt;
    const std::string topPrefix = *top == "/" ? std::string() : *top;
    struct stat shared
    { };
    const bool sticky = ::lstat((topPrefix + "/.Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode)
                        && (shared.st_mode & S_ISVTX) != 0;
    const std::string id = std::to_string(uid);
    if (sticky)
        return TrashFolder{*top, ".Trash/" + id, true, true};
    return TrashFolder{*top, ".Trash-" + id, false, true};
}

} // namespace TrashRules
