#pragma once

#include "Foundation/EnumText.h"
#include "Models/JunkItem.h"

#include <QList>
#include <QString>

#include <utility>

class Workspace;

// How the results page orders items, groups and subgroups.
enum class JunkSorting { size, name };

template <>
struct EnumTraits<JunkSorting>
{
    static constexpr std::array<std::pair<JunkSorting, const char *>, 2> cases{{
        {JunkSorting::size, "size"},
        {JunkSorting::name, "name"},
    }};
};

// Items of one group that share a `groupTitle`; they stay in the group's items as well.
struct JunkSubgroup
{
    QString id; // group id, ":", title
    QString title;
    QList<JunkItem> items;

    bool operator==(const JunkSubgroup &other) const = default;

    // Larger total first (ties by title) for `size`; by title (ties larger total first) for `name`.
    static bool isOrderedBefore(const JunkSubgroup &a, const JunkSubgroup &b, JunkSorting sorting);
};

size_t qHash(const JunkSubgroup &subgroup, size_t seed = 0) noexcept;

// Items that belong together: the large files of one folder ("big:"), the caches of one
// application folder ("cache:") or the finds of one rule ("rule:").
struct JunkGroup
{
    QString id;
    QString title;
    JunkCategory category = JunkCategory::cache;
    QList<JunkItem> items;
    QList<JunkSubgroup> subgroups;

    bool operator==(const JunkGroup &other) const = default;

    // Every item lands in exactly one group; groups come in group order. `home` is the
    // home folder whose Library/Caches, and whose Linux cache folders of known applications,
    // the cache groups are taken from.
    static QList<JunkGroup> groups(const QList<JunkItem> &items, JunkSorting sorting, const QString &home);
    static QList<JunkGroup> groups(const QList<JunkItem> &items, JunkSorting sorting, const QString &home,
                                   const Workspace &workspace);

    // (key, title) of one item.
    static std::pair<QString, QString> groupingKey(const JunkItem &item, const QString &home);
    static std::pair<QString, QString> groupingKey(const JunkItem &item, const QString &home,
                                                   const Workspace &workspace);

    // The key alone, and the title when `title` is given (then `workspace` is needed too). The
    // key of a Linux cache folder asks the workspace (the shared one when none is given).
    static QString groupKey(const JunkItem &item, const QString &home, const Workspace *workspace, QString *title);

    // Stable: `size` larger first; `name` by the last path component in the file manager's order.
    static QList<JunkItem> sortedItems(QList<JunkItem> items, JunkSorting sorting);

    static QList<JunkSubgroup> makeSubgroups(const QList<JunkItem> &items, const QString &groupID, JunkSorting sorting);

    // Categories in declaration order first; then as JunkSubgroup::isOrderedBefore.
    static bool isOrderedBefore(const JunkGroup &a, const JunkGroup &b, JunkSorting sorting);
};

size_t qHash(const JunkGroup &group, size_t seed = 0) noexcept;

// The groups of one category, as the results page gathers them.
struct JunkCategoryGroup
{
    JunkCategory category = JunkCategory::cache;
    QList<JunkGroup> groups;

    bool operator==(const JunkCategoryGroup &other) const = default;

    qint64 itemCount() const;
    qint64 totalBytes() const; // saturating
    QList<JunkItem> allItems() const;
};
