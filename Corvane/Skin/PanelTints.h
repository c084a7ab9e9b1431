#pragma once

#include "Models/AppSkin.h"

#include <QColor>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class SkinPalette;

// Colours of the drop-down panels' metrics: classic uses the desktop's named colours, every
// other skin its accent, with a warning red of its own and the CPU temperature in green,
// orange or red. Main thread.
namespace PanelTint {

// The desktop's yellow in a scheme (power).
QColor systemYellow(bool dark);
// The warning colour of the other skins: cyberpunk's magenta-red, everyone else's red.
QColor warningRed(AppSkin skin);
// Classic: `base` whatever `warning` is. Other skins: the warning red, or `accent` without one.
QColor warningTint(AppSkin skin, const QColor &base, const QColor &accent, bool warning);

} // namespace PanelTint

// `PanelTints.metric("storage", Skin.palette, monitor.isDiskLow)` and friends.
class PanelTints : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // metric: "cpu", "memory", "network", "storage", "power", "powerChip".
    Q_INVOKABLE QColor metric(const QString &metric, SkinPalette *palette, bool diskLow) const;
    // Secondary without a reading, red from 90, orange from 80, else green (classic) or accent.
    Q_INVOKABLE QColor temperature(const QVariant &celsius, SkinPalette *palette) const;
    Q_INVOKABLE QColor warning(SkinPalette *palette, const QColor &base, bool warning) const;
    Q_INVOKABLE QColor yellow(SkinPalette *palette) const;

    // The classic quick-scan button in the light or the dark appearance: its label, the top and
    // bottom of its gradient, its rim, the wash while hovered and its shadow.
    Q_INVOKABLE QColor scanButtonLabel(bool dark) const;
    Q_INVOKABLE QColor scanButtonTop(bool dark) const;
    Q_INVOKABLE QColor scanButtonBottom(bool dark) const;
    Q_INVOKABLE QColor scanButtonRim(bool dark) const;
    Q_INVOKABLE QColor scanButtonHover() const;
    Q_INVOKABLE QColor scanButtonShadow() const;
};
