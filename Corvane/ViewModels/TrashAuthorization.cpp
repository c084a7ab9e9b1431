/*
 * Turns the end of a privileged Trash deletion into plain values. report works out the stage, the
 * removed and failed entries and the message, taking one path for a run that failed or was
 * cancelled and another for a delivered answer. applied then carries the session's share of that
 * report over to a session, while the message and the failed URLs are left for the caller to
 * publish.
 */
#include "ViewModels/TrashAuthorization.h"

#include "Foundation/Localization.h"
#include "Foundation/Saturating.h"
#include "Foundation/TextFormat.h"
#include "Services/ErrorText.h"

qint64 TrashAuthorizationSession::removedBytes() const
{
    qint64 total = 0;
    for (const TrashItem &item : items) {
        if (removedURLs.contains(item.url))
            total = saturatingAdd(total, item.bytes);
    }
    return total;
}

namespace TrashAuthorization {

using Stage = TrashAuthorizationSession::Stage;

Report report(const QList<TrashItem> &runItems, const Outcome &outcome, UninstallAuthorizationPhase reached)
{
    Report report;
    if (!outcome) {
        const PlatformError &error = outcome.error();
        const bool cancelled = isUserCancellation(error);
        report.stage = cancelled ? Stage::cancelled : Stage::failed;
        report.diagnostic = error.localizedDescription;
        // A failure in the moving phase may come after entries were already deleted, so the
        // outcome counts as unknown; a cancellation is not counted so.
        report.outcomeUnknown = !cancelled && reached == UninstallAuthorizationPhase::moving;
        report.message = cancelled ? localizedText(QStringLiteral("已取消授权删除，尚未提交删除请求。"))
                                   : error.localizedDescription;
        report.isError = !cancelled;
        return report;
    }

    const UninstallAuthorizationClient::TrashDeletionResult &result = outcome.value();
    report.delivered = true;
    report.removedURLs = QSet<QString>(result.removed.cbegin(), result.removed.cend());
    report.failures = result.failures;
    // Of 3 entries, 3 removed without a failure is completed, 2 removed is partial and 0 removed
    // is failed.
    if (report.removedURLs.size() == runItems.size() && result.failures.isEmpty())
        report.stage = Stage::completed;
    else if (report.removedURLs.isEmpty())
        report.stage = Stage::failed;
    else
        report.stage = Stage::partial;

    qint64 removedBytes = 0;
    QStringList failureLines;
    for (const TrashItem &item : runItems) {
        if (report.removedURLs.contains(item.url))
            removedBytes = saturatingAdd(removedBytes, item.bytes);
        // Walking the run's items and looking each one up gives the lines a fixed order, which the
        // hash of failures does not have.
        const auto failure = result.failures.constFind(item.url);
        if (failure != result.failures.cend()) {
            report.failedURLs.append(item.url);
            failureLines.append(TrashStore::failureLine(item.displayName(), failure.value()));
        }
    }
    // Passed without failure lines, because the failure count and the lines are appended below.
    report.message = TrashStore::summaryMessage(qint64(report.removedURLs.size()), removedBytes, {});
    if (!result.failures.isEmpty()) {
        report.message += formatText(localizedText(QStringLiteral("，%lld 项失败")), {qint64(result.failures.size())});
        report.message += QLatin1Char('\n') + failureLines.join(QLatin1Char('\n'));
    }
    report.isError = !result.failures.isEmpty();
    return report;
}

TrashAuthorizationSession applied(TrashAuthorizationSession session, const Report &report)
{
    session.stage = report.stage;
    // Writes only the fields that this kind of ending fills; the session's items and its remaining
    // fields stay as they were.
    if (report.delivered) {
        session.removedURLs = report.removedURLs;
        session.failures = report.failures;
    } else {
        session.diagnostic = report.diagnostic;
        session.outcomeUnknown = report.outcomeUnknown;
    }
    return session;
}

} // namespace TrashAuthorization
