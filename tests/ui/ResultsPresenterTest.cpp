/*
 * Checks how a list of junk finds becomes the results page, from plain grouping functions up to a
 * presenter driven by a real scan. The first tests call ResultsLogic on hand-made items: search
 * and filters narrow the list, grouping builds category sections, flattening turns them into rows,
 * and ResultsRowModel publishes those rows through roles. The later fixtures build JunkModels on a
 * temporary home, let the scan return prepared items, and read the presenter's rows, sidebar,
 * chips and header texts. Scan items, selection and page state are shared between the controllers
 * and the presenter, so a test scans first, then changes state, and lets events run where the
 * lists follow later.
 */
#include "ViewModels/ResultsLogic.h"
#include "support/JunkModels.h"
#include "ViewModels/ResultsPresenter.h"
#include "ViewModels/ResultsRowModel.h"

#include "Platform/Gui/AppIconProvider.h"
#include "Platform/HomeFolder.h"
#include "Platform/NativePath.h"
#include "ViewModels/ScanListModels.h"
#include "Platform/Workspace.h"
#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/Saturating.h"
#include "support/EngineFixtures.h"
#include "support/PlatformFixtures.h"
#include "support/PublishedUpdates.h"
#include "support/ResultPartsFixtures.h"
#include "ViewModels/OverviewValues.h"
#include "ViewModels/ResultPartsModels.h"
#include "ViewModels/ResultPartsText.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace {

// Builds one find with a fresh random id, so two calls with the same path still give two distinct
// items. The rule id doubles as the rule title, and displayName, consequence and the related copy
// stay unset; tests that need them fill them in afterwards. The defaults matter to the
// expectations below: an item made without further arguments is a cache item of risk safe under
// "rule.a".
JunkItem junk(const QString &path, qint64 size, JunkCategory category = JunkCategory::cache, Risk risk = Risk::safe,
              const QString &ruleID = QStringLiteral("rule.a"))
{
    JunkItem item;
    item.id = QUuid::createUuid();
    item.url = path;
    item.allocatedSize = size;
    item.category = category;
    item.risk = risk;
    item.ruleID = ruleID;
    item.ruleTitle = ruleID;
    item.reason = QStringLiteral("可以删除");
    return item;
}

// Keeps the order of the input, so comparing two results checks the sequence of the items as well
// as which ones are there. Paths are compared because ids are random and unreadable in a failure
// message.
QStringList paths(const QList<JunkItem> &items)
{
    QStringList out;
    for (const JunkItem &item : items)
        out.append(item.url);
    return out;
}

QList<JunkCategory> categories(const QList<JunkCategoryGroup> &sections)
{
    QList<JunkCategory> out;
    for (const JunkCategoryGroup &section : sections)
        out.append(section.category);
    return out;
}

// Chinese texts for every test here.
class ResultsTextsTest : public ::testing::Test
{
protected:
    // The bundle is declared before the override that takes it: members are built in this order
    // and destroyed in reverse, so the override ends while the bundle still exists. Fixtures
    // derived from this class build their own members after both, so their texts are Chinese from
    // the start.
    LocalizationBundle chinese{QStringLiteral(":/strings"), {QStringLiteral("zh-Hans")}};
    LocalizationBundle::ScopedMainOverride texts{chinese};
};

// --- Search, narrowing and grouping

using ResultsLogicTest = ResultsTextsTest;

// The expected lists are spelled in input order, so the search must filter without reordering. An
// empty query and one made of whitespace alone both return the whole list, and a query without a
// match returns an empty one.
TEST_F(ResultsLogicTest, SearchMatchesFileNameOrPathIgnoringCaseAndOuterWhitespace)
{
    const QList<JunkItem> items = {
        junk(QStringLiteral("/h/Library/Caches/com.Example.App/Cache.db"), 10),
        junk(QStringLiteral("/h/.cache/thumbnails/large/a.png"), 10),
        junk(QStringLiteral("/h/Library/Logs/report.log"), 10),
    };
    // This item carries "thumbnails" in its display name and rule title but not in its path. The "
    // thumbnails " case expects items[1] alone, which pins down that neither of those two fields
    // is searched.
    JunkItem named = junk(QStringLiteral("/h/Downloads/x.bin"), 10);
    named.displayName = QStringLiteral("Thumbnails backup");
    named.ruleTitle = QStringLiteral("thumbnails");
    QList<JunkItem> all = items;
    all.append(named);

    struct Case
    {
        QString query;
        QStringList expected;
    } cases[] = {
        {QString(), paths(all)},
        {QStringLiteral("  \n\t"), paths(all)},           // only whitespace: everything
        {QStringLiteral("CACHE.DB"), {items[0].url}},     // case ignored
        {QStringLiteral(" thumbnails "), {items[1].url}}, // trimmed; a parent folder matches
        {QStringLiteral("example.app"), {items[0].url}},
        {QStringLiteral("nothing-like-this"), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(paths(ResultsLogic::searchMatchedItems(all, c.query)), c.expected) << c.query.toStdString();
}

// An unset filter lets everything through and two set filters must both hold. Cache with caution
// leaves just /h/b; caution alone leaves /h/b and /h/c; cache alone leaves /h/a and /h/b. A
// category that no item has gives an empty list.
TEST_F(ResultsLogicTest, CategoryAndRiskNarrowTogether)
{
    const JunkItem safeCache = junk(QStringLiteral("/h/a"), 1, JunkCategory::cache, Risk::safe);
    const JunkItem cautionCache = junk(QStringLiteral("/h/b"), 1, JunkCategory::cache, Risk::caution);
    const JunkItem cautionLog = junk(QStringLiteral("/h/c"), 1, JunkCategory::log, Risk::caution);
    const QList<JunkItem> items = {safeCache, cautionCache, cautionLog};

    EXPECT_EQ(paths(ResultsLogic::visibleItems(items, JunkCategory::cache, Risk::caution)),
              QStringList{cautionCache.url});
    EXPECT_EQ(paths(ResultsLogic::visibleItems(items, std::nullopt, Risk::caution)),
              (QStringList{cautionCache.url, cautionLog.url}));
    EXPECT_EQ(paths(ResultsLogic::visibleItems(items, JunkCategory::cache, std::nullopt)),
              (QStringList{safeCache.url, cautionCache.url}));
    EXPECT_EQ(paths(ResultsLogic::visibleItems(items, std::nullopt, std::nullopt)), paths(items));
    EXPECT_TRUE(ResultsLogic::visibleItems(items, JunkCategory::trash, std::nullopt).isEmpty());
}

TEST_F(ResultsLogicTest, SectionsFollowCategoryOrderAndKeepTheirGroupsTogether)
{
    // Categories interleave in the input; two rules of the cache category.
    const QList<JunkItem> items = {
        junk(QStringLiteral("/h/log/1"), 5, JunkCategory::log, Risk::safe, QStringLiteral("z.logs")),
        junk(QStringLiteral("/h/cache/1"), 10, JunkCategory::cache, Risk::safe, QStringLiteral("b.cache")),
        junk(QStringLiteral("/h/dev/1"), 1, JunkCategory::developer, Risk::safe, QStringLiteral("y.dev")),
        junk(QStringLiteral("/h/cache/2"), 900, JunkCategory::cache, Risk::safe, QStringLiteral("a.cache")),
        junk(QStringLiteral("/h/cache/3"), 20, JunkCategory::cache, Risk::safe, QStringLiteral("b.cache")),
    };
    // Both sort orders must give the same section order, developer, cache, log, although the input
    // starts with a log item. Sorting therefore acts inside a section and not on the sections
    // themselves.
    for (JunkSorting sorting : {JunkSorting::size, JunkSorting::name}) {
        const auto sections = ResultsLogic::groupedResults(items, sorting, QStringLiteral("/h"));
        EXPECT_EQ(categories(sections),
                  (QList<JunkCategory>{JunkCategory::developer, JunkCategory::cache, JunkCategory::log}));
        ASSERT_EQ(sections[1].groups.size(), 2);
        EXPECT_EQ(sections[1].itemCount(), 3);
        // The section sums its two groups: 900 from a.cache plus 10 and 20 from b.cache make 930
        // bytes over three items. Here a.cache leads under both sortings, which is why index 1 is
        // b.cache in either pass.
        EXPECT_EQ(sections[1].totalBytes(), 930);
        // By size the larger group (a.cache, 900) leads; by name "a.cache" < "b.cache" too,
        // so check the order inside the b.cache group instead: larger first by size.
        const JunkGroup &b = sections[1].groups[1];
        // A rule's group id is the rule id behind "rule:". The same string is what collapsing and
        // the presenter's group calls take, while the row key puts "g:" in front of it.
        EXPECT_EQ(b.id, QStringLiteral("rule:b.cache"));
        if (sorting == JunkSorting::size)
            EXPECT_EQ(paths(b.items), (QStringList{QStringLiteral("/h/cache/3"), QStringLiteral("/h/cache/1")}));
        else
            EXPECT_EQ(paths(b.items), (QStringList{QStringLiteral("/h/cache/1"), QStringLiteral("/h/cache/3")}));
    }
    EXPECT_TRUE(ResultsLogic::groupedResults({}, JunkSorting::size, QStringLiteral("/h")).isEmpty());
}

TEST_F(ResultsLogicTest, FlatRowsLeaveOutCollapsedContent)
{
    // Two cache groups and one log group, with sizes falling from 3 to 1, so sorting by size fixes
    // the order: r.one (3 + 2) before r.two (1), and /h/c1 before /h/c2 inside r.one.
    const QList<JunkItem> items = {
        junk(QStringLiteral("/h/c1"), 3, JunkCategory::cache, Risk::safe, QStringLiteral("r.one")),
        junk(QStringLiteral("/h/c2"), 2, JunkCategory::cache, Risk::safe, QStringLiteral("r.one")),
        junk(QStringLiteral("/h/c3"), 1, JunkCategory::cache, Risk::safe, QStringLiteral("r.two")),
        junk(QStringLiteral("/h/l1"), 1, JunkCategory::log, Risk::safe, QStringLiteral("r.log")),
    };
    const auto sections = ResultsLogic::groupedResults(items, JunkSorting::size, QStringLiteral("/h"));
    // Flattens with the given collapsed categories and groups and returns the row keys. Item keys
    // hold a random id behind "i:", so they are replaced by the word "item"; category and group
    // keys are stable and stay as they are.
    auto keys = [&](const QSet<JunkCategory> &cats, const QSet<QString> &groups) {
        QStringList out;
        for (const auto &row : ResultsLogic::flatten(sections, cats, groups)) {
            const QString key = ResultsLogic::rowKey(sections, row);
            out.append(key.startsWith(QStringLiteral("i:")) ? QStringLiteral("item") : key);
        }
        return out;
    };
    using L = QStringList;
    // Fully open, the four items give nine rows: two categories, three groups and four items, each
    // header directly above its content. The next cases take rows away from this list.
    EXPECT_EQ(keys({}, {}),
              (L{"c:cache", "g:rule:r.one", "item", "item", "g:rule:r.two", "item", "c:log", "g:rule:r.log", "item"}));
    // A collapsed category keeps its own row and drops its groups and items, so nine rows become
    // four. The log section below is untouched.
    EXPECT_EQ(keys({JunkCategory::cache}, {}), (L{"c:cache", "c:log", "g:rule:r.log", "item"}));
    // A collapsed group likewise keeps its header and loses its two items, giving seven rows. Its
    // sibling r.two stays open.
    EXPECT_EQ(keys({}, {QStringLiteral("rule:r.one")}),
              (L{"c:cache", "g:rule:r.one", "g:rule:r.two", "item", "c:log", "g:rule:r.log", "item"}));
    // With everything collapsed the group rows vanish too, because they lie inside collapsed
    // categories; just the two category rows remain.
    EXPECT_EQ(keys(ResultsLogic::allCategories(sections), ResultsLogic::allGroupIDs(sections)),
              (L{"c:cache", "c:log"}));
}

TEST_F(ResultsLogicTest, TextsOfHeaderRowsAndChips)
{
    // Zero has two spellings on the page. The compact texts, such as those of the selection and
    // the sidebar, write "0 KB", also for a negative count, while sizeText and totalsText use
    // whatever formatByteCount gives for 0. Taking that text from the function keeps the
    // expectation independent of its wording.
    const QString zero = formatByteCount(0);
    // The index texts turn a zero-based position into a one-based number padded to three digits: 0
    // gives [001], 9 gives [010], and 1234 gives [1235], wider than the padding. In the symbol
    // cases, a directory or a package keeps its own symbol whatever the category; the duplicate
    // symbol applies to plain files.
    struct Case
    {
        QString actual;
        QString expected;
    } cases[] = {
        {ResultsLogic::compactSizeText(0), QStringLiteral("0 KB")},
        {ResultsLogic::compactSizeText(-7), QStringLiteral("0 KB")},
        {ResultsLogic::compactSizeText(6000), formatByteCount(6000)},
        {ResultsLogic::sizeText(0), zero},
        {ResultsLogic::totalsText(0, 0), QStringLiteral("0 项 · ") + zero},
        {ResultsLogic::selectionText(0, 0), QStringLiteral("已选 0 项 · 0 KB")},
        {ResultsLogic::sidebarDetailText(0, 0), QStringLiteral("0 项 · 0 KB")},
        {ResultsLogic::countText(12), QStringLiteral("12 项")},
        {ResultsLogic::queueCaption(42), QStringLiteral("// CLEAN.QUEUE · 42 ITEMS")},
        {ResultsLogic::sortLabel(JunkSorting::name), QStringLiteral("排序：按名称")},
        {ResultsLogic::sortLabel(JunkSorting::size), QStringLiteral("排序：按大小")},
        {ResultsLogic::indexText(0), QStringLiteral("[001]")},
        {ResultsLogic::indexText(9), QStringLiteral("[010]")},
        {ResultsLogic::indexText(1234), QStringLiteral("[1235]")},
        {ResultsLogic::kindSymbol(ItemKind::directory, JunkCategory::duplicate), QStringLiteral("folder")},
        {ResultsLogic::kindSymbol(ItemKind::package, JunkCategory::cache), QStringLiteral("shippingbox")},
        {ResultsLogic::kindSymbol(ItemKind::package, JunkCategory::duplicate), QStringLiteral("shippingbox")},
        {ResultsLogic::kindSymbol(ItemKind::file, JunkCategory::duplicate), QStringLiteral("doc.on.doc")},
        {ResultsLogic::kindSymbol(ItemKind::file, JunkCategory::bigFile), QStringLiteral("doc")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, c.expected);
}

TEST_F(ResultsLogicTest, ItemTextsForKeptCopiesAndTooltips)
{
    // relatedCount counts the other copies without this one, so 2 is shown as 3 identical files.
    // The kept copy appears by file name in the row text and by full path in the tooltip.
    JunkItem copy = junk(QStringLiteral("/h/Downloads/IMG_1 copy.jpg"), 100, JunkCategory::duplicate);
    copy.relatedPath = QStringLiteral("/h/Pictures/IMG_1.jpg");
    copy.relatedCount = 2;
    copy.consequence = QStringLiteral("无法撤销");
    EXPECT_EQ(ResultsLogic::keptCopyText(copy), QStringLiteral("保留：IMG_1.jpg（共 3 份相同内容）"));
    EXPECT_EQ(ResultsLogic::keptCopyTooltip(copy), QStringLiteral("这份不会被删除：\n/h/Pictures/IMG_1.jpg"));
    // The help text puts path, reason and consequence on a line each, three here. The plain item
    // below has no consequence, so its help ends after the reason instead of with a blank line.
    EXPECT_EQ(ResultsLogic::helpText(copy).split(QLatin1Char('\n')).size(), 3);

    JunkItem plain = junk(QStringLiteral("/h/a/b.log"), 1);
    EXPECT_TRUE(ResultsLogic::keptCopyText(plain).isEmpty());
    EXPECT_EQ(ResultsLogic::helpText(plain), QStringLiteral("/h/a/b.log\n可以删除"));
    // Without a display name the row is titled by the last part of the path; a display name, once
    // set, replaces it.
    EXPECT_EQ(ResultsLogic::itemName(plain), QStringLiteral("b.log"));
    plain.displayName = QStringLiteral("Shown");
    EXPECT_EQ(ResultsLogic::itemName(plain), QStringLiteral("Shown"));
}

TEST_F(ResultsLogicTest, RepeatedTitlesShowTheFoldersThatTellThemApart)
{
    // Titles and paths are parallel lists, and the result has one entry per title at the same
    // position. An entry is empty when its title occurs once; otherwise it holds the fewest
    // trailing folders that tell the path apart from those sharing the title.
    struct Case
    {
        const char *what;
        QStringList titles;
        QStringList paths;
        QStringList expected;
    };
    const QString cargo = QStringLiteral("/h/.cargo/registry/");
    // The leading "…/" stands for folders left out, so it is missing when the whole folder is
    // shown. For /a/b/x against /z/a/b/x, both "b" and "a/b" also end the other folder, so the
    // first must show /a/b in full, and the second needs all of /z/a/b. With three equal titles
    // the length is chosen per path: "c" occurs twice and grows to "one/c" and "two/c", while "d"
    // is already unique.
    const Case cases[] = {
        {"unique titles show nothing", {"a", "b"}, {"/h/x/a", "/h/y/b"}, {"", ""}},
        {"the cargo cache and index: one folder each",
         {"index.crates.io-1", "index.crates.io-1", "other"},
         {cargo + "cache/index.crates.io-1", cargo + "index/index.crates.io-1", cargo + "src/other"},
         {"…/cache", "…/index", ""}},
        {"the last folders agree: as many as it takes",
         {"Cache", "Cache"},
         {"/h/a/app/data/Cache", "/h/b/app/data/Cache"},
         {"…/a/app/data", "…/b/app/data"}},
        {"one folder the tail of the other: the whole folder for the shorter",
         {"x", "x"},
         {"/a/b/x", "/z/a/b/x"},
         {"/a/b", "/z/a/b"}},
        {"three of a kind, two share a folder name further up",
         {"t", "t", "t"},
         {"/p/one/c/t", "/p/two/c/t", "/p/two/d/t"},
         {"…/one/c", "…/two/c", "…/d"}},
        {"titles compared exactly, not the file names",
         {"App", "App"},
         {"/h/Library/Caches/com.a/x", "/h/Library/Caches/com.b/y"},
         {"…/com.a", "…/com.b"}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ResultsLogic::distinguishingParents(c.titles, c.paths), c.expected) << c.what;
    }
    EXPECT_TRUE(ResultsLogic::distinguishingParents({}, {}).isEmpty());
}

TEST_F(ResultsLogicTest, RowModelTellsRepeatedTitlesApartWithinTheirGroupOnly)
{
    // The three items share one file name, and all are developer items, so they land in one
    // section. The first two belong to r.cargo and the third to r.pip, which makes the group the
    // one thing separating the third from them.
    const QString cargo = QStringLiteral("/h/.cargo/registry/");
    const QList<JunkItem> items = {
        junk(cargo + QStringLiteral("cache/index.crates.io-6f17"), 3, JunkCategory::developer, Risk::safe,
             QStringLiteral("r.cargo")),
        junk(cargo + QStringLiteral("index/index.crates.io-6f17"), 2, JunkCategory::developer, Risk::safe,
             QStringLiteral("r.cargo")),
        junk(QStringLiteral("/h/.cache/pip/index.crates.io-6f17"), 1, JunkCategory::developer, Risk::safe,
             QStringLiteral("r.pip")),
    };
    const auto sections = ResultsLogic::groupedResults(items, JunkSorting::size, QStringLiteral("/h"));
    ResultsRowModel model;
    model.setContent(sections, {}, {}, QStringLiteral("/h"));
    QHash<QString, QString> shown;
    for (int row = 0; row < model.count(); ++row) {
        const QModelIndex index = model.index(row);
        // RowKindRole numbers the levels of the flat list: 0 for a category line, 1 for a group
        // line, 2 for an item. Header rows are skipped, so the map holds one entry per item, keyed
        // by path.
        if (model.data(index, ResultsRowModel::RowKindRole).toInt() == 2)
            shown.insert(model.data(index, ResultsRowModel::PathRole).toString(),
                         model.data(index, ResultsRowModel::DistinctionRole).toString());
    }
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown.value(items[0].url), QStringLiteral("…/cache"));
    EXPECT_EQ(shown.value(items[1].url), QStringLiteral("…/index"));
    // The same title in another group is not a repeat.
    EXPECT_EQ(shown.value(items[2].url), QString());
}

// Names whose bytes are not UTF-8: the rows, their help and the item's map show each such
// byte as "\xNN", the search finds it so, and the map still carries the path itself.
TEST_F(ResultsLogicTest, RowsShowBytesThatAreNotUtf8Marked)
{
    // NativePath::decode carries bytes that are not UTF-8 inside a QString in such a way that
    // encode can return them unchanged. In these literals a C++ hex escape swallows any hex digits
    // that follow it, so each one is followed by a character that is not a hex digit, such as a
    // slash or a dot.
    const QList<JunkItem> items = {
        junk(NativePath::decode("/h/.cache/\xff\xfe/caf\xe9.log"), 3),
        junk(NativePath::decode("/h/.cache/plain/caf\xe9.log"), 2),
        junk(QStringLiteral("/h/.cache/other.log"), 1),
    };
    const auto sections = ResultsLogic::groupedResults(items, JunkSorting::size, QStringLiteral("/h"));
    ResultsRowModel model;
    model.setContent(sections, {}, {}, QStringLiteral("/h"));
    QStringList rows;
    for (int row = 0; row < model.count(); ++row) {
        const QModelIndex index = model.index(row);
        if (model.data(index, ResultsRowModel::RowKindRole).toInt() != 2)
            continue;
        // Packs title, path, distinction and the first help line into one string per item, so a
        // single comparison covers all four roles and the row order. The help's first line is the
        // path; the reason after it is cut off by section().
        rows
            << QStringList{model.data(index, ResultsRowModel::TitleRole).toString(),
                           model.data(index, ResultsRowModel::PathRole).toString(),
                           model.data(index, ResultsRowModel::DistinctionRole).toString(),
                           model.data(index, ResultsRowModel::HelpTextRole).toString().section(QLatin1Char('\n'), 0, 0)}
                   .join(QLatin1Char('|'));
    }
    // The first two items have the same marked title, so each also shows its folder, and a folder
    // of unreadable bytes is marked in that text as well. other.log is unique in the group and its
    // distinction stays empty, which leaves two bars side by side.
    EXPECT_EQ(rows, (QStringList{
                        "caf\\xe9.log|/h/.cache/\\xff\\xfe/caf\\xe9.log|…/\\xff\\xfe|/h/.cache/\\xff\\xfe/caf\\xe9.log",
                        "caf\\xe9.log|/h/.cache/plain/caf\\xe9.log|…/plain|/h/.cache/plain/caf\\xe9.log",
                        "other.log|/h/.cache/other.log||/h/.cache/other.log",
                    }));

    // A group named after the owning folder shows that name marked too.
    const QList<JunkItem> owned = {junk(NativePath::decode("/h/Library/Caches/app\xe9"), 4)};
    model.setContent(ResultsLogic::groupedResults(owned, JunkSorting::size, QStringLiteral("/h")), {}, {},
                     QStringLiteral("/h"));
    QStringList groupTitles;
    for (int row = 0; row < model.count(); ++row) {
        const QModelIndex index = model.index(row);
        if (model.data(index, ResultsRowModel::RowKindRole).toInt() == 1)
            groupTitles << model.data(index, ResultsRowModel::TitleRole).toString();
    }
    EXPECT_EQ(groupTitles, QStringList{QStringLiteral("app\\xe9")});

    // The search runs on the marked spelling, again ignoring case: \XE9 finds both names holding
    // that byte, and "xff" finds the one path whose folder holds it. The typed text is plain
    // characters, not the byte itself.
    EXPECT_EQ(paths(ResultsLogic::searchMatchedItems(items, QStringLiteral("\\XE9"))), paths(items.mid(0, 2)));
    EXPECT_EQ(paths(ResultsLogic::searchMatchedItems(items, QStringLiteral("xff"))), paths(items.mid(0, 1)));

    // The map keeps two forms apart. "path" must stay the decoded original, since encoding it has
    // to give back the exact bytes on disk, while "shownPath" and "name" are for display; using a
    // display form to reach the file would name a different path.
    const QVariantMap map = ScanListText::itemMap(items[0]);
    EXPECT_EQ(map.value("path").toString(), items[0].url);
    EXPECT_EQ(NativePath::encode(map.value("path").toString()), QByteArray("/h/.cache/\xff\xfe/caf\xe9.log"));
    EXPECT_EQ(map.value("shownPath").toString(), QStringLiteral("/h/.cache/\\xff\\xfe/caf\\xe9.log"));
    EXPECT_EQ(map.value("name").toString(), QStringLiteral("caf\\xe9.log"));
}

// Cache rows of an installed application take its name as their title; its icon is asked for
// only when the theme can draw it (the Flatpak below ships none: it keeps the symbol, and no
// request fails). Rows titled by one owner are told apart by their own folder names.
TEST_F(ResultsLogicTest, RowModelTitlesCacheRowsByTheirOwner)
{
    // Home and system data live under one temporary root, and both XDG variables and the home
    // folder are redirected there. The applications and icons installed on the machine running the
    // test therefore do not decide what the rows show.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString home = root.filePath(QStringLiteral("home"));
    const QString system = root.filePath(QStringLiteral("usr/share"));
    PlatformScopedEnvironment dataHome("XDG_DATA_HOME", home + QStringLiteral("/.local/share"));
    PlatformScopedEnvironment dataDirs("XDG_DATA_DIRS", system);
    HomeFolder::ScopedOverride homeOverride(home);
    // Debian 12's chromium 120 entry, cut to its keys; the Flatpak's export as installed here.
    ASSERT_TRUE(platformWriteFile(system + QStringLiteral("/applications/chromium.desktop"),
                                  "[Desktop Entry]\nVersion=1.0\nName=Chromium\nExec=/usr/bin/chromium %U\n"
                                  "Terminal=false\nX-MultipleArgs=false\nType=Application\nIcon=chromium\n"
                                  "Categories=Network;WebBrowser;\nStartupWMClass=chromium\nStartupNotify=true\n"));
    const QString exports = home + QStringLiteral("/.local/share/flatpak/exports/share/applications");
    ASSERT_TRUE(platformWriteFile(exports + QStringLiteral("/org.example.Hello.desktop"),
                                  "[Desktop Entry]\nType=Application\nName=Hello\n"
                                  "Exec=/usr/bin/flatpak run --branch=stable --arch=x86_64 --command=hello "
                                  "org.example.Hello\nIcon=org.example.Hello\nX-Flatpak=org.example.Hello\n"));
    ASSERT_TRUE(platformWriteFile(system + QStringLiteral("/icons/hicolor/index.theme"), platformHicolorIndex()));
    // The image is 48 by 48 to match the theme directory it is saved in. The colour has no
    // meaning; the test needs the icon named by the desktop entry to exist for one application and
    // to be absent for the other.
    QImage icon(48, 48, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    ASSERT_TRUE(QDir().mkpath(system + QStringLiteral("/icons/hicolor/48x48/apps")));
    ASSERT_TRUE(icon.save(system + QStringLiteral("/icons/hicolor/48x48/apps/chromium.png")));
    // This comes after the index file and the icon have been written, and after the environment
    // points at them, so the theme is prepared with the complete fixture in place.
    AppIconProvider::prepareIconTheme();
    const Workspace workspace({{}, {system + QStringLiteral("/applications"), exports}});
    // The shared pointer refers to a local object, so it has to be cleared before this function
    // ends. No ASSERT may stand between here and the reset below: a failing one returns at once
    // and would leave the pointer aimed at a destroyed Workspace.
    Workspace::setShared(&workspace);

    const QString profile = home + QStringLiteral("/.config/chromium/Default/");
    // Four cases in one list: two folders of the same installed application, one application whose
    // icon is missing, and one folder that belongs to no known application. The sizes fall from 4
    // to 1 to keep the order by size unambiguous.
    const QList<JunkItem> items = {
        junk(profile + QStringLiteral("GPUCache"), 4),
        junk(profile + QStringLiteral("Code Cache"), 3),
        junk(home + QStringLiteral("/.var/app/org.example.Hello/cache/fontconfig"), 2),
        junk(home + QStringLiteral("/.cache/unknown-tool/GPUCache"), 1),
    };
    const auto sections = ResultsLogic::groupedResults(items, JunkSorting::size, home);
    ResultsRowModel model;
    model.setContent(sections, {}, {}, home);
    // Per path: title, owner's application and the tag, as one line.
    QHash<QString, std::string> shown;
    for (int row = 0; row < model.count(); ++row) {
        const QModelIndex index = model.index(row);
        if (model.data(index, ResultsRowModel::RowKindRole).toInt() == 2)
            shown.insert(model.data(index, ResultsRowModel::PathRole).toString(),
                         QStringList{model.data(index, ResultsRowModel::TitleRole).toString(),
                                     model.data(index, ResultsRowModel::OwnerAppRole).toString(),
                                     model.data(index, ResultsRowModel::DistinctionRole).toString()}
                             .join(QStringLiteral(" | "))
                             .toStdString());
    }
    Workspace::setShared(nullptr);

    // The owner role holds the path of the desktop entry, not the application's name. Both
    // Chromium rows get the same title, so the distinction shows their own last folder, GPUCache
    // or Code Cache. Hello keeps its title but has an empty owner role, and the folder without an
    // owner falls back to its file name.
    const std::string chromium = (system + QStringLiteral("/applications/chromium.desktop")).toStdString();
    EXPECT_EQ(shown.value(items[0].url), "Chromium | " + chromium + " | …/GPUCache");
    EXPECT_EQ(shown.value(items[1].url), "Chromium | " + chromium + " | …/Code Cache");
    EXPECT_EQ(shown.value(items[2].url), "Hello |  | ");
    EXPECT_EQ(shown.value(items[3].url), "GPUCache |  | ");
}

TEST_F(ResultsLogicTest, ResetShowsForAnyFilterAndAnUntrimmedSpace)
{
    // The reset is offered as soon as the query is not empty, even for a single space that the
    // search itself trims away and that hides nothing. Otherwise a user could not clear such a
    // query with the button.
    EXPECT_FALSE(ResultsLogic::showsReset(std::nullopt, std::nullopt, QString()));
    EXPECT_TRUE(ResultsLogic::showsReset(std::nullopt, std::nullopt, QStringLiteral(" ")));
    EXPECT_TRUE(ResultsLogic::showsReset(JunkCategory::log, std::nullopt, QString()));
    EXPECT_TRUE(ResultsLogic::showsReset(std::nullopt, Risk::danger, QString()));
}

// --- The flat row model

TEST_F(ResultsLogicTest, RowModelPassesOpeningAndClosingOnAsOneBlock)
{
    const QList<JunkItem> items = {
        junk(QStringLiteral("/h/c1"), 3, JunkCategory::cache, Risk::safe, QStringLiteral("r.one")),
        junk(QStringLiteral("/h/c2"), 2, JunkCategory::cache, Risk::safe, QStringLiteral("r.one")),
        junk(QStringLiteral("/h/l1"), 1, JunkCategory::log, Risk::safe, QStringLiteral("r.log")),
    };
    const auto sections = ResultsLogic::groupedResults(items, JunkSorting::size, QStringLiteral("/h"));
    ResultsRowModel model;
    // In Fatal mode the tester ends the process on the first breach of the item-model rules. It is
    // attached before the first content, so that every insert, removal and reset below is checked
    // as it happens.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setContent(sections, {}, {}, QStringLiteral("/h"));
    // Seven rows: the cache category with one group and two items, then the log category with one
    // group and one item. The spies are created after this first fill, so it is not counted in
    // what they record.
    ASSERT_EQ(model.count(), 7);

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Collapsing the cache section must remove its group and both items, rows 1 to 3, in a single
    // removal, leaving four rows. Arguments 1 and 2 of rowsRemoved are the first and last row.
    // Opening it again must come back as one insertion and without a reset, which would cost a
    // view its scroll position and delegates.
    model.setContent(sections, {JunkCategory::cache}, {}, QStringLiteral("/h"));
    EXPECT_EQ(model.count(), 4);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed[0][1].toInt(), 1);
    EXPECT_EQ(removed[0][2].toInt(), 3);
    EXPECT_TRUE(model.data(model.index(0), ResultsRowModel::CollapsedRole).toBool());
    model.setContent(sections, {}, {}, QStringLiteral("/h"));
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(resets.size(), 0);

    // A content that shares no row with the old one, and emptying, reset the list.
    const auto other = ResultsLogic::groupedResults({junk(QStringLiteral("/h/n1"), 1, JunkCategory::log)},
                                                    JunkSorting::size, QStringLiteral("/h"));
    model.setContent(other, {}, {}, QStringLiteral("/h"));
    EXPECT_EQ(resets.size(), 1);
    model.setContent({}, {}, {}, QStringLiteral("/h"));
    EXPECT_EQ(resets.size(), 2);
    EXPECT_EQ(model.count(), 0);
    // Going from an empty list to a filled one is also a reset, which brings the count to three.
    model.setContent(sections, {}, {}, QStringLiteral("/h"));
    EXPECT_EQ(resets.size(), 3);
    EXPECT_EQ(model.count(), 7);

    // Header values of the visible items only.
    EXPECT_EQ(model.data(model.index(0), ResultsRowModel::CountTextRole).toString(), QStringLiteral("2 项"));
    // Row 1 is the group r.one, whose size is the sum of its two items, 3 + 2 = 5 bytes. Rows 2
    // and 3 are those items, numbered from [001].
    EXPECT_EQ(model.data(model.index(1), ResultsRowModel::SizeTextRole).toString(), formatByteCount(5));
    EXPECT_EQ(model.data(model.index(2), ResultsRowModel::IndexTextRole).toString(), QStringLiteral("[001]"));
    EXPECT_EQ(model.data(model.index(3), ResultsRowModel::IndexTextRole).toString(), QStringLiteral("[002]"));

    // A selection change updates states in place.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    resets.clear();
    // SelectionStateRole takes three values on header rows: 0 when nothing below is selected, 1
    // for a part and 2 for all. With one of two items selected, the category and the group read 1
    // and the log category at row 4 stays 0; selecting the second item raises the category to 2.
    model.setSelection({items[0].id});
    EXPECT_EQ(resets.size(), 0);
    EXPECT_FALSE(changed.isEmpty());
    EXPECT_EQ(model.data(model.index(0), ResultsRowModel::SelectionStateRole).toInt(), 1);
    EXPECT_EQ(model.data(model.index(1), ResultsRowModel::SelectionStateRole).toInt(), 1);
    EXPECT_TRUE(model.data(model.index(2), ResultsRowModel::SelectedRole).toBool());
    EXPECT_EQ(model.data(model.index(4), ResultsRowModel::SelectionStateRole).toInt(), 0);
    model.setSelection({items[0].id, items[1].id});
    EXPECT_EQ(model.data(model.index(0), ResultsRowModel::SelectionStateRole).toInt(), 2);

    // Groups whose items are all zero bytes still spell their size out.
    const auto zeroSections = ResultsLogic::groupedResults({junk(QStringLiteral("/h/z"), 0, JunkCategory::log,
                                                                 Risk::safe, QStringLiteral("r.z"))},
                                                           JunkSorting::size, QStringLiteral("/h"));
    model.setContent(zeroSections, {}, {}, QStringLiteral("/h"));
    EXPECT_EQ(model.data(model.index(1), ResultsRowModel::SizeTextRole).toString(), formatByteCount(0));
}

// --- The presenter over a real scan model

// A scan model whose scan returns the items a test sets, on a fixture home.
class ResultsPresenterTest : public ResultsTextsTest
{
protected:
    // The order of these members matters. The home override needs the path below root, and the two
    // testers need the presenter's lists. Destruction runs backwards, so the testers go before the
    // presenter, the presenter before the models whose controllers it was given, and the temporary
    // folder goes last.
    QTemporaryDir root;
    QString home = root.filePath(QStringLiteral("home"));
    HomeFolder::ScopedOverride homeOverride{home};
    // Held by a shared pointer because the scan engine's stage keeps a copy of the pointer.
    // Writing a new list through it changes what the next scan returns without building the models
    // again.
    std::shared_ptr<QList<JunkItem>> found = std::make_shared<QList<JunkItem>>();
    std::unique_ptr<JunkModels> model;
    ResultsPresenter presenter;
    // Every change of the two lists is checked against the item-model rules.
    QAbstractItemModelTester rowsTester{presenter.rows(), QAbstractItemModelTester::FailureReportingMode::Fatal};
    QAbstractItemModelTester sidebarTester{presenter.sidebar(), QAbstractItemModelTester::FailureReportingMode::Fatal};

    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        RuleCatalog catalog;
        catalog.version = 1;
        // The catalogue holds one enabled rule whose pattern matches nothing in the fixture home,
        // so the file is a valid catalogue that adds no finds of its own. The finds come from the
        // replaced stage further down.
        ScanRule none = EngineFixtures::rule(QStringLiteral("test.none"), {QStringLiteral("~/nothing-here/*")});
        none.defaultEnabled = true;
        catalog.rules = {none};
        const QString rulesPath = root.filePath(QStringLiteral("Rules.json"));
        QFile file(rulesPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(catalog.encode());
        // Closing flushes the file before its path is handed to the models, which would otherwise
        // be given a rules file that may still be incomplete.
        file.close();

        JunkEnvironment env;
        env.rulesPath = rulesPath;
        env.historyFileURL = root.filePath(QStringLiteral("operations.json"));
        // No running applications and a fixed volume of 1000 with 500 keep the state of the host
        // machine out of the results.
        env.runningApps = [] { return QSet<QString>(); };
        env.volumeInfo = [] { return VolumeInfo{1000, 500}; };
        auto items = found;
        // Starts from the standard engine and swaps one stage, so the rest of the scan runs as
        // usual. The lambda holds its own copy of the shared pointer and reads the list when the
        // stage runs, not when the engine is made; it ignores the rules, home and hooks passed to
        // it.
        env.makeScanEngine = [items](const QString &scanHome) {
            ScanEngine::Environment engine = ScanEngine::Environment::standard();
            engine.stages.customFolders = [items](const QList<CustomScanRule> &, const QString &, const ScanHooks &) {
                return ScanOutcome{*items, {}};
            };
            return ScanEngine(scanHome, engine);
        };
        model = std::make_unique<JunkModels>(env);
        // The presenter gets its three sources after the models exist. The tests then change
        // model->scan or model->state directly and expect the presenter to follow, without telling
        // it.
        presenter.setScanController(&model->scan);
        presenter.setCleanController(&model->clean);
        presenter.setPageState(&model->state);
    }

    void scan(const QList<JunkItem> &items)
    {
        *found = items;
        // The settings name the fixture home as a custom folder. Which folder it is does not
        // affect the finds, because the replaced stage returns the prepared list whatever it is
        // asked to scan.
        ScanSettings settings;
        CustomScanRule folders;
        folders.id = QUuid::createUuid();
        folders.path = home;
        settings.customScanRules = {folders};
        // The spy is connected before the scan starts, so a signal sent early is not missed. The
        // 30 seconds are an upper limit; the wait ends with the signal. A failed ASSERT leaves
        // this helper and records the failure, but the calling test goes on to its next line.
        QSignalSpy finished(&model->scan, &ScanController::scanFinished);
        model->scan.startScan(settings);
        ASSERT_TRUE(finished.wait(30'000));
        // The task ends on a later turn; until then a new scan is refused.
        QCoreApplication::processEvents();
    }

    QString at(const QString &relative) const { return home + QLatin1Char('/') + relative; }

    // Writes each sidebar entry as category=count, with a star when it is highlighted. The entry
    // for all items prints no category, so "=7*" reads as seven items in total with that entry
    // chosen, and "cache=5" as an entry that is not chosen.
    QStringList sidebarRows() const
    {
        QStringList out;
        const ResultsSidebarModel *sidebar = presenter.sidebar();
        for (int i = 0; i < sidebar->count(); ++i) {
            const QModelIndex index = sidebar->index(i);
            QString row = sidebar->data(index, ResultsSidebarModel::CategoryRole).toString() + QLatin1Char('=')
                          + sidebar->data(index, ResultsSidebarModel::CountRole).toString();
            if (sidebar->data(index, ResultsSidebarModel::HighlightedRole).toBool())
                row += QLatin1Char('*');
            out.append(row);
        }
        return out;
    }

    // The presenter takes and returns ids as text without braces, so the tests must spell them the
    // same way for comparisons and lookups to match.
    static QString id(const JunkItem &item) { return item.id.toString(QUuid::WithoutBraces); }
};

// Five caches (two named "thumb"), one caution log, one danger large file.
QList<JunkItem> standardItems(const QString &home)
{
    // The numbers the tests rely on: the caches add up to 1500 bytes and everything to 7500. Four
    // items have risk safe, two caution (c-4 and the log) and one danger. Group r.c holds the
    // first three caches and r.d the other two. Each call makes new ids, so a test that compares
    // ids must keep the list it passed to scan().
    return {
        junk(home + QStringLiteral("/.cache/app/thumb-1"), 100, JunkCategory::cache, Risk::safe, QStringLiteral("r.c")),
        junk(home + QStringLiteral("/.cache/app/thumb-2"), 200, JunkCategory::cache, Risk::safe, QStringLiteral("r.c")),
        junk(home + QStringLiteral("/.cache/app/c-3"), 300, JunkCategory::cache, Risk::safe, QStringLiteral("r.c")),
        junk(home + QStringLiteral("/.cache/other/c-4"), 400, JunkCategory::cache, Risk::caution,
             QStringLiteral("r.d")),
        junk(home + QStringLiteral("/.cache/other/c-5"), 500, JunkCategory::cache, Risk::safe, QStringLiteral("r.d")),
        junk(home + QStringLiteral("/Library/Logs/x.log"), 1000, JunkCategory::log, Risk::caution,
             QStringLiteral("r.l")),
        junk(home + QStringLiteral("/Downloads/big.mov"), 5000, JunkCategory::bigFile, Risk::danger,
             QStringLiteral("r.b")),
    };
}

TEST_F(ResultsPresenterTest, SidebarCountsFollowTheSearchOnly)
{
    scan(standardItems(home));
    EXPECT_EQ(sidebarRows(), (QStringList{"=7*", "cache=5", "log=1", "bigFile=1"}));

    // The risk filter reduces the visible items to four, yet the sidebar still counts all seven.
    // Only the search changes these counts.
    presenter.setRiskFilterText(QStringLiteral("safe"));
    EXPECT_EQ(sidebarRows(), (QStringList{"=7*", "cache=5", "log=1", "bigFile=1"}));
    EXPECT_EQ(presenter.visibleCount(), 4);

    // THUMB matches the two thumb files. Categories left without a match disappear from the
    // sidebar instead of showing a zero, and the entry for all counts the matches.
    model->state.setQuery(QStringLiteral("THUMB"));
    EXPECT_EQ(sidebarRows(), (QStringList{"=2*", "cache=2"}));

    // The chosen category has no match: no entry is highlighted and the list is empty.
    presenter.setRiskFilter(std::nullopt);
    model->state.setQuery(QString());
    presenter.chooseCategory(QStringLiteral("bigFile"));
    EXPECT_EQ(sidebarRows(), (QStringList{"=7", "cache=5", "log=1", "bigFile=1*"}));
    model->state.setQuery(QStringLiteral("thumb"));
    EXPECT_EQ(sidebarRows(), (QStringList{"=2", "cache=2"}));
    EXPECT_FALSE(presenter.hasSections());

    // With no match at all, the entry for all items remains as the sole row and spells its empty
    // totals out.
    model->state.setQuery(QStringLiteral("no such name"));
    presenter.chooseCategory(QString());
    ASSERT_EQ(presenter.sidebar()->count(), 1);
    EXPECT_EQ(presenter.sidebar()->data(presenter.sidebar()->index(0), ResultsSidebarModel::DetailTextRole),
              QStringLiteral("0 项 · 0 KB"));
}

TEST_F(ResultsPresenterTest, HeaderBoxesActOnVisibleItemsOnly)
{
    const QList<JunkItem> items = standardItems(home);
    scan(items);

    // The search leaves two of five caches; the category box selects just those.
    model->state.setQuery(QStringLiteral("thumb"));
    // With the search on, both visible caches are selected and the category box reads 2, meaning
    // all. Clearing the search brings the other three back, and the same selection of two out of
    // five reads 1. The state is thus judged by the visible items, while the selection itself is
    // left alone.
    presenter.toggleCategorySelection(QStringLiteral("cache"));
    EXPECT_EQ(model->scan.selection(), (QSet<QUuid>{items[0].id, items[1].id}));
    EXPECT_EQ(presenter.rows()->data(presenter.rows()->index(0), ResultsRowModel::SelectionStateRole).toInt(), 2);
    model->state.setQuery(QString());
    EXPECT_EQ(presenter.rows()->data(presenter.rows()->index(0), ResultsRowModel::SelectionStateRole).toInt(), 1);

    // A group with one of three selected: the box selects the rest; then all deselects.
    model->scan.setSelected(false, items);
    model->scan.toggleSelection(items[2].id);
    presenter.toggleGroupSelection(QStringLiteral("rule:r.c"));
    EXPECT_EQ(model->scan.selection(), (QSet<QUuid>{items[0].id, items[1].id, items[2].id}));
    // The large file is selected to show that the second press of the group box takes out its own
    // three items and nothing else. The header then counts one item of 5000 bytes.
    model->scan.toggleSelection(items[6].id); // outside the group
    presenter.toggleGroupSelection(QStringLiteral("rule:r.c"));
    EXPECT_EQ(model->scan.selection(), QSet<QUuid>{items[6].id});

    // Row and header texts follow.
    EXPECT_EQ(presenter.selectionText(), QStringLiteral("已选 1 项 · ") + formatByteCount(5000));
    EXPECT_EQ(presenter.totalsText(), QStringLiteral("7 项 · ") + formatByteCount(7500));
}

// Finds the clean would refuse (in personal folders) beside ones it takes: the Desktop's
// folder holds only a review-only file, the cache group mixes one of each.
class ResultsReviewOnlyTest : public ResultsPresenterTest
{
protected:
    // A derived SetUp replaces the base one, so the base is called explicitly before scanning. The
    // figures used below follow from these items: bigFile 4000 + 1000 = 5000, cache 100 + 2000 =
    // 2100, together 7100. The two items a clean takes, image.iso and c1, make 1100.
    void SetUp() override
    {
        ResultsPresenterTest::SetUp();
        scan({
            junk(at("Desktop/film.mov"), 4000, JunkCategory::bigFile),
            junk(at("Downloads/image.iso"), 1000, JunkCategory::bigFile),
            junk(at(".cache/app/c1"), 100, JunkCategory::cache, Risk::safe, QStringLiteral("r.c")),
            junk(at("Documents/old.bin"), 2000, JunkCategory::cache, Risk::safe, QStringLiteral("r.c")),
        });
    }

    // Looks the item up in the scan's current list, so its id fits the latest scan. ADD_FAILURE is
    // used because an ASSERT returns without a value and cannot stand in a function that returns
    // one; the empty item lets the caller carry on to report its own mismatch.
    JunkItem item(const char *relative) const
    {
        for (const JunkItem &one : model->scan.items())
            if (one.url == at(QString::fromUtf8(relative)))
                return one;
        ADD_FAILURE() << relative;
        return {};
    }
    // Finds the row by its key, "c:" for a category, "g:" for a group or "i:" for an item, so the
    // tests do not depend on row numbers. A key that is not listed, for example inside a collapsed
    // section, is reported as a failure.
    QVariant rowValue(const QString &key, int role) const
    {
        const ResultsRowModel *rows = presenter.rows();
        const int row = rows->indexOfKey(key);
        EXPECT_GE(row, 0) << key.toStdString();
        return rows->data(rows->index(row), role);
    }
    QVariant itemValue(const char *relative, int role) const
    {
        return rowValue(QStringLiteral("i:") + id(item(relative)), role);
    }
    // Cuts off the home folder and the slash after it, then sorts, so the expected lists can be
    // written as short paths in alphabetical order whatever order the selection has.
    QStringList selectedPaths() const
    {
        QStringList out;
        for (const JunkItem &one : model->scan.selectedItems())
            out.append(one.url.mid(home.size() + 1));
        out.sort();
        return out;
    }
    int rowKind(int row) const
    {
        return presenter.rows()->data(presenter.rows()->index(row), ResultsRowModel::RowKindRole).toInt();
    }
    // An item row's size, or the sum of the item rows below a line up to the next line of the
    // same or a higher level.
    qint64 bytesUnder(int row) const
    {
        // The sum is worked out from the rows shown and the sizes in the scan, apart from the
        // figure the model prints, so the two can be compared. It relies on open sections: the
        // content of a collapsed line has no rows and would add nothing.
        const ResultsRowModel *rows = presenter.rows();
        const int kind = rowKind(row);
        qint64 sum = 0;
        // Begins at the row itself, which lets one loop serve both cases. An item adds its own
        // size and stops at the next row, because no kind is higher than 2; a group stops at the
        // next group or category, and a category at the next category.
        for (int below = row; below < rows->rowCount(); ++below) {
            if (below > row && rowKind(below) <= kind)
                break;
            if (rowKind(below) != 2)
                continue;
            const QString itemID = rows->data(rows->index(below), ResultsRowModel::ItemIdRole).toString();
            const auto one = std::find_if(model->scan.items().cbegin(), model->scan.items().cend(),
                                          [&](const JunkItem &candidate) { return id(candidate) == itemID; });
            EXPECT_NE(one, model->scan.items().cend()) << itemID.toStdString();
            // The check above does not end the function when the id is unknown, so the end
            // iterator must not be dereferenced here.
            if (one != model->scan.items().cend())
                sum = saturatingAdd(sum, one->allocatedSize);
        }
        return sum;
    }
    qint64 sidebarBytes(int entry) const
    {
        const ResultsSidebarModel *sidebar = presenter.sidebar();
        return sidebar->data(sidebar->index(entry), ResultsSidebarModel::BytesRole).toLongLong();
    }
};

TEST_F(ResultsReviewOnlyTest, RowsSayWhyAndEveryFigureOfTheirRowsCountsThem)
{
    ASSERT_EQ(model->scan.items().size(), 4);
    for (const char *relative : {"Desktop/film.mov", "Documents/old.bin"}) {
        SCOPED_TRACE(relative);
        EXPECT_TRUE(itemValue(relative, ResultsRowModel::ReviewOnlyRole).toBool());
        EXPECT_EQ(itemValue(relative, ResultsRowModel::ReviewReasonRole).toString(),
                  QStringLiteral("位于受保护的位置，仅供查看，清理时不会移动。"));
    }
    for (const char *relative : {"Downloads/image.iso", ".cache/app/c1"}) {
        SCOPED_TRACE(relative);
        EXPECT_FALSE(itemValue(relative, ResultsRowModel::ReviewOnlyRole).toBool());
        EXPECT_EQ(itemValue(relative, ResultsRowModel::ReviewReasonRole).toString(), QString());
    }
    // The item keeps its own size, and every figure that sums rows counts it: the lines, the
    // sidebar, the header and the chips.
    EXPECT_EQ(itemValue("Desktop/film.mov", ResultsRowModel::SizeTextRole).toString(), formatByteCount(4000));
    // Large files are grouped by the folder that holds them, with the full folder path in the
    // group id. The Desktop group has nothing but a review-only file and is marked so itself; the
    // mixed group r.c and the bigFile category are not.
    const QString desktop = QStringLiteral("g:big:") + at("Desktop");
    EXPECT_TRUE(rowValue(desktop, ResultsRowModel::ReviewOnlyRole).toBool());
    EXPECT_EQ(rowValue(desktop, ResultsRowModel::SizeTextRole).toString(), formatByteCount(4000));
    EXPECT_FALSE(rowValue("g:rule:r.c", ResultsRowModel::ReviewOnlyRole).toBool());
    EXPECT_EQ(rowValue("g:rule:r.c", ResultsRowModel::SizeTextRole).toString(), formatByteCount(2100));
    EXPECT_EQ(rowValue("c:bigFile", ResultsRowModel::SizeTextRole).toString(), formatByteCount(5000));
    EXPECT_EQ(rowValue("c:bigFile", ResultsRowModel::CountTextRole).toString(), QStringLiteral("2 项"));
    EXPECT_FALSE(rowValue("c:bigFile", ResultsRowModel::ReviewOnlyRole).toBool());
    // The header sums the same four rows as 全部 beside it.
    EXPECT_EQ(presenter.totalsText(), QStringLiteral("4 项 · ") + formatByteCount(7100));
    const ResultsSidebarModel *sidebar = presenter.sidebar();
    ASSERT_EQ(sidebar->count(), 3);
    EXPECT_EQ(sidebarBytes(0), 7100);
    // Entry 0 is the total, so the loop starts at 1. It chooses the expected sum by category text
    // and thus does not depend on the order of the two categories.
    for (int i = 1; i < sidebar->count(); ++i) {
        const QString category = sidebar->data(sidebar->index(i), ResultsSidebarModel::CategoryRole).toString();
        EXPECT_EQ(sidebarBytes(i), category == QLatin1String("cache") ? 2100 : 5000);
    }
    EXPECT_EQ(presenter.riskChips().at(0).toMap().value("sizeText").toString(), ResultsLogic::compactSizeText(7100));
    // The overview's rows and ring sum the same rows per category.
    const QList<OverviewView::CategoryRow> overview = OverviewView::categoryRows(model->scan.items());
    // The overview lists the larger category first, 5000 before 2100, and the two shares must add
    // up to the whole. This ties its figures to the same sums as the results page.
    ASSERT_EQ(overview.size(), 2);
    EXPECT_EQ(overview[0].category, JunkCategory::bigFile);
    EXPECT_EQ(overview[0].bytes, 5000);
    EXPECT_EQ(overview[1].bytes, 2100);
    EXPECT_DOUBLE_EQ(overview[0].share + overview[1].share, 1.0);
    EXPECT_EQ(model->scan.categoryBytes(QStringLiteral("bigFile")), 5000);

    // What a clean frees leaves them out: all selected is the two rows a clean takes.
    ResultPartsActionBar bar;
    bar.setPresenter(&presenter);
    // Selecting everything takes 1000 + 100 bytes, the two items a clean accepts. The total beside
    // it stays at 7100, because it counts what is listed and not what can be removed.
    model->scan.setCategorySelected(QString(), true);
    EXPECT_EQ(presenter.selectionText(), QStringLiteral("已选 2 项 · ") + formatByteCount(1100));
    EXPECT_EQ(bar.cleanTitle(), ResultPartsText::cleanButtonTitle(true, 1100));
    EXPECT_EQ(presenter.totalsText(), QStringLiteral("4 项 · ") + formatByteCount(7100));
}

// Under "按大小" each line and row stands above the smaller ones of its level, by the figures
// shown: the Desktop's 4 KB of review-only files above the Downloads' 1 KB.
TEST_F(ResultsReviewOnlyTest, TheSizeOrderFollowsTheFiguresShown)
{
    model->state.setSort(JunkSorting::size);
    const ResultsRowModel *rows = presenter.rows();
    // The figure of the row before at each level; a line starts its lower levels afresh.
    std::array<std::optional<qint64>, 3> before;
    int compared = 0;
    for (int row = 0; row < rows->rowCount(); ++row) {
        const int kind = rowKind(row);
        ASSERT_TRUE(kind >= 0 && kind < 3);
        const qint64 bytes = bytesUnder(row);
        SCOPED_TRACE(rows->data(rows->index(row), ResultsRowModel::KeyRole).toString().toStdString());
        EXPECT_EQ(rows->data(rows->index(row), ResultsRowModel::SizeTextRole).toString(),
                  ResultsLogic::sizeText(bytes));
        for (int lower = kind + 1; lower < 3; ++lower)
            before[lower].reset();
        // Categories keep their own order.
        if (kind > 0 && before[kind]) {
            EXPECT_GE(*before[kind], bytes);
            ++compared;
        }
        before[kind] = bytes;
    }
    // Keeps the loop from passing without having compared anything. The fixture gives two pairs:
    // old.bin above c1, and the Desktop group above the Downloads group.
    EXPECT_GE(compared, 2);
    EXPECT_LT(rows->indexOfKey(QStringLiteral("g:big:") + at("Desktop")),
              rows->indexOfKey(QStringLiteral("g:big:") + at("Downloads")));
}

// Every category and group line shows the sum of the sizes its item rows show, and every
// sidebar entry the sum of the rows it lists: a category of one review-only copy is not "0 KB".
TEST_F(ResultsReviewOnlyTest, LinesShowTheSumOfTheirRows)
{
    // Replaces the finds of the fixture with a second scan. The five items total 5,504,107 bytes,
    // and review-only ones sit beside others in the duplicate and the cache category.
    scan({
        junk(at("Documents/report.pdf"), 2'500'000, JunkCategory::duplicate),
        junk(at("Downloads/photo (1).jpg"), 3'000'000, JunkCategory::duplicate),
        junk(at("Desktop/film.mov"), 4000, JunkCategory::bigFile),
        junk(at(".cache/app/c1"), 100, JunkCategory::cache, Risk::safe, QStringLiteral("r.c")),
        junk(at("Documents/c2"), 7, JunkCategory::cache, Risk::safe, QStringLiteral("r.c")),
    });
    const ResultsRowModel *rows = presenter.rows();
    // Stops here if there are no rows, since the loop below would otherwise check nothing.
    ASSERT_GT(rows->rowCount(), 0);
    const auto value = [rows](int row, int role) { return rows->data(rows->index(row), role); };
    int lines = 0;
    for (int row = 0; row < rows->rowCount(); ++row) {
        if (rowKind(row) == 2)
            continue;
        SCOPED_TRACE(value(row, ResultsRowModel::KeyRole).toString().toStdString());
        EXPECT_EQ(value(row, ResultsRowModel::SizeTextRole).toString(), ResultsLogic::sizeText(bytesUnder(row)));
        ++lines;
    }
    EXPECT_GE(lines, 6); // three categories, each with its groups
    EXPECT_EQ(value(rows->indexOfKey(QStringLiteral("c:duplicate")), ResultsRowModel::SizeTextRole).toString(),
              formatByteCount(5'500'000));

    const ResultsSidebarModel *sidebar = presenter.sidebar();
    QHash<QString, qint64> byCategory;
    qint64 all = 0;
    // The expected sums come straight from the scan's items, so an error in the grouping cannot
    // hide by appearing on both sides. rawValue gives the category text that the sidebar's role
    // also uses, which makes it usable as the key.
    for (const JunkItem &one : model->scan.items()) {
        byCategory[rawValue(one.category)] = saturatingAdd(byCategory[rawValue(one.category)], one.allocatedSize);
        all = saturatingAdd(all, one.allocatedSize);
    }
    ASSERT_EQ(sidebar->count(), 4);
    EXPECT_EQ(sidebarBytes(0), all);
    for (int i = 1; i < sidebar->count(); ++i) {
        const QString category = sidebar->data(sidebar->index(i), ResultsSidebarModel::CategoryRole).toString();
        SCOPED_TRACE(category.toStdString());
        EXPECT_EQ(sidebarBytes(i), byCategory.value(category));
    }
    // The header beside 全部 sums the same rows.
    EXPECT_EQ(presenter.totalsText(), QStringLiteral("5 项 · ") + formatByteCount(all));
}

TEST_F(ResultsReviewOnlyTest, NoWayOfTickingReachesThem)
{
    ResultPartsActionBar bar;
    bar.setPresenter(&presenter);
    ResultPartsItem inspector;
    inspector.setPresenter(&presenter);
    const QString film = id(item("Desktop/film.mov"));
    const QString old = id(item("Documents/old.bin"));
    // This is the group id that the presenter's calls take. The same group's row key has "g:" in
    // front, which is added where the row is read further down.
    const QString desktop = QStringLiteral("big:") + at("Desktop");
    const QStringList takeable{".cache/app/c1", "Downloads/image.iso"};
    // Each case is one way for a user or a caller to select, together with the paths that must be
    // selected afterwards. The lambdas refer to the local objects above and run later, inside the
    // loop.
    struct Case
    {
        const char *name;
        std::function<void()> tick;
        QStringList selected;
    };
    // The last case selects all items and must stay last, because the checks after the loop rely
    // on the selection it leaves behind: both takeable items and nothing else.
    const Case cases[] = {
        {"the row's box", [&] { presenter.toggleItemSelection(film); }, {}},
        {"the inspector's button",
         [&] {
             inspector.setItemID(old);
             inspector.toggleSelection();
         },
         {}},
        {"a group of review-only finds", [&] { presenter.toggleGroupSelection(desktop); }, {}},
        {"a mixed group", [&] { presenter.toggleGroupSelection(QStringLiteral("rule:r.c")); }, {".cache/app/c1"}},
        {"a category", [&] { presenter.toggleCategorySelection(QStringLiteral("bigFile")); }, {"Downloads/image.iso"}},
        {"all", [&] { model->scan.setCategorySelected(QString(), true); }, takeable},
        {"safe only", [&] { bar.selectSafe(); }, takeable},
        {"every item at once", [&] { model->scan.setSelected(true, model->scan.items()); }, takeable},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The selection is cleared before each case, since the toggling calls depend on the
        // current state and would deselect what an earlier case had selected.
        model->scan.setSelected(false, model->scan.items());
        c.tick();
        EXPECT_EQ(selectedPaths(), c.selected);
        EXPECT_FALSE(itemValue("Desktop/film.mov", ResultsRowModel::SelectedRole).toBool());
        EXPECT_FALSE(itemValue("Documents/old.bin", ResultsRowModel::SelectedRole).toBool());
        EXPECT_FALSE(inspector.selected());
    }

    // With everything that can be ticked ticked, the headers read all and the selection's
    // figures, the bar's and the clean button's, promise only those items.
    EXPECT_EQ(rowValue("c:bigFile", ResultsRowModel::SelectionStateRole).toInt(), 2);
    EXPECT_EQ(rowValue("g:rule:r.c", ResultsRowModel::SelectionStateRole).toInt(), 2);
    EXPECT_EQ(rowValue(QStringLiteral("g:") + desktop, ResultsRowModel::SelectionStateRole).toInt(), 0);
    EXPECT_EQ(presenter.selectionText(), QStringLiteral("已选 2 项 · ") + formatByteCount(1100));
    EXPECT_EQ(presenter.selectedSizeText(), ResultsLogic::compactSizeText(1100));
    EXPECT_EQ(bar.summaryText(), ResultPartsText::selectionSummary(2, 1100));
    EXPECT_EQ(bar.cleanTitle(), ResultPartsText::cleanButtonTitle(true, 1100));
    // A category box at all deselects its items.
    presenter.toggleCategorySelection(QStringLiteral("bigFile"));
    // A box that reads 2 deselects on the next press. Image.iso leaves the selection and the cache
    // item stays.
    EXPECT_EQ(selectedPaths(), QStringList{".cache/app/c1"});
}

TEST_F(ResultsReviewOnlyTest, TheyAreShownButNeverPlanned)
{
    // The recording desktop collects the reveal requests so that they can be compared. Text that
    // is not an id must add no request, which is why one entry is expected after two calls.
    ResultPartsRecordingDesktop desktop;
    const QString film = id(item("Desktop/film.mov"));
    presenter.revealItem(film);
    presenter.revealItem(QStringLiteral("not an id"));
    EXPECT_EQ(desktop.revealed, QList<QStringList>{QStringList{at("Desktop/film.mov")}});

    presenter.prepareCleanItem(film);
    EXPECT_FALSE(model->clean.hasPendingPlan());
    ResultPartsItem inspector;
    inspector.setPresenter(&presenter);
    inspector.setItemID(film);
    EXPECT_TRUE(inspector.reviewOnly());
    EXPECT_FALSE(inspector.reviewReason().isEmpty());
    inspector.prepareClean();
    EXPECT_FALSE(model->clean.hasPendingPlan());
    // The counterpart to the refusals above: the same call with an ordinary item does produce a
    // plan, so the missing plans are due to the items and not to the setup.
    presenter.prepareCleanItem(id(item("Downloads/image.iso")));
    EXPECT_TRUE(model->clean.hasPendingPlan());
}

TEST_F(ResultsPresenterTest, CollapsingSurvivesAndCollapseAllCoversVisibleSectionsOnly)
{
    scan(standardItems(home));
    ResultsRowModel *rows = presenter.rows();
    const int all = rows->count();

    // A group collapsed inside a collapsed category stays collapsed when the category opens.
    presenter.toggleGroupCollapsed(QStringLiteral("rule:r.c"));
    presenter.toggleCategoryCollapsed(QStringLiteral("cache"));
    presenter.toggleCategoryCollapsed(QStringLiteral("cache"));
    EXPECT_EQ(presenter.collapsedGroupTexts(), QStringList{"rule:r.c"});
    EXPECT_EQ(rows->count(), all - 3);
    EXPECT_TRUE(rows->data(rows->index(rows->indexOfKey("g:rule:r.c")), ResultsRowModel::CollapsedRole).toBool());

    // Collapse all with a risk filter: only the shown sections; clearing the filter shows
    // the others open.
    presenter.setRiskFilterText(QStringLiteral("caution"));
    presenter.collapseAll();
    EXPECT_EQ(presenter.collapsedCategoryTexts(), (QStringList{"cache", "log"}));
    EXPECT_EQ(presenter.collapsedGroupTexts(), (QStringList{"rule:r.d", "rule:r.l"}));
    presenter.setRiskFilter(std::nullopt);
    EXPECT_FALSE(rows->data(rows->index(rows->indexOfKey("c:bigFile")), ResultsRowModel::CollapsedRole).toBool());
    EXPECT_GE(rows->indexOfKey(QStringLiteral("g:big:") + home + QStringLiteral("/Downloads")), 0);
    EXPECT_LT(rows->indexOfKey("g:rule:r.c"), 0); // inside the collapsed cache section

    // Choosing a collapsed category in the sidebar opens it and clears the focus.
    presenter.focusItem(id(model->scan.items().first()));
    presenter.chooseCategory(QStringLiteral("cache"));
    EXPECT_FALSE(presenter.collapsedCategories().contains(JunkCategory::cache));
    EXPECT_FALSE(presenter.focusedItemID().has_value());
    // Choosing the same category again must leave it open: the sidebar opens a section and does
    // not toggle it.
    presenter.chooseCategory(QStringLiteral("cache"));
    EXPECT_FALSE(presenter.collapsedCategories().contains(JunkCategory::cache));

    presenter.expandAll();
    EXPECT_TRUE(presenter.collapsedCategories().isEmpty());
    EXPECT_TRUE(presenter.collapsedGroups().isEmpty());
    // The chosen category still narrows the rows after expanding, so it has to be cleared before
    // the count can match the full list from the start.
    presenter.chooseCategory(QString());
    EXPECT_EQ(rows->count(), all);
}

TEST_F(ResultsPresenterTest, RiskChipsCountAllItemsAndToggle)
{
    // Below a folder of their own: files lying in the home folder itself are review-only.
    scan({
        junk(at("work/a"), 1000),
        junk(at("work/b"), 2000),
        junk(at("work/c"), 3000),
    });
    // The chips are expected to count all three items and their 6000 bytes while a search is
    // active; the search and the chips do not affect each other.
    model->state.setQuery(QStringLiteral("a"));
    const QVariantList chips = presenter.riskChips();
    ASSERT_EQ(chips.size(), 3);
    // Asks the presenter for the chips anew at each call, so the active state is read as it is
    // after a press and not from the copy taken above.
    auto chip = [&](int i, const char *key) { return presenter.riskChips().at(i).toMap().value(key); };
    EXPECT_EQ(chip(0, "sizeText").toString(), formatByteCount(6000));
    EXPECT_EQ(chip(0, "count").toLongLong(), 3);
    EXPECT_EQ(chip(1, "sizeText").toString(), QStringLiteral("0 KB"));
    EXPECT_EQ(chip(2, "countText").toString(), QStringLiteral("0 项"));
    EXPECT_EQ(chip(0, "tooltip").toString(), QStringLiteral("只看 安全 项"));

    presenter.pressRiskChip(QStringLiteral("safe"));
    EXPECT_EQ(presenter.riskFilterText(), QStringLiteral("safe"));
    EXPECT_TRUE(chip(0, "active").toBool());
    // Pressing another chip replaces the filter rather than adding to it, and pressing the chip
    // that is already active clears it.
    presenter.pressRiskChip(QStringLiteral("danger"));
    EXPECT_EQ(presenter.riskFilterText(), QStringLiteral("danger"));
    presenter.pressRiskChip(QStringLiteral("danger"));
    EXPECT_EQ(presenter.riskFilterText(), QString());
}

TEST_F(ResultsPresenterTest, ResetClearsFiltersButKeepsSortAndCollapse)
{
    scan(standardItems(home));
    EXPECT_FALSE(presenter.showsReset());
    model->state.setQuery(QStringLiteral(" "));
    EXPECT_TRUE(presenter.showsReset());
    EXPECT_EQ(presenter.visibleCount(), 7); // a space matches everything

    // Sort order and a collapsed section are set here so that the reset has something it must
    // leave alone. The query is still the single space from above, which makes it the third filter
    // beside the category and the risk.
    model->state.setSortText(QStringLiteral("name"));
    EXPECT_EQ(presenter.sortLabel(), QStringLiteral("排序：按名称"));
    presenter.toggleCategoryCollapsed(QStringLiteral("log"));
    presenter.chooseCategory(QStringLiteral("cache"));
    presenter.pressRiskChip(QStringLiteral("caution"));
    // Created after the filters have been set, so that it counts only what the reset itself
    // causes.
    QSignalSpy resets(presenter.rows(), &QAbstractItemModel::modelReset);
    presenter.resetFilters();
    EXPECT_EQ(resets.size(), 1); // three changes, one recomputation
    EXPECT_FALSE(presenter.showsReset());
    EXPECT_FALSE(model->state.resultCategory().has_value());
    EXPECT_EQ(model->state.query(), QString());
    EXPECT_EQ(presenter.riskFilterText(), QString());
    EXPECT_EQ(model->state.sortText(), QStringLiteral("name"));
    EXPECT_EQ(presenter.collapsedCategoryTexts(), QStringList{"log"});
}

TEST_F(ResultsPresenterTest, FocusAndMenuItemFollowTheirOwnRules)
{
    scan(standardItems(home));
    // Copies, not references: the later scan replaces the list, and both items are still needed
    // for their ids and paths.
    const JunkItem first = model->scan.items().at(0);
    const JunkItem second = model->scan.items().at(1);

    presenter.openContextMenu(id(first));
    EXPECT_EQ(presenter.focusedItemIDText(), id(first));
    EXPECT_EQ(presenter.contextItemIDText(), id(first));
    const int row = presenter.rows()->indexOfItem(id(first));
    EXPECT_TRUE(presenter.rows()->data(presenter.rows()->index(row), ResultsRowModel::FocusedRole).toBool());

    // A later secondary click moved the menu: the first popover's dismissal keeps it.
    presenter.openContextMenu(id(second));
    // A dismissal names the item its menu was opened for and takes effect only if that item still
    // owns the menu. The late one for the first item changes nothing; the one for the second
    // clears it.
    presenter.contextMenuDismissed(id(first));
    EXPECT_EQ(presenter.contextItemIDText(), id(second));
    presenter.contextMenuDismissed(id(second));
    EXPECT_EQ(presenter.contextItemIDText(), QString());

    // "排除此路径" says what left the list and where the exclusion is undone.
    EXPECT_TRUE(presenter.excludedNotice().isEmpty());
    presenter.setExcludeItem(id(second));
    EXPECT_EQ(presenter.excludeItemValue().toMap().value("path").toString(), second.url);
    EXPECT_EQ(presenter.excludedNotice(),
              QStringLiteral("已排除 ") + second.url
                  + QStringLiteral("：以后的扫描都会跳过它。可在「扫描规则」的「排除路径」中移除。"));

    // A new scan never clears the focus; the item it names is simply gone.
    QSignalSpy focusedItemChanges(&presenter, &ResultsPresenter::focusedItemChanged);
    ASSERT_TRUE(presenter.hasFocusedItem());
    // The same paths come back with new ids, so the remembered focus id no longer names a listed
    // item. The id text stays, while the focused item itself becomes invalid and the change is
    // signalled.
    scan(standardItems(home));
    EXPECT_EQ(presenter.focusedItemIDText(), id(second));
    EXPECT_FALSE(presenter.hasFocusedItem());
    EXPECT_FALSE(presenter.focusedItemValue().isValid());
    EXPECT_GE(focusedItemChanges.size(), 1);
}

// "排除此路径" on a name holding a byte that is not UTF-8: the notice spells the byte out as
// the row shows it, and the exclusion still names the path's bytes.
TEST_F(ResultsPresenterTest, TheExcludedNoticeSpellsOutBytesThatAreNotUtf8)
{
    // Two decoded parts joined by a slash put the byte into both the folder and the file name. The
    // space after the second escape ends it, so the "c" of "copy" is not read as a further hex
    // digit.
    const QString copy = home + QLatin1Char('/') + NativePath::decode("caf\xe9") + QLatin1Char('/')
                         + NativePath::decode("caf\xe9 copy.png");
    const JunkItem item = junk(copy, 10);
    const JunkItem plain = junk(home + QStringLiteral("/café.png"), 10);
    scan({item, plain});
    presenter.setExcludeItem(id(item));
    EXPECT_EQ(presenter.excludeItemValue().toMap().value("path").toString(), copy);
    EXPECT_EQ(presenter.excludedNotice(),
              QStringLiteral("已排除 ") + home
                  + QStringLiteral(
                      "/caf\\xe9/caf\\xe9 copy.png：以后的扫描都会跳过它。可在「扫描规则」的「排除路径」中移除。"));
    // The second item has the same accented letter as proper UTF-8, so the notice must show it as
    // it is. Just bytes that cannot be decoded are spelled out.
    presenter.setExcludeItem(id(plain));
    EXPECT_EQ(presenter.excludedNotice(),
              QStringLiteral("已排除 ") + home
                  + QStringLiteral("/café.png：以后的扫描都会跳过它。可在「扫描规则」的「排除路径」中移除。"));
}

TEST_F(ResultsPresenterTest, ScatteredRemovalsAreTakenTogether)
{
    const QList<JunkItem> items = standardItems(home);
    scan(items);
    presenter.focusItem(id(items[2]));
    ASSERT_TRUE(presenter.hasFocusedItem());

    // A clean removes its items one block at a time.
    QSignalSpy resets(presenter.rows(), &QAbstractItemModel::modelReset);
    QSignalSpy content(&presenter, &ResultsPresenter::contentChanged);
    // The removed items are every second one, so no two are neighbours and the model has to take
    // them out in separate blocks. The caches thumb-2 and c-4 and the log remain.
    const QSet<QUuid> gone{items[0].id, items[2].id, items[4].id, items[6].id};
    model->scan.itemModel()->removeIf([&](const JunkItem &item) { return gone.contains(item.id); });
    ASSERT_EQ(model->scan.items().size(), 3);

    // Until the lists follow, the page still shows them as they were, the focused item with
    // them; a removed item is never taken for another one.
    EXPECT_TRUE(presenter.hasFocusedItem());
    EXPECT_EQ(presenter.itemCount(), 7);
    // The page still lists the removed item, so a click on it can arrive. It is looked up by id,
    // finds nothing and selects nothing; going by the old row number could have hit another item.
    // The item that remains can be selected even before the lists have caught up.
    presenter.toggleItemSelection(id(items[6]));
    EXPECT_TRUE(model->scan.selection().isEmpty());
    presenter.toggleItemSelection(id(items[5]));
    EXPECT_EQ(model->scan.selection(), QSet<QUuid>{items[5].id});

    // Lets the pending update run. All the removals must arrive as one content change with at most
    // one reset, after which count, rows, sidebar and focus agree. The focused id is kept, but no
    // item answers to it.
    QCoreApplication::processEvents();
    EXPECT_EQ(content.size(), 1);
    EXPECT_LE(resets.size(), 1);
    EXPECT_EQ(presenter.visibleCount(), 3);
    EXPECT_EQ(presenter.rows()->indexOfItem(id(items[0])), -1);
    EXPECT_EQ(sidebarRows(), (QStringList{"=3*", "cache=2", "log=1"}));
    EXPECT_EQ(presenter.focusedItemIDText(), id(items[2]));
    EXPECT_FALSE(presenter.hasFocusedItem());
    EXPECT_EQ(presenter.itemCount(), 3);
}

// A clean's removals and the counts, totals and focus about them come from one update: while
// the scan drops items block by block, the page still reads the list as it was; each update's
// rows are the items its header counts.
TEST_F(ResultsPresenterTest, RowsAndTheirCountsChangeInOneUpdate)
{
    const QList<JunkItem> items = standardItems(home);
    scan(items);
    presenter.focusItem(id(items[2]));

    // The count, the visible count, the totals, whether an item is focused, then the rows
    // still listed ("*" focused).
    PublishedUpdates updates([&] {
        // The first four entries are figures from the header and the rest are rows, so the checks
        // below read the rows from position 4. The loop goes over the original items, and a
        // removed one simply drops out of the picture.
        QStringList picture{QString::number(presenter.itemCount()), QString::number(presenter.visibleCount()),
                            presenter.totalsText(), presenter.hasFocusedItem() ? "focus" : "-"};
        for (const JunkItem &item : items) {
            if (presenter.rows()->indexOfItem(id(item)) >= 0)
                picture << item.url + (presenter.focusedItemIDText() == id(item) ? " *" : "");
        }
        return picture;
    });
    updates.watchModel(&model->scan, &ScanController::itemCountChanged);
    updates.watchModel(&model->scan, &ScanController::selectionChanged);
    updates.watchModel(&model->scan, &ScanController::totalBytesChanged);
    updates.watchPresenter(&presenter, &ResultsPresenter::contentChanged);
    updates.watchPresenter(&presenter, &ResultsPresenter::headerChanged);
    updates.watchPresenter(&presenter, &ResultsPresenter::focusedItemChanged);

    // Everything is selected first, so that removing items also affects the selection and not just
    // the count and the total.
    model->scan.setSelected(true, items);
    const QSet<QUuid> cleaned{items[0].id, items[2].id, items[4].id};
    model->scan.takeItems([&](const JunkItem &item) { return item.id == items[0].id; });
    // Two removals happen before events run. The second condition also names the first item, which
    // is already gone, so it takes out two more and leaves four of seven.
    model->scan.takeItems([&](const JunkItem &item) { return cleaned.contains(item.id); });
    QCoreApplication::processEvents();

    // The text after the check is evaluated only when the check fails, so first() is not called on
    // an empty list.
    EXPECT_TRUE(updates.leaks.isEmpty()) << updates.leaks.first().join(" | ").toStdString();
    ASSERT_FALSE(updates.shown.isEmpty());
    // The rows of a picture are taken as the truth, and its figures must fit them: the count, the
    // visible count and the sum of the sizes. The focus flag must agree with a starred row. A
    // header that ran ahead of its rows, or lagged behind, would show up in one of the pictures.
    for (const QStringList &picture : std::as_const(updates.shown)) {
        SCOPED_TRACE(picture.join(" | ").toStdString());
        const QStringList rows = picture.mid(4);
        qint64 bytes = 0;
        for (const JunkItem &item : items) {
            if (rows.contains(item.url) || rows.contains(item.url + " *"))
                bytes += item.allocatedSize;
        }
        EXPECT_EQ(picture[0], QString::number(rows.size()));
        EXPECT_EQ(picture[1], QString::number(rows.size()));
        EXPECT_EQ(picture[2], ResultsLogic::totalsText(rows.size(), bytes));
        EXPECT_EQ(picture[3] == "focus", !rows.filter(" *").isEmpty());
    }
    // The last update must show the four remaining items, 200 + 400 + 1000 + 5000 = 6600 bytes,
    // and no focus, because the focused item was among those removed.
    EXPECT_EQ(updates.shown.last().mid(0, 4),
              (QStringList{"4", "4", ResultsLogic::totalsText(4, 200 + 400 + 1000 + 5000), "-"}));
}

TEST_F(ResultsPresenterTest, EmptyModelGivesZeroTotalsAndNoRows)
{
    // No scan has run here, so these are the texts of a page before its first result: zero totals,
    // and a sidebar with the one highlighted entry for all items.
    EXPECT_EQ(presenter.rows()->count(), 0);
    EXPECT_EQ(presenter.totalsText(), QStringLiteral("0 项 · ") + formatByteCount(0));
    EXPECT_EQ(presenter.selectionText(), QStringLiteral("已选 0 项 · 0 KB"));
    EXPECT_EQ(presenter.queueCaption(), QStringLiteral("// CLEAN.QUEUE · 0 ITEMS"));
    EXPECT_EQ(sidebarRows(), QStringList{"=0*"});
    // Taking the controllers away again must leave an empty list, so the presenter has to cope
    // with null sources after having had real ones.
    presenter.setScanController(nullptr);
    presenter.setCleanController(nullptr);
    EXPECT_EQ(presenter.rows()->count(), 0);
}

} // namespace
