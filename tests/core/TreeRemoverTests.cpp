#include "Platform/TreeRemover.h"

#include "Common/TreeRemoval.h"

#include "support/ForkAlone.h"
#include "support/ProcessFixtures.h"
#include "support/ProcessStatus.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <linux/capability.h>
#include <malloc.h>
#include <sched.h>
#include <optional>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TreeRemoval {

// A failure as a test's message shows it.
static void PrintTo(const Failure &failure, std::ostream *out)
{
    *out << "{kind " << static_cast<int>(failure.kind) << ", error " << failure.error << ", " << failure.path << "}";
}

} // namespace TreeRemoval

namespace {

using Kind = TreeRemover::Failure::Kind;

bool exists(const std::string &path)
{
    struct stat info
    { };
    return ::lstat(path.c_str(), &info) == 0;
}

void makeFolder(const std::string &path)
{
    ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path;
}

int openFolder(const std::string &path)
{
    return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int openDescriptors()
{
    int count = 0;
    if (DIR *dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir))
            ++count;
        ::closedir(dir);
    }
    return count;
}

// A scratch folder and a descriptor of it, the parent of the entry under test.
struct Place
{
    ScratchFolder scratch;
    int fd = openFolder(scratch.path());
    ~Place() { ::close(fd); }

    std::string operator()(const std::string &relative) const { return scratch.file(relative); }
    TreeRemover::Result remove(const std::string &name, const TreeRemover::Options &options = {}) const
    {
        return TreeRemover::removeEntry(fd, QByteArray::fromStdString(name), QString::fromStdString(scratch.file(name)),
                                        options);
    }
};

// Runs `body` in a child process and answers its exit status (-1 when it did not exit).
template <typename Body>
int inChild(Body body)
{
    const pid_t child = forkAlone();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child)
        return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Makes `count` empty files in the folder open as `fd`, each named by its number (from
// `first` on) filled up to `nameBytes` bytes; false at the first that cannot be made.
bool fillFolder(int fd, int first, int count, size_t nameBytes)
{
    for (int i = first; i < first + count; ++i) {
        std::string name = std::to_string(i);
        name.resize(nameBytes, 'n');
        const int file = ::openat(fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (file < 0)
            return false;
        ::close(file);
    }
    return true;
}

// The folder `path` with `count` such files.
void makeFlatFolder(const std::string &path, int count, size_t nameBytes)
{
    makeFolder(path);
    const int fd = openFolder(path);
    ASSERT_GE(fd, 0) << path;
    EXPECT_TRUE(fillFolder(fd, 0, count, nameBytes)) << path;
    ::close(fd);
}

// The folder `path` and a chain of `levels` folders `sub` below it, each of them holding
// `files` files, half of them made before the next folder and half after it (so that the
// next one lies amid the others whether the file system lists in the order made, the
// reverse, or by the names' hashes).
void makeWideChain(const std::string &path, int levels, int files, size_t nameBytes, const std::string &sub)
{
    makeFolder(path);
    int fd = openFolder(path);
    for (int level = 0; fd >= 0 && level < levels; ++level) {
        EXPECT_TRUE(fillFolder(fd, 0, files / 2, nameBytes)) << level;
        const int next =
            ::mkdirat(fd, sub.c_str(), 0755) == 0 ? ::openat(fd, sub.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        EXPECT_TRUE(fillFolder(fd, files / 2, files - files / 2, nameBytes)) << level;
        ::close(fd);
        fd = next;
    }
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(fillFolder(fd, 0, files, nameBytes));
    ::close(fd);
}

#ifdef __SANITIZE_ADDRESS__
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// The bytes the allocator has handed out and not had back (the sanitizer's own allocator
// counts its own).
size_t heapInUse()
{
#ifdef __SANITIZE_ADDRESS__
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// A chain of `depth` folders `level` below `fd`'s entry `name`, made relative to descriptors
// (its paths are far longer than PATH_MAX); the descriptor of its bottom folder, -1 when it
// could not be made.
int makeChain(int fd, const char *name, int depth, const std::string &level = "d")
{
    if (::mkdirat(fd, name, 0755) != 0)
        return -1;
    int current = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; current >= 0 && i < depth; ++i) {
        const int next = ::mkdirat(current, level.c_str(), 0755) == 0
                             ? ::openat(current, level.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                             : -1;
        ::close(current);
        current = next;
    }
    return current;
}

bool madeChain(int fd, const char *name, int depth, const std::string &level = "d")
{
    const int bottom = makeChain(fd, name, depth, level);
    if (bottom >= 0)
        ::close(bottom);
    return bottom >= 0;
}

// A scratch folder on a memory file system where there is one (a disk file system that
// discards each freed block at once takes minutes for deep chains), with its descriptor; what
// a test leaves in it, however deep and whatever its rights, goes at the end.
class FastScratch
{
public:
    FastScratch()
    {
        std::string pattern = "/dev/shm/corvane-deep-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            m_path = pattern;
        } else {
            m_fallback.emplace();
            m_path = m_fallback->path();
        }
        fd = openFolder(m_path);
    }
    ~FastScratch()
    {
        TreeRemoval::Options options;
        options.continueOnError = true;
        for (const std::string &name : folderEntries(m_path))
            TreeRemoval::removeEntry(fd, name, (*this)(name), options);
        ::close(fd);
        if (!m_fallback)
            ::rmdir(m_path.c_str());
    }
    FastScratch(const FastScratch &) = delete;
    FastScratch &operator=(const FastScratch &) = delete;

    std::string operator()(const std::string &relative) const { return m_path + "/" + relative; }

    int fd = -1;

private:
    std::string m_path;
    std::optional<ScratchFolder> m_fallback;
};

// What a removal run in a child process held: the most heap at once above what was held before
// it, in bytes, and its result as the child told it.
struct HeldByRemoval
{
    int status = -1;
    size_t most = SIZE_MAX;
    TreeRemoval::Result result;
};

// Runs `removal` (given a cancellation check that only measures, to ask on every step) in a
// child process.
template <typename Removal>
HeldByRemoval heapHeldBy(Removal removal)
{
    HeldByRemoval held;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return held;
    const pid_t child = forkAlone();
    if (child == 0) {
        ::close(report[0]);
        size_t most = 0;
        size_t before = 0;
        const std::function<bool()> measure = [&] {
            const size_t now = heapInUse();
            most = std::max(most, now > before ? now - before : 0);
            return false;
        };
        before = heapInUse();
        const TreeRemoval::Result result = removal(measure);
        const TreeRemoval::Failure first = result.firstFailure.value_or(TreeRemoval::Failure{});
        const std::string told = std::to_string(most) + ' ' + std::to_string(result.removedCount) + ' '
                                 + std::to_string(result.failureCount) + ' ' + std::to_string(int(first.kind)) + ' '
                                 + std::to_string(first.error) + ' ' + first.path;
        ::_exit(::write(report[1], told.data(), told.size()) == ssize_t(told.size()) ? 0 : 1);
    }
    ::close(report[1]);
    // Read before waiting: a report longer than the pipe holds must not stop the child.
    std::string told;
    char chunk[4096];
    for (ssize_t got; child > 0 && (got = ::read(report[0], chunk, sizeof chunk)) > 0;)
        told.append(chunk, size_t(got));
    ::close(report[0]);
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        held.status = WEXITSTATUS(status);
    std::istringstream in(told);
    int kind = 0;
    TreeRemoval::Failure first;
    if (in >> held.most >> held.result.removedCount >> held.result.failureCount >> kind >> first.error) {
        in.get();
        std::getline(in, first.path, '\0');
        first.kind = TreeRemoval::Failure::Kind(kind);
        if (held.result.failureCount > 0)
            held.result.firstFailure = first;
    }
    return held;
}

// Gives up root's file rights in this process (a child's), so that modes hold for it as for any
// other user; true when they hold.
bool withoutFileRights()
{
    if (::geteuid() != 0)
        return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const int right : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
        data[right / 32].effective &= ~(1u << (right % 32));
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

TEST(TreeRemover, RemovesFilesLinksAndFoldersWithoutFollowingLinks)
{
    Place place;
    makeFolder(place("outside"));
    writeWholeFile(place("outside/keep.txt"), "keep");
    makeFolder(place("tree"));
    makeFolder(place("tree/sub"));
    writeWholeFile(place("tree/sub/a.txt"), "a");
    ASSERT_EQ(::symlink(place("outside").c_str(), place("tree/to-folder").c_str()), 0);
    ASSERT_EQ(::symlink(place("outside/keep.txt").c_str(), place("tree/sub/to-file").c_str()), 0);
    ASSERT_EQ(::symlink("missing", place("tree/dangling").c_str()), 0);
    ASSERT_EQ(::symlink(place("outside").c_str(), place("top-link").c_str()), 0);
    writeWholeFile(place("plain.txt"), "x");

    struct Case
    {
        const char *entry;
        qint64 removed;
    };
    // tree: sub/a.txt, sub/to-file, sub, to-folder, dangling, tree itself.
    for (const Case &c : {Case{"tree", 6}, Case{"top-link", 1}, Case{"plain.txt", 1}}) {
        const TreeRemover::Result result = place.remove(c.entry);
        EXPECT_TRUE(result.complete()) << c.entry;
        EXPECT_EQ(result.removedCount, c.removed) << c.entry;
        EXPECT_FALSE(exists(place(c.entry))) << c.entry;
    }
    EXPECT_EQ(readWholeFile(place("outside/keep.txt")), "keep");

    const TreeRemover::Result missing = place.remove("tree");
    EXPECT_EQ(missing.failureCount, 1);
    ASSERT_TRUE(missing.firstFailure);
    EXPECT_EQ(*missing.firstFailure,
              (TreeRemover::Failure{Kind::failed, ENOENT, QString::fromStdString(place("tree"))}));
}

TEST(TreeRemover, ProgressCountsEachRemovalInOrder)
{
    Place place;
    makeFolder(place("tree"));
    for (const char *folder : {"tree/a", "tree/b", "tree/b/c"})
        makeFolder(place(folder));
    for (const char *file : {"tree/1", "tree/a/2", "tree/b/3", "tree/b/c/4", "tree/b/c/5"})
        writeWholeFile(place(file), "x");

    std::vector<qint64> seen;
    TreeRemover::Options options;
    options.removed = [&](qint64 soFar) {
        seen.push_back(soFar);
        // The entry itself goes last.
        EXPECT_EQ(exists(place("tree")), soFar < 9);
    };
    const TreeRemover::Result result = place.remove("tree", options);
    EXPECT_TRUE(result.complete());
    EXPECT_EQ(result.removedCount, 9);
    EXPECT_EQ(seen, (std::vector<qint64>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

// A folder inside that is swapped for another before it is opened fails. Going on, the rest
// goes and the entry stays with what could not go; stopping, the rest stays untouched.
TEST(TreeRemover, AFailingFolderStopsOrIsPassedOver)
{
    for (const bool continueOnError : {true, false}) {
        SCOPED_TRACE(continueOnError ? "continue" : "stop");
        Place place;
        makeFolder(place("tree"));
        makeFolder(place("tree/first"));
        makeFolder(place("tree/second"));
        writeWholeFile(place("tree/first/f"), "x");
        writeWholeFile(place("tree/second/f"), "x");
        makeFolder(place("elsewhere"));
        writeWholeFile(place("elsewhere/keep"), "keep");

        std::string busy; // the folder opened first, whichever the listing gives first
        TreeRemoval::Options options;
        options.continueOnError = continueOnError;
        options.beforeOpeningFolder = [&](const std::string &path) {
            if (!busy.empty())
                return;
            busy = path;
            ASSERT_EQ(::rename(busy.c_str(), place("gone").c_str()), 0);
            ASSERT_EQ(::rename(place("elsewhere").c_str(), busy.c_str()), 0);
        };
        const TreeRemoval::Result result = TreeRemoval::removeEntry(place.fd, "tree", place("tree"), options);
        const std::string other = busy == place("tree/first") ? place("tree/second") : place("tree/first");

        EXPECT_EQ(result.failureCount, 1);
        ASSERT_TRUE(result.firstFailure);
        EXPECT_EQ(*result.firstFailure, (TreeRemoval::Failure{TreeRemoval::Failure::Kind::changed, ESTALE, busy}));
        EXPECT_EQ(folderEntries(busy), (std::vector<std::string>{"keep"}));
        EXPECT_EQ(folderEntries(place("gone")), (std::vector<std::string>{"f"}));
        EXPECT_TRUE(exists(place("tree")));
        EXPECT_EQ(exists(other), !continueOnError);
        EXPECT_EQ(result.removedCount, continueOnError ? 2 : 0);
    }
}

// Entries made while a folder is being emptied go with it: the folder is read again, and
// where the file system lists by a hash of the name (ext4) or the newest first (tmpfs),
// entries made behind the reading's position are found only so.
TEST(TreeRemover, EntriesMadeWhileAFolderIsEmptiedGoToo)
{
    Place place;
    constexpr int files = 50;
    constexpr int late = 20;
    makeFlatFolder(place("tree"), files, 40);
    TreeRemover::Options options;
    options.removed = [&](qint64 soFar) {
        if (soFar != files) // the last of the first reading
            return;
        for (int i = 0; i < late; ++i)
            writeWholeFile(place("tree/late" + std::to_string(i)), "x");
    };
    const TreeRemover::Result result = place.remove("tree", options);
    EXPECT_TRUE(result.complete());
    EXPECT_EQ(result.removedCount, files + late + 1);
    EXPECT_FALSE(exists(place("tree")));
}

// Entries made in a folder once its reading has ended (seen as a step with the folder empty
// before and after it) go too: a reading that removed something is followed by another,
// whether what it removed were files or folders.
TEST(TreeRemover, AFolderFilledOnceItsReadingEndedIsReadAgain)
{
    constexpr int inside = 50;
    constexpr int late = 20;
    for (const bool folders : {false, true}) {
        SCOPED_TRACE(folders ? "folders" : "files");
        Place place;
        makeFolder(place("tree"));
        for (int i = 0; i < inside; ++i) {
            if (folders)
                makeFolder(place("tree/" + std::to_string(i)));
            else
                writeWholeFile(place("tree/" + std::to_string(i)), "x");
        }
        bool wasEmpty = false;
        bool filled = false;
        TreeRemoval::Options options;
        options.cancelled = [&] {
            const bool empty = folderEntries(place("tree")).empty();
            if (empty && wasEmpty && !filled) {
                for (int i = 0; i < late; ++i)
                    writeWholeFile(place("tree/late" + std::to_string(i)), "x");
                filled = true;
            }
            wasEmpty = empty;
            return false;
        };
        const TreeRemoval::Result result = TreeRemoval::removeEntry(place.fd, "tree", place("tree"), options);
        EXPECT_TRUE(filled);
        EXPECT_TRUE(result.complete()) << (result.firstFailure ? result.firstFailure->path : std::string());
        EXPECT_EQ(result.removedCount, inside + late + 1);
        EXPECT_FALSE(exists(place("tree")));
    }
}

// A folder far wider than a batch of names is read and emptied a batch at a time: the walk
// holds a small part of the names at any moment, whatever the batches' boundaries, with names
// of the longest kind; and so it does in a deep chain of such folders with long names, where
// each level's rest of a batch waits while the level below is emptied, and the let-go levels'
// names are found again on the way back. Held whole, the names of either came to some 4 MB
// here.
TEST(TreeRemover, AWideFolderIsNeverListedWhole)
{
    struct Case
    {
        const char *shape;
        int levels;
        int files;
        size_t levelNameBytes;
    };
    for (const Case &c : {Case{"flat", 0, 20000, 3}, Case{"deep", 150, 150, 200}}) {
        SCOPED_TRACE(c.shape);
        Place place;
        makeWideChain(place("tree"), c.levels, c.files, 200, std::string(c.levelNameBytes, 's'));
        const HeldByRemoval held = heapHeldBy([&](const std::function<bool()> &measure) {
            TreeRemoval::Options options;
            options.cancelled = measure;
            return TreeRemoval::removeEntry(place.fd, "tree", place("tree"), options);
        });
        EXPECT_EQ(held.status, 0);
        EXPECT_TRUE(held.result.complete());
        EXPECT_EQ(held.result.removedCount, int64_t(c.levels + 1) * c.files + c.levels + 1);
        EXPECT_LT(held.most, size_t(1) << 20) << "bytes held at once";
        EXPECT_FALSE(exists(place("tree")));
    }
}

// Deep in a chain the walk keeps per level only what climbing back needs, not the names: what
// it holds grows by a few dozen bytes a level, with names of the longest kind (a record with
// its name on every level came to some 390 bytes a level).
TEST(TreeRemover, ADeepChainHoldsAFewDozenBytesALevel)
{
    FastScratch place;
    const std::string level(255, 'd');
    constexpr int depths[] = {1000, 21000};
    size_t most[2] = {};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(depths[i]);
        ASSERT_TRUE(madeChain(place.fd, "deep", depths[i], level));
        const HeldByRemoval held = heapHeldBy([&](const std::function<bool()> &measure) {
            TreeRemoval::Options options;
            options.cancelled = measure;
            return TreeRemoval::removeEntry(place.fd, "deep", place("deep"), options);
        });
        EXPECT_EQ(held.status, 0);
        EXPECT_TRUE(held.result.complete());
        EXPECT_EQ(held.result.removedCount, depths[i] + 1);
        ASSERT_FALSE(exists(place("deep")));
        most[i] = held.most;
    }
    const double perLevel = (double(most[1]) - double(most[0])) / (depths[1] - depths[0]);
    EXPECT_LT(perLevel, 48.0) << most[0] << " bytes at " << depths[0] << " levels, " << most[1] << " at " << depths[1];
}

// Entries that cannot be looked at (their folder has no search right for the walk, as root's
// status reads meet a user's FUSE mounts) deep in a chain: the walk keeps the first failure,
// with a path of bounded length that still names the entry, counts the others, and holds
// nothing for them (their whole paths came to some 40 MB here).
TEST(TreeRemover, ManyFailuresDeepDownKeepTheFirstWithABoundedPathAndACount)
{
    FastScratch place;
    constexpr int depth = 400;
    constexpr int entries = 400;
    constexpr size_t nameBytes = 250;
    const std::string level(nameBytes, 'd');
    const int bottom = makeChain(place.fd, "tree", depth, level);
    ASSERT_GE(bottom, 0);
    EXPECT_TRUE(fillFolder(bottom, 0, entries, nameBytes));
    EXPECT_EQ(::fchmod(bottom, 0444), 0);
    ::close(bottom);

    const HeldByRemoval held = heapHeldBy([&](const std::function<bool()> &measure) {
        if (!withoutFileRights())
            ::_exit(2);
        TreeRemoval::Options options;
        options.continueOnError = true;
        options.grantOwnerRights = false;
        options.cancelled = measure;
        return TreeRemoval::removeEntry(place.fd, "tree", place("tree"), options);
    });
    EXPECT_EQ(held.status, 0);
    EXPECT_EQ(held.result.removedCount, 0);
    EXPECT_EQ(held.result.failureCount, entries);
    ASSERT_TRUE(held.result.firstFailure);
    const TreeRemoval::Failure &first = *held.result.firstFailure;
    EXPECT_EQ(first.kind, TreeRemoval::Failure::Kind::failed);
    EXPECT_EQ(first.error, EACCES);
    // The first levels, "…" for those left out, the last ones, and the entry.
    const std::string top = place("tree/" + level);
    EXPECT_EQ(first.path.substr(0, top.size()), top);
    EXPECT_NE(first.path.find("/\u2026/" + level + "/"), std::string::npos) << first.path;
    const std::string entry = first.path.substr(first.path.rfind('/') + 1);
    EXPECT_EQ(entry.size(), nameBytes);
    EXPECT_EQ(entry.find_first_of("0123456789"), 0u) << "an entry of the bottom folder";
    EXPECT_LE(first.path.size(), place("tree").size() + TreeRemoval::maximumFailurePathBytes + nameBytes + 1);
    EXPECT_LT(held.most, size_t(1) << 20) << "bytes held at once";
}

// An entry that fails every time it is met is met once (a folder with a failure inside is not
// read again), so the removal ends with that one failure and everything else gone, across
// batches.
TEST(TreeRemover, AnEntryThatKeepsFailingEndsTheRemovalWithItsFailure)
{
    Place place;
    constexpr int files = 1500;
    makeFlatFolder(place("tree"), files, 100);
    makeFolder(place("tree/inner"));
    writeWholeFile(place("tree/inner/mine"), "mine");

    // Swapped for a new folder whenever it is about to be opened (a few times, so that a walk
    // that met it without end would still end).
    int swaps = 0;
    TreeRemoval::Options options;
    options.continueOnError = true;
    options.beforeOpeningFolder = [&](const std::string &path) {
        if (path != place("tree/inner") || swaps >= 5)
            return;
        const std::string away = place("away" + std::to_string(swaps++));
        ASSERT_EQ(::rename(path.c_str(), away.c_str()), 0);
        makeFolder(path);
    };
    const TreeRemoval::Result result = TreeRemoval::removeEntry(place.fd, "tree", place("tree"), options);
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(result.failureCount, 1);
    EXPECT_EQ(result.firstFailure,
              (TreeRemoval::Failure{TreeRemoval::Failure::Kind::changed, ESTALE, place("tree/inner")}));
    EXPECT_EQ(result.removedCount, files);
    EXPECT_EQ(folderEntries(place("tree")), (std::vector<std::string>{"inner"}));
    EXPECT_EQ(folderEntries(place("away0")), (std::vector<std::string>{"mine"}));
}

TEST(TreeRemover, ASwappedFolderIsChangedAndNotEntered)
{
    Place place;
    makeFolder(place("tree"));
    makeFolder(place("elsewhere"));
    writeWholeFile(place("elsewhere/keep"), "keep");
    struct stat before
    { };
    ASSERT_EQ(::lstat(place("tree").c_str(), &before), 0);
    // Replaced after its status was read: first by another folder, then by a link.
    ASSERT_EQ(::rmdir(place("tree").c_str()), 0);
    ASSERT_EQ(::rename(place("elsewhere").c_str(), place("tree").c_str()), 0);

    const auto removeSeen = [&] {
        return TreeRemover::removeEntry(place.fd, "tree", before, QString::fromStdString(place("tree")));
    };
    TreeRemover::Result result = removeSeen();
    EXPECT_EQ(result.failureCount, 1);
    ASSERT_TRUE(result.firstFailure);
    EXPECT_EQ(result.firstFailure->kind, Kind::changed);
    EXPECT_EQ(result.removedCount, 0);
    EXPECT_TRUE(exists(place("tree/keep")));

    ASSERT_EQ(::rename(place("tree").c_str(), place("elsewhere").c_str()), 0);
    ASSERT_EQ(::symlink(place("elsewhere").c_str(), place("tree").c_str()), 0);
    result = removeSeen();
    EXPECT_EQ(result.failureCount, 1);
    ASSERT_TRUE(result.firstFailure);
    EXPECT_EQ(result.firstFailure->kind, Kind::changed);
    EXPECT_EQ(result.firstFailure->path, QString::fromStdString(place("tree")));
    EXPECT_TRUE(exists(place("elsewhere/keep")));
}

// The same inside the tree, in the window between a folder's status read and its open: the
// folder swapped in there, and what it holds, stay.
TEST(TreeRemover, AFolderSwappedBetweenItsStatusReadAndItsOpenStays)
{
    Place place;
    makeFolder(place("tree"));
    makeFolder(place("tree/inner"));
    writeWholeFile(place("tree/inner/mine"), "mine");
    makeFolder(place("elsewhere"));
    writeWholeFile(place("elsewhere/keep"), "keep");

    TreeRemoval::Options options;
    options.continueOnError = true;
    int swaps = 0;
    options.beforeOpeningFolder = [&](const std::string &path) {
        if (path != place("tree/inner") || swaps++)
            return;
        ASSERT_EQ(::rename(place("tree/inner").c_str(), place("gone").c_str()), 0);
        ASSERT_EQ(::rename(place("elsewhere").c_str(), place("tree/inner").c_str()), 0);
    };
    const TreeRemoval::Result result = TreeRemoval::removeEntry(place.fd, "tree", place("tree"), options);
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(result.failureCount, 1);
    ASSERT_TRUE(result.firstFailure);
    EXPECT_EQ(result.firstFailure->kind, TreeRemoval::Failure::Kind::changed);
    EXPECT_EQ(result.firstFailure->path, place("tree/inner"));
    EXPECT_TRUE(exists(place("tree/inner/keep")));
    EXPECT_TRUE(exists(place("gone/mine")));
}

// A folder that refills each time the walk has read it to its end (an entry made between the
// reading's end and the folder's removal, seen as a step with the folder empty before and
// after it) is read again a few times, then its removal ends as not empty.
TEST(TreeRemover, AFolderThatKeepsRefillingEndsAsNotEmpty)
{
    Place place;
    makeFlatFolder(place("tree"), 5, 10);
    constexpr int mostRefills = 1000; // a walk that went on without end still ends
    int refills = 0;
    bool wasEmpty = false;
    TreeRemoval::Options options;
    options.cancelled = [&] {
        const bool empty = folderEntries(place("tree")).empty();
        if (empty && wasEmpty && refills < mostRefills) {
            writeWholeFile(place("tree/again"), "x");
            ++refills;
            wasEmpty = false;
        } else {
            wasEmpty = empty;
        }
        return false;
    };
    const TreeRemoval::Result result = TreeRemoval::removeEntry(place.fd, "tree", place("tree"), options);
    EXPECT_EQ(result.failureCount, 1);
    EXPECT_EQ(result.firstFailure,
              (TreeRemoval::Failure{TreeRemoval::Failure::Kind::failed, ENOTEMPTY, place("tree")}));
    EXPECT_GT(refills, 1);
    EXPECT_LT(refills, mostRefills);
    EXPECT_EQ(result.removedCount, 5 + refills - 1);
    EXPECT_EQ(folderEntries(place("tree")), (std::vector<std::string>{"again"}));
}

// In a small folder and in one of many batches of names, the removal stops right at the entry
// after the cancellation.
TEST(TreeRemover, CancellationStopsBeforeTheNextEntry)
{
    struct Case
    {
        int files;
        size_t nameBytes;
        int cancelAt;
    };
    for (const Case &c : {Case{3, 1, 1}, Case{2000, 120, 1000}}) {
        SCOPED_TRACE(c.files);
        Place place;
        makeFlatFolder(place("tree"), c.files, c.nameBytes);
        CancellationToken token;
        TreeRemover::Options options;
        options.continueOnError = true;
        options.cancel = &token;
        options.removed = [&](qint64 soFar) {
            if (soFar == c.cancelAt)
                token.cancel();
        };

        const TreeRemover::Result result = place.remove("tree", options);
        EXPECT_EQ(result.removedCount, c.cancelAt);
        EXPECT_EQ(result.failureCount, 1);
        ASSERT_TRUE(result.firstFailure);
        EXPECT_EQ(*result.firstFailure,
                  (TreeRemover::Failure{Kind::cancelled, ECANCELED, QString::fromStdString(place("tree"))}));
        EXPECT_EQ(folderEntries(place("tree")).size(), size_t(c.files - c.cancelAt));
    }
}

// Deeper than the descriptor bound and longer than PATH_MAX: every level is made and
// removed relative to descriptors.
TEST(TreeRemover, DeepTreeWithBoundedDescriptors)
{
    Place place;
    constexpr int depth = 400;
    const std::string level(20, 'd');
    {
        int fd = ::dup(place.fd);
        ASSERT_EQ(::mkdirat(fd, "deep", 0755), 0);
        int next = ::openat(fd, "deep", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = next;
        for (int i = 0; i < depth; ++i) {
            ASSERT_EQ(::mkdirat(fd, level.c_str(), 0755), 0) << i;
            const int file = ::openat(fd, "f", O_WRONLY | O_CREAT | O_EXCL, 0644);
            ASSERT_GE(file, 0);
            ::close(file);
            next = ::openat(fd, level.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            ASSERT_GE(next, 0) << i;
            fd = next;
        }
        ::close(fd);
    }
    ASSERT_GT(depth * (level.size() + 1), size_t(PATH_MAX));

    const int baseline = openDescriptors();
    int most = 0;
    TreeRemover::Options options;
    options.removed = [&](qint64) { most = std::max(most, openDescriptors() - baseline); };
    const TreeRemover::Result result = place.remove("deep", options);
    EXPECT_TRUE(result.complete());
    EXPECT_EQ(result.removedCount, 2 * depth + 1);
    EXPECT_FALSE(exists(place("deep")));
    EXPECT_LE(most, TreeRemover::maximumOpenFolders);
    EXPECT_GT(most, TreeRemover::maximumOpenFolders / 2); // the bound was reached for, not avoided
    EXPECT_EQ(openDescriptors(), baseline);
}

// Climbing back, a folder whose descriptor was let go is opened again through ".." of its child
// and must be the one recorded, and the child is removed from it only under the name it had:
// a subtree moved away meanwhile (under the same name) is finished where it now is, but the
// walk does not climb from it into its new parent, and a folder renamed in its parent stays
// there, emptied, with the failure. The names are long, so that the folder's own name is no
// longer known to the walk when it climbs back.
TEST(TreeRemover, AFolderMovedOrRenamedWhileLetGoStopsTheClimb)
{
    constexpr int depth = 2 * TreeRemover::maximumOpenFolders;
    constexpr int raced = 14; // the folder moved: let go at the bottom, and deep enough
    const auto levelName = [](int i) {
        std::string name = "l" + std::to_string(i);
        name.resize(100, 'x');
        return name;
    };
    struct Case
    {
        const char *race;
        bool renamed;
    };
    for (const Case &c : {Case{"moved away", false}, Case{"renamed in its parent", true}}) {
        SCOPED_TRACE(c.race);
        Place place;
        std::string path = "tree";
        makeFolder(place(path));
        std::string racedPath;
        std::string racedParent;
        for (int i = 0; i < depth; ++i) {
            if (i == raced)
                racedParent = path;
            path += "/" + levelName(i);
            makeFolder(place(path));
            if (i == raced)
                racedPath = path;
        }
        writeWholeFile(place(path + "/leaf"), "x");
        makeFolder(place("newhome"));
        writeWholeFile(place("newhome/keep"), "keep");
        const std::string racedTo = c.renamed ? place(racedParent + "/renamed") : place("newhome/" + levelName(raced));

        TreeRemover::Options options;
        options.removed = [&](qint64 soFar) {
            // The leaf: every descriptor near the top has been let go by now.
            if (soFar == 1) {
                ASSERT_EQ(::rename(place(racedPath).c_str(), racedTo.c_str()), 0);
            }
        };
        const TreeRemover::Result result = place.remove("tree", options);
        EXPECT_EQ(result.failureCount, 1);
        ASSERT_TRUE(result.firstFailure);
        EXPECT_EQ(result.firstFailure->kind, c.renamed ? Kind::failed : Kind::changed);
        if (c.renamed) {
            EXPECT_EQ(result.firstFailure->error, ENOENT);
            EXPECT_TRUE(result.firstFailure->path.endsWith(QStringLiteral("/renamed")))
                << result.firstFailure->path.toStdString();
        }
        EXPECT_TRUE(result.firstFailure->path.startsWith(QString::fromStdString(place("tree/" + levelName(0)))));
        // Emptied where it went, and left there with the new parent's other content.
        EXPECT_TRUE(folderEntries(racedTo).empty());
        EXPECT_EQ(folderEntries(place("newhome")), c.renamed ? (std::vector<std::string>{"keep"})
                                                             : (std::vector<std::string>{"keep", levelName(raced)}));
        EXPECT_EQ(folderEntries(place(racedParent)),
                  c.renamed ? (std::vector<std::string>{"renamed"}) : std::vector<std::string>{});
        EXPECT_EQ(result.removedCount, 1 + depth - 1 - raced);
    }
}

// Climbing back into a let-go folder, the folder below it, whose name the walk no longer holds,
// is found among the parent's names past their first batch: 2,000 names of 200 bytes made in
// that parent while the walk is at the bottom come before it in the listing (a memory file
// system lists the newest first), and still the whole tree goes, those names with it.
TEST(TreeRemover, ALetGoFolderIsFoundPastTheFirstBatchOfItsParentsNames)
{
    constexpr int depth = 2 * TreeRemover::maximumOpenFolders;
    constexpr int found = 14; // let go at the bottom, and deep enough that its name is not kept
    constexpr int made = 2000;
    FastScratch place;
    std::string path = "tree";
    makeFolder(place(path));
    std::string parent;
    for (int i = 0; i < depth; ++i) {
        if (i == found)
            parent = path;
        std::string name = "l" + std::to_string(i);
        name.resize(100, 'x');
        path += "/" + name;
        makeFolder(place(path));
    }
    writeWholeFile(place(path + "/leaf"), "x");

    TreeRemoval::Options options;
    options.removed = [&](int64_t soFar) {
        // The leaf: every descriptor near the top has been let go by now.
        if (soFar == 1) {
            const int fd = openFolder(place(parent));
            ASSERT_GE(fd, 0);
            EXPECT_TRUE(fillFolder(fd, 0, made, 200));
            ::close(fd);
        }
    };
    const TreeRemoval::Result result = TreeRemoval::removeEntry(place.fd, "tree", place("tree"), options);

    EXPECT_TRUE(result.complete()) << (result.firstFailure ? result.firstFailure->path : std::string());
    EXPECT_EQ(result.removedCount, 1 + depth + 1 + made);
    EXPECT_FALSE(exists(place("tree")));
}

// The remover keeps per level only a few dozen bytes: a tree far deeper than any path goes in a
// few megabytes (a stack of whole paths needed gigabytes).
TEST(TreeRemover, AHundredThousandLevelsGoUnderATightAddressSpaceLimit)
{
    FastScratch place;
    constexpr int depth = 100000;
    const int status = inChild([&] {
#ifdef __SANITIZE_ADDRESS__
        // The sanitizer keeps freed memory aside, 256 MB of it.
        const rlim_t limit = rlim_t(ProcessStatus::bytes("VmSize")) + (rlim_t(1024) << 20);
#else
        const rlim_t limit = rlim_t(ProcessStatus::bytes("VmSize")) + (rlim_t(256) << 20);
#endif
        const rlimit bound{limit, limit};
        if (::setrlimit(RLIMIT_AS, &bound) != 0 || !madeChain(place.fd, "deep", depth))
            return 2;
        try {
            const TreeRemoval::Result result = TreeRemoval::removeEntry(place.fd, "deep", place("deep"));
            return result.complete() && result.removedCount == depth + 1 ? 0 : 1;
        } catch (const std::bad_alloc &) {
            return 3;
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(exists(place("deep")));
}

// A file system mounted inside the entry is not entered when the walk stays on the entry's
// own: nothing beyond the mount goes, and the folder holding it stays.
TEST(TreeRemover, AMountInsideIsNotEnteredWhenStayingOnTheFileSystem)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount in a namespace of its own";
    Place place;
    makeFolder(place("tree"));
    makeFolder(place("tree/inner"));
    makeFolder(place("tree/inner/mounted"));
    writeWholeFile(place("tree/inner/beside"), "x");
    const int status = inChild([&] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("corvane-test", place("tree/inner/mounted").c_str(), "tmpfs", 0, "size=1m") != 0)
            return 77;
        if (!writeWholeFile(place("tree/inner/mounted/kept"), "keep"))
            return 2;
        TreeRemoval::Options options;
        options.stayOnFileSystem = true;
        options.continueOnError = true;
        // Opened in this namespace: a descriptor from before sees the mounts of the old one.
        const int fd = openFolder(place.scratch.path());
        const TreeRemoval::Result result = TreeRemoval::removeEntry(fd, "tree", place("tree"), options);
        ::close(fd);
        const bool refusedAtTheMount = result.failureCount == 1
                                       && result.firstFailure->kind == TreeRemoval::Failure::Kind::changed
                                       && result.firstFailure->path == place("tree/inner/mounted");
        const bool keptBeyond = exists(place("tree/inner/mounted/kept"));
        const bool restWent = !exists(place("tree/inner/beside"));
        ::umount2(place("tree/inner/mounted").c_str(), MNT_DETACH);
        return refusedAtTheMount && keptBeyond && restWent ? 0 : 1;
    });
    if (status == 77)
        GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(exists(place("tree/inner/mounted")));
    EXPECT_FALSE(exists(place("tree/inner/beside")));
}
