/*
 * Declares the settings object that the interface binds to and that scans take their configuration
 * from. Many settings have two faces over one member: typed accessors for C++ and a text, list or
 * map form for the properties, whose writers convert and then call the typed setter. Both faces
 * share one change signal, so a change made through either reaches all bindings. The login error
 * is the exception among the properties, being read-only and produced by the class itself.
 */
#pragma once

#include "Models/AppSkin.h"
#include "Models/MonitorEnums.h"
#include "Models/ScanSettings.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>

#include <optional>

// A forward declaration is enough, as this header only holds and returns a reference.
class UserDefaults;

// The user's settings, each kept as its own "settings." key in the user defaults. Read once
// at creation; every assignment writes its key back, then performs the setting's side effect.
// C++ callers use the typed accessors; QML binds the text-typed properties.
class AppSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int largeFileThresholdMB READ largeFileThresholdMB WRITE setLargeFileThresholdMB NOTIFY
                   largeFileThresholdMBChanged)
    Q_PROPERTY(
        int largeFileMinAgeDays READ largeFileMinAgeDays WRITE setLargeFileMinAgeDays NOTIFY largeFileMinAgeDaysChanged)
    Q_PROPERTY(
        QStringList largeFileRoots READ largeFileRootTexts WRITE setLargeFileRootTexts NOTIFY largeFileRootsChanged)
    Q_PROPERTY(QStringList duplicateRoots READ duplicateRoots WRITE setDuplicateRoots NOTIFY duplicateRootsChanged)
    Q_PROPERTY(bool scanAppLeftovers READ scanAppLeftovers WRITE setScanAppLeftovers NOTIFY scanAppLeftoversChanged)
    Q_PROPERTY(bool includeContainers READ includeContainers WRITE setIncludeContainers NOTIFY includeContainersChanged)
    Q_PROPERTY(bool menuBarOnly READ menuBarOnly WRITE setMenuBarOnly NOTIFY menuBarOnlyChanged)
    Q_PROPERTY(bool diskAlertEnabled READ diskAlertEnabled WRITE setDiskAlertEnabled NOTIFY diskAlertEnabledChanged)
    Q_PROPERTY(int diskAlertThresholdGB READ diskAlertThresholdGB WRITE setDiskAlertThresholdGB NOTIFY
                   diskAlertThresholdGBChanged)
    Q_PROPERTY(bool launchAtLogin READ launchAtLogin WRITE setLaunchAtLogin NOTIFY launchAtLoginChanged)
    Q_PROPERTY(QString launchAtLoginError READ launchAtLoginErrorText NOTIFY launchAtLoginErrorChanged)
    Q_PROPERTY(QString panelStyle READ panelStyleText WRITE setPanelStyleText NOTIFY panelStyleChanged)
    Q_PROPERTY(QString appSkin READ appSkinText WRITE setAppSkinText NOTIFY appSkinChanged)
    Q_PROPERTY(QString menuBarMetric READ menuBarMetricText WRITE setMenuBarMetricText NOTIFY menuBarMetricChanged)
    Q_PROPERTY(
        QVariantList customScanRules READ customScanRuleMaps WRITE setCustomScanRuleMaps NOTIFY customScanRulesChanged)
    Q_PROPERTY(
        QVariantList scanExclusions READ scanExclusionMaps WRITE setScanExclusionMaps NOTIFY scanExclusionsChanged)
    Q_PROPERTY(QStringList disabledBuiltinRules READ disabledBuiltinRuleList WRITE setDisabledBuiltinRuleList NOTIFY
                   disabledBuiltinRulesChanged)
    // Rules that are off by default and switched on; kept apart from the disabled list.
    Q_PROPERTY(QStringList enabledOptionalRules READ enabledOptionalRuleList NOTIFY enabledOptionalRulesChanged)
    Q_PROPERTY(QStringList menuBarMonitorModules READ menuBarMonitorModuleTexts WRITE setMenuBarMonitorModuleTexts
                   NOTIFY menuBarMonitorModulesChanged)

public:
    // Keeps a reference to the defaults, so they must outlive this object. Reading and the first
    // application of the appearance happen here, which means the application adapter must already
    // be in place for the skin to take effect at start.
    explicit AppSettings(UserDefaults &defaults, QObject *parent = nullptr);

    // Hands out the same store the setters write to. Changing one of the settings keys through it
    // bypasses the members and the signals.
    UserDefaults &defaults() const { return m_defaults; }

    int largeFileThresholdMB() const { return m_largeFileThresholdMB; }
    void setLargeFileThresholdMB(int value);
    int largeFileMinAgeDays() const { return m_largeFileMinAgeDays; }
    void setLargeFileMinAgeDays(int value);
    // Returns a copy, as the other container getters do; editing it has no effect until it is
    // passed to the setter.
    QSet<LargeFileRoot> largeFileRootSet() const { return m_largeFileRoots; }
    void setLargeFileRootSet(const QSet<LargeFileRoot> &roots);
    QStringList duplicateRoots() const { return m_duplicateRoots; }
    void setDuplicateRoots(const QStringList &roots);
    bool scanAppLeftovers() const { return m_scanAppLeftovers; }
    void setScanAppLeftovers(bool value);
    bool includeContainers() const { return m_includeContainers; }
    void setIncludeContainers(bool value);
    bool menuBarOnly() const { return m_menuBarOnly; }
    void setMenuBarOnly(bool value);
    bool diskAlertEnabled() const { return m_diskAlertEnabled; }
    void setDiskAlertEnabled(bool value);
    int diskAlertThresholdGB() const { return m_diskAlertThresholdGB; }
    void setDiskAlertThresholdGB(int value);
    bool launchAtLogin() const { return m_launchAtLogin; }
    // Contacts the login service before returning. After a failure the value read back can differ
    // from the one passed, and launchAtLoginError then holds the reason.
    void setLaunchAtLogin(bool value);
    // Holds nothing when the last attempt succeeded or none was made since this object was
    // created.
    std::optional<QString> launchAtLoginError() const { return m_launchAtLoginError; }
    // True only while the value is being corrected after a failed attempt. A slot on
    // launchAtLoginChanged can use it to tell that correction from a change made by a caller.
    bool isSyncingLaunchAtLogin() const { return m_isSyncingLaunchAtLogin; }
    PanelStyle panelStyle() const { return m_panelStyle; }
    void setPanelStyle(PanelStyle value);
    AppSkin appSkin() const { return m_appSkin; }
    void setAppSkin(AppSkin value);
    MenuBarMetric menuBarMetric() const { return m_menuBarMetric; }
    void setMenuBarMetric(MenuBarMetric value);
    QList<CustomScanRule> customScanRules() const { return m_customScanRules; }
    void setCustomScanRules(const QList<CustomScanRule> &rules);
    QList<ScanExclusion> scanExclusions() const { return m_scanExclusions; }
    void setScanExclusions(const QList<ScanExclusion> &exclusions);
    QSet<QString> disabledBuiltinRules() const { return m_disabledBuiltinRules; }
    // No set-to-set check is made: an identifier may stand in this set and in the disabled one,
    // and both go to the scan as they are.
    QSet<QString> enabledOptionalRules() const { return m_enabledOptionalRules; }
    void setEnabledOptionalRules(const QSet<QString> &ids);
    QStringList enabledOptionalRuleList() const;
    void setDisabledBuiltinRules(const QSet<QString> &ids);
    QSet<MonitorModule> menuBarMonitorModules() const { return m_menuBarMonitorModules; }
    void setMenuBarMonitorModules(const QSet<MonitorModule> &modules);

    // What the next scan is told to do, built from the current values.
    ScanSettings scanSettings() const;
    // Gives a plain map for QML, which cannot read the ScanSettings structure here.
    Q_INVOKABLE QVariantMap scanSettingsSummary() const;

    // The large-file folders below the real home folder, in declaration order: each root's
    // macOS folder and its XDG personal folder (by the home's user-dirs.dirs), no duplicates.
    static QStringList largeFileRootURLs(const QSet<LargeFileRoot> &roots);

    // QML-facing forms.
    QStringList largeFileRootTexts() const;
    void setLargeFileRootTexts(const QStringList &texts);
    // QML gets an empty string where C++ gets an empty optional.
    QString launchAtLoginErrorText() const { return m_launchAtLoginError.value_or(QString()); }
    QString panelStyleText() const { return rawValue(m_panelStyle); }
    // The text must be an exact raw value; otherwise the call has no effect.
    void setPanelStyleText(const QString &text);
    QString appSkinText() const { return rawValue(m_appSkin); }
    void setAppSkinText(const QString &text);
    QString menuBarMetricText() const { return rawValue(m_menuBarMetric); }
    void setMenuBarMetricText(const QString &text);
    QVariantList customScanRuleMaps() const;
    // One unacceptable list is refused whole, without a signal, so a caller sees success only by
    // reading the property back.
    void setCustomScanRuleMaps(const QVariantList &maps);
    QVariantList scanExclusionMaps() const;
    void setScanExclusionMaps(const QVariantList &maps);
    QStringList disabledBuiltinRuleList() const;
    void setDisabledBuiltinRuleList(const QStringList &ids);
    QStringList menuBarMonitorModuleTexts() const;
    void setMenuBarMonitorModuleTexts(const QStringList &texts);

signals:
    // Each change signal is emitted only if the value really differs from the former one, after
    // the member and its key are updated.
    void largeFileThresholdMBChanged();
    void largeFileMinAgeDaysChanged();
    void largeFileRootsChanged();
    void duplicateRootsChanged();
    void scanAppLeftoversChanged();
    void includeContainersChanged();
    void menuBarOnlyChanged();
    void diskAlertEnabledChanged();
    void diskAlertThresholdGBChanged();
    void launchAtLoginChanged();
    // Emitted before launchAtLoginChanged when an attempt fails, so the message is already
    // available when the switch moves back.
    void launchAtLoginErrorChanged();
    void panelStyleChanged();
    void appSkinChanged();
    void menuBarMetricChanged();
    void customScanRulesChanged();
    void scanExclusionsChanged();
    void disabledBuiltinRulesChanged();
    void enabledOptionalRulesChanged();
    void menuBarMonitorModulesChanged();

private:
    // These helpers take the members as their input, so a setter must assign before it calls them.
    void applyLaunchAtLogin();
    void applyAppearance();
    void setLaunchAtLoginError(const std::optional<QString> &error);

    // Not owned. Being a reference it cannot be rebound, and the destructor leaves it alone.
    UserDefaults &m_defaults;
    // The initial values here repeat the fallbacks in the constructor; change both together,
    // because the constructor overwrites most of them.
    int m_largeFileThresholdMB = 500;
    int m_largeFileMinAgeDays = 30;
    // Has no initial value here: the constructor fills in the default roots when nothing usable is
    // stored. The monitor modules work the same way.
    QSet<LargeFileRoot> m_largeFileRoots;
    QStringList m_duplicateRoots;
    bool m_scanAppLeftovers = true;
    bool m_includeContainers = false;
    bool m_menuBarOnly = false;
    bool m_diskAlertEnabled = false;
    int m_diskAlertThresholdGB = 10;
    bool m_launchAtLogin = false;
    // Kept in memory only, never written to the defaults.
    std::optional<QString> m_launchAtLoginError;
    // Set around a single nested setter call in applyLaunchAtLogin and cleared right after it.
    bool m_isSyncingLaunchAtLogin = false;
    PanelStyle m_panelStyle = PanelStyle::cards;
    // This value survives construction when no skin text is stored.
    AppSkin m_appSkin = AppSkin::classic;
    MenuBarMetric m_menuBarMetric = MenuBarMetric::cpu;
    QList<CustomScanRule> m_customScanRules;
    QList<ScanExclusion> m_scanExclusions;
    QSet<QString> m_disabledBuiltinRules;
    QSet<QString> m_enabledOptionalRules;
    QSet<MonitorModule> m_menuBarMonitorModules;
};
