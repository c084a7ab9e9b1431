#pragma once

#include "Foundation/Expected.h"
#include "Models/JunkItem.h"
#include "Platform/PlatformError.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class CleanFileManager;

// The identity of an item when it was planned. For folders and packages only the file
// system, the file number and the creation date count, so changes inside a folder leave
// its snapshot alone; regular files also carry their size and modification date.
struct CleanFileSnapshot
{
    quint64 device = 0;
    quint64 inode = 0;
    std::optional<QDateTime> created;
    std::optional<quint64> size;       // regular files only
    std::optional<QDateTime> modified; // regular files only

    bool operator==(const CleanFileSnapshot &) const = default;

    // Reads the entry at the path itself (a final link is not followed). The error is the
    // platform's read error, or a clean safety error when the identity is missing.
    static Expected<CleanFileSnapshot, PlatformError> capture(const QString &path, const CleanFileManager &fileManager);
};

// The engine's own refusals as error records; the description is the user text.
namespace CleanSafetyError {
inline constexpr char domain[] = "CorvaneCleanSafetyError";
PlatformError make(const QString &message);
} // namespace CleanSafetyError

// What a clean will do: the items that may be moved, each with its identity when planned,
// and the items that will be skipped with the reason shown to the user. Every requested item
// is in exactly one of the two lists, both in request order. A plain value.
struct CleanPlan
{
    struct Skip
    {
        JunkItem item;
        QString reason; // localised

        bool operator==(const Skip &) const = default;
    };

    QList<JunkItem> allowed;
    QList<Skip> skipped;
    QHash<QUuid, CleanFileSnapshot> fileSnapshots; // one per allowed item, by item id

    bool operator==(const CleanPlan &) const = default;

    qint64 allowedBytes() const; // saturating sum of the allowed items' sizes
};

size_t qHash(const CleanPlan::Skip &skip, size_t seed = 0) noexcept;
