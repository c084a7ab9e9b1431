#include "ProcessRunner.h"

#include "TextDecoding.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

#if __has_include(<sys/pidfd.h>)
// glibc 2.36 declares these without C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}
#define CORVANE_HAVE_PIDFD_WRAPPERS 1
#endif

extern char **environ;

namespace {

ProcessRunError makeError(ProcessRunError::Kind kind, int errorNumber, const std::string &what)
{
    return ProcessRunError{kind, errorNumber, what + ": " + std::generic_category().message(errorNumber)};
}

int openPidfd(pid_t pid)
{
#ifdef CORVANE_HAVE_PIDFD_WRAPPERS
    return ::pidfd_open(pid, 0);
#elif defined(SYS_pidfd_open)
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

int sendPidfdSignal(int pidfd, int signal)
{
#ifdef CORVANE_HAVE_PIDFD_WRAPPERS
    return ::pidfd_send_signal(pidfd, signal, nullptr, 0);
#elif defined(SYS_pidfd_send_signal)
    return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
#else
    (void)pidfd;
    (void)signal;
    errno = ENOSYS;
    return -1;
#endif
}

// Closes a descriptor when it goes.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) { }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

// The release action of the lease, run exactly once: when the child has ended, or when
// this goes without the child having been launched.
class LeaseHold
{
public:
    explicit LeaseHold(std::function<void()> release) : m_release(std::move(release)) { }
    LeaseHold(const LeaseHold &) = delete;
    LeaseHold &operator=(const LeaseHold &) = delete;
    ~LeaseHold() { release(); }
    void release()
    {
        if (auto release = std::exchange(m_release, nullptr))
            release();
    }
    std::function<void()> take() { return std::exchange(m_release, nullptr); }

private:
    std::function<void()> m_release;
};

// A launched child that has not been reaped yet. While it is unreaped its process ID
// and its process group ID cannot be given to anyone else, so signals by either reach
// only the child and its own descendants. With a pidfd the child is also addressed
// without its number.
class Child
{
public:
    Child(pid_t pid, int pidfd) : m_pid(pid), m_pidfd(pidfd) { }

    // True when the child has ended within `seconds`; it stays unreaped.
    bool waitFor(double seconds) const
    {
        using Clock = std::chrono::steady_clock;
        if (!(seconds > 0))
            seconds = 0;
        seconds = std::min(seconds, 1.0e7);
        const auto deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        for (;;) {
            const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            const int milliseconds = static_cast<int>(std::clamp<int64_t>(remaining.count(), 0, INT_MAX));
            if (m_pidfd >= 0) {
                pollfd entry{m_pidfd, POLLIN, 0};
                const int ready = ::poll(&entry, 1, milliseconds);
                if (ready > 0)
                    return true;
                if (ready < 0 && errno != EINTR)
                    return hasEnded(); // not expected; fall back to asking directly
            } else {
                if (hasEnded())
                    return true;
                ::usleep(static_cast<useconds_t>(std::min(milliseconds, 10)) * 1000);
            }
            if (milliseconds == 0)
                return m_pidfd >= 0 ? false : hasEnded();
        }
    }

    void signalChild(int signal) const
    {
        if (m_pidfd >= 0)
            sendPidfdSignal(m_pidfd, signal);
        else
            ::kill(m_pid, signal);
    }

    // The child leads its own group (its ID is the child's), so this reaches the child
    // and whatever it started that stayed in the group.
    void signalGroup(int signal) const { ::kill(-m_pid, signal); }

    // Waits for the end and collects the status: the exit code, or the number of the
    // signal that ended the child; -1 if the status cannot be had.
    int32_t reap()
    {
        siginfo_t info{};
        int result;
        do {
            result = m_pidfd >= 0 ? ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(m_pidfd), &info, WEXITED)
                                  : -1;
            // Kernels with pidfd_open but before waiting on a pidfd: the child is still
            // unreaped, so its number names it.
            if (m_pidfd < 0 || (result != 0 && errno == EINVAL))
                result = ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED);
        } while (result != 0 && errno == EINTR);
        closePidfd();
        if (result != 0)
            return -1;
        return info.si_status;
    }

    int pidfd() const { return m_pidfd; }

    // Reaps the child if it has ended; true when it has been reaped.
    bool tryReap()
    {
        siginfo_t info{};
        int result;
        do {
            result = m_pidfd >= 0 ? ::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(m_pidfd), &info,
                                             WEXITED | WNOHANG)
                                  : -1;
            if (m_pidfd < 0 || (result != 0 && errno == EINVAL))
                result = ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG);
        } while (result != 0 && errno == EINTR);
        if (result == 0 && info.si_pid == 0)
            return false; // still running
        closePidfd();
        return true;
    }

    void closePidfd()
    {
        if (m_pidfd >= 0)
            ::close(m_pidfd);
        m_pidfd = -1;
    }

private:
    bool hasEnded() const
    {
        siginfo_t info{};
        int result;
        do {
            result = ::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT);
        } while (result != 0 && errno == EINTR);
        return result != 0 || info.si_pid != 0;
    }

    pid_t m_pid;
    int m_pidfd;
};

// Children of runs without a lease that outlived every wait. Each run first reaps those
// that have ended since; until then one is a zombie that holds only its number.
class LateChildren
{
public:
    void add(Child child)
    {
        std::lock_guard lock(m_mutex);
        m_children.push_back(child);
    }
    void reapEnded()
    {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_children, [](Child &child) { return child.tryReap(); });
    }

private:
    std::mutex m_mutex;
    std::vector<Child> m_children;
};

// Never destroyed: a run on another thread may still use it while the program exits.
LateChildren &lateChildren()
{
    static LateChildren *const children = new LateChildren;
    return *children;
}

// A child that outlived every wait: reaped (and its lease released) when it ends, so it
// never stays a zombie and the lease ends only with the child.
void reapLater(Child child, std::function<void()> release)
{
    // Without a lease nothing waits for the end: later runs collect the child instead,
    // and no thread is left behind.
    if (!release) {
        lateChildren().add(child);
        return;
    }
    auto work = [child, release = std::move(release)]() mutable {
        child.reap();
        if (release)
            release();
    };
    try {
        std::thread(work).detach();
    } catch (const std::system_error &) {
        work();
    }
}

// The children of the runs now waiting, for stopEveryProcess. A child is taken out before it is
// reaped, so its number (and its group's) names no one else while it is here.
class RunningChildren
{
public:
    RunningChildren() : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) { }

    // False once every process is stopped: the child is then stopped by its run.
    bool add(pid_t pid)
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped)
            return false;
        m_children.push_back(pid);
        return true;
    }
    void remove(pid_t pid)
    {
        std::lock_guard lock(m_mutex);
        std::erase(m_children, pid);
    }
    void stopAll()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        for (const pid_t pid : m_children)
            ::kill(-pid, SIGTERM);
        if (m_wake >= 0)
            (void)::eventfd_write(m_wake, 1);
    }
    bool stopped()
    {
        std::lock_guard lock(m_mutex);
        return m_stopped;
    }
    // Readable once every process is stopped (never read, so it stays so); -1 when it could not
    // be made, and the runs look at stopped() now and then instead.
    int wakeDescriptor() const { return m_wake; }

private:
    std::mutex m_mutex;
    std::vector<pid_t> m_children;
    bool m_stopped = false;
    const int m_wake;
};

// Never destroyed, as lateChildren().
RunningChildren &runningChildren()
{
    static RunningChildren *const children = new RunningChildren;
    return *children;
}

// The read end of one output pipe and what came through it, never more than the cap.
class Capture
{
public:
    Capture(int readEnd, size_t cap, const std::function<bool(std::string_view)> *sink = nullptr)
        : m_fd(readEnd), m_cap(cap), m_sink(sink && *sink ? sink : nullptr)
    { }
    Capture(const Capture &) = delete;
    Capture &operator=(const Capture &) = delete;
    ~Capture()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int descriptor() const { return m_fd; }
    // Until every writer has closed its end.
    bool isOpen() const { return m_open; }
    bool overflowed() const { return m_overflowed; }
    // The sink asked to stop.
    bool refused() const { return m_refused; }
    std::string &bytes() { return m_bytes; }

    // Reads what the pipe holds now. False with errno set when the read fails; stops
    // (and marks the overflow) at the first byte past the cap.
    bool drain()
    {
        char chunk[65536];
        while (m_open && !m_overflowed && !m_refused) {
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n > 0 && m_sink) {
                m_refused = !(*m_sink)(std::string_view(chunk, static_cast<size_t>(n)));
            } else if (n > 0) {
                const size_t count = static_cast<size_t>(n);
                if (count > m_cap - m_bytes.size()) {
                    m_overflowed = true;
                    break;
                }
                m_bytes.append(chunk, count);
            } else if (n == 0) {
                m_open = false;
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                break;
            } else if (errno != EINTR) {
                return false;
            }
        }
        return true;
    }

private:
    int m_fd;
    size_t m_cap;
    const std::function<bool(std::string_view)> *m_sink;
    std::string m_bytes;
    bool m_open = true;
    bool m_overflowed = false;
    bool m_refused = false;
};

// A pipe whose read end is non-blocking; both ends close on exec (the child gets the
// write end through dup2, which clears that flag on the copy).
std::variant<std::pair<int, int>, ProcessRunError> makePipe(const char *name)
{
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return makeError(ProcessRunError::Kind::pipeCreation, errno,
                         std::string("Could not make the pipe for ") + name);
    if (::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK) != 0) {
        const int error = errno;
        ::close(ends[0]);
        ::close(ends[1]);
        return makeError(ProcessRunError::Kind::pipeCreation, error,
                         std::string("Could not make the pipe for ") + name);
    }
    return std::pair{ends[0], ends[1]};
}

std::string decoded(std::string &bytes, const ProcessRunOptions &options)
{
    if (options.rawOutput)
        return std::move(bytes);
    return decodeUtf8Lossy(bytes);
}

// Starts the child in its own process group with stdin from `stdinFd` (/dev/null when -1),
// the two output pipes as stdout and stderr, every signal at its default and none blocked.
std::variant<pid_t, ProcessRunError> spawnChild(const std::string &executable,
                                                const std::vector<std::string> &arguments,
                                                const std::vector<std::string> &environment, int stdinFd, int stdoutFd,
                                                int stderrFd)
{
    if (executable.empty() || executable.front() != '/')
        return makeError(ProcessRunError::Kind::launch, EINVAL,
                         "Could not launch \"" + executable + "\" (not an absolute path)");

    std::vector<char *> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char *>(executable.c_str()));
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    envp.reserve(environment.size() + 1);
    for (const std::string &entry : environment)
        envp.push_back(const_cast<char *>(entry.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    int error = ::posix_spawn_file_actions_init(&actions);
    if (error != 0)
        return makeError(ProcessRunError::Kind::launch, error, "Could not launch " + executable);
    error = ::posix_spawnattr_init(&attributes);
    if (error != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return makeError(ProcessRunError::Kind::launch, error, "Could not launch " + executable);
    }

    // Every signal back to its default. sigfillset leaves out the two signals glibc keeps
    // for itself (32 and 33), and its spawn helper would then hand them to the new
    // program as ignored; with every bit set they too start at their default.
    sigset_t allSignals;
    std::memset(&allSignals, 0xff, sizeof allSignals);
    sigset_t noSignals;
    sigemptyset(&noSignals);
    const auto check = [&error](int result) {
        if (error == 0)
            error = result;
    };
    if (stdinFd >= 0)
        check(::posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO));
    else
        check(::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0));
    check(::posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO));
    check(::posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO));
    check(::posix_spawnattr_setflags(&attributes,
                                     POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
    check(::posix_spawnattr_setpgroup(&attributes, 0));
    check(::posix_spawnattr_setsigdefault(&attributes, &allSignals));
    check(::posix_spawnattr_setsigmask(&attributes, &noSignals));

    pid_t pid = -1;
    if (error == 0)
        error = ::posix_spawn(&pid, executable.c_str(), &actions, &attributes, argv.data(), envp.data());
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return makeError(ProcessRunError::Kind::launch, error, "Could not launch " + executable);
    return pid;
}

} // namespace

namespace {

std::vector<std::string> environmentWith(const std::string &locale)
{
    std::vector<std::string> environment;
    bool replaced = false;
    for (char **entry = environ; entry && *entry; ++entry) {
        const std::string_view text(*entry);
        if (text.starts_with("LC_ALL=")) {
            if (!replaced)
                environment.emplace_back(locale);
            replaced = true;
            continue;
        }
        environment.emplace_back(text);
    }
    if (!replaced)
        environment.emplace_back(locale);
    return environment;
}

} // namespace

std::vector<std::string> childEnvironment()
{
    return environmentWith("LC_ALL=C");
}

std::vector<std::string> utf8ChildEnvironment()
{
    return environmentWith("LC_ALL=C.UTF-8");
}

ProcessRun runProcess(const std::string &executable, const std::vector<std::string> &arguments, double timeoutSeconds,
                      const ProcessRunOptions &options)
{
    lateChildren().reapEnded();
    RunningChildren &running = runningChildren();
    if (running.stopped())
        return ProcessRunError{ProcessRunError::Kind::stopped, ECANCELED,
                               "The run of " + executable + " was not started: every process is stopped"};
    auto stdoutPipe = makePipe("standard output");
    if (auto *error = std::get_if<ProcessRunError>(&stdoutPipe))
        return std::move(*error);
    Capture stdoutCapture(std::get<0>(std::get<std::pair<int, int>>(stdoutPipe)), options.maximumOutputBytes,
                          &options.outputSink);
    Descriptor stdoutWrite(std::get<1>(std::get<std::pair<int, int>>(stdoutPipe)));
    auto stderrPipe = makePipe("standard error");
    if (auto *error = std::get_if<ProcessRunError>(&stderrPipe))
        return std::move(*error);
    Capture stderrCapture(std::get<0>(std::get<std::pair<int, int>>(stderrPipe)), options.maximumOutputBytes);
    Descriptor stderrWrite(std::get<1>(std::get<std::pair<int, int>>(stderrPipe)));

    std::function<void()> release;
    if (options.lease) {
        release = options.lease();
        if (!release)
            return ProcessRunError{ProcessRunError::Kind::userCancelled, ECANCELED,
                                   "The run of " + executable + " was cancelled: the service is stopping"};
    }
    LeaseHold lease(std::move(release));

    auto spawned = spawnChild(executable, arguments, options.environment ? *options.environment : childEnvironment(),
                              options.standardInput, stdoutWrite.get(), stderrWrite.get());
    // Only the child (and what it starts) holds the write ends from here on, so the
    // pipes report their end once all of those have closed them.
    stdoutWrite.reset();
    stderrWrite.reset();
    if (auto *error = std::get_if<ProcessRunError>(&spawned))
        return std::move(*error);
    const pid_t pid = std::get<pid_t>(spawned);
    // The child is ours and unreaped, so its number still names it here. Without
    // pidfds (old kernels) the unreaped child is addressed by number instead.
    Child child(pid, openPidfd(pid));

    enum class Stop { none, timeOut, outputLimit, readFailure, stopped };
    // Launched as every process was stopped: stopped at once.
    Stop stop = running.add(pid) ? Stop::none : Stop::stopped;
    int readError = 0;
    const char *failedOutput = "";
    Capture *const captures[] = {&stdoutCapture, &stderrCapture};
    const auto drainAll = [&] {
        for (Capture *capture : captures) {
            if (!capture->drain()) {
                readError = errno;
                failedOutput = capture == &stdoutCapture ? "standard output" : "standard error";
                return Stop::readFailure;
            }
            if (capture->overflowed())
                return Stop::outputLimit;
            if (capture->refused())
                return Stop::stopped;
        }
        return Stop::none;
    };

    using Clock = std::chrono::steady_clock;
    const double limitedTimeout = std::clamp(std::isnan(timeoutSeconds) ? 0.0 : timeoutSeconds, 0.0, 1.0e7);
    const auto deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(limitedTimeout));
    bool ended = false;
    while (!ended && stop == Stop::none) {
        if (options.stopToken.stop_requested() || running.stopped()) {
            stop = Stop::stopped;
            break;
        }
        pollfd entries[4];
        nfds_t count = 0;
        for (Capture *capture : captures) {
            if (capture->isOpen())
                entries[count++] = pollfd{capture->descriptor(), POLLIN, 0};
        }
        const nfds_t pipeCount = count;
        if (running.wakeDescriptor() >= 0)
            entries[count++] = pollfd{running.wakeDescriptor(), POLLIN, 0};
        if (child.pidfd() >= 0)
            entries[count++] = pollfd{child.pidfd(), POLLIN, 0};
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        int milliseconds = static_cast<int>(std::clamp<int64_t>(remaining.count(), 0, INT_MAX));
        // Without a pidfd the end is asked for; a stop request is looked at now and then.
        if (child.pidfd() < 0)
            milliseconds = std::min(milliseconds, 10);
        if (options.stopToken.stop_possible() || running.wakeDescriptor() < 0)
            milliseconds = std::min(milliseconds, 50);
        const int ready = ::poll(entries, count, milliseconds);
        if (ready < 0 && errno != EINTR) {
            // Not expected; fall back to waiting for the end without reading.
            ended = child.waitFor(std::chrono::duration<double>(deadline - Clock::now()).count());
            if (!ended)
                stop = Stop::timeOut;
            break;
        }
        bool pipesReady = false;
        for (nfds_t i = 0; i < pipeCount; ++i)
            pipesReady = pipesReady || entries[i].revents != 0;
        if (pipesReady) {
            stop = drainAll();
            if (stop != Stop::none)
                break;
        }
        if (child.pidfd() >= 0 ? entries[count - 1].revents != 0 : child.waitFor(0))
            ended = true;
        else if (Clock::now() >= deadline)
            stop = Stop::timeOut;
    }

    // A child that ended in the same turn as the stop (the stop's SIGTERM ended it) was stopped
    // too: its end is no result of its own.
    if (stop == Stop::none && running.stopped())
        stop = Stop::stopped;

    ProcessRunResult result;
    result.timedOut = stop == Stop::timeOut;
    if (!ended) {
        child.signalGroup(SIGTERM);
        ended = child.waitFor(options.graceSeconds);
        if (!ended) {
            child.signalChild(SIGKILL);
            child.signalGroup(SIGKILL);
            ended = child.waitFor(options.graceSeconds);
        }
    }
    running.remove(pid);
    if (ended) {
        result.status = child.reap();
        lease.release();
    } else {
        result.status = -1;
        reapLater(child, lease.take());
    }

    // What the child wrote last, and what descendants that outlived it have written so far.
    if (stop == Stop::none || stop == Stop::timeOut) {
        if (const Stop last = drainAll(); last != Stop::none)
            stop = last;
    }
    switch (stop) {
    case Stop::none:
    case Stop::timeOut:
        break;
    case Stop::outputLimit:
        return ProcessRunError{ProcessRunError::Kind::outputLimit, EFBIG,
                               "The output of " + executable + " passed " + std::to_string(options.maximumOutputBytes)
                                   + " bytes; it was stopped and its output dropped"};
    case Stop::readFailure:
        return makeError(ProcessRunError::Kind::fileRead, readError, std::string("Could not read the ") + failedOutput);
    case Stop::stopped:
        return ProcessRunError{ProcessRunError::Kind::stopped, ECANCELED,
                               "The run of " + executable + " was stopped before it ended"};
    }
    result.stdoutText = decoded(stdoutCapture.bytes(), options);
    result.stderrText = decoded(stderrCapture.bytes(), options);
    return result;
}

void stopEveryProcess()
{
    runningChildren().stopAll();
}

std::string processDiagnosticsText(const std::string &label, const ProcessRunResult &result)
{
    return label + "\nexit=" + std::to_string(result.status) + ", timeout=" + (result.timedOut ? "true" : "false")
           + "\nstdout: " + result.stdoutText + "\nstderr: " + result.stderrText;
}
