/*
 * Backs the daemon client with a process-wide busy flag, cancellable waiting and the environment
 * for the real system. A successful acquire sets the flag, and the lease that still holds it
 * clears it when destroyed. The waiting and cancellation helpers treat a null token as one that is
 * never cancelled. The installed environment gets its paths and callbacks here, while fields left
 * untouched keep the defaults of their declarations.
 */
#include "Services/UninstallAuthorizationEnvironment.h"

#include "Common/PeerCredentials.h"
#include "Foundation/Localization.h"
#include "Platform/AppLocations.h"
#include "Services/RunningApplications.h"
#include "Platform/NativePath.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<bool> busyFlag{false};

} // namespace

QString uninstallAuthorizationPhaseMessage(UninstallAuthorizationPhase phase)
{
    switch (phase) {
    case UninstallAuthorizationPhase::idle:
        return {};
    case UninstallAuthorizationPhase::preparing:
        return localizedText(QStringLiteral("正在准备辅助卸载…"));
    case UninstallAuthorizationPhase::waitingForApproval:
        return localizedText(QStringLiteral("请点按「批准辅助服务」启用 Corvane 卸载辅助服务，批准后将继续本次卸载。"));
    case UninstallAuthorizationPhase::requestingPermission:
        return localizedText(QStringLiteral("请在系统对话框中确认管理员授权。"));
    case UninstallAuthorizationPhase::moving:
        return localizedText(QStringLiteral("正在移入废纸篓…"));
    }
    return {};
}

std::optional<BusyLease> BusyLease::acquire()
{
    bool expected = false;
    // Test and set in one step: of two threads that both find the flag clear, one wins and the
    // other gets nothing instead of waiting.
    if (!busyFlag.compare_exchange_strong(expected, true))
        return std::nullopt;
    return BusyLease();
}

bool BusyLease::isBusy()
{
    return busyFlag.load();
}

BusyLease::~BusyLease()
{
    // A moved-from lease has `m_held` false. The temporary that acquire() moves into its optional
    // therefore leaves the flag set when it dies; without this test the operation would count as
    // finished as soon as it began.
    if (m_held)
        busyFlag.store(false);
}

namespace UninstallAuthorizationClient {

SystemdUnits::UnitPair Environment::units() const
{
    return {sablewickSocketUnit, sablewickServiceUnit, socketPath, daemonPath};
}

std::optional<PlatformError> cancellation(const CancellationToken *cancel)
{
    if (cancel && cancel->isCancelled())
        return PlatformError::taskCancellation();
    return std::nullopt;
}

bool pause(const Environment &environment, std::chrono::milliseconds pause, const CancellationToken *cancel)
{
    using Clock = std::chrono::steady_clock;
    if (environment.sleep)
        return environment.sleep(pause, cancel);
    const auto end = Clock::now() + pause;
    while (Clock::now() < end) {
        if (cancel && cancel->isCancelled())
            return false;
        // Short steps bound how late a cancellation is noticed: a 25 ms pause sleeps about 10, 10
        // and 5 ms, testing the token before each step.
        std::this_thread::sleep_for(std::min<Clock::duration>(end - Clock::now(), std::chrono::milliseconds(10)));
    }
    // Tested once more, because the token may be set during the last step, or the pause may be
    // zero and the loop never entered.
    return !(cancel && cancel->isCancelled());
}

} // namespace UninstallAuthorizationClient

// ---- the installed system

#if !defined(CORVANE_INSTALL_UNIT_DIR) || !defined(CORVANE_INSTALL_SABLEWICK) || !defined(CORVANE_INSTALL_APPLICATION)
#error "the build defines the installed paths of the units, the privileged daemon and the application"
#endif

UninstallAuthorizationClient::Environment UninstallAuthorizationClient::Environment::installed()
{
    // `sleep` stays empty here, so pause() uses its own stepped loop.
    Environment environment;
    environment.folderIsProtected = [](const std::string &folder) { return isOwnedAndProtected(folder, 0); };
    environment.unitFolder = CORVANE_INSTALL_UNIT_DIR;
    environment.daemonPath = CORVANE_INSTALL_SABLEWICK;
    environment.applicationPath = CORVANE_INSTALL_APPLICATION;
    environment.isProtected = [](const std::string &path) { return isOwnedAndProtected(path, 0); };
    environment.run = [](const std::string &executable, const std::vector<std::string> &arguments,
                         double timeoutSeconds, const ProcessRunOptions &options) {
        return runProcess(executable, arguments, timeoutSeconds, options);
    };
    environment.authorization.run = environment.run;
    // The daemon's rule: the user database's home and this process's $XDG_DATA_HOME.
    const std::string home = TrashRules::homeOfUid(::getuid()).value_or(qgetenv("HOME").toStdString());
    const std::string dataHome = qgetenv("XDG_DATA_HOME").toStdString();
    environment.trashFolder = NativePath::decode(TrashRules::homeTrash(home, dataHome).filesPath().c_str());
    // The strings are captured by value because the callback outlives this function. They are the
    // same two that gave `trashFolder`, so both answers rest on one home and one data folder even
    // if the environment variables change later.
    environment.trashFolderFor = [home, dataHome](const std::string &bundlePath) {
        return TrashRules::trashFolderFor(bundlePath, home, dataHome, ::getuid());
    };
    environment.isApplicationRunning = [](const QString &bundleID) {
        return runningApplicationBundleIDs(true).contains(bundleID);
    };
    environment.bundleIdentifierOf = [](const QString &bundlePath) {
        return AppLocations::bundleIdentifier(bundlePath + QStringLiteral("/Contents/Info.plist"));
    };
    return environment;
}
