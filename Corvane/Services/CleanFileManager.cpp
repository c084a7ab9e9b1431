/*
 * Serves the clean engine's file questions from the real file system: tests and attributes come
 * from stat and FileStat, while moves in and out of the Trash go to the one Trash held by the
 * object. Failures come back as PlatformError values. Where the callee reports through errno, it
 * is read straight after the failed call, before anything else can change it.
 */
#include "Services/CleanFileManager.h"

#include "Foundation/UniqueFd.h"
#include "Platform/NoFollowPath.h"
#include "Platform/Paths.h"
#include "Platform/NativePath.h"

#include <cerrno>
#include <sys/stat.h>

CleanFileManager::CleanFileManager() = default;

CleanFileManager::CleanFileManager(Trash trash) : m_trash(std::move(trash)) { }

CleanFileManager::~CleanFileManager() = default;

bool CleanFileManager::exists(const QString &path) const
{
    struct stat st
    { };
    // Any failure of stat reads as nothing there, a denied parent folder as much as a missing
    // entry.
    return !path.isEmpty() && ::stat(NativePath::encode(path).constData(), &st) == 0;
}

std::optional<bool> CleanFileManager::isSymbolicLink(const QString &path) const
{
    const auto info = FileStat::info(path);
    if (!info)
        return std::nullopt;
    return info->isSymbolicLink();
}

Expected<FileStat::Info, PlatformError> CleanFileManager::attributes(const QString &path) const
{
    if (auto info = FileStat::info(path))
        return *info;
    return Unexpected{PlatformError::fromErrno(errno, PlatformError::FileOperation::read, path)};
}

Expected<std::optional<QString>, PlatformError> CleanFileManager::moveToTrash(const QString &path) const
{
    // The qualified call bypasses virtual dispatch: a subclass that overrides only the guarded
    // form leaves this one on the real Trash.
    return CleanFileManager::moveToTrashGuarded(path, TrashMoveGuard{});
}

Expected<std::optional<QString>, PlatformError> CleanFileManager::moveToTrashGuarded(const QString &path,
                                                                                     const TrashMoveGuard &guard) const
{
    auto moved = m_trash.moveToTrash(path, guard);
    if (!moved)
        return Unexpected{moved.error()};
    return std::optional<QString>(moved.value());
}

std::optional<PlatformError> CleanFileManager::restoreFromTrash(const QString &trashedPath,
                                                                const QString &destination) const
{
    return m_trash.restore(trashedPath, destination);
}

std::optional<PlatformError> CleanFileManager::createFolders(const QString &path) const
{
    // The descriptor only proves that the folder could be opened.
    UniqueFd folder(NoFollowPath::openOrCreateFolder(Paths::standardize(path), 0777));
    if (!folder.isValid())
        return PlatformError::fromErrno(errno, PlatformError::FileOperation::write, path);
    return std::nullopt;
}
