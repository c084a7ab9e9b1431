#include "RootSocket.h"

#include "PeerCredentials.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace RootSocket {

namespace {

using Clock = std::chrono::steady_clock;
using ConnectStatus = Status;

// Connects a non-blocking socket, waiting at most until the deadline. On failure `what`
// says why.
ConnectStatus connectBefore(int fd, const std::string &path, Clock::time_point deadline, std::string &what)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        what = "socket path unusable: " + path;
        return ConnectStatus::failed;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0)
            return ConnectStatus::ok;
        const int error = errno;
        if (error == EINTR)
            continue;
        if (error == EAGAIN) {
            // The listener's backlog is full: try again shortly.
            if (Clock::now() >= deadline)
                return ConnectStatus::timedOut;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (error != EINPROGRESS) {
            what = errnoText("connect " + path, error);
            return ConnectStatus::failed;
        }
        break;
    }
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return ConnectStatus::timedOut;
        pollfd p{fd, POLLOUT, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left, 1 << 30)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            what = errnoText("poll", errno);
            return ConnectStatus::failed;
        }
        if (n == 0)
            return ConnectStatus::timedOut;
        int error = 0;
        socklen_t size = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
            error = errno;
        if (error != 0) {
            what = errnoText("connect " + path, error);
            return ConnectStatus::failed;
        }
        return ConnectStatus::ok;
    }
}

} // namespace

std::string errnoText(const std::string &what, int error)
{
    return what + ": " + std::strerror(error) + " (errno " + std::to_string(error) + ")";
}

std::string folderOf(const std::string &path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

Status connectChecked(int fd, const Target &target, Clock::time_point deadline, std::string &what)
{
    const std::string folder = folderOf(target.socketPath);
    if (!target.folderIsProtected || !target.folderIsProtected(folder)) {
        what = "socket folder not protected: " + folder;
        return Status::failed;
    }
    const Status connected = connectBefore(fd, target.socketPath, deadline, what);
    if (connected != Status::ok)
        return connected;
    const auto peer = peerIdentity(fd);
    if (!peer) {
        what = errnoText("SO_PEERCRED", errno);
        return Status::failed;
    }
    if (peer->uid != target.expectedPeerUid) {
        what = "peer uid " + std::to_string(peer->uid) + " is not " + std::to_string(target.expectedPeerUid);
        return Status::failed;
    }
    return Status::ok;
}

Exchange exchange(const Target &target, std::string_view request, Clock::time_point deadline, uint32_t maxReplyBytes,
                  const FrameCancel &cancel)
{
    using Stage = ExchangeFailure::Stage;
    Exchange result;
    const auto failed = [&result](Stage stage, FrameStatus status, std::string what) {
        result.failure = ExchangeFailure{stage, status, std::move(what)};
        return std::move(result);
    };
    if (cancel && cancel())
        return failed(Stage::connect, FrameStatus::cancelled, "cancelled");
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return failed(Stage::connect, FrameStatus::ioError, errnoText("socket", errno));
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    std::string what;
    switch (connectChecked(fd, target, deadline, what)) {
    case Status::ok:
        break;
    case Status::timedOut:
        return failed(Stage::connect, FrameStatus::timedOut, "deadline passed");
    case Status::failed:
        return failed(Stage::connect, FrameStatus::ioError, what);
    }
    // Only now, with the peer checked, does the request leave the process.
    if (const FrameStatus sent = writeFrame(fd, request, deadline, cancel); sent != FrameStatus::ok)
        return failed(Stage::send, sent, {});
    if (const FrameStatus received = readFrame(fd, result.reply, deadline, maxReplyBytes, cancel);
        received != FrameStatus::ok)
        return failed(Stage::reply, received, {});
    return result;
}

} // namespace RootSocket
