#pragma once

#include "Models/JunkItem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Builders for duplicate-scanner fixtures; each creates missing parent folders.

// Deterministic pseudo-random content: equal seeds give equal bytes, different seeds differ
// from the first byte on.
QByteArray duplicatesContent(qint64 size, quint32 seed);

// Writes the content to the path and sets its modification time (seconds since the epoch,
// when given); returns the path.
QString duplicatesWriteFile(const QString &path, const QByteArray &content, qint64 modifiedSeconds = -1);

// A sparse file of `size` zero bytes that occupies (almost) no blocks.
QString duplicatesWriteSparseFile(const QString &path, qint64 size);

bool duplicatesSetModified(const QString &path, qint64 secondsSinceEpoch);
bool duplicatesMakeHardLink(const QString &existing, const QString &link);
bool duplicatesMakeSymbolicLink(const QString &target, const QString &link);

// --- Duplicate cleaning and the duplicates model

// A copy item as the search gives it: the file at `path` (its current allocated size and
// modification date) with `keeper` as its kept file; the keeper is left out when empty.
JunkItem duplicatesCopyItem(const QString &path, const QString &keeper, qint64 relatedCount = 1);

// Writes a kept file and copies of the same content below `home` (paths relative to it);
// returns the copy items, in order.
QList<JunkItem> duplicatesWriteSet(const QString &home, const QString &keeper, const QStringList &copies, qint64 size,
                                   quint32 seed);
