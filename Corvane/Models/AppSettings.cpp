/*
 * Loads the user's settings from the defaults store, keeps them in members and writes assignments
 * back. Reading goes through helpers that accept only the expected stored types, so a missing or
 * malformed entry ends in a default instead of an error. Typed setters compare, store, persist and
 * then signal, and some go on to call platform adapters for activation, notifications, login start
 * or appearance. The text and map variants convert their input and hand it to the typed setters,
 * which leaves one write path per key. A scan receives a snapshot built from the current members.
 */
#include "Models/AppSettings.h"

#include "Platform/FileStat.h"
#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Foundation/Saturating.h"
#include "Platform/SystemAdapters.h"
#include "Platform/UserDefaults.h"
#include "Platform/UserDirs.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// These texts are the storage format. Changing one leaves the user's value behind under the old
// key, and the constructor then finds nothing and falls back to the default.
const QString kThreshold = QStringLiteral("settings.largeFileThresholdMB");
const QString kMinAge = QStringLiteral("settings.largeFileMinAgeDays");
const QString kLargeRoots = QStringLiteral("settings.largeFileRoots");
const QString kDuplicateRoots = QStringLiteral("settings.duplicateRoots");
const QString kLeftovers = QStringLiteral("settings.scanAppLeftovers");
const QString kContainers = QStringLiteral("settings.includeContainers");
const QString kMenuBarOnly = QStringLiteral("settings.menuBarOnly");
const QString kAlertEnabled = QStringLiteral("settings.diskAlertEnabled");
const QString kAlertThreshold = QStringLiteral("settings.diskAlertThresholdGB");
const QString kLaunchAtLogin = QStringLiteral("settings.launchAtLogin");
const QString kPanelStyle = QStringLiteral("settings.panelStyle");
const QString kAppSkin = QStringLiteral("settings.appSkin");
const QString kMetric = QStringLiteral("settings.menuBarMetric");
const QString kCustomRules = QStringLiteral("settings.customScanRules");
const QString kExclusions = QStringLiteral("settings.scanExclusions");
const QString kDisabledRules = QStringLiteral("settings.disabledBuiltinRules");
const QString kEnabledRules = QStringLiteral("settings.enabledOptionalRules");
const QString kModules = QStringLiteral("settings.monitorModules");

// A stored number that is exactly an integer (Booleans are not numbers here).
std::optional<int> readInteger(const QVariant &value)
{
    double number = 0;
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        number = double(value.toLongLong());
        break;
    case QMetaType::Double:
        number = value.toDouble();
        // Infinity equals its own floor, so it needs the separate finite test. 500.0 passes as
        // 500, while 2.5 gives nothing.
        if (!std::isfinite(number) || std::floor(number) != number)
            return std::nullopt;
        break;
    default:
        return std::nullopt;
    }
    // Values beyond the range of an int are bounded rather than dropped.
    number = std::clamp(number, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max()));
    // Converting a double outside the int range is undefined behaviour, which is why the clamp has
    // to come first: 5000000000 arrives here as 2147483647.
    return int(number);
}

// Accepts a real Boolean or a number equal to 0 or 1. The Boolean test comes first because
// readInteger refuses that type; 1.0 reads as true, while 2 gives nothing and the caller's default
// applies.
std::optional<bool> readBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (auto number = readInteger(value); number && (*number == 0 || *number == 1))
        return *number == 1;
    return std::nullopt;
}

// No conversion is attempted: a stored number gives nothing, although QVariant could turn it into
// text.
std::optional<QString> readText(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

// An array whose every element is text; anything else gives nothing.
std::optional<QStringList> readTextArray(const QVariant &value)
{
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return std::nullopt;
    // An empty stored array returns an empty list, not nothing. Callers rely on the difference: a
    // user who cleared a list keeps it empty, and only a missing or malformed entry brings the
    // default back.
    QStringList out;
    for (const auto &element : value.toList()) {
        if (element.typeId() != QMetaType::QString)
            return std::nullopt;
        out << element.toString();
    }
    return out;
}

// Texts that name no case are skipped and duplicates merge. A list holding only unknown names
// therefore gives an empty set, not the default one.
template <typename E>
QSet<E> enumSetFromTexts(const QStringList &texts)
{
    QSet<E> out;
    for (const auto &text : texts)
        if (auto value = fromRawValue<E>(text))
            out.insert(*value);
    return out;
}

// The iteration order of a QSet is unspecified, so the sort is what makes equal sets produce the
// same stored and displayed list.
template <typename E>
QStringList sortedTexts(const QSet<E> &set)
{
    QStringList out;
    for (const auto &value : set)
        out << rawValue(value);
    std::sort(out.begin(), out.end());
    return out;
}

QStringList sortedTexts(const QSet<QString> &set)
{
    QStringList out(set.begin(), set.end());
    std::sort(out.begin(), out.end());
    return out;
}

// Falls back in three cases: no stored value, a value that is not text, and text that matches no
// case of the enumeration.
template <typename E>
E readEnum(const QVariant &stored, E fallback)
{
    if (auto text = readText(stored))
        if (auto value = fromRawValue<E>(*text))
            return *value;
    return fallback;
}

QVariantMap toVariantMap(const QJsonObject &object)
{
    return object.toVariantMap();
}
} // namespace

// Fills the members directly instead of calling the setters, so loading writes nothing back and
// emits no signal. Each value that cannot be read gets its default here. Of the side effects only
// the appearance is applied, the others wait for a setter call.
AppSettings::AppSettings(UserDefaults &defaults, QObject *parent) : QObject(parent), m_defaults(defaults)
{
    m_largeFileThresholdMB = readInteger(defaults.object(kThreshold)).value_or(500);
    m_largeFileMinAgeDays = readInteger(defaults.object(kMinAge)).value_or(30);
    if (auto texts = readTextArray(defaults.object(kLargeRoots)))
        m_largeFileRoots = enumSetFromTexts<LargeFileRoot>(*texts);
    else
        m_largeFileRoots = defaultLargeFileRoots();
    m_duplicateRoots = readTextArray(defaults.object(kDuplicateRoots)).value_or(QStringList());
    m_scanAppLeftovers = readBool(defaults.object(kLeftovers)).value_or(true);
    m_includeContainers = readBool(defaults.object(kContainers)).value_or(false);
    m_menuBarOnly = readBool(defaults.object(kMenuBarOnly)).value_or(false);
    m_diskAlertEnabled = readBool(defaults.object(kAlertEnabled)).value_or(false);
    m_diskAlertThresholdGB = readInteger(defaults.object(kAlertThreshold)).value_or(10);
    m_launchAtLogin = readBool(defaults.object(kLaunchAtLogin)).value_or(false);
    m_panelStyle = readEnum(defaults.object(kPanelStyle), PanelStyle::cards);
    m_menuBarMetric = readEnum(defaults.object(kMetric), MenuBarMetric::cpu);
    // Without stored text the member keeps its initial skin; appSkinFromStored handles text that
    // is no known skin.
    if (auto text = readText(defaults.object(kAppSkin)))
        m_appSkin = appSkinFromStored(*text);

    // Rules and exclusions are stored as JSON bytes, not as a native list. A value of another
    // type, bytes that do not parse to an array, and a list that listFromJson refuses all leave
    // the list empty.
    const QVariant rules = defaults.object(kCustomRules);
    if (rules.typeId() == QMetaType::QByteArray) {
        const auto doc = QJsonDocument::fromJson(rules.toByteArray());
        if (doc.isArray())
            m_customScanRules = CustomScanRule::listFromJson(doc.array()).value_or(QList<CustomScanRule>());
    }
    const QVariant exclusions = defaults.object(kExclusions);
    if (exclusions.typeId() == QMetaType::QByteArray) {
        const auto doc = QJsonDocument::fromJson(exclusions.toByteArray());
        if (doc.isArray())
            m_scanExclusions = ScanExclusion::listFromJson(doc.array()).value_or(QList<ScanExclusion>());
    }
    // A missing or malformed entry leaves the set empty, so no built-in rule counts as disabled
    // and, below, no optional one as enabled.
    if (auto ids = readTextArray(defaults.object(kDisabledRules)))
        m_disabledBuiltinRules = QSet<QString>(ids->begin(), ids->end());
    if (auto ids = readTextArray(defaults.object(kEnabledRules)))
        m_enabledOptionalRules = QSet<QString>(ids->begin(), ids->end());
    if (auto texts = readTextArray(defaults.object(kModules)))
        m_menuBarMonitorModules = enumSetFromTexts<MonitorModule>(*texts);
    else
        m_menuBarMonitorModules = defaultMenuBarModules();

    // Has to follow the reading of the skin, because it works from m_appSkin.
    applyAppearance();
}

// Each setter stores, writes its key (also for an unchanged value), then runs its side effect.
namespace {
// The comparison must happen before the assignment, or every call would report no change. Setters
// keep the result and emit only after writing the key, so a slot that reads the defaults already
// finds the new value there.
template <typename T>
bool assign(T &member, const T &value)
{
    const bool changed = !(member == value);
    member = value;
    return changed;
}
} // namespace

void AppSettings::setLargeFileThresholdMB(int value)
{
    const bool changed = assign(m_largeFileThresholdMB, value);
    m_defaults.setInteger(kThreshold, value);
    if (changed)
        emit largeFileThresholdMBChanged();
}

void AppSettings::setLargeFileMinAgeDays(int value)
{
    const bool changed = assign(m_largeFileMinAgeDays, value);
    m_defaults.setInteger(kMinAge, value);
    if (changed)
        emit largeFileMinAgeDaysChanged();
}

void AppSettings::setLargeFileRootSet(const QSet<LargeFileRoot> &roots)
{
    const bool changed = assign(m_largeFileRoots, roots);
    // Stored as sorted raw texts, the same form the constructor reads back through
    // enumSetFromTexts.
    m_defaults.setObject(kLargeRoots, sortedTexts(roots));
    if (changed)
        emit largeFileRootsChanged();
}

void AppSettings::setDuplicateRoots(const QStringList &roots)
{
    const bool changed = assign(m_duplicateRoots, roots);
    // The list keeps the caller's order and any duplicates, unlike the settings held as sets.
    m_defaults.setObject(kDuplicateRoots, roots);
    if (changed)
        emit duplicateRootsChanged();
}

void AppSettings::setScanAppLeftovers(bool value)
{
    const bool changed = assign(m_scanAppLeftovers, value);
    m_defaults.setBool(kLeftovers, value);
    if (changed)
        emit scanAppLeftoversChanged();
}

void AppSettings::setIncludeContainers(bool value)
{
    const bool changed = assign(m_includeContainers, value);
    m_defaults.setBool(kContainers, value);
    if (changed)
        emit includeContainersChanged();
}

void AppSettings::setMenuBarOnly(bool value)
{
    const bool changed = assign(m_menuBarOnly, value);
    m_defaults.setBool(kMenuBarOnly, value);
    if (changed)
        emit menuBarOnlyChanged();
    // Runs on every call, also for an unchanged value. Without an application adapter the setting
    // is only stored and announced. The policy is changed before the activation, which happens
    // only when menu-bar-only mode is off.
    if (auto *app = SystemAdapters::application()) {
        app->setActivationPolicy(value);
        if (!value)
            app->activateIgnoringOtherApps();
    }
}

void AppSettings::setDiskAlertEnabled(bool value)
{
    const bool changed = assign(m_diskAlertEnabled, value);
    m_defaults.setBool(kAlertEnabled, value);
    if (changed)
        emit diskAlertEnabledChanged();
    // Authorization is requested on each call that passes true, even when alerts were already on.
    // No answer is looked at here, so the setting stays on whatever the user decides.
    if (value) {
        if (auto *notifications = SystemAdapters::notifications())
            notifications->requestAuthorization();
    }
}

void AppSettings::setDiskAlertThresholdGB(int value)
{
    const bool changed = assign(m_diskAlertThresholdGB, value);
    m_defaults.setInteger(kAlertThreshold, value);
    if (changed)
        emit diskAlertThresholdGBChanged();
}

// Also called from applyLaunchAtLogin to correct the value after a failure. The flag keeps that
// inner call from contacting the login service again, while the key and the signal are still
// handled as usual.
void AppSettings::setLaunchAtLogin(bool value)
{
    const bool changed = assign(m_launchAtLogin, value);
    m_defaults.setBool(kLaunchAtLogin, value);
    if (changed)
        emit launchAtLoginChanged();
    if (!m_isSyncingLaunchAtLogin)
        applyLaunchAtLogin();
}

void AppSettings::setPanelStyle(PanelStyle value)
{
    const bool changed = assign(m_panelStyle, value);
    m_defaults.setObject(kPanelStyle, rawValue(value));
    if (changed)
        emit panelStyleChanged();
}

void AppSettings::setAppSkin(AppSkin value)
{
    const bool changed = assign(m_appSkin, value);
    m_defaults.setObject(kAppSkin, rawValue(value));
    if (changed)
        emit appSkinChanged();
    // Must come after the assignment, since applyAppearance reads the member and not the argument.
    applyAppearance();
}

void AppSettings::setMenuBarMetric(MenuBarMetric value)
{
    const bool changed = assign(m_menuBarMetric, value);
    m_defaults.setObject(kMetric, rawValue(value));
    if (changed)
        emit menuBarMetricChanged();
}

void AppSettings::setCustomScanRules(const QList<CustomScanRule> &rules)
{
    const bool changed = assign(m_customScanRules, rules);
    // Written as compact JSON bytes because the constructor accepts only a byte array under this
    // key.
    m_defaults.setData(kCustomRules, QJsonDocument(CustomScanRule::listToJson(rules)).toJson(QJsonDocument::Compact));
    if (changed)
        emit customScanRulesChanged();
}

void AppSettings::setScanExclusions(const QList<ScanExclusion> &exclusions)
{
    const bool changed = assign(m_scanExclusions, exclusions);
    m_defaults.setData(kExclusions,
                       QJsonDocument(ScanExclusion::listToJson(exclusions)).toJson(QJsonDocument::Compact));
    if (changed)
        emit scanExclusionsChanged();
}

void AppSettings::setDisabledBuiltinRules(const QSet<QString> &ids)
{
    const bool changed = assign(m_disabledBuiltinRules, ids);
    m_defaults.setObject(kDisabledRules, sortedTexts(ids));
    if (changed)
        emit disabledBuiltinRulesChanged();
}

void AppSettings::setEnabledOptionalRules(const QSet<QString> &ids)
{
    const bool changed = assign(m_enabledOptionalRules, ids);
    m_defaults.setObject(kEnabledRules, sortedTexts(ids));
    if (changed)
        emit enabledOptionalRulesChanged();
}

void AppSettings::setMenuBarMonitorModules(const QSet<MonitorModule> &modules)
{
    const bool changed = assign(m_menuBarMonitorModules, modules);
    m_defaults.setObject(kModules, sortedTexts(modules));
    if (changed)
        emit menuBarMonitorModulesChanged();
}

// Unlike the other setters this one persists nothing and returns early on an equal value, so the
// error lasts only as long as the object.
void AppSettings::setLaunchAtLoginError(const std::optional<QString> &error)
{
    if (m_launchAtLoginError == error)
        return;
    m_launchAtLoginError = error;
    emit launchAtLoginErrorChanged();
}

// Brings the system's login item in line with m_launchAtLogin. Success clears the error. On
// failure the message is kept and the setting is replaced by what the service reports: if
// registering fails and the status is not enabled, the member and the key go back to false and
// launchAtLoginChanged tells the interface.
void AppSettings::applyLaunchAtLogin()
{
    LoginItemService &service = SystemAdapters::loginItem();
    const auto failure = m_launchAtLogin ? service.registerItem() : service.unregisterItem();
    if (!failure) {
        setLaunchAtLoginError(std::nullopt);
        return;
    }
    setLaunchAtLoginError(*failure);
    // Without the flag the nested setter would call this method again, and an attempt that
    // succeeded there would erase the error just recorded.
    m_isSyncingLaunchAtLogin = true;
    setLaunchAtLogin(service.status() == LoginItemService::Status::enabled);
    m_isSyncingLaunchAtLogin = false;
}

// Hands over only whether the system's look is followed, not the skin itself. Does nothing without
// an application adapter.
void AppSettings::applyAppearance()
{
    if (auto *app = SystemAdapters::application())
        app->setAppearance(appearanceFollowsSystem(m_appSkin));
}

QStringList AppSettings::largeFileRootURLs(const QSet<LargeFileRoot> &roots)
{
    QStringList out;
    const QString home = HomeFolder::real();
    const QMap<QString, QString> userDirs = UserDirs::read(home);
    // Walking all cases instead of the set gives a fixed order, since a QSet has none. When two
    // roots share a folder, the first one places it and the exact text comparison drops the
    // repeat.
    for (LargeFileRoot root : allCases<LargeFileRoot>()) {
        if (!roots.contains(root))
            continue;
        for (const QString &path : folders(root, home, userDirs)) {
            if (!out.contains(path))
                out << path;
        }
    }
    return out;
}

// Copies the members into a separate value, so later setter calls do not alter a snapshot already
// taken. The folder check touches the file system, which means two calls with equal settings can
// differ.
ScanSettings AppSettings::scanSettings() const
{
    ScanSettings settings;
    // The factor turns MiB into bytes, 500 becoming 524288000. The operands are widened first
    // because 2048 times 1048576 no longer fits an int.
    settings.largeFileThresholdBytes = saturatingMul(qint64(m_largeFileThresholdMB), qint64(1048576));
    settings.largeFileMinAgeDays = m_largeFileMinAgeDays;
    for (const QString &path : largeFileRootURLs(m_largeFileRoots)) {
        // An existing entry of any kind, following links; a missing folder is left out silently.
        if (FileStat::targetInfo(path))
            settings.largeFileRoots << path;
    }
    // These paths are passed on without the existence check applied to the large-file folders.
    for (const QString &path : m_duplicateRoots)
        settings.duplicateRoots << path;
    settings.scanAppLeftovers = m_scanAppLeftovers;
    settings.includeContainers = m_includeContainers;
    settings.customScanRules = m_customScanRules;
    settings.exclusions = m_scanExclusions;
    settings.disabledRuleIDs = m_disabledBuiltinRules;
    settings.enabledRuleIDs = m_enabledOptionalRules;
    return settings;
}

// Takes a fresh snapshot on each call, so the folder list holds only the large-file roots that
// exist at that moment.
QVariantMap AppSettings::scanSettingsSummary() const
{
    const ScanSettings settings = scanSettings();
    return {
        {QStringLiteral("largeFileThresholdBytes"), settings.largeFileThresholdBytes},
        {QStringLiteral("largeFileRoots"), settings.largeFileRoots},
        {QStringLiteral("duplicateRoots"), settings.duplicateRoots},
        {QStringLiteral("extraStageCount"), settings.extraStageCount()},
    };
}

QStringList AppSettings::largeFileRootTexts() const
{
    return sortedTexts(m_largeFileRoots);
}
// Unknown texts are dropped before the setter runs and so disappear from the stored list too.
void AppSettings::setLargeFileRootTexts(const QStringList &texts)
{
    setLargeFileRootSet(enumSetFromTexts<LargeFileRoot>(texts));
}

// Unknown text is ignored: nothing is written or emitted and the current style stays. The two
// setters below do the same.
void AppSettings::setPanelStyleText(const QString &text)
{
    if (auto value = fromRawValue<PanelStyle>(text))
        setPanelStyle(*value);
}

void AppSettings::setAppSkinText(const QString &text)
{
    if (auto value = fromRawValue<AppSkin>(text))
        setAppSkin(*value);
}

void AppSettings::setMenuBarMetricText(const QString &text)
{
    if (auto value = fromRawValue<MenuBarMetric>(text))
        setMenuBarMetric(*value);
}

// Goes through each rule's JSON form, so the map keys are the field names used in storage.
QVariantList AppSettings::customScanRuleMaps() const
{
    QVariantList out;
    for (const auto &rule : m_customScanRules)
        out << toVariantMap(rule.toJson());
    return out;
}

// All or nothing: when listFromJson refuses the list, the current rules and the stored key stay
// untouched.
void AppSettings::setCustomScanRuleMaps(const QVariantList &maps)
{
    if (auto rules = CustomScanRule::listFromJson(QJsonArray::fromVariantList(maps)))
        setCustomScanRules(*rules);
}

QVariantList AppSettings::scanExclusionMaps() const
{
    QVariantList out;
    for (const auto &exclusion : m_scanExclusions)
        out << toVariantMap(exclusion.toJson());
    return out;
}

void AppSettings::setScanExclusionMaps(const QVariantList &maps)
{
    if (auto exclusions = ScanExclusion::listFromJson(QJsonArray::fromVariantList(maps)))
        setScanExclusions(*exclusions);
}

QStringList AppSettings::disabledBuiltinRuleList() const
{
    return sortedTexts(m_disabledBuiltinRules);
}
QStringList AppSettings::enabledOptionalRuleList() const
{
    return sortedTexts(m_enabledOptionalRules);
}
// Going through a set removes duplicates and the caller's order; the list reads back sorted.
void AppSettings::setDisabledBuiltinRuleList(const QStringList &ids)
{
    setDisabledBuiltinRules(QSet<QString>(ids.begin(), ids.end()));
}

QStringList AppSettings::menuBarMonitorModuleTexts() const
{
    return sortedTexts(m_menuBarMonitorModules);
}
void AppSettings::setMenuBarMonitorModuleTexts(const QStringList &texts)
{
    setMenuBarMonitorModules(enumSetFromTexts<MonitorModule>(texts));
}
