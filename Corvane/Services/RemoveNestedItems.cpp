/*
 * Reduces overlapping items to one per place and keeps the innermost ones, using path strings
 * alone. A first sort puts the preferred item of each place in front, so the duplicate pass can
 * simply keep the first it meets. The kept paths then mark which of them contain another, and what
 * remains is sorted by size.
 */
#include "Services/RemoveNestedItems.h"

#include "Platform/Paths.h"

#include <QSet>

#include <algorithm>

namespace {

// A lower rank wins among items of equal risk at the same place.
int categoryRank(JunkCategory category)
{
    switch (category) {
    case JunkCategory::leftover:
    case JunkCategory::duplicate:
        return 0;
    case JunkCategory::bigFile:
        return 2;
    default:
        return 1;
    }
}

// The path without its last component: "/" for a child of the root, "" for a single name.
QString parentPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {};
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

} // namespace

QList<JunkItem> removeNestedItems(const QList<JunkItem> &items)
{
    QList<JunkItem> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(), [](const JunkItem &a, const JunkItem &b) {
        if (a.risk != b.risk)
            return a.risk < b.risk;
        return categoryRank(a.category) < categoryRank(b.category);
    });

    QList<JunkItem> kept;
    QList<QString> keptPaths;
    QSet<QString> paths;
    for (JunkItem &item : sorted) {
        QString path = Paths::standardize(item.url);
        if (paths.contains(path))
            continue;
        paths.insert(path);
        keptPaths.append(std::move(path));
        kept.append(std::move(item));
    }

    // With "/a", "/a/b/c" and "/a/d" kept, walking up from "/a/b/c" meets "/a/b", which is no
    // item, and then "/a", which is marked and dropped. The walk stops before "/", so an item for
    // the root itself is never marked.
    QSet<QString> containers;
    for (const QString &path : std::as_const(keptPaths)) {
        for (QString parent = parentPath(path); !parent.isEmpty() && parent != QLatin1String("/");
             parent = parentPath(parent)) {
            if (paths.contains(parent))
                containers.insert(parent);
        }
    }

    QList<JunkItem> survivors;
    survivors.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        if (!containers.contains(keptPaths.at(i)))
            survivors.append(std::move(kept[i]));
    }
    std::stable_sort(survivors.begin(), survivors.end(),
                     [](const JunkItem &a, const JunkItem &b) { return a.allocatedSize > b.allocatedSize; });
    return survivors;
}
