/*
 * Checks the texts, the desktop actions and the view models behind the scan results page, the last
 * of these against files that are scanned, cleaned and restored in a fixture home. The text cases
 * call plain functions, with a scoped override choosing the language table where wording matters.
 * The desktop cases catch requests with a recording desktop or a reveal handler, or read the
 * clipboard. The fixture class joins the models to a presenter; the action bar, empty state,
 * banner and item each get that presenter and must follow the scan and the clean through it. Items
 * have to be scanned before they can be looked up, and scans, cleans and restores are waited for
 * by signal before their results are checked.
 */
#include "ViewModels/ResultPartsModels.h"
#include "support/JunkModels.h"
#include "ViewModels/ResultPartsText.h"
#include "ViewModels/QuickLookFile.h"

#include "App/AboutInfo.h"
#include "Platform/Gui/DesktopActions.h"
#include "Platform/Gui/FileReveal.h"

#include "Platform/Paths.h"
#include "Foundation/Formatting.h"
#include "support/EngineFixtures.h"
#include "support/EventDrain.h"
#include "support/ResultPartsFixtures.h"

#include <QFile>
#include <QFileInfo>

#include <QClipboard>
#include <QDir>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace ResultPartsText;

namespace {

// A wait returns as soon as its signal arrives, so a high limit costs a passing run nothing.
constexpr int waitLimit = 30'000; // ms; a ceiling for a hung test only

// Expected sizes go through the formatter itself, so the tests check the wording around a size and
// not how it is rounded. The cast would turn a negative count into a huge one; expectations for
// negative input therefore use bytes(0).
QString bytes(qint64 count)
{
    return formatByteCount(quint64(count));
}

// --- Pure texts

struct ReasonCase
{
    bool cancelled;
    bool noDuplicateRoots;
    bool noLargeFileRoots;
    // The opposite sense of the three flags above: it is true when the leftovers scan is on, so
    // its reason appears when it is false.
    bool leftovers;
    const char *expected;
};

TEST(ResultPartsText, NothingFoundReasonsFollowTheSettings)
{
    // The reasons are shown as written, even where a table would translate them.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile table(QDir(folder.path()).filePath(QStringLiteral("en.json")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    table.write(R"({"扫描被取消，结果可能不完整": "Cancelled", "重复文件还没配置比对目录": "No duplicate folders",
                    "大文件扫描没有勾选目录": "No large-file folders", "应用残留扫描已关闭": "Leftovers off",
                    "这次扫描没有命中任何规则。": "No rule matched.", "；": "; "})");
    table.close();
    const LocalizationBundle chinese(QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")});
    // This table translates every reason, the fallback and the separator, so a text that went
    // through the lookup would differ from the expected Chinese.
    const LocalizationBundle english(folder.path(), {QStringLiteral("en")});
    // The reasons that apply are joined with "；" in a fixed order: cancelled, duplicate folders,
    // large-file folders, leftovers. The sentence about no rule matching stands in only when none
    // of them applies, as in the first row.
    const ReasonCase cases[] = {
        {false, false, false, true, "这次扫描没有命中任何规则。"},
        {true, true, true, false,
         "扫描被取消，结果可能不完整；重复文件还没配置比对目录；大文件扫描没有勾选目录；应用残留扫描已关闭"},
        {true, false, false, true, "扫描被取消，结果可能不完整"},
        {false, false, false, false, "应用残留扫描已关闭"},
        {false, true, false, true, "重复文件还没配置比对目录"},
        {false, false, true, true, "大文件扫描没有勾选目录"},
        {false, true, true, true, "重复文件还没配置比对目录；大文件扫描没有勾选目录"},
    };
    for (const LocalizationBundle *bundle : {&chinese, &english}) {
        // The override lasts for one pass of the loop, so the same cases run once under each
        // bundle.
        LocalizationBundle::ScopedMainOverride texts(*bundle);
        for (const ReasonCase &c : cases) {
            EXPECT_EQ(emptyReasonText(c.cancelled, c.noDuplicateRoots, c.noLargeFileRoots, c.leftovers),
                      QString::fromUtf8(c.expected))
                << c.expected;
        }
    }
}

// A true first argument gives no empty state, whatever the second says. Only when it is false does
// the second decide between "nothing found" and "no results yet".
TEST(ResultPartsText, EmptyStateChoice)
{
    EXPECT_EQ(emptyState(true, true), EmptyState::none);
    EXPECT_EQ(emptyState(true, false), EmptyState::none);
    EXPECT_EQ(emptyState(false, true), EmptyState::nothingFound);
    EXPECT_EQ(emptyState(false, false), EmptyState::noResultsYet);
}

TEST(ResultPartsText, ActionBarTexts)
{
    // Declared before the override that refers to it, so it is destroyed after the override has
    // ended.
    LocalizationBundle chinese(QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")});
    LocalizationBundle::ScopedMainOverride texts(chinese);

    // Below one byte every place writes "0 KB", the clean button too.
    EXPECT_EQ(selectedSizeText(0), QStringLiteral("0 KB"));
    // A negative total reads as zero instead of reaching the formatter, which takes an unsigned
    // count.
    EXPECT_EQ(selectedSizeText(-5), QStringLiteral("0 KB"));
    EXPECT_EQ(selectedSizeText(1'500'000), bytes(1'500'000));
    EXPECT_EQ(selectionSummary(0, 0), QStringLiteral("已选 0 项 · 0 KB"));
    EXPECT_EQ(selectionSummary(12345, 2'000), QStringLiteral("已选 12345 项 · ") + bytes(2'000));
    // A true first argument gives the plain title and false the bracketed one. The action bar's
    // console flag runs the other way: setConsole(true) yields the brackets.
    EXPECT_EQ(cleanButtonTitle(true, 0), QStringLiteral("清理 ") + bytes(0));
    EXPECT_EQ(bytes(0), QStringLiteral("0 KB"));
    EXPECT_EQ(cleanButtonTitle(false, 4'096), QStringLiteral("[清理 ") + bytes(4'096) + QStringLiteral("]"));
    EXPECT_EQ(cleanButtonTitle(false, -1), QStringLiteral("[清理 ") + bytes(0) + QStringLiteral("]"));

    // The checks go from the strongest case down. With nothing selected the hint asks for a
    // selection; with at least one item that is not safe it gives the number of those, not of the
    // whole selection, so 4 selected with 1 unsafe says 1; otherwise it says that only safe items
    // are included.
    const struct
    {
        qint64 selected;
        qint64 unsafe;
        const char *hint;
    } hints[] = {
        {0, 0, "请勾选需要清理的项目"},
        {4, 1, "已选 1 项需确认，请先查看清理影响。"},
        {3, 0, "仅包含安全项，清理前仍需确认。"},
        {5, 5, "已选 5 项需确认，请先查看清理影响。"},
    };
    for (const auto &c : hints)
        EXPECT_EQ(selectionHint(c.selected, c.unsafe), QString::fromUtf8(c.hint));
}

TEST(ResultPartsText, BannerTexts)
{
    LocalizationBundle chinese(QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")});
    LocalizationBundle::ScopedMainOverride texts(chinese);
    const struct
    {
        // In order: records in the Trash, records restored, failures and bytes. The first of the
        // Trash and restored counts above zero picks the sentence, so {1, 2, 0, ...} still reports
        // 1 in the Trash, and with both at zero nothing was cleaned.
        BannerCounts counts;
        QString summary;
        QString failure;
    } cases[] = {
        {{3, 0, 0, 1'500'000}, QStringLiteral("已移入废纸篓 3 项 · 约 ") + bytes(1'500'000), {}},
        {{3, 0, 2, 900},
         QStringLiteral("已移入废纸篓 3 项 · 约 ") + bytes(900),
         QStringLiteral("2 项未能处理，可在「历史」查看原因。")},
        {{0, 0, 4, 0}, QStringLiteral("没有项目被清理"), QStringLiteral("4 项未能处理，可在「历史」查看原因。")},
        {{0, 3, 0, 1'500'000}, QStringLiteral("已恢复 3 项"), {}},
        {{0, 2, 1, 1'500'000}, QStringLiteral("已恢复 2 项"), QStringLiteral("1 项未能处理，可在「历史」查看原因。")},
        // A partial restore from the history: the records still in the Trash, the size of
        // clean time.
        {{1, 2, 0, 1'500'000}, QStringLiteral("已移入废纸篓 1 项 · 约 ") + bytes(1'500'000), {}},
        // No grouping of large counts.
        {{12345, 0, 0, 0}, QStringLiteral("已移入废纸篓 12345 项 · 约 ") + bytes(0), {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(bannerSummary(c.counts), c.summary);
        // The failure line depends on the failed count alone and is empty at zero, so it can stand
        // beside any of the summaries.
        EXPECT_EQ(bannerFailureText(c.counts.failed), c.failure);
    }
}

TEST(ResultPartsText, BannerSummaryIsShownAsWrittenInEveryLanguage)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile table(QDir(folder.path()).filePath(QStringLiteral("en.json")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    // All three summaries have an English entry here, so the Chinese results below show that the
    // summary does not take its wording from the table.
    table.write(R"({"已移入废纸篓 %lld 项 · 约 %@": "Moved %lld · %@", "已恢复 %lld 项": "Restored %lld",
                    "没有项目被清理": "Nothing cleaned"})");
    table.close();
    const LocalizationBundle english(folder.path(), {QStringLiteral("en")});
    LocalizationBundle::ScopedMainOverride texts(english);
    EXPECT_EQ(bannerSummary({3, 0, 0, 1'500'000}), QStringLiteral("已移入废纸篓 3 项 · 约 ") + bytes(1'500'000));
    EXPECT_EQ(bannerSummary({0, 3, 0, 0}), QStringLiteral("已恢复 3 项"));
    EXPECT_EQ(bannerSummary({0, 0, 1, 0}), QStringLiteral("没有项目被清理"));
}

TEST(ResultPartsText, InspectorAndMenuFacts)
{
    LocalizationBundle chinese(QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")});
    LocalizationBundle::ScopedMainOverride texts(chinese);

    // The tile knows folders and documents only; packages are documents here.
    EXPECT_EQ(inspectorIconSymbol(ItemKind::directory), QStringLiteral("folder"));
    EXPECT_EQ(inspectorIconSymbol(ItemKind::file), QStringLiteral("doc"));
    EXPECT_EQ(inspectorIconSymbol(ItemKind::package), QStringLiteral("doc"));

    // Caution and danger share the warning triangle; the symbol only sets safe items apart from
    // the others.
    EXPECT_EQ(consequenceSymbol(Risk::safe), QStringLiteral("info.circle"));
    EXPECT_EQ(consequenceSymbol(Risk::caution), QStringLiteral("exclamationmark.triangle"));
    EXPECT_EQ(consequenceSymbol(Risk::danger), QStringLiteral("exclamationmark.triangle"));

    // Without a title of its own an item is named by the last part of its path. A given title
    // wins, even where the path has a usable name.
    EXPECT_EQ(itemTitle(QStringLiteral("/h/Pictures/IMG 2.jpg"), std::nullopt), QStringLiteral("IMG 2.jpg"));
    EXPECT_EQ(itemTitle(QStringLiteral("/h/x/com.app.cache"), QStringLiteral("应用缓存")), QStringLiteral("应用缓存"));

    EXPECT_EQ(keptCopyText(QStringLiteral("/h/Pictures/IMG_1.jpg")), QStringLiteral("保留：IMG_1.jpg"));
    EXPECT_EQ(keptCopyText(std::nullopt), QString());

    EXPECT_EQ(stateLineText(true), QStringLiteral("已加入清理选择"));
    EXPECT_EQ(stateLineSymbol(true), QStringLiteral("checkmark.square"));
    EXPECT_EQ(toggleTitle(true), QStringLiteral("取消选择"));
    EXPECT_EQ(stateLineText(false), QStringLiteral("仅查看 · 尚未勾选"));
    EXPECT_EQ(stateLineSymbol(false), QStringLiteral("square"));
    EXPECT_EQ(toggleTitle(false), QStringLiteral("加入清理"));
    // The menu shares its wording with toggleTitle() for a selected item only; an unselected one
    // reads differently in the two places.
    EXPECT_EQ(menuSelectTitle(true), QStringLiteral("取消选择"));
    EXPECT_EQ(menuSelectTitle(false), QStringLiteral("选中此文件"));
}

TEST(ResultPartsText, ItemMenuSelectTitleIsShownAsWrittenInEveryLanguage)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile table(QDir(folder.path()).filePath(QStringLiteral("en.json")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    // Both menu titles are translated here, so either one would turn English if the active table
    // were used.
    table.write(R"({"取消选择": "Deselect", "选中此文件": "Select This File"})");
    table.close();
    const LocalizationBundle english(folder.path(), {QStringLiteral("en")});
    LocalizationBundle::ScopedMainOverride texts(english);
    EXPECT_EQ(menuSelectTitle(true), QStringLiteral("取消选择"));
    EXPECT_EQ(menuSelectTitle(false), QStringLiteral("选中此文件"));
}

// addingExclusion() returns the grown list, or no value when the path is already covered or empty.
// Callers can thus tell whether there is anything to store.
TEST(ResultPartsText, ExclusionIsAddedOnceAndOnlyWhenNotCovered)
{
    const auto exclusion = [](const char *path, bool subfolders) {
        return ScanExclusion{QUuid::createUuid(), QString::fromUtf8(path), subfolders};
    };
    // The same path counts as covered with or without the subfolder flag, and a trailing slash
    // makes no difference. A parent folder covers what is inside it only when its flag is set.
    const struct
    {
        QList<ScanExclusion> existing;
        const char *path;
        bool added;
    } cases[] = {
        {{}, "/h/.cache/app", true},
        {{exclusion("/h/.cache/app", true)}, "/h/.cache/app", false},
        {{exclusion("/h/.cache/app", false)}, "/h/.cache/app", false},
        {{exclusion("/h/.cache/app/", true)}, "/h/.cache/app", false},
        {{exclusion("/h/.cache", true)}, "/h/.cache/app/a.bin", false},
        // A folder excluded without its subfolders does not cover what lies inside it.
        {{exclusion("/h/.cache", false)}, "/h/.cache/app", true},
        // A sibling whose name starts the same is not inside.
        {{exclusion("/h/.cache/ap", true)}, "/h/.cache/app", true},
        {{}, "", false},
    };
    for (const auto &c : cases) {
        const QString path = QString::fromUtf8(c.path);
        const auto grown = addingExclusion(c.existing, path);
        EXPECT_EQ(grown.has_value(), c.added) << c.path;
        if (!grown)
            continue;
        // The new exclusion goes to the end and the existing ones keep their order. It always
        // includes subfolders and has an id of its own.
        ASSERT_EQ(grown->size(), c.existing.size() + 1);
        EXPECT_EQ(grown->mid(0, c.existing.size()), c.existing);
        EXPECT_EQ(grown->last().path, path);
        EXPECT_TRUE(grown->last().includesSubdirectories);
        EXPECT_FALSE(grown->last().id.isNull());
        // Adding the same path again changes nothing.
        EXPECT_FALSE(addingExclusion(*grown, path).has_value());
    }
}

TEST(ResultPartsText, MiddleTruncationKeepsBothEnds)
{
    const QString ellipsis(QChar(0x2026));
    // One place of the limit goes to the ellipsis and the rest is split, with the odd character
    // going to the front: a limit of 9 leaves 4 and 4, a limit of 6 leaves 3 and 2. In the last
    // case the third unit is the first half of a surrogate pair, so the front gives it up and the
    // result is 5 units long, below the limit of 6.
    const struct
    {
        QString text;
        int max;
        QString expected;
    } cases[] = {
        {QStringLiteral("/short/path"), 40, QStringLiteral("/short/path")},
        {QStringLiteral("abcdefghij"), 10, QStringLiteral("abcdefghij")},
        {QStringLiteral("abcdefghij"), 9, QStringLiteral("abcd") + ellipsis + QStringLiteral("ghij")},
        {QStringLiteral("abcdefghij"), 6, QStringLiteral("abc") + ellipsis + QStringLiteral("ij")},
        {QStringLiteral("abcdefghij"), 1, ellipsis},
        {QStringLiteral("abcdefghij"), 0, QString()},
        // A character outside the basic plane is never split.
        {QStringLiteral("ab\U0001F600cdefgh"), 6, QStringLiteral("ab") + ellipsis + QStringLiteral("gh")},
    };
    for (const auto &c : cases) {
        const QString result = ResultPartsItem::middleTruncated(c.text, c.max);
        EXPECT_EQ(result, c.expected) << c.text.toStdString() << " " << c.max;
        // The size counts UTF-16 units, as the limit does. It may fall short of the limit but not
        // pass it.
        EXPECT_LE(result.size(), std::max(0, c.max));
    }
}

TEST(ResultPartsDesktop, CopyReplacesTheClipboardWithThePlainPath)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    ASSERT_TRUE(clipboard);
    // Puts something on the clipboard first, so that the final check proves a replacement and not
    // a write to an empty clipboard.
    clipboard->setText(QStringLiteral("earlier contents"));
    // The space, the Chinese characters and the literal "%20" would come out changed if the path
    // were encoded or decoded as a URL on its way.
    const QString path = QStringLiteral("/home/u/My Files/报告 (final)%20.txt");
    DesktopActions::copyText(path);
    EXPECT_EQ(clipboard->text(), path);
}

TEST(ResultPartsDesktop, RevealGoesToTheInstalledFileViewer)
{
    // Installed adapters receive the request; nothing reaches the desktop.
    ResultPartsRecordingDesktop desktop;
    DesktopActions::revealItems({QStringLiteral("/x/y")});
    // An empty list is dropped before it reaches the adapter, which is why only one request is
    // recorded below.
    DesktopActions::revealItems({});
    ASSERT_EQ(desktop.revealed.size(), 1);
    EXPECT_EQ(desktop.revealed.first(), QStringList{QStringLiteral("/x/y")});
}

TEST(ResultPartsDesktop, OpeningFilesAndUrlsGoesToTheInstalledFileViewer)
{
    ResultPartsRecordingDesktop desktop;
    // Read as URL text, everything from "#" on would become a fragment and be lost from the file's
    // path. The toLocalFile() check further down shows that the name survives the trip.
    const QString file = QStringLiteral("/home/u/a b/报告 #1.txt");
    DesktopActions::openFile(file);
    DesktopActions::openFile(QString());
    DesktopActions::openUrl(QUrl(QStringLiteral("https://example.org/a?b=c")));
    DesktopActions::openUrl(QUrl());
    QuickLookFile::openWithDefaultApp(file);
    QuickLookFile::openWithDefaultApp(QString());
    AboutInfo::openHomePage();

    // Seven calls leave four entries, in the order of the calls: the two empty paths and the empty
    // URL are ignored. The file appears twice because it is opened through two entry points.
    const QList<QUrl> expected{QUrl::fromLocalFile(file), QUrl(QStringLiteral("https://example.org/a?b=c")),
                               QUrl::fromLocalFile(file), AboutInfo::homePage()};
    EXPECT_EQ(desktop.opened, expected);
    EXPECT_EQ(desktop.opened.first().toLocalFile(), file);
    EXPECT_TRUE(desktop.revealed.isEmpty());
}

// No recording desktop is installed here, so the request falls through to FileReveal, whose
// handler takes single paths and not a list.
TEST(ResultPartsDesktop, RevealWithoutAnAdapterUsesTheDesktopReveal)
{
    QStringList shown;
    FileReveal::setHandler([&shown](const QString &path) {
        shown.append(path);
        return true;
    });
    DesktopActions::revealItems({QStringLiteral("/home/u/a b/报告.txt")});
    // The handler holds a reference to the local list and would outlive it, so it has to be
    // removed before the test returns.
    FileReveal::setHandler({});
    EXPECT_EQ(shown, QStringList{QStringLiteral("/home/u/a b/报告.txt")});
}

// --- Objects over a scanned fixture home

class ResultPartsTest : public ::testing::Test
{
protected:
    // Members are destroyed in reverse order: the presenter goes first, then the models it points
    // to, and the fixture home last. Keep this order when adding members, so that none outlives
    // what it refers to.
    ResultPartsHome fixture;
    std::unique_ptr<JunkModels> model;
    // The page's presenter, the parts' way to the models.
    ResultsPresenter presenter;

    // Runs before each test, so each gets its own home, models and presenter. A failed assertion
    // here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(fixture.root.isValid());
        JunkEnvironment env;
        env.rulesPath = fixture.rulesPath;
        // No running apps and a fixed volume size, so the results do not depend on the machine the
        // tests run on.
        env.runningApps = [] { return QSet<QString>(); };
        env.volumeInfo = [] { return VolumeInfo{1000, 500}; };
        model = std::make_unique<JunkModels>(env);
        presenter.setScanController(&model->scan);
        presenter.setCleanController(&model->clean);
        presenter.setPageState(&model->state);
    }

    // Starts a scan and returns once it has finished. The spy is created before the start so that
    // the signal cannot be missed, and the events still queued are handled afterwards so that the
    // objects under test have caught up.
    void scan(const ScanSettings &settings = {})
    {
        QSignalSpy finished(&model->scan, &ScanController::scanFinished);
        model->scan.startScan(settings);
        ASSERT_TRUE(finished.wait(waitLimit));
        QCoreApplication::processEvents();
    }

    // Finds an item by its path relative to the fixture home, or returns null. The pointer leads
    // into the model's own list, so look the item up again after a scan, a clean or an exclusion
    // instead of keeping it.
    const JunkItem *itemAt(const QString &relative) const
    {
        const QString path = fixture.at(relative);
        for (const JunkItem &item : model->scan.items()) {
            if (item.url == path)
                return &item;
        }
        return nullptr;
    }

    // The id in the text form that the item object takes, or an empty string when the path is not
    // on the list.
    QString idOf(const QString &relative) const
    {
        const JunkItem *item = itemAt(relative);
        return item ? ScanListText::idText(item->id) : QString();
    }

    void select(const QStringList &relatives)
    {
        // Clears the selection first, because toggling an item that is already selected would
        // switch it off. Afterwards exactly the given items are selected.
        model->scan.setCategorySelected(QString(), false);
        for (const QString &relative : relatives) {
            const JunkItem *item = itemAt(relative);
            ASSERT_TRUE(item) << relative.toStdString();
            model->scan.toggleSelection(item->id);
        }
    }

    // Runs the two steps a user would take: prepare a plan from the selection, then confirm it.
    // The check between them stops a plan that allows nothing, for which waiting would be
    // pointless.
    void cleanSelection()
    {
        QSignalSpy done(&model->clean, &CleanController::cleanFinished);
        model->clean.prepareClean();
        ASSERT_TRUE(model->clean.pendingPlanAllowsItems());
        model->clean.confirmClean();
        ASSERT_TRUE(done.wait(waitLimit));
    }
};

// Paths relative to the fixture home of the five items a scan finds there. The tests rely on their
// risks: the two cache files are safe, the log file and the log folder need caution, and the
// installer is dangerous.
const QString cacheA = QStringLiteral(".cache/app/a.bin");
const QString cacheB = QStringLiteral(".cache/app/b.bin");
const QString logFile = QStringLiteral("Library/Logs/app/old.log");
const QString logFolder = QStringLiteral("Library/Logs/app/deep");
const QString installer = QStringLiteral("Downloads/old/setup.pkg");

TEST_F(ResultPartsTest, ActionBarFollowsSelectionAndItems)
{
    ResultPartsActionBar bar;
    bar.setPresenter(&presenter);
    // Set while the first titles are checked, so they are expected in brackets; it is switched off
    // further down to see the plain form.
    bar.setConsole(true);

    // No items: both selection buttons off, zero summary, disabled clean of spelled-out zero.
    EXPECT_FALSE(bar.canSelectSafe());
    EXPECT_FALSE(bar.canDeselectAll());
    EXPECT_FALSE(bar.canClean());
    EXPECT_EQ(bar.summaryText(), QStringLiteral("已选 0 项 · 0 KB"));
    EXPECT_EQ(bar.hintText(), QStringLiteral("请勾选需要清理的项目"));
    EXPECT_EQ(bar.cleanTitle(), QStringLiteral("[清理 ") + bytes(0) + QStringLiteral("]"));

    scan();
    ASSERT_EQ(model->scan.items().size(), 5);
    EXPECT_TRUE(bar.canSelectSafe());
    EXPECT_FALSE(bar.canDeselectAll());

    // One caution item and the two safe ones: the hint counts 1.
    QSignalSpy changed(&bar, &ResultPartsActionBar::changed);
    select({logFile, cacheA, cacheB});
    // Only some signal is required, since select() clears the selection and then toggles three
    // items one by one.
    EXPECT_GT(changed.count(), 0);
    EXPECT_EQ(bar.selectedCount(), 3);
    EXPECT_EQ(bar.hintText(), QStringLiteral("已选 1 项需确认，请先查看清理影响。"));
    EXPECT_TRUE(bar.canClean());
    EXPECT_EQ(bar.summaryText(), QStringLiteral("已选 3 项 · ") + bytes(model->scan.selectedBytes()));
    EXPECT_EQ(bar.cleanTitle(), QStringLiteral("[清理 ") + bytes(model->scan.selectedBytes()) + QStringLiteral("]"));

    // Deselecting the caution item leaves safe items only.
    model->scan.toggleSelection(itemAt(logFile)->id);
    EXPECT_EQ(bar.hintText(), QStringLiteral("仅包含安全项，清理前仍需确认。"));

    // Select-safe replaces a manual selection of a danger item.
    select({installer});
    bar.selectSafe();
    // The installer chosen by hand is gone and both cache files are in, so the button replaces the
    // selection instead of adding to it.
    EXPECT_EQ(model->scan.selection(), (QSet<QUuid>{itemAt(cacheA)->id, itemAt(cacheB)->id}));

    bar.setConsole(false);
    EXPECT_EQ(bar.cleanTitle(), QStringLiteral("清理 ") + bytes(model->scan.selectedBytes()));

    bar.deselectAll();
    EXPECT_TRUE(model->scan.selection().isEmpty());
    EXPECT_FALSE(bar.canDeselectAll());
    EXPECT_FALSE(bar.canClean());

    // The clean button only prepares the plan.
    select({cacheA});
    bar.clean();
    // The plan is ready and allows one item, but the file is still on disk: nothing moves until
    // the plan is confirmed.
    EXPECT_TRUE(model->clean.hasPendingPlan());
    EXPECT_EQ(model->clean.pendingAllowedCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(fixture.at(cacheA)));

    // A recompute that changes nothing says nothing.
    changed.clear();
    // Emitted by hand to make the bar compute its values again with nothing changed underneath.
    // The bar must compare old and new values instead of passing each signal on.
    emit model->clean.canCleanChanged();
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(ResultPartsTest, EmptyStateChoosesByPhaseItemsAndFilters)
{
    ResultPartsEmptyState state;
    state.setPresenter(&presenter);
    // The settings are needed besides the presenter, because the description gives its reasons
    // from them.
    state.setSettings(&fixture.settings);

    EXPECT_EQ(state.state(), QStringLiteral("noResultsYet"));
    EXPECT_EQ(state.title(), QStringLiteral("还没有扫描结果"));
    EXPECT_EQ(state.symbol(), QStringLiteral("sparkles"));
    EXPECT_EQ(state.description(), QStringLiteral("回到「总览」点击「开始扫描」。"));
    EXPECT_EQ(state.actionTitle(), QStringLiteral("开始扫描"));
    EXPECT_FALSE(state.offersSettings());

    // The button starts the scan itself; while it runs the state stays and a second press
    // does nothing.
    QSignalSpy finished(&model->scan, &ScanController::scanFinished);
    state.rescan();
    EXPECT_TRUE(model->scan.isScanning());
    EXPECT_EQ(state.state(), QStringLiteral("noResultsYet"));
    state.rescan();
    ASSERT_TRUE(finished.wait(waitLimit));
    drainPool();
    // Two presses, one finished scan: the press made while the first scan was running started no
    // second one.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(state.state(), QStringLiteral("none"));

    // Items exist, none passes the filters: the list column's state; reset clears the
    // category and the search text and leaves the sort and the model's filter alone.
    model->state.setSortText(QStringLiteral("name"));
    model->state.setFilterText(QStringLiteral("caution"));
    model->state.setResultCategoryText(QStringLiteral("log"));
    model->state.setQuery(QStringLiteral("nothing-like-this"));
    // Whether the filters leave anything is told to the object from outside. The flag counts only
    // while the scan has items, as the last check of this test shows.
    state.setNoMatch(true);
    EXPECT_EQ(state.state(), QStringLiteral("noMatch"));
    EXPECT_EQ(state.title(), QStringLiteral("没有符合筛选的项"));
    EXPECT_EQ(state.symbol(), QStringLiteral("line.3.horizontal.decrease.circle"));
    EXPECT_EQ(state.actionTitle(), QStringLiteral("重置筛选"));
    state.resetFilters();
    EXPECT_TRUE(model->state.resultCategoryText().isEmpty());
    EXPECT_TRUE(model->state.query().isEmpty());
    EXPECT_EQ(model->state.sortText(), QStringLiteral("name"));
    EXPECT_EQ(model->state.filterText(), QStringLiteral("caution"));
    state.setNoMatch(false);

    // Everything cleaned away: nothing found, with reasons from the settings as they are now.
    model->scan.setCategorySelected(QString(), true);
    // All five items are selected and cleaned, which leaves the list empty after a scan that did
    // finish. That is what tells "nothing found" from the "no results yet" at the start.
    cleanSelection();
    ASSERT_TRUE(model->scan.items().isEmpty());
    EXPECT_EQ(state.state(), QStringLiteral("nothingFound"));
    EXPECT_TRUE(state.offersSettings());
    EXPECT_EQ(state.title(), QStringLiteral("没有发现可清理的内容"));
    EXPECT_EQ(state.symbol(), QStringLiteral("checkmark.seal"));
    EXPECT_EQ(state.actionTitle(), QStringLiteral("重新扫描"));

    // With both folder lists filled and leftovers on no reason applies, so the fallback sentence
    // shows. The description is read again after each change: leftovers off adds one reason, and
    // emptying the duplicate folders puts a second in front of it. The large-file folders stay
    // set, so their reason stays out.
    fixture.settings.setDuplicateRoots({fixture.at(QStringLiteral("Pictures"))});
    fixture.settings.setLargeFileRootSet({LargeFileRoot::downloads});
    fixture.settings.setScanAppLeftovers(true);
    EXPECT_EQ(state.description(), QStringLiteral("这次扫描没有命中任何规则。"));
    fixture.settings.setScanAppLeftovers(false);
    EXPECT_EQ(state.description(), QStringLiteral("应用残留扫描已关闭"));
    fixture.settings.setDuplicateRoots({});
    EXPECT_EQ(state.description(), QStringLiteral("重复文件还没配置比对目录；应用残留扫描已关闭"));

    // A no-match flag without items is the page-level state.
    state.setNoMatch(true);
    EXPECT_EQ(state.state(), QStringLiteral("nothingFound"));
}

TEST_F(ResultPartsTest, BannerReportsTheCleanAndUndoesItOnce)
{
    ResultPartsBanner banner;
    banner.setPresenter(&presenter);
    // Without an operation there is nothing to undo, and undo() answers false instead of starting
    // a restore.
    EXPECT_FALSE(banner.hasOperation());
    EXPECT_FALSE(banner.canUndo());
    EXPECT_FALSE(banner.undo());

    scan();
    select({cacheA, cacheB, logFile});
    cleanSelection();
    ASSERT_TRUE(model->clean.hasLastOperation());
    // The operation is handed to the banner as a value. The test does so again after the restore
    // and after the new scan to see the later states.
    banner.setOperation(model->clean.lastOperationValue());
    const qint64 cleanedBytes = model->clean.lastOperation()->bytes;
    EXPECT_TRUE(banner.hasOperation());
    EXPECT_EQ(banner.summaryText(), QStringLiteral("已移入废纸篓 3 项 · 约 ") + bytes(cleanedBytes));
    EXPECT_TRUE(banner.showsTrashNote());
    EXPECT_FALSE(banner.hasFailures());
    EXPECT_TRUE(banner.canUndo());

    // Two presses in a row: one restore.
    QSignalSpy restored(&model->clean, &CleanController::restoreFinished);
    // The restore runs on after this call returns, so true means that it was started. From then on
    // undo is refused, both while it runs and after all records are back.
    EXPECT_TRUE(banner.undo());
    EXPECT_FALSE(banner.canUndo());
    EXPECT_FALSE(banner.undo());
    ASSERT_TRUE(restored.wait(waitLimit));
    drainPool();
    EXPECT_EQ(restored.count(), 1);
    EXPECT_TRUE(QFileInfo::exists(fixture.at(cacheA)));
    EXPECT_TRUE(QFileInfo::exists(fixture.at(logFile)));

    banner.setOperation(model->clean.lastOperationValue());
    // With no record left in the Trash the summary moves on to the restored count, and the note
    // about the Trash goes with it.
    EXPECT_EQ(banner.summaryText(), QStringLiteral("已恢复 3 项"));
    EXPECT_FALSE(banner.showsTrashNote());
    EXPECT_FALSE(banner.hasFailures());
    EXPECT_FALSE(banner.canUndo());
    EXPECT_FALSE(banner.undo());

    // A new scan clears the operation; the banner reports nothing.
    scan();
    banner.setOperation(model->clean.lastOperationValue());
    EXPECT_FALSE(banner.hasOperation());
    EXPECT_TRUE(banner.summaryText().isEmpty());
}

TEST_F(ResultPartsTest, BannerShowsFailedRestores)
{
    ResultPartsBanner banner;
    banner.setPresenter(&presenter);
    scan();
    select({cacheA, logFile});
    cleanSelection();

    // A file now stands where the cache folder was: that record cannot go back, the log can.
    const QString folder = Paths::join(fixture.home, QStringLiteral(".cache/app"));
    // Removes the whole folder, then writes a plain file under its name. The cached file can only
    // return into a folder at that path, so its restore must fail, while the log has its own
    // folder and is not affected.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    EngineFixtures::writeFile(folder, 10);
    banner.setOperation(model->clean.lastOperationValue());
    QSignalSpy restored(&model->clean, &CleanController::restoreFinished);
    ASSERT_TRUE(banner.undo());
    ASSERT_TRUE(restored.wait(waitLimit));
    banner.setOperation(model->clean.lastOperationValue());
    // Of two records one came back and one failed, and each is counted in its own line. Undo is
    // not offered again, although one record was not restored.
    EXPECT_EQ(banner.summaryText(), QStringLiteral("已恢复 1 项"));
    EXPECT_TRUE(banner.hasFailures());
    EXPECT_EQ(banner.failureText(), QStringLiteral("1 项未能处理，可在「历史」查看原因。"));
    EXPECT_FALSE(banner.showsTrashNote());
    EXPECT_FALSE(banner.canUndo());
}

TEST_F(ResultPartsTest, ItemFollowsFocusSelectionAndTheList)
{
    ResultPartsItem item;
    item.setPresenter(&presenter);
    EXPECT_FALSE(item.hasItem());
    scan();

    item.setItemID(idOf(logFolder));
    ASSERT_TRUE(item.hasItem());
    // This item has no title of its own, so the name of the folder is shown.
    EXPECT_EQ(item.title(), QStringLiteral("deep"));
    EXPECT_EQ(item.path(), fixture.at(logFolder));
    EXPECT_EQ(item.iconSymbol(), QStringLiteral("folder"));
    EXPECT_EQ(item.risk(), QStringLiteral("caution"));
    EXPECT_EQ(item.consequenceSymbol(), QStringLiteral("exclamationmark.triangle"));
    EXPECT_EQ(item.sizeText(), bytes(itemAt(logFolder)->allocatedSize));
    EXPECT_TRUE(item.keptCopyText().isEmpty());

    // Looking never selects; the toggle does, and the state line follows.
    EXPECT_FALSE(item.selected());
    EXPECT_EQ(item.stateText(), QStringLiteral("仅查看 · 尚未勾选"));
    EXPECT_EQ(item.toggleTitle(), QStringLiteral("加入清理"));
    QSignalSpy selected(&item, &ResultPartsItem::selectedChanged);
    item.toggleSelection();
    EXPECT_TRUE(model->scan.selection().contains(itemAt(logFolder)->id));
    // One toggle gives exactly one selection signal, and the item's texts have changed by then.
    EXPECT_EQ(selected.count(), 1);
    EXPECT_EQ(item.stateText(), QStringLiteral("已加入清理选择"));
    EXPECT_EQ(item.stateSymbol(), QStringLiteral("checkmark.square"));
    EXPECT_EQ(item.toggleTitle(), QStringLiteral("取消选择"));
    EXPECT_EQ(item.menuSelectTitle(), QStringLiteral("取消选择"));
    // A selection change elsewhere reaches it too.
    model->scan.toggleSelection(itemAt(logFolder)->id);
    EXPECT_FALSE(item.selected());
    EXPECT_EQ(item.menuSelectTitle(), QStringLiteral("选中此文件"));

    // Reveal and copy go through the desktop adapters with the plain path.
    {
        ResultPartsRecordingDesktop desktop;
        item.reveal();
        item.copyPath();
        ASSERT_EQ(desktop.revealed.size(), 1);
        EXPECT_EQ(desktop.revealed.first(), QStringList{fixture.at(logFolder)});
        EXPECT_EQ(desktop.copied, QStringList{fixture.at(logFolder)});
        // A path given to copyPath() takes the place of the focused item's path and reaches the
        // desktop unchanged.
        item.copyPath(QStringLiteral("/given/with space/文件.txt"));
        EXPECT_EQ(desktop.copied.last(), QStringLiteral("/given/with space/文件.txt"));
    }

    // The one-item plan leaves the selection alone.
    item.setItemID(idOf(cacheA));
    EXPECT_EQ(item.iconSymbol(), QStringLiteral("doc"));
    EXPECT_EQ(item.consequenceSymbol(), QStringLiteral("info.circle"));
    // Plans the focused item alone, whatever is selected. The selection is empty here and must
    // stay so, although the plan allows one item.
    item.prepareClean();
    EXPECT_TRUE(model->clean.hasPendingPlan());
    EXPECT_EQ(model->clean.pendingAllowedCount(), 1);
    EXPECT_TRUE(model->scan.selection().isEmpty());
    // Drops the plan without confirming it, so that the clean further down starts with one of its
    // own.
    model->clean.dismissPendingPlan();

    // Once the item was cleaned it is no item, although the id stays.
    const QString cleanedID = idOf(cacheA);
    select({cacheA});
    QSignalSpy changed(&item, &ResultPartsItem::changed);
    cleanSelection();
    EXPECT_GE(changed.count(), 1);
    // The object keeps the id it was given and looks for the item in the current list. A gone item
    // therefore reads as unselected and untitled while its id stays the same.
    EXPECT_EQ(item.itemID(), cleanedID);
    EXPECT_FALSE(item.hasItem());
    EXPECT_FALSE(item.selected());
    EXPECT_TRUE(item.title().isEmpty());

    // Unknown and malformed ids are no item.
    item.setItemID(QStringLiteral("not-an-id"));
    EXPECT_FALSE(item.hasItem());
}

TEST_F(ResultPartsTest, ExcludeAddsOneExclusionAndTakesTheItemOffTheList)
{
    scan();
    ResultPartsItem item;
    item.setPresenter(&presenter);
    item.setSettings(&fixture.settings);
    item.setItemID(idOf(logFolder));
    // Two items are selected so that the exclusion can be seen to drop one id and keep the other.
    model->scan.toggleSelection(itemAt(logFolder)->id);
    model->scan.toggleSelection(itemAt(cacheA)->id);
    const int before = int(model->scan.items().size());
    QSignalSpy exclusions(&fixture.settings, &AppSettings::scanExclusionsChanged);

    EXPECT_TRUE(item.exclude());
    ASSERT_EQ(fixture.settings.scanExclusions().size(), 1);
    EXPECT_EQ(fixture.settings.scanExclusions().first().path, fixture.at(logFolder));
    EXPECT_TRUE(fixture.settings.scanExclusions().first().includesSubdirectories);
    EXPECT_EQ(exclusions.count(), 1);
    // The item leaves the list at once, without a new scan, and only this one goes.
    EXPECT_EQ(int(model->scan.items().size()), before - 1);
    EXPECT_EQ(itemAt(logFolder), nullptr);
    EXPECT_FALSE(item.hasItem());
    // Its id left the selection; the other selected item stayed.
    EXPECT_EQ(model->scan.selection(), QSet<QUuid>{itemAt(cacheA)->id});
    // The files themselves are untouched.
    EXPECT_TRUE(QFileInfo::exists(fixture.at(logFolder)));

    // The same path again (a stale menu): nothing added twice.
    EXPECT_FALSE(ResultPartsItem::excludePath(model->scan, fixture.settings, fixture.at(logFolder)));
    EXPECT_EQ(fixture.settings.scanExclusions().size(), 1);
    EXPECT_EQ(exclusions.count(), 1);

    // An item under an excluded folder adds nothing, but still leaves the list.
    fixture.settings.setScanExclusions(
        {ScanExclusion{QUuid::createUuid(), Paths::join(fixture.home, QStringLiteral(".cache")), true}});
    // The return value tells whether an exclusion was added, not whether the item was taken off
    // the list. The ".cache" folder is already excluded, so the answer is false, yet b.bin goes.
    // Its neighbour a.bin stays, because only the given path is removed and not everything the
    // exclusion covers.
    EXPECT_FALSE(ResultPartsItem::excludePath(model->scan, fixture.settings, fixture.at(cacheB)));
    EXPECT_EQ(fixture.settings.scanExclusions().size(), 1);
    EXPECT_EQ(itemAt(cacheB), nullptr);
    EXPECT_NE(itemAt(cacheA), nullptr);

    // The next scan honours the exclusion.
    fixture.settings.setScanExclusions({});
    item.setItemID(idOf(installer));
    EXPECT_TRUE(item.exclude());
    // This scan takes its exclusions from the settings, where only the installer's is left. The
    // installer is therefore not found again, and a.bin is, since the exclusion of ".cache" was
    // cleared just before.
    scan(fixture.settings.scanSettings());
    EXPECT_EQ(itemAt(installer), nullptr);
    EXPECT_NE(itemAt(cacheA), nullptr);
}

} // namespace
