#pragma once

// Removing one entry of a folder with everything inside it, for permanent deletion: the
// application's face of Common/TreeRemoval (the same walk, with Qt texts and tokens).
//
// The walk is iterative and works relative to folder descriptors (openat, fstatat,
// unlinkat); it never follows a link: a link inside is removed as a link, every folder is
// opened with O_NOFOLLOW | O_DIRECTORY and must be the one the status read just before
// described (device and inode). At most `maximumOpenFolders` descriptors are open at once
// whatever the depth: a folder whose descriptor was let go is opened again through ".."
// of its child and checked against its recorded identity, so a subtree moved away meanwhile
// is not followed into its new surroundings. Folders of this user that lack owner rights get
// them first, so read-only trees can be removed. Names are bytes from listing to removal.
//
// Blocks on the file system; safe from any thread (touches no shared state).

#include "Foundation/CancellationToken.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <sys/stat.h>

namespace TreeRemover {

inline constexpr int maximumOpenFolders = 16; // as TreeRemoval::maximumOpenFolders

struct Failure
{
    enum class Kind {
        failed,    // a system call failed with `error`
        changed,   // a folder was not the one seen (swapped, replaced by a link, moved away)
        cancelled, // the token was set (`error` ECANCELED)
    };
    Kind kind = Kind::failed;
    int error = 0;
    QString path;

    bool operator==(const Failure &) const = default;
};

struct Options
{
    // Go on with whatever else can go after a failure, counting the failures; else stop at the
    // first. A cancellation or a folder that cannot be found again always stops.
    bool continueOnError = false;
    // Looked at before each entry inside a folder.
    const CancellationToken *cancel = nullptr;
    // After each file or folder removed (the entry itself included), with the count so far.
    std::function<void(qint64 removedSoFar)> removed;
};

struct Result
{
    qint64 removedCount = 0;
    // The first failure met (its path bounded as TreeRemoval's), and how many there were. A
    // folder with a failure inside stays, and is not a failure itself.
    std::optional<Failure> firstFailure;
    qint64 failureCount = 0;

    bool complete() const { return failureCount == 0; }
};

// Removes the entry `name` of the folder open as `parentFd` (its path `path`, for the
// failures). A missing entry fails; what vanishes inside meanwhile does not.
Result removeEntry(int parentFd, const QByteArray &name, const QString &path, const Options &options = {});

// The same for an entry whose status (not following a link) the caller has just read as
// `seen`: a folder must still be that folder when it is opened, else the removal fails as
// `changed` and nothing goes.
Result removeEntry(int parentFd, const QByteArray &name, const struct stat &seen, const QString &path,
                   const Options &options = {});

} // namespace TreeRemover
