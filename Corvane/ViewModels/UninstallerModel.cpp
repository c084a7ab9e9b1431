/*
 * Lists the installed applications, finds what a chosen one has left in the home folder, and
 * removes it together with the ticked leftovers. The usual path is scan(), select(), toggle(),
 * uninstall() and finally finishUninstall(), with slow work done on captured copies in the
 * background and the results written to the members afterwards. m_apps, m_selected and m_leftovers
 * hold the state; the publish methods copy it into the row lists, so a change to it has to be
 * followed by the matching publish call. m_isWorking acts as the lock: from the start of an
 * uninstall until finishUninstall(), scan(), select(), toggle() and a second uninstall() do
 * nothing.
 */
#include "ViewModels/UninstallerModel.h"

#include "Foundation/Background.h"
#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Platform/HomeFolder.h"
#include "Platform/FileStat.h"
#include "Platform/Workspace.h"
#include "Services/FileSize.h"
#include "Services/RunningApplications.h"
#include "ViewModels/PrivilegedOperations.h"

#include <QIcon>

#include <cerrno>

namespace {

// Zero stands for not measured yet, so it shows the pending text and not a size. The test also
// keeps a negative count from turning into a huge number in the unsigned cast.
QString sizeText(qint64 bytes)
{
    return bytes <= 0 ? localizedText(QStringLiteral("大小待确认")) : formatByteCount(quint64(bytes));
}

// Texts such as the version, size and state are derived from the app in the row, so the row itself
// holds just the app and its selected flag.
QList<RecordRole<UninstallerAppRow>> appRoles()
{
    using R = UninstallerAppRow;
    return {
        {R::IdRole, "appId", [](const R &r) { return r.app.id; }},
        {R::NameRole, "name", [](const R &r) { return r.app.name; }},
        {R::VersionRole, "version", [](const R &r) { return uninstallerVersionText(r.app); }},
        {R::BundleIdRole, "bundleId", [](const R &r) { return r.app.bundleID; }},
        {R::PathRole, "path", [](const R &r) { return r.app.path; }},
        {R::SizeTextRole, "sizeText", [](const R &r) { return sizeText(r.app.bytes); }},
        {R::StateTextRole, "stateText",
         [](const R &r) {
             // Running takes precedence: while the flag is set, the row does not show when the app
             // was last used.
             return r.app.isRunning ? localizedText(QStringLiteral("运行中"))
                                    : AppInventory::lastUsedText(r.app.lastUsed);
         }},
        {R::IsRunningRole, "isRunning", [](const R &r) { return r.app.isRunning; }},
        {R::SelectedRole, "selected", [](const R &r) { return r.selected; }},
        {R::IconPathRole, "iconPath", [](const R &r) { return r.app.iconPath; }},
        {R::KindBadgeRole, "kindBadge", [](const R &r) { return uninstallerKindBadge(r.app); }},
    };
}

// The id is given out as text without braces, and toggle() turns that same text back into a QUuid
// to find the leftover again.
QList<RecordRole<UninstallerLeftoverRow>> leftoverRoles()
{
    using R = UninstallerLeftoverRow;
    return {
        {R::IdRole, "leftoverId", [](const R &r) { return r.leftover.id.toString(QUuid::WithoutBraces); }},
        {R::KindRole, "kind", [](const R &r) { return localizedText(r.leftover.kind); }},
        {R::PathRole, "path", [](const R &r) { return r.leftover.path; }},
        {R::SizeTextRole, "sizeText", [](const R &r) { return formatByteCount(quint64(r.leftover.bytes)); }},
        {R::SelectedRole, "selected", [](const R &r) { return r.leftover.selected; }},
    };
}

} // namespace

RecordList<UninstallerAppRow, QString> *newUninstallerAppList(QObject *parent)
{
    return new RecordList<UninstallerAppRow, QString>([](const UninstallerAppRow &r) { return r.app.id; }, appRoles(),
                                                      parent);
}

RecordList<UninstallerLeftoverRow, QUuid> *newUninstallerLeftoverList(QObject *parent)
{
    return new RecordList<UninstallerLeftoverRow, QUuid>([](const UninstallerLeftoverRow &r) { return r.leftover.id; },
                                                         leftoverRoles(), parent);
}

// A Flatpak with version 1.2 on branch stable gives "1.2 · stable". A bundle, an AppImage or a
// Flatpak without a branch gives the bare version.
QString uninstallerVersionText(const InstalledApp &app)
{
    // Two branches of one Flatpak are two rows: the branch tells them apart.
    if (app.kind == InstalledApp::Kind::flatpak && !app.branch.isEmpty())
        return app.version + QStringLiteral(" · ") + app.branch;
    return app.version;
}

// An empty text means no badge, which is the case for a bundle. The switch has no default, so a
// compiler can warn when a new kind is added and not handled here.
QString uninstallerKindBadge(const InstalledApp &app)
{
    switch (app.kind) {
    case InstalledApp::Kind::appImage:
        return QStringLiteral("AppImage");
    case InstalledApp::Kind::flatpak:
        return QStringLiteral("Flatpak");
    case InstalledApp::Kind::bundle:
        break;
    }
    return {};
}

namespace {

// The entry is filled in only when the desktop file is known and its fields can be read. Otherwise
// the AppImage is described by path and name alone, and a search by name has less to go on.
AppImages::AppImage asAppImage(const InstalledApp &app)
{
    AppImages::AppImage appImage;
    appImage.path = app.path;
    appImage.name = app.name;
    if (!app.desktopEntry.isEmpty()) {
        if (const auto fields = Workspace::desktopEntryFields(app.desktopEntry))
            appImage.entry = AppImages::DesktopEntry{app.desktopEntry, app.bundleID, *fields};
    }
    return appImage;
}

} // namespace

// What the application left, by its kind: a bundle's and a Flatpak's by identifier, an
// AppImage's by name. What another listed copy or AppImage goes by is never offered.
QList<AppLeftover>
UninstallerModel::findLeftovers(const QString &home, const InstalledApp &app, const QList<InstalledApp> &installed,
                                const std::function<std::optional<QSet<QString>>(const QString &)> &namesInUse)
{
    // Bundles and Flatpaks return from inside the switch. An AppImage breaks out of it and is
    // handled by the name search below.
    switch (app.kind) {
    case InstalledApp::Kind::bundle:
        return AppLeftovers::find(home, app.bundleID);
    case InstalledApp::Kind::flatpak: {
        // Another ref of the id (another branch, or the other installation) keeps using the
        // sandbox home.
        const bool otherCopy = std::any_of(installed.cbegin(), installed.cend(), [&](const InstalledApp &other) {
            // With the stable and beta branches of one id installed, choosing stable finds beta
            // here, the same bundleID under a different id, and the result is an empty list. Once
            // beta is gone from the list, choosing stable searches as usual.
            return other.kind == InstalledApp::Kind::flatpak && other.bundleID == app.bundleID && other.id != app.id;
        });
        return otherCopy ? QList<AppLeftover>() : AppLeftovers::findFlatpak(home, app.bundleID);
    }
    case InstalledApp::Kind::appImage:
        break;
    }
    // No value means the names in use could not be determined, or that there is no function to
    // ask. An empty set is different: it says that nothing is claimed, and the search by name goes
    // ahead.
    const auto claimed = namesInUse ? namesInUse(app.desktopEntry) : std::nullopt;
    const AppImages::AppImage appImage = asAppImage(app);
    // Without the names in use nothing is offered by name, only the app's own desktop entry.
    AppLeftovers::NameSearch search;
    search.desktopEntry = app.desktopEntry;
    if (claimed) {
        search.names = AppImages::ownNames(appImage);
        search.claimed = *claimed;
        // The list includes the app being examined, so its own id has to be skipped. Without that
        // check its own names would land among the claimed ones and its leftovers would be held
        // back.
        for (const InstalledApp &other : installed) {
            if (other.kind == InstalledApp::Kind::appImage && other.id != app.id)
                search.claimed.unite(AppImages::ownNames(asAppImage(other)));
        }
        search.includesIcons = true;
    }
    return AppLeftovers::findByName(home, search);
}

UninstallerModel::UninstallerModel(QObject *parent) : UninstallerModel(Environment{}, InitialState{}, parent) { }

UninstallerModel::UninstallerModel(Environment environment, QObject *parent)
    : UninstallerModel(std::move(environment), InitialState{}, parent)
{ }

UninstallerModel::UninstallerModel(Environment environment, InitialState initial, QObject *parent)
    : QObject(parent),
      m_environment(std::move(environment)),
      m_apps(std::move(initial.apps)),
      m_isScanning(initial.isScanning),
      m_hasScanned(initial.hasScanned),
      m_selected(std::move(initial.selected)),
      m_leftovers(std::move(initial.leftovers)),
      m_isWorking(initial.isWorking),
      m_requiresRetry(initial.requiresSystemTrashRetry),
      m_phase(initial.phase),
      m_lastMessage(std::move(initial.lastMessage)),
      m_lastMessageIsError(initial.lastMessageIsError),
      m_appRows(newUninstallerAppList(this)),
      m_leftoverRows(newUninstallerLeftoverList(this))
{
    // From here on, members of the environment that were left empty get their default, and
    // supplied ones are kept. The home folder and flatpak have to be settled first, because later
    // defaults capture copies of them.
    if (m_environment.home.isEmpty())
        m_environment.home = HomeFolder::real();
    if (!m_environment.flatpak)
        m_environment.flatpak = Flatpak::Environment::installed();
    if (!m_environment.runningIdentifiers)
        m_environment.runningIdentifiers = [] { return runningApplicationBundleIDs(); };
    if (!m_environment.runningFlatpaks) {
        m_environment.runningFlatpaks = [flatpak =
                                             *m_environment.flatpak]() -> std::optional<QList<Flatpak::Instance>> {
            // No value is returned both when flatpak is not installed and when its instances
            // cannot be listed. An empty list would say something else, namely that no Flatpak is
            // running.
            if (!flatpak.isInstalled())
                return std::nullopt;
            const auto instances = Flatpak::runningInstances(flatpak);
            return instances ? std::optional(*instances) : std::nullopt;
        };
    }
    // A failed lookup counts as an empty set for the scan. The uninstall does not rely on it,
    // since uninstall() asks appIsRunning again before it starts.
    if (!m_environment.runningExecutables)
        m_environment.runningExecutables = [] { return AppInventory::runningExecutables().value_or(QSet<QString>()); };
    if (!m_environment.namesInUse) {
        m_environment.namesInUse = [home = m_environment.home](const QString &ownEntry) {
            return AppLeftovers::namesInUse(home, ownEntry);
        };
    }
    if (!m_environment.appIsRunning)
        m_environment.appIsRunning = [](const InstalledApp &app) { return AppInventory::isRunning(app); };
    if (!m_environment.plainMove) {
        // The trash folder is captured by value and the model is not captured at all, so this
        // function can run on a worker thread, even after the model is gone. An empty folder
        // selects the default Trash.
        m_environment.plainMove = [trashFolder = m_environment.trashFolder](const QString &path,
                                                                            const FileStat::Identity &identity,
                                                                            const TrashMoveGuard &hooks) {
            return AppUninstall::moveToTrash(path, identity, trashFolder.isEmpty() ? Trash() : Trash(trashFolder),
                                             hooks);
        };
    }
    if (!m_environment.privilegedMove)
        m_environment.privilegedMove = defaultPrivilegedMove();
    if (!m_environment.moveRefusal) {
        m_environment.moveRefusal = [trashFolder = m_environment.trashFolder,
                                     authorization =
                                         m_environment.authorization](const InstalledApp &app,
                                                                      bool authorized) -> std::optional<PlatformError> {
            // A Flatpak is removed by flatpak and not moved to the Trash, so there is no move that
            // could be refused.
            if (app.kind == InstalledApp::Kind::flatpak)
                return std::nullopt;
            // Each route has its own obstacles: the plain move asks the Trash about the app's
            // path, the authorized one asks the authorization client. An empty bundle identifier
            // is passed on as no identifier.
            if (!authorized)
                return (trashFolder.isEmpty() ? Trash() : Trash(trashFolder)).noTrashFor(app.path);
            return UninstallAuthorizationClient::moveRefusal(
                app.path, app.bundleID.isEmpty() ? std::nullopt : std::optional(app.bundleID),
                authorization ? *authorization : UninstallAuthorizationClient::Environment::installed());
        };
    }
    // The row lists start out empty, so state handed in through InitialState has to be copied into
    // them here to show before the first scan.
    publishApps();
    publishLeftovers();
}

UninstallerModel::~UninstallerModel() = default;

// ---- inventory

QList<InstalledApp> UninstallerModel::filteredApps() const
{
    return AppInventory::filtered(m_apps, m_query,
                                  m_sort == Name ? AppInventory::Sort::name : AppInventory::Sort::lastUsed);
}

void UninstallerModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    publishApps();
}

void UninstallerModel::setSortValue(int sort)
{
    // Any number other than Name counts as LastUsed, so an unexpected value from outside cannot
    // leave m_sort in an undefined state.
    const Sort next = sort == Name ? Name : LastUsed;
    if (next == m_sort)
        return;
    m_sort = next;
    emit sortChanged();
    publishApps();
}

void UninstallerModel::scan()
{
    // A request made during a scan or an uninstall is dropped, not queued. The caller has to ask
    // again later.
    if (m_isScanning || m_isWorking)
        return;
    setScanning(true);
    // The work function captures copies and not the model, so the worker thread never reads
    // members that may change meanwhile. Functions supplied through the environment are called on
    // that thread and must be able to run there.
    Background::runInBackground(
        this,
        [folders = m_environment.folders, running = m_environment.runningIdentifiers,
         runningFlatpaks = m_environment.runningFlatpaks, executables = m_environment.runningExecutables,
         flatpak = *m_environment.flatpak, home = m_environment.home] {
            const QSet<QString> identifiers = running();
            Inventory inventory;
            inventory.apps = AppInventory::load(folders, identifiers);
            if (!folders.appImages.roots.isEmpty())
                inventory.apps += AppInventory::loadAppImages(folders.appImages, identifiers, executables());
            // A failure to list the Flatpaks does not lose the rest: the bundles and AppImages are
            // still delivered, with the error kept beside them.
            if (const auto flatpaks = AppInventory::loadFlatpaks(flatpak, home, identifiers, runningFlatpaks()))
                inventory.apps += *flatpaks;
            else
                inventory.flatpakError = flatpaks.error();
            // The sources were appended one after the other, so the whole list needs sorting. A
            // stable sort keeps apps that compare equal in loading order: bundles, then AppImages,
            // then Flatpaks.
            std::stable_sort(inventory.apps.begin(), inventory.apps.end(), AppInventory::nameLess);
            // Only an application whose icon can be drawn asks the icon provider for one; the
            // others show the symbol.
            for (InstalledApp &app : inventory.apps) {
                if (!app.iconPath.endsWith(QLatin1String(".desktop")))
                    continue;
                const auto icon = Workspace::desktopEntryIcon(app.iconPath);
                // The icon value is either a theme name, such as org.example.editor, or an
                // absolute path, such as /opt/editor/icon.png. A name is noted for the theme check
                // in the next step; a path has to lead to a file, or iconPath is cleared.
                if (icon && !icon->startsWith(QLatin1Char('/')))
                    inventory.themeIcons.insert(app.id, *icon);
                else if (!icon || !FileStat::leadsToFile(*icon))
                    app.iconPath.clear();
            }
            return inventory;
        },
        [this](const Inventory &inventory) {
            // The list is replaced as a whole, but m_selected is a separate copy and keeps the
            // values it had when the app was chosen.
            m_apps = inventory.apps;
            for (InstalledApp &app : m_apps) {
                // An app with no entry in themeIcons yields an empty name here and keeps its
                // iconPath. The theme is asked through QIcon, which is GUI code, so the check
                // waits until the worker has finished.
                const QString themeIcon = inventory.themeIcons.value(app.id);
                if (!themeIcon.isEmpty() && !QIcon::hasThemeIcon(themeIcon))
                    app.iconPath.clear();
            }
            m_flatpakError = inventory.flatpakError;
            m_hasScanned = true;
            // The new list is published before scanning is switched off, so whoever reacts to
            // isScanningChanged or scanFinished already finds the new rows.
            publishApps();
            setScanning(false);
            emit scanFinished();
        },
        Background::userInitiated);
}

// ---- selection

void UninstallerModel::select(const QString &appID)
{
    if (m_isWorking)
        return;
    const auto it = std::find_if(m_apps.cbegin(), m_apps.cend(), [&](const InstalledApp &a) { return a.id == appID; });
    if (it == m_apps.cend())
        return;
    // A copy is needed, because a later scan replaces m_apps and would leave the iterator
    // dangling, while the background work and its callbacks still need the app.
    const InstalledApp app = *it;
    // The number identifies this choice. If app A is chosen as 1 and app B as 2, A's search
    // returns with 1, finds m_selection at 2 and is discarded, so A's leftovers never appear under
    // B.
    const quint64 selection = ++m_selection;
    // The retry flag belongs to the previous app. If it stayed set, uninstall() would accept the
    // authorized route for an app whose plain move has not been tried.
    setRequiresRetry(false);
    setMoveRefusal(std::nullopt);
    setMessage(std::nullopt, false);
    m_selected = app;
    m_leftovers.clear();
    // Set before publishing, so that the empty list can be told apart from a finished search that
    // found nothing.
    m_searching = true;
    publishApps();
    publishLeftovers();
    emit selectedChanged();

    Background::runInBackground(
        this,
        [home = m_environment.home, app, installed = m_apps, namesInUse = m_environment.namesInUse] {
            return findLeftovers(home, app, installed, namesInUse);
        },
        [this, selection](const QList<AppLeftover> &found) {
            if (selection != m_selection)
                return; // another app was chosen meanwhile
            m_leftovers = found;
            m_searching = false;
            publishLeftovers();
        },
        Background::userInitiated);

    // Zero means the size is still unknown, so only then is the folder measured. An app that
    // really measures zero is measured again each time it is chosen.
    if (app.bytes != 0)
        return;
    Background::runInBackground(
        this, [path = app.path] { return FileSize::directoryStats(path).bytes; },
        [this, id = app.id](qint64 bytes) {
            // The result is matched by app id and not by selection number, since the size stays
            // valid for the list even when another app has been chosen meanwhile. The chosen copy
            // is separate from the list entry and has to be updated as well.
            for (InstalledApp &listed : m_apps) {
                if (listed.id == id) {
                    listed.bytes = bytes;
                    break;
                }
            }
            if (m_selected && m_selected->id == id) {
                m_selected->bytes = bytes;
                emit selectedChanged();
            }
            publishApps();
        },
        Background::userInitiated);
}

void UninstallerModel::toggle(const QString &leftoverID)
{
    if (m_isWorking)
        return;
    // The text may come with or without braces. Text that is not a UUID gives a null id, which
    // matches no leftover carrying a real one.
    const QUuid id(leftoverID);
    for (AppLeftover &leftover : m_leftovers) {
        if (leftover.id == id) {
            leftover.selected = !leftover.selected;
            publishLeftovers();
            return;
        }
    }
}

int UninstallerModel::selectedLeftoverCount() const
{
    return int(
        std::count_if(m_leftovers.cbegin(), m_leftovers.cend(), [](const AppLeftover &l) { return l.selected; }));
}

// ---- uninstall

bool UninstallerModel::uninstall(bool authorized, const JournaledMove &move)
{
    // True means only that the uninstall has started; its outcome comes later with
    // uninstallFinished. False means nothing was started, and a message is set only when the app
    // is running or has changed.
    if (!m_selected || m_isWorking)
        return false;
    const InstalledApp app = *m_selected;
    // The check has three outcomes: yes, no and unknown. Comparing with an explicit false lets the
    // uninstall go on only after a definite no, so an empty answer is treated like a running app.
    if (app.isRunning || m_environment.appIsRunning(app) != std::optional<bool>(false)) {
        setMessage(AppUninstall::runningMessage(), true);
        return false;
    }
    // The authorized route is open only after an earlier attempt has set the retry flag. Asking
    // for it directly is refused without a message.
    if (authorized && !m_requiresRetry)
        return false;
    if (!AppInventory::isUnchanged(app)) {
        setMessage(AppUninstall::changedMessage(app.name), true);
        return false;
    }
    // This comes after the last refusal on purpose: only finishUninstall() releases the lock, so a
    // return between here and the start of the work would leave the model blocked.
    setWorking(true);
    setMessage(std::nullopt, false);
    QList<AppLeftover> chosen;
    for (const AppLeftover &leftover : std::as_const(m_leftovers)) {
        if (leftover.selected)
            chosen.append(leftover);
    }

    // Both captures are copies, so the function can run on a worker without the model. Leftovers
    // go through the plain move even when the app itself took the authorized route.
    const auto moveLeftovers = [plainMove = m_environment.plainMove, move](const QList<AppLeftover> &leftovers) {
        return AppUninstall::moveLeftovers(leftovers, plainMove, move.journal());
    };

    const bool isFlatpak = app.kind == InstalledApp::Kind::flatpak;
    // A Flatpak takes this branch even when authorized is true, and its outcome is then handled as
    // unauthorized. The privileged move below therefore sees only bundles and AppImages.
    if (isFlatpak || !authorized) {
        // A Flatpak is removed by flatpak itself, a bundle moved to the Trash; the ticked
        // leftovers follow once the application is gone.
        Background::runInBackground(
            this,
            [app, isFlatpak, chosen, moveLeftovers, flatpak = *m_environment.flatpak,
             plainMove = m_environment.plainMove, move, home = m_environment.home] {
                // The inner function lets a failed step return early with what is known so far,
                // while the code after it still decides for each outcome whether an operation is
                // handed over.
                BodyResult result = [&] {
                    BodyResult result;
                    if (isFlatpak) {
                        const auto removed = AppUninstall::removeFlatpak(
                            app, flatpak, move.journal(),
                            [&] {
                                // The process table said no already; flatpak's own list of instances has the
                                // last word, and without it nothing is removed.
                                const auto running = Flatpak::runningInstances(flatpak);
                                // No value, when the instances cannot be listed, must stay
                                // distinct from false, which would let the removal go ahead.
                                return running
                                           ? std::optional<bool>(Flatpak::runs(*running, AppInventory::flatpakRef(app)))
                                           : std::nullopt;
                            },
                            home);
                        if (!removed) {
                            // EBUSY marks a refusal because the app is running. The flag makes
                            // operationOf() record nothing and finishUninstall() show the message
                            // without touching the retry flag.
                            result.refusedRunning = removed.error().code == EBUSY;
                            result.appError = removed.error();
                            return result;
                        }
                        result.appRecord = *removed;
                    } else {
                        // A failure returns before the leftovers are reached, so an app that stays
                        // installed also keeps its data.
                        const auto moved = AppUninstall::moveApp(app, plainMove, move.journal());
                        if (!moved) {
                            result.appError = moved.error();
                            return result;
                        }
                        result.appTrashedPath = moved->trashedPath;
                        result.appRecord = *moved;
                    }
                    result.leftoverRecords = moveLeftovers(chosen);
                    move.journal().sync();
                    return result;
                }();
                // Not known whether the app is gone: no outcome is handed over, so the journal stays
                // for the recovery at the next start.
                if (result.appError && AppUninstall::isUnsettled(*result.appError))
                    return std::make_pair(result, CleanOperation());
                // Handed over here, so that the history gets it whether this model lives or not.
                const CleanOperation operation = operationOf(app, false, result, move.journal().operationID());
                // This also runs when the operation is empty, as after a refusal or a failure
                // without a record. Only the unsettled case above leaves without calling it.
                move.finish(operation);
                return std::make_pair(result, operation);
            },
            [this, app](const std::pair<BodyResult, CleanOperation> &ended) {
                finishUninstall(app, false, ended.first, ended.second);
            },
            Background::userInitiated);
        return true;
    }

    // The same record describes the move before and after: it goes to the privileged move as the
    // intent and is completed by appMoved() once the outcome is known.
    const CleanRecord intent = AppUninstall::appIntent(app);
    // While the move is pending, m_cancelMove holds the function that stops it, and
    // cancelUninstall() takes an empty one to mean there is nothing to cancel. The callback
    // therefore clears it before doing anything else.
    m_cancelMove = m_environment.privilegedMove(
        app, intent, move.journal(), [this](Phase phase) { setPhase(phase); },
        [this, app, chosen, moveLeftovers, move, intent](const MoveResult &outcome) {
            m_cancelMove = {};
            if (!outcome) {
                // The fields are set by position: the error, not refused as running, no trashed
                // path, no leftover records, no app record. The ticked leftovers stay where they
                // are when the app could not be moved.
                const BodyResult result{outcome.error(), false, std::nullopt, {}, std::nullopt};
                const CleanOperation operation = operationOf(app, true, result, move.journal().operationID());
                move.finish(operation);
                finishUninstall(app, true, result, operation);
                return;
            }
            // Moved by the daemon: its record goes to the journal before the leftovers move.
            const CleanRecord appRecord = AppUninstall::appMoved(intent, *outcome);
            CleanJournal::finish(move.journal(), appRecord);
            Background::runInBackground(
                this,
                [app, chosen, moveLeftovers, move, appRecord] {
                    const BodyResult result{std::nullopt, false, appRecord.trashedPath, moveLeftovers(chosen),
                                            appRecord};
                    move.journal().sync();
                    // Handed over here, so that the history gets it whether this model lives or not.
                    const CleanOperation operation = operationOf(app, true, result, move.journal().operationID());
                    move.finish(operation);
                    return std::make_pair(result, operation);
                },
                [this, app](const std::pair<BodyResult, CleanOperation> &ended) {
                    finishUninstall(app, true, ended.first, ended.second);
                },
                Background::userInitiated);
        });
    return true;
}

void UninstallerModel::approveHelper()
{
    if (!m_isWorking || m_phase != Phase::waitingForApproval)
        return;
    // A function supplied in the environment takes precedence. m_operations does not exist until
    // the default privileged move has run once, hence the check.
    if (m_environment.approveHelper)
        m_environment.approveHelper();
    else if (m_operations)
        m_operations->approveHelper();
}

void UninstallerModel::cancelUninstall()
{
    // The plain and Flatpak routes never set m_cancelMove, so an uninstall on those routes cannot
    // be cancelled here.
    if (!m_isWorking || !m_cancelMove)
        return;
    // Cancelling is accepted only in these early phases and ignored in later ones. The lock is not
    // released here; that happens when the move reports its outcome and finishUninstall() runs.
    if (m_phase == Phase::preparing || m_phase == Phase::waitingForApproval || m_phase == Phase::requestingPermission)
        m_cancelMove();
}

// Called from worker lambdas that do not capture the model, so it has to work from its arguments
// alone and must not read members.
CleanOperation UninstallerModel::operationOf(const InstalledApp &app, bool authorized, const BodyResult &result,
                                             const QUuid &operationID)
{
    if (result.refusedRunning)
        return {}; // nothing happened
    if (result.appError) {
        const AppUninstall::Failure failure = AppUninstall::failure(app, *result.appError, authorized);
        if (!failure.record)
            return {}; // nothing moved, nothing to record
        return AppUninstall::makeOperation({*failure.record}, QDateTime::currentDateTimeUtc(), operationID);
    }
    // The app's record comes first and the leftovers follow. A record that already exists is
    // reused; one is built from the trashed path only when there is none.
    QList<CleanRecord> records{result.appRecord ? *result.appRecord
                                                : AppUninstall::appMoved(app, result.appTrashedPath)};
    records += result.leftoverRecords;
    return AppUninstall::makeOperation(records, QDateTime::currentDateTimeUtc(), operationID);
}

void UninstallerModel::finishUninstall(const InstalledApp &app, bool authorized, const BodyResult &result,
                                       const CleanOperation &operation)
{
    // The history holds the operation already (the move handed it over).
    if (result.refusedRunning) {
        // A running refusal also carries an error, so it has to be tested before the error
        // branches. Otherwise it would be treated as a failed move and could change the retry
        // flag.
        setMessage(result.appError ? result.appError->localizedDescription : AppUninstall::runningMessage(), true);
    } else if (result.appError && AppUninstall::isUnsettled(*result.appError)) {
        // Not known whether the app is gone: its journal stays for the recovery at the next
        // start, and nothing is recorded now.
        setMessage(result.appError->localizedDescription, true);
    } else if (result.appError) {
        const AppUninstall::Failure failure = AppUninstall::failure(app, *result.appError, authorized);
        // A cancelled attempt leaves the flag as it was, so after cancelling an authorized move
        // the user can start it again without repeating the plain one.
        if (!failure.cancelled)
            setRequiresRetry(failure.requiresRetry);
        setMessage(failure.message, true);
    } else {
        setRequiresRetry(false);
        // The app is gone at this point, but the message still counts as an error if any record
        // failed, for example when one of three leftovers could not be moved.
        setMessage(AppUninstall::resultMessage(operation), !operation.failedRecords().isEmpty());
        m_selected.reset();
        m_leftovers.clear();
        // The entry is removed by id without a new scan. Another branch of the same Flatpak has
        // its own id and stays listed.
        m_apps.removeIf([&](const InstalledApp &listed) { return listed.id == app.id; });
        // A leftover search may still be running for the removed app. Raising the number makes its
        // result be discarded, and for that reason m_searching has to be reset here as well, since
        // the search will no longer do it.
        ++m_selection;
        m_searching = false;
        publishApps();
        publishLeftovers();
        emit selectedChanged();
    }
    // The phase and the lock are reset before the signal, so a listener can start a scan or
    // another uninstall straight from uninstallFinished.
    setPhase(Phase::idle);
    setWorking(false);
    emit uninstallFinished();
}

UninstallerModel::PrivilegedMove UninstallerModel::defaultPrivilegedMove()
{
    // The returned function uses the model through this, so it must not be called after the model
    // is gone.
    return [this](const InstalledApp &app, const CleanRecord &intent, CleanJournal &journal,
                  const std::function<void(Phase)> &progress,
                  std::function<void(const MoveResult &)> done) -> std::function<void()> {
        // Created on first use, with the model as parent, and reused afterwards. The signal is
        // connected once, here, and m_phaseSink is swapped for each move; connecting per move
        // would report every phase several times.
        if (!m_operations) {
            m_operations = m_environment.authorization ? new PrivilegedOperations(*m_environment.authorization, this)
                                                       : new PrivilegedOperations(this);
            connect(m_operations, &PrivilegedOperations::phaseReported, this, [this](int phase) {
                if (m_phaseSink)
                    m_phaseSink(static_cast<Phase>(phase));
            });
        }
        m_phaseSink = progress;
        m_operations->moveApplication(app.path, app.bundleID, journal, intent,
                                      [this, done = std::move(done)](const PrivilegedOperations::MoveResult &result) {
                                          // Cleared before done runs, so that a late phase report
                                          // cannot overwrite the idle phase that finishUninstall()
                                          // sets.
                                          m_phaseSink = {};
                                          if (done)
                                              done(result);
                                      });
        // The cancel function may outlive the operations object. The QPointer turns null when that
        // object is destroyed, and the call then does nothing.
        return [operations = QPointer<PrivilegedOperations>(m_operations)] {
            if (operations)
                operations->cancel();
        };
    };
}

// ---- published state

void UninstallerModel::publishApps()
{
    // The selected flag is copied into the rows, so this has to run when the choice changes, not
    // just when the apps, the query or the sort order do.
    QList<UninstallerAppRow> rows;
    for (const InstalledApp &app : filteredApps())
        rows.append({app, m_selected && m_selected->id == app.id});
    m_appRows->setRecords(std::move(rows));
    emit appsChanged();
}

void UninstallerModel::publishLeftovers()
{
    QList<UninstallerLeftoverRow> rows;
    for (const AppLeftover &leftover : std::as_const(m_leftovers))
        rows.append({leftover});
    m_leftoverRows->setRecords(std::move(rows));
    emit leftoversChanged();
}

void UninstallerModel::setScanning(bool scanning)
{
    if (scanning == m_isScanning)
        return;
    m_isScanning = scanning;
    emit isScanningChanged();
}

void UninstallerModel::setWorking(bool working)
{
    if (working == m_isWorking)
        return;
    m_isWorking = working;
    emit isWorkingChanged();
}

void UninstallerModel::setMessage(const std::optional<QString> &message, bool isError)
{
    // The error flag is compared too, so the same text changing from a notice to an error still
    // signals.
    if (message == m_lastMessage && isError == m_lastMessageIsError)
        return;
    m_lastMessage = message;
    m_lastMessageIsError = isError;
    emit lastMessageChanged();
}

void UninstallerModel::setRequiresRetry(bool retry)
{
    if (retry == m_requiresRetry)
        return;
    // The flag is stored and the old refusal dropped before the signal, so a listener that calls
    // checkMove() asks about the new route and its answer is not cleared afterwards.
    m_requiresRetry = retry;
    setMoveRefusal(std::nullopt); // asked for the other way now
    emit requiresSystemTrashRetryChanged();
}

void UninstallerModel::setMoveRefusal(const std::optional<PlatformError> &refusal)
{
    const auto shown = [](const std::optional<PlatformError> &error) {
        return error ? std::optional(error->localizedDescription) : std::nullopt;
    };
    // Only the visible text decides whether to signal. Two different errors with the same
    // description replace each other silently, but the newer one is still stored.
    const bool same = shown(refusal) == shown(m_moveRefusal);
    m_moveRefusal = refusal;
    if (!same)
        emit moveRefusalChanged();
}

void UninstallerModel::checkMove()
{
    // The retry flag is passed as authorized, so the question concerns the route the next
    // uninstall is expected to take. With no app chosen, or while one is being removed, an earlier
    // refusal is cleared.
    setMoveRefusal(m_selected && !m_isWorking ? m_environment.moveRefusal(*m_selected, m_requiresRetry) : std::nullopt);
}

void UninstallerModel::setPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    emit authorizationPhaseChanged();
}
