/*
 * Formats load, rates, temperatures and byte counts as short texts and crops a rendered label to
 * its visible pixels. The free functions do the work; PanelTexts passes QML values on to them
 * after turning undefined or non-numeric input into an absent reading. Bad numbers are caught
 * before any conversion to an integer.
 */
#include "ViewModels/PanelText.h"

#include "Foundation/MonitorFormat.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <limits>

namespace PanelText {

namespace {

const QString missingValue = QStringLiteral("—");

// Rounded half away from zero; nullopt when the value is too large for a whole number.
std::optional<qint64> roundedWhole(double value)
{
    // The limit lies just under 2^53, up to which a double holds every whole number, and well
    // inside the range llround can return.
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e15)
        return std::nullopt;
    return qint64(std::llround(value));
}

} // namespace

QString cpuPercentString(std::optional<double> idle)
{
    if (!idle || !std::isfinite(*idle))
        return missingValue;
    // The clamp covers shares outside 0…1: idle 1.2 gives -20 and shows as 0%.
    const qint64 load = std::clamp<qint64>(roundedWhole((1.0 - *idle) * 100.0).value_or(0), 0, 100);
    return QString::number(load) + QLatin1Char('%');
}

QString compactRateString(double bytesPerSecond)
{
    // Negated because NaN fails every ordered comparison and so lands here.
    if (!(bytesPerSecond >= 1000.0))
        return QStringLiteral("0");
    // Truncation keeps 999,999 at 999K, so 1000K never appears.
    if (bytesPerSecond < 1000000.0)
        return QString::number(qint64(bytesPerSecond / 1000.0)) + QLatin1Char('K');
    return QString::number(bytesPerSecond / 1000000.0, 'f', 1) + QLatin1Char('M');
}

QString panelTemperatureString(std::optional<double> celsius)
{
    if (!celsius)
        return missingValue;
    const std::optional<qint64> whole = roundedWhole(*celsius);
    if (!whole)
        return missingValue;
    return QString::number(*whole) + QStringLiteral("°C");
}

QImage trimMenuBarImage(const QImage &image)
{
    if (image.isNull() || image.depth() != 32)
        return image;
    const int width = image.width();
    const int height = image.height();
    // The box starts inside out, so the first visible pixel sets all four edges and maxX stays -1
    // if there is none.
    int minX = width, minY = height, maxX = -1, maxY = -1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (qAlpha(image.pixel(x, y)) > menuBarAlphaThreshold) {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
        }
    }
    if (maxX < 0)
        return image;
    // The edges are inclusive: columns 3 to 7 are 7 - 3 + 1 = 5 wide.
    QImage cropped = image.copy(minX, minY, maxX - minX + 1, maxY - minY + 1);
    if (cropped.isNull())
        return image;
    const qreal ratio = image.devicePixelRatio();
    cropped.setDevicePixelRatio(ratio > 0 ? ratio : 2.0);
    return cropped;
}

} // namespace PanelText

std::optional<double> PanelTexts::optionalNumber(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // NaN and infinity still count as numbers here; the formatting functions handle them.
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

QString PanelTexts::cpuPercent(const QVariant &idle) const
{
    return PanelText::cpuPercentString(optionalNumber(idle));
}

QString PanelTexts::compactRate(double bytesPerSecond) const
{
    return PanelText::compactRateString(bytesPerSecond);
}

QString PanelTexts::temperature(const QVariant &celsius) const
{
    return PanelText::panelTemperatureString(optionalNumber(celsius));
}

QString PanelTexts::compactBytes(double bytes) const
{
    if (!(bytes > 0))
        return compactByteString(0);
    // As a double the maximum rounds up to 2^64, which quint64 cannot hold, so the test must
    // include equality.
    if (bytes >= double(std::numeric_limits<quint64>::max()))
        return compactByteString(std::numeric_limits<quint64>::max());
    return compactByteString(quint64(bytes));
}
