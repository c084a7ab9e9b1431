#include "ViewModels/OverviewPresenter.h"

#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"

#include <QTimeZone>

// --- Category rows

int OverviewCategoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant OverviewCategoryModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const OverviewView::CategoryRow &row = m_rows.at(index.row());
    switch (role) {
    case CategoryRole:
        return rawValue(row.category);
    case TitleRole:
        return title(row.category);
    case SymbolRole:
        return symbolName(row.category);
    case BytesRole:
        return row.bytes;
    case BytesTextRole:
        return OverviewView::byteText(row.bytes);
    case ItemCountRole:
        return row.itemCount;
    case SummaryRole:
        return OverviewView::categorySummaryText(row.itemCount, row.needsReview);
    case ShareRole:
        return row.share;
    case RuleTitlesRole:
        return row.ruleTitles;
    case IsFirstRole:
        return index.row() == 0;
    case ExpandedRole:
        return rawValue(row.category) == m_expanded;
    default:
        return {};
    }
}

QHash<int, QByteArray> OverviewCategoryModel::roleNames() const
{
    return {
        {CategoryRole, "category"},     {TitleRole, "title"},         {SymbolRole, "symbol"},     {BytesRole, "bytes"},
        {BytesTextRole, "bytesText"},   {ItemCountRole, "itemCount"}, {SummaryRole, "summary"},   {ShareRole, "share"},
        {RuleTitlesRole, "ruleTitles"}, {IsFirstRole, "isFirst"},     {ExpandedRole, "expanded"},
    };
}

void OverviewCategoryModel::setRows(const QList<OverviewView::CategoryRow> &rows)
{
    if (rows == m_rows)
        return;
    const bool sameOrder = rows.size() == m_rows.size()
                           && std::equal(rows.cbegin(), rows.cend(), m_rows.cbegin(),
                                         [](const auto &a, const auto &b) { return a.category == b.category; });
    if (!sameOrder) {
        const bool countChanges = rows.size() != m_rows.size();
        beginResetModel();
        m_rows = rows;
        endResetModel();
        if (countChanges)
            emit countChanged();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i) == m_rows.at(i))
            continue;
        m_rows[i] = rows.at(i);
        emit dataChanged(index(int(i)), index(int(i)));
    }
}

void OverviewCategoryModel::setExpanded(const QString &category)
{
    if (category == m_expanded)
        return;
    const int before = rowOf(m_expanded);
    m_expanded = category;
    const int after = rowOf(m_expanded);
    for (const int row : {before, after}) {
        if (row >= 0)
            emit dataChanged(index(row), index(row), {ExpandedRole});
    }
}

int OverviewCategoryModel::rowOf(const QString &category) const
{
    if (category.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (rawValue(m_rows.at(i).category) == category)
            return int(i);
    }
    return -1;
}

// --- Presenter

OverviewPresenter::OverviewPresenter(QObject *parent)
    : QObject(parent),
      m_clock([] { return QDateTime::currentDateTimeUtc(); }),
      m_categories(new OverviewCategoryModel(this))
{
    m_stageTimer.setSingleShot(true);
    m_stageTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_stageTimer, &QTimer::timeout, this, &OverviewPresenter::refreshStage);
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
    m_clock = clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); });
    refreshStage();
}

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
        m_connections << connect(model, &QObject::destroyed, this, [this] { reconnect(); });
        m_lastPhase = model->phase();
    }
    if (m_settings) {
        m_connections << connect(m_settings, &AppSettings::disabledBuiltinRulesChanged, this,
                                 [this] { refreshState(); });
        m_connections << connect(m_settings, &AppSettings::enabledOptionalRulesChanged, this,
                                 [this] { refreshState(); });
        m_connections << connect(m_settings, &QObject::destroyed, this, [this] { reconnect(); });
    }

    emit inputsChanged();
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
    m_lastPhase = phase;
    refreshState();
}

void OverviewPresenter::refreshState()
{
    OverviewScanState state;
    QString failure;
    std::optional<QDateTime> lastScan;
    bool canStart = false;
    if (m_model) {
        state.phase = m_model->phase();
        state.itemCount = m_model->itemCount();
        state.totalBytes = m_model->totalBytes();
        state.warningCount = m_model->warningModel()->count();
        state.lastScanCancelled = m_model->lastScanCancelled();
        state.progress = m_model->progress();
        failure = state.phase == ScanController::Failed ? m_model->phaseMessage() : QString();
        lastScan = m_model->lastScanDate();
        const QSet<QString> disabled = m_settings ? m_settings->disabledBuiltinRules() : QSet<QString>();
        const QSet<QString> enabled = m_settings ? m_settings->enabledOptionalRules() : QSet<QString>();
        canStart = m_model->canStartScan(QStringList(disabled.cbegin(), disabled.cend()),
                                         QStringList(enabled.cbegin(), enabled.cend()));
    }
    const QString lastScanText = lastScan ? OverviewView::lastScanDateText(*lastScan) : QString();

    if (state == m_state && failure == m_failureText && lastScanText == m_lastScanText && canStart == m_canStartScan) {
        refreshStage();
        return;
    }
    m_state = state;
    m_failureText = failure;
    m_lastScanText = lastScanText;
    m_canStartScan = canStart;
    m_texts = OverviewView::scanTexts(m_state);
    m_gaugeTotals.clear();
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

void OverviewPresenter::refreshStage()
{
    const std::optional<ScanProgress> progress = isScanning() ? m_state.progress : std::nullopt;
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
    m_stageTimer.start(OverviewView::nextStageTick(*progress->stageStartedAt, now));
}

QVariant OverviewPresenter::gaugeCount() const
{
    return hasResults() ? QVariant(m_state.itemCount) : QVariant();
}

QVariant OverviewPresenter::gaugeProgress() const
{
    return isScanning() ? QVariant(scanFraction()) : QVariant();
}

QString OverviewPresenter::buttons() const
{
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
    m_categories->setExpanded(category);
    emit expandedCategoryChanged();
}

void OverviewPresenter::toggleCategory(const QString &category)
{
    setExpandedCategory(category == m_expandedCategory ? QString() : category);
}

void OverviewPresenter::startScan()
{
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
    m_resultsState->setQuery(QString());
    m_resultsState->setFilter(ResultFilter::all);
}
