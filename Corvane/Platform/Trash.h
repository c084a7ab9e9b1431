#pragma once

#include "Common/TrashRules.h"
#include "Foundation/Expected.h"
#include "Platform/PlatformError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One item in a trash folder: files/NAME with its info/NAME.trashinfo.
struct TrashEntry
{
    QString name;
    QString trashedPath;
    std::optional<QString> originalPath;   // absent when the info file is missing or unusable
    std::optional<QDateTime> deletionDate; // local time, as recorded

    bool operator==(const TrashEntry &) const = default;
};

// What a guarded move to the Trash checks and whom it tells, step by step. Every hook is
// optional and is called on the moving thread.
struct TrashMoveGuard
{
    struct Identity
    {
        quint64 device = 0;
        quint64 inode = 0;
    };
    enum class Step {
        opening,     // before the item's folder is opened
        infoWritten, // the info file holds the reserved name; the item has not moved
        renamed,     // the item is in the trash's files folder
    };

    // The item (not followed when it is a link) must still be this entry right before the
    // rename; otherwise nothing moves and the move fails with ESTALE.
    std::optional<Identity> expected;
    // Called once the info file reserved `name` in `trashFolder`, before the identity check and
    // the rename. An error cancels the move (the info file is removed again) and is its error.
    std::function<std::optional<PlatformError>(const QString &trashFolder, const QString &name)> reserved;
    // Observes each step (tests stop or disturb a move here).
    std::function<void(Step step, const QString &detail)> step;
    // Opens the unnamed file (O_TMPFILE) in the info folder open as `infoFolder` that the info
    // file is written in before it takes its name: a descriptor, or -1 with errno. Empty: the
    // file system's own answer (tests answer as vfat and exfat, which have no unnamed files).
    std::function<int(int infoFolder)> openUnnamed;
};

// The freedesktop.org Trash, by the rule the privileged daemon shares (Common/TrashRules.h).
// Items on the home's file system go to the home trash ($XDG_DATA_HOME/Trash) or nowhere;
// items on other file systems go to that file system's top-directory trash ($topdir/.Trash/$uid
// or $topdir/.Trash-$uid), except the file system that holds "/", which gets none. The home is
// the account's (HomeFolder) where the home trash lies in it, else the folder that holds the
// home trash. Items are only ever renamed, never copied, and a move never replaces an existing
// item.
class Trash
{
public:
    Trash();
    explicit Trash(QString homeTrashFolder);

    static QString defaultHomeTrashFolder();

    QString homeTrashFolder() const { return m_homeTrash; }

    // Writes info/NAME.trashinfo first (which reserves NAME), then renames the item to
    // files/NAME. On failure the info file is removed again and the item stays where it was.
    // Returns the item's place in the trash. The item's folder is opened without following a
    // link in any component (a link there fails the move with ELOOP), and the rename happens
    // relative to that descriptor. An item without a trash (on the file system that holds "/"
    // with the home on another, or one the home trash cannot take: a link there to another file
    // system, another mount) fails with the no-trash error of its volume, and nothing is made.
    Expected<QString, PlatformError> moveToTrash(const QString &path) const;
    // The same, with the identity check and the hooks of `guard`.
    Expected<QString, PlatformError> moveToTrash(const QString &path, const TrashMoveGuard &guard) const;

    // The refusal moveToTrash gives the item at `path`, asked ahead (before a confirmation), by
    // the same checks: no Trash by the rule, a top-directory Trash that cannot be had (someone
    // else's, a link, not makeable), a rename that would cross file systems, devices or mounts,
    // a mount table that cannot be read. Nothing when the move gets that far, and nothing where
    // it would fail for another reason first (the item or its folder cannot be read). Reads
    // statuses only; makes nothing.
    std::optional<PlatformError> noTrashFor(const QString &path) const;

    // The same, into a given trash folder. With a top directory the recorded original path is
    // relative to it (as a top-directory trash expects), and the folder, its files/ and its
    // info/ must be this user's own; without, the path is absolute.
    Expected<QString, PlatformError> moveIntoTrashFolder(const QString &path, const QString &trashFolder,
                                                         const QString &topDirectory = {},
                                                         const TrashMoveGuard &guard = {}) const;

    // Moves a trashed item back to `destinationPath` (never replacing anything there), then
    // removes its info file. Nothing on success. The destination folder must exist and is
    // opened without following a link in any component. `renamed` is called between the two
    // (tests stop a restore there).
    std::optional<PlatformError> restore(const QString &trashedPath, const QString &destinationPath,
                                         const std::function<void()> &renamed = {}) const;

    // The entry of an item directly inside a trash's files folder; nothing when the path is not
    // such an item or it has no info file.
    std::optional<TrashEntry> infoFor(const QString &trashedPath) const;

    // True for a path inside the files folder of the home trash or of a top-directory trash of
    // this user.
    bool isInsideTrashFiles(const QString &path) const;

    // Removes a trashed item (recursively, never following links) and then its info file.
    std::optional<PlatformError> permanentlyDelete(const QString &trashedPath) const;

    // The items of the home trash, by name; items without an info file are listed too.
    QList<TrashEntry> list() const;

    // Mount points of this process (MountPoints::current); nothing when the table cannot be read.
    static std::optional<QStringList> mountPoints();
    // The mount points listed in the text of a mountinfo file (octal escapes decoded).
    static QStringList mountPointsFrom(const QByteArray &mountInfo);
    // The longest mount point that holds `canonicalPath`.
    static QString mountPointFor(const QString &canonicalPath, const QStringList &mountPoints);

    // This user's trash on the file system of `topDirectory`, by the rule the privileged
    // daemon shares (Common/TrashRules.h): $topdir/.Trash/$uid where $topdir/.Trash is a real
    // folder with the sticky bit and that trash, its files/ and its info/ are missing or this
    // user's own real folders, else $topdir/.Trash-$uid. Creates the folders (0700) with their
    // files/ and info/ as needed; refuses folders that are links, not folders or someone
    // else's, files/ and info/ included.
    static Expected<QString, PlatformError> topDirectoryTrash(const QString &topDirectory);
    // What topDirectoryTrash answers, read from statuses only (making nothing): the folder it
    // would use, or the error it would give; each folder it would make must be one it may make.
    static Expected<QString, PlatformError> topDirectoryTrashAhead(const QString &topDirectory);

private:
    // The Trash the rule gives the item at the absolute `source`, or its no-trash error; nothing
    // where its folder cannot be resolved (errno set).
    std::optional<Expected<TrashRules::TrashFolder, PlatformError>> ruleFor(const QString &source) const;
    // The rule and every check of the move that needs nothing made, for the item at the absolute
    // `source` with the status `item`: the top directory of the Trash it goes to (empty: the
    // home Trash), or the refusal the move gives; nothing where its folder cannot be read
    // (errno set). The move and the ask-ahead both decide with it.
    std::optional<Expected<QString, PlatformError>> destinationFor(const QString &source,
                                                                   const struct stat &item) const;

    struct Location
    {
        QString trashFolder;
        QString topDirectory; // empty for the home trash
        QString name;
    };
    std::optional<Location> locate(const QString &trashedPath) const;

    QString m_homeTrash;
};
