#pragma once

#include "Platform/Gui/ImagePaintedItem.h"

#include "Models/MonitorHistoryFeed.h"
#include "Models/MonitorRecords.h"
#include "Models/MonitorTrend.h"

#include <QColor>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The monitor's 60-second line chart of one series (with the upload line for network):
// grid lines and value labels on the leading side, time labels below. Drawn once into a
// cached image and drawn again only when the history, the series, a colour, the font or
// the size changed; assigning an equal history repaints nothing.
class MonitorTrendChart : public ImagePaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    // Where the points come from (MonitorModulesPresenter.historyFeed); the chart follows it.
    Q_PROPERTY(MonitorHistoryFeed *feed READ feed WRITE setFeed NOTIFY feedChanged)
    Q_PROPERTY(QString trend READ trend WRITE setTrend NOTIFY styleChanged)
    Q_PROPERTY(QColor lineColor MEMBER m_lineColor WRITE setLineColor NOTIFY styleChanged)
    Q_PROPERTY(QColor secondaryLineColor MEMBER m_secondaryColor WRITE setSecondaryLineColor NOTIFY styleChanged)
    Q_PROPERTY(QColor gridColor MEMBER m_gridColor WRITE setGridColor NOTIFY styleChanged)
    Q_PROPERTY(QColor labelColor MEMBER m_labelColor WRITE setLabelColor NOTIFY styleChanged)
    Q_PROPERTY(QString fontFamily MEMBER m_fontFamily WRITE setFontFamily NOTIFY styleChanged)
    Q_PROPERTY(int fontPixelSize MEMBER m_fontPixelSize WRITE setFontPixelSize NOTIFY styleChanged)
    // How often the chart was drawn (tests).
    Q_PROPERTY(int paintCount READ paintCount NOTIFY painted)

public:
    explicit MonitorTrendChart(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;

    MonitorHistoryFeed *feed() const { return m_feed; }
    void setFeed(MonitorHistoryFeed *feed);
    const QList<MonitorHistoryPoint> &history() const { return m_history; }
    void setHistory(const QList<MonitorHistoryPoint> &history);
    QString trend() const { return rawValue(m_trend); }
    void setTrend(const QString &trend);
    void setLineColor(const QColor &color);
    void setSecondaryLineColor(const QColor &color);
    void setGridColor(const QColor &color);
    void setLabelColor(const QColor &color);
    void setFontFamily(const QString &family);
    void setFontPixelSize(int size);
    int paintCount() const { return m_paintCount; }

signals:
    void feedChanged();
    void historyChanged();
    void styleChanged();
    void painted();

private:
    void restyle();

    QPointer<MonitorHistoryFeed> m_feed;
    QMetaObject::Connection m_feedConnection;
    QList<MonitorHistoryPoint> m_history;
    MonitorTrend m_trend = MonitorTrend::cpu;
    QColor m_lineColor = Qt::blue;
    QColor m_secondaryColor = QColor(255, 149, 0);
    QColor m_gridColor = QColor(0, 0, 0, 30);
    QColor m_labelColor = Qt::gray;
    QString m_fontFamily;
    int m_fontPixelSize = 10;
    int m_paintCount = 0;
};
