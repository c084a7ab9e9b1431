#pragma once

#include "Foundation/Expected.h"
#include "Platform/PlatformError.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>

// Whole-file reads and writes for the program's own files (history, settings, caches,
// tables) and for small files read from outside. Callable from any thread.
namespace FileIO {

// Whether a symbolic link as the last component is followed. Files that only this program
// writes, in folders of its own (Trash info files, clean journals), refuse one; files that the
// user or the system may link (settings, history, desktop entries) follow it, as
// writeAtomically does.
enum class FinalLink { follow, refuse };

// The whole content of a regular file of at most `maximumSize` bytes. The file is opened
// without blocking, so a pipe or device under the name cannot stall the reader. Paths that
// begin with ":" name a Qt resource. Failures are Cocoa read errors for the path; a file
// past the cap fails as unreadable, wrapping EFBIG, with the cap in its diagnostics; a
// refused final link fails wrapping ELOOP.
Expected<QByteArray, PlatformError> readAll(const QString &path, qint64 maximumSize,
                                            FinalLink finalLink = FinalLink::follow);

// Replaces the file's content all at once: a temporary file in the same folder is written,
// flushed to disk and renamed over the file, and the folder is flushed. An existing file
// keeps its mode; a new one gets 0666 less the umask. A final symbolic link is followed: its
// target is replaced. On failure the old file is left as it was and the temporary file is
// removed. The folder is not created; one that takes no new file (missing, not writable)
// is what the error names.
std::optional<PlatformError> writeAtomically(const QString &path, const QByteArray &content);

// Removes what writes of `path` that never finished left behind (a process killed between
// writing its temporary file and renaming it): regular files beside `path` named as
// writeAtomically names its temporary files and last changed more than `minimumAgeSeconds`
// ago (a younger one may belong to a write still running). Links and other names stay. The
// number removed.
int sweepAtomicTemporaries(const QString &path, qint64 minimumAgeSeconds = 600);

// Moves a file that could not be read out of the way, keeping it for the user, as
// "<path>.damaged-<stamp>", then "-2", "-3", ... when that name is taken; nothing is ever
// replaced. The new path; nothing when the file was already gone.
Expected<std::optional<QString>, PlatformError> moveAside(const QString &path, const QString &stamp);

// Opens a regular file (a final link followed) by its path's bytes for reading through Qt's
// readers (images), without blocking on a FIFO or device; false when it is none or cannot be
// opened. Qt's own QFile(path) would re-encode the name and miss one that is not UTF-8.
bool openForReading(const QString &path, QFile &file);

// The names in the open folder `folderFd` (without "." and ".."), sorted; at most `limit`,
// taken in the folder's own order. The descriptor stays the caller's.
QStringList entryNames(int folderFd, int limit);
// The same for the folder at `path` (a final link followed); empty when it cannot be listed.
// Unlike QDir's listings, names that are not UTF-8 are listed (NativePath).
QStringList entryNames(const QString &folder, int limit);

} // namespace FileIO
