#pragma once

#include <QString>

// Capacity of the volume that holds the user's home folder, in bytes.
struct VolumeInfo
{
    qint64 total = 0;
    qint64 available = 0; // what this user may still write
    qint64 free = -1;     // free blocks, the root reserve included; -1 when unknown

    bool operator==(const VolumeInfo &) const = default;
};

namespace SystemMetrics {

// The volume of the account's real home folder. Never fails: a field that cannot be read is 0.
VolumeInfo volumeInfo();

// The volume that holds `path`.
VolumeInfo volumeInfo(const QString &path);

} // namespace SystemMetrics
