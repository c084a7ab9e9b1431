#pragma once

#include "Foundation/Expected.h"
#include "Models/CleanRecord.h"
#include "Services/CleanJournal.h"
#include "Models/IPhoneBackup.h"
#include "Platform/Trash.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One listing of the backup root.
struct IPhoneBackupScanResult
{
    QList<IPhoneBackup> backups;         // in scan order (IPhoneBackups::scanOrder)
    bool rootExists = false;             // something is at the root's path, a folder or not
    std::optional<QString> errorMessage; // looked up; absent on success
    // False when the listing was stopped: `backups` holds only what was found until then.
    bool isComplete = true;

    bool operator==(const IPhoneBackupScanResult &) const = default;
};

// Why a backup was not moved to the Trash.
struct IPhoneBackupStoreError
{
    enum class Kind {
        trashFailed, // the move itself failed; `detail` is the system's description
        invalidPath, // not a real folder directly below the root, or changed since listed
        missing,     // gone before the move
    };
    Kind kind = Kind::trashFailed;
    QString detail;

    // "移到废纸篓失败：%@", "备份路径校验失败，未删除。" or "备份已被移动或删除。" (looked up).
    QString errorDescription() const;

    bool operator==(const IPhoneBackupStoreError &) const = default;
};

// The local device backups below one root folder: listing them and moving one to the Trash.
// Stateless and blocking (file-system reads, folder walks): run it off the main thread. It
// never writes into a backup and never deletes anything.
namespace IPhoneBackupStore {

inline constexpr const char *ruleID = "iphone.backup";
// A backup's property lists are read only when they are regular files (not followed) of at
// most this size; anything else counts as absent.
inline constexpr qint64 maximumPropertyListBytes = 32 * 1024 * 1024;

// "Library/Application Support/MobileSync/Backup" below a home folder.
QString rootIn(const QString &home);

// Lists the folders directly below `root` (hidden entries, links and files are skipped),
// each described from its Info.plist and Manifest.plist and measured. `isCancelled` (may
// be empty) is polled before each folder and during its size walk; once it answers true the
// listing returns what it found so far, marked incomplete. A folder that disappears or is
// replaced while it is read is left out. Never fails: failures are the result's message.
IPhoneBackupScanResult scan(const QString &root, const std::function<bool()> &isCancelled = {});

// A real folder (not a link, nothing between it and the root a link) directly below the
// root, with a proper name.
bool isValidBackupFolder(const QString &folder, const QString &root);

// Moves the backup's folder to the Trash when it passes isValidBackupFolder and is still the
// folder that was listed (device and inode); the move never follows a link. The operation
// holds one record ("iphone.backup", bigFile, the device name as display name). The record
// reaches the journal ahead of the move and the operation takes its id.
Expected<CleanOperation, IPhoneBackupStoreError> moveToTrash(const IPhoneBackup &backup, const QString &root,
                                                             const Trash &trash, CleanJournal &journal);

} // namespace IPhoneBackupStore
