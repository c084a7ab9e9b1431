#pragma once

#include "Models/AppSkin.h"

#include <QImage>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// Short texts and the image trim of the tray label and the drop-down panels. Pure functions;
// main thread or any thread.
namespace PanelText {

// "—" without a share; else the load (1 − idle) × 100 rounded (halves away from zero),
// clamped to 0…100, with "%". A share that is not finite counts as absent.
QString cpuPercentString(std::optional<double> idle);
// "0" below 1,000 (and for NaN); whole thousands truncated with "K" below 1,000,000; else
// millions as "%.1fM" with a "." whatever the locale.
QString compactRateString(double bytesPerSecond);
// "—" without a reading (or a reading that is not finite); else the rounded degrees with "°C".
QString panelTemperatureString(std::optional<double> celsius);

// Crops a rendered label to the box of its pixels whose alpha exceeds 24. The scale is the
// image's device pixel ratio (2 when that is not above 0), kept on the result so its size in
// points is the cropped pixel size divided by the scale. Returns `image` unchanged when it is
// not 32 bits per pixel, has no visible pixel, or the crop fails.
QImage trimMenuBarImage(const QImage &image);
inline constexpr int menuBarAlphaThreshold = 24;

} // namespace PanelText

// The helpers above for QML: `PanelTexts.cpuPercent(monitor.cpuIdle)`; an undefined value
// stands for an absent reading.
class PanelTexts : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString cpuPercent(const QVariant &idle) const;
    Q_INVOKABLE QString compactRate(double bytesPerSecond) const;
    Q_INVOKABLE QString temperature(const QVariant &celsius) const;
    // compactByteString of a signed count, negative counts as 0.
    Q_INVOKABLE QString compactBytes(double bytes) const;

    // An optional double from a QML value: undefined, null or a non-number is absent.
    static std::optional<double> optionalNumber(const QVariant &value);
};
