/*
 * Runs backup listings and Trash moves as background jobs and publishes their progress through
 * changed(). Each job raises its flag and clears both messages before it starts; its completion
 * updates the list, sets the outcome and lowers the flag. A listing and a move share the backup
 * list, so a move that ends during a listing leaves its id for the listing's completion to filter
 * by.
 */
#include "ViewModels/IPhoneBackupModel.h"

#include "Foundation/Background.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/HomeFolder.h"

IPhoneBackupModel::IPhoneBackupModel(QObject *parent) : IPhoneBackupModel(Environment{}, parent) { }

IPhoneBackupModel::IPhoneBackupModel(Environment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment))
{
    // Only what the caller left empty gets a default, so one function can be replaced while the
    // others stay real.
    if (m_environment.root.isEmpty())
        m_environment.root = IPhoneBackupStore::rootIn(HomeFolder::real());
    if (!m_environment.scan)
        m_environment.scan = IPhoneBackupStore::scan;
    if (!m_environment.move) {
        m_environment.move = [](const IPhoneBackup &backup, const QString &root, CleanJournal &journal) {
            return IPhoneBackupStore::moveToTrash(backup, root, Trash(), journal);
        };
    }
    if (!m_environment.now)
        m_environment.now = [] { return QDateTime::currentDateTimeUtc(); };
}

IPhoneBackupModel::IPhoneBackupModel(Environment environment, const InitialState &initial, QObject *parent)
    : IPhoneBackupModel(std::move(environment), parent)
{
    m_backups = initial.backups;
    m_hasScanned = initial.hasScanned;
    m_isScanning = initial.isScanning;
    m_isDeleting = initial.isDeleting;
    m_errorMessage = initial.errorMessage;
    m_lastMessage = initial.lastMessage;
}

IPhoneBackupModel::~IPhoneBackupModel()
{
    // The running job shares ownership of the token, so it can still poll it after this model is
    // gone.
    if (m_scanToken)
        m_scanToken->cancel();
}

void IPhoneBackupModel::scanIfNeeded()
{
    // A listing that ended incomplete does not set m_hasScanned, so the next call here lists
    // again.
    if (m_hasScanned || m_isScanning)
        return;
    scan();
}

void IPhoneBackupModel::scan()
{
    if (m_isScanning)
        return;
    m_isScanning = true;
    m_errorMessage.reset();
    m_lastMessage.reset();
    m_movedDuringScan.clear();
    m_scanToken = CancellationToken::make();
    emit changed();
    // The job works on copies of the function, the root and the token and never touches the model,
    // which may be destroyed while it runs.
    Background::runInBackground(
        this,
        [scan = m_environment.scan, root = m_environment.root, token = m_scanToken] {
            return scan(root, [token] { return token->isCancelled(); });
        },
        [this](const IPhoneBackupScanResult &result) {
            // The listing may have read a backup before a move took it away; without this filter
            // the finished listing would put it back.
            QList<IPhoneBackup> found;
            for (const IPhoneBackup &backup : result.backups) {
                if (!m_movedDuringScan.contains(backup.id))
                    found.append(backup);
            }
            m_movedDuringScan.clear();
            m_scanToken.reset();
            m_backups = std::move(found);
            // Set only, never cleared: an incomplete listing after a complete one leaves it true.
            if (result.isComplete)
                m_hasScanned = true;
            m_errorMessage = result.errorMessage;
            m_isScanning = false;
            // Tests what the listing read, not the filtered list: if its only backup was moved
            // meanwhile, the message from that move stays in place.
            if (result.isComplete && result.rootExists && !result.errorMessage && result.backups.isEmpty())
                m_lastMessage = localizedText(QStringLiteral("没有发现本地 iPhone / iPad 备份。"));
            emit changed();
        },
        Background::userInitiated);
}

void IPhoneBackupModel::refuse(const QString &message)
{
    m_errorMessage = message;
    emit changed();
}

bool IPhoneBackupModel::moveToTrash(const IPhoneBackup &backup, const JournaledMove &move)
{
    // Returns before touching any state, so the running move keeps its flag and messages.
    if (m_isDeleting)
        return false;
    m_isDeleting = true;
    m_errorMessage.reset();
    m_lastMessage.reset();
    emit changed();
    Background::runInBackground(
        this,
        [trash = m_environment.move, root = m_environment.root, backup, move] {
            MoveResult result = trash(backup, root, move.journal());
            // Handed over here, so that the history gets it whether this model lives or not;
            // a failed move moved nothing.
            move.finish(result ? result.value() : CleanOperation());
            return result;
        },
        [this, backup](const MoveResult &result) {
            m_isDeleting = false;
            if (!result) {
                m_errorMessage = result.error().errorDescription();
                emit changed();
                return;
            }
            // With no listing running there is nothing to filter later, and scan() empties the set
            // before the next one.
            if (m_isScanning)
                m_movedDuringScan.insert(backup.id);
            m_backups.removeIf([&backup](const IPhoneBackup &b) { return b.id == backup.id; });
            m_lastMessage = formatText(localizedText(QStringLiteral("已将「%@」移到废纸篓。")), {backup.deviceName});
            emit changed();
        },
        Background::userInitiated);
    return true;
}
