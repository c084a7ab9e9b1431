/*
 * Keeps a list of command-line packages with its search, order and selection, and runs scans and
 * uninstalls on it in the background. scan() ends in finishScan(), which replaces the list and
 * then settles the selection. uninstallSelected() ends in finishUninstall(), which on success
 * records the operation, clears the selection and calls scan() again. m_isScanning and m_isWorking
 * are raised before the work is queued and lowered in the finishing step, so a repeated request
 * meanwhile returns at once.
 */
#include "ViewModels/CLIPackageModel.h"

#include "Foundation/Background.h"
#include "Foundation/Localization.h"
#include "Foundation/TextCompare.h"
#include "Foundation/TextFormat.h"
#include "Services/CLIPackageService.h"

#include <QUuid>

#include <algorithm>

namespace {

bool nameBefore(const CLIPackage &a, const CLIPackage &b)
{
    return localizedCaseInsensitiveCompare(a.name, b.name) < 0;
}

bool matches(const CLIPackage &package, const QString &text)
{
    if (package.name.contains(text, Qt::CaseInsensitive) || package.summary.contains(text, Qt::CaseInsensitive)
        || CLIPackageManagers::badge(package.manager).contains(text, Qt::CaseInsensitive))
        return true;
    return std::any_of(package.dependencies.cbegin(), package.dependencies.cend(),
                       [&](const QString &dependency) { return dependency.contains(text, Qt::CaseInsensitive); });
}

} // namespace

// The empty Environment makes scan() and the uninstall steps fall back to the real service and
// clock at the moment of use.
CLIPackageModel::CLIPackageModel(QObject *parent) : CLIPackageModel(Environment{}, {}, std::nullopt, parent) { }

// m_hasScanned is computed from the member m_packages because the parameter has already been moved
// from. This relies on m_packages being declared before m_hasScanned in the class.
CLIPackageModel::CLIPackageModel(Environment environment, QList<CLIPackage> packages, std::optional<QString> statusText,
                                 QObject *parent)
    : QObject(parent),
      m_environment(std::move(environment)),
      m_packages(std::move(packages)),
      m_statusText(std::move(statusText)),
      m_hasScanned(!m_packages.isEmpty())
{ }

void CLIPackageModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit queryChanged();
}

void CLIPackageModel::setSort(Sort sort)
{
    if (m_sort == sort)
        return;
    m_sort = sort;
    emit sortChanged();
}

QString CLIPackageModel::sortText() const
{
    return m_sort == Sort::name ? QStringLiteral("name") : QStringLiteral("installedAt");
}

void CLIPackageModel::setSortText(const QString &text)
{
    // Any other text leaves the order unchanged and emits nothing.
    if (text == u"name")
        setSort(Sort::name);
    else if (text == u"installedAt")
        setSort(Sort::installedAt);
}

QList<CLIPackage> CLIPackageModel::visiblePackages() const
{
    // A query of spaces alone counts as empty and shows the whole list.
    const QString text = m_query.trimmed();
    QList<CLIPackage> visible;
    if (text.isEmpty()) {
        visible = m_packages;
    } else {
        for (const CLIPackage &package : m_packages) {
            if (matches(package, text))
                visible.append(package);
        }
    }
    if (m_sort == Sort::name) {
        // The stable sort keeps packages whose names compare equal in the order the scan gave
        // them.
        std::stable_sort(visible.begin(), visible.end(), nameBefore);
    } else {
        // Newest first, then packages without a date by name: undated b, 1 May, undated a and 3
        // May come out as 3 May, 1 May, a, b. When just one of the two has a date, that one goes
        // first.
        std::stable_sort(visible.begin(), visible.end(), [](const CLIPackage &a, const CLIPackage &b) {
            if (a.installedAt && b.installedAt)
                return *a.installedAt > *b.installedAt;
            if (a.installedAt || b.installedAt)
                return a.installedAt.has_value();
            return nameBefore(a, b);
        });
    }
    return visible;
}

void CLIPackageModel::setSelected(const std::optional<CLIPackage> &package)
{
    if (m_selected == package)
        return;
    // The selection is a copy, so it stays valid when finishScan() replaces m_packages.
    m_selected = package;
    emit selectedChanged();
}

void CLIPackageModel::select(const CLIPackage &package)
{
    const QString id = package.id();
    for (const CLIPackage &listed : m_packages) {
        if (listed.id() == id) {
            setSelected(listed);
            return;
        }
    }
    setSelected(package);
}

void CLIPackageModel::clearSelection()
{
    setSelected(std::nullopt);
}

void CLIPackageModel::scan()
{
    if (m_isScanning)
        return;
    m_isScanning = true;
    // Set at the start, so it is already true while the first scan is running.
    m_hasScanned = true;
    m_note.reset();
    emit stateChanged();
    // A local copy goes to the pool thread, so a later setEnvironment() doesn't affect a scan
    // already started.
    Loader load = m_environment.load;
    if (!load)
        load = [] { return CLIPackageService::loadAll(); };
    Background::runInBackground(
        this, [load] { return load(); },
        [this](const CLIPackageService::ProviderResult &result) { finishScan(result); }, Background::userInitiated);
}

void CLIPackageModel::finishScan(const CLIPackageService::ProviderResult &result)
{
    m_packages = result.packages;
    m_statusText = result.statusText;
    m_note = result.warnings.isEmpty() ? std::nullopt : std::optional<QString>(result.warnings.join(u'\n'));
    m_isScanning = false;
    // The text for an empty list appears only without warnings, since those may explain why
    // nothing was found.
    if (m_packages.isEmpty() && !m_note)
        m_note = localizedText(QStringLiteral("没有安装命令行软件"));
    emit packagesChanged();
    emit stateChanged();

    // Looks the old selection up by id in the full list, not the visible one, so a package hidden
    // by the search stays selected and its details are refreshed.
    std::optional<CLIPackage> next;
    if (m_selected) {
        const QString id = m_selected->id();
        for (const CLIPackage &package : m_packages) {
            if (package.id() == id) {
                next = package;
                break;
            }
        }
    }
    // With nothing selected, or the selected package gone, the first visible package takes over;
    // if the search matches nothing, the selection is cleared.
    if (!next) {
        const QList<CLIPackage> visible = visiblePackages();
        if (!visible.isEmpty())
            next = visible.first();
    }
    setSelected(next);
}

void CLIPackageModel::uninstallSelected(OperationRecorder record)
{
    if (!m_selected || m_isWorking || m_isScanning)
        return;
    m_isWorking = true;
    m_lastMessage.reset();
    m_lastMessageIsError = false;
    emit stateChanged();
    emit messageChanged();
    // The selection may change while the uninstall runs, so the package is copied here and travels
    // to finishUninstall() for the record and the message.
    const CLIPackage package = *m_selected;
    Uninstaller uninstall = m_environment.uninstall;
    if (!uninstall)
        uninstall = [](const CLIPackage &p) { return CLIPackageService::uninstall(p); };
    Background::runInBackground(
        this, [uninstall, package] { return uninstall(package); },
        [this, package, record = std::move(record)](const std::optional<QString> &failure) {
            finishUninstall(package, failure, record);
        },
        Background::userInitiated);
}

void CLIPackageModel::finishUninstall(const CLIPackage &package, const std::optional<QString> &failure,
                                      const OperationRecorder &record)
{
    m_isWorking = false;
    emit stateChanged();
    // A failure keeps the list and the selection, and nothing is recorded.
    if (failure) {
        m_lastMessage = *failure;
        m_lastMessageIsError = true;
        emit messageChanged();
        return;
    }
    const QDateTime now = m_environment.clock ? m_environment.clock() : QDateTime::currentDateTimeUtc();
    if (record)
        record(operationFor(package, now));
    m_lastMessage = formatText(localizedText(QStringLiteral("已卸载 %@。")), {package.name});
    emit messageChanged();
    // Cleared before the scan, so finishScan() doesn't look for the removed package and picks the
    // first visible one. The success message survives, as scanning leaves m_lastMessage alone.
    setSelected(std::nullopt);
    scan();
}

CleanOperation CLIPackageModel::operationFor(const CLIPackage &package, const QDateTime &date)
{
    CleanRecord record;
    record.id = QUuid::createUuid();
    // Without an install path, the package name stands in for it.
    record.originalPath = package.installPath.value_or(package.name);
    record.size = package.bytes;
    record.ruleID = QStringLiteral("cli.uninstall");
    record.category = JunkCategory::commandLine;
    record.state = CleanRecord::State::removed;
    // The system's own text; the history translates it when shown.
    record.ruleTitle = QStringLiteral("命令行软件");
    record.displayName = package.name;
    CleanOperation operation;
    operation.id = QUuid::createUuid();
    operation.date = date;
    operation.records = {record};
    // The operation holds a single record, so its total equals that record's size.
    operation.bytes = package.bytes;
    return operation;
}

QString CLIPackageModel::relativeInstallText(const std::optional<QDateTime> &date, const QDateTime &now)
{
    if (!date)
        return QString(QChar(0x2014));
    // Positive when the date lies before now; the sign picks the wording and the span is kept
    // non-negative.
    const qint64 seconds = date->secsTo(now);
    const bool past = seconds >= 0;
    const qint64 span = past ? seconds : -seconds;
    struct Unit
    {
        qint64 seconds;
        const char *past;
        const char *future;
    };
    // Must run from largest to smallest, because the first unit that fits wins. Months count as 30
    // days and years as 365.
    static const Unit units[] = {
        {365 * 86400, "%lld年前", "%lld年后"}, {30 * 86400, "%lld个月前", "%lld个月后"},
        {7 * 86400, "%lld周前", "%lld周后"},   {86400, "%lld天前", "%lld天后"},
        {3600, "%lld小时前", "%lld小时后"},    {60, "%lld分钟前", "%lld分钟后"},
        {1, "%lld秒钟前", "%lld秒钟后"},
    };
    // The division drops the remainder: 10 days are 864000 seconds, too few for a month, and
    // 864000 / 604800 gives 1 week. 360 days still fall short of a year and give 12 months.
    for (const Unit &unit : units) {
        if (span >= unit.seconds)
            return formatText(localizedText(QString::fromUtf8(past ? unit.past : unit.future)), {span / unit.seconds});
    }
    // Reached only when the span is 0, since a single second already matches the last unit.
    return localizedText(QStringLiteral("现在"));
}
