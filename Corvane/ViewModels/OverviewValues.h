#pragma once

#include "Models/JunkItem.h"
#include "Platform/SystemMetrics.h"
#include "Services/ScanTypes.h"
#include "ViewModels/ScanController.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

// What the overview page reads of the scan model, as one plain value. The page's presenter
// fills it from the model; the functions below turn it into the page's texts and choices.
struct OverviewScanState
{
    ScanController::Phase phase = ScanController::Idle;
    qint64 itemCount = 0;
    qint64 totalBytes = 0;
    qint64 warningCount = 0;
    bool lastScanCancelled = false;
    std::optional<ScanProgress> progress;

    bool operator==(const OverviewScanState &) const = default;
};

namespace OverviewView {

// Items to show: never while a scan runs.
bool hasResults(const OverviewScanState &state);
// completedRules / totalRules within 0…1; 0 without progress or rules.
double scanFraction(const std::optional<ScanProgress> &progress);
// The same as a whole percentage, halves rounded up, computed without binary fractions.
qint64 scanPercent(const std::optional<ScanProgress> &progress);
// Largest first; equal totals keep their (category) order.
QList<CategoryTotal> sortedCategoryTotals(QList<CategoryTotal> totals);

// "准备就绪", "扫描中…", "扫描完成", "扫描已取消" or "扫描失败", looked up.
QString statusTitle(ScanController::Phase phase, bool lastScanCancelled);

// The scan panel's status line, headline, explanation and gauge centre, looked up.
struct ScanTexts
{
    QString statusTitle;
    QString statusSymbol;
    QString headline;
    QString description;
    QString gaugeValue;
    QString gaugeSubtitle;

    bool operator==(const ScanTexts &) const = default;
};
ScanTexts scanTexts(const OverviewScanState &state);

// Which buttons the scan panel offers.
enum class ScanButtons {
    cancel,               // "取消扫描"
    openResultsAndRescan, // "查看清理清单" (default), "重新扫描"
    rescan,               // "重新扫描" (default)
    start,                // "开始扫描" (default)
};
ScanButtons scanButtons(const OverviewScanState &state);

// Progress lines of a running scan: "2/3 条规则"; "正在扫描：…" (empty without a rule title).
QString ruleProgressText(const std::optional<ScanProgress> &progress);
QString currentRuleText(const std::optional<ScanProgress> &progress);

// The stage line at `now`: visited entries and whole seconds since the stage began (never
// below 0); `slow` from 8 seconds on. None without a progress or a stage start.
struct StageStatus
{
    qint64 seconds = 0;
    QString text;
    bool slow = false;

    bool operator==(const StageStatus &) const = default;
};
std::optional<StageStatus> stageStatus(const std::optional<ScanProgress> &progress, const QDateTime &now);
// Milliseconds from `now` to the stage timer's next tick, a whole number of seconds after
// `stageStart` (1…1000).
int nextStageTick(const QDateTime &stageStart, const QDateTime &now);

// Month, day and time of the last scan ("12月16日 14:05", "Dec 16, 2:05 PM").
QString lastScanDateText(const QDateTime &date, const QTimeZone &zone = QTimeZone::systemTimeZone(),
                         const std::optional<QString> &language = std::nullopt);

// What stands between the scan panel and the disk panel.
enum class CategoriesSlot { nothing, panel, emptyResult };
CategoriesSlot categoriesSlot(const OverviewScanState &state);
bool showsCancelledNotice(const OverviewScanState &state);
// "%lld 个位置无法读取（权限不足），已跳过。" filled; empty for no warnings.
QString unreadableNoticeText(qint64 warningCount);

// One row of the category summary.
struct CategoryRow
{
    JunkCategory category = JunkCategory::cache;
    qint64 bytes = 0;
    qint64 itemCount = 0;
    bool needsReview = false; // some item is not safe
    double share = 0;         // of all found bytes
    QString ruleTitles;       // the distinct looked-up rule titles, sorted, " · "-joined

    bool operator==(const CategoryRow &) const = default;
};
// One row per category with items, largest first.
QList<CategoryRow> categoryRows(const QList<JunkItem> &items);
// "%lld 项 · 需确认" or "%lld 项 · 安全".
QString categorySummaryText(qint64 itemCount, bool needsReview);
// Looked-up titles without duplicates, in code-point order, joined by " · ".
QString joinedRuleTitles(const QList<QString> &rawTitles);

// The startup disk panel's numbers.
struct DiskUsage
{
    bool readable = false;
    qint64 usedBytes = 0;
    double usedFraction = 0;
    QString capacityText; // "可用 … / …", or "暂时无法读取"
    QString usedText;     // "已用 …"; empty when unreadable

    bool operator==(const DiskUsage &) const = default;
};
DiskUsage diskUsage(const VolumeInfo &volume);

// Byte counts of the page; negative counts read as 0.
QString byteText(qint64 bytes);

} // namespace OverviewView
