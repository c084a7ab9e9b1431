/*
 * Turns an ExtensionsModel and the page's own open or closed state into list rows and display
 * texts. publish() is the one place that builds both: it reads the model, fills a fresh Published
 * value and a row list, then stores them and signals if a value differs. Model changes reach it
 * through modelChangedState() and the m_update scheduler, while the page's own requests call it
 * directly. The getters answer from m_published, so they can lag behind the model until the next
 * publish().
 */
#include "ViewModels/ExtensionsPagePresenter.h"

#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"

namespace {

// The Chinese source text itself is the lookup key, so changing a literal here also changes the
// key its translations are found by.
QString lookup(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

// The prefixes keep the two kinds of row apart, so an extension whose id equals a purpose's raw
// value still gets a key of its own.
QString rowKey(const ExtensionListRow &row)
{
    return row.isGroup ? QStringLiteral("group:") + rawValue(row.purpose) : QStringLiteral("item:") + row.item.id;
}

QString stateText(const ExtensionListRow &row)
{
    // Pending comes first: while a switch is under way, item.enabled still holds the state from
    // the last listing.
    if (row.pending)
        return lookup("处理中…");
    return row.item.enabled ? lookup("已启用") : lookup("已停用");
}

QString helpText(const ExtensionListRow &row)
{
    // The two flags have opposite senses: a group is open when it is not collapsed, an item when
    // it is expanded. An open row offers to fold, a closed one to unfold.
    const bool open = row.isGroup ? !row.collapsed : row.expanded;
    const QString subject = row.isGroup ? ExtensionPurposes::title(row.purpose) : row.item.name;
    return formatText(open ? lookup("折叠 %@") : lookup("展开 %@"), {subject});
}

// Each entry ties a role to the name the view uses and to a function that reads the value from a
// row. The same set serves both kinds of row, so roles that mean nothing for a group give an empty
// text or the default item's value.
QList<RecordRole<ExtensionListRow>> roles()
{
    using R = ExtensionListRow;
    return {
        {R::KeyRole, "rowKey", [](const R &r) { return rowKey(r); }},
        {R::KindRole, "kind", [](const R &r) { return r.isGroup ? QStringLiteral("group") : QStringLiteral("item"); }},
        {R::PurposeRole, "purpose", [](const R &r) { return rawValue(r.purpose); }},
        {R::TitleRole, "title",
         [](const R &r) { return r.isGroup ? ExtensionPurposes::title(r.purpose) : r.item.name; }},
        {R::SymbolRole, "symbol", [](const R &r) { return ExtensionPurposes::symbolName(r.purpose); }},
        {R::TintRole, "tint", [](const R &r) { return ExtensionPurposes::tintName(r.purpose); }},
        {R::CountTextRole, "countText",
         [](const R &r) {
             return r.isGroup
                        ? formatText(lookup("%lld 个 · 已启用 %lld 个"), {qint64(r.count), qint64(r.enabledCount)})
                        : QString();
         }},
        {R::CollapsedRole, "collapsed", [](const R &r) { return r.collapsed; }},
        {R::HelpTextRole, "helpText", [](const R &r) { return helpText(r); }},
        {R::IdRole, "extensionId", [](const R &r) { return r.item.id; }},
        {R::HostRole, "hostApp", [](const R &r) { return r.item.hostApp; }},
        {R::VersionRole, "version", [](const R &r) { return r.item.version; }},
        {R::PathRole, "path", [](const R &r) { return r.item.path; }},
        {R::EnabledRole, "isEnabled", [](const R &r) { return r.item.enabled; }},
        {R::ExpandedRole, "expanded", [](const R &r) { return r.expanded; }},
        {R::PendingRole, "pending", [](const R &r) { return r.pending; }},
        {R::StateTextRole, "stateText", [](const R &r) { return r.isGroup ? QString() : stateText(r); }},
        {R::DescriptionRole, "extensionDescription", [](const R &r) { return r.item.description; }},
    };
}

} // namespace

ExtensionsPagePresenter::ExtensionsPagePresenter(QObject *parent)
    : QObject(parent),
      m_rows(new RecordList<ExtensionListRow, QString>(rowKey, roles(), this)),
      m_update(this, [this] { publish(); })
{ }

// QObject's own destructor would cut the connection too, but only after this class's members are
// gone; cutting it here keeps modelChangedState() from running on them.
ExtensionsPagePresenter::~ExtensionsPagePresenter()
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
}

void ExtensionsPagePresenter::setModel(ExtensionsModel *model)
{
    if (m_model == model)
        return;
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (m_model) {
        connect(m_model, &ExtensionsModel::changed, this, &ExtensionsPagePresenter::modelChangedState);
        // The flags start from the new model's present state, so that its first change is not
        // compared with the model before it.
        m_wasScanning = m_model->isScanning();
        m_wasWorking = m_model->isWorking();
    }
    emit modelChanged();
    publish();
}

void ExtensionsPagePresenter::modelChangedState()
{
    // The switch under way ends when the switch or a listing ends.
    if ((m_wasScanning && !m_model->isScanning()) || (m_wasWorking && !m_model->isWorking()))
        m_pending.reset();
    // Must follow the test above, which needs the values from the previous signal. For example, a
    // switch ending gives m_wasWorking true and isWorking() false, which clears m_pending; the
    // listing that follows then starts with no row pending.
    m_wasScanning = m_model->isScanning();
    m_wasWorking = m_model->isWorking();
    m_update.schedule();
}

void ExtensionsPagePresenter::publish()
{
    QList<ExtensionListRow> rows;
    // Without a model these defaults are what gets published: no rows, the state "empty" and
    // switches off.
    Published next;
    if (const ExtensionsModel *model = m_model) {
        const bool busy = model->isScanning() || model->isWorking();
        const QList<AppExtension> filtered = model->filteredItems();
        for (const ExtensionGroup &group : AppExtensions::groups(filtered)) {
            ExtensionListRow header;
            header.isGroup = true;
            header.purpose = group.purpose;
            header.count = int(group.items.size());
            // The header counts the matches of the current search, not the whole group: with three
            // extensions of which one matches, it shows 1.
            header.enabledCount = int(std::count_if(group.items.cbegin(), group.items.cend(),
                                                    [](const AppExtension &e) { return e.enabled; }));
            header.collapsed = m_collapsed.contains(group.purpose);
            rows.append(header);
            // A collapsed group keeps its header row, so that it can be opened again.
            if (header.collapsed)
                continue;
            for (const AppExtension &item : group.items) {
                ExtensionListRow row;
                row.purpose = group.purpose;
                row.item = item;
                row.expanded = m_expanded.contains(item.id);
                // m_pending alone is not enough: once the model is idle, no row may show as being
                // switched.
                row.pending = busy && m_pending == item.id;
                rows.append(row);
            }
        }

        // The state depends on all items, not on the filtered ones, so a search without matches
        // stays in "list" and hasMatches tells the difference. Items win over scanning, which
        // keeps the old list in view during a new listing.
        const auto &items = model->items();
        if (!items.isEmpty())
            next.listState = QStringLiteral("list");
        else if (model->isScanning())
            next.listState = QStringLiteral("loading");
        if (model->toolMissing())
            next.emptyReason = formatText(lookup("未找到 %@：这台电脑没有 GNOME Shell，没有可列出的扩展。"),
                                          {model->missing().join(lookup("、"))});
        next.query = model->query();
        // With 12 extensions and 3 matches this gives "3/12".
        next.matchText = QStringLiteral("%1/%2").arg(filtered.size()).arg(items.size());
        next.matchAccessibleText =
            formatText(lookup("匹配 %lld 个，共 %lld 个"), {qint64(filtered.size()), qint64(items.size())});
        next.hasMatches = !filtered.isEmpty();
        const qint64 enabled =
            std::count_if(items.cbegin(), items.cend(), [](const AppExtension &e) { return e.enabled; });
        next.countText = formatText(lookup("%lld 个扩展 · %lld 个已启用"), {qint64(items.size()), enabled});
        next.isScanning = model->isScanning();
        next.switchesEnabled = !busy;
        if (model->note()) {
            // The empty card already says that nothing was found.
            next.showsNote = !(next.listState == QLatin1String("empty")
                               && *model->note() == QString::fromUtf8(ExtensionsModel::emptyListingNote));
            next.noteText = localizedText(*model->note());
        }
        next.showsUserExtensionsOff = model->userExtensionsDisabled();
    }

    // Compared before the move, which empties next. The new values and rows are both in place
    // before changed() goes out, so a handler that reads either sees the same update.
    const bool same = next == m_published;
    m_published = std::move(next);
    // Rows are set even when the published values are equal: opening a group's or an item's
    // details changes the rows alone.
    m_rows->setRecords(rows);
    if (!same)
        emit changed();
}

QString ExtensionsPagePresenter::shellSourceText() const
{
    return lookup("GNOME Shell 扩展：读取 ~/.local/share/gnome-shell/extensions 与 "
                  "/usr/share/gnome-shell/extensions，用 gnome-extensions 切换。");
}

QString ExtensionsPagePresenter::userExtensionsOffText() const
{
    return lookup("GNOME Shell 停用了全部用户扩展（disable-user-extensions），列出的扩展都不会运行。");
}

void ExtensionsPagePresenter::setQuery(const QString &query)
{
    if (!m_model || m_model->query() == query)
        return;
    // The model takes the query first, because filteredItems() below must already apply it.
    m_model->setQuery(query);
    // A real search opens every group and the details of every match.
    if (!query.trimmed().isEmpty()) {
        // This alters the page's own state for good: clearing the search later folds nothing back.
        // A query of spaces alone skips this step but still reaches the model.
        m_collapsed.clear();
        for (const AppExtension &item : m_model->filteredItems())
            m_expanded.insert(item.id);
    }
    publish();
}

void ExtensionsPagePresenter::appear()
{
    if (!m_model)
        return;
    // Publishing right after the start shows the busy state at once, without waiting for the
    // scheduled update. If a listing already runs, scan() does nothing and the page still gets the
    // current state.
    m_model->scan();
    publish();
}

void ExtensionsPagePresenter::toggleGroup(const QString &purpose)
{
    // A text that names no purpose is ignored, so m_collapsed holds real purposes only.
    const auto parsed = fromRawValue<ExtensionPurpose>(purpose);
    if (!parsed)
        return;
    // remove() reports whether the entry was there, so one call both tests and clears, and the
    // insert runs only for a group that was open.
    if (!m_collapsed.remove(*parsed))
        m_collapsed.insert(*parsed);
    publish();
}

void ExtensionsPagePresenter::toggleExpanded(const QString &id)
{
    if (!m_expanded.remove(id))
        m_expanded.insert(id);
    publish();
}

void ExtensionsPagePresenter::requestSwitch(const QString &id)
{
    // switchesEnabled() gives the last published value, which is false while the model was seen
    // listing or switching.
    if (!m_model || !switchesEnabled())
        return;
    // Set before toggle(), which emits changed() as it starts. That signal finds the working flag
    // rising, not falling, so m_pending survives until the switch ends.
    m_pending = id;
    m_model->toggle(id);
    publish();
}
