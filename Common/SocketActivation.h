#pragma once

// The listening socket that systemd hands over (LISTEN_PID, LISTEN_FDS, fd 3).

// The socket, close-on-exec and non-blocking, or -1 when the variables do not name this
// process, name another count than one, or fd 3 is not a listening Unix stream socket.
// LISTEN_PID, LISTEN_FDS and LISTEN_FDNAMES are removed from the environment either way.
// Call before any thread starts.
int takeActivationSocket();
