// Sablewick: moves an application into the calling user's Trash and deletes entries of that
// Trash with administrator rights, for the installed application only. Started by systemd on
// the first connection to its socket; exits when idle. No arguments, no configuration.

#include "SablewickDaemon.h"

#include "Common/SocketActivation.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#ifndef SABLEWICK_CLIENT_PATH
#error "SABLEWICK_CLIENT_PATH names the installed application"
#endif

#ifdef SABLEWICK_TEST_HOOKS
namespace {

// The test build takes its client, idle time, call bound, home folder, applications folder,
// polkit, record folder, its peers' users and their first request's time from the environment,
// and makes the file its stopping mark names once it begins to stop.
void applyTestHooks(SablewickConfig &config)
{
    if (const char *client = std::getenv("SABLEWICK_TEST_CLIENT_PATH")) {
        config.peerPolicy.clientPath = client;
        config.peerPolicy.clientOwner = ::getuid();
    }
    if (std::getenv("SABLEWICK_TEST_USER_BY_NAME"))
        config.peerPolicy.testUser = userFromProcessName;
    if (const char *seconds = std::getenv("SABLEWICK_TEST_FIRST_REQUEST_SECONDS"))
        config.firstRequestSeconds = std::strtod(seconds, nullptr);
    if (const char *idle = std::getenv("SABLEWICK_TEST_IDLE_SECONDS")) {
        const double seconds = std::strtod(idle, nullptr);
        if (seconds > 0)
            config.service.idleSeconds = seconds;
    }
    if (const char *seconds = std::getenv("SABLEWICK_TEST_CALL_SECONDS"))
        config.service.callSeconds = std::strtod(seconds, nullptr);
    if (const char *looks = std::getenv("SABLEWICK_TEST_CALL_LOOKS"))
        config.service.callLooks = std::strtoull(looks, nullptr, 10);
    if (const char *home = std::getenv("SABLEWICK_TEST_HOME"))
        config.service.homeOverride = home;
    if (const char *applications = std::getenv("SABLEWICK_TEST_APPLICATIONS"))
        config.service.applicationsFolder = applications;
    if (const char *pkcheck = std::getenv("SABLEWICK_TEST_PKCHECK"))
        config.service.pkcheckPath = pkcheck;
    if (const char *records = std::getenv("SABLEWICK_TEST_RECORDS"))
        config.service.recordFolder = records;
    if (const char *mark = std::getenv("SABLEWICK_TEST_STOPPING_MARK")) {
        config.stopping = [path = std::string(mark)] {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0)
                ::close(fd);
        };
    }
}

} // namespace
#endif

int main()
{
    SablewickConfig config;
    config.peerPolicy.clientPath = SABLEWICK_CLIENT_PATH;
    config.peerPolicy.clientOwner = 0;
#ifdef SABLEWICK_TEST_HOOKS
    applyTestHooks(config);
#endif
    const int listenFd = takeActivationSocket();
    if (listenFd < 0)
        return 1;
    return runSablewick(config, ServiceEnvironment::system(config.service), listenFd);
}
