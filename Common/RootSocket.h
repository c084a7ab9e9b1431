#pragma once

// Talking to a root daemon over its Unix socket: one fresh connection per exchange, one
// request frame and one reply frame (Frames.h).
//
// The check before anything is written: the socket's folder must be one that only root can
// change (so only root can have made the socket), and the peer's SO_PEERCRED uid must be the
// expected one (root). The daemon's executable cannot be checked from here: an ordinary
// user may not read /proc/PID/exe of a root process, so the protected folder stands in for it.
//
// Blocks (connect, send, receive): call it from a background task.

#include "Frames.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace RootSocket {

enum class Status { ok, timedOut, failed };

struct Target
{
    std::string socketPath;
    uid_t expectedPeerUid = 0;
    // True when only the expected owner can change the folder holding the socket.
    std::function<bool(const std::string &folder)> folderIsProtected;
};

// Checks the folder, connects the non-blocking stream socket `fd` (waiting at most until
// `deadline`) and checks the peer. Nothing is written. On failure `what` says why.
Status connectChecked(int fd, const Target &target, std::chrono::steady_clock::time_point deadline, std::string &what);

// Where an exchange ended when it got no reply.
struct ExchangeFailure
{
    enum class Stage { connect, send, reply };
    Stage stage = Stage::connect;
    // `connect`: timedOut, cancelled, or ioError for a socket that could not be made, a
    // folder or peer that failed the check, or a refused connection (`what` says which).
    // `send` and `reply`: the frame's status.
    FrameStatus status = FrameStatus::ioError;
    std::string what;
};

struct Exchange
{
    std::string reply;                      // the reply frame's payload
    std::optional<ExchangeFailure> failure; // set when there is no reply

    explicit operator bool() const { return !failure; }
};

// Connects, checks, sends `request` as one frame and reads one reply frame of at most
// `maxReplyBytes`, all before `deadline`. `cancel`, when given, is asked before connecting
// and while waiting. The copy of the request made for sending is wiped once sent.
Exchange exchange(const Target &target, std::string_view request, std::chrono::steady_clock::time_point deadline,
                  uint32_t maxReplyBytes = maxFrameBytes, const FrameCancel &cancel = {});

// "what: strerror (errno N)".
std::string errnoText(const std::string &what, int error);

// The folder part of a path ("." when there is none).
std::string folderOf(const std::string &path);

} // namespace RootSocket
