#include "Services/ProcessSnapshot.h"

#include "Platform/Paths.h"

ProcessSnapshot ProcessSnapshot::take(const ProcessTable::Options &options)
{
    ProcessTable::Options read = options;
    read.wantsArguments = [](const ProcessInfo &process) {
        return DeveloperCachePolicy::isInterpreter(process)
               || AIToolCachePolicy::isScriptRuntime(process.name, process.executablePath);
    };
    read.maxArguments = -1;
    read.maxArgumentCharacters = -1;
    std::optional<QList<ProcessInfo>> processes = ProcessTable::currentUserProcesses(read);
    QList<RunningApplication> applications;
    if (processes) {
        for (const ProcessInfo &process : std::as_const(*processes)) {
            if (auto application = RunningApplications::identify(process, options.procRoot))
                applications.append(std::move(*application));
        }
    }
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
