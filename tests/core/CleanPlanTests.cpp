#include "Services/CleanerEngine.h"
#include "Foundation/TextFormat.h"
#include "support/CleanerFixtures.h"
#include "support/PolicyFixtures.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <ostream>

// googletest finds this printer through the argument's own namespace. QString lives in the global
// one, so moving the function into the unnamed namespace below would hide it, and failed
// comparisons would no longer show the text in quotes.
static void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Answers "symbolic link" for chosen paths and fails the attribute read of others, where a
// real fixture cannot show one check alone.
class CleanerStandInFileManager : public CleanFileManager
{
public:
    using CleanFileManager::CleanFileManager;

    // Lookup is by exact string, so entries have to be full paths spelled the way the engine
    // passes them, not paths relative to the home folder.
    QSet<QString> reportedAsLinks;
    QSet<QString> unreadable;

    // A listed path is answered before the disk is touched, so it counts as a link even when
    // nothing exists there. The case "3 before 4" depends on this.
    std::optional<bool> isSymbolicLink(const QString &path) const override
    {
        if (reportedAsLinks.contains(path))
            return true;
        return CleanFileManager::isSymbolicLink(path);
    }

    // A listed path fails with EACCES although the file is really there, which separates "cannot
    // be read" from "does not exist". Other paths get their real attributes.
    Expected<FileStat::Info, PlatformError> attributes(const QString &path) const override
    {
        if (unreadable.contains(path))
            return Unexpected{PlatformError::fromErrno(EACCES, PlatformError::FileOperation::read, path)};
        return CleanFileManager::attributes(path);
    }
};

// The expected reasons pass through cleanerText at the moment of the call, so they are looked up
// under the same conditions as the engine's own text instead of being frozen at start-up.
QString protectedText()
{
    return cleanerText("受保护路径，已跳过");
}
// Differs from symbolicLinkText, which is for an item that the file manager itself reports as a
// link. Keeping the two apart lets a case show which check spoke.
QString linkInPathText()
{
    return cleanerText("路径包含符号链接，已跳过");
}
QString removedText()
{
    return cleanerText("已被移除");
}
QString symbolicLinkText()
{
    return cleanerText("符号链接，已跳过");
}
QString overlapText()
{
    return cleanerText("路径与其他所选项目重叠，已跳过");
}
// The identifier takes the place of %@, so a comparison fails if the right check names the wrong
// application.
QString appRunning(const QString &identifier)
{
    return formatText(cleanerText("App 正在运行（%@），跳过"), {identifier});
}
QString indexerRunning(const QString &indexer)
{
    return formatText(cleanerText("索引程序正在运行（%@），跳过"), {indexer});
}
// Shared by the developer and AI tool checks, so the name inside the text is what tells which
// process was matched.
QString processRunning(const QString &name)
{
    return formatText(cleanerText("相关进程正在运行（%@），请退出后重新扫描或清理。"), {name});
}

// Builds a process record whose path follows from its name: "claude" gives /usr/bin/claude. The
// last two fields stay empty and false, so a match can rest on the name and path alone.
AIToolCachePolicy::ProcessSignature process(const QString &name)
{
    return AIToolCachePolicy::ProcessSignature{name, QStringLiteral("/usr/bin/") + name, {}, false};
}

// The rows fill this struct by position. Moving a field or adding one in the middle shifts the
// values of the rows below, so new fields belong at the end or need each row changed.
struct PreflightCase
{
    // The leading number is the position of the check that decides the case. It appears in the
    // trace of a failed expectation.
    const char *name;
    QString place; // below the home folder
    QString ruleID;
    // May be left empty. The test then creates nothing, which is how the cases for a missing item
    // are made.
    std::function<void(CleanerFixtureHome &)> setUp;
    // Names of running applications as the caller supplies them, separate from the process lists
    // below that come from the providers.
    QSet<QString> running;
    // An empty set means it is known that nothing runs, while nullopt means the state could not be
    // found out. The engine treats the two differently, so the default is the harmless empty set.
    std::optional<QSet<QString>> developerProcesses = QSet<QString>{};
    std::optional<QList<AIToolCachePolicy::ProcessSignature>> aiProcesses =
        QList<AIToolCachePolicy::ProcessSignature>{};
    bool reportAsLink = false; // the file manager calls the item a symbolic link
    // No value means the item is allowed. The field must always hold a function, because the test
    // calls it without testing it first.
    std::function<std::optional<QString>()> expected;
};

// The path is captured by value, since the returned function runs long after the argument has gone
// out of scope.
std::function<void(CleanerFixtureHome &)> file(const QString &relative)
{
    return [relative](CleanerFixtureHome &home) { home.writeFile(relative); };
}

// A rule tied to no tool. A refusal under it therefore comes from the item's place, its state or
// what is running, not from the rule.
const QString generic = QStringLiteral("cache.fixture");
const QString pipRule = QStringLiteral("dev.python.pip-cache");

// Turns a text function into the form the table expects and delays the call until the case runs.
// The function is captured by value so that a lambda passed as a temporary stays alive.
std::function<std::optional<QString>()> reason(std::function<QString()> text)
{
    return [text] { return std::optional<QString>(text()); };
}
const std::function<std::optional<QString>()> allowed = [] { return std::optional<QString>(); };

// One row per check, each with an item that fails that check only, then items that fail two
// checks and must report the earlier one.
QList<PreflightCase> preflightCases()
{
    QList<PreflightCase> cases;
    // The file is reachable as via/x, and the link is a parent folder, not the item. The item
    // exists and lies in a cache folder, so the link is the one thing wrong with it.
    const auto linkedFolder = [](CleanerFixtureHome &home) {
        home.writeFile(QStringLiteral("Library/Caches/real/x"));
        home.makeLink(home.path(QStringLiteral("Library/Caches/real")), QStringLiteral("Library/Caches/via"));
    };

    // Each check alone.
    cases << PreflightCase{
        "1 link in the path", QStringLiteral("Library/Caches/via/x"),       generic, linkedFolder,          {},
        QSet<QString>{},      QList<AIToolCachePolicy::ProcessSignature>{}, false,   reason(linkInPathText)};
    // The file is created so that "already removed" cannot be the reason. Its place alone must
    // cause the refusal.
    cases << PreflightCase{"2 protected place",
                           QStringLiteral("Documents/notes.txt"),
                           generic,
                           file(QStringLiteral("Documents/notes.txt")),
                           {},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           reason(protectedText)};
    // An ordinary file lying directly in the home folder is refused, even though no protected
    // folder is involved.
    cases << PreflightCase{"2 direct child of home",
                           QStringLiteral("loose.txt"),
                           generic,
                           file(QStringLiteral("loose.txt")),
                           {},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           reason(protectedText)};
    // No setup, so nothing exists at a place that would otherwise be acceptable.
    cases << PreflightCase{"3 nothing there",
                           QStringLiteral("Library/Caches/gone"),
                           generic,
                           {},
                           {},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           reason(removedText)};
    cases << PreflightCase{"4 item reported as a link",
                           QStringLiteral("Library/Caches/app/data"),
                           generic,
                           file(QStringLiteral("Library/Caches/app/data")),
                           {},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           true,
                           reason(symbolicLinkText)};
    // The pip rule is applied to a folder that does not belong to pip. A tool rule does not open
    // places outside that tool's own cache.
    cases << PreflightCase{"5 developer rule outside its units",
                           QStringLiteral("Library/Caches/other/x"),
                           pipRule,
                           file(QStringLiteral("Library/Caches/other/x")),
                           {},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           reason(protectedText)};
    // The file inside is there to make the pip folder exist. The cache root as a whole is refused,
    // whereas http/a inside it is accepted under the pip rule in a later case.
    cases << PreflightCase{"6 developer root itself",
                           QStringLiteral("Library/Caches/pip"),
                           generic,
                           file(QStringLiteral("Library/Caches/pip/selfcheck.json")),
                           {},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           reason(protectedText)};
    // Of the two processes, bash is no obstacle and python3.12 is, so a versioned interpreter name
    // has to match. The message carries the name as it was found, version included.
    cases << PreflightCase{"6 developer process running",
                           QStringLiteral("Library/Caches/pip/http/a"),
                           pipRule,
                           file(QStringLiteral("Library/Caches/pip/http/a")),
                           {},
                           QSet<QString>{QStringLiteral("bash"), QStringLiteral("python3.12")},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           reason([] { return processRunning(QStringLiteral("python3.12")); })};
    // Same item as above, but the process list is unavailable. Unknown must lead to a skip with
    // its own text and must not be read as "nothing runs".
    cases << PreflightCase{"6 developer processes unknown",
                           QStringLiteral("Library/Caches/pip/http/a"),
                           pipRule,
                           file(QStringLiteral("Library/Caches/pip/http/a")),
                           {},
                           std::nullopt,
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           reason([] { return cleanerText("无法确认开发工具运行状态，已跳过；请稍后重新扫描。"); })};
    // The rule is generic and the provider reports no process, so the refusal comes from the place
    // together with the caller's set. The text is the one for applications, not the one for
    // processes.
    cases << PreflightCase{"6 developer app in the caller's running set",
                           QStringLiteral("Library/Caches/org.swift.swiftpm/repositories/r"),
                           generic,
                           file(QStringLiteral("Library/Caches/org.swift.swiftpm/repositories/r")),
                           {QStringLiteral("com.apple.dt.Xcode")},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           reason([] { return appRunning(QStringLiteral("com.apple.dt.Xcode")); })};
    // The counterpart of the python3.12 case: with bash alone running, the same item passes.
    cases << PreflightCase{"6 developer unit while nothing runs",
                           QStringLiteral("Library/Caches/pip/http/a"),
                           pipRule,
                           file(QStringLiteral("Library/Caches/pip/http/a")),
                           {},
                           QSet<QString>{QStringLiteral("bash")},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           allowed};
    // The file lies in a tool's data folder, not in a cache. It is refused although nothing is
    // running.
    cases << PreflightCase{"7 AI tool data folder",
                           QStringLiteral(".codex/sessions/s.json"),
                           generic,
                           file(QStringLiteral(".codex/sessions/s.json")),
                           {},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           reason(protectedText)};
    // The AI counterpart of check 5: carrying an AI rule does not help when the place is not one
    // that the rule covers.
    cases << PreflightCase{"8 AI rule, place not eligible",
                           QStringLiteral("Library/Caches/other/y"),
                           QStringLiteral("ai.claude.cache"),
                           file(QStringLiteral("Library/Caches/other/y")),
                           {},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           reason(protectedText)};
    // Here the blocking process comes from the AI provider, while the developer list is empty. The
    // name in the text shows that the right list was used.
    cases << PreflightCase{"8 AI tool process running",
                           QStringLiteral(".cache/claude/pkg"),
                           QStringLiteral("ai.claude.cache"),
                           file(QStringLiteral(".cache/claude/pkg")),
                           {},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{process(QStringLiteral("claude"))},
                           false,
                           reason([] { return processRunning(QStringLiteral("claude")); })};
    // The text differs from the one for unknown developer processes, so the case also shows which
    // of the two providers was missing.
    cases << PreflightCase{"8 AI processes unknown",
                           QStringLiteral(".cache/claude/pkg"),
                           QStringLiteral("ai.claude.cache"),
                           file(QStringLiteral(".cache/claude/pkg")),
                           {},
                           QSet<QString>{},
                           std::nullopt,
                           false,
                           reason([] { return cleanerText("无法确认相关工具的运行状态，已跳过；请稍后重新扫描。"); })};
    // The place is an AI tool's cache, but the item came in under a generic rule. It is refused
    // even with no process running.
    cases << PreflightCase{"8 AI cache root without an AI rule",
                           QStringLiteral("Library/Caches/Codex/blob"),
                           generic,
                           file(QStringLiteral("Library/Caches/Codex/blob")),
                           {},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           reason(protectedText)};
    // The owner is recognised by the folder name: com.example.App in the path equals the entry in
    // the running set.
    cases << PreflightCase{"10 owner application running",
                           QStringLiteral("Library/Caches/com.example.App/data"),
                           generic,
                           file(QStringLiteral("Library/Caches/com.example.App/data")),
                           {QStringLiteral("com.example.App")},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           reason([] { return appRunning(QStringLiteral("com.example.App")); })};
    // The item is the tracker3 folder, which exists because of the file written deeper inside it.
    // The indexer gets its own text instead of the general one for applications.
    cases << PreflightCase{"10 the desktop search's indexer running",
                           QStringLiteral(".cache/tracker3"),
                           QStringLiteral("spotlight.cache"),
                           file(QStringLiteral(".cache/tracker3/files/meta.db")),
                           {QStringLiteral("tracker-miner-fs-3")},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           reason([] { return indexerRunning(QStringLiteral("tracker-miner-fs-3")); })};
    // An indexer is running, but it is Tracker's, while the item is Baloo's. A cache is held by
    // its own indexer and not by the other one.
    cases << PreflightCase{"11 the desktop search's indexer stopped",
                           QStringLiteral(".local/share/baloo"),
                           QStringLiteral("spotlight.cache"),
                           file(QStringLiteral(".local/share/baloo/index")),
                           {QStringLiteral("tracker-miner-fs-3")},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           allowed};
    // The running name differs from the folder name in one letter's case, app against App. The
    // owner comparison is therefore case-sensitive, and the item passes.
    cases << PreflightCase{"11 nothing against it",
                           QStringLiteral("Library/Caches/com.example.App/data"),
                           generic,
                           file(QStringLiteral("Library/Caches/com.example.App/data")),
                           {QStringLiteral("com.example.app")},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           allowed};

    // Two checks fail: the earlier one speaks.
    cases << PreflightCase{"1 before 2",
                           QStringLiteral("Documents/via/x"),
                           generic,
                           [](CleanerFixtureHome &home) {
                               // The real file keeps the item from being missing, so the two
                               // faults are the link on the way and the protected Documents
                               // folder.
                               home.writeFile(QStringLiteral("Documents/real/x"));
                               home.makeLink(home.path(QStringLiteral("Documents/real")),
                                             QStringLiteral("Documents/via"));
                           },
                           {},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           reason(linkInPathText)};
    // The link's target is never created. A check that followed the link would find nothing and
    // say "removed", so the link must be noticed before existence is tested.
    cases << PreflightCase{"1 before 3 (dangling link)",
                           QStringLiteral("Library/Caches/dangling"),
                           generic,
                           [](CleanerFixtureHome &home) {
                               home.makeLink(home.path(QStringLiteral("Library/Caches/nowhere")),
                                             QStringLiteral("Library/Caches/dangling"));
                           },
                           {},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           reason(linkInPathText)};
    // A protected place is reported as such even when nothing is there.
    cases << PreflightCase{"2 before 3",
                           QStringLiteral("Documents/gone"),
                           generic,
                           {},
                           {},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           reason(protectedText)};
    cases << PreflightCase{"3 before 4",
                           QStringLiteral("Library/Caches/gone"),
                           generic,
                           {},
                           {},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           true,
                           reason(removedText)};
    // The same place and rule as the check 5 case, now also reported as a link. The changed reason
    // shows that check 4 comes first.
    cases << PreflightCase{"4 before 5",
                           QStringLiteral("Library/Caches/other/x"),
                           pipRule,
                           file(QStringLiteral("Library/Caches/other/x")),
                           {},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           true,
                           reason(symbolicLinkText)};
    // The pip rule does not cover Yarn's folder, and node is running, which blocks that folder as
    // the next case shows. The mismatch of rule and place is reported, not the process.
    cases << PreflightCase{"5 before 6",
                           QStringLiteral("Library/Caches/Yarn/x"),
                           pipRule,
                           file(QStringLiteral("Library/Caches/Yarn/x")),
                           {},
                           QSet<QString>{QStringLiteral("node")},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           reason(protectedText)};
    // The rule is an AI one, yet the developer check still acts because it goes by the place.
    // Check 8 would also refuse this place, so the node text proves the order.
    cases << PreflightCase{"6 before 8",
                           QStringLiteral("Library/Caches/Yarn/y"),
                           QStringLiteral("ai.claude.cache"),
                           file(QStringLiteral("Library/Caches/Yarn/y")),
                           {},
                           QSet<QString>{QStringLiteral("node")},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           reason([] { return processRunning(QStringLiteral("node")); })};
    // The tool's process and its application are both running. The process text must appear, not
    // the application text.
    cases << PreflightCase{"8 before 10",
                           QStringLiteral("Library/Caches/com.openai.codex/Cache.db"),
                           QStringLiteral("ai.codex.cache"),
                           file(QStringLiteral("Library/Caches/com.openai.codex/Cache.db")),
                           {QStringLiteral("com.openai.codex")},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{process(QStringLiteral("codex"))},
                           false,
                           reason([] { return processRunning(QStringLiteral("codex")); })};
    // The running set names the folder's owner, so check 10 would refuse as well. The protected
    // text shows that the cache root check came first.
    cases << PreflightCase{"8 (cache root) before 10",
                           QStringLiteral("Library/Caches/Codex/blob"),
                           generic,
                           file(QStringLiteral("Library/Caches/Codex/blob")),
                           {QStringLiteral("Codex")},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           reason(protectedText)};
    // The same item and running set as in "8 before 10", but without the codex process. It passes
    // even though the running set names its folder, because an AI item that gets through check 8
    // is not put to the owner test.
    cases << PreflightCase{"9 AI item skips the owner test",
                           QStringLiteral("Library/Caches/com.openai.codex/Cache.db"),
                           QStringLiteral("ai.codex.cache"),
                           file(QStringLiteral("Library/Caches/com.openai.codex/Cache.db")),
                           {QStringLiteral("com.openai.codex")},
                           QSet<QString>{},
                           QList<AIToolCachePolicy::ProcessSignature>{},
                           false,
                           allowed};
    return cases;
}

} // namespace

// Runs each row against both the single check and the planner, so that the two cannot drift apart
// in reason or order.
TEST(CleanPlanPreflight, ChecksRunInTheirOrder)
{
    // With both variables unset, the caches are expected at their default places below the home
    // folder. A value from the tester's own environment would move them and change the verdicts
    // for .cache and .local/share.
    PolicyScopedEnvironment cacheHome("XDG_CACHE_HOME", std::nullopt);
    PolicyScopedEnvironment dataHome("XDG_DATA_HOME", std::nullopt);
    for (const PreflightCase &c : preflightCases()) {
        SCOPED_TRACE(c.name);
        // Each row gets a new home, because several rows use the same paths with different
        // contents. A leftover file would turn a "removed" case into something else.
        CleanerFixtureHome home;
        if (c.setUp)
            c.setUp(home);
        CleanerFakeActivity activity;
        activity.developer.processNames = c.developerProcesses;
        activity.ai.processes = c.aiProcesses;
        // Built with the fixture's own trash folder, and filled below through the shared pointer
        // before the engine is asked anything.
        auto fileManager = std::make_shared<CleanerStandInFileManager>(Trash(home.trashFolder()));
        if (c.reportAsLink)
            fileManager->reportedAsLinks.insert(home.path(c.place));
        const CleanerEngine engine = home.engine(activity, fileManager);
        const JunkItem item = home.item(c.place, c.ruleID);

        const std::optional<QString> expected = c.expected();
        EXPECT_EQ(engine.preflight(item, c.running), expected);

        // The planner reports the same verdict.
        const CleanPlan plan = engine.makePlan({item}, c.running);
        if (expected) {
            // Asserted, not just expected, because the next line reads the first entry. A failure
            // here ends the whole test, so later rows are not run.
            ASSERT_EQ(plan.skipped.size(), 1);
            EXPECT_EQ(plan.skipped[0].reason, *expected);
            EXPECT_TRUE(plan.allowed.isEmpty());
        } else {
            EXPECT_EQ(plan.allowed, QList<JunkItem>{item});
            // An allowed item must also have a snapshot under its id; being on the allowed list
            // alone is not enough.
            EXPECT_TRUE(plan.fileSnapshots.contains(item.id));
        }
    }
}

// Tracker's and Baloo's caches where $XDG_CACHE_HOME and $XDG_DATA_HOME put them, outside the
// home folder: cleanable while their indexer is stopped, held while it runs; in a folder that
// other users can write into they are not offered.
TEST(CleanPlanPreflight, DesktopSearchCachesFollowTheirXdgFolders)
{
    const struct
    {
        const char *variable;
        const char *folder; // beside the home folder
        // Mode of the XDG folder itself. 0700 and 0755 let nobody else write and are accepted,
        // while 01777 and 0775 open it to others or to the group and are refused.
        mode_t mode;
        // A file to create below the XDG folder. Its first segment alone becomes the item, so
        // "tracker3/files/meta.db" tests the folder tracker3.
        const char *place;
        QSet<QString> running;
        std::function<std::optional<QString>()> expected;
    } cases[] = {
        {"XDG_CACHE_HOME",
         "xdg/cache",
         0700,
         "tracker3/files/meta.db",
         {QStringLiteral("tracker-miner-fs-3")},
         reason([] { return indexerRunning(QStringLiteral("tracker-miner-fs-3")); })},
        {"XDG_CACHE_HOME", "xdg/cache", 0700, "tracker3/files/meta.db", {QStringLiteral("baloo_file")}, allowed},
        {"XDG_DATA_HOME", "xdg/data", 0755, "baloo/index", {QStringLiteral("baloo_file")}, reason([] {
             return indexerRunning(QStringLiteral("baloo_file"));
         })},
        {"XDG_DATA_HOME", "xdg/data", 0755, "baloo/index", {}, allowed},
        {"XDG_CACHE_HOME", "shared", 01777, "tracker3/meta.db", {}, reason(protectedText)},
        {"XDG_DATA_HOME", "group", 0775, "baloo/index", {}, reason(protectedText)},
        {"XDG_CACHE_HOME", "xdg/cache", 0700, "other/x", {}, reason(protectedText)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.variable) + " " + c.folder + " " + c.place);
        CleanerFixtureHome home;
        const QString relative = QStringLiteral("../") + QString::fromUtf8(c.folder);
        // The cleaned path has no ".." left: for a home at /t/home, "../xdg/cache" becomes
        // /t/xdg/cache. The variable and chmod both use this form.
        const QString folder = QDir::cleanPath(home.path(relative));
        home.writeFile(relative + QLatin1Char('/') + QString::fromUtf8(c.place));
        // The folder exists only after the file has been written. chmod sets the mode exactly,
        // whereas a mode given at creation would be cut down by the umask and could lose the write
        // bits under test.
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.mode), 0);
        PolicyScopedEnvironment cacheHome("XDG_CACHE_HOME", std::nullopt);
        PolicyScopedEnvironment dataHome("XDG_DATA_HOME", std::nullopt);
        // Has to come after the two lines that unset the variables, or one of them would clear
        // this value again. The other variable stays unset for the row.
        PolicyScopedEnvironment xdg(c.variable, folder);
        CleanerFakeActivity activity;
        const CleanerEngine engine = home.engine(activity);
        // section('/', 0, 0) keeps the part before the first slash, so "baloo/index" gives the
        // item ../xdg/data/baloo, passed as a folder.
        const JunkItem item = home.item(relative + QLatin1Char('/') + QString::fromUtf8(c.place).section('/', 0, 0),
                                        QStringLiteral("spotlight.cache"), 4096, ItemKind::directory);
        EXPECT_EQ(engine.preflight(item, c.running), c.expected());
    }

    // Links above the XDG folder are the system's, as above the home folder; inside it they
    // are not followed.
    CleanerFixtureHome home;
    home.writeFile(QStringLiteral("../real/cache/tracker3/meta.db"));
    // The later link will point here. The file has to exist so that a refusal can be traced to the
    // link and not to a missing item.
    home.writeFile(QStringLiteral("../elsewhere/meta.db"));
    const QString real = QDir::cleanPath(home.path(QStringLiteral("../real")));
    // Sets the cache folder to private, so that the write permission rule cannot cause a refusal
    // in this part.
    ASSERT_EQ(::chmod(QFile::encodeName(real + QStringLiteral("/cache")).constData(), 0700), 0);
    home.makeLink(real, QStringLiteral("../via"));
    const QString runtime = QDir::cleanPath(home.path(QStringLiteral("../run")));
    ASSERT_TRUE(QDir().mkpath(runtime));
    // mkpath leaves the mode to the umask, so it is set here explicitly before the variable points
    // to the folder.
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    PolicyScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", runtime);
    PolicyScopedEnvironment dataHome("XDG_DATA_HOME", std::nullopt);
    // cleanPath works on the text alone and does not resolve links, so the variable really names
    // the folder by way of the link "via".
    PolicyScopedEnvironment cacheHome("XDG_CACHE_HOME", QDir::cleanPath(home.path(QStringLiteral("../via/cache"))));
    CleanerFakeActivity activity;
    const CleanerEngine engine = home.engine(activity);
    // Asks the same engine with nothing running. Both calls below differ just in the path, and the
    // link is added between them.
    const auto check = [&](const QString &relative) {
        return engine.preflight(home.item(relative, QStringLiteral("spotlight.cache")), {});
    };
    EXPECT_EQ(check(QStringLiteral("../via/cache/tracker3/meta.db")), std::nullopt);
    // Made after the first verdict, inside the XDG folder. The same engine must notice it, so the
    // state of the path has to be read afresh on each call.
    home.makeLink(QDir::cleanPath(home.path(QStringLiteral("../elsewhere"))),
                  QStringLiteral("../real/cache/tracker3/files"));
    EXPECT_EQ(check(QStringLiteral("../via/cache/tracker3/files/meta.db")), linkInPathText());
}

// The call counters of the fake show whether a provider was asked. Asking can be left out for
// items that no tool check concerns, and must be when the caller already gave the answer.
TEST(CleanPlanPreflight, TakesActivitiesFromProvidersOnlyWhenNeededAndNotGiven)
{
    CleanerFixtureHome home;
    home.writeFile(QStringLiteral("Library/Caches/pip/http/a"));
    home.writeFile(QStringLiteral("Library/Caches/plain/b"));
    CleanerFakeActivity activity;
    const CleanerEngine engine = home.engine(activity);

    // A plain cache item passes without either process list being fetched, which the two counters
    // below confirm.
    EXPECT_EQ(engine.preflight(home.item(QStringLiteral("Library/Caches/plain/b")), {}), std::nullopt);
    EXPECT_EQ(activity.developerCalls, 0);
    EXPECT_EQ(activity.aiCalls, 0);

    const JunkItem pip = home.item(QStringLiteral("Library/Caches/pip/http/a"), pipRule);
    // The pip item needs the developer list, and none was passed, so the provider is asked once.
    EXPECT_EQ(engine.preflight(pip, {}), std::nullopt);
    EXPECT_EQ(activity.developerCalls, 1);

    // A given activity is used as it is.
    const DeveloperCachePolicy::Activity busy{{}, QSet<QString>{QStringLiteral("pip")}};
    // The provider would have reported nothing running, as the call above showed. The refusal
    // naming pip therefore comes from the passed activity, and the counter stays at 1.
    EXPECT_EQ(engine.preflight(pip, {}, busy), processRunning(QStringLiteral("pip")));
    EXPECT_EQ(activity.developerCalls, 1);
    // The running set was passed in each call, though empty. An empty set counts as an answer and
    // does not make the engine ask for one.
    EXPECT_EQ(activity.runningAppsCalls, 0);
}

TEST(CleanPlanMaking, EmptyRequestGivesEmptyPlanWithoutAskingAnyone)
{
    CleanerFixtureHome home;
    CleanerFakeActivity activity;
    // Both arguments are empty, so the result must equal a default plan, and nothing may be
    // fetched to find that out.
    const CleanPlan plan = home.engine(activity).makePlan({}, {});
    EXPECT_EQ(plan, CleanPlan{});
    EXPECT_EQ(activity.runningAppsCalls + activity.developerCalls + activity.aiCalls, 0);
}

// When one item contains another, the outer one is skipped and the inner one kept. When two items
// name the same place, one of them is kept. Both result lists follow the order of the request.
TEST(CleanPlanMaking, OverlappingItemsAreSkippedAndOrderIsKept)
{
    CleanerFixtureHome home;
    home.writeFile(QStringLiteral("Library/Caches/app/inner.bin"));
    home.writeFile(QStringLiteral("Library/Caches/other/file"));
    home.writeFile(QStringLiteral("Library/Caches/third/file"));
    CleanerFakeActivity activity;
    const CleanerEngine engine = home.engine(activity);

    // Given 8192 bytes so that it would show in the total at the end if the folder were planned by
    // mistake.
    const JunkItem folder = home.item(QStringLiteral("Library/Caches/app"), generic, 8192, ItemKind::directory);
    const JunkItem inner = home.item(QStringLiteral("Library/Caches/app/inner.bin"));
    const JunkItem other = home.item(QStringLiteral("Library/Caches/other/file"));
    // Once "third/.." is resolved, this is the same path as "other/file". Comparing the raw
    // strings would miss the duplicate and plan one file twice.
    const JunkItem sameByDots = home.item(QStringLiteral("Library/Caches/third/../other/file"));
    const JunkItem missing = home.item(QStringLiteral("Library/Caches/missing"));
    const JunkItem third = home.item(QStringLiteral("Library/Caches/third/file"));

    // Six items go in and split evenly: inner, one spelling of other/file and third are allowed;
    // folder, the second spelling and missing are skipped.
    const CleanPlan plan = engine.makePlan({folder, inner, other, sameByDots, missing, third}, {});
    ASSERT_EQ(plan.allowed.size(), 3);
    EXPECT_EQ(plan.allowed[0], inner);
    EXPECT_EQ(plan.allowed[2], third);
    // Exactly one of the two spellings of one place is planned.
    EXPECT_TRUE(plan.allowed[1] == other || plan.allowed[1] == sameByDots);
    // Which spelling wins is left open on purpose, so the expected skip is worked out from the one
    // that was planned.
    const JunkItem &otherSpelling = plan.allowed[1] == other ? sameByDots : other;

    ASSERT_EQ(plan.skipped.size(), 3);
    // The extra parentheses keep the commas within the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(plan.skipped[0], (CleanPlan::Skip{folder, overlapText()}));
    EXPECT_EQ(plan.skipped[1], (CleanPlan::Skip{otherSpelling, overlapText()}));
    EXPECT_EQ(plan.skipped[2], (CleanPlan::Skip{missing, removedText()}));

    // Three snapshots for three allowed items, so skipped ones leave none behind.
    EXPECT_EQ(plan.fileSnapshots.size(), 3);
    for (const JunkItem &item : plan.allowed)
        EXPECT_TRUE(plan.fileSnapshots.contains(item.id));
    // The allowed items count 4096 bytes each, 12288 in all. The skipped folder's 8192 bytes must
    // not be included.
    EXPECT_EQ(plan.allowedBytes(), 3 * 4096);
}

// Three pip items and two AI tool items need their lists several times within one plan. Each list
// is fetched once and shared, so all items are judged by the same picture of what runs.
TEST(CleanPlanMaking, AsksEachActivityAtMostOncePerPlan)
{
    CleanerFixtureHome home;
    QList<JunkItem> items;
    for (const char *name : {"a", "b", "c"}) {
        const QString relative = QStringLiteral("Library/Caches/pip/http/") + QLatin1String(name);
        home.writeFile(relative);
        items << home.item(relative, pipRule);
    }
    for (const char *name : {"p", "q"}) {
        const QString relative = QStringLiteral(".cache/claude/") + QLatin1String(name);
        home.writeFile(relative);
        items << home.item(relative, QStringLiteral("ai.claude.cache"));
    }
    CleanerFakeActivity activity;
    const CleanPlan plan = home.engine(activity).makePlan(items, {});
    EXPECT_EQ(plan.allowed.size(), 5);
    EXPECT_EQ(activity.developerCalls, 1);
    EXPECT_EQ(activity.aiCalls, 1);
    EXPECT_EQ(activity.runningAppsCalls, 0);

    // No tool item: neither activity is taken.
    home.writeFile(QStringLiteral("Library/Caches/plain/x"));
    // A second fake starts with its counters at zero, so the calls made for the plan above cannot
    // blur the result.
    CleanerFakeActivity quiet;
    home.engine(quiet).makePlan({home.item(QStringLiteral("Library/Caches/plain/x"))}, {});
    EXPECT_EQ(quiet.developerCalls + quiet.aiCalls + quiet.runningAppsCalls, 0);
}

// The file exists in an acceptable place, but reading its attributes fails. The planner must move
// it to the skipped list with its own reason instead of allowing it without a snapshot.
TEST(CleanPlanMaking, AnUnreadableIdentitySkipsTheItem)
{
    CleanerFixtureHome home;
    home.writeFile(QStringLiteral("Library/Caches/app/locked"));
    CleanerFakeActivity activity;
    auto fileManager = std::make_shared<CleanerStandInFileManager>(Trash(home.trashFolder()));
    // Just the attribute read is made to fail. The file stays on disk, so the item is not simply
    // reported as removed.
    fileManager->unreadable.insert(home.path(QStringLiteral("Library/Caches/app/locked")));
    const JunkItem item = home.item(QStringLiteral("Library/Caches/app/locked"));
    const CleanPlan plan = home.engine(activity, fileManager).makePlan({item}, {});
    ASSERT_EQ(plan.skipped.size(), 1);
    EXPECT_EQ(plan.skipped[0].reason, cleanerText("无法读取文件信息，已跳过"));
    EXPECT_TRUE(plan.fileSnapshots.isEmpty());
}

TEST(CleanFileSnapshotCapture, RegularFilesCarrySizeAndDateFoldersDoNot)
{
    CleanerFixtureHome home;
    const QString file = home.writeFile(QStringLiteral("Library/Caches/app/file.bin"), QByteArray(1234, 'z'));
    // A fixed date in whole seconds lets the snapshot be compared exactly, without depending on
    // when the test runs or how finely the file system keeps time.
    ASSERT_TRUE(cleanerSetModified(file, 1'700'000'000));
    const QString folder = home.makeFolder(QStringLiteral("Library/Caches/app/folder"));
    const auto fileManager = home.fileManager();

    const auto fileSnapshot = CleanFileSnapshot::capture(file, *fileManager);
    ASSERT_TRUE(fileSnapshot.hasValue());
    EXPECT_NE(fileSnapshot->inode, 0u);
    EXPECT_EQ(fileSnapshot->size, 1234u);
    EXPECT_EQ(fileSnapshot->modified, QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));

    const auto before = CleanFileSnapshot::capture(folder, *fileManager);
    ASSERT_TRUE(before.hasValue());
    // Size and date are left empty for a folder, because both may change when entries are added or
    // removed, although it is still the same folder.
    EXPECT_EQ(before->size, std::nullopt);
    EXPECT_EQ(before->modified, std::nullopt);

    // Changes inside a folder leave its snapshot alone; another folder in its place does not.
    home.writeFile(QStringLiteral("Library/Caches/app/folder/new.txt"));
    // Writing new.txt changes the folder's modification date on disk. The snapshots are still
    // equal because that date is not part of them.
    EXPECT_EQ(CleanFileSnapshot::capture(folder, *fileManager).value(), before.value());
    // Made while the first folder still exists, so the two cannot share an inode number. Deleting
    // first and creating afterwards could give the new folder the old number and make the
    // snapshots equal.
    const QString replacement = home.makeFolder(QStringLiteral("Library/Caches/app/replacement"));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // A rename keeps the inode, so the replacement brings its own identity to the old path.
    ASSERT_EQ(std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(folder).constData()), 0);
    EXPECT_NE(CleanFileSnapshot::capture(folder, *fileManager).value(), before.value());

    // A missing entry is the platform's read error.
    const auto missing = CleanFileSnapshot::capture(home.path(QStringLiteral("Library/Caches/none")), *fileManager);
    // Asserted first, because the error may be read only when there is no value.
    ASSERT_FALSE(missing.hasValue());
    EXPECT_EQ(missing.error().code, CocoaError::fileReadNoSuchFile);
}

// Two plans made one after the other must be equal, snapshots included. Anything that varies
// between calls, such as the time of planning, would break this if it became part of the
// comparison.
TEST(CleanFileSnapshotCapture, PlansOfUnchangedItemsAreEqual)
{
    CleanerFixtureHome home;
    home.writeFile(QStringLiteral("Library/Caches/app/file.bin"));
    home.makeFolder(QStringLiteral("Library/Caches/app/folder"));
    CleanerFakeActivity activity;
    const CleanerEngine engine = home.engine(activity);
    // One list serves both calls, so the item ids match. It holds a file and a folder, which
    // covers snapshots with and without size and date.
    const QList<JunkItem> items{home.item(QStringLiteral("Library/Caches/app/file.bin")),
                                home.item(QStringLiteral("Library/Caches/app/folder"), generic, 0,
                                          ItemKind::directory)};
    EXPECT_EQ(engine.makePlan(items, {}), engine.makePlan(items, {}));
}
