/*
 * Drives a TimeMachineSnapshotModel from callbacks over an in-memory snapshot list. The list lives
 * in a script shared with the callbacks, so a scripted deletion shows up in the next read.
 * Changing the state after component completion replaces both script and model. What the model
 * shows at first is set separately from the script's list, and the two are matched through ids
 * computed from snapshot numbers.
 */
#include "TimeMachinePreview.h"

#include <QMetaObject>
#include <QTimeZone>

#include <atomic>
#include <cerrno>
#include <mutex>

struct TimeMachinePreview::Script
{
    std::mutex mutex;
    // Guarded by the mutex once the callbacks exist: read copies it and remove shrinks it. The
    // counters are atomic and need no lock.
    TimeMachineSnapshotService::Snapshots snapshots;
    std::atomic<int> reads = 0;
    std::atomic<int> removals = 0;
    QPointer<TimeMachinePreview> owner;

    // Queued to the preview's thread, because a callback may run elsewhere. The weak pointer is
    // tested at delivery in case the preview has been destroyed.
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

using Kind = TimeMachineSnapshotError::Kind;

// The id depends only on the number: 42 gives 5d7c42a0-3e1b-4c2d-9f10-6a2b8c4d0042. Separate calls
// therefore produce equal ids, which lets remove find a snapshot that came from the model's own
// list. Numbers must fit two digits, or the text is no longer a valid UUID.
TimeMachineSnapshot sample(int number, int day, int hour, int minute, std::optional<qint64> bytes,
                           const char *description)
{
    TimeMachineSnapshot s;
    s.id = QUuid::fromString(QStringLiteral("5d7c%1a0-3e1b-4c2d-9f10-6a2b8c4d%2")
                                 .arg(number, 2, 10, QLatin1Char('0'))
                                 .arg(number, 4, 10, QLatin1Char('0')));
    s.config = QStringLiteral("root");
    s.volume = QStringLiteral("/");
    s.number = quint64(number);
    s.name = QStringLiteral("root #%1").arg(number);
    s.date = QDateTime(QDate(2026, 3, day), QTime(hour, minute, 12), QTimeZone::utc());
    s.description = QString::fromUtf8(description);
    s.transactionID = 8000 + number;
    // Either a size or an error code is set, not both; a missing size is reported as ENODATA.
    if (bytes)
        s.privateBytes = bytes;
    else
        s.sizeErrorCode = ENODATA;
    return s;
}

// Newest first, from number 42 on 3 March to 38 on 1 March. The last one is built apart because
// sample() fills in the root volume.
TimeMachineSnapshotService::Snapshots samples()
{
    TimeMachineSnapshot data = sample(38, 1, 22, 45, std::nullopt, "");
    data.config = QStringLiteral("home");
    data.volume = QStringLiteral("/home");
    data.name = QStringLiteral("home #38");
    return {
        sample(42, 3, 9, 30, 18'400'000, "timeline"),
        sample(41, 3, 8, 30, 2'048'000, "timeline"),
        sample(40, 2, 17, 5, 612'000'000, "apt upgrade"),
        data,
    };
}

// Hourly timeline snapshots over two days.
TimeMachineSnapshotService::Snapshots longSamples()
{
    // Twelve snapshots fall on day 3, from 23:00 down to 12:00, then eight on day 2. For i = 12
    // that gives number 68, day 2, 23:00, 13'000'000 bytes. The numbers run from 80 to 61, within
    // the two digits sample() allows.
    TimeMachineSnapshotService::Snapshots out;
    for (int i = 0; i < 20; ++i)
        out.append(
            sample(80 - i, 3 - i / 12, 23 - i % 12, 0, 1'000'000LL * (i + 1), i == 5 ? "apt upgrade" : "timeline"));
    return out;
}

} // namespace

TimeMachinePreview::TimeMachinePreview(QObject *parent) : QObject(parent), m_script(std::make_shared<Script>()) { }

TimeMachinePreview::~TimeMachinePreview()
{
    // The model has no QObject parent, so this delete and the one in rebuild() are what free it.
    delete m_model;
}

void TimeMachinePreview::componentComplete()
{
    m_complete = true;
    rebuild();
}

void TimeMachinePreview::setState(const QString &state)
{
    // Setting the same state again keeps the current model, its counts and the deletions made so
    // far.
    if (m_state == state)
        return;
    m_state = state;
    if (m_complete)
        rebuild();
}

int TimeMachinePreview::readCount() const
{
    return m_script->reads;
}

int TimeMachinePreview::removeCount() const
{
    return m_script->removals;
}

void TimeMachinePreview::rebuild()
{
    delete m_model;
    m_script = std::make_shared<Script>();
    m_script->owner = this;
    // Filled before the callbacks are made, so no lock is needed yet. A new script also brings
    // back the snapshots deleted under the previous one.
    m_script->snapshots = m_state == QLatin1String("long") ? longSamples() : samples();
    const std::shared_ptr<Script> script = m_script;

    TimeMachineSnapshotModel::Environment environment;
    environment.read = [script] {
        ++script->reads;
        script->count();
        // The lock covers copying the list into the result, so a removal on another thread cannot
        // change it halfway.
        std::lock_guard lock(script->mutex);
        return TimeMachineSnapshotService::Listing(script->snapshots);
    };
    environment.remove = [script](const TimeMachineSnapshot &snapshot) -> std::optional<TimeMachineSnapshotError> {
        ++script->removals;
        script->count();
        std::lock_guard lock(script->mutex);
        // Matches by id alone. An id that is not in the list removes nothing and still counts as a
        // success.
        script->snapshots.removeIf([&](const TimeMachineSnapshot &s) { return s.id == snapshot.id; });
        return std::nullopt;
    };

    // The failed picture shows an ext4 root without snapper, the others a btrfs one with it.
    const bool withoutSnapper = m_state == QLatin1String("failed");
    environment.volume = [withoutSnapper] {
        return withoutSnapper ? TimeMachineSnapshotService::VolumeFacts{QStringLiteral("ext4"), false}
                              : TimeMachineSnapshotService::VolumeFacts{QStringLiteral("btrfs"), true};
    };

    TimeMachineSnapshotModel::InitialState initial;
    const TimeMachineSnapshotError missing{
        Kind::read, QStringLiteral("snapper --jsonout list-configs\nsnapper: not installed (no snapper on PATH)"),
        TimeMachineSnapshotError::ReadCause::snapperMissing};
    if (m_state == QLatin1String("loaded")) {
        initial.snapshots = samples();
        initial.hasLoaded = true;
    } else if (m_state == QLatin1String("long")) {
        initial.snapshots = longSamples();
        initial.hasLoaded = true;
    } else if (m_state == QLatin1String("empty")) {
        // Loaded with no snapshots differs from "fresh", where hasLoaded is left at its default.
        initial.hasLoaded = true;
    } else if (m_state == QLatin1String("failed")) {
        // hasLoaded is not set here because no read has succeeded; "stale" sets it and keeps its
        // list beside the error.
        initial.isStale = true;
        initial.error = missing;
    } else if (m_state == QLatin1String("stale")) {
        initial.snapshots = samples();
        initial.hasLoaded = true;
        initial.isStale = true;
        initial.error = TimeMachineSnapshotError{
            Kind::timedOut,
            QStringLiteral("snapper --utc --jsonout -c root list\nexit=-1, timeout=true\nstdout: \nstderr: "),
            TimeMachineSnapshotError::ReadCause::failed};
    } else if (m_state == QLatin1String("deleting")) {
        initial.snapshots = samples();
        initial.hasLoaded = true;
        initial.isBusy = true;
    } else if (m_state == QLatin1String("deleted")) {
        // Drops the fourth sample, home #38, and keeps 42, 41 and 40.
        initial.snapshots = samples().mid(0, 3);
        initial.hasLoaded = true;
        initial.notice = QStringLiteral("已提交快照删除请求。系统可能仍在处理，实际回收空间未估算。");
    }
    m_model = new TimeMachineSnapshotModel(environment, initial);
    // Selects the last and so oldest row, number 61. This needs the model to exist, and it comes
    // before changed() so that bindings first see the row already chosen.
    if (m_state == QLatin1String("long"))
        m_model->setSelectedID(initial.snapshots.last().id);
    emit changed();
}
