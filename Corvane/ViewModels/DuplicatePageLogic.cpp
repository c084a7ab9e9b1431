/*
 * Turns a phase, counts and flags into the texts, symbols and enabled states of the duplicates
 * page, and works out edits of the folder list. The functions keep no state and return new values,
 * so callers store or publish the results themselves. Phase drives the scan row, result area and
 * state card together, and the unlock steps share the final confirmation's phrase check.
 */
#include "ViewModels/DuplicatePageLogic.h"

#include "Platform/Paths.h"
#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/NativePath.h"

#include <QSet>

namespace DuplicatePage {

namespace {

// The Chinese literal is itself the lookup key, so rewording one also changes which translation is
// looked up.
QString tr(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

// Without the check a negative count would wrap: -1 would become 18446744073709551615.
quint64 unsignedBytes(qint64 bytes)
{
    return bytes > 0 ? quint64(bytes) : 0;
}

} // namespace

ScanRow scanRow(Phase phase, qsizetype rootCount)
{
    ScanRow row;
    row.scanning = phase == Phase::scanning;
    row.symbol = row.scanning ? QStringLiteral("waveform.path.ecg") : QStringLiteral("sparkle.magnifyingglass");
    switch (phase) {
    case Phase::scanning:
        row.title = tr("正在比对重复内容…");
        break;
    case Phase::finished:
        row.title = tr("扫描完成");
        row.buttonTitle = tr("重新扫描");
        break;
    case Phase::idle:
    // A failed search gets the same row as an idle one, so the start button is offered again; the
    // failure itself shows in the result area.
    case Phase::failed:
        row.title = tr("准备扫描");
        row.buttonTitle = tr("扫描重复文件");
        break;
    }
    row.subtitle = formatText(tr("%lld 个目录 · 最多 200 个结果"), {FormatArg(qint64(rootCount))});
    // Needs at least one folder, whatever the phase.
    row.canStart = !row.scanning && rootCount > 0;
    return row;
}

ResultArea resultArea(Phase phase, bool hasItems)
{
    switch (phase) {
    case Phase::failed:
        return ResultArea::failure;
    case Phase::finished:
        return hasItems ? ResultArea::groupList : ResultArea::stateCard;
    case Phase::idle:
    // While scanning the card is shown even if there are items, so hasItems matters only once the
    // search has finished.
    case Phase::scanning:
        break;
    }
    return ResultArea::stateCard;
}

StateCard stateCard(Phase phase)
{
    switch (phase) {
    case Phase::scanning:
        return {tr("正在比对重复内容…"), QStringLiteral("doc.on.doc"), tr("正在比对文件大小与哈希…"), true};
    case Phase::finished:
        return {tr("没有发现重复文件"), QStringLiteral("checkmark.circle"),
                tr("试试添加更多目录，或确认目录内有大于 1 MB 的重复文件。"), false};
    case Phase::idle:
    // Failure has no card of its own, because resultArea picks the failure view for that phase.
    case Phase::failed:
        break;
    }
    return {tr("准备扫描"), QStringLiteral("doc.on.doc"),
            tr("保留文件与重复副本将在这里分开展示，预览确认后再勾选清理。"), false};
}

SelectionBar selectionBar(qsizetype selectedCount, qint64 selectedBytes, bool hasItems, bool hasSelection,
                          bool isCleaning)
{
    SelectionBar bar;
    bar.summary = formatText(tr("已选 %lld 个"), {FormatArg(qint64(selectedCount))});
    bar.bytes = formatByteCount(unsignedBytes(selectedBytes));
    bar.selectAllEnabled = hasItems;
    bar.clearEnabled = hasSelection;
    bar.cleanTitle = isCleaning ? tr("处理中…") : tr("移入废纸篓");
    // A running clean blocks another one but leaves the clear button as it is.
    bar.cleanEnabled = hasSelection && !isCleaning;
    return bar;
}

QString groupSubtitle(qsizetype copyCount, qint64 totalBytes)
{
    return formatText(tr("%lld 个副本 · %@"),
                      {FormatArg(qint64(copyCount)), FormatArg(formatByteCount(unsignedBytes(totalBytes)))});
}

QStringList addingFolders(const QStringList &current, const QStringList &chosen)
{
    const QSet<QString> listed(current.cbegin(), current.cend());
    QStringList result = current;
    for (const QString &path : chosen) {
        if (path.isEmpty())
            continue;
        // Standardizing before the lookup catches other spellings of a listed folder: with "/a"
        // listed, choosing "/a/" and "/b" adds only "/b".
        const QString clean = Paths::standardize(path);
        if (!listed.contains(clean))
            result << clean;
    }
    return result;
}

QStringList removingFolder(const QStringList &current, const QString &path)
{
    QStringList result;
    for (const QString &entry : current) {
        // Compares exact text without standardizing, so the path has to be given as it stands in
        // the list.
        if (entry != path)
            result << entry;
    }
    return result;
}

QString fileName(const QString &path)
{
    return NativePath::display(Paths::lastComponent(path));
}

QString folderOf(const QString &path)
{
    return NativePath::display(Paths::parent(path));
}

bool phraseMatches(const QString &phrase)
{
    return phrase.toUpper() == QLatin1String("CLEAN");
}

bool canConfirmUnlock(const UnlockInput &input)
{
    // Accepts 1 to 20 selected copies; 0 and 21 are refused even when everything else is
    // confirmed.
    return input.selectedCount >= 1 && input.selectedCount <= unlockLimit && input.keeperConfirmed
           && input.duplicateConfirmed && phraseMatches(input.phrase);
}

UnlockStep unlockStep(int step, const UnlockInput &input)
{
    // The results below are in the order done, active, controlEnabled. With only the keeper
    // confirmed and no phrase typed, step 1 is done, step 2 is active and step 3 is disabled.
    const bool keeper = input.keeperConfirmed;
    const bool duplicate = input.duplicateConfirmed;
    const bool phrase = phraseMatches(input.phrase);
    switch (step) {
    case 1:
        return {keeper, !keeper, true};
    case 2:
        return {duplicate, keeper && !duplicate, keeper};
    case 3:
        // Done follows the phrase alone, so a word typed early marks this step done even while its
        // control is disabled.
        return {phrase, keeper && duplicate && !phrase, keeper && duplicate};
    case 4: {
        // The last step also checks the selected count, and its readiness shows in done and
        // active, since its control stays enabled.
        const bool ready = canConfirmUnlock(input);
        return {ready, ready, true};
    }
    default:
        break;
    }
    return {false, false, false};
}

ConnectorLook connectorLook(bool done, bool active, bool classic)
{
    ConnectorLook look;
    look.trackWidth = classic ? 1.5 : 2.0;
    // The fill is as wide as the track until the step is done, then wider: 1.5 grows to 2.5 in the
    // classic look, 2.0 to 3.2 otherwise.
    look.fillWidth = done ? (classic ? 2.5 : 3.2) : (classic ? 1.5 : 2.0);
    look.fillOpacity = active ? 0.32 : 0.55;
    return look;
}

} // namespace DuplicatePage
