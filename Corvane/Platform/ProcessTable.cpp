/*
 * Turns the text files of a /proc tree into a list of one user's processes, and answers from that
 * list whether given files are held open. The listing loop takes process numbers from its own
 * shard or from a shared listing, opens each folder once and does its further reads through that
 * descriptor. The status text comes first, because it decides whether the process counts at all;
 * name, executable and arguments follow. Failed reads are judged by errno, so an ended process is
 * skipped while an unexplained failure gives up the whole table. The open-file check runs as an
 * inspect callback inside that same loop.
 */
#include "Platform/ProcessTable.h"

#include "Platform/Paths.h"
#include "Platform/ProcFiles.h"
#include "Foundation/UniqueFd.h"
#include "Platform/NativePath.h"

#include <QTextBoundaryFinder>

#include <cerrno>
#include <charconv>
#include <climits>
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kernel keeps at most this many bytes of a process's short name.
constexpr qsizetype commBytes = 15;

// Reads a whole file relative to a folder descriptor (see readProcFile).
std::optional<QByteArray> readAt(int folder, const char *name, qsizetype limit)
{
    // The buffer ends with this call, so the view into it has to be copied before returning.
    ProcessTable::ProcFileBuffer buffer;
    const auto text = ProcessTable::readProcFile(folder, name, limit, buffer);
    if (!text)
        return std::nullopt;
    return text->toByteArray();
}

QString readLinkAt(int folder, const char *name)
{
    // readlinkat cuts a long target without an error and writes no NUL. The one byte beyond
    // PATH_MAX shows the cut: a result that fills the buffer is treated as unreadable instead of
    // being passed on as a shortened path.
    char buffer[PATH_MAX + 1];
    const ssize_t got = ::readlinkat(folder, name, buffer, sizeof buffer);
    if (got <= 0 || got > PATH_MAX)
        return {};
    return QString::fromUtf8(buffer, got);
}

// ENOENT comes from a folder or file that is already gone, ESRCH from reading a file that was
// opened before its process ended. Callers must ask before another call changes errno.
bool processHasEnded(int err)
{
    return err == ENOENT || err == ESRCH;
}

// Not ours to see: another user's process behind a restricted /proc.
bool processIsHidden(int err)
{
    return err == EACCES || err == EPERM;
}

QString cutToCharacters(const QString &text, qsizetype maxCharacters)
{
    // A character takes at least one UTF-16 unit, so text with no more units than the limit cannot
    // exceed it and needs no boundary search.
    if (maxCharacters < 0 || text.size() <= maxCharacters)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // Counts whole grapheme clusters, so a combining mark stays with its letter. With a limit of
    // 1, "e", a combining acute and "x" (three units) have their first boundary at 2, and both
    // units of the accented letter are kept.
    while (count < maxCharacters && finder.toNextBoundary() != -1)
        ++count;
    // The position is negative once the finder has run past the last boundary: the text has fewer
    // characters than the limit although it has more units, and stays whole.
    const qsizetype end = finder.position() < 0 ? text.size() : finder.position();
    return text.left(end);
}

// The short name from the status text, when it is there as the kernel keeps it: the kernel
// escapes a line feed or backslash in it, and then comm itself is read.
std::optional<QString> commFromStatus(QByteArrayView status)
{
    // The prefix is six bytes long, which is where the name starts: in "Name:\tbash\n" the line
    // feed is at 10, so four bytes from 6 on are the name.
    if (!status.startsWith("Name:\t"))
        return std::nullopt;
    qsizetype end = status.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    const QByteArrayView name = status.sliced(6, end - 6);
    if (name.isEmpty() || name.contains('\\'))
        return std::nullopt;
    return QString::fromUtf8(name);
}

QString readComm(int folder)
{
    auto comm = readAt(folder, "comm", 4096);
    if (!comm)
        return {};
    // Only the one line feed the kernel adds is removed; a name may itself end in line feeds or
    // spaces, so trimming would change it.
    if (comm->endsWith('\n'))
        comm->chop(1);
    return QString::fromUtf8(*comm);
}

std::optional<QStringList> argumentsAt(int folder, qsizetype maxArguments, qsizetype maxCharacters)
{
    const auto record = readAt(folder, "cmdline", ProcessTable::maxRecordBytes);
    // An empty record opens and reads without error, so errno says nothing about it. The table
    // loop therefore reads the status again to tell an ended process from a living one without
    // arguments.
    if (!record || record->isEmpty())
        return std::nullopt;
    return ProcessTable::parseArgumentRecord(*record, maxArguments, maxCharacters);
}

UniqueFd openProcessFolder(const QString &procRoot, qint32 pid)
{
    const QByteArray path = NativePath::encode(procRoot) + '/' + QByteArray::number(pid);
    return UniqueFd(::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::optional<qint32> pidFromName(const char *name)
{
    if (!*name)
        return std::nullopt;
    qint64 value = 0;
    for (const char *c = name; *c; ++c) {
        if (*c < '0' || *c > '9')
            return std::nullopt;
        // The bound is checked after every digit, so the value is at most INT_MAX before the next
        // multiplication and cannot overflow 64 bits, however long the name. "4294967296" is
        // refused at its last digit.
        value = value * 10 + (*c - '0');
        if (value > INT_MAX)
            return std::nullopt;
    }
    if (value <= 0)
        return std::nullopt;
    return qint32(value);
}

// The process numbers in an open /proc folder, ascending, those whose number modulo
// `shards` is `shard`; nothing (errno kept) when it cannot be listed.
std::optional<std::vector<qint32>> listNumbers(DIR *dir, int shards, int shard)
{
    std::vector<qint32> pids;
    for (;;) {
        // readdir answers null both at the end and on failure; only an errno cleared before each
        // call tells the two apart.
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0)
                return std::nullopt;
            break;
        }
        // Names such as "self" or "meminfo" give no number and drop out here. With 4 shards,
        // process 4711 belongs to shard 3; with 1 shard and shard 0 every number passes. `shards`
        // must be at least 1.
        if (const auto pid = pidFromName(entry->d_name); pid && *pid % shards == shard)
            pids.push_back(*pid);
    }
    std::sort(pids.begin(), pids.end());
    return pids;
}

using Directory = std::unique_ptr<DIR, int (*)(DIR *)>;

Directory openDirectory(const QString &path)
{
    const int fd = ::open(NativePath::encode(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return Directory(nullptr, ::closedir);
    // On success the stream owns the descriptor and closedir closes it. On failure the descriptor
    // is still ours, and the null handle never runs its deleter, so it is closed by hand.
    Directory dir(::fdopendir(fd), ::closedir);
    if (!dir)
        ::close(fd);
    return dir;
}

} // namespace

namespace ProcessTable {

// Tries one read into the stack array and moves to the heap only when that read fills it. A text
// of 20000 bytes takes 16384 in the first read and 3616 in the second, which is short and so ends
// the file.
std::optional<QByteArrayView> readProcFile(int folder, const char *relativePath, qsizetype limit,
                                           ProcFileBuffer &buffer)
{
    UniqueFd fd(::openat(folder, relativePath, O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.isValid())
        return std::nullopt;
    // A read that returns less than asked ends the file: /proc hands a process's record out
    // whole as far as the buffer goes, so small records take one read.
    const qsizetype chunk = qsizetype(buffer.m_stack.size());
    ssize_t got;
    do
        got = ::read(fd.get(), buffer.m_stack.data(), std::size_t(chunk));
    while (got < 0 && errno == EINTR);
    if (got < 0)
        return std::nullopt;
    if (got > limit) {
        errno = E2BIG;
        return std::nullopt;
    }
    if (got < chunk)
        return QByteArrayView(buffer.m_stack.data(), got);

    // A full first read may or may not be the whole file, so what was read moves to the heap and
    // reading goes on behind it. Text from an earlier use of the buffer is dropped first.
    QByteArray &data = buffer.m_heap;
    data.resize(0);
    data.append(buffer.m_stack.data(), got);
    for (;;) {
        const qsizetype size = data.size();
        data.resize(size + chunk);
        got = ::read(fd.get(), data.data() + size, std::size_t(chunk));
        // Cut back to the bytes that really arrived before anything else is decided. After an
        // interrupted read the size is then unchanged, and the retry writes to the same place.
        data.resize(size + std::max<qsizetype>(got, 0));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        if (got == 0)
            break;
        // Checked after each read, so a file that keeps growing takes at most one chunk more than
        // the limit before it is refused.
        if (data.size() > limit) {
            errno = E2BIG;
            return std::nullopt;
        }
        if (got < chunk)
            break;
    }
    return QByteArrayView(data);
}

std::shared_ptr<ProcessListing> ProcessListing::list(const QString &procRoot)
{
    const Directory dir = openDirectory(procRoot);
    if (!dir)
        return nullptr;
    auto pids = listNumbers(dir.get(), 1, 0);
    if (!pids)
        return nullptr;
    return std::make_shared<ProcessListing>(std::move(*pids));
}

ProcessListing::ProcessListing(std::vector<qint32> pids) : m_pids(std::move(pids)) { }

std::optional<qint32> ProcessListing::take()
{
    // Each caller gets a different index, which is all the readers have to agree on: the numbers
    // do not change after construction, so relaxed order is enough. The counter runs on past the
    // end, and later calls keep getting nothing.
    const std::size_t at = m_next.fetch_add(1, std::memory_order_relaxed);
    if (at >= m_pids.size())
        return std::nullopt;
    return m_pids[at];
}

bool isKernelThread(QByteArrayView status)
{
    // The line feed in the pattern ties the match to the start of a line, so a process that has
    // "Kthread:" in its name is not taken for a kernel thread. The pattern is nine bytes long,
    // hence the offset below.
    const qsizetype at = status.indexOf("\nKthread:");
    if (at < 0)
        return false;
    const QByteArrayView rest = status.sliced(at + 9);
    const qsizetype end = rest.indexOf('\n');
    return rest.first(end < 0 ? rest.size() : end).trimmed() == "1";
}

QStringList parseArgumentRecord(QByteArrayView record, qsizetype maxArguments, qsizetype maxCharacters)
{
    QStringList out;
    const char *data = record.data();
    const qsizetype size = record.size();
    qsizetype pos = 0;
    while (pos < size && (maxArguments < 0 || out.size() < maxArguments)) {
        const void *nul = std::memchr(data + pos, '\0', size_t(size - pos));
        const qsizetype end = nul ? static_cast<const char *>(nul) - data : size;
        out << cutToCharacters(QString::fromUtf8(data + pos, end - pos), maxCharacters);
        // Steps over the NUL. For "ls\0-l\0" the position goes from 0 to 3 to 6, the size of the
        // record, so the final NUL adds no empty argument.
        pos = end + 1;
    }
    return out;
}

QStringList boundArguments(const QStringList &arguments, qsizetype maxArguments, qsizetype maxCharacters)
{
    QStringList out = maxArguments < 0 ? arguments : arguments.mid(0, maxArguments);
    for (QString &argument : out)
        argument = cutToCharacters(argument, maxCharacters);
    return out;
}

QStringList parseEnvironmentRecord(QByteArrayView record)
{
    QStringList out;
    const char *data = record.data();
    const qsizetype size = record.size();
    qsizetype pos = 0;
    while (pos < size) {
        const void *nul = std::memchr(data + pos, '\0', size_t(size - pos));
        const qsizetype end = nul ? static_cast<const char *>(nul) - data : size;
        if (end > pos)
            out << QString::fromUtf8(data + pos, end - pos);
        pos = end + 1;
    }
    return out;
}

std::optional<uid_t> realUidFromStatus(QByteArrayView status)
{
    for (qsizetype pos = 0; pos < status.size();) {
        qsizetype end = status.indexOf('\n', pos);
        if (end < 0)
            end = status.size();
        const QByteArrayView line = status.sliced(pos, end - pos);
        pos = end + 1;
        if (!line.startsWith("Uid:"))
            continue;
        // The first field, after spaces or tabs.
        const auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
        // The line lists the real, effective, saved and file system ids in that order. From
        // "Uid:\t1000\t0\t0\t0" the result is 1000, so a program running with another effective id
        // still counts for the user who started it.
        QByteArrayView fields = line.sliced(4);
        while (!fields.isEmpty() && isSpace(fields.front()))
            fields = fields.sliced(1);
        qsizetype length = 0;
        while (length < fields.size() && !isSpace(fields[length]))
            ++length;
        if (length == 0)
            return std::nullopt;
        bool ok = false;
        const qulonglong value = fields.first(length).toULongLong(&ok);
        // The number is parsed wider than uid_t, so one that does not fit is refused instead of
        // wrapping round to some other user's id.
        if (!ok || value > std::numeric_limits<uid_t>::max())
            return std::nullopt;
        return uid_t(value);
    }
    return std::nullopt;
}

QString displayName(const QString &comm, const QString &executablePath)
{
    QString file = Paths::lastComponent(executablePath);
    if (file.endsWith(QLatin1String(" (deleted)")))
        file.chop(10);
    if (comm.isEmpty())
        return file;
    // comm is measured in UTF-8 bytes, as the kernel cuts it. "gnome-terminal-" has exactly 15 and
    // the file name "gnome-terminal-server" continues it, so the file name is shown. A shorter
    // comm was not cut and stands, even when the file name begins with it.
    if (comm.toUtf8().size() == commBytes && file.size() > comm.size() && file.startsWith(comm))
        return file;
    return comm;
}

bool hasEnded(QByteArrayView status)
{
    QByteArrayView state;
    // Starts at 1 so that a text without a "Threads:" line is judged by its state alone. A zombie
    // leader with "Threads: 3" has not ended.
    qulonglong threads = 1;
    for (qsizetype pos = 0; pos < status.size();) {
        qsizetype end = status.indexOf('\n', pos);
        if (end < 0)
            end = status.size();
        const QByteArrayView line = status.sliced(pos, end - pos);
        if (line.startsWith("State:"))
            state = line.sliced(6).trimmed();
        else if (line.startsWith("Threads:"))
            threads = line.sliced(8).trimmed().toULongLong();
        pos = end + 1;
    }
    // A leader that exited while its other threads run shows as a zombie too; it still runs.
    return (state.startsWith('Z') || state.startsWith('X')) && threads <= 1;
}

std::optional<QList<ProcessInfo>> currentUserProcesses(const Options &options)
{
    const uid_t uid = options.uid.value_or(::getuid());
    const Directory dir = openDirectory(options.procRoot);
    if (!dir)
        return std::nullopt;
    std::vector<qint32> listed;
    // A shared listing replaces the numbers of this reader's shard. The folder opened above is
    // needed either way, since each process folder is opened relative to it.
    if (!options.listing) {
        auto own = listNumbers(dir.get(), options.shards, options.shard);
        if (!own)
            return std::nullopt;
        listed = std::move(*own);
    }
    std::size_t nextListed = 0;
    const auto nextPid = [&]() -> std::optional<qint32> {
        if (options.listing)
            return options.listing->take();
        if (nextListed < listed.size())
            return listed[nextListed++];
        return std::nullopt;
    };

    QList<ProcessInfo> out;
    ProcFileBuffer buffer;
    while (const auto pid = nextPid()) {
        // A process number has at most 10 digits, so 16 bytes hold it with its NUL, which to_chars
        // does not write.
        char name[16];
        *std::to_chars(name, name + sizeof name - 1, *pid).ptr = '\0';
        const ProcessFolder folder(::dirfd(dir.get()), name);
        if (!folder.isOpen()) {
            if (processHasEnded(errno) || processIsHidden(errno))
                continue;
            return std::nullopt;
        }
        // The view points into the buffer shared by all rounds of the loop and is used until the
        // name is settled. The reads in between go through readAt, which has a buffer of its own,
        // and so leave it intact.
        const auto status = folder.read("status", buffer);
        if (!status) {
            if (processHasEnded(errno) || processIsHidden(errno))
                continue;
            return std::nullopt;
        }
        const auto owner = realUidFromStatus(*status);
        // Without an owner it is open whether the process belongs in the table, so the whole table
        // is given up rather than returned with a silent gap.
        if (!owner) {
            return std::nullopt;
        }
        // Decided from the status alone, before any further read, so processes of other users cost
        // one file each.
        if (*owner != uid || hasEnded(*status))
            continue;

        // A process may end at any point of its reading: what fails then is skipped with it.
        const auto endedSince = [&folder] {
            const auto now = readAt(folder.descriptor(), "status", maxRecordBytes);
            return now ? hasEnded(*now) : processHasEnded(errno);
        };
        ProcessInfo info;
        info.pid = *pid;
        info.kernelThread = isKernelThread(*status);
        // A kernel thread runs no program.
        if (!info.kernelThread)
            info.executablePath = readLinkAt(folder.descriptor(), "exe");
        const std::optional<QString> comm = commFromStatus(*status);
        info.name = displayName(comm ? *comm : readComm(folder.descriptor()), info.executablePath);
        // Neither the name nor the executable could be read, which can happen while a process is
        // exiting. Unless the status confirms the end, both are read once more after half a
        // millisecond.
        if (info.name.isEmpty()) {
            if (endedSince())
                continue;
            ::usleep(500);
            info.executablePath = readLinkAt(folder.descriptor(), "exe");
            info.name = displayName(readComm(folder.descriptor()), info.executablePath);
            if (info.name.isEmpty()) {
                if (endedSince())
                    continue;
                return std::nullopt;
            }
        }
        // The filter sees number, name, executable and thread kind already filled in, but no
        // arguments yet.
        if (!options.wantsArguments || options.wantsArguments(info)) {
            if (auto arguments = argumentsAt(folder.descriptor(), options.maxArguments, options.maxArgumentCharacters))
                info.arguments = std::move(*arguments);
            else if (endedSince())
                continue;
            else
                info.argumentsUnavailable = true;
        }
        // Runs last, so the callback sees the finished entry, and before the entry is moved into
        // the list.
        if (options.inspect)
            options.inspect(info, folder);
        out.append(std::move(info));
    }
    return out;
}

std::optional<bool> isHeldOpen(const QString &path, const Options &options)
{
    return areHeldOpen({path}, options).first();
}

QList<std::optional<bool>> areHeldOpen(const QStringList &paths, const Options &base)
{
    // Each answer is settled by the first process, in the table's order, that holds its entry
    // or whose descriptors cannot be listed; what no process settles is held by no one.
    QList<std::optional<bool>> answers(paths.size(), std::optional<bool>(false));
    struct Wanted
    {
        qsizetype index;
        dev_t device;
        ino_t inode;
    };
    // The entries still without a final answer. It shrinks as processes settle them, and an empty
    // list ends the work early.
    std::vector<Wanted> open;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        struct stat entry
        { };
        // Only a missing entry keeps the answer false. Any other failure leaves its device and
        // inode unknown, so nothing could be compared and the answer is that it cannot be told.
        if (::lstat(NativePath::encode(paths[i]).constData(), &entry) == 0)
            open.push_back({i, entry.st_dev, entry.st_ino});
        else if (!processHasEnded(errno) && errno != ENOTDIR)
            answers[i] = std::nullopt;
    }
    if (open.empty())
        return answers;

    const auto settle = [&](std::size_t at, std::optional<bool> answer) {
        answers[open[at].index] = answer;
        open.erase(open.begin() + std::ptrdiff_t(at));
    };
    const auto settleAll = [&](std::optional<bool> answer) {
        while (!open.empty())
            settle(open.size() - 1, answer);
    };
    // Kept apart because `open` loses its settled entries, while a failed table has to take back
    // those answers too.
    std::vector<Wanted> all = open;
    Options options = base;
    options.wantsArguments = [](const ProcessInfo &) { return false; };
    options.inspect = [&](const ProcessInfo &, const ProcessFolder &folder) {
        if (open.empty())
            return;
        const UniqueFd descriptors(::openat(folder.descriptor(), "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        // fdopendir takes over the descriptor it is given, while fstatat below still needs one for
        // the folder; the copy goes to the stream.
        const int listFd = descriptors.isValid() ? ::dup(descriptors.get()) : -1;
        DIR *dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
        if (!dir) {
            // Saved before close, which may set errno itself.
            const int error = errno;
            if (listFd >= 0)
                ::close(listFd);
            if (!processHasEnded(error))
                settleAll(std::nullopt);
            return;
        }
        errno = 0;
        while (const dirent *found = ::readdir(dir)) {
            struct stat target
            { };
            // The descriptor's link leads to the open file itself, wherever its name went.
            if (ProcFiles::isPlainName(found->d_name) && ::fstatat(descriptors.get(), found->d_name, &target, 0) == 0) {
                // Counts down because settle erases the entry: only entries already compared move.
                // The search goes on after a match, since two paths may name the same file.
                for (std::size_t at = open.size(); at-- > 0;) {
                    if (target.st_dev == open[at].device && target.st_ino == open[at].inode)
                        settle(at, true);
                }
                if (open.empty())
                    break;
            }
            // A descriptor closed since it was listed makes fstatat fail and leaves errno set;
            // without this the normal end of the folder would look like a failed listing.
            errno = 0;
        }
        if (!open.empty() && errno != 0 && !processHasEnded(errno))
            settleAll(std::nullopt);
        ::closedir(dir);
    };
    // A table that broke off proves nothing for the processes not reached, so every entry looked
    // for becomes unknown, even one already found open.
    if (!currentUserProcesses(options)) {
        for (const Wanted &wanted : all)
            answers[wanted.index] = std::nullopt;
    }
    return answers;
}

std::optional<QStringList> readArguments(qint32 pid, const QString &procRoot, qsizetype maxArguments,
                                         qsizetype maxCharacters)
{
    const UniqueFd folder = openProcessFolder(procRoot, pid);
    if (!folder.isValid())
        return std::nullopt;
    return argumentsAt(folder.get(), maxArguments, maxCharacters);
}

std::optional<QStringList> readEnvironment(qint32 pid, const QString &procRoot)
{
    const UniqueFd folder = openProcessFolder(procRoot, pid);
    if (!folder.isValid())
        return std::nullopt;
    const auto record = readAt(folder.get(), "environ", maxRecordBytes);
    // Only a failed read gives nothing. An empty environment is a valid answer and comes back as
    // an empty list, unlike an empty argument record.
    if (!record)
        return std::nullopt;
    return parseEnvironmentRecord(*record);
}

std::optional<QByteArray> readProcessFile(qint32 pid, const char *relativePath, const QString &procRoot)
{
    return ProcessFolder(pid, procRoot).read(relativePath);
}

ProcessFolder::ProcessFolder(qint32 pid, const QString &procRoot) : m_fd(openProcessFolder(procRoot, pid)) { }

ProcessFolder::ProcessFolder(int procFolder, const char *name)
    : m_fd(::openat(procFolder, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{ }

std::optional<QByteArray> ProcessFolder::read(const char *relativePath) const
{
    if (!m_fd.isValid())
        return std::nullopt;
    return readAt(m_fd.get(), relativePath, maxRecordBytes);
}

std::optional<QByteArrayView> ProcessFolder::read(const char *relativePath, ProcFileBuffer &buffer) const
{
    if (!m_fd.isValid())
        return std::nullopt;
    return readProcFile(m_fd.get(), relativePath, maxRecordBytes, buffer);
}

} // namespace ProcessTable
