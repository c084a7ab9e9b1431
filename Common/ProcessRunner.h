#pragma once

// The one way this program starts a child process: an absolute executable and an
// argument list (never a shell), an explicit environment, a time-out, and output
// captured to a private folder that exists only for the run.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// The outcome of one run.
struct ProcessRunResult
{
    // Exit status, or the number of the signal that ended the child; -1 when the
    // child was still running after the last wait.
    int32_t status = -1;
    // The first bytes of each output (65,536 unless the options say otherwise), as UTF-8
    // with invalid sequences replaced, or as captured when the options ask for raw output.
    std::string stdoutText;
    std::string stderrText;
    // The first wait ran out; stays true when the child was then stopped.
    bool timedOut = false;
};

// Why a run did not happen, or could not be read back. Nothing is left behind.
struct ProcessRunError
{
    enum class Kind {
        folderCreation, // the run's private folder could not be made
        fileCreation,   // an output file could not be created
        fileOpen,       // an output file could not be opened
        userCancelled,  // the lease was refused (the daemon is stopping)
        launch,         // the child could not be started
        fileRead,       // an output could not be read back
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
    // Where the run's private folder is made; empty: $TMPDIR, else /tmp.
    std::string temporaryRoot;
    // How much of each output is kept; the rest is dropped.
    size_t maximumOutputBytes = 65536;
    // Hands the kept bytes back undecoded (the caller judges their encoding).
    bool rawOutput = false;
};

// This process's environment with LC_ALL set to "C" (added or replaced).
std::vector<std::string> childEnvironment();

// Runs `executable` with `arguments` and waits at most `timeoutSeconds`, then
// terminates the child's process group, waits the grace, kills and waits again.
// Blocks the caller: never call it on the UI thread.
ProcessRun runProcess(const std::string &executable, const std::vector<std::string> &arguments, double timeoutSeconds,
                      const ProcessRunOptions &options = {});

// label, "exit=S, timeout=B", "stdout: ...", "stderr: ..." joined by line feeds.
std::string processDiagnosticsText(const std::string &label, const ProcessRunResult &result);
