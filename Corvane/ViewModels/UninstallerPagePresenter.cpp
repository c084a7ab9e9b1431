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
        if (!model->parent())
            model->setParent(this);
    }
}

UninstallerPagePresenter::UninstallerPagePresenter(QObject *parent)
    : QObject(parent), m_update(this, [this] { emit changed(); })
{ }

UninstallerPagePresenter::~UninstallerPagePresenter()
{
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
    m_lease.release();
    m_models = models;
    m_model = models ? models->apps() : nullptr;
    m_packages = models ? models->packages() : nullptr;
    connectModels();
    emit modelsChanged();
    m_update.schedule();
}

void UninstallerPagePresenter::connectModels()
{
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
              &UninstallerModel::authorizationPhaseChanged})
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
    emit modelsChanged();
    m_update.schedule();
}

void UninstallerPagePresenter::setContentWidth(double width)
{
    if (width == m_contentWidth)
        return;
    m_contentWidth = width;
    emit contentWidthChanged();
    m_update.schedule();
}

// ---- mode and frame

void UninstallerPagePresenter::setMode(const QString &mode)
{
    const QString next = mode == commandLineMode ? commandLineMode : appsMode;
    if (next == m_mode)
        return;
    m_mode = next;
    emit modeChanged();
    if (m_mode == commandLineMode) {
        closeDetails();
        if (m_model)
            m_model->cancelUninstall();
        scanPackagesOnce();
    }
    m_update.schedule();
}

void UninstallerPagePresenter::scanPackagesOnce()
{
    if (m_packages && !m_packages->hasScanned() && !m_packages->isScanning())
        m_packages->scan();
}

bool UninstallerPagePresenter::canRescan() const
{
    if ((m_model && m_model->isWorking()) || (m_packages && m_packages->isWorking()))
        return false;
    if (m_mode == commandLineMode)
        return m_packages && !m_packages->isScanning();
    return m_model && !m_model->isScanning();
}

bool UninstallerPagePresenter::showsStatus() const
{
    if (m_mode == commandLineMode)
        return m_packages && m_packages->hasLastMessage();
    return m_model && m_model->hasLastMessage();
}

QString UninstallerPagePresenter::statusText() const
{
    if (m_mode == commandLineMode)
        return m_packages ? m_packages->lastMessageValue() : QString();
    return m_model ? m_model->lastMessageText() : QString();
}

bool UninstallerPagePresenter::statusIsError() const
{
    if (m_mode == commandLineMode)
        return m_packages && m_packages->lastMessageIsError();
    return m_model && m_model->lastMessageIsError();
}

bool UninstallerPagePresenter::showsFlatpakNotice() const
{
    return m_mode != commandLineMode && m_model && m_model->flatpakUnreadable();
}

QString UninstallerPagePresenter::flatpakNoticeText() const
{
    return showsFlatpakNotice() ? lookup("无法读取 Flatpak 应用列表，列表中缺少 Flatpak 应用。") : QString();
}

QString UninstallerPagePresenter::flatpakNoticeDetail() const
{
    if (!showsFlatpakNotice())
        return {};
    const PlatformError &error = *m_model->flatpakError();
    return error.debugDescription.value_or(error.localizedDescription);
}

// ---- app list

QString UninstallerPagePresenter::listState() const
{
    if (!m_model)
        return QStringLiteral("empty");
    if (m_model->installedCount() == 0)
        return m_model->isScanning() || !m_model->hasScanned() ? QStringLiteral("scanning") : QStringLiteral("empty");
    return m_model->appCount() == 0 ? QStringLiteral("noMatch") : QStringLiteral("list");
}

QString UninstallerPagePresenter::countText() const
{
    return formatText(lookup("%lld 项"), {qint64(m_model ? m_model->appCount() : 0)});
}

void UninstallerPagePresenter::setQuery(const QString &query)
{
    if (m_model)
        m_model->setQuery(query);
}

void UninstallerPagePresenter::setSortIndex(int index)
{
    if (m_model)
        m_model->setSortValue(index);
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

double UninstallerPagePresenter::listHeightFor(double width, int count)
{
    const int columns = std::max(1, int(std::floor((width + 10) / 230)));
    const int rows = std::max(1, int(std::ceil(double(count) / columns)));
    return std::min(rows, 3) * 112 + 40;
}

// ---- detail pane

QString UninstallerPagePresenter::appName() const
{
    return hasSelection() ? m_model->selected()->name : QString();
}

QString UninstallerPagePresenter::appVersion() const
{
    return hasSelection() ? uninstallerVersionText(*m_model->selected()) : QString();
}

QString UninstallerPagePresenter::appPath() const
{
    return hasSelection() ? m_model->selected()->path : QString();
}

QString UninstallerPagePresenter::lastUsedLine() const
{
    if (!hasSelection())
        return {};
    return lookup("上次使用 ") + AppInventory::lastUsedText(m_model->selected()->lastUsed);
}

QString UninstallerPagePresenter::appSizeText() const
{
    return hasSelection() ? appSize(m_model->selected()->bytes) : QString();
}

QString UninstallerPagePresenter::leftoverCountText() const
{
    return formatText(lookup("已选 %lld 项"), {qint64(m_model ? m_model->selectedLeftoverCount() : 0)});
}

bool UninstallerPagePresenter::showsNoLeftovers() const
{
    return hasSelection() && !m_model->isSearchingLeftovers() && m_model->leftovers().isEmpty();
}

// ---- action bar

bool UninstallerPagePresenter::showsRunningWarning() const
{
    return hasSelection() && m_model->selected()->isRunning;
}

QString UninstallerPagePresenter::headline() const
{
    if (!hasSelection())
        return {};
    const qint64 bytes = m_model->selected()->bytes;
    return bytes <= 0 ? lookup("大小待确认")
                      : formatByteCount(quint64(saturatingAdd(bytes, m_model->selectedLeftoverBytes())));
}

QString UninstallerPagePresenter::rangeLine() const
{
    if (!hasSelection())
        return {};
    return formatText(lookup("应用 %@ · 所选关联文件 %@"),
                      {appSize(m_model->selected()->bytes),
                       formatByteCount(quint64(m_model->selectedLeftoverBytes()))});
}

QString UninstallerPagePresenter::actionTitle() const
{
    if (!m_model)
        return {};
    using Phase = UninstallerModel::Phase;
    const Phase phase = m_model->authorizationPhase();
    if (m_model->isWorking()) {
        if (phase == Phase::preparing || phase == Phase::waitingForApproval || phase == Phase::requestingPermission)
            return lookup("等待授权…");
        return hasSelection() && m_model->selected()->kind == InstalledApp::Kind::flatpak ? lookup("正在卸载…")
                                                                                          : lookup("正在移入废纸篓…");
    }
    if (m_model->requiresSystemTrashRetry())
        return lookup("授权并继续卸载");
    return m_model->selectedLeftoverCount() > 0 ? lookup("卸载应用与所选残留") : lookup("卸载应用");
}

bool UninstallerPagePresenter::actionEnabled() const
{
    return hasSelection() && !m_model->selected()->isRunning && !m_model->isWorking()
           && !(m_guard && m_guard->isBusy());
}

bool UninstallerPagePresenter::showsPhase() const
{
    return m_model && m_model->authorizationPhase() != UninstallerModel::Phase::idle;
}

QString UninstallerPagePresenter::phaseMessage() const
{
    return m_model ? uninstallAuthorizationPhaseMessage(m_model->authorizationPhase()) : QString();
}

bool UninstallerPagePresenter::showsCancelAuthorization() const
{
    using Phase = UninstallerModel::Phase;
    if (!m_model)
        return false;
    const Phase phase = m_model->authorizationPhase();
    return phase == Phase::preparing || phase == Phase::waitingForApproval || phase == Phase::requestingPermission;
}

bool UninstallerPagePresenter::showsReveal() const
{
    return m_model && m_model->requiresSystemTrashRetry() && !m_model->isWorking();
}

// ---- confirmation

QString UninstallerPagePresenter::confirmationText(const InstalledApp &app, qint64 ticked, bool retry)
{
    const QString &name = app.name;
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

QString UninstallerPagePresenter::confirmTitleFor(const InstalledApp &app)
{
    return app.kind == InstalledApp::Kind::flatpak ? lookup("用包管理器卸载") : lookup("移入废纸篓");
}

QString UninstallerPagePresenter::flatpakCommandText(const InstalledApp &app)
{
    return Flatpak::uninstallCommand(AppInventory::flatpakRef(app));
}

QString UninstallerPagePresenter::confirmationMessage() const
{
    if (!hasSelection())
        return {};
    return confirmationText(*m_model->selected(), m_model->selectedLeftoverCount(),
                            m_model->requiresSystemTrashRetry());
}

QString UninstallerPagePresenter::confirmTitle() const
{
    return hasSelection() ? confirmTitleFor(*m_model->selected()) : lookup("移入废纸篓");
}

QString UninstallerPagePresenter::footnote() const
{
    if (hasSelection() && m_model->selected()->kind == InstalledApp::Kind::flatpak)
        return lookup("应用由 flatpak 卸载，无法恢复 · 关联文件移入废纸篓，可在删除历史中恢复");
    return lookup("移入废纸篓 · 可在删除历史中恢复");
}

// ---- actions

void UninstallerPagePresenter::appear()
{
    if (m_model)
        m_model->scan();
    if (m_mode == commandLineMode && m_packages)
        m_packages->scan();
}

void UninstallerPagePresenter::disappear()
{
    closeDetails();
    if (m_model)
        m_model->cancelUninstall();
}

void UninstallerPagePresenter::rescan()
{
    if (!canRescan())
        return;
    if (m_mode == commandLineMode)
        m_packages->scan();
    else
        m_model->scan();
}

void UninstallerPagePresenter::selectApp(const QString &appID)
{
    if (m_model)
        m_model->select(appID);
}

void UninstallerPagePresenter::toggleLeftover(const QString &leftoverID)
{
    if (m_model)
        m_model->toggle(leftoverID);
}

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
    m_confirming = true;
    emit confirmingChanged();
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
    cancelConfirmation();
    if (m_mode != appsMode)
        return;
    if (hasSelection() && !m_model->isWorking() && m_guard && m_guard->isBusy()) {
        m_model->refuse(lookup("正在清理或恢复文件，请等它完成后再卸载。"));
        return;
    }
    if (!actionEnabled())
        return;
    CleanGuard::Lease lease = m_guard ? m_guard->begin() : CleanGuard::Lease();
    if (m_guard && !lease)
        return;
    const bool started = CleanController::startJournaledMove(
        m_cleanController, [this](const QString &why) { m_model->refuse(why); },
        [this](const CleanController::JournaledMove &move) {
            return m_model->uninstall(m_model->requiresSystemTrashRetry(), move.record, move.journal);
        });
    if (started && m_model->isWorking())
        m_lease = std::move(lease);
}

bool UninstallerPagePresenter::showsApproveHelper() const
{
    return m_model && m_model->isWorking()
           && m_model->authorizationPhase() == UninstallerModel::Phase::waitingForApproval;
}

void UninstallerPagePresenter::approveHelper()
{
    if (m_model)
        m_model->approveHelper();
}

void UninstallerPagePresenter::cancelAuthorization()
{
    if (m_model)
        m_model->cancelUninstall();
}

void UninstallerPagePresenter::revealSelected()
{
    if (hasSelection())
        DesktopActions::revealItems({m_model->selected()->path});
}

void UninstallerPagePresenter::openDetails(const QString &appID)
{
    if (!m_model || m_mode != appsMode)
        return;
    const QList<InstalledApp> &apps = m_model->installedApps();
    const auto app = std::find_if(apps.cbegin(), apps.cend(), [&](const InstalledApp &a) { return a.id == appID; });
    if (app == apps.cend())
        return;
    if (!m_model->selected() || m_model->selected()->id != appID)
        m_model->select(appID);
    m_detailApp = *app;
    emit detailsChanged();
    m_update.schedule();
}

void UninstallerPagePresenter::closeDetails()
{
    if (!m_detailApp)
        return;
    m_detailApp.reset();
    emit detailsChanged();
    m_update.schedule();
}

void UninstallerPagePresenter::uninstallDetails()
{
    if (!m_detailApp || !m_model || !m_model->selected())
        return;
    const InstalledApp &chosen = *m_model->selected();
    if (chosen.id != m_detailApp->id || chosen.bundleID != m_detailApp->bundleID
        || chosen.identity != m_detailApp->identity)
        return;
    confirmUninstall();
}
