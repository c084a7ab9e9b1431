#pragma once

// The daemon's answer to one request payload (Common/SablewickWire.h) from an admitted peer:
// the capability probe, the move and the deletion. The daemon decides the authorization
// itself: it asks polkit whether the peer process holds the action, without interaction;
// the 32 bytes on the wire are a per-call value checked for form only (length), never
// logged or kept.
//
// Refusals: a move answers one reply echoing the request's id with "error"; a deletion
// refused as a whole answers one reply without id. A refusal by a stopping daemon carries
// the stopping code besides. A payload that is no request at all gets no reply (the
// connection is closed).
//
// Blocks on polkit and the file system; one call per thread at a time.

#include "UserTrash.h"

#include "Common/PeerAdmission.h"
#include "Common/SablewickWire.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

struct ServiceConfig
{
    double idleSeconds = 30.0;
    // Time polkit may take to answer (no interaction: the client asked with its prompt).
    double polkitSeconds = 30.0;
    // Time one call may work; what is left after it stays undeleted (and says so).
    double callSeconds = 240.0;
    // Stands in for the clock of that bound (test build only): the call's time is over at its
    // `callLooks`-th look, wherever in the work that falls.
    std::optional<uint64_t> callLooks;
    size_t maximumBatchItems = 1000;
    std::string applicationsFolder = "/Applications";
    std::string pkcheckPath = "/usr/bin/pkcheck";
    // The daemon's own folder (the unit's state folder) for the records of the entries it sets
    // aside while deleting; no one else may write it.
    std::string recordFolder = "/var/lib/corvane-sablewick";
    // Stands in for the user database's home of every uid (test build only).
    std::optional<std::string> homeOverride;
};

// What has been told already in this daemon run; thread-safe.
class ReportedOnce
{
public:
    // True the first time `key` is given.
    bool first(const std::string &key);

private:
    std::mutex m_lock;
    std::set<std::string> m_told;
};

struct ServiceEnvironment
{
    // Whether polkit says the peer process holds the daemon's action (no interaction).
    std::function<bool(const PeerProcess &)> isAuthorized;
    std::function<std::optional<UserAccount>(uid_t)> accountOf;
    // The peer's $XDG_DATA_HOME (empty when unset or unreadable).
    std::function<std::string(const PeerProcess &)> dataHomeOf;
    // Tells the administrator of something the daemon left alone (one line).
    std::function<void(const std::string &)> report;
    // Each unreadable staging record is reported once per daemon run, by name, whoever's
    // call meets it; shared by every copy of the environment.
    std::shared_ptr<ReportedOnce> reportedRecords = std::make_shared<ReportedOnce>();

    // polkit through `pkcheck --action-id … --process PID,START,UID`, the user database, the
    // peer's environment read through its /proc folder, and reports on standard error (the
    // service's journal).
    static ServiceEnvironment system(const ServiceConfig &config);
};

// The `pkcheck` arguments for `peer`.
std::vector<std::string> polkitArguments(const PeerProcess &peer);

// The reply payload, or nothing: close without a reply.
std::optional<std::string> answerRequest(const std::string &payload, const PeerProcess &peer,
                                         const ServiceConfig &config, const ServiceEnvironment &environment);

// The capability probe (answered at any time, without authorization).
bool isProbe(const std::string &payload);

// The refusal of a request while the same user has a call in progress (nothing for a
// payload that is no request).
std::optional<std::string> busyReply(const std::string &payload);

// The refusal of a request while the daemon is stopping (UninstallReply::stopping): nothing
// was done for it, and its client sends it again to the daemon's next start. Nothing for a
// payload that is no request.
std::optional<std::string> stoppingReply(const std::string &payload);
