#pragma once

#include <QString>
#include <QStringList>

// The safety gate for everything that is moved to the Trash. Both tests compare paths as
// text after lexical standardisation and never resolve symbolic links.
class PathProtector
{
public:
    // The home folder this protector guards; stored standardised.
    explicit PathProtector(const QString &home);

    const QString &home() const { return m_home; }

    // Personal-data folders below the home folder that are never cleaned, in order.
    static const QStringList &protectedHomeSubpaths();

    // Only items at least two levels below the home folder and outside the personal-data
    // folders qualify; the search-index cache folders qualify wherever they lie.
    bool isCleanable(const QString &path) const;

    // Whether the item, or any folder between it and its boundary (the home folder, the
    // private temporary area for the search-index caches, else "/"), is a symbolic link.
    // Each level is examined with lstat; nothing is followed. A level that cannot be
    // examined counts as no link. A relative path cannot be judged and counts as a link.
    bool containsSymbolicLink(const QString &path) const;

private:
    QString m_home;
};
