/*
 * Decides from the environment and from descriptor 3 itself whether a listening socket was passed
 * in. The variables are parsed first and cleared before any return, so child processes do not
 * inherit them. Only then is the descriptor probed, and its flags change last, after the checks
 * have passed.
 */
#include "SocketActivation.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int firstListenFd = 3;

template <typename Number>
bool parseWhole(const char *text, Number &value)
{
    if (!text)
        return false;
    const std::string_view view(text);
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    // Parsing stops at the first unusable character, so comparing the end refuses "1x".
    return error == std::errc() && end == view.data() + view.size() && !view.empty();
}

int socketOption(int fd, int option)
{
    int value = 0;
    socklen_t size = sizeof value;
    // -1 equals none of the values the caller compares with, so a closed descriptor or one that is
    // no socket is turned down.
    if (::getsockopt(fd, SOL_SOCKET, option, &value, &size) != 0 || size != sizeof value)
        return -1;
    return value;
}

} // namespace

int takeActivationSocket()
{
    long pid = 0;
    int count = 0;
    const bool forUs = parseWhole(std::getenv("LISTEN_PID"), pid) && pid == static_cast<long>(::getpid());
    const bool one = parseWhole(std::getenv("LISTEN_FDS"), count) && count == 1;
    ::unsetenv("LISTEN_PID");
    ::unsetenv("LISTEN_FDS");
    ::unsetenv("LISTEN_FDNAMES");
    if (!forUs || !one)
        return -1;

    const int fd = firstListenFd;
    if (socketOption(fd, SO_DOMAIN) != AF_UNIX || socketOption(fd, SO_TYPE) != SOCK_STREAM
        || socketOption(fd, SO_ACCEPTCONN) != 1)
        return -1;
    const int fdFlags = ::fcntl(fd, F_GETFD);
    const int statusFlags = ::fcntl(fd, F_GETFL);
    if (fdFlags < 0 || statusFlags < 0 || ::fcntl(fd, F_SETFD, fdFlags | FD_CLOEXEC) != 0
        || ::fcntl(fd, F_SETFL, statusFlags | O_NONBLOCK) != 0)
        return -1;
    return fd;
}
