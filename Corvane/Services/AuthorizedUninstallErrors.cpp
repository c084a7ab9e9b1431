#include "Services/AuthorizedUninstallErrors.h"

#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"

namespace AuthorizedUninstall {

namespace {

// The transport failures as the records number them (Cocoa domain).
struct TransportRecord
{
    int code;
    const char *text;
};

TransportRecord transportRecord(TransportFailure failure)
{
    switch (failure) {
    case TransportFailure::interrupted:
        return {4097, "The connection to the helper service was interrupted."};
    case TransportFailure::invalid:
        break;
    case TransportFailure::replyInvalid:
        return {4101, "The helper service's reply was invalid."};
    }
    return {4099, "The connection to the helper service was invalidated."};
}

} // namespace

PlatformError transportError(TransportFailure failure)
{
    const TransportRecord record = transportRecord(failure);
    return PlatformError(QString::fromLatin1(ErrorDomain::cocoa), record.code, QString::fromLatin1(record.text));
}

int transportErrorCode(TransportFailure failure)
{
    return transportRecord(failure).code;
}

PlatformError unreadableReply(const std::string &account)
{
    // Cocoa's "data in the wrong format".
    constexpr int wrongFormatCode = 4864;
    PlatformError error(QString::fromLatin1(ErrorDomain::cocoa), wrongFormatCode,
                        QStringLiteral("The data couldn’t be read because it isn’t in the correct format."));
    error.debugDescription = QString::fromStdString(account);
    return error;
}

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

PlatformError polkitError(PolkitAnswer answer, const QString &debug)
{
    const int code = polkitErrorCode(answer);
    PlatformError error(QString::fromLatin1(ErrorDomain::osStatus), code,
                        QStringLiteral("The operation couldn’t be completed. (OSStatus error %1.)").arg(code));
    error.debugDescription = debug;
    return error;
}

PlatformError toPlatformError(const UninstallPolicyError &policy)
{
    using Case = UninstallPolicyError::Case;
    const int code = static_cast<int>(policy.kind);
    const auto text = [](const char *key) { return localizedText(QString::fromUtf8(key)); };
    QString description;
    switch (policy.kind) {
    case Case::posix:
        description = formatText(text("读取文件状态失败（系统错误 %lld）。"), {qint64(policy.errorNumber)});
        break;
    case Case::deletionFailed:
        description = text("未能删除所选项目，项目保持原样。");
        break;
    case Case::invalidTarget:
        description = text("目标不符合要求，未执行任何操作。");
        break;
    case Case::targetChanged:
        description = text("文件在授权期间发生变化，请重新读取并确认后再删除。");
        break;
    case Case::invalidTrash:
        description = text("废纸篓位置无效，未执行任何操作。");
        break;
    case Case::differentVolume:
        description = text("项目与废纸篓不在同一磁盘上，无法移入废纸篓。");
        break;
    case Case::invalidAuthorization:
        description = text("授权无效或已过期，请重新授权。");
        break;
    case Case::notRoot:
        description = text("辅助服务没有以管理员身份运行。");
        break;
    }
    PlatformError error(QString::fromLatin1(policyErrorDomain), code, description);
    if (policy.kind == Case::posix)
        return error.wrapping(PlatformError::posix(policy.errorNumber));
    if (policy.kind == Case::deletionFailed)
        error.debugDescription =
            QString::fromStdString(policy.reason)
            + (policy.recoveryPath
                   ? QStringLiteral(" (") + QString::fromStdString(*policy.recoveryPath) + QLatin1Char(')')
                   : QString());
    return error;
}

PlatformError failure(const char *message, const std::optional<QString> &debugText)
{
    PlatformError error(QString::fromLatin1(errorDomain), 1, localizedText(QString::fromUtf8(message)));
    error.debugDescription = debugText;
    return error;
}

PlatformError wrappedFailure(const char *message, const QString &detail)
{
    const QString text =
        formatText(localizedText(QStringLiteral("%@：%@")), {localizedText(QString::fromUtf8(message)), detail});
    PlatformError error(QString::fromLatin1(errorDomain), 2, text);
    error.debugDescription = detail;
    return error;
}

bool isClientError(const PlatformError &error, int code)
{
    return error.domain == QLatin1String(errorDomain) && error.code == code;
}

} // namespace AuthorizedUninstall
