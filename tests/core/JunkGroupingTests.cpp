/*
 * Checks how junk items are gathered into groups, titled and sorted. JunkGroup::groupingKey turns
 * an item into a key and a title from its category, its path, the home folder and the applications
 * the workspace knows; JunkGroup::groups collects items with equal keys, splits off subgroups and
 * orders the result. The tests feed small item lists through these calls and compare identifiers
 * and file names in order. Paths such as /Users/u are plain text for the key rules, while the
 * application bundle and the desktop entry are written to temporary folders for the workspace to
 * find.
 */
#include "Models/JunkGrouping.h"

#include "Platform/Workspace.h"
#include "support/ModelsFixtures.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using ModelsFixtures::item;

namespace {

const QString home = QStringLiteral("/Users/u");
constexpr qint64 GB = 1'000'000'000;

// Reduces items to their last path segment, so /Users/u/Movies/a.mov becomes a.mov and an expected
// order stays readable.
QStringList names(const QList<JunkItem> &items)
{
    QStringList out;
    for (const JunkItem &i : items)
        out << i.url.section('/', -1);
    return out;
}

QStringList ids(const QList<JunkGroup> &groups)
{
    QStringList out;
    for (const JunkGroup &g : groups)
        out << g.id;
    return out;
}

// Gives its items one rule, so they fall into one group and differ only in groupTitle. A title
// that is not set and an empty one are separate inputs here.
JunkItem titled(const QString &path, const std::optional<QString> &groupTitle, qint64 size = 1)
{
    JunkItem out = item(path, JunkCategory::developer, size, "dev.xcode.archives", "Xcode 归档");
    out.groupTitle = groupTitle;
    return out;
}

// A workspace whose only application folder holds Safari.
class Grouping : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can dereference
        // m_workspace without checking it.
        ASSERT_TRUE(m_apps.isValid());
        ModelsFixtures::writeAppBundle(m_apps.path(), "Safari", "com.apple.Safari");
        m_workspace.emplace(Workspace::Roots{{m_apps.path()}, {}});
    }

    QTemporaryDir m_apps;
    // Optional because it can only be built in SetUp, once the Safari bundle is on disk.
    std::optional<Workspace> m_workspace;
    // Has no roots and so knows no application, which forces titles to fall back to folder or rule
    // names.
    Workspace m_empty{Workspace::Roots{}};
};

} // namespace

TEST_F(Grouping, NoItemsNoGroups)
{
    EXPECT_TRUE(JunkGroup::groups({}, JunkSorting::size, home, *m_workspace).isEmpty());
    const JunkCategoryGroup none{JunkCategory::cache, {}};
    EXPECT_EQ(none.itemCount(), 0);
    EXPECT_EQ(none.totalBytes(), 0);
    EXPECT_TRUE(none.allItems().isEmpty());
}

TEST_F(Grouping, LargeFilesGroupByFolder)
{
    const QList<JunkItem> items{item("/Users/u/Movies/a.mov", JunkCategory::bigFile, 3 * GB, "user.bigfiles", "大文件"),
                                item("/Users/u/Movies/b.mov", JunkCategory::bigFile, 5 * GB, "user.bigfiles",
                                     "大文件")};
    // The sort choice may change only the order inside the group: by size the 5 GB b.mov leads the
    // 3 GB a.mov, by name a.mov leads. Identifier and title stay the same.
    for (const JunkSorting sorting : {JunkSorting::size, JunkSorting::name}) {
        const auto groups = JunkGroup::groups(items, sorting, home, *m_workspace);
        ASSERT_EQ(groups.size(), 1);
        EXPECT_EQ(groups[0].id, "big:/Users/u/Movies");
        EXPECT_EQ(groups[0].title, "Movies");
        EXPECT_EQ(groups[0].category, JunkCategory::bigFile);
        EXPECT_TRUE(groups[0].subgroups.isEmpty());
        EXPECT_EQ(names(groups[0].items),
                  sorting == JunkSorting::size ? QStringList({"b.mov", "a.mov"}) : QStringList({"a.mov", "b.mov"}));
    }
    // The parent of /a.mov is the root, which has no name to serve as a title. The key still uses
    // the path, and the title falls back to a general one, as this call passes no rule name.
    const auto atRoot = JunkGroup::groupingKey(item("/a.mov", JunkCategory::bigFile), home, *m_workspace);
    EXPECT_EQ(atRoot, std::make_pair(QString("big:/"), QString("大文件")));
}

TEST_F(Grouping, KeysAndTitlesByCategoryAndPlace)
{
    // A cache item below Library/Caches in the given home is keyed by the first folder under it,
    // so com.apple.Safari/fsCachedData gives cache:com.apple.Safari. Whether the application is
    // installed affects only the title. The remaining cases fall back to the rule's identifier and
    // name: a container path, another home, the caches folder itself, or another category.
    // /Users/uv checks that the home is matched as a whole folder, not as a text prefix of
    // /Users/u.
    const struct
    {
        const char *name;
        JunkItem item;
        // Lets one path be tried both with its owner installed and without, which is how the first
        // two cases differ.
        const Workspace *workspace;
        const char *key;
        const char *title;
    } cases[] = {
        {"installed owner", item("/Users/u/Library/Caches/com.apple.Safari/fsCachedData"), &*m_workspace,
         "cache:com.apple.Safari", "Safari"},
        {"owner not installed", item("/Users/u/Library/Caches/com.apple.Safari/fsCachedData"), &m_empty,
         "cache:com.apple.Safari", "com.apple.Safari"},
        {"folder without a dot", item("/Users/u/Library/Caches/Google/Chrome/Default"), &*m_workspace, "cache:Google",
         "Google"},
        {"the cache folder name itself", item("/Users/u/Library/Caches/com.apple.Safari"), &*m_workspace,
         "cache:com.apple.Safari", "Safari"},
        {"container cache",
         item("/Users/u/Library/Containers/x/Data/Library/Caches/y", JunkCategory::cache, 0, "cache.containers",
              "容器缓存"),
         &*m_workspace, "rule:cache.containers", "容器缓存"},
        {"another user's home", item("/Users/v/Library/Caches/com.apple.Safari", JunkCategory::cache, 0, "cache.user"),
         &*m_workspace, "rule:cache.user", "测试规则"},
        {"a home that only begins alike",
         item("/Users/uv/Library/Caches/com.apple.Safari", JunkCategory::cache, 0, "cache.user"), &*m_workspace,
         "rule:cache.user", "测试规则"},
        {"the caches folder itself", item("/Users/u/Library/Caches", JunkCategory::cache, 0, "cache.user"),
         &*m_workspace, "rule:cache.user", "测试规则"},
        {"other category under caches",
         item("/Users/u/Library/Caches/com.apple.Safari/x", JunkCategory::log, 0, "log.safari", "Safari 日志"),
         &*m_workspace, "rule:log.safari", "Safari 日志"},
    };
    for (const auto &c : cases) {
        const auto [key, title] = JunkGroup::groupingKey(c.item, home, *c.workspace);
        // The expected texts contain Chinese titles, so they are decoded explicitly as UTF-8.
        EXPECT_EQ(key, QString::fromUtf8(c.key)) << c.name;
        EXPECT_EQ(title, QString::fromUtf8(c.title)) << c.name;
    }
}

// On Linux the caches of one installed application, in ~/.cache and ~/.config alike, form its
// group; a folder no desktop entry stands for stays with its rule.
TEST(LinuxGrouping, CachesOfAKnownApplicationShareItsGroup)
{
    QTemporaryDir share;
    ASSERT_TRUE(share.isValid());
    const QString entry = share.path() + "/code.desktop";
    // The entry's name is Code, while the cache folders below are .config/Code and .cache/code, so
    // matching must cope with the difference in case.
    ModelsFixtures::writeFile(entry, "[Desktop Entry]\nType=Application\nName=Code\nStartupWMClass=Code\n"
                                     "Exec=/usr/share/code/code %F\n");
    const Workspace workspace(Workspace::Roots{{}, {share.path()}});
    const QString linuxHome = QStringLiteral("/home/u");
    const QList<JunkItem> items{
        item("/home/u/.config/Code/Cache", JunkCategory::cache, 5, "cache.electron", "Electron 缓存"),
        item("/home/u/.cache/thumbnails/large", JunkCategory::cache, 100, "cache.thumbnails", "缩略图缓存"),
        item("/home/u/.cache/code/CachedData", JunkCategory::cache, 7, "cache.generic", "应用缓存"),
        item("/home/u/.config/Code/logs", JunkCategory::log, 3, "log.electron", "Electron 日志"),
    };
    const auto groups = JunkGroup::groups(items, JunkSorting::size, linuxHome, workspace);
    // The thumbnails total 100 and Code's two caches 5 + 7 = 12, so the rule group comes first.
    // The logs under .config/Code keep their own rule group, because only cache items join the
    // application, and they sort after the caches by category.
    ASSERT_EQ(ids(groups), QStringList({"rule:cache.thumbnails", "app:" + entry, "rule:log.electron"}));
    EXPECT_EQ(groups[1].title, "Code");
    EXPECT_EQ(names(groups[1].items), QStringList({"CachedData", "Cache"}));
    EXPECT_EQ(groups[0].title, "缩略图缓存");
}

TEST_F(Grouping, CachesOfOneFolderShareAGroupAcrossRules)
{
    const QList<JunkItem> items{
        item("/Users/u/Library/Caches/com.apple.Safari/a", JunkCategory::cache, 5, "cache.safari", "Safari 缓存"),
        item("/Users/u/Library/Caches/Google/x", JunkCategory::cache, 100, "cache.google"),
        item("/Users/u/Library/Caches/com.apple.Safari/b", JunkCategory::cache, 7, "cache.webkit", "WebKit 缓存"),
    };
    const auto groups = JunkGroup::groups(items, JunkSorting::size, home, *m_workspace);
    // The two Safari items come from different rules but share a folder, so they form one group of
    // 5 + 7 = 12 bytes, behind Google's 100.
    ASSERT_EQ(ids(groups), QStringList({"cache:Google", "cache:com.apple.Safari"}));
    EXPECT_EQ(groups[1].title, "Safari");
    EXPECT_EQ(names(groups[1].items), QStringList({"b", "a"}));

    // Every item is in exactly one group.
    JunkCategoryGroup category{JunkCategory::cache, groups};
    EXPECT_EQ(category.itemCount(), 3);
    EXPECT_EQ(category.totalBytes(), 112);
    // The category's list follows the group order and then the order inside each group: x from
    // Google, then b (7) and a (5) from Safari.
    EXPECT_EQ(names(category.allItems()), QStringList({"x", "b", "a"}));
}

TEST_F(Grouping, FirstItemGivesTheGroupItsTitleAndCategory)
{
    const QList<JunkItem> items{item("/x/1", JunkCategory::log, 1, "shared", "第一"),
                                item("/x/2", JunkCategory::leftover, 9, "shared", "第二")};
    const auto groups = JunkGroup::groups(items, JunkSorting::size, home, m_empty);
    ASSERT_EQ(groups.size(), 1);
    // Title and category come from the first item as given, not as sorted. Item 2 is larger and
    // leads the sorted list, yet the group keeps the title and category of item 1.
    EXPECT_EQ(groups[0].title, "第一");
    EXPECT_EQ(groups[0].category, JunkCategory::log);
    EXPECT_EQ(names(groups[0].items), QStringList({"2", "1"}));
}

TEST_F(Grouping, SubgroupsGatherNonEmptyTitles)
{
    const QList<JunkItem> items{titled("/a/1", QString("T")), titled("/a/2", std::nullopt), titled("/a/3", QString("")),
                                titled("/a/4", QString("T"))};
    const auto groups = JunkGroup::groups(items, JunkSorting::name, home, m_empty);
    ASSERT_EQ(groups.size(), 1);
    // Subgroups are an extra view: the group's own list still holds all four items, including the
    // two gathered under T.
    EXPECT_EQ(groups[0].items.size(), 4);
    ASSERT_EQ(groups[0].subgroups.size(), 1);
    // A subgroup's identifier is the group's identifier, a colon and the title, which keeps equal
    // titles in different groups apart.
    EXPECT_EQ(groups[0].subgroups[0].id, "rule:dev.xcode.archives:T");
    EXPECT_EQ(groups[0].subgroups[0].title, "T");
    EXPECT_EQ(names(groups[0].subgroups[0].items), QStringList({"1", "4"}));
    EXPECT_TRUE(JunkGroup::makeSubgroups({titled("/a/2", std::nullopt)}, "g", JunkSorting::size).isEmpty());
}

TEST_F(Grouping, SubgroupOrderFollowsTheSortChoice)
{
    const QList<JunkItem> items{titled("/a/1", QString("App 10"), 5), titled("/a/2", QString("App 2"), 1),
                                titled("/a/3", QString("App 2"), 1), titled("/a/4", QString("app 1"), 1)};
    // Subgroups are ranked by their summed size: App 10 has 5, App 2 has 1 + 1 = 2 and app 1 has
    // 1.
    const auto bySize = JunkGroup::makeSubgroups(items, "g", JunkSorting::size);
    QStringList titles;
    for (const auto &s : bySize)
        titles << s.title;
    EXPECT_EQ(titles, QStringList({"App 10", "App 2", "app 1"}));

    const auto byName = JunkGroup::makeSubgroups(items, "g", JunkSorting::name);
    titles.clear();
    for (const auto &s : byName)
        titles << s.title;
    // Case is ignored and digits compare as numbers. A plain character comparison would put App 10
    // before App 2 and the lowercase app 1 last.
    EXPECT_EQ(titles, QStringList({"app 1", "App 2", "App 10"}));
}

TEST(JunkGroupOrder, ItemsByNameUseTheFileManagerOrder)
{
    const QList<JunkItem> items{item("/d/file10"), item("/d/Banana"), item("/d/file2"), item("/d/apple")};
    EXPECT_EQ(names(JunkGroup::sortedItems(items, JunkSorting::name)),
              QStringList({"apple", "Banana", "file2", "file10"}));

    // The display name plays no part.
    JunkItem renamed = item("/d/zeta");
    renamed.displayName = "alpha";
    // The path ends in zeta, so it follows beta. Sorting by the display name alpha would reverse
    // the two.
    EXPECT_EQ(names(JunkGroup::sortedItems({renamed, item("/d/beta")}, JunkSorting::name)),
              QStringList({"beta", "zeta"}));
}

TEST(JunkGroupOrder, EqualItemsKeepTheirGivenOrder)
{
    const QList<JunkItem> items{item("/d/c", JunkCategory::cache, 5), item("/d/a", JunkCategory::cache, 5),
                                item("/d/b", JunkCategory::cache, 9), item("/d/d", JunkCategory::cache, 5)};
    // Only b, with 9, moves to the front. The three items of size 5 stay as c, a, d, so the sort
    // has to be stable and must not break ties by name.
    EXPECT_EQ(names(JunkGroup::sortedItems(items, JunkSorting::size)), QStringList({"b", "c", "a", "d"}));
    const QList<JunkItem> sameName{item("/x/A", JunkCategory::cache, 1), item("/y/a", JunkCategory::cache, 2),
                                   item("/z/A", JunkCategory::cache, 3)};
    // Whole items are compared, since the names alone would not show if /x/A and /z/A had swapped.
    // The sizes 1, 2, 3 also show that size does not break a tie between names.
    EXPECT_EQ(JunkGroup::sortedItems(sameName, JunkSorting::name), sameName);
}

TEST(JunkGroupOrder, GroupsByCategoryThenTotalOrTitle)
{
    // Builds a group around a single item, so the group's total equals the size passed in.
    const auto group = [](JunkCategory category, const QString &title, qint64 total) {
        return JunkGroup{"rule:" + title, title, category, {item("/g/" + title, category, total)}, {}};
    };
    // Category decides first under both sort choices. Within a category, sorting by size compares
    // totals, larger first, and then titles; sorting by name compares titles and then totals,
    // larger first. So file2 precedes file10 at equal totals, and of two groups titled Same the
    // one with 2 precedes the one with 1.
    const struct
    {
        const char *name;
        JunkGroup a;
        JunkGroup b;
        JunkSorting sorting;
        bool aFirst;
    } cases[] = {
        {"larger total first", group(JunkCategory::cache, "A", 20), group(JunkCategory::cache, "B", 10),
         JunkSorting::size, true},
        {"smaller total later", group(JunkCategory::cache, "A", 10), group(JunkCategory::cache, "B", 20),
         JunkSorting::size, false},
        {"equal totals by title", group(JunkCategory::cache, "file2", 10), group(JunkCategory::cache, "file10", 10),
         JunkSorting::size, true},
        {"category before total", group(JunkCategory::developer, "A", 1), group(JunkCategory::cache, "B", 100),
         JunkSorting::size, true},
        {"category before title", group(JunkCategory::commandLine, "A", 1), group(JunkCategory::mail, "B", 1),
         JunkSorting::name, false},
        {"by title", group(JunkCategory::cache, "apple", 1), group(JunkCategory::cache, "Banana", 100),
         JunkSorting::name, true},
        {"identical titles by total", group(JunkCategory::cache, "Same", 1), group(JunkCategory::cache, "Same", 2),
         JunkSorting::name, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(JunkGroup::isOrderedBefore(c.a, c.b, c.sorting), c.aFirst) << c.name;
        // Swapping the arguments must flip the answer. A comparison that returned true both ways
        // would not be a valid ordering for sorting.
        EXPECT_EQ(JunkGroup::isOrderedBefore(c.b, c.a, c.sorting), !c.aFirst) << c.name;
    }
}

TEST_F(Grouping, GroupIdentifiersDoNotDependOnTheSortChoice)
{
    const QList<JunkItem> items{
        item("/Users/u/Library/Caches/com.apple.Safari/a", JunkCategory::cache, 1),
        item("/Users/u/Movies/a.mov", JunkCategory::bigFile, 50),
        item("/Users/u/Library/Logs/x", JunkCategory::log, 2, "log.rule", "日志"),
        item("/Users/u/Library/Caches/Zed/a", JunkCategory::cache, 40),
        item("/p/node_modules", JunkCategory::developer, 3, "dev.node", "节点"),
    };
    const auto bySize = JunkGroup::groups(items, JunkSorting::size, home, *m_workspace);
    const auto byName = JunkGroup::groups(items, JunkSorting::name, home, *m_workspace);
    // The large file's 50 is the biggest total but still comes last, because category outranks
    // size. Among the caches, Zed with 40 leads Safari with 1.
    EXPECT_EQ(ids(bySize), QStringList({"rule:dev.node", "cache:Zed", "cache:com.apple.Safari", "rule:log.rule",
                                        "big:/Users/u/Movies"}));
    // The same five identifiers come back, and only the two caches trade places, since by title
    // Safari precedes Zed.
    EXPECT_EQ(ids(byName), QStringList({"rule:dev.node", "cache:com.apple.Safari", "cache:Zed", "rule:log.rule",
                                        "big:/Users/u/Movies"}));
}

TEST(JunkCategoryGroup, TotalsSaturate)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    const JunkGroup a{"a", "a", JunkCategory::cache, {item("/a", JunkCategory::cache, max)}, {}};
    const JunkGroup b{"b", "b", JunkCategory::cache, {item("/b", JunkCategory::cache, max)}, {}};
    const JunkCategoryGroup category{JunkCategory::cache, {a, b}};
    // Adding the two sizes would exceed qint64, and signed overflow is undefined in C++, so the
    // sum has to stop at the maximum. The item count is unaffected.
    EXPECT_EQ(category.totalBytes(), max);
    EXPECT_EQ(category.itemCount(), 2);
    // Both groups total the maximum, so they tie on size and the title decides: a before b.
    EXPECT_TRUE(JunkGroup::isOrderedBefore(a, b, JunkSorting::size));
}
