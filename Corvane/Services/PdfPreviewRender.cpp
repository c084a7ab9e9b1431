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
// The helper's exit status when GStreamer lacks an element.
constexpr int missingElementsStatus = 4;

template <typename Number>
bool parseNumber(std::string_view text, Number &value)
{
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && stop == text.data() + text.size() && !text.empty();
}

std::optional<ProcessRunResult> runHelper(const Request &request, bool media)
{
    ProcessRunOptions options;
    options.graceSeconds = graceSeconds;
    options.maximumOutputBytes = maximumReplyBytes;
    options.rawOutput = true;
    options.stopToken = request.stop;
    std::vector<std::string> arguments;
    if (media)
        arguments.emplace_back("--media");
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
    if (error != std::errc() || stop != last || page.pageCount < 1)
        return std::nullopt;
    page.png = QByteArray(bytes.data() + end + 1, qsizetype(bytes.size() - end - 1));
    return page;
}

std::optional<Page> render(const Request &request)
{
    if (request.helper.isEmpty() || request.path.isEmpty() || request.box.isEmpty())
        return std::nullopt;
    const auto result = runHelper(request, false);
    if (!result || result->status != 0)
        return std::nullopt;
    return parseReply(result->stdoutText);
}

std::optional<Poster> parseMediaReply(const std::string &bytes)
{
    static constexpr std::string_view prefix = "media ";
    const size_t end = bytes.find('\n');
    if (!bytes.starts_with(prefix) || end == std::string::npos)
        return std::nullopt;
    const std::string_view line = std::string_view(bytes).substr(prefix.size(), end - prefix.size());
    const size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return std::nullopt;
    Poster poster;
    const std::string_view video = line.substr(space + 1);
    if (!parseNumber(line.substr(0, space), poster.durationMs) || poster.durationMs < 0
        || (video != "0" && video != "1"))
        return std::nullopt;
    poster.hasVideo = video == "1";
    poster.png = QByteArray(bytes.data() + end + 1, qsizetype(bytes.size() - end - 1));
    if (poster.hasVideo == poster.png.isEmpty())
        return std::nullopt;
    return poster;
}

MediaReply renderMedia(const Request &request)
{
    MediaReply reply;
    if (request.helper.isEmpty() || !QFileInfo(request.helper).isExecutable()) {
        reply.status = MediaStatus::Unavailable;
        return reply;
    }
    if (request.path.isEmpty() || request.box.isEmpty())
        return reply;
    const auto result = runHelper(request, true);
    if (result && result->status == missingElementsStatus) {
        reply.status = MediaStatus::Unavailable;
        return reply;
    }
    if (!result || result->status != 0)
        return reply;
    if (auto poster = parseMediaReply(result->stdoutText)) {
        reply.status = MediaStatus::Ready;
        reply.poster = std::move(*poster);
    }
    return reply;
}

QString helperPath()
{
    const QString beside = QCoreApplication::applicationDirPath() + u'/' + QLatin1String(helperName);
    if (QFileInfo(beside).isExecutable())
        return beside;
#ifdef CORVANE_INSTALL_PREVIEW_RENDER
    return QStringLiteral(CORVANE_INSTALL_PREVIEW_RENDER);
#else
    return {};
#endif
}

} // namespace PdfPreviewRender
