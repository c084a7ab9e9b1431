/*
 * Classifies platform errors and words them for display. An error can wrap another, so errorChain
 * flattens the nesting into a list, outermost first, and the other functions search that list or
 * print it. The permission and cancellation tests compare domain and code together, not message
 * texts.
 */
#include "Services/ErrorText.h"

#include "Foundation/Localization.h"

#include <QStringList>

namespace {
// Bounds the walk, so a very deep or circular chain still ends; records past the eighth are
// neither tested nor printed.
constexpr qsizetype maximumChainLength = 8;

// The domain must match as well, since the same number means something else in another domain: 13
// counts under POSIX but not under Cocoa.
bool isIn(const PlatformError &error, const char *domain, std::initializer_list<qint64> codes)
{
    if (error.domain != QLatin1String(domain))
        return false;
    for (qint64 code : codes)
        if (error.code == code)
            return true;
    return false;
}
} // namespace

QList<PlatformError> errorChain(const PlatformError &error)
{
    QList<PlatformError> chain;
    const PlatformError *current = &error;
    while (current && chain.size() < maximumChainLength) {
        chain.append(*current);
        current = current->underlying.get();
    }
    return chain;
}

bool isPermissionError(const PlatformError &error)
{
    return isIn(error, ErrorDomain::cocoa, {257, 513}) || isIn(error, ErrorDomain::posix, {13, 1})
           || isIn(error, ErrorDomain::osStatus, {-5000});
}

bool isPermissionDenied(const PlatformError &error)
{
    for (const auto &record : errorChain(error))
        if (isPermissionError(record))
            return true;
    return false;
}

bool isUserCancellation(const PlatformError &error)
{
    if (error.isTaskCancellation())
        return true;
    for (const auto &record : errorChain(error)) {
        if (isIn(record, ErrorDomain::cocoa, {3072}) || isIn(record, ErrorDomain::osStatus, {-128, -60006}))
            return true;
    }
    return false;
}

QString permissionHintText()
{
    return localizedText(QStringLiteral("访问权限不足。可授权辅助卸载，或在文件管理器中处理。"));
}

QString diagnosticErrorText(const PlatformError &error, const std::optional<QString> &message)
{
    QStringList pieces;
    // A 513 error in domain A wrapping a 13 in domain B gives "A(513) → B(13)".
    for (const auto &record : errorChain(error))
        pieces << record.domain + QLatin1Char('(') + QString::number(record.code) + QLatin1Char(')');
    const QString chainLine = pieces.join(QStringLiteral(" \u2192 "));

    QString headline;
    // A given message wins even over a permission failure; without one, a permission record at any
    // depth of the chain selects the hint.
    if (message)
        headline = *message;
    else if (isPermissionDenied(error))
        headline = permissionHintText();
    else
        headline = error.localizedDescription;

    QString text = headline + QLatin1Char('\n') + chainLine;
    if (error.debugDescription)
        text += QLatin1Char('\n') + *error.debugDescription;
    return text;
}
