// The daemon's client and availability checks wired to the installed system: the paths
// this build installs to, root as the owner of everything trusted, and the one process
// runner.

#include "Common/IndrovaWire.h"
#include "Common/PeerCredentials.h"
#include "Services/IndrovaAvailability.h"
#include "Services/IndrovaClient.h"

#if !defined(CORVANE_INSTALL_UNIT_DIR) || !defined(CORVANE_INSTALL_DAEMON) || !defined(CORVANE_INSTALL_APPLICATION)
#error "the build defines the installed paths of the units, the daemon and the application"
#endif

IndrovaEnvironment IndrovaEnvironment::installed()
{
    IndrovaEnvironment environment;
    environment.unitFolder = CORVANE_INSTALL_UNIT_DIR;
    environment.daemonPath = CORVANE_INSTALL_DAEMON;
    environment.applicationPath = CORVANE_INSTALL_APPLICATION;
    // Protection is judged against uid 0, so a path owned by the user running the application does
    // not pass as installed.
    environment.isProtected = [](const std::string &path) { return isOwnedAndProtected(path, 0); };
    environment.run = [](const std::string &executable, const std::vector<std::string> &arguments,
                         double timeoutSeconds, const ProcessRunOptions &options) {
        return runProcess(executable, arguments, timeoutSeconds, options);
    };
    return environment;
}

IndrovaClientOptions IndrovaClientOptions::installed()
{
    // expectedPeerUid, deadline and retryPause keep the defaults of the struct: uid 0, 65000 ms
    // and 200 ms. The uid given to folderIsProtected below has to agree with expectedPeerUid,
    // since the two checks together establish that root is at the other end.
    IndrovaClientOptions options;
    options.socketPath = indrovaSocketPath;
    options.folderIsProtected = [](const std::string &folder) { return isOwnedAndProtected(folder, 0); };
    // Asked anew at each call and not captured as a value, so the second check in
    // readThroughHelper can see that the state changed during the pause.
    options.availability = [] { return IndrovaAvailability::current(); };
    options.availabilityFailure = [](IndrovaAvailability state) { return IndrovaAvailability::failure(state); };
    options.diagnostics = [] { return indrovaDiagnostics(); };
    return options;
}
