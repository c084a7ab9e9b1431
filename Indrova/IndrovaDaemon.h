#pragma once

// The daemon's loop: the lifetime with its idle exit, the shared read gate, and the
// listener fed from the socket systemd handed over.

#include "Common/PeerAdmission.h"
#include "SocketConnection.h"

#include "Common/IndexSizeReader.h"

#include <functional>
#include <optional>
#include <sys/types.h>

struct DaemonConfig
{
    double idleSeconds = 30.0;
    PeerPolicy peerPolicy;
    ConnectionTiming timing;
    // The reader's tool and folders; the daemon adds its lease.
    IndexSizeReaderConfig reader;
    // Stands in for the real effective user id (test build only).
    std::optional<uid_t> effectiveUserId;
    // Runs once the daemon has begun to stop, on the loop's thread (the test build marks it).
    std::function<void()> stopping;
};

// Serves `listenFd` until the lifetime ends the process (status 0). Returns 1 only when
// the loop cannot be set up or the listening socket fails.
int runDaemon(const DaemonConfig &config, int listenFd);
