/*
 * Turns the cleanup model's state into one block of ready-made texts and flags that the page's
 * getters return, and passes the page's requests back to the model. A model change schedules
 * refresh(), which builds a new block with publish(), swaps it in, updates the rows and emits
 * changed() if a value differs. Cleaning and rebuilding take two steps: a request raises a
 * confirming flag, and the confirm call acts only while that flag is up. The approval timer
 * depends on both the model's availability and the page's active state, so either change
 * re-evaluates it.
 */
#include "ViewModels/SpotlightPagePresenter.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "ViewModels/CleanController.h"
#include "ViewModels/SpotlightPageLogic.h"

namespace {

using Model = SpotlightCleanupModel;

// There is no default label, so a compiler that warns about unhandled enumerators points here when
// a Tone is added. Secondary leaves the switch and shares the final return.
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

// A null model yields the default state (idle, not scanned, zero counts), so publish() can ask for
// the cache texts before it checks for a model.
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

SpotlightPagePresenter::SpotlightPagePresenter(QObject *parent)
    : QObject(parent), m_rows(newSpotlightCacheRowList(this))
{
    m_approvalTimer.setInterval(1000);
    // The timer is only set up here; updateApprovalWait() starts and stops it. The model is tested
    // at each tick because the QPointer becomes null if the model is destroyed while the timer
    // runs.
    connect(&m_approvalTimer, &QTimer::timeout, this, [this] {
        if (m_model && m_active)
            m_model->refreshHelperAvailability();
    });
    // Fills in the texts for the state without a model, so the getters have proper titles before
    // setModel() is called.
    refresh();
}

void SpotlightPagePresenter::setModel(SpotlightCleanupModel *model)
{
    if (m_model == model)
        return;
    // Without this the previous model would go on scheduling refreshes. On the first call the
    // connection is still empty and disconnecting it does nothing.
    QObject::disconnect(m_modelConnection);
    m_model = model;
    if (m_model)
        m_modelConnection = connect(m_model, &Model::changed, this, &SpotlightPagePresenter::scheduleRefresh);
    // Handlers of modelChanged still read the values published from the previous model; the direct
    // refresh() that follows replaces them without waiting for the next turn.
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
    // No refresh is needed, as publish() takes nothing from the controller. Both object properties
    // share modelChanged as their notify signal.
    m_cleanController = controller;
    emit modelChanged();
}

void SpotlightPagePresenter::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
    // The active flag is not part of the published values and the model does not report it, so the
    // timer has to be re-evaluated here.
    updateApprovalWait();
}

// Works from the model alone and touches no member, so refresh() can compare the result as a whole
// with the last one. Defaults come first, and the later sections overwrite only what the model's
// state changes.
SpotlightPagePresenter::Published SpotlightPagePresenter::publish(const SpotlightCleanupModel *model)
{
    using namespace SpotlightPage;
    Published out;
    const CacheState cache = cacheState(model);
    out.readButtonTitle = SpotlightPage::readButtonTitle(cache);
    out.emptyText = SpotlightPage::emptyText(cache);
    out.cleanEnabled = SpotlightPage::cleanEnabled(cache);
    out.selectedSizeText = formatByteCount(0);
    out.selectAllTitle = localizedText(QStringLiteral("全选"));
    out.cleanTitle = localizedText(QStringLiteral("清理选中缓存"));
    out.indexTitle = localizedText(QStringLiteral("locate 索引"));
    out.diagnosticsText = QStringLiteral("—");
    // A default IndexState stands for an idle card with no error, prompt or size. The flags not
    // set here keep their false defaults, so reading and rebuilding stay disabled.
    if (!model) {
        const IndexState state;
        out.headline = SpotlightPage::headline(state);
        out.statusSymbol = SpotlightPage::statusSymbol(state);
        out.statusTone = toneName(SpotlightPage::statusTone(state));
        out.statusNote = SpotlightPage::statusNote(state, {});
        out.primaryTitle = SpotlightPage::primaryTitle(state);
        out.sizeText = SpotlightPage::sizeText(std::nullopt);
        out.sizeTextIsLong = SpotlightPage::sizeTextIsLong(out.sizeText);
        const Health pill = SpotlightPage::health(SpotlightIndexHealthState::unknown);
        out.healthTitle = pill.title;
        out.healthTone = toneName(pill.dot);
        return out;
    }

    // Cache section
    const qsizetype entries = model->entries().size();
    out.readEnabled = !model->isScanning() && !model->isCleaning();
    out.isScanning = model->isScanning();
    out.hasEntries = entries > 0;
    // The text stays empty during a scan, so a list that is still growing is not announced as a
    // result.
    if (!model->isScanning() && entries > 0)
        out.foundText = formatText(localizedText(QStringLiteral("已发现 %lld 项")), {qint64(entries)});
    // This does not look at the entries: it is also true after a scan that found some, and
    // hasEntries tells the two cases apart.
    out.showsEmptyCheck = !model->isScanning() && model->hasScannedCaches();
    if (model->allSelected())
        out.selectAllTitle = localizedText(QStringLiteral("取消全选"));
    // With 2 of 5 entries selected this reads "已选 2 / 5 项".
    out.selectionText = formatText(localizedText(QStringLiteral("已选 %lld / %lld 项")),
                                   {qint64(model->selected().size()), qint64(entries)});
    out.selectedSizeText = formatByteCount(quint64(model->selectedBytes()));
    if (model->isCleaning())
        out.cleanTitle = localizedText(QStringLiteral("正在清理…"));
    out.lastMessage = model->lastMessage().value_or(QString());
    out.errorMessage = model->errorMessage().value_or(QString());

    // Index card
    const IndexState state = indexState(*model);
    // The headline, symbol, tone, note and button title all come from the same captured state, so
    // they cannot describe different moments.
    out.headline = SpotlightPage::headline(state);
    out.statusSymbol = SpotlightPage::statusSymbol(state);
    out.statusTone = toneName(SpotlightPage::statusTone(state));
    out.statusNote = SpotlightPage::statusNote(state, model->indexErrorMessage().value_or(QString()));
    out.primaryTitle = SpotlightPage::primaryTitle(state);
    out.sizeText = SpotlightPage::sizeText(model->indexSize());
    out.sizeTextIsLong = SpotlightPage::sizeTextIsLong(out.sizeText);
    out.isSizeStale = model->isIndexSizeStale();
    // The model's own indexState() gives the health value for the pill; the free function of the
    // same name, used above, gathers the card's flags.
    const Health pill = SpotlightPage::health(model->indexState());
    out.healthTitle = pill.title;
    out.healthTone = toneName(pill.dot);
    // An empty tool name alone may just mean that the health has not been read yet, so the tool
    // counts as missing only after that read. Until then the general index title stays.
    out.locateToolMissing = model->hasReadHealth() && model->locateTool().isEmpty();
    if (!model->locateTool().isEmpty())
        out.indexTitle = formatText(localizedText(QStringLiteral("%@ 索引")), {model->locateTool()});
    out.isIndexBusy = model->isIndexBusy();
    const IndrovaAvailability availability = model->helperAvailability();
    out.showsHelperReady = availability == IndrovaAvailability::ready;
    out.showsEnableHint = model->readPrompt() == Model::Prompt::enableHelper;
    if (model->indexReadAt())
        out.readAtText = formatText(localizedText(QStringLiteral("上次读取：%@")),
                                    {displayLocale().toString(model->indexReadAt()->toLocalTime().time(),
                                                              QStringLiteral("HH:mm:ss"))});
    out.indexMessage = model->indexMessage().value_or(QString());
    // A helper that still waits for approval can be withdrawn too, not only one that is ready.
    out.showsDisableHelper =
        availability == IndrovaAvailability::ready || availability == IndrovaAvailability::requiresApproval;
    out.hasDiagnostics = model->indexReadDiagnostics().has_value();
    if (out.hasDiagnostics)
        out.diagnosticsText = *model->indexReadDiagnostics();
    // Uses locateToolMissing from above, so it must come after that assignment.
    out.rebuildEnabled = !model->isIndexBusy() && !out.locateToolMissing;
    return out;
}

void SpotlightPagePresenter::refresh()
{
    Published next = publish(m_model);
    // The comparison has to happen before the move, which replaces the old values and empties the
    // new ones.
    const bool differs = !(next == m_published);
    m_published = std::move(next);
    // The rows are not part of Published, so they are set even when every value is equal. Setting
    // them before changed() lets its handlers see rows and values of the same update.
    m_rows->setRecords(m_model ? m_model->entries() : QList<SpotlightCacheRow>());
    updateApprovalWait();
    if (differs)
        emit changed();
}

void SpotlightPagePresenter::updateApprovalWait()
{
    const bool waits = m_active && m_model && m_model->helperAvailability() == IndrovaAvailability::requiresApproval;
    // Starting a running QTimer resets its interval. Without the isActive() test, refreshes
    // arriving every 400 ms would keep pushing back the 1000 ms tick and the availability would
    // not be read.
    if (waits && !m_approvalTimer.isActive())
        m_approvalTimer.start();
    else if (!waits)
        m_approvalTimer.stop();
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
    // Checks the published flag, the same one the button shows, which can trail the model until
    // the next refresh.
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
    // Only opens the confirmation; the model is not touched until confirmClean(). A repeated
    // request while it is open emits nothing.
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
    // The flag is cleared before the work starts, so a second confirm, even one made from a
    // handler of the signal below, stops at the guard.
    m_confirmingClean = false;
    emit pageStateChanged();
    if (!m_model)
        return;
    // The first callback hands the reason for a refusal to the model; the second runs the clean
    // with the move it is given, which the model needs for recording.
    CleanController::startJournaledMove(
        m_cleanController, [this](const QString &why) { m_model->refuse(why); },
        [this](const JournaledMove &move) { return m_model->cleanSelected(move); });
}

void SpotlightPagePresenter::performPrimaryAction()
{
    // Busy state and prompt are read from the model itself rather than from the published values,
    // so the action follows the prompt as it is now, even if the button's title has yet to update.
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
    // The published flag limits this to the ready and requiresApproval states.
    if (m_model && showsDisableHelper())
        m_model->manageHelper(Model::HelperAction::disable);
}

void SpotlightPagePresenter::requestRebuild()
{
    // Follows the same two steps as cleaning, with its own flag, so the two confirmations do not
    // affect each other.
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
