#pragma once

// The work Sablewick does as root, confined to the calling user's Trash.
//
// The Trash is found from the peer's uid alone (Common/TrashRules.h): its user-database home
// and the data folder the application uses there, or the top-directory Trash of the file
// system an application lies on. The home or the top is opened as the system has it (links at
// or above it are the system's); everything beneath is opened with openat2(RESOLVE_BENEATH |
// RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV) and each Trash folder must belong to the user (a
// shared "<top>/.Trash" must have the sticky bit; where it, the user's folder in it or that
// folder's "files" or "info" fails, the user's "<top>/.Trash-<uid>" is used). Entries are named by bytes and must be
// plain names; each identity (device, inode, change time) is compared right before the entry
// is touched.
//
// Deletion renames an entry to ".Corvane-delete-<UUID>" in the Trash's "files" folder
// before its tree goes, so an interrupted deletion leaves no half-deleted entry under its
// old name. Each such name is first written to the daemon's own record folder (which only
// the daemon may write); `finishStaged` removes the leftovers recorded there and nothing
// else, whatever other entries are called. Files made in the Trash (info files) are created
// with the user's file-system uid and gid, never as root.
//
// Blocks on the file system; one call per thread at a time (setfsuid is per thread).

#include "Common/SablewickWire.h"
#include "Common/TrashRules.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <variant>
#include <vector>

inline constexpr const char *stagingPrefix = ".Corvane-delete-";

// The user-database entry of `uid` (TrashRules::accountOfUid).
using UserAccount = TrashRules::Account;
using TrashRules::accountOfUid;

// What the daemon records of one entry it set aside under a staging name: whose Trash, which
// "files" folder, which entry. Kept as the file "<record folder>/<staging name>".
struct StagingRecord
{
    uid_t uid = 0;
    uint64_t filesDevice = 0;
    uint64_t filesInode = 0;
    uint64_t device = 0;
    uint64_t inode = 0;

    bool operator==(const StagingRecord &) const = default;
};

// A record's text, read strictly: one line of five unsigned decimal numbers (no sign, no
// leading zero) separated by single spaces, the uid below (uid_t)-1, nothing after the line
// feed. Nothing otherwise.
std::optional<StagingRecord> parseStagingRecord(std::string_view text);

// Writes the record of `stagingName` into the folder open as `folderFd` (synced); false when
// it cannot.
bool writeStagingRecord(int folderFd, const std::string &stagingName, const StagingRecord &record);

class UserTrash
{
public:
    // Opens the Trash `folder` of `account`; the error text when it cannot be found or is not
    // the user's. The home Trash's "files" folder must exist; a top-directory Trash's is made
    // when missing, and so is "info" (as the user). The user's own "<top>/.Trash-<uid>" is
    // made when missing, with mode 0700 and the user's file-system ids (root's DAC override
    // raised for it, as the top is usually root's), so it is the user's from the start. Staging
    // records are kept in `recordFolder` (the daemon's, which must belong to this process
    // and be writable by no one else); without it nothing is deleted.
    static std::variant<UserTrash, std::string> open(const UserAccount &account, const TrashRules::TrashFolder &folder,
                                                     const std::string &recordFolder);

    // Test hooks: between an entry's checks and its rename (deletion and move).
    struct Hooks
    {
        std::function<void(const std::string &name)> beforeSettingAside;
        std::function<void(const std::string &trashName)> afterMovingIn;
    };
    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    UserTrash(UserTrash &&other) noexcept;
    UserTrash &operator=(UserTrash &&) = delete;
    UserTrash(const UserTrash &) = delete;
    ~UserTrash();

    // Absolute path of the "files" folder (for destinations and texts).
    const std::string &filesPath() const { return m_filesPath; }

    // Removes the entries this daemon set aside in this Trash and recorded, when they still
    // are the entries it recorded; other names are left alone. Returns the names of records
    // that do not read as one: they and what they name are left alone.
    std::vector<std::string> finishStaged(const std::function<bool()> &cancelled = {});

    // Deletes the entry `name` of "files" (and its info file) if its identity still is
    // `expected`; the failure's reply (no id) otherwise: its text and code, and, when the
    // entry was set aside and part of it stays, where the removal first failed (below the
    // entry's name) and how often.
    std::optional<UninstallReply> deleteEntry(const std::string &name, const UninstallIdentity &expected,
                                              const std::function<bool()> &cancelled = {});

    // Moves the folder at the absolute `path` (directly in `applicationsFolder`, its name
    // ending in ".app") into "files" as `trashName` if its identity still is `expected`,
    // with an info file; the destination's absolute path, or the failure's reply (no id).
    // When what arrives in the Trash is not that folder, it is put back only if it is the
    // folder confirmed, else left in the Trash (and said so, with its name there).
    std::variant<std::string, UninstallReply> moveIn(const std::string &path, const UninstallIdentity &expected,
                                                     const std::string &trashName,
                                                     const std::string &applicationsFolder);

    // A name that may stand for an entry: not empty, ".", "..", no "/" or NUL, and not one
    // of the staging names.
    static bool plainName(const std::string &name);

private:
    UserTrash(UserAccount account, int trashFd, int filesFd, int infoFd, int recordFd, std::string filesPath);
    // `shownName` stands for the staging name in the failure's path.
    std::optional<UninstallReply> removeStaged(const std::string &stagingName, const struct stat &seen,
                                               const std::string &shownName, const std::function<bool()> &cancelled);
    bool writeInfoFile(const std::string &trashName, const std::string &originalPath);
    void dropRecord(const std::string &stagingName);

    UserAccount m_account;
    int m_trashFd = -1;
    int m_filesFd = -1;
    int m_infoFd = -1;
    int m_recordFd = -1;
    std::string m_filesPath;
    Hooks m_hooks;
};

// The info file's text for an entry that was at `originalPath`, deleted at `when` (local time).
std::string trashInfoText(const std::string &originalPath, time_t when);
