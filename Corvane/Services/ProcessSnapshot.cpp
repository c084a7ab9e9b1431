/*
 * Reads the process table with one to eight readers and merges their parts into one list of
 * processes and one of applications, both in pid order. The readers share one listing, and each
 * writes into a slot of its own, so the merge can start as soon as they have been joined. The
 * accessors then derive from these two lists what the cache policies ask for. A table that could
 * not be read stays an absent process list, which developerActivity, aiActivity and names pass on
 * instead of an empty one.
 */
#include "Services/ProcessSnapshot.h"

#include "Platform/Paths.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Threads that read the process table at once: one for every few dozen processes, at most
// one per processor and at most eight.
constexpr int maxReaders = 8;
constexpr std::size_t processesPerReader = 32;

} // namespace

ProcessSnapshot ProcessSnapshot::take(const ProcessTable::Options &options)
{
    ProcessTable::Options read = options;
    read.wantsArguments = [](const ProcessInfo &process) {
        return DeveloperCachePolicy::isInterpreter(process)
               || AIToolCachePolicy::isScriptRuntime(process.name, process.executablePath);
    };
    // The arguments are kept whole here; aiActivity cuts them to its policy's bounds on a copy, so
    // developerActivity still sees them in full.
    read.maxArguments = -1;
    read.maxArgumentCharacters = -1;

    // Readers on a few threads share one listing of /proc, each taking the next process no
    // other has taken; one reader that fails makes the whole table unreadable.
    read.listing = ProcessTable::ProcessListing::list(read.procRoot);
    if (!read.listing)
        return ProcessSnapshot(std::nullopt, {});
    // With 8 processors, 100 processes give 100 / 32 = 3 readers, 20 give 0, raised to 1, and 1000
    // give 8. The lower bound also covers hardware_concurrency() returning 0 when the count is
    // unknown.
    const int shards = std::clamp(int(std::min<std::size_t>(read.listing->size() / processesPerReader,
                                                            std::thread::hardware_concurrency())),
                                  1, maxReaders);
    // Both vectors get their full size before a thread starts, so no slot moves while a reader
    // writes to it and no lock is needed.
    std::vector<std::optional<QList<ProcessInfo>>> tables(std::size_t(shards), std::nullopt);
    std::vector<QList<RunningApplication>> found(static_cast<std::size_t>(shards));
    const auto readShard = [&](int shard) {
        ProcessTable::Options part = read;
        // Each process is identified while its folder is open for the table.
        QList<RunningApplication> &applications = found[std::size_t(shard)];
        part.inspect = [&applications](const ProcessInfo &process, const ProcessTable::ProcessFolder &folder) {
            if (auto application = RunningApplications::identify(process, folder))
                applications.append(std::move(*application));
        };
        tables[std::size_t(shard)] = ProcessTable::currentUserProcesses(part);
    };
    {
        // The jthreads join at the end of this block, so every slot is complete before the merge
        // below. The calling thread reads shard 0 itself.
        std::vector<std::jthread> readers;
        for (int shard = 1; shard < shards; ++shard)
            readers.emplace_back(readShard, shard);
        readShard(0);
    }

    QList<ProcessInfo> processes;
    QList<RunningApplication> applications;
    for (std::size_t shard = 0; shard < tables.size(); ++shard) {
        // A partial table would make the missing processes look as if they were not running, so
        // one failed part discards the rest.
        if (!tables[shard])
            return ProcessSnapshot(std::nullopt, {});
        processes.append(std::move(*tables[shard]));
        applications.append(std::move(found[shard]));
    }
    const auto byPid = [](const auto &a, const auto &b) { return a.pid < b.pid; };
    // Which reader took which process depends on timing; sorting by pid makes the order
    // independent of it.
    std::stable_sort(processes.begin(), processes.end(), byPid);
    std::stable_sort(applications.begin(), applications.end(), byPid);
    return ProcessSnapshot(std::move(processes), std::move(applications));
}

ProcessSnapshot::ProcessSnapshot(std::optional<QList<ProcessInfo>> processes, QList<RunningApplication> applications)
    : m_processes(std::move(processes)), m_applications(std::move(applications))
{ }

QSet<QString> ProcessSnapshot::bundleIDs() const
{
    return runningApplicationBundleIDs(true, m_applications);
}

DeveloperCachePolicy::Activity ProcessSnapshot::developerActivity() const
{
    return DeveloperCachePolicy::activity(bundleIDs(), m_processes);
}

AIToolCachePolicy::Activity ProcessSnapshot::aiActivity() const
{
    if (!m_processes)
        return {bundleIDs(), std::nullopt};
    // Cuts a copy, because other threads may be reading the shared snapshot.
    QList<ProcessInfo> bounded = *m_processes;
    for (ProcessInfo &process : bounded) {
        if (!process.arguments.isEmpty())
            process.arguments = ProcessTable::boundArguments(process.arguments, AIToolCachePolicy::maxArguments,
                                                             AIToolCachePolicy::maxArgumentCharacters);
    }
    return {bundleIDs(), AIToolCachePolicy::signatures(bounded)};
}

std::optional<QStringList> ProcessSnapshot::names() const
{
    if (!m_processes)
        return std::nullopt;
    QStringList out;
    for (const ProcessInfo &process : *m_processes) {
        out << process.name;
        if (!process.executablePath.isEmpty())
            out << Paths::lastComponent(process.executablePath);
    }
    return out;
}
