/*
 * Drives a page that lists the desktop search caches of the user, moves chosen ones to the trash,
 * and reads, rebuilds and manages access to the locate index. Slow work goes through the functions
 * in m_environment: each job captures copies of what it needs, runs in the background, and its
 * result step updates the fields and emits changed(). Reading the size, rebuilding and managing
 * the helper exclude one another across the process through a shared gate, taken by
 * beginIndexOperation and given back by endIndexOperation. Cache scans, cleaning, availability and
 * health reads do not take that gate. Availability results can start a size read that was waiting
 * for approval, and readPrompt turns availability and the last failure into the one thing to ask
 * of the user.
 */
#include "ViewModels/SpotlightCleanupModel.h"

#include "Foundation/Background.h"
#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/Saturating.h"
#include "Foundation/TextFormat.h"
#include "Platform/HomeFolder.h"
#include "Platform/Paths.h"
#include "Services/CleanerEngine.h"
#include "Services/FileSize.h"
#include "Services/RunningApplications.h"
#include "Services/SpotlightCachePolicy.h"
#include "Platform/NativePath.h"

#include <QFileInfo>
#include <QUuid>

#include <sys/stat.h>

namespace {

using Kind = SpotlightIndexError::Kind;
using HelperAction = SpotlightCleanupModel::HelperAction;

// The one index operation of the process (main thread only).
bool indexGateTaken = false;

// Stores the value and tells whether it differed, which lets callers publish only on a real
// change. Both parameters deduce T, so the argument must have exactly the field's type.
template <typename T>
bool assign(T &field, T value)
{
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

bool somethingAt(const QString &path)
{
    struct stat status
    { };
    // lstat looks at the entry itself, so a link whose target is gone still counts as present. Any
    // failure, a denied lookup as well as a missing path, reads as nothing there.
    return ::lstat(NativePath::encode(path).constData(), &status) == 0;
}

// Measures the policy's entries that exist and leaves the others out. Walking whole directories
// can take long, which is why scanCaches runs this in the background.
QList<SpotlightCacheRow> measureCacheEntries(const QString &home)
{
    QList<SpotlightCacheRow> rows;
    for (const SpotlightCachePolicy::Entry &entry : SpotlightCachePolicy::entries(home)) {
        if (!somethingAt(entry.url))
            continue;
        const FileSize::DirectoryStats stats = FileSize::directoryStats(entry.url);
        // The standardized path doubles as the row's id. cleanSelected relies on that when it
        // subtracts trashed paths from the selected ids. The selected flag starts false because
        // applyRows sets it from m_selected.
        rows.append(
            {Paths::standardize(entry.url), localizedText(entry.title), entry.detail, entry.url, stats.bytes, false});
    }
    return rows;
}

// Carries out a helper action; an empty result means success. The local lambda wraps the error of
// unregistering into the common error type, so both steps report alike.
SpotlightCleanupModel::ManageResult manageInstalled(HelperAction action)
{
    const auto unregister = []() -> SpotlightCleanupModel::ManageResult {
        if (auto error = unregisterIndrova())
            return IndrovaSetupError(std::move(*error));
        return std::nullopt;
    };
    switch (action) {
    case HelperAction::enable:
        return registerIndrova();
    case HelperAction::disable:
        return unregister();
    case HelperAction::repair:
        // A repair is unregistering followed by registering. If the first step fails, its error
        // ends the repair and no registration is attempted.
        if (auto error = unregister())
            return error;
        return registerIndrova();
    }
    return std::nullopt;
}

// The user dismissed the administrator prompt: an answer, not a failure.
bool isDismissedPrompt(const IndrovaSetupError &error)
{
    const auto *registration = std::get_if<IndrovaRegistrationError>(&error);
    return registration && registration->cancelled();
}

// The error's own account, as the diagnostics show it.
QString debugDescription(const IndrovaSetupError &error)
{
    // An index error is written out here with its kind, its description and, when present, its
    // diagnostics on a further line. The last return relies on the variant holding an
    // IndrovaRegistrationError in the remaining case; std::get throws for anything else.
    if (const auto *own = std::get_if<SpotlightIndexError>(&error))
        return QStringLiteral("SpotlightIndexError(%1)\n").arg(rawValue(own->kind)) + own->errorDescription()
               + (own->diagnostics ? QStringLiteral("\n") + *own->diagnostics : QString());
    return std::get<IndrovaRegistrationError>(error).debugDescription();
}

// Wraps a row for the cleaner. The id is new on each call, so a later clean of the same folder
// makes a separate item, and the size is the one measured by the last scan, not a fresh one.
JunkItem junkItem(const SpotlightCacheRow &row, const QString &home)
{
    JunkItem item;
    item.id = QUuid::createUuid();
    item.url = row.url;
    item.category = JunkCategory::cache;
    item.ruleID = QStringLiteral("spotlight.cache");
    // A desktop search's cache goes into the history under its own name ("Tracker 3 缓存");
    // the macOS Spotlight folders, the only others this page lists, keep "Spotlight 缓存".
    const auto entry = SpotlightCachePolicy::entryContaining(row.url, home);
    item.ruleTitle = entry && !entry->indexer.isEmpty() ? entry->title : QStringLiteral("Spotlight 缓存");
    item.kind = ItemKind::directory;
    item.allocatedSize = row.bytes;
    item.risk = Risk::safe;
    item.reason = QStringLiteral("桌面搜索（Tracker、Baloo 或 Spotlight）运行产生的用户级缓存，可按需重建。");
    item.consequence = QStringLiteral("下次桌面搜索（Tracker、Baloo 或 Spotlight）索引时会重新生成少量缓存。");
    return item;
}

} // namespace

// Binds the jobs to the installed services. `now`, `measure` and `clean` stay empty here and are
// filled in by the constructor.
SpotlightCleanupModel::Environment SpotlightCleanupModel::Environment::standard()
{
    Environment environment;
    environment.home = HomeFolder::real();
    environment.read = [] {
        return SpotlightIndexService::readIndexSizeOnce(SpotlightIndexService::Environment::installed());
    };
    environment.availability = [] { return IndrovaAvailability::current(); };
    environment.manage = manageInstalled;
    environment.diagnostics = [] { return indrovaDiagnostics(); };
    environment.health = [] {
        return SpotlightIndexService::readHealth(SpotlightIndexService::Environment::installed());
    };
    environment.rebuild = [] {
        return SpotlightIndexService::rebuild(SpotlightIndexService::Environment::installed());
    };
    return environment;
}

SpotlightCacheRowList *newSpotlightCacheRowList(QObject *parent)
{
    using R = SpotlightCacheRow;
    // The first function gives the list each record's identity, the table maps roles to the names
    // QML uses. The parent owns the list.
    return new SpotlightCacheRowList([](const R &row) { return row.id; },
                                     {
                                         {R::IdRole, "entryID", [](const R &r) { return QVariant(r.id); }},
                                         {R::TitleRole, "title", [](const R &r) { return QVariant(r.title); }},
                                         {R::DetailRole, "detail", [](const R &r) { return QVariant(r.detail); }},
                                         {R::UrlRole, "url", [](const R &r) { return QVariant(r.url); }},
                                         {R::BytesRole, "bytes", [](const R &r) { return QVariant(r.bytes); }},
                                         {R::SizeTextRole, "sizeText",
                                          [](const R &r) {
                                              // A negative count is raised to 0 before the cast,
                                              // as -1 would otherwise turn into the largest
                                              // quint64 and show as a huge size.
                                              return QVariant(formatByteCount(quint64(qMax<qint64>(0, r.bytes))));
                                          }},
                                         {R::SelectedRole, "selected", [](const R &r) { return QVariant(r.selected); }},
                                         {R::IsExtensionRole, "isExtension",
                                          [](const R &r) {
                                              return QVariant(r.title.contains(QStringLiteral("扩展")));
                                          }},
                                     },
                                     parent);
}

SpotlightCleanupModel::SpotlightCleanupModel(QObject *parent) : SpotlightCleanupModel(Environment::standard(), parent)
{ }

SpotlightCleanupModel::SpotlightCleanupModel(Environment environment, QObject *parent)
    : QObject(parent), m_environment(std::move(environment))
{
    // Home has to be settled first because the default `clean` below captures a copy of it. Only
    // home, now, measure and clean get defaults; the other functions may stay empty, and the
    // methods that use them check for that.
    if (m_environment.home.isEmpty())
        m_environment.home = HomeFolder::real();
    if (!m_environment.now)
        m_environment.now = [] { return QDateTime::currentDateTime(); };
    if (!m_environment.measure)
        m_environment.measure = measureCacheEntries;
    if (!m_environment.clean) {
        m_environment.clean = [home = m_environment.home](const QList<JunkItem> &items,
                                                          CleanJournal &journal) -> SpotlightCleanOutcome {
            const CleanerEngine engine(home);
            // The plan is made when the clean runs, not when the scan ran, so the set of running
            // applications is current.
            const CleanPlan plan = engine.makePlan(items, runningApplicationBundleIDs(true));
            // With nothing allowed there is no operation to report. The skip reasons are still
            // passed on, and cleanSelected shows them as the error.
            if (plan.allowed.isEmpty())
                return {std::nullopt, plan.skipped};
            return {engine.execute(plan, journal), plan.skipped};
        };
    }
    m_rows = newSpotlightCacheRowList(this);
}

SpotlightCleanupModel::SpotlightCleanupModel(Environment environment, const InitialState &initial, QObject *parent)
    : SpotlightCleanupModel(std::move(environment), parent)
{
    m_hasScannedCaches = initial.hasScannedCaches;
    // The selection must be filled before applyRows, which derives each row's flag from it. All
    // rows handed in start out selected.
    for (const SpotlightCacheRow &row : initial.entries)
        m_selected.insert(row.id);
    applyRows(initial.entries);
    m_helperAvailability = initial.availability;
    m_indexSize = initial.indexSize;
    m_indexReadAt = initial.indexReadAt;
    // Comes after m_indexSize is set, because applyReadFailure marks the size stale only if there
    // is one.
    if (initial.readFailure)
        applyReadFailure(*initial.readFailure);
    if (initial.health) {
        m_indexState = initial.health->state;
        m_locateTool = initial.health->tool;
        m_hasReadHealth = true;
    }
}

SpotlightCleanupModel::~SpotlightCleanupModel()
{
    // Gives the gate back if this model goes away in the middle of an operation. The result step
    // that would normally release it belongs to this model, and a gate left taken would block
    // index operations for the rest of the process.
    endIndexOperation();
}

void SpotlightCleanupModel::publish()
{
    emit changed();
}

// Answers for the whole process, including an operation started by another model.
bool SpotlightCleanupModel::indexOperationRunning()
{
    return indexGateTaken;
}

// Claims the index for one operation. The gate catches what other models are doing, isIndexBusy
// asks about this one. On true the caller owes an endIndexOperation; on false it must leave its
// state as it was. The flag is a plain bool without locking, so this belongs on the main thread.
bool SpotlightCleanupModel::beginIndexOperation()
{
    if (isIndexBusy() || indexGateTaken)
        return false;
    indexGateTaken = true;
    m_holdsIndexGate = true;
    return true;
}

void SpotlightCleanupModel::endIndexOperation()
{
    // Only the model that took the gate may open it. The check makes a second call, or one from a
    // model that never began, harmless to an operation running elsewhere.
    if (m_holdsIndexGate)
        indexGateTaken = false;
    m_holdsIndexGate = false;
}

// --- User caches

bool SpotlightCleanupModel::allSelected() const
{
    // An empty list does not count as fully selected. Only the sizes are compared, which relies on
    // m_selected holding no ids but those of listed rows.
    return !entries().isEmpty() && m_selected.size() == entries().size();
}

QList<SpotlightCacheRow> SpotlightCleanupModel::selectedEntries() const
{
    QList<SpotlightCacheRow> chosen;
    for (const SpotlightCacheRow &row : entries()) {
        if (m_selected.contains(row.id))
            chosen.append(row);
    }
    return chosen;
}

qint64 SpotlightCleanupModel::selectedBytes() const
{
    qint64 sum = 0;
    // The saturating sum stops at the largest qint64 instead of overflowing.
    for (const SpotlightCacheRow &row : selectedEntries())
        sum = saturatingAdd(sum, row.bytes);
    return sum;
}

// m_selected is the source of truth and the flag in each row is a copy of it. Change the set first
// and then call this, or the list shows the old choice.
void SpotlightCleanupModel::applyRows(QList<SpotlightCacheRow> rows)
{
    for (SpotlightCacheRow &row : rows)
        row.selected = m_selected.contains(row.id);
    m_rows->setRecords(std::move(rows));
}

void SpotlightCleanupModel::setSelection(QSet<QString> selected)
{
    // An unchanged selection ends here, without rebuilding the rows or emitting changed().
    if (!assign(m_selected, std::move(selected)))
        return;
    applyRows(entries());
    publish();
}

void SpotlightCleanupModel::scanCaches()
{
    // Sits ahead of the guard, so asking for a scan refreshes the helper's availability even while
    // an earlier scan is still running.
    startAvailabilityRead(false);
    if (m_isScanning)
        return;
    m_isScanning = true;
    publish();
    Background::runInBackground(
        this, [measure = m_environment.measure, home = m_environment.home] { return measure(home); },
        [this](const QList<SpotlightCacheRow> &rows) {
            m_hasScannedCaches = true;
            // A finished scan selects everything it found, which drops any choice the user had
            // made before. As in the constructor, the set is stored before applyRows reads it.
            QSet<QString> all;
            for (const SpotlightCacheRow &row : rows)
                all.insert(row.id);
            m_selected = std::move(all);
            applyRows(rows);
            m_isScanning = false;
            publish();
            readHealth();
        },
        Background::userInitiated);
}

void SpotlightCleanupModel::toggle(const QString &id)
{
    QSet<QString> next = m_selected;
    // QSet::remove reports whether the id was there: if so, the row is now deselected, otherwise
    // it is added.
    if (!next.remove(id))
        next.insert(id);
    setSelection(std::move(next));
}

void SpotlightCleanupModel::toggleSelectAll()
{
    if (allSelected()) {
        setSelection({});
        return;
    }
    QSet<QString> all;
    for (const SpotlightCacheRow &row : entries())
        all.insert(row.id);
    setSelection(std::move(all));
}

// One line per refused item, or nothing if none was refused. The name comes from the listed row
// with the same standardized path, then from the item's display name, and last from its raw path.
// It reads the current rows, so cleanSelected calls it before taking trashed ones out.
std::optional<QString> SpotlightCleanupModel::skippedText(const QList<CleanPlan::Skip> &skipped) const
{
    if (skipped.isEmpty())
        return std::nullopt;
    QHash<QString, QString> titles;
    for (const SpotlightCacheRow &row : entries())
        titles.insert(Paths::standardize(row.url), row.title);
    QStringList lines;
    for (const CleanPlan::Skip &skip : skipped) {
        const QString title =
            titles.value(Paths::standardize(skip.item.url), skip.item.displayName.value_or(skip.item.url));
        lines.append(formatText(localizedText(QStringLiteral("「%@」未移入废纸篓：%@")), {title, skip.reason}));
    }
    return lines.join(u'\n');
}

void SpotlightCleanupModel::refuse(const QString &message)
{
    m_errorMessage = message;
    publish();
}

// Starts moving the selected caches to the trash. True means that a job was started, not that
// anything has moved; the result arrives later through changed(). A clean already running, or a
// selection that matches no listed row, gives false and leaves `move` unused.
bool SpotlightCleanupModel::cleanSelected(const JournaledMove &move)
{
    if (m_isCleaning || m_selected.isEmpty())
        return false;
    QList<JunkItem> items;
    for (const SpotlightCacheRow &row : selectedEntries())
        items.append(junkItem(row, m_environment.home));
    if (items.isEmpty())
        return false;
    m_isCleaning = true;
    m_errorMessage.reset();
    publish();
    Background::runInBackground(
        this,
        [clean = m_environment.clean, items, move] {
            // Handed over here, so that the history gets it whether this model lives or not.
            SpotlightCleanOutcome outcome = clean(items, move.journal());
            // Called even when the plan allowed nothing, with an empty operation in place of the
            // missing one, so the journaled move is brought to an end either way.
            move.finish(outcome.operation.value_or(CleanOperation()));
            return outcome;
        },
        [this](const SpotlightCleanOutcome &outcome) {
            m_isCleaning = false;
            const std::optional<QString> skipped = skippedText(outcome.skipped);
            if (!outcome.operation) {
                // The concrete skip reasons win over the general text, which appears only when
                // there was neither an operation nor a skip.
                m_errorMessage =
                    skipped ? *skipped : localizedText(QStringLiteral("没有可清理的索引缓存，路径可能已被移除。"));
                publish();
                return;
            }
            const CleanOperation &operation = *outcome.operation;
            // Only records in the trashed state count. With three rows selected and two trashed,
            // the third stays listed and selected, ready for another try.
            QSet<QString> trashed;
            for (const CleanRecord &record : operation.records) {
                if (record.state == CleanRecord::State::trashed)
                    trashed.insert(Paths::standardize(record.originalPath));
            }
            QList<SpotlightCacheRow> kept;
            for (const SpotlightCacheRow &row : entries()) {
                if (!trashed.contains(Paths::standardize(row.url)))
                    kept.append(row);
            }
            m_selected.subtract(trashed);
            applyRows(kept);
            const int moved = operation.trashedCount();
            // The message counts what was really moved. A completed operation that moved nothing
            // gets the text about caches being gone or in use, and skip reasons are added on a new
            // line in both cases.
            m_lastMessage =
                moved < 1 ? localizedText(QStringLiteral("没有缓存被移入废纸篓，可能已被移除或正在使用。"))
                          : formatText(localizedText(QStringLiteral("已移入废纸篓 %lld 项 · %@")),
                                       {qint64(moved), formatByteCount(quint64(qMax<qint64>(0, operation.bytes)))});
            if (skipped)
                m_lastMessage = *m_lastMessage + u'\n' + *skipped;
            publish();
        },
        Background::userInitiated);
    return true;
}

// --- The index

SpotlightCleanupModel::Prompt SpotlightCleanupModel::readPrompt() const
{
    // The order is the priority. Pending approval hides everything else, since it blocks the other
    // steps. Repair is offered only for a helper that is ready: after a versionMismatch, `ready`
    // gives repairHelper, while `notRegistered` gives enableHelper because there is nothing
    // registered to repair.
    if (m_helperAvailability == IndrovaAvailability::requiresApproval)
        return Prompt::awaitingApproval;
    if (m_needsHelperRepair && m_helperAvailability == IndrovaAvailability::ready)
        return Prompt::repairHelper;
    if (m_indexFailureKind == Kind::notPermitted)
        return Prompt::grantFullDiskAccess;
    if (m_helperAvailability != IndrovaAvailability::notRegistered)
        return Prompt::none;
    if (m_indexFailureKind == Kind::helperUnavailable || m_needsHelperRepair)
        return Prompt::enableHelper;
    return Prompt::none;
}

void SpotlightCleanupModel::loadOnAppear()
{
    // Coming back to the page while the helper is being managed or the index rebuilt starts
    // nothing new, so the running operation keeps its messages.
    if (m_isManagingHelper || m_isRebuilding)
        return;
    startAvailabilityRead(true);
    scanCaches();
}

void SpotlightCleanupModel::refreshHelperAvailability()
{
    startAvailabilityRead(false);
}

void SpotlightCleanupModel::startAvailabilityRead(bool thenRead)
{
    // Without an availability function the known value is applied right away, in the same call, so
    // a requested size read still takes place.
    if (!m_environment.availability) {
        applyAvailability(m_helperAvailability, thenRead);
        return;
    }
    Background::runInBackground(
        this, [availability = m_environment.availability] { return availability(); },
        [this, thenRead](const IndrovaAvailability &availability) { applyAvailability(availability, thenRead); },
        Background::userInitiated);
}

void SpotlightCleanupModel::applyAvailability(IndrovaAvailability availability, bool thenRead)
{
    if (assign(m_helperAvailability, availability))
        publish();
    // A read that waited for approval starts by itself once the helper is ready. While an index
    // operation is running the flag stays set, and a later availability result tries again. The
    // return keeps `thenRead` from asking for a second read.
    if (m_pendingReadAfterApproval && availability == IndrovaAvailability::ready && !isIndexBusy() && !indexGateTaken) {
        m_pendingReadAfterApproval = false;
        readIndexSize();
        return;
    }
    if (thenRead)
        readIndexSize();
}

bool SpotlightCleanupModel::readIndexSize()
{
    // Comes before any field is touched: a refused read must not wipe the messages of the
    // operation that holds the index.
    if (!beginIndexOperation())
        return false;
    // The last failure is cleared, but m_indexSize and its time stay, so the earlier figure
    // remains available while the new one is being read.
    m_isReadingSize = true;
    m_indexOperation = Operation::read;
    m_indexMessage.reset();
    m_indexFailureKind.reset();
    m_indexReadDiagnostics.reset();
    m_indexErrorMessage.reset();
    publish();
    struct Outcome
    {
        SpotlightIndexReadResult result;
        IndrovaAvailability availability;
    };
    Background::runInBackground(
        this,
        [read = m_environment.read, availability = m_environment.availability, current = m_helperAvailability] {
            SpotlightIndexReadResult result =
                read ? read()
                     : SpotlightIndexReadResult(Unexpected{
                         SpotlightIndexError::make(Kind::operationFailed, "无法读取 locate 索引占用。", std::nullopt)});
            // Availability is taken after the read, in the same job, so that size and helper state
            // reach the page in a single publish.
            return Outcome{std::move(result), availability ? availability() : current};
        },
        [this](const Outcome &outcome) {
            m_isReadingSize = false;
            // Released before publish(), so a listener that reacts to changed() by starting
            // another index operation is not turned away by this finished one.
            endIndexOperation();
            m_helperAvailability = outcome.availability;
            if (outcome.result.hasValue()) {
                m_indexSize = outcome.result.value().bytes;
                m_indexReadAt = m_environment.now();
                m_isIndexSizeStale = false;
                m_needsHelperRepair = false;
                m_pendingReadAfterApproval = false;
                m_indexReadDiagnostics = outcome.result.value().diagnostics;
            } else {
                applyReadFailure(outcome.result.error());
            }
            publish();
        },
        Background::userInitiated);
    return true;
}

// Records a failed read without discarding the last known size, which is only marked stale. A
// versionMismatch after a good read, for instance, sets stale and repair and leaves the pending
// flag off; approvalRequired sets the pending flag instead, so applyAvailability reads again once
// the helper is ready.
void SpotlightCleanupModel::applyReadFailure(const SpotlightIndexError &error)
{
    m_isIndexSizeStale = m_indexSize.has_value();
    m_needsHelperRepair = error.kind == Kind::helperConnection || error.kind == Kind::versionMismatch;
    m_indexFailureKind = error.kind;
    m_pendingReadAfterApproval = error.kind == Kind::approvalRequired;
    m_indexErrorMessage = error.errorDescription();
    m_indexReadDiagnostics = error.diagnostics;
}

// Enables, disables or repairs the helper in the background; false means that another index
// operation is in the way. The failure kind is deliberately not cleared at the start, unlike in
// readIndexSize, because a dismissed prompt has to leave the earlier failure in place.
bool SpotlightCleanupModel::manageHelper(HelperAction action)
{
    if (!beginIndexOperation())
        return false;
    m_isManagingHelper = true;
    m_indexOperation = Operation::helper;
    m_indexMessage.reset();
    m_indexErrorMessage.reset();
    m_indexReadDiagnostics.reset();
    // Enabling and repairing ask for a size read once the helper is ready. Disabling also cancels
    // a read that was still waiting.
    m_pendingReadAfterApproval = action != HelperAction::disable;
    publish();
    struct Outcome
    {
        ManageResult error;
        QString diagnostics;
    };
    Background::runInBackground(
        this,
        [manage = m_environment.manage, diagnostics = m_environment.diagnostics, action] {
            ManageResult error = manage ? manage(action) : std::nullopt;
            return Outcome{std::move(error), diagnostics ? diagnostics() : QString()};
        },
        [this, action](const Outcome &outcome) {
            const QString operation = QStringLiteral("operation=") + rawValue(action);
            if (outcome.error && isDismissedPrompt(*outcome.error)) {
                // Nothing changed on the user's word: the earlier failure, if any, still stands.
                m_pendingReadAfterApproval = false;
                m_indexMessage = localizedText(QStringLiteral("已取消管理员授权。"));
                m_indexReadDiagnostics = operation + QStringLiteral("; result=cancelled\n")
                                         + debugDescription(*outcome.error) + QLatin1Char('\n') + outcome.diagnostics;
            } else if (outcome.error) {
                const auto *own = std::get_if<SpotlightIndexError>(&*outcome.error);
                m_pendingReadAfterApproval = false;
                // A registration error has no kind of its own and is recorded as
                // helperUnavailable, which lets readPrompt offer enabling when the helper is not
                // registered.
                m_indexFailureKind = own ? own->kind : Kind::helperUnavailable;
                m_indexErrorMessage = localizedText(QStringLiteral("辅助读取设置失败，请查看诊断。"));
                m_indexReadDiagnostics = operation + QLatin1Char('\n') + debugDescription(*outcome.error)
                                         + QLatin1Char('\n') + outcome.diagnostics;
            } else {
                m_indexReadDiagnostics = operation + QStringLiteral("; result=success\n") + outcome.diagnostics;
                m_needsHelperRepair = false;
                m_indexFailureKind.reset();
                // Without the helper the last size is kept but marked as no longer current.
                if (action == HelperAction::disable)
                    m_isIndexSizeStale = m_indexSize.has_value();
            }
            m_isManagingHelper = false;
            // The gate must be open before the availability read below, since applyAvailability
            // holds the pending size read back while it is taken.
            endIndexOperation();
            publish();
            startAvailabilityRead(false);
        },
        Background::userInitiated);
    return true;
}

// Submits a rebuild of the index; false means that another index operation is in the way. Success
// says only that the rebuild was accepted, so no new size is read here.
bool SpotlightCleanupModel::rebuildIndex()
{
    if (!beginIndexOperation())
        return false;
    m_isRebuilding = true;
    m_indexOperation = Operation::rebuild;
    m_indexMessage.reset();
    m_indexErrorMessage.reset();
    m_indexFailureKind.reset();
    m_indexReadDiagnostics.reset();
    publish();
    Background::runInBackground(
        this,
        [rebuild = m_environment.rebuild]() -> SpotlightIndexService::RebuildOutcome {
            if (!rebuild)
                return SpotlightIndexError::make(Kind::operationFailed, "locate 索引操作失败。", std::nullopt);
            return rebuild();
        },
        [this](const SpotlightIndexService::RebuildOutcome &outcome) {
            m_isRebuilding = false;
            endIndexOperation();
            // A dismissed administrator prompt is recorded like any other failed rebuild.
            if (outcome) {
                m_indexErrorMessage = outcome->errorDescription();
                // The error's own kind is replaced by operationFailed, which readPrompt does not
                // act on, so a failed rebuild does not by itself lead to a request for disk access
                // or for enabling the helper.
                m_indexFailureKind = Kind::operationFailed;
                m_indexReadDiagnostics = outcome->diagnostics;
                publish();
                return;
            }
            // The known size was measured before the rebuild and can no longer be taken as
            // current.
            m_isIndexSizeStale = m_indexSize.has_value();
            m_indexMessage = localizedText(QStringLiteral("索引重建已提交，可能需要几分钟才能完成。"));
            publish();
            readHealth();
        },
        Background::userInitiated);
    return true;
}

// Refreshes the index state and the locate tool. It takes no gate and sets no busy flag, so it can
// run beside an index operation. Without a health function nothing happens.
void SpotlightCleanupModel::readHealth()
{
    if (!m_environment.health)
        return;
    Background::runInBackground(
        this, [health = m_environment.health] { return health(); },
        [this](const SpotlightIndexService::Health &health) {
            bool changed = assign(m_indexState, health.state);
            // assign stands on the left of || so that it runs in every case. The other way round,
            // an earlier change would short-circuit it and the new value would not be stored.
            changed = assign(m_locateTool, health.tool) || changed;
            changed = assign(m_hasReadHealth, true) || changed;
            if (changed)
                publish();
        },
        Background::userInitiated);
}
