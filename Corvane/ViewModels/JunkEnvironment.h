#pragma once

#include "Platform/SystemMetrics.h"
#include "Services/CleanJournal.h"
#include "Services/CleanerEngine.h"
#include "Services/OperationStore.h"
#include "Services/ScanEngine.h"

#include <QSet>
#include <QString>

#include <functional>

// What the junk scan, clean and history models are built from; tests replace parts of it.
// Each model reads its own fields.
struct JunkEnvironment
{
    // ScanController
    QString rulesPath = QStringLiteral(":/Rules.json");
    std::function<ScanEngine(const QString &home)> makeScanEngine; // empty: the standard engine
    std::function<VolumeInfo()> volumeInfo;                        // empty: the home volume
    // CleanController
    std::function<CleanerEngine(const QString &home)> makeCleaner; // empty: the standard engine
    std::function<QSet<QString>()> runningApps;                    // for plans; empty: the running applications
    // HistoryModel
    QString historyFileURL;                      // empty: OperationStore::defaultFileURL()
    OperationStore::Clock historyClock;          // empty: the wall clock
    OperationStore::AttributeProbe historyProbe; // empty: lstat
    QString homeTrashFolder;                     // for the recovery at start; empty: the user's
    CleanJournal::RemovalCheck journalRemovals;  // for the recovery at start; empty: flatpak on PATH

    static JunkEnvironment standard() { return {}; }
};
