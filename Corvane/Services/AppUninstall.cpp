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
    return moveToTrash(path, identity, trash, TrashMoveGuard());
}

Expected<QString, PlatformError> moveToTrash(const QString &path, const FileStat::Identity &identity,
                                             const Trash &trash, const TrashMoveGuard &hooks)
{
    TrashMoveGuard guard = hooks;
    guard.expected = TrashMoveGuard::Identity{identity.device, identity.inode};
    return trash.moveToTrash(path, guard);
}

CleanRecord appMoved(const InstalledApp &app, const std::optional<QString> &trashedPath)
{
    return moved(record(app.path, app.bytes, JunkCategory::application, "应用程序"), trashedPath);
}

CleanRecord appNotMoved(const InstalledApp &app, const QString &failureReason)
{
    return notMoved(record(app.path, app.bytes, JunkCategory::application, "应用程序"), failureReason);
}

CleanRecord appRemoved(const InstalledApp &app)
{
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
        Expected<QString, PlatformError> outcome = Unexpected{PlatformError::posix(EIO)};
        if (journal.writeError())
            outcome = Unexpected{*journal.writeError()};
        else
            outcome = CleanJournal::moveWrittenAhead(journal, intent, {}, [&](const TrashMoveGuard &hooks) {
                return move(leftover.path, leftover.identity, hooks);
            });
        CleanRecord ended = outcome ? moved(intent, *outcome) : notMoved(intent, diagnosticErrorText(outcome.error()));
        CleanJournal::finish(journal, ended);
        records.append(ended);
    }
    return records;
}

Expected<CleanRecord, PlatformError> moveApp(const InstalledApp &app, const Move &move, CleanJournal &journal)
{
    const CleanRecord intent = record(app.path, app.bytes, JunkCategory::application, "应用程序");
    const auto outcome = CleanJournal::moveWrittenAhead(journal, intent, {}, [&](const TrashMoveGuard &hooks) {
        return move(app.path, app.identity, hooks);
    });
    if (!outcome)
        return Unexpected{outcome.error()};
    const CleanRecord ended = moved(intent, *outcome);
    CleanJournal::finish(journal, ended);
    return ended;
}

Expected<CleanRecord, PlatformError> removeFlatpak(const InstalledApp &app, const Flatpak::Environment &flatpak,
                                                   CleanJournal &journal,
                                                   const std::function<std::optional<bool>()> &isRunning)
{
    if (!Flatpak::isValidAppID(app.bundleID))
        return Unexpected{PlatformError::posix(EINVAL)};
    if (isRunning) {
        const std::optional<bool> running = isRunning();
        if (running != std::optional<bool>(false)) {
            PlatformError busy = PlatformError::posix(EBUSY);
            busy.localizedDescription =
                running ? runningMessage() : localizedText(QStringLiteral("无法确认该应用是否仍在运行，未卸载。"));
            return Unexpected{busy};
        }
    }
    const CleanRecord removed = appRemoved(app);
    // On the disk before flatpak starts: the removal cannot be taken back.
    if (const auto error = journal.intendIrreversible(removed))
        return Unexpected{*error};
    if (const auto error = Flatpak::uninstall(flatpak, app.bundleID, app.installation))
        return Unexpected{*error};
    journal.outcome(removed);
    journal.sync();
    return removed;
}

namespace {

// A `flatpak uninstall` naming the app among the user's processes; nothing when the table
// cannot be read.
std::optional<bool> uninstallRuns(const QString &id, const QString &procRoot)
{
    ProcessTable::Options options;
    options.procRoot = procRoot;
    const auto processes = ProcessTable::currentUserProcesses(options);
    if (!processes)
        return std::nullopt;
    return std::any_of(processes->cbegin(), processes->cend(), [&](const ProcessInfo &process) {
        const bool flatpak = process.name == QLatin1String("flatpak")
                             || std::any_of(process.arguments.cbegin(), process.arguments.cend(), [](const QString &a) {
                                    return Paths::lastComponent(a) == QLatin1String("flatpak");
                                });
        return flatpak && process.arguments.contains(QLatin1String("uninstall")) && process.arguments.contains(id);
    });
}

} // namespace

CleanJournal::RemovalCheck flatpakRemovalCheck(const Flatpak::Environment &flatpak, const QString &home,
                                               const QString &procRoot)
{
    return [flatpak, home, procRoot](const CleanRecord &intent) {
        using Answer = CleanJournal::RemovalAnswer;
        const auto deployed = Flatpak::fromDeployFolder(home, intent.originalPath);
        if (intent.ruleID != QLatin1String(ruleID) || !deployed)
            return Answer{Answer::Kind::notRemoved, localizedText(QStringLiteral("卸载被中断，无法确认其结果。"))};
        if (uninstallRuns(deployed->id, procRoot) != std::optional<bool>(false))
            return Answer{};
        const auto installed = Flatpak::isInstalled(flatpak, deployed->id, deployed->installation);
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
    operation.id = id.isNull() ? QUuid::createUuid() : id;
    operation.date = date;
    operation.records = records;
    for (const CleanRecord &r : records) {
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
            for (const CleanRecord &r : operation.records) {
                if (r.state == CleanRecord::State::trashed)
                    trashedBytes = saturatingAdd(trashedBytes, r.size);
            }
            message += movedText(qint64(operation.trashedCount()), trashedBytes);
        }
    } else {
        message = movedText(qint64(operation.trashedCount()), operation.bytes);
    }
    if (const qint64 failed = operation.failedRecords().size(); failed > 0)
        message += formatText(localizedText(QStringLiteral("，%lld 项失败")), {failed});
    return message;
}

Failure failure(const InstalledApp &app, const PlatformError &error, bool authorized)
{
    Failure out;
    if (isUserCancellation(error)) {
        out.cancelled = true;
        out.message = localizedText(QStringLiteral("已取消卸载，未继续清理关联文件。"));
        return out;
    }
    // Only a bundle can go through the privileged daemon, so only its refusal offers it.
    const bool bundle = app.kind == InstalledApp::Kind::bundle;
    const bool permission = bundle && isPermissionDenied(error);
    const QString reason = permission ? permissionHintText() : error.localizedDescription;
    if (authorized) {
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
    return localizedText(QStringLiteral("请先退出该应用"));
}

QString changedMessage(const QString &appName)
{
    return formatText(localizedText(QStringLiteral("「%@」在选择之后已改变，未卸载。请重新扫描后再试。")), {appName});
}

} // namespace AppUninstall
