#pragma once

// Local snapshots: reading them, ordering them and deleting one with administrator rights.
//
// Two readers share one record and one order. The property-list reader takes the snapshot
// listing that macOS's `diskutil apfs listSnapshots -plist` prints (its rules are kept for
// listings in that form). This system keeps its local snapshots with snapper on btrfs (or
// LVM thin volumes); the snapper source reads them:
//
//   `snapper --jsonout list-configs`                    the configurations and their volumes
//   `snapper --utc --jsonout -c CONFIG list`            each configuration's snapshots
//     number 0 ("current") is the live volume, never listed
//     name       "CONFIG #NUMBER"
//     date       snapper's date (UTC)
//     id         the UUID of the snapshot's btrfs subvolume (VOLUME/.snapshots/N/snapshot);
//                where it cannot be read (a folder only root may enter, LVM) a UUID made
//                from the configuration, the number and the date
//     txn id     the subvolume's generation, when readable
//     size       "used-space": the btrfs quota group's exclusive bytes, when quotas are on;
//                otherwise no size and the code ENODATA
//   deletion     `pkexec SNAPPER -c CONFIG delete NUMBER` (argv), after a fresh listing
//
// Nothing keeps state; every call that runs a tool blocks: call it off the UI thread.

#include "Common/ProcessRunner.h"
#include "Foundation/Expected.h"
#include "Models/TimeMachineSnapshot.h"
#include "Platform/BtrfsSubvolume.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace TimeMachineSnapshotService {

using Snapshots = QList<TimeMachineSnapshot>;
using Listing = Expected<Snapshots, TimeMachineSnapshotError>;

// --- The listing's rules

// The records of a `diskutil apfs listSnapshots -plist` output, newest first, without sizes;
// invalidData (empty diagnostics) when the output cannot be used.
Listing parseSnapshotList(const QByteArray &output, const QTimeZone &zone = QTimeZone::systemTimeZone());

// The local date and time in a Time Machine snapshot name
// ("com.apple.TimeMachine.yyyy-MM-dd-HHmmss.local") in `zone`; nothing for any other name,
// an impossible date or a time that the zone skips.
std::optional<QDateTime> snapshotDate(const QString &name, const QTimeZone &zone = QTimeZone::systemTimeZone());

// Newest first; equal dates by the UUID's upper-case text.
void sortNewestFirst(Snapshots &snapshots);

// The record of the fresh listing that `shown` stands for (same id, name and date), unless
// it is the newest one: changed (empty diagnostics) otherwise.
Expected<TimeMachineSnapshot, TimeMachineSnapshotError> deletionTarget(const TimeMachineSnapshot &shown,
                                                                       const Snapshots &fresh);

// --- snapper

struct SnapperConfig
{
    QString name;
    QString subvolume;

    bool operator==(const SnapperConfig &) const = default;
};

// A configuration name that may stand in an argument list: not empty, no "/", no leading
// "-", no control characters or spaces, and the same text again when read back from its
// UTF-8 bytes (no lone surrogates).
bool validConfigName(const QString &name);

// `snapper --jsonout list-configs`; invalidData when it cannot be used. Configurations with
// a name that validConfigName refuses make the output unusable as well.
Expected<QList<SnapperConfig>, TimeMachineSnapshotError> parseSnapperConfigs(const QByteArray &json);

// One configuration's `snapper --jsonout -c CONFIG list`, unsorted. `subvolume` reads a
// snapshot's subvolume (empty: none is read); `includeSizes` takes "used-space".
Listing parseSnapperList(const QByteArray &json, const SnapperConfig &config,
                         const std::function<std::optional<BtrfsSubvolumeInfo>(const QString &path)> &subvolume,
                         bool includeSizes);

using Runner = std::function<ProcessRun(const std::string &executable, const std::vector<std::string> &arguments,
                                        double timeoutSeconds, const ProcessRunOptions &options)>;

struct Environment
{
    std::string snapperPath; // empty: snapper is not installed
    std::string pkexecPath = "/usr/bin/pkexec";
    Runner run;
    std::function<std::optional<BtrfsSubvolumeInfo>(const QString &path)> subvolume;
    // The type of the root file system ("btrfs", "ext4" …); unset or empty: not known.
    std::function<QString()> rootFileSystem;
    double listTimeoutSeconds = 30.0;
    double deleteTimeoutSeconds = 120.0;

    // snapper and pkexec as found on PATH, the one process runner, the btrfs reader, the root
    // file system's type from the mount table.
    static Environment installed();
};

// What was found of the start-up volume's snapshot keeping: the root file system's type
// (empty when it cannot be read) and whether snapper is installed.
struct VolumeFacts
{
    QString fileSystem;
    bool snapperInstalled = false;

    bool operator==(const VolumeFacts &) const = default;
};

VolumeFacts startupVolumeFacts(const Environment &environment);

// Every configuration's snapshots, newest first. read (snapper missing, on a root file
// system other than btrfs noSnapshotFileSystem instead; no configuration; a failed run),
// timedOut, invalidData.
Listing listSnapshots(const Environment &environment, bool includeSizes);

// Reads the list again, checks `shown` against it (deletionTarget), checks the fresh
// record's configuration and number for form, then runs the deletion with administrator
// rights. Nothing on success (the command ended with status 0).
std::optional<TimeMachineSnapshotError> deleteSnapshot(const Environment &environment,
                                                       const TimeMachineSnapshot &shown);

} // namespace TimeMachineSnapshotService
