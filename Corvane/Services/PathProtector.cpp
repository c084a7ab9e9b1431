/*
 * Decides from path text whether an item may be cleaned, and separately walks the disk for
 * symbolic links on the way to it. The constructor fixes the home and two lists that the text test
 * reads: subtrees refused whole, and folders refused only as themselves. Neither test calls the
 * other, so a path that passes the text test can still lead through a link.
 */
#include "Services/PathProtector.h"

#include "Platform/FileStat.h"
#include "Platform/Paths.h"
#include "Platform/UserDirs.h"
#include "Services/SpotlightCachePolicy.h"

PathProtector::PathProtector(const QString &home)
    : m_home(Paths::standardize(home)), m_protectedSubpaths(protectedHomeSubpaths())
{
    // With a relative home no user folders are read, and the text test can then accept nothing but
    // search-index caches.
    if (!m_home.startsWith(QLatin1Char('/')))
        return;
    const QMap<QString, QString> configured = UserDirs::read(m_home);
    for (auto it = configured.begin(); it != configured.end(); ++it) {
        // Like Downloads, the download folder is a place to look for large files, not
        // personal data: only the folder itself stays.
        QStringList &list = it.key() == QLatin1String(UserDirs::download) ? m_protectedFolders : m_protectedSubpaths;
        // A configured name equal to a built-in one, such as "Documents", is not added twice.
        if (!list.contains(it.value()))
            list.append(it.value());
    }
}

const QStringList &PathProtector::protectedHomeSubpaths()
{
    static const QStringList subpaths{
        QStringLiteral(".ssh"),
        QStringLiteral("Desktop"),
        QStringLiteral("Documents"),
        QStringLiteral("Library/Application Support/AddressBook"),
        QStringLiteral("Library/Application Support/MobileSync"),
        QStringLiteral("Library/Application Support/com.apple.TCC"),
        QStringLiteral("Library/Cookies"),
        QStringLiteral("Library/Keychains"),
        QStringLiteral("Library/Mobile Documents"),
        QStringLiteral("Movies"),
        QStringLiteral("Music"),
        QStringLiteral("Pictures"),
        // The same on Linux: the XDG personal folders by their English names (Downloads
        // stays out, as on macOS) and the stores of keys, passwords and certificates.
        QStringLiteral(".gnupg"),
        QStringLiteral(".local/share/keyrings"),
        QStringLiteral(".password-store"),
        QStringLiteral(".pki"),
        QStringLiteral("Public"),
        QStringLiteral("Templates"),
        QStringLiteral("Videos"),
    };
    return subpaths;
}

const QStringList &PathProtector::homeLevelLogFiles()
{
    static const QStringList files{QStringLiteral(".xsession-errors"), QStringLiteral(".xsession-errors.old")};
    return files;
}

bool PathProtector::isCleanable(const QString &path) const
{
    const QString target = Paths::standardize(path);
    // This comes before the home checks because these caches may lie outside the home.
    if (SpotlightCachePolicy::contains(target, m_home))
        return true;
    // Without an absolute home there is no inside.
    if (!m_home.startsWith(QLatin1Char('/')) || target == m_home)
        return false;
    if (!target.startsWith(m_home + QLatin1Char('/')))
        return false;
    const QString relative = target.mid(m_home.size() + 1);
    const QStringList pieces = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() == 1 && homeLevelLogFiles().contains(pieces.first()))
        return true;
    if (pieces.size() < 2)
        return false;
    // A remaining ".." would defeat the prefix tests below: "Library/../Documents/x" does not
    // start with "Documents/" yet leads there.
    if (pieces.contains(QLatin1String("..")))
        return false;
    // This matters for a download folder set deeper, such as "Data/Loads": it is refused here
    // while "Data/Loads/a.iso" goes on. A one-level folder has already failed the depth test.
    if (m_protectedFolders.contains(relative))
        return false;
    for (const QString &subpath : m_protectedSubpaths) {
        // The added slash keeps the match on whole names: "Music/a" is refused, "Musical/a" is
        // not.
        if (relative == subpath || relative.startsWith(subpath + QLatin1Char('/')))
            return false;
    }
    return true;
}

bool PathProtector::containsSymbolicLink(const QString &path) const
{
    const QString target = Paths::standardize(path);
    if (!target.startsWith(QLatin1Char('/')))
        return true;
    QString boundary = QStringLiteral("/");
    if (target == m_home || target.startsWith(m_home + QLatin1Char('/')))
        boundary = m_home;
    else if (const auto entry = SpotlightCachePolicy::entryContaining(target, m_home))
        boundary = entry->root;

    QString current = target;
    for (;;) {
        // Testing before the lstat leaves the boundary itself unexamined: for "/home/u/a/b" with
        // home "/home/u", only "b" and "a" are looked at. The "/" test ends the climb if the
        // boundary is never met.
        if (current == boundary || current == QLatin1String("/"))
            return false;
        if (const auto info = FileStat::info(current); info && info->isSymbolicLink())
            return true;
        current = Paths::parent(current);
    }
}
