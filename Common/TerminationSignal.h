#pragma once

// SIGTERM no longer ends the process by itself: each one writes a byte into a pipe that
// the daemon's loop watches. Returns the pipe's read end (non-blocking, close-on-exec), or
// -1. Install once, before any thread starts.
int installTerminationPipe();

// Empties the pipe; returns whether anything was in it.
bool drainTerminationPipe(int readFd);
