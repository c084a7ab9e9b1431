#pragma once

#include "Platform/SystemAdapters.h"

#include <QColor>
#include <QObject>
#include <QPalette>

#include <optional>

class QDBusVariant;

// What the desktop says about its look: light or dark, the accent and window colours, and
// whether motion should be reduced. Sources, first that answers:
//   1. CORVANE_APPEARANCE=light|dark and CORVANE_REDUCE_MOTION=1|0 (tests, screenshots);
//   2. the freedesktop settings portal (org.freedesktop.appearance color-scheme,
//      org.gnome.desktop.interface enable-animations), followed while running;
//   3. the lightness of the application palette's window colour.
// Also holds the application-wide appearance: following the system or forced dark.
class Appearance : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool systemDark READ systemDark NOTIFY systemDarkChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool followsSystem READ followsSystem NOTIFY followsSystemChanged)

public:
    enum class Source { environment, portal, palette };

    // Created on first use, on the main thread, once a QGuiApplication exists.
    static Appearance *instance();

    bool systemDark() const { return m_systemDark; }
    Source schemeSource() const { return m_schemeSource; }
    bool reduceMotion() const { return m_reduceMotion; }

    // The desktop's accent (selection highlight) colour.
    QColor systemAccent() const;
    // The desktop's window background for a scheme; when the palette belongs to the other
    // scheme a neutral window colour of the asked scheme stands in.
    QColor systemWindow(bool dark) const;
    // Background of controls and lists (white in light, near black in dark).
    QColor systemControlBackground(bool dark) const;

    // Application-wide appearance: follow the system, or force dark (the palette of
    // dialogs and platform controls switches with it).
    bool followsSystem() const { return m_followsSystem; }
    void setFollowsSystem(bool follow);

    // Parsing of the outside values, for tests.
    static std::optional<bool> darkFromEnvironment(const QByteArray &value);
    static std::optional<bool> reduceMotionFromEnvironment(const QByteArray &value);
    // Portal color-scheme: 1 prefers dark, 2 prefers light, 0 (no preference) and others: none.
    static std::optional<bool> darkFromPortalScheme(uint value);
    static bool isDarkPalette(const QPalette &palette);
    static QPalette darkPalette();

signals:
    void systemDarkChanged();
    void reduceMotionChanged();
    void followsSystemChanged();
    // Accent or window colours of the desktop changed.
    void systemColorsChanged();

private slots:
    void portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    explicit Appearance(QObject *parent = nullptr);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void readPortal();
    void askPortal();
    void applyPortalValue(const QString &group, const QString &key, const QVariant &value);
    void setSystemDark(bool dark, Source source);
    void setReduceMotion(bool reduce);
    void systemPaletteChanged();

    QPalette m_systemPalette;
    bool m_systemDark = false;
    Source m_schemeSource = Source::palette;
    bool m_reduceMotion = false;
    bool m_reduceMotionFixed = false;
    bool m_followsSystem = true;
    bool m_applyingPalette = false;
};

// The application-wide appearance that the settings store asks for with the skin:
// follow the system, or force dark.
void applyApplicationAppearance(bool followSystem);

// The application object as the settings store sees it, for a Qt GUI application. The
// appearance goes to Appearance. The activation policy is the windows' taskbar presence:
// accessory takes every window with an entry of its own out of the taskbar and the window
// list at once (TaskbarPresence), regular brings them back; windows made later ask
// isAccessory() before they show. Activating raises the shown windows.
class DesktopApplicationAdapter : public ApplicationAdapter
{
public:
    void setActivationPolicy(bool accessory) override;
    bool isAccessory() const override { return m_accessory; }
    void activateIgnoringOtherApps() override;
    void setAppearance(bool followSystem) override { applyApplicationAppearance(followSystem); }

private:
    bool m_accessory = false;
};
