#include "Services/CleanJournal.h"

#include "Foundation/Saturating.h"
#include "Foundation/UniqueFd.h"
#include "Foundation/UuidText.h"
#include "Platform/AppSupport.h"
#include "Platform/FileIO.h"
#include "Platform/Paths.h"
#include "Platform/Trash.h"
#include "Services/OperationStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString prefix = QStringLiteral("clean-");
const QString suffix = QStringLiteral(".journal");
// Info files of a move cut off before its reservation count as ours only when written no
// earlier than this before the clean began (their dates are whole local seconds).
constexpr qint64 deletionDateSlackSeconds = 2;
constexpr qint64 maximumJournalBytes = 256 * 1024 * 1024;

PlatformError fileWriteError(int error, const QString &path)
{
    return PlatformError::fromErrno(error ? error : EIO, PlatformError::FileOperation::write, path);
}

QByteArray line(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

int syncFolder(const QString &folder)
{
    UniqueFd fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.isValid())
        return errno;
    return ::fsync(fd.get()) == 0 ? 0 : errno;
}

bool entryExists(const QString &path)
{
    struct stat st
    { };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

QString infoPath(const QString &trashFolder, const QString &name)
{
    return Paths::join(trashFolder, QStringLiteral("info/") + name + QStringLiteral(".trashinfo"));
}

QString filesPath(const QString &trashFolder, const QString &name)
{
    return Paths::join(trashFolder, QStringLiteral("files/") + name);
}

struct Reservation
{
    QString trashFolder;
    QString name;
};

// The info files of one Trash that have no item, by the original path they name: read once
// per recovery, so that recovering many records costs one pass over the info folder, not one
// per record.
class OrphanInfos
{
public:
    explicit OrphanInfos(QString trashFolder) : m_trashFolder(std::move(trashFolder)) { }

    // Removes those that name `originalPath` and were written since `since`.
    void remove(const QString &originalPath, const QDateTime &since)
    {
        if (!m_read)
            read();
        auto found = m_byOriginal.find(originalPath);
        if (found == m_byOriginal.end())
            return;
        QList<Orphan> &orphans = found.value();
        for (auto it = orphans.begin(); it != orphans.end();) {
            if (it->deletionDate.secsTo(since) > deletionDateSlackSeconds) {
                ++it;
                continue;
            }
            ::unlink(QFile::encodeName(infoPath(m_trashFolder, it->name)).constData());
            it = orphans.erase(it);
        }
    }

private:
    struct Orphan
    {
        QString name;
        QDateTime deletionDate;
    };

    void read()
    {
        m_read = true;
        const QString infoFolder = Paths::join(m_trashFolder, QStringLiteral("info"));
        DIR *dir = ::opendir(QFile::encodeName(infoFolder).constData());
        if (!dir)
            return;
        QStringList names;
        while (const dirent *entry = ::readdir(dir)) {
            const QString file = QFile::decodeName(entry->d_name);
            if (file.endsWith(QStringLiteral(".trashinfo")))
                names.append(file.chopped(10));
        }
        ::closedir(dir);
        const Trash trash(m_trashFolder);
        for (const QString &name : std::as_const(names)) {
            if (entryExists(filesPath(m_trashFolder, name)))
                continue;
            const auto entry = trash.infoFor(filesPath(m_trashFolder, name));
            if (entry && entry->originalPath && entry->deletionDate)
                m_byOriginal[*entry->originalPath].append({name, *entry->deletionDate});
        }
    }

    const QString m_trashFolder;
    bool m_read = false;
    QHash<QString, QList<Orphan>> m_byOriginal;
};

// The record cut off before its outcome: `trashed` at the reserved place whose item is there
// and whose info file names the original path; nothing otherwise. Info files of reservations
// without an item are removed.
std::optional<CleanRecord> completed(CleanRecord record, const QList<Reservation> &reservations,
                                     OrphanInfos &homeTrashOrphans, const QDateTime &begun)
{
    const QString original = Paths::standardize(record.originalPath);
    if (reservations.isEmpty()) {
        homeTrashOrphans.remove(original, begun);
        return std::nullopt;
    }
    std::optional<CleanRecord> found;
    for (auto it = reservations.crbegin(); it != reservations.crend(); ++it) {
        const QString item = filesPath(it->trashFolder, it->name);
        const QString info = infoPath(it->trashFolder, it->name);
        const auto entry = Trash(it->trashFolder).infoFor(item);
        const bool namesOurs = entry && entry->originalPath == original;
        if (!entryExists(item)) {
            if (namesOurs)
                ::unlink(QFile::encodeName(info).constData());
            continue;
        }
        if (!found && namesOurs) {
            record.state = CleanRecord::State::trashed;
            record.trashedPath = item;
            record.failureReason.reset();
            found = record;
        }
    }
    return found;
}

} // namespace

QString CleanJournal::folderFor(const QString &historyFileURL)
{
    return Paths::parent(historyFileURL);
}

CleanJournal::CleanJournal(QUuid operationID, QString path, int fd)
    : m_operationID(operationID), m_path(std::move(path)), m_fd(fd)
{ }

CleanJournal::~CleanJournal()
{
    // Nothing is finished here: a journal that was not discarded is recovered at start-up.
    if (m_fd >= 0)
        ::close(m_fd);
}

Expected<std::shared_ptr<CleanJournal>, PlatformError> CleanJournal::begin(const QString &historyFileURL)
{
    const QString folder = folderFor(historyFileURL);
    if (auto error = AppSupport::makePath(folder))
        return Unexpected{*error};
    const QUuid id = QUuid::createUuid();
    const QString path = Paths::join(folder, prefix + uuidText(id) + suffix);
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return Unexpected{fileWriteError(errno, path)};
    // Held while the clean runs, so no other copy of the program recovers a live journal.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(QFile::encodeName(path).constData());
        return Unexpected{fileWriteError(error, path)};
    }
    std::shared_ptr<CleanJournal> journal(new CleanJournal(id, path, fd));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QJsonObject first{{QStringLiteral("kind"), QStringLiteral("begin")},
                            {QStringLiteral("operation"), uuidText(id)},
                            {QStringLiteral("date"), CleanHistoryFormat::dateText(now).value_or(QString())}};
    if (auto error = journal->writeLine(line(first), true)) {
        journal->discard();
        return Unexpected{*error};
    }
    if (const int error = syncFolder(folder)) {
        journal->discard();
        return Unexpected{fileWriteError(error, folder)};
    }
    return journal;
}

std::optional<PlatformError> CleanJournal::checkWritable(const QString &historyFileURL)
{
    const QString folder = folderFor(historyFileURL);
    if (auto error = AppSupport::makePath(folder))
        return error;
    // Not a journal's name, so recovery never takes a left-over scratch file for one.
    const QString path = Paths::join(folder, QStringLiteral(".probe-") + uuidText(QUuid::createUuid()));
    const QByteArray encodedPath = QFile::encodeName(path);
    const int fd = ::open(encodedPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return fileWriteError(errno, path);
    int error = 0;
    ssize_t written;
    do
        written = ::write(fd, "\n", 1);
    while (written < 0 && errno == EINTR);
    if (written != 1)
        error = written < 0 ? errno : ENOSPC;
    ::close(fd);
    ::unlink(encodedPath.constData());
    if (error)
        return fileWriteError(error, path);
    return std::nullopt;
}

std::optional<PlatformError> CleanJournal::writeLine(const QByteArray &text, bool durable)
{
    if (m_error)
        return m_error;
    if (m_fd < 0)
        return m_error = fileWriteError(EBADF, m_path);
    qsizetype done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(m_fd, text.constData() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return m_error = fileWriteError(n < 0 ? errno : ENOSPC, m_path);
        done += n;
    }
    if (durable && ::fdatasync(m_fd) != 0)
        return m_error = fileWriteError(errno, m_path);
    return std::nullopt;
}

std::optional<PlatformError> CleanJournal::intend(const CleanRecord &record)
{
    return writeLine(line({{QStringLiteral("kind"), QStringLiteral("intent")},
                           {QStringLiteral("record"), record.toJson()}}),
                     false);
}

std::optional<PlatformError> CleanJournal::reserved(const QUuid &recordID, const QString &trashFolder,
                                                    const QString &name)
{
    return writeLine(line({{QStringLiteral("kind"), QStringLiteral("reserved")},
                           {QStringLiteral("record"), uuidText(recordID)},
                           {QStringLiteral("trashFolder"), trashFolder},
                           {QStringLiteral("name"), name}}),
                     true);
}

std::optional<PlatformError> CleanJournal::outcome(const CleanRecord &record)
{
    return writeLine(line({{QStringLiteral("kind"), QStringLiteral("outcome")},
                           {QStringLiteral("record"), record.toJson()}}),
                     false);
}

std::optional<PlatformError> CleanJournal::sync()
{
    if (m_error)
        return m_error;
    if (m_fd >= 0 && ::fdatasync(m_fd) != 0)
        return m_error = fileWriteError(errno, m_path);
    return std::nullopt;
}

void CleanJournal::discard()
{
    // Gone before the lock is released: a recovery waiting for it finds no journal.
    discardFile(m_path);
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void CleanJournal::discardFile(const QString &journalPath)
{
    ::unlink(QFile::encodeName(journalPath).constData());
}

QList<CleanJournal::Recovered> CleanJournal::recover(const QString &historyFileURL, const QString &homeTrashFolder)
{
    const QString folder = folderFor(historyFileURL);
    QFileInfoList files =
        QDir(folder).entryInfoList({prefix + QStringLiteral("*") + suffix}, QDir::Files | QDir::Hidden | QDir::System);
    std::stable_sort(files.begin(), files.end(),
                     [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() < b.lastModified(); });

    QList<Recovered> out;
    OrphanInfos homeTrashOrphans(homeTrashFolder);
    for (const QFileInfo &file : files) {
        // Only a regular file of bounded size, opened without blocking and without following
        // a link: a pipe or a link put under a journal's name must not hold up the start.
        const int fd = ::open(QFile::encodeName(file.absoluteFilePath()).constData(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        UniqueFd owned(fd);
        // A locked journal belongs to a clean that is running; one already unlinked was
        // settled by its owner.
        struct stat st
        { };
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink == 0
            || st.st_size > maximumJournalBytes)
            continue;
        QFile journal;
        if (!journal.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
            continue;
        // The size was checked above and the lock keeps writers away.
        const std::optional<QByteArray> content = journal.readAll();
        if (!content)
            continue;
        std::optional<QUuid> operationID;
        QDateTime begun;
        QList<QUuid> order;
        QHash<QUuid, CleanRecord> intents;
        QHash<QUuid, CleanRecord> outcomes;
        QHash<QUuid, QList<Reservation>> reservations;
        // A line cut off by the interruption (or otherwise unreadable) is passed over.
        for (const QByteArray &text : content.value().split('\n')) {
            const QJsonObject object = QJsonDocument::fromJson(text).object();
            const QString kind = object.value(QStringLiteral("kind")).toString();
            if (kind == QLatin1String("begin")) {
                operationID = uuidFromText(object.value(QStringLiteral("operation")).toString());
                begun = CleanHistoryFormat::dateFromText(object.value(QStringLiteral("date")).toString())
                            .value_or(QDateTime());
            } else if (kind == QLatin1String("intent") || kind == QLatin1String("outcome")) {
                auto record = CleanRecord::fromJson(object.value(QStringLiteral("record")));
                if (!record)
                    continue;
                const QUuid id = record->id;
                if (!intents.contains(id) && !outcomes.contains(id))
                    order.append(id);
                (kind == QLatin1String("intent") ? intents : outcomes).insert(id, record.value());
            } else if (kind == QLatin1String("reserved")) {
                const auto id = uuidFromText(object.value(QStringLiteral("record")).toString());
                const QString trashFolder = object.value(QStringLiteral("trashFolder")).toString();
                const QString name = object.value(QStringLiteral("name")).toString();
                if (id && trashFolder.startsWith(QLatin1Char('/')) && !name.isEmpty()
                    && !name.contains(QLatin1Char('/')))
                    reservations[*id].append({trashFolder, name});
            }
        }
        if (!operationID)
            operationID = QUuid::createUuid(); // the begin line itself was cut off

        Recovered recovered;
        recovered.journalPath = file.absoluteFilePath();
        recovered.operation.id = *operationID;
        // The begin line's date; else the file's time when the history can store it (a wrong
        // clock or a touched file can put it past year 9999), else now.
        if (!begun.isValid()) {
            begun = file.lastModified().toUTC();
            if (!CleanHistoryFormat::dateText(begun))
                begun = QDateTime::currentDateTimeUtc();
        }
        recovered.operation.date = begun;
        for (const QUuid &id : order) {
            std::optional<CleanRecord> record;
            if (outcomes.contains(id))
                record = outcomes.value(id);
            else
                record = completed(intents.value(id), reservations.value(id), homeTrashOrphans, begun);
            if (!record)
                continue;
            if (record->state == CleanRecord::State::trashed)
                recovered.operation.bytes = saturatingAdd(recovered.operation.bytes, record->size);
            recovered.operation.records.append(*record);
        }
        out.append(recovered);
    }
    return out;
}

QStringList CleanJournal::landInHistory(OperationStore &store, const QString &homeTrashFolder)
{
    QStringList pending;
    // What another copy of the program recorded counts as known.
    store.reload();
    for (const Recovered &journal : recover(store.fileURL(), homeTrashFolder)) {
        const auto &stored = store.operations();
        const bool known = std::any_of(stored.cbegin(), stored.cend(), [&](const CleanOperation &operation) {
            return operation.id == journal.operation.id;
        });
        if (known || journal.operation.records.isEmpty()) {
            discardFile(journal.journalPath);
            continue;
        }
        store.append(journal.operation);
        pending.append(journal.journalPath);
    }
    if (!store.hasUnsavedChanges()) {
        for (const QString &path : std::as_const(pending))
            discardFile(path);
        pending.clear();
    }
    return pending;
}
