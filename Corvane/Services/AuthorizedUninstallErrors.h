#pragma once

// The privileged helper client's own errors: domain "Corvane.AuthorizedUninstall", code 1 a
// fixed message (with an optional debug text), code 2 a message and a detail joined by
// "%@：%@". Also the records the transport, polkit and the privileged path's policy errors
// become; their domains and codes are what histories and error texts have always carried, so
// they are kept, each named once here. Errors of the services the client calls pass through
// unchanged. Pure; any thread.

#include "Common/SablewickWire.h"
#include "Platform/PlatformError.h"

#include <QString>

#include <optional>

namespace AuthorizedUninstall {

inline constexpr char errorDomain[] = "Corvane.AuthorizedUninstall";
inline constexpr char policyErrorDomain[] = "Corvane.UninstallPolicyError";

// How a call to the daemon ended without a reply.
enum class TransportFailure {
    interrupted,  // the connection broke or the deadline passed after it was made
    invalid,      // no connection, or the peer failed its check
    replyInvalid, // the reply is unusable (unreadable, too large) or the call was malformed
};
PlatformError transportError(TransportFailure failure);
// The record's code of a transport failure.
int transportErrorCode(TransportFailure failure);

// A reply that reached us but does not decode; the decoder's account is the debug text.
PlatformError unreadableReply(const std::string &account);

// What pkcheck (or pkexec) answered about the administrator right.
enum class PolkitAnswer {
    authorized,
    notAuthorized, // pkcheck 1
    noAgent,       // pkcheck 2: no authentication agent, no interaction possible
    dismissed,     // pkcheck 3, pkexec 126: the user closed the prompt (a cancellation)
    failed,        // anything else: a time-out, a failed start, an unreadable process
};
// The answer of pkcheck's exit status (not timed out).
PolkitAnswer polkitAnswerOfExit(int status);
// The record of an answer other than `authorized`, with the diagnostics as its debug text;
// its description tells the user what to do. `subject` is the process the right was asked
// for (its agent can be started by hand); without it (pkexec) the way round the prompt is told.
PlatformError polkitError(PolkitAnswer answer, const QString &debug, std::optional<qint64> subject = std::nullopt);
// What pkexec's exit status 127 means, from what it printed: no agent, not authorized, or
// polkit itself failed (no authority, anything else).
PolkitAnswer pkexecAnswerOfFailure(const QString &printed);
// The record's code of an answer.
int polkitErrorCode(PolkitAnswer answer);

// Domain "Corvane.UninstallPolicyError", the case's position as code; `posix` wraps the
// POSIX record of its errno, so permission checks see it.
PlatformError toPlatformError(const UninstallPolicyError &error);

// Code 1: the message looked up; the debug text unchanged when given.
PlatformError failure(const char *message, const std::optional<QString> &debugText = std::nullopt);

// Code 2: "%@：%@" of the looked-up message and the detail; the detail is also the debug text.
PlatformError wrappedFailure(const char *message, const QString &detail);

bool isClientError(const PlatformError &error, int code);

// A system error number in the user's words ("权限不足", …; "系统错误 N" for the rest).
QString systemErrorText(qint64 errorNumber);

// The daemon's refusal in the user's words, from its code (with the number, the path where
// a deletion stopped and the count of failures where the reply carries them); nothing for a
// reply without a code this client knows (an older daemon), whose own text then stands.
std::optional<QString> refusalText(const UninstallReply &reply);

} // namespace AuthorizedUninstall
