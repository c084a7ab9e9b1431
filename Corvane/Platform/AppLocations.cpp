/*
 * Works out the folders in which applications keep shared data, and reads the identifier from an
 * information property list. The desktop list builds on the XDG list, adds the Flatpak exports and
 * removes repeats. The environment is read again on each call, so no result outlives a change to
 * it.
 */
#include "Platform/AppLocations.h"

#include "Platform/Paths.h"
#include "Platform/PropertyList.h"

namespace AppLocations {

QStringList xdgDataFolders(const QString &home)
{
    QStringList folders;
    const QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset variable and a relative path both fail this test and lead to the default below the
    // home folder.
    if (dataHome.startsWith(QLatin1Char('/')))
        folders << dataHome;
    else
        folders << Paths::join(home, QStringLiteral(".local/share"));
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    // The defaults replace only an unset or empty variable; one that holds nothing but relative
    // paths adds no folder.
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (dir.startsWith(QLatin1Char('/')))
            folders << dir;
    }
    return folders;
}

QStringList desktopDataFolders(const QString &home)
{
    QStringList candidates = xdgDataFolders(home);
    candidates << Paths::join(home, QStringLiteral(".local/share/flatpak/exports/share"))
               << QStringLiteral("/var/lib/flatpak/exports/share");
    QStringList folders;
    for (const QString &folder : candidates) {
        // Standardised before comparing, so that different spellings of one path count as one; the
        // earliest position is kept.
        const QString standardized = Paths::standardize(folder);
        if (!folders.contains(standardized))
            folders << standardized;
    }
    return folders;
}

std::optional<QString> bundleIdentifier(const QString &infoPlistPath)
{
    const auto info = PropertyList::loadDictionary(infoPlistPath);
    if (!info)
        return std::nullopt;
    const QVariant identifier = info->value(QStringLiteral("CFBundleIdentifier"));
    // The type is checked because toString would also turn a number into text.
    if (identifier.typeId() != QMetaType::QString || identifier.toString().isEmpty())
        return std::nullopt;
    return identifier.toString();
}

} // namespace AppLocations
