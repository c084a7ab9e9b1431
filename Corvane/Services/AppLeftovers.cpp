#include "Services/AppLeftovers.h"

#include "Foundation/Saturating.h"
#include "Foundation/UniqueFd.h"
#include "Platform/Paths.h"
#include "Services/FileSize.h"

#include <QFile>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>

namespace AppLeftovers {

namespace {

// The folder below `home` (relative path of plain names), opened without following a link
// in any of its components; -1 when that fails. The home folder itself is the system's.
int openBelowHome(const QString &home, const QString &relative)
{
    int folder = ::open(QFile::encodeName(home).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const QString &component : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (folder < 0)
            break;
        const int next =
            ::openat(folder, QFile::encodeName(component).constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(folder);
        folder = next;
    }
    return folder;
}

} // namespace

const std::array<Target, 11> &targets()
{
    static const std::array<Target, 11> table{{
        {"Library/Caches", "", "缓存"},
        {"Library/Application Support", "", "应用数据"},
        {"Library/Preferences", ".plist", "偏好设置"},
        {"Library/Saved Application State", ".savedState", "窗口状态"},
        {"Library/Logs", "", "日志"},
        {"Library/Containers", "", "容器"},
        {"Library/Group Containers", "", "共享容器"},
        {"Library/HTTPStorages", "", "网络缓存"},
        {"Library/WebKit", "", "网页数据"},
        {"Library/Application Scripts", "", "脚本"},
        {"Library/LaunchAgents", ".plist", "启动代理"},
    }};
    return table;
}

bool isUsableIdentifier(const QString &bundleID)
{
    return !bundleID.isEmpty() && bundleID != QLatin1String(".") && bundleID != QLatin1String("..")
           && !bundleID.contains(QLatin1Char('/')) && !bundleID.contains(QChar(u'\0'));
}

QList<AppLeftover> find(const QString &home, const QString &bundleID, const std::function<bool()> &isCancelled)
{
    if (!isUsableIdentifier(bundleID) || home.isEmpty())
        return {};
    QList<AppLeftover> found;
    for (const Target &target : targets()) {
        if (isCancelled && isCancelled())
            return {};
        const QString folder = QString::fromUtf8(target.folder);
        const QString name = bundleID + QString::fromUtf8(target.suffix);
        const UniqueFd parent(openBelowHome(home, folder));
        if (parent.get() < 0)
            continue;
        struct stat st;
        if (::fstatat(parent.get(), QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const FileStat::Info info = FileStat::fromStat(st);
        if (info.isSymbolicLink())
            continue;
        const QString path = Paths::join(Paths::join(home, folder), name);
        qint64 bytes = 0;
        if (info.isDirectory()) {
            bytes =
                FileSize::directoryStats(path, isCancelled ? FileSize::CancelTest(isCancelled) : FileSize::CancelTest())
                    .bytes;
        } else {
            bytes = info.allocatedSize;
        }
        if (bytes <= 0)
            continue;
        found.append({QUuid::createUuid(), path, bytes, QString::fromUtf8(target.kind), false, info.identity});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const AppLeftover &a, const AppLeftover &b) { return a.bytes > b.bytes; });
    return found;
}

qint64 selectedBytes(const QList<AppLeftover> &leftovers)
{
    qint64 total = 0;
    for (const AppLeftover &leftover : leftovers) {
        if (leftover.selected)
            total = saturatingAdd(total, leftover.bytes);
    }
    return total;
}

} // namespace AppLeftovers
