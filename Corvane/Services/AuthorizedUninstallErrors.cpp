#include "Services/AuthorizedUninstallErrors.h"

#include "Foundation/Localization.h"
#include "Foundation/TextFormat.h"

namespace AuthorizedUninstall {

PlatformError XpcError::make(int code)
{
    const char *text = "The connection to the helper service was invalidated.";
    if (code == interrupted)
        text = "The connection to the helper service was interrupted.";
    else if (code == replyInvalid)
        text = "The helper service's reply was invalid.";
    return PlatformError(QString::fromLatin1(ErrorDomain::cocoa), code, QString::fromLatin1(text));
}

PlatformError failure(const char *message, const std::optional<QString> &debugText)
{
    PlatformError error(QString::fromLatin1(errorDomain), 1, localizedText(QString::fromUtf8(message)));
    error.debugDescription = debugText;
    return error;
}

PlatformError wrappedFailure(const char *message, const QString &detail)
{
    const QString text = formatText(localizedText(QStringLiteral("%@：%@")),
                                    {localizedText(QString::fromUtf8(message)), detail});
    PlatformError error(QString::fromLatin1(errorDomain), 2, text);
    error.debugDescription = detail;
    return error;
}

bool isClientError(const PlatformError &error, int code)
{
    return error.domain == QLatin1String(errorDomain) && error.code == code;
}

} // namespace AuthorizedUninstall
