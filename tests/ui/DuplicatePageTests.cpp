/*
 * Checks the duplicate-files page in two layers. Plain functions that turn a phase, counts and
 * flags into texts and enabled states run through tables of cases; the unlock session, the
 * presenter and the folder browser are driven step by step. For the presenter, folders go into the
 * settings, startScan hands them to a stubbed search, and the outcome comes back through the model
 * as groups, counts and a selection. Those figures settle per event-loop turn, so the tests call
 * waitForScan after a scan and nextTurn before reading them. The browser tests work on real
 * temporary folders and links.
 */
#include "Models/AppSettings.h"
#include "Platform/UserDefaults.h"
#include "ViewModels/DuplicatePageFolderBrowser.h"
#include "ViewModels/DuplicatePageLogic.h"
#include "ViewModels/DuplicatePagePresenter.h"
#include "Foundation/UuidText.h"
#include "ViewModels/DuplicatePageUnlock.h"
#include "Platform/NativePath.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <unistd.h>

using namespace DuplicatePage;

namespace {

// A duplicate-files model whose search answers with the copies given, without the disk.
struct DuplicateRig
{
    // Declared first, so it is destroyed last: the folder still exists while the model below is
    // torn down.
    QTemporaryDir home;
    // One entry per search, holding the folders it was given. The size tells how often a search
    // ran, which is how a scan that must not start is proved.
    std::shared_ptr<QList<QStringList>> searches = std::make_shared<QList<QStringList>>();
    // Read through the pointer when a search runs, so a test can fill it after the model is built,
    // as long as it does so before startScan.
    std::shared_ptr<ScanOutcome> outcome = std::make_shared<ScanOutcome>();
    std::unique_ptr<DuplicateFilesModel> model;

    DuplicateRig()
    {
        DuplicateFilesModel::Environment environment;
        environment.home = home.path();
        environment.cacheEnabled = false;
        // An empty set keeps the apps running on the test machine from having a say in the result.
        environment.runningApps = [] { return QSet<QString>(); };
        // The stub copies both shared pointers instead of capturing the rig, so the record and the
        // outcome live as long as the function does.
        environment.search = [searches = searches, outcome = outcome](const QStringList &roots, const ScanHooks &) {
            searches->append(roots);
            return *outcome;
        };
        model = std::make_unique<DuplicateFilesModel>(environment);
    }

    // Builds a found copy without creating a file at either path. Copies that name the same keeper
    // form one group: two items with keep/b.bin and one with keep/a.bin make two groups, not
    // three.
    JunkItem copy(const QString &path, const QString &keeper, qint64 size) const
    {
        JunkItem item;
        // A fresh id for each copy; the presenter's toggle finds the copy by the text form of this
        // id.
        item.id = QUuid::createUuid();
        item.url = home.filePath(path);
        item.category = JunkCategory::duplicate;
        item.kind = ItemKind::file;
        item.relatedPath = home.filePath(keeper);
        item.relatedCount = 1;
        item.allocatedSize = size;
        return item;
    }
};

// The presenter gathers the model's changes into one update per event-loop turn.
void nextTurn()
{
    // Delivers what is already posted to this thread and returns without waiting. A scan result
    // not yet posted would be missed, hence waitForScan comes first after a scan.
    QCoreApplication::sendPostedEvents();
}

// The text for zero bytes is taken from the bar itself, so expectations need not repeat the
// wording the byte format picks for zero.
QString zeroBytes()
{
    return selectionBar(0, 0, false, false, false).bytes;
}

} // namespace

// Starting needs at least one folder and no scan under way. A finished page without folders still
// says "重新扫描" but cannot start, and a failed scan goes back to the texts of the idle page, so it
// can be tried again.
TEST(DuplicatePageScanRow, FollowsThePhaseAndTheFolderCount)
{
    struct Case
    {
        Phase phase;
        qsizetype roots;
        const char *symbol;
        const char *title;
        const char *button;
        bool canStart;
    };
    const Case cases[] = {
        {Phase::idle, 2, "sparkle.magnifyingglass", "准备扫描", "扫描重复文件", true},
        {Phase::idle, 0, "sparkle.magnifyingglass", "准备扫描", "扫描重复文件", false},
        {Phase::scanning, 2, "waveform.path.ecg", "正在比对重复内容…", "", false},
        {Phase::finished, 1, "sparkle.magnifyingglass", "扫描完成", "重新扫描", true},
        {Phase::finished, 0, "sparkle.magnifyingglass", "扫描完成", "重新扫描", false},
        {Phase::failed, 3, "sparkle.magnifyingglass", "准备扫描", "扫描重复文件", true},
    };
    for (const Case &c : cases) {
        const ScanRow row = scanRow(c.phase, c.roots);
        SCOPED_TRACE(c.title);
        EXPECT_EQ(row.symbol, QString::fromUtf8(c.symbol));
        EXPECT_EQ(row.title, QString::fromUtf8(c.title));
        EXPECT_EQ(row.buttonTitle, QString::fromUtf8(c.button));
        EXPECT_EQ(row.canStart, c.canStart);
        EXPECT_EQ(row.scanning, c.phase == Phase::scanning);
        // The folder count shows in every phase, so two folders give "2 个目录 · 最多 200 个结果" during
        // the scan as well. The limit is a fixed part of the text.
        EXPECT_EQ(row.subtitle, QString::number(c.roots) + QString::fromUtf8(" 个目录 · 最多 200 个结果"));
    }
}

// The item flag matters in the finished phase alone: idle with items left over still shows the
// card, and a failure takes precedence over items.
TEST(DuplicatePageResultArea, ShowsTheListOnlyForAFinishedSearchWithCopies)
{
    struct Case
    {
        Phase phase;
        bool hasItems;
        ResultArea area;
    };
    const Case cases[] = {
        {Phase::idle, false, ResultArea::stateCard},     {Phase::idle, true, ResultArea::stateCard},
        {Phase::scanning, false, ResultArea::stateCard}, {Phase::finished, false, ResultArea::stateCard},
        {Phase::finished, true, ResultArea::groupList},  {Phase::failed, false, ResultArea::failure},
        {Phase::failed, true, ResultArea::failure},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resultArea(c.phase, c.hasItems), c.area) << int(c.phase) << c.hasItems;
}

// The failed phase has no row because resultArea sends it to the failure area instead of the card.
// The finished card is met only when nothing was found, which is why its text speaks of no
// duplicates.
TEST(DuplicatePageStateCard, TextsPerPhase)
{
    struct Case
    {
        Phase phase;
        const char *label;
        const char *symbol;
        const char *description;
        bool progress;
    };
    const Case cases[] = {
        {Phase::scanning, "正在比对重复内容…", "doc.on.doc", "正在比对文件大小与哈希…", true},
        {Phase::finished, "没有发现重复文件", "checkmark.circle",
         "试试添加更多目录，或确认目录内有大于 1 MB 的重复文件。", false},
        {Phase::idle, "准备扫描", "doc.on.doc", "保留文件与重复副本将在这里分开展示，预览确认后再勾选清理。", false},
    };
    for (const Case &c : cases) {
        const StateCard card = stateCard(c.phase);
        EXPECT_EQ(card.label, QString::fromUtf8(c.label));
        EXPECT_EQ(card.symbol, QString::fromUtf8(c.symbol));
        EXPECT_EQ(card.description, QString::fromUtf8(c.description));
        EXPECT_EQ(card.showsProgress, c.progress);
    }
}

// Select-all follows the items and clear follows the selection, and both stay usable during a
// clean. The clean button needs items, a selection and no clean under way; its title depends on
// the cleaning flag alone.
TEST(DuplicatePageSelectionBar, ButtonsFollowItemsSelectionAndCleaning)
{
    struct Case
    {
        const char *situation;
        bool hasItems, hasSelection, cleaning;
        bool selectAll, clear, clean;
        const char *cleanTitle;
    };
    const Case cases[] = {
        {"no items", false, false, false, false, false, false, "移入废纸篓"},
        {"items, nothing selected", true, false, false, true, false, false, "移入废纸篓"},
        {"some selected", true, true, false, true, true, true, "移入废纸篓"},
        {"cleaning", true, true, true, true, true, false, "处理中…"},
        // A clean that removed every copy while the selection still pointed at them.
        {"cleaning, items gone", false, true, true, false, true, false, "处理中…"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.situation);
        // Count and bytes are derived from the selection flag so that a row cannot contradict
        // itself: two copies of 12 MB together, or nothing at all.
        const SelectionBar bar = selectionBar(c.hasSelection ? 2 : 0, c.hasSelection ? 12'000'000 : 0, c.hasItems,
                                              c.hasSelection, c.cleaning);
        EXPECT_EQ(bar.selectAllEnabled, c.selectAll);
        EXPECT_EQ(bar.clearEnabled, c.clear);
        EXPECT_EQ(bar.cleanEnabled, c.clean);
        EXPECT_EQ(bar.cleanTitle, QString::fromUtf8(c.cleanTitle));
        EXPECT_EQ(bar.summary, QString::fromUtf8(c.hasSelection ? "已选 2 个" : "已选 0 个"));
    }
    // Zero is spelled out by the byte-count format; a negative sum never shows as negative.
    EXPECT_FALSE(zeroBytes().isEmpty());
    EXPECT_EQ(selectionBar(0, -5, true, false, false).bytes, zeroBytes());
}

TEST(DuplicatePageTexts, GroupSubtitleAndPathParts)
{
    // Sizes are decimal: 12,000,000 bytes divided by 1,000,000 gives 12 MB, where binary units
    // would give about 11.4.
    EXPECT_EQ(groupSubtitle(2, 12'000'000), QString::fromUtf8("2 个副本 · 12 MB"));
    // A negative sum is shown as zero, the same rule the selection bar keeps.
    EXPECT_EQ(groupSubtitle(1, -1), QString::fromUtf8("1 个副本 · ") + zeroBytes());
    // Large sums arriving from QML as doubles saturate instead of overflowing.
    EXPECT_FALSE(DuplicatePagePresenter::groupSubtitle(1, 1e30).contains(QLatin1Char('-')));

    struct Case
    {
        const char *path, *name, *folder;
    };
    // A file directly under the root has "/" as its folder, not an empty text. Bytes that are not
    // valid UTF-8 appear as backslash escapes, so such a name stays readable. In these literals a
    // hex escape runs on over following hex digits; here each one is ended by a slash, a dot or
    // another backslash.
    const Case cases[] = {
        {"/Users/me/Documents/a.mov", "a.mov", "/Users/me/Documents"},
        {"/a.txt", "a.txt", "/"},
        {"/Users/me/文稿/照片 1.jpg", "照片 1.jpg", "/Users/me/文稿"},
        {"/Users/me/\xff\xfe/caf\xe9.mov", "caf\\xe9.mov", "/Users/me/\\xff\\xfe"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(fileName(NativePath::decode(c.path)), QString::fromUtf8(c.name));
        EXPECT_EQ(folderOf(NativePath::decode(c.path)), QString::fromUtf8(c.folder));
    }
}

// New folders go behind the listed ones in the order chosen. Of "/x/one", "/data/b" and "/x/two"
// the middle one is already listed, so just the other two are appended. The root is the exception
// to dropping a trailing slash, since nothing would be left of it.
TEST(DuplicatePageFolders, AddingKeepsOrderAndSkipsListedPathsByExactText)
{
    const QStringList current{"/data/a", "/data/b"};
    struct Case
    {
        const char *what;
        QStringList chosen;
        QStringList expected;
    };
    const Case cases[] = {
        {"nothing chosen", {}, {"/data/a", "/data/b"}},
        {"already listed", {"/data/a"}, {"/data/a", "/data/b"}},
        {"two new and one listed", {"/x/one", "/data/b", "/x/two"}, {"/data/a", "/data/b", "/x/one", "/x/two"}},
        {"letter case makes a new path", {"/DATA/A"}, {"/data/a", "/data/b", "/DATA/A"}},
        {"trailing slash dropped", {"/x/three/"}, {"/data/a", "/data/b", "/x/three"}},
        {"root kept", {"/"}, {"/data/a", "/data/b", "/"}},
        // Chosen paths are compared with the list only, not with each other.
        {"chosen twice", {"/x/dup", "/x/dup"}, {"/data/a", "/data/b", "/x/dup", "/x/dup"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(addingFolders(current, c.chosen), c.expected) << c.what;
}

// A list can hold a path twice, because addingFolders lets a path chosen twice through; one
// removal clears both entries. A path that is not listed, or differs in letter case, leaves the
// list as it was.
TEST(DuplicatePageFolders, RemovingDropsEveryEqualEntry)
{
    const QStringList stored{"/a", "/b", "/a", "/c"};
    EXPECT_EQ(removingFolder(stored, "/a"), (QStringList{"/b", "/c"}));
    EXPECT_EQ(removingFolder(stored, "/nowhere"), stored);
    EXPECT_EQ(removingFolder(stored, "/A"), stored);
}

// The whole phrase has to match, so a space on either side, a trailing newline or one letter more
// fails.
TEST(DuplicatePageUnlock, PhraseIsCaseFreeButNotTrimmed)
{
    struct Case
    {
        const char *phrase;
        bool matches;
    };
    const Case cases[] = {
        {"CLEAN", true},   {"clean", true},    {"Clean", true}, {" CLEAN", false},
        {"CLEAN ", false}, {"CLEAN\n", false}, {"", false},     {"CLEANS", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(phraseMatches(QString::fromUtf8(c.phrase)), c.matches) << c.phrase;
}

// Steps 1 to 3 are done by the keeper confirmation, the duplicate confirmation and the typed word.
// Step 4 is done when all three hold and 1 to 20 copies are chosen. The active step is the first
// of the three still open, or step 4 once everything is ready; with a count of 0 or 21 no step is
// active.
TEST(DuplicatePageUnlock, StepsFollowTheConfirmationsAndTheWord)
{
    struct Case
    {
        const char *what;
        UnlockInput input;
        // done/active per step 1..4, then whether steps 2 and 3 take input.
        bool done[4];
        bool active[4];
        bool step2Enabled, step3Enabled, canConfirm;
    };
    // The input reads as the number chosen, the two confirmations and the typed word. A control
    // opens when the steps before it are confirmed: step 2 needs the keeper confirmation, and step
    // 3 needs both.
    const Case cases[] = {
        {"start", {1, false, false, ""}, {0, 0, 0, 0}, {1, 0, 0, 0}, false, false, false},
        {"keeper confirmed", {1, true, false, ""}, {1, 0, 0, 0}, {0, 1, 0, 0}, true, false, false},
        {"both confirmed", {1, true, true, ""}, {1, 1, 0, 0}, {0, 0, 1, 0}, true, true, false},
        {"ready", {1, true, true, "clean"}, {1, 1, 1, 1}, {0, 0, 0, 1}, true, true, true},
        {"ready but nothing chosen", {0, true, true, "CLEAN"}, {1, 1, 1, 0}, {0, 0, 0, 0}, true, true, false},
        {"twenty-one chosen", {21, true, true, "CLEAN"}, {1, 1, 1, 0}, {0, 0, 0, 0}, true, true, false},
        {"twenty chosen", {20, true, true, "CLEAN"}, {1, 1, 1, 1}, {0, 0, 0, 1}, true, true, true},
        // Switching step 1 off keeps the later values but locks their controls.
        {"keeper undone", {3, false, true, "CLEAN"}, {0, 1, 1, 0}, {1, 0, 0, 0}, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (int step = 1; step <= 4; ++step) {
            // Steps are numbered from 1 while the expected arrays start at 0, hence the minus one
            // below.
            const UnlockStep state = unlockStep(step, c.input);
            EXPECT_EQ(state.done, c.done[step - 1]) << "step " << step;
            EXPECT_EQ(state.active, c.active[step - 1]) << "step " << step;
        }
        EXPECT_EQ(unlockStep(2, c.input).controlEnabled, c.step2Enabled);
        EXPECT_EQ(unlockStep(3, c.input).controlEnabled, c.step3Enabled);
        EXPECT_EQ(canConfirmUnlock(c.input), c.canConfirm);
    }
    // There is no fifth step, so it is not done even for an input that makes step 4 done.
    EXPECT_FALSE(unlockStep(5, {1, true, true, "CLEAN"}).done);
}

TEST(DuplicatePageUnlock, SessionCapsTheChoiceAtTwentyAndKeepsGroupOrder)
{
    // Two groups: 15 copies, then 10.
    QVariantList groups;
    // All ids in group order: indexes 0 to 14 belong to the first group and 15 to 24 to the
    // second, so ids.at(20) is "g1-5".
    QStringList ids;
    for (int g = 0; g < 2; ++g) {
        QVariantList copies;
        for (int i = 0; i < (g == 0 ? 15 : 10); ++i) {
            const QString id = QStringLiteral("g%1-%2").arg(g).arg(i);
            ids << id;
            copies << QVariantMap{{"id", id}, {"path", "/p/" + id}, {"allocatedSize", 1024}};
        }
        groups << QVariantMap{{"keeper", QStringLiteral("/keep/%1").arg(g)}, {"copies", copies}};
    }
    ProtectedUnlockSession session;
    session.setGroups(groups);

    // Chosen from the last group first, the result still comes in group order.
    session.toggle(ids.at(20));
    session.toggle(ids.at(3));
    // The order comes from the groups, not from the clicks: index 3 lies in the first group and
    // index 20 in the second.
    EXPECT_EQ(session.selectedIDs(), (QStringList{ids.at(3), ids.at(20)}));

    // Indexes 3 and 20 are skipped, as a toggle would unchoose them. Eighteen more fit under the
    // cap, which are 0 to 2 and 4 to 18; the toggles for 19 and 21 to 24 then change nothing, so
    // the last id stays out.
    for (const QString &id : ids)
        if (!session.isChosen(id))
            session.toggle(id);
    EXPECT_EQ(session.selectedCount(), 20);
    const QString left = ids.last();
    EXPECT_FALSE(session.isChosen(left));
    session.toggle(left); // a 21st copy is ignored
    EXPECT_EQ(session.selectedCount(), 20);
    // The count drops from 20 to 19, and the id turned away before now takes the free place.
    session.toggle(ids.at(0)); // unchoosing makes room
    session.toggle(left);
    EXPECT_TRUE(session.isChosen(left));
    EXPECT_EQ(session.selectedCount(), 20);

    // An id that is no listed copy (a keeper, say) cannot be chosen.
    session.toggle(ids.at(0));
    session.toggle("/keep/0");
    EXPECT_FALSE(session.isChosen("/keep/0"));
    EXPECT_EQ(session.selectedCount(), 20);

    // Twenty copies are a permitted number, but a new session starts with nothing confirmed and no
    // word typed.
    EXPECT_FALSE(session.canConfirm());
    session.setKeeperConfirmed(true);
    session.setDuplicateConfirmed(true);
    session.setPhrase("Clean");
    EXPECT_TRUE(session.canConfirm());
    // Taking back the first confirmation blocks the unlock without wiping what was entered after
    // it.
    session.setKeeperConfirmed(false);
    EXPECT_FALSE(session.canConfirm());
    EXPECT_TRUE(session.duplicateConfirmed());
    EXPECT_EQ(session.phrase(), QStringLiteral("Clean"));
}

// With both confirmations and the word in place, the count of zero alone keeps the unlock shut.
TEST(DuplicatePageUnlock, EmptyGroupsNeverConfirm)
{
    ProtectedUnlockSession session;
    session.setGroups({});
    session.setKeeperConfirmed(true);
    session.setDuplicateConfirmed(true);
    session.setPhrase("CLEAN");
    EXPECT_FALSE(session.canConfirm());
    // The list of steps is indexed from 0, so index 3 is the fourth step.
    EXPECT_FALSE(session.steps().at(3).toMap().value("done").toBool());
}

// The skin sets the widths: a track of 1.5 for the classic one and 2.0 otherwise. The fill is as
// wide as the track until the step is done, then grows to 2.5 or 3.2. The opacity depends on the
// active flag alone, 0.32 when active and 0.55 when not.
TEST(DuplicatePageConnector, WidthsAndOpacityBySkinAndState)
{
    struct Case
    {
        bool done, active, classic;
        double track, fill, opacity;
    };
    const Case cases[] = {
        {false, false, true, 1.5, 1.5, 0.55},  {false, true, true, 1.5, 1.5, 0.32},
        {true, false, true, 1.5, 2.5, 0.55},   {true, true, true, 1.5, 2.5, 0.32},
        {false, false, false, 2.0, 2.0, 0.55}, {true, true, false, 2.0, 3.2, 0.32},
    };
    for (const Case &c : cases) {
        const ConnectorLook look = connectorLook(c.done, c.active, c.classic);
        EXPECT_DOUBLE_EQ(look.trackWidth, c.track);
        EXPECT_DOUBLE_EQ(look.fillWidth, c.fill);
        EXPECT_DOUBLE_EQ(look.fillOpacity, c.opacity);
    }
}

TEST(DuplicatePagePresenter, RedrawsOnModelAndSettingsChangesAndEditsTheList)
{
    UserDefaults defaults;
    AppSettings settings(defaults);
    DuplicateRig rig;
    DuplicateFilesModel &model = *rig.model;
    // Declared after the settings and the rig, so it is destroyed before the objects it was given.
    DuplicatePagePresenter presenter;
    presenter.setModel(&model);
    presenter.setSettings(&settings);
    ASSERT_NE(presenter.groups(), nullptr);
    ASSERT_NE(presenter.protectedGroups(), nullptr);

    EXPECT_EQ(presenter.rootCount(), 0);
    EXPECT_FALSE(presenter.canStartScan());
    EXPECT_EQ(presenter.resultArea(), QStringLiteral("stateCard"));

    // Attached after the wiring. Adding two folders in one call must then give a single changed
    // signal once the turn has run.
    QSignalSpy changed(&presenter, &DuplicatePagePresenter::changed);
    presenter.addFolders({"/data/one/", "/data/two"});
    // The settings and the stored defaults are up to date at once, without the trailing slash; the
    // presenter's own figures are read after the turn.
    EXPECT_EQ(settings.duplicateRoots(), (QStringList{"/data/one", "/data/two"}));
    EXPECT_EQ(defaults.object("settings.duplicateRoots").toStringList(), settings.duplicateRoots());
    nextTurn();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(presenter.rootCount(), 2);
    EXPECT_TRUE(presenter.canStartScan());

    // Two of the three copies share keep/b.bin, so there are two groups, and 5 + 1 + 1 million
    // bytes show as "7 MB".
    rig.outcome->items = {rig.copy("Downloads/a.bin", "keep/a.bin", 5'000'000),
                          rig.copy("Downloads/b.bin", "keep/b.bin", 1'000'000),
                          rig.copy("Downloads/c.bin", "keep/b.bin", 1'000'000)};
    // A warning does not make the scan fail: the list is still shown, and the warning's text
    // becomes the page's message.
    rig.outcome->warnings = {ScanWarning::make(QStringLiteral("/data/two"), QStringLiteral("有文件夹无法读取"))};
    presenter.startScan();
    // The copy ticked next must already be in the model, so the scan is waited for first. The one
    // turn after the toggle then covers the result and the selection together.
    model.waitForScan();
    ASSERT_EQ(rig.searches->size(), 1);
    EXPECT_EQ(rig.searches->first(), settings.duplicateRoots());
    presenter.toggle(uuidText(rig.outcome->items[0].id));
    nextTurn();
    EXPECT_EQ(presenter.resultArea(), QStringLiteral("groupList"));
    EXPECT_EQ(presenter.scanButtonTitle(), QString::fromUtf8("重新扫描"));
    EXPECT_EQ(presenter.groupCount(), 2);
    EXPECT_EQ(presenter.totalBytesText(), QStringLiteral("7 MB"));
    EXPECT_EQ(presenter.selectionSummary(), QString::fromUtf8("已选 1 个"));
    EXPECT_TRUE(presenter.cleanEnabled());
    EXPECT_TRUE(presenter.hasMessage());
    EXPECT_EQ(presenter.message(), QStringLiteral("有文件夹无法读取"));
    EXPECT_FALSE(presenter.hasProtected());

    presenter.selectAll();
    nextTurn();
    EXPECT_EQ(presenter.selectionSummary(), QString::fromUtf8("已选 3 个"));
    presenter.clearSelection();
    nextTurn();
    EXPECT_FALSE(presenter.cleanEnabled());

    presenter.removeFolder("/data/one");
    EXPECT_EQ(settings.duplicateRoots(), (QStringList{"/data/two"}));
    presenter.removeFolder("/data/two");
    nextTurn();
    EXPECT_FALSE(presenter.canStartScan());
    // The copies lie in none of the listed folders now: their groups went with them.
    EXPECT_EQ(presenter.groupCount(), 0);

    // A search without folders is not started.
    presenter.startScan();
    // Still the one search from before, so the request never reached the stub.
    EXPECT_EQ(rig.searches->size(), 1);
}

// A folder taken off the compare list takes along the groups found in it: copies inside it and
// copies whose kept file is inside it; the rest, and its selection, stay.
TEST(DuplicatePagePresenter, RemovingAFolderDropsItsGroups)
{
    DuplicateRig rig;
    DuplicateFilesModel &model = *rig.model;
    UserDefaults defaults;
    AppSettings settings(defaults);
    DuplicatePagePresenter presenter;
    presenter.setModel(&model);
    presenter.setSettings(&settings);
    const QString one = rig.home.filePath("one");
    const QString two = rig.home.filePath("two");
    presenter.addFolders({one, two});
    // One item for each way to lie in a folder: copy and keeper both in "one", both in "two", and
    // a copy in "two" whose keeper is in "one". Removing "one" takes the first and the third.
    rig.outcome->items = {rig.copy("one/a.bin", "one/a-kept.bin", 5'000'000),
                          rig.copy("two/b.bin", "two/b-kept.bin", 3'000'000),
                          rig.copy("two/c.bin", "one/c-kept.bin", 1'000'000)};
    presenter.startScan();
    model.waitForScan();
    // Everything is ticked before the removal, so the summary afterwards shows that the surviving
    // copy kept its tick: three selected become one.
    presenter.selectAll();
    nextTurn();
    ASSERT_EQ(presenter.groupCount(), 3);

    presenter.removeFolder(one);
    nextTurn();
    EXPECT_EQ(settings.duplicateRoots(), QStringList{two});
    EXPECT_EQ(presenter.groupCount(), 1);
    EXPECT_EQ(model.items().size(), 1);
    EXPECT_EQ(model.items().first().url, rig.home.filePath("two/b.bin"));
    EXPECT_EQ(presenter.selectionSummary(), QString::fromUtf8("已选 1 个"));
}

// The lists and the figures beside them move in one update: whenever a list changes or the
// presenter says it changed, the counts already describe the lists.
TEST(DuplicatePagePresenter, ListsAndTheirCountsChangeTogether)
{
    DuplicateRig rig;
    DuplicateFilesModel &model = *rig.model;
    UserDefaults defaults;
    AppSettings settings(defaults);
    DuplicatePagePresenter presenter;
    presenter.setModel(&model);
    presenter.setSettings(&settings);
    // The whole home folder is listed, so no copy falls outside the roots until keepWithinRoots
    // narrows them.
    presenter.addFolders({rig.home.path()});
    rig.outcome->items = {rig.copy("Downloads/a.bin", "keep/a.bin", 5'000'000),
                          rig.copy("Downloads/b.bin", "keep/b.bin", 1'000'000),
                          rig.copy("Documents/c.bin", "keep/c.bin", 1'000'000)};
    // The copy in Documents is protected only once it is there.
    for (const char *path : {"Documents/c.bin", "keep/c.bin"}) {
        // The files are left empty, as the sizes shown come from the items and the stubbed search
        // does not read the disk.
        QDir().mkpath(QFileInfo(rig.home.filePath(path)).path());
        QFile file(rig.home.filePath(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // The groups move before the protected groups: while the first list changes, the second
    // still shows the earlier result.
    QStringList mixed;
    // Compares the rows in the lists with the figures the presenter gives at that moment.
    // Mismatches are collected instead of asserted inside the signal, so a failure names every
    // moment at which the two disagreed.
    const auto check = [&](const QString &when, bool withProtected) {
        const int listed = presenter.groups()->count();
        const int guarded = presenter.protectedGroups()->count();
        if (listed != presenter.groupCount() || (withProtected && (guarded > 0) != presenter.hasProtected()))
            mixed << QStringLiteral("%1: %2 groups listed, count %3; %4 protected listed, flag %5")
                         .arg(when)
                         .arg(listed)
                         .arg(presenter.groupCount())
                         .arg(guarded)
                         .arg(presenter.hasProtected());
    };
    for (DuplicateGroupListModel *list : {presenter.groups(), presenter.protectedGroups()}) {
        // Worked out here and captured by value, because the lambdas run long after this loop
        // variable is gone. Changes in the first list skip the protected comparison.
        const bool second = list == presenter.protectedGroups();
        QObject::connect(list, &QAbstractItemModel::rowsInserted, list, [&, second] { check("inserted", second); });
        QObject::connect(list, &QAbstractItemModel::rowsRemoved, list, [&, second] { check("removed", second); });
        QObject::connect(list, &QAbstractItemModel::modelReset, list, [&, second] { check("reset", second); });
    }
    QObject::connect(&presenter, &DuplicatePagePresenter::changed, &presenter, [&] { check("changed", true); });

    presenter.startScan();
    model.waitForScan();
    nextTurn();
    // Three groups were found, but the one in Documents counts as protected and is kept out of
    // this number.
    EXPECT_EQ(presenter.groupCount(), 2);
    EXPECT_TRUE(presenter.hasProtected());
    // Called on the model directly, so the presenter has to follow from the model's change alone.
    // The Documents copy goes with its group and the two Downloads groups stay.
    model.keepWithinRoots({rig.home.filePath("Downloads"), rig.home.filePath("keep")}); // past the page
    nextTurn();
    EXPECT_EQ(presenter.groupCount(), 2);
    EXPECT_FALSE(presenter.hasProtected());
    EXPECT_TRUE(mixed.isEmpty()) << mixed.join(u'\n').toStdString();
}

TEST(DuplicatePageFolderPicker, ListsFoldersOnlyAndKeepsTheOrderOfTicking)
{
    QTemporaryDir dir;
    // Needs a file system that tells "Alpha" from "alpha". The listing sorts without regard to
    // case, so both come before "beta", and the hidden folder is left out until asked for.
    for (const char *name : {"beta", "Alpha", "gamma", ".hidden", "alpha"})
        QDir(dir.path()).mkpath(QString::fromLatin1(name));
    QFile file(dir.filePath("notes.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    DuplicatePageFolderBrowser browser;
    browser.setFolder(dir.path() + "/");
    EXPECT_EQ(browser.folder(), dir.path());
    EXPECT_EQ(browser.entries(), (QStringList{"Alpha", "alpha", "beta", "gamma"}));
    browser.setShowsHidden(true);
    EXPECT_TRUE(browser.entries().contains(".hidden"));

    // A file or a missing path is no folder to open.
    browser.setFolder(dir.filePath("notes.txt"));
    browser.setFolder(dir.filePath("missing"));
    // A relative path is refused too; after all three calls the browser still stands where it was.
    browser.setFolder("relative/path");
    EXPECT_EQ(browser.folder(), dir.path());

    // Ticked before entering another folder, to show that choices outlast moving around. pathOf
    // joins the name to the folder open at that time, so it has to be called while that folder is
    // open.
    browser.toggle(browser.pathOf("gamma"));
    browser.enter("beta");
    EXPECT_EQ(browser.folder(), dir.filePath("beta"));
    browser.goUp();
    browser.toggle(browser.pathOf("Alpha"));
    // The added slash is dropped, so the choice is stored in the same form as the others.
    browser.toggle(browser.pathOf("beta") + "/");
    EXPECT_EQ(browser.chosen(), (QStringList{dir.filePath("gamma"), dir.filePath("Alpha"), dir.filePath("beta")}));
    browser.toggle(dir.filePath("gamma")); // unticking
    EXPECT_EQ(browser.chosen(), (QStringList{dir.filePath("Alpha"), dir.filePath("beta")}));

    // The root has no parent: goUp does nothing there.
    browser.setFolder("/");
    EXPECT_FALSE(browser.canGoUp());
    browser.goUp();
    EXPECT_EQ(browser.folder(), QStringLiteral("/"));
}

// ~/Videos linked to a folder on another disk: the picker opens the link and lists what lies
// in the folder it leads to, under the link's own path. Below that, a link is one entry, told
// a folder by where it leads, never walked.
TEST(DuplicatePageFolderPicker, ListsAFolderReachedThroughALink)
{
    QTemporaryDir home;
    QTemporaryDir disk;
    for (const char *name : {"clips/2024", "films", "elsewhere/deep"})
        QDir(disk.path()).mkpath(QString::fromLatin1(name));
    QFile file(disk.filePath("notes.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString videos = home.filePath("Videos");
    // symlink takes the path as native bytes. The encoded arrays are temporaries that live until
    // the end of the full expression, so the pointers are valid for the call; 0 means the link was
    // made.
    ASSERT_EQ(::symlink(NativePath::encode(disk.path()).constData(), NativePath::encode(videos).constData()), 0);
    ASSERT_EQ(::symlink(NativePath::encode(disk.filePath("elsewhere")).constData(),
                        NativePath::encode(disk.filePath("shortcut")).constData()),
              0);

    DuplicatePageFolderBrowser browser;
    browser.setFolder(home.path());
    EXPECT_EQ(browser.entries(), QStringList{"Videos"});
    EXPECT_TRUE(browser.isFolder("Videos"));
    browser.enter("Videos");
    // The folder keeps the link's own path instead of the target's, so going up leads back into
    // home and not onto the other disk.
    EXPECT_EQ(browser.folder(), videos);
    // Both the link and the folder it points to are listed, and notes.txt is absent because files
    // are off unless asked for.
    EXPECT_EQ(browser.entries(), (QStringList{"clips", "elsewhere", "films", "shortcut"}));
    EXPECT_TRUE(browser.isFolder("shortcut"));
    browser.enter("clips");
    EXPECT_EQ(browser.folder(), videos + "/clips");
    EXPECT_EQ(browser.entries(), QStringList{"2024"});
    browser.goUp();
    browser.toggle(browser.pathOf("films"));
    // The path chosen also runs through the link, not through the disk's real location.
    EXPECT_EQ(browser.chosen(), QStringList{videos + "/films"});

    // Opened directly, the link lists the same; files come when asked for.
    browser.setFolder(videos);
    browser.setIncludesFiles(true);
    // Files follow the folders instead of being sorted among them: "notes.txt" comes after
    // "shortcut".
    EXPECT_EQ(browser.entries(), (QStringList{"clips", "elsewhere", "films", "shortcut", "notes.txt"}));
}
