/*
 * Turns a flat list of junk items into the groups, and subgroups inside them, that are put on
 * show. Each item gets a text key from its category, path, owning application or rule, and items
 * with equal keys gather in one group. The group's items are then sorted, split into subgroups by
 * their group title, and last the groups themselves are sorted. One sorting choice governs all
 * three levels. The sorts are stable, so ties keep the order they came in.
 */
#include "Models/JunkGrouping.h"

#include "Platform/Paths.h"
#include "Foundation/Saturating.h"
#include "Platform/Workspace.h"
#include "Platform/CacheOwner.h"
#include "Foundation/Localization.h"
#include "Foundation/TextCompare.h"

#include <QHash>

#include <algorithm>

namespace {

// The path of an item's location, as a file URL gives it: no trailing "/".
QString itemPath(const JunkItem &item)
{
    QString path = item.url;
    // The length check keeps the root "/" whole, while "/a/b//" becomes "/a/b".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Shared by groups and subgroups. A title that collates equal but is not identical falls to
// the totals as well, so the order stays a strict weak order.
bool titleAndTotalBefore(const QString &titleA, qint64 totalA, const QString &titleB, qint64 totalB,
                         JunkSorting sorting)
{
    if (sorting == JunkSorting::size) {
        if (totalA != totalB)
            return totalA > totalB;
        // Equal totals and titles that collate equal give false both ways, which a stable sort
        // reads as a tie.
        return localizedStandardCompare(titleA, titleB) < 0;
    }
    // Identical titles skip the collation and go straight to the totals.
    if (titleA != titleB) {
        const int order = localizedStandardCompare(titleA, titleB);
        if (order != 0)
            return order < 0;
    }
    return totalA > totalB;
}

} // namespace

bool JunkSubgroup::isOrderedBefore(const JunkSubgroup &a, const JunkSubgroup &b, JunkSorting sorting)
{
    // Totals are summed anew on every call, so each comparison walks the items of both subgroups.
    return titleAndTotalBefore(a.title, totalAllocatedSize(a.items), b.title, totalAllocatedSize(b.items), sorting);
}

// Item order counts here just as it does in `operator==`, so equal subgroups hash alike.
size_t qHash(const JunkSubgroup &subgroup, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, subgroup.id);
    seed = combine(seed, subgroup.title);
    for (const JunkItem &item : subgroup.items)
        seed = combine(seed, item);
    return seed;
}

QList<JunkGroup> JunkGroup::groups(const QList<JunkItem> &items, JunkSorting sorting, const QString &home)
{
    return groups(items, sorting, home, Workspace::shared());
}

QList<JunkGroup> JunkGroup::groups(const QList<JunkItem> &items, JunkSorting sorting, const QString &home,
                                   const Workspace &workspace)
{
    // Entries in order of first appearance.
    QList<JunkGroup> gathered;
    // Holds positions in `gathered`, not pointers, because appending may move the list's storage.
    QHash<QString, qsizetype> indexByKey;
    for (const JunkItem &item : items) {
        QString key = groupKey(item, home, &workspace, nullptr);
        const auto found = indexByKey.constFind(key);
        if (found != indexByKey.cend()) {
            gathered[*found].items.append(item);
            continue;
        }
        QString title;
        // Only a key seen for the first time gets here, so the group's title and category come
        // from its first item.
        groupKey(item, home, &workspace, &title);
        // The size before the append is the new entry's position. The key must be stored here,
        // since the next statement moves it away.
        indexByKey.insert(key, gathered.size());
        gathered.append(JunkGroup{std::move(key), std::move(title), item.category, {item}, {}});
    }
    for (JunkGroup &group : gathered) {
        group.items = sortedItems(std::move(group.items), sorting);
        // Needs the group's id, which becomes the front part of each subgroup id. The subgroups
        // hold copies, so `group.items` stays complete.
        group.subgroups = makeSubgroups(group.items, group.id, sorting);
    }
    std::stable_sort(gathered.begin(), gathered.end(),
                     [sorting](const JunkGroup &a, const JunkGroup &b) { return isOrderedBefore(a, b, sorting); });
    return gathered;
}

std::pair<QString, QString> JunkGroup::groupingKey(const JunkItem &item, const QString &home)
{
    return groupingKey(item, home, Workspace::shared());
}

std::pair<QString, QString> JunkGroup::groupingKey(const JunkItem &item, const QString &home,
                                                   const Workspace &workspace)
{
    std::pair<QString, QString> keyAndTitle;
    // Both parts come from one call, and the workspace is passed because a title may need it.
    keyAndTitle.first = groupKey(item, home, &workspace, &keyAndTitle.second);
    return keyAndTitle;
}

// The group key of an item; its title too when `title` is given (the title may take a
// lookup of the string tables or of the cache's owner, so it is asked once per group).
QString JunkGroup::groupKey(const JunkItem &item, const QString &home, const Workspace *workspace, QString *title)
{
    const QString path = itemPath(item);
    if (item.category == JunkCategory::bigFile) {
        // "/home/u/Videos/a.mkv" gives the key "big:/home/u/Videos" and the title "Videos".
        const QString folder = Paths::parent(path);
        if (title) {
            *title = Paths::lastComponent(folder);
            // A folder without a last component falls back to the general text for large files.
            if (title->isEmpty())
                *title = localizedText(QStringLiteral("大文件"));
        }
        return QStringLiteral("big:") + folder;
    }
    if (item.category == JunkCategory::cache) {
        QString homePath = home;
        // Trailing slashes would double the one that starts the suffix, and no path would match
        // the prefix.
        while (homePath.size() > 1 && homePath.endsWith(QLatin1Char('/')))
            homePath.chop(1);
        const QString prefix = homePath + QStringLiteral("/Library/Caches/");
        // The slash that ends the prefix keeps out siblings such as "Library/CachesOld".
        if (path.startsWith(prefix)) {
            // Only the first component below the caches folder counts, so with home "/home/u" both
            // "/home/u/Library/Caches/App" and "/home/u/Library/Caches/App/data/x" get
            // "cache:App".
            const auto pieces = QStringView(path).mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
            const QString name = pieces.isEmpty() ? Paths::lastComponent(path) : pieces.first().toString();
            if (title) {
                // The owner changes the title only, not the key. Two cache folders of one
                // application therefore stay two groups, even under the same title. `workspace`
                // must not be null here.
                const auto owner = cacheOwnerApplication(path, home, *workspace);
                *title = owner ? owner->displayName : name;
            }
            return QStringLiteral("cache:") + name;
        }
        // A Linux cache folder of a known application joins that application's group; one of
        // an unknown name stays with its rule.
        if (const auto owner = cacheOwnerApplication(path, home, workspace ? *workspace : Workspace::shared())) {
            if (title)
                *title = owner->displayName;
            // The key is the application's path, so several cache folders of one application share
            // a group. The owner is needed for the key itself, so this lookup runs for every such
            // item, title or not.
            return QStringLiteral("app:") + owner->appPath;
        }
    }
    // Reached by all other categories and by caches that matched neither case above.
    if (title)
        *title = localizedText(item.ruleTitle);
    return QStringLiteral("rule:") + item.ruleID;
}

QList<JunkItem> JunkGroup::sortedItems(QList<JunkItem> items, JunkSorting sorting)
{
    // Sizes are compared directly; equal ones keep their incoming order.
    if (sorting == JunkSorting::size) {
        std::stable_sort(items.begin(), items.end(),
                         [](const JunkItem &a, const JunkItem &b) { return a.allocatedSize > b.allocatedSize; });
        return items;
    }
    // Names are taken once, not per comparison.
    QList<std::pair<QString, qsizetype>> keys;
    keys.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        keys.append({Paths::lastComponent(itemPath(items.at(i))), i});
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto &a, const auto &b) { return localizedStandardCompare(a.first, b.first) < 0; });
    QList<JunkItem> out;
    out.reserve(items.size());
    // Each index occurs once, so each item is moved out once. `items` is this function's own copy,
    // and the caller's list is left as it was.
    for (const auto &key : keys)
        out.append(std::move(items[key.second]));
    return out;
}

QList<JunkSubgroup> JunkGroup::makeSubgroups(const QList<JunkItem> &items, const QString &groupID, JunkSorting sorting)
{
    QList<JunkSubgroup> subgroups;
    QHash<QString, qsizetype> indexByTitle;
    for (const JunkItem &item : items) {
        // Items without a group title join no subgroup and are found only in the group's own list.
        if (!item.groupTitle || item.groupTitle->isEmpty())
            continue;
        const QString &title = *item.groupTitle;
        const auto found = indexByTitle.constFind(title);
        if (found != indexByTitle.cend()) {
            subgroups[*found].items.append(item);
            continue;
        }
        indexByTitle.insert(title, subgroups.size());
        // Group "cache:App" and title "Logs" give the id "cache:App:Logs". Titles are distinct
        // within a group, so its subgroup ids are too.
        subgroups.append(JunkSubgroup{groupID + QLatin1Char(':') + title, title, {item}});
    }
    for (JunkSubgroup &subgroup : subgroups)
        subgroup.items = sortedItems(std::move(subgroup.items), sorting);
    std::stable_sort(subgroups.begin(), subgroups.end(), [sorting](const JunkSubgroup &a, const JunkSubgroup &b) {
        return JunkSubgroup::isOrderedBefore(a, b, sorting);
    });
    return subgroups;
}

bool JunkGroup::isOrderedBefore(const JunkGroup &a, const JunkGroup &b, JunkSorting sorting)
{
    // Category outranks size and name: a small developer group still comes before a huge cache
    // group.
    if (a.category != b.category)
        return caseIndex(a.category) < caseIndex(b.category);
    return titleAndTotalBefore(a.title, totalAllocatedSize(a.items), b.title, totalAllocatedSize(b.items), sorting);
}

size_t qHash(const JunkGroup &group, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, group.id);
    seed = combine(seed, group.title);
    seed = combine(seed, group.category);
    for (const JunkItem &item : group.items)
        seed = combine(seed, item);
    // Items with a group title enter the hash twice, once through the group and once through their
    // subgroup.
    for (const JunkSubgroup &subgroup : group.subgroups)
        seed = combine(seed, subgroup);
    return seed;
}

// Counts the groups' items only; subgroups repeat items already in those lists and would count
// them twice.
qint64 JunkCategoryGroup::itemCount() const
{
    qint64 count = 0;
    for (const JunkGroup &group : groups)
        count += group.items.size();
    return count;
}

qint64 JunkCategoryGroup::totalBytes() const
{
    qint64 total = 0;
    // Saturates at both levels, within a group and across groups, so huge totals stop at the limit
    // instead of wrapping.
    for (const JunkGroup &group : groups)
        total = saturatingAdd(total, totalAllocatedSize(group.items));
    return total;
}

// Keeps the order of the groups and, within each, the order of its items.
QList<JunkItem> JunkCategoryGroup::allItems() const
{
    QList<JunkItem> out;
    for (const JunkGroup &group : groups)
        out.append(group.items);
    return out;
}
