#include "Services/FullDiskAccess.h"

#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FullDiskAccessProbe::FullDiskAccessProbe() : FullDiskAccessProbe(defaultIsReadable, defaultExists) {}

FullDiskAccessProbe::FullDiskAccessProbe(FileTest isReadable, FileTest exists)
    : m_isReadable(isReadable ? std::move(isReadable) : FileTest(defaultIsReadable))
    , m_exists(exists ? std::move(exists) : FileTest(defaultExists))
{
}

QStringList FullDiskAccessProbe::probePaths()
{
    const QString home = HomeFolder::real();
    return {
        Paths::join(home, QStringLiteral("Library/Mail")),
        Paths::join(home, QStringLiteral("Library/Safari/History.db")),
        Paths::join(home, QStringLiteral("Library/Messages/chat.db")),
        Paths::join(home, QStringLiteral(".Trash")),
    };
}

FullDiskAccessState FullDiskAccessProbe::state() const
{
    bool sawUnreadable = false;
    for (const QString &path : probePaths()) {
        if (!m_exists(path))
            continue;
        if (m_isReadable(path))
            return FullDiskAccessState::granted;
        sawUnreadable = true;
    }
    return sawUnreadable ? FullDiskAccessState::denied : FullDiskAccessState::unknown;
}

bool FullDiskAccessProbe::defaultIsReadable(const QString &path)
{
    // O_NONBLOCK keeps a FIFO from blocking the open.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool FullDiskAccessProbe::defaultExists(const QString &path)
{
    struct stat st {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0;
}
