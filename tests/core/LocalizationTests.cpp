/*
 * Checks how a Chinese key becomes a displayed text: which language a bundle picks, where the key
 * is searched and what comes back when no table has it. One group of tests writes small JSON
 * tables to a temporary folder and opens a bundle on it; the later ones read the tables built in
 * under :/strings. The keys are themselves the zh-Hans texts, so that language needs no table in
 * the temporary folder. The main bundle override and the default QLocale outlive a single call, so
 * tests that change them must put them back.
 */
#include "Models/JunkItem.h"
#include "Foundation/Localization.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

// A free void function because ASSERT_TRUE returns without a value, which a constructor such as
// Tables() does not allow. A failed open ends only this helper; the calling test is marked as
// failed but runs on.
void writeTable(const QString &path, const QJsonObject &table)
{
    QFile file(path);
    // Truncate matters when a test rewrites a table: the tail of a longer old file would otherwise
    // stay behind the new JSON and break it.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(table).toJson());
}

// fr.json, en.json and en.extra.json in a temporary folder.
struct Tables
{
    // Deletes the folder when it is destroyed, so a Tables must live as long as lookups through
    // its bundles are made.
    QTemporaryDir dir;

    Tables()
    {
        // Besides one good text, French holds two values that must not be used: an empty one and a
        // number. English has a text for both keys, so the fallback shows.
        writeTable(dir.path() + "/fr.json", {{"甲", "fr-甲"}, {"空", ""}, {"数", 5}});
        writeTable(
            dir.path() + "/en.json",
            {{"甲", "en-甲"}, {"乙", "en-乙"}, {"空", "en-空"}, {"数", "en-数"}, {"两处", "en.json"}, {"都空", ""}});
        writeTable(dir.path() + "/en.extra.json", {{"丙", "en-丙"}, {"两处", "en.extra.json"}, {"都空", ""}});
        // There is no plain "de" table, so this one is found only under its full name with the
        // region.
        writeTable(dir.path() + "/de-CH.json", {{"甲", "de"}});
    }

    LocalizationBundle bundle(QStringList languages, QString development = QStringLiteral("zh-Hans")) const
    {
        return LocalizationBundle(dir.path(), std::move(languages), std::move(development));
    }
};

} // namespace

TEST(Localization, SentinelIsNulAndName)
{
    const QString &sentinel = missingLocalizationSentinel();
    ASSERT_EQ(sentinel.size(), 29);
    EXPECT_EQ(sentinel[0], QChar(u'\0'));
    EXPECT_EQ(sentinel.mid(1), QStringLiteral("corvane.localization.missing"));
}

TEST(Localization, FallsBackFromPreferredToEnglishToKey)
{
    Tables tables;
    const auto french = tables.bundle({"fr-FR"});
    const struct
    {
        const char *key;
        const char *expected;
    } cases[] = {
        {"甲", "fr-甲"},     // in the preferred table
        {"乙", "en-乙"},     // only in English
        {"丙", "en-丙"},     // in an English part table
        {"空", "en-空"},     // empty in French counts as missing
        {"数", "en-数"},     // not a text in French
        {"都空", "都空"},    // empty everywhere
        {"丁", "丁"},        // nowhere
        {"两处", "en.json"}, // the language's main table wins over its parts
    };
    for (const auto &c : cases)
        EXPECT_EQ(localizedText(QString::fromUtf8(c.key), std::nullopt, french), QString::fromUtf8(c.expected))
            << c.key;

    // Unlike localizedText, lookupLocalization stays within the language it is given: English has
    // a text for this key, yet the answer for "fr" is nullopt.
    EXPECT_EQ(lookupLocalization("乙", "fr", french), std::nullopt);
    EXPECT_EQ(lookupLocalization("空", "fr", french), std::nullopt);
    EXPECT_EQ(lookupLocalization("丙", "en", french), QString("en-丙"));
    // A language without a table gives nullopt, just like a missing key.
    EXPECT_EQ(lookupLocalization("甲", "xx", french), std::nullopt);
    EXPECT_EQ(localizedText("甲", QString("en"), french), "en-甲"); // a given language wins
    EXPECT_EQ(localizedText(QString(), std::nullopt, french), QString());
}

TEST(Localization, PreferredLocalizationFollowsUserLanguages)
{
    Tables tables;
    const struct
    {
        QStringList languages;
        const char *preferred;
    } cases[] = {
        {{"fr-FR"}, "fr"},
        {{"en-GB", "fr"}, "en"},
        // the first language the bundle has
        {{"it", "fr-CA"}, "fr"},
        {{"de-CH"}, "de-CH"},
        {{"zh-Hans-CN", "en"}, "zh-Hans"},
        {{"zh-CN"}, "zh-Hans"},
        {{"zh_CN"}, "zh-Hans"},
        {{"ja"}, "zh-Hans"}, // nothing fits: the development language
        {{}, "zh-Hans"},
    };
    // The development language can be chosen although the folder has no zh-Hans.json. For {"it",
    // "fr-CA"}, "it" fits nothing, then "fr-CA" is reduced to "fr", which has a table.
    for (const auto &c : cases)
        EXPECT_EQ(tables.bundle(c.languages).preferredLocalizations(), QStringList{c.preferred})
            << c.languages.join(',').toStdString();
    // Lists just the languages that have files: en.extra.json adds no entry of its own, and
    // zh-Hans is absent.
    EXPECT_EQ(tables.bundle({}).localizations(), (QStringList{"de-CH", "en", "fr"}));
}

TEST(Localization, DevelopmentLanguageAnswersTheKey)
{
    Tables tables;
    const auto chinese = tables.bundle({"zh-Hans-CN"});
    // English does have a text for this key, but the development language answers first with the
    // key itself, so the search never falls through to "en-乙".
    EXPECT_EQ(localizedText("乙", std::nullopt, chinese), "乙");
    EXPECT_EQ(lookupLocalization("乙", "zh-Hans", chinese), QString("乙"));
    EXPECT_EQ(localizedText("乙", QString("zh-Hans"), chinese), "乙");
}

TEST(Localization, WithoutPreferredLocalizationEnglishIsUsed)
{
    Tables tables;
    // With a null development language nothing is left to choose for "ja", so the list is empty
    // and preferredLanguage() falls back to "en".
    const auto bundle = tables.bundle({"ja"}, QString());
    EXPECT_TRUE(bundle.preferredLocalizations().isEmpty());
    EXPECT_EQ(bundle.preferredLanguage(), "en");
    EXPECT_EQ(localizedText("乙", std::nullopt, bundle), "en-乙");
    EXPECT_EQ(localizedText("丁", std::nullopt, bundle), "丁");

    // Here even the English fallback has no table, which leaves the key as the last answer.
    QTemporaryDir empty;
    const LocalizationBundle nothing(empty.path(), {"fr"}, QString());
    EXPECT_EQ(localizedText("甲", std::nullopt, nothing), "甲");
}

TEST(Localization, EnglishPreferredMissingKeyGivesTheKey)
{
    Tables tables;
    const auto english = tables.bundle({"en-US"});
    EXPECT_EQ(english.preferredLocalizations(), QStringList{"en"});
    EXPECT_EQ(localizedText("丁", std::nullopt, english), "丁");
    EXPECT_EQ(localizedText("甲", std::nullopt, english), "en-甲");
}

TEST(Localization, ChangedTableOnDiskIsReread)
{
    Tables tables;
    const auto english = tables.bundle({"en"});
    // Looking up before the rewrite gives the bundle a chance to load the old table; without it
    // the next check would not prove a reread.
    EXPECT_EQ(localizedText("乙", std::nullopt, english), "en-乙");
    writeTable(tables.dir.path() + "/en.json", {{"乙", "changed and longer"}});
    EXPECT_EQ(localizedText("乙", std::nullopt, english), "changed and longer");
    // Now a new part file appears while en.json stays as it is, so noticing changes in files
    // already read is not enough.
    writeTable(tables.dir.path() + "/en.more.json", {{"戊", "en-戊"}});
    EXPECT_EQ(localizedText("戊", std::nullopt, english), "en-戊");
}

TEST(Localization, LookupsFromManyThreadsAgree)
{
    Tables tables;
    const auto french = tables.bundle({"fr"});
    // The threads only count mismatches, and the check itself runs once on the main thread. Each
    // of the 8 threads makes 200 rounds with one English fallback and one direct French hit.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                if (localizedText("乙", std::nullopt, french) != "en-乙"
                    || localizedText("甲", std::nullopt, french) != "fr-甲")
                    ++wrong;
            }
        });
    }
    // The lambdas hold references to french and wrong, so all threads must end before the count is
    // read and the locals go away.
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(Localization, MainBundleOverrideReachesModelTitles)
{
    // No table exists here, so "en" does not fit and the development language answers with the
    // Chinese keys.
    QTemporaryDir empty;
    {
        const LocalizationBundle none(empty.path(), {"en"}, QStringLiteral("zh-Hans"));
        // Declared after its bundle and therefore destroyed first. The inner block ends this
        // override before the next one starts.
        LocalizationBundle::ScopedMainOverride scoped(none);
        EXPECT_EQ(title(JunkCategory::cache), "应用缓存");
        EXPECT_EQ(title(Risk::danger), "谨慎");
    }
    const LocalizationBundle shipped(QStringLiteral(":/strings"), {"en-US"});
    LocalizationBundle::ScopedMainOverride scoped(shipped);
    EXPECT_EQ(title(JunkCategory::cache), "App Caches");
    // Compares addresses: the main bundle is the very object passed in, not a copy, so that object
    // must outlive the override.
    EXPECT_EQ(&LocalizationBundle::main(), &shipped);
}

// Every shipped table is an object of non-empty texts whose placeholders match the key's.
TEST(Localization, ShippedTablesKeepPlaceholders)
{
    static const QRegularExpression specifier(
        QStringLiteral("%(?:(\\d+)\\$)?[-+ 0]*\\d*(?:\\.\\d*)?(?:hh|h|ll|l|q|z|j|t|L)?([@dDiuUfFeEgGxXsScCp])"));
    // Reduces a text to its sorted conversion letters. Positions, widths and length modifiers are
    // dropped, so "%2$lld of %1$@" and "%@ %d" both give "@", "d", and a translation may reorder
    // its arguments.
    const auto placeholders = [](const QString &text) {
        QStringList out;
        QString stripped = text;
        // Escaped percent signs must go first: in "100%% done" the second % followed by " d" would
        // otherwise count as a "d" placeholder.
        stripped.replace(QStringLiteral("%%"), QString());
        for (auto it = specifier.globalMatch(stripped); it.hasNext();)
            out << it.next().captured(2);
        std::sort(out.begin(), out.end());
        return out;
    };
    int tablesSeen = 0;
    for (QDirIterator it(QStringLiteral(":/strings"), {QStringLiteral("*.json")}); it.hasNext();) {
        const QString path = it.next();
        ++tablesSeen;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        QJsonParseError error;
        const auto doc = QJsonDocument::fromJson(file.readAll(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError)
            << path.toStdString() << ": " << error.errorString().toStdString();
        ASSERT_TRUE(doc.isObject()) << path.toStdString();
        const QJsonObject table = doc.object();
        for (auto entry = table.begin(); entry != table.end(); ++entry) {
            ASSERT_TRUE(entry.value().isString()) << path.toStdString() << ": " << entry.key().toStdString();
            EXPECT_FALSE(entry.value().toString().isEmpty()) << path.toStdString() << ": " << entry.key().toStdString();
            // The key is the source text, so its placeholders are the reference. EXPECT lets the
            // loop go on and report further bad entries in the same run.
            EXPECT_EQ(placeholders(entry.value().toString()), placeholders(entry.key()))
                << path.toStdString() << ": " << entry.key().toStdString();
        }
    }
    // Without this, a folder with no tables would skip the loop and pass.
    EXPECT_GE(tablesSeen, 1);
}

// The built-in tables keep each bundle's language choice; bundles never share one, and a
// change of the default locale or an explicit reset chooses again.
TEST(Localization, KeptLanguageChoiceBelongsToItsBundle)
{
    const LocalizationBundle english(QStringLiteral(":/strings"), {QStringLiteral("en-GB")});
    const LocalizationBundle chinese(QStringLiteral(":/strings"), {QStringLiteral("zh-Hans-CN")});
    const LocalizationBundle unknown(QStringLiteral(":/strings"), {QStringLiteral("xx")});
    // The second round asks again once a choice may have been kept. Asking the three bundles in
    // turn over the same folder would expose a choice shared between them.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(english.preferredLanguage(), QStringLiteral("en"));
        EXPECT_EQ(chinese.preferredLanguage(), QStringLiteral("zh-Hans"));
        EXPECT_EQ(unknown.preferredLanguage(), QStringLiteral("zh-Hans"));
    }

    // A default-constructed QLocale copies the current default, which is process-wide and has to
    // be restored for the tests that follow.
    const QLocale before;
    // The languages were passed in explicitly, so a French default must not change either answer.
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    EXPECT_EQ(english.preferredLanguage(), QStringLiteral("en"));
    EXPECT_EQ(chinese.preferredLanguage(), QStringLiteral("zh-Hans"));
    QLocale::setDefault(before);

    LocalizationBundle::resetPreferredLanguages();
    EXPECT_EQ(english.preferredLanguage(), QStringLiteral("en"));
    EXPECT_EQ(english.preferredLanguage(), english.preferredLocalizations().value(0));
}

// The kept language choice is only a shortcut: after every locale change and reset the
// lookup answers what a fresh choice answers, for the main bundle and for others.
TEST(Localization, KeptChoiceAnswersLikeAFreshOneAcrossLocaleChangesAndResets)
{
    const QString key = QStringLiteral("应用缓存");
    const LocalizationBundle english(QStringLiteral(":/strings"), {QStringLiteral("en-US")});
    const LocalizationBundle chinese(QStringLiteral(":/strings"), {QStringLiteral("zh-CN")});
    const LocalizationBundle unknown(QStringLiteral(":/strings"), {QStringLiteral("xx")});
    // For "xx" the development language is chosen, not English, so the expected answer is the key.
    const struct
    {
        const LocalizationBundle *bundle;
        QString answer;
    } bundles[] = {{&english, QStringLiteral("App Caches")}, {&chinese, key}, {&unknown, key}};
    const QLocale before;
    // The first step does nothing, so the untouched state is checked too. The last one restores
    // the default locale, and a failed EXPECT does not keep the loop from reaching it.
    const std::function<void()> steps[] = {
        [] {},
        [] { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); },
        [] { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); },
        [] { LocalizationBundle::resetPreferredLanguages(); },
        [&before] { QLocale::setDefault(before); },
    };
    for (std::size_t step = 0; step < std::size(steps); ++step) {
        steps[step]();
        for (const auto &b : bundles) {
            SCOPED_TRACE(testing::Message()
                         << "step " << step << " " << b.bundle->userLanguages().join(',').toStdString());
            // The default "en" mirrors what preferredLanguage() answers when the list is empty.
            const QString fresh = b.bundle->preferredLocalizations().value(0, QStringLiteral("en"));
            EXPECT_EQ(b.bundle->preferredLanguage(), fresh);
            EXPECT_EQ(localizedText(key, std::nullopt, *b.bundle), b.answer);
            // Lasts until the end of this pass, so each bundle in turn is the main one and the
            // call without a bundle argument must agree with the explicit call above.
            const LocalizationBundle::ScopedMainOverride asMain(*b.bundle);
            EXPECT_EQ(localizedText(key), b.answer);
        }
    }
}
