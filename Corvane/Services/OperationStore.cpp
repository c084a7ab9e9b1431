#include "Services/OperationStore.h"

#include "Platform/AppSupport.h"
#include "Platform/Paths.h"
#include "Platform/Trash.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"

#include <QFile>
#include <QLocale>
#include <QPromise>
#include <QSaveFile>
#include <QThreadPool>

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

constexpr int maximumAsideAttempts = 100;

struct ReadResult
{
    QByteArray content;
    int error = 0;
};

ReadResult readWholeFile(const QString &path)
{
    ReadResult result;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        result.error = errno;
        return result;
    }
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            result.content.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            result.error = errno;
        break;
    }
    ::close(fd);
    return result;
}

PlatformError saveFileError(const QSaveFile &file, int errorNumber, const QString &path)
{
    return PlatformError::fromErrno(errorNumber ? errorNumber : EIO, PlatformError::FileOperation::write, path)
        .withDebugDescription(file.errorString());
}

std::optional<QString> canonicalFolder(const QString &path)
{
    char buffer[PATH_MAX];
    if (!::realpath(QFile::encodeName(path).constData(), buffer))
        return std::nullopt;
    return QFile::decodeName(buffer);
}

} // namespace

QString OperationStore::defaultFileURL()
{
    return Paths::join(AppSupport::folder(), QStringLiteral("operations.json"));
}

OperationStore::OperationStore(QString fileURL, Clock clock) : m_fileURL(std::move(fileURL)), m_clock(std::move(clock))
{
    load();
}

QDateTime OperationStore::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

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

void OperationStore::load()
{
    const ReadResult read = readWholeFile(m_fileURL);
    if (read.error == ENOENT || read.error == ENOTDIR)
        return;
    if (read.error) {
        m_damagedDiagnostics =
            PlatformError::fromErrno(read.error, PlatformError::FileOperation::read, m_fileURL).localizedDescription;
    } else {
        auto decoded = CleanHistoryFormat::decode(read.content);
        if (decoded) {
            m_operations = retained(std::move(decoded).value(), true);
            return;
        }
        m_damagedDiagnostics = decoded.error();
    }
    // Keep the unreadable file: it is moved aside now, or before the first write.
    m_damagedFilePath = m_fileURL;
    m_damagedFileInPlace = true;
    setDamagedFileAside();
}

std::optional<PlatformError> OperationStore::setDamagedFileAside()
{
    const QByteArray source = QFile::encodeName(m_fileURL);
    const QString stamp = QLocale::c().toString(now().toUTC(), QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString base = m_fileURL + QStringLiteral(".damaged-") + stamp;
    for (int attempt = 1; attempt <= maximumAsideAttempts; ++attempt) {
        const QString target = attempt == 1 ? base : base + QLatin1Char('-') + QString::number(attempt);
        if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, QFile::encodeName(target).constData(),
                        RENAME_NOREPLACE)
            == 0) {
            m_damagedFilePath = target;
            m_damagedFileInPlace = false;
            return std::nullopt;
        }
        const int error = errno;
        if (error == ENOENT) {
            // Someone else took it away; there is nothing left to protect.
            m_damagedFileInPlace = false;
            return std::nullopt;
        }
        if (error != EEXIST)
            return PlatformError::fromErrno(error, PlatformError::FileOperation::move, m_fileURL);
    }
    return PlatformError::fromErrno(EEXIST, PlatformError::FileOperation::move, m_fileURL);
}

void OperationStore::append(const CleanOperation &operation)
{
    if (operation.records.isEmpty())
        return;
    m_operations.prepend(operation);
    prune();
    persist();
}

void OperationStore::prune()
{
    m_operations = retained(std::move(m_operations), false);
}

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
    if (copy[index].records.isEmpty())
        copy.removeAt(index);
    if (auto error = save(copy))
        return error;
    m_operations = std::move(copy);
    m_unsaved = false;
    m_lastSaveError.reset();
    return std::nullopt;
}

std::optional<PlatformError> OperationStore::save(const QList<CleanOperation> &operations)
{
    if (m_damagedFileInPlace) {
        if (auto error = setDamagedFileAside()) {
            const PlatformError blocked(QString::fromLatin1(ErrorDomain::cocoa), CocoaError::fileWriteUnknown,
                                        localizedText(QStringLiteral("原有的历史文件无法读取，也无法移到一旁；为保留它，未写入新的历史。")));
            return blocked.wrapping(*error);
        }
    }
    if (auto error = AppSupport::makePath(Paths::parent(m_fileURL)))
        return error;
    const auto content = CleanHistoryFormat::encode(operations);
    if (!content) {
        const PlatformError error(QString::fromLatin1(ErrorDomain::cocoa), 4866,
                                  localizedText(QStringLiteral("清理历史中有无法保存的日期。")));
        return error.withDebugDescription(content.error());
    }

    QSaveFile file(m_fileURL);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return saveFileError(file, errno, m_fileURL);
    errno = 0;
    if (file.write(*content) != content->size()) {
        const int error = errno;
        file.cancelWriting();
        return saveFileError(file, error, m_fileURL);
    }
    errno = 0;
    if (!file.commit())
        return saveFileError(file, errno, m_fileURL);
    return std::nullopt;
}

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
    if (m_damagedFileInPlace)
        return localizedText(QStringLiteral("历史文件无法读取，也无法移到一旁；为保留原文件，新的历史暂不写入。"));
    return formatText(localizedText(QStringLiteral("历史文件无法读取，已另存为“%@”，历史从空白开始。")),
                      {Paths::lastComponent(*m_damagedFilePath)});
}

std::optional<PlatformError> OperationStore::readAttributes(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) == 0)
        return std::nullopt;
    return PlatformError::fromErrno(errno, PlatformError::FileOperation::read, path);
}

CleanOperation OperationStore::refreshRecordStates(const CleanOperation &operation, const AttributeProbe &probe)
{
    const AttributeProbe &check = probe ? probe : AttributeProbe(&OperationStore::readAttributes);
    CleanOperation out = operation;
    for (CleanRecord &record : out.records) {
        switch (record.state) {
        case CleanRecord::State::trashed:
        case CleanRecord::State::unavailable: {
            if (!record.trashedPath) {
                record.state = CleanRecord::State::unavailable;
                record.failureReason = localizedText(QStringLiteral("缺少废纸篓位置信息"));
                break;
            }
            const auto error = check(*record.trashedPath);
            if (!error) {
                record.state = CleanRecord::State::trashed;
                record.failureReason.reset();
            } else {
                record.state = CleanRecord::State::unavailable;
                record.failureReason = isFileNotFoundError(*error)
                    ? localizedText(QStringLiteral("废纸篓里已找不到该项（可能已被清空）"))
                    : localizedText(QStringLiteral("无法确认废纸篓文件状态，请检查访问权限后刷新。"));
            }
            break;
        }
        case CleanRecord::State::failed: {
            QStringList paths{record.originalPath};
            if (record.trashedPath && *record.trashedPath != record.originalPath)
                paths.append(*record.trashedPath);
            bool allMissing = true;
            for (const QString &path : paths) {
                const auto error = check(path);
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
    QList<CleanOperation> out;
    out.reserve(snapshot.size());
    for (const CleanOperation &operation : snapshot)
        out.append(refreshRecordStates(operation, probe));
    return out;
}

QFuture<QList<CleanOperation>> OperationStore::refreshInBackground(QList<CleanOperation> snapshot,
                                                                   AttributeProbe probe)
{
    auto promise = std::make_shared<QPromise<QList<CleanOperation>>>();
    QFuture<QList<CleanOperation>> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start(
        [promise, snapshot = std::move(snapshot), probe = std::move(probe)] {
            promise->addResult(refreshedOperations(snapshot, probe));
            promise->finish();
        });
    return future;
}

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
        const auto current = std::find_if(m_operations.cbegin(), m_operations.cend(),
                                          [&](const CleanOperation &operation) { return operation.id == before.id; });
        if (current == m_operations.cend() || *current != before)
            continue;
        update(after);
        replaced.append(after);
    }
    return replaced;
}

bool isFileNotFoundError(const PlatformError &error)
{
    if (error.domain == QLatin1String(ErrorDomain::cocoa))
        return error.code == CocoaError::fileNoSuchFile || error.code == CocoaError::fileReadNoSuchFile;
    if (error.domain == QLatin1String(ErrorDomain::posix))
        return error.code == ENOENT || error.code == ENOTDIR;
    return false;
}

bool trashedItemMatchesRecord(const CleanRecord &record, const Trash &trash)
{
    if (!record.trashedPath || !record.originalPath.startsWith(QLatin1Char('/')))
        return false;
    const QString trashed = *record.trashedPath;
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
    return folder && *entry->originalPath == Paths::join(*folder, Paths::lastComponent(original));
}

bool trashedItemMatchesRecord(const CleanRecord &record)
{
    return trashedItemMatchesRecord(record, Trash());
}
