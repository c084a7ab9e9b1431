#pragma once

#include "Models/JunkGrouping.h"
#include "Models/JunkItem.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// The rules of the results page, free of any view: which items it lists, how it groups
// them, the rows of its flat list and the texts built from data.
namespace ResultsLogic {

// Items whose file name, or else full path, contains the trimmed query (case ignored); all
// items for a query of only whitespace. Order kept.
QList<JunkItem> searchMatchedItems(const QList<JunkItem> &items, const QString &query);

// Narrowed by category and risk (none = any); order kept.
QList<JunkItem> visibleItems(const QList<JunkItem> &searchMatched, const std::optional<JunkCategory> &category,
                             const std::optional<Risk> &risk);

// One section per category with items, in category declaration order; groups and items in
// the order of JunkGroup::groups for the sorting.
QList<JunkCategoryGroup> groupedResults(const QList<JunkItem> &items, JunkSorting sorting, const QString &home);

// One row of the flat list: a category header, a group header or an item, addressed by
// its section, group and item positions.
struct Row
{
    enum Kind { categoryHeader, groupHeader, itemRow };

    Kind kind = categoryHeader;
    qsizetype section = 0;
    qsizetype group = -1;
    qsizetype item = -1;

    bool operator==(const Row &) const = default;
};

// Headers always; the groups of a collapsed category and the items of a collapsed group
// are left out.
QList<Row> flatten(const QList<JunkCategoryGroup> &sections, const QSet<JunkCategory> &collapsedCategories,
                   const QSet<QString> &collapsedGroups);

// Stable identity of a row across recomputations: "c:<category>", "g:<group id>", "i:<uuid>".
QString rowKey(const QList<JunkCategoryGroup> &sections, const Row &row);

// Collapse-all: every shown category and every shown group.
QSet<JunkCategory> allCategories(const QList<JunkCategoryGroup> &sections);
QSet<QString> allGroupIDs(const QList<JunkCategoryGroup> &sections);

// 0 none (or empty), 1 some, 2 all; review-only items count neither way.
int selectionState(const QList<JunkItem> &items, const QSet<QUuid> &selection);

struct RiskTotal
{
    qint64 count = 0;
    qint64 bytes = 0;

    bool operator==(const RiskTotal &) const = default;
};
// Over all found items, whatever the filters; bytes are the items' allocated sizes,
// review-only ones included.
RiskTotal riskTotal(const QList<JunkItem> &items, Risk risk);

// Whether the reset button shows: any of category, risk filter or untrimmed query set.
bool showsReset(const std::optional<JunkCategory> &category, const std::optional<Risk> &risk, const QString &query);

// --- Texts

// "0 KB" below one byte, else the byte-count format.
QString compactSizeText(qint64 bytes);
// The byte-count format, zero spelled out.
QString sizeText(qint64 bytes);
// "%lld 项".
QString countText(qint64 count);
// "%lld 项 · %@" with the byte-count format (header totals).
QString totalsText(qint64 count, qint64 bytes);
// "%lld 项 · %@" with the compact size (sidebar rows).
QString sidebarDetailText(qint64 count, qint64 bytes);
// "已选 %lld 项 · %@" with the compact size.
QString selectionText(qint64 count, qint64 bytes);
// "// CLEAN.QUEUE · %lld ITEMS".
QString queueCaption(qint64 count);
// "排序：" and the option's title.
QString sortLabel(JunkSorting sorting);
QString sortTitle(JunkSorting sorting);
// "[%03d]" with index + 1.
QString indexText(qint64 index);

// The row's icon when no owning application is known.
QString kindSymbol(ItemKind kind, JunkCategory category);
// Display name, or the last path component.
QString itemName(const JunkItem &item);
// For rows shown under one title: what tells each path apart from the others with the same
// title. Empty where the title is unique. Otherwise the shortest run of parent folders, ending
// at the item's own folder, that no other path of that title ends its folder with
// ("cache" and "index" for ~/.cargo/registry/cache/x and ~/.cargo/registry/index/x); the
// whole folder when no shorter run will do. Both lists run in parallel.
QStringList distinguishingParents(const QStringList &titles, const QStringList &paths);
// The same over the folders given, which end each run: for rows whose title is not their own
// name (an owning application's), the item's own path, so its name takes part.
QStringList distinguishingFolders(const QStringList &titles, const QStringList &folders);
// Path, reason and (when set) consequence, looked up, one per line.
QString helpText(const JunkItem &item);
// "保留：%@（共 %lld 份相同内容）" for a duplicate copy; empty without a kept copy.
QString keptCopyText(const JunkItem &item);
// "这份不会被删除：\n%@"; empty without a kept copy.
QString keptCopyTooltip(const JunkItem &item);

} // namespace ResultsLogic
