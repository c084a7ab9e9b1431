/*
 * Checks the AI tools cleaning model, and the presenter that turns it into page rows and texts, at
 * two levels. The plain tests hand the model a finished scan made of invented units, so filter,
 * focus, selection and wording are tested without any file. The fixture tests scan a temporary
 * home on disk and go through scan, selection, plan, confirmation, re-check and move, changing
 * what the process samples report between the steps. Scans and moves finish asynchronously, so
 * those tests spin the event loop until the model's phase or its verifying flag changes. The
 * presenter tests end by checking that rows, counts and detail pane are published together.
 */
#include "ViewModels/AIToolsModel.h"
#include "ViewModels/AIToolsPagePresenter.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/FileStat.h"
#include "support/CleanerFixtures.h"
#include "support/MoveRig.h"
#include "support/PublishedUpdates.h"

#include <QFileInfo>
#include <QSemaphore>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace {

using Signature = AIToolCachePolicy::ProcessSignature;
using Activity = AIToolCachePolicy::Activity;

// Milliseconds. qWaitFor returns as soon as its condition holds, so this bounds only a failing run
// and does not slow a passing one.
constexpr int waitLimit = 20000;

// Title and url are both derived from the rule id, so "ai.codex.cache" gives the url
// "/home/me/ai.codex.cache". The unit holds a single entry counted as one file and carrying all
// the bytes, which makes the sums in the tests easy to follow. A blocked unit gets the reason
// "running", which the presenter test expects to read back unchanged.
AIToolUnit unit(const char *ruleID, AITool tool, AIToolKind kind, qint64 bytes = 1000, bool blocked = false)
{
    AIToolUnit out;
    out.ruleID = QString::fromLatin1(ruleID);
    out.tool = tool;
    out.kind = kind;
    out.title = out.ruleID;
    JunkItem item;
    item.id = QUuid::createUuid();
    item.url = QStringLiteral("/home/me/") + out.ruleID;
    item.allocatedSize = bytes;
    out.entries = {AIToolEntry{item, 1}};
    if (blocked)
        out.blockedReason = QStringLiteral("running");
    return out;
}

// A model over a finished scan of the given units (nothing on disk).
std::unique_ptr<AIToolsModel> modelWith(const QList<AIToolUnit> &units)
{
    // Units passed as initial state put the model straight into the finished phase, so no scan has
    // to run. The activity sample is an engaged but empty list, which means that no process runs;
    // std::nullopt would mean that the processes are unknown.
    AIToolsModel::InitialState initial;
    initial.units = units;
    AIToolsModel::Environment environment;
    environment.home = QStringLiteral("/home/me");
    environment.activity = [] { return Activity{{}, QList<Signature>{}}; };
    return std::make_unique<AIToolsModel>(environment, initial);
}

// Keeps the order of the units, so comparisons with its result check sorting as well as
// membership.
QStringList ids(const QList<AIToolUnit> &units)
{
    QStringList out;
    for (const AIToolUnit &one : units)
        out << one.ruleID;
    return out;
}

// A sample with exactly one process in it. The optional is engaged, so this is a known process and
// not a failed look at the process list.
Activity running(const char *process)
{
    return Activity{{}, QList<Signature>{Signature{QString::fromLatin1(process), {}, {}, false}}};
}

} // namespace

TEST(AIToolsModel, FocusFollowsTheFilterOnlyWhenItHidesTheFocusedUnit)
{
    auto model = modelWith({unit("ai.codex.cache", AITool::codex, AIToolKind::cache),
                            unit("ai.codex.logs", AITool::codex, AIToolKind::log),
                            unit("ai.claude.cache", AITool::claude, AIToolKind::cache)});
    EXPECT_EQ(model->phase(), AIToolsModel::Phase::finished);
    EXPECT_EQ(model->focusedID(), QStringLiteral("ai.codex.cache"));
    model->setFocusedID(QStringLiteral("ai.codex.logs"));

    struct Case
    {
        // The cases share one model and run in order, so each starts with the focus the one before
        // it left behind. Reordering them changes what is tested.
        AIToolFilter filter;
        std::optional<QString> focus;
        QStringList visible;
    };
    // "ai.codex.logs" stays focused under codex and all because both show it. The claude filter
    // hides it, so the focus moves to the first visible unit. Under dsh nothing is visible and the
    // focus becomes empty, and going back to codex does not bring the old one back.
    const Case cases[] = {
        {AIToolFilter::codex, QStringLiteral("ai.codex.logs"), {"ai.codex.cache", "ai.codex.logs"}},
        {AIToolFilter::all, QStringLiteral("ai.codex.logs"), {"ai.codex.cache", "ai.codex.logs", "ai.claude.cache"}},
        {AIToolFilter::claude, QStringLiteral("ai.claude.cache"), {"ai.claude.cache"}},
        {AIToolFilter::dsh, std::nullopt, {}},
        {AIToolFilter::codex, std::nullopt, {"ai.codex.cache", "ai.codex.logs"}},
    };
    for (const Case &c : cases) {
        model->setFilter(c.filter);
        EXPECT_EQ(model->focusedID(), c.focus) << rawValue(c.filter).toStdString();
        EXPECT_EQ(ids(model->visibleUnits()), c.visible) << rawValue(c.filter).toStdString();
    }
    // Without a focus the first visible unit stands in.
    ASSERT_TRUE(model->focusedUnit());
    // The stored focus is still empty here; only the lookup falls back to the first visible unit.
    // focusedID() and focusedUnit() can therefore differ.
    EXPECT_EQ(model->focusedUnit()->ruleID, QStringLiteral("ai.codex.cache"));
}

TEST(AIToolsModel, SelectionSurvivesTheFilterAndSkipsBlockedUnits)
{
    // The units are deliberately given out of tool order, and each has its own size, so that a
    // wrong order or a unit wrongly included in a sum shows in the result.
    auto model = modelWith({unit("ai.dsh.cache", AITool::dsh, AIToolKind::cache, 300),
                            unit("ai.codex.cache", AITool::codex, AIToolKind::cache, 1000),
                            unit("ai.claude.logs", AITool::claude, AIToolKind::log, 20),
                            unit("ai.claude.cache", AITool::claude, AIToolKind::cache, 7, true)});
    EXPECT_FALSE(model->canClean());
    model->toggleSelection(QStringLiteral("ai.codex.cache"));
    model->toggleSelection(QStringLiteral("ai.claude.logs"));
    model->toggleSelection(QStringLiteral("ai.claude.cache")); // blocked: ignored
    // An id that no unit has must be ignored as well, or it would turn up in the selection and its
    // counts.
    model->toggleSelection(QStringLiteral("gone"));
    model->setFilter(AIToolFilter::claude);
    EXPECT_EQ(ids(model->selectedUnits()), (QStringList{"ai.codex.cache", "ai.claude.logs"}));
    // 1000 + 20. The codex unit counts although the claude filter hides it, and it is the one
    // reported as hidden on the next line; the blocked unit's 7 bytes are left out.
    EXPECT_EQ(model->selectedBytes(), 1020);
    EXPECT_EQ(model->hiddenSelectionCount(), 1);
    EXPECT_TRUE(model->canClean());

    // Groups: caches by tool order, then logs; the blocked unit is listed but not available.
    model->setFilter(AIToolFilter::all);
    EXPECT_EQ(model->hiddenSelectionCount(), 0);
    const auto groups = model->visibleGroups();
    ASSERT_EQ(groups.size(), 2);
    EXPECT_EQ(groups[0].first, AIToolKind::cache);
    EXPECT_EQ(ids(groups[0].second), (QStringList{"ai.codex.cache", "ai.claude.cache", "ai.dsh.cache"}));
    EXPECT_EQ(ids(groups[1].second), QStringList{"ai.claude.logs"});
    EXPECT_EQ(model->availableUnitCount(), 3);
    // 300 + 1000 + 20, again without the blocked 7 bytes. unitCount below does include the blocked
    // unit, hence 2 for Claude.
    EXPECT_EQ(model->availableBytes(), 1320);
    EXPECT_EQ(model->unitCount(AIToolFilter::claude), 2);

    model->clearSelection();
    EXPECT_TRUE(model->selectedUnits().isEmpty());
    model->toggleSelection(QStringLiteral("ai.dsh.cache"));
    model->toggleSelection(QStringLiteral("ai.dsh.cache"));
    EXPECT_TRUE(model->selectedIDs().isEmpty());
}

// Two process samples are kept apart on purpose. `sample` is what the model itself sees when it
// scans and when it re-checks after the confirmation; `engineActivity` is what the cleaning engine
// sees when it plans and when it moves an item. Setting one and leaving the other quiet lets a
// test choose the stage at which a running tool is noticed.
class AIToolsCleanTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Sixty days back, in seconds. The zips are aged after they are written, since writing
        // sets the modification time to now. fresh.zip keeps its new time and so must not show up
        // among the items to clean.
        const qint64 old = QDateTime::currentSecsSinceEpoch() - 60 * 86400;
        claudeZip = fixture.writeFile(".cache/claude/claude-2.0.zip", QByteArray(9000, 'c'));
        dshZip = fixture.writeFile("Library/Caches/com.deepseek.dsh.ShipIt/update.zip", QByteArray(9000, 'd'));
        fixture.writeFile(".cache/claude/fresh.zip");
        ASSERT_TRUE(cleanerSetModified(claudeZip, old));
        ASSERT_TRUE(cleanerSetModified(dshZip, old));
        AIToolsModel::Environment environment;
        environment.home = fixture.home();
        // Called on the scan's thread, which is why holdScans is atomic. `sample` is plain data,
        // so change it only while no scan is running.
        environment.activity = [this] {
            // A held scan waits here, on its thread, before its first rule.
            if (holdScans)
                scanGate.acquire();
            return sample;
        };
        environment.cleanerProviders = engineActivity.providers();
        environment.fileManager = fixture.fileManager();
        model = std::make_unique<AIToolsModel>(environment);
    }

    // Returns void because gtest's ASSERT macros leave the enclosing function with a bare return.
    // The phase has to be scanning as soon as startScan returns; otherwise the wait below could be
    // satisfied by the finished phase of an earlier scan.
    void scan()
    {
        model->startScan();
        ASSERT_EQ(model->phase(), AIToolsModel::Phase::scanning);
        ASSERT_TRUE(QTest::qWaitFor([&] { return model->phase() == AIToolsModel::Phase::finished; }, waitLimit));
    }

    // Fits only tests whose selection survives planning, as it demands a pending plan.
    // confirmClean returning true means that the work was started, not that anything was moved;
    // the outcome is there once the verifying flag drops.
    void clean()
    {
        model->prepareClean();
        ASSERT_TRUE(model->pendingPlan());
        ASSERT_TRUE(model->confirmClean(moves.begin()));
        ASSERT_TRUE(model->isVerifyingClean());
        EXPECT_EQ(model->message(), localizedText("正在复核所选项目…"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isVerifyingClean(); }, waitLimit));
    }

    MoveRig moves;
    CleanerFixtureHome fixture;
    CleanerFakeActivity engineActivity;
    Activity sample{{}, QList<Signature>{}};
    std::atomic<bool> holdScans = false;
    QSemaphore scanGate;
    // Declared after the samples, the gate and the fixture that its environment refers to. Members
    // are destroyed in reverse order, so the model goes before them.
    std::unique_ptr<AIToolsModel> model;
    QString claudeZip;
    QString dshZip;
};

TEST_F(AIToolsCleanTest, ScanFindsOldItemsAndFocusesTheFirstUnit)
{
    scan();
    EXPECT_EQ(ids(model->units()), (QStringList{"ai.claude.cache", "ai.dsh.update"}));
    EXPECT_EQ(model->focusedID(), QStringLiteral("ai.claude.cache"));
    EXPECT_TRUE(model->selectedIDs().isEmpty());
    EXPECT_FALSE(model->progress());
    EXPECT_FALSE(model->message());
    EXPECT_EQ(model->installedToolCount(), 2);
    EXPECT_FALSE(model->states()[AITool::codex].installed);

    // Already cancelled before the first rule: nothing found, the message says so.
    holdScans = true;
    // The hold makes the order certain: the scan cannot pass its activity sample until the gate is
    // released, and the cancel comes before that. Without it a quick scan might finish before
    // cancelScan is called.
    model->startScan();
    model->cancelScan();
    scanGate.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->phase() == AIToolsModel::Phase::finished; }, waitLimit));
    EXPECT_TRUE(model->lastScanCancelled());
    EXPECT_EQ(model->message(), localizedText("扫描已取消，保留已检查结果。"));
    // The gate gives one permit for each release, so with the hold left on, the next scan would
    // wait for a permit that nobody gives.
    holdScans = false;
    scan();
    EXPECT_FALSE(model->message());
}

// Covers a tool that starts in the last gap, after the re-check has passed. The refusal then
// concerns a single item and the other one is still moved, unlike the veto in the next test.
TEST_F(AIToolsCleanTest, AToolThatStartsBeforeTheMoveKeepsItsItemsAndTheRestIsRestorable)
{
    scan();
    model->toggleSelection(QStringLiteral("ai.claude.cache"));
    model->toggleSelection(QStringLiteral("ai.dsh.update"));
    // Planned while both samples are quiet, so that both units get into the plan. The engine's
    // sample changes only afterwards.
    model->prepareClean();
    ASSERT_TRUE(model->pendingPlan());
    const QString confirmation = model->cleanConfirmationMessage();
    EXPECT_TRUE(confirmation.startsWith(QStringLiteral("Claude · 1 项 · "))) << confirmation.toStdString();
    EXPECT_TRUE(confirmation.contains(QStringLiteral("\nDeepSeek Harness · 1 项 · ")));
    EXPECT_TRUE(confirmation.endsWith(
        localizedText("将移入废纸篓，不会永久删除。执行前会再次检查相关进程与目录边界；清空废纸篓后无法恢复。")));

    // The re-check's sample sees nothing; Claude starts before its item is moved.
    engineActivity.ai = running("claude");
    EXPECT_TRUE(model->confirmClean(moves.begin()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isVerifyingClean(); }, waitLimit));

    ASSERT_EQ(moves.recorded().size(), 1);
    const CleanOperation operation = moves.recorded().first();
    EXPECT_TRUE(moves.journals().isEmpty()) << "the history holds it";
    // The refused item is recorded along with the moved one: two records, one of them trashed.
    ASSERT_EQ(operation.records.size(), 2);
    EXPECT_EQ(operation.trashedCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(claudeZip));
    EXPECT_FALSE(QFileInfo::exists(dshZip));
    // The moved unit leaves the list without a new scan. The selection is cleared even for the
    // unit that stayed, so another attempt needs a new tick.
    EXPECT_EQ(ids(model->units()), QStringList{"ai.claude.cache"});
    EXPECT_TRUE(model->selectedIDs().isEmpty());
    EXPECT_EQ(model->focusedID(), QStringLiteral("ai.claude.cache"));

    const QStringList lines = model->message()->split('\n');
    // The lines are the moved total, the hint about restoring, the number of failures, and then
    // one line for each failed item, here just claude-2.0.zip.
    ASSERT_EQ(lines.size(), 4) << model->message()->toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("已把 1 项移入废纸篓，共 ")));
    EXPECT_EQ(lines[1], localizedText("可在「删除历史」中尝试恢复。"));
    // A refused move is a failure, not a skip.
    EXPECT_EQ(lines[2], QStringLiteral("1 项未能移入废纸篓，仍保留在原处。"));
    EXPECT_EQ(lines[3], QStringLiteral("· claude-2.0.zip：")
                            + formatText(localizedText("相关进程正在运行（%@），请退出后重新扫描或清理。"),
                                         {QStringLiteral("claude")}));

    // The history's operation puts the moved item back.
    CleanerFakeActivity quiet;
    // Restoring goes through an engine with an activity of its own, because engineActivity still
    // reports claude as running.
    const CleanOperation restored = fixture.engine(quiet).restore(operation, std::nullopt, ScratchJournal());
    EXPECT_EQ(restored.restoredCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(dshZip));
}

TEST_F(AIToolsCleanTest, ARunningToolAtTheReCheckVetoesEverythingAndNothingIsRecorded)
{
    scan();
    model->toggleSelection(QStringLiteral("ai.claude.cache"));
    // Only the model's sample changes. Planning uses the engine's quiet one and succeeds, so the
    // refusal has to come from the re-check. Nothing was attempted, so units and selection stay as
    // they were, ready for a retry.
    sample = running("claude-code");
    clean();
    EXPECT_TRUE(moves.recorded().isEmpty());
    EXPECT_TRUE(moves.journals().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(claudeZip));
    EXPECT_EQ(ids(model->units()), (QStringList{"ai.claude.cache", "ai.dsh.update"}));
    EXPECT_EQ(model->selectedIDs(), QSet<QString>{QStringLiteral("ai.claude.cache")});
    const QStringList lines = model->message()->split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], localizedText("执行前检查未通过，未删除任何文件。"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("· claude-2.0.zip：")));
}

TEST_F(AIToolsCleanTest, NothingCleanableAtPlanningExplainsWithoutADialog)
{
    scan();
    model->toggleSelection(QStringLiteral("ai.dsh.update"));
    // An empty optional stands for a process list that could not be read. It must block like a
    // running tool does; the empty list set further down means that nothing runs and lets planning
    // through.
    engineActivity.ai = Activity{{}, std::nullopt};
    model->prepareClean();
    EXPECT_FALSE(model->pendingPlan());
    EXPECT_TRUE(model->pendingUnitIDs().isEmpty());
    EXPECT_TRUE(
        model->message()->startsWith(localizedText("没有可清理项目，相关进程或路径检查未通过。") + "\n· update.zip："));
    EXPECT_TRUE(model->cleanConfirmationMessage().isEmpty());

    // A dismissed confirmation leaves the selection as it was.
    engineActivity.ai = Activity{{}, QList<Signature>{}};
    model->prepareClean();
    ASSERT_TRUE(model->pendingPlan());
    model->dismissPendingPlan();
    EXPECT_FALSE(model->pendingPlan());
    EXPECT_EQ(model->selectedIDs(), QSet<QString>{QStringLiteral("ai.dsh.update")});

    // A plan whose units a new scan emptied is dropped without a word.
    model->prepareClean();
    // Starting a scan empties the units while the plan is still pending, so the plan no longer
    // matches anything on the page. confirmClean must then return false, drop the plan and leave
    // the message empty.
    model->startScan();
    EXPECT_FALSE(model->confirmClean(moves.begin()));
    EXPECT_FALSE(model->isVerifyingClean());
    EXPECT_FALSE(model->pendingPlan());
    EXPECT_FALSE(model->message());
    // The scan started above is still under way. Waiting for it lets the checks below look at a
    // model that has settled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->phase() == AIToolsModel::Phase::finished; }, waitLimit));
    EXPECT_TRUE(moves.recorded().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(dshZip));
}

// --- The page's presenter

namespace {

// Like modelWith, but also sets the state of each tool and the answer to whether the Claude app is
// present, which the presenter's notes depend on.
std::unique_ptr<AIToolsModel> modelWithStates(const QList<AIToolUnit> &units,
                                              const QMap<AITool, AIToolToolState> &states, bool claudeApp)
{
    AIToolsModel::InitialState initial;
    initial.units = units;
    initial.states = states;
    AIToolsModel::Environment environment;
    environment.home = QStringLiteral("/home/me");
    environment.activity = [] { return Activity{{}, QList<Signature>{}}; };
    environment.claudeAppInstalled = [claudeApp] { return claudeApp; };
    return std::make_unique<AIToolsModel>(environment, initial);
}

// Looks the key up in the same way as the presenter's texts, so expectations follow the language
// in use and are not tied to the key's own wording.
QString text(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

} // namespace

TEST(AIToolsPagePresenter, StageTimerAndSizes)
{
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    // Whole seconds, cut off and not rounded: 2900 ms gives 2. A start that lies after the current
    // time, as when the clock is set back, gives 0 and not a negative number.
    EXPECT_EQ(AIToolsPagePresenter::stageSeconds(start, start.addMSecs(2900)), 2);
    EXPECT_EQ(AIToolsPagePresenter::stageSeconds(start, start.addSecs(-5)), 0);
    EXPECT_EQ(AIToolsPagePresenter::unitSizeText(0), QStringLiteral("0 KB"));
    EXPECT_EQ(AIToolsPagePresenter::unitSizeText(2'000'000), formatByteCount(2'000'000));
}

TEST(AIToolsPagePresenter, MissingToolsAndScopeStatus)
{
    const AIToolToolState installed{true, std::nullopt};
    const AIToolToolState running{true, QStringLiteral("running")};
    const AIToolToolState missing;
    struct Case
    {
        const char *tag;
        QMap<AITool, AIToolToolState> states;
        bool claudeApp;
        QString note;
        QStringList scope; // codex, claude, dsh
    };
    // The Claude app changes the note only where the command line tool is missing. The last case
    // has an empty map, so a tool without an entry must count as not installed, and the three
    // names are joined in the order Codex, Claude, DeepSeek Harness.
    const Case cases[] = {
        {"all installed",
         {{AITool::codex, installed}, {AITool::claude, installed}, {AITool::dsh, running}},
         true,
         QString(),
         {text("已安装"), text("已安装"), text("运行中")}},
        {"only claude missing, app present",
         {{AITool::codex, installed}, {AITool::claude, missing}, {AITool::dsh, installed}},
         true,
         text("已检测到 Claude 应用，但未检测到 Claude 命令行工具。"),
         {text("已安装"), text("已安装 Claude 应用"), text("已安装")}},
        {"only claude missing, no app",
         {{AITool::codex, installed}, {AITool::claude, missing}, {AITool::dsh, installed}},
         false,
         formatText(text("未检测到：%@"), {QStringLiteral("Claude")}),
         {text("已安装"), text("未安装"), text("已安装")}},
        {"nothing scanned",
         {},
         false,
         formatText(text("未检测到：%@"), {QStringLiteral("Codex、Claude、DeepSeek Harness")}),
         {text("未安装"), text("未安装"), text("未安装")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tag);
        auto model = modelWithStates({}, c.states, c.claudeApp);
        AIToolsPagePresenter presenter;
        presenter.setModel(model.get());
        EXPECT_EQ(presenter.missingToolsNote(), c.note);
        QStringList scope;
        bool note = false;
        for (int i = 0; i < presenter.scopeRows()->count(); ++i) {
            const QVariantMap row = presenter.scopeRows()->get(i);
            if (row.value("kind") == QStringLiteral("tool"))
                scope << row.value("detail").toString();
            note = note || row.value("kind") == QStringLiteral("note");
        }
        EXPECT_EQ(scope, c.scope);
        // The scope list's own note row follows the app's presence alone. It is therefore expected
        // in the first case too, where missingToolsNote() is empty.
        EXPECT_EQ(note, c.claudeApp);
    }
}

TEST(AIToolsPagePresenter, ListRowsBarAndNotices)
{
    // The dsh unit comes first in the report but second in its group, so this tells focus by
    // report order apart from focus by row order. The codex unit has zero bytes to test the size
    // text, and the Claude unit is blocked.
    auto model = modelWithStates({unit("ai.dsh.cache", AITool::dsh, AIToolKind::cache, 300),
                                  unit("ai.codex.cache", AITool::codex, AIToolKind::cache, 0),
                                  unit("ai.claude.logs", AITool::claude, AIToolKind::log, 2000, true)},
                                 {{AITool::codex, {true, std::nullopt}}, {AITool::dsh, {true, std::nullopt}}}, true);
    AIToolsPagePresenter presenter;
    presenter.setModel(model.get());
    QStringList rows;
    for (int i = 0; i < presenter.rows()->count(); ++i)
        rows << presenter.rows()->get(i).value("rowID").toString();
    // Header rows share the index space with unit rows, so the indexes used below count them: 0
    // and 3 are headers, 1, 2 and 4 are units.
    EXPECT_EQ(rows, (QStringList{"group.cache", "ai.codex.cache", "ai.dsh.cache", "group.log", "ai.claude.logs"}));
    const QVariantMap codex = presenter.rows()->get(1);
    EXPECT_EQ(codex.value("sizeText"), QStringLiteral("0 KB"));
    EXPECT_EQ(codex.value("statusText"), text("需确认"));
    // The report's first unit is focused, wherever the groups list it.
    EXPECT_EQ(presenter.rows()->get(2).value("statusText"), text("正在查看"));
    EXPECT_EQ(presenter.rows()->get(4).value("statusText"), text("已跳过"));
    EXPECT_EQ(presenter.rows()->get(3).value("detail"),
              formatText(text("%lld 项 · %@"), {qint64(1), text("仅保留期外的日志")}));
    EXPECT_EQ(presenter.selectionHint(), text("点击项目只查看详情，清理内容需要手动勾选。"));
    EXPECT_FALSE(presenter.showsClearSelection());

    presenter.toggle(QStringLiteral("ai.codex.cache"));
    presenter.toggle(QStringLiteral("ai.dsh.cache"));
    presenter.setFilter(QStringLiteral("claude"));
    // The presenter publishes the model's changes from the event loop, not inside the call, so its
    // texts are current only after this.
    QCoreApplication::processEvents();
    // Two units but only 300 bytes, since the codex unit adds 0. Both lie outside the claude
    // filter, hence the 2 in the hint.
    EXPECT_EQ(presenter.selectionSummary(), formatText(text("已选 %lld 项 · %@"), {qint64(2), formatByteCount(300)}));
    EXPECT_EQ(presenter.selectionHint(), formatText(text("其中 %lld 项位于其他工具筛选下。"), {qint64(2)}));
    EXPECT_EQ(presenter.detailID(), QStringLiteral("ai.claude.logs"));
    EXPECT_EQ(presenter.detailBlockedReason(), QStringLiteral("running"));

    // A tool without units: the Claude app note only under the Claude filter.
    presenter.setFilter(QStringLiteral("all"));
    model = modelWithStates({unit("ai.codex.cache", AITool::codex, AIToolKind::cache)},
                            {{AITool::codex, {true, std::nullopt}}}, true);
    presenter.setModel(model.get());
    presenter.setFilter(QStringLiteral("claude"));
    QCoreApplication::processEvents();
    EXPECT_EQ(presenter.listNotice(), text("已检测到 Claude 应用，但未检测到 Claude 命令行工具。"));
    presenter.setFilter(QStringLiteral("dsh"));
    QCoreApplication::processEvents();
    EXPECT_EQ(presenter.listNotice(), text("所选工具没有可清理项目。"));
    EXPECT_FALSE(presenter.hasDetail());
    EXPECT_EQ(presenter.rows()->count(), 0);
}

TEST(AIToolsPagePresenter, DetailListsEightFilesAndTheRemainder)
{
    AIToolUnit many = unit("ai.claude.logs", AITool::claude, AIToolKind::log);
    // With the entry that unit() made, this gives nine: eight are listed and one remains. The
    // files add up to 1 + 8 × 2 = 17, so the label counts files while the remainder counts
    // entries.
    for (int i = 0; i < 8; ++i) {
        AIToolEntry entry = many.entries.first();
        entry.item.id = QUuid::createUuid();
        entry.item.url += QString::number(i);
        entry.fileCount = 2;
        many.entries.append(entry);
    }
    many.paths = {QStringLiteral("~/a"), QStringLiteral("~/b")};
    auto model = modelWithStates({many}, {}, false);
    AIToolsPagePresenter presenter;
    presenter.setModel(model.get());
    EXPECT_EQ(presenter.detailFiles().size(), 8);
    EXPECT_EQ(presenter.detailRemainder(), formatText(text("其余 %lld 项…"), {qint64(1)}));
    EXPECT_EQ(presenter.detailFilesLabel(), formatText(text("查看包含文件 · %lld 个"), {qint64(17)}));
    EXPECT_FALSE(presenter.detailTicked());
}

// The list, the detail pane and the counts come from one update: while the model ticks,
// filters and moves the focus, the page still reads the last update; in each update the
// focused row is the detail pane's unit, ticked as the pane says, and the count is the rows'.
TEST(AIToolsPagePresenter, RowsAndTheDetailChangeInOneUpdate)
{
    auto model = modelWithStates({unit("ai.codex.cache", AITool::codex, AIToolKind::cache),
                                  unit("ai.claude.cache", AITool::claude, AIToolKind::cache),
                                  unit("ai.dsh.logs", AITool::dsh, AIToolKind::log)},
                                 {{AITool::codex, {true, std::nullopt}},
                                  {AITool::claude, {true, std::nullopt}},
                                  {AITool::dsh, {true, std::nullopt}}},
                                 false);
    AIToolsPagePresenter presenter;
    presenter.setModel(model.get());

    // The count, the detail's unit and tick, then the unit rows ("*" focused, "✓" ticked).
    PublishedUpdates updates([&] {
        // The first three places are fixed as count, detail id and tick; the checks below skip
        // them with mid(3). Headers are left out of the rows so that their number can be compared
        // with the count.
        QStringList picture{presenter.listCountText(), presenter.detailID(), presenter.detailTicked() ? "✓" : ""};
        for (int row = 0; row < presenter.rows()->count(); ++row) {
            const QVariantMap entry = presenter.rows()->get(row);
            if (!entry.value("isHeader").toBool())
                picture << entry.value("rowID").toString() + (entry.value("focused").toBool() ? " *" : "")
                               + (entry.value("selected").toBool() ? " ✓" : "");
        }
        return picture;
    });
    updates.watchModel(model.get(), &AIToolsModel::changed);
    updates.watchPresenter(&presenter, &AIToolsPagePresenter::changed);
    updates.watchPresenter(presenter.rows(), &RecordListModel::countChanged);

    // The claude filter moves the focus from codex to claude, and returning to all leaves it
    // there. The fourth step then moves it to the dsh unit, so list and pane have to follow the
    // focus both through a filter and through a direct choice.
    const std::function<void()> steps[] = {
        [&] { model->toggleSelection(QStringLiteral("ai.codex.cache")); },
        [&] { model->setFilter(AIToolFilter::claude); },
        [&] { model->setFilter(AIToolFilter::all); },
        [&] { model->setFocusedID(QStringLiteral("ai.dsh.logs")); },
        [&] { model->toggleSelection(QStringLiteral("ai.dsh.logs")); },
    };
    for (const auto &step : steps) {
        step();
        // Run after every step so that its update is published before the next one starts. Steps
        // run back to back could merge into fewer updates than the count below requires.
        QCoreApplication::processEvents();
    }

    // gtest evaluates the streamed text only when the check fails, so first() is not called on an
    // empty list.
    EXPECT_TRUE(updates.leaks.isEmpty()) << updates.leaks.first().join(" | ").toStdString();
    ASSERT_GE(updates.shown.size(), std::size(steps));
    for (const QStringList &picture : std::as_const(updates.shown)) {
        SCOPED_TRACE(picture.join(" | ").toStdString());
        const QStringList rows = picture.mid(3);
        EXPECT_EQ(picture[0], formatText(text("%lld 项"), {qint64(rows.size())}));
        const auto focused =
            std::find_if(rows.begin(), rows.end(), [](const QString &row) { return row.contains(" *"); });
        ASSERT_NE(focused, rows.end());
        // The added space makes the whole id match, so an id that merely begins with the pane's id
        // does not pass. The tick is written after the star, which is why the next line can look
        // for it at the row's end.
        EXPECT_TRUE(focused->startsWith(picture[1] + " "));
        EXPECT_EQ(focused->endsWith(" ✓"), picture[2] == "✓");
    }
    // The codex tick from the first step has outlived both filter changes, and the dsh unit is
    // focused and ticked by the last two steps.
    EXPECT_EQ(updates.shown.last(), (QStringList{formatText(text("%lld 项"), {qint64(3)}), "ai.dsh.logs", "✓",
                                                 "ai.codex.cache ✓", "ai.claude.cache", "ai.dsh.logs * ✓"}));
}
