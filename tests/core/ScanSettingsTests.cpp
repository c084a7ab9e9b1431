/*
 * Pins down the behaviour of the scan settings model: how many extra stages a configuration adds,
 * which paths it excludes, how custom rules and exclusions travel through JSON, and how folder
 * choices and scan scope follow the home directory. Most tests walk a table of inputs and expected
 * results, and each failure message names the row. Two builders supply rules and exclusions with
 * fresh ids, and a small parser turns literals into the JSON values that the decoders take. Tests
 * that depend on the home folder install a scoped override first, so the real account running them
 * does not affect the result.
 */
#include "Models/ScanSettings.h"

#include "Models/PersonalFolderNames.h"
#include "Platform/HomeFolder.h"
#include "Platform/UserDirs.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Path and age are fixed and the id is random, so a test using this helper can rely only on the
// enabled flag it passes in.
CustomScanRule folderRule(bool enabled)
{
    return CustomScanRule{QUuid::createUuid(), "/Users/u/Projects", 30, enabled};
}

ScanExclusion exclusion(const QString &path, bool subdirectories)
{
    return ScanExclusion{QUuid::createUuid(), path, subdirectories};
}

// Accepts either top-level form, because the list decoders take an array and the single decoders
// an object. Text that is not valid JSON gives a null document and so comes back as an empty
// object, not as an error. A typo in a row that expects rejection would therefore still be
// rejected, but for the wrong reason.
QJsonValue parse(const char *json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

} // namespace

TEST(ScanSettings, ExtraStageCountCountsEachStageOnce)
{
    ScanSettings none;
    // A non-empty rule list is not enough to add a stage: with every rule disabled the count stays
    // 0, and including containers adds nothing either.
    none.customScanRules = {folderRule(false), folderRule(false)};
    none.includeContainers = true;
    EXPECT_EQ(none.extraStageCount(), 0);

    ScanSettings all;
    all.largeFileRoots = {"/Users/u/Downloads", "/Users/u/Movies"};
    all.duplicateRoots = {"/Users/u/Documents"};
    all.scanAppLeftovers = true;
    all.customScanRules = {folderRule(true), folderRule(false), folderRule(true)};
    // Stages are counted per kind, not per entry: two large-file folders give 1, the duplicate
    // folder 1, leftovers 1, and the two enabled rules out of three together 1, making 4.
    EXPECT_EQ(all.extraStageCount(), 4);

    ScanSettings some;
    some.duplicateRoots = {"/x"};
    some.customScanRules = {folderRule(false), folderRule(true)};
    EXPECT_EQ(some.extraStageCount(), 2);
}

TEST(ScanSettings, ExclusionsMatchStandardisedPaths)
{
    // Both sides are normalised before comparison, so "/Users/u/x/../Work" matches "/Users/u/Work"
    // and a trailing slash is ignored. A deep exclusion must end at a path separator, which keeps
    // "/Users/u/Workshop" outside "/Users/u/Work". Matching is case-sensitive, "~" is not
    // expanded, and a deep exclusion of "/" covers just "/" itself.
    const struct
    {
        const char *excluded;
        bool subdirectories;
        const char *tested;
        bool result;
    } cases[] = {
        {"/Users/u/Work", false, "/Users/u/Work", true},
        {"/Users/u/Work", false, "/Users/u/Work/a.txt", false},
        {"/Users/u/Work", true, "/Users/u/Work", true},
        {"/Users/u/Work", true, "/Users/u/Work/deep/a.txt", true},
        {"/Users/u/Work", true, "/Users/u/Workshop", false},
        {"/Users/u/Work", true, "/Users/u/Workshop/a", false},
        {"/", true, "/", true},
        {"/", true, "/etc", false},
        {"/Users/u/./Work/", true, "/Users/u/Work/a", true},
        {"/Users/u/x/../Work", false, "/Users/u/Work", true},
        {"/Users/u/Work", false, "/Users/u/Work/", true},
        {"/Users/u/Work", true, "/Users/u/Work/sub/../b", true},
        {"/Users/u/Work", true, "/Users/u/work/a", false},
        {"~/Work", true, "/Users/u/Work", false},
    };
    for (const auto &c : cases) {
        // Settings are rebuilt for each row, so an exclusion from an earlier row cannot make a
        // later one match.
        ScanSettings settings;
        settings.exclusions = {exclusion(QString::fromUtf8(c.excluded), c.subdirectories)};
        EXPECT_EQ(settings.isExcluded(QString::fromUtf8(c.tested)), c.result)
            << c.excluded << (c.subdirectories ? " (deep) " : " ") << c.tested;
    }
    EXPECT_FALSE(ScanSettings{}.isExcluded("/Users/u/Work"));

    ScanSettings several;
    several.exclusions = {exclusion("/a", false), exclusion("/b", true)};
    // The match comes from the second entry, so the search has to go on after "/a" fails to match.
    // The deep flag belongs to its own entry: "/b" being deep does not extend "/a" to "/a/c".
    EXPECT_TRUE(several.isExcluded("/b/c"));
    EXPECT_FALSE(several.isExcluded("/a/c"));
}

TEST(ScanSettings, EqualityComparesListsInOrderAndTheSetAsASet)
{
    ScanSettings a;
    a.largeFileRoots = {"/x", "/y"};
    a.disabledRuleIDs = {"r1", "r2"};
    ScanSettings b = a;
    // Reordering the disabled rule ids leaves the settings equal, while reordering the folder list
    // below makes them differ.
    b.disabledRuleIDs = {"r2", "r1"};
    EXPECT_EQ(a, b);
    b.largeFileRoots = {"/y", "/x"};
    EXPECT_NE(a, b);
}

TEST(CustomScanRule, RoundTripsWithUpperCaseIdentifier)
{
    // The id is given in lower case on purpose: QUuid prints lower case by default, so the
    // upper-case text expected below shows that the encoder converts it.
    const CustomScanRule rule{QUuid::fromString(QStringLiteral("6ba7b810-9dad-11d1-80b4-00c04fd430c8")),
                              "/Users/u/Projects", 14, false};
    const QJsonObject json = rule.toJson();
    EXPECT_EQ(json.value("id").toString(), "6BA7B810-9DAD-11D1-80B4-00C04FD430C8");
    EXPECT_EQ(json.value("path").toString(), "/Users/u/Projects");
    EXPECT_EQ(json.value("minAgeDays").toInteger(), 14);
    // The fallback passed to toBool is the opposite of the expected value, so a missing or
    // non-boolean key fails here instead of passing as false.
    EXPECT_EQ(json.value("enabled").toBool(true), false);
    EXPECT_EQ(CustomScanRule::fromJson(json), rule);

    const QList<CustomScanRule> list{rule, folderRule(true)};
    EXPECT_EQ(CustomScanRule::listFromJson(CustomScanRule::listToJson(list)), list);
}

TEST(CustomScanRule, DecodingIsStrict)
{
    // Every key is required and must have its exact JSON type: 1 is no boolean, "3" no number, and
    // 2.5 no whole number of days. Unknown keys are tolerated. Ids may be in either case but need
    // dashes and no braces. The nil id must decode, and since QUuid also returns a null value for
    // malformed text, a null result alone cannot signal failure.
    const struct
    {
        const char *name;
        const char *json;
        bool decodes;
    } cases[] = {
        {"complete", R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","path":"/p","minAgeDays":3,"enabled":true})",
         true},
        {"lower-case id", R"({"id":"6ba7b810-9dad-11d1-80b4-00c04fd430c8","path":"/p","minAgeDays":3,"enabled":true})",
         true},
        {"extra key",
         R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","path":"/p","minAgeDays":3,"enabled":true,"x":1})", true},
        {"nil uuid", R"({"id":"00000000-0000-0000-0000-000000000000","path":"/p","minAgeDays":0,"enabled":true})",
         true},
        {"no enabled", R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","path":"/p","minAgeDays":3})", false},
        {"no path", R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","minAgeDays":3,"enabled":true})", false},
        {"no id", R"({"path":"/p","minAgeDays":3,"enabled":true})", false},
        {"no minAgeDays", R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","path":"/p","enabled":true})", false},
        {"enabled as number", R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","path":"/p","minAgeDays":3,"enabled":1})",
         false},
        {"fractional age",
         R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","path":"/p","minAgeDays":2.5,"enabled":true})", false},
        {"age as text", R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","path":"/p","minAgeDays":"3","enabled":true})",
         false},
        {"path null", R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","path":null,"minAgeDays":3,"enabled":true})",
         false},
        {"braced id", R"({"id":"{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}","path":"/p","minAgeDays":3,"enabled":true})",
         false},
        {"id without dashes", R"({"id":"6BA7B8109DAD11D180B400C04FD430C8","path":"/p","minAgeDays":3,"enabled":true})",
         false},
        {"id not hex", R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430CG","path":"/p","minAgeDays":3,"enabled":true})",
         false},
        {"id too short", R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C","path":"/p","minAgeDays":3,"enabled":true})",
         false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CustomScanRule::fromJson(parse(c.json)).has_value(), c.decodes) << c.name;
}

TEST(CustomScanRule, ListDecodingIsAllOrNothing)
{
    const auto good = CustomScanRule::listFromJson(parse(
        R"([{"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","path":"/a","minAgeDays":1,"enabled":true},
            {"id":"6BA7B811-9DAD-11D1-80B4-00C04FD430C8","path":"/b","minAgeDays":2,"enabled":false}])"));
    // Must stop the test on failure, because the lines below dereference the optional.
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ(good->size(), 2);
    EXPECT_EQ(good->at(1).path, "/b");

    // The second entry lacks "enabled", and that discards the valid first entry too; no partial
    // list is returned.
    EXPECT_EQ(CustomScanRule::listFromJson(parse(
                  R"([{"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","path":"/a","minAgeDays":1,"enabled":true},
                      {"id":"6BA7B811-9DAD-11D1-80B4-00C04FD430C8","path":"/b","minAgeDays":2}])")),
              std::nullopt);
    EXPECT_EQ(CustomScanRule::listFromJson(parse(R"({"id":"x"})")), std::nullopt);
    // An empty array is a valid, empty list, distinct from the nullopt that a non-array value
    // gives.
    EXPECT_EQ(CustomScanRule::listFromJson(parse("[]")), QList<CustomScanRule>{});
}

TEST(ScanExclusion, RoundTripsAndDecodesStrictly)
{
    const ScanExclusion excluded{QUuid::createUuid(), "/Users/u/Work", false};
    const QJsonObject json = excluded.toJson();
    // The id is random, so its case is checked by comparing the text with its own upper-case form.
    EXPECT_EQ(json.value("id").toString(), json.value("id").toString().toUpper());
    EXPECT_EQ(json.value("includesSubdirectories").toBool(true), false);
    EXPECT_EQ(ScanExclusion::fromJson(json), excluded);

    const struct
    {
        const char *name;
        const char *json;
        bool decodes;
    } cases[] = {
        {"complete", R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","path":"/p","includesSubdirectories":true})",
         true},
        {"missing flag", R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","path":"/p"})", false},
        {"flag as text", R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","path":"/p","includesSubdirectories":"true"})",
         false},
        {"bad id", R"({"id":"not-a-uuid","path":"/p","includesSubdirectories":true})", false},
        {"path as number", R"({"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","path":1,"includesSubdirectories":true})",
         false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ScanExclusion::fromJson(parse(c.json)).has_value(), c.decodes) << c.name;

    // As with rules, one malformed id rejects the whole list.
    EXPECT_EQ(ScanExclusion::listFromJson(parse(
                  R"([{"id":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8","path":"/p","includesSubdirectories":true},
                      {"id":"bad","path":"/q","includesSubdirectories":true}])")),
              std::nullopt);
}

TEST(LargeFileRoot, TextsTitlesAndFolders)
{
    // Has to stay in scope while the loop runs, since the expected folders are all built on this
    // home path.
    HomeFolder::ScopedOverride home("/Users/u");
    const struct
    {
        LargeFileRoot root;
        const char *text;
        const char *title;
        const char *folder;
    } cases[] = {
        {LargeFileRoot::downloads, "downloads", "下载", "/Users/u/Downloads"},
        {LargeFileRoot::desktop, "desktop", "桌面", "/Users/u/Desktop"},
        {LargeFileRoot::movies, "movies", "视频", "/Users/u/Movies"},
        {LargeFileRoot::pictures, "pictures", "图片", "/Users/u/Pictures"},
        {LargeFileRoot::documents, "documents", "文档", "/Users/u/Documents"},
    };
    // The loop indexes the enum's case list by table position, so a size mismatch has to end the
    // test first. Adding an enumerator fails here until a row is added, and rows must keep the
    // enum's order.
    ASSERT_EQ(allCases<LargeFileRoot>().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto &c = cases[i];
        EXPECT_EQ(allCases<LargeFileRoot>()[i], c.root);
        EXPECT_EQ(rawValue(c.root), c.text);
        EXPECT_EQ(fromRawValue<LargeFileRoot>(QString::fromUtf8(c.text)), c.root);
        EXPECT_EQ(title(c.root), QString::fromUtf8(c.title));
        EXPECT_EQ(folder(c.root), c.folder);
    }
    // Raw values are case-sensitive: "downloads" decodes, "Downloads" does not.
    EXPECT_EQ(fromRawValue<LargeFileRoot>(u"Downloads"), std::nullopt);
    EXPECT_EQ(defaultLargeFileRoots(),
              (QSet<LargeFileRoot>{LargeFileRoot::downloads, LargeFileRoot::desktop, LargeFileRoot::movies}));
}

// The large-file choices carry the names the desktop gives the folders: the configured,
// possibly localised user dirs, else the usual names.
TEST(LargeFileRoot, TitlesFollowTheConfiguredUserDirs)
{
    // The second argument replaces $HOME, so documents resolve to /home/u/Work/Papers and the
    // title is the last component, "Papers". The desktop entry points at the home folder itself,
    // which counts as having no such folder, so its title falls back to the usual name.
    const QMap<QString, QString> userDirs =
        UserDirs::parse("XDG_VIDEOS_DIR=\"$HOME/视频\"\nXDG_DOCUMENTS_DIR=\"$HOME/Work/Papers\"\n"
                        "XDG_DESKTOP_DIR=\"$HOME/\"\n",
                        QStringLiteral("/home/u"));
    EXPECT_EQ(title(LargeFileRoot::movies, userDirs), QStringLiteral("视频"));
    EXPECT_EQ(title(LargeFileRoot::documents, userDirs), QStringLiteral("Papers"));
    EXPECT_EQ(title(LargeFileRoot::desktop, userDirs), QStringLiteral("桌面"));  // turned off
    EXPECT_EQ(title(LargeFileRoot::pictures, userDirs), QStringLiteral("图片")); // not configured
    EXPECT_EQ(title(LargeFileRoot::movies, {}), QStringLiteral("视频"));
}

TEST(ScanScope, SandboxIsJudgedByTheRealHomePath)
{
    // A home counts as sandboxed only with a component below Library/Containers; the directory
    // itself, with or without a trailing slash, does not qualify. The comparison is
    // case-sensitive.
    const struct
    {
        const char *home;
        bool sandboxed;
    } cases[] = {
        {"/Users/u/Library/Containers/com.quellmarch.corva/Data", true},
        {"/Users/u/Library/Containers/x", true},
        {"/Users/u/Library/Containers", false},
        {"/Users/u/Library/Containers/", false},
        {"/Users/u", false},
        {"/Users/u/library/containers/x", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(isSandboxed(QString::fromUtf8(c.home)), c.sandboxed) << c.home;
        // The path is first judged as an argument, then through the override, which the calls
        // without arguments read. Declaring it inside the loop body limits it to one row.
        HomeFolder::ScopedOverride home(QString::fromUtf8(c.home));
        EXPECT_EQ(isSandboxed(), c.sandboxed) << c.home;
        EXPECT_EQ(currentScanScope(), c.sandboxed ? ScanScope::user : ScanScope::disk) << c.home;
    }
    EXPECT_EQ(rawValue(ScanScope::user), "user");
    EXPECT_EQ(rawValue(ScanScope::disk), "disk");
}
