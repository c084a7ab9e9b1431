/*
 * Hands QML a set of opaque colours as read-only properties of a singleton, with each property
 * backed by a static getter that builds its QColor on every call. There is no state, so C++ code
 * can call the getters without an instance. The properties are CONSTANT: bindings get no change
 * signal, and a getter that began to vary at run time would leave them stale.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The fixed colours of the cyberpunk and eva sidebar (the overview colours of those skins).
class SidebarPalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor cyberpunkPink READ cyberpunkPink CONSTANT)
    Q_PROPERTY(QColor cyberpunkYellow READ cyberpunkYellow CONSTANT)
    Q_PROPERTY(QColor cyberpunkCyan READ cyberpunkCyan CONSTANT)
    Q_PROPERTY(QColor cyberpunkPanel READ cyberpunkPanel CONSTANT)
    Q_PROPERTY(QColor evaOrange READ evaOrange CONSTANT)
    Q_PROPERTY(QColor evaGreen READ evaGreen CONSTANT)
    Q_PROPERTY(QColor evaRed READ evaRed CONSTANT)
    Q_PROPERTY(QColor evaPanel READ evaPanel CONSTANT)
    Q_PROPERTY(QColor evaBackground READ evaBackground CONSTANT)

public:
    explicit SidebarPalette(QObject *parent = nullptr) : QObject(parent) { }

    static QColor cyberpunkPink() { return QColor::fromRgbF(1.0f, 0.32f, 0.41f); }
    static QColor cyberpunkYellow() { return QColor::fromRgbF(0.96f, 0.93f, 0.21f); }
    static QColor cyberpunkCyan() { return QColor::fromRgbF(0.39f, 0.89f, 0.93f); }
    // Channels are fractions from 0 to 1, not bytes: 0.094, 0.059, 0.075 is about 24, 15, 19 out
    // of 255.
    static QColor cyberpunkPanel() { return QColor::fromRgbF(0.094f, 0.059f, 0.075f); }
    static QColor evaOrange() { return QColor::fromRgbF(1.0f, 0.49f, 0.09f); }
    static QColor evaGreen() { return QColor::fromRgbF(0.66f, 0.79f, 0.29f); }
    static QColor evaRed() { return QColor::fromRgbF(0.94f, 0.33f, 0.2f); }
    static QColor evaPanel() { return QColor::fromRgbF(0.078f, 0.071f, 0.051f); }
    static QColor evaBackground() { return QColor::fromRgbF(0.027f, 0.043f, 0.035f); }
};
