#pragma once

#include "Services/TrashStore.h"
#include "Services/UninstallAuthorizationClient.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// The authorization session of the Trash page: the entries that need administrator rights,
// and how their privileged run went.
struct TrashAuthorizationSession
{
    enum class Stage { review, running, completed, partial, failed, cancelled };

    QList<TrashItem> items;
    Stage stage = Stage::review;
    QSet<QString> removedURLs;
    QHash<QString, QString> failures;
    std::optional<QString> diagnostic;
    bool outcomeUnknown = false;

    bool operator==(const TrashAuthorizationSession &) const = default;

    // Sum of the sizes of the items the helper removed (saturating).
    qint64 removedBytes() const;
};

namespace TrashAuthorization {

using Outcome = Expected<UninstallAuthorizationClient::TrashDeletionResult, PlatformError>;

// What a privileged run's end changes on the page.
struct Report
{
    bool delivered = false; // the helper answered (else the run failed or was cancelled)
    TrashAuthorizationSession::Stage stage = TrashAuthorizationSession::Stage::failed;
    QSet<QString> removedURLs;        // delivered only
    QHash<QString, QString> failures; // delivered only
    QStringList failedURLs;           // delivered only, in the run's order
    std::optional<QString> diagnostic;
    bool outcomeUnknown = false; // failed after the request was sent
    QString message;
    bool isError = false;
};

// The report of a run over `runItems` that ended with `outcome` in phase `reached`.
Report report(const QList<TrashItem> &runItems, const Outcome &outcome, UninstallAuthorizationPhase reached);
// The session once the report is applied.
TrashAuthorizationSession applied(TrashAuthorizationSession session, const Report &report);

} // namespace TrashAuthorization
