#pragma once

// The client of the privileged daemon Sablewick (not built here): its calls over the
// daemon's root-owned socket, the capability probe, registration through systemd and polkit,
// the administrator right through polkit, and the two authorized operations (moving an
// application bundle into the user's Trash, deleting entries of the user's Trash).
//
// Transport: one fresh connection per call to the daemon's socket; the socket's folder must
// be root-owned and protected and the peer's SO_PEERCRED uid root (see RootSocket.h) before
// anything is written. One request frame (IndrovaWire frames: 4-byte big-endian length, then
// the payload) and one reply frame:
//   request payload: 1 byte call (1 move, 2 delete), 1 byte authorization length (0 or 32),
//                    the authorization bytes, then the request's JSON
//   reply payload:   the reply's JSON
// Every call ends with exactly one outcome: the reply, or an error of the Cocoa domain
// numbered like the platform's XPC errors (4097 interrupted, 4099 invalid, 4101 reply
// invalid). Nothing here retries a move or a deletion.
//
// Threads: everything here blocks (sockets, child processes, sleeps): call it from a
// background task. Progress callbacks run on the calling thread; the page-side runner posts
// them to the main thread. One privileged operation at a time in the whole process:
// `BusyLease`.

#include "Foundation/CancellationToken.h"
#include "Foundation/Expected.h"
#include "Models/SablewickWire.h"
#include "Platform/PlatformError.h"
#include "Services/SystemdUnits.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>

inline constexpr const char *sablewickServiceName = "com.quellmarch.corva.sablewick";
inline constexpr const char *sablewickSocketUnit = "com.quellmarch.corva.sablewick.socket";
inline constexpr const char *sablewickServiceUnit = "com.quellmarch.corva.sablewick.service";
inline constexpr const char *sablewickSocketPath = "/run/corvane/sablewick.sock";
// The polkit action whose administrator right each call carries.
inline constexpr const char *sablewickPolkitAction = "com.quellmarch.corva.manage";

enum class UninstallAuthorizationPhase { idle, preparing, waitingForApproval, requestingPermission, moving };

// The status line of a phase (looked up); empty for idle.
QString uninstallAuthorizationPhaseMessage(UninstallAuthorizationPhase phase);

enum class SablewickCompatibility { current, legacy, outdated, incompatible };

// The administrator right for one call. Acquiring asks polkit (pkcheck, with the desktop's
// prompt) whether this process may use the action; the 32 bytes sent with the call are
// random and say nothing by themselves: the daemon asks polkit about its peer itself. The
// bytes are never logged, never put into diagnostics, and wiped when the object goes.
class UninstallAdminAuthorization
{
public:
    struct Environment
    {
        std::string pkcheckPath = "/usr/bin/pkcheck";
        SystemdUnits::Runner run;
        pid_t pid = 0;                             // 0: this process
        std::string statPath = "/proc/self/stat";  // its start time (field 22)
        double timeoutSeconds = 300.0;             // the prompt may stay open a while
    };

    // pkcheck's answer: 0 authorized; 3 the prompt was dismissed: OSStatus -60006 (a user
    // cancellation); 1 not authorized: -60005; 2 no authentication agent (no interaction
    // possible): -60007; anything else, a time-out or a failed start: -60008. Blocks while the
    // prompt is open.
    static Expected<std::shared_ptr<UninstallAdminAuthorization>, PlatformError> acquire(const Environment &environment);

    // "<pid>,<start time>" from a /proc/PID/stat text; nothing when it cannot be read.
    static std::optional<std::string> processSubject(pid_t pid, const std::string &statText);

    UninstallAdminAuthorization(const UninstallAdminAuthorization &) = delete;
    UninstallAdminAuthorization &operator=(const UninstallAdminAuthorization &) = delete;
    ~UninstallAdminAuthorization();

    const QByteArray &externalForm() const { return m_externalForm; }

private:
    UninstallAdminAuthorization() = default;
    QByteArray m_externalForm;
};

// The one privileged operation of the process. Acquire it (any thread; test and set are one
// atomic step) before starting an operation; it is released when the lease goes.
class BusyLease
{
public:
    static std::optional<BusyLease> acquire();
    static bool isBusy();

    BusyLease(BusyLease &&other) noexcept : m_held(std::exchange(other.m_held, false)) {}
    BusyLease &operator=(BusyLease &&) = delete;
    BusyLease(const BusyLease &) = delete;
    ~BusyLease();

private:
    BusyLease() : m_held(true) {}
    bool m_held = false;
};

namespace UninstallAuthorizationClient {

using Progress = std::function<void(UninstallAuthorizationPhase)>;

// Everything the client reaches outside itself; `installed()` for the real system, tests
// point it at a stand-in daemon and fake tools.
struct Environment : SystemdUnits::Installation
{
    // The daemon's socket and who must answer on it.
    std::string socketPath = sablewickSocketPath;
    uid_t expectedPeerUid = 0;
    std::function<bool(const std::string &folder)> folderIsProtected;
    std::chrono::milliseconds probeDeadline{5000};
    // Move and delete: a generous bound; a daemon that never answers ends the call as
    // interrupted, so the callers' handling of a missing result applies.
    std::chrono::milliseconds operationDeadline{300000};
    std::chrono::milliseconds probeRetryPause{200};
    std::chrono::milliseconds approvalPollInterval{500};
    int approvalMaxPolls = 600;

    // Shown while the daemon waits for approval; systemd has no such page: nothing by default.
    std::function<void()> openApprovalSettings;

    UninstallAdminAuthorization::Environment authorization;
    // Replaceable for tests; by default UninstallAdminAuthorization::acquire.
    std::function<Expected<std::shared_ptr<UninstallAdminAuthorization>, PlatformError>()> acquireAuthorization;

    // The folder the daemon moves bundles into and deletes entries from: the user's home
    // Trash's "files" folder.
    QString trashFolder;
    // Application checks of the move.
    std::function<bool(const QString &bundleID)> isApplicationRunning;
    std::function<std::optional<QString>(const QString &bundlePath)> bundleIdentifierOf;
    QString applicationsFolder = QStringLiteral("/Applications");
    QString ownBundleIdentifier = QStringLiteral("com.quellmarch.corva");

    // Waits unless cancelled; false when cancelled (before or during the wait).
    std::function<bool(std::chrono::milliseconds, const CancellationToken *)> sleep;

    SystemdUnits::UnitPair units() const;

    static Environment installed();
};

// ---- calls (one connection each, one outcome each)

Expected<UninstallReply, PlatformError> xpcMoveApplication(const Environment &environment, const QByteArray &request,
                                                           const QByteArray &authorization);
Expected<QList<UninstallReply>, PlatformError> xpcDeleteTrashItems(const Environment &environment,
                                                                   const QByteArray &request,
                                                                   const QByteArray &authorization);
// The probe request through the move call with no authorization; the raw reply bytes.
Expected<QByteArray, PlatformError> xpcProbe(const Environment &environment);

// ---- capability probe

// current / legacy / outdated / incompatible; the reply-invalid error for anything else.
Expected<SablewickCompatibility, PlatformError> classifyProbeReply(const QByteArray &reply);
Expected<SablewickCompatibility, PlatformError> probeCapabilitiesOnce(const Environment &environment);
// One retry after a transport failure, `probeRetryPause` later; cancellation wins.
Expected<SablewickCompatibility, PlatformError> probeCapabilities(const Environment &environment,
                                                                  const CancellationToken *cancel);

// ---- trust

// The running application is the installed one and not sandboxed; the daemon's units are
// installed as shipped (strict read) and only root could have put them and the daemon there.
bool isHelperTrusted(const Environment &environment);

// ---- registration and approval

int helperStatus(const Environment &environment);
std::optional<PlatformError> registerHelper(const Environment &environment);
std::optional<PlatformError> unregisterHelper(const Environment &environment, const Progress &progress);
std::optional<PlatformError> ensureHelperEnabled(const Environment &environment, const Progress &progress,
                                                 const CancellationToken *cancel);

struct HelperSteps
{
    std::function<Expected<SablewickCompatibility, PlatformError>()> probe;
    std::function<std::optional<PlatformError>()> unregister;
    std::function<std::optional<PlatformError>()> registerAgain;
    std::function<std::optional<PlatformError>()> enable;
};
std::optional<PlatformError> ensureCurrentHelper(const HelperSteps &steps, const CancellationToken *cancel);
// The steps the two operations pass.
HelperSteps defaultSteps(const Environment &environment, const Progress &progress, const CancellationToken *cancel);

// ---- the two operations

// Moves the application bundle at `applicationPath` (directly in /Applications, not the
// system's, not ours) into the user's Trash through the daemon; the bundle's place there.
Expected<QString, PlatformError> moveApplication(BusyLease lease, const QString &applicationPath,
                                                 const std::optional<QString> &bundleID, const Progress &progress,
                                                 const CancellationToken *cancel, const Environment &environment);

// Sends the request and judges the outcome (reply, else the file system).
Expected<QString, PlatformError> send(const UninstallRequest &request, const QByteArray &authorization,
                                      const Environment &environment);

struct TrashDeletionResult
{
    QStringList removed;             // in entry order
    QHash<QString, QString> failures; // entry path → display text
};

// Deletes 1 to 1000 entries lying directly in the user's Trash whose identity still equals
// `expected` (keyed by entry path).
Expected<TrashDeletionResult, PlatformError> deleteTrash(BusyLease lease, const QStringList &entries,
                                                         const QHash<QString, UninstallIdentity> &expected,
                                                         const Progress &progress, const CancellationToken *cancel,
                                                         const Environment &environment);

Expected<TrashDeletionResult, PlatformError> trashDeletionResult(
    const Expected<QList<UninstallReply>, PlatformError> &outcome, const QList<TrashDeleteRequest> &requests,
    const QStringList &entries);

// The busy message, for callers whose lease was refused.
PlatformError busyFailure();

} // namespace UninstallAuthorizationClient
