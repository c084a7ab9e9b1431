#include "Platform/SystemMetrics.h"

#include "Platform/HomeFolder.h"
#include "Foundation/Saturating.h"

#include <QFile>

#include <sys/statvfs.h>

namespace SystemMetrics {

VolumeInfo volumeInfo()
{
    return volumeInfo(HomeFolder::real());
}

// Available space is f_bavail: what an unprivileged process may still fill. Linux keeps no
// purgeable space that could be counted on top, and the root reserve (f_bfree − f_bavail)
// is out of this user's reach.
VolumeInfo volumeInfo(const QString &path)
{
    struct statvfs vfs {};
    if (path.isEmpty() || ::statvfs(QFile::encodeName(path).constData(), &vfs) != 0)
        return {};
    const unsigned long long unit = vfs.f_frsize ? vfs.f_frsize : vfs.f_bsize;
    return {saturatingMulUnsigned(vfs.f_blocks, unit), saturatingMulUnsigned(vfs.f_bavail, unit),
            saturatingMulUnsigned(vfs.f_bfree, unit)};
}

} // namespace SystemMetrics
