#pragma once

#include "Models/JunkItem.h"
#include "Models/ScanSettings.h"

#include <QList>
#include <QString>

#include <optional>

// The texts and decisions of the results page's inspector, empty states, action bar,
// after-clean banner and item menu. Pure functions over plain values; the QML-facing
// objects in ResultPartsModels.h feed them from the scan model and the settings.
namespace ResultPartsText {

// --- Empty states

enum class EmptyState { none, noResultsYet, nothingFound };

// none while there are items; nothing found after a finished scan; otherwise (idle,
// scanning, failed) no results yet.
EmptyState emptyState(bool hasItems, bool scanFinished);
QString emptyStateName(EmptyState state);

// The description of the nothing-found state, from the current settings.
QString emptyReasonText(bool scanCancelled, bool noDuplicateRoots, bool noLargeFileRoots, bool scanAppLeftovers);

// --- Action bar

// "0 KB" below 1 byte, else the byte count.
QString selectedSizeText(qint64 bytes);
// "已选 %lld 项 · %@".
QString selectionSummary(qint64 selectedCount, qint64 selectedBytes);
// The hint under the summary; `unsafeSelected` counts selected items that are not safe.
QString selectionHint(qint64 selectedCount, qint64 unsafeSelected);
// "清理 <size>" in classic, "[清理 <size>]" in the console skins; the size is never "0 KB".
QString cleanButtonTitle(bool classic, qint64 selectedBytes);

// --- After-clean banner

struct BannerCounts
{
    qint64 trashed = 0;
    qint64 restored = 0;
    qint64 failed = 0;
    qint64 bytes = 0;
};

QString bannerSummary(const BannerCounts &counts);
// "" when nothing failed.
QString bannerFailureText(qint64 failed);

// --- Inspector and item menu

// The item's own title: its display name, else the last path component.
QString itemTitle(const QString &path, const std::optional<QString> &displayName);
// "folder" for folders, "doc" for files and packages.
QString inspectorIconSymbol(ItemKind kind);
QString stateLineText(bool selected);
QString stateLineSymbol(bool selected);
QString toggleTitle(bool selected);
QString consequenceSymbol(Risk risk);
// "保留：<kept file name>", or "" without a kept copy.
QString keptCopyText(const std::optional<QString> &relatedPath);
// The menu's select entry: "取消选择" or "选中此文件".
QString menuSelectTitle(bool selected);

// --- Exclusions

// Whether one of the exclusions already leaves out `path` (the same folder, or a parent
// whose subfolders are excluded too).
bool isCovered(const QList<ScanExclusion> &exclusions, const QString &path);
// The exclusions with `path` and its subfolders added; nothing when one already covers it.
std::optional<QList<ScanExclusion>> addingExclusion(const QList<ScanExclusion> &exclusions, const QString &path);

} // namespace ResultPartsText
