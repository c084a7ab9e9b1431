#pragma once

// The work Sablewick does as root, confined to the calling user's Trash.
//
// The Trash is found from the peer's uid alone: its user-database home, then the data folder
// the application uses there ($XDG_DATA_HOME when it lies beneath the home, else
// ".local/share"), then "Trash". The home itself is opened as the system has it (links at or
// above it are the system's); everything beneath is opened with openat2(RESOLVE_BENEATH |
// RESOLVE_NO_SYMLINKS | RESOLVE_NO_XDEV) and must belong to the user. Entries are named by
// bytes and must be plain names; each identity (device, inode, change time) is compared
// right before the entry is touched.
//
// Deletion renames an entry to ".Corvane-delete-<UUID>" in the Trash's "files" folder
// before its tree goes, so an interrupted deletion leaves no half-deleted entry under its
// old name; `finishStaged` removes such leftovers. Files made in the Trash (info files) are
// created with the user's file-system uid and gid, never as root.
//
// Blocks on the file system; one call per thread at a time (setfsuid is per thread).

#include "Common/SablewickWire.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <variant>
#include <vector>

inline constexpr const char *stagingPrefix = ".Corvane-delete-";

struct UserAccount
{
    uid_t uid = 0;
    gid_t gid = 0;
    std::string home;
};

// The user-database entry of `uid`; nothing when there is none or it has no absolute home.
std::optional<UserAccount> accountOfUid(uid_t uid);

// The data folder relative to the home for an $XDG_DATA_HOME value (empty when unset):
// the value's part beneath `home` when it is absolute, plain and lies there, else
// ".local/share".
std::string dataFolderBeneathHome(const std::string &home, const std::string &xdgDataHome);

class UserTrash
{
public:
    // Opens the Trash of `account` (its "files" folder must exist; "info" is made when
    // missing); the error text when it cannot be found or is not the user's.
    static std::variant<UserTrash, std::string> open(const UserAccount &account, const std::string &dataFolder);

    UserTrash(UserTrash &&other) noexcept;
    UserTrash &operator=(UserTrash &&) = delete;
    UserTrash(const UserTrash &) = delete;
    ~UserTrash();

    // Absolute path of the "files" folder (for destinations and texts).
    const std::string &filesPath() const { return m_filesPath; }

    // Removes every ".Corvane-delete-…" entry left by an interrupted deletion.
    void finishStaged(const std::function<bool()> &cancelled = {});

    // Deletes the entry `name` of "files" (and its info file) if its identity still is
    // `expected`; the failure text otherwise.
    std::optional<std::string> deleteEntry(const std::string &name, const UninstallIdentity &expected,
                                           const std::function<bool()> &cancelled = {});

    // Moves the folder at the absolute `path` (directly in `applicationsFolder`, its name
    // ending in ".app") into "files" as `trashName` if its identity still is `expected`,
    // with an info file; the destination's absolute path, or the failure text.
    std::variant<std::string, std::string> moveIn(const std::string &path, const UninstallIdentity &expected,
                                                  const std::string &trashName, const std::string &applicationsFolder);

    // A name that may stand for an entry: not empty, ".", "..", no "/" or NUL, and not one
    // of the staging names.
    static bool plainName(const std::string &name);

private:
    UserTrash(UserAccount account, int trashFd, int filesFd, int infoFd, std::string filesPath);
    std::optional<std::string> removeStaged(const std::string &stagingName, const struct stat &seen,
                                            const std::function<bool()> &cancelled);
    bool writeInfoFile(const std::string &trashName, const std::string &originalPath);

    UserAccount m_account;
    int m_trashFd = -1;
    int m_filesFd = -1;
    int m_infoFd = -1;
    std::string m_filesPath;
};

// The info file's text for an entry that was at `originalPath`, deleted at `when` (local time).
std::string trashInfoText(const std::string &originalPath, time_t when);
