/*
 * Keeps a copy of the trash model's session, phase and working flag and serves the sheet from that
 * copy. Model signals schedule refresh(), which compares the new values with the stored ones,
 * recomputes the heading and parts, and emits changed(); the other getters compute their answer
 * from the copy on each read. User actions check the stored state and then call the model, whose
 * signals bring the effect back through the same path.
 */
#include "ViewModels/TrashSheetPresenter.h"

#include "Platform/NativePath.h"
#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/Gui/DesktopActions.h"
#include "ViewModels/TrashPageLogic.h"

#include <algorithm>

namespace {

// These names reach QML through stage(), so bindings that compare strings depend on the exact
// spelling.
const char *stageName(TrashSheet::Stage stage)
{
    switch (stage) {
    case TrashSheet::Stage::review:
        return "review";
    case TrashSheet::Stage::running:
        return "running";
    case TrashSheet::Stage::completed:
        return "completed";
    case TrashSheet::Stage::partial:
        return "partial";
    case TrashSheet::Stage::failed:
        return "failed";
    case TrashSheet::Stage::cancelled:
        return "cancelled";
    }
    return "review";
}

} // namespace

TrashSheetPresenter::TrashSheetPresenter(QObject *parent) : QObject(parent)
{
    refresh();
}

void TrashSheetPresenter::setModel(TrashModel *model)
{
    if (m_model == model)
        return;
    // The old model must be disconnected first, or its changes would go on scheduling refreshes
    // here. The connections are kept in a list because the slot is a lambda, which cannot be named
    // in a disconnect.
    for (const auto &connection : std::as_const(m_modelConnections))
        QObject::disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    if (m_model) {
        // One handler serves all signals, since refresh() reads the whole state again whatever
        // changed. When the model is destroyed the QPointer is already null, so the refresh then
        // clears the session.
        const auto touched = [this] { scheduleRefresh(); };
        m_modelConnections = {
            connect(m_model, &TrashModel::authorizationSessionChanged, this, touched),
            connect(m_model, &TrashModel::authorizationPhaseChanged, this, touched),
            connect(m_model, &TrashModel::isWorkingChanged, this, touched),
            connect(m_model, &QObject::destroyed, this, touched),
        };
    }
    emit modelChanged();
    // Runs directly instead of waiting for the scheduled turn, so the new model's state is in
    // place when setModel() returns. Handlers of modelChanged() run before this and still see the
    // previous session.
    refresh();
}

void TrashSheetPresenter::scheduleRefresh()
{
    m_turn.schedule();
}

void TrashSheetPresenter::setViewportWidth(double width)
{
    if (qFuzzyCompare(m_viewport.width(), width))
        return;
    m_viewport.setWidth(width);
    // Emitted here because refresh() compares only session, phase and working flag and would
    // return early on a change of size. The sheet's size needs no storing, as its getters compute
    // it from the viewport.
    emit changed();
}

void TrashSheetPresenter::setViewportHeight(double height)
{
    if (qFuzzyCompare(m_viewport.height(), height))
        return;
    m_viewport.setHeight(height);
    emit changed();
}

TrashSheet::Session TrashSheetPresenter::sessionFrom(const TrashModel::AuthorizationSession &from)
{
    TrashSheet::Session session;
    // The stage is carried over by number, so both enums must list their stages in the same order.
    // A number outside the range becomes the nearest end, for example cancelled for one too high.
    session.stage = TrashSheet::Stage(std::clamp(int(from.stage), 0, int(TrashSheet::Stage::cancelled)));
    for (const TrashItem &item : from.items) {
        // Filled by position: the order must match the fields of Entry. The item's url becomes the
        // path that keys the lookups for removal and failure.
        session.items.append({item.url, item.bytes, item.isDirectory, item.displayName()});
        // Only removed urls that belong to an entry are taken over, so the removed count cannot
        // exceed the number of entries.
        if (from.removedURLs.contains(item.url))
            session.removedPaths.insert(item.url);
    }
    session.failures = from.failures;
    session.diagnostic = from.diagnostic.value_or(QString());
    session.outcomeUnknown = from.outcomeUnknown;
    return session;
}

void TrashSheetPresenter::refresh()
{
    // Without a model, or without a session in it, this stays empty and the getters fall back to
    // empty texts or zero.
    std::optional<TrashSheet::Session> session;
    if (m_model && m_model->authorizationSession())
        session = sessionFrom(*m_model->authorizationSession());
    const TrashSheet::Phase phase =
        m_model ? TrashSheet::Phase(std::clamp(int(m_model->authorizationPhase()), 0, int(TrashSheet::Phase::moving)))
                : TrashSheet::Phase::idle;
    const bool isWorking = m_model && m_model->isWorking();
    // Everything else the sheet shows follows from these three.
    if (session == m_session && phase == m_phase && isWorking == m_isWorking)
        return;
    m_session = std::move(session);
    m_phase = phase;
    m_isWorking = isWorking;
    // Computed after the members are assigned because both calls read them. Without a session,
    // empty values replace the old ones so no earlier headline lingers.
    m_heading = m_session ? TrashSheet::heading(*m_session, m_phase) : TrashSheet::Heading{};
    m_parts = m_session ? TrashSheet::parts(m_session->stage, m_phase) : TrashSheet::Parts{};
    emit changed();
}

double TrashSheetPresenter::sheetWidth() const
{
    // Worked out on each read, so it follows both the viewport and the number of entries. A null
    // pointer selects the size for no session.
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
    case TrashSheet::ButtonRow::review:
        return QStringLiteral("review");
    case TrashSheet::ButtonRow::cancelRun:
        return QStringLiteral("cancelRun");
    case TrashSheet::ButtonRow::deleting:
        return QStringLiteral("deleting");
    case TrashSheet::ButtonRow::revealAndDone:
        return QStringLiteral("revealAndDone");
    case TrashSheet::ButtonRow::done:
        // Leaves the switch for the shared return below, which also answers for any value outside
        // the enumerators.
        break;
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
    // removedBytes() skips negative sizes, so the conversion to unsigned cannot wrap.
    return formatByteCount(quint64(m_session ? TrashSheet::removedBytes(*m_session) : 0));
}

QVariantList TrashSheetPresenter::entries() const
{
    QVariantList list;
    if (!m_session)
        return list;
    // The maps are display copies, built anew on each read. Operations such as revealRemaining()
    // use the raw paths in m_session, not the converted ones given out here.
    for (const TrashSheet::Entry &entry : m_session->items) {
        const TrashSheet::ItemResult result = TrashSheet::itemResult(*m_session, entry.path);
        list << QVariantMap{{QStringLiteral("name"), entry.shownName()},
                            {QStringLiteral("path"), NativePath::display(entry.path)}, // shown only
                            {QStringLiteral("bytesText"), formatByteCount(quint64(std::max<qint64>(entry.bytes, 0)))},
                            {QStringLiteral("symbol"), TrashSheet::entrySymbol(entry.shownName(), entry.isDirectory)},
                            {QStringLiteral("resultText"), result.text},
                            {QStringLiteral("resultTint"), result.tint}};
    }
    return list;
}

void TrashSheetPresenter::start()
{
    // Starts only from review, so a call in a later stage has no effect.
    if (m_model && m_session && m_session->stage == TrashSheet::Stage::review)
        m_model->startAuthorizedDeletion();
}

void TrashSheetPresenter::dismiss()
{
    if (m_model)
        m_model->dismissAuthorizationSession();
}

void TrashSheetPresenter::cancelRunning()
{
    // Once the phase is moving the call does nothing, which matches the button row without a
    // cancel button.
    if (m_model && TrashSheet::cancellablePhase(m_phase))
        m_model->cancelAuthorization();
}

void TrashSheetPresenter::approveHelper()
{
    // Uses the same condition as the button's visibility, including that the model is working.
    if (m_model && showsApproveHelper())
        m_model->approveHelper();
}

void TrashSheetPresenter::handleExit()
{
    // While a run is in progress this can only cancel, and cancelRunning() ignores it outside the
    // early phases: during moving, Escape leaves the sheet as it is.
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
