/*
 * Turns the package model's state into finished rows, texts and yes-or-no answers for a QML page,
 * and passes the page's choices back to the model. Most model signals lead to refreshList(), which
 * rebuilds the rows from filteredPackages() before it announces the list and the detail. An
 * uninstall takes two steps: requestUninstall() opens a confirmation, then confirmUninstall()
 * checks again, takes a guard lease and starts the model. The lease stays with the presenter while
 * the model works and is released at the first state change that finds it idle.
 */
#include "ViewModels/CommandLineUninstallerPresenter.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/Gui/DesktopActions.h"
#include "ViewModels/CleanController.h"
#include "ViewModels/CleanGuardFollower.h"

#include <QFileInfo>

namespace {

// Takes the place of a summary or figure that is missing.
const QString emDash = QString(QChar(0x2014));
const QString middleDot = QStringLiteral(" \u00B7 ");

} // namespace

// --- rows

namespace {

QList<RecordRole<CLIPackageRow>> packageRoles()
{
    using Row = CLIPackageRow;
    using List = CLIPackageRowList;
    return {
        {List::PackageIdRole, "packageId", [](const Row &r) { return QVariant(r.package.id()); }},
        {List::NameRole, "name", [](const Row &r) { return QVariant(r.package.name); }},
        {List::VersionRole, "version", [](const Row &r) { return QVariant(r.package.version); }},
        {List::BadgeRole, "badge", [](const Row &r) { return QVariant(CLIPackageManagers::badge(r.package.manager)); }},
        {List::SymbolRole, "symbol",
         [](const Row &r) { return QVariant(CLIPackageManagers::symbolName(r.package.manager)); }},
        {List::SubtitleRole, "subtitle",
         [](const Row &r) { return QVariant(CommandLineUninstallerPresenter::rowSubtitle(r.package)); }},
        {List::SizeTextRole, "sizeText",
         [](const Row &r) { return QVariant(CommandLineUninstallerPresenter::sizeText(r.package.bytes)); }},
        {List::InstallTextRole, "installText",
         [](const Row &r) { return QVariant(CLIPackageModel::relativeInstallText(r.package.installedAt, r.now)); }},
        {List::SelectedRole, "selected", [](const Row &r) { return QVariant(r.selected); }},
        {List::HasDependentsRole, "hasDependents",
         [](const Row &r) { return QVariant(!r.package.dependents.isEmpty()); }},
    };
}

} // namespace

CLIPackageRowList::CLIPackageRowList(QObject *parent)
    : RecordListModel(parent),
      m_rows(
          this, [](const CLIPackageRow &row) { return row.package.id(); }, packageRoles())
{ }

void CLIPackageRowList::update(const QList<CLIPackage> &packages, const QString &selectedId, const QDateTime &now)
{
    // Kept in the same order as the rows, so selectRow() can turn a row index straight back into
    // its package.
    m_packages = packages;
    QList<CLIPackageRow> rows;
    rows.reserve(packages.size());
    // An empty selectedId means no selection and marks no row. The rows share one `now`, so within
    // one update equal install dates are told against the same moment.
    for (const CLIPackage &package : packages)
        rows.append({package, !selectedId.isEmpty() && package.id() == selectedId, now});
    m_rows.setRecords(std::move(rows));
}

// --- presenter

CommandLineUninstallerPresenter::CommandLineUninstallerPresenter(QObject *parent) : QObject(parent), m_rows(this) { }

CommandLineUninstallerPresenter::~CommandLineUninstallerPresenter()
{
    // An uninstall still running goes on without the page; the guard is free again.
    if (m_guard)
        disconnect(m_guard, nullptr, this, nullptr);
    // Comes after the disconnect because the release emits busyChanged, which would otherwise set
    // off detailChanged in the middle of destruction.
    m_uninstallLease.release();
}

void CommandLineUninstallerPresenter::setModel(CLIPackageModel *model)
{
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    // With the old model disconnected, its return to idle is no longer heard here, so the lease of
    // its job has to end now.
    m_uninstallLease.release();
    m_model = model;
    if (m_model) {
        // First, so that the list and the detail see the guard free again.
        connect(m_model, &CLIPackageModel::stateChanged, this, [this] {
            // State changes during a job keep the lease; only one that finds the model idle ends
            // it.
            if (!m_model->isWorking())
                m_uninstallLease.release();
        });
        // A model destroyed in the middle of a job never reports idle, so its end frees the guard
        // too.
        connect(m_model, &QObject::destroyed, this, [this] { m_uninstallLease.release(); });
        const auto refresh = [this] { refreshList(); };
        connect(m_model, &CLIPackageModel::packagesChanged, this, refresh);
        connect(m_model, &CLIPackageModel::queryChanged, this, refresh);
        connect(m_model, &CLIPackageModel::sortChanged, this, refresh);
        connect(m_model, &CLIPackageModel::selectedChanged, this, refresh);
        // Qt calls slots in the order they were connected, so this refresh runs after the release
        // above and canUninstall() no longer sees this job's lease.
        connect(m_model, &CLIPackageModel::stateChanged, this, refresh);
        // A new message skips the row rebuild and only has the detail side read again.
        connect(m_model, &CLIPackageModel::messageChanged, this, &CommandLineUninstallerPresenter::detailChanged);
    }
    emit modelChanged();
    refreshList();
}

CleanController *CommandLineUninstallerPresenter::cleanController() const
{
    return m_cleanController;
}

void CommandLineUninstallerPresenter::setCleanController(CleanController *controller)
{
    if (m_cleanController == controller)
        return;
    m_cleanController = controller;
    // Also replaces m_guard, which becomes null without a controller. From here on busyChanged
    // arrives as detailChanged, so canUninstall is read again when a job begins or ends elsewhere.
    followCleanGuard(this, m_guard, controller, &CommandLineUninstallerPresenter::detailChanged);
    emit modelChanged();
    emit detailChanged();
}

QStringList CommandLineUninstallerPresenter::sourceOptions() const
{
    // The empty entry stands for all sources. The others are compared with
    // CLIPackageManagers::displayName() in filteredPackages(), so a spelling that differs from it
    // would match no package.
    return {QString(), QStringLiteral("Homebrew"), QStringLiteral("npm"), QStringLiteral("pipx"),
            QStringLiteral("Cargo")};
}

QString CommandLineUninstallerPresenter::sourceTitle(const QString &source) const
{
    return source.isEmpty() ? localizedText(QStringLiteral("全部")) : source;
}

QString CommandLineUninstallerPresenter::sortTitle(const QString &sort) const
{
    return sort == u"installedAt" ? localizedText(QStringLiteral("安装时间")) : localizedText(QStringLiteral("名称"));
}

QList<CLIPackage> CommandLineUninstallerPresenter::filteredPackages() const
{
    if (!m_model)
        return {};
    QList<CLIPackage> visible = m_model->visiblePackages();
    if (m_source.isEmpty())
        return visible;
    // Narrowing keeps the model's order, which the first-package choice in
    // syncSelectionWithSource() relies on.
    QList<CLIPackage> narrowed;
    for (const CLIPackage &p : visible) {
        if (CLIPackageManagers::displayName(p.manager) == m_source)
            narrowed.append(p);
    }
    return narrowed;
}

void CommandLineUninstallerPresenter::chooseSource(const QString &source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit sourceChanged();
    // The selection moves first, so the rows are built with the right one marked. The refresh
    // below is still needed when the selection stays as it was, since no selectedChanged then
    // leads to one.
    syncSelectionWithSource();
    refreshList();
}

// Leaves the selection alone if the narrowed list still holds it. Otherwise the first package of
// that list is selected, or none if the list is empty: with an npm package selected, switching to
// pipx selects the first pipx package shown. Runs on a source change only, not when the query or
// the sort changes.
void CommandLineUninstallerPresenter::syncSelectionWithSource()
{
    if (!m_model || !m_model->selected())
        return;
    const QList<CLIPackage> filtered = filteredPackages();
    const QString id = m_model->selected()->id();
    for (const CLIPackage &p : filtered) {
        if (p.id() == id)
            return;
    }
    if (filtered.isEmpty())
        m_model->clearSelection();
    else
        m_model->select(filtered.first());
}

void CommandLineUninstallerPresenter::refreshList()
{
    const QString selectedId = m_model && m_model->selected() ? m_model->selected()->id() : QString();
    // Rows before signals: countText() and listState() read m_rows when listChanged makes the page
    // ask again.
    m_rows.update(filteredPackages(), selectedId, QDateTime::currentDateTimeUtc());
    emit listChanged();
    emit detailChanged();
}

QString CommandLineUninstallerPresenter::countText() const
{
    // Counts the rows shown, after the model's own filtering and the source filter, not all
    // packages found.
    return formatText(localizedText(QStringLiteral("%lld 个包")), {qint64(m_rows.rowCount())});
}

QString CommandLineUninstallerPresenter::listState() const
{
    // The order of the tests matters: a scan with nothing found yet wins over "empty", and both
    // look at the model's full package list. "noMatch" is what remains when no row is shown, for
    // example when packages exist but none comes from the chosen source, or when there is no
    // model.
    if (m_model && m_model->isScanning() && m_model->packages().isEmpty())
        return QStringLiteral("scanning");
    if (m_model && m_model->hasScanned() && m_model->packages().isEmpty())
        return QStringLiteral("empty");
    if (m_rows.rowCount() == 0)
        return QStringLiteral("noMatch");
    return QStringLiteral("list");
}

bool CommandLineUninstallerPresenter::showsWarnings() const
{
    return m_model && m_model->note() && !m_model->packages().isEmpty();
}

QString CommandLineUninstallerPresenter::rowSubtitle(const CLIPackage &p)
{
    QStringList parts;
    if (!p.summary.isEmpty())
        parts.append(p.summary);
    // The count is left out for a manager that does not list dependencies, so an unknown number is
    // not passed off as a known one.
    if (CLIPackageManagers::listsDependencies(p.manager) && !p.dependencies.isEmpty())
        parts.append(formatText(localizedText(QStringLiteral("%lld 个依赖")), {qint64(p.dependencies.size())}));
    // The source label is a fallback only: a summary with 2 dependencies gives both, joined by the
    // middle dot, while a package with neither shows its label.
    if (parts.isEmpty())
        parts.append(p.sourceLabel);
    return parts.join(middleDot);
}

QString CommandLineUninstallerPresenter::sizeText(qint64 bytes)
{
    // Zero and negative sizes show the dash. The test also keeps a value such as -1 from becoming
    // a huge number in the unsigned cast.
    return bytes >= 1 ? formatByteCount(quint64(bytes)) : emDash;
}

QString CommandLineUninstallerPresenter::locationText(const CLIPackage &p)
{
    return p.installPath.value_or(p.sourceLabel);
}

QString CommandLineUninstallerPresenter::displayedCommand(const CLIPackage &p)
{
    // Only the program's file name is shown: a commandPath ending in bin/npm with the arguments
    // uninstall, -g and foo reads "npm uninstall -g foo". Arguments are joined without quoting, so
    // the text is for reading, not for running.
    QStringList words{QFileInfo(p.commandPath).fileName()};
    words.append(p.uninstallArguments);
    return words.join(u' ');
}

bool CommandLineUninstallerPresenter::isOpenableLink(const QUrl &url)
{
    // Shared by detail() and openHomepage(), so a link is offered under the same rule by which it
    // is opened. A file or mailto link fails on its scheme, and an http link without a host fails
    // as well.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

QVariantMap CommandLineUninstallerPresenter::detail() const
{
    QVariantMap d;
    const bool has = m_model && m_model->selected();
    // Without a selection this is the only key in the map, so a reader has to check it before
    // using the others.
    d.insert(QStringLiteral("hasSelection"), has);
    if (!has)
        return d;
    const CLIPackage &p = *m_model->selected();
    const bool lists = CLIPackageManagers::listsDependencies(p.manager);
    d.insert(QStringLiteral("id"), p.id());
    d.insert(QStringLiteral("name"), p.name);
    d.insert(QStringLiteral("version"), p.version);
    d.insert(QStringLiteral("summary"), p.summary.isEmpty() ? emDash : p.summary);
    d.insert(QStringLiteral("badge"), CLIPackageManagers::badge(p.manager));
    d.insert(QStringLiteral("symbol"), CLIPackageManagers::symbolName(p.manager));
    d.insert(QStringLiteral("sourceLabel"), p.sourceLabel);
    // A home page that cannot be opened counts as none: hasHomepage is false and the two homepage
    // texts are left out.
    const bool openable = p.homepage && isOpenableLink(*p.homepage);
    d.insert(QStringLiteral("hasHomepage"), openable);
    if (openable) {
        const QString full = p.homepage->toString();
        d.insert(QStringLiteral("homepageText"), p.homepage->host().isEmpty() ? full : p.homepage->host());
        d.insert(QStringLiteral("homepageTooltip"), full);
    }
    d.insert(QStringLiteral("sizeText"), sizeText(p.bytes));
    // A count of 0 means the manager lists dependencies and this package has none; the dash means
    // the manager does not list them.
    d.insert(QStringLiteral("dependencyFigure"),
             lists ? formatText(localizedText(QStringLiteral("%lld 个包")), {qint64(p.dependencies.size())}) : emDash);
    d.insert(QStringLiteral("installText"), CLIPackageModel::relativeInstallText(p.installedAt));
    d.insert(QStringLiteral("listsDependencies"), lists);
    d.insert(QStringLiteral("hasDependents"), !p.dependents.isEmpty());
    d.insert(QStringLiteral("dependentsLabel"),
             formatText(localizedText(QStringLiteral("被 %lld 个已安装包依赖")), {qint64(p.dependents.size())}));
    d.insert(QStringLiteral("dependentsNames"), p.dependents.join(middleDot));
    d.insert(QStringLiteral("locationText"), locationText(p));
    d.insert(QStringLiteral("commandText"), displayedCommand(p));
    d.insert(QStringLiteral("keptDependenciesText"),
             formatText(localizedText(QStringLiteral("不会自动移除 %lld 个依赖。")), {qint64(p.dependencies.size())}));
    d.insert(QStringLiteral("footerTitle"), formatText(localizedText(QStringLiteral("将移除 %@")), {p.name}));
    d.insert(QStringLiteral("managerName"), CLIPackageManagers::displayName(p.manager));
    return d;
}

bool CommandLineUninstallerPresenter::canUninstall() const
{
    // A missing guard does not forbid an uninstall. A busy one does, whether the job is a clean, a
    // restore or this presenter's own.
    return m_model && m_model->selected() && !m_model->isWorking() && !m_model->isScanning()
           && !(m_guard && m_guard->isBusy());
}

bool CommandLineUninstallerPresenter::canRescan() const
{
    // The guard is not asked, so a clean running elsewhere does not hold up a scan.
    return m_model && !m_model->isScanning() && !m_model->isWorking();
}

QString CommandLineUninstallerPresenter::confirmationMessage() const
{
    if (!m_model || !m_model->selected())
        return {};
    return formatText(localizedText(QStringLiteral("将运行 %@。包管理器会直接删除文件，无法恢复；依赖不会自动移除。")),
                      {displayedCommand(*m_model->selected())});
}

void CommandLineUninstallerPresenter::selectRow(int row)
{
    // The index belongs to the narrowed rows on screen, not to the model's list: with npm chosen,
    // row 0 is the first npm package. An index outside the rows, such as -1, is ignored.
    const QList<CLIPackage> &packages = m_rows.packages();
    if (m_model && row >= 0 && row < packages.size())
        m_model->select(packages[row]);
}

void CommandLineUninstallerPresenter::appear()
{
    if (m_model && !m_model->hasScanned() && !m_model->isScanning())
        m_model->scan();
}

void CommandLineUninstallerPresenter::rescan()
{
    if (canRescan())
        m_model->scan();
}

bool CommandLineUninstallerPresenter::openHomepage()
{
    if (!m_model || !m_model->selected() || !m_model->selected()->homepage)
        return false;
    const QUrl url = *m_model->selected()->homepage;
    if (!isOpenableLink(url))
        return false;
    // Returning true afterwards says that the link was passed on, not that an application opened
    // it.
    DesktopActions::openUrl(url);
    return true;
}

void CommandLineUninstallerPresenter::copyLocation()
{
    // Copies the text the detail pane shows, which is the source label for a package without an
    // install path.
    if (m_model && m_model->selected())
        DesktopActions::copyText(locationText(*m_model->selected()));
}

void CommandLineUninstallerPresenter::requestUninstall()
{
    // Nothing is uninstalled yet. A repeated request while the confirmation is open is dropped, so
    // confirmingChanged is emitted for real changes only.
    if (!canUninstall() || m_confirming)
        return;
    m_confirming = true;
    emit confirmingChanged();
}

void CommandLineUninstallerPresenter::cancelUninstall()
{
    if (!m_confirming)
        return;
    m_confirming = false;
    emit confirmingChanged();
}

void CommandLineUninstallerPresenter::confirmUninstall()
{
    // Closes the confirmation in either case, even when the check below then refuses.
    cancelUninstall();
    // Asked again because a scan or another job may have begun while the confirmation was open.
    if (!canUninstall())
        return;
    // Taken before the model starts, so the other users of the guard see it busy from the
    // beginning. Without a guard the job runs on an empty lease.
    CleanGuard::Lease lease = m_guard ? m_guard->begin() : CleanGuard::Lease();
    // The callback holds this pointer instead of the presenter, because the uninstall can outlive
    // the page. If the controller is gone by then, the operation is not recorded.
    QPointer<CleanController> history = m_cleanController;
    m_model->uninstallSelected([history](const CleanOperation &operation) {
        if (history)
            history->recordOperation(operation);
    });
    // A job still running needs the lease beyond this call, until stateChanged reports idle. If
    // the model did not start or has already finished, the local lease frees the guard on return.
    if (m_model->isWorking())
        m_uninstallLease = std::move(lease);
}
