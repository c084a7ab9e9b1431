/*
 * Sends and receives length-prefixed frames on a stream socket under one deadline. Reading takes
 * the header, checks the size against the caller's limit, then fills the payload; writing sends
 * header and payload from one buffer. Both loops wait in waitFor and then transfer without
 * blocking, so even a blocking descriptor cannot hold them past the deadline.
 */
#include "Frames.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// How long one wait lasts at most when someone may cancel it.
constexpr std::chrono::milliseconds cancelCheckInterval{100};

// Waits until fd is ready for `events` or the deadline passes.
FrameStatus waitFor(int fd, short events, Clock::time_point deadline, const FrameCancel &cancel)
{
    for (;;) {
        if (cancel && cancel())
            return FrameStatus::cancelled;
        // Rounds down, so less than 1 ms left counts as timed out. Poll thus never gets a negative
        // timeout, which would wait without end.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return FrameStatus::timedOut;
        if (cancel)
            left = std::min(left, cancelCheckInterval);
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FrameStatus::ioError;
        }
        // With a cancel function, only one slice has passed: 250 ms are waited as about 100, 100
        // and 50, with cancel asked before each.
        if (n == 0) {
            if (cancel)
                continue;
            return FrameStatus::timedOut;
        }
        // Looked at before the hang-up flags, so data the peer sent before closing is still read.
        if (p.revents & events)
            return FrameStatus::ok;
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
            return (p.revents & POLLHUP) ? FrameStatus::closed : FrameStatus::ioError;
    }
}

FrameStatus readExactly(int fd, char *data, size_t size, Clock::time_point deadline, const FrameCancel &cancel)
{
    size_t done = 0;
    while (done < size) {
        if (const FrameStatus ready = waitFor(fd, POLLIN, deadline, cancel); ready != FrameStatus::ok)
            return ready;
        const ssize_t n = ::recv(fd, data + done, size - done, MSG_DONTWAIT);
        // At least one byte was asked for, so 0 means that the peer closed, even in the middle of
        // a frame.
        if (n == 0)
            return FrameStatus::closed;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return FrameStatus::ioError;
        }
        done += static_cast<size_t>(n);
    }
    return FrameStatus::ok;
}

FrameStatus sendAll(int fd, const std::string &frame, Clock::time_point deadline, const FrameCancel &cancel)
{
    size_t done = 0;
    while (done < frame.size()) {
        if (const FrameStatus ready = waitFor(fd, POLLOUT, deadline, cancel); ready != FrameStatus::ok)
            return ready;
        // MSG_NOSIGNAL turns a write to a closed peer into EPIPE instead of a SIGPIPE that could
        // end the process.
        const ssize_t n = ::send(fd, frame.data() + done, frame.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                continue;
            return errno == EPIPE || errno == ECONNRESET ? FrameStatus::closed : FrameStatus::ioError;
        }
        done += static_cast<size_t>(n);
    }
    return FrameStatus::ok;
}

} // namespace

void appendBigEndian(std::string &out, uint64_t value, int bytes)
{
    // Highest byte first: 258 in 4 bytes becomes 0, 0, 1, 2.
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xff));
}

uint64_t readBigEndian(std::string_view in, int bytes)
{
    uint64_t value = 0;
    // Without the unsigned cast, a byte of 0x80 or more could be sign-extended and overwrite the
    // higher bits.
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | static_cast<unsigned char>(in[i]);
    return value;
}

FrameStatus writeFrame(int fd, std::string_view payload, Clock::time_point deadline, const FrameCancel &cancel)
{
    if (payload.size() > maxFrameBytes)
        return FrameStatus::tooLarge;
    std::string frame;
    // Reserving the full size keeps the appends from reallocating, which would leave an unwiped
    // piece of the payload in freed memory.
    frame.reserve(4 + payload.size());
    appendBigEndian(frame, payload.size(), 4);
    frame.append(payload);
    const FrameStatus status = sendAll(fd, frame, deadline, cancel);
    ::explicit_bzero(frame.data(), frame.size());
    return status;
}

FrameStatus readFrame(int fd, std::string &payload, Clock::time_point deadline, uint32_t maxBytes,
                      const FrameCancel &cancel)
{
    char header[4];
    if (const FrameStatus status = readExactly(fd, header, sizeof header, deadline, cancel); status != FrameStatus::ok)
        return status;
    const uint64_t size = readBigEndian(std::string_view(header, 4), 4);
    // Refused before any memory is set aside. The payload stays unread in the socket, so the next
    // read would not start at a frame header.
    if (size > maxBytes)
        return FrameStatus::tooLarge;
    payload.assign(size, '\0');
    return readExactly(fd, payload.data(), size, deadline, cancel);
}
