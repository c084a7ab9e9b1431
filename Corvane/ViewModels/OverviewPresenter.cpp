/*
 * Turns the scan controller, the settings and a clock into stored values that the page binds to.
 * Replacing the controller or the settings rebuilds the connections, whose handlers lead to the
 * refresh functions; state, disk and stage are each compared with the stored value before their
 * signal goes out. refreshState() ends in refreshStage() on both of its paths, because the stage
 * follows the scan's progress. Category rows go through OverviewCategoryModel, which joins the
 * figures with the open category before it hands over its records.
 */
#include "ViewModels/OverviewPresenter.h"

#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"

#include <QTimeZone>

// --- Category rows

namespace {

// Ties each role to its name in QML and to the function that reads it from an entry. A role added
// to the enum needs a line here to have a value.
QList<RecordRole<OverviewCategoryEntry>> categoryRoles()
{
    using Entry = OverviewCategoryEntry;
    using Model = OverviewCategoryModel;
    return {
        {Model::CategoryRole, "category", [](const Entry &e) { return QVariant(rawValue(e.row.category)); }},
        {Model::TitleRole, "title", [](const Entry &e) { return QVariant(title(e.row.category)); }},
        {Model::SymbolRole, "symbol", [](const Entry &e) { return QVariant(symbolName(e.row.category)); }},
        {Model::BytesRole, "bytes", [](const Entry &e) { return QVariant(e.row.bytes); }},
        {Model::BytesTextRole, "bytesText",
         [](const Entry &e) { return QVariant(OverviewView::byteText(e.row.bytes)); }},
        {Model::ItemCountRole, "itemCount", [](const Entry &e) { return QVariant(e.row.itemCount); }},
        {Model::SummaryRole, "summary",
         [](const Entry &e) {
             return QVariant(OverviewView::categorySummaryText(e.row.itemCount, e.row.needsReview));
         }},
        {Model::ShareRole, "share", [](const Entry &e) { return QVariant(e.row.share); }},
        {Model::RuleTitlesRole, "ruleTitles", [](const Entry &e) { return QVariant(e.row.ruleTitles); }},
        {Model::IsFirstRole, "isFirst", [](const Entry &e) { return QVariant(e.first); }},
        {Model::ExpandedRole, "expanded", [](const Entry &e) { return QVariant(e.expanded); }},
    };
}

} // namespace

// The key function gives a record's raw category value, the same string that setExpanded() takes.
OverviewCategoryModel::OverviewCategoryModel(QObject *parent)
    : RecordListModel(parent),
      m_entries(
          this, [](const OverviewCategoryEntry &entry) { return rawValue(entry.row.category); }, categoryRoles())
{ }

void OverviewCategoryModel::setRows(const QList<OverviewView::CategoryRow> &rows)
{
    if (rows == m_rows)
        return;
    m_rows = rows;
    publish();
}

void OverviewCategoryModel::setExpanded(const QString &category)
{
    if (category == m_expanded)
        return;
    m_expanded = category;
    publish();
}

// Rebuilds the entries from the two stored inputs, so either can change without the other.
// entries.isEmpty() is read before the append and is therefore true for the first row only. An
// open category that has no row marks nothing, but stays remembered and shows as open if its row
// returns.
void OverviewCategoryModel::publish()
{
    QList<OverviewCategoryEntry> entries;
    entries.reserve(m_rows.size());
    for (const OverviewView::CategoryRow &row : std::as_const(m_rows))
        entries.append({row, entries.isEmpty(), !m_expanded.isEmpty() && rawValue(row.category) == m_expanded});
    m_entries.setRecords(std::move(entries));
}

// --- Presenter

OverviewPresenter::OverviewPresenter(QObject *parent)
    : QObject(parent),
      m_clock([] { return QDateTime::currentDateTimeUtc(); }),
      m_categories(new OverviewCategoryModel(this))
{
    // Single shot, because refreshStage() works out a new interval for each tick.
    m_stageTimer.setSingleShot(true);
    m_stageTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_stageTimer, &QTimer::timeout, this, &OverviewPresenter::refreshStage);
    // refreshState() and refreshDisk() return early while nothing differs from the stored values,
    // so the texts and disk figures of the starting state have to be filled in here.
    m_texts = OverviewView::scanTexts(m_state);
    m_disk = OverviewView::diskUsage({});
}

void OverviewPresenter::setScanController(ScanController *model)
{
    if (model == m_model)
        return;
    m_model = model;
    reconnect();
}

void OverviewPresenter::setResultsState(ResultsPageState *state)
{
    if (state == m_resultsState)
        return;
    m_resultsState = state;
    // No reconnect is needed: no shown value is read from the results state, which
    // prepareResults() only writes to.
    emit inputsChanged();
}

void OverviewPresenter::setSettings(AppSettings *settings)
{
    if (settings == m_settings)
        return;
    m_settings = settings;
    reconnect();
}

void OverviewPresenter::setClock(Clock clock)
{
    // An empty function falls back to the wall clock, so m_clock can be called without a check.
    m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); });
    refreshStage();
}

// Drops the connections to the inputs and builds them anew, so repeated calls do not double a
// handler. The handles are kept because a connection to a lambda cannot be named in a disconnect;
// the stage timer's own connection is not among them and stays.
void OverviewPresenter::reconnect()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();

    if (m_model) {
        ScanController *model = m_model;
        const auto state = [this] { refreshState(); };
        m_connections << connect(model, &ScanController::phaseChanged, this, &OverviewPresenter::phaseChanged)
                      << connect(model, &ScanController::itemCountChanged, this, state)
                      << connect(model, &ScanController::totalBytesChanged, this, state)
                      << connect(model, &ScanController::progressChanged, this, state)
                      << connect(model, &ScanController::lastScanChanged, this, state)
                      << connect(model->warningModel(), &ScanWarningListModel::countChanged, this, state)
                      << connect(model, &ScanController::volumeChanged, this, &OverviewPresenter::refreshDisk);
        // The rows follow the found items: a new result resets them, a clean removes some.
        const auto rows = [this] { refreshCategories(); };
        JunkItemListModel *items = model->itemModel();
        m_connections << connect(items, &QAbstractItemModel::modelReset, this, rows)
                      << connect(items, &QAbstractItemModel::rowsRemoved, this, rows)
                      << connect(items, &QAbstractItemModel::rowsInserted, this, rows);
        // QPointer is already null when destroyed() is emitted, so this reconnect() takes the path
        // without a controller and the page falls back to its empty state.
        m_connections << connect(model, &QObject::destroyed, this, [this] { reconnect(); });
        // Starting from the current phase keeps a controller attached in mid-scan from counting as
        // a new scan in phaseChanged().
        m_lastPhase = model->phase();
    }
    if (m_settings) {
        // In refreshState() the two rule sets affect only whether a scan can start.
        m_connections << connect(m_settings, &AppSettings::disabledBuiltinRulesChanged, this,
                                 [this] { refreshState(); });
        m_connections << connect(m_settings, &AppSettings::enabledOptionalRulesChanged, this,
                                 [this] { refreshState(); });
        m_connections << connect(m_settings, &QObject::destroyed, this, [this] { reconnect(); });
    }

    emit inputsChanged();
    // The stored values still come from the former inputs, so all of them are worked out again.
    refreshState();
    refreshCategories();
    refreshDisk();
}

void OverviewPresenter::phaseChanged()
{
    const ScanController::Phase phase = m_model ? m_model->phase() : ScanController::Idle;
    // A new scan starts with every category row closed.
    if (phase == ScanController::Scanning && m_lastPhase != ScanController::Scanning)
        setExpandedCategory({});
    // Stored after the test above, which needs the previous phase. A repeated signal during a scan
    // then leaves a row opened meanwhile as it is.
    m_lastPhase = phase;
    refreshState();
}

OverviewScanState OverviewPresenter::readScanState() const
{
    OverviewScanState state;
    if (m_model) {
        state.phase = m_model->phase();
        state.itemCount = m_model->itemCount();
        state.totalBytes = m_model->totalBytes();
        state.warningCount = m_model->warningModel()->count();
        state.lastScanCancelled = m_model->lastScanCancelled();
        state.progress = m_model->progress();
    }
    return state;
}

void OverviewPresenter::refreshState()
{
    // This call is virtual, but the failure text, the last scan's date and the start permission
    // below come from the controller even when a subclass answers for the state.
    const OverviewScanState state = readScanState();
    QString failure;
    std::optional<QDateTime> lastScan;
    bool canStart = false;
    if (m_model) {
        failure = state.phase == ScanController::Failed ? m_model->phaseMessage() : QString();
        lastScan = m_model->lastScanDate();
        const QSet<QString> disabled = m_settings ? m_settings->disabledBuiltinRules() : QSet<QString>();
        const QSet<QString> enabled = m_settings ? m_settings->enabledOptionalRules() : QSet<QString>();
        canStart = m_model->canStartScan(QStringList(disabled.cbegin(), disabled.cend()),
                                         QStringList(enabled.cbegin(), enabled.cend()));
    }
    const QString lastScanText = lastScan ? OverviewView::lastScanDateText(*lastScan) : QString();

    // A rule choice can flip canStart while the state stays equal, so comparing the state alone
    // would miss it. The stage is refreshed even on a match because it depends on the clock as
    // well.
    if (state == m_state && failure == m_failureText && lastScanText == m_lastScanText && canStart == m_canStartScan) {
        refreshStage();
        return;
    }
    // Everything is stored before stateChanged goes out, since the getters read these members from
    // its handlers.
    m_state = state;
    m_failureText = failure;
    m_lastScanText = lastScanText;
    m_canStartScan = canStart;
    m_texts = OverviewView::scanTexts(m_state);
    m_gaugeTotals.clear();
    // isScanning() reads m_state, so the new state must already be in place here.
    if (m_model && !isScanning()) {
        for (const CategoryTotal &total : OverviewView::sortedCategoryTotals(m_model->categoryTotals()))
            m_gaugeTotals.append(QVariantMap{{QStringLiteral("category"), rawValue(total.category)},
                                             {QStringLiteral("bytes"), total.bytes}});
    }
    emit stateChanged();
    refreshStage();
}

void OverviewPresenter::refreshCategories()
{
    // No comparison is needed here, as setRows() ignores an equal list.
    m_categories->setRows(m_model ? OverviewView::categoryRows(m_model->items()) : QList<OverviewView::CategoryRow>());
}

void OverviewPresenter::refreshDisk()
{
    const OverviewView::DiskUsage disk = OverviewView::diskUsage(m_model ? m_model->volume() : VolumeInfo());
    if (disk == m_disk)
        return;
    m_disk = disk;
    emit diskChanged();
}

// Keeps itself going during a scan stage: the timer calls back here and each pass sets the next
// shot. Outside a scan the progress is left out even if the state still holds one.
void OverviewPresenter::refreshStage()
{
    const std::optional<ScanProgress> progress = isScanning() ? m_state.progress : std::nullopt;
    // One clock reading serves both the status and the next tick, so the two agree on the elapsed
    // time.
    const QDateTime now = m_clock();
    const std::optional<OverviewView::StageStatus> stage = OverviewView::stageStatus(progress, now);
    if (stage != m_stage) {
        m_stage = stage;
        emit stageChanged();
    }
    if (!stage) {
        m_stageTimer.stop();
        return;
    }
    // Starting a running timer restarts it, so a progress signal between two ticks moves the
    // pending shot and does not add a second one.
    m_stageTimer.start(OverviewView::nextStageTick(*progress->stageStartedAt, now));
}

QVariant OverviewPresenter::gaugeCount() const
{
    // The invalid QVariant keeps "no results" distinct from a count of 0.
    return hasResults() ? QVariant(m_state.itemCount) : QVariant();
}

QVariant OverviewPresenter::gaugeProgress() const
{
    return isScanning() ? QVariant(scanFraction()) : QVariant();
}

QString OverviewPresenter::buttons() const
{
    // The start case shares the return after the switch, which also answers for a value outside
    // the listed cases.
    switch (OverviewView::scanButtons(m_state)) {
    case OverviewView::ScanButtons::cancel:
        return QStringLiteral("cancel");
    case OverviewView::ScanButtons::openResultsAndRescan:
        return QStringLiteral("openResults");
    case OverviewView::ScanButtons::rescan:
        return QStringLiteral("rescan");
    case OverviewView::ScanButtons::start:
        break;
    }
    return QStringLiteral("start");
}

QString OverviewPresenter::loadErrorText() const
{
    return m_model ? m_model->loadErrorText() : QString();
}

QString OverviewPresenter::categoriesSlot() const
{
    switch (OverviewView::categoriesSlot(m_state)) {
    case OverviewView::CategoriesSlot::panel:
        return QStringLiteral("panel");
    case OverviewView::CategoriesSlot::emptyResult:
        return QStringLiteral("emptyResult");
    case OverviewView::CategoriesSlot::nothing:
        break;
    }
    return {};
}

QString OverviewPresenter::itemCountText() const
{
    return formatText(localizedText(QStringLiteral("%lld 项")), {m_state.itemCount});
}

void OverviewPresenter::setExpandedCategory(const QString &category)
{
    if (category == m_expandedCategory)
        return;
    m_expandedCategory = category;
    // The row flags change before the signal, so its handlers find the list and expandedCategory
    // in agreement.
    m_categories->setExpanded(category);
    emit expandedCategoryChanged();
}

void OverviewPresenter::appear()
{
    // Changed figures come back through volumeChanged, which reconnect() ties to refreshDisk().
    if (m_model)
        m_model->refreshVolume();
}

void OverviewPresenter::toggleCategory(const QString &category)
{
    // Toggling one category twice sets its raw value and then the empty string, which means that
    // no row is open.
    setExpandedCategory(category == m_expandedCategory ? QString() : category);
}

void OverviewPresenter::startScan()
{
    // The settings are required as well, since they supply the argument; without them the call
    // does nothing.
    if (m_model && m_settings)
        m_model->startScan(m_settings->scanSettings());
}

void OverviewPresenter::cancelScan()
{
    if (m_model)
        m_model->cancelScan();
}

void OverviewPresenter::prepareResults(const QString &category)
{
    if (!m_model || !m_resultsState)
        return;
    m_resultsState->setResultCategory(fromRawValue<JunkCategory>(category));
    // The results state is kept between visits, so a search or filter left over from earlier would
    // narrow the chosen category's items.
    m_resultsState->setQuery(QString());
    m_resultsState->setFilter(ResultFilter::all);
}
