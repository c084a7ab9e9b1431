/*
 * Runs a tool through runProcess and hands its standard output to strictUtf8, so a failed start, a
 * time-out, a nonzero status and malformed text all end in the same empty answer.
 */
#include "Platform/ToolOutput.h"

#include "Common/ProcessRunner.h"
#include "Platform/NativePath.h"

#include <QStringDecoder>

#include <string>
#include <variant>
#include <vector>

namespace ToolOutput {

std::optional<QString> text(const QString &tool, const QStringList &arguments, double timeoutSeconds,
                            std::size_t maximumBytes)
{
    if (tool.isEmpty())
        return std::nullopt;
    std::vector<std::string> argv;
    argv.reserve(std::size_t(arguments.size()));
    for (const QString &argument : arguments)
        argv.push_back(argument.toStdString());
    ProcessRunOptions options;
    options.rawOutput = true;
    options.maximumOutputBytes = maximumBytes;
    options.environment = utf8ChildEnvironment();
    const ProcessRun outcome = runProcess(NativePath::encode(tool).toStdString(), argv, timeoutSeconds, options);
    const auto *result = std::get_if<ProcessRunResult>(&outcome);
    if (!result || result->timedOut || result->status != 0)
        return std::nullopt;
    return strictUtf8(result->stdoutText);
}

std::optional<QString> strictUtf8(std::string_view bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of holding it for a next
    // call. Output ending in the lone byte C3, the first half of a two-byte character, is
    // therefore refused.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

} // namespace ToolOutput
