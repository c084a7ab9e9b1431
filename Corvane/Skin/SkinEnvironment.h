#pragma once

#include "Models/AppSkin.h"
#include "Skin/SkinPalette.h"
#include "Skin/SkinStyle.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The skin in force for one window, and every item's view of it.
//
// A window sets it:   Window { Skin.skin: settings.appSkin }
// Items read it:      color: Skin.palette.accent;  visible: !Skin.style.isClassic
//
// An item resolves the values of the window it is shown in, and follows when it moves to
// another window; an item taken out of its window keeps that window's values until it enters
// another, and one that was never in a window sees classic. A plain object (a gradient stop,
// a model declared inside an item) sees what its nearest enclosing item sees. The colour scheme of a window
// follows from its skin (precision light, classic the system's, the others dark); tests and
// screenshots may pin the system side per window with `systemDark` and `reduceMotion`.
class SkinEnvironment : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

    Q_PROPERTY(QString skin READ skin WRITE setSkin NOTIFY skinChanged)
    Q_PROPERTY(bool isClassic READ isClassic NOTIFY skinChanged)
    Q_PROPERTY(SkinStyle *style READ style NOTIFY skinChanged)
    Q_PROPERTY(SkinPalette *palette READ palette NOTIFY paletteChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY paletteChanged)
    Q_PROPERTY(QString colorScheme READ colorSchemeName NOTIFY paletteChanged)
    Q_PROPERTY(bool systemDark READ systemDark WRITE setSystemDark RESET resetSystemDark NOTIFY paletteChanged)
    Q_PROPERTY(
        bool reduceMotion READ reduceMotion WRITE setReduceMotion RESET resetReduceMotion NOTIFY reduceMotionChanged)

public:
    explicit SkinEnvironment(QObject *owner);

    // Written on a window only; an item's value comes from its window.
    QString skin() const { return rawValue(appSkin()); }
    void setSkin(const QString &name);
    AppSkin appSkin() const;
    void setAppSkin(AppSkin skin);

    bool isClassic() const { return appSkin() == AppSkin::classic; }
    SkinStyle *style() const;
    SkinPalette *palette() const;
    bool dark() const;
    QString colorSchemeName() const { return dark() ? QStringLiteral("dark") : QStringLiteral("light"); }

    bool systemDark() const;
    void setSystemDark(bool dark);
    void resetSystemDark();
    bool reduceMotion() const;
    void setReduceMotion(bool reduce);
    void resetReduceMotion();

    // The environment of a window (created on first use) and of any object.
    static SkinEnvironment *forWindow(QQuickWindow *window);
    static SkinEnvironment *of(QObject *object);

signals:
    void skinChanged();
    void paletteChanged();
    void reduceMotionChanged();

private:
    bool isWindowEnvironment() const { return m_window != nullptr; }
    void attachToWindow(QQuickWindow *window);
    void follow(SkinEnvironment *source);
    // What the properties read; a change of source signals only what differs.
    struct Values
    {
        AppSkin skin;
        SkinPalette *palette;
        bool systemDark;
        bool reduceMotion;
    };
    Values values() const;
    void emitChangesSince(const Values &before);

    QPointer<QQuickWindow> m_window;    // set when this environment belongs to a window
    QPointer<QQuickItem> m_item;        // set when it belongs to an item
    QPointer<SkinEnvironment> m_source; // what an item or object follows
    AppSkin m_skin = AppSkin::classic;
    std::optional<bool> m_systemDark;
    std::optional<bool> m_reduceMotion;
};

// The attaching type: `Skin.skin`, `Skin.palette`, `Skin.style` … on any window or item.
class Skin : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Skin is an attached property")
    QML_ATTACHED(SkinEnvironment)

public:
    static SkinEnvironment *qmlAttachedProperties(QObject *object) { return new SkinEnvironment(object); }
};
