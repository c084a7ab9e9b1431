/*
 * Supplies the display texts and symbol names of categories and risks, the size totals of item
 * lists, and the hash of an item. Titles pass through the localization lookup with their Chinese
 * source text as the key, while symbol names are returned untranslated.
 */
#include "Models/JunkItem.h"

#include "Foundation/Saturating.h"
#include "Foundation/Localization.h"

#include <QHash>

namespace {
struct CategoryInfo
{
    const char *title;
    const char *symbol;
};

// One table serves both title and symbol, so a new category needs a single case here. There is no
// default branch, which lets compilers warn about a category left out.
CategoryInfo info(JunkCategory category)
{
    switch (category) {
    case JunkCategory::developer:
        return {"开发者产物", "hammer"};
    case JunkCategory::cache:
        return {"应用缓存", "shippingbox"};
    case JunkCategory::log:
        return {"日志与诊断", "doc.text.magnifyingglass"};
    case JunkCategory::trash:
        return {"废纸篓", "trash"};
    case JunkCategory::leftover:
        return {"应用残留", "app.badge"};
    case JunkCategory::bigFile:
        return {"大文件", "doc.zipper"};
    case JunkCategory::duplicate:
        return {"重复文件", "doc.on.doc"};
    case JunkCategory::privacy:
        return {"隐私痕迹", "hand.raised"};
    case JunkCategory::mail:
        return {"邮件附件", "paperclip"};
    case JunkCategory::application:
        return {"应用程序", "app"};
    case JunkCategory::commandLine:
        return {"命令行软件", "terminal"};
    }
    // Only a value outside the enum gets here; its title and symbol come from empty text.
    return {"", ""};
}
} // namespace

QString title(JunkCategory category)
{
    return localizedText(QString::fromUtf8(info(category).title));
}

QString symbolName(JunkCategory category)
{
    return QString::fromUtf8(info(category).symbol);
}

QString title(Risk risk)
{
    switch (risk) {
    case Risk::safe:
        return localizedText(QStringLiteral("安全"));
    case Risk::caution:
        return localizedText(QStringLiteral("注意"));
    case Risk::danger:
        return localizedText(QStringLiteral("谨慎"));
    }
    return {};
}

// An empty list gives 0, and a sum beyond the range stays at the limit.
qint64 totalAllocatedSize(const QList<JunkItem> &items)
{
    qint64 total = 0;
    for (const JunkItem &item : items)
        total = saturatingAdd(total, item.allocatedSize);
    return total;
}

// With items of 300 and 100 bytes, the second review-only, this gives 300 where the allocated
// total is 400.
qint64 totalPromisedBytes(const QList<JunkItem> &items)
{
    qint64 total = 0;
    for (const JunkItem &item : items)
        total = saturatingAdd(total, item.promisedBytes());
    return total;
}

// Equal items must hash equal, so only fields that `operator==` also compares may enter. Leaving
// some out, as with the two fingerprints, merely allows more collisions.
size_t qHash(const JunkItem &item, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, item.id);
    seed = combine(seed, item.url);
    seed = combine(seed, int(item.category));
    seed = combine(seed, item.ruleID);
    seed = combine(seed, item.ruleTitle);
    seed = combine(seed, int(item.kind));
    seed = combine(seed, item.allocatedSize);
    // A missing date is hashed as -1.
    seed = combine(seed, item.lastModified ? item.lastModified->toMSecsSinceEpoch() : -1);
    seed = combine(seed, int(item.risk));
    seed = combine(seed, item.reason);
    // Missing and empty texts hash alike from here on, though `==` tells them apart.
    seed = combine(seed, item.consequence.value_or(QString()));
    seed = combine(seed, item.relatedPath.value_or(QString()));
    seed = combine(seed, item.relatedCount);
    seed = combine(seed, item.displayName.value_or(QString()));
    seed = combine(seed, item.groupTitle.value_or(QString()));
    seed = combine(seed, item.reviewOnly.value_or(QString()));
    return seed;
}
