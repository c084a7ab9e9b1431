#pragma once

#include <QString>
#include <QStringList>

// The safety gate for everything that is moved to the Trash. Both tests compare paths as
// text after lexical standardisation and never resolve symbolic links.
class PathProtector
{
public:
    // The home folder this protector guards; stored standardised. Reads the home's XDG
    // personal folders (.config/user-dirs.dirs) once, here.
    explicit PathProtector(const QString &home);

    const QString &home() const { return m_home; }

    // Personal-data folders below any home folder that are never cleaned, in order: the
    // macOS ones, then the English XDG personal folders and the Linux secret stores.
    static const QStringList &protectedHomeSubpaths();

    // Those of this home: protectedHomeSubpaths() followed by the XDG personal folders the
    // home configures under other (localised) names, the download folder excepted.
    const QStringList &protectedSubpaths() const { return m_protectedSubpaths; }

    // Files directly in the home folder that are the graphical session's logs, not personal
    // data (.xsession-errors and its .old); the only items one level below the home that
    // qualify.
    static const QStringList &homeLevelLogFiles();

    // Only items at least two levels below the home folder (or one of homeLevelLogFiles) and
    // outside the personal-data folders qualify; the search-index cache folders qualify wherever they lie. The
    // configured download folder itself never qualifies, its contents do (as in Downloads).
    bool isCleanable(const QString &path) const;

    // Whether the item, or any folder between it and its boundary (the home folder, the
    // private temporary area for the search-index caches, else "/"), is a symbolic link.
    // Each level is examined with lstat; nothing is followed. A level that cannot be
    // examined counts as no link. A relative path cannot be judged and counts as a link.
    bool containsSymbolicLink(const QString &path) const;

private:
    QString m_home;
    QStringList m_protectedSubpaths;
    QStringList m_protectedFolders; // protected themselves, not their contents
};
