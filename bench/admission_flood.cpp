// admission_flood [THREADS] [PROBES]
//
// How long the client's probe of each daemon takes while strangers flood its socket with
// connect-and-close. Each daemon's test build runs as its process tests run it (an inherited
// listening socket as deep as systemd's, its unit's confinement), serving this program as its
// client. Two floods, each of two stranger processes of another executable (as nobody when run
// as root), two threads of each connecting and closing again as fast as they can: strangers of
// THREADS threads (default 6000) while the rest wait, then strangers in a user namespace of
// their own holding 65,000 supplementary groups each (mapping them needs root, as newgidmap
// has it for a user's subordinate range). Every stranger is refused, but only after the
// daemon's one accept thread has looked at its process, and the client's connection waits
// behind them in the socket's queue. Prints the median and the slowest of PROBES (default 10)
// probes, alone and beside each flood: Indrova asked in a protocol version it does not speak
// (answered at once), Sablewick asked for its capabilities. Last, the processor time one
// refusal takes on the accept thread (checkPeer of a peer that runs another executable, here
// this process) for a peer of one thread and of THREADS threads, and of a peer holding the
// groups in its own namespace.

#include "daemon/ChildDaemon.h"
#include "daemon/ForeignPeer.h"
#include "support/ProtectedFolder.h"

#include "Common/Frames.h"
#include "Common/IndrovaWire.h"
#include "Common/PeerAdmission.h"
#include "Common/SablewickWire.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <grp.h>
#include <optional>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifndef INDROVA_TESTABLE
#error "INDROVA_TESTABLE names the daemon's test build"
#endif
#ifndef SABLEWICK_TESTABLE
#error "SABLEWICK_TESTABLE names the daemon's test build"
#endif

namespace {

using namespace std::chrono_literals;

constexpr int connectorsPerStranger = 2;
// As long as the application waits for a connection and its reply (5 s + 5 s).
constexpr auto probeDeadline = 10s;

sockaddr_un addressOf(const std::string &path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    return address;
}

// --- the stranger: THREADS threads, CONNECTORS of them connecting and closing at once

sockaddr_un strangerTarget;

void *waitForever(void *)
{
    for (;;)
        ::pause();
    return nullptr;
}

void *connectAndClose(void *)
{
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0)
            continue;
        (void)::connect(fd, reinterpret_cast<const sockaddr *>(&strangerTarget), sizeof strangerTarget);
        ::close(fd);
    }
    return nullptr;
}

// Starts its threads, says so with a byte on standard output, and waits to be killed.
int runStranger(const std::string &socketPath, int threads)
{
    strangerTarget = addressOf(socketPath);
    pthread_attr_t small;
    ::pthread_attr_init(&small);
    ::pthread_attr_setstacksize(&small, 64 * 1024);
    for (int i = 0; i < threads - 1; ++i) {
        pthread_t thread;
        if (::pthread_create(&thread, &small, i < connectorsPerStranger ? connectAndClose : waitForever, nullptr)
            != 0) {
            std::fprintf(stderr, "stranger: only %d threads\n", i + 1);
            return 1;
        }
    }
    (void)!::write(STDOUT_FILENO, "r", 1);
    waitForever(nullptr);
    return 0;
}

// A stranger process, running `program` (a copy of this one elsewhere) as nobody when root;
// `withGroups`: in a user namespace of its own, holding ForeignPeer::manyGroups groups.
class Stranger
{
public:
    Stranger(const std::string &program, const std::string &socketPath, int threads, bool withGroups = false)
    {
        std::vector<std::string> arguments{program, "--stranger", socketPath, std::to_string(threads)};
        std::vector<char *> argv;
        for (std::string &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const std::vector<gid_t> groups = withGroups ? ForeignPeer::groupsToHold() : std::vector<gid_t>();
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return;
        int mapped[2];
        if (::pipe2(mapped, O_CLOEXEC) != 0) {
            ::close(ends[0]);
            ::close(ends[1]);
            return;
        }
        const bool asNobody = ::geteuid() == 0;
        const uid_t uid = asNobody ? 65534 : ::geteuid();
        m_pid = ::fork();
        if (m_pid == 0) {
            char go = 0;
            if (::dup2(ends[1], STDOUT_FILENO) != STDOUT_FILENO)
                ::_exit(126);
            if (asNobody
                && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0
                    || ::setresuid(65534, 65534, 65534) != 0))
                ::_exit(126);
            // The parent maps the namespace's ids, then the groups are taken.
            if (withGroups
                && (::unshare(CLONE_NEWUSER) != 0 || ::write(ends[1], "n", 1) != 1 || ::read(mapped[0], &go, 1) != 1
                    || go != 'm' || ::setgroups(groups.size(), groups.data()) != 0))
                ::_exit(126);
            // After the change of user, which clears it.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(ends[1]);
        ::close(mapped[0]);
        char byte = 0;
        bool told = m_pid > 0 && ::read(ends[0], &byte, 1) == 1;
        if (told && withGroups) {
            const std::string map = std::to_string(uid) + " " + std::to_string(uid) + " 1\n";
            m_failure = byte == 'n' ? ForeignPeer::mapUserAndGroups(m_pid, map) : "the stranger did not start";
            (void)!::write(mapped[1], m_failure.empty() ? "m" : "f", 1);
            told = m_failure.empty() && ::read(ends[0], &byte, 1) == 1;
        }
        m_ready = told && byte == 'r';
        ::close(mapped[1]);
        ::close(ends[0]);
    }
    ~Stranger()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    Stranger(const Stranger &) = delete;
    Stranger &operator=(const Stranger &) = delete;

    bool ready() const { return m_ready; }
    // Why the namespace could not be made; empty when it was, or none was asked for.
    const std::string &failure() const { return m_failure; }

private:
    pid_t m_pid = -1;
    bool m_ready = false;
    std::string m_failure;
};

// --- the client's probes

using Probe = std::function<bool(int fd)>;

bool indrovaProbe(int fd)
{
    const auto deadline = std::chrono::steady_clock::now() + probeDeadline;
    std::string payload;
    if (writeFrame(fd, encodeIndrovaRequest({2}), deadline) != FrameStatus::ok
        || readFrame(fd, payload, deadline) != FrameStatus::ok)
        return false;
    const auto reply = decodeIndrovaReply(payload);
    return reply && reply->code == 3;
}

bool sablewickProbe(int fd)
{
    const auto deadline = std::chrono::steady_clock::now() + probeDeadline;
    std::string payload;
    return writeFrame(fd, SablewickWire::requestPayload(SablewickCall::move, {}, SablewickCapabilities::probeRequest()),
                      deadline)
               == FrameStatus::ok
           && readFrame(fd, payload, deadline) == FrameStatus::ok && SablewickCapabilities::decode(payload).hasValue();
}

// One probe on a new connection: its wall time in milliseconds, nothing when it failed.
std::optional<double> timedProbe(const std::string &socketPath, const Probe &probe)
{
    const auto started = std::chrono::steady_clock::now();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(socketPath);
    const bool answered =
        fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0 && probe(fd);
    if (fd >= 0)
        ::close(fd);
    if (!answered)
        return std::nullopt;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
}

struct Figures
{
    double median = 0;
    double slowest = 0;
    int failed = 0;
};

Figures probeTimes(const std::string &socketPath, const Probe &probe, int probes)
{
    std::vector<double> times;
    Figures figures;
    for (int i = 0; i < probes; ++i) {
        // One without a reply counts as the whole deadline.
        const auto time = timedProbe(socketPath, probe);
        times.push_back(time.value_or(std::chrono::duration<double, std::milli>(probeDeadline).count()));
        figures.failed += time ? 0 : 1;
        std::this_thread::sleep_for(50ms);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        figures.median = times[times.size() / 2];
        figures.slowest = times.back();
    }
    return figures;
}

// A listening socket at `path` that anyone may connect to, as the daemons' units make them.
int listenAt(const std::string &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(path);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::chmod(path.c_str(), 0666) != 0 || ::listen(fd, SOMAXCONN) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
    return fd;
}

struct Daemon
{
    const char *name;
    const char *program;
    std::vector<std::string> environment;
    Probe probe;
};

void print(const char *name, const char *beside, const Figures &figures)
{
    std::printf("%-10s %-44s median %8.2f ms  slowest %8.2f ms", name, beside, figures.median, figures.slowest);
    if (figures.failed)
        std::printf("  (%d without a reply within %lld s, counted as that)", figures.failed,
                    static_cast<long long>(probeDeadline.count()));
    std::printf("\n");
}

// The probes beside two strangers, or nothing (and why) when they did not start.
std::optional<Figures> probesBeside(const std::string &socketPath, const Probe &probe, int probes,
                                    const std::string &stranger, int threads, bool withGroups)
{
    const Stranger first(stranger, socketPath, threads, withGroups);
    const Stranger second(stranger, socketPath, threads, withGroups);
    if (!first.ready() || !second.ready()) {
        const std::string why = !first.failure().empty() ? first.failure() : second.failure();
        std::printf("           the strangers did not start%s%s\n", why.empty() ? "" : ": ", why.c_str());
        return std::nullopt;
    }
    std::this_thread::sleep_for(1s);
    return probeTimes(socketPath, probe, probes);
}

void measure(const Daemon &daemon, const std::string &folder, const std::string &stranger, int threads, int probes)
{
    const std::string socketPath = folder + "/" + daemon.name + ".sock";
    const int listening = listenAt(socketPath);
    ChildDaemon child(daemon.program, listening, daemon.environment);
    if (child.pid() <= 0 || !eventually([&] { return timedProbe(socketPath, daemon.probe).has_value(); })) {
        std::fprintf(stderr, "%s does not answer\n", daemon.name);
        std::exit(1);
    }
    print(daemon.name, "alone", probeTimes(socketPath, daemon.probe, probes));
    const std::string ofThreads = "beside strangers of " + std::to_string(threads) + " threads";
    if (const auto figures = probesBeside(socketPath, daemon.probe, probes, stranger, threads, false))
        print(daemon.name, ofThreads.c_str(), *figures);
    else
        std::exit(1);
    const std::string ofGroups = "beside strangers of " + std::to_string(ForeignPeer::manyGroups) + " groups, own ns";
    if (const auto figures = probesBeside(socketPath, daemon.probe, probes, stranger, connectorsPerStranger + 1, true))
        print(daemon.name, ofGroups.c_str(), *figures);
    ::close(listening);
}

double threadCpuMicroseconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// The mean processor time (this thread's, the kernel's work for it included) of checkPeer
// refusing this process, in microseconds.
double refusalMicroseconds(int serverFd, int rounds = 2000)
{
    const PeerPolicy another{"/usr/bin/true", 0};
    const double started = threadCpuMicroseconds();
    for (int i = 0; i < rounds; ++i)
        (void)checkPeer(serverFd, another, bootClockTicks() + 1);
    return (threadCpuMicroseconds() - started) / rounds;
}

double refusalMicroseconds()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return 0;
    const double mean = refusalMicroseconds(ends[0]);
    ::close(ends[0]);
    ::close(ends[1]);
    return mean;
}

// One refusal of a peer that holds ForeignPeer::manyGroups groups in a namespace of its own.
void measureRefusalOfGroups(const std::string &folder)
{
    const std::string path = folder + "/groups.sock";
    const int listening = listenAt(path);
    const ForeignPeer peer(ForeignPeer::Kind::ownUserNamespaceWithGroups, path, 1);
    pollfd waiting{listening, POLLIN, 0};
    const int server = peer.failure().empty() && ::poll(&waiting, 1, 20000) == 1
                           ? ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC)
                           : -1;
    if (server >= 0)
        std::printf("one refusal: %.1f us for a peer of %d groups in its own namespace\n",
                    refusalMicroseconds(server, 200), ForeignPeer::manyGroups);
    else
        std::printf("one refusal of a peer of %d groups: not measured (%s)\n", ForeignPeer::manyGroups,
                    peer.failure().empty() ? "it did not connect" : peer.failure().c_str());
    if (server >= 0)
        ::close(server);
    ::close(listening);
}

void measureRefusal(int threads)
{
    const double alone = refusalMicroseconds();
    pthread_attr_t small;
    ::pthread_attr_init(&small);
    ::pthread_attr_setstacksize(&small, 64 * 1024);
    int started = 1;
    for (; started < threads; ++started) {
        pthread_t thread;
        if (::pthread_create(&thread, &small, waitForever, nullptr) != 0)
            break;
        ::pthread_detach(thread);
    }
    // Until every new thread waits.
    std::this_thread::sleep_for(1s);
    std::printf("one refusal: %.1f us for a peer of 1 thread, %.1f us for a peer of %d threads\n", alone,
                refusalMicroseconds(), started);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--stranger") == 0)
        return runStranger(argv[2], std::atoi(argv[3]));
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The daemons admit this program as their client only from a protected place.
    if (const auto status = ProtectedFolder::rerunFromProtectedCopy(argv))
        return *status;
    const int threads = argc > 1 ? std::max(connectorsPerStranger + 1, std::atoi(argv[1])) : 6000;
    const int probes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;

    const TemporaryFolder scratch;
    const std::string &folder = scratch.path();
    // The strangers, as nobody, reach their copy and the sockets in here.
    if (folder.empty() || ::chmod(folder.c_str(), 0755) != 0) {
        std::fprintf(stderr, "no scratch folder\n");
        return 1;
    }
    const std::string stranger = folder + "/stranger";
    std::error_code error;
    std::filesystem::copy_file(selfExecutable(), stranger, error);
    if (error || ::chmod(stranger.c_str(), 0755) != 0) {
        std::fprintf(stderr, "cannot copy this program for the strangers\n");
        return 1;
    }
    const std::string client = selfExecutable();
    const std::string home = folder + "/home";
    const std::string records = folder + "/records";
    std::filesystem::create_directories(home + "/.local/share/Trash/files", error);
    std::filesystem::create_directories(home + "/.local/share/Trash/info", error);
    std::filesystem::create_directories(folder + "/Applications", error);
    ::mkdir(records.c_str(), 0700);

    std::printf("client probes, alone and beside two strangers at a time (%d threads of each connecting), %d "
                "probes\n",
                connectorsPerStranger, probes);
    const Daemon daemons[] = {
        {"Indrova",
         INDROVA_TESTABLE,
         {"PATH=/usr/bin:/bin", "TMPDIR=" + folder, "INDROVA_TEST_CLIENT_PATH=" + client, "INDROVA_TEST_EUID=0",
          "INDROVA_TEST_IDLE_SECONDS=600", "INDROVA_TEST_DU=/bin/false"},
         indrovaProbe},
        {"Sablewick",
         SABLEWICK_TESTABLE,
         {"PATH=/usr/bin:/bin", "TMPDIR=" + folder, "SABLEWICK_TEST_CLIENT_PATH=" + client,
          "SABLEWICK_TEST_IDLE_SECONDS=600", "SABLEWICK_TEST_HOME=" + home,
          "SABLEWICK_TEST_APPLICATIONS=" + folder + "/Applications", "SABLEWICK_TEST_PKCHECK=/bin/false",
          "SABLEWICK_TEST_RECORDS=" + records},
         sablewickProbe},
    };
    for (const Daemon &daemon : daemons)
        measure(daemon, folder, stranger, threads, probes);
    measureRefusal(threads);
    measureRefusalOfGroups(folder);
    return 0;
}
