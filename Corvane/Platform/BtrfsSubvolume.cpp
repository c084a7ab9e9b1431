/*
 * Asks btrfs for the UUID and generation of one folder's subvolume, through a descriptor that
 * closes itself on each way out. A folder that cannot be opened, a refused request and a null UUID
 * all give the same empty result.
 */
#include "Platform/BtrfsSubvolume.h"

#include "Foundation/UniqueFd.h"
#include "Platform/NativePath.h"

#include <QByteArray>

#include <cstring>
#include <fcntl.h>
#include <linux/btrfs.h>
#include <sys/ioctl.h>

std::optional<BtrfsSubvolumeInfo> readBtrfsSubvolume(const QString &path)
{
    const QByteArray encoded = NativePath::encode(path);
    const UniqueFd fd(::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.isValid())
        return std::nullopt;
    btrfs_ioctl_get_subvol_info_args info{};
    if (::ioctl(fd.get(), BTRFS_IOC_GET_SUBVOL_INFO, &info) != 0)
        return std::nullopt;
    // These are the sixteen raw UUID bytes, not text, in the byte order that fromRfc4122 expects.
    QByteArray uuidBytes(reinterpret_cast<const char *>(info.uuid), BTRFS_UUID_SIZE);
    const QUuid uuid = QUuid::fromRfc4122(uuidBytes);
    if (uuid.isNull())
        return std::nullopt;
    return BtrfsSubvolumeInfo{uuid, info.generation};
}
