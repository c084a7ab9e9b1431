/*
 * Pure functions that turn a trash deletion session and its authorization phase into what the
 * sheet displays: size, step, wording, symbols, tints and button row. They keep no state, so a
 * caller can call them in any order and gets answers for the session it passes. Stage picks the
 * main case, and phase refines it only while the stage is running. Results per entry are looked up
 * by raw path in removedPaths and failures, so paths must stay unconverted in the session and be
 * made displayable only for output.
 */
#include "ViewModels/TrashSheetLogic.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/Saturating.h"
#include "Foundation/TextFormat.h"
#include "Platform/NativePath.h"
#include "ViewModels/TrashPageLogic.h"

#include <QFileInfo>

#include <algorithm>

namespace TrashSheet {

namespace {

// Takes the message template with its placeholders still in it. Callers look up first and run
// formatText on the result, so one entry serves every count. The literals hold Chinese text, hence
// the UTF-8 decoding.
QString t(const char *text)
{
    return localizedText(QString::fromUtf8(text));
}

// The phases in which a run can still be cancelled. Both buttonRow() and cancellablePhase() ask
// here, so the cancel button and the exit command agree; idle and moving are excluded.
bool early(Phase phase)
{
    return phase == Phase::preparing || phase == Phase::waitingForApproval || phase == Phase::requestingPermission;
}

} // namespace

QString Entry::shownName() const
{
    // Either source goes through the display conversion, so the result is for showing and must not
    // be used as a key into removedPaths or failures.
    return NativePath::display(name.isEmpty() ? TrashPage::entryName(path) : name);
}

QSizeF preferredSize(QSizeF viewport, const Session *session)
{
    // Leaves 16 on each side where there is room. The lower bound wins in a narrow page: a
    // viewport 300 wide still gives 280, not 268.
    const double width = std::clamp(viewport.width() - 32, 280.0, 490.0);
    // Only the first four entries add height, 52 each; a longer list does not make the sheet
    // taller.
    const double rows = session ? 52.0 * double(std::min<qsizetype>(session->items.size(), 4)) : 0.0;
    double base = 330;
    if (session) {
        switch (session->stage) {
        case Stage::completed:
        case Stage::partial:
            base = 390;
            break;
        case Stage::running:
            base = 410;
            break;
        default:
            base = 330;
            break;
        }
    }
    // The smallest of three limits. In an 820 by 640 viewport, two entries in review give 104 +
    // 330 = 434, while four entries in a running stage give 208 + 410 = 618 and are cut to 600.
    // The floor of 340 applies to the viewport limit only, so without a session the height is
    // still 330.
    const double height = std::min({std::max(viewport.height() - 32, 340.0), 600.0, rows + base});
    return {width, height};
}

int currentStep(Stage stage, Phase phase, bool outcomeUnknown)
{
    switch (stage) {
    case Stage::review:
        return 0;
    case Stage::running:
        return phase == Phase::moving ? 2 : 1;
    case Stage::completed:
    case Stage::partial:
        return 3;
    case Stage::failed:
        // With an unknown outcome the strip stays on the step used for moving; otherwise it falls
        // back to the authorization step.
        return outcomeUnknown ? 2 : 1;
    case Stage::cancelled:
        return 1;
    }
    // The switch has no default, so a compiler can warn when a new stage is not handled. This
    // return serves values outside the enumerators.
    return 0;
}

Heading heading(const Session &session, Phase phase)
{
    const qint64 count = session.items.size();
    const qint64 removed = session.removedPaths.size();
    switch (session.stage) {
    case Stage::review:
        return {formatText(t("授权后删除这 %lld 项？"), {count}), t("核对文件后，将由系统请求管理员授权。"),
                QStringLiteral("lock.shield"), QStringLiteral("accent")};
    case Stage::running: {
        const QString symbol = QStringLiteral("lock.shield");
        const QString tint = QStringLiteral("accent");
        switch (phase) {
        case Phase::waitingForApproval:
            return {t("先批准后台服务"), t("首次使用需批准辅助服务。"), symbol, tint};
        case Phase::requestingPermission:
            return {t("等待系统授权"), t("请在系统的授权窗口中确认管理员授权。"), symbol, tint};
        case Phase::moving:
            return {t("正在彻底删除…"), t("仅处理已确认的项目。"), symbol, tint};
        case Phase::idle:
        // Idle and preparing leave the switch and share the general preparing text below.
        case Phase::preparing:
            break;
        }
        return {t("正在准备授权"), t("正在检查并准备辅助服务，请稍候。"), symbol, tint};
    }
    case Stage::completed:
        return {t("已完成本次删除"), t("已处理全部确认项目。"), QStringLiteral("checkmark.circle"),
                QStringLiteral("green")};
    case Stage::partial:
        // Every entry not removed counts as pending, whether or not it has a failure text: five
        // entries with three removed read 3 and 2.
        return {formatText(t("%lld 项已删除，%lld 项待处理"), {removed, count - removed}),
                t("失败项仍保留，请查看原因后再处理。"), QStringLiteral("exclamationmark.circle"),
                QStringLiteral("orange")};
    case Stage::failed:
        if (session.outcomeUnknown)
            return {t("未能确认删除结果"), t("请检查废纸篓后重新读取，不要重复提交。"),
                    QStringLiteral("exclamationmark.circle"), QStringLiteral("orange")};
        return {t("未能继续删除"), t("本次操作未完成，请查看诊断信息。"), QStringLiteral("exclamationmark.circle"),
                QStringLiteral("orange")};
    case Stage::cancelled:
        return {t("已取消授权"), t("未提交删除请求，所选项目保持不变。"), QStringLiteral("minus.circle"),
                QStringLiteral("secondary")};
    }
    return {};
}

// The order of the checks is the precedence. An entry's own result, removed or failed, comes
// before the session-wide unknown outcome, which therefore marks only entries without a result of
// their own. The last text covers the remaining stages.
ItemResult itemResult(const Session &session, const QString &path)
{
    if (session.removedPaths.contains(path))
        return {t("已彻底删除"), QStringLiteral("green")};
    if (session.failures.contains(path))
        return {t("未删除"), QStringLiteral("orange")};
    if (session.outcomeUnknown)
        return {t("结果待确认"), QStringLiteral("orange")};
    if (session.stage == Stage::cancelled)
        return {t("未提交"), QStringLiteral("secondary")};
    return {t("仅本次确认的项目"), QStringLiteral("secondary")};
}

QString entrySymbol(const QString &name, bool isDirectory)
{
    // Checked before isDirectory because an application bundle is itself a directory. Only the
    // last extension counts, in any letter case: "Tool.APP" matches, "Tool.app.zip" does not.
    if (QFileInfo(TrashPage::entryName(name)).suffix().toLower() == QLatin1String("app"))
        return QStringLiteral("shippingbox");
    return isDirectory ? QStringLiteral("folder") : QStringLiteral("doc");
}

QString diagnosticsText(const Session &session)
{
    // A session-wide diagnostic replaces the per-entry lines.
    if (!session.diagnostic.isEmpty())
        return session.diagnostic;
    QStringList lines;
    // Walks the entries rather than the hash, since QHash has no defined order and the lines
    // should follow the list.
    for (const Entry &entry : session.items) {
        const auto failure = session.failures.constFind(entry.path);
        if (failure != session.failures.constEnd())
            lines << formatText(t("%@：%@"), {entry.shownName(), *failure});
    }
    return lines.join(QLatin1Char('\n'));
}

bool showsDiagnostics(const Session &session)
{
    return !session.diagnostic.isEmpty() || !session.failures.isEmpty();
}

QString footnote(Stage stage, Phase phase)
{
    if (stage == Stage::review)
        return t("仅删除这些项目，不影响其他文件。");
    if (stage == Stage::running && phase == Phase::moving)
        return t("删除开始后不能撤销。");
    return t("本次授权范围保持不变。");
}

QString runningText(Stage stage, Phase phase)
{
    if (stage != Stage::running)
        return {};
    switch (phase) {
    case Phase::moving:
        return t("删除已开始，请等待真实结果。");
    case Phase::waitingForApproval:
        return t("请点按「批准辅助服务」启用 Corvane 辅助服务，批准后会自动继续本次操作。");
    case Phase::requestingPermission:
        return t("管理员密码仅由系统授权服务处理，Corvane 不读取或保存密码。");
    case Phase::idle:
    case Phase::preparing:
        break;
    }
    return t("正在检查并准备辅助服务，请稍候。");
}

Parts parts(Stage stage, Phase phase)
{
    Parts p;
    p.runningPanel = stage == Stage::running;
    // Tied to the running panel, so a phase still at waitingForApproval after the stage has moved
    // on does not bring up the button.
    p.approveHelper = p.runningPanel && phase == Phase::waitingForApproval;
    p.summary = stage == Stage::completed || stage == Stage::partial;
    p.reviewWarning = stage == Stage::review;
    p.completionNote = stage == Stage::completed;
    return p;
}

ButtonRow buttonRow(Stage stage, Phase phase)
{
    switch (stage) {
    case Stage::review:
        return ButtonRow::review;
    case Stage::running:
        // The only stage whose buttons depend on the phase: the row offers cancelling in the early
        // phases and otherwise shows the deletion in progress.
        return early(phase) ? ButtonRow::cancelRun : ButtonRow::deleting;
    case Stage::partial:
    case Stage::failed:
        return ButtonRow::revealAndDone;
    case Stage::completed:
    case Stage::cancelled:
        return ButtonRow::done;
    }
    return ButtonRow::done;
}

bool cancellablePhase(Phase phase)
{
    return early(phase);
}

QString primaryTitle(qsizetype count)
{
    return formatText(t("授权并删除 %lld 项"), {qint64(count)});
}

QString listTotal(const Session &session)
{
    qint64 total = 0;
    for (const Entry &entry : session.items)
        total = saturatingAdd(total, std::max<qint64>(entry.bytes, 0));
    return formatText(t("%lld 项"), {qint64(session.items.size())}) + QStringLiteral(" · ")
           + formatByteCount(quint64(total));
}

qint64 removedBytes(const Session &session)
{
    qint64 total = 0;
    // Sums over the entries because removedPaths holds no sizes. The same clamping as in
    // listTotal() keeps the two figures comparable.
    for (const Entry &entry : session.items) {
        if (session.removedPaths.contains(entry.path))
            total = saturatingAdd(total, std::max<qint64>(entry.bytes, 0));
    }
    return total;
}

QStringList remainingPaths(const Session &session)
{
    QStringList paths;
    for (const Entry &entry : session.items) {
        // Anything not confirmed as removed stays in, including entries with an unknown outcome.
        // The paths are returned raw, ready for file operations.
        if (!session.removedPaths.contains(entry.path))
            paths << entry.path;
    }
    return paths;
}

} // namespace TrashSheet
