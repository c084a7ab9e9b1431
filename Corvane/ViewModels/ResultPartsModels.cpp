/*
 * Turns the state of a scan and of a clean into finished texts, symbols and flags for four parts
 * of a results page: action bar, empty state, banner and single item. Each part takes a presenter,
 * watches the controllers it hands out and connects anew when the presenter reports that its
 * models changed. Signals from the controllers lead to a recompute or a lookup, which works from
 * the current state and signals only real differences. User actions go the other way, as calls on
 * the controllers, the presenter or the settings.
 */
#include "ViewModels/ResultPartsModels.h"

#include "Foundation/EnumText.h"
#include "Platform/Gui/DesktopActions.h"
#include "ViewModels/DesktopNotice.h"
#include "Platform/Paths.h"
#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "ViewModels/ResultPartsText.h"

using namespace ResultPartsText;

namespace {

// Sets `changed` but never clears it, so a run of calls sharing one flag tells whether at least
// one field differed, and one signal can cover them together.
template <typename T>
void assign(T &field, const T &value, bool &changed)
{
    if (field != value) {
        field = value;
        changed = true;
    }
}

// Points `receiver` at the presenter's models: drops every connection to the old ones, then
// `connect` makes the new ones.
void watchModels(QObject *receiver, QPointer<ScanController> &scan, QPointer<CleanController> &clean,
                 const ResultsPresenter *presenter,
                 const std::function<void(ScanController *, CleanController *)> &connect)
{
    // The old controllers are let go before the pointers are overwritten, as they are needed to
    // find the connections. A QPointer that has turned null needs nothing: Qt ends an object's
    // connections when the object is destroyed.
    if (scan) {
        QObject::disconnect(scan, nullptr, receiver, nullptr);
        // The item model is a sender of its own, so disconnecting the scan controller does not
        // cover it.
        QObject::disconnect(scan->itemModel(), nullptr, receiver, nullptr);
    }
    if (clean)
        QObject::disconnect(clean, nullptr, receiver, nullptr);
    scan = presenter ? presenter->scanController() : nullptr;
    clean = presenter ? presenter->cleanController() : nullptr;
    // Called with null controllers too, when there is no presenter, so the callback has to test
    // both.
    connect(scan, clean);
}

// Follows `presenter` from `receiver`: `rewatch` runs now and whenever its models change.
void followPresenter(QObject *receiver, QPointer<ResultsPresenter> &current, ResultsPresenter *presenter,
                     const std::function<void()> &rewatch)
{
    if (current)
        QObject::disconnect(current, nullptr, receiver, nullptr);
    current = presenter;
    // `receiver` is the context of the connection, so the callback, which holds a pointer to it,
    // is not run after it is destroyed.
    if (presenter)
        QObject::connect(presenter, &ResultsPresenter::modelsChanged, receiver, rewatch);
}

} // namespace

// --- Action bar

ResultPartsActionBar::ResultPartsActionBar(QObject *parent) : QObject(parent)
{
    recompute();
}

void ResultPartsActionBar::setPresenter(ResultsPresenter *presenter)
{
    if (m_presenter == presenter)
        return;
    // This covers later changes of the presenter's models; the models it has now are picked up by
    // the direct call to rewatch below.
    followPresenter(this, m_presenter, presenter, [this] { rewatch(); });
    emit presenterChanged();
    rewatch();
}

void ResultPartsActionBar::rewatch()
{
    watchModels(this, m_scan, m_clean, m_presenter, [this](ScanController *scan, CleanController *clean) {
        if (scan) {
            connect(scan, &ScanController::itemCountChanged, this, &ResultPartsActionBar::recompute);
            connect(scan, &ScanController::selectionChanged, this, &ResultPartsActionBar::recompute);
            connect(scan, &ScanController::selectedBytesChanged, this, &ResultPartsActionBar::recompute);
            // The unsafe count depends on the items' risks, which a reset can change while the
            // number of items stays the same.
            connect(scan->itemModel(), &QAbstractItemModel::modelReset, this, &ResultPartsActionBar::recompute);
        }
        if (clean) {
            connect(clean, &CleanController::canCleanChanged, this, &ResultPartsActionBar::recompute);
            connect(clean, &CleanController::isCleaningChanged, this, &ResultPartsActionBar::recompute);
        }
    });
    // Needed even when no controller is left, so that the counts of the old ones do not linger.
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

// Works out the whole bar from the controllers as they are now and carries nothing over between
// calls, so the signals may come in whatever order. Without a scan controller the counts are 0 and
// the flags false.
void ResultPartsActionBar::recompute()
{
    int selectedCount = 0;
    qint64 selectedBytes = 0;
    qint64 unsafe = 0;
    bool hasItems = false;
    bool canClean = false;
    if (m_scan) {
        const QSet<QUuid> &selection = m_scan->selection();
        selectedCount = m_scan->selectedCount();
        selectedBytes = m_scan->selectedBytes();
        hasItems = !m_scan->items().isEmpty();
        canClean = m_clean && m_clean->canClean();
        // Counts the chosen items whose risk is not safe: with three chosen and two of them safe,
        // `unsafe` ends at 1. An empty selection skips the pass over the items.
        if (!selection.isEmpty()) {
            for (const JunkItem &item : m_scan->items()) {
                if (item.risk != Risk::safe && selection.contains(item.id))
                    ++unsafe;
            }
        }
    }
    bool changed = false;
    assign(m_selectedCount, selectedCount, changed);
    assign(m_summaryText, selectionSummary(selectedCount, selectedBytes), changed);
    assign(m_hintText, selectionHint(selectedCount, unsafe), changed);
    // The helper takes its flag the other way round: true outside the console.
    assign(m_cleanTitle, cleanButtonTitle(!m_console, selectedBytes), changed);
    assign(m_canSelectSafe, hasItems, changed);
    assign(m_canDeselectAll, selectedCount > 0, changed);
    assign(m_canClean, canClean, changed);
    // One signal for the whole bar, sent after the last field is set, so that a listener does not
    // read a half-updated state. The local `changed` hides the signal of the same name, hence
    // `this->`.
    if (changed)
        emit this->changed();
}

void ResultPartsActionBar::selectSafe()
{
    if (m_scan && !m_scan->items().isEmpty())
        m_scan->selectSafeItems();
}

void ResultPartsActionBar::deselectAll()
{
    if (m_scan)
        m_scan->setCategorySelected(QString(), false);
}

void ResultPartsActionBar::clean()
{
    if (m_clean)
        m_clean->prepareClean();
}

// --- Empty states

ResultPartsEmptyState::ResultPartsEmptyState(QObject *parent) : QObject(parent)
{
    recompute();
}

void ResultPartsEmptyState::setPresenter(ResultsPresenter *presenter)
{
    if (m_presenter == presenter)
        return;
    followPresenter(this, m_presenter, presenter, [this] { rewatch(); });
    emit presenterChanged();
    rewatch();
}

void ResultPartsEmptyState::rewatch()
{
    watchModels(this, m_scan, m_clean, m_presenter, [this](ScanController *scan, CleanController *clean) {
        Q_UNUSED(clean)
        if (scan) {
            connect(scan, &ScanController::itemCountChanged, this, &ResultPartsEmptyState::recompute);
            connect(scan, &ScanController::phaseChanged, this, &ResultPartsEmptyState::recompute);
            // Whether the last scan was cancelled goes into the description, so this matters even
            // when phase and items stay as they are.
            connect(scan, &ScanController::lastScanChanged, this, &ResultPartsEmptyState::recompute);
        }
    });
    recompute();
}

void ResultPartsEmptyState::setSettings(AppSettings *settings)
{
    if (m_settings == settings)
        return;
    // The stored handles end just these three connections. A handle that was never connected, or
    // was already ended, is harmless to disconnect again, so a null `settings` needs no clearing
    // of the array.
    for (QMetaObject::Connection &connection : m_settingsConnections)
        disconnect(connection);
    m_settings = settings;
    if (settings) {
        m_settingsConnections[0] =
            connect(settings, &AppSettings::duplicateRootsChanged, this, &ResultPartsEmptyState::recompute);
        m_settingsConnections[1] =
            connect(settings, &AppSettings::largeFileRootsChanged, this, &ResultPartsEmptyState::recompute);
        m_settingsConnections[2] =
            connect(settings, &AppSettings::scanAppLeftoversChanged, this, &ResultPartsEmptyState::recompute);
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

// Picks one state and the texts that go with it. The locals start empty and are assigned whatever
// the branch, so a text that the new state does not set is cleared rather than left over from the
// last one.
void ResultPartsEmptyState::recompute()
{
    QString state;
    QString title;
    QString symbol;
    QString description;
    QString action;
    const bool hasItems = m_scan && !m_scan->items().isEmpty();
    const bool finished = m_scan && m_scan->phase() == ScanController::Finished;
    // The filter counts only while there are items to hide. With an empty list the flag is ignored
    // and the states below apply, since resetting the filter would bring nothing back.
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
            const bool cancelled = m_scan && m_scan->lastScanCancelled();
            // The settings as they are now, not as the scan saw them.
            const bool noDuplicates = !m_settings || m_settings->duplicateRoots().isEmpty();
            // Missing settings count as no folders chosen and, below, as leftovers not scanned.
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
    // The scan's settings are taken at this moment, so changes made since the last scan apply to
    // the new one.
    if (m_scan && m_settings)
        m_scan->startScan(m_settings->scanSettings());
}

void ResultPartsEmptyState::resetFilters()
{
    if (!m_presenter || !m_scan)
        return;
    // Acts on the presenter's filters alone. The noMatch flag stays as it is until its owner calls
    // setNoMatch.
    m_presenter->setResultCategoryText(QString());
    m_presenter->setQuery(QString());
}

// --- Banner

ResultPartsBanner::ResultPartsBanner(QObject *parent) : QObject(parent)
{
    recompute();
}

void ResultPartsBanner::setPresenter(ResultsPresenter *presenter)
{
    if (m_presenter == presenter)
        return;
    followPresenter(this, m_presenter, presenter, [this] { rewatch(); });
    emit presenterChanged();
    rewatch();
}

void ResultPartsBanner::rewatch()
{
    // The scan controller gives the banner nothing to show; the clean controller matters because
    // undo depends on whether it is busy.
    watchModels(this, m_scan, m_clean, m_presenter, [this](ScanController *scan, CleanController *clean) {
        Q_UNUSED(scan)
        if (clean)
            connect(clean, &CleanController::isCleaningChanged, this, &ResultPartsBanner::recompute);
    });
    recompute();
}

void ResultPartsBanner::setOperation(const QVariant &operation)
{
    // Compared by value, so handing in an equal operation again signals nothing.
    if (m_operation == operation)
        return;
    m_operation = operation;
    emit operationChanged();
    recompute();
}

void ResultPartsBanner::recompute()
{
    // A value that is not a map reads as an empty one, and missing keys read as empty, 0 or false.
    // An operation counts as present only with an id that is not empty; otherwise the texts are
    // blank and undo is off.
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
    // With 0 trashed and 2 restored there is no note; from 1 trashed on there is.
    assign(m_showsTrashNote, hasOperation && counts.trashed >= 1, changed);
    assign(m_failureText, hasOperation ? bannerFailureText(counts.failed) : QString(), changed);
    assign(m_canUndo, hasOperation && hasTrashed && m_clean && !m_clean->isCleaning(), changed);
    if (changed)
        emit this->changed();
}

bool ResultPartsBanner::undo()
{
    // Tests the conditions behind m_canUndo again at the moment of the call, as well as the
    // presenter that carries out the undo, so a press that comes too late is refused.
    if (!m_presenter || !m_clean || !m_hasOperation || !m_hasTrashedRecords || m_clean->isCleaning())
        return false;
    // The operation shown when the button was pressed; normally the last one.
    const bool started = m_presenter->undoOperation(m_operation.toMap().value(QStringLiteral("id")).toString());
    // Brings m_canUndo up to date at once, without waiting for a signal from the clean controller.
    recompute();
    return started;
}

// --- One item

ResultPartsItem::ResultPartsItem(QObject *parent) : QObject(parent) { }

void ResultPartsItem::setPresenter(ResultsPresenter *presenter)
{
    if (m_presenter == presenter)
        return;
    followPresenter(this, m_presenter, presenter, [this] { rewatch(); });
    emit presenterChanged();
    rewatch();
}

void ResultPartsItem::rewatch()
{
    watchModels(this, m_scan, m_clean, m_presenter, [this](ScanController *scan, CleanController *clean) {
        Q_UNUSED(clean)
        if (scan) {
            // Resets, removals and insertions can make the wanted item appear or vanish, so they
            // repeat the search. A change of selection needs just the cheaper updateSelected.
            JunkItemListModel *items = scan->itemModel();
            connect(items, &QAbstractItemModel::modelReset, this, &ResultPartsItem::lookUp);
            connect(items, &QAbstractItemModel::rowsRemoved, this, &ResultPartsItem::lookUp);
            connect(items, &QAbstractItemModel::rowsInserted, this, &ResultPartsItem::lookUp);
            connect(scan, &ScanController::selectionChanged, this, &ResultPartsItem::updateSelected);
        }
    });
    lookUp();
}

void ResultPartsItem::setSettings(AppSettings *settings)
{
    if (m_settings == settings)
        return;
    // The settings play no part in the lookup; `exclude` reads them when it is called.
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

// Finds the item by its id and keeps a copy, so the texts do not depend on a place in the
// controller's list. A null id, or one not in the list, leaves m_item empty. `changed` goes out
// only when the copy differs from the last one.
void ResultPartsItem::lookUp()
{
    std::optional<JunkItem> found;
    const QUuid wanted = ScanListText::idFromText(m_itemID);
    if (m_scan && !wanted.isNull()) {
        for (const JunkItem &item : m_scan->items()) {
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
    // Runs even when the item is the same, since the scan controller, and its selection with it,
    // may have been exchanged.
    updateSelected();
}

void ResultPartsItem::updateSelected()
{
    // An item that was not found counts as not selected, even if its id is still among the chosen
    // ones.
    const bool selected = m_item && m_scan && m_scan->selection().contains(m_item->id);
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
    // Held at 0 before the conversion, because a negative size would wrap round: -1 would become
    // 18446744073709551615 bytes.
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
    // The consequence is optional; a missing one and an empty one both give an empty text.
    return m_item && m_item->consequence && !m_item->consequence->isEmpty() ? localizedText(*m_item->consequence)
                                                                            : QString();
}

QString ResultPartsItem::consequenceSymbol() const
{
    // Qualified because this method hides the helper of the same name; the same goes for
    // keptCopyText, toggleTitle and menuSelectTitle.
    return m_item ? ResultPartsText::consequenceSymbol(m_item->risk) : QString();
}

QString ResultPartsItem::keptCopyText() const
{
    return m_item ? ResultPartsText::keptCopyText(m_item->relatedPath) : QString();
}

QString ResultPartsItem::stateText() const
{
    // Follows m_selected alone, so without an item it reads as not selected.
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
    // m_selected is left alone here; it follows through updateSelected when the controller signals
    // selectionChanged.
    if (m_scan && m_item)
        m_scan->toggleSelection(m_item->id);
}

void ResultPartsItem::prepareClean()
{
    // An item marked reviewOnly is not handed on for cleaning; the call then does nothing.
    if (m_clean && m_item && !m_item->reviewOnly)
        m_clean->prepareCleanItem(*m_item);
}

void ResultPartsItem::reveal(const QString &path)
{
    // An empty argument stands for the object's own path. The parameter hides the method, hence
    // `this->`.
    const QString target = path.isEmpty() ? this->path() : path;
    if (!target.isEmpty())
        DesktopNotice::reveal(target);
}

void ResultPartsItem::copyPath(const QString &path)
{
    const QString target = path.isEmpty() ? this->path() : path;
    if (!target.isEmpty())
        DesktopActions::copyText(NativePath::display(target));
}

bool ResultPartsItem::exclude(const QString &path)
{
    const QString target = path.isEmpty() ? this->path() : path;
    if (!m_scan || !m_settings || target.isEmpty())
        return false;
    return excludePath(*m_scan, *m_settings, target);
}

// Adds `path` to the exclusions and takes what it covers off the current list. The two steps are
// independent: items are removed even when the exclusions did not grow, and the result tells only
// whether they grew, so false does not mean that the list stayed the same.
bool ResultPartsItem::excludePath(ScanController &scan, AppSettings &settings, const QString &path)
{
    if (path.isEmpty())
        return false;
    const QList<ScanExclusion> current = settings.scanExclusions();
    const auto grown = addingExclusion(current, path);
    if (grown)
        settings.setScanExclusions(*grown);
    // The item, and anything found below it, leaves the list as the next scan would skip it.
    const QList<ScanExclusion> excluded{ScanExclusion{QUuid(), path, true}};
    // Tests against the one path alone, not against the other exclusions. The predicate holds
    // `excluded` by reference, so it must not be run after this function returns.
    scan.removeItems([&excluded](const JunkItem &item) { return isCovered(excluded, item.url); });
    return grown.has_value();
}

// Shortens a text by putting one ellipsis in place of its middle, so start and end stay readable.
// Lengths are in UTF-16 units, not visible characters. For "abcdefghij" and a limit of 6, `keep`
// is 5, `head` 3 and `tail` 2, which gives "abc…ij". A limit below 1 gives an empty text.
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
    // The start gets the odd unit. As the text is longer than the limit here, head and tail cannot
    // overlap.
    qsizetype head = (keep + 1) / 2;
    qsizetype tail = keep - head;
    // Never cut a surrogate pair in two.
    if (head > 0 && text.at(head - 1).isHighSurrogate())
        --head;
    // With a limit of 2 the tail is 0 and the index would lie one past the end, so the size is
    // tested first. Each dropped half makes the result one unit shorter than the limit.
    if (tail > 0 && text.at(text.size() - tail).isLowSurrogate())
        --tail;
    return text.left(head) + ellipsis + text.right(tail);
}
