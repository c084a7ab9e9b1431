/*
 * Turns a snapshot of scan state, a list of found items or a volume reading into ready-made texts,
 * fractions and layout choices. The scanning phase outranks the item count, so for one state
 * scanTexts, scanButtons and categoriesSlot agree on whether results are on show. Category rows
 * take two passes: one gathers counts, risk and rule titles per category, the other walks the
 * sorted totals from ScanController and joins both by category. Nothing is kept between calls, so
 * the functions can be called in any order.
 */
#include "ViewModels/OverviewValues.h"

#include "Foundation/Saturating.h"
#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// The Chinese source text is itself what gets looked up, so rewording a literal passed here also
// changes its lookup.
QString tr(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

bool isScanning(const OverviewScanState &state)
{
    return state.phase == ScanController::Scanning;
}

// Strict order of texts by Unicode scalar values (not UTF-16 units, not locale collation).
bool scalarLess(const QList<uint> &a, const QList<uint> &b)
{
    // The two orders differ above the basic plane: U+FF5E sorts before U+1F600 here, while in
    // UTF-16 units the surrogate 0xD83D would come before 0xFF5E.
    return std::lexicographical_compare(a.cbegin(), a.cend(), b.cbegin(), b.cend());
}

} // namespace

namespace OverviewView {

bool hasResults(const OverviewScanState &state)
{
    // A failed or cancelled scan that left items still has results; the scanning phase alone hides
    // them.
    return !isScanning(state) && state.itemCount > 0;
}

double scanFraction(const std::optional<ScanProgress> &progress)
{
    if (!progress || progress->totalRules <= 0)
        return 0;
    const double fraction = double(progress->completedRules) / double(progress->totalRules);
    // Keeps the gauge in range should completedRules be negative or exceed totalRules.
    return std::clamp(fraction, 0.0, 1.0);
}

qint64 scanPercent(const std::optional<ScanProgress> &progress)
{
    if (!progress || progress->totalRules <= 0)
        return 0;
    // 128 bits keep 200 · done from overflowing for large counts. Adding half the divisor before
    // dividing does the rounding: 2 of 3 gives (400 + 3) / 6 = 67, and 1 of 8 gives (200 + 8) / 16
    // = 13, from 12.5.
    const __int128 total = progress->totalRules;
    const __int128 done = std::clamp<__int128>(progress->completedRules, 0, total);
    // round(100 · done / total), halves away from zero, in integers.
    return qint64((200 * done + total) / (2 * total));
}

// Sorts its own by-value copy, so the caller's list keeps its order.
QList<CategoryTotal> sortedCategoryTotals(QList<CategoryTotal> totals)
{
    std::stable_sort(totals.begin(), totals.end(),
                     [](const CategoryTotal &a, const CategoryTotal &b) { return a.bytes > b.bytes; });
    return totals;
}

QString statusTitle(ScanController::Phase phase, bool lastScanCancelled)
{
    // lastScanCancelled matters under Finished alone; a flag left over from an earlier scan has no
    // effect in the other phases.
    switch (phase) {
    case ScanController::Scanning:
        return tr("扫描中…");
    case ScanController::Finished:
        return lastScanCancelled ? tr("扫描已取消") : tr("扫描完成");
    case ScanController::Failed:
        return tr("扫描失败");
    case ScanController::Idle:
        break;
    }
    return tr("准备就绪");
}

ScanTexts scanTexts(const OverviewScanState &state)
{
    ScanTexts texts;
    texts.statusTitle = statusTitle(state.phase, state.lastScanCancelled);
    // Finished gets the check mark even after a cancelled scan; the scanning branch below replaces
    // the symbol set here.
    texts.statusSymbol = state.phase == ScanController::Finished ? QStringLiteral("checkmark.circle")
                                                                 : QStringLiteral("doc.text.magnifyingglass");

    if (isScanning(state)) {
        texts.statusSymbol = QStringLiteral("viewfinder");
        texts.headline = tr("正在发现可清理内容…");
        texts.description = tr("扫描结果仍在汇总中，完成后可按类别核对。");
        texts.gaugeValue = QString::number(scanPercent(state.progress)) + QLatin1Char('%');
        texts.gaugeSubtitle = tr("扫描进度");
        return texts;
    }
    // Reached in every phase but Scanning, so found items outrank a failure or a cancellation in
    // the headline. Those then show in statusTitle alone.
    if (state.itemCount > 0) {
        texts.headline = formatText(tr("有 %lld 项文件值得检查"), {state.itemCount});
        texts.description = tr("按类别核对文件来源与用途，选择你希望清理的内容。");
        texts.gaugeValue = byteText(state.totalBytes);
        texts.gaugeSubtitle = tr("扫描发现");
        return texts;
    }

    // No items from here on. Cancellation is tested before warnings, so a cancelled scan with
    // unreadable folders reports the cancellation.
    if (state.phase == ScanController::Finished) {
        if (state.lastScanCancelled) {
            texts.headline = tr("扫描已取消");
            texts.description = tr("仅保留取消前已扫描到的结果，可重新扫描。");
        } else if (state.warningCount > 0) {
            texts.headline = tr("部分目录未能读取");
            texts.description = tr("未读取的目录不代表没有清理项。请检查权限后重新扫描。");
        } else {
            texts.headline = tr("本次未发现清理项");
            texts.description = tr("当前扫描结果无需额外操作，可在需要时再次扫描。");
        }
        texts.gaugeValue = QStringLiteral("—");
    } else {
        // Covers both Idle and Failed; what tells them apart is the status title, repeated below
        // as the gauge subtitle.
        texts.headline = tr("从一次扫描开始");
        texts.description = tr("先查看这台电脑上有哪些可管理的文件，再决定是否清理。");
        texts.gaugeValue = tr("待扫描");
    }
    texts.gaugeSubtitle = texts.statusTitle;
    return texts;
}

ScanButtons scanButtons(const OverviewScanState &state)
{
    // The order decides: a finished scan with items must reach the results case before the plain
    // Finished test. A failed scan without items falls through to start, like one that never ran.
    if (isScanning(state))
        return ScanButtons::cancel;
    if (hasResults(state))
        return ScanButtons::openResultsAndRescan;
    if (state.phase == ScanController::Finished)
        return ScanButtons::rescan;
    return ScanButtons::start;
}

QString ruleProgressText(const std::optional<ScanProgress> &progress)
{
    // Without progress the line reads 0/0 rather than being empty.
    const qint64 done = progress ? progress->completedRules : 0;
    const qint64 total = progress ? progress->totalRules : 0;
    return formatText(tr("%lld/%lld 条规则"), {done, total});
}

QString currentRuleText(const std::optional<ScanProgress> &progress)
{
    if (!progress || progress->currentRuleTitle.isEmpty())
        return {};
    // The rule title is looked up on its own before it goes into the looked-up sentence.
    return formatText(tr("正在扫描：%@"), {localizedText(progress->currentRuleTitle)});
}

std::optional<StageStatus> stageStatus(const std::optional<ScanProgress> &progress, const QDateTime &now)
{
    if (!progress || !progress->stageStartedAt || !progress->stageStartedAt->isValid())
        return std::nullopt;
    // Whole seconds, truncated toward zero, then floored at 0.
    const qint64 milliseconds = now.isValid() ? progress->stageStartedAt->msecsTo(now) : 0;
    StageStatus status;
    // 7999 ms gives 7 seconds and is not yet slow, 8000 ms gives 8 and is. A stage start 1500 ms
    // in the future gives -1 and is raised to 0; an invalid `now` also counts as 0.
    status.seconds = std::max<qint64>(0, milliseconds / 1000);
    status.slow = status.seconds >= 8;
    status.text = formatText(tr("已检查 %lld 项 · 本阶段耗时 %lld 秒"), {progress->visitedEntries, status.seconds});
    return status;
}

int nextStageTick(const QDateTime &stageStart, const QDateTime &now)
{
    const qint64 elapsed = stageStart.msecsTo(now);
    // The remainder takes the sign of `elapsed`, so 1000 is added and reduced again to land in
    // 0…999. 2300 ms elapsed gives 300 and a wait of 700 ms; -300 gives 700 and a wait of 300 ms.
    // Exactly on a second the wait is 1000, so a timer is never set to 0.
    const qint64 intoSecond = ((elapsed % 1000) + 1000) % 1000;
    return int(1000 - intoSecond);
}

QString lastScanDateText(const QDateTime &date, const QTimeZone &zone, const std::optional<QString> &language)
{
    const QLocale locale = displayLocale(language);
    // An invalid zone falls back to the system's local time. The converted value serves the day
    // part only; formatTime gets the original date with the zone.
    const QDateTime local = zone.isValid() ? date.toTimeZone(zone) : date.toLocalTime();
    const bool chinese = locale.language() == QLocale::Chinese || locale.language() == QLocale::Japanese;
    const QString day = locale.toString(local.date(), chinese ? QStringLiteral("M月d日") : QStringLiteral("MMM d,"));
    return day + QLatin1Char(' ') + formatTime(date, zone, language);
}

CategoriesSlot categoriesSlot(const OverviewScanState &state)
{
    if (hasResults(state))
        return CategoriesSlot::panel;
    // An empty result is claimed only when the scan ran to its end and read everything; otherwise
    // unseen folders might still hold items.
    if (state.phase == ScanController::Finished && !state.lastScanCancelled && state.warningCount == 0)
        return CategoriesSlot::emptyResult;
    return CategoriesSlot::nothing;
}

bool showsCancelledNotice(const OverviewScanState &state)
{
    // Does not look at the item count, so the notice can appear together with the category panel.
    return state.phase == ScanController::Finished && state.lastScanCancelled;
}

QString unreadableNoticeText(qint64 warningCount)
{
    if (warningCount <= 0)
        return {};
    return formatText(tr("%lld 个位置无法读取（权限不足），已跳过。"), {warningCount});
}

QString categorySummaryText(qint64 itemCount, bool needsReview)
{
    return formatText(tr("%lld 项 · %@"), {itemCount, needsReview ? tr("需确认") : tr("安全")});
}

QString joinedRuleTitles(const QList<QString> &rawTitles)
{
    QSet<QString> seen;
    QList<QPair<QList<uint>, QString>> titles;
    for (const QString &raw : rawTitles) {
        // Duplicates are judged after lookup and normalization, so two raw titles with the same
        // translation merge, as do composed and decomposed spellings of one text.
        const QString shown = localizedText(raw).normalized(QString::NormalizationForm_C);
        if (seen.contains(shown))
            continue;
        seen.insert(shown);
        // The code points are stored beside the text so that sorting need not convert again at
        // every comparison.
        titles.append({shown.toUcs4(), shown});
    }
    std::stable_sort(titles.begin(), titles.end(),
                     [](const auto &a, const auto &b) { return scalarLess(a.first, b.first); });
    QStringList parts;
    parts.reserve(titles.size());
    for (const auto &title : std::as_const(titles))
        parts.append(title.second);
    return parts.join(QStringLiteral(" · "));
}

QList<CategoryRow> categoryRows(const QList<JunkItem> &items)
{
    struct Gathered
    {
        qint64 count = 0;
        bool needsReview = false;
        QList<QString> titles; // distinct raw titles, first seen first
        QSet<QString> seen;
    };
    QHash<int, Gathered> byCategory;
    qint64 totalBytes = 0;
    for (const JunkItem &item : items) {
        // The first item of a category creates its entry with zero count and no review mark.
        Gathered &gathered = byCategory[int(item.category)];
        gathered.count = saturatingAdd(gathered.count, 1);
        // Once one item is not safe the mark stays for the whole category.
        gathered.needsReview = gathered.needsReview || item.risk != Risk::safe;
        if (!gathered.seen.contains(item.ruleTitle)) {
            gathered.seen.insert(item.ruleTitle);
            gathered.titles.append(item.ruleTitle);
        }
        // Sums over all categories; this is the denominator of every row's share, and it saturates
        // instead of wrapping.
        totalBytes = saturatingAdd(totalBytes, item.allocatedSize);
    }

    QList<CategoryRow> rows;
    // Bytes and order come from these totals, while count, mark and titles come from the pass
    // above.
    for (const CategoryTotal &total : sortedCategoryTotals(ScanController::categoryTotals(items))) {
        const Gathered &gathered = byCategory[int(total.category)];
        CategoryRow row;
        row.category = total.category;
        row.bytes = total.bytes;
        row.itemCount = gathered.count;
        row.needsReview = gathered.needsReview;
        // 300 of 1200 bytes gives 0.25. A total of 0, as with items that occupy no space, gives 0
        // instead of a division by zero.
        row.share = totalBytes < 1 ? 0.0 : double(total.bytes) / double(totalBytes);
        row.ruleTitles = joinedRuleTitles(gathered.titles);
        rows.append(row);
    }
    return rows;
}

DiskUsage diskUsage(const VolumeInfo &volume)
{
    DiskUsage usage;
    usage.readable = volume.total >= 1;
    // An unreadable volume keeps the zero defaults and an empty usedText, so `readable` must be
    // checked before the numbers are used.
    if (!usage.readable) {
        usage.capacityText = tr("暂时无法读取");
        return usage;
    }
    usage.usedBytes = volume.usedBytes();
    usage.usedFraction = volume.usedShare();
    usage.capacityText = formatText(tr("可用 %@ / %@"), {byteText(volume.available), byteText(volume.total)});
    usage.usedText = formatText(tr("已用 %@"), {byteText(usage.usedBytes)});
    return usage;
}

QString byteText(qint64 bytes)
{
    // The clamp has to precede the cast, since -1 as quint64 would be 18446744073709551615.
    return formatByteCount(bytes < 0 ? 0 : quint64(bytes));
}

} // namespace OverviewView
