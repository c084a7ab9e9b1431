/*
 * Shapes the found items into what the results list shows. Items can be narrowed by search text,
 * then by category and risk, grouped into category sections, and flattened into rows. A row holds
 * only indices into the sections it was made from, so rows have to be rebuilt whenever the
 * sections change. The remaining functions derive selection states, totals, labels and the folder
 * hints that tell equal titles apart, and no state survives between calls.
 */
#include "ViewModels/ResultsLogic.h"

#include "Platform/Paths.h"
#include "Foundation/Saturating.h"
#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/NativePath.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace ResultsLogic {

// The search runs over the whole shown path and not over displayName, so a folder's name also
// finds the items inside it. A query of blanks trims to nothing and returns the full list.
QList<JunkItem> searchMatchedItems(const QList<JunkItem> &items, const QString &query)
{
    const QString needle = query.trimmed();
    if (needle.isEmpty())
        return items;
    QList<JunkItem> out;
    for (const JunkItem &item : items) {
        // As shown: a byte that is not UTF-8 is found by its "\xNN".
        if (NativePath::display(item.url).contains(needle, Qt::CaseInsensitive))
            out.append(item);
    }
    return out;
}

// A filter that is not set lets everything pass; when both are set an item has to satisfy both.
// The order of the input is kept.
QList<JunkItem> visibleItems(const QList<JunkItem> &searchMatched, const std::optional<JunkCategory> &category,
                             const std::optional<Risk> &risk)
{
    if (!category && !risk)
        return searchMatched;
    QList<JunkItem> out;
    for (const JunkItem &item : searchMatched) {
        if (category && item.category != *category)
            continue;
        if (risk && item.risk != *risk)
            continue;
        out.append(item);
    }
    return out;
}

QList<JunkCategoryGroup> groupedResults(const QList<JunkItem> &items, JunkSorting sorting, const QString &home)
{
    if (items.isEmpty())
        return {};
    // Sized from the enum's own case list, so a category added there gets its bucket without a
    // change here.
    constexpr size_t categoryCount = EnumTraits<JunkCategory>::cases.size();
    std::array<QList<JunkGroup>, categoryCount> byCategory;
    for (JunkGroup &group : JunkGroup::groups(items, sorting, home))
        byCategory[caseIndex(group.category)].append(std::move(group));
    QList<JunkCategoryGroup> sections;
    // Walking the cases instead of the groups puts sections in the enum's order whatever the
    // sorting, while groups inside a section keep the order JunkGroup::groups gave them. A
    // category without groups gets no section.
    for (JunkCategory category : allCases<JunkCategory>()) {
        QList<JunkGroup> &groups = byCategory[caseIndex(category)];
        if (!groups.isEmpty())
            sections.append(JunkCategoryGroup{category, std::move(groups)});
    }
    return sections;
}

// An index that does not apply to a row's kind is -1. One section with groups of 3 and 2 items
// gives 1 + 4 + 3 = 8 rows; collapsing the first group leaves 5, and collapsing the category
// leaves only its header.
QList<Row> flatten(const QList<JunkCategoryGroup> &sections, const QSet<JunkCategory> &collapsedCategories,
                   const QSet<QString> &collapsedGroups)
{
    QList<Row> rows;
    for (qsizetype s = 0; s < sections.size(); ++s) {
        const JunkCategoryGroup &section = sections.at(s);
        rows.append(Row{Row::categoryHeader, s, -1, -1});
        if (collapsedCategories.contains(section.category))
            continue;
        for (qsizetype g = 0; g < section.groups.size(); ++g) {
            const JunkGroup &group = section.groups.at(g);
            rows.append(Row{Row::groupHeader, s, g, -1});
            if (collapsedGroups.contains(group.id))
                continue;
            for (qsizetype i = 0; i < group.items.size(); ++i)
                rows.append(Row{Row::itemRow, s, g, i});
        }
    }
    return rows;
}

// Keys are built from identities, not positions, so a row keeps its key when rows above it
// collapse. The prefixes keep a category, a group and an item apart even if their ids read the
// same. The row must come from these same sections, because at() needs valid indices.
QString rowKey(const QList<JunkCategoryGroup> &sections, const Row &row)
{
    const JunkCategoryGroup &section = sections.at(row.section);
    switch (row.kind) {
    case Row::categoryHeader:
        return QStringLiteral("c:") + rawValue(section.category);
    case Row::groupHeader:
        return QStringLiteral("g:") + section.groups.at(row.group).id;
    case Row::itemRow:
        break;
    }
    return QStringLiteral("i:") + section.groups.at(row.group).items.at(row.item).id.toString(QUuid::WithoutBraces);
}

// Passed to flatten as collapsedCategories, this set leaves one header row per section.
QSet<JunkCategory> allCategories(const QList<JunkCategoryGroup> &sections)
{
    QSet<JunkCategory> out;
    for (const JunkCategoryGroup &section : sections)
        out.insert(section.category);
    return out;
}

// Passed to flatten as collapsedGroups, this set hides the item rows but keeps the headers of
// groups in open categories.
QSet<QString> allGroupIDs(const QList<JunkCategoryGroup> &sections)
{
    QSet<QString> out;
    for (const JunkCategoryGroup &section : sections)
        for (const JunkGroup &group : section.groups)
            out.insert(group.id);
    return out;
}

// Returns 0 for none, 1 for some and 2 for all selectable items. Review-only items count on
// neither side: of three items with one review-only, selecting the other two gives 2.
int selectionState(const QList<JunkItem> &items, const QSet<QUuid> &selection)
{
    qsizetype selectable = 0;
    qsizetype selected = 0;
    for (const JunkItem &item : items) {
        if (item.reviewOnly)
            continue;
        ++selectable;
        if (selection.contains(item.id))
            ++selected;
    }
    // Must be tested before the comparison below: an empty or entirely review-only list has 0
    // selected of 0 selectable and would otherwise read as fully selected.
    if (selected == 0)
        return 0;
    return selected == selectable ? 2 : 1;
}

RiskTotal riskTotal(const QList<JunkItem> &items, Risk risk)
{
    RiskTotal total;
    for (const JunkItem &item : items) {
        if (item.risk != risk)
            continue;
        ++total.count;
        // Saturating, so a huge sum stops at the type's limit instead of overflowing into a wrong
        // or negative total.
        total.bytes = saturatingAdd(total.bytes, item.allocatedSize);
    }
    return total;
}

bool showsReset(const std::optional<JunkCategory> &category, const std::optional<Risk> &risk, const QString &query)
{
    // The query is not trimmed here, so typed blanks still offer the reset although they filter
    // nothing.
    return category.has_value() || risk.has_value() || !query.isEmpty();
}

QString compactSizeText(qint64 bytes)
{
    return bytes < 1 ? QStringLiteral("0 KB") : formatByteCount(quint64(bytes));
}

QString sizeText(qint64 bytes)
{
    // Negative sizes become 0 before the unsigned cast; unlike compactSizeText, zero is left to
    // the formatter's own wording.
    return formatByteCount(bytes < 0 ? 0 : quint64(bytes));
}

QString countText(qint64 count)
{
    return formatText(localizedText(QStringLiteral("%lld 项")), {count});
}

QString totalsText(qint64 count, qint64 bytes)
{
    return formatText(localizedText(QStringLiteral("%lld 项 · %@")), {count, sizeText(bytes)});
}

QString sidebarDetailText(qint64 count, qint64 bytes)
{
    return formatText(localizedText(QStringLiteral("%lld 项 · %@")), {count, compactSizeText(bytes)});
}

QString selectionText(qint64 count, qint64 bytes)
{
    return formatText(localizedText(QStringLiteral("已选 %lld 项 · %@")), {count, compactSizeText(bytes)});
}

QString queueCaption(qint64 count)
{
    return formatText(localizedText(QStringLiteral("// CLEAN.QUEUE · %lld ITEMS")), {count});
}

QString sortTitle(JunkSorting sorting)
{
    return localizedText(sorting == JunkSorting::size ? QStringLiteral("按大小") : QStringLiteral("按名称"));
}

QString sortLabel(JunkSorting sorting)
{
    return localizedText(QStringLiteral("排序：")) + sortTitle(sorting);
}

QString indexText(qint64 index)
{
    // Turns a zero-based index into a padded position: 0 shows as [001] and 41 as [042].
    return formatText(QStringLiteral("[%03d]"), {saturatingAdd(index, 1)});
}

QString kindSymbol(ItemKind kind, JunkCategory category)
{
    switch (kind) {
    case ItemKind::directory:
        return QStringLiteral("folder");
    case ItemKind::package:
        return QStringLiteral("shippingbox");
    case ItemKind::file:
        break;
    }
    // Only plain files reach this line, so a folder or package among the duplicates keeps its own
    // symbol.
    return category == JunkCategory::duplicate ? QStringLiteral("doc.on.doc") : QStringLiteral("doc");
}

QString itemName(const JunkItem &item)
{
    return NativePath::display(item.displayName.value_or(Paths::lastComponent(item.url)));
}

QStringList distinguishingParents(const QStringList &titles, const QStringList &paths)
{
    QStringList parents;
    parents.reserve(paths.size());
    // Drops the last component and the empty piece before the leading slash: "/Users/a/Cache"
    // becomes "Users/a". The missing slash does no harm, since distinguishingFolders splits on
    // slashes and puts one back.
    for (const QString &path : paths)
        parents.append(path.section(QLatin1Char('/'), 0, -2, QString::SectionSkipEmpty));
    return distinguishingFolders(titles, parents);
}

// For each title that occurs more than once, finds the shortest folder tail that no other item of
// that title shares. Two "Cache" items in "/u/a/lib" and "/u/b/lib" both end in "lib", so one more
// folder is taken and they show "…/a/lib" and "…/b/lib". The result runs parallel to titles and
// stays empty where a title is unique.
QStringList distinguishingFolders(const QStringList &titles, const QStringList &folderPaths)
{
    QStringList result(titles.size());
    QHash<QString, QList<qsizetype>> byTitle;
    for (qsizetype i = 0; i < titles.size() && i < folderPaths.size(); ++i)
        byTitle[titles.at(i)].append(i);

    // The last `count` folders of a path, joined; the whole folder once count reaches it.
    const auto tail = [](const QStringList &folders, qsizetype count) {
        // The clamp lets a folder shorter than count stand as a whole, so it can still be compared
        // with longer ones.
        return folders.mid(std::max<qsizetype>(0, folders.size() - count)).join(QLatin1Char('/'));
    };

    for (const QList<qsizetype> &members : std::as_const(byTitle)) {
        if (members.size() < 2)
            continue;
        QList<QStringList> folders;
        folders.reserve(members.size());
        for (qsizetype i : members)
            folders.append(folderPaths.at(i).split(QLatin1Char('/'), Qt::SkipEmptyParts));
        for (qsizetype m = 0; m < members.size(); ++m) {
            const QStringList &own = folders.at(m);
            QString shown;
            // Each member grows its own tail, so items with the same title may end up showing
            // different depths.
            for (qsizetype count = 1; count <= own.size(); ++count) {
                const QString candidate = tail(own, count);
                bool shared = false;
                for (qsizetype other = 0; other < members.size() && !shared; ++other)
                    shared = other != m && tail(folders.at(other), count) == candidate;
                if (!shared) {
                    shown = candidate;
                    break;
                }
            }
            // The same folder twice, or one folder a tail of another: the whole folder.
            if (shown.isEmpty())
                shown = QLatin1Char('/') + own.join(QLatin1Char('/'));
            else if (shown.size() < own.join(QLatin1Char('/')).size())
                shown.prepend(QStringLiteral("…/"));
            else
                shown.prepend(QLatin1Char('/'));
            // members translates the position within the title's group back to the caller's index;
            // as each index is written once, the hash's iteration order has no effect.
            result[members.at(m)] = NativePath::display(shown);
        }
    }
    return result;
}

QString helpText(const JunkItem &item)
{
    QStringList lines{NativePath::display(item.url), localizedText(item.reason)};
    if (item.consequence)
        lines.append(localizedText(*item.consequence));
    return lines.join(QLatin1Char('\n'));
}

QString keptCopyText(const JunkItem &item)
{
    if (!item.relatedPath)
        return {};
    // The total adds one to relatedCount, so a relatedCount of 2 is shown as 3 copies.
    return formatText(localizedText(QStringLiteral("保留：%@（共 %lld 份相同内容）")),
                      {NativePath::display(Paths::lastComponent(*item.relatedPath)),
                       saturatingAdd(item.relatedCount, 1)});
}

QString keptCopyTooltip(const JunkItem &item)
{
    if (!item.relatedPath)
        return {};
    // Shows the whole path of the kept copy, where keptCopyText gives only its last component.
    return formatText(localizedText(QStringLiteral("这份不会被删除：\n%@")), {NativePath::display(*item.relatedPath)});
}

} // namespace ResultsLogic
