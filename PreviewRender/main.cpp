// corvane-preview-render: the first page of one PDF as PNG, for the file preview. The
// document is untrusted, so it is opened here, in a process of its own with a capped
// address space and no core file; the application starts this through its process
// runner, which ends it at the preview's time budget or when the preview goes.
//
//   corvane-preview-render FILE WIDTH HEIGHT MEMORY_MIB
//
// The page is fitted into WIDTH × HEIGHT pixels, and into 4096 along either side. Exit 0: standard
// output holds "pages N\n" and then the page as PNG (nothing more when the page has no
// size). Exit 1: FILE is not a PDF that loads. Exit 2: wrong arguments. Exit 3: the
// limits could not be set.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPdfDocument>
#include <QSizeF>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The largest page image, in pixels along either side.
constexpr int maxPageSide = 4096;
constexpr long maxBoxSide = 1 << 16;

// A whole number within [low, high], or -1.
long number(const char *text, long low, long high)
{
    errno = 0;
    char *end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < low || value > high)
        return -1;
    return value;
}

bool writeAll(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(STDOUT_FILENO, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 5)
        return 2;
    const long width = number(argv[2], 1, maxBoxSide);
    const long height = number(argv[3], 1, maxBoxSide);
    const long memoryMiB = number(argv[4], 1, 1 << 20);
    if (width < 0 || height < 0 || memoryMiB < 0)
        return 2;

    // Before the document is opened: whatever it asks for beyond this fails.
    const rlim_t addressSpace = rlim_t(memoryMiB) << 20;
    const rlimit memory{addressSpace, addressSpace};
    const rlimit noCore{0, 0};
    if (::setrlimit(RLIMIT_AS, &memory) != 0 || ::setrlimit(RLIMIT_CORE, &noCore) != 0)
        return 3;

    QPdfDocument document;
    if (document.load(QString::fromLocal8Bit(argv[1])) != QPdfDocument::Error::None || document.pageCount() < 1)
        return 1;
    QByteArray reply = "pages " + QByteArray::number(document.pageCount()) + '\n';
    const QSizeF pageSize = document.pagePointSize(0);
    if (!pageSize.isEmpty()) {
        QSizeF target = pageSize.scaled(QSizeF(width, height), Qt::KeepAspectRatio);
        target = target.boundedTo(QSizeF(maxPageSide, maxPageSide));
        const QImage page = document.render(0, target.toSize().expandedTo(QSize(1, 1)));
        if (page.isNull())
            return 1;
        QBuffer buffer(&reply);
        buffer.open(QIODevice::Append);
        if (!page.save(&buffer, "PNG"))
            return 1;
    }
    return writeAll(reply) ? 0 : 1;
}
