/*
 * Runs removeNestedItems over small hand-built lists and compares what survives, in order, with
 * what is expected. Each item gets a path, a size, a risk, a category and a rule ID; described()
 * turns the result into "path#ruleID" strings, so one comparison checks which items remain, their
 * order and the path text they keep. The tests cover one place found more than once, folders that
 * hold other items, and the order of the survivors.
 */
#include "Services/RemoveNestedItems.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The id is a fresh random UUID, so no expectation can rest on it. ruleID is the tag that tells
// apart two items with the same path.
JunkItem item(const QString &path, qint64 size, Risk risk = Risk::safe, JunkCategory category = JunkCategory::cache,
              const QString &ruleID = QStringLiteral("rule"))
{
    JunkItem out;
    out.id = QUuid::createUuid();
    out.url = path;
    out.allocatedSize = size;
    out.risk = risk;
    out.category = category;
    out.ruleID = ruleID;
    return out;
}

// Takes the path as the item spells it, not standardised, so a survivor that was rewritten on the
// way would show up as a difference.
std::vector<std::string> described(const QList<JunkItem> &items)
{
    std::vector<std::string> out;
    for (const JunkItem &i : items)
        out.push_back((i.url + QLatin1Char('#') + i.ruleID).toStdString());
    return out;
}

} // namespace

// Risk decides first, category only between equal risks, and the earlier item only when both tie.
// Cache and log rank the same, so in the full equality case the first found stays. Paths compare
// in standardised form but the survivor keeps its own spelling: /h/x/../a and /h//a are one place,
// and the caution item comes back as /h//a.
TEST(RemoveNestedItemsTests, OnePlaceKeepsTheLowestRiskThenTheMoreSpecificCategory)
{
    struct Case
    {
        const char *name;
        QList<JunkItem> items;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"a safe leftover beats a caution rule item",
         {item("/h/a", 10, Risk::caution, JunkCategory::cache, "rule"),
          item("/h/a", 10, Risk::safe, JunkCategory::leftover, "leftover")},
         {"/h/a#leftover"}},
        {"lower risk wins over category",
         {item("/h/a", 10, Risk::caution, JunkCategory::leftover, "leftover"),
          item("/h/a", 10, Risk::safe, JunkCategory::bigFile, "big")},
         {"/h/a#big"}},
        {"duplicate beats cache beats big file at equal risk",
         {item("/h/a", 10, Risk::caution, JunkCategory::bigFile, "big"),
          item("/h/a", 10, Risk::caution, JunkCategory::cache, "cache"),
          item("/h/a", 10, Risk::caution, JunkCategory::duplicate, "dup")},
         {"/h/a#dup"}},
        {"cache beats big file",
         {item("/h/a", 10, Risk::caution, JunkCategory::bigFile, "big"),
          item("/h/a", 10, Risk::caution, JunkCategory::log, "log")},
         {"/h/a#log"}},
        {"full equality keeps the first found",
         {item("/h/a", 10, Risk::safe, JunkCategory::cache, "first"),
          item("/h/a/", 10, Risk::safe, JunkCategory::log, "second")},
         {"/h/a#first"}},
        {"places are compared standardised",
         {item("/h/x/../a", 10, Risk::danger, JunkCategory::cache, "dotted"),
          item("/h//a", 10, Risk::caution, JunkCategory::cache, "doubled")},
         {"/h//a#doubled"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(described(removeNestedItems(c.items)), c.expected) << c.name;
}

// An item goes when another one lies beneath it, whatever their sizes: 300 over 200 over 100
// leaves only the 100. The levels between need not be listed, as /h/a gives way to /h/a/b/c with
// no /h/a/b present. Where two items survive, the larger comes first, so /h/app2/x with 20
// precedes /h/app with 10.
TEST(RemoveNestedItemsTests, ContainersGiveWayToWhatTheyContain)
{
    struct Case
    {
        const char *name;
        QList<JunkItem> items;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"folder and file inside it",
         {item("/h/Caches/app", 100, Risk::safe, JunkCategory::cache, "folder"),
          item("/h/Caches/app/file", 10, Risk::safe, JunkCategory::bigFile, "file")},
         {"/h/Caches/app/file#file"}},
        {"three nested levels keep the innermost",
         {item("/h/a", 300), item("/h/a/b", 200), item("/h/a/b/c", 100, Risk::safe, JunkCategory::cache, "inner")},
         {"/h/a/b/c#inner"}},
        {"an ancestor two levels up is dropped too",
         {item("/h/a", 300, Risk::safe, JunkCategory::cache, "top"),
          item("/h/a/b/c", 100, Risk::safe, JunkCategory::cache, "deep"),
          item("/h/other", 50, Risk::safe, JunkCategory::cache, "other")},
         {"/h/a/b/c#deep", "/h/other#other"}},
        {"a shared name prefix is not containment",
         {item("/h/app", 10, Risk::safe, JunkCategory::cache, "app"),
          item("/h/app2/x", 20, Risk::safe, JunkCategory::cache, "app2")},
         {"/h/app2/x#app2", "/h/app#app"}},
        {"containment through a dotted path",
         {item("/h/a", 100, Risk::safe, JunkCategory::cache, "outer"),
          item("/h/z/../a/f", 10, Risk::safe, JunkCategory::cache, "inner")},
         {"/h/z/../a/f#inner"}},
        {"the root folder itself is never dropped",
         {item("/", 100, Risk::safe, JunkCategory::cache, "root"),
          item("/x", 10, Risk::safe, JunkCategory::cache, "x")},
         {"/#root", "/x#x"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(described(removeNestedItems(c.items)), c.expected) << c.name;
}

// Size orders first, so the danger item of 1000 leads. The four items of 10 then go by risk and,
// among the safe ones, by category: leftover, cache, big file. The caution item comes last of the
// four although it is a cache.
TEST(RemoveNestedItemsTests, SurvivorsComeLargestFirstWithTiesInFirstSortOrder)
{
    const QList<JunkItem> items{
        item("/h/big", 10, Risk::safe, JunkCategory::bigFile, "tie-big"),
        item("/h/c1", 10, Risk::caution, JunkCategory::cache, "tie-caution"),
        item("/h/c2", 10, Risk::safe, JunkCategory::cache, "tie-safe"),
        item("/h/l", 10, Risk::safe, JunkCategory::leftover, "tie-leftover"),
        item("/h/huge", 1000, Risk::danger, JunkCategory::cache, "huge"),
        item("/h/small", 1, Risk::safe, JunkCategory::cache, "small"),
    };
    EXPECT_EQ(described(removeNestedItems(items)),
              (std::vector<std::string>{"/h/huge#huge", "/h/l#tie-leftover", "/h/c2#tie-safe", "/h/big#tie-big",
                                        "/h/c1#tie-caution", "/h/small#small"}));
    EXPECT_TRUE(removeNestedItems({}).isEmpty());
}
