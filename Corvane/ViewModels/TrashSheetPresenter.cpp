#include "ViewModels/TrashSheetPresenter.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/Gui/DesktopActions.h"
#include "ViewModels/TrashPageLogic.h"

#include <QMetaProperty>

#include <algorithm>

namespace {

constexpr const char *watchedProperties[] = {"authorizationSession", "authorizationPhase", "isWorking"};

const char *stageName(TrashSheet::Stage stage)
{
    switch (stage) {
    case TrashSheet::Stage::review: return "review";
    case TrashSheet::Stage::running: return "running";
    case TrashSheet::Stage::completed: return "completed";
    case TrashSheet::Stage::partial: return "partial";
    case TrashSheet::Stage::failed: return "failed";
    case TrashSheet::Stage::cancelled: return "cancelled";
    }
    return "review";
}

} // namespace

TrashSheetPresenter::TrashSheetPresenter(QObject *parent) : QObject(parent)
{
    refresh();
}

void TrashSheetPresenter::setModel(QObject *model)
{
    if (m_model == model)
        return;
    for (const auto &connection : std::as_const(m_modelConnections))
        QObject::disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    if (m_model) {
        const QMetaObject *meta = m_model->metaObject();
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("refresh()"));
        for (const char *name : watchedProperties) {
            const int index = meta->indexOfProperty(name);
            if (index >= 0 && meta->property(index).hasNotifySignal())
                m_modelConnections << connect(m_model, meta->property(index).notifySignal(), this, slot);
        }
    }
    emit modelChanged();
    refresh();
}

void TrashSheetPresenter::setViewportWidth(double width)
{
    if (qFuzzyCompare(m_viewport.width(), width))
        return;
    m_viewport.setWidth(width);
    emit changed();
}

void TrashSheetPresenter::setViewportHeight(double height)
{
    if (qFuzzyCompare(m_viewport.height(), height))
        return;
    m_viewport.setHeight(height);
    emit changed();
}

QVariant TrashSheetPresenter::read(const char *name) const
{
    return m_model ? m_model->property(name) : QVariant();
}

std::optional<TrashSheet::Session> TrashSheetPresenter::sessionFrom(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    const QVariantMap map = value.toMap();
    if (map.isEmpty())
        return std::nullopt;
    TrashSheet::Session session;
    const int stage = map.value(QStringLiteral("stage")).toInt();
    session.stage = TrashSheet::Stage(std::clamp(stage, 0, int(TrashSheet::Stage::cancelled)));
    for (const QVariant &item : map.value(QStringLiteral("items")).toList()) {
        const QVariantMap entry = item.toMap();
        session.items.append({entry.value(QStringLiteral("url")).toString(),
                              entry.value(QStringLiteral("bytes")).toLongLong(),
                              entry.value(QStringLiteral("isDirectory")).toBool()});
    }
    for (const QVariant &url : map.value(QStringLiteral("removedURLs")).toList())
        session.removedPaths.insert(url.toString());
    const QVariantMap failures = map.value(QStringLiteral("failures")).toMap();
    for (auto it = failures.cbegin(); it != failures.cend(); ++it)
        session.failures.insert(it.key(), it.value().toString());
    session.diagnostic = map.value(QStringLiteral("diagnostic")).toString();
    session.outcomeUnknown = map.value(QStringLiteral("outcomeUnknown")).toBool();
    return session;
}

void TrashSheetPresenter::refresh()
{
    m_session = sessionFrom(read("authorizationSession"));
    m_phase = TrashSheet::Phase(std::clamp(read("authorizationPhase").toInt(), 0, int(TrashSheet::Phase::moving)));
    m_isWorking = read("isWorking").toBool();
    m_heading = m_session ? TrashSheet::heading(*m_session, m_phase) : TrashSheet::Heading{};
    m_parts = m_session ? TrashSheet::parts(m_session->stage, m_phase) : TrashSheet::Parts{};
    emit changed();
}

double TrashSheetPresenter::sheetWidth() const
{
    return TrashSheet::preferredSize(m_viewport, m_session ? &*m_session : nullptr).width();
}

double TrashSheetPresenter::sheetHeight() const
{
    return TrashSheet::preferredSize(m_viewport, m_session ? &*m_session : nullptr).height();
}

QString TrashSheetPresenter::stage() const
{
    return m_session ? QString::fromLatin1(stageName(m_session->stage)) : QString();
}

int TrashSheetPresenter::currentStep() const
{
    return m_session ? TrashSheet::currentStep(m_session->stage, m_phase, m_session->outcomeUnknown) : 0;
}

QString TrashSheetPresenter::footnote() const
{
    return m_session ? TrashSheet::footnote(m_session->stage, m_phase) : QString();
}

QString TrashSheetPresenter::runningText() const
{
    return m_session ? TrashSheet::runningText(m_session->stage, m_phase) : QString();
}

QString TrashSheetPresenter::buttonRow() const
{
    if (!m_session)
        return {};
    switch (TrashSheet::buttonRow(m_session->stage, m_phase)) {
    case TrashSheet::ButtonRow::review: return QStringLiteral("review");
    case TrashSheet::ButtonRow::cancelRun: return QStringLiteral("cancelRun");
    case TrashSheet::ButtonRow::deleting: return QStringLiteral("deleting");
    case TrashSheet::ButtonRow::revealAndDone: return QStringLiteral("revealAndDone");
    case TrashSheet::ButtonRow::done: break;
    }
    return QStringLiteral("done");
}

QString TrashSheetPresenter::primaryTitle() const
{
    return TrashSheet::primaryTitle(m_session ? m_session->items.size() : 0);
}

QString TrashSheetPresenter::removedCountText() const
{
    return TrashPage::itemCountText(m_session ? m_session->removedPaths.size() : 0);
}

QString TrashSheetPresenter::removedBytesText() const
{
    return formatByteCount(quint64(m_session ? TrashSheet::removedBytes(*m_session) : 0));
}

QVariantList TrashSheetPresenter::entries() const
{
    QVariantList list;
    if (!m_session)
        return list;
    for (const TrashSheet::Entry &entry : m_session->items) {
        const TrashSheet::ItemResult result = TrashSheet::itemResult(*m_session, entry.path);
        list << QVariantMap{{QStringLiteral("name"), TrashPage::entryName(entry.path)},
                            {QStringLiteral("path"), entry.path},
                            {QStringLiteral("bytesText"), formatByteCount(quint64(std::max<qint64>(entry.bytes, 0)))},
                            {QStringLiteral("symbol"), TrashSheet::entrySymbol(entry.path, entry.isDirectory)},
                            {QStringLiteral("resultText"), result.text},
                            {QStringLiteral("resultTint"), result.tint}};
    }
    return list;
}

void TrashSheetPresenter::start()
{
    if (m_model && m_session && m_session->stage == TrashSheet::Stage::review)
        QMetaObject::invokeMethod(m_model, "startAuthorizedDeletion");
}

void TrashSheetPresenter::dismiss()
{
    if (m_model)
        QMetaObject::invokeMethod(m_model, "dismissAuthorizationSession");
}

void TrashSheetPresenter::cancelRunning()
{
    if (m_model && TrashSheet::cancellablePhase(m_phase))
        QMetaObject::invokeMethod(m_model, "cancelAuthorization");
}

void TrashSheetPresenter::handleExit()
{
    if (!m_isWorking)
        dismiss();
    else
        cancelRunning();
}

void TrashSheetPresenter::revealRemaining() const
{
    if (m_session)
        DesktopActions::revealItems(TrashSheet::remainingPaths(*m_session), {});
}
