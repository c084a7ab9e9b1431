/*
 * Runs the helper as a child process and turns what it prints into a Page. render() checks the
 * request, runHelper() sets the arguments and limits and waits, and parseReply() splits the output
 * into a page count and PNG bytes. Each stage gives nothing on failure, so a caller learns that
 * there is no preview but not why.
 */
#include "Services/PdfPreviewRender.h"

#include "Common/ProcessRunner.h"
#include "Platform/NativePath.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <charconv>
#include <string_view>
#include <vector>

namespace PdfPreviewRender {

namespace {

constexpr const char *helperName = "corvane-preview-render";
// Between SIGTERM and SIGKILL; the helper keeps nothing worth a slow end.
constexpr double graceSeconds = 0.2;
std::optional<ProcessRunResult> runHelper(const Request &request)
{
    ProcessRunOptions options;
    options.graceSeconds = graceSeconds;
    options.maximumOutputBytes = maximumReplyBytes;
    options.rawOutput = true;
    options.stopToken = request.stop;
    std::vector<std::string> arguments;
    if (request.content == Content::picture)
        arguments.emplace_back("--image");
    // Positional, after the optional flag: a picture for a 256 × 128 box gives "--image PATH 256
    // 128 1024".
    arguments.insert(arguments.end(),
                     {NativePath::encode(request.path).toStdString(), std::to_string(request.box.width()),
                      std::to_string(request.box.height()), std::to_string(memoryMiB)});
    const ProcessRun run =
        runProcess(NativePath::encode(request.helper).toStdString(), arguments, request.budgetSeconds, options);
    const auto *result = std::get_if<ProcessRunResult>(&run);
    if (!result || result->timedOut)
        return std::nullopt;
    return *result;
}

} // namespace

std::optional<Page> parseReply(const std::string &bytes)
{
    static constexpr std::string_view prefix = "pages ";
    const size_t end = bytes.find('\n');
    if (!bytes.starts_with(prefix) || end == std::string::npos || end == prefix.size())
        return std::nullopt;
    Page page;
    const char *first = bytes.data() + prefix.size();
    const char *last = bytes.data() + end;
    const auto [stop, error] = std::from_chars(first, last, page.pageCount);
    // The number must reach the newline, so "pages 3x" is refused, as are 0 and a count too large
    // for int.
    if (error != std::errc() || stop != last || page.pageCount < 1)
        return std::nullopt;
    // For "pages 3\n" the newline is byte 7 and the PNG starts at byte 8. The bytes are copied, so
    // the page outlives the reply.
    page.png = QByteArray(bytes.data() + end + 1, qsizetype(bytes.size() - end - 1));
    return page;
}

std::optional<Page> render(const Request &request)
{
    if (request.helper.isEmpty() || request.path.isEmpty() || request.box.isEmpty())
        return std::nullopt;
    const auto result = runHelper(request);
    if (!result || result->status != 0)
        return std::nullopt;
    return parseReply(result->stdoutText);
}

QString helperPath()
{
    const QString beside = QCoreApplication::applicationDirPath() + u'/' + QLatin1String(helperName);
    if (QFileInfo(beside).isExecutable()) // text path: installed
        return beside;
#ifdef CORVANE_INSTALL_PREVIEW_RENDER
    return QStringLiteral(CORVANE_INSTALL_PREVIEW_RENDER);
#else
    // An empty path makes render() return nothing without starting a process.
    return {};
#endif
}

} // namespace PdfPreviewRender
