/*
 * Connects the scan's four optional stages to their scanners. performScan calls them through these
 * std::function members, so a caller can swap one without touching the engine. Each receives the
 * scan's hooks, through which it shares cancellation and progress with the rule scans.
 */
#include "Services/ScanEngine.h"

#include "Services/CustomFolderStage.h"
#include "Services/DuplicateScanner.h"
#include "Services/LargeFileStage.h"
#include "Services/LeftoverScanner.h"
#include "Services/ProcessSnapshot.h"

// The engine's calls into the four optional stages.
ScanEngine::Stages ScanEngine::Stages::standard()
{
    Stages stages;
    stages.largeFiles = [](const ScanSettings &settings, const ScanHooks &hooks) {
        return scanLargeFiles(settings, hooks);
    };
    stages.duplicates = [](const QStringList &roots, qint64 minimumSize, qint64 maximumFiles, const ScanHooks &hooks) {
        return DuplicateScanner::scan(roots, minimumSize, maximumFiles, hooks);
    };
    stages.customFolders = [](const QList<CustomScanRule> &rules, const QString &home, const ScanHooks &hooks) {
        return scanCustomFolders(rules, home, hooks);
    };
    stages.leftovers = [](const QString &home, bool includeContainers, int limit, const ScanHooks &hooks) {
        // No installed identifiers given: the scanner gathers them itself.
        ApplicationFolders folders = ApplicationFolders::defaults();
        // The closure holds its own reference to the snapshot, which keeps it alive as long as
        // folders needs it. Without a snapshot the default runningNames stays.
        if (hooks.processes)
            folders.runningNames = [processes = hooks.processes] { return processes->names(); };
        return LeftoverScanner::scan(home, std::nullopt, includeContainers, limit, hooks, folders);
    };
    return stages;
}
