/*
 * Stores the new points before signalling, so listeners read the current list.
 */
#include "Models/MonitorHistoryFeed.h"

void MonitorHistoryFeed::setPoints(const QList<MonitorHistoryPoint> &points)
{
    m_points = points;
    emit changed();
}
