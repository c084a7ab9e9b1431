// Checks of the rule table that ships with the application: it loads, names every rule the
// engine refers to, is fully translated, and never reaches personal data, the AI-tool folders
// or places another rule already scans.

#include "Foundation/TextFormat.h"
#include "Models/RuleCatalog.h"
#include "Platform/CacheOwner.h"
#include "Services/AIToolRule.h"
#include "Services/DeveloperCachePolicy.h"
#include "Services/LeftoverScanner.h"
#include "Services/PathProtector.h"
#include "Services/RuleScan.h"
#include "Services/RunningApplications.h"
#include "support/CleanerFixtures.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString fakeHome = QStringLiteral("/home/tester");

QByteArray readSourceFile(const char *relative)
{
    QFile file(QStringLiteral(CORVANE_SOURCE_DIR "/") + QString::fromUtf8(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

const RuleCatalog &shippedCatalog()
{
    static const RuleCatalog catalog = [] {
        const auto decoded = RuleCatalog::decode(readSourceFile("Resources/Rules.json"));
        if (!decoded.hasValue()) {
            ADD_FAILURE() << "Rules.json does not decode: " << decoded.error().toStdString();
            return RuleCatalog{};
        }
        return decoded.value();
    }();
    return catalog;
}

// Components of a home-relative pattern ("~/a/b*" → a, b*); empty for any other form.
QStringList homeComponents(const QString &pattern)
{
    if (!pattern.startsWith(QLatin1String("~/")))
        return {};
    return pattern.mid(2).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// One path component against one pattern component: "*" is any run, the rest is literal.
bool componentMatches(const QString &patternComponent, const QString &name)
{
    if (!patternComponent.contains(QLatin1Char('*')))
        return patternComponent == name;
    QStringList pieces;
    for (const QString &piece : patternComponent.split(QLatin1Char('*')))
        pieces << QRegularExpression::escape(piece);
    const QRegularExpression re(QLatin1Char('^') + pieces.join(QStringLiteral(".*")) + QLatin1Char('$'));
    return re.match(name).hasMatch();
}

// A name that the component matches ("go-build*" → "go-build", "*" → "x").
QString sampleName(const QString &patternComponent)
{
    QString name = patternComponent;
    name.remove(QLatin1Char('*'));
    return name.isEmpty() ? QStringLiteral("x") : name;
}

QString homePath(const QStringList &components)
{
    return fakeHome + QLatin1Char('/') + components.join(QLatin1Char('/'));
}

// The candidates a pattern yields below a real folder tree (hidden entries included).
QStringList expand(const QString &pattern, const QString &home)
{
    QStringList current{home};
    for (const QString &component : homeComponents(pattern)) {
        QStringList next;
        for (const QString &base : current) {
            if (!component.contains(QLatin1Char('*'))) {
                next << base + QLatin1Char('/') + component;
                continue;
            }
            const auto names =
                QDir(base).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString &name : names)
                if (componentMatches(component, name))
                    next << base + QLatin1Char('/') + name;
        }
        current = next;
    }
    return current;
}

} // namespace

TEST(ShippedRuleTable, DecodesWithUniqueIdentifiers)
{
    const RuleCatalog &catalog = shippedCatalog();
    ASSERT_FALSE(catalog.rules.isEmpty());
    QSet<QString> seen;
    for (const ScanRule &rule : catalog.rules) {
        EXPECT_FALSE(seen.contains(rule.id)) << "duplicate id " << rule.id.toStdString();
        seen.insert(rule.id);
        EXPECT_FALSE(rule.title.isEmpty()) << rule.id.toStdString();
        EXPECT_FALSE(rule.reason.isEmpty()) << rule.id.toStdString();
        EXPECT_FALSE(rule.includes.isEmpty()) << rule.id.toStdString();
        EXPECT_EQ(rule.deleteMode, DeleteMode::trash) << rule.id.toStdString();
        if (rule.minAgeDays) {
            EXPECT_GT(*rule.minAgeDays, 0) << rule.id.toStdString();
        }
        // Dangerous rules never run unless the user switches them on.
        if (rule.risk == Risk::danger) {
            EXPECT_FALSE(rule.defaultEnabled) << rule.id.toStdString();
        }
    }
}

TEST(ShippedRuleTable, HasEveryRuleTheEngineNames)
{
    QSet<QString> ids;
    for (const ScanRule &rule : shippedCatalog().rules)
        ids.insert(rule.id);
    const char *named[] = {"dev.python.pip-cache", "dev.yarn.cache",          "dev.swiftpm.cache", "dev.vscode.cache",
                           "dev.cursor.cache",     "dev.xcode.devicesupport", "dev.xcode.archives"};
    for (const char *id : named)
        EXPECT_TRUE(ids.contains(QString::fromUtf8(id))) << id;
    for (const auto &tool : DeveloperCachePolicy::tools())
        EXPECT_TRUE(ids.contains(tool.ruleID)) << tool.ruleID.toStdString();
}

TEST(ShippedRuleTable, PatternsAreHomeRelativeAndQuietWhenNothingIsInstalled)
{
    for (const ScanRule &rule : shippedCatalog().rules) {
        const std::string id = rule.id.toStdString();
        for (const QString &pattern : rule.includes + rule.excludes) {
            const bool rooted = pattern.startsWith(QLatin1Char('/'));
            EXPECT_TRUE(pattern.startsWith(QLatin1String("~/"))
                        || (rooted && rule.requirement == RuleRequirement::root))
                << id << ": " << pattern.toStdString();
            EXPECT_FALSE(pattern.split(QLatin1Char('/')).contains(QStringLiteral("..")))
                << id << ": " << pattern.toStdString();
        }
        // A literal last component names a place that may not exist, and the scan warns about
        // every missing literal place; a wildcard yields nothing instead, and so does a pattern
        // of whole folders (ending in "/").
        for (const QString &pattern : rule.includes) {
            const QString last = pattern.section(QLatin1Char('/'), -1);
            EXPECT_TRUE(last.contains(QLatin1Char('*')) || (last.isEmpty() && pattern.size() > 2))
                << id << ": " << pattern.toStdString();
        }
    }

    // An empty home: no rule finds anything, and none warns.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const PathProtector protector(dir.path());
    const DeveloperCachePolicy::Activity idle{{}, QSet<QString>{}};
    for (const ScanRule &rule : shippedCatalog().rules) {
        if (rule.requirement == RuleRequirement::root)
            continue;
        const ScanOutcome outcome = RuleScan::scanRule(rule, protector, dir.path(), {}, idle);
        EXPECT_TRUE(outcome.items.isEmpty()) << rule.id.toStdString();
        EXPECT_TRUE(outcome.warnings.isEmpty())
            << rule.id.toStdString() << ": " << outcome.warnings.value(0).path.toStdString();
    }
}

TEST(ShippedRuleTable, EveryTextHasAnEnglishTranslation)
{
    const QJsonDocument doc = QJsonDocument::fromJson(readSourceFile("Resources/strings/en.rules.json"));
    ASSERT_TRUE(doc.isObject());
    const QJsonObject english = doc.object();

    QSet<QString> texts;
    for (const ScanRule &rule : shippedCatalog().rules) {
        texts << rule.title << rule.reason;
        if (rule.consequence)
            texts << *rule.consequence;
    }
    for (const QString &text : texts)
        EXPECT_FALSE(english.value(text).toString().isEmpty()) << "no English for " << text.toStdString();
    // Every entry belongs to a text of the table, so a changed text cannot leave a stale row.
    for (auto it = english.constBegin(); it != english.constEnd(); ++it)
        EXPECT_TRUE(texts.contains(it.key())) << "unused entry " << it.key().toStdString();
}

// Places no rule may reach as a whole, contain or reach into (unless its excludes keep it out):
// personal data, data that only looks like a cache, the AI-tool page's caches and the tools'
// own data, and the search-index page's cache.
TEST(ShippedRuleTable, NeverReachesPersonalDataOrAIToolFolders)
{
    QStringList forbidden =
        PathProtector::protectedHomeSubpaths() + AIToolRule::cacheRoots() + AIToolRule::protectedDataFolders();
    forbidden << QStringLiteral("Downloads/keep.txt") << QStringLiteral(".gnupg") << QStringLiteral("Library/Mail")
              << QStringLiteral("Library/Messages") << QStringLiteral("Library/Safari")
              << QStringLiteral(".local/share/keyrings") << QStringLiteral(".local/share/Trash")
              << QStringLiteral(".Trash") << QStringLiteral(".thunderbird") << QStringLiteral(".cache/ibus")
              << QStringLiteral("Library/Caches/pypoetry/virtualenvs")
              << QStringLiteral("Library/Caches/JetBrains/IntelliJIdea2024.1/LocalHistory")
              << QStringLiteral(".cache/JetBrains/IntelliJIdea2024.1/LocalHistory")
              << QStringLiteral("Library/Caches/com.apple.Spotlight");
    // Browser profiles: only their caches, crash reports and dumps are reached, never what
    // the user keeps in them.
    for (const char *browser : {".config/google-chrome", ".config/chromium", ".config/microsoft-edge",
                                ".config/BraveSoftware/Brave-Browser"}) {
        for (const char *kept : {"Default/History", "Default/Cookies", "Default/Login Data", "Default/Bookmarks",
                                 "Default/Local Storage", "Default/Service Worker/Database", "Profile 1/Preferences"})
            forbidden << QLatin1String(browser) + QLatin1Char('/') + QLatin1String(kept);
    }
    forbidden << QStringLiteral(".mozilla/firefox/abc.default/places.sqlite")
              << QStringLiteral(".mozilla/firefox/abc.default/key4.db")
              << QStringLiteral(".mozilla/firefox/abc.default/storage/default");
    // What a developer tool needs to work offline, its settings and its credentials.
    forbidden << QStringLiteral(".cargo/git/db") << QStringLiteral(".cargo/credentials.toml")
              << QStringLiteral(".cargo/config.toml") << QStringLiteral(".cache/huggingface")
              << QStringLiteral(".cache/torch") << QStringLiteral(".cache/rclone")
              << QStringLiteral(".cache/deno/location_data") << QStringLiteral("Library/Caches/deno/location_data")
              << QStringLiteral(".cache/ccache/ccache.conf") << QStringLiteral("Library/Caches/ccache/ccache.conf")
              << QStringLiteral(".npmrc") << QStringLiteral(".config/pip") << QStringLiteral(".pypirc")
              << QStringLiteral(".gradle/gradle.properties") << QStringLiteral(".m2/settings.xml")
              << QStringLiteral(".android/adbkey") << QStringLiteral(".android/debug.keystore")
              << QStringLiteral(".docker/config.json") << QStringLiteral(".config/gh") << QStringLiteral(".netrc");
    for (const ScanRule &rule : shippedCatalog().rules) {
        for (const QString &pattern : rule.includes) {
            const QStringList p = homeComponents(pattern);
            for (const QString &place : forbidden) {
                const QStringList f = place.split(QLatin1Char('/'));
                const qsizetype n = std::min(p.size(), f.size());
                bool overlaps = true;
                for (qsizetype i = 0; i < n && overlaps; ++i)
                    overlaps = componentMatches(p[i], f[i]);
                if (!overlaps)
                    continue;
                // The candidate is the place or one of its parents, or lies inside the place.
                const QString candidate = homePath(f.mid(0, n));
                EXPECT_TRUE(rule.isExcluded(candidate, fakeHome))
                    << rule.id.toStdString() << ": " << pattern.toStdString() << " reaches " << place.toStdString();
            }
        }
    }
}

// Folders that hold whole applications' data: a rule must name something well inside them.
TEST(ShippedRuleTable, NeverTakesAnApplicationsWholeFolder)
{
    const struct
    {
        const char *root;
        int depth; // components a pattern needs below the root
    } roots[] = {
        {"", 2},
        {"Library", 2},
        {"Library/Application Support", 2},
        {"Library/Containers", 4},
        {"Library/Group Containers", 2},
        {".config", 2},
        {".local/share", 2},
        {".var/app", 3},
        {"snap", 3},
    };
    for (const ScanRule &rule : shippedCatalog().rules) {
        for (const QString &pattern : rule.includes) {
            const QStringList p = homeComponents(pattern);
            // The session's error log lies in the home itself; the protector admits only its
            // two names there.
            const QStringList &logs = PathProtector::homeLevelLogFiles();
            if (p.size() == 1 && std::any_of(logs.begin(), logs.end(), [&p](const QString &name) {
                    return componentMatches(p.first(), name);
                }))
                continue;
            for (const auto &root : roots) {
                const QStringList r = QString::fromUtf8(root.root).split(QLatin1Char('/'), Qt::SkipEmptyParts);
                if (p.size() < r.size())
                    continue;
                bool under = true;
                for (qsizetype i = 0; i < r.size() && under; ++i)
                    under = componentMatches(p[i], r[i]);
                if (under) {
                    EXPECT_GE(p.size(), r.size() + root.depth)
                        << rule.id.toStdString() << ": " << pattern.toStdString() << " under " << root.root;
                }
            }
        }
    }
}

// Two rules never offer the same place: a broad rule excludes what a specific one scans.
TEST(ShippedRuleTable, EachPlaceBelongsToOneRule)
{
    const auto &rules = shippedCatalog().rules;
    for (qsizetype a = 0; a < rules.size(); ++a) {
        for (qsizetype b = a + 1; b < rules.size(); ++b) {
            for (const QString &pa : rules[a].includes) {
                for (const QString &pb : rules[b].includes) {
                    const QStringList ca = homeComponents(pa);
                    const QStringList cb = homeComponents(pb);
                    const qsizetype n = std::min(ca.size(), cb.size());
                    QStringList common;
                    for (qsizetype i = 0; i < n; ++i) {
                        QString name;
                        if (!ca[i].contains(QLatin1Char('*')))
                            name = ca[i];
                        else if (!cb[i].contains(QLatin1Char('*')))
                            name = cb[i];
                        else if (componentMatches(cb[i], sampleName(ca[i])))
                            name = sampleName(ca[i]);
                        else
                            name = sampleName(cb[i]);
                        if (!componentMatches(ca[i], name) || !componentMatches(cb[i], name))
                            break;
                        common << name;
                    }
                    if (common.size() < n)
                        continue;
                    const QString place = homePath(common);
                    EXPECT_TRUE(rules[a].isExcluded(place, fakeHome) || rules[b].isExcluded(place, fakeHome))
                        << rules[a].id.toStdString() << " (" << pa.toStdString() << ") and "
                        << rules[b].id.toStdString() << " (" << pb.toStdString() << ") both reach "
                        << place.toStdString();
                }
            }
        }
    }
}

// The developer tools' rules reach every folder the policy lets them clean, and nothing else
// of the tool, so none of their findings is dropped or vetoed as outside the tool's units.
TEST(ShippedRuleTable, DeveloperToolRulesStayInsideTheirUnits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.path();
    for (const auto &tool : DeveloperCachePolicy::tools()) {
        for (const QString &root : tool.roots) {
            for (const char *sibling : {"User", "logs", "selfcheck", "CachedExtensionVSIXs", "Backups", "Cache_Data"})
                ASSERT_TRUE(
                    QDir().mkpath(home + QLatin1Char('/') + root + QLatin1Char('/') + QLatin1String(sibling) + "/x"));
        }
        for (const QString &unit : tool.units)
            ASSERT_TRUE(QDir().mkpath(home + QLatin1Char('/') + unit + "/x"));
    }

    for (const auto &tool : DeveloperCachePolicy::tools()) {
        const std::string id = tool.ruleID.toStdString();
        const ScanRule *rule = nullptr;
        for (const ScanRule &candidate : shippedCatalog().rules)
            if (candidate.id == tool.ruleID)
                rule = &candidate;
        ASSERT_NE(rule, nullptr) << id;

        QSet<QString> reachedUnits;
        for (const QString &pattern : rule->includes) {
            const QStringList found = expand(pattern, home);
            for (const QString &candidate : found) {
                EXPECT_TRUE(DeveloperCachePolicy::isInside(candidate, tool.units, home))
                    << id << ": " << candidate.toStdString();
                for (const QString &unit : tool.units)
                    if (DeveloperCachePolicy::isInside(candidate, {unit}, home))
                        reachedUnits.insert(unit);
            }
        }
        for (const QString &unit : tool.units)
            EXPECT_TRUE(reachedUnits.contains(unit)) << id << " never reaches " << unit.toStdString();
    }
}

// On a Linux home the Cargo rules offer the downloaded crates and checkouts, and the registry
// index (rebuilt on demand) only for review; never the Git databases that offline builds
// work from.
TEST(ShippedRuleTable, CargoOffersItsIndexForReviewAndKeepsGitDatabases)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.path();
    for (const char *relative :
         {".cargo/registry/index/index.crates.io-1f/.cache/se/rd/serde",
          ".cargo/registry/index/github.com-1ecc/.git/HEAD",
          ".cargo/registry/cache/index.crates.io-1f/serde-1.0.0.crate",
          ".cargo/registry/src/index.crates.io-1f/serde-1.0.0/lib.rs", ".cargo/git/db/tokio-abc/HEAD",
          ".cargo/git/checkouts/tokio-abc/1234/lib.rs", ".cargo/registry/CACHEDIR.TAG", ".cargo/.package-cache"}) {
        const QString path = home + QLatin1Char('/') + QString::fromUtf8(relative);
        ASSERT_TRUE(QDir().mkpath(path.section(QLatin1Char('/'), 0, -2)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QStringList found;
    for (const ScanRule &rule : shippedCatalog().rules) {
        for (const QString &pattern : rule.includes) {
            for (const QString &candidate : expand(pattern, home)) {
                if (QFileInfo::exists(candidate) && !rule.isExcluded(candidate, home))
                    found << rule.id + QLatin1Char(' ') + candidate.mid(home.size() + 1);
            }
        }
    }
    found.sort();
    EXPECT_EQ(found, (QStringList{"dev.cargo.git .cargo/git/checkouts/tokio-abc",
                                  "dev.cargo.index .cargo/registry/index/github.com-1ecc",
                                  "dev.cargo.index .cargo/registry/index/index.crates.io-1f",
                                  "dev.cargo.registry .cargo/registry/cache/index.crates.io-1f",
                                  "dev.cargo.registry .cargo/registry/src/index.crates.io-1f"}))
        << found.join(QLatin1Char('\n')).toStdString();
    for (const ScanRule &rule : shippedCatalog().rules) {
        if (rule.id == QLatin1String("dev.cargo.index")) {
            EXPECT_EQ(rule.risk, Risk::caution);
        }
    }
}

// A developer's Linux home: the shipped rules find the caches kept inside browser profiles,
// Firefox's crash reports, the session's error log, Java's and VS Code's leftovers and the
// Cargo index, and nothing a user keeps in those same folders.
TEST(ShippedRuleTable, LinuxHomeFindsProfileCachesAndSessionLeftovers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.path();
    const char *files[] = {
        // Found.
        ".config/google-chrome/Default/Cache/Cache_Data/f_000001",
        ".config/google-chrome/Profile 1/Code Cache/js/index",
        ".config/google-chrome/Default/Service Worker/CacheStorage/abc/index",
        ".config/google-chrome/Default/Service Worker/ScriptCache/f",
        ".config/google-chrome/GrShaderCache/data_0",
        ".config/chromium/Default/GPUCache/data_1",
        ".config/microsoft-edge/Default/Cache/Cache_Data/f",
        ".config/BraveSoftware/Brave-Browser/ShaderCache/data_0",
        ".mozilla/firefox/Crash Reports/pending/x.dmp",
        ".mozilla/firefox/abcd.default/minidumps/y.dmp",
        ".xsession-errors",
        ".xsession-errors.old",
        ".java/deployment/cache/6.0/f",
        ".config/Code/logs/20261201T101010/main.log",
        ".config/Code/CachedExtensionVSIXs/ms-python.python-2026.1.0",
        ".cargo/registry/index/index.crates.io-1f/config.json",
        // Kept.
        ".config/google-chrome/Default/History",
        ".config/google-chrome/Default/Cookies",
        ".config/google-chrome/Default/Login Data",
        ".config/google-chrome/Default/Service Worker/Database/MANIFEST",
        ".config/google-chrome/Local State",
        ".mozilla/firefox/abcd.default/places.sqlite",
        ".mozilla/firefox/profiles.ini",
        ".config/Code/User/settings.json",
        ".xsession-errors.bak",
        ".java/deployment/deployment.properties",
    };
    for (const char *relative : files) {
        const QString path = home + QLatin1Char('/') + QString::fromUtf8(relative);
        ASSERT_TRUE(QDir().mkpath(path.section(QLatin1Char('/'), 0, -2)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    const PathProtector protector(home);
    const DeveloperCachePolicy::Activity idle{{}, QSet<QString>{}};
    // Far enough ahead that every age limit of the table has passed.
    const QDateTime later = QDateTime::currentDateTimeUtc().addDays(400);
    QStringList found;
    QStringList warned;
    for (const ScanRule &rule : shippedCatalog().rules) {
        const ScanOutcome outcome = RuleScan::scanRule(rule, protector, home, {}, idle, later);
        for (const JunkItem &item : outcome.items)
            found << rule.id + QLatin1Char(' ') + item.url.mid(home.size() + 1);
        for (const ScanWarning &warning : outcome.warnings)
            warned << rule.id + QLatin1Char(' ') + warning.path;
    }
    // The profiles' cache folders are looked for beside every profile ("Local State"
    // included) without a word about those that have none.
    EXPECT_TRUE(warned.isEmpty()) << warned.join(QLatin1Char('\n')).toStdString();
    found.sort();
    EXPECT_EQ(found, (QStringList{
                         "cache.brave .config/BraveSoftware/Brave-Browser/ShaderCache",
                         "cache.browser-offline .config/google-chrome/Default/Service Worker/CacheStorage",
                         "cache.chrome .config/google-chrome/Default/Cache",
                         "cache.chrome .config/google-chrome/Default/Service Worker/ScriptCache",
                         "cache.chrome .config/google-chrome/GrShaderCache",
                         "cache.chrome .config/google-chrome/Profile 1/Code Cache",
                         "cache.chromium .config/chromium/Default/GPUCache",
                         "cache.edge .config/microsoft-edge/Default/Cache",
                         "cache.java-deployment .java/deployment/cache/6.0",
                         "dev.cargo.index .cargo/registry/index/index.crates.io-1f",
                         "dev.vscode.vsix.xdg .config/Code/CachedExtensionVSIXs/ms-python.python-2026.1.0",
                         "log.firefox-crashes .mozilla/firefox/Crash Reports/pending",
                         "log.firefox-crashes .mozilla/firefox/abcd.default/minidumps/y.dmp",
                         "log.vscode.xdg .config/Code/logs/20261201T101010",
                         "log.xsession .xsession-errors",
                         "log.xsession .xsession-errors.old",
                     }))
        << found.join(QLatin1Char('\n')).toStdString();

    // A browser's CacheStorage holds web apps' offline data, maybe not yet synchronised: it is
    // offered with caution, never as a safe cache.
    const QStringList browsers{"~/.config/google-chrome/", "~/.config/chromium/", "~/.config/microsoft-edge/",
                               "~/.config/BraveSoftware/"};
    for (const ScanRule &rule : shippedCatalog().rules) {
        for (const QString &pattern : rule.includes) {
            const bool browser = std::any_of(browsers.cbegin(), browsers.cend(),
                                             [&pattern](const QString &folder) { return pattern.startsWith(folder); });
            if (browser && pattern.contains(QLatin1String("/CacheStorage"))) {
                EXPECT_EQ(rule.id, QStringLiteral("cache.browser-offline")) << pattern.toStdString();
                EXPECT_EQ(rule.risk, Risk::caution) << pattern.toStdString();
            }
        }
    }
}

// The leftover stage never offers a ~/.cache folder that the generic cache rule keeps out:
// the protections' names and the caches other rules scan.
TEST(ShippedRuleTable, LeftoverStageKeepsWhatTheCacheRuleKeepsOut)
{
    for (const ScanRule &rule : shippedCatalog().rules) {
        if (rule.id != QLatin1String("cache.xdg"))
            continue;
        ASSERT_FALSE(rule.excludes.isEmpty());
        for (const QString &exclude : rule.excludes) {
            const QString name = exclude.section(QLatin1Char('/'), -1);
            EXPECT_TRUE(LeftoverScanner::keepsCacheName(name.endsWith(QLatin1Char('*')) ? name.chopped(1) : name))
                << exclude.toStdString();
        }
    }
}

// Chromium rebuilds its GPU cache as a whole: the folder is one item, titled by the browser
// that owns it, rather than a row per file of the same title; a profile that has none and the
// files beside the profiles give nothing and no warning. While Chromium runs, the folder stays.
TEST(ShippedRuleTable, AChromiumGPUCacheIsOneItemOfItsOwner)
{
    CleanerFixtureHome home;
    for (const char *file : {"data_0", "data_1", "data_2", "data_3", "index"})
        home.writeFile(QStringLiteral(".config/chromium/Default/GPUCache/") + QLatin1String(file),
                       QByteArray(8192, 'g'));
    home.writeFile(QStringLiteral(".config/chromium/Default/History"));
    home.writeFile(QStringLiteral(".config/chromium/Local State"));
    home.writeFile(QStringLiteral(".config/chromium/Crashpad/settings.dat"));
    home.writeFile(QStringLiteral(".config/chromium/Profile 1/Preferences"));
    // Debian 12's chromium 120 entry, cut to its keys.
    home.writeFile(QStringLiteral("share/applications/chromium.desktop"),
                   "[Desktop Entry]\nVersion=1.0\nName=Chromium\nExec=/usr/bin/chromium %U\n"
                   "Type=Application\nIcon=chromium\nStartupWMClass=chromium\n");

    const auto chromium = std::find_if(shippedCatalog().rules.cbegin(), shippedCatalog().rules.cend(),
                                       [](const ScanRule &rule) { return rule.id == QLatin1String("cache.chromium"); });
    ASSERT_NE(chromium, shippedCatalog().rules.cend());
    const PathProtector protector(home.home());
    const ScanOutcome outcome =
        RuleScan::scanRule(*chromium, protector, home.home(), {}, DeveloperCachePolicy::Activity{{}, QSet<QString>{}});
    EXPECT_TRUE(outcome.warnings.isEmpty()) << outcome.warnings.value(0).path.toStdString();
    ASSERT_EQ(outcome.items.size(), 1);
    const JunkItem &item = outcome.items.first();
    EXPECT_EQ(item.url, home.path(QStringLiteral(".config/chromium/Default/GPUCache")));
    EXPECT_EQ(item.kind, ItemKind::directory);
    EXPECT_GE(item.allocatedSize, 5 * 8192);

    const Workspace workspace({{}, {home.path(QStringLiteral("share/applications"))}});
    const auto owner = cacheOwnerApplication(item.url, home.home(), workspace);
    ASSERT_TRUE(owner.has_value());
    EXPECT_EQ(owner->displayName, QStringLiteral("Chromium"));

    CleanerFakeActivity activity;
    const CleanerEngine engine = home.engine(activity);
    const CleanPlan running = engine.makePlan(outcome.items, {QStringLiteral("chromium")});
    EXPECT_TRUE(running.allowed.isEmpty());
    ASSERT_EQ(running.skipped.size(), 1);
    EXPECT_EQ(running.skipped.first().reason,
              formatText(cleanerText("App 正在运行（%@），跳过"), {QStringLiteral("chromium")}));
    EXPECT_EQ(engine.makePlan(outcome.items, {}).allowed, outcome.items);
}
