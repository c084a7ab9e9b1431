/*
 * Drives a SpotlightCleanupModel from callbacks that answer out of a shared in-memory script. Once
 * the QML component is complete, each change of state discards the model and its script and builds
 * new ones, with starting data and later answers chosen to agree. The callbacks share ownership of
 * the script and not of the preview, and they bump its counters. Those counts reach QML through a
 * queued signal, so bindings are refreshed on the preview's own thread.
 */
#include "SpotlightPreview.h"

#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"

#include <QMetaObject>
#include <QTimeZone>

// Answers and call counts for one built model. The fields are atomic so a callback may run on
// another thread while QML reads the counts.
struct SpotlightPreview::Script
{
    std::atomic<IndrovaAvailability::Value> availability{IndrovaAvailability::notRegistered};
    std::atomic<int> reads = 0;
    std::atomic<int> manages = 0;
    std::atomic<int> rebuilds = 0;
    std::atomic<int> cleans = 0;
    std::atomic<bool> noTool = false;
    std::atomic<bool> indexerRunning = false;
    // A weak link back: callbacks can keep the script alive longer than the preview, and the
    // pointer then reads as null.
    QPointer<SpotlightPreview> owner;

    // Callers raise their counter before calling this. The emit is queued, so bindings run after
    // the callback has returned and read the new number. The pointer is checked again at delivery
    // because the preview may have gone by then.
    void count()
    {
        QMetaObject::invokeMethod(
            owner,
            [owner = owner] {
                if (owner)
                    emit owner->counted();
            },
            Qt::QueuedConnection);
    }
};

namespace {

using Kind = SpotlightIndexError::Kind;

// Two rows of 48'300'000 and 2'150'000 bytes. The clean callback in rebuild() recognises the
// second by the suffix "/.cache/tracker3", so that path and the suffix must change together.
QList<SpotlightCacheRow> sampleCaches()
{
    return {
        {QStringLiteral("/home/me/Library/Caches/com.apple.Spotlight"), QStringLiteral("Spotlight 缓存"),
         QStringLiteral("~/Library/Caches/com.apple.Spotlight"),
         QStringLiteral("/home/me/Library/Caches/com.apple.Spotlight"), 48'300'000, false},
        {QStringLiteral("/home/me/.cache/tracker3"), QStringLiteral("Tracker 3 缓存"),
         QStringLiteral("~/.cache/tracker3"), QStringLiteral("/home/me/.cache/tracker3"), 2'150'000, false},
    };
}

// Only requiresApproval gets the stopped-helper error; any other value falls through to
// helperUnavailable. Both the starting failure and the read callback use this, so a retry shows
// the same error that the page began with.
SpotlightIndexError refusal(IndrovaAvailability availability)
{
    if (availability == IndrovaAvailability::requiresApproval)
        return IndrovaAvailability::stoppedHelperError(
            QStringLiteral("du -sk /var/lib/plocate\nexit=1, timeout=false"));
    return SpotlightIndexError::make(Kind::helperUnavailable, "普通读取未成功，请启用辅助读取后重试。",
                                     QStringLiteral("du -sk /var/lib/plocate\nexit=1, timeout=false"));
}

} // namespace

// The empty script lets the count getters dereference m_script before the first rebuild(). The
// model stays null until componentComplete().
SpotlightPreview::SpotlightPreview(QObject *parent) : QObject(parent), m_script(std::make_shared<Script>()) { }

// QML calls this after the initial property values are set, so a state written in QML leads to one
// build, not one for the default and another for the chosen value.
void SpotlightPreview::componentComplete()
{
    m_complete = true;
    rebuild();
}

SpotlightPreview::~SpotlightPreview()
{
    // Deleted here, while the script and the other members still exist, and not later with the
    // QObject children. If the model has already gone, the QPointer is null and the delete does
    // nothing.
    delete m_model;
}

void SpotlightPreview::setState(const QString &state)
{
    // Assigning the current state is a no-op, so it does not reset the counters or replace the
    // model.
    if (m_state == state)
        return;
    m_state = state;
    if (m_complete)
        rebuild();
}

int SpotlightPreview::readCount() const
{
    return m_script->reads;
}
int SpotlightPreview::manageCount() const
{
    return m_script->manages;
}
int SpotlightPreview::rebuildCount() const
{
    return m_script->rebuilds;
}
int SpotlightPreview::cleanCount() const
{
    return m_script->cleans;
}

// Builds in a fixed order: old model away, new script, starting data, callbacks, new model,
// signals. Callbacks left over from an earlier build still hold their own old script, so they
// cannot alter the new counts.
void SpotlightPreview::rebuild()
{
    delete m_model;
    m_script = std::make_shared<Script>();
    m_script->owner = this;
    // The callbacks copy this pointer, not `this`, so each one stays bound to the script it was
    // made with.
    const std::shared_ptr<Script> script = m_script;

    // "fresh" matches no branch below, and neither does an unknown name; both keep these defaults.
    SpotlightCleanupModel::InitialState initial;
    const QDateTime readAt(QDate(2026, 3, 1), QTime(9, 41, 7), QTimeZone::systemTimeZone());
    const SpotlightIndexService::Health enabled{SpotlightIndexHealthState::enabled, QStringLiteral("plocate")};
    if (m_state == QLatin1String("ready") || m_state == QLatin1String("indexerRunning")) {
        // The starting data is the same for both states. The flag only matters later, when the
        // clean callback decides whether to skip the Tracker cache.
        script->indexerRunning = m_state == QLatin1String("indexerRunning");
        initial.availability = IndrovaAvailability::ready;
        initial.entries = sampleCaches();
        initial.hasScannedCaches = true;
        initial.indexSize = 1'234'567'890;
        initial.indexReadAt = readAt;
        initial.health = enabled;
    } else if (m_state == QLatin1String("notRegistered")) {
        initial.entries = sampleCaches();
        initial.hasScannedCaches = true;
        initial.readFailure = refusal(IndrovaAvailability::notRegistered);
        initial.health = enabled;
    } else if (m_state == QLatin1String("awaitingApproval")) {
        initial.availability = IndrovaAvailability::requiresApproval;
        // Scanned with no entries means a finished scan that found nothing. The measure callback
        // also returns an empty list for this state, so a rescan agrees.
        initial.hasScannedCaches = true;
        initial.readFailure = refusal(IndrovaAvailability::requiresApproval);
        initial.health = enabled;
    } else if (m_state == QLatin1String("failed")) {
        initial.availability = IndrovaAvailability::ready;
        initial.entries = sampleCaches();
        initial.hasScannedCaches = true;
        // The earlier size stays next to the failure. Availability is ready here, so the next
        // scripted read succeeds.
        initial.indexSize = 1'234'567'890;
        initial.indexReadAt = readAt;
        initial.readFailure =
            SpotlightIndexError::make(Kind::timedOut, "读取索引占用超时，请稍后重试。",
                                      QStringLiteral(
                                          "helper protocol=3\n\ndu -sk /var/lib/plocate\nexit=-1, timeout=true"));
        initial.health = SpotlightIndexService::Health{SpotlightIndexHealthState::unknown, QStringLiteral("plocate")};
    } else if (m_state == QLatin1String("noLocateTool")) {
        initial.hasScannedCaches = true;
        initial.availability = IndrovaAvailability::ready;
        initial.readFailure =
            SpotlightIndexError::forStatusCode(6,
                                               QStringLiteral(
                                                   "du: cannot access '/var/lib/plocate': No such file or directory"));
        initial.health = SpotlightIndexService::Health{SpotlightIndexHealthState::disabled, {}};
        script->noTool = true;
    }
    // From here on the callbacks consult only the script, so it must start from the value the
    // model was given; otherwise the first read would contradict the page.
    script->availability = initial.availability;

    SpotlightCleanupModel::Environment environment;
    environment.home = QStringLiteral("/home/me");
    environment.availability = [script] { return IndrovaAvailability(script->availability.load()); };
    // Counted before any check, so refused reads are included. Availability is tested before the
    // missing tool, so an unready daemon gives its own refusal even when noTool is set.
    environment.read = [script]() -> SpotlightIndexReadResult {
        ++script->reads;
        script->count();
        // Loaded once, so the test and the refusal use the same value even if manage changes it in
        // between.
        const IndrovaAvailability availability = script->availability.load();
        if (availability != IndrovaAvailability::ready)
            return Unexpected{refusal(availability)};
        if (script->noTool)
            return Unexpected{SpotlightIndexError::forStatusCode(6, QStringLiteral("no index"))};
        return IndexSizeRead{1'234'567'890,
                             QStringLiteral("helper protocol=3; euid=0\n\ndu -sk /var/lib/plocate\nexit=0")};
    };
    // Disable sets notRegistered and any other action sets ready, which changes what the next read
    // returns. For example, enabling from "notRegistered" turns the refusal into 1'234'567'890
    // bytes.
    environment.manage = [script](SpotlightCleanupModel::HelperAction action) -> SpotlightCleanupModel::ManageResult {
        ++script->manages;
        script->count();
        script->availability = action == SpotlightCleanupModel::HelperAction::disable
                                   ? IndrovaAvailability::notRegistered
                                   : IndrovaAvailability::ready;
        return std::nullopt;
    };
    environment.diagnostics = [] { return QStringLiteral("helper smStatus=1 (enabled)"); };
    // The clock stands still at the instant used for indexReadAt, so the time between the two is
    // zero.
    environment.now = [readAt] { return readAt; };
    environment.health = [script] {
        return script->noTool
                   ? SpotlightIndexService::Health{SpotlightIndexHealthState::disabled, {}}
                   : SpotlightIndexService::Health{SpotlightIndexHealthState::enabled, QStringLiteral("plocate")};
    };
    environment.rebuild = [script]() -> SpotlightIndexService::RebuildOutcome {
        ++script->rebuilds;
        script->count();
        return std::nullopt;
    };
    // Ignores the folder it is asked about and answers from a copy of the state name taken at
    // build time.
    environment.measure = [state = m_state](const QString &) {
        return state == QLatin1String("noLocateTool") || state == QLatin1String("awaitingApproval")
                   ? QList<SpotlightCacheRow>{}
                   : sampleCaches();
    };
    // Only composes the result; no file is moved and the journal is left untouched. In
    // "indexerRunning" with both sample rows, one record of 48'300'000 bytes is made and the
    // Tracker row goes to the skipped list.
    environment.clean = [script](const QList<JunkItem> &items, CleanJournal &) -> SpotlightCleanOutcome {
        ++script->cleans;
        script->count();
        CleanOperation operation;
        operation.id = QUuid::createUuid();
        operation.date = QDateTime::currentDateTimeUtc();
        QList<CleanPlan::Skip> skipped;
        for (const JunkItem &item : items) {
            // As the clean's veto words it while the indexer that owns the cache runs.
            if (script->indexerRunning && item.url.endsWith(QLatin1String("/.cache/tracker3"))) {
                skipped.append({item, formatText(localizedText(QStringLiteral("App 正在运行（%@），跳过")),
                                                 {QStringLiteral("tracker-miner-fs-3")})});
                continue;
            }
            CleanRecord record;
            record.id = QUuid::createUuid();
            record.originalPath = item.url;
            // Keeps the last path segment, so /home/me/.cache/tracker3 becomes
            // /home/me/.local/share/Trash/files/tracker3.
            record.trashedPath =
                QStringLiteral("/home/me/.local/share/Trash/files/") + item.url.section(QLatin1Char('/'), -1);
            record.size = item.allocatedSize;
            record.ruleID = item.ruleID;
            record.category = item.category;
            record.state = CleanRecord::State::trashed;
            operation.records.append(record);
            operation.bytes += item.allocatedSize;
        }
        // With no items, or with all of them skipped, there is no operation to report, only the
        // skips.
        if (operation.records.isEmpty())
            return {std::nullopt, skipped};
        return {operation, skipped};
    };
    m_model = new SpotlightCleanupModel(std::move(environment), initial, this);
    // Both signals are needed: the model pointer is new, and the new script has put the counts
    // back to zero.
    emit changed();
    emit counted();
}
