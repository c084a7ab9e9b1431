// Indrova: answers the application's question for the size of the file-name index,
// which only root may read. Started by systemd on the first connection to its socket;
// exits when idle. No arguments, no configuration.

#include "IndrovaDaemon.h"
#include "Common/SocketActivation.h"

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#ifndef INDROVA_CLIENT_PATH
#error "INDROVA_CLIENT_PATH names the installed application"
#endif

#ifdef INDROVA_TEST_HOOKS
namespace {

// The test build takes its client, identity, idle time, connection times, tools and its peers'
// users from the environment, and makes the file its stopping mark names once it begins to
// stop.
void applyTestHooks(DaemonConfig &config)
{
    if (const char *client = std::getenv("INDROVA_TEST_CLIENT_PATH")) {
        config.peerPolicy.clientPath = client;
        config.peerPolicy.clientOwner = ::getuid();
    }
    if (std::getenv("INDROVA_TEST_USER_BY_NAME"))
        config.peerPolicy.testUser = userFromProcessName;
    if (const char *euid = std::getenv("INDROVA_TEST_EUID"))
        config.effectiveUserId = static_cast<uid_t>(std::strtoul(euid, nullptr, 10));
    if (const char *seconds = std::getenv("INDROVA_TEST_REQUEST_SECONDS")) {
        config.timing.firstRequestSeconds = std::strtod(seconds, nullptr);
        config.timing.laterRequestSeconds = config.timing.firstRequestSeconds;
    }
    if (const char *seconds = std::getenv("INDROVA_TEST_REPLY_SECONDS"))
        config.timing.replySeconds = std::strtod(seconds, nullptr);
    if (const char *mark = std::getenv("INDROVA_TEST_STOPPING_MARK")) {
        config.stopping = [path = std::string(mark)] {
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0)
                ::close(fd);
        };
    }
    if (const char *idle = std::getenv("INDROVA_TEST_IDLE_SECONDS")) {
        const double seconds = std::strtod(idle, nullptr);
        if (seconds > 0)
            config.idleSeconds = seconds;
    }
    if (const char *du = std::getenv("INDROVA_TEST_DU"))
        config.reader.duPath = du;
    if (const char *folders = std::getenv("INDROVA_TEST_INDEX_FOLDERS")) {
        // The test's folders stand for indexes whatever they hold.
        config.reader.databaseNames.clear();
        config.reader.folders.clear();
        std::string all(folders);
        size_t start = 0;
        for (;;) {
            const size_t colon = all.find(':', start);
            const std::string folder =
                all.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
            if (!folder.empty())
                config.reader.folders.push_back(folder);
            if (colon == std::string::npos)
                break;
            start = colon + 1;
        }
    }
}

} // namespace
#endif

int main()
{
    DaemonConfig config;
    config.peerPolicy.clientPath = INDROVA_CLIENT_PATH;
    config.peerPolicy.clientOwner = 0;
#ifdef INDROVA_TEST_HOOKS
    applyTestHooks(config);
#endif
    const int listenFd = takeActivationSocket();
    if (listenFd < 0)
        return 1;
    return runDaemon(config, listenFd);
}
