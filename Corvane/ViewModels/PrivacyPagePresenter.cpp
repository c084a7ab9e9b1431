#include "ViewModels/PrivacyPagePresenter.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "ViewModels/CleanController.h"
#include "ViewModels/CleanGuardFollower.h"

PrivacyPageModels::PrivacyPageModels(QObject *parent)
    : PrivacyPageModels(new PrivacyModel(), new BrowserPreviewModel(), parent)
{ }

PrivacyPageModels::PrivacyPageModels(PrivacyModel *traces, BrowserPreviewModel *preview, QObject *parent)
    : QObject(parent), m_traces(traces), m_preview(preview)
{
    if (traces)
        traces->setParent(this);
    if (preview)
        preview->setParent(this);
}

PrivacyPagePresenter::PrivacyPagePresenter(QObject *parent)
    : QObject(parent), m_update(this, [this] { emit changed(); })
{ }

PrivacyPagePresenter::~PrivacyPagePresenter() = default;

void PrivacyPagePresenter::setModels(PrivacyPageModels *models)
{
    if (m_models == models)
        return;
    if (m_traces)
        disconnect(m_traces, nullptr, this, nullptr);
    if (m_preview)
        disconnect(m_preview, nullptr, this, nullptr);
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
    emit modelsChanged();
    m_update.schedule();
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
    followCleanGuard(this, m_guard, controller, [this] { m_update.schedule(); });
    emit modelsChanged();
    m_update.schedule();
}

QString PrivacyPagePresenter::listState() const
{
    if (!m_traces)
        return QStringLiteral("empty");
    if (m_traces->groupList()->count() > 0)
        return QStringLiteral("groups");
    return m_traces->isScanning() ? QStringLiteral("loading") : QStringLiteral("empty");
}

QString PrivacyPagePresenter::selectionText() const
{
    const QList<JunkItem> items = m_traces ? m_traces->selectedItems() : QList<JunkItem>();
    return formatText(localizedText(QStringLiteral("已选 %lld 个文件 · %@")),
                      {qint64(items.size()), formatByteCount(quint64(qMax<qint64>(0, totalAllocatedSize(items))))});
}

QString PrivacyPagePresenter::cleanTitle() const
{
    return localizedText(m_traces && m_traces->isCleaning() ? QStringLiteral("处理中…") : QStringLiteral("移入废纸篓"));
}

bool PrivacyPagePresenter::cleanEnabled() const
{
    return m_traces && !m_traces->isCleaning() && !m_traces->selectedItems().isEmpty()
           && !(m_guard && m_guard->isBusy());
}

QString PrivacyPagePresenter::skippedText() const
{
    return m_traces ? m_traces->skippedReasons().join(QLatin1Char('\n')) : QString();
}

QStringList PrivacyPagePresenter::browsers() const
{
    QStringList out;
    for (const BrowserKind kind : allCases<BrowserKind>()) {
        if (BrowserPreviewReader::hasData(kind, home()))
            out.append(rawValue(kind));
    }
    return out;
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

QString PrivacyPagePresenter::previewTitle() const
{
    if (!previewOpen())
        return {};
    return formatText(localizedText(QStringLiteral("%@ 预览")), {browserTitle(rawValue(*m_preview->browser()))});
}

QString PrivacyPagePresenter::previewConsoleLine() const
{
    if (!previewOpen())
        return {};
    return formatText(localizedText(QStringLiteral("◢ CORVANE // BROWSER.PREVIEW · %@  ● READ.ONLY")),
                      {browserTitle(rawValue(*m_preview->browser())).toUpper()});
}

QString PrivacyPagePresenter::previewState() const
{
    if (!m_preview || m_preview->isLoading())
        return QStringLiteral("loading");
    return m_preview->preview().permissionLimited ? QStringLiteral("blocked") : QStringLiteral("browsing");
}

QString PrivacyPagePresenter::blockedHeading() const
{
    if (m_preview && m_preview->preview().note)
        return localizedText(*m_preview->preview().note);
    return localizedText(QStringLiteral("需要完全磁盘访问权限"));
}

void PrivacyPagePresenter::setPreviewTab(const QString &tab)
{
    if (m_preview)
        m_preview->setTab(tab);
}

void PrivacyPagePresenter::appear()
{
    if (m_traces)
        m_traces->scan();
}

void PrivacyPagePresenter::toggle(const QString &traceID)
{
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
    if (!cleanEnabled())
        return;
    CleanGuard::Lease lease = m_guard ? m_guard->begin() : CleanGuard::Lease();
    if (m_guard && !lease)
        return;
    const bool started = CleanController::startJournaledMove(
        m_cleanController, [this](const QString &why) { m_traces->refuse(why); },
        [this](const JournaledMove &move) { return m_traces->clean(move); });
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
