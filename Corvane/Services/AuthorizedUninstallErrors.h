#pragma once

// The privileged helper client's own errors: domain "Corvane.AuthorizedUninstall", code 1 a
// fixed message (with an optional debug text), code 2 a message and a detail joined by
// "%@：%@". Errors of the services the client calls pass through unchanged. Pure; any thread.

#include "Platform/PlatformError.h"

#include <QString>

#include <optional>

namespace AuthorizedUninstall {

inline constexpr char errorDomain[] = "Corvane.AuthorizedUninstall";

// The transport's outcomes, as the platform's XPC layer numbers them (Cocoa domain).
namespace XpcError {
enum : int { interrupted = 4097, invalid = 4099, replyInvalid = 4101 };
PlatformError make(int code);
} // namespace XpcError

// Code 1: the message looked up; the debug text unchanged when given.
PlatformError failure(const char *message, const std::optional<QString> &debugText = std::nullopt);

// Code 2: "%@：%@" of the looked-up message and the detail; the detail is also the debug text.
PlatformError wrappedFailure(const char *message, const QString &detail);

bool isClientError(const PlatformError &error, int code);

} // namespace AuthorizedUninstall
