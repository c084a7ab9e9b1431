#pragma once

// What every part of the privileged daemon's client shares: the phases a caller is told
// about, the one-operation-at-a-time lease, and the environment (the daemon's socket, the
// tools, the folders, the pauses), which tests point at a stand-in daemon and fake tools.

#include "Common/SablewickWire.h"
#include "Common/TrashRules.h"
#include "Foundation/CancellationToken.h"
#include "Foundation/Expected.h"
#include "Platform/PlatformError.h"
#include "Services/PolkitAuthorization.h"
#include "Services/SystemdUnits.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>

enum class UninstallAuthorizationPhase { idle, preparing, waitingForApproval, requestingPermission, moving };

// The status line of a phase (looked up); empty for idle.
QString uninstallAuthorizationPhaseMessage(UninstallAuthorizationPhase phase);

enum class SablewickCompatibility { current, legacy, outdated, incompatible };

// The one privileged operation of the process. Acquire it (any thread; test and set are one
// atomic step) before starting an operation; it is released when the lease goes.
class BusyLease
{
public:
    static std::optional<BusyLease> acquire();
    static bool isBusy();

    BusyLease(BusyLease &&other) noexcept : m_held(std::exchange(other.m_held, false)) { }
    BusyLease &operator=(BusyLease &&) = delete;
    BusyLease(const BusyLease &) = delete;
    ~BusyLease();

private:
    BusyLease() : m_held(true) { }
    bool m_held = false;
};

namespace UninstallAuthorizationClient {

using Progress = std::function<void(UninstallAuthorizationPhase)>;

// Everything the client reaches outside itself; `installed()` for the real system.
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

    // The folder the daemon deletes entries from: the user's home Trash's "files" folder, as
    // the daemon finds it (Common/TrashRules.h).
    QString trashFolder;
    // The Trash the daemon moves the bundle at this path into, or why there is none (by the
    // daemon's rule); unset, the one above `trashFolder`.
    std::function<TrashRules::Choice(const std::string &bundlePath)> trashFolderFor;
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

// The cancellation error once `cancel` is set.
std::optional<PlatformError> cancellation(const CancellationToken *cancel);

// Waits `pause` through the environment's `sleep` (else in short steps); false when cancelled.
bool pause(const Environment &environment, std::chrono::milliseconds pause, const CancellationToken *cancel);

} // namespace UninstallAuthorizationClient
