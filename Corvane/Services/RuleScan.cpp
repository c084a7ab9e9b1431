#include "Services/RuleScan.h"

#include "Platform/FileStat.h"
#include "Platform/PackageFolders.h"
#include "Platform/Paths.h"
#include "Platform/PlatformError.h"
#include "Services/AIToolRule.h"
#include "Services/FileSize.h"
#include "Services/PathPattern.h"
#include "Services/XcodeArchive.h"

#include <QFile>
#include <QSet>

#include <cerrno>
#include <sys/stat.h>

namespace RuleScan {

namespace {

const QString xcodeArchivesRuleID = QStringLiteral("dev.xcode.archives");

// The existence test of the file manager: follows a final link, so a dangling one is absent.
bool existsFollowingLinks(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0;
}

ItemKind kindOf(const QString &path, const FileStat::Info &info)
{
    if (info.isDirectory())
        return PackageFolders::isPackageName(Paths::lastComponent(path)) ? ItemKind::package : ItemKind::directory;
    return ItemKind::file;
}

} // namespace

QStringList includedURLs(const ScanRule &rule, const QString &home)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &pattern : rule.includes) {
        for (const QString &url : expandPathPattern(pattern, home)) {
            const QString standardized = Paths::standardize(url);
            if (seen.contains(standardized))
                continue;
            seen.insert(standardized);
            out.append(url);
        }
    }
    return out;
}

ScanOutcome scanRule(const ScanRule &rule, const PathProtector &protector, const QString &home,
                     const ScanHooks &hooks, const std::optional<DeveloperCachePolicy::Activity> &activity,
                     const std::optional<QDateTime> &startTime)
{
    const QDateTime start = startTime.value_or(QDateTime::currentDateTimeUtc());
    const std::optional<DeveloperCachePolicy::Tool> ownTool = DeveloperCachePolicy::toolForRuleID(rule.id);
    const QStringList candidates = includedURLs(rule, home);

    std::optional<DeveloperCachePolicy::Activity> heldActivity = activity;
    const auto developerActivity = [&heldActivity]() -> const DeveloperCachePolicy::Activity & {
        if (!heldActivity)
            heldActivity = DeveloperCachePolicy::currentActivity();
        return *heldActivity;
    };

    ScanOutcome outcome;

    // A developer tool's own rule is judged as a whole before any candidate.
    if (ownTool) {
        if (hooks.cancelled())
            return {};
        if (std::none_of(candidates.begin(), candidates.end(), existsFollowingLinks))
            return {};
        const DeveloperCachePolicy::Activity &now = developerActivity();
        if (const std::optional<QString> reason = DeveloperCachePolicy::blockedReason(*ownTool, now.bundleIDs, now)) {
            const QString path = rule.includes.isEmpty() ? rule.title : rule.includes.first();
            outcome.warnings.append(ScanWarning::make(path, *reason));
            return outcome;
        }
    }

    for (const QString &candidate : candidates) {
        if (hooks.cancelled())
            return outcome;
        if (hooks.visit)
            hooks.visit();

        if (!protector.isCleanable(candidate) || protector.containsSymbolicLink(candidate))
            continue;
        if (ownTool && !DeveloperCachePolicy::isInside(candidate, ownTool->units, home))
            continue;

        if (const std::optional<DeveloperCachePolicy::Tool> owner = DeveloperCachePolicy::toolContaining(candidate, home)) {
            if (!DeveloperCachePolicy::isInside(candidate, owner->units, home))
                continue;
            const DeveloperCachePolicy::Activity &now = developerActivity();
            if (const std::optional<QString> reason = DeveloperCachePolicy::blockedReason(*owner, now.bundleIDs, now)) {
                outcome.warnings.append(ScanWarning::make(candidate, *reason));
                continue;
            }
        }

        // The AI coding tools' caches and data belong to their own page.
        if (AIToolRule::isProtectedPath(candidate, home) || AIToolRule::isInsideCacheRoot(candidate, home))
            continue;
        if (rule.isExcluded(candidate, home))
            continue;

        const std::optional<FileStat::Info> info = FileStat::info(candidate);
        if (!info) {
            const int error = errno;
            outcome.warnings.append(ScanWarning::make(
                candidate,
                PlatformError::fromErrno(error, PlatformError::FileOperation::read, candidate).localizedDescription));
            continue;
        }
        if (info->isSymbolicLink())
            continue;

        const std::optional<QDateTime> modified =
            info->modificationDate.isValid() ? std::optional<QDateTime>(info->modificationDate) : std::nullopt;
        if (rule.minAgeDays && modified) {
            const qint64 ageMs = modified->msecsTo(start);
            const long double required = static_cast<long double>(*rule.minAgeDays) * 86'400'000.0L;
            if (required > static_cast<long double>(ageMs))
                continue;
        }

        // Files carry their allocated size; a folder is measured by walking it.
        qint64 size = 0;
        if (info->isDirectory())
            size = FileSize::directoryStats(candidate, hooks.cancelTest(), hooks.visitor()).bytes;
        else
            size = info->allocatedSize;

        if (hooks.cancelled())
            return outcome;
        if (size <= 0)
            continue;

        JunkItem item;
        item.id = QUuid::createUuid();
        item.url = candidate;
        item.category = rule.category;
        item.ruleID = rule.id;
        item.ruleTitle = rule.title;
        item.kind = kindOf(candidate, *info);
        item.allocatedSize = size;
        item.lastModified = modified;
        item.risk = rule.risk;
        item.reason = rule.reason;
        item.consequence = rule.consequence;
        if (rule.id == xcodeArchivesRuleID) {
            if (const std::optional<XcodeArchive::Details> details = XcodeArchive::read(candidate)) {
                item.displayName = details->title();
                item.groupTitle = details->appName;
            }
        }
        outcome.items.append(std::move(item));
    }
    return outcome;
}

} // namespace RuleScan
