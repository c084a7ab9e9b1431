/*
 * Checks the page in two layers. The first tests feed plain state structs to free functions and
 * compare the headline, symbol, colour, note and button they choose, with no model or event loop
 * involved. The presenter tests bind a SpotlightPagePresenter to a live model with scripted
 * callbacks and let events run, because the presenter takes over the model's state in a later
 * update. That is why they wait for the model and then again for the presenter before reading the
 * page.
 */
#include "ViewModels/SpotlightPageLogic.h"
#include "ViewModels/SpotlightPagePresenter.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "support/JunkModels.h"
#include "support/PublishedUpdates.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace SpotlightPage;
using Prompt = SpotlightCleanupModel::Prompt;
using Operation = SpotlightCleanupModel::Operation;

// The tables hold source texts, and looking them up here when a case is checked keeps the
// expectations valid in the language the page itself uses.
QString t(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

// The card's four choices for one state, row by row of the page's tables.
TEST(SpotlightPageIndexCard, HeadlineSymbolToneNoteAndButton)
{
    struct Case
    {
        const char *name;
        IndexState state;
        const char *headline;
        const char *symbol;
        Tone tone;
        const char *note; // nullptr: the error text
        const char *button;
    };
    // Starts from a default state and sets only what the case is about, so the fields not named in
    // a row are at their defaults.
    const auto make = [](auto adjust) {
        IndexState s;
        adjust(s);
        return s;
    };
    // Work under way wins over prompts, errors and sizes. After that a prompt can change the
    // symbol, tone and button, while the last operation decides how a failure is named.
    const Case cases[] = {
        {"nothing read yet",
         {},
         "查看索引占用",
         "magnifyingglass",
         Tone::accent,
         "读取系统索引的磁盘占用，只读展示，不参与清理。",
         "读取占用"},
        {"reading", make([](IndexState &s) { s.isReadingSize = true; }), "正在读取索引占用", "hourglass", Tone::accent,
         "正在统计磁盘占用，索引文件不会被修改。", "读取中…"},
        {"read succeeded", make([](IndexState &s) { s.hasSize = true; }), "读取完成", "checkmark.circle", Tone::green,
         "可随时刷新占用，不会修改索引文件。", "刷新占用"},
        {"earlier result", make([](IndexState &s) { s.hasSize = s.isStale = true; }), "上次结果，请刷新占用",
         "checkmark.circle", Tone::orange, "可随时刷新占用，不会修改索引文件。", "刷新占用"},
        {"read failed", make([](IndexState &s) { s.hasError = true; }), "读取未完成", "exclamationmark.circle",
         Tone::red, nullptr, "重试读取"},
        {"daemon needed", make([](IndexState &s) {
             // The prompt outranks the bare error in the headline and colour, but the note still
             // shows the error text.
             s.hasError = true;
             s.prompt = Prompt::enableHelper;
         }),
         "首次读取需要授权", "checkmark.shield", Tone::orange, nullptr, "启用并读取"},
        {"daemon registering", make([](IndexState &s) {
             // The prompt is the same as in the case above; the running action alone replaces the
             // headline, note and button.
             s.isManagingHelper = true;
             s.prompt = Prompt::enableHelper;
         }),
         "正在设置辅助读取…", "hourglass", Tone::accent, "正在更新辅助读取设置，请稍候。", "正在设置辅助读取…"},
        {"waiting to start", make([](IndexState &s) { s.prompt = Prompt::awaitingApproval; }), "等待系统批准", "clock",
         Tone::orange, "等待系统批准，返回后将自动读取。", "启用并读取"},
        {"daemon must be re-enabled", make([](IndexState &s) {
             s.hasError = true;
             // Having a size does not bring back the refresh button while a repair is needed.
             s.hasSize = true;
             s.prompt = Prompt::repairHelper;
         }),
         "辅助读取需要重新启用", "arrow.clockwise", Tone::orange, nullptr, "重新启用并读取"},
        {"access refused", make([](IndexState &s) {
             s.hasError = true;
             s.prompt = Prompt::grantFullDiskAccess;
         }),
         "系统拒绝访问", "lock.shield", Tone::red, nullptr, "重试读取"},
        {"rebuilding", make([](IndexState &s) {
             // The size is known, yet the card speaks of the rebuild until it ends.
             s.isRebuilding = true;
             s.hasSize = true;
         }),
         "正在重建…", "hourglass", Tone::accent, "建议仅在索引异常时使用", "正在重建…"},
        {"rebuild failed with a size", make([](IndexState &s) {
             // The operation turns the headline into a failed rebuild, while the known size makes
             // the button offer a refresh instead of another try.
             s.hasError = s.hasSize = true;
             s.operation = Operation::rebuild;
         }),
         "索引重建失败", "exclamationmark.circle", Tone::red, nullptr, "刷新占用"},
        {"helper action failed while the daemon is needed", make([](IndexState &s) {
             // The two inputs share the card: the operation gives the headline, and the prompt
             // gives the symbol, the orange tone and the button.
             s.hasError = true;
             s.operation = Operation::helper;
             s.prompt = Prompt::enableHelper;
         }),
         "辅助读取设置失败", "checkmark.shield", Tone::orange, nullptr, "启用并读取"},
    };
    // A text that no table entry contains, so a note equal to it can only have come from the error
    // argument.
    const QString error = QStringLiteral("the error text");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(headline(c.state), t(c.headline));
        EXPECT_EQ(statusSymbol(c.state), QLatin1String(c.symbol));
        EXPECT_EQ(statusTone(c.state), c.tone);
        EXPECT_EQ(statusNote(c.state, error), c.note ? t(c.note) : error);
        EXPECT_EQ(primaryTitle(c.state), t(c.button));
    }
}

// Waiting for approval keeps the enabling action, so pressing the button again asks once more.
// Refused disk access leads back to a read, since that is what has to be tried again after the
// user changes the setting.
TEST(SpotlightPageIndexCard, PrimaryActionFollowsThePrompt)
{
    EXPECT_EQ(primaryAction(Prompt::none), PrimaryAction::read);
    EXPECT_EQ(primaryAction(Prompt::enableHelper), PrimaryAction::enableHelper);
    EXPECT_EQ(primaryAction(Prompt::awaitingApproval), PrimaryAction::enableHelper);
    EXPECT_EQ(primaryAction(Prompt::repairHelper), PrimaryAction::repairHelper);
    EXPECT_EQ(primaryAction(Prompt::grantFullDiskAccess), PrimaryAction::read);
}

TEST(SpotlightPageIndexCard, HealthPillAndSizeFigure)
{
    struct Case
    {
        SpotlightIndexHealthState state;
        const char *title;
        Tone dot;
    };
    const Case cases[] = {
        {SpotlightIndexHealthState::enabled, "索引已启用", Tone::green},
        {SpotlightIndexHealthState::disabled, "索引已关闭", Tone::orange},
        {SpotlightIndexHealthState::error, "索引状态异常", Tone::orange},
        {SpotlightIndexHealthState::unknown, "无法检测", Tone::secondary},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(health(c.state).title, t(c.title));
        EXPECT_EQ(health(c.state).dot, c.dot);
    }
    // An unknown size is shown as a dash, which keeps it apart from a size of zero.
    EXPECT_EQ(sizeText(std::nullopt), QStringLiteral("—"));
    EXPECT_EQ(sizeText(qint64(1234567)), formatByteCount(1234567));
    // The limit lies between these two: nine characters still count as short, ten as long.
    EXPECT_FALSE(sizeTextIsLong(QStringLiteral("123456789")));
    EXPECT_TRUE(sizeTextIsLong(QStringLiteral("1234567890")));
}

TEST(SpotlightPageCaches, SectionTextsAndTheCleanButton)
{
    struct Case
    {
        const char *name;
        // As the cases show, the values stand for scanning, cleaning, scanned before, entries
        // found and entries chosen, in this order.
        CacheState state;
        const char *button;
        const char *empty;
        bool cleanEnabled;
    };
    // The button's title depends on whether a scan has finished before, not on the counts. The
    // empty text ignores the counts as well, so it has a value even in rows with entries. Cleaning
    // needs at least one chosen entry and neither a scan nor a clean under way: "rescan" has two
    // chosen and is still disabled.
    const Case cases[] = {
        {"first visit", {false, false, false, 0, 0}, "读取缓存", "点击读取缓存，查看这台电脑的实际数据。", false},
        {"first scan", {true, false, false, 0, 0}, "读取缓存", "正在扫描索引缓存…", false},
        {"rescan", {true, false, true, 2, 2}, "刷新", "正在扫描索引缓存…", false},
        {"nothing found", {false, false, true, 0, 0}, "刷新", "没有发现可清理的索引缓存。", false},
        {"found, chosen", {false, false, true, 2, 1}, "刷新", "没有发现可清理的索引缓存。", true},
        {"found, none chosen", {false, false, true, 2, 0}, "刷新", "没有发现可清理的索引缓存。", false},
        {"cleaning", {false, true, true, 2, 2}, "刷新", "没有发现可清理的索引缓存。", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readButtonTitle(c.state), t(c.button));
        EXPECT_EQ(emptyText(c.state), t(c.empty));
        EXPECT_EQ(cleanEnabled(c.state), c.cleanEnabled);
    }
}

// A clean confirmed on the page lands in the shared history as its last operation.
TEST(SpotlightPagePresenter, ConfirmedCleanIsRecordedInTheHistory)
{
    QTemporaryDir folder;
    JunkEnvironment junk;
    // Keeps the history inside the temporary folder, away from the one belonging to the user who
    // runs the tests.
    junk.historyFileURL = folder.filePath(QStringLiteral("operations.json"));
    JunkModels models(junk);

    SpotlightCleanupModel::Environment environment;
    environment.home = folder.path();
    environment.measure = [](const QString &) {
        return QList<SpotlightCacheRow>{
            {"/c/a", "Spotlight 缓存", "~/Library/Caches/com.apple.Spotlight", "/c/a", 2000, false}};
    };
    environment.clean = [](const QList<JunkItem> &items, CleanJournal &) {
        CleanOperation operation;
        operation.id = QUuid::createUuid();
        operation.date = QDateTime::currentDateTimeUtc();
        CleanRecord record;
        record.id = QUuid::createUuid();
        // Relies on at least one item being handed over; the single measured row, chosen by the
        // scan, provides it.
        record.originalPath = items.at(0).url;
        record.state = CleanRecord::State::trashed;
        record.size = 2000;
        operation.records = {record};
        operation.bytes = 2000;
        return std::optional(operation);
    };
    SpotlightCleanupModel model(environment);
    SpotlightPagePresenter presenter;
    presenter.setModel(&model);
    // Connects the page's clean with the shared models, whose history and last operation are
    // checked at the end.
    presenter.setCleanController(&models.clean);

    model.scanCaches();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.hasScannedCaches() && !model.isScanning(); }, 30000));
    // The model has finished by now, but the presenter follows in its own update. Asking for the
    // clean before the button is enabled would test an outdated page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenter.cleanEnabled(); }, 30000));
    // Only opens the confirmation; the model starts cleaning when confirmClean() is called.
    presenter.requestClean();
    EXPECT_TRUE(presenter.confirmingClean());
    presenter.cancelClean();
    EXPECT_FALSE(presenter.confirmingClean());
    EXPECT_FALSE(model.isCleaning()) << "cancelling starts nothing";

    presenter.requestClean();
    presenter.confirmClean();
    EXPECT_FALSE(presenter.confirmingClean());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isCleaning(); }, 30000));
    // Read without a further wait, so the operation has to be in the history by the time the model
    // stops cleaning.
    ASSERT_EQ(models.history.operations().size(), 1);
    EXPECT_EQ(models.history.operations().first().records.first().originalPath, QStringLiteral("/c/a"));
    ASSERT_TRUE(models.clean.lastOperation());
    EXPECT_EQ(models.clean.lastOperation()->bytes, 2000);
    // The rows on the page go with the presenter's next update, hence another wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !presenter.hasEntries(); }, 30000));
}

} // namespace

// The page is named after the locate tool that keeps the index, once the status has said
// which one it is; before that, and without any tool, after the locate family.
TEST(SpotlightPagePresenter, TitleNamesTheLocateTool)
{
    // Without a model the presenter must still give a usable title.
    SpotlightPagePresenter unbound;
    EXPECT_EQ(unbound.indexTitle(), t("locate 索引"));

    struct Case
    {
        const char *tool;
        const char *title;
    };
    const Case cases[] = {{"plocate", "plocate 索引"}, {"mlocate", "mlocate 索引"}, {"", "locate 索引"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        QTemporaryDir folder;
        SpotlightCleanupModel::Environment environment;
        environment.home = folder.path();
        // Gives the scan started by loadOnAppear() nothing to list, so the test depends on the
        // health result alone.
        environment.measure = [](const QString &) { return QList<SpotlightCacheRow>{}; };
        environment.health = [tool = QString::fromUtf8(c.tool)] {
            return SpotlightIndexService::Health{SpotlightIndexHealthState::enabled, tool};
        };
        SpotlightCleanupModel model(environment);
        SpotlightPagePresenter presenter;
        presenter.setModel(&model);
        // Binding the model does not read the status, so the tool is still unknown here.
        EXPECT_EQ(presenter.indexTitle(), t("locate 索引"));
        model.loadOnAppear();
        ASSERT_TRUE(QTest::qWaitFor([&] { return model.hasReadHealth() && !model.isScanning(); }, 30000));
        // Lets pending events run once, so the presenter can publish the health the model has just
        // received.
        QTest::qWait(0);
        EXPECT_EQ(presenter.indexTitle(), t(c.title));
    }
}

// The list and the texts about it come from one update: while the model measures, chooses and
// unchooses, the page still reads the last update; each update's rows agree with its counts.
TEST(SpotlightPagePresenter, RowsAndTheirTextsChangeInOneUpdate)
{
    QTemporaryDir folder;
    SpotlightCleanupModel::Environment environment;
    environment.home = folder.path();
    environment.measure = [](const QString &) {
        return QList<SpotlightCacheRow>{{"/c/a", "Spotlight 缓存", "~/a", "/c/a", 2000, false},
                                        {"/c/b", "Spotlight 扩展缓存", "~/b", "/c/b", 3000, false}};
    };
    SpotlightCleanupModel model(environment);
    SpotlightPagePresenter presenter;
    presenter.setModel(&model);

    // Rows (a tick for a chosen one), whether it scans, the found and the chosen counts.
    PublishedUpdates updates([&] {
        // The picture has a fixed layout: scan state, found text, selection text, then one string
        // for each row. The checks below rely on it when they subtract 3 from its length.
        QStringList picture{presenter.isScanning() ? "scanning" : "idle", presenter.foundText(),
                            presenter.selectionText()};
        for (int row = 0; row < presenter.rows()->count(); ++row) {
            const QVariantMap entry = presenter.rows()->get(row);
            picture << entry.value("entryID").toString() + (entry.value("selected").toBool() ? " ✓" : "");
        }
        return picture;
    });
    updates.watchModel(&model, &SpotlightCleanupModel::changed);
    updates.watchPresenter(&presenter, &SpotlightPagePresenter::changed);
    // The row list announces changes through a signal of its own, so it is watched too; a row
    // count that changed apart from the texts would show up here.
    updates.watchPresenter(presenter.rows(), &RecordListModel::countChanged);

    model.scanCaches();
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenter.hasEntries() && !presenter.isScanning(); }, 30000));
    // The scan chose both rows, so this takes the tick from "/c/a" and leaves one of two chosen.
    model.toggle(QStringLiteral("/c/a"));
    QTest::qWait(0);

    // Calling first() on the list is fine although it should be empty: the streamed message is
    // evaluated only when the expectation fails, and then there is an entry.
    EXPECT_TRUE(updates.leaks.isEmpty()) << updates.leaks.first().join(" | ").toStdString();
    ASSERT_FALSE(updates.shown.isEmpty());
    for (const QStringList &picture : std::as_const(updates.shown)) {
        SCOPED_TRACE(picture.join(" | ").toStdString());
        const qsizetype rows = picture.size() - 3;
        // Counts the ticks from the rows themselves, so the selection text is compared with what
        // the list shows and not with the model's own count.
        const qsizetype ticked =
            std::count_if(picture.begin() + 3, picture.end(), [](const QString &row) { return row.endsWith(" ✓"); });
        const bool scanning = picture[0] == "scanning";
        // The found text is blank during a scan and when there are no rows; two rows at rest give
        // the text with 2 in it. The selection text below is always present and reads 0 of 0
        // without rows.
        EXPECT_EQ(picture[1], rows > 0 && !scanning ? formatText(t("已发现 %lld 项"), {qint64(rows)}) : QString());
        EXPECT_EQ(picture[2], formatText(t("已选 %lld / %lld 项"), {qint64(ticked), qint64(rows)}));
    }
    // Without this the loop could pass on pictures that agree in themselves but stop short of the
    // toggle. The last one must show two rows, a single tick and a count of 1 of 2.
    EXPECT_EQ(updates.shown.last(),
              (QStringList{"idle", formatText(t("已发现 %lld 项"), {qint64(2)}),
                           formatText(t("已选 %lld / %lld 项"), {qint64(1), qint64(2)}), "/c/a", "/c/b ✓"}));
}
