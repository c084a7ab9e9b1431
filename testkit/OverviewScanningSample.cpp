/*
 * Holds the presenter in a scan that never advances: the clock is fixed nine seconds after
 * stageStart, and readScanState() returns the same progress on each call.
 */
#include "OverviewScanningSample.h"

namespace {

const QDateTime stageStart = QDateTime(QDate(2026, 5, 4), QTime(10, 0), Qt::UTC);

} // namespace

OverviewScanningSample::OverviewScanningSample(QObject *parent) : OverviewPresenter(parent)
{
    setClock([] { return stageStart.addSecs(9); });
    // Called here because a virtual call in the base constructor could not reach this class's
    // override.
    refreshState();
}

OverviewScanState OverviewScanningSample::readScanState() const
{
    ScanProgress progress;
    progress.completedRules = 5;
    progress.totalRules = 12;
    progress.currentRuleTitle = QStringLiteral("应用缓存");
    progress.visitedEntries = 1834;
    progress.stageStartedAt = stageStart;

    OverviewScanState state;
    state.phase = ScanController::Scanning;
    state.progress = progress;
    return state;
}
