/*
 * Works on paths purely as text, so symbolic links are not resolved and a path need not exist. The
 * containment tests compare characters and therefore rely on both arguments having gone through
 * standardize first.
 */
#include "Platform/Paths.h"

#include <QStringList>

namespace Paths {

QString standardize(const QString &path)
{
    if (path.isEmpty())
        return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    QStringList out;
    // Skipping empty parts is what collapses "//" and drops a trailing slash.
    const auto pieces = QStringView(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    out.reserve(pieces.size());
    for (const auto &piece : pieces) {
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            // A ".." removes the last real name. With none left, a relative path keeps it and an
            // absolute one drops it: "a/../../b" becomes "../b", "/../b" becomes "/b".
            if (!out.isEmpty() && out.last() != QLatin1String(".."))
                out.removeLast();
            else if (!absolute)
                out.append(QStringLiteral(".."));
            continue;
        }
        out.append(piece.toString());
    }
    QString joined = out.join(QLatin1Char('/'));
    if (absolute)
        return QLatin1Char('/') + joined;
    // A relative path that cancels out, such as "a/..", becomes "." and not an empty text.
    return joined.isEmpty() ? QStringLiteral(".") : joined;
}

bool isSameOrInside(const QString &path, const QString &folder)
{
    return path == folder || isStrictlyInside(path, folder);
}

bool isStrictlyInside(const QString &path, const QString &folder)
{
    // The root already ends in its slash, so the general test below would look for a second one
    // and refuse "/a".
    if (folder == QLatin1String("/"))
        return path.size() > 1 && path.startsWith(QLatin1Char('/'));
    // The slash check keeps "/ab" from counting as inside "/a"; the size check comes first so that
    // at() stays in range.
    return path.size() > folder.size() + 1 && path.startsWith(folder) && path.at(folder.size()) == QLatin1Char('/');
}

QString join(const QString &folder, const QString &relative)
{
    if (relative.isEmpty())
        return folder;
    if (folder.isEmpty())
        return relative;
    const bool slashEnd = folder.endsWith(QLatin1Char('/'));
    const bool slashStart = relative.startsWith(QLatin1Char('/'));
    if (slashEnd && slashStart)
        return folder + relative.mid(1);
    if (slashEnd || slashStart)
        return folder + relative;
    return folder + QLatin1Char('/') + relative;
}

QString lastComponent(const QString &path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const auto slash = p.lastIndexOf(QLatin1Char('/'));
    // Without this the root would yield its own slash as a name.
    if (p == QLatin1String("/"))
        return {};
    return slash < 0 ? p : p.mid(slash + 1);
}

QString parent(const QString &path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    const auto slash = p.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return p.left(slash);
}

} // namespace Paths
