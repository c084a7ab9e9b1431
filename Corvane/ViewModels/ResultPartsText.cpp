/*
 * Turns plain counts, flags and item values into the wording, symbol names and small decisions
 * that the results page's parts display. Nothing is kept between calls, so a caller gets a new
 * answer by passing new values. Many texts are fetched through localizedText and then filled in by
 * formatText, while others are returned exactly as written here. The exclusion helpers at the end
 * leave the caller's list alone and hand back a new one to store.
 */
#include "ViewModels/ResultPartsText.h"

#include "Platform/Paths.h"
#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/NativePath.h"

#include <QStringList>
#include <QUuid>

namespace ResultPartsText {

namespace {
// The clamp has to come before the cast: -1 turned into quint64 would be 18446744073709551615 and
// show as an enormous size.
QString bytesText(qint64 bytes)
{
    return formatByteCount(quint64(std::max<qint64>(0, bytes)));
}
} // namespace

EmptyState emptyState(bool hasItems, bool scanFinished)
{
    if (hasItems)
        return EmptyState::none;
    return scanFinished ? EmptyState::nothingFound : EmptyState::noResultsYet;
}

QString emptyStateName(EmptyState state)
{
    switch (state) {
    case EmptyState::none:
        return QStringLiteral("none");
    case EmptyState::noResultsYet:
        return QStringLiteral("noResultsYet");
    case EmptyState::nothingFound:
        return QStringLiteral("nothingFound");
    }
    // Reached only by a value outside the enumerators; leaving out a default case lets compilers
    // warn when a new state has no name.
    return QStringLiteral("none");
}

QString emptyReasonText(bool scanCancelled, bool noDuplicateRoots, bool noLargeFileRoots, bool scanAppLeftovers)
{
    // Shown as written, in every language.
    QStringList reasons;
    if (scanCancelled)
        reasons << QStringLiteral("扫描被取消，结果可能不完整");
    if (noDuplicateRoots)
        reasons << QStringLiteral("重复文件还没配置比对目录");
    if (noLargeFileRoots)
        reasons << QStringLiteral("大文件扫描没有勾选目录");
    // The plain "no rule matched" sentence needs leftover scanning on and no reason collected so
    // far. In every other case the list holds at least one entry, so the join never gives an empty
    // text. A cancelled scan with leftovers off gives two reasons joined by "；".
    if (!scanAppLeftovers)
        reasons << QStringLiteral("应用残留扫描已关闭");
    else if (reasons.isEmpty())
        return QStringLiteral("这次扫描没有命中任何规则。");
    return reasons.join(QStringLiteral("；"));
}

QString selectedSizeText(qint64 bytes)
{
    return bytes < 1 ? QStringLiteral("0 KB") : bytesText(bytes);
}

QString selectionSummary(qint64 selectedCount, qint64 selectedBytes)
{
    return formatText(localizedText(QStringLiteral("已选 %lld 项 · %@")),
                      {selectedCount, selectedSizeText(selectedBytes)});
}

QString selectionHint(qint64 selectedCount, qint64 unsafeSelected)
{
    if (selectedCount <= 0)
        return localizedText(QStringLiteral("请勾选需要清理的项目"));
    // The number shown is the unsafe part, not the whole selection: 5 selected with 2 unsafe reads
    // 2.
    if (unsafeSelected > 0)
        return formatText(localizedText(QStringLiteral("已选 %lld 项需确认，请先查看清理影响。")), {unsafeSelected});
    return localizedText(QStringLiteral("仅包含安全项，清理前仍需确认。"));
}

QString cleanButtonTitle(bool classic, qint64 selectedBytes)
{
    // The brackets belong to the string handed to localizedText, so each style is looked up as a
    // text of its own.
    const QString format = classic ? QStringLiteral("清理 %@") : QStringLiteral("[清理 %@]");
    return formatText(localizedText(format), {bytesText(selectedBytes)});
}

// Trashed items win over restored ones: with 3 trashed and 2 restored only the 3 are reported. The
// failed count plays no part here; bannerFailureText words it separately.
QString bannerSummary(const BannerCounts &counts)
{
    // Built as written and shown in every language; counts are plain decimals without grouping.
    if (counts.trashed > 0)
        return QStringLiteral("已移入废纸篓 ") + QString::number(counts.trashed) + QStringLiteral(" 项 · 约 ")
               + bytesText(counts.bytes);
    if (counts.restored >= 1)
        return QStringLiteral("已恢复 ") + QString::number(counts.restored) + QStringLiteral(" 项");
    return QStringLiteral("没有项目被清理");
}

QString bannerFailureText(qint64 failed)
{
    if (failed <= 0)
        return {};
    return formatText(localizedText(QStringLiteral("%lld 项未能处理，可在「历史」查看原因。")), {failed});
}

QString itemTitle(const QString &path, const std::optional<QString> &displayName)
{
    // A display name that is present but empty is still used; only a missing one falls back to the
    // path.
    return NativePath::display(displayName ? *displayName : Paths::lastComponent(path));
}

QString inspectorIconSymbol(ItemKind kind)
{
    return kind == ItemKind::directory ? QStringLiteral("folder") : QStringLiteral("doc");
}

QString stateLineText(bool selected)
{
    return localizedText(selected ? QStringLiteral("已加入清理选择") : QStringLiteral("仅查看 · 尚未勾选"));
}

QString stateLineSymbol(bool selected)
{
    return selected ? QStringLiteral("checkmark.square") : QStringLiteral("square");
}

QString toggleTitle(bool selected)
{
    return localizedText(selected ? QStringLiteral("取消选择") : QStringLiteral("加入清理"));
}

QString consequenceSymbol(Risk risk)
{
    return risk == Risk::safe ? QStringLiteral("info.circle") : QStringLiteral("exclamationmark.triangle");
}

QString keptCopyText(const std::optional<QString> &relatedPath)
{
    if (!relatedPath)
        return {};
    return formatText(localizedText(QStringLiteral("保留：%@")),
                      {NativePath::display(Paths::lastComponent(*relatedPath))});
}

QString menuSelectTitle(bool selected)
{
    // The item menu's titles are shown as written.
    return selected ? QStringLiteral("取消选择") : QStringLiteral("选中此文件");
}

bool isCovered(const QList<ScanExclusion> &exclusions, const QString &path)
{
    // A temporary ScanSettings carries just the list, so the coverage rule stays in isExcluded and
    // is not repeated here.
    ScanSettings settings;
    settings.exclusions = exclusions;
    return settings.isExcluded(path);
}

std::optional<QList<ScanExclusion>> addingExclusion(const QList<ScanExclusion> &exclusions, const QString &path)
{
    // An empty result means there is nothing to store, either because the path is empty or because
    // it is already covered.
    if (path.isEmpty() || isCovered(exclusions, path))
        return std::nullopt;
    QList<ScanExclusion> result = exclusions;
    result.append(ScanExclusion{QUuid::createUuid(), Paths::standardize(path), true});
    return result;
}

} // namespace ResultPartsText
