#pragma once

#include "Models/AppSettings.h"
#include "ViewModels/ScanController.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The edits of the settings window and the scan rules page, applied to `settings` one
// assignment per change (the settings object stores each at once; the next scan reads them).
// Rows are addressed by their identifier, never by their position: an entry removed or moved
// under an open page leaves every other entry as it was, and an unknown identifier changes
// nothing. Main thread only.
//
//   SettingsEditor { settings: shell.settings; scanController: shell.scanController }
class SettingsEditor : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(AppSettings *settings READ settings WRITE setSettings NOTIFY settingsChanged)
    Q_PROPERTY(ScanController *scanController READ scanController WRITE setScanController NOTIFY scanControllerChanged)
    // Every rule of the rule table in table order: {id, title (looked up), category,
    // categoryTitle, categorySymbol, risk}. Whether a rule is switched on is read from the
    // settings' disabled identifiers, so switching one does not rebuild the list.
    Q_PROPERTY(QVariantList builtinRules READ builtinRules NOTIFY builtinRulesChanged)
    Q_PROPERTY(int builtinRuleCount READ builtinRuleCount NOTIFY builtinRulesChanged)
    // The identifiers of the rules a scan runs: default-on ones not switched off, default-off
    // ones switched on. Their switches show this.
    Q_PROPERTY(QStringList enabledBuiltinRules READ enabledBuiltinRules NOTIFY builtinRuleSwitchesChanged)
    // The folder rules' paths that lie in a protected personal folder (Documents, Pictures,
    // Music, Desktop, Videos, …): nothing found there is ever cleaned, so such a rule finds
    // nothing, and the page says so.
    Q_PROPERTY(QStringList protectedFolderRulePaths READ protectedFolderRulePaths NOTIFY folderRulesChanged)
    // Whether the home folder has a ~/Library/Containers folder (a home brought over from
    // macOS): the leftover scan's container switch reaches nothing else, so without one it
    // is not offered. Read when asked.
    Q_PROPERTY(bool hasContainersFolder READ hasContainersFolder CONSTANT)

public:
    // Steps of a folder rule's age and its bounds.
    static constexpr qint64 ruleAgeStep = 30;
    static constexpr qint64 ruleAgeMax = 3650;
    static constexpr qint64 newRuleAgeDays = 30;

    explicit SettingsEditor(QObject *parent = nullptr);

    AppSettings *settings() const { return m_settings; }
    void setSettings(AppSettings *settings);
    ScanController *scanController() const { return m_scan; }
    void setScanController(ScanController *scan);
    QVariantList builtinRules() const;
    int builtinRuleCount() const;

    // Folder rules: appends one rule per path (30 days, on), in the given order.
    Q_INVOKABLE void addFolderRules(const QStringList &paths);
    Q_INVOKABLE void stepFolderRule(const QString &id, bool up);
    Q_INVOKABLE void setFolderRuleEnabled(const QString &id, bool enabled);
    Q_INVOKABLE void removeFolderRule(const QString &id);

    // Exclusions: one per path; a folder (following links) includes its subfolders.
    Q_INVOKABLE void addExclusions(const QStringList &paths);
    Q_INVOKABLE void setExclusionIncludesSubdirectories(const QString &id, bool includes);
    Q_INVOKABLE void removeExclusion(const QString &id);

    // Built-in rules by rule identifier.
    // A default-off rule is switched on in the settings' enabledOptionalRules, a default-on
    // one off in disabledBuiltinRules; an identifier the table does not know counts as
    // default-on.
    Q_INVOKABLE bool isBuiltinRuleEnabled(const QString &ruleId) const;
    QStringList enabledBuiltinRules() const;
    QStringList protectedFolderRulePaths() const;
    // Whether nothing below `path` may be cleaned in `home` (the folder is protected or lies
    // in a protected folder).
    static bool isProtectedFolder(const QString &path, const QString &home);
    // Whether `home` holds Library/Containers as a folder (not a link to one).
    static bool hasContainersFolder(const QString &home);
    bool hasContainersFolder() const;
    Q_INVOKABLE void setBuiltinRuleEnabled(const QString &ruleId, bool enabled);

    // Large-file folders by case name ("downloads" …); an unknown name changes nothing.
    Q_INVOKABLE bool hasLargeFileRoot(const QString &root) const;
    Q_INVOKABLE void setLargeFileRoot(const QString &root, bool on);

    // Duplicate folders: appends the paths not listed yet (as texts, canonically equivalent
    // Unicode counts as equal); removing a path removes every equal entry.
    Q_INVOKABLE void addDuplicateRoots(const QStringList &paths);
    Q_INVOKABLE void removeDuplicateRoot(const QString &path);

signals:
    void settingsChanged();
    void scanControllerChanged();
    void builtinRulesChanged();
    void builtinRuleSwitchesChanged();
    void folderRulesChanged();

private:
    bool isDefaultEnabled(const QString &ruleId) const;

    QPointer<AppSettings> m_settings;
    QList<QMetaObject::Connection> m_settingsConnections;
    QPointer<ScanController> m_scan;
};

// The settings pages' value texts, steps and choice lists (pure functions), for QML as
// `SettingsKit.…`.
class SettingsKit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit SettingsKit(QObject *parent = nullptr) : QObject(parent) { }

    // One step of a bounded value from `value`, up or down by `step`. The result always lies
    // within [lower, upper], also from a stored value far outside it (huge, negative).
    static qint64 steppedValue(qint64 value, qint64 lower, qint64 upper, qint64 step, bool up);
    Q_INVOKABLE static int step(int value, int lower, int upper, int step, bool up);
    // "500 MB": the decimal digits, then the unit as written.
    Q_INVOKABLE static QString unitText(qint64 value, const QString &unit);
    // "不限时间" for 0, else "%lld 天前" filled with the value.
    Q_INVOKABLE static QString ageText(qint64 value);
    // "%@：%@" with the title and the value text (the classic stepper's label).
    Q_INVOKABLE static QString stepperLabel(const QString &title, const QString &valueText);

    // {name, title} of every large-file root in declaration order.
    Q_INVOKABLE static QVariantList largeFileRootChoices();
    // {name, title, subtitle} of every menu-bar reading in declaration order.
    Q_INVOKABLE static QVariantList menuBarMetricChoices();
    // Local paths of file URLs from a folder or file dialog; other URLs are dropped.
    Q_INVOKABLE static QStringList localPaths(const QVariantList &urls);
    // A path as shown (a byte that is not UTF-8 as "\xNN"); the path itself is what the
    // settings keep.
    Q_INVOKABLE static QString shownPath(const QString &path);
};
