#pragma once

#include "Foundation/CancellationToken.h"
#include "Foundation/Expected.h"
#include "Models/CleanRecord.h"
#include "Models/IPhoneBackup.h"
#include "Services/IPhoneBackupStore.h"
#include "ViewModels/JournaledMove.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

// The model of the device backups page, kept by the window for its whole life: the backups
// below the backup root, listed and moved to the Trash one at a time on the pool.
//
// Main thread only. Listings do not overlap, moves do not overlap; a listing and a move may
// run together. A backup moved while a listing runs is not brought back by that listing. A
// listing stopped before its end (the model going away) is never taken as complete: it
// leaves `hasScanned` as it was and reports nothing found. Nothing polls by itself.
class IPhoneBackupModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The window keeps the backups model.")

public:
    using MoveResult = Expected<CleanOperation, IPhoneBackupStoreError>;

    // What the model works with; the functions run on a pool thread. Tests replace them.
    struct Environment
    {
        QString root; // empty: the backup root below HomeFolder::real()
        std::function<IPhoneBackupScanResult(const QString &root, const std::function<bool()> &isCancelled)> scan;
        std::function<MoveResult(const IPhoneBackup &backup, const QString &root, CleanJournal &journal)> move;
        std::function<QDateTime()> now; // main thread
    };

    // Where a model starts (previews).
    struct InitialState
    {
        QList<IPhoneBackup> backups;
        bool hasScanned = false;
        bool isScanning = false;
        bool isDeleting = false;
        std::optional<QString> errorMessage;
        std::optional<QString> lastMessage;
    };

    explicit IPhoneBackupModel(QObject *parent = nullptr);
    explicit IPhoneBackupModel(Environment environment, QObject *parent = nullptr);
    IPhoneBackupModel(Environment environment, const InitialState &initial, QObject *parent = nullptr);
    // Stops a running listing.
    ~IPhoneBackupModel() override;

    const QString &root() const { return m_environment.root; }
    const QList<IPhoneBackup> &backups() const { return m_backups; }
    bool isScanning() const { return m_isScanning; }
    bool isDeleting() const { return m_isDeleting; }
    bool hasScanned() const { return m_hasScanned; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    const std::optional<QString> &lastMessage() const { return m_lastMessage; }
    QDateTime now() const { return m_environment.now(); }

    qint64 totalBytes() const { return IPhoneBackups::totalBytes(m_backups); }
    int encryptedCount() const { return IPhoneBackups::encryptedCount(m_backups); }
    std::optional<QDateTime> latestBackupDate() const { return IPhoneBackups::latestBackupDate(m_backups); }

    // Lists unless a listing has completed or one runs.
    void scanIfNeeded();
    // Lists afresh unless a listing runs; clears both messages first.
    void scan();
    // Moves one backup to the Trash through `move` unless a move runs (then false): its record
    // reaches the journal ahead of the move, and the operation the history (before the backup
    // leaves the list); on failure the list stays as it is and the move is abandoned.
    bool moveToTrash(const IPhoneBackup &backup, const JournaledMove &move);
    // Shows why a move may not start (the history cannot take it).
    void refuse(const QString &message);

signals:
    // Any published value changed; once per step.
    void changed();

private:
    Environment m_environment;
    QList<IPhoneBackup> m_backups;
    bool m_isScanning = false;
    bool m_isDeleting = false;
    bool m_hasScanned = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_lastMessage;
    std::shared_ptr<CancellationToken> m_scanToken;
    // Backups moved to the Trash since the running listing started.
    QSet<QString> m_movedDuringScan;
};
