#pragma once

// The one way this program starts a child process: an absolute executable and an
// argument list (never a shell), an explicit environment, a time-out, and output
// captured through pipes into buffers that never grow past a cap (or handed on as it
// comes, for a child that is talked with through a standard input of the caller's).

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The outcome of one run.
struct ProcessRunResult
{
    // Exit status, or the number of the signal that ended the child; -1 when the
    // child was still running after the last wait.
    int32_t status = -1;
    // Each output whole (it never passes the cap), as UTF-8 with invalid sequences
    // replaced, or as captured when the options ask for raw output.
    std::string stdoutText;
    std::string stderrText;
    // The first wait ran out; stays true when the child was then stopped.
    bool timedOut = false;
};

// Why a run did not happen, or could not be read back. Nothing is left behind.
struct ProcessRunError
{
    enum class Kind {
        folderCreation, // a private folder could not be made (RunFolder)
        fileCreation,   // a file in a private folder could not be created (RunFolder)
        fileOpen,       // a file in a private folder could not be opened (RunFolder)
        userCancelled,  // the lease was refused (the daemon is stopping)
        launch,         // the child could not be started
        fileRead,       // an output could not be read
        pipeCreation,   // the output pipes could not be made
        outputLimit,    // an output passed the cap: the child was stopped, its output dropped
        stopped,        // the caller asked to stop: the child was stopped, its output dropped
    };
    Kind kind = Kind::launch;
    int errorNumber = 0;     // errno where one applies
    std::string description; // the platform's account, as put into diagnostics
};

using ProcessRun = std::variant<ProcessRunResult, ProcessRunError>;

// Held while a child runs (the daemon stays up until the child has ended). Returns the
// release action, or an empty function when the lease is refused; then nothing runs.
using ProcessLeaseAcquirer = std::function<std::function<void()>()>;

struct ProcessRunOptions
{
    // "NAME=value" entries, exactly what the child gets; unset: childEnvironment().
    std::optional<std::vector<std::string>> environment;
    // After SIGTERM to the child's group, and again after SIGKILL.
    double graceSeconds = 0.5;
    ProcessLeaseAcquirer lease;
    // The most each output may hold. A child that writes more is stopped like one that
    // ran out of time, and the run fails with `outputLimit`: a cut output never passes
    // for a whole one.
    size_t maximumOutputBytes = 65536;
    // Hands the kept bytes back undecoded (the caller judges their encoding).
    bool rawOutput = false;
    // Once stop is requested (or stopEveryProcess called) the child is stopped like one that
    // ran out of time and the run fails with `stopped`.
    std::stop_token stopToken;
    // The child's standard input: a descriptor that the caller keeps open for the run (the
    // read end of a pipe whose write end it holds close-on-exec); /dev/null when -1.
    int standardInput = -1;
    // Standard output handed on as it comes, on the runner's thread, instead of being kept:
    // each read's bytes in order (the cap does not apply; stdoutText stays empty). Returning
    // false stops the child as a stop request does.
    std::function<bool(std::string_view)> outputSink;
};

// This process's environment with LC_ALL set to "C" (added or replaced).
std::vector<std::string> childEnvironment();
// The same with LC_ALL set to "C.UTF-8", for tools whose text is read as UTF-8: in the C locale
// GLib tools print every character outside ASCII as "?".
std::vector<std::string> utf8ChildEnvironment();

// Runs `executable` with `arguments` and waits at most `timeoutSeconds`, then
// terminates the child's process group, waits the grace, kills and waits again. The
// outputs are read while the child runs; once it has ended, what its descendants still
// write is read until the pipes are empty, never past the cap.
// Blocks the caller: never call it on the UI thread.
ProcessRun runProcess(const std::string &executable, const std::vector<std::string> &arguments, double timeoutSeconds,
                      const ProcessRunOptions &options = {});

// For a program that is quitting: ends the child of every run now waiting with SIGTERM to its
// group (each run then waits its grace and kills, as after a time-out, and fails with `stopped`),
// and every later run fails with `stopped` without starting anything. Nothing waits here.
void stopEveryProcess();

// label, "exit=S, timeout=B", "stdout: ...", "stderr: ..." joined by line feeds.
std::string processDiagnosticsText(const std::string &label, const ProcessRunResult &result);
