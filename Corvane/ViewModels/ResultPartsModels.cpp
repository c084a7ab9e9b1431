#include "ViewModels/ResultPartsModels.h"

#include "Foundation/EnumText.h"
#include "Platform/Gui/DesktopActions.h"
#include "Platform/Paths.h"
#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "ViewModels/ResultPartsText.h"

using namespace ResultPartsText;

namespace {

template <typename T>
void assign(T &field, const T &value, bool &changed)
{
    if (field != value) {
        field = value;
        changed = true;
    }
}

// Reconnects `receiver` to a new model: drops every connection to the old one first.
void watchModel(QObject *receiver, ScanModel *previous, ScanModel *model,
                const std::function<void(ScanModel *)> &connect)
{
    if (previous) {
        QObject::disconnect(previous, nullptr, receiver, nullptr);
        QObject::disconnect(previous->itemModel(), nullptr, receiver, nullptr);
    }
    if (model)
        connect(model);
}

} // namespace

// --- Action bar

ResultPartsActionBar::ResultPartsActionBar(QObject *parent) : QObject(parent)
{
    recompute();
}

void ResultPartsActionBar::setModel(ScanModel *model)
{
    if (m_model == model)
        return;
    watchModel(this, m_model, model, [this](ScanModel *m) {
        connect(m, &ScanModel::itemCountChanged, this, &ResultPartsActionBar::recompute);
        connect(m, &ScanModel::selectionChanged, this, &ResultPartsActionBar::recompute);
        connect(m, &ScanModel::selectedBytesChanged, this, &ResultPartsActionBar::recompute);
        connect(m, &ScanModel::canCleanChanged, this, &ResultPartsActionBar::recompute);
        connect(m, &ScanModel::isCleaningChanged, this, &ResultPartsActionBar::recompute);
        connect(m->itemModel(), &QAbstractItemModel::modelReset, this, &ResultPartsActionBar::recompute);
    });
    m_model = model;
    emit modelChanged();
    recompute();
}

void ResultPartsActionBar::setConsole(bool console)
{
    if (m_console == console)
        return;
    m_console = console;
    emit consoleChanged();
    recompute();
}

void ResultPartsActionBar::recompute()
{
    int selectedCount = 0;
    qint64 selectedBytes = 0;
    qint64 unsafe = 0;
    bool hasItems = false;
    bool canClean = false;
    if (m_model) {
        const QSet<QUuid> &selection = m_model->selection();
        selectedCount = m_model->selectedCount();
        selectedBytes = m_model->selectedBytes();
        hasItems = !m_model->items().isEmpty();
        canClean = m_model->canClean();
        if (!selection.isEmpty()) {
            for (const JunkItem &item : m_model->items()) {
                if (item.risk != Risk::safe && selection.contains(item.id))
                    ++unsafe;
            }
        }
    }
    bool changed = false;
    assign(m_selectedCount, selectedCount, changed);
    assign(m_summaryText, selectionSummary(selectedCount, selectedBytes), changed);
    assign(m_hintText, selectionHint(selectedCount, unsafe), changed);
    assign(m_cleanTitle, cleanButtonTitle(!m_console, selectedBytes), changed);
    assign(m_canSelectSafe, hasItems, changed);
    assign(m_canDeselectAll, selectedCount > 0, changed);
    assign(m_canClean, canClean, changed);
    if (changed)
        emit this->changed();
}

void ResultPartsActionBar::selectSafe()
{
    if (m_model && !m_model->items().isEmpty())
        m_model->selectSafeItems();
}

void ResultPartsActionBar::deselectAll()
{
    if (m_model)
        m_model->setCategorySelected(QString(), false);
}

void ResultPartsActionBar::clean()
{
    if (m_model)
        m_model->prepareClean();
}

// --- Empty states

ResultPartsEmptyState::ResultPartsEmptyState(QObject *parent) : QObject(parent)
{
    recompute();
}

void ResultPartsEmptyState::setModel(ScanModel *model)
{
    if (m_model == model)
        return;
    watchModel(this, m_model, model, [this](ScanModel *m) {
        connect(m, &ScanModel::itemCountChanged, this, &ResultPartsEmptyState::recompute);
        connect(m, &ScanModel::phaseChanged, this, &ResultPartsEmptyState::recompute);
        connect(m, &ScanModel::lastScanChanged, this, &ResultPartsEmptyState::recompute);
    });
    m_model = model;
    emit modelChanged();
    recompute();
}

void ResultPartsEmptyState::setSettings(AppSettings *settings)
{
    if (m_settings == settings)
        return;
    for (QMetaObject::Connection &connection : m_settingsConnections)
        disconnect(connection);
    m_settings = settings;
    if (settings) {
        m_settingsConnections[0] = connect(settings, &AppSettings::duplicateRootsChanged, this,
                                           &ResultPartsEmptyState::recompute);
        m_settingsConnections[1] = connect(settings, &AppSettings::largeFileRootsChanged, this,
                                           &ResultPartsEmptyState::recompute);
        m_settingsConnections[2] = connect(settings, &AppSettings::scanAppLeftoversChanged, this,
                                           &ResultPartsEmptyState::recompute);
    }
    emit settingsChanged();
    recompute();
}

void ResultPartsEmptyState::setNoMatch(bool noMatch)
{
    if (m_noMatch == noMatch)
        return;
    m_noMatch = noMatch;
    emit noMatchChanged();
    recompute();
}

void ResultPartsEmptyState::recompute()
{
    QString state;
    QString title;
    QString symbol;
    QString description;
    QString action;
    const bool hasItems = m_model && !m_model->items().isEmpty();
    const bool finished = m_model && m_model->phase() == ScanModel::Finished;
    if (m_noMatch && hasItems) {
        state = QStringLiteral("noMatch");
        title = localizedText(QStringLiteral("没有符合筛选的项"));
        symbol = QStringLiteral("line.3.horizontal.decrease.circle");
        description = localizedText(QStringLiteral("试试切回「全部」，或清空搜索关键词。"));
        action = localizedText(QStringLiteral("重置筛选"));
    } else {
        switch (ResultPartsText::emptyState(hasItems, finished)) {
        case EmptyState::none:
            state = QStringLiteral("none");
            break;
        case EmptyState::nothingFound: {
            state = QStringLiteral("nothingFound");
            title = localizedText(QStringLiteral("没有发现可清理的内容"));
            symbol = QStringLiteral("checkmark.seal");
            const bool cancelled = m_model && m_model->lastScanCancelled();
            // The settings as they are now, not as the scan saw them.
            const bool noDuplicates = !m_settings || m_settings->duplicateRoots().isEmpty();
            const bool noLargeFiles = !m_settings || m_settings->largeFileRootSet().isEmpty();
            const bool leftovers = m_settings && m_settings->scanAppLeftovers();
            description = emptyReasonText(cancelled, noDuplicates, noLargeFiles, leftovers);
            action = localizedText(QStringLiteral("重新扫描"));
            break;
        }
        case EmptyState::noResultsYet:
            state = QStringLiteral("noResultsYet");
            title = localizedText(QStringLiteral("还没有扫描结果"));
            symbol = QStringLiteral("sparkles");
            description = localizedText(QStringLiteral("回到「总览」点击「开始扫描」。"));
            action = localizedText(QStringLiteral("开始扫描"));
            break;
        }
    }
    bool changed = false;
    assign(m_state, state, changed);
    assign(m_title, title, changed);
    assign(m_symbol, symbol, changed);
    assign(m_description, description, changed);
    assign(m_actionTitle, action, changed);
    if (changed)
        emit this->changed();
}

void ResultPartsEmptyState::rescan()
{
    if (m_model && m_settings)
        m_model->startScan(m_settings->scanSettings());
}

void ResultPartsEmptyState::resetFilters()
{
    if (!m_model)
        return;
    m_model->setResultCategory(std::nullopt);
    m_model->setQuery(QString());
}

// --- Banner

ResultPartsBanner::ResultPartsBanner(QObject *parent) : QObject(parent)
{
    recompute();
}

void ResultPartsBanner::setModel(ScanModel *model)
{
    if (m_model == model)
        return;
    watchModel(this, m_model, model, [this](ScanModel *m) {
        connect(m, &ScanModel::isCleaningChanged, this, &ResultPartsBanner::recompute);
    });
    m_model = model;
    emit modelChanged();
    recompute();
}

void ResultPartsBanner::setOperation(const QVariant &operation)
{
    if (m_operation == operation)
        return;
    m_operation = operation;
    emit operationChanged();
    recompute();
}

void ResultPartsBanner::recompute()
{
    const QVariantMap map = m_operation.toMap();
    const bool hasOperation = !map.value(QStringLiteral("id")).toString().isEmpty();
    BannerCounts counts;
    counts.trashed = map.value(QStringLiteral("trashedCount")).toLongLong();
    counts.restored = map.value(QStringLiteral("restoredCount")).toLongLong();
    counts.failed = map.value(QStringLiteral("failedCount")).toLongLong();
    counts.bytes = map.value(QStringLiteral("bytes")).toLongLong();
    const bool hasTrashed = map.value(QStringLiteral("hasTrashedRecords")).toBool();

    bool changed = false;
    assign(m_hasOperation, hasOperation, changed);
    assign(m_hasTrashedRecords, hasTrashed, changed);
    assign(m_summaryText, hasOperation ? bannerSummary(counts) : QString(), changed);
    assign(m_showsTrashNote, hasOperation && counts.trashed >= 1, changed);
    assign(m_failureText, hasOperation ? bannerFailureText(counts.failed) : QString(), changed);
    assign(m_canUndo, hasOperation && hasTrashed && m_model && !m_model->isCleaning(), changed);
    if (changed)
        emit this->changed();
}

bool ResultPartsBanner::undo()
{
    if (!m_model || !m_hasOperation || !m_hasTrashedRecords || m_model->isCleaning())
        return false;
    const QString id = m_operation.toMap().value(QStringLiteral("id")).toString();
    const auto &last = m_model->lastOperation();
    // The operation shown when the button was pressed; normally the last one.
    if (last && ScanListText::idText(last->id) == id)
        m_model->undoLastOperation();
    else
        m_model->restoreOperation(id);
    // The model marks the restore as running at once; when it refused, nothing started.
    const bool started = m_model->isCleaning();
    recompute();
    return started;
}

// --- One item

ResultPartsItem::ResultPartsItem(QObject *parent) : QObject(parent) { }

void ResultPartsItem::setModel(ScanModel *model)
{
    if (m_model == model)
        return;
    watchModel(this, m_model, model, [this](ScanModel *m) {
        JunkItemListModel *items = m->itemModel();
        connect(items, &QAbstractItemModel::modelReset, this, &ResultPartsItem::lookUp);
        connect(items, &QAbstractItemModel::rowsRemoved, this, &ResultPartsItem::lookUp);
        connect(items, &QAbstractItemModel::rowsInserted, this, &ResultPartsItem::lookUp);
        connect(m, &ScanModel::selectionChanged, this, &ResultPartsItem::updateSelected);
    });
    m_model = model;
    emit modelChanged();
    lookUp();
}

void ResultPartsItem::setSettings(AppSettings *settings)
{
    if (m_settings == settings)
        return;
    m_settings = settings;
    emit settingsChanged();
}

void ResultPartsItem::setItemID(const QString &id)
{
    if (m_itemID == id)
        return;
    m_itemID = id;
    emit itemIDChanged();
    lookUp();
}

void ResultPartsItem::lookUp()
{
    std::optional<JunkItem> found;
    const QUuid wanted = ScanListText::idFromText(m_itemID);
    if (m_model && !wanted.isNull()) {
        for (const JunkItem &item : m_model->items()) {
            if (item.id == wanted) {
                found = item;
                break;
            }
        }
    }
    if (found != m_item) {
        m_item = found;
        emit changed();
    }
    updateSelected();
}

void ResultPartsItem::updateSelected()
{
    const bool selected = m_item && m_model && m_model->selection().contains(m_item->id);
    if (selected != m_selected) {
        m_selected = selected;
        emit selectedChanged();
    }
}

QString ResultPartsItem::title() const
{
    return m_item ? itemTitle(m_item->url, m_item->displayName) : QString();
}

QString ResultPartsItem::kind() const
{
    return m_item ? rawValue(m_item->kind) : QString();
}

QString ResultPartsItem::risk() const
{
    return m_item ? rawValue(m_item->risk) : QString();
}

QString ResultPartsItem::sizeText() const
{
    return m_item ? formatByteCount(quint64(std::max<qint64>(0, m_item->allocatedSize))) : QString();
}

QString ResultPartsItem::iconSymbol() const
{
    return m_item ? inspectorIconSymbol(m_item->kind) : QString();
}

QString ResultPartsItem::reasonText() const
{
    return m_item && !m_item->reason.isEmpty() ? localizedText(m_item->reason) : QString();
}

QString ResultPartsItem::consequenceText() const
{
    return m_item && m_item->consequence && !m_item->consequence->isEmpty() ? localizedText(*m_item->consequence)
                                                                            : QString();
}

QString ResultPartsItem::consequenceSymbol() const
{
    return m_item ? ResultPartsText::consequenceSymbol(m_item->risk) : QString();
}

QString ResultPartsItem::keptCopyText() const
{
    return m_item ? ResultPartsText::keptCopyText(m_item->relatedPath) : QString();
}

QString ResultPartsItem::stateText() const
{
    return stateLineText(m_selected);
}

QString ResultPartsItem::stateSymbol() const
{
    return stateLineSymbol(m_selected);
}

QString ResultPartsItem::toggleTitle() const
{
    return ResultPartsText::toggleTitle(m_selected);
}

QString ResultPartsItem::menuSelectTitle() const
{
    return ResultPartsText::menuSelectTitle(m_selected);
}

void ResultPartsItem::toggleSelection()
{
    if (m_model && m_item)
        m_model->toggleSelection(m_item->id);
}

void ResultPartsItem::prepareClean()
{
    if (m_model && m_item)
        m_model->prepareCleanItem(*m_item);
}

void ResultPartsItem::reveal(const QString &path)
{
    const QString target = path.isEmpty() ? this->path() : path;
    if (!target.isEmpty())
        DesktopActions::revealItems({target});
}

void ResultPartsItem::copyPath(const QString &path)
{
    const QString target = path.isEmpty() ? this->path() : path;
    if (!target.isEmpty())
        DesktopActions::copyText(target);
}

bool ResultPartsItem::exclude(const QString &path)
{
    const QString target = path.isEmpty() ? this->path() : path;
    if (!m_model || !m_settings || target.isEmpty())
        return false;
    return excludePath(*m_model, *m_settings, target);
}

bool ResultPartsItem::excludePath(ScanModel &model, AppSettings &settings, const QString &path)
{
    if (path.isEmpty())
        return false;
    const QList<ScanExclusion> current = settings.scanExclusions();
    const auto grown = addingExclusion(current, path);
    if (grown)
        settings.setScanExclusions(*grown);
    // The item, and anything found below it, leaves the list as the next scan would skip it.
    const QList<ScanExclusion> excluded{ScanExclusion{QUuid(), path, true}};
    model.removeItems([&excluded](const JunkItem &item) { return isCovered(excluded, item.url); });
    return grown.has_value();
}

QString ResultPartsItem::middleTruncated(const QString &text, int maxCharacters)
{
    if (maxCharacters < 1)
        return {};
    if (text.size() <= maxCharacters)
        return text;
    const QChar ellipsis(0x2026);
    if (maxCharacters == 1)
        return QString(ellipsis);
    const qsizetype keep = maxCharacters - 1;
    qsizetype head = (keep + 1) / 2;
    qsizetype tail = keep - head;
    // Never cut a surrogate pair in two.
    if (head > 0 && text.at(head - 1).isHighSurrogate())
        --head;
    if (tail > 0 && text.at(text.size() - tail).isLowSurrogate())
        --tail;
    return text.left(head) + ellipsis + text.right(tail);
}
