/*
 * Holds the built-in table of AI tool cleaning rules and answers questions about it: which rules a
 * tool has, which rule covers a path, and which places must stay untouched. The table is built
 * once and afterwards only read. Its sources are home-relative, and the path questions turn them
 * into standardised absolute paths before comparing. The lists of cache roots and protected
 * folders are written separately from the table, so a new source location usually needs a matching
 * cache root, or isProtectedPath and isInsideCacheRoot will judge it differently from covers.
 */
#include "Services/AIToolRule.h"

#include "Platform/Paths.h"
#include "Platform/FileStat.h"
#include "Foundation/Localization.h"
#include "Services/PathPattern.h"
#include "Foundation/TextFormat.h"

#include <QHashFunctions>

#include <algorithm>

namespace {

using Source = AIToolRule::Source;

// Standardises after joining because callers compare the result with a target that went through
// Paths::standardize as well; both sides need the same form.
QString resolved(const QString &relative, const QString &home)
{
    return Paths::standardize(Paths::join(home, relative));
}

// Exact, case-sensitive names admitted by the two children sources that use this set. Whatever
// else lies in those folders is left alone.
QSet<QString> cacheDatabaseNames()
{
    return {QStringLiteral("Cache.db"), QStringLiteral("Cache.db-shm"), QStringLiteral("Cache.db-wal"),
            QStringLiteral("fsCachedData")};
}

// The initialisers are positional and follow the field order of AIToolRule: id, tool, kind, title,
// reason, consequence, protection, age, sources. Six of the nine are strings, so two swapped ones
// still compile. The texts are kept as localisation keys and translated when used, since the table
// itself is built only once.
QList<AIToolRule> makeRules()
{
    const QString codexProtection =
        QStringLiteral("~/.codex 中的会话、凭据、配置、技能/插件与工作树保持保留；其中只扫描 log 文件夹里的旧日志。");
    const QString claudeProtection =
        QStringLiteral("~/.claude 中的会话、记忆、文件快照、上传与插件保持保留；可执行版本和锁文件不清理。");
    const QString dshProtection =
        QStringLiteral("~/.dsh 与 Application Support 保持保留；桌面端或辅助进程运行时会跳过。");
    const QString oldLogsLost = QStringLiteral("这些旧日志将不再可用于排查问题。");
    const QString slowerNextTime = QStringLiteral("下次打开或加载内容时可能变慢。");
    const QString diagnosticLogs = QStringLiteral("历史诊断日志");
    const QString appCache = QStringLiteral("应用缓存");

    QList<AIToolRule> out;
    // The first source picks single entries by name, while the directory sources offer each folder
    // as one candidate, judged and listed as a whole. In the two patterns the wildcard stands for
    // the partition folder, whose name is not fixed.
    out << AIToolRule{QStringLiteral("ai.codex.cache"),
                      AITool::codex,
                      AIToolKind::cache,
                      appCache,
                      QStringLiteral("Codex 可重建的应用缓存，不包含会话、工作树或配置。"),
                      slowerNextTime,
                      codexProtection,
                      7,
                      {Source::children(QStringLiteral("Library/Caches/com.openai.codex"), cacheDatabaseNames(), {},
                                        std::nullopt),
                       Source::directory(QStringLiteral("Library/Caches/Codex/Default/Cache")),
                       Source::directory(QStringLiteral("Library/Caches/Codex/Default/Code Cache")),
                       Source::directoryPattern(QStringLiteral("Library/Caches/Codex/Default/Partitions/*/Cache")),
                       Source::directoryPattern(QStringLiteral("Library/Caches/Codex/Default/Partitions/*/Code Cache")),
                       Source::directory(QStringLiteral("Library/Caches/Codex/codex-browser-app/Cache")),
                       Source::directory(QStringLiteral("Library/Caches/Codex/codex-browser-app/Code Cache"))}};
    // The two sources differ in depth: recursiveFiles descends into subfolders, whereas children
    // looks only at the direct entries of .codex/log. That folder lies inside the protected .codex
    // and is opened up by its entry in cacheRoots.
    out << AIToolRule{QStringLiteral("ai.codex.logs"),
                      AITool::codex,
                      AIToolKind::log,
                      diagnosticLogs,
                      QStringLiteral("超过 30 天的 Codex 应用诊断日志。"),
                      oldLogsLost,
                      codexProtection,
                      30,
                      {Source::recursiveFiles(QStringLiteral("Library/Logs/com.openai.codex"), {QStringLiteral("log")}),
                       // The command-line tool's own logs on Linux.
                       Source::children(QStringLiteral(".codex/log"), std::nullopt, {},
                                        QSet<QString>{QStringLiteral("log")})}};
    // Excluded words match anywhere in a name and in any case, so "lock" refuses "claude.LOCK" and
    // also "blocks.bin". Everything else directly in the folder is a candidate, folders included.
    out << AIToolRule{QStringLiteral("ai.claude.cache"),
                      AITool::claude,
                      AIToolKind::cache,
                      QStringLiteral("安装下载缓存"),
                      QStringLiteral("Claude 可重新下载的安装缓存。"),
                      QStringLiteral("再次安装或更新时可能需要重新下载。"),
                      claudeProtection,
                      14,
                      {Source::children(QStringLiteral(".cache/claude"), std::nullopt,
                                        {QStringLiteral("lock"), QStringLiteral("ShipItState.plist")}, std::nullopt)}};
    out << AIToolRule{QStringLiteral("ai.claude.logs"),
                      AITool::claude,
                      AIToolKind::log,
                      diagnosticLogs,
                      QStringLiteral("超过 30 天的 Claude 诊断日志。"),
                      oldLogsLost,
                      claudeProtection,
                      30,
                      {Source::recursiveFiles(QStringLiteral(".claude/debug"),
                                              {QStringLiteral("log"), QStringLiteral("txt")})}};
    out << AIToolRule{QStringLiteral("ai.dsh.cache"),
                      AITool::dsh,
                      AIToolKind::cache,
                      appCache,
                      QStringLiteral("DeepSeek Harness 可重建的应用缓存。"),
                      slowerNextTime,
                      dshProtection,
                      7,
                      {Source::children(QStringLiteral("Library/Caches/com.deepseek.dsh"), cacheDatabaseNames(), {},
                                        std::nullopt)}};
    // Both sources admit any name, so the exclusions of the first are what keeps the updater's
    // state file and its two output logs out of the candidates.
    out << AIToolRule{QStringLiteral("ai.dsh.update"),
                      AITool::dsh,
                      AIToolKind::cache,
                      QStringLiteral("更新下载缓存"),
                      QStringLiteral("DeepSeek Harness 可重新下载的更新包。"),
                      QStringLiteral("后续更新可能需要重新下载。"),
                      dshProtection,
                      14,
                      {Source::children(QStringLiteral("Library/Caches/com.deepseek.dsh.ShipIt"), std::nullopt,
                                        {QStringLiteral("ShipItState.plist"), QStringLiteral("ShipIt_stdout.log"),
                                         QStringLiteral("ShipIt_stderr.log")},
                                        std::nullopt),
                       Source::children(QStringLiteral("Library/Caches/@deepseek-aidsh-desktop-updater"), std::nullopt,
                                        {}, std::nullopt)}};
    out << AIToolRule{QStringLiteral("ai.dsh.logs"),
                      AITool::dsh,
                      AIToolKind::log,
                      diagnosticLogs,
                      QStringLiteral("超过 30 天的 DeepSeek Harness 诊断日志。"),
                      oldLogsLost,
                      dshProtection,
                      30,
                      {Source::recursiveFiles(QStringLiteral("Library/Logs/DeepSeek Harness"),
                                              {QStringLiteral("log"), QStringLiteral("txt"), QStringLiteral("ips")})}};
    return out;
}

} // namespace

// A tool with an empty list can never be blocked through a running application; for claude only
// the process list can show activity. The return after the switch is reached only by a value
// outside the enum.
QStringList appBundleIDs(AITool tool)
{
    switch (tool) {
    case AITool::codex:
        return {QStringLiteral("com.openai.codex")};
    case AITool::claude:
        return {};
    case AITool::dsh:
        return {QStringLiteral("com.deepseek.dsh")};
    }
    return {};
}

// Cache and log folders count as markers beside the data folders, so leftovers of a removed tool
// still make it count as installed and its caches remain scannable.
QStringList installMarkers(AITool tool)
{
    switch (tool) {
    case AITool::codex:
        return {QStringLiteral(".codex"), QStringLiteral("Library/Caches/com.openai.codex"),
                QStringLiteral("Library/Caches/Codex"), QStringLiteral("Library/Logs/com.openai.codex")};
    case AITool::claude:
        return {QStringLiteral(".claude"), QStringLiteral(".cache/claude"), QStringLiteral(".local/bin/claude"),
                QStringLiteral(".local/share/claude")};
    case AITool::dsh:
        return {QStringLiteral(".dsh"),
                QStringLiteral("Library/Caches/com.deepseek.dsh"),
                QStringLiteral("Library/Caches/com.deepseek.dsh.ShipIt"),
                QStringLiteral("Library/Caches/@deepseek-aidsh-desktop-updater"),
                QStringLiteral("Library/Logs/DeepSeek Harness"),
                QStringLiteral("Library/Application Support/@deepseek-ai/dsh-desktop")};
    }
    return {};
}

// One marker is enough, and the test stops at the first that exists. The disk is asked on each
// call; nothing is remembered between calls.
bool isInstalled(AITool tool, const QString &home)
{
    const QStringList markers = installMarkers(tool);
    return std::any_of(markers.begin(), markers.end(), [&](const QString &marker) {
        return FileStat::targetInfo(Paths::join(home, marker)).has_value();
    });
}

// The folder itself is the candidate, so no name or extension filter applies.
Source Source::directory(const QString &path)
{
    return Source{Kind::directory, path, std::nullopt, {}, std::nullopt};
}

Source Source::directoryPattern(const QString &pattern)
{
    return Source{Kind::directoryPattern, pattern, std::nullopt, {}, std::nullopt};
}

// An absent set and an empty one differ for including and extensions: absent means no restriction,
// while an empty set admits nothing. For excluding, empty means that nothing is refused.
Source Source::children(const QString &path, std::optional<QSet<QString>> including, QSet<QString> excluding,
                        std::optional<QSet<QString>> extensions)
{
    return Source{Kind::children, path, std::move(including), std::move(excluding), std::move(extensions)};
}

// The extensions are mandatory here, unlike in children, because the scanner treats a missing set
// as empty and would then admit no file. They must be lower-case, as the scanner lowers the
// extension before looking it up.
Source Source::recursiveFiles(const QString &path, QSet<QString> extensions)
{
    return Source{Kind::recursiveFiles, path, std::nullopt, {}, std::move(extensions)};
}

// The local static is built on the first call, which the language makes thread-safe, and lives
// until the program ends. References to it may therefore be kept.
const QList<AIToolRule> &AIToolRule::builtInRules()
{
    static const QList<AIToolRule> rules = makeRules();
    return rules;
}

std::optional<AIToolRule> AIToolRule::rule(const QString &id)
{
    for (const AIToolRule &rule : builtInRules()) {
        if (rule.id == id)
            return rule;
    }
    return std::nullopt;
}

QList<AIToolRule> AIToolRule::rules(AITool tool)
{
    QList<AIToolRule> out;
    for (const AIToolRule &rule : builtInRules()) {
        if (rule.tool == tool)
            out << rule;
    }
    return out;
}

// Only the location decides, not the name filters or the age. A file "notes.txt" in
// Library/Caches/com.openai.codex yields ai.codex.cache although the scanner would not admit that
// name.
std::optional<AIToolRule> AIToolRule::ruleMatching(const QString &path, const QString &home)
{
    for (const AIToolRule &rule : builtInRules()) {
        if (covers(path, home, rule))
            return rule;
    }
    return std::nullopt;
}

// A plain source gives exactly one place whether or not it exists. A pattern is expanded against
// the disk, so its list can be empty and can change between calls.
QStringList AIToolRule::locations(const Source &source, const QString &home)
{
    if (source.kind != Source::Kind::directoryPattern)
        return {resolved(source.path, home)};
    QStringList out;
    for (const QString &match : expandPathPattern(QStringLiteral("~/") + source.path, home))
        out << Paths::standardize(match);
    return out;
}

// The target is standardised once, the locations for each source. Pattern sources are expanded on
// the way, so a call may read the disk, and a path below a vanished partition folder is no longer
// covered.
bool AIToolRule::covers(const QString &path, const QString &home, const AIToolRule &rule)
{
    const QString target = Paths::standardize(path);
    for (const Source &source : rule.sources) {
        for (const QString &location : locations(source, home)) {
            if (Paths::isSameOrInside(target, location))
                return true;
        }
    }
    return false;
}

QStringList AIToolRule::displayPaths(const AIToolRule &rule)
{
    QStringList out;
    for (const Source &source : rule.sources) {
        const QString text = QStringLiteral("~/") + source.path;
        if (!out.contains(text))
            out << text;
    }
    return out;
}

// The sentence is translated first and the number filled in afterwards, so each translation has to
// keep the placeholder. With ageDays 7 the placeholder becomes 7.
QString AIToolRule::retentionText(const AIToolRule &rule)
{
    const QString key = rule.kind == AIToolKind::cache
                            ? QStringLiteral("仅纳入修改时间超过 %lld 天的缓存条目；相关进程运行时会跳过。")
                            : QStringLiteral("仅纳入修改时间超过 %lld 天的普通日志文件；会话与状态数据保持保留。");
    return formatText(localizedText(key), {qint64(rule.ageDays)});
}

// Roots may be wider than the rule sources: Library/Caches/Codex is one root, while the rules name
// only certain folders below it. Being inside a root therefore does not mean that a rule covers
// the path.
const QStringList &AIToolRule::cacheRoots()
{
    static const QStringList roots{
        QStringLiteral("Library/Caches/com.openai.codex"),
        QStringLiteral("Library/Caches/Codex"),
        QStringLiteral("Library/Logs/com.openai.codex"),
        QStringLiteral(".codex/log"),
        QStringLiteral(".cache/claude"),
        QStringLiteral(".claude/debug"),
        QStringLiteral("Library/Caches/com.deepseek.dsh"),
        QStringLiteral("Library/Caches/com.deepseek.dsh.ShipIt"),
        QStringLiteral("Library/Caches/@deepseek-aidsh-desktop-updater"),
        QStringLiteral("Library/Logs/DeepSeek Harness"),
    };
    return roots;
}

// Some of these folders contain cache roots, such as .codex with .codex/log and .claude with
// .claude/debug. The order of tests in isProtectedPath settles that overlap.
const QStringList &AIToolRule::protectedDataFolders()
{
    static const QStringList folders{
        QStringLiteral(".codex"),
        QStringLiteral(".claude"),
        QStringLiteral(".local/share/claude"),
        QStringLiteral(".local/state/claude"),
        QStringLiteral(".local/bin/claude"),
        QStringLiteral(".dsh"),
        QStringLiteral("Library/Application Support/Codex"),
        QStringLiteral("Library/Application Support/com.openai.codex"),
        QStringLiteral("Library/Application Support/@deepseek-ai"),
        QStringLiteral("Library/Application Support/DeepSeek Harness"),
    };
    return folders;
}

// Traced for four paths: ~/.codex/log is a root and protected; ~/.codex/log/a.log is inside a root
// and not protected; ~/.codex/config.toml reaches the folder test and is protected; ~/Documents
// matches nothing and is not protected.
bool AIToolRule::isProtectedPath(const QString &path, const QString &home)
{
    const QString target = Paths::standardize(path);
    for (const QString &root : cacheRoots()) {
        if (target == resolved(root, home))
            return true;
    }
    // Has to run before the folder test, or the contents of .codex/log and .claude/debug would
    // count as protected tool data. It also follows the complete root test, so a root nested in
    // another would still be protected.
    for (const QString &root : cacheRoots()) {
        if (Paths::isStrictlyInside(target, resolved(root, home)))
            return false;
    }
    for (const QString &folder : protectedDataFolders()) {
        if (Paths::isSameOrInside(target, resolved(folder, home)))
            return true;
    }
    return false;
}

// Unlike isProtectedPath this makes no difference between a root and its contents, so for a root
// itself both functions return true.
bool AIToolRule::isInsideCacheRoot(const QString &path, const QString &home)
{
    const QString target = Paths::standardize(path);
    const QStringList &roots = cacheRoots();
    return std::any_of(roots.begin(), roots.end(),
                       [&](const QString &root) { return Paths::isSameOrInside(target, resolved(root, home)); });
}

// Whether each optional is present is hashed on its own, because an absent set contributes 0 and
// could otherwise collide with an empty one, which operator== tells apart.
size_t qHash(const AIToolRule::Source &source, size_t seed)
{
    const size_t including = source.including ? qHash(*source.including, seed) : 0;
    const size_t extensions = source.extensions ? qHash(*source.extensions, seed) : 0;
    return qHashMulti(seed, int(source.kind), source.path, source.including.has_value(), including, source.excluding,
                      source.extensions.has_value(), extensions);
}

// Covers the same fields as the defaulted operator==, so equal rules hash equally. The sources are
// hashed as an ordered range, matching the order-sensitive comparison of the list.
size_t qHash(const AIToolRule &rule, size_t seed)
{
    return qHashMulti(seed, rule.id, int(rule.tool), int(rule.kind), rule.titleKey, rule.reasonKey, rule.consequenceKey,
                      rule.protectionKey, rule.ageDays, qHashRange(rule.sources.begin(), rule.sources.end(), seed));
}
