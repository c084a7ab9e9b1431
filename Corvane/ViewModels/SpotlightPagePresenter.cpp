#include "ViewModels/SpotlightPagePresenter.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "ViewModels/CleanController.h"
#include "ViewModels/SpotlightPageLogic.h"

namespace {

using Model = SpotlightCleanupModel;

QString toneName(SpotlightPage::Tone tone)
{
    switch (tone) {
    case SpotlightPage::Tone::accent:
        return QStringLiteral("accent");
    case SpotlightPage::Tone::red:
        return QStringLiteral("red");
    case SpotlightPage::Tone::orange:
        return QStringLiteral("orange");
    case SpotlightPage::Tone::green:
        return QStringLiteral("green");
    case SpotlightPage::Tone::secondary:
        break;
    }
    return QStringLiteral("secondary");
}

SpotlightPage::CacheState cacheState(const Model *model)
{
    SpotlightPage::CacheState state;
    if (!model)
        return state;
    state.isScanning = model->isScanning();
    state.isCleaning = model->isCleaning();
    state.hasScanned = model->hasScannedCaches();
    state.entryCount = int(model->entries().size());
    state.selectedCount = int(model->selected().size());
    return state;
}

} // namespace

SpotlightPagePresenter::SpotlightPagePresenter(QObject *parent) : QObject(parent)
{
    m_approvalTimer.setInterval(1000);
    connect(&m_approvalTimer, &QTimer::timeout, this, [this] {
        if (m_model && m_active)
            m_model->refreshHelperAvailability();
    });
    refresh();
}

void SpotlightPagePresenter::setModel(SpotlightCleanupModel *model)
{
    if (m_model == model)
        return;
    QObject::disconnect(m_modelConnection);
    m_model = model;
    if (m_model)
        m_modelConnection = connect(m_model, &Model::changed, this, &SpotlightPagePresenter::scheduleRefresh);
    emit modelChanged();
    refresh();
}

CleanController *SpotlightPagePresenter::cleanController() const
{
    return m_cleanController;
}

void SpotlightPagePresenter::setCleanController(CleanController *controller)
{
    if (m_cleanController == controller)
        return;
    m_cleanController = controller;
    emit modelChanged();
}

void SpotlightPagePresenter::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
    updateApprovalWait();
}

void SpotlightPagePresenter::refresh()
{
    using namespace SpotlightPage;
    const CacheState cache = cacheState(m_model);
    m_readButtonTitle = SpotlightPage::readButtonTitle(cache);
    m_emptyText = SpotlightPage::emptyText(cache);
    if (m_model) {
        const IndexState state = indexState(*m_model);
        m_headline = SpotlightPage::headline(state);
        m_statusSymbol = SpotlightPage::statusSymbol(state);
        m_statusTone = toneName(SpotlightPage::statusTone(state));
        m_statusNote = SpotlightPage::statusNote(state, m_model->indexErrorMessage().value_or(QString()));
        m_primaryTitle = SpotlightPage::primaryTitle(state);
        m_sizeText = SpotlightPage::sizeText(m_model->indexSize());
        const Health pill = SpotlightPage::health(m_model->indexState());
        m_healthTitle = pill.title;
        m_healthTone = toneName(pill.dot);
    } else {
        const IndexState state;
        m_headline = SpotlightPage::headline(state);
        m_statusSymbol = SpotlightPage::statusSymbol(state);
        m_statusTone = toneName(SpotlightPage::statusTone(state));
        m_statusNote = SpotlightPage::statusNote(state, {});
        m_primaryTitle = SpotlightPage::primaryTitle(state);
        m_sizeText = SpotlightPage::sizeText(std::nullopt);
        const Health pill = SpotlightPage::health(SpotlightIndexHealthState::unknown);
        m_healthTitle = pill.title;
        m_healthTone = toneName(pill.dot);
    }
    updateApprovalWait();
    emit changed();
}

void SpotlightPagePresenter::updateApprovalWait()
{
    const bool waits = m_active && m_model && m_model->helperAvailability() == IndrovaAvailability::requiresApproval;
    if (waits && !m_approvalTimer.isActive())
        m_approvalTimer.start();
    else if (!waits)
        m_approvalTimer.stop();
}

// --- Cache section

bool SpotlightPagePresenter::readEnabled() const
{
    return m_model && !m_model->isScanning() && !m_model->isCleaning();
}

QString SpotlightPagePresenter::foundText() const
{
    if (!m_model || m_model->isScanning() || m_model->entries().isEmpty())
        return {};
    return formatText(localizedText(QStringLiteral("已发现 %lld 项")), {qint64(m_model->entries().size())});
}

bool SpotlightPagePresenter::showsEmptyCheck() const
{
    return m_model && !m_model->isScanning() && m_model->hasScannedCaches();
}

QString SpotlightPagePresenter::selectAllTitle() const
{
    return m_model && m_model->allSelected() ? localizedText(QStringLiteral("取消全选"))
                                             : localizedText(QStringLiteral("全选"));
}

QString SpotlightPagePresenter::selectionText() const
{
    if (!m_model)
        return {};
    return formatText(localizedText(QStringLiteral("已选 %lld / %lld 项")),
                      {qint64(m_model->selected().size()), qint64(m_model->entries().size())});
}

QString SpotlightPagePresenter::selectedSizeText() const
{
    return formatByteCount(quint64(m_model ? m_model->selectedBytes() : 0));
}

QString SpotlightPagePresenter::cleanTitle() const
{
    return m_model && m_model->isCleaning() ? localizedText(QStringLiteral("正在清理…"))
                                            : localizedText(QStringLiteral("清理选中缓存"));
}

bool SpotlightPagePresenter::cleanEnabled() const
{
    return SpotlightPage::cleanEnabled(cacheState(m_model));
}

QString SpotlightPagePresenter::lastMessage() const
{
    return m_model ? m_model->lastMessage().value_or(QString()) : QString();
}

QString SpotlightPagePresenter::errorMessage() const
{
    return m_model ? m_model->errorMessage().value_or(QString()) : QString();
}

// --- Index card

bool SpotlightPagePresenter::sizeTextIsLong() const
{
    return SpotlightPage::sizeTextIsLong(m_sizeText);
}

bool SpotlightPagePresenter::locateToolMissing() const
{
    return m_model && m_model->hasReadHealth() && m_model->locateTool().isEmpty();
}

QString SpotlightPagePresenter::indexTitle() const
{
    const QString tool = m_model ? m_model->locateTool() : QString();
    if (tool.isEmpty())
        return localizedText(QStringLiteral("locate 索引"));
    return formatText(localizedText(QStringLiteral("%@ 索引")), {tool});
}

bool SpotlightPagePresenter::showsHelperReady() const
{
    return m_model && m_model->helperAvailability() == IndrovaAvailability::ready;
}

bool SpotlightPagePresenter::showsEnableHint() const
{
    return m_model && m_model->readPrompt() == Model::Prompt::enableHelper;
}

QString SpotlightPagePresenter::readAtText() const
{
    if (!m_model || !m_model->indexReadAt())
        return {};
    return formatText(localizedText(QStringLiteral("上次读取：%@")),
                      {displayLocale().toString(m_model->indexReadAt()->toLocalTime().time(),
                                                QStringLiteral("HH:mm:ss"))});
}

QString SpotlightPagePresenter::indexMessage() const
{
    return m_model ? m_model->indexMessage().value_or(QString()) : QString();
}

bool SpotlightPagePresenter::showsDisableHelper() const
{
    return m_model
           && (m_model->helperAvailability() == IndrovaAvailability::ready
               || m_model->helperAvailability() == IndrovaAvailability::requiresApproval);
}

bool SpotlightPagePresenter::hasDiagnostics() const
{
    return m_model && m_model->indexReadDiagnostics().has_value();
}

QString SpotlightPagePresenter::diagnosticsText() const
{
    return hasDiagnostics() ? *m_model->indexReadDiagnostics() : QStringLiteral("—");
}

bool SpotlightPagePresenter::rebuildEnabled() const
{
    return m_model && !m_model->isIndexBusy() && !locateToolMissing();
}

// --- Page state and actions

void SpotlightPagePresenter::setShowsMaintenance(bool shows)
{
    if (m_showsMaintenance == shows)
        return;
    m_showsMaintenance = shows;
    emit pageStateChanged();
}

void SpotlightPagePresenter::setShowsDiagnostics(bool shows)
{
    if (m_showsDiagnostics == shows)
        return;
    m_showsDiagnostics = shows;
    emit pageStateChanged();
}

void SpotlightPagePresenter::appear()
{
    if (m_model)
        m_model->loadOnAppear();
}

void SpotlightPagePresenter::becameActive()
{
    if (m_model)
        m_model->refreshHelperAvailability();
}

void SpotlightPagePresenter::scanCaches()
{
    if (m_model && readEnabled())
        m_model->scanCaches();
}

void SpotlightPagePresenter::toggle(const QString &id)
{
    if (m_model)
        m_model->toggle(id);
}

void SpotlightPagePresenter::toggleSelectAll()
{
    if (m_model)
        m_model->toggleSelectAll();
}

void SpotlightPagePresenter::requestClean()
{
    if (!cleanEnabled() || m_confirmingClean)
        return;
    m_confirmingClean = true;
    emit pageStateChanged();
}

void SpotlightPagePresenter::cancelClean()
{
    if (!m_confirmingClean)
        return;
    m_confirmingClean = false;
    emit pageStateChanged();
}

void SpotlightPagePresenter::confirmClean()
{
    if (!m_confirmingClean)
        return;
    m_confirmingClean = false;
    emit pageStateChanged();
    if (!m_model)
        return;
    CleanController::startJournaledMove(
        m_cleanController, [this](const QString &why) { m_model->refuse(why); },
        [this](const JournaledMove &move) { return m_model->cleanSelected(move); });
}

void SpotlightPagePresenter::performPrimaryAction()
{
    if (!m_model || m_model->isIndexBusy())
        return;
    switch (SpotlightPage::primaryAction(m_model->readPrompt())) {
    case SpotlightPage::PrimaryAction::read:
        m_model->readIndexSize();
        break;
    case SpotlightPage::PrimaryAction::enableHelper:
        m_model->manageHelper(Model::HelperAction::enable);
        break;
    case SpotlightPage::PrimaryAction::repairHelper:
        m_model->manageHelper(Model::HelperAction::repair);
        break;
    }
}

void SpotlightPagePresenter::disableHelper()
{
    if (m_model && showsDisableHelper())
        m_model->manageHelper(Model::HelperAction::disable);
}

void SpotlightPagePresenter::requestRebuild()
{
    if (!rebuildEnabled() || m_confirmingRebuild)
        return;
    m_confirmingRebuild = true;
    emit pageStateChanged();
}

void SpotlightPagePresenter::cancelRebuild()
{
    if (!m_confirmingRebuild)
        return;
    m_confirmingRebuild = false;
    emit pageStateChanged();
}

void SpotlightPagePresenter::confirmRebuild()
{
    if (!m_confirmingRebuild)
        return;
    m_confirmingRebuild = false;
    emit pageStateChanged();
    if (m_model)
        m_model->rebuildIndex();
}
