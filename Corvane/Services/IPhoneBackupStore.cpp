/*
 * Lists the device backups below one root folder and moves a chosen one to the Trash. scan takes
 * the root's folders with their file identity, reads two property lists and the size of each, and
 * keeps a folder only if its identity still matches afterwards. That identity travels inside the
 * IPhoneBackup to moveToTrash, which passes it on as a guard, so the move is tied to the folder
 * that was listed and not merely to its path. moveToTrash runs isValidBackupFolder first, then
 * journals the move around the trash call and turns low-level errors into the store's three kinds.
 */
#include "Services/IPhoneBackupStore.h"

#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/FileIO.h"
#include "Platform/Paths.h"
#include "Platform/PropertyList.h"
#include "Services/FileSize.h"
#include "Services/PathProtector.h"
#include "Platform/NativePath.h"

#include <QUuid>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>

namespace IPhoneBackupStore {

namespace {

// A missing, oversized, linked or malformed file gives an empty map instead of an error, so one
// bad property list does not drop the backup from the listing.
QVariantMap readDictionary(const QString &path)
{
    const auto info = FileStat::info(path);
    if (!info || !info->isRegularFile() || info->size > maximumPropertyListBytes)
        return {};
    // The limit and the link refusal are repeated here because the file can change between the
    // check above and this read.
    const auto data = FileIO::readAll(path, maximumPropertyListBytes, FileIO::FinalLink::refuse);
    if (!data)
        return {};
    return PropertyList::parseDictionary(data.value()).value_or(QVariantMap());
}

// A folder as it was at listing time; scan compares the identity again after its slow reads.
struct Child
{
    QString name;
    FileStat::Identity identity;
};

// The root's folders (not links, not hidden) in the order the system lists them; nothing when
// the root cannot be listed.
std::optional<QList<Child>> listFolders(const QString &root)
{
    // O_DIRECTORY makes the open fail for anything but a folder. A root that is itself a link is
    // still followed, which scan relies on.
    const int fd = ::open(NativePath::encode(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // On success the stream owns fd and closedir releases it; only when fdopendir fails must fd be
    // closed by hand.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return std::nullopt;
    }
    QList<Child> children;
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        // The leading dot test also drops "." and "..".
        if (entry->d_name[0] == '.')
            continue;
        // Looked up relative to the open folder, so the entry examined belongs to the folder being
        // listed even if the root's path changes meanwhile.
        const auto info = FileStat::infoAt(::dirfd(dir), entry->d_name);
        if (!info || !info->isDirectory())
            continue;
        children.append({NativePath::decode(entry->d_name), info->identity});
    }
    const bool failed = errno != 0;
    ::closedir(dir);
    if (failed)
        return std::nullopt;
    return children;
}

// Walks from the outer error down its underlying chain and returns the first POSIX code. A wrapper
// from another domain around ENOENT thus yields ENOENT; a chain without a POSIX error yields 0,
// which lands in the caller's default case.
int posixCode(const PlatformError &error)
{
    for (const PlatformError *e = &error; e; e = e->underlying.get()) {
        if (e->domain == QLatin1String(ErrorDomain::posix))
            return int(e->code);
    }
    return 0;
}

} // namespace

QString rootIn(const QString &home)
{
    return Paths::join(home, QStringLiteral("Library/Application Support/MobileSync/Backup"));
}

IPhoneBackupScanResult scan(const QString &root, const std::function<bool()> &isCancelled)
{
    IPhoneBackupScanResult result;
    const auto rootInfo = FileStat::info(root);
    // The "/." suffix makes the system resolve a linked root to its target. A dangling link leaves
    // this empty while rootInfo is set, so the result says the root exists but reports that it is
    // not a folder.
    const auto followed =
        rootInfo && rootInfo->isSymbolicLink() ? FileStat::info(root + QStringLiteral("/.")) : rootInfo;
    if (!rootInfo)
        return result;
    result.rootExists = true;
    if (!followed || !followed->isDirectory()) {
        result.errorMessage = localizedText(QStringLiteral("备份路径不是目录。"));
        return result;
    }
    const auto children = listFolders(root);
    if (!children) {
        result.errorMessage = localizedText(QStringLiteral("无法读取备份目录，请检查文件夹的访问权限。"));
        return result;
    }
    // An empty std::function would throw when called, so it is tested first and counts as never
    // cancelled.
    const auto cancelled = [&isCancelled] { return isCancelled && isCancelled(); };
    for (const Child &child : *children) {
        if (cancelled()) {
            result.isComplete = false;
            break;
        }
        const QString folder = Paths::join(root, child.name);
        const auto metadata =
            IPhoneBackupMetadata::parse(readDictionary(Paths::join(folder, QStringLiteral("Info.plist"))),
                                        readDictionary(Paths::join(folder, QStringLiteral("Manifest.plist"))));
        const FileSize::DirectoryStats stats = FileSize::directoryStats(folder, cancelled);
        // Asked again because a size walk stopped halfway gives a partial total; this backup is
        // dropped rather than listed with too small a size.
        if (cancelled()) {
            result.isComplete = false;
            break;
        }
        // Moved away or replaced while it was read: not listed.
        const auto now = FileStat::info(folder);
        if (!now || !now->isDirectory() || now->identity != child.identity)
            continue;
        IPhoneBackup backup;
        backup.id = child.name;
        backup.url = folder;
        backup.deviceName = metadata.deviceName;
        backup.model = metadata.model;
        backup.osVersion = metadata.osVersion;
        backup.lastBackup = metadata.lastBackup;
        backup.bytes = stats.bytes;
        backup.isEncrypted = metadata.isEncrypted;
        // moveToTrash later builds its guard from this value.
        backup.identity = child.identity;
        result.backups.append(std::move(backup));
    }
    // Stable, so backups that scanOrder ranks equal keep the order in which the system listed
    // them.
    std::stable_sort(result.backups.begin(), result.backups.end(), IPhoneBackups::scanOrder);
    return result;
}

// Both paths are standardized before comparing, so the test is on the immediate parent: with root
// /h/Backup, /h/Backup/a passes this step, while /h/Backup/a/b has the parent /h/Backup/a and is
// refused. The file system is consulted only after these text checks.
bool isValidBackupFolder(const QString &folder, const QString &root)
{
    const QString standardFolder = Paths::standardize(folder);
    const QString standardRoot = Paths::standardize(root);
    if (Paths::parent(standardFolder) != standardRoot)
        return false;
    const QString name = Paths::lastComponent(standardFolder);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    const auto info = FileStat::info(standardFolder);
    if (!info || !info->isDirectory())
        return false;
    return !PathProtector(standardRoot).containsSymbolicLink(standardFolder);
}

Expected<CleanOperation, IPhoneBackupStoreError> moveToTrash(const IPhoneBackup &backup, const QString &root,
                                                             const Trash &trash, CleanJournal &journal)
{
    using Kind = IPhoneBackupStoreError::Kind;
    if (!isValidBackupFolder(backup.url, root))
        return Unexpected{IPhoneBackupStoreError{Kind::invalidPath, {}}};
    if (!FileStat::exists(backup.url))
        return Unexpected{IPhoneBackupStoreError{Kind::missing, {}}};
    CleanRecord record;
    record.id = QUuid::createUuid();
    record.originalPath = backup.url;
    // The size measured by scan; the folder is not walked again before the move.
    record.size = backup.bytes;
    record.ruleID = QString::fromLatin1(ruleID);
    record.category = JunkCategory::bigFile;
    record.ruleTitle = localizedText(QStringLiteral("iPhone 备份"));
    record.displayName = backup.deviceName;
    TrashMoveGuard guard;
    // Device and inode from the listing: a different folder put at the same path since then does
    // not match.
    guard.expected = TrashMoveGuard::Identity{backup.identity.device, backup.identity.inode};
    // The journal gets the record before the callback moves anything, so an interrupted move
    // leaves a trace. The callback must use the guard it is handed, not the local one.
    const auto moved = CleanJournal::moveWrittenAhead(journal, record, guard, [&](const TrashMoveGuard &written) {
        return trash.moveToTrash(backup.url, written);
    });
    if (!moved) {
        // Nothing moved: the intent alone records nothing at recovery.
        switch (posixCode(moved.error())) {
        // Both mean the path no longer leads to the listed folder, so they are reported like a
        // failed path check and not as a system failure.
        case ESTALE:
        case ELOOP:
            return Unexpected{IPhoneBackupStoreError{Kind::invalidPath, {}}};
        case ENOENT:
            return Unexpected{IPhoneBackupStoreError{Kind::missing, {}}};
        default:
            return Unexpected{IPhoneBackupStoreError{Kind::trashFailed, moved.error().localizedDescription}};
        }
    }
    // The move can succeed without telling where the folder ended up; the empty path is stored as
    // no path.
    record.trashedPath = moved.value().isEmpty() ? std::nullopt : std::optional<QString>(moved.value());
    record.state = CleanRecord::State::trashed;
    // The record must carry its final state and Trash path before it is finished, and the sync
    // follows so that it covers the finished entry.
    CleanJournal::finish(journal, record);
    journal.sync();
    CleanOperation operation;
    operation.id = journal.operationID();
    operation.date = QDateTime::currentDateTimeUtc();
    operation.records = {record};
    operation.bytes = backup.bytes;
    return operation;
}

} // namespace IPhoneBackupStore

QString IPhoneBackupStoreError::errorDescription() const
{
    // Without a default case, compilers can warn when a new Kind is added; missing shares the
    // return below the switch.
    switch (kind) {
    case Kind::trashFailed:
        return formatText(localizedText(QStringLiteral("移到废纸篓失败：%@")), {detail});
    case Kind::invalidPath:
        return localizedText(QStringLiteral("备份路径校验失败，未删除。"));
    case Kind::missing:
        break;
    }
    return localizedText(QStringLiteral("备份已被移动或删除。"));
}
