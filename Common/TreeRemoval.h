#pragma once

// Removing one entry of a folder with everything inside it, for permanent deletion; the one
// remover of the application (through Platform/TreeRemover) and of the privileged daemon.
//
// The walk is iterative and works relative to folder descriptors (openat2, fstatat,
// unlinkat); it never follows a link: a link inside is removed as a link, every folder is
// opened beneath its parent without following any link (openat2 RESOLVE_BENEATH |
// RESOLVE_NO_SYMLINKS, and RESOLVE_NO_XDEV on request) and must be the one the status read
// just before described (device and inode). At most `maximumOpenFolders` descriptors are open
// at once whatever the depth: a folder whose descriptor was let go is opened again through
// ".." of its child and must be the one recorded (device and inode), so a subtree moved away
// meanwhile is not followed into its new surroundings; its child's name in it, when no longer
// known, is found again by the child's identity (a child renamed meanwhile stays, as a
// failure). Per level the walk keeps only that identity, a hash of the name, where the
// parent's reading goes on and how the folder's own reading went (32 bytes); names are kept
// for the open levels and the first kilobyte of the path only. A folder is read and
// emptied a batch of names at a time, and only the folder being emptied and a few above it
// hold a batch, so the walk's memory stays within a few hundred kilobytes however wide the
// tree, and grows by those 32 bytes a level with its depth (some 3 MB at 100,000 levels). Of
// the failures only the first is kept, with a path of bounded length, and the others counted.
// A folder that is not empty once its reading has removed all it met is read again from its
// start (a few times at most), one with a failure inside is not. Names are bytes from listing
// to removal. Plain C++ and POSIX.
//
// Blocks on the file system; safe from any thread (touches no shared state).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace TreeRemoval {

inline constexpr int maximumOpenFolders = 16;

// A failure's path holds at most this many bytes beyond the entry's own path and the name of
// what failed: the first levels below the entry and the last ones above what failed, with
// "…" for the levels left out between them.
inline constexpr size_t maximumFailurePathBytes = 4096;

struct Failure
{
    enum class Kind {
        failed,    // a system call failed with `error`
        changed,   // a folder was not the one seen (swapped, replaced by a link, moved away,
                   // or another file system where the walk stays on one)
        cancelled, // `cancelled` said so (`error` ECANCELED)
    };
    Kind kind = Kind::failed;
    int error = 0;
    std::string path; // bytes; deep in the tree, with "…" for levels left out

    bool operator==(const Failure &) const = default;
};

struct Options
{
    // Go on with whatever else can go after a failure, counting the failures; else stop at the
    // first. A cancellation or a folder that cannot be found again always stops.
    bool continueOnError = false;
    // Asked before every step: each entry inside a folder, each batch of names read, and each
    // folder whose entries are done before it is removed; true stops the walk as `cancelled`.
    std::function<bool()> cancelled;
    // After each file or folder removed (the entry itself included), with the count so far.
    std::function<void(int64_t removedSoFar)> removed;
    // A folder on another file system (a mount point inside) is not entered.
    bool stayOnFileSystem = false;
    // Folders of the effective user that lack owner rights get them first, so read-only and
    // unreadable trees of that user can be removed (root needs none).
    bool grantOwnerRights = true;
    // Called with a folder's path inside the tree between its status read and its open, the
    // window a swap would use (tests swap folders there).
    std::function<void(const std::string &path)> beforeOpeningFolder;
};

struct Result
{
    int64_t removedCount = 0;
    // The first failure met, and how many there were. A folder with a failure inside stays,
    // and is not a failure itself.
    std::optional<Failure> firstFailure;
    int64_t failureCount = 0;

    bool complete() const { return failureCount == 0; }
};

// Removes the entry `name` of the folder open as `parentFd` (its path `path`, for the
// failures). A missing entry fails; what vanishes inside meanwhile does not.
Result removeEntry(int parentFd, const std::string &name, const std::string &path, const Options &options = {});

// The same for an entry whose status (not following a link) the caller has just read as
// `seen`: a folder must still be that folder when it is opened, else the removal fails as
// `changed` and nothing goes.
Result removeEntry(int parentFd, const std::string &name, const struct stat &seen, const std::string &path,
                   const Options &options = {});

// Opens the folder `name` beneath `dirFd` without following any link on the way (openat2
// RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS, plus RESOLVE_NO_XDEV when `sameFileSystem`);
// `name` may hold several components but no "..". -1 with errno on failure.
int openFolderBeneath(int dirFd, const std::string &name, bool sameFileSystem);

} // namespace TreeRemoval
