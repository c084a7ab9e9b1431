/*
 * Turns the state of an AIToolsModel into the texts, flags and row lists of a page, and hands the
 * page's actions back to that model. Each refresh first builds a complete snapshot with the static
 * publish, then fills the lists from the snapshot and the model, then sets the stage timer, and
 * announces the change last. The detail getters and the list's focus mark read the snapshot, so
 * they stay on the same unit between two refreshes. The elapsed-seconds text lives outside the
 * snapshot with its own signal, so a tick of the timer does not rebuild the page. Without a model
 * the values fall back to an idle page and the actions do nothing.
 */
#include "ViewModels/AIToolsPagePresenter.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/SystemAdapters.h"
#include "ViewModels/CleanController.h"

namespace {

using Phase = AIToolsModel::Phase;

// Fixes the order of tools in the missing-tools note, the blocked lines and the scope sheet. Its
// three entries match the literal 3 used twice in publish, so a new tool means changing both
// places.
constexpr AITool toolOrder[] = {AITool::codex, AITool::claude, AITool::dsh};
// Shared by detailFiles, which stops at this many entries, and detailRemainder, which counts the
// rest; the two must use the same limit for the numbers to add up.
constexpr qsizetype listedFiles = 8;

// The Chinese literals in this code are themselves the keys given to localizedText, so rewording
// one changes the key that is looked up.
QString t(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

// Anything that is not a log is labelled as cache, here and in kindSymbol; a further kind would
// take the cache wording until both are extended.
QString kindLabel(AIToolKind kind)
{
    return kind == AIToolKind::log ? t("历史诊断日志") : t("缓存与更新下载");
}

QString kindSymbol(AIToolKind kind)
{
    return kind == AIToolKind::log ? QStringLiteral("doc.text.magnifyingglass") : QStringLiteral("shippingbox");
}

} // namespace

AIToolsPagePresenter::AIToolsPagePresenter(QObject *parent) : QObject(parent)
{
    using R = AIToolsListRow;
    // Each list gets a function that returns a record's id, then a table of role number, the name
    // QML uses for it, and a getter. A new field needs an enum value in the row struct and a line
    // here to reach the page.
    m_rows =
        new AIToolsListRows([](const R &row) { return row.id; },
                            {
                                {R::IdRole, "rowID", [](const R &r) { return QVariant(r.id); }},
                                {R::IsHeaderRole, "isHeader", [](const R &r) { return QVariant(r.isHeader); }},
                                {R::TitleRole, "title", [](const R &r) { return QVariant(r.title); }},
                                {R::DetailRole, "detail", [](const R &r) { return QVariant(r.detail); }},
                                {R::SymbolRole, "symbol", [](const R &r) { return QVariant(r.symbol); }},
                                {R::SizeTextRole, "sizeText", [](const R &r) { return QVariant(r.sizeText); }},
                                {R::StatusTextRole, "statusText", [](const R &r) { return QVariant(r.statusText); }},
                                {R::StatusAccentRole, "statusAccent",
                                 [](const R &r) { return QVariant(r.statusAccent); }},
                                {R::SelectedRole, "selected", [](const R &r) { return QVariant(r.selected); }},
                                {R::FocusedRole, "focused", [](const R &r) { return QVariant(r.focused); }},
                                {R::BlockedRole, "blocked", [](const R &r) { return QVariant(r.blocked); }},
                                {R::CheckNameRole, "checkName", [](const R &r) { return QVariant(r.checkName); }},
                            },
                            this);
    using C = AIToolsFilterChip;
    m_chips = new AIToolsFilterChips([](const C &chip) { return chip.id; },
                                     {
                                         {C::IdRole, "chipID", [](const C &c) { return QVariant(c.id); }},
                                         {C::IconRole, "icon", [](const C &c) { return QVariant(c.icon); }},
                                         {C::IconIsSymbolRole, "iconIsSymbol",
                                          [](const C &c) { return QVariant(c.iconIsSymbol); }},
                                         {C::NameRole, "name", [](const C &c) { return QVariant(c.name); }},
                                         {C::CountRole, "count", [](const C &c) { return QVariant(c.count); }},
                                         {C::SelectedRole, "selected", [](const C &c) { return QVariant(c.selected); }},
                                     },
                                     this);
    using S = AIToolsScopeRow;
    m_scope =
        new AIToolsScopeRows([](const S &row) { return row.id; },
                             {
                                 {S::IdRole, "rowID", [](const S &r) { return QVariant(r.id); }},
                                 {S::KindRole, "kind", [](const S &r) { return QVariant(r.kind); }},
                                 {S::GlyphRole, "glyph", [](const S &r) { return QVariant(r.glyph); }},
                                 {S::TitleRole, "title", [](const S &r) { return QVariant(r.title); }},
                                 {S::DetailRole, "detail", [](const S &r) { return QVariant(r.detail); }},
                                 {S::PathsRole, "paths", [](const S &r) { return QVariant(r.paths); }},
                                 {S::ProtectionRole, "protection", [](const S &r) { return QVariant(r.protection); }},
                             },
                             this);
    // The clock and the three lists must be in place before the refresh at the end of the
    // constructor, which fills the lists and may read the clock.
    m_clock = [] { return QDateTime::currentDateTimeUtc(); };
    // One tick a second suits a text that counts whole seconds. The timer is not started here;
    // refresh runs it only while a stage start is known.
    m_stageTimer.setInterval(1000);
    connect(&m_stageTimer, &QTimer::timeout, this, &AIToolsPagePresenter::refreshStage);
    refresh();
}

void AIToolsPagePresenter::setModel(AIToolsModel *model)
{
    if (m_model == model)
        return;
    // Drops the connection to the previous model, which would otherwise keep scheduling refreshes.
    // On the first call the handle is still empty, and disconnecting it does nothing.
    QObject::disconnect(m_modelConnection);
    m_model = model;
    if (m_model)
        m_modelConnection = connect(m_model, &AIToolsModel::changed, this, &AIToolsPagePresenter::scheduleRefresh);
    emit modelChanged();
    // Refreshes directly instead of waiting for the scheduled turn, so the values of the new
    // model, or the idle values after a null one, are in place when the setter returns.
    refresh();
}

// Defined here because the header only forward-declares CleanController, while turning the
// QPointer into a plain pointer needs the full type.
CleanController *AIToolsPagePresenter::cleanController() const
{
    return m_cleanController;
}

void AIToolsPagePresenter::setCleanController(CleanController *controller)
{
    if (m_cleanController == controller)
        return;
    m_cleanController = controller;
    // Shares modelChanged with the model property. No refresh follows, because no published value
    // is read from the controller.
    emit modelChanged();
}

// Builds the snapshot from the model alone and touches no member, so refresh can compare the
// result with the previous one. A null model is allowed and gives the idle page; each read of the
// model is guarded, either directly or by a phase or count that only a model can produce.
AIToolsPagePresenter::Published AIToolsPagePresenter::publish(const AIToolsModel *model)
{
    Published out;
    const std::optional<AIToolScanProgress> progress = model ? model->progress() : std::nullopt;
    const Phase phase = model ? model->phase() : Phase::idle;
    const bool verifying = model && model->isVerifyingClean();

    // Page
    switch (phase) {
    case Phase::idle:
        out.phase = QStringLiteral("idle");
        break;
    case Phase::scanning:
        out.phase = QStringLiteral("scanning");
        break;
    case Phase::finished:
        out.phase = QStringLiteral("finished");
        break;
    }
    // A phase other than idle implies a model, so the next branch may dereference it. Units win
    // over the phase: a rescan that still has units on hand stays on "results", and "scanning"
    // appears only while there are none yet.
    if (phase == Phase::idle)
        out.mainState = QStringLiteral("intro");
    else if (!model->units().isEmpty())
        out.mainState = QStringLiteral("results");
    else
        out.mainState = phase == Phase::scanning ? QStringLiteral("scanning") : QStringLiteral("empty");
    out.showsStatus = phase != Phase::idle;
    // The title has three cases: cancel while scanning, scan again once a scan has been made, and
    // start otherwise.
    if (phase == Phase::scanning)
        out.scanButtonTitle = t("取消扫描");
    else
        out.scanButtonTitle = model && model->hasScanned() ? t("重新扫描") : t("开始扫描");
    out.scanButtonSymbol = phase == Phase::scanning ? QStringLiteral("stop.circle") : QStringLiteral("arrow.clockwise");
    // While scanning, the button serves to cancel and needs progress to be present; a scanning
    // phase without progress disables it, as does a clean being checked.
    out.scanButtonEnabled = model && !verifying && !(phase == Phase::scanning && !progress);

    // Status section
    out.progressTitle = progress && !progress->currentTitle.isEmpty()
                            ? formatText(t("正在检查 %@…"), {progress->currentTitle})
                            : t("正在检查 AI 工具…");
    // Before any progress exists the counter reads 0 of the number of built-in rules, so the total
    // is already sensible on the first display.
    const int completed = progress ? progress->completedUnits : 0;
    const int total = progress ? progress->totalUnits : int(AIToolRule::builtInRules().size());
    out.progressCounter = QStringLiteral("%1/%2").arg(completed).arg(total);
    out.progressFraction = model ? model->progressFraction() : 0;
    out.visitedText = formatText(t("已检查 %lld 项"), {progress ? progress->visitedEntries : qint64(0)});
    // Empty outside a scan stage; refresh takes this as the sign to stop the stage timer.
    out.stageStartedAt = progress ? progress->stageStartedAt : std::nullopt;
    const qint64 available = model ? model->availableBytes() : 0;
    // The check for at least 1 also keeps a zero or negative count away from the unsigned cast,
    // where -1 would turn into an enormous size.
    out.availableText = available >= 1 ? formatByteCount(quint64(available)) : QStringLiteral("0 KB");
    out.toolsLine = formatText(t("已检查 %lld 个工具 · %lld 个可清理项目"),
                               {qint64(3), qint64(model ? model->availableUnitCount() : 0)});
    out.scanStateLine =
        model && model->lastScanCancelled() ? t("扫描已取消，保留已检查结果。") : t("扫描完成，所有项目默认不勾选。");
    // The installed count decides whether a note is needed at all; the loop then collects the
    // names in the fixed tool order.
    if (model && model->installedToolCount() < 3) {
        QStringList missing;
        bool claudeMissing = false;
        for (const AITool tool : toolOrder) {
            if (!model->states().value(tool).installed) {
                missing << aiToolName(tool);
                claudeMissing = claudeMissing || tool == AITool::claude;
            }
        }
        // The special wording applies only when the Claude command-line tool is the single one
        // missing and its desktop application exists. With two tools missing, both names are
        // listed even if the application is there.
        if (missing.size() == 1 && claudeMissing && model->claudeAppInstalled())
            out.missingToolsNote = t("已检测到 Claude 应用，但未检测到 Claude 命令行工具。");
        else
            out.missingToolsNote = formatText(t("未检测到：%@"), {missing.join(QStringLiteral("、"))});
    }
    out.message = model ? model->message().value_or(QString()) : QString();
    if (model) {
        // One line per blocked tool, made of its name and reason; tools without a reason leave no
        // line, so the list may be empty.
        for (const AITool tool : toolOrder) {
            if (const auto reason = model->states().value(tool).blockedReason)
                out.blockedLines << aiToolName(tool) + QStringLiteral("：") + *reason;
        }
    }
    if (model && !model->warnings().isEmpty())
        out.warningText = formatText(t("部分目录无法读取（%lld 项），已跳过。"), {qint64(model->warnings().size())});

    // Unit list
    out.listCountText = formatText(t("%lld 项"), {qint64(model ? model->visibleUnits().size() : 0)});
    // Explains an empty list. With the Claude filter on, the tool not installed and the desktop
    // application present, the notice says so, since a user who sees the application would expect
    // entries.
    if (model && model->visibleUnits().isEmpty()) {
        if (model->filter() == AIToolFilter::claude && !model->states().value(AITool::claude).installed
            && model->claudeAppInstalled())
            out.listNotice = t("已检测到 Claude 应用，但未检测到 Claude 命令行工具。");
        else
            out.listNotice = t("所选工具没有可清理项目。");
    }
    // A running scan does not disable the check boxes; only the checking of a clean does, because
    // the selection must not change under it.
    out.checksEnabled = model && !verifying;

    // Detail pane
    out.detail = model ? model->focusedUnit() : std::nullopt;
    // The short-circuit keeps the detail from being dereferenced when no unit is focused or
    // visible.
    out.detailTicked = out.detail && model->selectedIDs().contains(out.detail->ruleID);

    // Clean bar and confirmation
    const qsizetype selected = model ? model->selectedUnits().size() : 0;
    // A selection above 0 implies a model, so the other branch reads its bytes without a check.
    // The sum is raised to at least 0 before it becomes unsigned.
    if (selected == 0)
        out.selectionSummary = t("尚未选择清理项目");
    else
        out.selectionSummary =
            formatText(t("已选 %lld 项 · %@"),
                       {qint64(selected), formatByteCount(quint64(qMax<qint64>(0, model->selectedBytes())))});
    // The order sets the priority: a running check first, then selected units the filter hides,
    // which the user could otherwise overlook, then the general hint for a selection, then the
    // hint for none.
    if (verifying)
        out.selectionHint = t("正在复核所选项目…");
    else if (model && model->hiddenSelectionCount() > 0)
        out.selectionHint = formatText(t("其中 %lld 项位于其他工具筛选下。"), {qint64(model->hiddenSelectionCount())});
    else if (selected > 0)
        out.selectionHint = t("执行前再次检查运行状态，通过后移入废纸篓。");
    else
        out.selectionHint = t("点击项目只查看详情，清理内容需要手动勾选。");
    out.showsClearSelection = selected > 0;
    out.cleanEnabled = model && model->canClean();
    out.isVerifying = verifying;
    // The confirmation is open exactly while the model holds a pending plan; there is no separate
    // flag, so closing it means dismissing the plan.
    out.confirming = model && model->pendingPlan().has_value();
    out.confirmationMessage = model ? model->cleanConfirmationMessage() : QString();
    return out;
}

void AIToolsPagePresenter::refresh()
{
    Published next = publish(m_model);
    // Compared before the move on the next line, which replaces the old snapshot.
    const bool differs = !(next == m_published);
    m_published = std::move(next);
    // The lists come after the snapshot because listRows takes the focused unit from m_published.
    // They are set on each refresh, even when the snapshot is unchanged, since a row's title or a
    // chip's count may differ without affecting it.
    m_rows->setRecords(listRows());
    m_chips->setRecords(chips());
    m_scope->setRecords(scopeRowsNow());
    const bool timed = m_published.stageStartedAt.has_value();
    // A timer that already runs is left alone, because calling start again would restart its
    // interval, and frequent progress updates could then keep it from ever firing.
    if (timed && !m_stageTimer.isActive())
        m_stageTimer.start();
    else if (!timed)
        m_stageTimer.stop();
    // Brings the seconds up to date at once, so a new stage does not show the old count until the
    // next tick, and clears the text when the stage has ended.
    refreshStage();
    // Sent last, so that a handler finds the snapshot, lists and stage text already updated.
    if (differs)
        emit changed();
}

// Runs on each timer tick and at the end of refresh. It uses only the stored stage start and the
// clock, never the model, and signals only when the text differs, for example not when two calls
// fall within the same second.
void AIToolsPagePresenter::refreshStage()
{
    QString text;
    if (m_published.stageStartedAt)
        text = formatText(t("· 本阶段 %lld 秒"), {stageSeconds(*m_published.stageStartedAt, m_clock())});
    if (text == m_stageText)
        return;
    m_stageText = text;
    emit stageChanged();
}

qint64 AIToolsPagePresenter::stageSeconds(const QDateTime &startedAt, const QDateTime &now)
{
    // Integer division drops the fraction: 2999 ms gives 2. If the clock is set back, so that the
    // start lies 5000 ms ahead, -5 is raised to 0.
    return qMax<qint64>(0, startedAt.msecsTo(now) / 1000);
}

QString AIToolsPagePresenter::unitSizeText(qint64 bytes)
{
    return bytes < 1 ? QStringLiteral("0 KB") : formatByteCount(quint64(bytes));
}

QString AIToolsPagePresenter::toolGlyph(AITool tool)
{
    switch (tool) {
    case AITool::codex:
        return QStringLiteral("C");
    case AITool::claude:
        return QStringLiteral("✳");
    case AITool::dsh:
        return QStringLiteral("D");
    }
    // Reached only by a value outside the three tools, which gets an empty badge.
    return {};
}

// --- Rows and the detail pane

QList<AIToolsListRow> AIToolsPagePresenter::listRows() const
{
    QList<AIToolsListRow> rows;
    if (!m_model)
        return rows;
    // Taken from the snapshot, so the highlighted row is the unit the detail pane shows, including
    // when the user has focused nothing and the model falls back to a visible unit.
    const std::optional<QString> focused =
        m_published.detail ? std::optional<QString>(m_published.detail->ruleID) : std::nullopt;
    for (const auto &[kind, units] : m_model->visibleGroups()) {
        AIToolsListRow header;
        // Header ids share one id space with the rule ids of the units, so no rule may be named
        // like one of these two.
        header.id = kind == AIToolKind::log ? QStringLiteral("group.log") : QStringLiteral("group.cache");
        header.isHeader = true;
        header.title = kindLabel(kind);
        header.detail =
            formatText(t("%lld 项 · %@"),
                       {qint64(units.size()), kind == AIToolKind::log ? t("仅保留期外的日志") : t("可重新生成或下载")});
        rows.append(header);
        for (const AIToolUnit &unit : units) {
            AIToolsListRow row;
            row.id = unit.ruleID;
            row.title = unit.title;
            row.detail = aiToolName(unit.tool) + QStringLiteral(" · ") + unit.retentionText;
            row.symbol = kindSymbol(unit.kind);
            row.sizeText = unitSizeText(unit.bytes());
            row.selected = m_model->selectedIDs().contains(unit.ruleID);
            // Comparing an empty optional with a string gives false, so no row is marked when
            // there is no detail.
            row.focused = focused == unit.ruleID;
            row.blocked = unit.blockedReason.has_value();
            // One status is shown although several may hold: a unit both focused and selected
            // reads as being viewed, and a blocked one reads as skipped only when it is neither
            // focused nor selected. The separate flags still carry each state.
            if (row.focused)
                row.statusText = t("正在查看");
            else if (row.selected)
                row.statusText = t("已勾选");
            else if (row.blocked)
                row.statusText = t("已跳过");
            else
                row.statusText = t("需确认");
            row.statusAccent = row.focused || row.selected;
            row.checkName = formatText(t("选择 %@ %@"), {aiToolName(unit.tool), unit.title});
            rows.append(row);
        }
    }
    return rows;
}

QList<AIToolsFilterChip> AIToolsPagePresenter::chips() const
{
    QList<AIToolsFilterChip> out;
    // The chips follow the order of the EnumTraits table, and its raw value becomes the chip's id,
    // the same string that setFilter parses back into a filter.
    for (const auto &[filter, name] : EnumTraits<AIToolFilter>::cases) {
        AIToolsFilterChip chip;
        chip.id = QString::fromLatin1(name);
        switch (filter) {
        case AIToolFilter::all:
            chip.icon = QStringLiteral("square.grid.2x2");
            chip.iconIsSymbol = true;
            chip.name = t("全部工具");
            break;
        case AIToolFilter::codex:
            chip.icon = toolGlyph(AITool::codex);
            chip.name = aiToolName(AITool::codex);
            break;
        case AIToolFilter::claude:
            chip.icon = toolGlyph(AITool::claude);
            chip.name = aiToolName(AITool::claude);
            break;
        case AIToolFilter::dsh:
            chip.icon = toolGlyph(AITool::dsh);
            chip.name = aiToolName(AITool::dsh);
            break;
        }
        chip.count = m_model ? m_model->unitCount(filter) : 0;
        // Without a model the chip for all tools counts as selected, matching the model's own
        // default filter.
        chip.selected = (m_model ? m_model->filter() : AIToolFilter::all) == filter;
        out.append(chip);
    }
    return out;
}

// This and the following detail getters read the unit kept in the snapshot, so the pane's fields
// describe one unit as of one update. Without a unit they return empty values, except the size,
// which reads 0 KB, and the files label, which reads 0.
QString AIToolsPagePresenter::detailID() const
{
    return m_published.detail ? m_published.detail->ruleID : QString();
}

QString AIToolsPagePresenter::detailGlyph() const
{
    return m_published.detail ? toolGlyph(m_published.detail->tool) : QString();
}

QString AIToolsPagePresenter::detailToolName() const
{
    return m_published.detail ? aiToolName(m_published.detail->tool) : QString();
}

QString AIToolsPagePresenter::detailKindLabel() const
{
    return m_published.detail ? kindLabel(m_published.detail->kind) : QString();
}

QString AIToolsPagePresenter::detailTitle() const
{
    return m_published.detail ? m_published.detail->title : QString();
}

QString AIToolsPagePresenter::detailSizeText() const
{
    return unitSizeText(m_published.detail ? m_published.detail->bytes() : 0);
}

QString AIToolsPagePresenter::detailBlockedReason() const
{
    return m_published.detail ? m_published.detail->blockedReason.value_or(QString()) : QString();
}

QString AIToolsPagePresenter::detailConsequence() const
{
    return m_published.detail ? m_published.detail->consequence : QString();
}

QString AIToolsPagePresenter::detailProtection() const
{
    return m_published.detail ? m_published.detail->protection : QString();
}

QStringList AIToolsPagePresenter::detailPaths() const
{
    return m_published.detail ? m_published.detail->paths : QStringList();
}

QString AIToolsPagePresenter::detailFilesLabel() const
{
    return formatText(t("查看包含文件 · %lld 个"), {m_published.detail ? m_published.detail->fileCount() : qint64(0)});
}

QStringList AIToolsPagePresenter::detailFiles() const
{
    QStringList out;
    if (!m_published.detail)
        return out;
    // Lists the first entries in the order the unit holds them, at most eight; shorter lists end
    // at their own size.
    for (qsizetype i = 0; i < m_published.detail->entries.size() && i < listedFiles; ++i)
        out << m_published.detail->entries[i].item.url;
    return out;
}

QString AIToolsPagePresenter::detailRemainder() const
{
    // Counts entries beyond those detailFiles lists: 11 entries give 3, while 8 or fewer give an
    // empty text. The number in detailFilesLabel comes from fileCount instead.
    if (!m_published.detail || m_published.detail->entries.size() <= listedFiles)
        return {};
    return formatText(t("其余 %lld 项…"), {qint64(m_published.detail->entries.size() - listedFiles)});
}

QString AIToolsPagePresenter::detailEligibility() const
{
    return m_published.detail ? m_published.detail->eligibility : QString();
}

// --- Scope sheet

void AIToolsPagePresenter::setShowsScope(bool shows)
{
    if (m_showsScope == shows)
        return;
    m_showsScope = shows;
    emit scopeChanged();
}

QList<AIToolsScopeRow> AIToolsPagePresenter::scopeRowsNow() const
{
    QList<AIToolsScopeRow> rows;
    // Asked once per build, because the model looks the application up anew on each call and the
    // tool status and the note below should agree.
    const bool claudeApp = m_model && m_model->claudeAppInstalled();
    for (const AITool tool : toolOrder) {
        const AIToolToolState state = m_model ? m_model->states().value(tool) : AIToolToolState{};
        QString status;
        // A blocked reason on an installed tool is shown as running. The desktop application
        // changes the wording only for Claude, and only when its command-line tool is absent.
        if (state.installed)
            status = state.blockedReason ? t("运行中") : t("已安装");
        else
            status = tool == AITool::claude && claudeApp ? t("已安装 Claude 应用") : t("未安装");
        rows.append({rawValue(tool), QStringLiteral("tool"), toolGlyph(tool), aiToolName(tool), status, {}, {}});
        // The rules come from the built-in table and not from a scan, so the sheet can show its
        // scope before the first scan and even without a model.
        for (const AIToolRule &rule : AIToolRule::rules(tool)) {
            // The values fill AIToolsScopeRow by position: id, kind, glyph, title, detail, paths,
            // protection. Most are strings, so reordering the struct's fields would compile and
            // show texts in the wrong place.
            rows.append({rule.id,
                         QStringLiteral("rule"),
                         {},
                         formatText(t("%@ · %@"), {kindLabel(rule.kind), localizedText(rule.titleKey)}),
                         formatText(t("超过 %lld 天"), {rule.ageDays}),
                         AIToolRule::displayPaths(rule).join(QStringLiteral("、")),
                         localizedText(rule.protectionKey)});
        }
        if (tool == AITool::claude && claudeApp)
            rows.append({QStringLiteral("claude.note"),
                         QStringLiteral("note"),
                         {},
                         t("本页只清理 Claude 命令行工具的缓存与日志；Claude 桌面端数据不在支持范围。"),
                         {},
                         {},
                         {}});
    }
    // Appended after the tools whatever their state, so the sheet ends with what is kept and not
    // supported.
    rows.append({QStringLiteral("retention"),
                 QStringLiteral("retention"),
                 {},
                 t("保留与未支持范围"),
                 t("会话、记忆、凭据、配置、技能/插件、文件快照、工作树与用户成果保持保留。Codex 的 ~/.codex "
                   "只扫描 log 文件夹里的旧日志，自定义 CODEX_HOME 暂不支持；Claude 仅支持默认位置，自定义 "
                   "CLAUDE_CONFIG_DIR / XDG_CACHE_HOME 暂不支持；DeepSeek Harness 的 ~/.dsh 与 Application "
                   "Support 保持保留。"),
                 {},
                 {}});
    return rows;
}

// --- Actions

void AIToolsPagePresenter::scanButtonAction()
{
    // Tests the published flag, so a click obeys the button as last shown, then reads the phase
    // from the model itself to choose between cancelling and starting.
    if (!m_model || !scanButtonEnabled())
        return;
    if (m_model->phase() == Phase::scanning)
        m_model->cancelScan();
    else
        m_model->startScan();
}

void AIToolsPagePresenter::startScan()
{
    if (m_model)
        m_model->startScan();
}

void AIToolsPagePresenter::cancelScan()
{
    if (m_model)
        m_model->cancelScan();
}

void AIToolsPagePresenter::setFilter(const QString &filter)
{
    // A string that matches no filter's raw value is ignored and the current filter stays.
    if (const auto parsed = fromRawValue<AIToolFilter>(filter); parsed && m_model)
        m_model->setFilter(*parsed);
}

void AIToolsPagePresenter::focus(const QString &ruleID)
{
    if (m_model)
        m_model->setFocusedID(ruleID);
}

void AIToolsPagePresenter::toggle(const QString &ruleID)
{
    if (m_model)
        m_model->toggleSelection(ruleID);
}

void AIToolsPagePresenter::clearSelection()
{
    if (m_model)
        m_model->clearSelection();
}

void AIToolsPagePresenter::prepareClean()
{
    // Goes by the cleanEnabled of the last refresh, the same value that enables the button on the
    // page.
    if (m_model && cleanEnabled())
        m_model->prepareClean();
}

void AIToolsPagePresenter::cancelClean()
{
    if (m_model)
        m_model->dismissPendingPlan();
}

void AIToolsPagePresenter::confirmClean()
{
    if (!m_model)
        return;
    // Passes two callbacks: one gives the model the reason why a clean may not start, the other
    // hands it the journaled move and returns whether its confirmClean began. The model therefore
    // moves items only through the move it is given here.
    CleanController::startJournaledMove(
        m_cleanController, [this](const QString &why) { m_model->refuse(why); },
        [this](const JournaledMove &move) { return m_model->confirmClean(move); });
}

void AIToolsPagePresenter::copyText(const QString &text)
{
    // Does nothing when no clipboard adapter is available.
    if (ClipboardAdapter *clipboard = SystemAdapters::clipboard())
        clipboard->setText(text);
}

void AIToolsPagePresenter::copyAllPaths()
{
    copyText(detailPaths().join(QLatin1Char('\n')));
}
