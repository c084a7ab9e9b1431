#include "IndrovaWire.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void putBigEndian(std::string &out, uint64_t value, int bytes)
{
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xff));
}

uint64_t getBigEndian(std::string_view in, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | static_cast<unsigned char>(in[i]);
    return value;
}

// Waits until fd is ready for `events` or the deadline passes.
FrameStatus waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return FrameStatus::timedOut;
        pollfd p{fd, events, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min<int64_t>(left.count(), 1 << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return FrameStatus::ioError;
        }
        if (n == 0)
            return FrameStatus::timedOut;
        if (p.revents & events)
            return FrameStatus::ok;
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
            return (p.revents & POLLHUP) ? FrameStatus::closed : FrameStatus::ioError;
    }
}

FrameStatus readExactly(int fd, char *data, size_t size, std::chrono::steady_clock::time_point deadline)
{
    size_t done = 0;
    while (done < size) {
        if (const FrameStatus ready = waitFor(fd, POLLIN, deadline); ready != FrameStatus::ok)
            return ready;
        const ssize_t n = ::recv(fd, data + done, size - done, MSG_DONTWAIT);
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

} // namespace

std::string encodeIndrovaRequest(const IndrovaReadRequest &request)
{
    std::string out;
    putBigEndian(out, static_cast<uint64_t>(request.version), 8);
    return out;
}

std::optional<IndrovaReadRequest> decodeIndrovaRequest(std::string_view payload)
{
    if (payload.size() != 8)
        return std::nullopt;
    return IndrovaReadRequest{static_cast<int64_t>(getBigEndian(payload, 8))};
}

std::string encodeIndrovaReply(const IndrovaReadReply &reply)
{
    std::string out;
    out.reserve(16 + reply.diagnostics.size());
    putBigEndian(out, static_cast<uint64_t>(reply.code), 8);
    putBigEndian(out, static_cast<uint64_t>(reply.bytes), 8);
    out += reply.diagnostics;
    return out;
}

std::optional<IndrovaReadReply> decodeIndrovaReply(std::string_view payload)
{
    if (payload.size() < 16)
        return std::nullopt;
    IndrovaReadReply reply;
    reply.code = static_cast<int64_t>(getBigEndian(payload, 8));
    reply.bytes = static_cast<int64_t>(getBigEndian(payload.substr(8), 8));
    reply.diagnostics = std::string(payload.substr(16));
    return reply;
}

FrameStatus writeFrame(int fd, std::string_view payload, std::chrono::steady_clock::time_point deadline)
{
    if (payload.size() > indrovaMaxFrameBytes)
        return FrameStatus::tooLarge;
    std::string frame;
    frame.reserve(4 + payload.size());
    putBigEndian(frame, payload.size(), 4);
    frame.append(payload);
    size_t done = 0;
    while (done < frame.size()) {
        if (const FrameStatus ready = waitFor(fd, POLLOUT, deadline); ready != FrameStatus::ok)
            return ready;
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

FrameStatus readFrame(int fd, std::string &payload, std::chrono::steady_clock::time_point deadline,
                      uint32_t maxBytes)
{
    char header[4];
    if (const FrameStatus status = readExactly(fd, header, sizeof header, deadline); status != FrameStatus::ok)
        return status;
    const uint64_t size = getBigEndian(std::string_view(header, 4), 4);
    if (size > maxBytes)
        return FrameStatus::tooLarge;
    payload.assign(size, '\0');
    return readExactly(fd, payload.data(), size, deadline);
}
