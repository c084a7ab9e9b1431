/*
 * Gives an IPhoneBackupModel invented backups and callbacks that count their calls and touch no
 * disk. The state name decides both what the model shows at first and what a later scan returns.
 * Each rebuild makes a fresh Script, which the callbacks share with the preview for the counters
 * and the failure switch. The first model is built in componentComplete, so properties set in QML
 * before then cause a single build.
 */
#include "IPhoneBackupPreview.h"

#include <QMetaObject>
#include <QTimeZone>
#include <QUuid>

// State shared with the model's callbacks, kept alive by them if the preview goes first. The
// members are atomic so that callbacks on another thread can change them while the preview reads.
struct IPhoneBackupPreview::Script
{
    std::atomic<int> scans = 0;
    std::atomic<int> moves = 0;
    std::atomic<bool> failMoves = false;
    QPointer<IPhoneBackupPreview> owner;

    void count()
    {
        // Queued, so the signal goes out from the preview's event loop and not from inside a
        // callback. Callers raise their counter first, so a handler reads the new value.
        QMetaObject::invokeMethod(
            owner,
            [owner = owner] {
                if (owner)
                    emit owner->counted();
            },
            Qt::QueuedConnection);
    }
};

namespace {

const QString root = QStringLiteral("/home/me/Library/Application Support/MobileSync/Backup");

// A null model or version and a negative `daysAgo` leave their fields unset, as for the unknown
// device.
IPhoneBackup sample(const char *id, const char *name, const char *model, const char *version, qint64 daysAgo,
                    qint64 bytes, bool encrypted)
{
    IPhoneBackup b;
    b.id = QString::fromLatin1(id);
    b.url = root + QLatin1Char('/') + b.id;
    b.deviceName = QString::fromUtf8(name);
    if (model)
        b.model = QString::fromUtf8(model);
    if (version)
        b.osVersion = QString::fromLatin1(version);
    // Two days ago means 2 × 86'400 + 3 × 3'600 = 183'600 seconds before sampleNow: 27 February at
    // 07:00, unless the zone changes its clocks in between.
    if (daysAgo >= 0)
        b.lastBackup = IPhoneBackupPreview::sampleNow().addSecs(-daysAgo * 86'400 - 3'600 * 3);
    b.bytes = bytes;
    b.isEncrypted = encrypted;
    return b;
}

} // namespace

QDateTime IPhoneBackupPreview::sampleNow()
{
    // A fixed moment keeps the ages the same from run to run, and the system's zone makes the
    // clock read 10:00 wherever it runs.
    return QDateTime(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::systemTimeZone());
}

QList<IPhoneBackup> IPhoneBackupPreview::sampleBackups(const QString &state)
{
    if (state == QLatin1String("backups")) {
        return {
            sample("00008110-001A2B3C4D5E6F70", "林雨的 iPhone", "iPhone 15 Pro", "17.5.1", 2, 86'400'000'000, true),
            sample("00008030-000E1D2C3B4A5968", "林雨的 iPad", "iPad13,4", "17.4", 45, 31'200'000'000, true),
            sample("00008101-0011223344556677", "工作手机", "iPhone 13 mini", "16.7.8", 6, 12'800'000'000, false),
            sample("a1b2c3d4e5f60718293a4b5c6d7e8f9012345678", "未知设备", nullptr, nullptr, -1, 2'400'000'000, false),
        };
    }
    if (state == QLatin1String("allGood")) {
        return {
            sample("00008110-001A2B3C4D5E6F70", "林雨的 iPhone", "iPhone 15 Pro", "17.5.1", 1, 64'000'000'000, true),
            sample("00008030-000E1D2C3B4A5968", "林雨的 iPad", "iPad13,4", "17.4", 9, 21'000'000'000, true),
        };
    }
    // Any other state has no backups; rebuild maps "scanning" to "backups" before asking.
    return {};
}

// The Script exists from the start, so failMoves and the counters work before the first build.
IPhoneBackupPreview::IPhoneBackupPreview(QObject *parent) : QObject(parent), m_script(std::make_shared<Script>()) { }

IPhoneBackupPreview::~IPhoneBackupPreview()
{
    // Deleted here, while the members still exist; left to the QObject base, the model would go
    // after them.
    delete m_model;
}

void IPhoneBackupPreview::componentComplete()
{
    m_complete = true;
    rebuild();
}

void IPhoneBackupPreview::setState(const QString &state)
{
    if (m_state == state)
        return;
    m_state = state;
    // Before completion the state is only stored, and componentComplete builds from it.
    if (m_complete)
        rebuild();
}

bool IPhoneBackupPreview::failMoves() const
{
    return m_script->failMoves;
}

void IPhoneBackupPreview::setFailMoves(bool fail)
{
    if (m_script->failMoves == fail)
        return;
    // Changes the Script in use, so the present model's next move obeys it without a rebuild.
    m_script->failMoves = fail;
    emit changed();
}

int IPhoneBackupPreview::scanCount() const
{
    return m_script->scans;
}

int IPhoneBackupPreview::moveCount() const
{
    return m_script->moves;
}

void IPhoneBackupPreview::rebuild()
{
    delete m_model;
    // The failure switch is carried over to the new Script, while both counters start again at
    // zero.
    const bool failing = m_script->failMoves;
    m_script = std::make_shared<Script>();
    m_script->owner = this;
    m_script->failMoves = failing;
    // The callbacks hold this Script and not the member, so a late call from an old model does not
    // count towards the new one.
    const std::shared_ptr<Script> script = m_script;

    IPhoneBackupModel::InitialState initial;
    // A model shown as scanning still needs a result if a scan is run, so it gets the "backups"
    // list.
    const QString listed = m_state == QLatin1String("scanning") ? QStringLiteral("backups") : m_state;
    if (m_state == QLatin1String("scanning")) {
        initial.isScanning = true;
    } else if (m_state == QLatin1String("failed")) {
        initial.hasScanned = true;
        initial.errorMessage = QStringLiteral("无法读取备份目录，请检查文件夹的访问权限。");
    } else if (m_state == QLatin1String("empty")) {
        initial.hasScanned = true;
        initial.lastMessage = QStringLiteral("没有发现本地 iPhone / iPad 备份。");
    } else if (m_state != QLatin1String("fresh")) {
        initial.hasScanned = true;
        initial.backups = sampleBackups(m_state);
    }

    IPhoneBackupModel::Environment environment;
    environment.root = root;
    environment.now = [] { return sampleNow(); };
    environment.scan = [script, listed](const QString &, const std::function<bool()> &) {
        ++script->scans;
        script->count();
        IPhoneBackupScanResult result;
        // Scanning in the "fresh" state reports that the backup folder does not exist.
        result.rootExists = listed != QLatin1String("fresh");
        if (listed == QLatin1String("failed"))
            result.errorMessage = QStringLiteral("无法读取备份目录，请检查文件夹的访问权限。");
        else
            result.backups = sampleBackups(listed);
        return result;
    };
    environment.move = [script](const IPhoneBackup &backup, const QString &,
                                CleanJournal &) -> IPhoneBackupModel::MoveResult {
        // Counted before the failure check, so refused moves are included.
        ++script->moves;
        script->count();
        if (script->failMoves)
            return Unexpected{IPhoneBackupStoreError{IPhoneBackupStoreError::Kind::invalidPath, {}}};
        // Describes a finished move to the Trash, with path, size and operation total all taken
        // from the backup; no file is moved.
        CleanRecord record;
        record.id = QUuid::createUuid();
        record.originalPath = backup.url;
        record.trashedPath = QStringLiteral("/home/me/.local/share/Trash/files/") + backup.id;
        record.size = backup.bytes;
        record.ruleID = QStringLiteral("iphone.backup");
        record.category = JunkCategory::bigFile;
        record.ruleTitle = QStringLiteral("iPhone 备份");
        record.displayName = backup.deviceName;
        CleanOperation operation;
        operation.id = QUuid::createUuid();
        operation.date = sampleNow();
        operation.records = {record};
        operation.bytes = backup.bytes;
        return operation;
    };
    m_model = new IPhoneBackupModel(std::move(environment), initial, this);
    emit changed();
    // The new Script put the counters back to zero, so bindings on them must be read again.
    emit counted();
}
