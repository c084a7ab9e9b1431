#pragma once

// What passes between the application and the index daemon: one request frame and one
// reply frame (Frames.h) on a Unix stream socket.
//
// Request payload: 8-byte big-endian signed protocol version.
// Reply payload: 8-byte code, 8-byte byte count (both big-endian signed), then the
// diagnostics text (UTF-8) up to the end of the frame.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

inline constexpr int64_t indrovaProtocolVersion = 3;
inline constexpr const char *indrovaServiceName = "com.quellmarch.corva.indrova";
inline constexpr const char *indrovaSocketUnit = "com.quellmarch.corva.indrova.socket";
inline constexpr const char *indrovaServiceUnit = "com.quellmarch.corva.indrova.service";
inline constexpr const char *indrovaSocketPath = "/run/corvane/indrova.sock";

struct IndrovaReadRequest
{
    int64_t version = indrovaProtocolVersion;
};

struct IndrovaReadReply
{
    int64_t code = 0;
    int64_t bytes = 0;
    std::string diagnostics;
};

std::string encodeIndrovaRequest(const IndrovaReadRequest &request);
std::optional<IndrovaReadRequest> decodeIndrovaRequest(std::string_view payload);
std::string encodeIndrovaReply(const IndrovaReadReply &reply);
std::optional<IndrovaReadReply> decodeIndrovaReply(std::string_view payload);
