#include "ViewModels/HistoryPresenter.h"

#include "ViewModels/DesktopNotice.h"
#include "Platform/PlatformError.h"
#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "ViewModels/ScanListModels.h"
#include "ViewModels/CleanController.h"
#include "ViewModels/HistoryModel.h"
#include "Platform/NativePath.h"

#include <QGuiApplication>
#include <QVariantList>

namespace {

QString idText(const QUuid &id)
{
    return ScanListText::idText(id);
}

QString items(qint64 count)
{
    return formatText(localizedText(QStringLiteral("%lld 项")), {count});
}

QString bytes(qint64 count)
{
    return formatByteCount(quint64(std::max<qint64>(0, count)));
}

QVariantMap operationRow(const CleanOperation &operation, bool selected, const QDateTime &now)
{
    const HistoryPage::Status status = HistoryPage::operationStatus(operation);
    const HistoryPage::DaysLeftLabel days = HistoryPage::daysLeftLabel(operation, now);
    QVariantList chips;
    const QList<HistoryCategorySummary> summaries = HistoryPage::historyCategorySummaries(operation);
    for (qsizetype i = 0; i < summaries.size() && i < 3; ++i) {
        chips << QVariantMap{{QStringLiteral("category"), rawValue(summaries[i].category)},
                             {QStringLiteral("title"), title(summaries[i].category)}};
    }
    return {
        {QStringLiteral("operationId"), idText(operation.id)},
        {QStringLiteral("dateText"), HistoryPage::rowDateText(operation.date)},
        {QStringLiteral("statusLabel"), status.label},
        {QStringLiteral("statusTone"), rawValue(status.tone)},
        {QStringLiteral("summary"), HistoryPage::operationSummary(operation)},
        {QStringLiteral("chips"), chips},
        {QStringLiteral("daysLeftShown"), days.shown},
        {QStringLiteral("daysLeftText"), days.text},
        {QStringLiteral("daysLeftUrgent"), days.urgent},
        {QStringLiteral("selected"), selected},
    };
}

QVariantMap recordRow(const CleanRecord &record, bool checked, bool menuOpen)
{
    const QString name = NativePath::display(HistoryPage::historyDisplayName(record));
    const bool failed = record.state == CleanRecord::State::failed;
    // A record still in the Trash shows why its last restore was refused.
    const bool showsFailure =
        (failed || record.state == CleanRecord::State::unavailable || record.state == CleanRecord::State::trashed)
        && record.failureReason;
    return {
        {QStringLiteral("recordId"), idText(record.id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("path"), NativePath::display(record.originalPath)}, // shown only
        {QStringLiteral("category"), rawValue(record.category)},
        {QStringLiteral("symbol"), symbolName(record.category)},
        {QStringLiteral("failureShown"), bool(showsFailure)},
        {QStringLiteral("failureText"), showsFailure ? *record.failureReason : QString()},
        {QStringLiteral("failureTone"), rawValue(failed ? HistoryTone::red : HistoryTone::secondary)},
        {QStringLiteral("state"), rawValue(record.state)},
        {QStringLiteral("stateLabel"), HistoryPage::stateLabel(record.state)},
        {QStringLiteral("stateCaption"), HistoryPage::stateCaption(record.state)},
        {QStringLiteral("stateTone"), rawValue(HistoryPage::stateTone(record.state))},
        {QStringLiteral("selectable"), record.state == CleanRecord::State::trashed},
        {QStringLiteral("checked"), checked},
        {QStringLiteral("checkLabel"), formatText(localizedText(QStringLiteral("选择 %@")), {name})},
        {QStringLiteral("sizeText"), bytes(record.size)},
        {QStringLiteral("revealPath"), HistoryPage::revealPath(record).value_or(QString())},
        {QStringLiteral("helpText"), HistoryPage::recordHelpText(record)},
        {QStringLiteral("menuOpen"), menuOpen},
    };
}

// The footer of an operation without records in the Trash: why nothing can be put back.
QString footerText(const CleanOperation &operation)
{
    if (HistoryPage::visibleRemovedCount(operation) >= 1)
        return localizedText(QStringLiteral("由包管理器卸载，无法恢复。"));
    if (HistoryPage::visibleRecords(operation).isEmpty())
        return localizedText(QStringLiteral("无条目"));
    return localizedText(QStringLiteral("没有可恢复的文件"));
}

} // namespace

HistoryPresenter::HistoryPresenter(QObject *parent)
    : QObject(parent),
      m_operationRows(new HistoryRowList("operationId",
                                         {"operationId", "dateText", "statusLabel", "statusTone", "summary", "chips",
                                          "daysLeftShown", "daysLeftText", "daysLeftUrgent", "selected"},
                                         this)),
      m_recordRows(new HistoryRowList("recordId",
                                      {"recordId", "name", "path", "category", "symbol", "failureShown", "failureText",
                                       "failureTone", "state", "stateLabel", "stateCaption", "stateTone", "selectable",
                                       "checked", "checkLabel", "sizeText", "revealPath", "helpText", "menuOpen"},
                                      this))
{
    m_refreshTimer.setInterval(refreshIntervalMs);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        requestRefresh();
        recompute(); // days left follow the clock
    });
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (m_active && state == Qt::ApplicationActive)
                requestRefresh();
        });
    }
    recompute();
}

HistoryPresenter::~HistoryPresenter() = default;

void HistoryPresenter::setHistoryModel(HistoryModel *model)
{
    if (m_history == model)
        return;
    m_history = model;
    reconnect();
}

void HistoryPresenter::setCleanController(CleanController *controller)
{
    if (m_clean == controller)
        return;
    m_clean = controller;
    reconnect();
}

void HistoryPresenter::reconnect()
{
    for (const auto &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    if (HistoryModel *model = m_history) {
        OperationListModel *list = model->operationModel();
        const auto changedHistory = [this] { operationsChanged(); };
        m_connections << connect(list, &QAbstractItemModel::modelReset, this, changedHistory)
                      << connect(list, &QAbstractItemModel::rowsInserted, this, changedHistory)
                      << connect(list, &QAbstractItemModel::rowsRemoved, this, changedHistory)
                      << connect(list, &QAbstractItemModel::rowsMoved, this, changedHistory)
                      << connect(list, &QAbstractItemModel::dataChanged, this, changedHistory)
                      << connect(model, &HistoryModel::isRefreshingHistoryChanged, this, &HistoryPresenter::recompute);
    }
    if (CleanController *clean = m_clean) {
        m_connections << connect(clean, &CleanController::isCleaningChanged, this, &HistoryPresenter::recompute)
                      // Another request (here or on another page) replaced the refused one.
                      << connect(clean, &CleanController::restoreProblemChanged, this, [this] {
                             if (m_clean && m_clean->restoreProblem().isEmpty())
                                 setRestoreProblem(QString());
                         });
    }
    emit modelsChanged();
    operationsChanged();
}

void HistoryPresenter::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    updateTimer();
    emit activeChanged();
}

void HistoryPresenter::updateTimer()
{
    if (m_active)
        m_refreshTimer.start();
    else
        m_refreshTimer.stop();
}

void HistoryPresenter::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit queryChanged();
    selectionInputsChanged();
}

void HistoryPresenter::setFilter(const QString &filter)
{
    const auto parsed = fromRawValue<HistoryFilter>(filter);
    if (!parsed || *parsed == m_filter)
        return;
    m_filter = *parsed;
    emit filterChanged();
    selectionInputsChanged();
}

QStringList HistoryPresenter::filterOptions()
{
    QStringList out;
    for (const HistoryFilter filter : allCases<HistoryFilter>())
        out << rawValue(filter);
    return out;
}

QString HistoryPresenter::filterTitle(const QString &filter)
{
    const auto parsed = fromRawValue<HistoryFilter>(filter);
    return parsed ? title(*parsed) : QString();
}

void HistoryPresenter::setRefreshInterval(int milliseconds)
{
    m_refreshTimer.setInterval(milliseconds);
}

void HistoryPresenter::setClock(Clock clock)
{
    m_clock = std::move(clock);
    recompute();
}

void HistoryPresenter::setRevealer(Revealer revealer)
{
    m_revealer = std::move(revealer);
}

QDateTime HistoryPresenter::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

bool HistoryPresenter::isCleaning() const
{
    return m_clean && m_clean->isCleaning();
}

bool HistoryPresenter::isRefreshing() const
{
    return m_history && m_history->isRefreshingHistory();
}

QString HistoryPresenter::restoreAllTitle() const
{
    return localizedText(QStringLiteral("恢复全部")) + QLatin1Char(' ') + items(m_recoverableTotal);
}

QString HistoryPresenter::recoverableValue() const
{
    return items(m_recoverableTotal);
}

QString HistoryPresenter::recoverableBytes() const
{
    return bytes(m_recoverableBytes);
}

QString HistoryPresenter::expiringValue() const
{
    return formatText(localizedText(QStringLiteral("%lld 次")), {m_expiringCount});
}

QString HistoryPresenter::failedValue() const
{
    return items(m_failedCount);
}

QString HistoryPresenter::operationCountText() const
{
    return formatText(localizedText(QStringLiteral("%lld 次操作")), {qint64(m_filtered.size())});
}

QString HistoryPresenter::selectedOperationId() const
{
    return m_selected ? idText(m_selected->id) : QString();
}

QString HistoryPresenter::contextRecordId() const
{
    return m_contextRecordID ? idText(*m_contextRecordID) : QString();
}

QString HistoryPresenter::restoreAllMessage() const
{
    if (!m_restoreAllBlock.isEmpty())
        return m_restoreAllBlock;
    // Shown as written: the dialog gets this text without a lookup.
    return QStringLiteral("将把 ") + QString::number(m_recoverableTotal)
           + QStringLiteral(" 个仍在废纸篓里的项目恢复到原位置。原位置已有同名文件时会自动加后缀。");
}

QString HistoryPresenter::removalMessage() const
{
    if (!m_pendingRemoval)
        return {};
    return formatText(localizedText(
                          QStringLiteral("只清除“%@”的历史记录，不会删除或移动文件。清除后无法从删除历史恢复该文件。")),
                      {HistoryPage::historyDisplayName(m_pendingRemoval->record)});
}

// --- Derivation

void HistoryPresenter::operationsChanged()
{
    const QList<CleanOperation> operations = m_history ? m_history->operations() : QList<CleanOperation>();
    m_shown = HistoryPage::shownOperations(operations);
    m_filtered = HistoryPage::filteredOperations(m_shown, m_filter, m_query);
    m_selection = HistoryPage::reconcileSelection(m_selection, m_filtered);
    recompute();
}

void HistoryPresenter::selectionInputsChanged()
{
    m_filtered = HistoryPage::filteredOperations(m_shown, m_filter, m_query);
    m_selection = HistoryPage::ensureSelection(m_selection, m_filtered);
    recompute();
}

void HistoryPresenter::recompute()
{
    const QDateTime current = now();
    m_selected = HistoryPage::selectedOperation(m_filtered, m_selection.operationID);
    m_recoverableTotal = HistoryPage::recoverableTotal(m_shown);
    m_recoverableBytes = HistoryPage::historyRecoverableBytes(m_shown);
    m_expiringCount = HistoryPage::historyExpiringSoonCount(m_shown, current);
    m_failedCount = HistoryPage::failedTotal(m_shown);

    QList<QVariantMap> operationRows;
    operationRows.reserve(m_filtered.size());
    for (const CleanOperation &operation : std::as_const(m_filtered))
        operationRows << operationRow(operation, m_selected && m_selected->id == operation.id, current);
    m_operationRows->setRows(operationRows);

    QList<QVariantMap> recordRows;
    m_detail.clear();
    if (m_selected) {
        const CleanOperation &operation = *m_selected;
        const QSet<QUuid> &ticked = m_selection.recordIDs;
        for (const CleanRecord &record : HistoryPage::visibleRecords(operation)) {
            recordRows << recordRow(record, ticked.contains(record.id),
                                    m_contextRecordID && *m_contextRecordID == record.id);
        }
        const HistoryPage::Status status = HistoryPage::operationStatus(operation);
        const HistoryPage::DaysLeftLabel days = HistoryPage::daysLeftLabel(operation, current);
        const qint64 recoverable = HistoryPage::visibleRecoverableCount(operation);
        const qint64 tickedCount = qint64(ticked.size());
        const bool busy = !canRefresh();
        m_detail = {
            {QStringLiteral("date"), HistoryPage::detailDateText(operation.date)},
            {QStringLiteral("statusLabel"), status.label},
            {QStringLiteral("statusTone"), rawValue(status.tone)},
            {QStringLiteral("counts"), QStringLiteral("· ") + HistoryPage::countAndBytes(operation)},
            {QStringLiteral("daysLeftShown"), days.shown},
            {QStringLiteral("daysLeftText"), days.shown ? QStringLiteral("· ") + days.text : QString()},
            {QStringLiteral("daysLeftUrgent"), days.urgent},
            {QStringLiteral("hasTrashedRecords"), operation.hasTrashedRecords()},
            {QStringLiteral("restoreOperationTitle"),
             formatText(localizedText(QStringLiteral("恢复整次 %lld 项")), {recoverable})},
            {QStringLiteral("canRestoreOperation"), !busy},
            {QStringLiteral("selectAllTitle"),
             ticked.isEmpty() ? localizedText(QStringLiteral("选择全部可恢复项"))
                              : localizedText(QStringLiteral("已选")) + QLatin1Char(' ') + items(tickedCount)},
            {QStringLiteral("selectAllChecked"), tickedCount == recoverable},
            {QStringLiteral("showsRestoreBar"), recoverable >= 1},
            {QStringLiteral("footerText"), footerText(operation)},
            {QStringLiteral("restoreBarText"),
             ticked.isEmpty() ? localizedText(QStringLiteral("勾选文件后可以只恢复其中几项"))
                              : formatText(localizedText(QStringLiteral("已选 %lld 项")), {tickedCount})
                                    + QStringLiteral(" · ") + bytes(HistoryPage::selectedBytes(operation, ticked))},
            {QStringLiteral("canRestoreSelected"), !ticked.isEmpty() && !busy},
            {QStringLiteral("canClear"), !isCleaning()},
        };
    }
    m_recordRows->setRows(recordRows);
    emit changed();
}

std::optional<CleanRecord> HistoryPresenter::selectedRecord(const QUuid &recordID) const
{
    if (!m_selected)
        return std::nullopt;
    for (const CleanRecord &record : m_selected->records) {
        if (record.id == recordID && HistoryPage::isVisibleRecord(record))
            return record;
    }
    return std::nullopt;
}

// --- Actions

void HistoryPresenter::appear()
{
    m_selection = HistoryPage::ensureSelection(m_selection, m_filtered);
    recompute();
    requestRefresh();
}

void HistoryPresenter::requestRefresh()
{
    // The model itself ignores a request while a clean, restore or refresh runs.
    if (m_history)
        m_history->refreshHistory();
}

void HistoryPresenter::selectOperation(const QString &operationID)
{
    const QUuid id = ScanListText::idFromText(operationID);
    if (id.isNull())
        return;
    m_selection.operationID = id;
    m_selection.recordIDs.clear();
    recompute();
}

void HistoryPresenter::toggleRecord(const QString &recordID)
{
    const QUuid id = ScanListText::idFromText(recordID);
    if (id.isNull())
        return;
    if (!m_selection.recordIDs.remove(id)) {
        // Only records still in the Trash can be ticked.
        const auto record = selectedRecord(id);
        if (!record || record->state != CleanRecord::State::trashed)
            return;
        m_selection.recordIDs.insert(id);
    }
    recompute();
}

void HistoryPresenter::toggleSelectAll()
{
    if (!m_selected)
        return;
    m_selection.recordIDs = HistoryPage::toggledSelectAll(m_selection.recordIDs, *m_selected);
    recompute();
}

void HistoryPresenter::restoreSelected()
{
    if (!m_selected)
        return;
    const QSet<QUuid> ticked = m_selection.recordIDs;
    const QUuid operationID = m_selected->id;
    m_selection.recordIDs.clear();
    recompute();
    requestRestore([&](CleanController *clean) { clean->restoreRecords(operationID, ticked); });
}

void HistoryPresenter::restoreWholeOperation()
{
    if (!m_selected)
        return;
    const QUuid operationID = m_selected->id;
    m_selection.recordIDs.clear();
    recompute();
    requestRestore([&](CleanController *clean) { clean->restoreOperation(operationID); });
}

void HistoryPresenter::askRestoreAll()
{
    // Like a clean, a restore needs its history written ahead: asked now, not after the
    // confirmation.
    m_restoreAllBlock = m_history ? m_history->cleanRecordingProblem().value_or(QString()) : QString();
    m_restoreAllConfirmShown = true;
    emit changed();
}

void HistoryPresenter::cancelRestoreAll()
{
    m_restoreAllConfirmShown = false;
    m_restoreAllBlock.clear();
    emit changed();
}

void HistoryPresenter::confirmRestoreAll()
{
    if (!m_restoreAllBlock.isEmpty()) {
        cancelRestoreAll();
        return;
    }
    m_restoreAllConfirmShown = false;
    m_selection.recordIDs.clear();
    recompute();
    requestRestore([](CleanController *clean) { clean->restoreAll(); });
}

void HistoryPresenter::requestRestore(const std::function<void(CleanController *)> &request)
{
    if (!m_clean || m_clean->isCleaning())
        return;
    request(m_clean);
    // The controller marks the restore as running at once; when it refused, nothing started.
    setRestoreProblem(m_clean->isCleaning() ? QString() : m_clean->restoreProblem());
}

void HistoryPresenter::setRestoreProblem(const QString &problem)
{
    if (problem == m_restoreProblem)
        return;
    m_restoreProblem = problem;
    emit changed();
}

void HistoryPresenter::openRecordActions(const QString &recordID)
{
    const QUuid id = ScanListText::idFromText(recordID);
    if (id.isNull() || !selectedRecord(id))
        return;
    m_contextRecordID = id;
    recompute();
}

void HistoryPresenter::closeRecordActions()
{
    if (!m_contextRecordID)
        return;
    m_contextRecordID.reset();
    recompute();
}

void HistoryPresenter::dismissRecordActions(const QString &recordID)
{
    if (m_contextRecordID && *m_contextRecordID == ScanListText::idFromText(recordID))
        closeRecordActions();
}

void HistoryPresenter::requestHistoryRemoval(const QString &recordID)
{
    const auto record = selectedRecord(ScanListText::idFromText(recordID));
    if (!record || !m_selected)
        return;
    const QUuid operationID = m_selected->id;
    closeRecordActions();
    // The menu closes first; the confirmation follows on the next turn.
    QTimer::singleShot(0, this, [this, operationID, record = *record] {
        m_pendingRemoval = PendingRemoval{operationID, record};
        emit changed();
    });
}

void HistoryPresenter::cancelHistoryRemoval()
{
    if (!m_pendingRemoval)
        return;
    m_pendingRemoval.reset();
    emit changed();
}

void HistoryPresenter::confirmHistoryRemoval()
{
    if (!m_pendingRemoval)
        return;
    const PendingRemoval pending = *m_pendingRemoval;
    m_pendingRemoval.reset();
    emit changed();
    if (!m_history)
        return;
    const auto error = m_history->removeHistoryRecord(pending.record.id, pending.operationID);
    if (!error)
        return;
    // The model refuses while a clean or restore runs; that is a busy history, not a
    // cancellation by the user.
    const bool busy = error->domain == QLatin1String(ErrorDomain::cocoa) && error->code == CocoaError::userCancelled;
    m_removalError = busy
                         ? localizedText(QStringLiteral("正在清理或恢复文件，历史记录暂时不能修改。请等它完成后再试。"))
                         : error->localizedDescription;
    emit changed();
}

void HistoryPresenter::dismissRemovalError()
{
    if (!m_removalError)
        return;
    m_removalError.reset();
    emit changed();
}

void HistoryPresenter::revealRecord(const QString &recordID)
{
    const auto record = selectedRecord(ScanListText::idFromText(recordID));
    if (!record)
        return;
    if (const auto path = HistoryPage::revealPath(*record))
        reveal(*path);
}

void HistoryPresenter::reveal(const QString &path)
{
    if (path.isEmpty())
        return;
    if (m_revealer)
        m_revealer(path);
    else
        DesktopNotice::reveal(path);
}
