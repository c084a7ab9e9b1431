/*
 * Checks the Trash page and its authorization sheet at two levels. The first tests call free
 * functions with hand-built states and compare the section, texts, symbols and sizes they return.
 * The later ones put a presenter on a real TrashModel over a temporary folder and drive it as the
 * page would. There, a change to the model reaches the presenter's values only after a turn of the
 * event loop, so the tests act, call nextTurn() and then read. The privileged deletion is replaced
 * by a counter in the rig, so starts and cancels can be checked without running it.
 */
#include "Foundation/Formatting.h"
#include "Skin/SkinStyle.h"
#include "Skin/TrashDress.h"
#include "ViewModels/TrashPageLogic.h"
#include "ViewModels/TrashPagePresenter.h"
#include "ViewModels/TrashSheetLogic.h"
#include "ViewModels/TrashSheetPresenter.h"

#include "Foundation/TextFormat.h"
#include "Foundation/UuidText.h"
#include "support/PublishedUpdates.h"

#include <QCoreApplication>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <algorithm>

using namespace TrashPage;

namespace {

// Expected sizes go through the same formatter as the page, so the tests pin which number is shown
// and not how it is written. The cast means that a negative count would wrap to a huge one; pass
// only zero or more.
QString bytes(qint64 count)
{
    return formatByteCount(quint64(count));
}

// A Trash model over an empty temporary Trash, starting from the given state; privileged runs
// are counted and answered by hand.
struct TrashRig
{
    // Members are destroyed in reverse order, so the model, declared last, goes before the
    // counters its callbacks write to and before the folder it lists. Keep the root first and the
    // model last.
    QTemporaryDir root;
    int starts = 0;
    int cancels = 0;
    // The model's completion callback, parked here. As long as it is not called, a started run
    // stays open, and the tests on cancelling depend on that.
    TrashModel::AuthorizedDeleteDone done;
    std::unique_ptr<TrashModel> model;

    // The initial state is taken by value, so a test can pass the same one to several rigs and
    // still read its items and ids afterwards.
    explicit TrashRig(TrashModel::InitialState initial = {}, bool systemd = true)
    {
        // The listed folder has to exist before a scan, so that the scan finds an empty Trash and
        // not a missing path.
        QDir().mkpath(root.filePath(QStringLiteral("files")));
        TrashModel::Environment environment;
        environment.trashRoot = root.filePath(QStringLiteral("files"));
        environment.historyFileURL = root.filePath(QStringLiteral("history/operations.json"));
        // Stands in for the privileged run: it notes the start, keeps the callback and hands back
        // a function that only counts cancels. Cancelling therefore does not end the run, and one
        // run can be cancelled several times. The lambdas hold the rig's address; the rig cannot
        // be copied or moved, because of its unique_ptr and its own destructor, so that address
        // stays valid.
        environment.authorizedDelete =
            [this](const QList<TrashModel::TrashEntry> &, const QHash<QString, UninstallIdentity> &, CleanJournal &,
                   const std::function<void(UninstallAuthorizationPhase)> &, TrashModel::AuthorizedDeleteDone answer) {
                ++starts;
                done = std::move(answer);
                return std::function<void()>([this] { ++cancels; });
            };
        // The flag is captured by value because the constructor's parameter is gone by the time
        // the model asks.
        environment.systemdRunning = [systemd] { return systemd; };
        model = std::make_unique<TrashModel>(environment, std::move(initial));
    }
    // Lets a scan still under way finish before the members go, for at most 30 seconds; the wait
    // also runs the event loop. The result is dropped, so a timeout does not fail the test.
    // Declare presenters after their rig, so that they are destroyed before the model they point
    // to.
    ~TrashRig()
    {
        (void)QTest::qWaitFor([this] { return !model->isScanning(); }, 30000);
    }
};

// Builds an entry without touching the disk. The id is random on each call, so a test must keep
// the item to address its row later, even when the path is the same. The second identity value
// comes from the path's hash, which gives different paths different identities, barring a
// collision.
TrashItem trashItem(const QString &url, qint64 size, bool isDirectory = false)
{
    TrashItem item;
    item.id = QUuid::createUuid();
    item.url = url;
    item.bytes = size;
    item.isDirectory = isDirectory;
    item.identity = UninstallIdentity{1, quint64(qHash(url)), 0, 0};
    return item;
}

// The presenters gather the model's changes into one update per event-loop turn.
void nextTurn()
{
    // Delivers what is already queued and returns at once. It does not wait for work that has yet
    // to finish, so a scan needs QTest::qWaitFor instead.
    QCoreApplication::sendPostedEvents();
}

} // namespace

// The number of entries breaks the tie between states that otherwise look alike. While scanning
// after a first listing, 3 entries keep the list on screen and 0 give the loading panel. With
// nothing running, 0 entries mean "permission" if access was limited and "empty" if it was not.
TEST(TrashPageSections, FollowTheListingState)
{
    struct Case
    {
        bool scansOnAppear, isScanning, hasScanned, permissionLimited;
        int items;
        MainSection section;
    };
    const Case cases[] = {
        // Before the first listing has been published, even when none is running yet.
        {true, false, false, false, 0, MainSection::loading},
        {true, true, false, false, 0, MainSection::loading},
        // A re-scan of a listed Trash keeps the list; one of an empty Trash shows the panel.
        {true, true, true, false, 3, MainSection::list},
        {true, true, true, false, 0, MainSection::loading},
        {true, false, true, true, 0, MainSection::permission},
        {true, false, true, false, 2, MainSection::list},
        {true, false, true, false, 0, MainSection::empty},
        // A page that does not scan on appearing shows what its model holds.
        {false, false, false, false, 0, MainSection::empty},
        {false, false, false, false, 4, MainSection::list},
    };
    for (const Case &c : cases) {
        // A new state for each case, so no flag carries over and the fields not in the table keep
        // their defaults.
        PageState state;
        state.scansOnAppear = c.scansOnAppear;
        state.isScanning = c.isScanning;
        state.hasScanned = c.hasScanned;
        state.permissionLimited = c.permissionLimited;
        state.itemCount = c.items;
        EXPECT_EQ(mainSection(state), c.section) << c.isScanning << c.hasScanned << c.items;
    }
}

// Starts from a listed Trash with nothing selected and derives each further state from it by copy,
// so that every step differs from its base only in the fields it sets.
TEST(TrashPageActionBar, SummaryAndButtonsFollowTheSelection)
{
    PageState none;
    none.hasScanned = true;
    none.itemCount = 3;
    ActionBar bar = actionBar(none);
    EXPECT_EQ(bar.figure, bytes(0));
    EXPECT_EQ(bar.line, QStringLiteral("请自行勾选项目"));
    EXPECT_FALSE(bar.deleteEnabled);
    // Emptying depends on the Trash having entries, not on a selection: with 3 entries and none
    // chosen, it is enabled while deletion is not.
    EXPECT_TRUE(bar.emptyEnabled);
    EXPECT_FALSE(bar.showsAuthorize);

    PageState two = none;
    two.selectionCount = 2;
    two.selectedCount = 2;
    two.selectedBytes = 1024;
    bar = actionBar(two);
    EXPECT_EQ(bar.figure, bytes(1024));
    EXPECT_EQ(bar.line, QStringLiteral("已选 2 项 · 仅删除所选内容"));
    EXPECT_TRUE(bar.deleteEnabled);

    // Busy, unread or not yet listed: no deletion; unread and unlisted read "待读取".
    for (const auto &[change, readsUnread] : {std::pair{+[](PageState &s) { s.isScanning = true; }, false},
                                              std::pair{+[](PageState &s) { s.isWorking = true; }, false},
                                              std::pair{+[](PageState &s) { s.permissionLimited = true; }, true},
                                              std::pair{+[](PageState &s) { s.hasScanned = false; }, true}}) {
        // Each pass copies the state in which deletion was enabled, so the one changed flag must
        // disable both buttons by itself. The + before each lambda above turns it into a plain
        // function pointer, which gives all the pairs one type, as the initializer list requires.
        PageState state = two;
        change(state);
        bar = actionBar(state);
        EXPECT_FALSE(bar.deleteEnabled);
        EXPECT_FALSE(bar.emptyEnabled);
        // Compares two booleans, so it also fails when a merely busy page, scanning or deleting,
        // shows the unread text in place of its figure.
        EXPECT_EQ(bar.figure == QStringLiteral("待读取"), readsUnread);
        if (readsUnread) {
            EXPECT_EQ(bar.line, QStringLiteral("授予访问权限后再操作"));
        }
    }

    // A running deletion says how far it got.
    PageState deleting = two;
    // The progress has its own counters: the line must read 3/10 although the selection in this
    // state holds 2 entries.
    deleting.isWorking = true;
    deleting.deletionDone = 3;
    deleting.deletionCount = 10;
    EXPECT_EQ(actionBar(deleting).line, QStringLiteral("正在彻底删除 3/10 项…"));

    // Listed and idle but without entries: the item count alone disables emptying.
    PageState empty = none;
    empty.itemCount = 0;
    EXPECT_FALSE(actionBar(empty).emptyEnabled);

    // The privileged button needs both a selection equal to the pending entries and an available
    // helper. The variant without a helper is copied before isWorking is set, so it tests the
    // missing helper alone.
    PageState pending = two;
    pending.selectionMatchesPending = true;
    bar = actionBar(pending);
    EXPECT_TRUE(bar.showsAuthorize);
    EXPECT_TRUE(bar.authorizeEnabled);
    // Without the privileged daemon there is nothing to authorize.
    PageState noHelper = pending;
    noHelper.privilegedAvailable = false;
    EXPECT_FALSE(actionBar(noHelper).showsAuthorize);
    // A deletion under way disables authorizing even though the selection still matches.
    pending.isWorking = true;
    EXPECT_FALSE(actionBar(pending).authorizeEnabled);
}

// Order and repeats do not matter, and paths are compared in normalized form, so files/./a equals
// files/a. A subset or a superset does not match. Two empty lists do not match either; otherwise a
// page with nothing pending and nothing selected would offer to authorize.
TEST(TrashPageActionBar, PendingEntriesMatchTheSelectionAsSets)
{
    const QStringList pending{"/h/.local/share/Trash/files/a", "/h/.local/share/Trash/files/b"};
    EXPECT_TRUE(selectionMatchesPendingAuthorization(pending, {pending[1], pending[0]}));
    EXPECT_TRUE(selectionMatchesPendingAuthorization(pending, {pending[1], pending[0], pending[0]}));
    EXPECT_TRUE(selectionMatchesPendingAuthorization(pending, {"/h/.local/share/Trash/files/./a", pending[1]}));
    EXPECT_FALSE(selectionMatchesPendingAuthorization(pending, {pending[0]}));
    EXPECT_FALSE(selectionMatchesPendingAuthorization(pending, {pending[0], pending[1], "/h/x"}));
    EXPECT_FALSE(selectionMatchesPendingAuthorization({}, {}));
}

TEST(TrashPageConfirmation, EmptyingWinsAndTextsAreFilled)
{
    // The arguments are whether the Trash is being emptied, the number of entries in it, the
    // number selected and their bytes. Deleting a selection uses the 3 and the 1,024 bytes and
    // ignores the 9.
    const Confirmation selection = confirmation(false, 9, 3, 1024);
    EXPECT_EQ(selection.title, QStringLiteral("彻底删除所选项目？"));
    EXPECT_EQ(selection.message,
              QStringLiteral("将彻底删除所选 3 项 · %1。此操作无法恢复，也不会进入删除历史。").arg(bytes(1024)));
    EXPECT_EQ(selection.confirmTitle, QStringLiteral("彻底删除"));

    // The same selection is passed again, but emptying must name all 9 entries and not the 3
    // selected. Only the start of the message is pinned.
    const Confirmation all = confirmation(true, 9, 3, 1024);
    EXPECT_EQ(all.title, QStringLiteral("清空废纸篓？"));
    EXPECT_TRUE(all.message.startsWith(QStringLiteral("会彻底删除废纸篓里的全部 9 项，无法恢复。")));
    EXPECT_EQ(all.confirmTitle, QStringLiteral("清空废纸篓"));
}

TEST(TrashPageRows, FileSymbolsByKindAndLastExtension)
{
    struct Case
    {
        const char *name;
        bool directory;
        const char *symbol;
    };
    // Suffixes match in any case, and only the last one counts: src.tar.gz is judged by gz. A
    // directory gets the folder symbol whatever its name, as archive.zip shows. Names with no
    // suffix or one without its own symbol, such as photo.jpeg, fall back to the plain document.
    const Case cases[] = {
        {"clip.MP4", false, "film"},
        {"movie.mkv", false, "film"},
        {"disk.DMG", false, "externaldrive"},
        {"image.iso", false, "externaldrive"},
        {"src.tar.gz", false, "doc.zipper"},
        {"a.7z", false, "doc.zipper"},
        {"notes", false, "doc"},
        {"photo.jpeg", false, "doc"},
        {"archive.zip", true, "folder.fill"},
        {".hidden", false, "doc"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fileSymbol(QStringLiteral("/t/files/") + QString::fromUtf8(c.name), c.directory),
                  QString::fromLatin1(c.symbol))
            << c.name;
    EXPECT_EQ(kindText(true), QStringLiteral("文件夹"));
    EXPECT_EQ(kindText(false), QStringLiteral("文件"));
    // A folder that cannot be read has no size to show.
    EXPECT_EQ(sizeText(0, true), QStringLiteral("无法读取"));
    // The unreadable flag wins over any count: 2,000,000 bytes are not shown when the folder
    // itself could not be read.
    EXPECT_EQ(sizeText(2'000'000, true), QStringLiteral("无法读取"));
    EXPECT_EQ(sizeText(0, false), formatByteCount(0));
    EXPECT_EQ(sizeText(2'000'000, false), formatByteCount(2'000'000));
    // What could be counted of a folder with an unreadable part is a lower bound.
    EXPECT_EQ(sizeText(2'000'000, false, true), QStringLiteral("至少 ") + formatByteCount(2'000'000));
    // "At least 0" would tell the user nothing, so a partly read folder with nothing counted reads
    // the same as an unreadable one.
    EXPECT_EQ(sizeText(0, false, true), QStringLiteral("无法读取"));
    EXPECT_EQ(entryName(QStringLiteral("/t/files/report final.pdf")), QStringLiteral("report final.pdf"));
}

TEST(TrashPageRows, DatesInTheNarrowAndWideLayouts)
{
    // A fixed offset of eight hours keeps the results independent of the zone of the machine
    // running the tests. The current time is passed in too, so the choice to show the year does
    // not depend on the day of the run.
    const QTimeZone zone(8 * 3600);
    const QDateTime moment(QDate(2026, 3, 5), QTime(6, 7), QTimeZone(0)); // 14:07 in zone
    const QString chinese = QStringLiteral("zh-Hans");
    const QDateTime sameYear(QDate(2026, 12, 19), QTime(9, 0), QTimeZone(0));
    EXPECT_EQ(shortModifiedText(moment, zone, chinese, sameYear), QStringLiteral("3月5日"));
    EXPECT_EQ(longModifiedText(moment, zone, chinese, sameYear), QStringLiteral("3月5日 14:07"));
    // An invalid date leaves the narrow text empty, while the wide one shows a dash.
    EXPECT_EQ(shortModifiedText(QDateTime(), zone, chinese, sameYear), QString());
    EXPECT_EQ(longModifiedText(QDateTime(), zone, chinese, sameYear), QStringLiteral("—"));
    EXPECT_TRUE(shortModifiedText(moment, zone, QStringLiteral("en"), sameYear).startsWith(QStringLiteral("Mar 5")));

    // A date of another year names it; the year is the one of the shown zone.
    const struct
    {
        const char *name;
        QDateTime modified;
        QDateTime now;
        const char *chinese;
        const char *english;
    } years[] = {
        {"last year", QDateTime(QDate(2025, 6, 1), QTime(6, 45), QTimeZone(0)), sameYear, "2025年6月1日",
         "Jun 1, 2025"},
        {"a future year", QDateTime(QDate(2027, 1, 2), QTime(6, 0), QTimeZone(0)), sameYear, "2027年1月2日",
         "Jan 2, 2027"},
        // 23:30 UTC on 31 December is already the new year in the zone, as is now.
        {"new year in the zone", QDateTime(QDate(2025, 12, 31), QTime(23, 30), QTimeZone(0)),
         QDateTime(QDate(2026, 1, 1), QTime(1, 0), QTimeZone(0)), "1月1日", "Jan 1"},
    };
    // In the last case the modified time is 07:30 on 1 January 2026 in the zone and now is 09:00
    // the same day, so no year is shown. Comparing the UTC years, 2025 and 2026, would wrongly add
    // one.
    for (const auto &c : years) {
        EXPECT_EQ(shortModifiedText(c.modified, zone, chinese, c.now), QString::fromUtf8(c.chinese)) << c.name;
        EXPECT_EQ(shortModifiedText(c.modified, zone, QStringLiteral("en"), c.now), QString::fromUtf8(c.english))
            << c.name;
    }
    // 06:45 UTC is 14:45 in the zone; the wide layout adds the time after a date that already
    // names its year.
    EXPECT_EQ(longModifiedText(years[0].modified, zone, chinese, sameYear), QStringLiteral("2025年6月1日 14:45"));
}

namespace {

// Item i has the path item<i> and 1000 * (i + 1) bytes, so three items are 1000, 2000 and 3000.
// Since the sizes differ, a byte total shows which items were counted.
TrashSheet::Session sessionOf(int count, TrashSheet::Stage stage)
{
    TrashSheet::Session session;
    for (int i = 0; i < count; ++i)
        session.items.append({QStringLiteral("/t/files/item%1").arg(i), 1000 * (i + 1), false, {}});
    session.stage = stage;
    return session;
}

} // namespace

// Entries known by one name are told apart by when they were trashed, and where that is the
// same (gio trashed both copies of dup.txt in one second) or unknown, by their stored names.
TEST(TrashPageRows, EntriesOfOneNameAreToldApart)
{
    const QTimeZone zone(8 * 3600);
    const QString chinese = QStringLiteral("zh-Hans");
    const QDateTime now(QDate(2026, 12, 30), QTime(9, 0), QTimeZone(0));
    const QDateTime first(QDate(2026, 12, 24), QTime(16, 36, 46), QTimeZone(0)); // 12月25日 00:36 in zone
    const QDateTime later(QDate(2026, 12, 26), QTime(0, 0), QTimeZone(0));
    struct Row
    {
        const char *stored;
        const char *original; // empty: no info file
        QDateTime deleted;    // invalid: not recorded
        const char *detail;
    };
    // Three rows are known as dup.txt. Two share one deletion time, so both add their stored
    // names; the third differs by its date alone. The row stored as notes has no original name and
    // goes by its stored one, so it clashes with notes.2, whose original is also notes; with no
    // dates, both show stored names. An empty detail means the name is already unique.
    const Row rows[] = {
        {"dup.txt", "dup.txt", first, "删除于 12月25日 00:36 · dup.txt"},
        {"report.pdf", "report.pdf", first, ""},
        {"dup.2.txt", "dup.txt", first, "删除于 12月25日 00:36 · dup.2.txt"},
        {"dup.txt_1", "dup.txt", later, "删除于 12月26日 08:00"},
        {"notes", "", {}, "notes"},
        {"notes.2", "notes", {}, "notes.2"},
        {"Notes", "", {}, ""}, // names differ in case: told apart already
    };
    QList<TrashItem> items;
    for (const Row &row : rows) {
        TrashItem item = trashItem(QStringLiteral("/t/files/") + QString::fromUtf8(row.stored), 1000);
        item.originalName = QString::fromUtf8(row.original);
        // An unrecorded deletion leaves the field unset and does not store an invalid date in it.
        if (row.deleted.isValid())
            item.deletionDate = row.deleted;
        items.append(item);
    }
    const QStringList details = TrashPage::nameDetails(items, zone, chinese, now);
    // Stops the test on a wrong count, because the loop below reads both lists by the same index.
    ASSERT_EQ(details.size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        EXPECT_EQ(details[i], QString::fromUtf8(rows[i].detail)) << rows[i].stored;
    EXPECT_TRUE(TrashPage::nameDetails({}).isEmpty());
}

TEST(TrashSheet, PreferredSizeFromTheViewport)
{
    using TrashSheet::Stage;
    // The session is local to the lambda and passed by address, which is enough because the size
    // is returned by value before the session goes.
    const auto size = [](QSizeF viewport, int count, Stage stage) {
        const TrashSheet::Session session = sessionOf(count, stage);
        return TrashSheet::preferredSize(viewport, &session);
    };
    // A viewport of 200 by 300 is smaller than the sheet may become, so all six stages give the
    // same minimum of 280 by 340.
    for (Stage stage :
         {Stage::review, Stage::running, Stage::completed, Stage::partial, Stage::failed, Stage::cancelled})
        EXPECT_EQ(size({200, 300}, 1, stage), QSizeF(280, 340));
    EXPECT_EQ(size({1000, 1000}, 10, Stage::running), QSizeF(490, 600));
    EXPECT_EQ(size({1000, 1000}, 2, Stage::completed), QSizeF(490, 494));
    EXPECT_EQ(size({1000, 1000}, 1, Stage::review), QSizeF(490, 382));
    // A width of 400 gives 368, 32 less than the viewport, while a width of 1000 stops at 490. The
    // height follows the content until the viewport is too low: the same session needs 538, but a
    // viewport of 500 leaves it 468, again 32 less.
    EXPECT_EQ(size({400, 1000}, 6, Stage::failed), QSizeF(368, 538));
    EXPECT_EQ(size({400, 500}, 6, Stage::failed), QSizeF(368, 468));
    // With no session the height is 330, below the minimum that applies to a sheet with one.
    EXPECT_EQ(TrashSheet::preferredSize({1000, 1000}, nullptr), QSizeF(490, 330));
}

TEST(TrashSheet, StepHeadlineAndButtonsByStageAndPhase)
{
    using TrashSheet::ButtonRow;
    using TrashSheet::Phase;
    using TrashSheet::Stage;
    struct Case
    {
        Stage stage;
        Phase phase;
        bool unknown;
        int step;
        const char *headline;
        const char *symbol;
        ButtonRow buttons;
        const char *footnote;
    };
    // The step is 0 while asking, 1 during authorization, 2 during deletion and 3 when done. A
    // failure normally stays on step 1, but one with an unknown outcome shows step 2, since the
    // deletion may have begun. A running stage with an idle phase reads like preparing, yet gets
    // the button row without cancel, because an idle phase cannot be cancelled.
    const Case cases[] = {
        {Stage::review, Phase::idle, false, 0, "授权后删除这 3 项？", "lock.shield", ButtonRow::review,
         "仅删除这些项目，不影响其他文件。"},
        {Stage::running, Phase::preparing, false, 1, "正在准备授权", "lock.shield", ButtonRow::cancelRun,
         "本次授权范围保持不变。"},
        {Stage::running, Phase::waitingForApproval, false, 1, "先批准后台服务", "lock.shield", ButtonRow::cancelRun,
         "本次授权范围保持不变。"},
        {Stage::running, Phase::requestingPermission, false, 1, "等待系统授权", "lock.shield", ButtonRow::cancelRun,
         "本次授权范围保持不变。"},
        {Stage::running, Phase::moving, false, 2, "正在彻底删除…", "lock.shield", ButtonRow::deleting,
         "删除开始后不能撤销。"},
        {Stage::running, Phase::idle, false, 1, "正在准备授权", "lock.shield", ButtonRow::deleting,
         "本次授权范围保持不变。"},
        {Stage::completed, Phase::idle, false, 3, "已完成本次删除", "checkmark.circle", ButtonRow::done,
         "本次授权范围保持不变。"},
        {Stage::failed, Phase::idle, true, 2, "未能确认删除结果", "exclamationmark.circle", ButtonRow::revealAndDone,
         "本次授权范围保持不变。"},
        {Stage::failed, Phase::idle, false, 1, "未能继续删除", "exclamationmark.circle", ButtonRow::revealAndDone,
         "本次授权范围保持不变。"},
        {Stage::cancelled, Phase::idle, false, 1, "已取消授权", "minus.circle", ButtonRow::done,
         "本次授权范围保持不变。"},
    };
    for (const Case &c : cases) {
        // Three items, because the first headline names that count.
        TrashSheet::Session session = sessionOf(3, c.stage);
        session.outcomeUnknown = c.unknown;
        // The step takes the unknown flag as an argument while the heading reads it from the
        // session, so both have to come from the same case.
        EXPECT_EQ(TrashSheet::currentStep(c.stage, c.phase, c.unknown), c.step) << c.headline;
        const TrashSheet::Heading heading = TrashSheet::heading(session, c.phase);
        EXPECT_EQ(heading.headline, QString::fromUtf8(c.headline));
        EXPECT_EQ(heading.symbol, QString::fromLatin1(c.symbol)) << c.headline;
        EXPECT_EQ(TrashSheet::buttonRow(c.stage, c.phase), c.buttons) << c.headline;
        EXPECT_EQ(TrashSheet::footnote(c.stage, c.phase), QString::fromUtf8(c.footnote)) << c.headline;
    }

    // Parts by stage; the approval text, its panel and its button only while running and
    // waiting for approval.
    const TrashSheet::Parts waiting = TrashSheet::parts(Stage::running, Phase::waitingForApproval);
    EXPECT_TRUE(waiting.runningPanel);
    EXPECT_TRUE(waiting.approveHelper);
    for (Phase other : {Phase::idle, Phase::preparing, Phase::requestingPermission, Phase::moving})
        EXPECT_FALSE(TrashSheet::parts(Stage::running, other).approveHelper) << int(other);
    // The reverse check: a phase left over from a run must not bring the approval button into a
    // stage that is not running.
    for (Stage other : {Stage::review, Stage::completed, Stage::partial, Stage::failed, Stage::cancelled})
        EXPECT_FALSE(TrashSheet::parts(other, Phase::waitingForApproval).approveHelper) << int(other);
    EXPECT_EQ(TrashSheet::runningText(Stage::running, Phase::waitingForApproval),
              QStringLiteral("请点按「批准辅助服务」启用 Corvane 辅助服务，批准后会自动继续本次操作。"));
    EXPECT_EQ(TrashSheet::heading(sessionOf(3, Stage::running), Phase::waitingForApproval).explanation,
              QStringLiteral("首次使用需批准辅助服务。"));
    EXPECT_TRUE(TrashSheet::parts(Stage::review, Phase::idle).reviewWarning);
    EXPECT_TRUE(TrashSheet::parts(Stage::completed, Phase::idle).completionNote);
    // A partial result has a summary but no completion note, and a failed one has no summary.
    EXPECT_TRUE(TrashSheet::parts(Stage::partial, Phase::idle).summary);
    EXPECT_FALSE(TrashSheet::parts(Stage::partial, Phase::idle).completionNote);
    EXPECT_FALSE(TrashSheet::parts(Stage::failed, Phase::idle).summary);
    EXPECT_TRUE(TrashSheet::runningText(Stage::review, Phase::idle).isEmpty());
    // Once moving starts, the deletion cannot be taken back; while idle there is nothing to
    // cancel. Only the phases between them allow it.
    EXPECT_FALSE(TrashSheet::cancellablePhase(Phase::moving));
    EXPECT_FALSE(TrashSheet::cancellablePhase(Phase::idle));
    EXPECT_TRUE(TrashSheet::cancellablePhase(Phase::requestingPermission));
}

TEST(TrashSheet, PartialRunResultsAndDiagnosticsInItemOrder)
{
    TrashSheet::Session session = sessionOf(3, TrashSheet::Stage::partial);
    // Item 1 was removed and the failures are listed as item 2, then item 0. The reversed order is
    // deliberate: the diagnostics must come out in the order of the items and not in that of the
    // failures.
    session.removedPaths = {session.items[1].path};
    session.failures = {{session.items[2].path, QStringLiteral("busy")},
                        {session.items[0].path, QStringLiteral("gone")}};

    const TrashSheet::Heading heading = TrashSheet::heading(session, TrashSheet::Phase::idle);
    // The pending count is the 3 items less the 1 removed.
    EXPECT_EQ(heading.headline, QStringLiteral("1 项已删除，2 项待处理"));
    EXPECT_EQ(heading.tint, QStringLiteral("orange"));
    EXPECT_EQ(TrashSheet::itemResult(session, session.items[1].path).text, QStringLiteral("已彻底删除"));
    EXPECT_EQ(TrashSheet::itemResult(session, session.items[1].path).tint, QStringLiteral("green"));
    EXPECT_EQ(TrashSheet::itemResult(session, session.items[0].path).text, QStringLiteral("未删除"));
    EXPECT_EQ(TrashSheet::diagnosticsText(session), QStringLiteral("item0：gone\nitem2：busy"));
    EXPECT_TRUE(TrashSheet::showsDiagnostics(session));
    // Only item 1 counts as removed, which is 1000 * 2 bytes. The remaining paths are the other
    // two, in item order.
    EXPECT_EQ(TrashSheet::removedBytes(session), 2000);
    EXPECT_EQ(TrashSheet::remainingPaths(session), (QStringList{session.items[0].path, session.items[2].path}));

    // The diagnostic alone wins over the failure lines.
    session.diagnostic = QStringLiteral("daemon refused");
    EXPECT_EQ(TrashSheet::diagnosticsText(session), QStringLiteral("daemon refused"));

    // Unknown outcome, then cancellation, then nothing known.
    TrashSheet::Session unknown = sessionOf(2, TrashSheet::Stage::failed);
    // This session lists neither removed paths nor failures, so the item's text can come only from
    // the unknown flag.
    unknown.outcomeUnknown = true;
    EXPECT_EQ(TrashSheet::itemResult(unknown, unknown.items[0].path).text, QStringLiteral("结果待确认"));
    TrashSheet::Session cancelled = sessionOf(1, TrashSheet::Stage::cancelled);
    EXPECT_EQ(TrashSheet::itemResult(cancelled, cancelled.items[0].path).text, QStringLiteral("未提交"));
    TrashSheet::Session review = sessionOf(1, TrashSheet::Stage::review);
    EXPECT_EQ(TrashSheet::itemResult(review, review.items[0].path).text, QStringLiteral("仅本次确认的项目"));
    EXPECT_FALSE(TrashSheet::showsDiagnostics(review));
    EXPECT_TRUE(TrashSheet::diagnosticsText(review).isEmpty());
}

TEST(TrashSheet, EntrySymbols)
{
    // The app suffix decides before the directory flag and in any case, so a file and a folder
    // with it look alike. An ordinary folder is "folder" here, whereas the page's own rows use
    // "folder.fill".
    EXPECT_EQ(TrashSheet::entrySymbol(QStringLiteral("/t/files/Tool.APP"), true), QStringLiteral("shippingbox"));
    EXPECT_EQ(TrashSheet::entrySymbol(QStringLiteral("/t/files/Tool.app"), false), QStringLiteral("shippingbox"));
    EXPECT_EQ(TrashSheet::entrySymbol(QStringLiteral("/t/files/photos"), true), QStringLiteral("folder"));
    EXPECT_EQ(TrashSheet::entrySymbol(QStringLiteral("/t/files/a.txt"), false), QStringLiteral("doc"));
}

TEST(TrashDress, ClassicOwnShapesElseTheControlShape)
{
    for (AppSkin skin : {AppSkin::classic, AppSkin::cyberpunk, AppSkin::eva, AppSkin::industrial, AppSkin::precision,
                         AppSkin::steam, AppSkin::resonance}) {
        // The dress is only borrowed from the skin; the test does not delete it.
        const TrashDress *dress = TrashSkin::dress(skin);
        const bool classic = skin == AppSkin::classic;
        EXPECT_EQ(dress->sessionListRadius(), classic ? 10 : 3) << rawValue(skin).toStdString();
        EXPECT_EQ(dress->brownCaution(), classic);
        if (classic) {
            EXPECT_EQ(dress->cardRadius(), 9);
            EXPECT_EQ(dress->actionRadius(), 8);
            EXPECT_EQ(dress->utilityRadius(), 9);
            EXPECT_EQ(dress->compactUtilityRadius(), 6);
        } else {
            // The other skins take the card's radius and cut from their own style record, so the
            // expected values are read from there and follow a change of the skin.
            EXPECT_EQ(dress->cardRadius(), styleRecord(skin).controlShape.radius);
            EXPECT_EQ(dress->cut(), styleRecord(skin).controlShape.cut);
        }
    }
    // Two values pinned by number because the loop does not check these radii outside the classic
    // skin.
    EXPECT_EQ(TrashSkin::dress(AppSkin::precision)->utilityRadius(), 5);
    EXPECT_EQ(TrashSkin::dress(AppSkin::steam)->actionRadius(), 3);
}

TEST(TrashPagePresenter, ConfirmationShowsWhatWasCapturedAndPendingMatchesTheSelection)
{
    const TrashItem a = trashItem(QStringLiteral("/t/files/a"), 1024);
    const TrashItem b = trashItem(QStringLiteral("/t/files/b"), 9000);
    const TrashItem c = trashItem(QStringLiteral("/t/files/c"), 500);
    // Handing the model its entries directly gives it a list without a scan, which would find the
    // temporary folder empty.
    TrashModel::InitialState listed;
    listed.items = {a, b, c};
    TrashRig rig(listed);
    TrashModel &trash = *rig.model;
    TrashPagePresenter presenter;
    presenter.setModel(&trash);
    // Setting the model fills the rows at once; only later changes wait for the next turn.
    EXPECT_EQ(presenter.rows()->count(), 3);
    EXPECT_EQ(presenter.section(), QStringLiteral("list"));
    EXPECT_FALSE(presenter.confirmationShown());

    // The model fixes one entry of 1,024 bytes when the confirmation opens; a selection that
    // grows afterwards does not change what the confirmation says.
    presenter.toggle(uuidText(a.id));
    presenter.requestDeleteSelection();
    // The selection now holds all three entries, 10,524 bytes, but the question must keep naming
    // the single one it was opened for.
    presenter.selectAll();
    nextTurn();
    EXPECT_TRUE(presenter.confirmationShown());
    EXPECT_EQ(presenter.confirmationMessage(),
              QStringLiteral("将彻底删除所选 1 项 · %1。此操作无法恢复，也不会进入删除历史。").arg(bytes(1024)));
    presenter.requestEmptyTrash(); // one question at a time
    EXPECT_EQ(trash.pendingAction(), TrashModel::DeleteSelection);

    presenter.cancelPending();
    // The pending entries are given in the opposite order to the rows, and two out of three, so
    // neither the order nor a full selection can produce a match by accident.
    trash.setAuthorizationItems({c, a});
    trash.setLastMessageText(QStringLiteral("已彻底删除 1 项"));
    nextTurn();
    EXPECT_FALSE(presenter.confirmationShown());
    EXPECT_EQ(presenter.message(), QStringLiteral("已彻底删除 1 项"));
    EXPECT_TRUE(presenter.showsAuthorizationNotice());
    EXPECT_EQ(presenter.authorizationNoticeTitle(), QStringLiteral("2 项需要管理员权限"));
    EXPECT_TRUE(presenter.showsReviewButton());
    EXPECT_FALSE(presenter.showsAuthorize());

    // Selecting exactly the two pending entries moves the offer from the notice's button to the
    // action bar; the two are not shown together. Selecting everything afterwards adds a third
    // entry and ends the match.
    presenter.clearSelection();
    presenter.toggle(uuidText(c.id));
    presenter.toggle(uuidText(a.id));
    nextTurn();
    EXPECT_TRUE(presenter.showsAuthorize());
    EXPECT_FALSE(presenter.showsReviewButton());
    presenter.selectAll();
    nextTurn();
    EXPECT_FALSE(presenter.showsAuthorize());
    EXPECT_EQ(presenter.authorizationNoticeDetail(), QStringLiteral("文件仍在废纸篓中，可授权后继续删除。"));

    // Without the privileged daemon the notice stays and says how to enable it here (the
    // package's units and the command), in one line; nothing offers the privileged path.
    trash.setPrivilegedDeletionAvailable(false);
    nextTurn();
    EXPECT_TRUE(presenter.showsAuthorizationNotice());
    EXPECT_FALSE(presenter.showsReviewButton());
    EXPECT_EQ(presenter.authorizationNoticeDetail(),
              QStringLiteral("授权删除需要特权辅助服务 Sablewick：软件包 corvane 带有它的 systemd 单元 "
                             "com.quellmarch.corva.sablewick.socket 和 com.quellmarch.corva.sablewick.service。"
                             "请在终端运行 sudo systemctl enable --now com.quellmarch.corva.sablewick.socket "
                             "启用它，然后重试。"));
    EXPECT_FALSE(presenter.authorizationNoticeDetail().contains(QLatin1Char('\n')));
    // Selects the pending entries again, the case in which the action bar offered to authorize
    // above, so its absence now is due to the missing helper alone.
    presenter.clearSelection();
    presenter.toggle(uuidText(c.id));
    presenter.toggle(uuidText(a.id));
    nextTurn();
    EXPECT_FALSE(presenter.showsAuthorize());
    EXPECT_FALSE(presenter.authorizationNoticeDetail().contains(QStringLiteral("签名")));
    trash.setPrivilegedDeletionAvailable(true);

    // Without systemd no socket unit can start the daemon: the notice says so and offers no
    // command and no privileged path.
    {
        // A separate rig, since whether systemd runs is set when the model is built. The braces
        // end it here and leave the first rig untouched.
        TrashRig bare(listed, false);
        TrashPagePresenter alone;
        alone.setModel(bare.model.get());
        bare.model->setAuthorizationItems({a});
        alone.toggle(uuidText(a.id));
        nextTurn();
        EXPECT_TRUE(alone.showsAuthorizationNotice());
        EXPECT_FALSE(alone.showsReviewButton());
        EXPECT_FALSE(alone.showsAuthorize());
        EXPECT_EQ(alone.authorizationNoticeDetail(),
                  QStringLiteral(
                      "授权删除需要特权辅助服务 Sablewick，它由 systemd 的套接字单元 "
                      "com.quellmarch.corva.sablewick.socket 启动；这台电脑没有运行 systemd，无法授权删除。"));
    }
    presenter.selectAll();
    nextTurn();

    // The sheet hides the message slot.
    EXPECT_TRUE(presenter.showsMessageSlot());
    // Opening the sheet creates the session, and the page sees it after the next turn.
    presenter.reviewAuthorization();
    nextTurn();
    EXPECT_TRUE(presenter.hasSession());
    EXPECT_FALSE(presenter.showsMessageSlot());
}

TEST(TrashPagePresenter, GathersTheModelsChangesIntoOneUpdatePerTurn)
{
    const TrashItem a = trashItem(QStringLiteral("/t/files/a"), 10);
    const TrashItem b = trashItem(QStringLiteral("/t/files/b"), 20);
    TrashModel::InitialState listed;
    listed.items = {a, b};
    TrashRig rig(listed);
    TrashPagePresenter presenter;
    presenter.setModel(rig.model.get());
    // Attached after the model is set, so signals from the setup are not counted.
    QSignalSpy changed(&presenter, &TrashPagePresenter::changed);
    const QString before = presenter.actionLine();
    presenter.selectAll();
    presenter.clearSelection();
    presenter.toggle(uuidText(b.id));
    presenter.requestDeleteSelection();
    // Four calls have changed the model, but nothing is published yet and the action line still
    // comes from the last update. One turn then emits a single signal for all of them, and a
    // further turn adds none, so an update does not trigger another.
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(presenter.actionLine(), before); // still the state before
    nextTurn();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(presenter.confirmationShown());
    nextTurn();
    EXPECT_EQ(changed.count(), 1);
}

TEST(TrashPagePresenter, ScansOnAppearingAndCancelsOnlyRunsNotYetSent)
{
    TrashRig rig;
    TrashPagePresenter presenter;
    presenter.setModel(rig.model.get());
    presenter.appear();
    // The scan counts as running as soon as appear() returns, before any event is handled.
    EXPECT_TRUE(rig.model->isScanning());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.model->isScanning(); }, 30000));
    nextTurn();
    presenter.becameActive(); // readable Trash: nothing to do
    EXPECT_FALSE(rig.model->isScanning());

    // An unreadable Trash is listed again when the application comes back, unless it is busy.
    TrashModel::InitialState unreadable;
    unreadable.permissionLimited = true;
    TrashRig limited(unreadable);
    TrashPagePresenter again;
    again.setModel(limited.model.get());
    again.becameActive();
    EXPECT_TRUE(limited.model->isScanning());

    TrashModel::InitialState busy = unreadable;
    // A running session in the initial state makes the model busy from the start, without a real
    // run. The Trash is still unreadable, so only the busy state can hold back the scan.
    busy.session = TrashModel::AuthorizationSession{};
    busy.session->items = {trashItem(QStringLiteral("/t/files/x"), 1)};
    busy.session->stage = TrashModel::AuthorizationSession::Stage::running;
    TrashRig working(busy);
    ASSERT_TRUE(working.model->isWorking());
    TrashPagePresenter quietWhileWorking;
    quietWhileWorking.setModel(working.model.get());
    quietWhileWorking.becameActive();
    EXPECT_FALSE(working.model->isScanning());

    // Leaving the page cancels a privileged run only before it was sent.
    rig.model->setAuthorizationItems({trashItem(QStringLiteral("/t/files/Tool.app"), 2048, true)});
    rig.model->startAuthorizedDeletion();
    // The start is counted inside the call. The loop below needs a run to cancel, so the test
    // stops here without one.
    ASSERT_EQ(rig.starts, 1);
    for (UninstallAuthorizationPhase phase :
         {UninstallAuthorizationPhase::idle, UninstallAuthorizationPhase::preparing,
          UninstallAuthorizationPhase::waitingForApproval, UninstallAuthorizationPhase::requestingPermission,
          UninstallAuthorizationPhase::moving}) {
        // The phase is set by hand while the same run stays open. Leaving the page counts a cancel
        // for preparing, waiting for approval and requesting permission, and none for idle or
        // moving, which makes 3.
        rig.model->setAuthorizationPhase(phase);
        presenter.disappear();
    }
    EXPECT_EQ(rig.cancels, 3);

    TrashRig other;
    TrashPagePresenter quiet;
    // Set before the page appears, as appear() is the call that would start the scan.
    quiet.setScansOnAppear(false);
    quiet.setModel(other.model.get());
    quiet.appear();
    EXPECT_FALSE(other.model->isScanning());
}

TEST(TrashSheetPresenter, ReadsTheSessionAndDrivesTheModel)
{
    TrashRig rig;
    TrashModel &trash = *rig.model;
    TrashSheetPresenter sheet;
    sheet.setModel(&trash);
    EXPECT_FALSE(sheet.hasSession());
    EXPECT_EQ(sheet.sheetHeight(), 330);

    // 2048 and 1000 bytes give the total of 3048 checked below. The folder ending in .app must get
    // the package symbol in the sheet.
    trash.setAuthorizationItems({trashItem(QStringLiteral("/t/files/Tool.app"), 2048, true),
                                 trashItem(QStringLiteral("/t/files/b.txt"), 1000)});
    trash.reviewAuthorization();
    nextTurn();
    ASSERT_TRUE(sheet.hasSession());
    EXPECT_EQ(sheet.stage(), QStringLiteral("review"));
    EXPECT_EQ(sheet.headline(), QStringLiteral("授权后删除这 2 项？"));
    EXPECT_EQ(sheet.primaryTitle(), QStringLiteral("授权并删除 2 项"));
    EXPECT_EQ(sheet.listTotal(), QStringLiteral("2 项 · ") + bytes(3048));
    const QVariantList entries = sheet.entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].toMap().value("symbol").toString(), QStringLiteral("shippingbox"));
    EXPECT_EQ(entries[0].toMap().value("name").toString(), QStringLiteral("Tool.app"));

    // Escape dismisses while nothing runs.
    sheet.handleExit();
    // The model drops the session at once, while the sheet still holds its last update until the
    // next turn.
    EXPECT_FALSE(trash.hasAuthorizationSession());
    nextTurn();
    EXPECT_FALSE(sheet.hasSession());

    // "Start" from the review; while running, Escape cancels only early phases and "start"
    // does nothing.
    trash.reviewAuthorization();
    nextTurn();
    sheet.start();
    nextTurn();
    EXPECT_EQ(rig.starts, 1);
    EXPECT_EQ(sheet.stage(), QStringLiteral("running"));
    EXPECT_TRUE(sheet.isWorking());
    trash.setAuthorizationPhase(UninstallAuthorizationPhase::moving);
    nextTurn();
    sheet.handleExit();
    EXPECT_EQ(rig.cancels, 0);
    // Puts the phase back to an early one by hand, so the same Escape that was ignored while
    // moving now cancels.
    trash.setAuthorizationPhase(UninstallAuthorizationPhase::preparing);
    nextTurn();
    sheet.handleExit();
    EXPECT_EQ(rig.cancels, 1);
    // Cancelling is only a request: the session stays until the run reports back, and a second
    // start in the meantime must not begin another run.
    EXPECT_TRUE(trash.hasAuthorizationSession());
    sheet.start();
    EXPECT_EQ(rig.starts, 1);
}

// The list and the texts about it come from one update: while the model ticks an entry and
// lists the Trash again (empty now), the page still reads the last update; each update's rows
// agree with its count and its action line.
TEST(TrashPagePresenter, RowsAndTheirTextsChangeInOneUpdate)
{
    TrashModel::InitialState listed;
    listed.items = {trashItem(QStringLiteral("/t/files/a"), 1024), trashItem(QStringLiteral("/t/files/b"), 9000)};
    TrashRig rig(listed);
    TrashModel &trash = *rig.model;
    TrashPagePresenter presenter;
    presenter.setModel(&trash);

    // The item count, the action line, then the rows (a tick for a chosen one).
    PublishedUpdates updates([&] {
        // Reads everything through the presenter, as the page does, so a text and a row from
        // different updates would show up in one picture.
        QStringList picture{presenter.itemCountText(), presenter.actionLine()};
        for (int row = 0; row < presenter.rows()->count(); ++row) {
            const QVariantMap entry = presenter.rows()->get(row);
            picture << entry.value("name").toString() + (entry.value("selected").toBool() ? " ✓" : "");
        }
        return picture;
    });
    // The model's signals are watched apart from the presenter's, because a change in the model
    // alone must not alter what the page reads.
    for (const auto signal : {&TrashModel::itemsChanged, &TrashModel::selectionChanged, &TrashModel::isScanningChanged})
        updates.watchModel(&trash, signal);
    updates.watchPresenter(&presenter, &TrashPagePresenter::changed);
    updates.watchPresenter(presenter.rows(), &RecordListModel::countChanged);

    presenter.toggle(uuidText(listed.items.first().id));
    nextTurn();
    // The two entries exist only in the initial state, so listing the empty temporary folder
    // removes them both.
    trash.scan();
    // Waits for the rows to go and for the page to stop being busy, because the last update
    // checked below has to be the settled one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return presenter.rows()->count() == 0 && !presenter.isBusy(); }, 30000));

    // The text after << is evaluated only when the check fails, so first() is not called on an
    // empty list.
    EXPECT_TRUE(updates.leaks.isEmpty()) << updates.leaks.first().join(" | ").toStdString();
    ASSERT_FALSE(updates.shown.isEmpty());
    for (const QStringList &picture : std::as_const(updates.shown)) {
        SCOPED_TRACE(picture.join(" | ").toStdString());
        // The first two strings are the count and the action line; the rest are rows.
        const qsizetype rows = picture.size() - 2;
        const qsizetype ticked =
            std::count_if(picture.begin() + 2, picture.end(), [](const QString &row) { return row.endsWith(" ✓"); });
        EXPECT_EQ(picture[0], itemCountText(rows));
        // Without a ticked row the action line depends on the state of the page, so it is compared
        // only when something is selected.
        if (ticked > 0) {
            EXPECT_EQ(picture[1], formatText(QStringLiteral("已选 %lld 项 · 仅删除所选内容"), {qint64(ticked)}));
        }
    }
    // Makes sure that an update with the ticked row was published; without it the loop above could
    // pass having seen no selection at all.
    EXPECT_TRUE(std::any_of(updates.shown.begin(), updates.shown.end(),
                            [](const QStringList &picture) { return picture.contains(QStringLiteral("a ✓")); }));
    EXPECT_EQ(updates.shown.last().first(), itemCountText(0));
}
