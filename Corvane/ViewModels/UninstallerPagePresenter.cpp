/*
 * Turns the state of an app uninstaller model and a command-line package model into one published
 * set of texts and flags for a page, and passes the page's actions back to them. Model signals
 * schedule update(), which builds a new Published value from scratch and emits changed when it
 * differs from the last one. An uninstall runs from requestUninstall() through a confirmation to
 * confirmUninstall(), which takes a lease on the clean guard before it starts the move. The lease
 * is held until the model stops working, the models are swapped or the presenter is destroyed.
 */
#include "ViewModels/UninstallerPagePresenter.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/Saturating.h"
#include "Foundation/TextFormat.h"
#include "Platform/Gui/DesktopActions.h"
#include "ViewModels/CleanController.h"
#include "ViewModels/CleanGuardFollower.h"

#include <algorithm>
#include <cmath>

namespace {

const QString appsMode = QStringLiteral("apps");
const QString commandLineMode = QStringLiteral("commandLine");

QString lookup(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

// Zero or less means not measured yet, so it reads as a pending size instead of as "0 bytes".
QString appSize(qint64 bytes)
{
    return bytes <= 0 ? lookup("大小待确认") : formatByteCount(quint64(bytes));
}

} // namespace

UninstallerPageModels::UninstallerPageModels(QObject *parent)
    : UninstallerPageModels(new UninstallerModel(), new CLIPackageModel(), parent)
{ }

UninstallerPageModels::UninstallerPageModels(UninstallerModel *apps, CLIPackageModel *packages, QObject *parent)
    : QObject(parent), m_apps(apps), m_packages(packages)
{
    // Models handed in without an owner go with this object.
    for (QObject *model : {static_cast<QObject *>(m_apps), static_cast<QObject *>(m_packages)}) {
        // Neither pointer may be null here. A model that already has a parent keeps it and must
        // outlive its use through this object.
        if (!model->parent())
            model->setParent(this);
    }
}

UninstallerPagePresenter::UninstallerPagePresenter(QObject *parent)
    : QObject(parent),
      m_apps(newUninstallerAppList(this)),
      m_leftovers(newUninstallerLeftoverList(this)),
      m_update(this, [this] { update(); })
{
    update();
}

UninstallerPagePresenter::~UninstallerPagePresenter()
{
    // The signals are cut before the lease is released, so nothing that the release sets off can
    // call back into a presenter that is being torn down.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    if (m_guard)
        disconnect(m_guard, nullptr, this, nullptr);
    m_lease.release();
}

void UninstallerPagePresenter::setModels(UninstallerPageModels *models)
{
    if (m_models == models)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    if (m_packages)
        disconnect(m_packages, nullptr, this, nullptr);
    // The old model's isWorkingChanged is disconnected by now and can no longer end the lease, so
    // a lease taken for its uninstall has to be released here or the guard would stay busy.
    m_lease.release();
    m_models = models;
    m_model = models ? models->apps() : nullptr;
    m_packages = models ? models->packages() : nullptr;
    connectModels();
    update();
    emit modelsChanged();
}

void UninstallerPagePresenter::connectModels()
{
    // Signals go through m_update, while the setters and actions of this class call update()
    // themselves, so that their caller finds the new state as soon as they return.
    const auto schedule = [this] { m_update.schedule(); };
    if (m_model) {
        // First, so that everything else sees the guard free again.
        connect(m_model, &UninstallerModel::isWorkingChanged, this, [this] {
            if (!m_model->isWorking())
                m_lease.release();
        });
        for (const auto signal :
             {&UninstallerModel::appsChanged, &UninstallerModel::queryChanged, &UninstallerModel::sortChanged,
              &UninstallerModel::isScanningChanged, &UninstallerModel::isWorkingChanged,
              &UninstallerModel::selectedChanged, &UninstallerModel::leftoversChanged,
              &UninstallerModel::lastMessageChanged, &UninstallerModel::requiresSystemTrashRetryChanged,
              &UninstallerModel::moveRefusalChanged, &UninstallerModel::authorizationPhaseChanged})
            connect(m_model, signal, this, schedule);
    }
    if (m_packages) {
        connect(m_packages, &CLIPackageModel::stateChanged, this, schedule);
        connect(m_packages, &CLIPackageModel::messageChanged, this, schedule);
    }
}

CleanController *UninstallerPagePresenter::cleanController() const
{
    return m_cleanController;
}

void UninstallerPagePresenter::setCleanController(CleanController *controller)
{
    if (m_cleanController == controller)
        return;
    m_cleanController = controller;
    followCleanGuard(this, m_guard, controller, [this] { m_update.schedule(); });
    update();
    emit modelsChanged();
}

void UninstallerPagePresenter::setContentWidth(double width)
{
    if (width == m_contentWidth)
        return;
    m_contentWidth = width;
    update();
    emit contentWidthChanged();
}

// ---- mode and frame

void UninstallerPagePresenter::setMode(const QString &mode)
{
    // Anything other than "commandLine" falls back to the apps mode, so m_mode is set to one of
    // the two known values.
    const QString next = mode == commandLineMode ? commandLineMode : appsMode;
    if (next == m_mode)
        return;
    m_mode = next;
    if (m_mode == commandLineMode) {
        closeDetails();
        // This stops a privileged move that still waits for its authorization; a move past that
        // point carries on, and its lease stays until the model reports that it is done.
        if (m_model)
            m_model->cancelUninstall();
        scanPackagesOnce();
    }
    update();
    emit modeChanged();
}

void UninstallerPagePresenter::scanPackagesOnce()
{
    // Entering the mode scans once and later visits keep that list. A fresh scan comes from
    // appear() or rescan().
    if (m_packages && !m_packages->hasScanned() && !m_packages->isScanning())
        m_packages->scan();
}

// ---- app list

void UninstallerPagePresenter::setQuery(const QString &query)
{
    if (!m_model)
        return;
    m_model->setQuery(query);
    update();
}

void UninstallerPagePresenter::setSortIndex(int index)
{
    if (!m_model)
        return;
    m_model->setSortValue(index);
    update();
}

QStringList UninstallerPagePresenter::sortOptions() const
{
    return {lookup("最久未用"), lookup("名称")};
}

QString UninstallerPagePresenter::emptyDetail() const
{
    return lookup("列出 /Applications 与 ~/Applications 中的应用包（.app）、~/Applications、~/AppImages 与 "
                  "~/.local/bin 中的 AppImage，以及 Flatpak 应用；系统包管理器与 Snap 安装的软件不在此列。");
}

// Height of the card grid for a width and a number of cards. n columns fit from a width of 230n -
// 10 on, because the last column needs no gap of 10 after it. A width of 700 gives floor(710 /
// 230) = 3 columns; 8 cards then need 3 rows, and the height is 3 * 112 + 40 = 376. Beyond three
// rows the height stays at 376; no cards still count as one row, which gives 152.
double UninstallerPagePresenter::listHeightFor(double width, int count)
{
    const int columns = std::max(1, int(std::floor((width + 10) / 230)));
    const int rows = std::max(1, int(std::ceil(double(count) / columns)));
    return std::min(rows, 3) * 112 + 40;
}

// ---- the update

void UninstallerPagePresenter::update()
{
    using Phase = UninstallerModel::Phase;
    const UninstallerModel *apps = m_model;
    const CLIPackageModel *packages = m_packages;
    const bool commandLine = m_mode == commandLineMode;
    Published p;

    const bool working = apps && apps->isWorking();
    // A running uninstall in either model blocks the rescan in both modes. The other branches also
    // test that the mode's model exists, which rescan() relies on when it calls scan() without a
    // null check.
    if (working || (packages && packages->isWorking()))
        p.canRescan = false;
    else if (commandLine)
        p.canRescan = packages && !packages->isScanning();
    else
        p.canRescan = apps && !apps->isScanning();
    if (commandLine) {
        p.showsStatus = packages && packages->hasLastMessage();
        p.statusText = packages ? packages->lastMessageValue() : QString();
        p.statusIsError = packages && packages->lastMessageIsError();
    } else {
        p.showsStatus = apps && apps->hasLastMessage();
        p.statusText = apps ? apps->lastMessageText() : QString();
        p.statusIsError = apps && apps->lastMessageIsError();
    }
    p.showsFlatpakNotice = !commandLine && apps && apps->flatpakUnreadable();
    if (p.showsFlatpakNotice) {
        p.flatpakNoticeText = lookup("无法读取 Flatpak 应用列表，列表中缺少 Flatpak 应用。");
        // Dereferencing is fine here because flatpakUnreadable() is true exactly when the error
        // has a value. Flatpak's own words are preferred, with the general description as the
        // fallback.
        const PlatformError &error = *apps->flatpakError();
        p.flatpakNoticeDetail = error.debugDescription.value_or(error.localizedDescription);
    }

    // The app list
    const int appCount = apps ? int(apps->appRows().size()) : 0;
    // installedCount() is the whole inventory and appCount the rows left after the query. With 0
    // installed the state is "scanning" until a first scan has ended, then "empty"; with 40
    // installed and no row matching, it is "noMatch".
    if (apps && apps->installedCount() == 0)
        p.listState = apps->isScanning() || !apps->hasScanned() ? QStringLiteral("scanning") : QStringLiteral("empty");
    else if (apps)
        p.listState = appCount == 0 ? QStringLiteral("noMatch") : QStringLiteral("list");
    p.countText = formatText(lookup("%lld 项"), {qint64(appCount)});
    p.query = apps ? apps->query() : QString();
    p.sortIndex = apps ? apps->sortValue() : 0;
    p.listHeight = listHeightFor(m_contentWidth, appCount);
    p.cardsEnabled = apps && !working;

    // The chosen app
    Choice &choice = p.choice;
    // The choice is copied out of the model, so the published state stays consistent and
    // comparable even when the model changes before the next update.
    if (apps) {
        choice.app = apps->selected();
        choice.leftoverCount = int(apps->leftovers().size());
        choice.tickedCount = apps->selectedLeftoverCount();
        choice.tickedBytes = apps->selectedLeftoverBytes();
        choice.isSearchingLeftovers = apps->isSearchingLeftovers();
        choice.isWorking = working;
        choice.retry = apps->requiresSystemTrashRetry();
        if (const auto &refusal = apps->moveRefusal())
            choice.moveRefusal = refusal->localizedDescription;
    }
    p.leftoverCountText = formatText(lookup("已选 %lld 项"), {choice.tickedCount});
    const bool retry = apps && apps->requiresSystemTrashRetry();
    const Phase phase = apps ? apps->authorizationPhase() : Phase::idle;
    // The phases in which the move has not been authorized yet. They change the action title and
    // are the ones in which cancelling is offered.
    const bool waiting =
        phase == Phase::preparing || phase == Phase::waitingForApproval || phase == Phase::requestingPermission;
    const InstalledApp *app = choice.app ? &*choice.app : nullptr;
    if (app) {
        p.appKindBadge = uninstallerKindBadge(*app);
        p.lastUsedLine = lookup("上次使用 ") + AppInventory::lastUsedText(app->lastUsed);
        p.appSizeText = appSize(app->bytes);
        p.showsNoLeftovers = !choice.isSearchingLeftovers && choice.leftoverCount == 0;
        // With the app's size unknown no total is shown, even if leftovers are ticked, since their
        // sum alone would pass for the whole. Otherwise an app of 300 bytes with 20 bytes ticked
        // shows 320, and the addition saturates instead of overflowing.
        p.headline = app->bytes <= 0 ? lookup("大小待确认")
                                     : formatByteCount(quint64(saturatingAdd(app->bytes, choice.tickedBytes)));
        p.rangeLine = formatText(lookup("应用 %@ · 所选关联文件 %@"),
                                 {appSize(app->bytes), formatByteCount(quint64(choice.tickedBytes))});
        // A busy guard disables the action too, whether this page's own uninstall or another
        // operation holds it. isRunning is the state from the listing; the model checks again when
        // the uninstall starts.
        p.actionEnabled = !app->isRunning && !working && !(m_guard && m_guard->isBusy());
        p.confirmation = confirmationFor(*app, choice.tickedCount, retry, choice.moveRefusal);
    }

    // The action bar and the confirmation
    if (working && waiting)
        p.actionTitle = lookup("等待授权…");
    else if (working)
        p.actionTitle =
            app && app->kind == InstalledApp::Kind::flatpak ? lookup("正在卸载…") : lookup("正在移入废纸篓…");
    else if (retry)
        p.actionTitle = lookup("授权并继续卸载");
    else if (apps)
        p.actionTitle = choice.tickedCount > 0 ? lookup("卸载应用与所选残留") : lookup("卸载应用");
    p.showsPhase = phase != Phase::idle;
    p.phaseMessage = apps ? uninstallAuthorizationPhaseMessage(phase) : QString();
    p.showsCancelAuthorization = waiting;
    p.showsApproveHelper = working && phase == Phase::waitingForApproval;
    p.showsReveal = retry && !working;
    // Without a chosen app the confirmation has no text, and the closing false means it offers
    // nothing to confirm, so confirmUninstall() stops there.
    if (!app)
        p.confirmation = {lookup("卸载这个应用？"), {}, lookup("移入废纸篓"), false};
    p.footnote = app && app->kind == InstalledApp::Kind::flatpak
                     ? lookup("应用由 flatpak 卸载，无法恢复 · 关联文件移入废纸篓，可在删除历史中恢复")
                     : lookup("移入废纸篓 · 可在删除历史中恢复");

    // Compared before the move below empties p. The new state and both lists are in place before
    // changed is emitted, so its receivers never see new texts beside old rows. The lists get
    // their records even when the texts are equal, because a row can change without altering any
    // of them.
    const bool same = p == m_published;
    m_published = std::move(p);
    m_apps->setRecords(apps ? apps->appRows() : QList<UninstallerAppRow>());
    m_leftovers->setRecords(apps ? apps->leftoverRows() : QList<UninstallerLeftoverRow>());
    if (!same)
        emit changed();
}

// ---- confirmation

QString UninstallerPagePresenter::confirmationText(const InstalledApp &app, qint64 ticked, bool retry)
{
    const QString &name = app.name;
    // Flatpak comes first, even before the retry case: the app itself is deleted for good by the
    // package manager, and only the ticked leftovers go to the Trash, so the two must be described
    // separately.
    if (app.kind == InstalledApp::Kind::flatpak) {
        QString text = formatText(lookup("将运行 %@。包管理器会直接删除文件，无法恢复；依赖不会自动移除。"),
                                  {flatpakCommandText(app)});
        if (ticked > 0)
            text += formatText(lookup("所选 %lld 项关联文件将移入废纸篓，可在删除历史中恢复。"), {ticked});
        return text;
    }
    if (retry)
        return formatText(lookup(
                              "将为「%@」请求管理员授权，并将应用及 %lld 项所选关联文件移入废纸篓。首次使用需批准卸载辅"
                              "助服务，批准后会继续本次操作；取消或本体移除失败时，不会清理关联文件。"),
                          {name, ticked});
    if (ticked > 0)
        return formatText(lookup("将把「%@」及 %lld 项所选关联文件移入废纸篓，可在删除历史中恢复。"), {name, ticked});
    return formatText(lookup("将把「%@」移入废纸篓，可在删除历史中恢复。"), {name});
}

UninstallerPagePresenter::Confirmation
UninstallerPagePresenter::confirmationFor(const InstalledApp &app, qint64 ticked, bool retry,
                                          const std::optional<QString> &moveRefusal)
{
    // A refusal replaces the question with its reason and withdraws the confirm button's effect.
    // It is ignored for a Flatpak, whose removal does not go through the Trash move that the
    // refusal is about.
    if (moveRefusal && app.kind != InstalledApp::Kind::flatpak)
        return {lookup("无法卸载这个应用"), formatText(lookup("无法卸载「%@」：%@"), {app.name, *moveRefusal}),
                confirmTitleFor(app), false};
    return {lookup("卸载这个应用？"), confirmationText(app, ticked, retry), confirmTitleFor(app), true};
}

QString UninstallerPagePresenter::confirmTitleFor(const InstalledApp &app)
{
    return app.kind == InstalledApp::Kind::flatpak ? lookup("用包管理器卸载") : lookup("移入废纸篓");
}

QString UninstallerPagePresenter::flatpakCommandText(const InstalledApp &app)
{
    return Flatpak::uninstallCommand(AppInventory::flatpakRef(app));
}

// ---- actions

void UninstallerPagePresenter::appear()
{
    if (m_model)
        m_model->scan();
    if (m_mode == commandLineMode && m_packages)
        m_packages->scan();
    update();
}

// Leaving the page drops the details sheet and any wait for authorization; a move already under
// way goes on in the model.
void UninstallerPagePresenter::disappear()
{
    closeDetails();
    if (m_model)
        m_model->cancelUninstall();
    update();
}

void UninstallerPagePresenter::rescan()
{
    if (!canRescan())
        return;
    if (m_mode == commandLineMode)
        m_packages->scan();
    else
        m_model->scan();
    update();
}

void UninstallerPagePresenter::selectApp(const QString &appID)
{
    if (!m_model)
        return;
    m_model->select(appID);
    update();
}

void UninstallerPagePresenter::toggleLeftover(const QString &leftoverID)
{
    if (!m_model)
        return;
    m_model->toggle(leftoverID);
    update();
}

// Returns true when the history cannot record the uninstall, after handing the reason to the model
// as its error message. Without a clean controller there is nothing to ask, and the uninstall is
// not held back here.
bool UninstallerPagePresenter::refusesWithoutHistory()
{
    if (m_mode != appsMode || !m_cleanController || !m_model)
        return false;
    const auto problem = m_cleanController->recordingProblem();
    if (!problem)
        return false;
    m_model->refuse(*problem);
    return true;
}

void UninstallerPagePresenter::requestUninstall()
{
    if (!actionEnabled() || m_confirming)
        return;
    // Like the junk clean: a move the history cannot record is refused before it is confirmed.
    if (refusesWithoutHistory())
        return;
    // The check comes before confirmingChanged because it runs update() at once: the confirmation
    // then opens with the refusal, if there is one, already in its text.
    checkMove();
    m_confirming = true;
    emit confirmingChanged();
}

void UninstallerPagePresenter::checkMove()
{
    if (!m_model)
        return;
    m_model->checkMove();
    update();
}

void UninstallerPagePresenter::cancelConfirmation()
{
    if (!m_confirming)
        return;
    m_confirming = false;
    emit confirmingChanged();
}

void UninstallerPagePresenter::confirmUninstall()
{
    // The confirmation closes first, so it goes away on each of the early returns below as well.
    cancelConfirmation();
    if (m_mode != appsMode)
        return;
    // A busy guard also makes actionEnabled() false, so this test has to come before that one;
    // otherwise the click would be dropped without telling the user why.
    if (hasSelection() && !m_model->isWorking() && m_guard && m_guard->isBusy()) {
        m_model->refuse(lookup("正在清理或恢复文件，请等它完成后再卸载。"));
        return;
    }
    // The confirmation offered nothing to confirm.
    if (!actionEnabled() || !offersConfirm())
        return;
    // No guard at all gives an empty lease and the uninstall goes on unguarded. With a guard, an
    // empty lease means it could not be taken, and nothing is started.
    CleanGuard::Lease lease = m_guard ? m_guard->begin() : CleanGuard::Lease();
    if (m_guard && !lease)
        return;
    // After a permission refusal requiresSystemTrashRetry() is true, so the same confirmation then
    // starts the move through the daemon instead of as the user.
    const bool started = CleanController::startJournaledMove(
        m_cleanController, [this](const QString &why) { m_model->refuse(why); },
        [this](const JournaledMove &move) { return m_model->uninstall(m_model->requiresSystemTrashRetry(), move); });
    // The lease is kept only while the model is really working, since the release hangs on its
    // isWorkingChanged. If the uninstall was refused or had already ended inside the call, that
    // signal would not come again and a stored lease would block the guard; the local one ends
    // with this function instead.
    if (started && m_model->isWorking())
        m_lease = std::move(lease);
}

void UninstallerPagePresenter::approveHelper()
{
    if (m_model)
        m_model->approveHelper();
}

void UninstallerPagePresenter::cancelAuthorization()
{
    if (!m_model)
        return;
    m_model->cancelUninstall();
    update();
}

void UninstallerPagePresenter::revealSelected()
{
    if (hasSelection())
        DesktopActions::revealItems({m_published.choice.app->path});
}

void UninstallerPagePresenter::openDetails(const QString &appID)
{
    if (!m_model || m_mode != appsMode)
        return;
    const QList<InstalledApp> &apps = m_model->installedApps();
    const auto app = std::find_if(apps.cbegin(), apps.cend(), [&](const InstalledApp &a) { return a.id == appID; });
    if (app == apps.cend())
        return;
    // An app that is already chosen is not selected again, which would start another leftover
    // search. While the model works select() does nothing, so the sheet can show an app other than
    // the chosen one; uninstallDetails() checks for that.
    if (!m_model->selected() || m_model->selected()->id != appID)
        m_model->select(appID);
    m_detailApp = *app;
    // The sheet opens on the choice it shows.
    update();
    emit detailsChanged();
}

void UninstallerPagePresenter::closeDetails()
{
    if (!m_detailApp)
        return;
    m_detailApp.reset();
    emit detailsChanged();
}

void UninstallerPagePresenter::uninstallDetails()
{
    if (!m_detailApp || !m_model || !m_model->selected())
        return;
    const InstalledApp &chosen = *m_model->selected();
    // The sheet holds a copy from when it was opened. The choice must still match it in id, bundle
    // identifier and folder identity, so that a bundle replaced at the same place or a different
    // choice is not uninstalled on the strength of what the sheet shows.
    if (chosen.id != m_detailApp->id || chosen.bundleID != m_detailApp->bundleID
        || chosen.identity != m_detailApp->identity)
        return;
    confirmUninstall();
}
