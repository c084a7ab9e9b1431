// Removes a flat folder of many entries with long names (what a user's Trash can hold) with
// TreeRemoval, set up as the privileged daemon sets it, and with `rm -r`, and prints each
// one's peak resident memory and time per entry. Each removal runs in a process of its own
// that does nothing else (the walk in this program started again with --remove), so a peak is
// the removal's own; the walk's process also tells its resident memory before it began.
//
//   removal_memory [--parent DIR] [--entries N] [--name-bytes B] [--rounds R]
//
// Defaults: DIR /tmp, 400,000 entries, 250-byte names, one round. The folders live in
// DIR/corvane-bench-removal, made with a marker file (a folder of that name without the marker
// is refused); each round fills two folders of its own there, right before the pair (which
// also warms them), removes them, the commands taking turns at going first, and removes
// nothing else. The folder with its marker stays for the next run.

#include "Common/TreeRemoval.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

const char markerName[] = ".corvane-bench-removal";

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
long long statusBytes(const char *key)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(key) + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(prefix))
            return std::atoll(line.c_str() + prefix.size()) * 1024;
    }
    return -1;
}

double megabytes(long long bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

// The removal alone, in this process: removes `name` from the folder `parent` and prints
// "<resident before> <peak resident> <removed> <failures>" in bytes.
int removeOnly(const std::string &parent, const std::string &name)
{
    const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(parent.c_str());
        return 1;
    }
    const long long before = statusBytes("VmRSS");
    TreeRemoval::Options options;
    options.continueOnError = true;
    options.stayOnFileSystem = true;
    options.grantOwnerRights = ::geteuid() != 0;
    // The daemon asks its call's clock on every step.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::hours(1);
    options.cancelled = [deadline] { return std::chrono::steady_clock::now() > deadline; };
    const TreeRemoval::Result result = TreeRemoval::removeEntry(fd, name, parent + "/" + name, options);
    std::printf("%lld %lld %lld %zu\n", before, statusBytes("VmHWM"), static_cast<long long>(result.removedCount),
                result.failures.size());
    ::close(fd);
    return result.complete() ? 0 : 1;
}

// Makes the folder `path` with `count` empty files named by their number filled up to
// `nameBytes` bytes.
bool fill(const std::string &path, int count, size_t nameBytes)
{
    if (::mkdir(path.c_str(), 0755) != 0) {
        std::perror(path.c_str());
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool ok = fd >= 0;
    for (int i = 0; ok && i < count; ++i) {
        std::string name = std::to_string(i);
        name.resize(nameBytes, 'n');
        const int file = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        ok = file >= 0 && ::close(file) == 0;
    }
    if (fd >= 0)
        ::close(fd);
    if (!ok)
        std::fprintf(stderr, "could not fill %s: %s\n", path.c_str(), std::strerror(errno));
    return ok;
}

struct Run
{
    double seconds = 0;
    long long peakBytes = -1;
    std::string output;
    bool ok = false;
};

// Runs `argv` and waits for it, with its peak resident memory from the kernel's count and,
// when `capture`, its output.
Run runTimed(std::vector<std::string> argv, bool capture)
{
    Run run;
    int pipeFds[2] = {-1, -1};
    if (capture && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (capture)
        ::posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<char *> args;
    for (std::string &argument : argv)
        args.push_back(argument.data());
    args.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (capture)
        ::close(pipeFds[1]);
    if (error != 0) {
        std::fprintf(stderr, "cannot run %s: %s\n", args[0], std::strerror(error));
        if (capture)
            ::close(pipeFds[0]);
        return run;
    }
    if (capture) {
        char chunk[256];
        for (ssize_t n; (n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0;)
            run.output.append(chunk, size_t(n));
        ::close(pipeFds[0]);
    }
    int status = 0;
    rusage usage{};
    const pid_t done = ::wait4(pid, &status, 0, &usage);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakBytes = usage.ru_maxrss * 1024LL;
    run.ok = done == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

bool exists(const std::string &path)
{
    struct stat info
    { };
    return ::lstat(path.c_str(), &info) == 0;
}

// The bench's folder below `parent`: made with its marker when absent, used when it carries
// the marker, refused otherwise.
bool prepareHome(const std::string &home)
{
    const std::string marker = home + "/" + markerName;
    if (exists(marker))
        return true;
    if (exists(home)) {
        std::fprintf(stderr, "%s exists but was not made by this benchmark (no %s); refusing to use it\n", home.c_str(),
                     markerName);
        return false;
    }
    if (::mkdir(home.c_str(), 0755) != 0) {
        std::perror(home.c_str());
        return false;
    }
    std::ofstream mark(marker);
    return bool(mark << "removal_memory\n");
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--remove") == 0)
        return removeOnly(argv[2], argv[3]);

    std::string parent = "/tmp";
    int entries = 400000;
    size_t nameBytes = 250;
    int rounds = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--parent")
            parent = argv[i + 1];
        else if (option == "--entries")
            entries = std::atoi(argv[i + 1]);
        else if (option == "--name-bytes")
            nameBytes = size_t(std::atoi(argv[i + 1]));
        else if (option == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (argc % 2 == 0 || entries < 1 || nameBytes < 8 || nameBytes > 255) {
        std::fprintf(stderr, "usage: removal_memory [--parent DIR] [--entries N] [--name-bytes 8..255] [--rounds R]\n");
        return 2;
    }
    const std::string home = parent + "/corvane-bench-removal";
    if (!prepareHome(home))
        return 1;
    char self[4096];
    const ssize_t selfLength = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (selfLength <= 0)
        return 1;
    self[selfLength] = '\0';

    std::printf("flat folder of %d entries with %zu-byte names under %s\n", entries, nameBytes, home.c_str());
    std::vector<double> timeRatios;
    long long walkPeak = 0;
    long long walkGrowth = 0;
    long long rmPeak = 0;
    for (int round = 0; round < rounds; ++round) {
        const std::string walkFolder = home + "/walk";
        const std::string rmFolder = home + "/rm";
        if (exists(walkFolder) || exists(rmFolder)) {
            std::fprintf(stderr, "%s holds a folder of an interrupted run; remove walk/ and rm/ there first\n",
                         home.c_str());
            return 1;
        }
        if (!fill(walkFolder, entries, nameBytes) || !fill(rmFolder, entries, nameBytes))
            return 1;
        Run walk;
        Run rm;
        const auto runWalk = [&] { walk = runTimed({self, "--remove", home, "walk"}, true); };
        const auto runRm = [&] { rm = runTimed({"rm", "-r", "--one-file-system", rmFolder}, false); };
        if (round % 2 == 0) {
            runWalk();
            runRm();
        } else {
            runRm();
            runWalk();
        }
        long long before = 0;
        long long peak = 0;
        long long removed = 0;
        size_t failures = 0;
        if (!walk.ok || !rm.ok
            || std::sscanf(walk.output.c_str(), "%lld %lld %lld %zu", &before, &peak, &removed, &failures) != 4) {
            std::fprintf(stderr, "a removal failed (walk: %s)\n", walk.output.c_str());
            return 1;
        }
        // The kernel sums resident pages lazily: the peak can read a few pages under the start.
        peak = std::max(peak, before);
        std::printf("round %d: walk %.2f s (%.2f us an entry), peak resident %.1f MB (%.1f MB before it began, "
                    "+%.2f MB); rm -r %.2f s (%.2f us an entry), peak resident %.1f MB\n",
                    round + 1, walk.seconds, walk.seconds * 1e6 / entries, megabytes(peak), megabytes(before),
                    megabytes(peak - before), rm.seconds, rm.seconds * 1e6 / entries, megabytes(rm.peakBytes));
        std::fflush(stdout);
        timeRatios.push_back(walk.seconds / rm.seconds);
        walkPeak = std::max(walkPeak, peak);
        walkGrowth = std::max(walkGrowth, peak - before);
        rmPeak = std::max(rmPeak, rm.peakBytes);
    }
    std::printf("walk: peak resident %.1f MB, of it %.2f MB for the removal (%.1f bytes an entry); rm -r: %.1f MB\n",
                megabytes(walkPeak), megabytes(walkGrowth), double(walkGrowth) / entries, megabytes(rmPeak));
    std::printf("walk time / rm -r time: %.2f (median of %d)\n", median(timeRatios), rounds);
    return 0;
}
