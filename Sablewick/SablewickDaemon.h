#pragma once

// The daemon's loop: the socket systemd handed over, the shared peer check, one thread per
// admitted connection (at most `maximumConnections` at once), one request and one reply per
// connection, one call at a time per user, and the idle exit of the shared lifetime.

#include "SablewickService.h"

#include "Common/PeerAdmission.h"

struct SablewickConfig
{
    PeerPolicy peerPolicy;
    ServiceConfig service;
    size_t maximumConnections = 8;
    double firstRequestSeconds = 10.0; // from the accept until the request has arrived
    double replySeconds = 10.0;
    uint32_t maximumRequestBytes = 1u << 20;
};

// Serves `listenFd` until the lifetime ends the process (status 0). Returns 1 only when the
// loop cannot be set up or the listening socket fails.
int runSablewick(const SablewickConfig &config, ServiceEnvironment environment, int listenFd);
