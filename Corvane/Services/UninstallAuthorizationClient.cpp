#include "Services/UninstallAuthorizationClient.h"

#include "Common/Frames.h"
#include "Common/IndrovaWire.h"
#include "Common/PeerCredentials.h"
#include "Common/RootSocket.h"
#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Services/AuthorizedUninstallErrors.h"
#include "Platform/AppLocations.h"
#include "Platform/Trash.h"
#include "Services/RunningApplications.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/random.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace AuthorizedUninstall;

namespace {

using Clock = std::chrono::steady_clock;

const char *const busyMessage = "另一个授权操作正在进行，请等待完成后再试。";
const char *const probeFailedMessage = "无法确认辅助服务版本，尚未提交操作。请重新启动 App 后再试。";
const char *const notApprovedMessage = "辅助服务尚未获批，请批准后重新尝试。";
const char *const unavailableMessage = "卸载辅助服务不可用，请重新安装完整的签名 App。";
const char *const incompatibleMessage = "辅助服务版本不兼容，请使用最新完整签名 App。";
const char *const updateNotEffectiveMessage = "辅助服务更新尚未生效，未提交操作。请退出其他 Corvane 副本后重新启动。";
const char *const changedDuringDeletionMessage = "文件在授权期间发生变化，请重新读取并确认后再删除。";
const char *const incompleteDeletionMessage = "未收到完整删除结果，请检查废纸篓后重新读取；不要重复提交。";

constexpr int statusNotRegistered = 0;
constexpr int statusEnabled = 1;
constexpr int statusRequiresApproval = 2;
constexpr int statusNotFound = 3;

PlatformError osStatus(int code, const QString &debug)
{
    PlatformError error(QString::fromLatin1(ErrorDomain::osStatus), code,
                        QStringLiteral("The operation couldn’t be completed. (OSStatus error %1.)").arg(code));
    error.debugDescription = debug;
    return error;
}

std::optional<PlatformError> cancelled(const CancellationToken *cancel)
{
    if (cancel && cancel->isCancelled())
        return PlatformError::taskCancellation();
    return std::nullopt;
}

bool sleepFor(const UninstallAuthorizationClient::Environment &environment, std::chrono::milliseconds pause,
              const CancellationToken *cancel)
{
    if (environment.sleep)
        return environment.sleep(pause, cancel);
    const auto end = Clock::now() + pause;
    while (Clock::now() < end) {
        if (cancel && cancel->isCancelled())
            return false;
        std::this_thread::sleep_for(std::min<Clock::duration>(end - Clock::now(), std::chrono::milliseconds(10)));
    }
    return !(cancel && cancel->isCancelled());
}

// ---- transport

enum class CallKind : unsigned char { move = 1, deleteTrash = 2 };

PlatformError transportError(int code, const std::string &what)
{
    return XpcError::make(code).withDebugDescription(QString::fromStdString(what));
}

Expected<QByteArray, PlatformError> callDaemon(const UninstallAuthorizationClient::Environment &environment,
                                               CallKind kind, const QByteArray &request,
                                               const QByteArray &authorization, std::chrono::milliseconds limit)
{
    using Stage = RootSocket::ExchangeFailure::Stage;
    const Clock::time_point deadline = Clock::now() + limit;
    if (authorization.size() != 0 && authorization.size() != 32)
        return Unexpected{XpcError::make(XpcError::replyInvalid)};
    std::string payload;
    payload.reserve(2 + static_cast<size_t>(authorization.size() + request.size()));
    payload += static_cast<char>(kind);
    payload += static_cast<char>(authorization.size());
    payload.append(authorization.constData(), static_cast<size_t>(authorization.size()));
    payload.append(request.constData(), static_cast<size_t>(request.size()));
    const RootSocket::Target target{environment.socketPath, environment.expectedPeerUid,
                                    environment.folderIsProtected};
    const RootSocket::Exchange exchange = RootSocket::exchange(target, payload, deadline);
    ::explicit_bzero(payload.data(), payload.size());
    if (!exchange.failure)
        return QByteArray(exchange.reply.data(), static_cast<qsizetype>(exchange.reply.size()));
    const RootSocket::ExchangeFailure &failure = *exchange.failure;
    const bool timedOut = failure.status == FrameStatus::timedOut;
    switch (failure.stage) {
    case Stage::connect:
        if (timedOut)
            return Unexpected{transportError(XpcError::interrupted, "connect: deadline passed")};
        return Unexpected{transportError(XpcError::invalid, failure.what)};
    case Stage::send:
        return Unexpected{transportError(XpcError::interrupted, timedOut ? "send: deadline passed" : "send: connection lost")};
    case Stage::reply:
        break;
    }
    if (timedOut)
        return Unexpected{transportError(XpcError::interrupted, "reply: deadline passed")};
    if (failure.status == FrameStatus::tooLarge)
        return Unexpected{transportError(XpcError::replyInvalid, "reply: frame too large")};
    return Unexpected{transportError(XpcError::interrupted, "reply: connection lost")};
}

PlatformError decodingError(const QString &account)
{
    PlatformError error(QString::fromLatin1(ErrorDomain::cocoa), 4864,
                        QStringLiteral("The data couldn’t be read because it isn’t in the correct format."));
    error.debugDescription = account;
    return error;
}

// ---- installation

PlatformError registrationFailure(const SystemdUnits::RegistrationError &error)
{
    if (error.cancelled())
        return osStatus(-60006, error.debugDescription());
    PlatformError failure(QStringLiteral("Corvane.HelperRegistration"), static_cast<int>(error.outcome) + 1,
                          localizedText(QStringLiteral("辅助服务注册失败。")));
    failure.debugDescription = error.debugDescription();
    return failure;
}

QString cleanPath(const QString &path)
{
    return QDir::cleanPath(path);
}

std::atomic<bool> busyFlag{false};

} // namespace

// ---- phases

QString uninstallAuthorizationPhaseMessage(UninstallAuthorizationPhase phase)
{
    switch (phase) {
    case UninstallAuthorizationPhase::idle:
        return {};
    case UninstallAuthorizationPhase::preparing:
        return localizedText(QStringLiteral("正在准备辅助卸载…"));
    case UninstallAuthorizationPhase::waitingForApproval:
        return localizedText(QStringLiteral("请在系统设置中批准 Corvane 卸载辅助服务，批准后将继续本次卸载。"));
    case UninstallAuthorizationPhase::requestingPermission:
        return localizedText(QStringLiteral("请在系统对话框中确认管理员授权。"));
    case UninstallAuthorizationPhase::moving:
        return localizedText(QStringLiteral("正在移入废纸篓…"));
    }
    return {};
}

// ---- busy

std::optional<BusyLease> BusyLease::acquire()
{
    bool expected = false;
    if (!busyFlag.compare_exchange_strong(expected, true))
        return std::nullopt;
    return BusyLease();
}

bool BusyLease::isBusy()
{
    return busyFlag.load();
}

BusyLease::~BusyLease()
{
    if (m_held)
        busyFlag.store(false);
}

// ---- authorization

std::optional<std::string> UninstallAdminAuthorization::processSubject(pid_t pid, const std::string &statText)
{
    // "PID (comm) S ppid …": the name may hold spaces and parentheses, so count from the
    // last ')'. The start time is field 22, the 20th after the name.
    const auto close = statText.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::string rest = statText.substr(close + 1);
    size_t position = 0;
    std::string field;
    for (int index = 3; index <= 22; ++index) {
        const auto start = rest.find_first_not_of(' ', position);
        if (start == std::string::npos)
            return std::nullopt;
        const auto end = rest.find_first_of(" \n", start);
        field = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
        position = end == std::string::npos ? rest.size() : end;
    }
    if (field.empty() || field.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::to_string(pid) + "," + field;
}

Expected<std::shared_ptr<UninstallAdminAuthorization>, PlatformError> UninstallAdminAuthorization::acquire(
    const Environment &environment)
{
    const pid_t pid = environment.pid > 0 ? environment.pid : ::getpid();
    QFile stat(QString::fromStdString(environment.statPath));
    if (!stat.open(QIODevice::ReadOnly))
        return Unexpected{osStatus(-60008, QStringLiteral("cannot read ") + stat.fileName())};
    const auto subject = processSubject(pid, stat.readAll().toStdString());
    if (!subject)
        return Unexpected{osStatus(-60008, QStringLiteral("cannot read the start time in ") + stat.fileName())};
    if (!environment.run)
        return Unexpected{osStatus(-60008, QStringLiteral("no process runner"))};

    const std::vector<std::string> arguments = {"--action-id", sablewickPolkitAction, "--process", *subject,
                                                "--allow-user-interaction"};
    std::string label = environment.pkcheckPath;
    for (const std::string &argument : arguments)
        label += " " + argument;
    const ProcessRun run = environment.run(environment.pkcheckPath, arguments, environment.timeoutSeconds, {});
    if (const auto *error = std::get_if<ProcessRunError>(&run))
        return Unexpected{osStatus(-60008, QString::fromStdString(label + "\n" + error->description))};
    const auto &result = std::get<ProcessRunResult>(run);
    const QString diagnostics = QString::fromStdString(processDiagnosticsText(label, result));
    if (result.timedOut)
        return Unexpected{osStatus(-60008, diagnostics)};
    switch (result.status) {
    case 0:
        break;
    case 1:
        return Unexpected{osStatus(-60005, diagnostics)};
    case 2:
        return Unexpected{osStatus(-60007, diagnostics)};
    case 3:
        return Unexpected{osStatus(-60006, diagnostics)};
    default:
        return Unexpected{osStatus(-60008, diagnostics)};
    }

    std::shared_ptr<UninstallAdminAuthorization> authorization(new UninstallAdminAuthorization);
    authorization->m_externalForm = QByteArray(32, '\0');
    char *bytes = authorization->m_externalForm.data();
    size_t filled = 0;
    while (filled < 32) {
        const ssize_t n = ::getrandom(bytes + filled, 32 - filled, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Unexpected{osStatus(-60008, QStringLiteral("getrandom failed"))};
        filled += static_cast<size_t>(n);
    }
    return authorization;
}

UninstallAdminAuthorization::~UninstallAdminAuthorization()
{
    if (!m_externalForm.isEmpty())
        ::explicit_bzero(m_externalForm.data(), static_cast<size_t>(m_externalForm.size()));
}

namespace UninstallAuthorizationClient {

PlatformError busyFailure()
{
    return failure(busyMessage);
}

SystemdUnits::UnitPair Environment::units() const
{
    return {sablewickSocketUnit, sablewickServiceUnit, socketPath, daemonPath};
}

// ---- calls

Expected<UninstallReply, PlatformError> xpcMoveApplication(const Environment &environment, const QByteArray &request,
                                                           const QByteArray &authorization)
{
    const auto bytes = callDaemon(environment, CallKind::move, request, authorization, environment.operationDeadline);
    if (!bytes)
        return Unexpected{bytes.error()};
    const auto reply = UninstallReply::decode(*bytes);
    if (!reply)
        return Unexpected{decodingError(reply.error())};
    return *reply;
}

Expected<QList<UninstallReply>, PlatformError> xpcDeleteTrashItems(const Environment &environment,
                                                                   const QByteArray &request,
                                                                   const QByteArray &authorization)
{
    const auto bytes =
        callDaemon(environment, CallKind::deleteTrash, request, authorization, environment.operationDeadline);
    if (!bytes)
        return Unexpected{bytes.error()};
    const auto replies = UninstallReply::decodeList(*bytes);
    if (!replies)
        return Unexpected{decodingError(replies.error())};
    return *replies;
}

Expected<QByteArray, PlatformError> xpcProbe(const Environment &environment)
{
    return callDaemon(environment, CallKind::move, SablewickCapabilities::probeRequest(), {},
                      environment.probeDeadline);
}

// ---- probe

Expected<SablewickCompatibility, PlatformError> classifyProbeReply(const QByteArray &reply)
{
    if (const auto capabilities = SablewickCapabilities::decode(reply)) {
        if (capabilities->protocolVersion != sablewickProtocolVersion)
            return SablewickCompatibility::incompatible;
        const bool operations = capabilities->operations.contains(QStringLiteral("moveApplication"))
            && capabilities->operations.contains(QStringLiteral("deleteTrashItems"));
        const auto idle = capabilities->idleExitSeconds;
        const bool idleUsable = idle && std::isfinite(*idle) && *idle > 0;
        return operations && idleUsable ? SablewickCompatibility::current : SablewickCompatibility::outdated;
    }
    const auto answer = UninstallReply::decode(reply);
    if (answer && !answer->id && !answer->destination && answer->error
        && (answer->error->startsWith(QStringLiteral("keyNotFound("))
            || answer->error->startsWith(QStringLiteral("DecodingError.keyNotFound:"))))
        return SablewickCompatibility::legacy;
    return Unexpected{XpcError::make(XpcError::replyInvalid)};
}

Expected<SablewickCompatibility, PlatformError> probeCapabilitiesOnce(const Environment &environment)
{
    const auto reply = xpcProbe(environment);
    if (!reply) {
        PlatformError error = wrappedFailure(probeFailedMessage, reply.error().localizedDescription);
        error.underlying = std::make_shared<PlatformError>(reply.error());
        return Unexpected{error};
    }
    const auto classified = classifyProbeReply(*reply);
    if (!classified)
        return Unexpected{wrappedFailure(probeFailedMessage, classified.error().localizedDescription)};
    return *classified;
}

Expected<SablewickCompatibility, PlatformError> probeCapabilities(const Environment &environment,
                                                                  const CancellationToken *cancel)
{
    const auto first = probeCapabilitiesOnce(environment);
    if (first)
        return first;
    if (auto stop = cancelled(cancel))
        return Unexpected{*stop};
    // Only a transport failure carries an underlying error; an unreadable answer is final.
    if (!first.error().underlying)
        return first;
    if (!sleepFor(environment, environment.probeRetryPause, cancel))
        return Unexpected{PlatformError::taskCancellation()};
    const auto second = probeCapabilitiesOnce(environment);
    if (!second) {
        if (auto stop = cancelled(cancel))
            return Unexpected{*stop};
    }
    return second;
}

// ---- trust

bool isHelperTrusted(const Environment &environment)
{
    return SystemdUnits::runsInstalledApplication(environment)
        && SystemdUnits::unitPairValid(environment.units(), environment.unitFolder, environment.isProtected)
        && SystemdUnits::executableTrusted(environment.daemonPath, environment.isProtected);
}

// ---- registration

int helperStatus(const Environment &environment)
{
    return SystemdUnits::unitStatus(environment.run, environment.systemctlPath, sablewickSocketUnit);
}

std::optional<PlatformError> registerHelper(const Environment &environment)
{
    const auto error = SystemdUnits::runPrivileged(environment.run, environment.pkexecPath,
                                                   environment.systemctlPath, "enable", sablewickSocketUnit);
    if (!error)
        return std::nullopt;
    // A dismissed prompt stays a cancellation whatever the unit says.
    if (!error->cancelled()) {
        const int status = helperStatus(environment);
        if (status == statusRequiresApproval || status == statusEnabled || helperStatus(environment) == statusEnabled)
            return std::nullopt;
    }
    return registrationFailure(*error);
}

std::optional<PlatformError> unregisterHelper(const Environment &environment, const Progress &progress)
{
    if (progress)
        progress(UninstallAuthorizationPhase::preparing);
    const auto error = SystemdUnits::runPrivileged(environment.run, environment.pkexecPath,
                                                   environment.systemctlPath, "disable", sablewickSocketUnit);
    if (error)
        return registrationFailure(*error);
    return std::nullopt;
}

std::optional<PlatformError> ensureHelperEnabled(const Environment &environment, const Progress &progress,
                                                 const CancellationToken *cancel)
{
    const auto report = [&](UninstallAuthorizationPhase phase) {
        if (progress)
            progress(phase);
    };
    report(UninstallAuthorizationPhase::preparing);
    if (auto stop = cancelled(cancel))
        return stop;
    int status = helperStatus(environment);
    if (status == statusNotRegistered || status == statusNotFound) {
        if (auto failed = registerHelper(environment))
            return failed;
    }
    if (auto stop = cancelled(cancel))
        return stop;
    status = helperStatus(environment);
    if (status == statusRequiresApproval) {
        report(UninstallAuthorizationPhase::waitingForApproval);
        if (environment.openApprovalSettings)
            environment.openApprovalSettings();
        int polls = 0;
        status = helperStatus(environment);
        while (status == statusRequiresApproval) {
            if (auto stop = cancelled(cancel))
                return stop;
            if (!sleepFor(environment, environment.approvalPollInterval, cancel))
                return PlatformError::taskCancellation();
            ++polls;
            status = helperStatus(environment);
            if (status == statusRequiresApproval) {
                if (auto stop = cancelled(cancel))
                    return stop;
                if (polls >= environment.approvalMaxPolls)
                    return failure(notApprovedMessage);
            }
        }
    }
    if (auto stop = cancelled(cancel))
        return stop;
    if (helperStatus(environment) == statusEnabled) {
        report(UninstallAuthorizationPhase::requestingPermission);
        return std::nullopt;
    }
    return failure(unavailableMessage);
}

std::optional<PlatformError> ensureCurrentHelper(const HelperSteps &steps, const CancellationToken *cancel)
{
    if (auto stop = cancelled(cancel))
        return stop;
    const auto first = steps.probe();
    if (!first)
        return first.error();
    switch (*first) {
    case SablewickCompatibility::current:
        return std::nullopt;
    case SablewickCompatibility::incompatible:
        return failure(incompatibleMessage);
    case SablewickCompatibility::legacy:
    case SablewickCompatibility::outdated:
        break;
    }
    for (const auto &step : {steps.unregister, steps.registerAgain, steps.enable}) {
        if (auto stop = cancelled(cancel))
            return stop;
        if (auto failed = step())
            return failed;
    }
    if (auto stop = cancelled(cancel))
        return stop;
    const auto second = steps.probe();
    if (!second)
        return second.error();
    if (*second != SablewickCompatibility::current)
        return failure(updateNotEffectiveMessage);
    return std::nullopt;
}

HelperSteps defaultSteps(const Environment &environment, const Progress &progress, const CancellationToken *cancel)
{
    return {
        [&environment, cancel] { return probeCapabilities(environment, cancel); },
        [&environment, progress] { return unregisterHelper(environment, progress); },
        [&environment] { return registerHelper(environment); },
        [&environment, progress, cancel] { return ensureHelperEnabled(environment, progress, cancel); },
    };
}

// ---- shared steps of the two operations

namespace {

// Readies the daemon, asks for the administrator right and checks the daemon once more.
Expected<std::shared_ptr<UninstallAdminAuthorization>, PlatformError> readyAndAuthorize(
    const Environment &environment, const Progress &progress, const CancellationToken *cancel)
{
    if (auto failed = ensureHelperEnabled(environment, progress, cancel))
        return Unexpected{*failed};
    if (auto failed = ensureCurrentHelper(defaultSteps(environment, progress, cancel), cancel))
        return Unexpected{*failed};
    if (auto stop = cancelled(cancel))
        return Unexpected{*stop};
    auto authorization = environment.acquireAuthorization
        ? environment.acquireAuthorization()
        : UninstallAdminAuthorization::acquire(environment.authorization);
    if (!authorization)
        return Unexpected{authorization.error()};
    if (auto stop = cancelled(cancel))
        return Unexpected{*stop};
    if (helperStatus(environment) != statusEnabled)
        return Unexpected{failure(notApprovedMessage)};
    const auto compatibility = probeCapabilities(environment, cancel);
    if (!compatibility)
        return Unexpected{compatibility.error()};
    if (*compatibility != SablewickCompatibility::current)
        return Unexpected{failure(incompatibleMessage)};
    return authorization;
}

bool sameIdentity(const UninstallIdentity &a, const UninstallIdentity &b)
{
    return a == b;
}

// A name the daemon may act on directly inside the Trash folder.
bool plainEntryName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

} // namespace

// ---- move

Expected<QString, PlatformError> moveApplication(BusyLease lease, const QString &applicationPath,
                                                 const std::optional<QString> &bundleID, const Progress &progress,
                                                 const CancellationToken *cancel, const Environment &environment)
{
    (void)lease; // held until this returns
    const auto report = [&](UninstallAuthorizationPhase phase) {
        if (progress)
            progress(phase);
    };
    report(UninstallAuthorizationPhase::preparing);
    if (!isHelperTrusted(environment))
        return Unexpected{failure("授权卸载需要开发团队签名的直发版 App，请使用完整签名版本。")};

    const PlatformError targetRefused = failure("辅助卸载仅支持 /Applications 中的第三方应用，请在 Finder 中处理该项。");
    const qsizetype slash = applicationPath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0 || applicationPath.left(slash) != environment.applicationsFolder)
        return Unexpected{targetRefused};
    const QString name = applicationPath.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || name.mid(dot + 1).toLower() != QLatin1String("app"))
        return Unexpected{targetRefused};
    std::optional<QString> identifier = bundleID;
    if (!identifier && environment.bundleIdentifierOf)
        identifier = environment.bundleIdentifierOf(applicationPath);
    if (!identifier || identifier->isEmpty() || identifier->startsWith(QStringLiteral("com.apple."))
        || *identifier == environment.ownBundleIdentifier)
        return Unexpected{targetRefused};

    const auto identity = UninstallIdentity::captureDirectory(applicationPath);
    if (!identity)
        return Unexpected{identity.error().toPlatformError()};
    const UninstallRequest request{sablewickRequestVersion, QUuid::createUuid(), applicationPath, *identifier,
                                   *identity};

    // The Trash folder (and the Trash above it) are made when missing, never further up.
    const QString trash = environment.trashFolder;
    for (const QString &folder : {QFileInfo(trash).path(), trash}) {
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST)
            return Unexpected{PlatformError::fromErrno(errno, PlatformError::FileOperation::write, folder)};
    }

    const auto authorization = readyAndAuthorize(environment, progress, cancel);
    if (!authorization)
        return Unexpected{authorization.error()};

    if (auto stop = cancelled(cancel))
        return Unexpected{*stop};
    const PlatformError changed = failure("应用状态在授权期间发生变化，请重新扫描并确认后再卸载。");
    const auto again = UninstallIdentity::captureDirectory(applicationPath);
    if (!again)
        return Unexpected{again.error().toPlatformError()};
    if (!sameIdentity(*again, request.identity))
        return Unexpected{changed};
    // Fails closed: without a way to look, the application counts as running.
    if (!environment.isApplicationRunning || environment.isApplicationRunning(*identifier))
        return Unexpected{changed};

    report(UninstallAuthorizationPhase::moving);
    return send(request, (*authorization)->externalForm(), environment);
}

Expected<QString, PlatformError> send(const UninstallRequest &request, const QByteArray &authorization,
                                      const Environment &environment)
{
    const auto outcome = xpcMoveApplication(environment, request.encoded(), authorization);
    const QString expected = environment.trashFolder + QLatin1Char('/') + request.expectedTrashName();
    if (outcome && outcome->id && *outcome->id == request.id && outcome->destination
        && *outcome->destination == expected && !outcome->error)
        return expected;

    // No acceptable answer: has the bundle moved all the same?
    struct stat info{};
    const bool sourceGone = ::lstat(QFile::encodeName(request.path).constData(), &info) != 0 && errno == ENOENT;
    if (sourceGone && ::lstat(QFile::encodeName(expected).constData(), &info) == 0) {
        const auto device = static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(info.st_dev)));
        if (device == request.identity.device && static_cast<uint64_t>(info.st_ino) == request.identity.inode)
            return expected;
    }
    if (!outcome)
        return Unexpected{failure("未收到辅助卸载结果，请先检查废纸篓与删除历史后再重试；关联文件未清理。",
                                  outcome.error().localizedDescription
                                      + (outcome.error().debugDescription
                                             ? QStringLiteral(" (") + *outcome.error().debugDescription + QLatin1Char(')')
                                             : QString()))};
    return Unexpected{failure("辅助卸载未完成，关联文件未清理。请查看删除历史中的诊断信息。",
                              outcome->error.value_or(QStringLiteral("invalid helper reply")))};
}

// ---- deletion

Expected<TrashDeletionResult, PlatformError> deleteTrash(BusyLease lease, const QStringList &entries,
                                                         const QHash<QString, UninstallIdentity> &expected,
                                                         const Progress &progress, const CancellationToken *cancel,
                                                         const Environment &environment)
{
    (void)lease; // held until this returns
    if (!isHelperTrusted(environment))
        return Unexpected{failure("授权删除需要开发团队签名的直发版 App，请使用完整签名版本。")};
    const PlatformError invalid = UninstallPolicyError::of(UninstallPolicyError::Case::invalidTarget).toPlatformError();
    if (entries.isEmpty() || entries.size() > 1000 || QSet<QString>(entries.begin(), entries.end()).size() != entries.size())
        return Unexpected{invalid};
    const QString trash = cleanPath(environment.trashFolder);
    for (const QString &entry : entries) {
        const QString name = entry.mid(entry.lastIndexOf(QLatin1Char('/')) + 1);
        if (!plainEntryName(name) || cleanPath(QFileInfo(entry).path()) != trash)
            return Unexpected{invalid};
    }

    QList<TrashDeleteRequest> requests;
    for (const QString &entry : entries) {
        const auto identity = UninstallIdentity::capture(entry);
        if (!identity)
            return Unexpected{identity.error().toPlatformError()};
        const auto confirmed = expected.constFind(entry);
        if (confirmed == expected.constEnd() || !sameIdentity(*confirmed, *identity))
            return Unexpected{failure(changedDuringDeletionMessage)};
        requests.append({QUuid::createUuid(), entry.mid(entry.lastIndexOf(QLatin1Char('/')) + 1), *identity});
    }

    const auto authorization = readyAndAuthorize(environment, progress, cancel);
    if (!authorization)
        return Unexpected{authorization.error()};

    if (auto stop = cancelled(cancel))
        return Unexpected{*stop};
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto identity = UninstallIdentity::capture(entries[i]);
        if (!identity)
            return Unexpected{identity.error().toPlatformError()};
        if (!sameIdentity(*identity, requests[i].identity))
            return Unexpected{failure(changedDuringDeletionMessage)};
    }
    if (progress)
        progress(UninstallAuthorizationPhase::moving);
    const TrashDeleteBatch batch{sablewickRequestVersion, requests};
    const auto outcome = xpcDeleteTrashItems(environment, batch.encoded(), (*authorization)->externalForm());
    return trashDeletionResult(outcome, requests, entries);
}

Expected<TrashDeletionResult, PlatformError> trashDeletionResult(
    const Expected<QList<UninstallReply>, PlatformError> &outcome, const QList<TrashDeleteRequest> &requests,
    const QStringList &entries)
{
    if (!outcome)
        return Unexpected{wrappedFailure(incompleteDeletionMessage, outcome.error().localizedDescription)};
    const QList<UninstallReply> &replies = *outcome;
    if (replies.size() == 1 && !replies.front().id && replies.front().error)
        return Unexpected{wrappedFailure("辅助服务拒绝本次删除，尚未执行删除。", *replies.front().error)};

    QSet<QUuid> replyIds;
    for (const UninstallReply &reply : replies) {
        if (reply.id)
            replyIds.insert(*reply.id);
    }
    QSet<QUuid> requestIds;
    for (const TrashDeleteRequest &request : requests)
        requestIds.insert(request.id);
    // Any reply that speaks for no request of the batch makes the whole answer unusable.
    if (replies.size() != requests.size() || requests.size() != entries.size() || replyIds != requestIds)
        return Unexpected{failure(incompleteDeletionMessage)};

    TrashDeletionResult result;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto reply = std::find_if(replies.begin(), replies.end(),
                                        [&](const UninstallReply &r) { return r.id == requests[i].id; });
        if (reply->error)
            result.failures.insert(entries[i], formatText(localizedText(QStringLiteral("%@：%@")),
                                                          {localizedText(QStringLiteral("授权删除未完成，请在 Finder 中检查该项。")),
                                                           *reply->error}));
        else
            result.removed.append(entries[i]);
    }
    return result;
}

} // namespace UninstallAuthorizationClient

// ---- the installed system

#if !defined(CORVANE_INSTALL_UNIT_DIR) || !defined(CORVANE_INSTALL_SABLEWICK) || !defined(CORVANE_INSTALL_APPLICATION)
#error "the build defines the installed paths of the units, the privileged daemon and the application"
#endif

UninstallAuthorizationClient::Environment UninstallAuthorizationClient::Environment::installed()
{
    Environment environment;
    environment.folderIsProtected = [](const std::string &folder) { return isOwnedAndProtected(folder, 0); };
    environment.unitFolder = CORVANE_INSTALL_UNIT_DIR;
    environment.daemonPath = CORVANE_INSTALL_SABLEWICK;
    environment.applicationPath = CORVANE_INSTALL_APPLICATION;
    environment.isProtected = [](const std::string &path) { return isOwnedAndProtected(path, 0); };
    environment.run = [](const std::string &executable, const std::vector<std::string> &arguments,
                         double timeoutSeconds, const ProcessRunOptions &options) {
        return runProcess(executable, arguments, timeoutSeconds, options);
    };
    environment.authorization.run = environment.run;
    environment.trashFolder = Trash::defaultHomeTrashFolder() + QStringLiteral("/files");
    environment.isApplicationRunning = [](const QString &bundleID) {
        return runningApplicationBundleIDs(true).contains(bundleID);
    };
    environment.bundleIdentifierOf = [](const QString &bundlePath) {
        return AppLocations::bundleIdentifier(bundlePath + QStringLiteral("/Contents/Info.plist"));
    };
    return environment;
}
