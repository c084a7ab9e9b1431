#pragma once

// What the Spotlight page runs against the system's file-name index: one size read (through
// the index daemon when it is ready, else unprivileged), the indexing status from the locate
// tools, and the rebuild with administrator rights. No state; every call blocks on child
// processes or the daemon's socket: call it from a background task, never on the UI thread.
//
// Status of the index, from the first locate tool whose timer systemd knows (plocate's
// `plocate-updatedb.timer`, else mlocate's `mlocate.timer`):
//
//   `is-enabled` of the timer       `is-active`             database   state
//   enabled, enabled-runtime,       active, activating,     present    enabled
//   static, indirect                reloading               missing    error
//                                   failed                  any        error
//                                   inactive, deactivating  any        disabled
//   disabled, masked, masked-runtime                        any        disabled
//   not-found (unit unknown)        the next tool; after the last, see below
//   any other answer, a failed or timed-out query                      unknown
//
// No tool's timer is known (or systemctl is missing): unknown when a tool's program is
// installed (its schedule is not systemd's, e.g. cron), else disabled with no tool: nothing
// keeps an index. A query that times out is always unknown, never disabled.

#include "Common/IndexSizeReader.h"
#include "Models/SpotlightIndexError.h"
#include "Services/IndrovaAvailability.h"
#include "Services/SystemdUnits.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace SpotlightIndexService {

// One locate tool: its systemd timer, its program and its database.
struct LocateTool
{
    QString name; // "plocate", "mlocate"
    std::string timerUnit;
    std::string programPath;
    std::string databasePath;

    static std::vector<LocateTool> standard();
};

struct Environment
{
    // Size read: the daemon's availability and its failures, the read through the daemon,
    // and the unprivileged reader.
    std::function<IndrovaAvailability()> availability;
    std::function<SpotlightIndexError(IndrovaAvailability)> availabilityFailure;
    std::function<SpotlightIndexReadResult()> readThroughHelper;
    IndexSizeReaderConfig localReader;

    // Status and rebuild.
    std::string systemctlPath = "/usr/bin/systemctl";
    std::string pkexecPath = "/usr/bin/pkexec";
    // Where the index builder may be: Debian links it in /usr/bin (through alternatives),
    // other systems keep it in /usr/sbin. The first one present is run.
    std::vector<std::string> updatedbPaths = {"/usr/bin/updatedb", "/usr/sbin/updatedb"};
    std::vector<LocateTool> locateTools = LocateTool::standard();
    // Whether something is at the path (a database or a program); an unreadable one counts.
    std::function<bool(const std::string &path)> exists;
    SystemdUnits::Runner run;
    double statusTimeoutSeconds = 30.0;
    double rebuildTimeoutSeconds = 120.0;

    // The installed daemon, the real tools and the one process runner.
    static Environment installed();
};

// One size read: through the daemon when it is ready (its failure is final), else the
// unprivileged reader; a refused local read is reported as the availability's failure, with
// the local account first in its diagnostics.
SpotlightIndexReadResult readIndexSizeOnce(const Environment &environment);

// The indexing status and which locate tool keeps the index (none when no tool is there).
struct Health
{
    SpotlightIndexHealthState state = SpotlightIndexHealthState::unknown;
    QString tool; // empty: no locate tool is installed

    bool operator==(const Health &) const = default;
};
Health readHealth(const Environment &environment);

// The state from one tool's answers (the table above); nothing when the timer is not known.
std::optional<SpotlightIndexHealthState>
healthFromSystemd(const ProcessRun &isEnabled, const std::optional<ProcessRun> &isActive, bool databasePresent);

// Nothing on success.
using RebuildOutcome = std::optional<SpotlightIndexError>;

// `pkexec <updatedb>`: rebuilds the index with administrator rights. A dismissed prompt is
// not told apart from other failures: pkexec's standard error (when it holds more than
// white space) is the message, kind operationFailed.
RebuildOutcome rebuild(const Environment &environment);

} // namespace SpotlightIndexService
