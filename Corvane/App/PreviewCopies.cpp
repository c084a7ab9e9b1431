/*
 * Finds other running preview copies of a program and signals them. The process numbers come from
 * /proc, and each candidate must match by owner, executable file and environment marker before it
 * is signalled. A pidfd opened before those checks ties them and the signal to one process.
 */
#include "App/PreviewCopies.h"

#include "Platform/ProcessTable.h"
#include "Foundation/UniqueFd.h"

#include <QDir>

// glibc 2.36 declares these without C linkage in C++.
extern "C" {
#include <sys/pidfd.h>
}
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace PreviewCopies {

bool isPlaygroundPreview()
{
    if (!qEnvironmentVariableIsSet("XCODE_RUNNING_FOR_PLAYGROUNDS"))
        return isPlaygroundPreview(std::nullopt);
    return isPlaygroundPreview(qgetenv("XCODE_RUNNING_FOR_PLAYGROUNDS"));
}

bool isPlaygroundPreview(const std::optional<QByteArray> &value)
{
    return value && *value == "1";
}

bool environmentMarksPreview(QByteArrayView record)
{
    // Walks the record entry by entry. The last entry may lack its NUL, in which case it ends with
    // the record; after a final NUL, start equals the size and one empty entry is compared, which
    // cannot match.
    qsizetype start = 0;
    while (start <= record.size()) {
        qsizetype end = record.indexOf('\0', start);
        if (end < 0)
            end = record.size();
        if (record.sliced(start, end - start) == markerEntry)
            return true;
        start = end + 1;
    }
    return false;
}

std::optional<ExecutableID> executableAt(const QByteArray &path)
{
    struct stat info;
    if (::stat(path.constData(), &info) != 0)
        return std::nullopt;
    return ExecutableID{info.st_dev, info.st_ino};
}

std::optional<ExecutableID> executableOf(pid_t pid)
{
    // stat follows the link to the running file itself, so the result can be compared with the
    // identity of any other path.
    return executableAt(QByteArray("/proc/") + QByteArray::number(pid) + "/exe");
}

namespace {

bool isPreviewCopy(pid_t pid, const ExecutableID &executable, uid_t uid)
{
    const auto status = ProcessTable::readProcessFile(pid, "status");
    if (!status)
        return false;
    const auto owner = ProcessTable::realUidFromStatus(*status);
    if (!owner || *owner != uid)
        return false;
    // An identity that could not be read is an empty optional, which equals no executable, so such
    // a process is rejected.
    if (executableOf(pid) != executable)
        return false;
    const auto environment = ProcessTable::readProcessFile(pid, "environ");
    return environment && environmentMarksPreview(*environment);
}

} // namespace

QList<pid_t> endPreviewCopies(const Options &options)
{
    const pid_t self = options.self > 0 ? options.self : ::getpid();
    const auto executable = options.executable ? options.executable : executableAt("/proc/self/exe");
    // Without an identity to compare with, no process could be matched, so none is touched.
    if (!executable)
        return {};
    const uid_t uid = options.uid.value_or(::getuid());

    QList<pid_t> candidates;
    // text path: proc
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        bool numeric = false;
        const int pid = name.toInt(&numeric);
        // Names such as "sys" fail the number conversion, which leaves the process directories.
        // This process is left out so that it cannot signal itself.
        if (numeric && pid > 0 && pid != self)
            candidates.append(pid);
    }
    std::sort(candidates.begin(), candidates.end());

    QList<pid_t> ended;
    for (const pid_t pid : std::as_const(candidates)) {
        // Pin the process first: whatever is read below belongs to it as long as the pidfd
        // still reaches a living process afterwards.
        const UniqueFd pidfd(::pidfd_open(pid, 0));
        if (pidfd.get() < 0)
            continue;
        if (!isPreviewCopy(pid, *executable, uid))
            continue;
        // Signal 0 delivers nothing and only reports whether the process can still be signalled.
        if (::pidfd_send_signal(pidfd.get(), 0, nullptr, 0) != 0)
            continue; // ended meanwhile: the number may already name another process
        // A process that refuses the signal or ends just before it is left out of the result.
        if (::pidfd_send_signal(pidfd.get(), options.signal, nullptr, 0) == 0)
            ended.append(pid);
    }
    return ended;
}

} // namespace PreviewCopies
