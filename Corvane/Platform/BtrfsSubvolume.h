#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// What btrfs says about one subvolume: its UUID and its latest transaction id (generation).
struct BtrfsSubvolumeInfo
{
    QUuid uuid;
    quint64 generation = 0;

    bool operator==(const BtrfsSubvolumeInfo &) const = default;
};

// Reads the subvolume whose root folder is `path` (not followed when it is a link) with the
// unprivileged BTRFS_IOC_GET_SUBVOL_INFO request. Nothing when the folder cannot be opened
// (a snapshot folder only root may enter), is not a subvolume root, or lies on another file
// system. One system call; blocking only as far as the file system is.
std::optional<BtrfsSubvolumeInfo> readBtrfsSubvolume(const QString &path);
