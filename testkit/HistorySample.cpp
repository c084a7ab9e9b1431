/*
 * Turns two tables, operation ages and sample records, into a clean history with matching files on
 * disk. fill walks the ages from oldest to newest, collects the records that name each age by
 * index, prepares files according to each record's state and hands the finished operation to the
 * clean controller. Files are really written, and some really moved to the Trash, so the paths
 * recorded for them lead to something.
 */
#include "testkit/HistorySample.h"

#include "Models/CleanRecord.h"
#include "Platform/Paths.h"
#include "Platform/Trash.h"
#include "Services/HistoryPageModel.h"
#include "ViewModels/CleanController.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

struct SampleRecord
{
    int operation;    // index into sampleAges
    const char *path; // below the home
    JunkCategory category;
    CleanRecord::State state;
    // The size to record; the file on disk holds one short line whatever this says.
    qint64 size;
    const char *ruleTitle;
    // Null leaves the record's reason unset.
    const char *failureReason;
};

using S = CleanRecord::State;
using C = JunkCategory;

// Ages of the operations, oldest first: each is put in front of the history.
constexpr qint64 sampleAges[] = {27 * 86'400 + 7'200, 24 * 86'400 + 3'600, 10 * 86'400, 3 * 86'400 + 600, 2 * 3'600};

// Records keep this order within their operation. An index outside sampleAges would match no pass
// of the loop in fill, and the record would be left out.
const SampleRecord sampleRecords[] = {
    {0, "Library/Caches/com.example.old/blob.db", C::cache, S::unavailable, 40'000'000, "应用缓存", nullptr},
    {1, "Downloads/installer-copy.dmg", C::duplicate, S::trashed, 812'000'000, "重复文件", nullptr},
    {1, "Library/Safari/History-old.db", C::privacy, S::trashed, 6'400'000, "浏览器历史", nullptr},
    {2, "Library/Caches/Homebrew/downloads/wget.tar.gz", C::commandLine, S::removed, 3'200'000, "Homebrew 缓存",
     nullptr},
    {3, "Library/Logs/DiagnosticReports/app.crash", C::log, S::restored, 180'000, "日志与诊断", nullptr},
    {3, ".cache/pip/wheels/numpy.whl", C::developer, S::restored, 21'000'000, "pip 缓存", nullptr},
    {4, "Library/Developer/Xcode/DerivedData/Corvane-abc", C::developer, S::trashed, 1'240'000'000, "Xcode 派生数据",
     nullptr},
    {4, ".cache/thumbnails/large", C::cache, S::trashed, 96'000'000, "应用缓存", nullptr},
    {4, "Library/Logs/corvane-preview/sync.log", C::log, S::trashed, 2'300'000, "日志与诊断", nullptr},
    {4, "Movies/holiday-export.mov", C::bigFile, S::failed, 3'100'000'000, "大文件", "原位置已有同名项目，未移动。"},
    {4, ".npm/_cacache/index-v5", C::developer, S::trashed, 58'000'000, "npm 缓存", nullptr},
};

// Creates the parent folders first, as QFile does not. An existing file at the path is truncated.
bool writeSmallFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath()); // text path: fixture
    QFile file(path);                              // text path: fixture
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("corvane sample\n");
    return true;
}

} // namespace

bool HistorySample::fill()
{
    if (m_filled || !m_cleanController || m_home.isEmpty() || m_trashFolder.isEmpty())
        return false;
    // Set before the work, so a run that fails partway is not repeated over its own files. A call
    // made while a property is missing returns above and does not use up the one run.
    m_filled = true;
    const Trash trash(m_trashFolder);
    // Taken once, so the operations lie apart by exactly the differences in the table.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // A failure is remembered rather than ending the loop; the remaining operations are still
    // built and recorded.
    bool complete = true;
    for (int index = 0; index < int(std::size(sampleAges)); ++index) {
        CleanOperation operation;
        operation.id = QUuid::createUuid();
        operation.date = now.addSecs(-sampleAges[index]);
        for (const SampleRecord &entry : sampleRecords) {
            if (entry.operation != index)
                continue;
            CleanRecord record;
            record.id = QUuid::createUuid();
            record.originalPath = Paths::join(m_home, QString::fromUtf8(entry.path));
            record.category = entry.category;
            record.size = entry.size;
            record.ruleID = QStringLiteral("sample.") + rawValue(entry.category);
            record.ruleTitle = QString::fromUtf8(entry.ruleTitle);
            record.state = entry.state;
            if (entry.failureReason)
                record.failureReason = QString::fromUtf8(entry.failureReason);
            switch (entry.state) {
            case S::trashed: {
                // The write stands left of && so that it runs even after an earlier failure. The
                // other way round, one failure would stop all later files from being written.
                complete = writeSmallFile(record.originalPath) && complete;
                // The file has to exist before it can be moved, and its new path is taken from the
                // result instead of being worked out here.
                const auto moved = trash.moveToTrash(record.originalPath);
                if (moved)
                    record.trashedPath = *moved;
                else
                    complete = false;
                // Only trashed records add to the total. The newest operation comes to
                // 1'396'300'000 bytes; its failed 3.1 GB film is left out.
                operation.bytes += record.size;
                break;
            }
            case S::restored:
                // The file is written straight to its original place without a trip through the
                // Trash, since the end state is the same.
                complete = writeSmallFile(record.originalPath) && complete;
                record.restoredPath = record.originalPath;
                break;
            case S::failed:
                // The item stayed where it was.
                complete = writeSmallFile(record.originalPath) && complete;
                record.failureTargetMissing = false;
                break;
            case S::unavailable:
                // Names a place in the Trash where fill puts no file: blob.db becomes
                // "files/blob.db" below the Trash folder.
                record.trashedPath =
                    Paths::join(m_trashFolder, QStringLiteral("files/") + QFileInfo(record.originalPath).fileName());
                record.failureReason = QStringLiteral("废纸篓里已找不到该项（可能已被清空）");
                break;
            // Removed for good: no file is written and no Trash path is set.
            case S::removed:
                break;
            }
            operation.records.append(record);
        }
        // Recorded after the inner loop, when the operation's records and byte total are complete.
        m_cleanController->recordOperation(operation);
    }
    return complete;
}

bool HistorySample::exists(const QString &path)
{
    // Uses the history page's own check, so a test and the page agree on what exists.
    return HistoryPage::itemExists(path);
}
