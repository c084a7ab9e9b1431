#include "Services/UninstallAuthorizationClient.h"

#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/Paths.h"
#include "Platform/TrashDirectorySizes.h"
#include "Services/AuthorizedUninstallErrors.h"
#include "Services/CleanJournal.h"
#include "Platform/NativePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace AuthorizedUninstall;

namespace UninstallAuthorizationClient {

namespace {

const char *const busyMessage = "另一个授权操作正在进行，请等待完成后再试。";
const char *const notApprovedMessage = "辅助服务尚未获批，请批准后重新尝试。";
const char *const changedDuringDeletionMessage = "文件在授权期间发生变化，请重新读取并确认后再删除。";
const char *const incompleteDeletionMessage = "未收到完整删除结果，请检查废纸篓后重新读取；不要重复提交。";

constexpr int statusEnabled = 1; // SystemdUnits.h

QString cleanPath(const QString &path)
{
    return QDir::cleanPath(path);
}

// A path as the file system takes it.
std::string bytesOf(const QString &path)
{
    return NativePath::encode(path).toStdString();
}

} // namespace

PlatformError busyFailure()
{
    return failure(busyMessage);
}

// ---- shared steps of the two operations

namespace {

// Readies the daemon, asks for the administrator right and checks the daemon once more.
Expected<std::shared_ptr<UninstallAdminAuthorization>, PlatformError>
readyAndAuthorize(const Environment &environment, const Progress &progress, const CancellationToken *cancel)
{
    if (auto failed = ensureHelperEnabled(environment, progress, cancel))
        return Unexpected{*failed};
    if (auto failed = ensureCurrentHelper(defaultSteps(environment, progress, cancel), cancel))
        return Unexpected{*failed};
    if (auto stop = cancellation(cancel))
        return Unexpected{*stop};
    auto authorization = environment.acquireAuthorization
                             ? environment.acquireAuthorization()
                             : UninstallAdminAuthorization::acquire(environment.authorization);
    if (!authorization)
        return Unexpected{authorization.error()};
    if (auto stop = cancellation(cancel))
        return Unexpected{*stop};
    if (helperStatus(environment) != statusEnabled)
        return Unexpected{failure(notApprovedMessage)};
    const auto compatibility = probeCapabilities(environment, cancel);
    if (!compatibility)
        return Unexpected{compatibility.error()};
    if (*compatibility != SablewickCompatibility::current)
        return Unexpected{failure(helperIncompatibleMessage)};
    return authorization;
}

bool sameIdentity(const UninstallIdentity &a, const UninstallIdentity &b)
{
    return a == b;
}

// A name the daemon may act on directly inside the Trash folder.
bool plainEntryName(const QByteArray &name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains('\0');
}

} // namespace

// ---- move

namespace {

const char *const systemFileSystemMessage =
    "该应用位于系统所在的磁盘上，而个人文件夹在另一磁盘上；系统磁盘的顶层不设废纸篓，应用保持原样。";

// The user's own "<top>/.Trash-<uid>" belongs to root (an earlier version left it): which
// folder, whose, and the command that removes it. It is not removed here.
PlatformError administratorsTrashFailure(const std::string &path)
{
    // Quoted for a shell: each ' closes the quote, is escaped and opens it again.
    std::string quoted = "'";
    for (const char c : path)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    quoted += "'";
    const QString text =
        formatText(localizedText(QStringLiteral(
                       "废纸篓文件夹“%@”属于管理员（root），无法移入；可在终端执行“%@”删除它后重试。未执行任何操作。")),
                   {NativePath::decode(path.c_str()), NativePath::decode(("sudo rm -r -- " + quoted).c_str())});
    return PlatformError(QString::fromLatin1(errorDomain), 1, text);
}

// Why the daemon's rule gives the bundle no Trash; nothing when it gives one.
std::optional<PlatformError> noTrashFailure(const TrashRules::Choice &choice)
{
    const auto *none = std::get_if<TrashRules::NoTrash>(&choice);
    if (!none)
        return std::nullopt;
    if (*none == TrashRules::NoTrash::systemFileSystem)
        return failure(systemFileSystemMessage);
    return toPlatformError(UninstallPolicyError::of(UninstallPolicyError::Case::invalidTrash));
}

// The bundle's identifier when the daemon takes the bundle at `applicationPath`: directly in the
// applications folder, named as a bundle, neither the system's nor ours.
Expected<QString, PlatformError> checkedTarget(const QString &applicationPath, const std::optional<QString> &bundleID,
                                               const Environment &environment)
{
    const PlatformError targetRefused =
        failure("辅助卸载仅支持 /Applications 中的第三方应用，请在文件管理器中处理该项。");
    const qsizetype slash = applicationPath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || applicationPath.left(slash) != environment.applicationsFolder)
        return Unexpected{targetRefused};
    // The daemon's own name rule.
    if (!TrashRules::isApplicationBundleName(bytesOf(applicationPath.mid(slash + 1))))
        return Unexpected{targetRefused};
    std::optional<QString> identifier = bundleID;
    if (!identifier && environment.bundleIdentifierOf)
        identifier = environment.bundleIdentifierOf(applicationPath);
    if (!identifier || identifier->isEmpty() || identifier->startsWith(QStringLiteral("com.apple."))
        || *identifier == environment.ownBundleIdentifier)
        return Unexpected{targetRefused};
    return *identifier;
}

// The "files" folder of the Trash the daemon will move the bundle into, made as this user when
// missing (the home Trash no further up than "Trash"; a top-directory Trash with mode 0700);
// refused when there is none (the system's own file system holds no Trash), when it cannot be
// made, is not this user's own folder (a root-owned "<top>/.Trash-<uid>" is named, with the
// command that removes it), or lies on another file system than the bundle. The user's own
// "<top>/.Trash-<uid>" that this user may not make (a top of root's) is left to the daemon,
// which makes it when it moves the bundle.
Expected<QString, PlatformError> readyTrashFolder(const Environment &environment, const QString &bundlePath,
                                                  const UninstallIdentity &bundle)
{
    const PlatformError invalid = toPlatformError(UninstallPolicyError::of(UninstallPolicyError::Case::invalidTrash));
    std::optional<TrashRules::TrashFolder> folder;
    if (environment.trashFolderFor) {
        const TrashRules::Choice choice = environment.trashFolderFor(bytesOf(bundlePath));
        if (auto none = noTrashFailure(choice))
            return Unexpected{*none};
        folder = std::get<TrashRules::TrashFolder>(choice);
    } else {
        const QString trash = Paths::parent(environment.trashFolder);
        folder =
            TrashRules::TrashFolder{bytesOf(Paths::parent(trash)), bytesOf(Paths::lastComponent(trash)), false, false};
    }
    bool leftToDaemon = false;
    const auto prepare = [&](const TrashRules::TrashFolder &candidate) -> std::optional<PlatformError> {
        const std::string trash = candidate.path();
        std::vector<std::string> needed = {trash, trash + "/files"};
        if (candidate.topDirectory)
            needed.push_back(trash + "/info");
        for (const std::string &path : needed) {
            if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
                struct stat missing
                { };
                if (path == trash && candidate.topDirectory && !candidate.sharedTopFolder
                    && (errno == EACCES || errno == EPERM) && ::lstat(path.c_str(), &missing) != 0 && errno == ENOENT) {
                    leftToDaemon = true;
                    return std::nullopt;
                }
                if (candidate.topDirectory)
                    return invalid;
                return PlatformError::fromErrno(errno, PlatformError::FileOperation::write,
                                                NativePath::decode(path.c_str()));
            }
            struct stat info
            { };
            if (::lstat(path.c_str(), &info) != 0)
                return invalid;
            if (!TrashRules::isOwnRealFolder(info, ::geteuid())) {
                if (path == trash && candidate.topDirectory && !candidate.sharedTopFolder && S_ISDIR(info.st_mode)
                    && info.st_uid == 0)
                    return administratorsTrashFailure(path);
                return invalid;
            }
        }
        return std::nullopt;
    };
    auto failure = prepare(*folder);
    // This user's folder in the shared Trash, its "files" or its "info" cannot be made, or is
    // someone else's, a link or a file: the user's own Trash at the top, as the daemon falls
    // back too.
    if (failure && folder->sharedTopFolder) {
        folder = TrashRules::ownTopDirectoryTrash(folder->base, ::geteuid());
        failure = prepare(*folder);
    }
    if (failure)
        return Unexpected{*failure};
    const std::string trash = folder->path();
    // The daemon renames; it never copies. A Trash still to be made lies on its top's device.
    const auto files = UninstallIdentity::capture(leftToDaemon ? folder->base : trash + "/files");
    if (!files || files->device != bundle.device)
        return Unexpected{toPlatformError(UninstallPolicyError::of(UninstallPolicyError::Case::differentVolume))};
    return NativePath::decode((trash + "/files").c_str());
}

} // namespace

Expected<QString, PlatformError> moveApplication(BusyLease lease, const QString &applicationPath,
                                                 const std::optional<QString> &bundleID, CleanJournal &journal,
                                                 const CleanRecord &intent, const Progress &progress,
                                                 const CancellationToken *cancel, const Environment &environment)
{
    (void)lease; // held until this returns
    const auto report = [&](UninstallAuthorizationPhase phase) {
        if (progress)
            progress(phase);
    };
    report(UninstallAuthorizationPhase::preparing);
    if (!isHelperTrusted(environment))
        return Unexpected{failure(helperMissingMoveMessage)};
    const auto identifier = checkedTarget(applicationPath, bundleID, environment);
    if (!identifier)
        return Unexpected{identifier.error()};

    const auto identity = UninstallIdentity::captureDirectory(bytesOf(applicationPath));
    if (!identity)
        return Unexpected{toPlatformError(identity.error())};
    const UninstallRequest request{sablewickRequestVersion, WireId::random(), bytesOf(applicationPath),
                                   identifier->toStdString(), *identity};

    // Whatever cannot work is refused here, before the prompt.
    const auto files = readyTrashFolder(environment, applicationPath, *identity);
    if (!files)
        return Unexpected{files.error()};

    const auto authorization = readyAndAuthorize(environment, progress, cancel);
    if (!authorization)
        return Unexpected{authorization.error()};

    if (auto stop = cancellation(cancel))
        return Unexpected{*stop};
    const PlatformError changed = failure("应用状态在授权期间发生变化，请重新扫描并确认后再卸载。");
    const auto again = UninstallIdentity::captureDirectory(bytesOf(applicationPath));
    if (!again)
        return Unexpected{toPlatformError(again.error())};
    if (!sameIdentity(*again, request.identity))
        return Unexpected{changed};
    // Fails closed: without a way to look, the application counts as running.
    if (!environment.isApplicationRunning || environment.isApplicationRunning(*identifier))
        return Unexpected{changed};

    // Once sent, the daemon may move the bundle whatever becomes of this program: its record
    // and its place in the Trash are on the disk first.
    if (auto error = journal.intendIrreversible(intent))
        return Unexpected{*error};
    if (auto error =
            journal.reserved(intent.id, Paths::parent(*files), NativePath::decode(request.expectedTrashName())))
        return Unexpected{*error};
    report(UninstallAuthorizationPhase::moving);
    return send(request, (*authorization)->externalForm(), *files, environment);
}

std::optional<PlatformError> moveRefusal(const QString &applicationPath, const std::optional<QString> &bundleID,
                                         const Environment &environment)
{
    if (!isHelperTrusted(environment))
        return failure(helperMissingMoveMessage);
    if (const auto identifier = checkedTarget(applicationPath, bundleID, environment); !identifier)
        return identifier.error();
    if (environment.trashFolderFor)
        return noTrashFailure(environment.trashFolderFor(bytesOf(applicationPath)));
    return std::nullopt;
}

Expected<QString, PlatformError> send(const UninstallRequest &request, const QByteArray &authorization,
                                      const QString &trashFiles, const Environment &environment)
{
    const auto outcome = callMoveApplication(environment, request.encoded(), authorization);
    const QString expected = trashFiles + QLatin1Char('/') + NativePath::decode(request.expectedTrashName());
    if (outcome && outcome->id && *outcome->id == request.id && outcome->destination
        && *outcome->destination == bytesOf(expected) && !outcome->error)
        return expected;

    // No acceptable answer: has the bundle moved all the same?
    struct stat info
    { };
    const bool sourceGone = ::lstat(request.path.c_str(), &info) != 0 && errno == ENOENT;
    if (sourceGone && ::lstat(NativePath::encode(expected).constData(), &info) == 0) {
        const auto device = static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(info.st_dev)));
        if (device == request.identity.device && static_cast<uint64_t>(info.st_ino) == request.identity.inode)
            return expected;
    }
    if (!outcome)
        return Unexpected{
            failure("未收到辅助卸载结果，请先检查废纸篓与删除历史后再重试；关联文件未清理。",
                    outcome.error().localizedDescription
                        + (outcome.error().debugDescription
                               ? QStringLiteral(" (") + *outcome.error().debugDescription + QLatin1Char(')')
                               : QString()))};
    // The diagnostics tell the daemon's reason in the user's words, then its own line.
    const QString daemonText = QString::fromStdString(outcome->error.value_or("invalid helper reply"));
    const auto reason = refusalText(*outcome);
    return Unexpected{failure("辅助卸载未完成，关联文件未清理。请查看删除历史中的诊断信息。",
                              reason ? *reason + QLatin1Char('\n') + daemonText : daemonText)};
}

// ---- deletion

Expected<TrashDeletionResult, PlatformError> deleteTrash(BusyLease lease, const QList<TrashEntry> &entries,
                                                         const QHash<QString, UninstallIdentity> &expected,
                                                         CleanJournal &journal, const Progress &progress,
                                                         const CancellationToken *cancel,
                                                         const Environment &environment)
{
    (void)lease; // held until this returns
    if (!isHelperTrusted(environment))
        return Unexpected{failure(helperMissingDeletionMessage)};
    const PlatformError invalid = toPlatformError(UninstallPolicyError::of(UninstallPolicyError::Case::invalidTarget));
    if (entries.isEmpty() || entries.size() > 1000)
        return Unexpected{invalid};
    const QString trash = cleanPath(environment.trashFolder);
    QSet<QString> paths;
    QSet<QByteArray> names;
    QStringList entryPaths;
    // Each entry by its bytes, beneath the Trash folder, as the daemon will reach it.
    std::vector<std::string> bytePaths;
    for (const TrashEntry &entry : entries) {
        const QString shown = entry.path.mid(entry.path.lastIndexOf(QLatin1Char('/')) + 1);
        if (!plainEntryName(entry.name) || NativePath::decode(entry.name) != shown
            || cleanPath(QFileInfo(entry.path).path()) != trash)
            return Unexpected{invalid};
        paths.insert(entry.path);
        names.insert(entry.name);
        entryPaths.append(entry.path);
        bytePaths.push_back(bytesOf(trash) + '/' + entry.name.toStdString());
    }
    if (paths.size() != entries.size() || names.size() != entries.size())
        return Unexpected{invalid};

    std::vector<TrashDeleteRequest> requests;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto identity = UninstallIdentity::capture(bytePaths[size_t(i)]);
        if (!identity)
            return Unexpected{toPlatformError(identity.error())};
        const auto confirmed = expected.constFind(entries[i].path);
        if (confirmed == expected.constEnd() || !sameIdentity(*confirmed, *identity))
            return Unexpected{failure(changedDuringDeletionMessage)};
        requests.push_back({WireId::random(), entries[i].name.toStdString(), *identity});
    }

    const auto authorization = readyAndAuthorize(environment, progress, cancel);
    if (!authorization)
        return Unexpected{authorization.error()};

    if (auto stop = cancellation(cancel))
        return Unexpected{*stop};
    for (size_t i = 0; i < requests.size(); ++i) {
        const auto identity = UninstallIdentity::capture(bytePaths[i]);
        if (!identity)
            return Unexpected{toPlatformError(identity.error())};
        if (!sameIdentity(*identity, requests[i].identity))
            return Unexpected{failure(changedDuringDeletionMessage)};
    }
    const QString trashFolder = Paths::parent(trash);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const UninstallIdentity &identity = requests[size_t(i)].identity;
        struct stat info
        { };
        const QByteArray infoPath = NativePath::encode(trashFolder) + "/info/" + entries[i].name + ".trashinfo";
        const std::optional<quint64> infoInode =
            ::lstat(infoPath.constData(), &info) == 0 ? std::optional<quint64>(quint64(info.st_ino)) : std::nullopt;
        if (auto error = journal.deleting(trashFolder, entries[i].name, quint64(identity.device),
                                          quint64(identity.inode), infoInode))
            return Unexpected{*error};
    }
    if (progress)
        progress(UninstallAuthorizationPhase::moving);
    const TrashDeleteBatch batch{sablewickRequestVersion, requests};
    const auto outcome = callDeleteTrashItems(environment, batch.encoded(), (*authorization)->externalForm());
    auto result = trashDeletionResult(outcome, requests, entryPaths);
    if (result) {
        QList<QByteArray> removed;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const bool gone = result->removed.contains(entries[i].path);
            journal.deleted(trashFolder, entries[i].name, gone);
            if (gone)
                removed.append(entries[i].name);
        }
        // The daemon removes entries and their info files; their size lines are the user's to drop.
        TrashDirectorySizes::forget(trashFolder, removed);
    }
    return result;
}

Expected<TrashDeletionResult, PlatformError>
trashDeletionResult(const Expected<std::vector<UninstallReply>, PlatformError> &outcome,
                    const std::vector<TrashDeleteRequest> &requests, const QStringList &entries)
{
    if (!outcome)
        return Unexpected{wrappedFailure(incompleteDeletionMessage, outcome.error().localizedDescription)};
    const std::vector<UninstallReply> &replies = *outcome;
    if (replies.size() == 1 && !replies.front().id && replies.front().error) {
        const QString daemonText = QString::fromStdString(*replies.front().error);
        PlatformError refused =
            wrappedFailure("辅助服务拒绝本次删除，尚未执行删除。", refusalText(replies.front()).value_or(daemonText));
        refused.debugDescription = daemonText;
        return Unexpected{refused};
    }

    std::set<std::string> replyIds;
    for (const UninstallReply &reply : replies) {
        if (reply.id)
            replyIds.insert(reply.id->text());
    }
    std::set<std::string> requestIds;
    for (const TrashDeleteRequest &request : requests)
        requestIds.insert(request.id.text());
    // Any reply that speaks for no request of the batch makes the whole answer unusable.
    if (replies.size() != requests.size() || qsizetype(requests.size()) != entries.size() || replyIds != requestIds)
        return Unexpected{failure(incompleteDeletionMessage)};

    TrashDeletionResult result;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const WireId &id = requests[size_t(i)].id;
        const auto reply =
            std::find_if(replies.begin(), replies.end(), [&](const UninstallReply &r) { return r.id == id; });
        if (reply->error)
            result.failures.insert(entries[i],
                                   formatText(localizedText(QStringLiteral("%@：%@")),
                                              {localizedText(
                                                   QStringLiteral("授权删除未完成，请在文件管理器中检查该项。")),
                                               refusalText(*reply).value_or(QString::fromStdString(*reply->error))}));
        else
            result.removed.append(entries[i]);
    }
    return result;
}

} // namespace UninstallAuthorizationClient
