/*
 * Turns one reading of the attachments model into filtered rows and a stored set of display
 * values, and passes the page's actions back to the model. A change in the model reaches update()
 * through m_turn, while the page's own actions call update() directly. The preview and the two
 * confirmations live here instead of in the model, and pageStateChanged announces them. A move to
 * the Trash takes two steps, a request and then a confirmation, and both kinds end in clean().
 */
#include "ViewModels/MailAttachmentsPagePresenter.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/Saturating.h"
#include "Foundation/TextFormat.h"
#include "Platform/NativePath.h"
#include "Platform/Paths.h"
#include "ViewModels/CleanController.h"
#include "ViewModels/QuickLookFile.h"

namespace {

using Row = MailAttachmentRow;
using Item = MailAttachmentsModel::Item;

// Adds with saturation because plain signed addition would be undefined on overflow.
qint64 sumOf(const QList<Item> &items)
{
    qint64 total = 0;
    for (const Item &item : items)
        total = saturatingAdd(total, item.bytes);
    return total;
}

// Cuts at the last slash: "/a/b.pdf" gives "/a". A file directly below the root (slash at 0) and a
// path without a slash (-1) both give "/".
QString folderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

} // namespace

// The rows are keyed by attachment id, and each role reads one field of the row. The id goes out
// as text without braces, a form QUuid::fromString reads back when the page passes it to toggle()
// or showPreview().
MailAttachmentsPagePresenter::MailAttachmentsPagePresenter(QObject *parent)
    : QObject(parent),
      m_rows(new RecordList<Row, QUuid>([](const Row &row) { return row.id; },
                                        {
                                            {Row::IdRole, "attachmentId",
                                             [](const Row &r) { return r.id.toString(QUuid::WithoutBraces); }},
                                            {Row::PathRole, "path", [](const Row &r) { return r.path; }},
                                            {Row::NameRole, "name", [](const Row &r) { return r.name; }},
                                            {Row::FolderRole, "folder", [](const Row &r) { return r.folder; }},
                                            {Row::SourceRole, "source", [](const Row &r) { return r.source; }},
                                            {Row::KindTitleRole, "kindTitle", [](const Row &r) { return r.kindTitle; }},
                                            {Row::DateTextRole, "dateText", [](const Row &r) { return r.dateText; }},
                                            {Row::SizeTextRole, "sizeText", [](const Row &r) { return r.sizeText; }},
                                            {Row::SelectedRole, "selected", [](const Row &r) { return r.selected; }},
                                        },
                                        this))
{ }

// The old connection is dropped first, or the former model would go on scheduling updates. Null is
// accepted: update() then publishes an empty page.
void MailAttachmentsPagePresenter::setModel(MailAttachmentsModel *model)
{
    if (m_model == model)
        return;
    QObject::disconnect(m_connection);
    m_model = model;
    if (m_model)
        m_connection = connect(m_model, &MailAttachmentsModel::changed, this, [this] { m_turn.schedule(); });
    emit modelChanged();
    update();
}

// Defined here because the header only forward-declares CleanController, and getting the plain
// pointer out of the QPointer needs the full type.
CleanController *MailAttachmentsPagePresenter::cleanController() const
{
    return m_cleanController;
}

// No update() is needed, as no published value depends on the controller.
void MailAttachmentsPagePresenter::setCleanController(CleanController *controller)
{
    if (m_cleanController == controller)
        return;
    m_cleanController = controller;
    emit modelChanged();
}

// The number comes from the page, so it is checked before the cast. The check takes `other` as the
// highest kind; one declared after it would be refused. The getter returns the published filter,
// which changes only in update(), together with the rows.
void MailAttachmentsPagePresenter::setFilter(int filter)
{
    if (filter < 0 || filter > int(MailAttachmentKind::other) || filter == int(m_filter))
        return;
    m_filter = MailAttachmentKind(filter);
    update();
}

// The kinds are listed by hand, so a new kind needs an entry here too.
QStringList MailAttachmentsPagePresenter::filterTitles() const
{
    QStringList titles;
    for (const MailAttachmentKind kind :
         {MailAttachmentKind::all, MailAttachmentKind::image, MailAttachmentKind::document, MailAttachmentKind::archive,
          MailAttachmentKind::other})
        titles.append(MailAttachments::title(kind));
    return titles;
}

void MailAttachmentsPagePresenter::setTimeZone(const QTimeZone &zone)
{
    m_zone = zone;
    update();
}

// Keeps the model's order. Both update() and selectAll() use it, so "select all" ticks the same
// items that the list shows.
QList<Item> MailAttachmentsPagePresenter::filteredItems() const
{
    QList<Item> items;
    if (!m_model)
        return items;
    for (const Item &item : m_model->items()) {
        if (MailAttachments::matches(m_filter, item.path))
            items.append(item);
    }
    return items;
}

// Builds the rows and the next published values side by side, then swaps them in at the end, so a
// getter called meanwhile never sees a half-built state.
void MailAttachmentsPagePresenter::update()
{
    QList<Row> rows;
    Published next;
    next.filter = m_filter;
    next.cleanTitle = localizedText(QStringLiteral("移入废纸篓"));
    qint64 filteredBytes = 0;
    const QLocale locale = displayLocale();
    // The same moment reads "3月5日 14:07" in Chinese and "Mar 5, 2:07 PM" in English.
    const QString datePattern =
        locale.language() == QLocale::Chinese ? QStringLiteral("M月d日 HH:mm") : QStringLiteral("MMM d, h:mm AP");
    for (const Item &item : filteredItems()) {
        Row row;
        row.id = item.id;
        row.path = item.path;
        row.name = NativePath::display(Paths::lastComponent(item.path));
        row.folder = NativePath::display(folderOf(item.path));
        row.source = localizedText(item.source);
        row.kindTitle = MailAttachments::title(MailAttachments::kindOf(item.path));
        if (item.modified)
            row.dateText = locale.toString(item.modified->toTimeZone(m_zone), datePattern);
        row.sizeText = formatByteCount(quint64(item.bytes));
        // m_model needs no null check here: without a model filteredItems() is empty and the loop
        // body does not run.
        row.selected = m_model->selection().contains(item.id);
        rows.append(row);
        filteredBytes = saturatingAdd(filteredBytes, item.bytes);
    }
    // The model knows nothing of the filter, so a ticked item that the filter hides still counts
    // here and is moved by confirmClean().
    const QList<Item> chosen = m_model ? m_model->selectedItems() : QList<Item>();
    const qint64 allCount = m_model ? m_model->items().size() : 0;
    // Scanning shows only while there is nothing to list; a rescan leaves the present list in
    // view. showsList follows the unfiltered count, so a filter that matches nothing gives a list
    // without rows, not the empty page.
    next.showsScanning = m_model && m_model->isScanning() && allCount == 0;
    next.showsList = allCount > 0;
    next.permissionLimited = m_model && m_model->permissionLimited();
    next.countText = formatText(localizedText(QStringLiteral("%lld 个附件")), {qint64(rows.size())});
    next.summaryText = formatText(localizedText(QStringLiteral("筛选后 · 合计 %@ · 全部 %lld 个")),
                                  {formatByteCount(quint64(filteredBytes)), allCount});
    next.selectAllEnabled = !rows.isEmpty();
    next.selectNoneEnabled = m_model && !m_model->selection().isEmpty();
    next.selectionText = formatText(localizedText(QStringLiteral("已选 %lld 个 · %@")),
                                    {qint64(chosen.size()), formatByteCount(quint64(sumOf(chosen)))});
    next.isCleaning = m_model && m_model->isCleaning();
    if (next.isCleaning)
        next.cleanTitle = localizedText(QStringLiteral("处理中…"));
    next.cleanEnabled = m_model && !next.isCleaning && !chosen.isEmpty();
    // Without a total the progress stays 0, which also avoids dividing by zero; 3 of 12 moves give
    // 0.25.
    if (m_model && m_model->cleanTotal() > 0)
        next.cleanProgress = double(m_model->cleanDone()) / double(m_model->cleanTotal());
    next.lastMessage = m_model ? m_model->lastMessage().value_or(QString()) : QString();
    next.lastMessageIsWarning = m_model && m_model->lastMessageIsWarning();

    // Compared before the move empties `next`. The values are stored before the rows are set, so
    // whoever reacts to a row change reads matching counts. Swapping one tick for another of equal
    // size alters only rows, and then changed() stays silent.
    const bool same = next == m_published;
    m_published = std::move(next);
    m_rows->setRecords(rows);
    if (!same)
        emit changed();
}

// Reads the copy held in m_preview, so a rescan that replaces the model's items does not disturb
// an open preview.
QVariantMap MailAttachmentsPagePresenter::preview() const
{
    if (!m_preview)
        return {};
    return {
        {QStringLiteral("path"), m_preview->path},
        {QStringLiteral("name"), NativePath::display(Paths::lastComponent(m_preview->path))},
        {QStringLiteral("folder"), NativePath::display(folderOf(m_preview->path))},
        {QStringLiteral("kindTitle"), MailAttachments::title(MailAttachments::kindOf(m_preview->path))},
        {QStringLiteral("sizeText"), formatByteCount(quint64(m_preview->bytes))},
    };
}

// The direct update() spares the page waiting for the scheduled one.
void MailAttachmentsPagePresenter::appear()
{
    if (!m_model)
        return;
    m_model->scan();
    update();
}

void MailAttachmentsPagePresenter::toggle(const QString &id)
{
    if (!m_model)
        return;
    m_model->toggleSelection(QUuid::fromString(id));
    update();
}

// Hands over only the ids under the current filter, as the whole new selection.
void MailAttachmentsPagePresenter::selectAll()
{
    if (!m_model)
        return;
    QSet<QUuid> ids;
    for (const Item &item : filteredItems())
        ids.insert(item.id);
    m_model->setSelection(ids);
    update();
}

void MailAttachmentsPagePresenter::selectNone()
{
    if (!m_model)
        return;
    m_model->setSelection({});
    update();
}

// Searches all items, not just the filtered ones. An unknown id leaves the open preview as it is.
void MailAttachmentsPagePresenter::showPreview(const QString &id)
{
    if (!m_model)
        return;
    const QUuid wanted = QUuid::fromString(id);
    for (const Item &item : m_model->items()) {
        if (item.id == wanted) {
            m_preview = item;
            // A confirmation asked for the previous attachment must not carry over to this one.
            m_confirmingPreviewDelete = false;
            emit pageStateChanged();
            return;
        }
    }
}

void MailAttachmentsPagePresenter::closePreview()
{
    if (!m_preview)
        return;
    m_preview.reset();
    m_confirmingPreviewDelete = false;
    emit pageStateChanged();
}

// cleanEnabled() is the published value, so it already covers a missing model, a running clean and
// an empty selection.
void MailAttachmentsPagePresenter::requestClean()
{
    if (!cleanEnabled() || m_confirmingClean)
        return;
    m_confirmingClean = true;
    emit pageStateChanged();
}

void MailAttachmentsPagePresenter::cancelClean()
{
    if (!m_confirmingClean)
        return;
    m_confirmingClean = false;
    emit pageStateChanged();
}

// The flag is cleared first, so a second call does nothing and the question closes even when the
// clean is refused. The items are those ticked now, at the confirmation.
void MailAttachmentsPagePresenter::confirmClean()
{
    if (!m_confirmingClean)
        return;
    m_confirmingClean = false;
    emit pageStateChanged();
    if (m_model)
        clean(m_model->selectedItems());
}

// Refused during a clean, because the model runs one clean at a time.
void MailAttachmentsPagePresenter::requestPreviewDelete()
{
    if (!m_preview || m_confirmingPreviewDelete || isCleaning())
        return;
    m_confirmingPreviewDelete = true;
    emit pageStateChanged();
}

void MailAttachmentsPagePresenter::cancelPreviewDelete()
{
    if (!m_confirmingPreviewDelete)
        return;
    m_confirmingPreviewDelete = false;
    emit pageStateChanged();
}

// Moves the previewed item alone, ticked or not, and ignores the selection.
void MailAttachmentsPagePresenter::confirmPreviewDelete()
{
    if (!m_confirmingPreviewDelete || !m_preview)
        return;
    // A copy, since the reset below destroys the stored item.
    const Item item = *m_preview;
    m_confirmingPreviewDelete = false;
    m_preview.reset();
    emit pageStateChanged();
    clean({item});
}

// Both kinds of move pass through here. A refusal ends up as the model's message. The last
// callback captures `items` by reference, so it may run only before this method returns.
void MailAttachmentsPagePresenter::clean(const QList<Item> &items)
{
    if (!m_model)
        return;
    CleanController::startJournaledMove(
        m_cleanController, [this](const QString &why) { m_model->refuse(why); },
        [&](const JournaledMove &move) { return m_model->clean(items, move); });
}

void MailAttachmentsPagePresenter::reveal(const QString &path) const
{
    QuickLookFile::reveal(path);
}

void MailAttachmentsPagePresenter::openWithDefaultApp(const QString &path) const
{
    QuickLookFile::openWithDefaultApp(path);
}
