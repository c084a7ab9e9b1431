#pragma once

// Which Trash an entry goes to and which names an application bundle may have, as the
// application and the privileged daemon both decide it (the client checks with these before it
// asks for the administrator right; the daemon decides with them again).
//
// The home Trash is "<home>/<data folder>/Trash", the data folder being $XDG_DATA_HOME when it
// lies beneath the home and ".local/share" otherwise. An entry on the home folder's file system
// goes there (judged from the home itself: a link where the Trash belongs is no home Trash, and
// it is refused where the Trash is opened). An entry on another file system goes to the Trash
// at the top of its own file system, unless that is the file system that holds "/": none is made
// there (the freedesktop tools decline to trash there too). At another top:
// "<top>/.Trash/<uid>" when "<top>/.Trash" is a folder with the sticky bit (not a link) and
// "<top>/.Trash/<uid>" and its "files" and "info" are each missing or the user's own real
// folder, else "<top>/.Trash-<uid>". Where "<top>/.Trash/<uid>", its "files" or its "info"
// turns out unusable when it is opened or made (someone else's, a link, a file), both sides
// take "<top>/.Trash-<uid>" instead. Every folder of a Trash is used only when
// `isOwnRealFolder` holds for it.
//
// Pure, except `trashFolderFor`, `topDirectoryTrash` and `mountTopOf`, which read statuses, and
// `homeOfUid`; any thread.

#include <optional>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/types.h>
#include <variant>

namespace TrashRules {

// The data folder relative to the home for an $XDG_DATA_HOME value (empty when unset):
// the value's part beneath `home` when it is absolute, plain and lies there, else
// ".local/share".
std::string dataFolderBeneathHome(const std::string &home, const std::string &xdgDataHome);

// A name an application bundle directly in the applications folder may have: a plain name
// (not ".", "..", no "/" or NUL) ending in ".app" in any case, with something before it.
bool isApplicationBundleName(std::string_view name);

struct TrashFolder
{
    // Opened as the system has it (the home, or the top of a file system).
    std::string base;
    // The Trash folder beneath `base`, reached without following links.
    std::string beneath;
    // "<top>/.Trash/<uid>": `base` + "/.Trash" is the shared sticky folder.
    bool sharedTopFolder = false;
    bool topDirectory = false;

    std::string path() const;
    std::string filesPath() const { return path() + "/files"; }
    bool operator==(const TrashFolder &) const = default;
};

// A user-database entry: its ids and home.
struct Account
{
    uid_t uid = 0;
    gid_t gid = 0;
    std::string home;
};

// The user database's entry of `uid`; nothing when there is none or its home is not absolute.
std::optional<Account> accountOfUid(uid_t uid);

// The user database's home of `uid`; nothing when there is none or it is not absolute.
std::optional<std::string> homeOfUid(uid_t uid);

// The home Trash of a user whose home (the user database's) is `home`.
TrashFolder homeTrash(const std::string &home, const std::string &xdgDataHome);

// The top of the file system `folder` lies on: the highest folder above it (itself included)
// on the same device. Nothing when `folder` cannot be read.
std::optional<std::string> mountTopOf(const std::string &folder);

// Whether a status read without following a link (lstat, or fstat of a folder opened with
// O_NOFOLLOW) is a real folder that belongs to `uid`.
bool isOwnRealFolder(const struct stat &status, uid_t uid);

// The Trash of the user `uid` at the top `top` of a file system, by the rule above (lstat).
TrashFolder topDirectoryTrash(const std::string &top, uid_t uid);

// "<top>/.Trash-<uid>": the user's own Trash at `top`, where the shared one fails its checks.
TrashFolder ownTopDirectoryTrash(const std::string &top, uid_t uid);

// Why an entry has no Trash.
enum class NoTrash {
    unreadable,       // the entry, the home or the top of the entry's file system cannot be read
    systemFileSystem, // the entry lies on the file system that holds "/", the home on another
};

// The Trash an entry goes to, or why it has none.
using Choice = std::variant<TrashFolder, NoTrash>;

// The Trash the entry at the absolute `entryPath` goes to for the user `uid`, by the rule above.
Choice trashFolderFor(const std::string &entryPath, const std::string &home, const std::string &xdgDataHome, uid_t uid);

} // namespace TrashRules
