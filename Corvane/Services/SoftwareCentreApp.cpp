/*
 * Finds the gnome-software program through its desktop entry and starts it on one application's
 * page. `find` reads the entry folder by folder and turns it into a program path that is checked
 * on disk; `findInstalled` feeds it the session's folders and the PATH lookup. The caller keeps
 * the path and passes it to `openDetails`, which hands it to the launcher.
 */
#include "Services/SoftwareCentreApp.h"

#include "Platform/AppLocations.h"
#include "Platform/FileIO.h"
#include "Platform/FileStat.h"
#include "Platform/Flatpak.h"
#include "Platform/HomeFolder.h"
#include "Platform/NativePath.h"
#include "Platform/Paths.h"
#include "Services/SystemMonitorApp.h"

#include <QStandardPaths>

#include <unistd.h>

namespace SoftwareCentreApp {

namespace {

constexpr qint64 maximumEntryBytes = 256 * 1024;

} // namespace

std::optional<QString> find(const QStringList &applicationFolders,
                            const std::function<QString(const QString &name)> &findExecutable)
{
    for (const QString &folder : applicationFolders) {
        const auto entry =
            FileIO::readAll(Paths::join(folder, QStringLiteral("org.gnome.Software.desktop")), maximumEntryBytes);
        if (!entry)
            continue;
        // The first folder that has the entry decides, also when it hides it.
        const QMap<QString, QString> keys = SystemMonitorApp::desktopEntryKeys(entry.value());
        if (keys.value(QStringLiteral("Type")) != QLatin1String("Application")
            || keys.value(QStringLiteral("Hidden")).trimmed() == QLatin1String("true"))
            return std::nullopt;
        QString program = keys.value(QStringLiteral("TryExec")).trimmed();
        // Exec carries arguments, so just its first word is taken: "gnome-software %U" gives
        // "gnome-software".
        if (program.isEmpty())
            program = keys.value(QStringLiteral("Exec")).section(u' ', 0, 0, QString::SectionSkipEmpty);
        // The name is tested before the lookup, so an entry that starts through a wrapper, such as
        // "/usr/bin/flatpak run …", gives nothing.
        if (Paths::lastComponent(program) != QLatin1String("gnome-software"))
            return std::nullopt;
        if (!program.startsWith(u'/'))
            program = findExecutable ? findExecutable(program) : QString();
        // X_OK also succeeds on a folder that may be searched, hence the separate file test.
        if (program.isEmpty() || !FileStat::leadsToFile(program)
            || ::access(NativePath::encode(program).constData(), X_OK) != 0)
            return std::nullopt;
        return program;
    }
    return std::nullopt;
}

std::optional<QString> findInstalled()
{
    QStringList folders;
    for (const QString &data : AppLocations::xdgDataFolders(HomeFolder::real()))
        folders << Paths::join(data, QStringLiteral("applications"));
    return find(folders, [](const QString &name) { return QStandardPaths::findExecutable(name); });
}

bool openDetails(const QString &program, const QString &appId, const Launcher &launcher)
{
    if (!launcher || program.isEmpty() || !Flatpak::isValidAppID(appId))
        return false;
    return launcher(program, {QStringLiteral("--details=") + appId});
}

} // namespace SoftwareCentreApp
