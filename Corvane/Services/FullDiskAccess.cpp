/*
 * Answers whether protected places can be read, in one of two ways fixed by the constructor. With
 * a Flatpak information path, state() looks only at what that file grants; without one, it tries
 * the probe paths with the two file tests. Nothing is cached, so each call sees the current state
 * of the disk.
 */
#include "Services/FullDiskAccess.h"

#include "Platform/FileIO.h"
#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Platform/NativePath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FullDiskAccessProbe::FullDiskAccessProbe() : FullDiskAccessProbe(standardFlatpakInfoPath()) { }

FullDiskAccessProbe::FullDiskAccessProbe(QString flatpakInfoPath)
    : m_flatpakInfoPath(std::move(flatpakInfoPath)), m_isReadable(defaultIsReadable), m_exists(defaultExists)
{ }

// Leaves m_flatpakInfoPath empty, which is what makes state() walk the protected places.
FullDiskAccessProbe::FullDiskAccessProbe(FileTest isReadable, FileTest exists)
    : m_isReadable(isReadable ? std::move(isReadable) : FileTest(defaultIsReadable)),
      m_exists(exists ? std::move(exists) : FileTest(defaultExists))
{ }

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
    if (!m_flatpakInfoPath.isEmpty())
        return sandboxHidesHome(m_flatpakInfoPath) ? FullDiskAccessState::denied : FullDiskAccessState::granted;
    bool sawUnreadable = false;
    for (const QString &path : probePaths()) {
        // A missing place proves nothing either way, so it must not count as unreadable.
        if (!m_exists(path))
            continue;
        if (m_isReadable(path))
            return FullDiskAccessState::granted;
        sawUnreadable = true;
    }
    // Reached only when nothing was readable. If just History.db exists and cannot be opened, the
    // answer is `denied`; if none of the places exists, it is `unknown`.
    return sawUnreadable ? FullDiskAccessState::denied : FullDiskAccessState::unknown;
}

bool FullDiskAccessProbe::defaultIsReadable(const QString &path)
{
    // O_NONBLOCK keeps a FIFO from blocking the open.
    const int fd = ::open(NativePath::encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // The cause of the failure is not examined: whatever makes the open fail counts as unreadable.
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool FullDiskAccessProbe::defaultExists(const QString &path)
{
    struct stat st
    { };
    return !path.isEmpty() && ::stat(NativePath::encode(path).constData(), &st) == 0;
}

// Scans the key file line by line and keeps separate switches for "home" and "host", since either
// grant alone shows the home folder.
bool FullDiskAccessProbe::flatpakGrantsHome(QByteArrayView flatpakInfo)
{
    bool home = false;
    bool host = false;
    bool inContext = false;
    for (const QByteArray &rawLine : flatpakInfo.toByteArray().split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (line.startsWith('[')) {
            // Each group header sets this anew, so a filesystems key in another group, or before
            // the first header, is ignored.
            inContext = line == "[Context]";
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inContext || equals <= 0 || line.left(equals).trimmed() != "filesystems")
            continue;
        for (const QByteArray &rawEntry : line.mid(equals + 1).split(';')) {
            QByteArray entry = rawEntry.trimmed();
            const bool negated = entry.startsWith('!');
            if (negated)
                entry.remove(0, 1);
            // "home:ro", "host:create" …: any access suffix still shows the folder.
            if (const qsizetype colon = entry.indexOf(':'); colon >= 0)
                entry.truncate(colon);
            // The last mention wins: "home:ro;!home" ends with `home` false, while "host;!home"
            // still grants through `host`. An entry for a subfolder, such as "~/Documents",
            // matches neither.
            if (entry == "home" || entry == "~" || entry == "~/")
                home = !negated;
            else if (entry == "host")
                host = !negated;
        }
    }
    return home || host;
}

bool FullDiskAccessProbe::sandboxHidesHome(const QString &flatpakInfoPath)
{
    if (!defaultExists(flatpakInfoPath))
        return false;
    const auto info = FileIO::readAll(flatpakInfoPath, 1 << 20);
    // Without readable content no grant can be shown, so the home folder counts as hidden.
    return !info || !flatpakGrantsHome(*info);
}
