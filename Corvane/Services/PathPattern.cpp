#include "Services/PathPattern.h"

#include "Foundation/TextCompare.h"
#include "Platform/NativePath.h"

#include <algorithm>

#include <dirent.h>

namespace {

// Whether `name` is matched as a whole by `component`, where "*" stands for any run of bytes
// (the empty one included) and every other byte for itself. Both sides are compared as the
// names' bytes, so a byte that is not UTF-8 is one byte, never the "\xNN" it is shown as; a
// literal run of UTF-8 matches only whole characters, as UTF-8 never starts one inside another.
bool bytesMatch(const QByteArray &component, const QByteArray &name)
{
    qsizetype p = 0;
    qsizetype n = 0;
    qsizetype star = -1; // the last "*" seen, and where its run ends in the name so far
    qsizetype starEnd = 0;
    while (n < name.size()) {
        if (p < component.size() && component[p] == '*') {
            star = p++;
            starEnd = n;
        } else if (p < component.size() && component[p] == name[n]) {
            ++p;
            ++n;
        } else if (star >= 0) {
            p = star + 1;
            n = ++starEnd;
        } else {
            return false;
        }
    }
    while (p < component.size() && component[p] == '*')
        ++p;
    return p == component.size();
}

QString appendComponent(const QString &base, const QString &component)
{
    if (base.endsWith(QLatin1Char('/')))
        return base + component;
    return base + QLatin1Char('/') + component;
}

// The names in a folder as their bytes, hidden ones included; empty when it cannot be listed.
QList<QByteArray> listFolder(const QString &folder)
{
    QList<QByteArray> names;
    DIR *dir = ::opendir(NativePath::encode(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        names.append(QByteArray(name));
    }
    ::closedir(dir);
    return names;
}

} // namespace

bool pathPatternComponentMatches(const QString &component, const QString &name)
{
    return bytesMatch(NativePath::encode(component), NativePath::encode(name));
}

QStringList expandPathPattern(const QString &pattern, const QString &home)
{
    QString path;
    if (pattern == QLatin1String("~"))
        path = home;
    else if (pattern.startsWith(QLatin1String("~/")))
        path = home + QLatin1Char('/') + pattern.mid(2);
    else
        path = pattern;

    const QStringList components = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QStringList current{QStringLiteral("/")};
    for (const QString &component : components) {
        QStringList next;
        if (!component.contains(QLatin1Char('*'))) {
            next.reserve(current.size());
            for (const QString &base : current)
                next.append(appendComponent(base, component));
        } else {
            const QByteArray wildcard = NativePath::encode(component);
            for (const QString &base : current) {
                // Filtering before sorting keeps the order of a sort of the whole listing.
                QStringList matches;
                for (const QByteArray &name : listFolder(base)) {
                    if (bytesMatch(wildcard, name))
                        matches.append(NativePath::decode(name));
                }
                std::stable_sort(matches.begin(), matches.end(), localizedStandardLess);
                for (const QString &name : std::as_const(matches))
                    next.append(appendComponent(base, name));
            }
        }
        current = std::move(next);
        if (current.isEmpty())
            return {};
    }
    return current;
}
