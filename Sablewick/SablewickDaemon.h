#pragma once

// The daemon's loop: the socket systemd handed over, its connections handed to the listener
// (SablewickListener.h), and the idle exit of the shared lifetime.

#include "SablewickService.h"

#include "Common/PeerAdmission.h"

#include <functional>

struct SablewickConfig
{
    PeerPolicy peerPolicy;
    ServiceConfig service;
    size_t perUserConnections = 4;
    size_t maximumConnections = 8;
    // The client writes its request right after connecting: a connection silent for longer
    // is dropped, so held connections keep neither a slot nor the daemon.
    double firstRequestSeconds = 3.0; // from the accept until the request begins
    double requestSeconds = 10.0;     // from the accept until the request has arrived
    double replySeconds = 10.0;
    uint32_t maximumRequestBytes = 1u << 20;
    // Runs once the daemon has begun to stop, on the loop's thread (the test build marks it).
    std::function<void()> stopping;
};

// Serves `listenFd` until the lifetime ends the process (status 0). Returns 1 only when the
// loop cannot be set up or the listening socket fails.
int runSablewick(const SablewickConfig &config, ServiceEnvironment environment, int listenFd);
