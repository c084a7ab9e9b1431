#include "Platform/TreeRemover.h"

#include "Common/TreeRemoval.h"

#include "support/ForkAlone.h"
#include "support/ProcessFixtures.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <malloc.h>
#include <sched.h>
#include <optional>
#include <string>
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

// The process's address space now, in bytes.
size_t addressSpaceInUse()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmSize:"))
            return size_t(std::stoull(line.substr(7))) * 1024;
    }
    return 0;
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

// The folder `path` and a chain of `levels` folders "sub" below it, each of them holding
// `files` files, half of them made before the next folder and half after it (so that the
// next one lies amid the others whether the file system lists in the order made, the
// reverse, or by the names' hashes).
void makeWideChain(const std::string &path, int levels, int files, size_t nameBytes)
{
    makeFolder(path);
    int fd = openFolder(path);
    for (int level = 0; fd >= 0 && level < levels; ++level) {
        EXPECT_TRUE(fillFolder(fd, 0, files / 2, nameBytes)) << level;
        const int next = ::mkdirat(fd, "sub", 0755) == 0 ? ::openat(fd, "sub", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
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

// A chain of `depth` folders "d" below `fd`'s entry `name`, made relative to descriptors
// (its paths are far longer than PATH_MAX).
bool makeChain(int fd, const char *name, int depth)
{
    if (::mkdirat(fd, name, 0755) != 0)
        return false;
    int current = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; current >= 0 && i < depth; ++i) {
        const int next =
            ::mkdirat(current, "d", 0755) == 0 ? ::openat(current, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        ::close(current);
        current = next;
    }
    if (current < 0)
        return false;
    ::close(current);
    return true;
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

// A folder far wider than a batch of names is read and emptied a batch at a time: the walk
// holds a small part of the names at any moment, whatever the batches' boundaries, with names
// of the longest kind; and so it does in a deep chain of such folders, where each level's
// rest of a batch waits while the level below is emptied. Held whole, the names of either
// came to some 4 MB here.
TEST(TreeRemover, AWideFolderIsNeverListedWhole)
{
    struct Case
    {
        const char *shape;
        int levels;
        int files;
    };
    for (const Case &c : {Case{"flat", 0, 20000}, Case{"deep", 150, 150}}) {
        SCOPED_TRACE(c.shape);
        Place place;
        makeWideChain(place("tree"), c.levels, c.files, 200);
        int report[2];
        ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
        const int status = inChild([&] {
            ::close(report[0]);
            const size_t before = heapInUse();
            size_t most = 0;
            TreeRemoval::Options options;
            options.removed = [&](int64_t) {
                const size_t now = heapInUse();
                most = std::max(most, now > before ? now - before : 0);
            };
            const TreeRemoval::Result result = TreeRemoval::removeEntry(place.fd, "tree", place("tree"), options);
            const std::string held = std::to_string(most);
            const bool told = ::write(report[1], held.data(), held.size()) == ssize_t(held.size());
            const int64_t all = int64_t(c.levels + 1) * c.files + c.levels + 1;
            return told && result.complete() && result.removedCount == all ? 0 : 1;
        });
        ::close(report[1]);
        char text[32] = {};
        const ssize_t got = ::read(report[0], text, sizeof text - 1);
        ::close(report[0]);
        EXPECT_EQ(status, 0);
        ASSERT_GT(got, 0);
        EXPECT_LT(std::stoull(text), size_t(1) << 20) << "bytes held at once";
        EXPECT_FALSE(exists(place("tree")));
    }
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

// A subtree moved away while its descriptors were let go is finished where it now is, but
// the walk does not climb from it into its new parent.
TEST(TreeRemover, ASubtreeMovedAwayIsNotFollowedUpward)
{
    Place place;
    constexpr int depth = 2 * TreeRemover::maximumOpenFolders;
    std::string path = "tree";
    makeFolder(place(path));
    std::string movedLevel;
    for (int i = 0; i < depth; ++i) {
        path += "/l" + std::to_string(i);
        makeFolder(place(path));
        if (i == 2)
            movedLevel = path;
    }
    writeWholeFile(place(path + "/leaf"), "x");
    makeFolder(place("newhome"));
    writeWholeFile(place("newhome/keep"), "keep");

    TreeRemover::Options options;
    options.removed = [&](qint64 soFar) {
        // The leaf: every descriptor near the top has been let go by now.
        if (soFar == 1) {
            ASSERT_EQ(::rename(place(movedLevel).c_str(), place("newhome/moved").c_str()), 0);
        }
    };
    const TreeRemover::Result result = place.remove("tree", options);
    EXPECT_EQ(result.failureCount, 1);
    ASSERT_TRUE(result.firstFailure);
    EXPECT_EQ(result.firstFailure->kind, Kind::changed);
    EXPECT_EQ(result.firstFailure->path, QString::fromStdString(place("tree/l0/l1")));
    // Emptied where it went, then left there with the new parent's other content.
    EXPECT_EQ(folderEntries(place("newhome")), (std::vector<std::string>{"keep", "moved"}));
    EXPECT_TRUE(folderEntries(place("newhome/moved")).empty());
    EXPECT_TRUE(exists(place("tree/l0/l1")));
    EXPECT_EQ(result.removedCount, depth - 2);
}

// The remover keeps per folder only its descriptor, identity, name and listing: a tree far
// deeper than any path goes in a few megabytes (a stack of whole paths needed gigabytes).
TEST(TreeRemover, AHundredThousandLevelsGoUnderATightAddressSpaceLimit)
{
    // On a tmpfs where there is one: a disk file system that discards each freed block at
    // once takes minutes for this many folders.
    std::string pattern = "/dev/shm/corvane-deep-XXXXXX";
    std::optional<ScratchFolder> fallback;
    std::string where = ::mkdtemp(pattern.data()) ? pattern : std::string();
    if (where.empty()) {
        fallback.emplace();
        where = fallback->path();
    }
    const int fd = openFolder(where);
    ASSERT_GE(fd, 0);
    constexpr int depth = 100000;
    const int status = inChild([&] {
#ifdef __SANITIZE_ADDRESS__
        // The sanitizer keeps freed memory aside, 256 MB of it.
        const rlim_t limit = addressSpaceInUse() + (rlim_t(1024) << 20);
#else
        const rlim_t limit = addressSpaceInUse() + (rlim_t(256) << 20);
#endif
        const rlimit bound{limit, limit};
        if (::setrlimit(RLIMIT_AS, &bound) != 0 || !makeChain(fd, "deep", depth))
            return 2;
        try {
            const TreeRemoval::Result result = TreeRemoval::removeEntry(fd, "deep", where + "/deep");
            return result.complete() && result.removedCount == depth + 1 ? 0 : 1;
        } catch (const std::bad_alloc &) {
            return 3;
        }
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(exists(where + "/deep"));
    if (exists(where + "/deep"))
        TreeRemoval::removeEntry(fd, "deep", where + "/deep"); // without the limit
    ::close(fd);
    if (!fallback)
        ::rmdir(where.c_str());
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
