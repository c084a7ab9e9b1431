/*
 * Turns the ways an authorized uninstall or deletion can fail into PlatformError values or
 * localized sentences. Transport failures, polkit answers and policy errors each get a domain, a
 * code and a text, with technical detail kept apart in debugDescription. An exit status or the
 * text pkexec printed is first reduced to a PolkitAnswer, which polkitError() then puts into
 * words. Refusals in a daemon reply take another path: refusalText() matches the reply's code and,
 * where a cause is worth naming, words its error number through systemErrorText(). No state is
 * kept between calls.
 */
#include "Services/AuthorizedUninstallErrors.h"

#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"
#include "Platform/NativePath.h"

#include <cerrno>
#include <cstring>

namespace AuthorizedUninstall {

namespace {

// The transport failures as the records number them (Cocoa domain).
struct TransportRecord
{
    int code;
    // The untranslated lookup key; transportError() passes it through text() before it is shown.
    const char *text;
};

TransportRecord transportRecord(TransportFailure failure)
{
    // The invalid case breaks out to the return after the switch, which also answers for a value
    // outside the enumeration. Without a default label the compiler can warn when a new failure is
    // not listed here.
    switch (failure) {
    case TransportFailure::interrupted:
        return {4097, "与辅助服务的连接中断或超时（辅助服务可能正在重新启动）。请稍后重试。"};
    case TransportFailure::invalid:
        break;
    case TransportFailure::replyInvalid:
        return {4101, "辅助服务的回复无法识别。请重新启动 App 后重试；仍然如此时请重新安装 corvane 软件包。"};
    }
    return {4099, "无法连接辅助服务，或它未通过身份检查。请在终端运行 systemctl status "
                  "com.quellmarch.corva.sablewick.socket 查看原因，或重新安装 corvane 软件包。"};
}

// The keys contain Chinese text, so they must be read as UTF-8. Patterns are looked up with %lld
// or %@ still in place and filled by formatText() afterwards; filling them first would change the
// key and miss the translation.
QString text(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

} // namespace

PlatformError transportError(TransportFailure failure)
{
    const TransportRecord record = transportRecord(failure);
    return PlatformError(QString::fromLatin1(ErrorDomain::cocoa), record.code, text(record.text));
}

// Reads the same table as transportError(), so a code asked for alone matches the one in the full
// error.
int transportErrorCode(TransportFailure failure)
{
    return transportRecord(failure).code;
}

// The user gets a fixed text; `account` goes only into debugDescription, untranslated.
PlatformError unreadableReply(const std::string &account)
{
    // Cocoa's "data in the wrong format".
    constexpr int wrongFormatCode = 4864;
    PlatformError
        error(QString::fromLatin1(ErrorDomain::cocoa), wrongFormatCode,
              text("辅助服务的回复格式无法识别。请重新启动 App 后重试；仍然如此时请重新安装 corvane 软件包。"));
    error.debugDescription = QString::fromStdString(account);
    return error;
}

// A status outside 0 to 3 counts as failed, so an unexpected exit cannot pass for an
// authorization.
PolkitAnswer polkitAnswerOfExit(int status)
{
    switch (status) {
    case 0:
        return PolkitAnswer::authorized;
    case 1:
        return PolkitAnswer::notAuthorized;
    case 2:
        return PolkitAnswer::noAgent;
    case 3:
        return PolkitAnswer::dismissed;
    default:
        return PolkitAnswer::failed;
    }
}

// The order differs from that of the exit statuses: status 2 becomes noAgent and then -60007,
// status 3 becomes dismissed and then -60006. The failed answer leaves the switch for -60008.
int polkitErrorCode(PolkitAnswer answer)
{
    // The authorization status codes the records carry (OSStatus domain).
    switch (answer) {
    case PolkitAnswer::authorized:
        return 0;
    case PolkitAnswer::notAuthorized:
        return -60005;
    case PolkitAnswer::dismissed:
        return -60006;
    case PolkitAnswer::noAgent:
        return -60007;
    case PolkitAnswer::failed:
        break;
    }
    return -60008;
}

// Matches fragments rather than whole lines, since different failures share the same leading
// words: "Error executing command as another user" comes before both a missing agent and a
// refusal. Output that is empty or not recognized gives failed; authorized and dismissed are not
// among the results.
PolkitAnswer pkexecAnswerOfFailure(const QString &printed)
{
    // pkexec 122: "Error executing command as another user: No authentication agent found."
    // (no agent on the session bus), "Error creating textual authentication agent: …" (no
    // agent and no terminal of its own), "Error executing command as another user: Not
    // authorized" (refused), "Error getting authority: …" (polkit not reachable).
    if (printed.contains(QLatin1String("No authentication agent found"))
        || printed.contains(QLatin1String("Error creating textual authentication agent")))
        return PolkitAnswer::noAgent;
    if (printed.contains(QLatin1String("Not authorized")))
        return PolkitAnswer::notAuthorized;
    return PolkitAnswer::failed;
}

// Code and text both follow from `answer`, while `debug` is stored whatever the answer. `subject`
// is read for noAgent alone.
PlatformError polkitError(PolkitAnswer answer, const QString &debug, std::optional<qint64> subject)
{
    const int code = polkitErrorCode(answer);
    QString description;
    switch (answer) {
    case PolkitAnswer::authorized:
    case PolkitAnswer::failed:
        description = text("无法向 polkit 请求管理员授权：polkit 没有运行、没有回应，或未安装本程序的授权规则。"
                           "请确认 polkit 服务正在运行，必要时重新安装 corvane 软件包后重试。");
        break;
    case PolkitAnswer::notAuthorized:
        description = text("管理员授权未通过：密码验证失败，或当前账户无权执行此操作。"
                           "请输入管理员账户的密码重试，或请管理员执行此操作。");
        break;
    case PolkitAnswer::dismissed:
        description = text("已取消管理员授权，未执行任何操作。");
        break;
    case PolkitAnswer::noAgent:
        // A subject fills the pkttyagent command, so 4242 reads "pkttyagent --process 4242".
        // Without one there is no process to name, and the text suggests enabling the helper's
        // socket through pkexec instead.
        description =
            subject ? formatText(text("无法请求管理员授权：当前会话中没有 polkit 身份验证代理（通常由桌面环境提供）。"
                                      "请在桌面会话中启动 Corvane 后重试，或在终端运行“pkttyagent --process "
                                      "%lld”并保持它运行，再重试。"),
                                 {*subject})
                    : text("无法请求管理员授权：当前会话中没有 polkit 身份验证代理（通常由桌面环境提供）。"
                           "请在桌面会话中启动 Corvane 后重试，或在终端运行“pkexec systemctl enable --now "
                           "com.quellmarch.corva.sablewick.socket”启用辅助服务后重试。");
        break;
    }
    PlatformError error(QString::fromLatin1(ErrorDomain::osStatus), code, description);
    error.debugDescription = debug;
    return error;
}

// The enumerator's numeric value becomes the error code, so reordering UninstallPolicyError::Case
// would change the codes given out here.
PlatformError toPlatformError(const UninstallPolicyError &policy)
{
    using Case = UninstallPolicyError::Case;
    const int code = static_cast<int>(policy.kind);
    QString description;
    switch (policy.kind) {
    case Case::posix:
        description = formatText(text("读取文件状态失败（系统错误 %lld），未执行任何操作。请重新读取后再试。"),
                                 {qint64(policy.errorNumber)});
        break;
    case Case::deletionFailed:
        description = text("未能删除所选项目，项目保持原样。请在文件管理器中检查这些项目。");
        break;
    case Case::invalidTarget:
        description = text("目标不符合要求，未执行任何操作。请重新读取后再选择。");
        break;
    case Case::targetChanged:
        description = text("文件在授权期间发生变化，请重新读取并确认后再删除。");
        break;
    case Case::invalidTrash:
        description = text("废纸篓位置无效，未执行任何操作。请在文件管理器中打开一次废纸篓后重试。");
        break;
    case Case::differentVolume:
        description = text("项目与废纸篓不在同一磁盘上，无法移入废纸篓。请在文件管理器中处理该项。");
        break;
    case Case::invalidAuthorization:
        description = text("授权无效或已过期，请重新授权。");
        break;
    case Case::notRoot:
        description = text("辅助服务没有以管理员身份运行。请重新安装 corvane 软件包后重试。");
        break;
    }
    PlatformError error(QString::fromLatin1(policyErrorDomain), code, description);
    // Leaves early with the system error wrapped inside, so the original error number stays
    // reachable behind the policy code.
    if (policy.kind == Case::posix)
        return error.wrapping(PlatformError::posix(policy.errorNumber));
    // The text shown says only that the deletion failed; the reason goes to debugDescription. A
    // reason "busy" with the recovery path "/x" gives "busy (/x)", and without a path just "busy".
    if (policy.kind == Case::deletionFailed)
        error.debugDescription =
            QString::fromStdString(policy.reason)
            + (policy.recoveryPath
                   ? QStringLiteral(" (") + QString::fromStdString(*policy.recoveryPath) + QLatin1Char(')')
                   : QString());
    return error;
}

// Code 1 marks a plain failure and code 2, in wrappedFailure(), one with a detail in its text.
// isClientError() tells them apart by these numbers. `message` is a lookup key, not finished text.
PlatformError failure(const char *message, const std::optional<QString> &debugText)
{
    PlatformError error(QString::fromLatin1(errorDomain), 1, localizedText(QString::fromUtf8(message)));
    error.debugDescription = debugText;
    return error;
}

PlatformError wrappedFailure(const char *message, const QString &detail)
{
    // From its own initializer on, this local hides the text() helper, hence the spelled-out
    // localizedText() calls. The joining pattern is looked up too, so a translation can change the
    // punctuation between message and detail.
    const QString text =
        formatText(localizedText(QStringLiteral("%@：%@")), {localizedText(QString::fromUtf8(message)), detail});
    PlatformError error(QString::fromLatin1(errorDomain), 2, text);
    error.debugDescription = detail;
    return error;
}

// Both parts must match, because small codes such as 1 and 2 can also occur in other domains.
bool isClientError(const PlatformError &error, int code)
{
    return error.domain == QLatin1String(errorDomain) && error.code == code;
}

// Gives a short cause meant to sit inside the brackets of a longer sentence, so it has no full
// stop. Numbers with the same meaning for the user share a wording, such as EACCES with EPERM.
// Others keep their number: 110 gives "系统错误 110" before translation.
QString systemErrorText(qint64 errorNumber)
{
    switch (errorNumber) {
    case EACCES:
    case EPERM:
        return text("权限不足");
    case ENOENT:
        return text("项目不存在");
    case EBUSY:
        return text("项目正被占用");
    case EROFS:
        return text("磁盘为只读");
    case ENOTEMPTY:
        return text("文件夹不为空");
    case EIO:
        return text("磁盘读写出错");
    case ENOSPC:
    case EDQUOT:
        return text("磁盘空间不足");
    case EXDEV:
        return text("项目位于另一个磁盘上");
    case ELOOP:
        return text("路径中有符号链接");
    case ENAMETOOLONG:
        return text("名称过长");
    default:
        return formatText(text("系统错误 %lld"), {errorNumber});
    }
}

namespace {

// The reply's error number in words; "原因不明" without one.
QString causeOf(const UninstallReply &reply)
{
    return reply.errorNumber ? systemErrorText(*reply.errorNumber) : text("原因不明");
}

// A deletion that stopped part way: where and how often, when the reply says so.
QString stoppedText(const UninstallReply &reply, bool changed)
{
    // A changed folder has its own explanation, so the reply's error number is then ignored.
    const QString cause = changed ? text("其中的文件夹在删除期间被移动、替换，或位于另一个磁盘上") : causeOf(reply);
    // The detailed text needs both the path and the count. If either is missing, the general one
    // is used, which still names the cause.
    if (!reply.failurePath || !reply.failureCount)
        return formatText(text("该项未能完全删除（%@）。剩余部分已移到一旁，下次授权删除时会继续删除；"
                               "请检查该项后再次授权删除。"),
                          {cause});
    // The arguments follow the pattern's order: count, first failing path, cause. The path is
    // handed to NativePath as raw bytes, since a Linux file name need not be valid UTF-8.
    return formatText(text("该项未能完全删除：%lld 处失败，第一处是“%@”（%@）。剩余部分已移到一旁，"
                           "下次授权删除时会继续删除；请检查该位置后再次授权删除。"),
                      {*reply.failureCount, NativePath::decode(QByteArray::fromStdString(*reply.failurePath)), cause});
}

} // namespace

// The result is empty in two cases: the reply has no error code, or its code is not recognized. An
// empty result therefore does not prove success, and a caller has to look at errorCode to tell the
// two apart. A new refusal code needs its own branch here to get a text.
std::optional<QString> refusalText(const UninstallReply &reply)
{
    if (!reply.errorCode)
        return std::nullopt;
    namespace R = SablewickRefusal;
    const std::string &code = *reply.errorCode;
    // Compares the whole code exactly, case included, so the order of the branches below does not
    // affect which text is chosen.
    const auto is = [&](const char *name) { return code == name; };
    if (is(sablewickStoppingCode))
        return text("辅助服务正在停止，未执行任何操作。请稍后重试。");
    if (is(R::busy))
        return text("辅助服务正在处理你的另一项授权操作，本次未执行任何操作。请等它完成后再试。");
    if (is(R::unreadableRequest) || is(R::unsupportedVersion))
        return text("辅助服务无法读取本次请求（它与 App 的版本不一致），未执行任何操作。"
                    "请重新安装 corvane 软件包，使两者版本一致后重试。");
    if (is(R::batchSize))
        return text("一次授权删除只能包含 1 到 1000 项，未执行任何操作。请分批删除。");
    if (is(R::notEntryName) || is(R::namedTwice))
        return text("请求中有不属于废纸篓或重复的项目，未执行任何操作。请重新读取废纸篓后再试。");
    if (is(R::noAuthorization) || is(R::notAuthorized))
        return text(
            "辅助服务未从 polkit 得到本次操作的管理员授权（授权可能已过期），未执行任何操作。请重新授权后再试。");
    if (is(R::noAccount))
        return text(
            "辅助服务在用户数据库中找不到当前账户，未执行任何操作。请确认“getent passwd”能查到当前账户后重试。");
    if (is(R::noTrash))
        return text("辅助服务无法打开你的废纸篓（它不存在，或不属于当前账户），未执行任何操作。"
                    "请在文件管理器中打开一次废纸篓后重试。");
    // In this and the other texts with a cause, a reply without an error number still yields a
    // full sentence, as causeOf() then supplies "原因不明".
    if (is(R::entryUnreadable))
        return formatText(text("无法读取该项（%@），未删除。请重新读取废纸篓后再试。"), {causeOf(reply)});
    if (is(R::entryChanged))
        return text("该项在确认后发生了变化，未删除。请重新读取废纸篓并确认后再删除。");
    if (is(R::otherFileSystem))
        return text("该项是挂载在废纸篓中的另一个磁盘，未删除。请先卸载该磁盘，或在文件管理器中处理。");
    if (is(R::noRecordFolder) || is(R::cannotRecord))
        return text(
            "辅助服务无法写入自己的删除记录，未删除。请确认系统磁盘有空闲空间，必要时重新安装 corvane 软件包后重试。");
    if (is(R::cannotSetAside))
        return formatText(text("无法把该项移到一旁以便删除（%@），未删除。请稍后重试。"), {causeOf(reply)});
    if (is(R::timeLimit))
        return text("本次授权删除已到时间上限，该项未删除或未删完；已移到一旁的部分会在下次授权删除时继续删除。"
                    "请再次授权删除。");
    // Both partial deletions share stoppedText(); the flag decides whether the cause comes from
    // the reply's error number or is the fixed text about a changed folder.
    if (is(R::incomplete))
        return stoppedText(reply, false);
    if (is(R::folderChanged))
        return stoppedText(reply, true);
    if (is(R::notApplication))
        return text("辅助服务只移动 /Applications 中的应用，未执行任何操作。请在文件管理器中处理该项。");
    if (is(R::systemFileSystem))
        return text("该应用位于系统所在的磁盘上，而个人文件夹在另一磁盘上；系统磁盘的顶层不设废纸篓，应用保持原样。");
    if (is(R::applicationUnreadable))
        return formatText(text("辅助服务无法读取该应用（%@），未移动。请重新扫描后再试。"), {causeOf(reply)});
    if (is(R::applicationChanged))
        return text("应用在确认后发生了变化，未移动。请重新扫描并确认后再卸载。");
    if (is(R::differentVolume))
        return text("应用与废纸篓不在同一磁盘上，无法移入废纸篓，未移动。请在文件管理器中处理该应用。");
    if (is(R::infoFile))
        return text("无法在废纸篓中写入恢复信息（磁盘可能已满），未移动。请腾出空间后重试。");
    if (is(R::cannotMove))
        return formatText(text("无法把应用移入废纸篓（%@），未移动。请在文件管理器中处理该应用。"), {causeOf(reply)});
    // The path may be absent from the reply; value_or() then passes an empty string, so the
    // message still appears, rather than dereferencing an empty optional.
    if (is(R::leftInTrash))
        return formatText(text(
                              "到达废纸篓的不是所确认的应用，它被留在废纸篓中（“%@”），未放回。请在废纸篓中检查该项。"),
                          {NativePath::decode(QByteArray::fromStdString(reply.failurePath.value_or(std::string())))});
    // An unknown code yields no text instead of a guessed one, which leaves the wording to the
    // caller.
    return std::nullopt;
}

} // namespace AuthorizedUninstall
