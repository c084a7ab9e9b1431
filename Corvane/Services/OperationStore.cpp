/*
 * Keeps the history of cleaning operations in memory and in a JSON file that other stores may
 * write too. m_operations is the list as it stands here and m_base the list as last read or
 * written; comparing the two with the file tells a change made here from one made elsewhere.
 * save() does that merge under the file lock, and changes to the history are written through it.
 * An unreadable file is moved aside first, and nothing is written while it is still in place.
 * Record states are refreshed on a copy and then applied where nothing changed meanwhile.
 */
#include "Services/OperationStore.h"

#include "Platform/AppSupport.h"
#include "Platform/FileIO.h"
#include "Platform/FileLock.h"
#include "Platform/Paths.h"
#include "Platform/Trash.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/NativePath.h"

#include <QDir>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The history holds at most 100 operations; a file far past any real one is not read.
constexpr qint64 maximumFileBytes = 256 * 1024 * 1024;

// Resolves symbolic links, which works only for a path that exists; any failure gives no value.
std::optional<QString> canonicalFolder(const QString &path)
{
    char buffer[PATH_MAX];
    if (!::realpath(NativePath::encode(path).constData(), buffer))
        return std::nullopt;
    return NativePath::decode(buffer);
}

// States a record does not leave on a refresh. The merge lets them win over states that can still
// change.
bool isFinal(CleanRecord::State state)
{
    return state == CleanRecord::State::restored || state == CleanRecord::State::removed;
}

// The pointers lead into the given list, which must outlive the map and stay unmodified. Of two
// elements with one id the later is found.
template <typename T>
QHash<QUuid, const T *> byID(const QList<T> &list)
{
    QHash<QUuid, const T *> out;
    for (const T &element : list)
        out.insert(element.id, &element);
    return out;
}

// One operation held both here (`local`, `base` as last read, absent when added here) and in
// the file (`disk`).
CleanOperation mergedOperation(const CleanOperation &local, const CleanOperation *base, const CleanOperation &disk)
{
    // Without a base no record has an earlier version to compare with, so each one present on both
    // sides counts as changed on both.
    const auto baseRecords = base ? byID(base->records) : QHash<QUuid, const CleanRecord *>();
    const auto diskRecords = byID(disk.records);
    // Starting from the local copy means that whatever is not merged below keeps its local value.
    CleanOperation out = local;
    // Removed from the file by another store, and not changed here since.
    out.records.removeIf([&](const CleanRecord &record) {
        // A record that was changed here after the other store removed it stays, as does one the
        // base never held.
        const CleanRecord *before = baseRecords.value(record.id);
        return !diskRecords.contains(record.id) && before && *before == record;
    });
    for (CleanRecord &record : out.records) {
        const CleanRecord *there = diskRecords.value(record.id);
        if (!there || *there == record)
            continue;
        // The file's version wins when the record is unchanged here, or when both sides changed it
        // and only the file's state is final. With "trashed" in the base, "unavailable" here and
        // "restored" in the file, the result is "restored". In the remaining cases the local
        // version stays, also when both are final.
        const CleanRecord *before = baseRecords.value(record.id);
        const bool changedHere = !before || *before != record;
        const bool changedThere = !before || *before != *there;
        if (!changedHere || (changedThere && isFinal(there->state) && !isFinal(record.state)))
            record = *there;
    }
    const auto localRecords = byID(local.records);
    for (const CleanRecord &record : disk.records) {
        // Kept unless this store removed it.
        if (!localRecords.contains(record.id) && !baseRecords.contains(record.id))
            out.records.append(record);
    }
    // The byte count follows the same rule: with 500 in the base and here but 300 in the file, 300
    // is taken. A count changed here stays.
    if (base && local.bytes == base->bytes)
        out.bytes = disk.bytes;
    return out;
}

} // namespace

QString OperationStore::defaultFileURL()
{
    return Paths::join(AppSupport::folder(), QStringLiteral("operations.json"));
}

OperationStore::OperationStore(QString fileURL, Clock clock) : m_fileURL(std::move(fileURL)), m_clock(std::move(clock))
{
    sweepInterruptedWrites();
    load();
}

void OperationStore::sweepInterruptedWrites()
{
    // Writes cut short by a kill leave their temporary files beside the history. Every write
    // holds the history's lock, so under it none runs and whatever is left is a leftover;
    // without the lock only old ones go.
    const QString name = Paths::lastComponent(m_fileURL);
    const QStringList found = // text path: own file
        QDir(Paths::parent(m_fileURL))
            .entryList({name + QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    // With nothing to sweep the lock is not taken, so an ordinary start does not wait for another
    // store's write.
    if (found.isEmpty())
        return;
    const auto lock = FileLock::acquire(FileLock::lockPathFor(m_fileURL));
    FileIO::sweepAtomicTemporaries(m_fileURL, lock ? 0 : 600);
}

QDateTime OperationStore::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

// Drops operations whose age has reached the retention time, the exact limit included, and then
// cuts the list to its maximum length. The cut keeps the front, so the list must be ordered newest
// first, as append() and merged() keep it.
QList<CleanOperation> OperationStore::retained(QList<CleanOperation> operations, bool dropEmpty) const
{
    const QDateTime cutoff = now().addSecs(-retentionSeconds);
    operations.removeIf([&](const CleanOperation &operation) {
        return !(operation.date > cutoff) || (dropEmpty && operation.records.isEmpty());
    });
    if (operations.size() > maximumOperations)
        operations.resize(maximumOperations);
    return operations;
}

// A file that does not exist is an ordinary empty history. A file that cannot be read, is too
// large or does not decode is treated as damaged, and the history starts empty.
void OperationStore::load()
{
    const auto read = FileIO::readAll(m_fileURL, maximumFileBytes);
    if (!read && isFileNotFoundError(read.error()))
        return;
    if (!read) {
        m_damagedDiagnostics = read.error().localizedDescription;
    } else {
        auto decoded = CleanHistoryFormat::decode(read.value());
        if (decoded) {
            // The base keeps the full list while the working list is pruned. The operations
            // dropped here thus look removed by this store, and the next save takes them out of
            // the file too.
            m_base = std::move(decoded).value();
            m_operations = retained(m_base, true);
            return;
        }
        m_damagedDiagnostics = decoded.error();
    }
    // Keep the unreadable file: it is moved aside now, or before the first write.
    m_damagedFilePath = m_fileURL;
    // Set before the attempt and cleared only by its success, so a failed move goes on blocking
    // writes in save().
    m_damagedFileInPlace = true;
    setDamagedFileAside();
}

// On an error the flag stays set, and save() or prepareForWrite() can try again later.
std::optional<PlatformError> OperationStore::setDamagedFileAside()
{
    // UTC and the C locale keep the file name independent of the user's time zone and number
    // format.
    const QString stamp = QLocale::c().toString(now().toUTC(), QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const auto moved = FileIO::moveAside(m_fileURL, stamp);
    if (!moved)
        return moved.error();
    // Nothing moved: someone else took it away, and there is nothing left to protect.
    if (*moved)
        m_damagedFilePath = **moved;
    m_damagedFileInPlace = false;
    return std::nullopt;
}

// Adds the operation at the front, which keeps the newest first. One without records is not
// stored. A failed save leaves it in memory, marked as unsaved.
void OperationStore::append(const CleanOperation &operation)
{
    if (operation.records.isEmpty())
        return;
    m_operations.prepend(operation);
    prune();
    // What other stores added meanwhile counts against the limits too.
    m_pruneOnSave = true;
    persist();
    m_pruneOnSave = false;
}

void OperationStore::prune()
{
    // Operations without records survive this pass; they are dropped on loading.
    m_operations = retained(std::move(m_operations), false);
}

// Replaces the stored operation with the same id and saves. An id no longer held is ignored, so an
// update that comes late cannot bring back a removed operation.
void OperationStore::update(const CleanOperation &operation)
{
    for (CleanOperation &stored : m_operations) {
        if (stored.id == operation.id) {
            stored = operation;
            persist();
            return;
        }
    }
}

// Unlike append() and update(), this changes memory only once the file is written: it edits a
// copy, and on an error the record is still there. An unknown record or operation counts as
// already removed and is no error.
std::optional<PlatformError> OperationStore::removeRecord(const QUuid &recordID, const QUuid &operationID)
{
    const auto found = std::find_if(m_operations.cbegin(), m_operations.cend(),
                                    [&](const CleanOperation &operation) { return operation.id == operationID; });
    if (found == m_operations.cend())
        return std::nullopt;
    const qsizetype index = found - m_operations.cbegin();
    const auto hasRecord = [&](const CleanRecord &record) { return record.id == recordID; };
    if (std::none_of(found->records.cbegin(), found->records.cend(), hasRecord))
        return std::nullopt;

    QList<CleanOperation> copy = m_operations;
    copy[index].records.removeIf(hasRecord);
    // An operation goes together with its last record.
    if (copy[index].records.isEmpty())
        copy.removeAt(index);
    if (auto error = save(copy))
        return error;
    // The copy included any earlier changes that had failed to save, so this write has settled
    // those as well.
    m_unsaved = false;
    m_lastSaveError.reset();
    return std::nullopt;
}

// Reads, merges and writes as one step under the lock, so two stores saving at once cannot lose
// each other's changes. Each error return comes before the members for the list and its base are
// set, leaving both as they were.
std::optional<PlatformError> OperationStore::save(const QList<CleanOperation> &operations)
{
    // The damaged file has to be out of the way first, since the write below would replace the
    // only copy of it.
    if (m_damagedFileInPlace) {
        if (auto error = setDamagedFileAside()) {
            const PlatformError blocked(QString::fromLatin1(ErrorDomain::cocoa), CocoaError::fileWriteUnknown,
                                        localizedText(QStringLiteral(
                                            "原有的历史文件无法读取，也无法移到一旁；为保留它，未写入新的历史。")));
            return blocked.wrapping(*error);
        }
    }
    if (auto error = AppSupport::makePath(Paths::parent(m_fileURL)))
        return error;
    const auto lock = FileLock::acquire(FileLock::lockPathFor(m_fileURL));
    if (!lock)
        return lock.error();
    // A file that exists but cannot be read or decoded ends the save; writing on would destroy
    // what another store may have put there.
    const auto disk = readFile();
    if (!disk)
        return disk.error();
    // Without a file there is nothing to merge with: the history here is all there is.
    QList<CleanOperation> result = disk->has_value() ? merged(operations, m_base, **disk) : operations;
    // On only during append(). Other saves keep the merged list at its full length.
    if (m_pruneOnSave)
        result = retained(std::move(result), false);
    const auto content = CleanHistoryFormat::encode(result);
    if (!content) {
        const PlatformError error(QString::fromLatin1(ErrorDomain::cocoa), 4866,
                                  localizedText(QStringLiteral("清理历史中有无法保存的日期。")));
        return error.withDebugDescription(content.error());
    }
    if (auto error = FileIO::writeAtomically(m_fileURL, *content))
        return error;
    // What was written is now the common starting point, so the next save counts only later
    // changes as made here.
    m_base = result;
    // The list passed in may be m_operations itself, as it is from persist(), so it is replaced
    // only when no longer needed.
    m_operations = std::move(result);
    return std::nullopt;
}

// Has three outcomes: a list, no value when the file does not exist, and an error when it cannot
// be read or decoded. The caller must tell the last two apart, as only a missing file may be
// written without a merge.
Expected<std::optional<QList<CleanOperation>>, PlatformError> OperationStore::readFile() const
{
    const auto read = FileIO::readAll(m_fileURL, maximumFileBytes);
    if (!read && isFileNotFoundError(read.error()))
        return std::optional<QList<CleanOperation>>();
    if (!read)
        return Unexpected{read.error()};
    auto decoded = CleanHistoryFormat::decode(read.value());
    if (!decoded) {
        const PlatformError error(QString::fromLatin1(ErrorDomain::cocoa), CocoaError::fileReadUnknown,
                                  localizedText(QStringLiteral("历史文件无法读取，为保留它，未写入新的历史。")));
        return Unexpected{error.withDebugDescription(decoded.error())};
    }
    return std::optional<QList<CleanOperation>>(std::move(decoded).value());
}

// Takes in what other stores wrote without writing anything itself. When the file is missing or
// unreadable, the list in memory stays as it is.
void OperationStore::reload()
{
    if (m_damagedFileInPlace)
        return;
    const auto disk = readFile();
    if (!disk || !disk->has_value())
        return;
    // The merge needs the old base to recognise unsaved changes made here, so the base is replaced
    // only afterwards.
    m_operations = merged(m_operations, m_base, **disk);
    m_base = **disk;
}

// A three-way merge. An operation on both sides is merged record by record, one missing on a side
// is kept or dropped by whether the base knew it, and the result runs from newest to oldest.
QList<CleanOperation> OperationStore::merged(const QList<CleanOperation> &local, const QList<CleanOperation> &base,
                                             const QList<CleanOperation> &disk)
{
    const auto baseOperations = byID(base);
    const auto diskOperations = byID(disk);
    const auto localOperations = byID(local);
    QList<CleanOperation> out;
    out.reserve(local.size() + disk.size());
    for (const CleanOperation &operation : local) {
        const CleanOperation *before = baseOperations.value(operation.id);
        const CleanOperation *there = diskOperations.value(operation.id);
        if (there) {
            CleanOperation both = mergedOperation(operation, before, *there);
            // An operation that lost its last record through the merge is dropped. One that was
            // already empty here is kept.
            if (!both.records.isEmpty() || operation.records.isEmpty())
                out.append(std::move(both));
        } else if (!before || *before != operation) {
            // New here, or changed here since another store removed it.
            out.append(operation);
        }
    }
    for (const CleanOperation &operation : disk) {
        // Removed here when this store had read it and holds it no more.
        if (localOperations.contains(operation.id) || baseOperations.contains(operation.id))
            continue;
        // Goes in before the first older operation, which keeps the order by date; among equal
        // dates it comes after those already held.
        const auto later = std::find_if(out.begin(), out.end(),
                                        [&](const CleanOperation &held) { return held.date < operation.date; });
        out.insert(later, operation);
    }
    return out;
}

// A failed save does not undo the change in memory. The flag and the error remain for
// saveProblemText() and retrySave().
void OperationStore::persist()
{
    m_lastSaveError = save(m_operations);
    m_unsaved = m_lastSaveError.has_value();
}

std::optional<QString> OperationStore::saveProblemText() const
{
    if (!m_unsaved || !m_lastSaveError)
        return std::nullopt;
    return formatText(localizedText(QStringLiteral("清理历史无法保存：%@")), {m_lastSaveError->localizedDescription});
}

std::optional<PlatformError> OperationStore::retrySave()
{
    if (!m_unsaved)
        return std::nullopt;
    persist();
    return m_lastSaveError;
}

// Lets a caller learn before it starts whether the history can be written. An error means that the
// unreadable file is still in place.
std::optional<PlatformError> OperationStore::prepareForWrite()
{
    if (!m_damagedFileInPlace)
        return std::nullopt;
    return setDamagedFileAside();
}

std::optional<QString> OperationStore::loadProblemText() const
{
    if (!m_damagedFilePath)
        return std::nullopt;
    // The path is set whenever loading failed, and this flag alone tells whether the file is still
    // in its old place.
    if (m_damagedFileInPlace)
        return localizedText(QStringLiteral("历史文件无法读取，也无法移到一旁；为保留原文件，新的历史暂不写入。"));
    return formatText(localizedText(QStringLiteral("历史文件无法读取，已另存为“%@”，历史从空白开始。")),
                      {NativePath::display(Paths::lastComponent(*m_damagedFilePath))});
}

// Gives no value when the item exists. lstat looks at a symbolic link itself, so a trashed link
// counts as present even when its target is gone.
std::optional<PlatformError> OperationStore::readAttributes(const QString &path)
{
    struct stat st
    { };
    if (::lstat(NativePath::encode(path).constData(), &st) == 0)
        return std::nullopt;
    return PlatformError::fromErrno(errno, PlatformError::FileOperation::read, path);
}

// Checks the records against the file system and returns an updated copy; the stored history is
// not touched. Without a probe readAttributes() is used.
CleanOperation OperationStore::refreshRecordStates(const CleanOperation &operation, const AttributeProbe &probe)
{
    const AttributeProbe &check = probe ? probe : AttributeProbe(&OperationStore::readAttributes);
    CleanOperation out = operation;
    for (CleanRecord &record : out.records) {
        switch (record.state) {
        // Both states are probed alike, so an unavailable record returns to trashed once its item
        // can be seen again.
        case CleanRecord::State::trashed:
        case CleanRecord::State::unavailable: {
            if (!record.trashedPath) {
                record.state = CleanRecord::State::unavailable;
                record.failureReason = localizedText(QStringLiteral("缺少废纸篓位置信息"));
                break;
            }
            const auto error = check(*record.trashedPath);
            if (!error) {
                // A refused restore's reason stays with its record; one about its absence goes.
                if (record.state == CleanRecord::State::unavailable)
                    record.failureReason.reset();
                record.state = CleanRecord::State::trashed;
            } else {
                record.state = CleanRecord::State::unavailable;
                record.failureReason =
                    isFileNotFoundError(*error)
                        ? localizedText(QStringLiteral("废纸篓里已找不到该项（可能已被清空）"))
                        : localizedText(QStringLiteral("无法确认废纸篓文件状态，请检查访问权限后刷新。"));
            }
            break;
        }
        // The state stays failed; only the note whether its target is gone is renewed. The item
        // may be at its original place or in the trash, so both are looked at, once if the paths
        // are equal.
        case CleanRecord::State::failed: {
            QStringList paths{record.originalPath};
            if (record.trashedPath && *record.trashedPath != record.originalPath)
                paths.append(*record.trashedPath);
            bool allMissing = true;
            for (const QString &path : paths) {
                const auto error = check(path);
                // A path that exists, or that fails for another reason such as missing permission,
                // is enough to say the target is not known to be gone.
                if (!error || !isFileNotFoundError(*error)) {
                    allMissing = false;
                    break;
                }
            }
            record.failureTargetMissing = allMissing;
            break;
        }
        case CleanRecord::State::restored:
        case CleanRecord::State::removed:
            break;
        }
    }
    return out;
}

QList<CleanOperation> OperationStore::refreshedOperations(const QList<CleanOperation> &snapshot,
                                                          const AttributeProbe &probe)
{
    // The result keeps the length and order of the snapshot, which applyRefreshedOperations()
    // relies on to pair the two by index.
    QList<CleanOperation> out;
    out.reserve(snapshot.size());
    for (const CleanOperation &operation : snapshot)
        out.append(refreshRecordStates(operation, probe));
    return out;
}

// Stores refreshed operations that differ from their snapshot and returns those it stored. An
// operation changed or removed since the snapshot was taken is skipped, so a slow refresh cannot
// overwrite newer work.
QList<CleanOperation> OperationStore::applyRefreshedOperations(const QList<CleanOperation> &snapshot,
                                                               const QList<CleanOperation> &refreshed)
{
    QList<CleanOperation> replaced;
    const qsizetype count = std::min(snapshot.size(), refreshed.size());
    for (qsizetype i = 0; i < count; ++i) {
        const CleanOperation &before = snapshot[i];
        const CleanOperation &after = refreshed[i];
        if (after == before || after.id != before.id)
            continue;
        // Searched anew for each operation because update() saves, and a successful save replaces
        // the whole list, leaving older iterators invalid.
        const auto current = std::find_if(m_operations.cbegin(), m_operations.cend(),
                                          [&](const CleanOperation &operation) { return operation.id == before.id; });
        if (current == m_operations.cend() || *current != before)
            continue;
        update(after);
        replaced.append(after);
    }
    return replaced;
}

// The same condition arrives under two error domains. ENOTDIR counts too: a folder on the way has
// been replaced by a file, so nothing can exist at that path.
bool isFileNotFoundError(const PlatformError &error)
{
    if (error.domain == QLatin1String(ErrorDomain::cocoa))
        return error.code == CocoaError::fileNoSuchFile || error.code == CocoaError::fileReadNoSuchFile;
    if (error.domain == QLatin1String(ErrorDomain::posix))
        return error.code == ENOENT || error.code == ENOTDIR;
    return false;
}

// Confirms that the item now at the trashed path is the one the record speaks of, since another
// item can take over a name in the trash. The trash's own entry must name the same trashed path
// and the same original place; a missing piece of evidence gives false.
bool trashedItemMatchesRecord(const CleanRecord &record, const Trash &trash)
{
    if (!record.trashedPath || !record.originalPath.startsWith(QLatin1Char('/')))
        return false;
    const QString trashed = *record.trashedPath;
    // A path that standardizing would alter is refused, so the comparison with the trash entry is
    // between exact texts.
    if (!trashed.startsWith(QLatin1Char('/')) || Paths::standardize(trashed) != trashed
        || !trash.isInsideTrashFiles(trashed))
        return false;
    const auto entry = trash.infoFor(trashed);
    if (!entry || entry->trashedPath != trashed || !entry->originalPath)
        return false;
    const QString original = Paths::standardize(record.originalPath);
    if (*entry->originalPath == original)
        return true;
    // A trash on another file system records the place with its folders resolved.
    const auto folder = canonicalFolder(Paths::parent(original));
    // Only the parent folder is resolved, not the item: were the item a link, resolving it would
    // give its target's name. With "/data/link" leading to "/mnt/disk", the original
    // "/data/link/a.txt" is compared as "/mnt/disk/a.txt". If the folder no longer exists there is
    // no match.
    return folder && *entry->originalPath == Paths::join(*folder, Paths::lastComponent(original));
}

bool trashedItemMatchesRecord(const CleanRecord &record)
{
    return trashedItemMatchesRecord(record, Trash());
}
