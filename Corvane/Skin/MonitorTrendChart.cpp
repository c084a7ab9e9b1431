/*
 * Draws a line chart of monitor history with value and time labels. Points arrive from the feed
 * through setHistory(), which drops a history equal to the last one; the style setters meet in
 * restyle(). Both ways end in update(). paint() then measures the labels, gives them room, has
 * trendChartGeometry() place ticks and lines in the remaining rectangle, and draws the grid, the
 * labels and the lines in that order.
 */
#include "Skin/MonitorTrendChart.h"

#include "Skin/MonitorTrendGeometry.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Two missing values are equal, and so are two NaNs. With == alone a NaN would differ from itself,
// and an unchanged history would be repainted each time it came in.
bool sameOptional(const std::optional<double> &a, const std::optional<double> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || *a == *b || (std::isnan(*a) && std::isnan(*b));
}

bool samePoints(const QList<MonitorHistoryPoint> &a, const QList<MonitorHistoryPoint> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const MonitorHistoryPoint &p = a[i];
        const MonitorHistoryPoint &q = b[i];
        if (p.date != q.date || !sameOptional(p.cpu, q.cpu) || !sameOptional(p.memory, q.memory)
            || !sameOptional(p.download, q.download) || !sameOptional(p.upload, q.upload))
            return false;
    }
    return true;
}

// A run of one point has no line to stroke, so it becomes a dot. The pen outlines the dot too,
// which makes its radius 1.8 + 0.8 = 2.6. The brush is reset after it for the runs that follow.
void drawRuns(QPainter *painter, const QList<QList<QPointF>> &runs, const QColor &color)
{
    painter->setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    for (const QList<QPointF> &run : runs) {
        if (run.size() == 1) {
            painter->setBrush(color);
            painter->drawEllipse(run.first(), 1.8, 1.8);
            painter->setBrush(Qt::NoBrush);
            continue;
        }
        painter->drawPolyline(run.constData(), int(run.size()));
    }
}

} // namespace

MonitorTrendChart::MonitorTrendChart(QQuickItem *parent) : ImagePaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitHeight(140);
}

void MonitorTrendChart::setFeed(MonitorHistoryFeed *feed)
{
    if (feed == m_feed)
        return;
    // Without this the old feed would still trigger setHistory() after being replaced.
    disconnect(m_feedConnection);
    m_feed = feed;
    // A null feed leaves the last history in place and on screen.
    if (feed) {
        m_feedConnection = connect(feed, &MonitorHistoryFeed::changed, this, [this] { setHistory(m_feed->points()); });
        setHistory(feed->points());
    }
    emit feedChanged();
}

void MonitorTrendChart::setHistory(const QList<MonitorHistoryPoint> &history)
{
    if (samePoints(history, m_history))
        return;
    m_history = history;
    emit historyChanged();
    update();
}

void MonitorTrendChart::setTrend(const QString &trend)
{
    // An unknown name is ignored and the chart keeps its series.
    const auto parsed = fromRawValue<MonitorTrend>(trend);
    if (!parsed || *parsed == m_trend)
        return;
    m_trend = *parsed;
    restyle();
}

void MonitorTrendChart::setLineColor(const QColor &color)
{
    if (color != m_lineColor) {
        m_lineColor = color;
        restyle();
    }
}

void MonitorTrendChart::setSecondaryLineColor(const QColor &color)
{
    if (color != m_secondaryColor) {
        m_secondaryColor = color;
        restyle();
    }
}

void MonitorTrendChart::setGridColor(const QColor &color)
{
    if (color != m_gridColor) {
        m_gridColor = color;
        restyle();
    }
}

void MonitorTrendChart::setLabelColor(const QColor &color)
{
    if (color != m_labelColor) {
        m_labelColor = color;
        restyle();
    }
}

void MonitorTrendChart::setFontFamily(const QString &family)
{
    if (family != m_fontFamily) {
        m_fontFamily = family;
        restyle();
    }
}

void MonitorTrendChart::setFontPixelSize(int size)
{
    if (size != m_fontPixelSize) {
        m_fontPixelSize = size;
        restyle();
    }
}

// The series and all style properties share this one notification, so a change to one of them
// makes bindings on the others evaluate again.
void MonitorTrendChart::restyle()
{
    emit styleChanged();
    update();
}

void MonitorTrendChart::paint(QPainter *painter)
{
    ++m_paintCount;
    QFont font(m_fontFamily);
    // QFont needs a pixel size above 0, so 0 or less becomes 1.
    font.setPixelSize(std::max(1, m_fontPixelSize));
    painter->setFont(font);
    const QFontMetricsF metrics(font);

    // Room for the value labels on the left and the time labels below.
    const double upper = trendYUpperBound(m_history, m_trend);
    double labelWidth = 0;
    // Must ask for the same bound and the same count of 3 as trendChartGeometry() does, so that
    // the labels measured here are the ones drawn later.
    for (double value : trendTickValues(upper, 3))
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(trendValueText(m_trend, value)));
    const double labelHeight = metrics.height();
    // Half a label is left free above, because the top label is centred on its line. In a 200 by
    // 140 item with labels 30 wide and 12 high, the plot starts at (36, 6) and measures 160 by
    // 118. Its bottom is at 124, and the time labels fill 128 to 140.
    const QRectF plot(labelWidth + 6, labelHeight / 2, std::max(0.0, width() - labelWidth - 6 - 4),
                      std::max(0.0, height() - labelHeight / 2 - labelHeight - 4));
    const TrendChartGeometry geometry = trendChartGeometry(m_history, m_trend, plot);

    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(m_gridColor, 1));
    for (const TrendTick &tick : geometry.yTicks)
        painter->drawLine(QPointF(plot.left(), tick.position), QPointF(plot.right(), tick.position));
    // The line runs 3 past the plot as a tick mark towards its label.
    for (const TrendTick &tick : geometry.xTicks)
        painter->drawLine(QPointF(tick.position, plot.top()), QPointF(tick.position, plot.bottom() + 3));

    painter->setPen(m_labelColor);
    for (const TrendTick &tick : geometry.yTicks) {
        const QRectF box(0, tick.position - labelHeight / 2, labelWidth, labelHeight);
        painter->drawText(box, Qt::AlignRight | Qt::AlignVCenter, trendValueText(m_trend, tick.value));
    }
    for (const TrendTick &tick : geometry.xTicks) {
        const QString text =
            QDateTime::fromMSecsSinceEpoch(qint64(tick.value)).toLocalTime().toString(QStringLiteral("HH:mm:ss"));
        const double textWidth = metrics.horizontalAdvance(text);
        // Centres the label on its tick but keeps it in the item: with width 200 and text 48 wide,
        // a tick at 196 would start the text at 172, which becomes 152. The inner max keeps the
        // upper bound from falling below 0, which std::clamp does not allow.
        const double left = std::clamp(tick.position - textWidth / 2, 0.0, std::max(0.0, width() - textWidth));
        painter->drawText(QRectF(left, plot.bottom() + 4, textWidth, labelHeight), Qt::AlignCenter, text);
    }

    painter->save();
    // Points older than the time window lie left of the plot and are cut off here. The margin of 2
    // leaves room for the line's half width of 0.8 along the edges.
    painter->setClipRect(plot.adjusted(-2, -2, 2, 2));
    // Drawn first, so the primary line lies on top where they cross.
    drawRuns(painter, geometry.secondary, m_secondaryColor);
    drawRuns(painter, geometry.primary, m_lineColor);
    painter->restore();
    emit painted();
}
