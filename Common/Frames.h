#pragma once

// The frames every exchange with a root daemon is made of, on a Unix stream socket:
// a 4-byte big-endian payload length, then the payload. What a payload holds is each
// protocol's own.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

inline constexpr uint32_t maxFrameBytes = 1u << 20;

enum class FrameStatus { ok, closed, timedOut, tooLarge, ioError, cancelled };

// Asked now and then while a frame is awaited; true ends the wait as `cancelled`.
using FrameCancel = std::function<bool()>;

// Both wait at most until `deadline` (monotonic) in total; the fd may be blocking.
// The copy of the payload made for sending is wiped once sent.
FrameStatus writeFrame(int fd, std::string_view payload, std::chrono::steady_clock::time_point deadline,
                       const FrameCancel &cancel = {});
FrameStatus readFrame(int fd, std::string &payload, std::chrono::steady_clock::time_point deadline,
                      uint32_t maxBytes = maxFrameBytes, const FrameCancel &cancel = {});

// Big-endian integers of `bytes` bytes (at most 8), as the frames and the records in them
// carry them. `in` must hold at least `bytes` bytes.
void appendBigEndian(std::string &out, uint64_t value, int bytes);
uint64_t readBigEndian(std::string_view in, int bytes);
