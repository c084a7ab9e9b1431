#pragma once

// The loop both daemons run on the socket systemd handed over: connections are accepted and
// handed on while the lifetime takes work; SIGTERM (through the termination pipe) starts the
// lifetime's stop, which is taken up between any two accepts, so no flood of connections
// holds it back. Stopping or winding down, the daemon accepts nothing: what arrives waits in
// the socket for the next start (systemd keeps the socket and starts the daemon again for it).

#include "HelperLifetime.h"

#include <cstdint>
#include <functional>

// Serves the non-blocking `listenFd`, handing each accepted descriptor to `take` with the
// moment it was accepted (bootClockTicks); `stopping` runs once SIGTERM has been taken up.
// Runs until the lifetime ends the process; returns 1 only when waiting or the listening
// socket fails.
int serveListener(int listenFd, int terminationFd, HelperLifetime &lifetime, const std::function<void()> &stopping,
                  const std::function<void(int fd, uint64_t acceptedAtTicks)> &take);
