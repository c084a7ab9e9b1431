#pragma once

// The "directorysizes" cache of a freedesktop.org Trash folder: one line per trashed folder,
// "SIZE MTIME NAME" with NAME (the stored name) percent-encoded. An entry that leaves the
// Trash, restored or deleted, takes its line with it.

#include <QByteArray>
#include <QList>
#include <QString>

namespace TrashDirectorySizes {

// Drops the lines of the stored names `names` from the cache of the Trash folder open as
// `trashFd`, keeping every other byte as it was. The cache is replaced whole or not at all: the
// rest is written to a new file beside it and renamed over it, never through a link there. A
// missing cache, one that is not a regular file or is oversized, or one without such a line is
// left alone. Blocks on the file system.
void forget(int trashFd, const QList<QByteArray> &names);
// The same for the Trash folder at the absolute path `trashFolder` (the folder holding files/
// and info/), reached without following a link in any component.
void forget(const QString &trashFolder, const QList<QByteArray> &names);

// `content` without the lines of `names`, every other byte kept.
QByteArray withoutLines(const QByteArray &content, const QList<QByteArray> &names);

} // namespace TrashDirectorySizes
