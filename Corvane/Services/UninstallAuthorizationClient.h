#pragma once

// The client of the privileged daemon Sablewick: the two authorized operations, moving an
// application bundle into the user's Trash and deleting entries of the user's Trash. Each
// readies the daemon (SablewickRegistration.h), obtains the administrator right through
// polkit (PolkitAuthorization.h), checks the daemon's version and sends one call
// (SablewickTransport.h); the wire lives in Common/SablewickWire.h. This header brings all
// of them.
//
// Threads: everything here blocks (sockets, child processes, sleeps): call it from a
// background task. Progress callbacks run on the calling thread; the page-side runner posts
// them to the main thread. One privileged operation at a time in the whole process:
// `BusyLease`.

#include "Common/SablewickWire.h"
#include "Foundation/CancellationToken.h"
#include "Foundation/Expected.h"
#include "Models/CleanRecord.h"
#include "Platform/PlatformError.h"
#include "Services/PolkitAuthorization.h"
#include "Services/SablewickRegistration.h"
#include "Services/SablewickTransport.h"
#include "Services/UninstallAuthorizationEnvironment.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class CleanJournal;

namespace UninstallAuthorizationClient {

// Moves the application bundle at `applicationPath` (directly in /Applications, not the
// system's, not ours) into the user's Trash through the daemon; the bundle's place there. The
// Trash is the one the daemon picks (the home Trash, or the top-directory Trash of the
// bundle's file system), readied before the prompt. Right before the request is sent,
// `intent` (the bundle's record) and the Trash folder and name the daemon will use reach
// `journal` durably, else nothing is sent and the journal's error is the result; the caller
// writes the outcome.
Expected<QString, PlatformError> moveApplication(BusyLease lease, const QString &applicationPath,
                                                 const std::optional<QString> &bundleID, CleanJournal &journal,
                                                 const CleanRecord &intent, const Progress &progress,
                                                 const CancellationToken *cancel, const Environment &environment);

// What refuses moveApplication for the bundle at `applicationPath` before anything is asked of
// the user: the daemon missing or untrusted, a bundle it does not take, or no Trash for it by
// the daemon's rule (the system's own file system). Nothing when none of these holds; the move
// may still fail later. Reads statuses only; makes nothing. Blocking.
std::optional<PlatformError> moveRefusal(const QString &applicationPath, const std::optional<QString> &bundleID,
                                         const Environment &environment);

// Sends the request and judges the outcome (reply, else the file system) against the Trash
// "files" folder the daemon moves into.
Expected<QString, PlatformError> send(const UninstallRequest &request, const QByteArray &authorization,
                                      const QString &trashFiles, const Environment &environment);

// One entry of the user's Trash as listed: its path (the key of identities and results) and
// its name as the folder holds it (bytes, maybe not UTF-8), which the path's last component
// shows.
struct TrashEntry
{
    QString path;
    QByteArray name;

    bool operator==(const TrashEntry &) const = default;
};

struct TrashDeletionResult
{
    QStringList removed;              // in entry order
    QHash<QString, QString> failures; // entry path → display text
};

// Deletes 1 to 1000 entries lying directly in the user's Trash whose identity still equals
// `expected` (keyed by entry path). The names reach the entries and the daemon as bytes. Each
// entry's line reaches `journal` (a deletion journal) durably before the batch is sent, else
// nothing is sent and the journal's error is the result; the removed ones' outcomes after.
Expected<TrashDeletionResult, PlatformError> deleteTrash(BusyLease lease, const QList<TrashEntry> &entries,
                                                         const QHash<QString, UninstallIdentity> &expected,
                                                         CleanJournal &journal, const Progress &progress,
                                                         const CancellationToken *cancel,
                                                         const Environment &environment);

Expected<TrashDeletionResult, PlatformError>
trashDeletionResult(const Expected<std::vector<UninstallReply>, PlatformError> &outcome,
                    const std::vector<TrashDeleteRequest> &requests, const QStringList &entries);

// The busy message, for callers whose lease was refused.
PlatformError busyFailure();

// What to install when the privileged daemon is missing or not trusted (one line, looked up);
// the failure of the deletion and of the move then, and the Trash page's offer line.
inline constexpr const char *helperMissingDeletionMessage =
    "授权删除需要先安装并启用特权辅助服务 Sablewick（com.quellmarch.corva.sablewick.socket）。";
inline constexpr const char *helperMissingMoveMessage =
    "授权卸载需要先安装并启用特权辅助服务 Sablewick（com.quellmarch.corva.sablewick.socket）。";

} // namespace UninstallAuthorizationClient
