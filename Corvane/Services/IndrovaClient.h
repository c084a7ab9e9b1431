#pragma once

// The application's side of the index daemon: one fresh connection to its socket per read,
// one request with the protocol version, one reply mapped to a size or an error.
//
// The peer check: the socket's folder must be one that only root can change (so only root
// can have made the socket), and the peer's SO_PEERCRED uid must be root. The daemon's
// executable cannot be checked from here: an ordinary user may not read /proc/PID/exe of a
// root process.

#include "Foundation/CancellationToken.h"
#include "Models/SpotlightIndexError.h"
#include "Services/IndrovaAvailability.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <sys/types.h>

struct IndrovaClientOptions
{
    std::string socketPath;
    uid_t expectedPeerUid = 0;
    // True when only the expected owner can change the folder holding the socket.
    std::function<bool(const std::string &folder)> folderIsProtected;
    // For connecting, sending and receiving together.
    std::chrono::milliseconds deadline{65000};
    std::chrono::milliseconds retryPause{200};
    // The availability now, its failure, and the diagnostics text; each looks again.
    std::function<IndrovaAvailability()> availability;
    std::function<SpotlightIndexError(IndrovaAvailability)> availabilityFailure;
    std::function<QString()> diagnostics;

    // The installed daemon's socket, root as the peer, and the installed environment.
    static IndrovaClientOptions installed();
};

// Reads the size through the daemon when it is ready, else returns the availability's
// failure. After a connection failure it waits `retryPause` and, unless `cancel` is set by
// then or the daemon is no longer ready, tries once more; that answer is final. A busy
// reply is not retried. Blocks for up to two deadlines: call it from a background task.
SpotlightIndexReadResult readThroughHelper(const CancellationToken *cancel = nullptr,
                                           const IndrovaClientOptions &options = IndrovaClientOptions::installed());

// One request: connect, check the peer, send, wait for one reply frame.
SpotlightIndexReadResult sendIndrovaRequest(const IndrovaClientOptions &options);

// The daemon's reply as a read result; codes outside 0 to 8 (compared unsigned) and
// negative sizes fail.
SpotlightIndexReadResult mapHelperReply(int64_t code, int64_t bytes, const QString &diagnostics);

// 0 to 8 unchanged, anything else (negative codes too) 9.
uint8_t clampedHelperReplyCode(int64_t code);
