/*
 * Sends requests to the daemon over its socket and sorts the outcomes into replies, transport
 * failures and compatibility answers. Every request passes through callDaemon, which makes one
 * exchange under one deadline. Moves and deletions go through callOperation, which may send again
 * only after a decoded reply that says the daemon is stopping. The probe has its own retry in
 * probeCapabilities, which repeats after transport failures because a probe asks for no move or
 * deletion. Calls block until the exchange ends, and the cancellation token is consulted only
 * between probe attempts.
 */
#include "Services/SablewickTransport.h"

#include "Common/RootSocket.h"
#include "Services/AuthorizedUninstallErrors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace AuthorizedUninstall;

namespace UninstallAuthorizationClient {

namespace {

const char *const probeFailedMessage = "无法确认辅助服务版本，尚未提交操作。请重新启动 App 后再试。";

// The failure kind picks the error; the English detail goes only into the debug description.
PlatformError transportFailure(TransportFailure failure, const std::string &what)
{
    return transportError(failure).withDebugDescription(QString::fromStdString(what));
}

Expected<std::string, PlatformError> callDaemon(const Environment &environment, SablewickCall call,
                                                const std::string &request, const QByteArray &authorization,
                                                std::chrono::milliseconds limit)
{
    using Stage = RootSocket::ExchangeFailure::Stage;
    // One fixed point in time for connecting, sending and reading together: with a limit of 10 s,
    // a connect that takes 4 s leaves 6 s for the rest.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // The authorization is either absent, as in the probe, or exactly sablewickAuthorizationBytes
    // long; any other length is turned down before a connection is made.
    if (authorization.size() != 0 && authorization.size() != qsizetype(sablewickAuthorizationBytes))
        return Unexpected{transportError(TransportFailure::replyInvalid)};
    // Holds a copy of the authorization, so it is wiped right after the exchange, before success
    // and failure part ways. Keep it non-const, and put no return between here and the wipe.
    std::string payload =
        SablewickWire::requestPayload(call, std::string_view(authorization.constData(), size_t(authorization.size())),
                                      request);
    const RootSocket::Target target{environment.socketPath, environment.expectedPeerUid, environment.folderIsProtected};
    RootSocket::Exchange exchange = RootSocket::exchange(target, payload, deadline);
    ::explicit_bzero(payload.data(), payload.size());
    if (!exchange.failure)
        return std::move(exchange.reply);

    const RootSocket::ExchangeFailure &failure = *exchange.failure;
    const bool timedOut = failure.status == FrameStatus::timedOut;
    // The stage tells how far the request got. A failed connect that did not time out is reported
    // as invalid, with the socket's own text; a timeout or a lost connection at any later point is
    // interrupted, since the daemon may already have acted.
    switch (failure.stage) {
    case Stage::connect:
        if (timedOut)
            return Unexpected{transportFailure(TransportFailure::interrupted, "connect: deadline passed")};
        return Unexpected{transportFailure(TransportFailure::invalid, failure.what)};
    case Stage::send:
        return Unexpected{transportFailure(TransportFailure::interrupted,
                                           timedOut ? "send: deadline passed" : "send: connection lost")};
    case Stage::reply:
        break;
    }
    if (timedOut)
        return Unexpected{transportFailure(TransportFailure::interrupted, "reply: deadline passed")};
    // A reply did arrive but exceeds the frame limit, hence replyInvalid and not interrupted.
    if (failure.status == FrameStatus::tooLarge)
        return Unexpected{transportFailure(TransportFailure::replyInvalid, "reply: frame too large")};
    return Unexpected{transportFailure(TransportFailure::interrupted, "reply: connection lost")};
}

// A move or deletion: its reply decoded, sent once more on a new connection while the daemon
// answers that it is stopping (it did nothing; the next connection reaches its next start).
// What ends without a reply is never sent again: it may have been done.
template <typename Reply, typename Decode, typename IsStopping>
Expected<Reply, PlatformError> callOperation(const Environment &environment, SablewickCall call,
                                             const std::string &request, const QByteArray &authorization, Decode decode,
                                             IsStopping isStopping)
{
    // Each pass opens a new exchange with a full operationDeadline, so the whole call can last
    // longer than one deadline.
    for (int resends = 0;; ++resends) {
        const auto bytes = callDaemon(environment, call, request, authorization, environment.operationDeadline);
        if (!bytes)
            return Unexpected{bytes.error()};
        // A reply that cannot be decoded ends the call without a resend, as the operation may have
        // been carried out.
        auto reply = decode(*bytes);
        if (!reply)
            return Unexpected{unreadableReply(reply.error())};
        // With stoppingResends at 1, a first stopping reply is followed by one resend. A second
        // stopping reply is returned like any other, so callers can still receive one.
        if (resends < stoppingResends && isStopping(*reply))
            continue;
        return *reply;
    }
}

bool startsWith(const std::string &text, const char *prefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of a long text
    // is not scanned.
    return text.rfind(prefix, 0) == 0;
}

} // namespace

// ---- calls

Expected<UninstallReply, PlatformError> callMoveApplication(const Environment &environment, const std::string &request,
                                                            const QByteArray &authorization)
{
    return callOperation<UninstallReply>(
        environment, SablewickCall::move, request, authorization,
        [](const std::string &bytes) { return UninstallReply::decode(bytes); },
        [](const UninstallReply &reply) { return reply.isStopping(); });
}

Expected<std::vector<UninstallReply>, PlatformError>
callDeleteTrashItems(const Environment &environment, const std::string &request, const QByteArray &authorization)
{
    // The daemon answers with a list here, so whether it is stopping is judged on the list as a
    // whole.
    return callOperation<std::vector<UninstallReply>>(
        environment, SablewickCall::deleteTrash, request, authorization,
        [](const std::string &bytes) { return UninstallReply::decodeList(bytes); },
        [](const std::vector<UninstallReply> &replies) { return UninstallReply::isStoppingList(replies); });
}

Expected<std::string, PlatformError> callProbe(const Environment &environment)
{
    // The probe travels as a move call without authorization and bypasses callOperation. The bytes
    // are returned undecoded because classifyProbeReply tries two formats on them.
    return callDaemon(environment, SablewickCall::move, SablewickCapabilities::probeRequest(), {},
                      environment.probeDeadline);
}

// ---- probe

Expected<SablewickCompatibility, PlatformError> classifyProbeReply(const std::string &reply)
{
    if (const auto capabilities = SablewickCapabilities::decode(reply)) {
        // The version is compared first: a daemon with another protocol version is incompatible
        // even if it offers both operations.
        if (capabilities->protocolVersion != sablewickProtocolVersion)
            return SablewickCompatibility::incompatible;
        const auto &operations = capabilities->operations;
        const auto offers = [&operations](const char *name) {
            return std::find(operations.begin(), operations.end(), name) != operations.end();
        };
        const auto idle = capabilities->idleExitSeconds;
        // A missing, NaN, infinite, zero or negative idle time makes the daemon outdated, even
        // when both operations are offered.
        const bool idleUsable = idle && std::isfinite(*idle) && *idle > 0;
        return offers("moveApplication") && offers("deleteTrashItems") && idleUsable ? SablewickCompatibility::current
                                                                                     : SablewickCompatibility::outdated;
    }
    // Not a capabilities answer, so it is read as an ordinary reply. Legacy needs an error about a
    // missing key and neither id nor destination; a reply that names an item, or any other error,
    // is replyInvalid.
    const auto answer = UninstallReply::decode(reply);
    if (answer && !answer->id && !answer->destination && answer->error
        && (startsWith(*answer->error, "keyNotFound(") || startsWith(*answer->error, "DecodingError.keyNotFound:")))
        return SablewickCompatibility::legacy;
    return Unexpected{transportError(TransportFailure::replyInvalid)};
}

Expected<SablewickCompatibility, PlatformError> probeCapabilitiesOnce(const Environment &environment)
{
    const auto reply = callProbe(environment);
    if (!reply) {
        PlatformError error = wrappedFailure(probeFailedMessage, reply.error().localizedDescription);
        // Marks the failure as one of transport, which probeCapabilities reads as leave to try
        // again. That includes an oversized reply frame, because callDaemon reports it too.
        error.underlying = std::make_shared<PlatformError>(reply.error());
        return Unexpected{error};
    }
    const auto classified = classifyProbeReply(*reply);
    if (!classified)
        return Unexpected{wrappedFailure(probeFailedMessage, classified.error().localizedDescription)};
    return *classified;
}

Expected<SablewickCompatibility, PlatformError> probeCapabilities(const Environment &environment,
                                                                  const CancellationToken *cancel)
{
    // Any classification ends the probe here, even outdated or incompatible; only failures go
    // further.
    const auto first = probeCapabilitiesOnce(environment);
    if (first)
        return first;
    // Cancellation outranks the probe's failure, so a user who stopped sees a cancellation and not
    // a version error.
    if (auto stop = cancellation(cancel))
        return Unexpected{*stop};
    // Only a transport failure carries an underlying error; an unreadable answer is final.
    if (!first.error().underlying)
        return first;
    if (!pause(environment, environment.probeRetryPause, cancel))
        return Unexpected{PlatformError::taskCancellation()};
    // The last attempt: its result stands, unless it failed and the user has cancelled meanwhile.
    const auto second = probeCapabilitiesOnce(environment);
    if (!second) {
        if (auto stop = cancellation(cancel))
            return Unexpected{*stop};
    }
    return second;
}

} // namespace UninstallAuthorizationClient
