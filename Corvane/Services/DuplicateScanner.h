#pragma once

#include "Platform/FileStat.h"
#include "Services/ScanTypes.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Finds files with identical content below a list of folders: candidates are grouped by
// size, then by their first 64 KiB (their SHA-256, or on several threads a quick hash of
// them for longer files), then by the SHA-256 of the whole file, so files of a unique size
// are never opened and most others are read only in part.
// Of every set of identical files the oldest is kept; the others become junk items of the
// category duplicate that name the kept file.
//
// One file is compared once: a file met again (repeated or nested roots, or another hard
// link to the same file) is merged with its first occurrence. A file with more than one
// hard link is never offered as a copy, since removing one of its names frees nothing;
// it can still be the kept file of its set.
//
// Threads and hooks: the call returns when everything is done, and the hooks are only ever
// called on the calling thread. With more than one thread, each root is walked by several
// workers, which collect on their own; the files are then put in path order, and only
// then are later names of one file dropped and the cap applied, so that the same files
// are compared at any thread count (the walk does not stop at the cap). `visit` is told
// about the other workers' entries in bunches. A few workers then hash (a file's first 64 KiB
// as soon as a second file of its size is known, with a quick hash where the file is longer,
// since it is compared whole before it counts as equal; the files that agree on them are then
// read whole side by side, each content hashed once and a file no other equals read no
// further; files of 64 KiB or less, a few of one size side by side: the sets are those of the
// pass-by-pass comparison). Workers never call a hook: the calling thread calls
// `heartbeat` once for every piece they read, at least every few milliseconds, and polls
// `isCancelled` as often; workers stop before their next piece once cancellation was seen.
// With one thread the walk stops at the cap, the passes run one after the other and the
// hooks are called exactly before each read. A call that sees cancellation returns no items.
namespace DuplicateScanner {

inline constexpr qint64 standardMinimumSize = 1048576; // both callers pass 1 MiB
inline constexpr qint64 standardMaximumFiles = 100000;
inline constexpr qint64 prefixLength = 65536;  // first pass: a digest of the first 64 KiB
inline constexpr qint64 pieceLength = 1048576; // progress and cancellation go by 1 MiB pieces
inline constexpr qsizetype maximumItems = 200;

// One candidate file as the walk found it.
struct FileEntry
{
    QString url;
    qint64 size = 0;          // logical length
    qint64 allocatedSize = 0; // on-disk size; the length when the file system gives none
    std::optional<QDateTime> modified;
    FileStat::Identity identity;
    quint64 linkCount = 1;

    bool operator==(const FileEntry &) const = default;
};

// Identical files, the kept one first, the others in keeper order.
using DuplicateSet = QList<FileEntry>;

struct Options
{
    // Walking and hashing threads; 0 takes the processor count (at most 8), 1 walks and
    // hashes on the calling thread.
    int threads = 0;
    // Entries a walk takes on the calling thread before it hands folders to other workers;
    // nothing means the walker's own default.
    std::optional<qint64> spreadAfterEntries;
};

// The duplicate stage: items for the copies, largest first, at most 200; no warnings.
ScanOutcome scan(const QStringList &roots, qint64 minimumSize, qint64 maximumFiles, const ScanHooks &hooks = {},
                 const Options &options = {});

// The sets of identical files among the candidates below the roots, or nothing when the
// call saw cancellation. Sets come in the order in which the walk met their first file.
std::optional<QList<DuplicateSet>> findDuplicateSets(const QStringList &roots, qint64 minimumSize, qint64 maximumFiles,
                                                     const ScanHooks &hooks = {}, const Options &options = {});

// The items for the copies of these sets (every file but the first of each set that has a
// single link), largest first, cut to `limit`.
QList<JunkItem> itemsForSets(const QList<DuplicateSet> &sets, qsizetype limit = maximumItems);

struct Collection
{
    QList<FileEntry> files;
    bool cancelled = false;
};

// Walks the roots in order (each folder's entries by name), never following symbolic links
// and entering neither hidden folders nor packages, and collects the regular files of at
// least `minimumSize` bytes, each file once, until `maximumFiles` are collected. `visit` is
// called for every entry, `isCancelled` polled before it.
Collection collectFiles(const QStringList &roots, qint64 minimumSize, qint64 maximumFiles, const ScanHooks &hooks = {});

// The entries grouped by size, in the order in which each size first occurs; each group in
// input order.
QList<QList<FileEntry>> groupBySize(const QList<FileEntry> &entries);

// SHA-256 of the first `limit` bytes of the file (of all of it when `wholeFile`), as 64
// lower-case hex digits. Nothing when the file cannot be opened or read, is no longer the
// file that was listed, changed its length, or when `isCancelled` answers true before a read.
std::optional<QString> digest(const FileEntry &entry, qint64 limit, bool wholeFile, const ScanHooks &hooks = {});

// True when a was modified before b; a missing date comes before every date.
bool keeperOrder(const FileEntry &a, const FileEntry &b);

} // namespace DuplicateScanner
