#include "UserTrash.h"

#include "Common/RunFolder.h"
#include "Common/TreeRemoval.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <limits>
#include <linux/capability.h>
#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string errorText(const std::string &what, int error)
{
    return what + ": " + std::strerror(error);
}

// A failure's reply (no id yet): the text for readers that know no code, the code, and the
// system error number when one caused it.
UninstallReply refusal(const char *code, std::string text, std::optional<int> error = std::nullopt)
{
    UninstallReply reply;
    reply.error = error ? errorText(text, *error) : std::move(text);
    reply.errorCode = code;
    if (error)
        reply.errorNumber = *error;
    return reply;
}

// Runs with the user's file-system ids on this thread, root's again afterwards.
class UserFileIds
{
public:
    explicit UserFileIds(const UserAccount &account)
        : m_oldGid(static_cast<gid_t>(::setfsgid(account.gid))), m_oldUid(static_cast<uid_t>(::setfsuid(account.uid)))
    {
        // setfsuid reports no failure; asking again tells what is in force.
        m_active = static_cast<uid_t>(::setfsuid(account.uid)) == account.uid
                   && static_cast<gid_t>(::setfsgid(account.gid)) == account.gid;
    }
    ~UserFileIds()
    {
        ::setfsuid(m_oldUid);
        ::setfsgid(m_oldGid);
    }
    UserFileIds(const UserFileIds &) = delete;
    UserFileIds &operator=(const UserFileIds &) = delete;
    bool active() const { return m_active; }

private:
    gid_t m_oldGid;
    uid_t m_oldUid;
    bool m_active = false;
};

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A folder beneath `dirFd` that belongs to `uid`; -1 with errno (EPERM for another owner).
int openOwnedFolder(int dirFd, const std::string &name, uid_t uid)
{
    const int fd = TreeRemoval::openFolderBeneath(dirFd, name, true);
    if (fd < 0)
        return -1;
    struct stat info
    { };
    if (::fstat(fd, &info) != 0 || !TrashRules::isOwnRealFolder(info, uid)) {
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

// Raises `capability` in this thread's effective set where its permitted set holds it; false
// otherwise. Setting the file-system uid from 0 to another takes the file-system capabilities
// out of the effective set (setting it back restores them); capset acts on this thread only.
bool raiseEffective(unsigned capability)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    const uint32_t bit = uint32_t(1) << (capability % 32);
    if (!(data[capability / 32].permitted & bit))
        return false;
    data[capability / 32].effective |= bit;
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Makes the folder `name` directly in `dirFd` for `account` where the user could not (a top
// of root's): made with the user's file-system ids, so that it is the user's from the start
// (nothing is given away: the unit keeps no CAP_CHOWN), with root's DAC override raised again
// for that one mkdir. Then opened as any folder of the Trash: the user's own real folder, or
// refused. -1 with errno otherwise.
int makeOwnedFolder(int dirFd, const std::string &name, const UserAccount &account)
{
    int error = EPERM;
    {
        const UserFileIds asUser(account);
        if (asUser.active()) {
            (void)raiseEffective(CAP_DAC_OVERRIDE);
            if (::mkdirat(dirFd, name.c_str(), 0700) == 0)
                error = 0;
            else
                error = errno;
        }
    }
    if (error != 0 && error != EEXIST) {
        errno = error;
        return -1;
    }
    return openOwnedFolder(dirFd, name, account.uid);
}

// The folder `name` in the Trash open as `trashFd`, made as the user when missing.
int openOrMakeTrashFolder(int trashFd, const char *name, const UserAccount &account)
{
    int fd = openOwnedFolder(trashFd, name, account.uid);
    if (fd < 0 && errno == ENOENT) {
        const UserFileIds asUser(account);
        if (asUser.active())
            (void)::mkdirat(trashFd, name, 0700);
        fd = openOwnedFolder(trashFd, name, account.uid);
    }
    return fd;
}

// The text of the record `stagingName` in the folder open as `folderFd`; nothing when it
// cannot be opened or is longer than any record.
std::optional<std::string> readRecordText(int folderFd, const std::string &stagingName)
{
    const int fd = ::openat(folderFd, stagingName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char buffer[128];
    bool complete = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            complete = n == 0;
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
        if (text.size() > 128)
            break;
    }
    ::close(fd);
    if (!complete)
        return std::nullopt;
    return text;
}

// One unsigned decimal number at `at` (no sign, no leading zero), up to `separator`.
bool readNumber(std::string_view text, size_t &at, char separator, uint64_t &value)
{
    const size_t end = text.find(separator, at);
    if (end == std::string_view::npos || end == at || (text[at] == '0' && end - at > 1))
        return false;
    const auto [stop, error] = std::from_chars(text.data() + at, text.data() + end, value);
    if (error != std::errc() || stop != text.data() + end)
        return false;
    at = end + 1;
    return true;
}

} // namespace

std::optional<StagingRecord> parseStagingRecord(std::string_view text)
{
    uint64_t numbers[5] = {};
    size_t at = 0;
    for (size_t index = 0; index < 5; ++index) {
        if (!readNumber(text, at, index < 4 ? ' ' : '\n', numbers[index]))
            return std::nullopt;
    }
    // One line and nothing after it; a uid that uid_t holds and that names a user.
    if (at != text.size() || numbers[0] >= std::numeric_limits<uid_t>::max())
        return std::nullopt;
    return StagingRecord{static_cast<uid_t>(numbers[0]), numbers[1], numbers[2], numbers[3], numbers[4]};
}

namespace {

// The record of `stagingName` in the folder open as `folderFd`; nothing when it is missing or
// malformed.
std::optional<StagingRecord> readStagingRecord(int folderFd, const std::string &stagingName)
{
    const auto text = readRecordText(folderFd, stagingName);
    return text ? parseStagingRecord(*text) : std::nullopt;
}

} // namespace

bool writeStagingRecord(int folderFd, const std::string &stagingName, const StagingRecord &record)
{
    const std::string text = std::to_string(record.uid) + " " + std::to_string(record.filesDevice) + " "
                             + std::to_string(record.filesInode) + " " + std::to_string(record.device) + " "
                             + std::to_string(record.inode) + "\n";
    const int fd = ::openat(folderFd, stagingName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool complete =
        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!complete || ::fsync(folderFd) != 0) {
        (void)::unlinkat(folderFd, stagingName.c_str(), 0);
        return false;
    }
    return true;
}

std::string trashInfoText(const std::string &originalPath, time_t when)
{
    std::string encoded;
    for (const unsigned char c : originalPath) {
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/'
                          || c == '-' || c == '_' || c == '.' || c == '~';
        if (keep) {
            encoded += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            encoded += hex;
        }
    }
    tm local{};
    ::localtime_r(&when, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + encoded + "\nDeletionDate=" + date + "\n";
}

bool UserTrash::plainName(const std::string &name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos
           && name.find('\0') == std::string::npos && !name.starts_with(stagingPrefix);
}

namespace {

// The descriptors of one Trash folder and its "files" and "info".
struct TrashDescriptors
{
    int trash = -1;
    int files = -1;
    int info = -1;
};

// Opens `folder` beneath the base open as `baseFd`, each of its folders the user's own real
// folder ("info" made as the user when missing); the error text when one is not.
std::variant<TrashDescriptors, std::string> openTrashFolders(int baseFd, const TrashRules::TrashFolder &folder,
                                                             const UserAccount &account)
{
    int trashFd = -1;
    int trashError = EPERM;
    if (folder.sharedTopFolder) {
        // "<top>/.Trash/<uid>": the shared folder must be sticky.
        const auto slash = folder.beneath.find('/');
        const int sharedFd = TreeRemoval::openFolderBeneath(baseFd, folder.beneath.substr(0, slash), true);
        struct stat shared
        { };
        if (sharedFd >= 0 && ::fstat(sharedFd, &shared) == 0 && (shared.st_mode & S_ISVTX) != 0) {
            trashFd = openOwnedFolder(sharedFd, folder.beneath.substr(slash + 1), account.uid);
            trashError = errno;
        }
        if (sharedFd >= 0)
            ::close(sharedFd);
    } else {
        trashFd = openOwnedFolder(baseFd, folder.beneath, account.uid);
        trashError = errno;
        // The user's own Trash at a top is made when it is needed, as the Trash specification
        // has it: the top is usually root's, so the user cannot make it.
        if (trashFd < 0 && trashError == ENOENT && folder.topDirectory && !folder.sharedTopFolder
            && folder.beneath.find('/') == std::string::npos) {
            trashFd = makeOwnedFolder(baseFd, folder.beneath, account);
            trashError = errno;
        }
    }
    if (trashFd < 0)
        return errorText("no Trash of the user's", trashError);
    const int filesFd = folder.topDirectory ? openOrMakeTrashFolder(trashFd, "files", account)
                                            : openOwnedFolder(trashFd, "files", account.uid);
    if (filesFd < 0) {
        const int error = errno;
        ::close(trashFd);
        return errorText("no Trash files folder of the user's", error);
    }
    const int infoFd = openOrMakeTrashFolder(trashFd, "info", account);
    if (infoFd < 0) {
        const int error = errno;
        ::close(filesFd);
        ::close(trashFd);
        return errorText("no Trash info folder of the user's", error);
    }
    return TrashDescriptors{trashFd, filesFd, infoFd};
}

} // namespace

std::variant<UserTrash, std::string> UserTrash::open(const UserAccount &account, const TrashRules::TrashFolder &folder,
                                                     const std::string &recordFolder)
{
    // The home or the file system's top as the system has it; below it nothing is followed.
    const int baseFd = ::open(folder.base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (baseFd < 0)
        return errorText(folder.topDirectory ? "cannot open the top of the file system" : "cannot open the home folder",
                         errno);
    struct stat base
    { };
    if (::fstat(baseFd, &base) != 0 || (!folder.topDirectory && base.st_uid != account.uid)) {
        ::close(baseFd);
        return std::string("the home folder is not the user's");
    }
    TrashRules::TrashFolder opened = folder;
    auto descriptors = openTrashFolders(baseFd, opened, account);
    // The shared folder not sticky, or a link, a file or another user's folder where this
    // user's folder, "files" or "info" should be: the user's own Trash at the top instead, as
    // the client decides it.
    if (folder.sharedTopFolder && std::holds_alternative<std::string>(descriptors)) {
        opened = TrashRules::ownTopDirectoryTrash(folder.base, account.uid);
        descriptors = openTrashFolders(baseFd, opened, account);
    }
    ::close(baseFd);
    if (const auto *error = std::get_if<std::string>(&descriptors))
        return *error;
    const auto [trashFd, filesFd, infoFd] = std::get<TrashDescriptors>(descriptors);
    // The record folder is the daemon's alone: its owner, writable by no one else.
    int recordFd =
        recordFolder.empty() ? -1 : ::open(recordFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat records
    { };
    if (recordFd >= 0
        && (::fstat(recordFd, &records) != 0 || records.st_uid != ::geteuid() || (records.st_mode & 022) != 0)) {
        ::close(recordFd);
        recordFd = -1;
    }
    return UserTrash(account, trashFd, filesFd, infoFd, recordFd, opened.filesPath());
}

UserTrash::UserTrash(UserAccount account, int trashFd, int filesFd, int infoFd, int recordFd, std::string filesPath)
    : m_account(std::move(account)),
      m_trashFd(trashFd),
      m_filesFd(filesFd),
      m_infoFd(infoFd),
      m_recordFd(recordFd),
      m_filesPath(std::move(filesPath))
{ }

UserTrash::UserTrash(UserTrash &&other) noexcept
    : m_account(std::move(other.m_account)),
      m_trashFd(std::exchange(other.m_trashFd, -1)),
      m_filesFd(std::exchange(other.m_filesFd, -1)),
      m_infoFd(std::exchange(other.m_infoFd, -1)),
      m_recordFd(std::exchange(other.m_recordFd, -1)),
      m_filesPath(std::move(other.m_filesPath)),
      m_hooks(std::move(other.m_hooks))
{ }

UserTrash::~UserTrash()
{
    for (const int fd : {m_trashFd, m_filesFd, m_infoFd, m_recordFd}) {
        if (fd >= 0)
            ::close(fd);
    }
}

std::optional<UninstallReply> UserTrash::removeStaged(const std::string &stagingName, const struct stat &seen,
                                                      const std::string &shownName,
                                                      const std::function<bool()> &cancelled)
{
    TreeRemoval::Options options;
    options.continueOnError = true;
    options.stayOnFileSystem = true;
    // Root needs no rights on folders; anyone else (the test build) gives its own read-only
    // folders owner rights first, as the application's remover does.
    options.grantOwnerRights = ::geteuid() != 0;
    options.cancelled = cancelled;
    const std::string stagedPath = m_filesPath + "/" + stagingName;
    const auto result = TreeRemoval::removeEntry(m_filesFd, stagingName, seen, stagedPath, options);
    if (result.complete())
        return std::nullopt;
    const TreeRemoval::Failure &first = *result.firstFailure;
    UninstallReply reply;
    if (first.kind == TreeRemoval::Failure::Kind::cancelled)
        reply = refusal(SablewickRefusal::timeLimit, "time limit reached; the rest is removed on the next call");
    else if (first.kind == TreeRemoval::Failure::Kind::changed)
        reply = refusal(SablewickRefusal::folderChanged,
                        "a folder inside changed or lies on another file system; the rest is removed on the next call");
    else
        reply = refusal(SablewickRefusal::incomplete, "removal incomplete, the rest is removed on the next call",
                        first.error);
    // Where it stopped, as the user knows the entry: below its name in the Trash.
    std::string where = shownName;
    if (first.path.starts_with(stagedPath)
        && (first.path.size() == stagedPath.size() || first.path[stagedPath.size()] == '/'))
        where += first.path.substr(stagedPath.size());
    reply.failurePath = SablewickWire::boundedPath(where);
    reply.failureCount = result.failureCount;
    return reply;
}

void UserTrash::dropRecord(const std::string &stagingName)
{
    if (m_recordFd >= 0) {
        (void)::unlinkat(m_recordFd, stagingName.c_str(), 0);
        (void)::fsync(m_recordFd);
    }
}

std::vector<std::string> UserTrash::finishStaged(const std::function<bool()> &cancelled)
{
    std::vector<std::string> unreadable;
    struct stat files
    { };
    if (m_recordFd < 0 || ::fstat(m_filesFd, &files) != 0)
        return unreadable;
    const int listFd = ::openat(m_recordFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return unreadable;
    }
    std::vector<std::pair<std::string, StagingRecord>> recorded;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name(entry->d_name);
        if (!name.starts_with(stagingPrefix))
            continue;
        // A record that does not read as one is kept, and so is what it might name.
        if (const auto record = readStagingRecord(m_recordFd, name))
            recorded.emplace_back(name, *record);
        else
            unreadable.push_back(name);
    }
    ::closedir(dir);
    for (const auto &[name, record] : recorded) {
        if (record.uid != m_account.uid || record.filesDevice != files.st_dev || record.filesInode != files.st_ino)
            continue; // another user's, or another Trash's
        struct stat seen
        { };
        if (::fstatat(m_filesFd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT)
                dropRecord(name);
            continue;
        }
        // Only what this daemon set aside; anything else under that name is left alone.
        if (seen.st_dev != record.device || seen.st_ino != record.inode) {
            dropRecord(name);
            continue;
        }
        if (!removeStaged(name, seen, name, cancelled))
            dropRecord(name);
    }
    return unreadable;
}

std::optional<UninstallReply> UserTrash::deleteEntry(const std::string &name, const UninstallIdentity &expected,
                                                     const std::function<bool()> &cancelled)
{
    if (!plainName(name))
        return refusal(SablewickRefusal::notEntryName, "not an entry name of the Trash");
    struct stat seen
    { };
    if (::fstatat(m_filesFd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
        return refusal(SablewickRefusal::entryUnreadable, "cannot read the entry", errno);
    if (UninstallIdentity::of(seen) != expected)
        return refusal(SablewickRefusal::entryChanged, "the entry changed since it was confirmed; nothing deleted");
    struct stat files
    { };
    if (::fstat(m_filesFd, &files) != 0 || files.st_dev != seen.st_dev)
        return refusal(SablewickRefusal::otherFileSystem, "the entry lies on another file system; nothing deleted");

    // Out of the way under a staging name first: from here on an interruption leaves only
    // a recorded leftover that the next call finishes.
    if (m_recordFd < 0)
        return refusal(SablewickRefusal::noRecordFolder, "the daemon's record folder is missing; nothing deleted");
    const std::string staging = stagingPrefix + newUuidText();
    const StagingRecord record{m_account.uid, static_cast<uint64_t>(files.st_dev), static_cast<uint64_t>(files.st_ino),
                               static_cast<uint64_t>(seen.st_dev), static_cast<uint64_t>(seen.st_ino)};
    if (!writeStagingRecord(m_recordFd, staging, record))
        return refusal(SablewickRefusal::cannotRecord, "cannot record the deletion; nothing deleted");
    if (m_hooks.beforeSettingAside)
        m_hooks.beforeSettingAside(name);
    if (::renameat2(m_filesFd, name.c_str(), m_filesFd, staging.c_str(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        dropRecord(staging);
        return refusal(SablewickRefusal::cannotSetAside, "cannot set the entry aside", error);
    }
    struct stat staged
    { };
    if (::fstatat(m_filesFd, staging.c_str(), &staged, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(staged, seen)) {
        // Swapped between the check and the rename: put back what was taken.
        (void)::renameat2(m_filesFd, staging.c_str(), m_filesFd, name.c_str(), RENAME_NOREPLACE);
        dropRecord(staging);
        return refusal(SablewickRefusal::entryChanged, "the entry changed since it was confirmed; nothing deleted");
    }
    const std::string info = name + ".trashinfo";
    struct stat infoSeen
    { };
    if (::fstatat(m_infoFd, info.c_str(), &infoSeen, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(infoSeen.st_mode))
        (void)::unlinkat(m_infoFd, info.c_str(), 0);
    auto failure = removeStaged(staging, staged, name, cancelled);
    if (!failure)
        dropRecord(staging);
    return failure;
}

bool UserTrash::writeInfoFile(const std::string &trashName, const std::string &originalPath)
{
    const UserFileIds asUser(m_account);
    if (!asUser.active())
        return false;
    const std::string info = trashName + ".trashinfo";
    const int fd = ::openat(m_infoFd, info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const std::string text = trashInfoText(originalPath, ::time(nullptr));
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    const bool complete = written == text.size() && ::fsync(fd) == 0;
    ::close(fd);
    if (!complete)
        (void)::unlinkat(m_infoFd, info.c_str(), 0);
    return complete;
}

std::variant<std::string, UninstallReply> UserTrash::moveIn(const std::string &path, const UninstallIdentity &expected,
                                                            const std::string &trashName,
                                                            const std::string &applicationsFolder)
{
    using Outcome = std::variant<std::string, UninstallReply>;
    const auto refuse = [](UninstallReply reply) { return Outcome(std::in_place_index<1>, std::move(reply)); };
    const auto slash = path.find_last_of('/');
    if (path.empty() || path.front() != '/' || slash == std::string::npos || applicationsFolder.size() < 2)
        return refuse(refusal(SablewickRefusal::notApplication, "not an application in the applications folder"));
    const std::string parent = path.substr(0, slash);
    const std::string name = path.substr(slash + 1);
    if (parent != applicationsFolder || !plainName(name) || !TrashRules::isApplicationBundleName(name)
        || !plainName(trashName))
        return refuse(refusal(SablewickRefusal::notApplication, "not an application in the applications folder"));

    const int rootFd = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int parentFd = rootFd >= 0 ? TreeRemoval::openFolderBeneath(rootFd, parent.substr(1), false) : -1;
    const int openError = errno;
    if (rootFd >= 0)
        ::close(rootFd);
    if (parentFd < 0)
        return refuse(
            refusal(SablewickRefusal::applicationUnreadable, "cannot open the applications folder", openError));
    struct stat seen
    { };
    std::optional<UninstallReply> failure;
    struct stat files
    { };
    if (::fstatat(parentFd, name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0)
        failure = refusal(SablewickRefusal::applicationUnreadable, "cannot read the application", errno);
    else if (!S_ISDIR(seen.st_mode) || UninstallIdentity::of(seen) != expected)
        failure = refusal(SablewickRefusal::applicationChanged,
                          "the application changed since it was confirmed; nothing moved");
    else if (::fstat(m_filesFd, &files) != 0 || files.st_dev != seen.st_dev)
        failure =
            refusal(SablewickRefusal::differentVolume,
                    "the application and the Trash are on different file systems; nothing moved (no copy is made)");
    else if (!writeInfoFile(trashName, path))
        failure = refusal(SablewickRefusal::infoFile, "cannot write the Trash info file; nothing moved");
    else if (::renameat2(parentFd, name.c_str(), m_filesFd, trashName.c_str(), RENAME_NOREPLACE) != 0) {
        failure = refusal(SablewickRefusal::cannotMove, "cannot move the application", errno);
        (void)::unlinkat(m_infoFd, (trashName + ".trashinfo").c_str(), 0);
    } else {
        if (m_hooks.afterMovingIn)
            m_hooks.afterMovingIn(trashName);
        struct stat moved
        { };
        if (::fstatat(m_filesFd, trashName.c_str(), &moved, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(moved, seen)) {
            // Only the confirmed bundle goes back: whatever else holds the name now stays in
            // the Trash (with its info file, so it can be restored as the user).
            struct stat again
            { };
            if (::fstatat(m_filesFd, trashName.c_str(), &again, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(again, seen)
                && ::renameat2(m_filesFd, trashName.c_str(), parentFd, name.c_str(), RENAME_NOREPLACE) == 0) {
                (void)::unlinkat(m_infoFd, (trashName + ".trashinfo").c_str(), 0);
                failure = refusal(SablewickRefusal::applicationChanged,
                                  "the application changed since it was confirmed; nothing moved");
            } else {
                failure = refusal(SablewickRefusal::leftInTrash,
                                  "what arrived in the Trash is not the confirmed application; it was left at "
                                      + m_filesPath + "/" + trashName + ", nothing was put back");
                failure->failurePath = SablewickWire::boundedPath(trashName);
            }
        }
    }
    ::close(parentFd);
    if (failure)
        return refuse(*failure);
    return Outcome(std::in_place_index<0>, m_filesPath + "/" + trashName);
}
