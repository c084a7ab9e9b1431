/*
 * Turns edits from the settings pages into changes of the attached AppSettings and derives the
 * values those pages show. List edits take a copy of the stored list, change the copy and hand the
 * whole list back through the setter, so one call causes one assignment however many rows it adds.
 * Nothing derived is cached: the rule, switch and folder results are worked out on each read from
 * the settings and the ScanController, and the signals only tell readers when to ask again. Both
 * objects are held by QPointer and may be null, so the methods that need one test it first. The
 * SettingsKit functions keep no state and only compute values, labels and choice lists.
 */
#include "ViewModels/SettingsEditor.h"

#include "Foundation/Localization.h"
#include "Foundation/Saturating.h"
#include "Foundation/TextFormat.h"
#include "Foundation/UuidText.h"
#include "Models/MonitorEnums.h"
#include "Models/PersonalFolderNames.h"
#include "Models/RuleCatalog.h"
#include "Models/RuleDisplayOrder.h"
#include "Platform/FileStat.h"
#include "Platform/HomeFolder.h"
#include "Platform/NativePath.h"
#include "Platform/Paths.h"
#include "Platform/UserDirs.h"
#include "Services/PathProtector.h"
#include "ViewModels/ScanController.h"

#include <QUrl>

#include <algorithm>

namespace {

// An id that does not parse gives an empty optional, on which the callers return before they copy
// or write a list.
std::optional<QUuid> parseId(const QString &text)
{
    return uuidFromText(text);
}

// Texts compare as canonically equivalent Unicode: both sides in composed form.
QString comparable(const QString &path)
{
    // An "é" stored as U+00E9 and one stored as "e" plus U+0301 both become U+00E9 here. The
    // result serves comparison only; the lists keep the text they were given.
    return path.normalized(QString::NormalizationForm_C);
}

// Applies `edit` to the row whose id is `id`; false when no row has it.
template <typename Row, typename Edit>
bool editRow(QList<Row> &rows, const QUuid &id, Edit edit)
{
    // The rows belong to the caller's copy, so an edit has no effect until that copy is passed to
    // the setter. Callers do so only on true, which keeps an id that is no longer listed from
    // causing a write.
    for (Row &row : rows) {
        if (row.id == id) {
            edit(row);
            return true;
        }
    }
    return false;
}

} // namespace

SettingsEditor::SettingsEditor(QObject *parent) : QObject(parent) { }

void SettingsEditor::setSettings(AppSettings *settings)
{
    if (m_settings == settings)
        return;
    // The old object's connections have to go first, or its later changes would still raise this
    // editor's signals. Keeping the handles limits the disconnect to the links made here and
    // leaves other connections to this editor alone.
    for (const QMetaObject::Connection &connection : std::as_const(m_settingsConnections))
        disconnect(connection);
    m_settingsConnections.clear();
    m_settings = settings;
    if (settings) {
        m_settingsConnections << connect(settings, &AppSettings::disabledBuiltinRulesChanged, this,
                                         &SettingsEditor::builtinRuleSwitchesChanged)
                              << connect(settings, &AppSettings::enabledOptionalRulesChanged, this,
                                         &SettingsEditor::builtinRuleSwitchesChanged)
                              << connect(settings, &AppSettings::customScanRulesChanged, this,
                                         &SettingsEditor::folderRulesChanged);
    }
    // All three go out because the switch states and the folder rule warnings are both computed
    // from the settings. They follow the assignment, so a listener that reads back at once gets
    // values from the new object.
    emit settingsChanged();
    emit builtinRuleSwitchesChanged();
    emit folderRulesChanged();
}

void SettingsEditor::setScanController(ScanController *scan)
{
    if (m_scan == scan)
        return;
    m_scan = scan;
    emit scanControllerChanged();
    emit builtinRulesChanged();
    // The switch states depend on the controller too: enabledBuiltinRules walks its rule table,
    // and each rule's default comes from there.
    emit builtinRuleSwitchesChanged();
}

// Builds the list anew on each read, with titles looked up at that moment. Without a controller
// the list is empty.
QVariantList SettingsEditor::builtinRules() const
{
    QVariantList out;
    if (!m_scan)
        return out;
    for (const ScanRule &rule : rulesInDisplayOrder(m_scan->allRules())) {
        out << QVariantMap{
            {QStringLiteral("id"), rule.id},
            {QStringLiteral("title"), localizedText(rule.title)},
            {QStringLiteral("category"), rawValue(rule.category)},
            {QStringLiteral("categoryTitle"), title(rule.category)},
            {QStringLiteral("categorySymbol"), symbolName(rule.category)},
            {QStringLiteral("risk"), rawValue(rule.risk)},
        };
    }
    return out;
}

int SettingsEditor::builtinRuleCount() const
{
    return m_scan ? int(m_scan->allRules().size()) : 0;
}

qint64 SettingsKit::steppedValue(qint64 value, qint64 lower, qint64 upper, qint64 step, bool up)
{
    // The saturating step keeps a value near the ends of qint64 from overflowing before the clamp
    // sees it. With bounds 0 to 100 and step 10, 95 going up becomes 105 and then 100, while a
    // stored 5000 going down becomes 4990 and then 100.
    const qint64 moved = up ? saturatingAdd(value, step) : saturatingSub(value, step);
    // std::clamp is undefined when the upper bound is below the lower one. Raising it to at least
    // `lower` makes such a range collapse to `lower`.
    return std::clamp(moved, lower, std::max(lower, upper));
}

int SettingsKit::step(int value, int lower, int upper, int step, bool up)
{
    // The cast back cannot lose anything, since the clamped result lies between bounds that were
    // ints themselves.
    return int(steppedValue(value, lower, upper, step, up));
}

QString SettingsKit::unitText(qint64 value, const QString &unit)
{
    return QString::number(value) + unit;
}

QString SettingsKit::ageText(qint64 value)
{
    if (value == 0)
        return localizedText(QStringLiteral("不限时间"));
    return formatText(localizedText(QStringLiteral("%lld 天前")), {value});
}

QString SettingsKit::stepperLabel(const QString &title, const QString &valueText)
{
    return formatText(localizedText(QStringLiteral("%@：%@")), {title, valueText});
}

void SettingsEditor::addFolderRules(const QStringList &paths)
{
    if (!m_settings || paths.isEmpty())
        return;
    QList<CustomScanRule> rules = m_settings->customScanRules();
    // Each path gets a fresh identifier, so two rules for the same folder can still be stepped,
    // switched and removed separately.
    for (const QString &path : paths)
        rules << CustomScanRule{QUuid::createUuid(), path, newRuleAgeDays, true};
    m_settings->setCustomScanRules(rules);
}

void SettingsEditor::stepFolderRule(const QString &id, bool up)
{
    const auto uuid = parseId(id);
    if (!m_settings || !uuid)
        return;
    QList<CustomScanRule> rules = m_settings->customScanRules();
    // Going up, 3640 becomes 3670 and is cut to 3650; going down, 20 becomes -10 and is raised to
    // 0, which ageText words as no limit. A stored 5000 goes down to 4970, yet up it lands on
    // 3650.
    if (editRow(rules, *uuid, [up](CustomScanRule &rule) {
            // Each direction bounds only itself: a stored value above the top steps down by 30.
            rule.minAgeDays = up ? std::min(saturatingAdd(rule.minAgeDays, ruleAgeStep), ruleAgeMax)
                                 : std::max(saturatingSub(rule.minAgeDays, ruleAgeStep), qint64(0));
        }))
        m_settings->setCustomScanRules(rules);
}

void SettingsEditor::setFolderRuleEnabled(const QString &id, bool enabled)
{
    const auto uuid = parseId(id);
    if (!m_settings || !uuid)
        return;
    QList<CustomScanRule> rules = m_settings->customScanRules();
    if (editRow(rules, *uuid, [enabled](CustomScanRule &rule) { rule.enabled = enabled; }))
        m_settings->setCustomScanRules(rules);
}

void SettingsEditor::removeFolderRule(const QString &id)
{
    const auto uuid = parseId(id);
    if (!m_settings || !uuid)
        return;
    QList<CustomScanRule> rules = m_settings->customScanRules();
    // Writing back only when something was removed keeps an unknown id from triggering a change of
    // the settings.
    if (rules.removeIf([&](const CustomScanRule &rule) { return rule.id == *uuid; }) > 0)
        m_settings->setCustomScanRules(rules);
}

void SettingsEditor::addExclusions(const QStringList &paths)
{
    if (!m_settings || paths.isEmpty())
        return;
    QList<ScanExclusion> exclusions = m_settings->scanExclusions();
    // The initial subfolder flag is decided by what the path leads to at this moment. It is stored
    // with the entry and changes later only through setExclusionIncludesSubdirectories.
    for (const QString &path : paths)
        exclusions << ScanExclusion{QUuid::createUuid(), path, FileStat::leadsToFolder(path)};
    m_settings->setScanExclusions(exclusions);
}

void SettingsEditor::setExclusionIncludesSubdirectories(const QString &id, bool includes)
{
    const auto uuid = parseId(id);
    if (!m_settings || !uuid)
        return;
    QList<ScanExclusion> exclusions = m_settings->scanExclusions();
    if (editRow(exclusions, *uuid,
                [includes](ScanExclusion &exclusion) { exclusion.includesSubdirectories = includes; }))
        m_settings->setScanExclusions(exclusions);
}

void SettingsEditor::removeExclusion(const QString &id)
{
    const auto uuid = parseId(id);
    if (!m_settings || !uuid)
        return;
    QList<ScanExclusion> exclusions = m_settings->scanExclusions();
    if (exclusions.removeIf([&](const ScanExclusion &exclusion) { return exclusion.id == *uuid; }) > 0)
        m_settings->setScanExclusions(exclusions);
}

// Decides which of the two switch lists a rule belongs to. True is the answer without a controller
// or for an id not in the table, which points both the read and the write at the disabled list.
bool SettingsEditor::isDefaultEnabled(const QString &ruleId) const
{
    if (!m_scan)
        return true;
    const QList<ScanRule> &rules = m_scan->allRules();
    const auto found =
        std::find_if(rules.cbegin(), rules.cend(), [&ruleId](const ScanRule &rule) { return rule.id == ruleId; });
    return found == rules.cend() || found->defaultEnabled;
}

bool SettingsEditor::isBuiltinRuleEnabled(const QString &ruleId) const
{
    const bool byDefault = isDefaultEnabled(ruleId);
    if (!m_settings)
        return byDefault;
    // Only the two switch sets are filled in, and the verdict is left to ScanSettings::runsRule so
    // that the precedence between default and switches is not spelled out a second time here.
    ScanSettings switches;
    switches.disabledRuleIDs = m_settings->disabledBuiltinRules();
    switches.enabledRuleIDs = m_settings->enabledOptionalRules();
    return switches.runsRule(ruleId, byDefault);
}

bool SettingsEditor::isProtectedFolder(const QString &path, const QString &home)
{
    // A place two levels below the folder stands for anything a rule there could find.
    const PathProtector protector(home);
    return !protector.isCleanable(Paths::join(path, QStringLiteral("a/b")));
}

bool SettingsEditor::hasContainersFolder(const QString &home)
{
    if (home.isEmpty())
        return false;
    // Library is checked on its own because looking up the longer path would pass through a link
    // of that name without showing it.
    const auto library = FileStat::info(Paths::join(home, QStringLiteral("Library")));
    const auto containers = FileStat::info(Paths::join(home, QStringLiteral("Library/Containers")));
    return library && library->isDirectory() && containers && containers->isDirectory();
}

bool SettingsEditor::hasContainersFolder() const
{
    return hasContainersFolder(HomeFolder::real());
}

QStringList SettingsEditor::protectedFolderRulePaths() const
{
    QStringList out;
    if (!m_settings)
        return out;
    const QString home = HomeFolder::real();
    for (const CustomScanRule &rule : m_settings->customScanRules()) {
        // Rules that are switched off are reported as well, since `enabled` is not consulted. Two
        // rules for one path yield a single entry.
        if (isProtectedFolder(rule.path, home) && !out.contains(rule.path))
            out << rule.path;
    }
    return out;
}

QStringList SettingsEditor::enabledBuiltinRules() const
{
    QStringList out;
    if (!m_scan)
        return out;
    // The ids come in the order of allRules(), not in the display order that builtinRules uses.
    for (const ScanRule &rule : m_scan->allRules()) {
        if (isBuiltinRuleEnabled(rule.id))
            out << rule.id;
    }
    return out;
}

// A default-off rule is switched in its own list, so the disabled list keeps meaning what
// it always meant.
void SettingsEditor::setBuiltinRuleEnabled(const QString &ruleId, bool enabled)
{
    if (!m_settings)
        return;
    // The branch must follow the same default that isBuiltinRuleEnabled reads. Switching a
    // default-off rule off removes it from the optional set and leaves the disabled set untouched.
    if (!isDefaultEnabled(ruleId)) {
        QSet<QString> switchedOn = m_settings->enabledOptionalRules();
        if (enabled)
            switchedOn.insert(ruleId);
        else
            switchedOn.remove(ruleId);
        m_settings->setEnabledOptionalRules(switchedOn);
        return;
    }
    QSet<QString> disabled = m_settings->disabledBuiltinRules();
    if (enabled)
        disabled.remove(ruleId);
    else
        disabled.insert(ruleId);
    m_settings->setDisabledBuiltinRules(disabled);
}

bool SettingsEditor::hasLargeFileRoot(const QString &root) const
{
    // A name that matches no case gives an empty optional, so it reads as not chosen;
    // setLargeFileRoot returns on it without writing.
    const auto value = fromRawValue<LargeFileRoot>(root);
    return m_settings && value && m_settings->largeFileRootSet().contains(*value);
}

void SettingsEditor::setLargeFileRoot(const QString &root, bool on)
{
    const auto value = fromRawValue<LargeFileRoot>(root);
    if (!m_settings || !value)
        return;
    QSet<LargeFileRoot> roots = m_settings->largeFileRootSet();
    if (on)
        roots.insert(*value);
    else
        roots.remove(*value);
    m_settings->setLargeFileRootSet(roots);
}

QVariantList SettingsKit::largeFileRootChoices()
{
    QVariantList out;
    // Read once per call, ahead of the loop, so that all titles come from the same state of the
    // user's folder configuration.
    const QMap<QString, QString> userDirs = UserDirs::read(HomeFolder::real());
    for (LargeFileRoot root : allCases<LargeFileRoot>())
        out << QVariantMap{{QStringLiteral("name"), rawValue(root)}, {QStringLiteral("title"), title(root, userDirs)}};
    return out;
}

void SettingsEditor::addDuplicateRoots(const QStringList &paths)
{
    if (!m_settings)
        return;
    QStringList roots = m_settings->duplicateRoots();
    QSet<QString> listed;
    for (const QString &root : roots)
        listed.insert(comparable(root));
    for (const QString &path : paths) {
        if (!listed.contains(comparable(path)))
            roots << path;
    }
    m_settings->setDuplicateRoots(roots);
}

void SettingsEditor::removeDuplicateRoot(const QString &path)
{
    if (!m_settings)
        return;
    const QString target = comparable(path);
    QStringList roots = m_settings->duplicateRoots();
    // Comparing composed forms removes an entry even when its stored spelling differs from `path`
    // in code points, and takes out every equivalent entry at once.
    roots.removeIf([&](const QString &root) { return comparable(root) == target; });
    m_settings->setDuplicateRoots(roots);
}

QVariantList SettingsKit::menuBarMetricChoices()
{
    QVariantList out;
    for (MenuBarMetric metric : allCases<MenuBarMetric>())
        out << QVariantMap{{QStringLiteral("name"), rawValue(metric)},
                           {QStringLiteral("title"), title(metric)},
                           {QStringLiteral("subtitle"), subtitle(metric)}};
    return out;
}

QStringList SettingsKit::localPaths(const QVariantList &urls)
{
    QStringList out;
    for (const QVariant &value : urls) {
        const QUrl url = value.toUrl();
        if (url.isLocalFile())
            out << NativePath::localPath(url);
    }
    return out;
}

QString SettingsKit::shownPath(const QString &path)
{
    return NativePath::display(path);
}
