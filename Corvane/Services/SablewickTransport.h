#pragma once

// The privileged daemon's calls and its capability probe, over one exchange each
// (Common/RootSocket.h: the socket's folder and the peer are checked before anything is
// written; one request frame, one reply frame; wire in Common/SablewickWire.h).
//
// Every call ends with exactly one outcome: the reply, or an
// `AuthorizedUninstall::TransportFailure`. A move or a deletion is sent again only when the
// daemon answered that it is stopping (UninstallReply::stopping: nothing done), with the same
// bytes and authorization, on a new connection, at most `stoppingResends` times; the last
// such answer is the outcome then. A call that ended without a reply is never sent again: it
// may have been done. Blocks: call it from a background task.

#include "Common/SablewickWire.h"
#include "Foundation/CancellationToken.h"
#include "Foundation/Expected.h"
#include "Platform/PlatformError.h"
#include "Services/UninstallAuthorizationEnvironment.h"

#include <QByteArray>

#include <string>
#include <vector>

namespace UninstallAuthorizationClient {

// A winding-down daemon takes no new connection, so the next one waits for its next start;
// one resend suffices unless that start stops at once too.
inline constexpr int stoppingResends = 1;

// ---- calls (one connection each, one outcome each); the authorization is empty or 32 bytes

Expected<UninstallReply, PlatformError> callMoveApplication(const Environment &environment, const std::string &request,
                                                            const QByteArray &authorization);
Expected<std::vector<UninstallReply>, PlatformError>
callDeleteTrashItems(const Environment &environment, const std::string &request, const QByteArray &authorization);
// The probe request through the move call with no authorization; the raw reply bytes.
Expected<std::string, PlatformError> callProbe(const Environment &environment);

// ---- capability probe

// current / legacy / outdated / incompatible; the reply-invalid error for anything else.
Expected<SablewickCompatibility, PlatformError> classifyProbeReply(const std::string &reply);
Expected<SablewickCompatibility, PlatformError> probeCapabilitiesOnce(const Environment &environment);
// One retry after a transport failure, `probeRetryPause` later; cancellation wins.
Expected<SablewickCompatibility, PlatformError> probeCapabilities(const Environment &environment,
                                                                  const CancellationToken *cancel);

} // namespace UninstallAuthorizationClient
