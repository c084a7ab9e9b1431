#pragma once

// The administrator right for one call to the privileged daemon. Acquiring asks polkit
// (pkcheck, with the desktop's prompt) whether this process may use the daemon's action;
// polkit keeps that answer for this process as a temporary authorization, which the daemon
// finds when it asks polkit about its peer (without interaction). pkcheck prints that
// authorization's id ("polkit.temporary_authorization_id" among the result's details); when
// the object goes, exactly that one is revoked by its id (polkit's
// RevokeTemporaryAuthorizationById on the system bus), so the right ends with it and the
// session's other temporary authorizations stay. Without an id (a right that polkit keeps
// no temporary authorization for) nothing is revoked; a failed revocation leaves polkit's
// own expiry, still bound to this one process (id and start time).
// The 32 bytes sent with the call are a random per-call value that says nothing by itself
// (the daemon checks its length only); they are never logged, never put into diagnostics,
// and wiped when the object goes.
//
// Acquiring blocks while the prompt is open, and letting the object go calls polkit: do both
// in a background task.

#include "Foundation/Expected.h"
#include "Platform/PlatformError.h"
#include "Services/SystemdUnits.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>

class UninstallAdminAuthorization
{
public:
    struct Environment
    {
        std::string pkcheckPath = "/usr/bin/pkcheck";
        SystemdUnits::Runner run;
        pid_t pid = 0;                            // 0: this process
        std::string statPath = "/proc/self/stat"; // its start time (field 22)
        double timeoutSeconds = 300.0;            // the prompt may stay open a while
        // Revokes the temporary authorization with this id; by default through polkit's
        // D-Bus interface on the system bus.
        std::function<bool(const std::string &id)> revokeTemporary;
    };

    // The temporary authorization's id among pkcheck's output (escaped "key=value" lines);
    // nothing when there is none or it is no plain id.
    static std::optional<std::string> temporaryAuthorizationId(const std::string &pkcheckOutput);

    // RevokeTemporaryAuthorizationById through the system bus; false when polkit refused or
    // could not be reached.
    static bool revokeThroughPolkit(const std::string &id);

    // pkcheck's answer as an `AuthorizedUninstall::PolkitAnswer`: exit 0 authorized, 1 not
    // authorized, 2 no authentication agent, 3 the prompt was dismissed (a cancellation);
    // anything else, a time-out, a failed start or an unreadable process fails.
    static Expected<std::shared_ptr<UninstallAdminAuthorization>, PlatformError>
    acquire(const Environment &environment);

    // "<pid>,<start time>" from a /proc/PID/stat text; nothing when it cannot be read.
    static std::optional<std::string> processSubject(pid_t pid, const std::string &statText);

    UninstallAdminAuthorization(const UninstallAdminAuthorization &) = delete;
    UninstallAdminAuthorization &operator=(const UninstallAdminAuthorization &) = delete;
    ~UninstallAdminAuthorization();

    const QByteArray &externalForm() const { return m_externalForm; }

private:
    UninstallAdminAuthorization() = default;
    QByteArray m_externalForm;
    // The temporary authorization that ends with the object, and how.
    std::string m_temporaryId;
    std::function<bool(const std::string &id)> m_revoke;
};
