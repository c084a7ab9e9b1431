/*
 * Turns the state of the Spotlight model into what the page shows: texts, symbol, tone and the
 * main button's action. The index half starts at indexState(), which copies the model's flags into
 * one plain value; the functions after it decide from that value, or from a single prompt or
 * state, and never go back to the model. Most are chains of early returns in which the first match
 * wins, so the order of the tests is the rule. Nothing is stored between calls.
 */
#include "ViewModels/SpotlightPageLogic.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"

namespace SpotlightPage {

namespace {

using Operation = SpotlightCleanupModel::Operation;
using Prompt = SpotlightCleanupModel::Prompt;

// The keys are Chinese literals, so they are decoded as UTF-8; a Latin-1 conversion would yield a
// different key.
QString t(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

} // namespace

// The result is a snapshot that doesn't follow the model, so it has to be taken again after
// changed().
IndexState indexState(const SpotlightCleanupModel &model)
{
    IndexState state;
    state.isReadingSize = model.isReadingSize();
    state.isManagingHelper = model.isManagingHelper();
    state.isRebuilding = model.isRebuilding();
    // Only the presence of an error is kept; its text reaches statusNote() as a separate argument.
    state.hasError = model.indexErrorMessage().has_value();
    state.operation = model.indexOperation();
    state.prompt = model.readPrompt();
    state.isStale = model.isIndexSizeStale();
    state.hasSize = model.indexSize().has_value();
    return state;
}

QString headline(const IndexState &s)
{
    if (s.isManagingHelper)
        return t("正在设置辅助读取…");
    if (s.isReadingSize)
        return t("正在读取索引占用");
    if (s.isRebuilding)
        return t("正在重建…");
    // A failed rebuild or daemon action is named before the prompt is looked at: with enableHelper
    // pending too, the headline still reports the failed rebuild.
    if (s.hasError && s.operation == Operation::rebuild)
        return t("索引重建失败");
    if (s.hasError && s.operation == Operation::helper)
        return t("辅助读取设置失败");
    switch (s.prompt) {
    case Prompt::enableHelper:
        return t("首次读取需要授权");
    case Prompt::awaitingApproval:
        return t("等待系统批准");
    case Prompt::repairHelper:
        return t("辅助读取需要重新启用");
    case Prompt::grantFullDiskAccess:
        return t("系统拒绝访问");
    case Prompt::none:
        break;
    }
    // Only a failed read gets here, as errors of the two other operations have returned above.
    if (s.hasError)
        return t("读取未完成");
    if (s.isStale)
        return t("上次结果，请刷新占用");
    if (!s.hasSize)
        return t("查看索引占用");
    return t("读取完成");
}

// Staleness has no symbol of its own: an old size without prompt or error keeps the check mark,
// and statusTone() turns it orange.
QString statusSymbol(const IndexState &s)
{
    if (s.isBusy())
        return QStringLiteral("hourglass");
    switch (s.prompt) {
    case Prompt::enableHelper:
        return QStringLiteral("checkmark.shield");
    case Prompt::awaitingApproval:
        return QStringLiteral("clock");
    case Prompt::repairHelper:
        return QStringLiteral("arrow.clockwise");
    case Prompt::grantFullDiskAccess:
        return QStringLiteral("lock.shield");
    case Prompt::none:
        break;
    }
    if (s.hasError)
        return QStringLiteral("exclamationmark.circle");
    if (!s.hasSize)
        return QStringLiteral("magnifyingglass");
    return QStringLiteral("checkmark.circle");
}

Tone statusTone(const IndexState &s)
{
    if (s.isBusy())
        return Tone::accent;
    if (s.prompt == Prompt::grantFullDiskAccess)
        return Tone::red;
    // Covers the three prompts other than refused access, and outranks an error: enableHelper with
    // an error is orange, not red.
    if (s.prompt != Prompt::none)
        return Tone::orange;
    if (s.hasError)
        return Tone::red;
    if (s.isStale)
        return Tone::orange;
    if (!s.hasSize)
        return Tone::accent;
    return Tone::green;
}

QString statusNote(const IndexState &s, const QString &errorMessage)
{
    if (s.isReadingSize)
        return t("正在统计磁盘占用，索引文件不会被修改。");
    if (s.isManagingHelper)
        return t("正在更新辅助读取设置，请稍候。");
    if (s.isRebuilding)
        return t("建议仅在索引异常时使用");
    // Tested before the error so that the wait for approval isn't hidden by an error message.
    if (s.prompt == Prompt::awaitingApproval)
        return t("等待系统批准，返回后将自动读取。");
    if (s.hasError)
        return errorMessage;
    if (!s.hasSize)
        return t("读取系统索引的磁盘占用，只读展示，不参与清理。");
    return t("可随时刷新占用，不会修改索引文件。");
}

QString primaryTitle(const IndexState &s)
{
    if (s.isManagingHelper)
        return t("正在设置辅助读取…");
    if (s.isReadingSize)
        return t("读取中…");
    if (s.isRebuilding)
        return t("正在重建…");
    switch (s.prompt) {
    // Waiting for systemd to start the daemon: enabling it again starts it.
    case Prompt::enableHelper:
    case Prompt::awaitingApproval:
        return t("启用并读取");
    case Prompt::repairHelper:
        return t("重新启用并读取");
    // No settings pane grants access here: the next step is another read.
    case Prompt::grantFullDiskAccess:
        return t("重试读取");
    case Prompt::none:
        break;
    }
    // The button reads, so only a failed read is offered as a retry; after a failed rebuild it
    // says read or refresh, depending on whether a size is known.
    if (s.hasError && s.operation == Operation::read)
        return t("重试读取");
    if (!s.hasSize)
        return t("读取占用");
    return t("刷新占用");
}

// Must group the prompts as primaryTitle() does, or the button would do something other than its
// label says.
PrimaryAction primaryAction(SpotlightCleanupModel::Prompt prompt)
{
    switch (prompt) {
    case Prompt::enableHelper:
    case Prompt::awaitingApproval:
        return PrimaryAction::enableHelper;
    case Prompt::repairHelper:
        return PrimaryAction::repairHelper;
    case Prompt::grantFullDiskAccess:
    case Prompt::none:
        break;
    }
    return PrimaryAction::read;
}

Health health(SpotlightIndexHealthState state)
{
    switch (state) {
    case SpotlightIndexHealthState::enabled:
        return {t("索引已启用"), Tone::green};
    case SpotlightIndexHealthState::disabled:
        return {t("索引已关闭"), Tone::orange};
    case SpotlightIndexHealthState::error:
        return {t("索引状态异常"), Tone::orange};
    case SpotlightIndexHealthState::unknown:
        break;
    }
    return {t("无法检测"), Tone::secondary};
}

QString sizeText(const std::optional<qint64> &bytes)
{
    if (!bytes)
        return QStringLiteral("—");
    // Clamped before the unsigned conversion, where -1 would become 18446744073709551615.
    return formatByteCount(quint64(qMax<qint64>(0, *bytes)));
}

bool sizeTextIsLong(const QString &text)
{
    return text.size() >= 10;
}

QString readButtonTitle(const CacheState &state)
{
    return state.hasScanned ? t("刷新") : t("读取缓存");
}

QString emptyText(const CacheState &state)
{
    if (state.isScanning)
        return t("正在扫描索引缓存…");
    // An empty list before the first scan means not measured yet, not that nothing was found.
    if (!state.hasScanned)
        return t("点击读取缓存，查看这台电脑的实际数据。");
    return t("没有发现可清理的索引缓存。");
}

// Scanning blocks a clean as well, because a finished scan replaces the selection with everything
// it found.
bool cleanEnabled(const CacheState &state)
{
    return state.selectedCount > 0 && !state.isCleaning && !state.isScanning;
}

} // namespace SpotlightPage
