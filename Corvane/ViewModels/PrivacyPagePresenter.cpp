/*
 * Turns the state of the two privacy models into one set of published values and three row lists,
 * and passes the page's actions back to the models. Signals from the models and the clean guard
 * end in a scheduled refresh(), while the setters that need their effect visible at once call
 * refresh() directly. A clean goes from requestClean() to confirmClean(), which takes a lease on
 * the guard and keeps it in m_lease until the traces model reports cleanFinished.
 */
#include "ViewModels/PrivacyPagePresenter.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "ViewModels/CleanController.h"
#include "ViewModels/CleanGuardFollower.h"

PrivacyPageModels::PrivacyPageModels(QObject *parent)
    : PrivacyPageModels(new PrivacyModel(), new BrowserPreviewModel(), parent)
{ }

// Takes over the models it is given by becoming their QObject parent, so they go with this object.
// Either may be null, and the accessors then return null.
PrivacyPageModels::PrivacyPageModels(PrivacyModel *traces, BrowserPreviewModel *preview, QObject *parent)
    : QObject(parent), m_traces(traces), m_preview(preview)
{
    if (traces)
        traces->setParent(this);
    if (preview)
        preview->setParent(this);
}

PrivacyPagePresenter::PrivacyPagePresenter(QObject *parent)
    : QObject(parent),
      m_groups(newPrivacyGroupRowList(this)),
      m_sites(newBrowserSiteRowList(this)),
      m_downloads(newBrowserDownloadRowList(this)),
      m_update(this, [this] { refresh(); })
{
    // Publishes the localized texts before any model is set, so the page starts with a zero
    // selection and the list state "empty".
    refresh();
}

PrivacyPagePresenter::~PrivacyPagePresenter() = default;

void PrivacyPagePresenter::setModels(PrivacyPageModels *models)
{
    if (m_models == models)
        return;
    // Without this, a replaced model could still schedule updates here, and its cleanFinished
    // would give back a lease taken for the new one.
    if (m_traces)
        disconnect(m_traces, nullptr, this, nullptr);
    if (m_preview)
        disconnect(m_preview, nullptr, this, nullptr);
    // The connection that would have released the lease has just been cut.
    m_lease.release();
    m_models = models;
    m_traces = models ? models->traces() : nullptr;
    m_preview = models ? models->preview() : nullptr;
    const auto schedule = [this] { m_update.schedule(); };
    if (m_traces) {
        connect(m_traces, &PrivacyModel::cleanFinished, this, [this] { m_lease.release(); });
        connect(m_traces, &PrivacyModel::changed, this, schedule);
    }
    if (m_preview)
        connect(m_preview, &BrowserPreviewModel::changed, this, schedule);
    // Must follow the assignment of m_traces, because home() reads the folder from it.
    m_browsers.clear();
    for (const BrowserKind kind : allCases<BrowserKind>()) {
        if (BrowserPreviewReader::hasData(kind, home()))
            m_browsers.append(rawValue(kind));
    }
    emit modelsChanged();
    refresh();
}

CleanController *PrivacyPagePresenter::cleanController() const
{
    return m_cleanController;
}

void PrivacyPagePresenter::setCleanController(CleanController *controller)
{
    if (m_cleanController == controller)
        return;
    m_cleanController = controller;
    // The guard matters here because cleanEnabled depends on whether it is busy.
    followCleanGuard(this, m_guard, controller, [this] { m_update.schedule(); });
    emit modelsChanged();
    refresh();
}

void PrivacyPagePresenter::refresh()
{
    // Starts from the defaults "empty", "loading" and "sites", so the branches below set only what
    // departs from them.
    Published next;
    const QList<JunkItem> items = m_traces ? m_traces->selectedItems() : QList<JunkItem>();
    if (const PrivacyModel *traces = m_traces) {
        // Rows win over scanning: a rescan with cards already on the page keeps "groups" and does
        // not fall back to "loading".
        if (!traces->groupRows().isEmpty())
            next.listState = QStringLiteral("groups");
        else if (traces->isScanning())
            next.listState = QStringLiteral("loading");
        next.cleanEnabled = !traces->isCleaning() && !items.isEmpty() && !(m_guard && m_guard->isBusy());
        next.showsMessage = traces->lastMessage().has_value();
        next.messageText = traces->lastMessage().value_or(QString());
        next.messageIsWarning = traces->lastMessageIsFailure();
        next.skippedText = traces->skippedReasons().join(QLatin1Char('\n'));
    }
    // A negative total is raised to 0 before the unsigned cast, where -1 would become
    // 18446744073709551615.
    next.selectionText =
        formatText(localizedText(QStringLiteral("已选 %lld 个文件 · %@")),
                   {qint64(items.size()), formatByteCount(quint64(qMax<qint64>(0, totalPromisedBytes(items))))});
    next.cleanTitle =
        localizedText(m_traces && m_traces->isCleaning() ? QStringLiteral("处理中…") : QStringLiteral("移入废纸篓"));

    next.blockedHeading = localizedText(QStringLiteral("需要文件访问权限"));
    if (const BrowserPreviewModel *preview = m_preview) {
        next.previewOpen = preview->browser().has_value();
        if (next.previewOpen) {
            const QString title = browserTitle(rawValue(*preview->browser()));
            next.previewTitle = formatText(localizedText(QStringLiteral("%@ 预览")), {title});
            next.previewConsoleLine =
                formatText(localizedText(QStringLiteral("◢ CORVANE // BROWSER.PREVIEW · %@  ● READ.ONLY")),
                           {title.toUpper()});
        }
        if (!preview->isLoading())
            next.previewState =
                preview->preview().permissionLimited ? QStringLiteral("blocked") : QStringLiteral("browsing");
        // The reader's note is shown as it came.
        if (preview->preview().note)
            next.blockedHeading = *preview->preview().note;
        next.previewTab = preview->tab();
    }

    // Compared before the move, which empties next. The lists are set even when no value differs,
    // and before changed() goes out, so a handler finds rows and values from the same reading.
    const bool differs = !(next == m_published);
    m_published = std::move(next);
    m_groups->setRecords(m_traces ? m_traces->groupRows() : QList<PrivacyGroupRow>());
    m_sites->setRecords(m_preview ? m_preview->siteRows() : QList<BrowserSiteRow>());
    m_downloads->setRecords(m_preview ? m_preview->downloadRows() : QList<BrowserDownloadRow>());
    if (differs)
        emit changed();
}

QString PrivacyPagePresenter::browserTitle(const QString &browser) const
{
    const auto kind = fromRawValue<BrowserKind>(browser);
    return kind ? BrowserPreviewReader::profileTitle(*kind, home()) : QString();
}

QString PrivacyPagePresenter::home() const
{
    return m_traces ? m_traces->home() : QString();
}

void PrivacyPagePresenter::setPreviewTab(const QString &tab)
{
    if (!m_preview)
        return;
    m_preview->setTab(tab);
    refresh();
}

void PrivacyPagePresenter::appear()
{
    if (m_traces)
        m_traces->scan();
}

void PrivacyPagePresenter::toggle(const QString &traceID)
{
    // The selection is frozen while a clean is running.
    if (m_traces && !m_traces->isCleaning())
        m_traces->toggle(traceID);
}

void PrivacyPagePresenter::requestClean()
{
    if (!cleanEnabled() || m_confirming)
        return;
    m_confirming = true;
    emit confirmingChanged();
}

void PrivacyPagePresenter::cancelClean()
{
    if (!m_confirming)
        return;
    m_confirming = false;
    emit confirmingChanged();
}

void PrivacyPagePresenter::confirmClean()
{
    cancelClean();
    // Checked again, since the selection or the guard may have changed while the confirmation was
    // open.
    if (!cleanEnabled())
        return;
    // With no guard the clean goes ahead on an empty lease; with a guard, an empty lease means it
    // was refused.
    CleanGuard::Lease lease = m_guard ? m_guard->begin() : CleanGuard::Lease();
    if (m_guard && !lease)
        return;
    const bool started = CleanController::startJournaledMove(
        m_cleanController, [this](const QString &why) { m_traces->refuse(why); },
        [this](const JournaledMove &move) { return m_traces->clean(move); });
    // Kept only if the move started; otherwise the local lease ends with this call.
    if (started)
        m_lease = std::move(lease);
}

void PrivacyPagePresenter::openPreview(const QString &browser)
{
    const auto kind = fromRawValue<BrowserKind>(browser);
    if (kind && m_preview)
        m_preview->open(*kind);
}

void PrivacyPagePresenter::closePreview()
{
    if (m_preview)
        m_preview->close();
}
