/*
 * Writes a small Trash tree on disk under m_home and shows it through a TrashModel whose
 * privileged deletion is scripted. The constructor writes the files once; each change of state or
 * phase then builds a new model over whatever is left of them. Most states start from rows made
 * out of the fixture table, not from a scan. In the approval states a deletion request is parked
 * in m_waiting until approve() or a cancel takes its completion callback, and approve() then
 * deletes the files.
 */
#include "TrashPreview.h"

#include "Foundation/UuidText.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Services/AuthorizedUninstallErrors.h"
#include "Services/CleanJournal.h"
#include "Platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

struct FixtureEntry
{
    const char *name;
    bool folder;
    qint64 bytes;
    const char *modified; // the content's modification date
    const char *deleted;  // DeletionDate
};

// Listed by falling size, so the table order is also the order of the sorted rows in rebuild(),
// which picks entries by index. The dates carry no zone and are read as local time.
const FixtureEntry fixtureEntries[] = {
    {"Project backups", true, 180000, "2026-11-28T09:41:00", "2026-12-01T10:00:00"},
    {"holiday-2025.mp4", false, 96000, "2026-12-02T18:05:00", "2026-12-03T09:12:00"},
    {"installer.iso", false, 64000, "2026-12-10T11:22:00", "2026-12-11T14:30:00"},
    {"sources.tar.gz", false, 24000, "2026-12-12T08:03:00", "2026-12-13T08:45:00"},
    {"quarterly report final version with a rather long name.pdf", false, 8000, "2026-12-15T16:40:00",
     "2026-12-16T17:02:00"},
};

// Opening for writing truncates, so writing the same tree again gives the same sizes.
void writeFile(const QString &path, qint64 bytes)
{
    QFile file(path); // text path: fixture
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(bytes, 'x'));
}

// Built from the table without looking at the disk, so a row appears even after its file was
// deleted. The id is new on each call, so ids kept from before a rebuild() match nothing. The
// identity comes from a hash of the path, not from the file's metadata.
TrashItem itemFor(const QString &files, const FixtureEntry &entry)
{
    TrashItem item;
    item.id = QUuid::createUuid();
    item.url = files + QLatin1Char('/') + QString::fromUtf8(entry.name);
    item.bytes = entry.bytes;
    item.modified = QDateTime::fromString(QString::fromLatin1(entry.modified), Qt::ISODate);
    item.isDirectory = entry.folder;
    item.identity = UninstallIdentity{1, quint64(qHash(item.url)), 0, 0};
    return item;
}

} // namespace

TrashPreview::TrashPreview(QObject *parent) : QObject(parent)
{
    // The files come first, so the model built next finds its Trash folder already filled.
    writeTrash(m_home.filePath(QStringLiteral(".local/share/Trash")));
    rebuild();
}

TrashPreview::~TrashPreview()
{
    delete m_model;
}

QString TrashPreview::filesFolder() const
{
    return m_home.filePath(QStringLiteral(".local/share/Trash/files"));
}

// Lays out the freedesktop Trash: content in files/ and, for each entry, a matching .trashinfo in
// info/.
void TrashPreview::writeTrash(const QString &trashFolder)
{
    const QDir trash(trashFolder); // text path: fixture
    trash.mkpath(QStringLiteral("files"));
    trash.mkpath(QStringLiteral("info"));
    for (const FixtureEntry &entry : fixtureEntries) {
        const QString name = QString::fromUtf8(entry.name);
        const QString path = trash.filePath(QStringLiteral("files/") + name);
        if (entry.folder) {
            // Also creates the entry's own folder on the way. The two files inside get half the
            // bytes each: 180000 becomes 90000 + 90000. An odd size would lose one byte to the
            // division.
            QDir(path).mkpath(QStringLiteral("2025/archive")); // text path: fixture
            writeFile(path + QStringLiteral("/2025/archive/db.sqlite"), entry.bytes / 2);
            writeFile(path + QStringLiteral("/notes.txt"), entry.bytes / 2);
        } else {
            writeFile(path, entry.bytes);
        }
        // The listing shows the content's own date, not the deletion's.
        const qint64 seconds =
            QDateTime::fromString(QString::fromLatin1(entry.modified), Qt::ISODate).toSecsSinceEpoch();
        // Access and modification time get the same value. This has to follow the writes above,
        // since creating files inside a folder would move its modification time again.
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ::utimensat(AT_FDCWD, NativePath::encode(path).constData(), times, AT_SYMLINK_NOFOLLOW);
        QFile info(trash.filePath(QStringLiteral("info/") + name + QStringLiteral(".trashinfo"))); // text path: fixture
        // The Path value is percent-encoded, with slashes kept, so "Project backups" is stored as
        // /home/me/Project%20backups.
        if (info.open(QIODevice::WriteOnly))
            info.write("[Trash Info]\nPath=/home/me/" + QUrl::toPercentEncoding(name, "/")
                       + "\nDeletionDate=" + QByteArray(entry.deleted) + "\n");
    }
}

bool TrashPreview::contains(const QString &name) const
{
    // exists() follows links and is false for a dangling one, so the second test is what finds a
    // link whose target is gone.
    return QFileInfo::exists(filesFolder() + QLatin1Char('/') + name) // text path: fixture
           || QFileInfo(filesFolder() + QLatin1Char('/') + name).isSymLink();
}

// Counts top-level entries only, so a folder is one however much it holds; a freshly written tree
// gives five. Hidden and system entries are included, the latter covering broken links.
int TrashPreview::entryCount() const
{
    return int( // text path: fixture
        QDir(filesFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).size());
}

// Rebuilds at once, as the model exists from the constructor on. Files that were deleted earlier
// are not written again.
void TrashPreview::setState(const QString &state)
{
    if (m_state == state)
        return;
    m_state = state;
    rebuild();
}

// The number reaches the model only in the "running" state, but the model is replaced in any
// state, and its rows get new ids.
void TrashPreview::setPhase(int phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    rebuild();
}

// Answers the parked request, either with the refusal or by deleting the files and reporting them
// removed. Without a parked request it does nothing.
void TrashPreview::approve()
{
    if (!m_waiting->done)
        return;
    // Taking the callback out leaves an empty one behind, so a second approval or a late cancel
    // finds nothing and the model gets a single answer.
    const auto done = std::exchange(m_waiting->done, {});
    if (m_state == QLatin1String("approvalRefused")) {
        // pkexec's "not authorized" (exit 127) as the registration reports it.
        const PlatformError refused =
            AuthorizedUninstall::polkitError(AuthorizedUninstall::PolkitAnswer::notAuthorized,
                                             QStringLiteral("RegistrationError(notAuthorized, status=127)\n"
                                                            "Error executing command as another user: Not authorized"));
        // Delivered from the event loop, so the model is not called back while it is still inside
        // its own approveHelper call.
        QTimer::singleShot(0, [done, refused] { done(Unexpected{refused}); });
        return;
    }
    const auto progress = m_waiting->progress;
    UninstallAuthorizationClient::TrashDeletionResult result;
    const QDir trash(m_home.filePath(QStringLiteral(".local/share/Trash"))); // text path: fixture
    for (const TrashModel::TrashEntry &entry : std::as_const(m_waiting->entries)) {
        const QString name = NativePath::decode(entry.name);
        // QFile::remove deletes files, not folders. The approval states put only holiday-2025.mp4
        // and installer.iso forward, both plain files; offering the folder entry would need a
        // recursive removal here.
        QFile::remove(trash.filePath(QStringLiteral("files/") + name)); // text path: fixture
        // text path: fixture
        QFile::remove(trash.filePath(QStringLiteral("info/") + name + QStringLiteral(".trashinfo")));
        result.removed << entry.path;
    }
    // Reports the phases in order before the result. The callbacks are captured as copies, so a
    // rebuild() that clears m_waiting before the timer fires does not affect them.
    QTimer::singleShot(0, [progress, done, result] {
        progress(TrashModel::Phase::requestingPermission);
        progress(TrashModel::Phase::moving);
        done(result);
    });
}

void TrashPreview::rebuild()
{
    delete m_model;
    const QString files = filesFolder();
    QList<TrashItem> items;
    for (const FixtureEntry &entry : fixtureEntries)
        items << itemFor(files, entry);
    // Largest first. The code below depends on the resulting indexes: 0 is Project backups, 1
    // holiday-2025.mp4, 2 installer.iso, 3 sources.tar.gz.
    std::stable_sort(items.begin(), items.end(),
                     [](const TrashItem &a, const TrashItem &b) { return a.bytes > b.bytes; });

    TrashModel::Environment environment;
    // The Trash folder and the history file both lie under m_home, so the model works on the
    // fixture and not on the user's own data.
    environment.trashRoot = files;
    environment.historyFileURL = m_home.filePath(QStringLiteral(".local/share/Corvane/operations.json"));
    // A failed entry as the client words the daemon's reply.
    const auto failureText = [](UninstallReply reply) {
        return formatText(localizedText(QStringLiteral("%@：%@")),
                          {localizedText(QStringLiteral("授权删除未完成，请在文件管理器中检查该项。")),
                           AuthorizedUninstall::refusalText(reply).value_or(QString())});
    };
    const auto stoppedAt = [&](const QString &name, const char *below, int64_t count) {
        return failureText({std::nullopt, std::nullopt, std::nullopt, SablewickRefusal::incomplete, EACCES,
                            (name + QString::fromUtf8(below)).toStdString(), count});
    };
    // No daemon here: a privileged run removes the first entry and refuses the others.
    environment.authorizedDelete = [stoppedAt](const QList<TrashModel::TrashEntry> &entries,
                                               const QHash<QString, UninstallIdentity> &, CleanJournal &,
                                               const std::function<void(TrashModel::Phase)> &,
                                               TrashModel::AuthorizedDeleteDone done) {
        // Only the report is made up here; the files stay on disk. In the "error" state, which
        // submits rows 1 and 2, holiday-2025.mp4 is reported removed and installer.iso fails. An
        // empty request still completes, with an empty result.
        UninstallAuthorizationClient::TrashDeletionResult result;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (i == 0)
                result.removed << entries[i].path;
            else
                result.failures.insert(entries[i].path, stoppedAt(NativePath::decode(entries[i].name), "/locked", 1));
        }
        // Completion must come after this function has returned its cancel function, so it goes
        // through the event loop. That cancel function does nothing, as there is no run to stop.
        QTimer::singleShot(0, [done, result] { done(result); });
        return std::function<void()>([] {});
    };

    const bool approval = m_state == QLatin1String("approval") || m_state == QLatin1String("approvalRefused");
    if (approval) {
        // Waits for the daemon's approval, as the privileged path does with a socket unit that
        // is enabled but not running.
        *m_waiting = {};
        // Replaces the immediate answer above: the request is stored and stays open until
        // approve() or the returned cancel function takes its callback.
        environment.authorizedDelete = [waiting = m_waiting](const QList<TrashModel::TrashEntry> &entries,
                                                             const QHash<QString, UninstallIdentity> &, CleanJournal &,
                                                             const std::function<void(TrashModel::Phase)> &progress,
                                                             TrashModel::AuthorizedDeleteDone done) {
            *waiting = {entries, progress, std::move(done)};
            // Tested when the timer fires, because a rebuild() in between may have cleared the
            // parked request.
            QTimer::singleShot(0, [waiting] {
                if (waiting->progress)
                    waiting->progress(TrashModel::Phase::waitingForApproval);
            });
            // Cancel and approve() both take the callback by exchange, so whichever comes first
            // answers and the other finds it empty.
            return std::function<void()>([waiting] {
                if (const auto done = std::exchange(waiting->done, {}))
                    QTimer::singleShot(0, [done] { done(Unexpected{PlatformError::taskCancellation()}); });
            });
        };
        environment.approveHelper = [this] { approve(); };
    }

    TrashModel::InitialState initial;
    using Stage = TrashModel::AuthorizationSession::Stage;
    // A state missing from this table gets no authorization session.
    const QHash<QString, Stage> stages{{QStringLiteral("review"), Stage::review},
                                       {QStringLiteral("running"), Stage::running},
                                       {QStringLiteral("completed"), Stage::completed},
                                       {QStringLiteral("partial"), Stage::partial},
                                       {QStringLiteral("failed"), Stage::failed},
                                       {QStringLiteral("cancelled"), Stage::cancelled}};
    if (m_state == QLatin1String("scanning")) {
        initial.isScanning = true;
    } else if (m_state == QLatin1String("permission")) {
        initial.permissionLimited = true;
    } else if (m_state != QLatin1String("live") && m_state != QLatin1String("empty")) {
        // "live" and "empty" are left without prepared rows, so what they list has to come from a
        // scan of the folder.
        initial.items = items;
    }
    if (stages.contains(m_state)) {
        TrashModel::AuthorizationSession session;
        // The three largest: Project backups, holiday-2025.mp4 and installer.iso. The partial
        // stage below indexes all three, so it needs at least that many.
        session.items = items.mid(0, 3);
        session.stage = stages.value(m_state);
        if (session.stage == Stage::completed) {
            for (const TrashItem &item : session.items)
                session.removedURLs.insert(item.url);
        } else if (session.stage == Stage::partial) {
            // Gives each of the three items an outcome: the first removed, the second stopped at a
            // path below it, the third refused with EBUSY.
            session.removedURLs.insert(session.items[0].url);
            session.failures.insert(session.items[1].url,
                                    stoppedAt(session.items[1].displayName(), "/cache/locked", 3));
            session.failures.insert(session.items[2].url, failureText({std::nullopt, std::nullopt, std::nullopt,
                                                                       SablewickRefusal::cannotSetAside, EBUSY}));
        } else if (session.stage == Stage::failed) {
            // With the outcome unknown, neither removed items nor failures are filled in; only the
            // diagnostic explains what happened.
            session.outcomeUnknown = true;
            session.diagnostic =
                formatText(localizedText(QStringLiteral("%@：%@")),
                           {localizedText(QStringLiteral("未收到完整删除结果，请检查废纸篓后重新读取；不要重复提交。")),
                            AuthorizedUninstall::transportError(AuthorizedUninstall::TransportFailure::interrupted)
                                .localizedDescription});
        } else if (session.stage == Stage::cancelled) {
            session.diagnostic = localizedText(QStringLiteral("已取消管理员授权，未执行任何操作。"));
        }
        initial.session = session;
        // m_phase is used only while the stage is running; a session at another stage must not
        // look busy, so it is idle.
        initial.phase = session.stage == Stage::running ? TrashModel::Phase(m_phase) : TrashModel::Phase::idle;
    }

    m_model = new TrashModel(environment, initial);
    // The model has no parent, so the QML engine could otherwise claim it and collect it. This
    // class frees it in rebuild() and in the destructor.
    QQmlEngine::setObjectOwnership(m_model, QQmlEngine::CppOwnership);
    if (m_state == QLatin1String("empty")) {
        // A readable Trash with nothing in it.
        m_model->setTrashFolder(m_home.filePath(QStringLiteral("empty-trash")));
        QDir(m_home.path()).mkpath(QStringLiteral("empty-trash")); // text path: fixture
        m_model->scan();
    } else if (m_state == QLatin1String("list")) {
        // Selects holiday-2025.mp4 and sources.tar.gz. The ids must come from this same `items`
        // list, since another itemFor() call would make different ones.
        m_model->setSelectionIDs({uuidText(items[1].id), uuidText(items[3].id)});
    } else if (approval) {
        // Rows 1 and 2 go to the authorization sheet, which is only opened for review; starting
        // the deletion is left to the user or the test.
        m_model->setAuthorizationItems(items.mid(1, 2));
        m_model->reviewAuthorization();
    } else if (m_state == QLatin1String("notice") || m_state == QLatin1String("error")) {
        m_model->setAuthorizationItems(items.mid(1, 2));
        m_model->setSelectionIDs({uuidText(items[0].id)});
        if (m_state == QLatin1String("error")) {
            // The review opens the session that the start then runs, so the order matters. The
            // scripted deletion answers one removal and one failure.
            m_model->reviewAuthorization();
            m_model->startAuthorizedDeletion();
            // After the run has published its outcome.
            QTimer::singleShot(0, m_model, [model = m_model] { model->dismissAuthorizationSession(); });
        } else {
            m_model->setLastMessageText(QStringLiteral("已彻底删除 1 项 · 180 KB"));
        }
    }
    // Sent last, after selection, review and messages are in place, so bindings that fetch the new
    // model see it fully set up.
    emit changed();
}
