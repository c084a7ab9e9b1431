/*
 * Finds the traces that a catalog describes in a home folder and cleans the ones chosen.
 * collectGroups() expands each trace's patterns, measures the matches and notes whether the owning
 * application runs. clean() takes the items one at a time: it asks again what is running, adds
 * companion files that the list lacks, and lets the engine plan and execute the move. An item's
 * ruleID leads back to its trace, and item() fills it in for listed files and companions alike.
 */
#include "Services/PrivacyScan.h"

#include "Foundation/Localization.h"
#include "Foundation/Saturating.h"
#include "Foundation/TextFormat.h"
#include "Platform/Paths.h"
#include "Platform/FileStat.h"
#include "Services/DatabaseCompanions.h"
#include "Services/FileSize.h"
#include "Services/PathPattern.h"
#include "Services/PathProtector.h"
#include "Platform/NativePath.h"

#include <QUuid>

#include <sys/stat.h>

namespace PrivacyScan {

namespace {

struct Measured
{
    qint64 bytes = 0;
    std::optional<QDateTime> modified;
};

// lstat looks at the path itself, so a link is seen as a link. Nothing and 0 bytes differ:
// collectGroups() drops both, while unlistedCompanions() keeps an empty file.
std::optional<Measured> measure(const QString &path)
{
    struct stat status
    { };
    if (::lstat(NativePath::encode(path).constData(), &status) != 0)
        return std::nullopt;
    Measured out;
    // Seconds and nanoseconds join as milliseconds: 2 s and 500,000,000 ns make 2500.
    out.modified =
        QDateTime::fromMSecsSinceEpoch(qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1'000'000,
                                       Qt::UTC);
    if (S_ISDIR(status.st_mode)) {
        out.bytes = FileSize::directoryStats(path).bytes;
    } else if (S_ISREG(status.st_mode)) {
        out.bytes = saturatingMul(qint64(status.st_blocks), qint64(512));
    } else {
        return std::nullopt; // links, FIFOs, sockets and devices are no traces
    }
    return out;
}

// The database's companion files that exist beside it and are not listed themselves (an
// empty journal is never listed): they go to the Trash with it.
QList<JunkItem> unlistedCompanions(const JunkItem &database, const QSet<QString> &listed)
{
    QList<JunkItem> out;
    const PrivacyTrace *trace = PrivacyTrace::find(database.ruleID);
    if (!trace)
        return out;
    for (const QString &path : DatabaseCompanions::pathsOf(database.url)) {
        if (listed.contains(path))
            continue;
        struct stat status
        { };
        // measure() would accept a folder too, so this check comes first: only a regular file
        // under a companion's name goes along with the database.
        if (::lstat(NativePath::encode(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        const auto measured = measure(path);
        if (measured)
            out.append(item(*trace, path, measured->bytes, measured->modified));
    }
    return out;
}

} // namespace

// Each call draws a new id, so two items built for one path still differ. clean() relies on the id
// to find its item again in a plan.
JunkItem item(const PrivacyTrace &trace, const QString &path, qint64 bytes, const std::optional<QDateTime> &modified)
{
    JunkItem out;
    out.id = QUuid::createUuid();
    out.url = path;
    out.category = JunkCategory::privacy;
    out.ruleID = trace.id;
    out.ruleTitle = trace.title;
    out.kind = ItemKind::file;
    out.allocatedSize = bytes;
    out.lastModified = modified;
    out.risk = trace.risk;
    out.reason = trace.detail;
    out.consequence = trace.consequence;
    out.displayName = Paths::lastComponent(path);
    return out;
}

QList<PrivacyGroup> collectGroups(const QString &home, const QSet<QString> &allRunning,
                                  const QSet<QString> &foregroundRunning, const QList<PrivacyTrace> &catalog)
{
    QList<PrivacyGroup> groups;
    const PathProtector protector(home);
    for (const PrivacyTrace &trace : catalog) {
        // Starts anew for each trace: a file that two patterns of one trace reach is listed once,
        // but two traces may both list it.
        QSet<QString> seen;
        QList<JunkItem> items;
        for (const QString &pattern : trace.patterns) {
            for (const QString &path : expandPathPattern(pattern, home)) {
                // Checked before the canonical path is taken, because resolving the link would
                // hide that it was one.
                if (FileStat::isSymbolicLink(path))
                    continue;
                const QString canonical = FileStat::canonicalPath(path).value_or(QString());
                if (canonical.isEmpty() || seen.contains(canonical))
                    continue;
                // Entered before measuring, so a path that turns out empty or unreadable is not
                // measured again through another pattern.
                seen.insert(canonical);
                const auto measured = measure(path);
                if (!measured || measured->bytes <= 0)
                    continue;
                items.append(item(trace, path, measured->bytes, measured->modified));
                // The clean refuses protected places (Safari's ~/Library/Cookies): shown for review.
                if (!protector.isCleanable(path))
                    items.last().reviewOnly =
                        localizedText(QStringLiteral("位于受保护的位置，仅供查看，清理时不会移动。"));
            }
        }
        if (items.isEmpty())
            continue;
        PrivacyGroup group{trace, std::move(items), false, false};
        const QStringList owners = trace.ownerIDs();
        const QSet<QString> ids(owners.begin(), owners.end());
        group.isAppRunning = ids.intersects(allRunning);
        // True when an owner runs but none is in the foreground. With owners A and B, A running in
        // the background sets both flags; once B comes to the foreground, only isAppRunning stays
        // set.
        group.hasBackgroundProcess = group.isAppRunning && !ids.intersects(foregroundRunning);
        groups.append(std::move(group));
    }
    return groups;
}

// Gives a name to show, not the id that matched. The name is the trace's own, so it is the same
// whichever owner runs.
std::optional<QString> runningOwner(const PrivacyTrace &trace, const QSet<QString> &running)
{
    for (const QString &id : trace.ownerIDs()) {
        if (running.contains(id))
            return trace.appName.value_or(QStringLiteral("对应 App"));
    }
    return std::nullopt;
}

CleanOperation clean(const QList<JunkItem> &items, const CleanerEngine &engine,
                     const std::function<QSet<QString>()> &running, CleanJournal &journal)
{
    CleanOperation operation;
    qint64 bytes = 0;
    // Filled before the loop starts, so a companion that stands further down the list is left for
    // its own turn and not moved twice.
    QSet<QString> listed;
    for (const JunkItem &one : items)
        listed.insert(one.url);
    for (const JunkItem &one : items) {
        const auto fail = [&](const QString &reason) {
            CleanRecord record = CleanRecord::forItem(one);
            record.state = CleanRecord::State::failed;
            record.failureReason = reason;
            // After a write error the journal gets no further outcome from here, but the failure
            // still reaches the caller in the operation's records.
            if (!journal.writeError())
                journal.outcome(record);
            operation.records.append(record);
        };
        // Asked anew for each item, since an application may start while earlier items are being
        // moved. Without a function nothing counts as running.
        const QSet<QString> now = running ? running() : QSet<QString>();
        if (const PrivacyTrace *trace = PrivacyTrace::find(one.ruleID)) {
            if (auto owner = runningOwner(*trace, now)) {
                // Chrome's traces take Chromium's profiles too: name the browser of this file.
                if (*owner == QLatin1String("Chrome") && one.url.contains(QLatin1String("/.config/chromium/")))
                    owner = QStringLiteral("Chromium");
                fail(formatText(localizedText(QStringLiteral("请先退出「%@」再清理")), {*owner}));
                continue;
            }
        }
        const QList<JunkItem> companions = unlistedCompanions(one, listed);
        // The item goes first, before its companions, and the check below expects it first among
        // the allowed ones. If it is not, nothing of this plan is executed, even when companions
        // were allowed.
        CleanPlan plan = engine.makePlan(QList<JunkItem>{one} + companions, now);
        if (plan.allowed.isEmpty() || plan.allowed.first().id != one.id) {
            // The companions never move without their database.
            const auto skip = std::find_if(plan.skipped.cbegin(), plan.skipped.cend(),
                                           [&](const CleanPlan::Skip &skipped) { return skipped.item.id == one.id; });
            // The plan's own reason for the item, or an empty one when the plan does not list it
            // as skipped.
            fail(skip == plan.skipped.cend() ? QString() : skip->reason);
            continue;
        }
        const CleanOperation moved = engine.execute(plan, journal);
        // Records of failed moves are kept too, but only trashed ones add to the total.
        for (const CleanRecord &record : moved.records) {
            if (record.state == CleanRecord::State::trashed)
                bytes = saturatingAdd(bytes, record.size);
            operation.records.append(record);
        }
    }
    // One sync for the whole run, after the last item has been handled.
    journal.sync();
    operation.id = journal.operationID();
    operation.date = QDateTime::currentDateTimeUtc();
    operation.bytes = bytes;
    return operation;
}

} // namespace PrivacyScan
