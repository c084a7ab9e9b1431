#include "Services/PathPattern.h"

#include "Foundation/TextCompare.h"
#include "Platform/NativePath.h"

#include <QRegularExpression>

#include <algorithm>

#include <dirent.h>

namespace {

QRegularExpression componentExpression(const QString &component)
{
    QStringList pieces = component.split(QLatin1Char('*'), Qt::KeepEmptyParts);
    for (QString &piece : pieces)
        piece = QRegularExpression::escape(piece);
    // The whole name, exactly: "$" would also match before a final line break. A name may hold
    // any character, a line break too, and "*" stands for any run of them.
    return QRegularExpression(QRegularExpression::anchoredPattern(pieces.join(QStringLiteral(".*"))),
                              QRegularExpression::DotMatchesEverythingOption);
}

QString appendComponent(const QString &base, const QString &component)
{
    if (base.endsWith(QLatin1Char('/')))
        return base + component;
    return base + QLatin1Char('/') + component;
}

// The names in a folder, hidden ones included; empty when it cannot be listed.
QStringList listFolder(const QString &folder)
{
    QStringList names;
    DIR *dir = ::opendir(NativePath::encode(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        names.append(NativePath::decode(name));
    }
    ::closedir(dir);
    return names;
}

// A name that is not UTF-8 holds escapes, which a regular expression refuses as invalid
// text: it is matched in its shown form, where each such byte is "\xNN" and "*" spans it.
bool nameMatches(const QRegularExpression &expression, const QString &name)
{
    return expression.match(NativePath::hasEscapes(name) ? NativePath::display(name) : name).hasMatch();
}

} // namespace

bool pathPatternComponentMatches(const QString &component, const QString &name)
{
    return nameMatches(componentExpression(component), name);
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
            const QRegularExpression expression = componentExpression(component);
            for (const QString &base : current) {
                // Filtering before sorting keeps the order of a sort of the whole listing.
                QStringList matches;
                for (const QString &name : listFolder(base)) {
                    if (nameMatches(expression, name))
                        matches.append(name);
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
