#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include "Foundation/UniqueFd.h"

#include <sys/types.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// One process of the user as /proc shows it.
struct ProcessInfo
{
    qint32 pid = 0;
    // The short name (comm). When the kernel cut it to 15 bytes and the executable's file
    // name continues it, the executable's file name; when comm cannot be read, the
    // executable's file name.
    QString name;
    QString executablePath;            // target of /proc/PID/exe; empty when it cannot be read
    QStringList arguments;             // the argument vector, first entry included; empty when not read
    bool argumentsUnavailable = false; // asked for, but the argument record could not be read
    bool kernelThread = false;         // a kernel thread: no program, environment or files of its own

    bool operator==(const ProcessInfo &) const = default;
};

// The Linux process table, read from /proc. Every read of one process goes through a
// descriptor of its /proc/PID folder, so a recycled process number cannot mix two processes.
namespace ProcessTable {

// Argument and environment records larger than this are refused as unreadable.
inline constexpr qsizetype maxRecordBytes = 0xFFFFF;

// Splits a NUL-separated argument record (/proc/PID/cmdline) into arguments. A trailing
// NUL ends the last argument; two NULs in a row give an empty argument; bytes after the
// last NUL form one more argument. Invalid UTF-8 is replaced. At most `maxArguments`
// arguments are kept, each cut to its first `maxCharacters` user-perceived characters;
// a negative limit means no limit.
QStringList parseArgumentRecord(QByteArrayView record, qsizetype maxArguments = -1, qsizetype maxCharacters = -1);

// The same bounds applied to arguments already split.
QStringList boundArguments(const QStringList &arguments, qsizetype maxArguments, qsizetype maxCharacters);

// Splits a NUL-separated environment record (/proc/PID/environ) into its "NAME=value"
// entries; empty entries are dropped.
QStringList parseEnvironmentRecord(QByteArrayView record);

// The real user id of a /proc/PID/status text (first field of its "Uid:" line).
std::optional<uid_t> realUidFromStatus(QByteArrayView status);

// Whether a /proc/PID/status text shows a kernel thread ("Kthread:" line; kernels without
// that line show none).
bool isKernelThread(QByteArrayView status);

// Whether a /proc/PID/status text shows a process that has ended: a zombie or dead process
// with no other thread left.
bool hasEnded(QByteArrayView status);

// The comm text as the kernel gives it, without its line feed, widened by the executable's
// file name when comm was cut short (see ProcessInfo::name).
QString displayName(const QString &comm, const QString &executablePath);

class ProcessFolder;
class ProcessListing;

struct Options
{
    QString procRoot = QStringLiteral("/proc");
    std::optional<uid_t> uid; // whose processes; the real user id of this process by default
    // Which processes get their arguments read; all when unset.
    std::function<bool(const ProcessInfo &)> wantsArguments;
    // Called on the reading thread for each process that goes into the table, while its
    // /proc folder is still open, so that further reads of it need not open it again.
    std::function<void(const ProcessInfo &, const ProcessFolder &)> inspect;
    qsizetype maxArguments = -1;
    qsizetype maxArgumentCharacters = -1;
    // Only the processes whose number modulo `shards` is `shard`: readers on several
    // threads split the table this way.
    int shards = 1;
    int shard = 0;
    // A listing of procRoot made once for readers on several threads: each reader takes the
    // next process no reader has taken yet, and the shard fields do not apply.
    std::shared_ptr<ProcessListing> listing;
};

// The process numbers of a /proc folder, listed once and handed out one by one to the
// readers that share it, on any thread.
class ProcessListing
{
public:
    // Nothing when the folder cannot be listed.
    static std::shared_ptr<ProcessListing> list(const QString &procRoot = QStringLiteral("/proc"));
    explicit ProcessListing(std::vector<qint32> pids);

    // The next number no reader has taken yet, in ascending order; nothing once all are taken.
    std::optional<qint32> take();
    std::size_t size() const { return m_pids.size(); }

private:
    std::vector<qint32> m_pids;
    std::atomic<std::size_t> m_next = 0;
};

// Room for the text of one file below /proc/PID: on the stack as far as it goes (the usual
// status and cgroup text and most environments), beyond that on the heap.
class ProcFileBuffer
{
public:
    ProcFileBuffer() = default;
    ProcFileBuffer(const ProcFileBuffer &) = delete;
    ProcFileBuffer &operator=(const ProcFileBuffer &) = delete;

private:
    friend std::optional<QByteArrayView> readProcFile(int, const char *, qsizetype, ProcFileBuffer &);
    std::array<char, 16384> m_stack;
    QByteArray m_heap;
};

// A whole file below an open /proc/PID folder into `buffer`, at most `limit` bytes; the view
// lasts until the buffer's next use. Nothing (errno kept) when it cannot be read or is
// larger (errno E2BIG).
std::optional<QByteArrayView> readProcFile(int folder, const char *relativePath, qsizetype limit,
                                           ProcFileBuffer &buffer);

// The processes whose real user id is the given one, by ascending process number. A
// process that has ended (see hasEnded) or ends while it is read is left out, whichever of
// its reads failed. Nothing when the table cannot be established: /proc cannot be listed,
// a process's status cannot be read for a reason other than its end, or a living process
// has neither name nor executable after one retry.
std::optional<QList<ProcessInfo>> currentUserProcesses(const Options &options = {});

// Whether a process of the user (those of `options`) holds the entry at `path` open, looked
// up by device and inode among the processes' open descriptors (/proc/PID/fd). The entry
// itself is examined (a final link is not followed); nothing there is held by no one.
// Nothing when it cannot be told: the entry's status or the table cannot be read, or a
// living process's descriptors cannot be listed; callers then fail closed.
std::optional<bool> isHeldOpen(const QString &path, const Options &options = {});

// The same for several entries from one reading of the table, answers in the paths' order.
QList<std::optional<bool>> areHeldOpen(const QStringList &paths, const Options &options = {});

// The argument vector of one process; nothing when the record cannot be read, is empty
// (ended or zombie processes) or is larger than maxRecordBytes.
std::optional<QStringList> readArguments(qint32 pid, const QString &procRoot = QStringLiteral("/proc"),
                                         qsizetype maxArguments = -1, qsizetype maxCharacters = -1);

// The environment entries of one process; nothing when the record cannot be read or is
// larger than maxRecordBytes.
std::optional<QStringList> readEnvironment(qint32 pid, const QString &procRoot = QStringLiteral("/proc"));

// A whole file below /proc/PID (for example "cgroup" or "root/.flatpak-info"), at most
// maxRecordBytes; nothing when it cannot be read or is larger.
std::optional<QByteArray> readProcessFile(qint32 pid, const char *relativePath,
                                          const QString &procRoot = QStringLiteral("/proc"));

// One process's /proc folder, opened once for several reads of its files.
class ProcessFolder
{
public:
    explicit ProcessFolder(qint32 pid, const QString &procRoot = QStringLiteral("/proc"));
    // The folder of that name (a process number) in an open /proc folder.
    ProcessFolder(int procFolder, const char *name);
    // False when the folder could not be opened (errno kept).
    bool isOpen() const { return m_fd.isValid(); }
    int descriptor() const { return m_fd.get(); }
    // As readProcessFile; nothing when the folder could not be opened.
    std::optional<QByteArray> read(const char *relativePath) const;
    // The same into a buffer the caller keeps (see readProcFile).
    std::optional<QByteArrayView> read(const char *relativePath, ProcFileBuffer &buffer) const;

private:
    UniqueFd m_fd;
};

} // namespace ProcessTable
