#pragma once

// The user's home Trash as the Trash page sees it: the entries directly inside its "files"
// folder, their sizes, dates and identities, and their permanent removal.
//
// Everything here blocks on the file system and runs on a pool thread; nothing touches
// model state. Removal never follows a link and cannot be redirected: the "files" folder is
// opened once, every entry is removed relative to folder descriptors, folders are opened with
// O_NOFOLLOW | O_DIRECTORY, and device and inode of what is about to go are compared with
// what was seen (the listing's identity for an entry, the preceding status read for what is
// inside it) right before each removal.

#include "Foundation/CancellationToken.h"
#include "Common/SablewickWire.h"
#include "Platform/PlatformError.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

class CleanJournal;

// One entry directly inside the Trash's "files" folder.
struct TrashItem
{
    QUuid id;                                  // new for every entry of every listing
    QString url;                               // absolute path of the entry, as listed
    qint64 bytes = 0;                          // allocated bytes of the whole entry
    std::optional<QDateTime> modified;         // the entry's content modification date, when known
    bool isDirectory = false;                  // the entry itself; a link is not followed
    bool isUnreadable = false;                 // a folder that cannot be opened for reading: size unknown
    bool isPartial = false;                    // a folder with a part that could not be read: bytes too low
    std::optional<UninstallIdentity> identity; // none when its status could not be read
    QByteArray fileName;                       // the name as the folder holds it (bytes, maybe not UTF-8)
    // From its info file (files/NAME beside info/NAME.trashinfo): the last component of the
    // place it was trashed from, empty when no readable info file names one; and when.
    QString originalName;
    std::optional<QDateTime> deletionDate;

    bool operator==(const TrashItem &) const = default;

    // The stored name, the one every action uses.
    QString name() const;
    // The name the user knows it by, as shown (NativePath::display: a byte that is not UTF-8 as
    // "\xNN"): `originalName`, else the stored name. Never a name for a file operation.
    QString displayName() const;
    // `fileName`, else (an item made without it) the encoded form of `name()`.
    QByteArray nameBytes() const;
};

namespace TrashStore {

// The staging entries of the privileged daemon; never offered for privileged deletion.
inline constexpr const char *daemonStagingPrefix = ".Corvane-delete-";
// Entries examined per listing (and per privileged request).
inline constexpr int listingLimit = 1000;

// The "files" folder of the user's home Trash.
QString defaultFilesFolder();

struct Listing
{
    QList<TrashItem> items; // largest first; equal sizes in the folder's order
    bool permissionLimited = false;
};

// Lists the first `limit` entries of `filesFolder` (hidden and staging entries included),
// each with its own content modification date and what its info file records. An entry that is a folder this process
// cannot open for reading is marked unreadable (its size is not known). An unreadable Trash folder gives no items and
// `permissionLimited`; a missing one (no Trash yet) is an empty Trash.
Listing list(const QString &filesFolder, int limit = listingLimit);

// The standardized folder of a path equals the standardized `filesFolder`.
bool isDirectlyInside(const QString &path, const QString &filesFolder);

// What the removal of one entry did.
struct Removal
{
    TrashItem item;
    bool removed = false;
    // Why it was not removed: the Cocoa write-permission error for an entry outside the
    // folder, `UninstallPolicyError` (posix, targetChanged) when its identity could not be
    // read or no longer matches, else the file error of the first thing that could not go.
    std::optional<PlatformError> error;
    // Refused for lack of permission and still the same entry: offered for privileged
    // deletion with a new id and a fresh identity.
    std::optional<TrashItem> offer;
};

struct RemovalProgress
{
    int entriesDone = 0;
    int entryCount = 0;
    qint64 filesRemoved = 0; // files and folders removed so far, all entries together
    QString current;         // name of the entry being removed
};

using ProgressSink = std::function<void(const RemovalProgress &)>;

// Removes each item from `filesFolder` (itself, then its info file and its line in
// "directorysizes"), in order, each written ahead in `journal` (a deletion journal) and its
// outcome after. An item whose identity changed is skipped and reported; a cancelled token
// skips the items not yet begun (they fail as cancelled); once the journal cannot take a line,
// nothing more goes and the items left fail with its error. `progress` is called on this
// thread now and then. The caller discards the journal once this returns.
QList<Removal> remove(const QList<TrashItem> &items, const QString &filesFolder, CleanJournal &journal,
                      const ProgressSink &progress = {}, const CancellationToken *cancel = nullptr);

// Cocoa 257/513 or POSIX 13/1, along the chain of underlying errors (8 records at most);
// errors of the privileged path's own domain never count.
bool isPermissionFailure(const PlatformError &error);

// The text of "%@：%@" for a failed entry.
QString failureLine(const QString &name, const QString &description);
// "已彻底删除 %lld 项 · %@", with "，%lld 项失败" and the failure lines when there are any.
QString summaryMessage(qint64 removedCount, qint64 removedBytes, const QStringList &failureLines);

} // namespace TrashStore
