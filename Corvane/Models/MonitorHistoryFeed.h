#pragma once

#include "Models/MonitorRecords.h"

#include <QList>
#include <QObject>

// The trend history on its way from a presenter to its chart, kept out of QML values: the
// chart follows `changed` and reads `points()` in C++. A list handed through a QML property
// stays in a script wrapper until the next garbage collection, one copy for every second the
// monitor samples. Main thread only.
class MonitorHistoryFeed : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    const QList<MonitorHistoryPoint> &points() const { return m_points; }
    // Shares the list; `changed` follows every call, also with equal points.
    void setPoints(const QList<MonitorHistoryPoint> &points);

signals:
    void changed();

private:
    QList<MonitorHistoryPoint> m_points;
};
