#include "support/SablewickRig.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace UninstallAuthorizationClient;

namespace {

const char *const serviceUnitTemplate =
    "[Unit]\nDescription=Sablewick\nRequires=com.quellmarch.corva.sablewick.socket\n\n"
    "[Service]\nExecStart=%DAEMON%\nUser=root\n";

} // namespace

SablewickRig::SablewickRig()
{
    ::mkdir((home + "/.local").c_str(), 0700);
    ::mkdir((home + "/.local/share").c_str(), 0700);
    ::mkdir((home + "/.local/share/Trash").c_str(), 0700);
    ::mkdir(trash().c_str(), 0700);
    writeWholeFile(units + "/com.quellmarch.corva.sablewick.socket",
                   "[Socket]\nListenStream=" + run
                       + "/sablewick.sock\nSocketMode=0666\n\n[Install]\nWantedBy=sockets.target\n");
    std::string service = serviceUnitTemplate;
    // 8 is the length of "%DAEMON%"; change both together.
    service.replace(service.find("%DAEMON%"), 8, daemon);
    writeWholeFile(units + "/com.quellmarch.corva.sablewick.service", service);
    writeWholeFile(daemon, "#!/bin/sh\nexit 0\n", 0755);
    writeWholeFile(application, "#!/bin/sh\nexit 0\n", 0755);
    ::symlink(application.c_str(), selfLink.c_str());
    setStatus("enabled", "active");
    setExit("pkexec", 0);
    // With code 0 and allow-user-interaction among its arguments, the script below prints a
    // temporary authorization. With another code, or without that argument, it prints nothing and
    // only exits with the code.
    setExit("pkcheck", 0);
    // The script exits with 0 whatever the state: after setStatus("disabled", "inactive"),
    // is-enabled prints "disabled" and still succeeds. Other verbs are only logged.
    root.script("systemctl", "echo \"$@\" >> " + state
                                 + "/systemctl-calls\n"
                                   "case \"$1\" in\n"
                                   "is-enabled) cat "
                                 + state
                                 + "/enabled;;\n"
                                   "is-active) cat "
                                 + state
                                 + "/active;;\n"
                                   "esac\nexit 0");
    // A test may write shell lines to pkexec-effect to play what the privileged command changes.
    // They run in the same shell before the exit code is read, so they can change that code too.
    root.script("pkexec", "echo \"$@\" >> " + state
                              + "/pkexec-calls\n"
                                "[ -f "
                              + state + "/pkexec-effect ] && . " + state
                              + "/pkexec-effect\n"
                                "exit $(cat "
                              + state + "/pkexec-exit)");
    // Granted with the prompt, polkit keeps a temporary authorization and pkcheck names it.
    root.script("pkcheck", "echo \"$@\" >> " + state + "/pkcheck-calls\ncode=$(cat " + state
                               + "/pkcheck-exit)\n"
                                 "case \"$code $*\" in \"0 \"*allow-user-interaction*) "
                                 "printf '%s\\n' 'polkit\\56temporary_authorization_id=tmpauthz7' "
                                 "'polkit\\56retains_authorization_after_challenge=1';; esac\nexit $code");

    environment.socketPath = run + "/sablewick.sock";
    environment.expectedPeerUid = ::geteuid();
    environment.folderIsProtected = [this](const std::string &folder) { return folder == run; };
    // Ceilings only, for a daemon that answers on a loaded machine; the cases of a daemon that
    // never answers set their own short deadlines.
    environment.probeDeadline = std::chrono::milliseconds(30'000);
    environment.operationDeadline = std::chrono::milliseconds(30'000);
    environment.systemctlPath = root.file("systemctl");
    environment.pkexecPath = root.file("pkexec");
    environment.unitFolder = units;
    environment.daemonPath = daemon;
    environment.applicationPath = application;
    environment.selfExecutableLink = selfLink;
    environment.flatpakInfoPath = root.file("no-flatpak");
    environment.snapVariable = "CORVANE_TEST_NO_SNAP";
    environment.isProtected = [](const std::string &) { return true; };
    environment.run = [](const std::string &executable, const std::vector<std::string> &arguments, double timeout,
                         const ProcessRunOptions &options) {
        return runProcess(executable, arguments, timeout, options);
    };
    // Takes what `run` holds at this moment, so it must follow the assignment above. A test that
    // replaces `run` later has to replace this one as well.
    environment.authorization.run = environment.run;
    environment.authorization.pkcheckPath = root.file("pkcheck");
    environment.authorization.revokeTemporary = [revoked = state + "/revoked"](const std::string &id) {
        // The file is read and written back whole, so the ids gather one to a line in the order of
        // revocation.
        writeWholeFile(revoked, readWholeFile(revoked).value_or("") + id + "\n");
        return true;
    };
    environment.trashFolder = QString::fromStdString(trash());
    environment.applicationsFolder = QString::fromStdString(applications);
    environment.isApplicationRunning = [](const QString &) { return false; };
    environment.bundleIdentifierOf = [](const QString &) { return std::optional<QString>(); };
    // Returns at once, so retries take no real time. A cancelled wait is counted as well, and
    // answers false.
    environment.sleep = [this](std::chrono::milliseconds, const CancellationToken *cancel) {
        ++sleeps;
        return !(cancel && cancel->isCancelled());
    };
}
