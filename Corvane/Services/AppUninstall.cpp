/*
 * Carries out an uninstall and turns each step into records for the deletion history. Moves to the
 * trash run inside the journal's write-ahead call and end with a record that continues the intent.
 * A Flatpak removal cannot be undone, so it takes its own path: checks, a durable intent, the
 * removal, and a query of what is still installed when the helper reports trouble. If that query
 * fails, the intent stays open, and the removal check built here can answer for it later. The
 * remaining functions sum records into an operation and word the results and failures.
 */
#include "Services/AppUninstall.h"

#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Foundation/Saturating.h"
#include "Foundation/TextFormat.h"
#include "Platform/Paths.h"
#include "Platform/ProcessTable.h"
#include "Services/ErrorText.h"

#include <algorithm>
#include <cerrno>

namespace AppUninstall {

namespace {

// Each call makes a new id, so an intent and its outcome must come from the same record and not
// from two calls. The state keeps its default until one of the helpers below sets it.
CleanRecord record(const QString &path, qint64 size, JunkCategory category, const char *title)
{
    CleanRecord r;
    r.id = QUuid::createUuid();
    r.originalPath = path;
    r.size = size;
    r.ruleID = QString::fromLatin1(ruleID);
    r.category = category;
    r.ruleTitle = QString::fromUtf8(title);
    r.displayName = Paths::lastComponent(path);
    return r;
}

// Works on a copy that keeps the id, which lets a finished record be matched with the intent it
// came from.
CleanRecord moved(CleanRecord r, const std::optional<QString> &trashedPath)
{
    r.state = CleanRecord::State::trashed;
    r.trashedPath = trashedPath;
    return r;
}

CleanRecord notMoved(CleanRecord r, const QString &reason)
{
    r.state = CleanRecord::State::failed;
    r.failureReason = reason;
    return r;
}

} // namespace

Expected<QString, PlatformError> moveToTrash(const QString &path, const FileStat::Identity &identity,
                                             const Trash &trash)
{
    // An empty guard means no hooks from the caller; the identity check is still added by the
    // overload below.
    return moveToTrash(path, identity, trash, TrashMoveGuard());
}

Expected<QString, PlatformError> moveToTrash(const QString &path, const FileStat::Identity &identity,
                                             const Trash &trash, const TrashMoveGuard &hooks)
{
    TrashMoveGuard guard = hooks;
    // Replaces whatever identity the caller's guard held with the device and inode seen at listing
    // time. The other hooks are passed on unchanged.
    guard.expected = TrashMoveGuard::Identity{identity.device, identity.inode};
    return trash.moveToTrash(path, guard);
}

CleanRecord appMoved(const InstalledApp &app, const std::optional<QString> &trashedPath)
{
    return moved(record(app.path, app.bytes, JunkCategory::application, "应用程序"), trashedPath);
}

// Holds the same data as the finished record but without an outcome. Pass this record to the
// overload below once the move is done, so that the id stays the same.
CleanRecord appIntent(const InstalledApp &app)
{
    return record(app.path, app.bytes, JunkCategory::application, "应用程序");
}

CleanRecord appMoved(const CleanRecord &intent, const QString &trashedPath)
{
    return moved(intent, trashedPath);
}

CleanRecord appNotMoved(const InstalledApp &app, const QString &failureReason)
{
    CleanRecord r = notMoved(record(app.path, app.bytes, JunkCategory::application, "应用程序"), failureReason);
    // A Flatpak's deploy folder ends in its branch: named after the app, as its removal is.
    if (app.kind == InstalledApp::Kind::flatpak)
        r.displayName = app.name;
    return r;
}

CleanRecord appRemoved(const InstalledApp &app)
{
    // There is no trash path to store, because a removed application cannot be put back. The name
    // replaces the last path component as the display name.
    CleanRecord r = record(app.path, app.bytes, JunkCategory::application, "应用程序");
    r.state = CleanRecord::State::removed;
    r.displayName = app.name;
    return r;
}

CleanRecord leftoverMoved(const AppLeftover &leftover, const std::optional<QString> &trashedPath)
{
    return moved(record(leftover.path, leftover.bytes, JunkCategory::leftover, "应用残留"), trashedPath);
}

CleanRecord leftoverNotMoved(const AppLeftover &leftover, const PlatformError &error)
{
    return notMoved(record(leftover.path, leftover.bytes, JunkCategory::leftover, "应用残留"),
                    diagnosticErrorText(error));
}

QList<CleanRecord> moveLeftovers(const QList<AppLeftover> &leftovers, const Trash &trash, CleanJournal &journal)
{
    // Binds the real trash to the general version below, which accepts any move function. The
    // trash is captured by reference, which is enough because the function is used only during
    // this call.
    return moveLeftovers(
        leftovers,
        [&trash](const QString &path, const FileStat::Identity &identity, const TrashMoveGuard &hooks) {
            return moveToTrash(path, identity, trash, hooks);
        },
        journal);
}

QList<CleanRecord> moveLeftovers(const QList<AppLeftover> &leftovers, const Move &move, CleanJournal &journal)
{
    QList<CleanRecord> records;
    for (const AppLeftover &leftover : leftovers) {
        CleanRecord intent = record(leftover.path, leftover.bytes, JunkCategory::leftover, "应用残留");
        // A placeholder failure, since the result must hold something from the start; both
        // branches below overwrite it.
        Expected<QString, PlatformError> outcome = Unexpected{PlatformError::posix(EIO)};
        // Once the journal cannot be written, nothing more is moved. Each remaining leftover is
        // still listed, as failed with the journal's error.
        if (journal.writeError())
            outcome = Unexpected{*journal.writeError()};
        else
            outcome = CleanJournal::moveWrittenAhead(journal, intent, {}, [&](const TrashMoveGuard &hooks) {
                return move(leftover.path, leftover.identity, hooks);
            });
        // A failure does not end the loop, so three leftovers give three records, in the order of
        // the input.
        CleanRecord ended = outcome ? moved(intent, *outcome) : notMoved(intent, diagnosticErrorText(outcome.error()));
        // The outcome is handed to the journal before the next leftover is touched.
        CleanJournal::finish(journal, ended);
        records.append(ended);
    }
    return records;
}

Expected<CleanRecord, PlatformError> moveApp(const InstalledApp &app, const Move &move, CleanJournal &journal)
{
    // Kept in a variable because the intent and the finished record must share one id.
    const CleanRecord intent = appIntent(app);
    const auto outcome = CleanJournal::moveWrittenAhead(journal, intent, {}, [&](const TrashMoveGuard &hooks) {
        return move(app.path, app.identity, hooks);
    });
    // Unlike the leftovers, a failed application gives the error and no record.
    if (!outcome)
        return Unexpected{outcome.error()};
    const CleanRecord ended = moved(intent, *outcome);
    CleanJournal::finish(journal, ended);
    return ended;
}

namespace {

PlatformError unsettledError(const PlatformError &cause)
{
    // The code EINPROGRESS marks a removal whose result is unknown, and isUnsettled() recognizes
    // it by that code, so the two must change together. The cause survives only in the debug
    // description.
    PlatformError error = PlatformError::posix(EINPROGRESS);
    error.localizedDescription =
        localizedText(QStringLiteral("无法确认该应用是否已卸载，将在下次启动时核对并记入删除历史。"));
    return error.withDebugDescription(diagnosticErrorText(cause));
}

// With "stable" on one side and "beta" on the other the refs differ, but an empty branch on either
// side matches both. The arch counts only when both branches are known.
bool sameRef(const Flatpak::Deployed &a, const Flatpak::Deployed &b)
{
    // A record without arch and branch (an older one) stands for every ref of the id.
    return a.id == b.id && a.installation == b.installation
           && (a.branch.isEmpty() || b.branch.isEmpty() || (a.branch == b.branch && a.arch == b.arch));
}

} // namespace

bool isUnsettled(const PlatformError &error)
{
    return error.domain == QLatin1String(ErrorDomain::posix) && error.code == EINPROGRESS;
}

// The order matters: whatever can refuse the removal comes before the intent is written, and the
// intent comes before the helper starts. An early refusal therefore leaves no open intent behind.
Expected<CleanRecord, PlatformError> removeFlatpak(const InstalledApp &app, const Flatpak::Environment &flatpak,
                                                   CleanJournal &journal,
                                                   const std::function<std::optional<bool>()> &isRunning,
                                                   const QString &home)
{
    const Flatpak::App ref = AppInventory::flatpakRef(app);
    if (!Flatpak::isValidAppID(ref.id) || !Flatpak::isValidRefPart(ref.arch) || !Flatpak::isValidRefPart(ref.branch))
        return Unexpected{PlatformError::posix(EINVAL)};
    // Without a callback the running check is skipped, so a caller that wants it must pass one.
    if (isRunning) {
        const std::optional<bool> running = isRunning();
        // Compared with a definite "false", so an unknown answer stops the removal just as
        // "running" does.
        if (running != std::optional<bool>(false)) {
            PlatformError busy = PlatformError::posix(EBUSY);
            busy.localizedDescription =
                running ? runningMessage() : localizedText(QStringLiteral("无法确认该应用是否仍在运行，未卸载。"));
            return Unexpected{busy};
        }
    }
    const Flatpak::Deployed deployed{ref.id, ref.installation, ref.arch, ref.branch};
    const QList<CleanRecord> unsettled = journal.unsettledRemovals();
    // Open intents whose path is not a Flatpak deploy folder give nothing here and do not block
    // the removal.
    const bool pending = std::any_of(unsettled.cbegin(), unsettled.cend(), [&](const CleanRecord &intent) {
        const auto other = Flatpak::fromDeployFolder(home, intent.originalPath);
        return other && sameRef(*other, deployed);
    });
    if (pending) {
        PlatformError busy = PlatformError::posix(EBUSY);
        busy.localizedDescription = localizedText(
            QStringLiteral("这个应用的上一次卸载还在进行，或其结果尚未确认，暂不能再次卸载。请稍后再试。"));
        return Unexpected{busy};
    }
    // One record serves as both intent and outcome, so the journal sees the same id twice.
    const CleanRecord removed = appRemoved(app);
    // On the disk before the removal starts: it cannot be taken back.
    if (const auto error = journal.intendIrreversible(removed))
        return Unexpected{*error};
    const Flatpak::RemovalResult result = Flatpak::uninstall(flatpak, ref);
    if (result.outcome != Flatpak::Removal::removed) {
        const PlatformError error = result.error.value_or(PlatformError::posix(EIO));
        // Nothing ran, or libflatpak found no such ref: nothing was removed.
        if (result.outcome == Flatpak::Removal::notInstalled)
            return Unexpected{error};
        // The transaction can fail (or the helper die) after the ref is gone, and a refusal can
        // come from a later question (the repository's): what is installed now decides.
        const auto installed = Flatpak::isInstalled(flatpak, deployed);
        if (!installed)
            return Unexpected{unsettledError(installed.error())}; // the intent is what the recovery settles
        // Still installed means the failure was real. Otherwise the code goes on and records a
        // removal, even though the helper reported an error.
        if (*installed)
            return Unexpected{error};
    }
    journal.outcome(removed);
    // Asks for the outcome to be written out before success is returned.
    journal.sync();
    return removed;
}

namespace {

// A removal of the ref by the helper (or the flatpak tool) among the user's processes; nothing
// when the table cannot be read.
std::optional<bool> uninstallRuns(const Flatpak::Deployed &deployed, const AppUninstall::Processes &processes)
{
    // An empty function means the real process table; a caller can pass its own list instead.
    const auto listed = processes ? processes() : ProcessTable::currentUserProcesses();
    if (!listed)
        return std::nullopt;
    return std::any_of(listed->cbegin(), listed->cend(), [&](const ProcessInfo &process) {
        // Arguments are compared by their last component, so a tool started through a full path or
        // by an interpreter is recognized too.
        const auto named = [&](const QString &name) {
            return process.name == name
                   || std::any_of(process.arguments.cbegin(), process.arguments.cend(),
                                  [&](const QString &a) { return Paths::lastComponent(a) == name; });
        };
        if (!named(QStringLiteral("corvane-flatpak")) && !named(QStringLiteral("flatpak")))
            return false;
        if (!process.arguments.contains(QLatin1String("uninstall")))
            return false;
        // Accepts the id alone, a full ref such as "app/org.example.App/x86_64/stable" and the
        // short form "org.example.App//stable". The branch is not compared, so removing another
        // branch of the same id also counts; that only delays the answer.
        return std::any_of(process.arguments.cbegin(), process.arguments.cend(), [&](const QString &a) {
            return a == deployed.id || a.startsWith(QStringLiteral("app/") + deployed.id + QLatin1Char('/'))
                   || a.startsWith(deployed.id + QStringLiteral("//"));
        });
    });
}

} // namespace

CleanJournal::RemovalCheck flatpakRemovalCheck(const Flatpak::Environment &flatpak, const QString &home,
                                               const Processes &processes)
{
    // Everything is captured by value, because the returned check can be called after this
    // function's arguments are gone.
    return [flatpak, home, processes](const CleanRecord &intent) {
        using Answer = CleanJournal::RemovalAnswer;
        const auto deployed = Flatpak::fromDeployFolder(home, intent.originalPath);
        if (intent.ruleID != QLatin1String(ruleID) || !deployed)
            return Answer{Answer::Kind::notRemoved, localizedText(QStringLiteral("卸载被中断，无法确认其结果。"))};
        // Still running, or not known to be over: not yet known.
        if (uninstallRuns(*deployed, processes) != std::optional<bool>(false))
            return Answer{};
        // libflatpak cannot answer (failing, or hanging past the time-out): not yet known.
        const auto installed = Flatpak::isInstalled(flatpak, *deployed);
        // Asked only after no removal was seen running, since one still at work could make the
        // answer out of date.
        if (!installed)
            return Answer{};
        if (*installed)
            return Answer{Answer::Kind::notRemoved,
                          localizedText(QStringLiteral("卸载被中断，flatpak 之后仍列出该应用：它未被卸载。"))};
        return Answer{Answer::Kind::removed, {}};
    };
}

CleanOperation makeOperation(const QList<CleanRecord> &records, const QDateTime &date, const QUuid &id)
{
    CleanOperation operation;
    // A null id asks for a new one; a given id is kept, so the caller can tie the operation to one
    // it already knows.
    operation.id = id.isNull() ? QUuid::createUuid() : id;
    operation.date = date;
    operation.records = records;
    for (const CleanRecord &r : records) {
        // Failed records stay in the list but free no space: trashed 100, removed 30 and failed 50
        // give 130 bytes.
        if (r.state == CleanRecord::State::trashed || r.state == CleanRecord::State::removed)
            operation.bytes = saturatingAdd(operation.bytes, r.size);
    }
    return operation;
}

QString resultMessage(const CleanOperation &operation)
{
    const auto movedText = [](qint64 count, qint64 bytes) {
        return formatText(localizedText(QStringLiteral("已移入废纸篓 %lld 项 · %@")),
                          {count, formatByteCount(quint64(bytes))});
    };
    QString message;
    const auto removed = std::find_if(operation.records.cbegin(), operation.records.cend(),
                                      [](const CleanRecord &r) { return r.state == CleanRecord::State::removed; });
    if (removed != operation.records.cend()) {
        // The operation's bytes count the removed application too: name only the moves here.
        message = formatText(localizedText(QStringLiteral("已卸载 %@。")), {removed->displayName.value_or(QString())});
        if (operation.trashedCount() > 0) {
            qint64 trashedBytes = 0;
            // Sums the trashed records anew: with an application of 300 removed and leftovers of
            // 40 and 10 trashed, the message names 50 and not 350.
            for (const CleanRecord &r : operation.records) {
                if (r.state == CleanRecord::State::trashed)
                    trashedBytes = saturatingAdd(trashedBytes, r.size);
            }
            message += movedText(qint64(operation.trashedCount()), trashedBytes);
        }
    } else {
        // No record is a removal here, so the operation's total covers the trashed items alone.
        message = movedText(qint64(operation.trashedCount()), operation.bytes);
    }
    // Added after either wording, and left out when nothing failed.
    if (const qint64 failed = operation.failedRecords().size(); failed > 0)
        message += formatText(localizedText(QStringLiteral("，%lld 项失败")), {failed});
    return message;
}

Failure failure(const InstalledApp &app, const PlatformError &error, bool authorized)
{
    Failure out;
    // A cancelled uninstall is not a failure: it returns without a record, and no retry is asked
    // for.
    if (isUserCancellation(error)) {
        out.cancelled = true;
        // A Flatpak's refusal says what polkit did in its own words.
        out.message = app.kind == InstalledApp::Kind::flatpak && !error.localizedDescription.isEmpty()
                          ? error.localizedDescription
                          : localizedText(QStringLiteral("已取消卸载，未继续清理关联文件。"));
        return out;
    }
    // Only a bundle can go through the privileged daemon, so only its refusal offers it.
    const bool bundle = app.kind == InstalledApp::Kind::bundle;
    const bool permission = bundle && isPermissionDenied(error);
    // The hint replaces the system's own error text in the message.
    const QString reason = permission ? permissionHintText() : error.localizedDescription;
    if (authorized) {
        // Set for whatever error ended an authorized attempt, while an attempt without
        // authorization asks for a retry only when permission was denied.
        out.requiresRetry = true;
        out.message = formatText(localizedText(QStringLiteral("未能完成「%@」的授权卸载。%@ 关联文件未清理。")),
                                 {app.name, reason});
        out.record = appNotMoved(app, diagnosticErrorText(error, out.message));
    } else {
        out.requiresRetry = permission;
        out.message =
            formatText(localizedText(QStringLiteral("未能卸载「%@」，已停止关联文件清理。%@")), {app.name, reason});
        // The permission hint offers the daemon: a headline for bundles only.
        out.record = appNotMoved(app, bundle ? diagnosticErrorText(error) : diagnosticErrorText(error, reason));
    }
    return out;
}

QString runningMessage()
{
    // Also used by removeFlatpak() for its refusal, so the wording is the same wherever a running
    // application stops the uninstall.
    return localizedText(QStringLiteral("请先退出该应用"));
}

QString changedMessage(const QString &appName)
{
    return formatText(localizedText(QStringLiteral("「%@」在选择之后已改变，未卸载。请重新扫描后再试。")), {appName});
}

} // namespace AppUninstall
