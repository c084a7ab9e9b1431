/*
 * Checks how a JSON rule table becomes a RuleCatalog and back: decode() on bytes, load() on a
 * path, the read-ahead whose result a later load takes, and the rules' own equality, exclusion
 * patterns and display order. Many tables start from tableObject(), two valid rules, and spoil one
 * field so that a failure has one cause. decode() fails with plain text, which load() wraps in a
 * LoadError with a kind and a user text. A read-ahead outlives the call that starts it, so those
 * tests work in their own temporary folder and finish by loading what they read ahead.
 */
#include "Models/RuleCatalog.h"
#include "Models/RuleDisplayOrder.h"

#include "Foundation/Localization.h"

#include "support/ModelsFixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A valid rule with every key present, the two optional ones included, so a test can remove or
// spoil a single key. Only the id differs from rule to rule.
QJsonObject ruleObject(const QString &id)
{
    return QJsonObject{
        {"id", id},
        {"title", "测试缓存"},
        {"category", "cache"},
        {"risk", "safe"},
        {"requires", "none"},
        {"includes", QJsonArray{"~/Library/Caches/Foo"}},
        {"excludes", QJsonArray{}},
        {"minAgeDays", 7},
        {"deleteMode", "trash"},
        {"reason", "可重建"},
        {"consequence", "下次启动变慢"},
        {"defaultEnabled", true},
    };
}

// Index 0 is rule a and index 1 is rule b; the error messages count from 1 and call them rule 1
// (a) and rule 2 (b).
QJsonObject tableObject()
{
    return QJsonObject{{"version", 3}, {"rules", QJsonArray{ruleObject("a"), ruleObject("b")}}};
}

// The compact form puts no space after a colon. The zero-fraction test depends on that when it
// searches the bytes for "minAgeDays":7.
QByteArray bytes(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Applies `edit` to rule `index` of the standard table.
QJsonObject withRule(int index, const std::function<void(QJsonObject &)> &edit)
{
    QJsonObject table = tableObject();
    QJsonArray rules = table.value("rules").toArray();
    QJsonObject rule = rules.at(index).toObject();
    edit(rule);
    // toArray() and toObject() return copies, so the rule has to go back into the array and the
    // array back into the table. Without both steps the edit would be lost.
    rules[index] = rule;
    table["rules"] = rules;
    return table;
}

// The text a decoding LoadError gives the user when no translation is active: a fixed start, then
// the underlying message.
QString decodingText(const QString &underlying)
{
    return QStringLiteral("规则表解析失败：") + underlying;
}

using LoadResult = Expected<RuleCatalog, RuleCatalog::LoadError>;

// Both give the same catalog, or fail the same way with the same user text.
void expectSameLoad(const LoadResult &actual, const LoadResult &expected, const std::string &name)
{
    // ASSERT_EQ leaves only this helper, not the calling test, but it does so before a value or an
    // error is read from a result that lacks it.
    ASSERT_EQ(actual.hasValue(), expected.hasValue()) << name;
    if (expected.hasValue()) {
        EXPECT_EQ(*actual, *expected) << name;
        return;
    }
    EXPECT_EQ(actual.error(), expected.error()) << name;
    EXPECT_EQ(actual.error().description(), expected.error().description()) << name;
}

// A failed load gives an empty list, so a comparison with expected ids also fails when the load
// did.
QStringList ruleIDs(const LoadResult &loaded)
{
    QStringList ids;
    if (loaded.hasValue()) {
        for (const ScanRule &rule : loaded->rules)
            ids << rule.id;
    }
    return ids;
}

// The ids mark which state of the file a load has seen. With no ids the table is well formed, yet
// load() refuses it as empty.
QByteArray tableWith(const QStringList &ids)
{
    QJsonArray rules;
    for (const QString &id : ids)
        rules.append(ruleObject(id));
    return bytes(QJsonObject{{"version", 1}, {"rules", rules}});
}

} // namespace

// Unknown keys are skipped both at the top level and inside a rule, whatever type their value has.
// Keys match by case, so "Title" counts as unknown and does not replace the value of "title".
TEST(RuleCatalog, DecodesAndIgnoresExtraKeys)
{
    QJsonObject table = withRule(0, [](QJsonObject &rule) {
        rule["extra"] = QJsonObject{{"nested", 1}};
        rule["Title"] = "ignored";
    });
    table["generatedBy"] = "tool";
    const auto decoded = RuleCatalog::decode(bytes(table));
    ASSERT_TRUE(decoded.hasValue()) << decoded.error().toStdString();
    EXPECT_EQ(decoded->version, 3);
    ASSERT_EQ(decoded->rules.size(), 2);
    const ScanRule &rule = decoded->rules.first();
    EXPECT_EQ(rule.id, "a");
    EXPECT_EQ(rule.title, "测试缓存");
    EXPECT_EQ(rule.category, JunkCategory::cache);
    EXPECT_EQ(rule.risk, Risk::safe);
    EXPECT_EQ(rule.requirement, RuleRequirement::none);
    EXPECT_EQ(rule.includes, QStringList{"~/Library/Caches/Foo"});
    EXPECT_TRUE(rule.excludes.isEmpty());
    EXPECT_EQ(rule.minAgeDays, 7);
    EXPECT_EQ(rule.deleteMode, DeleteMode::trash);
    EXPECT_EQ(rule.reason, "可重建");
    EXPECT_EQ(rule.consequence, QString("下次启动变慢"));
    EXPECT_TRUE(rule.defaultEnabled);
}

// Absent and null both come out as nullopt, not as 0 or an empty string, so a rule without an age
// limit stays distinct from one with a limit of 0.
TEST(RuleCatalog, OptionalKeysMayBeAbsentOrNull)
{
    const struct
    {
        const char *name;
        std::function<void(QJsonObject &)> edit;
    } cases[] = {
        {"absent",
         [](QJsonObject &r) {
             r.remove("minAgeDays");
             r.remove("consequence");
         }},
        {"null",
         [](QJsonObject &r) {
             r["minAgeDays"] = QJsonValue::Null;
             r["consequence"] = QJsonValue::Null;
         }},
    };
    for (const auto &c : cases) {
        const auto decoded = RuleCatalog::decode(bytes(withRule(1, c.edit)));
        ASSERT_TRUE(decoded.hasValue()) << c.name << ": " << decoded.error().toStdString();
        EXPECT_EQ(decoded->rules.at(1).minAgeDays, std::nullopt) << c.name;
        EXPECT_EQ(decoded->rules.at(1).consequence, std::nullopt) << c.name;
        // Only rule b was edited; the 7 in rule a shows that the missing value does not spill over
        // to its neighbour.
        EXPECT_EQ(decoded->rules.at(0).minAgeDays, 7) << c.name;
    }
}

// JSON has a single number type, so -2.0 and 3.0 count as integers, while 3.5 is refused in the
// malformed tables below. The version is checked for being an integer, not for its sign.
TEST(RuleCatalog, IntegersMayBeWrittenWithAZeroFraction)
{
    // The table is put together as text because a QJsonObject would write 3.0 back as 3, and the
    // fraction under test would be gone.
    const auto decoded =
        RuleCatalog::decode(R"({"version": -2.0, "rules": [)"
                            + bytes(ruleObject("a")).replace("\"minAgeDays\":7", "\"minAgeDays\":3.0") + "]}");
    ASSERT_TRUE(decoded.hasValue()) << decoded.error().toStdString();
    EXPECT_EQ(decoded->version, -2);
    EXPECT_EQ(decoded->rules.first().minAgeDays, 3);
}

// Each broken table fails as a whole with a message naming the place at fault.
TEST(RuleCatalog, MalformedTablesFailWithTheirPlace)
{
    // The index counts from 0 and the messages from 1: edit(1, ...) spoils rule b, reported as
    // rule 2. The id stands in the message only if it can be read, so the rule whose id is missing
    // is named by its number alone.
    const auto edit = [](int index, std::function<void(QJsonObject &)> f) { return bytes(withRule(index, f)); };
    // These tables spoil the top-level keys, which withRule() does not reach.
    QJsonObject noVersion = tableObject();
    noVersion.remove("version");
    QJsonObject noRules = tableObject();
    noRules.remove("rules");
    QJsonObject stringVersion = tableObject();
    stringVersion["version"] = "1";

    // The whole message is compared, so a change of wording or in the order of the allowed values
    // shows up here. Values of the wrong type are refused, not converted: 1 is no boolean and "1"
    // no integer. Null is refused for title and defaultEnabled, although minAgeDays and
    // consequence accept it.
    const struct
    {
        const char *name;
        QByteArray json;
        QString message;
    } cases[] = {
        {"missing defaultEnabled", edit(1, [](QJsonObject &r) { r.remove("defaultEnabled"); }),
         "第 2 条规则（b）缺少键“defaultEnabled”。"},
        {"FDA in capitals", edit(0, [](QJsonObject &r) { r["requires"] = "FDA"; }),
         "第 1 条规则（a）的“requires”取值“FDA”无法识别，可选值：none、fda、root。"},
        {"missing version", bytes(noVersion), "顶层缺少键“version”。"},
        {"version as text", bytes(stringVersion), "顶层的“version”应为整数。"},
        {"missing rules", bytes(noRules), "顶层缺少键“rules”。"},
        {"fractional minAgeDays", edit(0, [](QJsonObject &r) { r["minAgeDays"] = 3.5; }),
         "第 1 条规则（a）的“minAgeDays”应为整数或 null。"},
        {"defaultEnabled as number", edit(0, [](QJsonObject &r) { r["defaultEnabled"] = 1; }),
         "第 1 条规则（a）的“defaultEnabled”应为布尔值（true 或 false）。"},
        {"defaultEnabled null", edit(0, [](QJsonObject &r) { r["defaultEnabled"] = QJsonValue::Null; }),
         "第 1 条规则（a）的“defaultEnabled”应为布尔值（true 或 false）。"},
        {"title null", edit(1, [](QJsonObject &r) { r["title"] = QJsonValue::Null; }),
         "第 2 条规则（b）的“title”应为字符串。"},
        {"consequence as number", edit(0, [](QJsonObject &r) { r["consequence"] = 2; }),
         "第 1 条规则（a）的“consequence”应为字符串或 null。"},
        {"category with a capital", edit(0, [](QJsonObject &r) { r["category"] = "BigFile"; }),
         "第 1 条规则（a）的“category”取值“BigFile”无法识别，可选值：developer、cache、log、trash、"
         "leftover、bigFile、duplicate、privacy、mail、application、commandLine。"},
        {"unknown risk", edit(0, [](QJsonObject &r) { r["risk"] = "high"; }),
         "第 1 条规则（a）的“risk”取值“high”无法识别，可选值：safe、caution、danger。"},
        {"unknown deleteMode", edit(0, [](QJsonObject &r) { r["deleteMode"] = "shred"; }),
         "第 1 条规则（a）的“deleteMode”取值“shred”无法识别，可选值：trash、permanent。"},
        {"include not a string",
         edit(0,
              [](QJsonObject &r) {
                  // List entries are counted from 1 as well: the 5 is the second entry, and the
                  // message names item 2.
                  r["includes"] = QJsonArray{"~/x", 5};
              }),
         "第 1 条规则（a）的“includes”第 2 项应为字符串。"},
        {"excludes missing", edit(0, [](QJsonObject &r) { r.remove("excludes"); }),
         "第 1 条规则（a）缺少键“excludes”。"},
        {"id missing", edit(1, [](QJsonObject &r) { r.remove("id"); }), "第 2 条规则缺少键“id”。"},
        {"rule not an object", R"({"version":1,"rules":[3]})", "第 1 条规则不是 JSON 对象。"},
        {"rules not a list", R"({"version":1,"rules":{}})", "顶层的“rules”应为数组。"},
        {"top level a list", "[]", "规则表的顶层不是 JSON 对象。"},
        {"not JSON", "{\"version\": 1,", "不是有效的 JSON：第 14 个字符附近有语法错误。"},
    };
    // In the last case the text is 14 characters long and stops after the comma, so the reported
    // position 14 is the end of the input, where another key is due.
    for (const auto &c : cases) {
        const auto decoded = RuleCatalog::decode(c.json);
        ASSERT_FALSE(decoded.hasValue()) << c.name;
        EXPECT_EQ(decoded.error(), c.message) << c.name << ": " << decoded.error().toStdString();
    }
}

TEST(RuleCatalog, LoadReportsEachFailureWithItsUserText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString good = ModelsFixtures::writeFile(dir.filePath("good.json"), bytes(tableObject()));
    const QString empty = ModelsFixtures::writeFile(dir.filePath("empty.json"), R"({"version": 1, "rules": []})");
    const QString broken = ModelsFixtures::writeFile(dir.filePath("broken.json"),
                                                     bytes(withRule(0, [](QJsonObject &r) { r["requires"] = "FDA"; })));
    // A folder at the path exists but cannot be read as a file. That gives a read failure without
    // changing permissions, which would not stop a test run as root.
    QDir(dir.path()).mkdir("folder.json");

    const auto loaded = RuleCatalog::load(good);
    ASSERT_TRUE(loaded.hasValue());
    EXPECT_EQ(loaded->rules.size(), 2);

    // A path with nothing there has a kind of its own, apart from a file that exists but cannot be
    // read or decoded.
    const auto missing = RuleCatalog::load(dir.filePath("absent.json"));
    ASSERT_FALSE(missing.hasValue());
    EXPECT_EQ(missing.error().kind(), RuleCatalog::LoadError::Kind::missingResource);
    EXPECT_EQ(missing.error().description(), "未找到 Rules.json，规则表没有打进 App。");

    // An empty table is its own failure, not wrapped as a decoding failure.
    const auto none = RuleCatalog::load(empty);
    ASSERT_FALSE(none.hasValue());
    EXPECT_EQ(none.error().kind(), RuleCatalog::LoadError::Kind::empty);
    EXPECT_EQ(none.error().description(), "规则表为空。");

    // load() keeps the message decode() gave and puts the decoding prefix in front, so the place
    // at fault still reaches the user.
    const auto bad = RuleCatalog::load(broken);
    ASSERT_FALSE(bad.hasValue());
    EXPECT_EQ(bad.error().kind(), RuleCatalog::LoadError::Kind::decoding);
    EXPECT_EQ(bad.error().description(),
              decodingText("第 1 条规则（a）的“requires”取值“FDA”无法识别，可选值：none、fda、root。"));

    const auto unreadable = RuleCatalog::load(dir.filePath("folder.json"));
    ASSERT_FALSE(unreadable.hasValue());
    EXPECT_EQ(unreadable.error().kind(), RuleCatalog::LoadError::Kind::decoding);
    // Only the start is compared; the reason that follows is left open.
    EXPECT_TRUE(unreadable.error().description().startsWith(decodingText("无法读取文件：")))
        << unreadable.error().description().toStdString();
}

// Whether the pool or the load itself reads the table, the answer is a direct load's.
TEST(RuleCatalogReadAhead, LoadGivesWhatADirectLoadGives)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir(dir.path()).mkdir("folder.json");
    // The cases cover a successful load and each of the three failure kinds, as a failure met
    // during the read-ahead has to reach the user just as a direct load would report it.
    const struct
    {
        const char *name;
        QString path;
    } cases[] = {
        {"good", ModelsFixtures::writeFile(dir.filePath("good.json"), bytes(tableObject()))},
        {"empty", ModelsFixtures::writeFile(dir.filePath("empty.json"), tableWith({}))},
        {"broken", ModelsFixtures::writeFile(dir.filePath("broken.json"), "{\"version\": 1,")},
        {"wrong value", ModelsFixtures::writeFile(dir.filePath("wrong.json"),
                                                  bytes(withRule(0, [](QJsonObject &r) { r["risk"] = "high"; })))},
        {"missing file", dir.filePath("absent.json")},
        {"missing resource", QStringLiteral(":/absent/Rules.json")},
        {"folder", dir.filePath("folder.json")},
    };
    for (const auto &c : cases) {
        // Without the wait the load may come before, during or after the pool's read; with it the
        // result is certainly ready. Both rounds can use the same path because the loads of the
        // first have used up its read-ahead.
        for (const bool waitForPool : {false, true}) {
            const std::string name = std::string(c.name) + (waitForPool ? " (read by the pool)" : "");
            QFuture<void> done = RuleCatalog::readAhead(c.path);
            if (waitForPool)
                done.waitForFinished();
            // The order matters: the first load after readAhead() takes what was read ahead, and
            // the second finds nothing waiting and goes to the path itself.
            const LoadResult ahead = RuleCatalog::load(c.path);
            const LoadResult direct = RuleCatalog::load(c.path);
            expectSameLoad(ahead, direct, name);
            // Waits in the unwaited round too, so that no pool task still reads the file when the
            // next round starts or the temporary folder is removed.
            done.waitForFinished();
        }
    }
}

TEST(RuleCatalogReadAhead, OnlyTheFirstLoadTakesIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = ModelsFixtures::writeFile(dir.filePath("Rules.json"), tableWith({"a", "b"}));

    RuleCatalog::readAhead(path).waitForFinished();
    // Rewritten only after the pool has finished. From here the ids tell the source: a and b come
    // from the read-ahead, c from the file.
    ModelsFixtures::writeFile(path, tableWith({"c"}));
    // A second read-ahead while the first waits keeps the first.
    RuleCatalog::readAhead(path).waitForFinished();
    // The first load takes the stored table although the file has changed since; the second has
    // nothing to take and reads c.
    EXPECT_EQ(ruleIDs(RuleCatalog::load(path)), (QStringList{"a", "b"}));
    EXPECT_EQ(ruleIDs(RuleCatalog::load(path)), QStringList{"c"});

    // Once taken, a new read-ahead reads the file as it is now.
    ModelsFixtures::writeFile(path, tableWith({"d"}));
    // Not waited for on purpose of the check below: the file stays the same until the load
    // returns, so d is right whether the pool or the load reads it.
    RuleCatalog::readAhead(path);
    EXPECT_EQ(ruleIDs(RuleCatalog::load(path)), QStringList{"d"});
    // Whoever read d, nothing of it may be left waiting, or the next load would return d instead
    // of e.
    ModelsFixtures::writeFile(path, tableWith({"e"}));
    EXPECT_EQ(ruleIDs(RuleCatalog::load(path)), QStringList{"e"});

    // A table that has gone since its read-ahead fails on the next load.
    RuleCatalog::readAhead(path).waitForFinished();
    ASSERT_TRUE(QFile::remove(path));
    // The load after the removal still succeeds from the read-ahead. Only the one after that looks
    // for the file and reports it missing.
    EXPECT_EQ(ruleIDs(RuleCatalog::load(path)), QStringList{"e"});
    const LoadResult gone = RuleCatalog::load(path);
    ASSERT_FALSE(gone.hasValue());
    EXPECT_EQ(gone.error().kind(), RuleCatalog::LoadError::Kind::missingResource);
}

// A read-ahead belongs to its path: loading another path neither takes nor drops it, whether that
// load works or fails.
TEST(RuleCatalogReadAhead, LoadsOfOtherPathsLeaveItWaiting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ahead = ModelsFixtures::writeFile(dir.filePath("ahead.json"), tableWith({"a"}));
    const QString other = ModelsFixtures::writeFile(dir.filePath("other.json"), tableWith({"o"}));

    RuleCatalog::readAhead(ahead).waitForFinished();
    // Written after the read-ahead has finished, so a load that gives "a" can only have it from
    // there, and one that gives "changed" has read the file.
    ModelsFixtures::writeFile(ahead, tableWith({"changed"}));
    EXPECT_EQ(ruleIDs(RuleCatalog::load(other)), QStringList{"o"});
    const LoadResult missing = RuleCatalog::load(dir.filePath("absent.json"));
    ASSERT_FALSE(missing.hasValue());
    EXPECT_EQ(missing.error().kind(), RuleCatalog::LoadError::Kind::missingResource);

    EXPECT_EQ(ruleIDs(RuleCatalog::load(ahead)), QStringList{"a"});
    EXPECT_EQ(ruleIDs(RuleCatalog::load(ahead)), QStringList{"changed"});
}

// Loads racing each other and the pool: one of them takes the read-ahead, the others read the
// file; all see the same table.
TEST(RuleCatalogReadAhead, LoadsFromSeveralThreadsAgree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = ModelsFixtures::writeFile(dir.filePath("Rules.json"), bytes(tableObject()));
    // Loaded before the read-ahead starts, so the reference comes from the file and takes nothing
    // away from the threads.
    const LoadResult direct = RuleCatalog::load(path);
    ASSERT_TRUE(direct.hasValue());

    QFuture<void> done = RuleCatalog::readAhead(path);
    // Each thread fills a slot of its own, so no lock is needed. The vector has its full size
    // before the first thread starts and is not resized, which keeps the captured references
    // valid.
    std::vector<std::optional<LoadResult>> results(4);
    {
        // The inner block ends by destroying the jthreads, which joins them. Only after that may
        // the slots be read.
        std::vector<std::jthread> threads;
        for (auto &result : results)
            threads.emplace_back([&result, &path] { result.emplace(RuleCatalog::load(path)); });
    }
    done.waitForFinished();
    for (size_t i = 0; i < results.size(); ++i) {
        ASSERT_TRUE(results[i].has_value());
        expectSameLoad(*results[i], direct, "thread " + std::to_string(i));
    }
}

TEST(RuleCatalog, DecodingFailureTextIsFilledInOnce)
{
    // A "%@" inside the underlying text is not a placeholder any more.
    const auto error = RuleCatalog::LoadError::decoding("键“%@”");
    EXPECT_EQ(error.description(), "规则表解析失败：键“%@”");
}

TEST(RuleCatalog, TextsAreTranslatedBeforeTheyAreFilledIn)
{
    // The override lasts as long as scoped does. The bundle is declared first, so it is destroyed
    // last and outlives the override.
    const LocalizationBundle english(QStringLiteral(":/strings"), {"en-US"});
    LocalizationBundle::ScopedMainOverride scoped(english);
    // Both parts are made under the override: decode() fills in the inner message and
    // description() places it in the outer one. A translation is found by its template, so it has
    // to be looked up before "FDA" or the rule number goes in. The separator between the allowed
    // values changes with the language too.
    const auto decoded = RuleCatalog::decode(bytes(withRule(0, [](QJsonObject &r) { r["requires"] = "FDA"; })));
    ASSERT_FALSE(decoded.hasValue());
    EXPECT_EQ(RuleCatalog::LoadError::decoding(decoded.error()).description(),
              "The rule table could not be read: In rule 1 (a), “requires” has the unknown value “FDA”; "
              "allowed values: none, fda, root.");
    EXPECT_EQ(RuleCatalog::LoadError::empty().description(), "The rule table is empty.");
}

TEST(RuleCatalog, EncodesBackAndOmitsEmptyOptionals)
{
    // Rule b gets values that differ from those of ruleObject(), so a field that encoding drops or
    // writes as a constant would show in the round trip.
    QJsonObject table = withRule(1, [](QJsonObject &r) {
        r.remove("minAgeDays");
        r.remove("consequence");
        r["requires"] = "fda";
        r["category"] = "commandLine";
        r["excludes"] = QJsonArray{"~/a", "*"};
        r["defaultEnabled"] = false;
    });
    const auto decoded = RuleCatalog::decode(bytes(table));
    ASSERT_TRUE(decoded.hasValue());

    const QJsonObject encodedRule = decoded->toJson().value("rules").toArray().at(1).toObject();
    // An empty optional is left out and not written as null, although decode() accepts both forms.
    EXPECT_FALSE(encodedRule.contains("minAgeDays"));
    EXPECT_FALSE(encodedRule.contains("consequence"));
    EXPECT_EQ(encodedRule.value("requires").toString(), "fda");
    // Rule a still has its 7, so the key is dropped only where the value is empty.
    EXPECT_EQ(decoded->toJson().value("rules").toArray().at(0).toObject().value("minAgeDays").toInt(), 7);

    // encode() gives bytes that decode() takes again. Comparing the two catalogs covers the fields
    // not looked at one by one above.
    const auto again = RuleCatalog::decode(decoded->encode());
    ASSERT_TRUE(again.hasValue());
    EXPECT_EQ(*again, *decoded);
}

TEST(RuleCatalog, RulesCompareOverEveryField)
{
    const auto decoded = RuleCatalog::decode(bytes(tableObject()));
    ASSERT_TRUE(decoded.hasValue());
    // Both optionals hold a value here, so resetting minAgeDays or storing an empty consequence is
    // a real change.
    const ScanRule base = decoded->rules.first();
    ScanRule copy = base;
    EXPECT_EQ(copy, base);
    // Equal rules need equal hashes, or a QSet or QHash would miss them. Different rules may share
    // a hash, so that is not checked below.
    EXPECT_EQ(qHash(copy), qHash(base));

    // One edit for each field of the table format. A new field needs an entry here, or a
    // comparison that forgets it goes unnoticed by this test.
    const std::function<void(ScanRule &)> edits[] = {
        [](ScanRule &r) { r.id = "z"; },
        [](ScanRule &r) { r.title = "z"; },
        [](ScanRule &r) { r.category = JunkCategory::log; },
        [](ScanRule &r) { r.risk = Risk::danger; },
        [](ScanRule &r) { r.requirement = RuleRequirement::root; },
        [](ScanRule &r) { r.includes.append("~/z"); },
        [](ScanRule &r) { r.excludes.append("~/z"); },
        [](ScanRule &r) { r.minAgeDays.reset(); },
        [](ScanRule &r) { r.deleteMode = DeleteMode::permanent; },
        [](ScanRule &r) { r.reason = "z"; },
        [](ScanRule &r) { r.consequence = QString(); },
        [](ScanRule &r) { r.defaultEnabled = false; },
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        // Each edit starts from a fresh copy. Edits piled up on one rule would hide a field left
        // out of the comparison, as the earlier changes already make the rules differ.
        ScanRule changed = base;
        edits[i](changed);
        EXPECT_NE(changed, base) << "field " << i;
    }
}

// Raw values match by exact case, and an unknown or empty text gives nullopt, not a default. That
// is what lets decode() report "FDA" as an unknown value.
TEST(RuleCatalog, EnumerationsConvertExactly)
{
    EXPECT_EQ(fromRawValue<RuleRequirement>(u"fda"), RuleRequirement::fda);
    EXPECT_EQ(fromRawValue<RuleRequirement>(u"Fda"), std::nullopt);
    EXPECT_EQ(fromRawValue<RuleRequirement>(u""), std::nullopt);
    EXPECT_EQ(rawValue(RuleRequirement::root), "root");
    EXPECT_EQ(fromRawValue<DeleteMode>(u"permanent"), DeleteMode::permanent);
    EXPECT_EQ(fromRawValue<DeleteMode>(u"Trash"), std::nullopt);
}

TEST(ScanRuleExclusion, PatternsFollowTheirForms)
{
    // The home folder is passed in, so the results do not depend on the account that runs the
    // tests.
    const QString home = "/Users/u";
    // A pattern without a star covers the path itself and what lies beneath it, by whole names:
    // Foo covers Foo/a/b but not FooBar. A star at the end accepts any further text, even none,
    // and crosses slashes. The candidate is standardised first, so Foo/../Bar counts as Bar, but
    // the pattern is not: "/tmp/x/" keeps its slash and matches neither /tmp/x nor /tmp/x/y, and
    // "/" covers the root alone. Case matters.
    const struct
    {
        const char *pattern;
        const char *candidate;
        bool excluded;
    } cases[] = {
        {"~", "/Users/u", true},
        {"~", "/Users/u/Documents/a", true},
        {"~", "/Users/uv", false},
        {"~/Library/Caches/Foo", "/Users/u/Library/Caches/Foo", true},
        {"~/Library/Caches/Foo", "/Users/u/Library/Caches/Foo/a/b", true},
        {"~/Library/Caches/Foo", "/Users/u/Library/Caches/FooBar", false},
        {"~/Library/Caches/Foo", "/Users/u/Library/Caches/Foo/", true},
        {"~/Library/Caches/com.example.*", "/Users/u/Library/Caches/com.example.", true},
        {"~/Library/Caches/com.example.*", "/Users/u/Library/Caches/com.example.tool", true},
        {"~/Library/Caches/com.example.*", "/Users/u/Library/Caches/com.example.tool.agent/x/y", true},
        {"~/Library/Caches/com.example.*", "/Users/u/Library/Caches/com.example", false},
        {"/tmp/x/", "/tmp/x", false},
        {"/tmp/x/", "/tmp/x/y", false},
        {"/", "/", true},
        {"/", "/a", false},
        {"*", "/anything/at/all", true},
        {"*", "/", true},
        {"~/Library/Caches/Bar", "/Users/u/Library/Caches/Foo/../Bar", true},
        {"~/Library/Caches/Foo", "/Users/u/Library/Caches/Foo/../Bar", false},
        {"~/Library/Caches/Foo", "/Users/u/Library/Caches/./Foo/x", true},
        // Only "~" and "~/" expand; the expanded pattern is taken as written.
        {"~Library", "/Users/u/Library", false},
        {"~/Library/../Library/Caches", "/Users/u/Library/Caches", false},
        {"/users/u", "/Users/u", false},
    };
    for (const auto &c : cases) {
        ScanRule rule;
        rule.excludes = {QString::fromUtf8(c.pattern)};
        EXPECT_EQ(rule.isExcluded(QString::fromUtf8(c.candidate), home), c.excluded)
            << c.pattern << " vs " << c.candidate;
    }
}

TEST(ScanRuleExclusion, FirstMatchingPatternWinsAndEmptyListExcludesNothing)
{
    ScanRule rule;
    EXPECT_FALSE(rule.isExcluded("/Users/u/x", "/Users/u"));
    // /Users/u/x/y misses the first pattern and is caught by the second, so the search has to go
    // on after a miss. With the home given as /Users/u/, "~/x" must still become /Users/u/x: a
    // doubled slash would stay in the pattern and match nothing.
    rule.excludes = {"~/a", "~/x"};
    EXPECT_TRUE(rule.isExcluded("/Users/u/x/y", "/Users/u"));
    // A home given with its trailing "/" expands the same way.
    EXPECT_TRUE(rule.isExcluded("/Users/u/x/y", "/Users/u/"));
    EXPECT_FALSE(rule.isExcluded("/Users/u/b", "/Users/u"));
}

// A rule finds something on Linux when one of its includes lies outside the folders only
// macOS lays out; lists show those rules first and keep the table order within each part.
TEST(RuleCatalog, RulesThatReachLinuxLocationsComeFirst)
{
    // One include outside the macOS folders is enough, as "both" shows, and a rule without
    // includes reaches nothing. "lookalike" shows that ~/Library is compared as a whole folder
    // name, so ~/LibraryOld does not belong to it.
    const struct
    {
        const char *id;
        QStringList includes;
        bool reachesLinux;
    } cases[] = {
        {"xcode", {"~/Library/Developer/Xcode/DerivedData/*"}, false},
        {"npm", {"~/.npm/_cacache"}, true},
        {"both", {"~/Library/Caches/Google/Chrome/*", "~/.cache/google-chrome/*"}, true},
        {"system", {"/Library/Logs/*", "/private/var/log/*.log", "/Applications/Foo.app", "~/Applications"}, false},
        {"none", {}, false},
        {"downloads", {"~/Downloads/*.dmg"}, true},
        {"lookalike", {"~/LibraryOld/*"}, true},
    };
    QList<ScanRule> table;
    for (const auto &c : cases) {
        ScanRule rule;
        rule.id = QString::fromLatin1(c.id);
        rule.includes = c.includes;
        EXPECT_EQ(reachesLinuxLocations(rule), c.reachesLinux) << c.id;
        table << rule;
    }
    // The split has to be stable: npm, both, downloads and lookalike keep their table order,
    // followed by xcode, system and none in theirs.
    QStringList order;
    for (const ScanRule &rule : rulesInDisplayOrder(table))
        order << rule.id;
    EXPECT_EQ(order, (QStringList{"npm", "both", "downloads", "lookalike", "xcode", "system", "none"}));
}
