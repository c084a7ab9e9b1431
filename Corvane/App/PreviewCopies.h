#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <sys/types.h>

#include <csignal>
#include <optional>

// Design-time preview runs: a process started with XCODE_RUNNING_FOR_PLAYGROUNDS=1 shows no
// tray item and does no monitoring, and a normal launch ends the other copies of this
// program that run in that mode.
namespace PreviewCopies {

// The environment entry that marks a preview run, as one whole "NAME=value" entry.
inline constexpr QByteArrayView markerEntry = "XCODE_RUNNING_FOR_PLAYGROUNDS=1";

// True when the variable is present with the value "1" exactly.
bool isPlaygroundPreview();
bool isPlaygroundPreview(const std::optional<QByteArray> &value);

// Whether a NUL-separated environment record (/proc/PID/environ) holds the marker as one
// whole entry. Bytes inside another entry (an argument, a longer value, another name) do
// not count.
bool environmentMarksPreview(QByteArrayView record);

// An executable file, by device and inode (a renamed or re-linked copy is the same file;
// a copy of the bytes is not).
struct ExecutableID
{
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const ExecutableID &) const = default;
};

// The file behind /proc/PID/exe; nothing when it cannot be examined.
std::optional<ExecutableID> executableOf(pid_t pid);
// The file at a path (links followed).
std::optional<ExecutableID> executableAt(const QByteArray &path);

struct Options
{
    pid_t self = 0;                         // this process; 0: getpid()
    std::optional<ExecutableID> executable; // which program; none: this process's own
    std::optional<uid_t> uid;               // whose processes; none: this process's real user
    int signal = SIGTERM;
};

// Ends the other running copies of the executable that belong to the user and run as
// previews: each is pinned with a pidfd before its files are read, and is signalled
// through that pidfd only when it still lives after the reads, so a recycled process
// number never receives the signal. A copy whose files cannot be read is left alone.
// Returns the process numbers that were signalled, in ascending order.
QList<pid_t> endPreviewCopies(const Options &options = {});

} // namespace PreviewCopies
