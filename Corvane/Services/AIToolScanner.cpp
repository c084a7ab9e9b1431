/*
 * Finds old cache and log entries of the AI tools and reports them grouped by rule; it only reads
 * and moves nothing. The scan samples activity once, settles for each tool whether it is installed
 * and blocked, then runs scanUnit for the rules of tools that are free. Within a unit, the sources
 * produce candidates, a single evaluation step accepts or refuses each, and the accepted ones are
 * cleared of repeats and overlaps before they become entries. Cancellation, clock, warnings and
 * progress reach the unit through callbacks that change the state of the running scan.
 */
#include "Services/AIToolScanner.h"

#include "Foundation/Localization.h"
#include "Foundation/Saturating.h"
#include "Foundation/TextFormat.h"
#include "Platform/FileStat.h"
#include "Platform/FolderWalker.h"
#include "Platform/Paths.h"
#include "Services/FileSize.h"
#include "Services/PathPattern.h"
#include "Services/PathProtector.h"
#include "Platform/NativePath.h"

#include <QElapsedTimer>
#include <QUuid>

#include <cerrno>

#include <unistd.h>

namespace {

using Source = AIToolRule::Source;

QString unreadableText()
{
    return localizedText(QStringLiteral("无法读取文件信息，已跳过"));
}

// One accepted candidate. The path is kept as it was offered, and entriesOf standardises it for
// comparison; fileCount stays 1 for a file and is the counted number for a folder.
struct Found
{
    QString path;
    qint64 bytes = 0;
    qint64 fileCount = 1;
    std::optional<QDateTime> lastModified;
};

// The state of one unit scan.
class UnitScan
{
public:
    // The rule and the callbacks are held by reference and must outlive the scan. m_protector is
    // built from m_home, so m_home has to stay declared before it, as members are initialised in
    // declaration order.
    UnitScan(const AIToolRule &rule, const QString &home, const AIToolScanner::UnitCallbacks &callbacks)
        : m_rule(rule), m_home(Paths::standardize(home)), m_protector(m_home), m_callbacks(callbacks)
    { }

    // Without a callback the scan cannot be cancelled. The question is put anew each time, so work
    // can stop between any two candidates.
    bool cancelled() const { return m_callbacks.isCancelled && m_callbacks.isCancelled(); }
    // Counts accepted candidates before entriesOf drops repeats and enclosing folders, so a full
    // scan can still end with fewer entries than the limit.
    bool full() const { return m_found.size() >= AIToolScanner::maxFoundItems; }
    const QList<Found> &found() const { return m_found; }

    // Directory kinds offer whole folders and pass true to evaluate, which then refuses anything
    // that is not a folder. The other two kinds offer the entries they find inside the root.
    void scanSource(const Source &source)
    {
        const QString root = Paths::join(m_home, source.path);
        switch (source.kind) {
        case Source::Kind::directory:
            if (!cancelled())
                evaluate(root, true);
            return;
        case Source::Kind::directoryPattern:
            for (const QString &candidate : expandPathPattern(QStringLiteral("~/") + source.path, m_home)) {
                if (cancelled() || full())
                    return;
                evaluate(candidate, true);
            }
            return;
        case Source::Kind::children:
            scanChildren(root, source);
            return;
        case Source::Kind::recursiveFiles:
            scanFiles(root, source);
            return;
        }
    }

private:
    void warn(const QString &path) const
    {
        if (m_callbacks.warn)
            m_callbacks.warn(ScanWarning::make(path, unreadableText()));
    }
    void visit() const
    {
        if (m_callbacks.visit)
            m_callbacks.visit();
    }
    // Read again for each candidate, so the age limit moves along with the clock during a long
    // scan.
    QDateTime now() const { return m_callbacks.now ? m_callbacks.now() : QDateTime::currentDateTimeUtc(); }

    static bool isFolder(const QString &path)
    {
        const auto info = FileStat::info(path);
        return info && info->isDirectory();
    }

    // Lists the folder completely before judging any name. If the listing breaks off, nothing from
    // this folder is offered and one warning names the root.
    void scanChildren(const QString &root, const Source &source)
    {
        if (!isFolder(root))
            return;
        FolderWalker walker(root, {.sortByName = true});
        if (!walker.open()) {
            warn(root);
            return;
        }
        QStringList names;
        // Returning next rather than enter keeps the walk on the direct entries; a subfolder is
        // later judged as one candidate.
        walker.walk([&](const FolderWalker::Entry &entry) {
            names.append(entry.name());
            return FolderWalker::Action::next;
        });
        if (!walker.isComplete()) {
            warn(root);
            return;
        }
        // A name must pass all three filters: exact match with the admitted names, none of the
        // excluded words within it, and an admitted extension. An absent filter lets the name
        // through.
        for (const QString &name : std::as_const(names)) {
            if (cancelled() || full())
                return;
            if (source.including && !source.including->contains(name))
                continue;
            const bool excluded =
                std::any_of(source.excluding.begin(), source.excluding.end(),
                            [&](const QString &word) { return name.contains(word, Qt::CaseInsensitive); });
            if (excluded)
                continue;
            if (source.extensions && !source.extensions->contains(extension(name)))
                continue;
            evaluate(Paths::join(root, name), false);
        }
    }

    // Judges files while walking, unlike scanChildren. When the walk ends incomplete, the files
    // accepted so far are kept and a warning for the root is added.
    void scanFiles(const QString &root, const Source &source)
    {
        if (!isFolder(root))
            return;
        FolderWalker walker(root, {.sortByName = true});
        if (!walker.open()) {
            warn(root);
            return;
        }
        const QSet<QString> extensions = source.extensions.value_or(QSet<QString>());
        walker.walk([&](const FolderWalker::Entry &entry) {
            if (cancelled() || full())
                return FolderWalker::Action::stop;
            const QString path = entry.path();
            const auto type = entry.type();
            if (!type) {
                warn(path);
                return FolderWalker::Action::next;
            }
            if (*type == FolderWalker::Type::directory) {
                // A folder that cannot be listed is named here; the walk would only lose it.
                if (::access(NativePath::encode(path).constData(), R_OK | X_OK) != 0) {
                    warn(path);
                    return FolderWalker::Action::next;
                }
                return FolderWalker::Action::enter;
            }
            // Symbolic links and special files are passed over here, before their extension
            // matters.
            if (*type != FolderWalker::Type::regular || !extensions.contains(extension(entry.name())))
                return FolderWalker::Action::next;
            evaluate(path, false);
            return FolderWalker::Action::next;
        });
        // A walk ended by cancellation is not reported as a reading problem.
        if (!walker.isComplete() && !cancelled())
            warn(root);
    }

    // The result is lower-case and has no dot. "a.LOG" gives "log" and "x.tar.gz" gives "gz"; a
    // name without a dot or with its only dot in front, such as ".log", gives an empty text and so
    // matches no log rule.
    static QString extension(const QString &name)
    {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        return dot <= 0 ? QString() : name.mid(dot + 1).toLower();
    }

    // The single gate to m_found. Each test returns early, from location and protection over file
    // type and rule to size and age, so a candidate is added only after passing them all. It
    // counts as visited even when it is refused.
    void evaluate(const QString &candidate, bool directoriesOnly)
    {
        if (cancelled())
            return;
        visit();
        const QString path = Paths::standardize(candidate);
        if (!Paths::isStrictlyInside(path, m_home))
            return;
        if (!m_protector.isCleanable(candidate) || m_protector.containsSymbolicLink(candidate))
            return;
        // errno is examined right below, so no other call may come between this one and that test,
        // or its value could be overwritten.
        const auto info = FileStat::info(candidate);
        if (!info) {
            // A source folder that does not exist is not a reading problem.
            if (errno != ENOENT && errno != ENOTDIR)
                warn(candidate);
            return;
        }
        if (info->isSymbolicLink() || (directoriesOnly && !info->isDirectory()))
            return;
        if (!AIToolCachePolicy::isEligible(candidate, m_rule, m_home))
            return;
        // For 7 days the cutoff lies 604,800 seconds back. The product saturates, so an enormous
        // age limit cannot overflow, and an entry dated exactly at the cutoff is still accepted.
        const QDateTime cutoff = now().addSecs(-saturatingMul(m_rule.ageDays, qint64(86'400)));
        if (info->isDirectory()) {
            FileSize::WalkOptions walk;
            // The visit callback ends in the plain progress counters of scan, which have no lock,
            // so the folder is measured with one thread.
            walk.threads = 1;
            const FileSize::DirectoryStats stats = FileSize::directoryStats(
                candidate, [this] { return cancelled(); }, [this] { visit(); }, walk);
            // Cancellation is tested before completeness; a measurement cut short by the user must
            // produce neither an entry nor a warning.
            if (cancelled())
                return;
            if (!stats.isComplete) {
                warn(candidate);
                return;
            }
            // A folder without content to free, or without a known date, is left out. Its age
            // comes from the latest date in the statistics, so one fresh file is enough to keep
            // the whole folder.
            if (stats.bytes <= 0 || !stats.latestModified)
                return;
            if (*stats.latestModified <= cutoff)
                m_found.append({candidate, stats.bytes, stats.files, stats.latestModified});
            return;
        }
        if (!info->isRegularFile())
            return;
        // Prefers the space taken on disk: with 4096 allocated and a length of 300, 4096 counts.
        // If no allocation is reported, the length of 300 is used instead.
        const qint64 size = info->allocatedSize > 0 ? info->allocatedSize : info->size;
        if (size <= 0 || !info->modificationDate.isValid())
            return;
        if (info->modificationDate <= cutoff)
            m_found.append({candidate, size, 1, info->modificationDate});
    }

    const AIToolRule &m_rule;
    const QString m_home;
    const PathProtector m_protector;
    const AIToolScanner::UnitCallbacks &m_callbacks;
    QList<Found> m_found;
};

// The id is new on each call, so the same path has different ids in two scans. The type is read
// from disk again, and an item that has vanished meanwhile is listed as a file.
JunkItem junkItem(const Found &found, const AIToolRule &rule)
{
    JunkItem item;
    item.id = QUuid::createUuid();
    item.url = found.path;
    item.category = JunkCategory::developer;
    item.ruleID = rule.id;
    item.ruleTitle = localizedText(rule.titleKey);
    const auto info = FileStat::info(found.path);
    item.kind = info && info->isDirectory() ? ItemKind::directory : ItemKind::file;
    item.allocatedSize = found.bytes;
    item.lastModified = found.lastModified;
    item.risk = Risk::caution;
    item.reason = localizedText(rule.reasonKey);
    item.consequence = localizedText(rule.consequenceKey);
    return item;
}

// Drops repeats (the first stays) and every entry that holds another entry.
QList<AIToolEntry> entriesOf(const QList<Found> &found, const AIToolRule &rule)
{
    QSet<QString> used;
    QList<std::pair<QString, AIToolEntry>> entries;
    for (const Found &one : found) {
        const QString path = Paths::standardize(one.path);
        if (used.contains(path))
            continue;
        used.insert(path);
        entries.append({path, AIToolEntry{junkItem(one, rule), one.fileCount}});
    }
    // If both /h/a and /h/a/b were found, climbing from /h/a/b meets /h/a, which is then dropped
    // while /h/a/b stays. Otherwise the bytes of b would be counted twice.
    QSet<QString> enclosing;
    for (const auto &[path, entry] : std::as_const(entries)) {
        for (QString up = Paths::parent(path); !up.isEmpty() && up != QStringLiteral("/"); up = Paths::parent(up)) {
            if (used.contains(up))
                enclosing.insert(up);
        }
    }
    QList<AIToolEntry> out;
    for (const auto &[path, entry] : std::as_const(entries)) {
        if (!enclosing.contains(path))
            out.append(entry);
    }
    return out;
}

} // namespace

// The sum saturates, so extreme sizes stop at the limit instead of wrapping to a negative total.
qint64 AIToolUnit::bytes() const
{
    qint64 sum = 0;
    for (const AIToolEntry &entry : entries)
        sum = saturatingAdd(sum, entry.item.allocatedSize);
    return sum;
}

qint64 AIToolUnit::fileCount() const
{
    qint64 sum = 0;
    for (const AIToolEntry &entry : entries)
        sum = saturatingAdd(sum, entry.fileCount);
    return sum;
}

namespace AIToolScanner {

// The blocked reason is only copied into the unit and does not stop the scan; the caller has to
// decide that first. After a cancellation the entries found so far still form a unit, and nothing
// is returned only when there are none.
std::optional<AIToolUnit> scanUnit(const AIToolRule &rule, const QString &home,
                                   const std::optional<QString> &blockedReason, const UnitCallbacks &callbacks)
{
    UnitScan scan(rule, home, callbacks);
    for (const Source &source : rule.sources) {
        if (scan.cancelled() || scan.full())
            break;
        scan.scanSource(source);
    }
    QList<AIToolEntry> entries = entriesOf(scan.found(), rule);
    if (entries.isEmpty())
        return std::nullopt;
    AIToolUnit unit;
    unit.ruleID = rule.id;
    unit.tool = rule.tool;
    unit.kind = rule.kind;
    unit.title = localizedText(rule.titleKey);
    unit.retentionText = formatText(localizedText(QStringLiteral("超过 %lld 天")), {rule.ageDays});
    unit.reason = localizedText(rule.reasonKey);
    unit.consequence = localizedText(rule.consequenceKey);
    unit.protection = localizedText(rule.protectionKey);
    unit.eligibility = AIToolRule::retentionText(rule);
    unit.paths = AIToolRule::displayPaths(rule);
    unit.entries = std::move(entries);
    unit.blockedReason = blockedReason;
    return unit;
}

// Wall-clock time supplies dates and the monotonic timer spaces progress reports, so changing the
// system clock does not disturb the spacing when no uptime source is given.
AIToolScanReport scan(const QString &home, const ScanOptions &options)
{
    const auto now = [&] { return options.now ? options.now() : QDateTime::currentDateTimeUtc(); };
    QElapsedTimer monotonic;
    monotonic.start();
    const auto uptime = [&] { return options.uptimeMs ? options.uptimeMs() : monotonic.elapsed(); };
    const auto cancelled = [&] { return options.isCancelled && options.isCancelled(); };
    const auto report = [&](const AIToolScanProgress &progress) {
        if (options.progress)
            options.progress(progress);
    };

    const QDateTime startedAt = now();
    QElapsedTimer duration;
    duration.start();

    // A fixed activity wins over a sampler, and the live system is asked only when neither is
    // given. This one sample serves all tools, so a tool started later in the scan is not noticed
    // here.
    const AIToolCachePolicy::Activity activity =
        options.activity ? *options.activity
                         : (options.sampleActivity ? options.sampleActivity() : AIToolCachePolicy::currentActivity());

    AIToolScanReport result;
    // All three tools get a state even if the chosen rules concern only one. The blocked reason is
    // worked out for installed tools alone.
    for (const AITool tool : {AITool::codex, AITool::claude, AITool::dsh}) {
        AIToolToolState state;
        state.installed = isInstalled(tool, home);
        if (state.installed)
            state.blockedReason = AIToolCachePolicy::blockedReason(tool, activity.bundleIDs, activity.processes);
        result.states.insert(tool, state);
    }

    const QList<AIToolRule> &rules = options.rules.isEmpty() ? AIToolRule::builtInRules() : options.rules;
    AIToolScanProgress progress;
    progress.totalUnits = int(rules.size());
    progress.stageStartedAt = startedAt;
    qint64 lastEmission = uptime();

    // The callbacks capture locals of this function by reference and must not be kept beyond the
    // call.
    UnitCallbacks callbacks;
    callbacks.isCancelled = cancelled;
    callbacks.now = options.now;
    callbacks.warn = [&](const ScanWarning &warning) { result.warnings.append(warning); };
    // Counts each visit but reports only after the interval has passed, so large folders do not
    // flood the receiver.
    callbacks.visit = [&] {
        progress.visitedEntries = saturatingAdd(progress.visitedEntries, qint64(1));
        const qint64 at = uptime();
        if (at - lastEmission >= progressIntervalMs) {
            lastEmission = at;
            report(progress);
        }
    };

    for (const AIToolRule &rule : rules) {
        if (cancelled())
            break;
        progress.currentTitle = localizedText(rule.titleKey);
        progress.visitedEntries = 0;
        progress.stageStartedAt = now();
        // Restarting the interval here keeps the first throttled report a full interval behind the
        // stage report that follows.
        lastEmission = uptime();
        report(progress);

        const AIToolToolState state = result.states.value(rule.tool);
        if (state.installed && !state.blockedReason) {
            if (auto unit = scanUnit(rule, home, std::nullopt, callbacks))
                result.units.append(std::move(*unit));
        }
        // Also counts rules skipped because their tool is absent or blocked, so an uncancelled
        // scan ends with completedUnits equal to totalUnits.
        ++progress.completedUnits;
        report(progress);
    }
    // Asked once more at the end, so a cancellation during the last rule is recorded too; units
    // found before it stay in the result.
    result.wasCancelled = cancelled();
    result.duration = double(duration.elapsed()) / 1000.0;
    return result;
}

} // namespace AIToolScanner
