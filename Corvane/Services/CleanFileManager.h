#pragma once

#include "Foundation/Expected.h"
#include "Platform/FileStat.h"
#include "Platform/PlatformError.h"
#include "Platform/Trash.h"

#include <QString>

#include <memory>
#include <optional>

// Every read of file attributes, existence test and move that the clean engine makes goes
// through one of these, so tests can stand in for the file system where a fixture cannot.
// The default works on the real file system and the given Trash. Stateless apart from the
// Trash location; safe from any thread.
class CleanFileManager
{
public:
    // The user's home Trash as it is located now ($XDG_DATA_HOME/Trash).
    CleanFileManager();
    explicit CleanFileManager(Trash trash);
    virtual ~CleanFileManager();

    const Trash &trash() const { return m_trash; }

    // Whether something exists at the path, following a final symbolic link (a dangling link
    // counts as nothing).
    virtual bool exists(const QString &path) const;

    // Whether the entry itself is a symbolic link; nothing when it cannot be examined.
    virtual std::optional<bool> isSymbolicLink(const QString &path) const;

    // The entry's own attributes (a final link is not followed), or the read error.
    virtual Expected<FileStat::Info, PlatformError> attributes(const QString &path) const;

    // Moves the item into the Trash; its place there (absent when none is known), or the error.
    virtual Expected<std::optional<QString>, PlatformError> moveToTrash(const QString &path) const;
    // The same with the Trash's identity check and hooks (see TrashMoveGuard); the clean engine
    // moves through this one.
    virtual Expected<std::optional<QString>, PlatformError> moveToTrashGuarded(const QString &path,
                                                                               const TrashMoveGuard &guard) const;

    // Moves a trashed item back to `destination`, never replacing anything there, and removes
    // its info file. Nothing on success.
    virtual std::optional<PlatformError> restoreFromTrash(const QString &trashedPath, const QString &destination) const;

    // Creates the folder and its missing parents with default rights, one component at a time
    // and never following a link; an existing folder is no error.
    virtual std::optional<PlatformError> createFolders(const QString &path) const;

private:
    Trash m_trash;
};
