// Removes trees of the shapes a user's Trash can hold with TreeRemoval, set up as the privileged
// daemon sets it, and with `rm -r`, and prints each one's peak resident memory and time. Each
// removal runs in a process of its own that does nothing else (the walk in this program started
// again with --remove), so a peak is the removal's own; the walk's process also tells its
// resident memory before it began. The shapes:
//
//   flat     a folder of many entries with long names
//   chain    a chain of folders far deeper than any path, one long name a level
//   failing  such a chain with a folder at its bottom whose entries cannot be looked at (no
//            search right on it; run as root, both removals go without root's file rights,
//            as the daemon meets a user's FUSE mounts), so that every entry fails
//
//   removal_memory [--parent DIR] [--shape flat|chain|failing|all] [--entries N] [--depth D]
//                  [--failing N] [--failing-depth D] [--name-bytes B] [--rounds R]
//
// Defaults: DIR /tmp, every shape; 400,000 entries in the flat folder, a chain of 100,000
// levels, 1,000 failing entries at depth 4,000, 250-byte names, one round. The folders live in
// DIR/corvane-bench-removal, made with a marker file (a folder of that name without the marker
// is refused); each round makes two trees of its own there, right before the pair (which also
// warms them), removes them, the commands taking turns at going first, and removes nothing
// else (what a failing shape leaves is removed after it). The folder with its marker stays for
// the next run.

#include "Common/TreeRemoval.h"
#include "support/ProcessStatus.h"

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

double megabytes(long long bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

TreeRemoval::Options daemonOptions()
{
    TreeRemoval::Options options;
    options.continueOnError = true;
    options.stayOnFileSystem = true;
    // As root runs it, needing none (run as another user, the failing shape must not give
    // itself the rights it lacks).
    options.grantOwnerRights = false;
    return options;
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
    const long long before = ProcessStatus::bytes("VmRSS");
    TreeRemoval::Options options = daemonOptions();
    // The daemon asks its call's clock on every step.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::hours(1);
    options.cancelled = [deadline] { return std::chrono::steady_clock::now() > deadline; };
    const TreeRemoval::Result result = TreeRemoval::removeEntry(fd, name, parent + "/" + name, options);
    std::printf("%lld %lld %lld %lld\n", before, ProcessStatus::bytes("VmHWM"),
                static_cast<long long>(result.removedCount), static_cast<long long>(result.failureCount));
    ::close(fd);
    return 0;
}

// Makes `count` empty files in the folder open as `fd`, named by their number filled up to
// `nameBytes` bytes.
bool fill(int fd, int count, size_t nameBytes)
{
    for (int i = 0; i < count; ++i) {
        std::string name = std::to_string(i);
        name.resize(nameBytes, 'n');
        const int file = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (file < 0 || ::close(file) != 0)
            return false;
    }
    return true;
}

struct Shape
{
    const char *name;
    int depth = 0;        // folders in a chain below the top one
    int entries = 0;      // files in the bottom folder
    bool failing = false; // the bottom folder loses its search right
};

// Makes the folder `path` in the shape: a chain of `depth` folders of `nameBytes`-byte names
// below it, the bottom one holding `entries` files.
bool make(const std::string &path, const Shape &shape, size_t nameBytes)
{
    if (::mkdir(path.c_str(), 0755) != 0) {
        std::perror(path.c_str());
        return false;
    }
    const std::string level(nameBytes, 'd');
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; fd >= 0 && i < shape.depth; ++i) {
        const int next = ::mkdirat(fd, level.c_str(), 0755) == 0
                             ? ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                             : -1;
        ::close(fd);
        fd = next;
    }
    const bool ok = fd >= 0 && fill(fd, shape.entries, nameBytes) && (!shape.failing || ::fchmod(fd, 0444) == 0);
    if (!ok)
        std::fprintf(stderr, "could not make %s: %s\n", path.c_str(), std::strerror(errno));
    if (fd >= 0)
        ::close(fd);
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
// when `capture`, its output; its errors go nowhere when `quiet`.
Run runTimed(std::vector<std::string> argv, bool capture, bool quiet)
{
    Run run;
    int pipeFds[2] = {-1, -1};
    if (capture && ::pipe2(pipeFds, O_CLOEXEC) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (capture)
        ::posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    if (quiet)
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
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

// Removes what a failing shape left, its bottom folder given its rights back first.
bool removeLeftover(const std::string &parent, const std::string &name)
{
    if (!exists(parent + "/" + name))
        return true;
    const int fd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    TreeRemoval::Options options;
    options.continueOnError = true;
    options.grantOwnerRights = true;
    const bool complete = fd >= 0 && TreeRemoval::removeEntry(fd, name, parent + "/" + name, options).complete();
    if (fd >= 0)
        ::close(fd);
    return complete;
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

// The rounds of one shape; false when a removal went wrong.
bool benchShape(const Shape &shape, size_t nameBytes, int rounds, const std::string &home, const std::string &self)
{
    if (shape.depth == 0)
        std::printf("flat folder of %d entries with %zu-byte names\n", shape.entries, nameBytes);
    else if (!shape.failing)
        std::printf("chain of %d folders with %zu-byte names\n", shape.depth, nameBytes);
    else
        std::printf("chain of %d folders with %zu-byte names, %d entries at its bottom that cannot be looked at\n",
                    shape.depth, nameBytes, shape.entries);
    // Root looks at everything: the failing shape's removals go without its file rights.
    std::vector<std::string> prefix;
    if (shape.failing && ::geteuid() == 0)
        prefix = {"setpriv", "--bounding-set", "-dac_override,-dac_read_search,-fowner", "--"};
    const auto command = [&](std::vector<std::string> argv) {
        argv.insert(argv.begin(), prefix.begin(), prefix.end());
        return argv;
    };
    // Per entry, per level, or per failing entry.
    const long long units = shape.failing ? shape.entries : shape.depth + shape.entries;
    const char *unit = shape.failing ? "a failing entry" : shape.depth > shape.entries ? "a level" : "an entry";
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
            return false;
        }
        if (!make(walkFolder, shape, nameBytes) || !make(rmFolder, shape, nameBytes))
            return false;
        Run walk;
        Run rm;
        const auto runWalk = [&] { walk = runTimed(command({self, "--remove", home, "walk"}), true, false); };
        const auto runRm = [&] {
            rm = runTimed(command({"rm", "-r", "--one-file-system", rmFolder}), false, shape.failing);
        };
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
        long long failures = 0;
        const bool read =
            std::sscanf(walk.output.c_str(), "%lld %lld %lld %lld", &before, &peak, &removed, &failures) == 4;
        const long long expected = shape.failing ? 0 : units + 1;
        const bool leftoversGone = removeLeftover(home, "walk") && removeLeftover(home, "rm");
        if (!walk.ok || !read || removed != expected || failures != (shape.failing ? shape.entries : 0)
            || rm.ok == shape.failing || !leftoversGone) {
            std::fprintf(stderr, "a removal went wrong (walk: %s)\n", walk.output.c_str());
            return false;
        }
        // The kernel sums resident pages lazily: the peak can read a few pages under the start.
        peak = std::max(peak, before);
        std::printf("round %d: walk %.2f s (%.2f us %s), peak resident %.1f MB (%.1f MB before it began, "
                    "+%.2f MB), %lld failures; rm -r %.2f s (%.2f us %s), peak resident %.1f MB\n",
                    round + 1, walk.seconds, walk.seconds * 1e6 / double(units), unit, megabytes(peak),
                    megabytes(before), megabytes(peak - before), failures, rm.seconds, rm.seconds * 1e6 / double(units),
                    unit, megabytes(rm.peakBytes));
        std::fflush(stdout);
        timeRatios.push_back(walk.seconds / rm.seconds);
        walkPeak = std::max(walkPeak, peak);
        walkGrowth = std::max(walkGrowth, peak - before);
        rmPeak = std::max(rmPeak, rm.peakBytes);
    }
    std::printf("walk: peak resident %.1f MB, of it %.2f MB for the removal (%.1f bytes %s); rm -r: %.1f MB\n",
                megabytes(walkPeak), megabytes(walkGrowth), double(walkGrowth) / double(units), unit,
                megabytes(rmPeak));
    std::printf("walk time / rm -r time: %.2f (median of %d)\n\n", median(timeRatios), rounds);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--remove") == 0)
        return removeOnly(argv[2], argv[3]);

    std::string parent = "/tmp";
    std::string only = "all";
    Shape flat{"flat", 0, 400000, false};
    Shape chain{"chain", 100000, 0, false};
    Shape failing{"failing", 4000, 1000, true};
    size_t nameBytes = 250;
    int rounds = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--parent")
            parent = argv[i + 1];
        else if (option == "--shape")
            only = argv[i + 1];
        else if (option == "--entries")
            flat.entries = std::atoi(argv[i + 1]);
        else if (option == "--depth")
            chain.depth = std::atoi(argv[i + 1]);
        else if (option == "--failing")
            failing.entries = std::atoi(argv[i + 1]);
        else if (option == "--failing-depth")
            failing.depth = std::atoi(argv[i + 1]);
        else if (option == "--name-bytes")
            nameBytes = size_t(std::atoi(argv[i + 1]));
        else if (option == "--rounds")
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else {
            std::fprintf(stderr, "unknown option %s\n", option.c_str());
            return 2;
        }
    }
    const bool knownShape = only == "all" || only == flat.name || only == chain.name || only == failing.name;
    if (argc % 2 == 0 || !knownShape || flat.entries < 1 || chain.depth < 1 || failing.entries < 1 || failing.depth < 0
        || nameBytes < 8 || nameBytes > 255) {
        std::fprintf(stderr, "usage: removal_memory [--parent DIR] [--shape flat|chain|failing|all] [--entries N] "
                             "[--depth D] [--failing N] [--failing-depth D] [--name-bytes 8..255] [--rounds R]\n");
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

    std::printf("under %s\n\n", home.c_str());
    for (const Shape &shape : {flat, chain, failing}) {
        if ((only == "all" || only == shape.name) && !benchShape(shape, nameBytes, rounds, home, self))
            return 1;
    }
    return 0;
}
