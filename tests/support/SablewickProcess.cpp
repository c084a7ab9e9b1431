/*
 * Starts the daemon's test build as a child on a socket that this process has already bound. The
 * constructor binds and listens first, so a client can connect as soon as it returns, and then
 * passes the socket and the daemon's settings to ChildDaemon. When the path is too long or the
 * socket fails, it returns early with no child, which isListening() tells.
 */
#include "support/SablewickProcess.h"

#include "daemon/ChildDaemon.h"

#include <climits>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#ifndef SABLEWICK_TESTABLE
#error "SABLEWICK_TESTABLE names the daemon's test build"
#endif

SablewickProcess::SablewickProcess(const std::string &socketPath, const std::string &home,
                                   const std::string &applications, const std::string &pkcheck)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path needs room for its closing null: with Linux's 108-byte sun_path, 107 characters fit
    // and 108 do not.
    if (socketPath.size() >= sizeof address.sun_path)
        return;
    std::strcpy(address.sun_path, socketPath.c_str());
    m_listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(m_listening, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(m_listening, 16) != 0) {
        ::close(m_listening);
        m_listening = -1;
        return;
    }
    char self[PATH_MAX];
    // readlink() adds no closing null, so the string below is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self);
    const std::string client = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
    const std::string folder = socketPath.substr(0, socketPath.find_last_of('/'));
    // The daemon's own record folder (its state folder when installed).
    const std::string records = socketPath + ".records";
    ::mkdir(records.c_str(), 0700);
    m_child = std::make_unique<ChildDaemon>(SABLEWICK_TESTABLE, m_listening,
                                            std::vector<std::string>{"PATH=/usr/bin:/bin", "TMPDIR=" + folder,
                                                                     "SABLEWICK_TEST_CLIENT_PATH=" + client,
                                                                     "SABLEWICK_TEST_IDLE_SECONDS=600",
                                                                     "SABLEWICK_TEST_HOME=" + home,
                                                                     "SABLEWICK_TEST_APPLICATIONS=" + applications,
                                                                     "SABLEWICK_TEST_PKCHECK=" + pkcheck,
                                                                     "SABLEWICK_TEST_RECORDS=" + records});
}

SablewickProcess::~SablewickProcess()
{
    // Reset by hand because members are destroyed only after this body, which would close the
    // socket while the ChildDaemon still exists.
    m_child.reset();
    if (m_listening >= 0)
        ::close(m_listening);
}
