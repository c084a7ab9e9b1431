#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

#include <optional>
#include <stop_token>
#include <string>

// The first page of a PDF for the file preview, or a picture that the application does not
// decode itself, rendered by the helper program corvane-preview-render in a child process: the
// file is untrusted, so a crafted one can spend only that process's time (the budget, then it
// is ended) and memory (its address space is capped). Blocks its thread: run it off the UI
// thread.
namespace PdfPreviewRender {

// Address space of the helper.
inline constexpr int memoryMiB = 1024;
// The most the helper may write: a page of 4096 × 4096 pixels as PNG fits.
inline constexpr size_t maximumReplyBytes = size_t(80) << 20;

struct Page
{
    int pageCount = 0;
    QByteArray png; // empty when the first page has no size

    bool operator==(const Page &) const = default;
};

// What the helper draws: a document's first page, or a picture (answered as one page).
enum class Content { pdfPage, picture };

struct Request
{
    QString helper; // absolute path of the helper program
    QString path;
    QSize box; // device pixels the page is fitted into
    double budgetSeconds = 5;
    std::stop_token stop; // the preview went, or wants another page
    Content content = Content::pdfPage;
};

// Nothing when the file is not a PDF (or picture) that loads, or the helper failed, ran past the
// budget, wrote too much or was stopped.
std::optional<Page> render(const Request &request);

// The helper's reply, "pages N\n" and the PNG; nothing when it has another shape.
std::optional<Page> parseReply(const std::string &bytes);

// The helper beside the running program (the build tree), else where it is installed.
QString helperPath();

} // namespace PdfPreviewRender
