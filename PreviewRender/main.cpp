// corvane-preview-render: the first page of one PDF as PNG, a picture that the application
// does not decode itself, or an audio or video file played, for the file preview. The file is
// untrusted, so it is opened here, in a process of its own with a capped address space and no
// core file; the application starts this through its process runner, which ends it at the
// preview's time budget or when the preview goes.
//
//   corvane-preview-render FILE WIDTH HEIGHT MEMORY_MIB
//   corvane-preview-render --image FILE WIDTH HEIGHT MEMORY_MIB
//   corvane-preview-render --play FILE WIDTH HEIGHT MEMORY_MIB
//
// A page is fitted into WIDTH × HEIGHT pixels, and into 4096 along either side. Exit 0:
// standard output holds "pages N\n" and then the page as PNG (nothing more when the page has
// no size). With --image the picture is answered the same way, as a document of one page.
// With --play the file plays through GStreamer until standard input ends (see Playback.cpp
// for what goes either way). Exit 1: FILE does not load. Exit 2: wrong arguments. Exit 3: the
// limits could not be set. Exit 4 (--play): GStreamer lacks an element that the file needs.

#include "Common/WriteAll.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPdfDocument>
#include <QSizeF>
#include <QString>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <malloc.h>
#include <string_view>
#include <sys/resource.h>
#include <sys/stat.h>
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
    return ::writeAll(STDOUT_FILENO, bytes.constData(), std::size_t(bytes.size()));
}

// The PNG of `picture` fitted into the box, appended to `reply`.
bool appendPng(QByteArray &reply, const QImage &picture)
{
    QBuffer buffer(&reply);
    buffer.open(QIODevice::Append);
    return picture.save(&buffer, "PNG");
}

// Opens a regular file by the name's bytes: a QString path would be re-encoded, and a name
// that is not UTF-8 would name another file.
bool openSource(const char *file, QFile &source)
{
    struct stat info
    { };
    const int fd = ::open(file, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || !source.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    return true;
}

int renderPdf(const char *file, long width, long height)
{
    QFile source;
    if (!openSource(file, source))
        return 1;
    QPdfDocument document;
    document.load(&source);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        return 1;
    QByteArray reply = "pages " + QByteArray::number(document.pageCount()) + '\n';
    const QSizeF pageSize = document.pagePointSize(0);
    if (!pageSize.isEmpty()) {
        QSizeF target = pageSize.scaled(QSizeF(width, height), Qt::KeepAspectRatio);
        target = target.boundedTo(QSizeF(maxPageSide, maxPageSide));
        const QImage page = document.render(0, target.toSize().expandedTo(QSize(1, 1)));
        if (page.isNull() || !appendPng(reply, page))
            return 1;
    }
    return writeAll(reply) ? 0 : 1;
}

int renderImage(const char *file, long width, long height, long memoryMiB)
{
    QFile source;
    if (!openSource(file, source))
        return 1;
    // The whole picture is decoded here: up to half the address space may hold it.
    QImageReader::setAllocationLimit(int(memoryMiB / 2));
    QImageReader reader(&source);
    const QSize box = QSize(int(width), int(height)).boundedTo(QSize(maxPageSide, maxPageSide));
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > box.width() || full.height() > box.height()))
        reader.setScaledSize(full.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage picture = reader.read();
    if (!picture.isNull() && (picture.width() > box.width() || picture.height() > box.height()))
        picture = picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Eight bits a sample are all a preview shows: the application then holds the reply at no
    // more than four bytes a pixel, not eight for a picture of 16 bits.
    if (picture.format() == QImage::Format_Grayscale16)
        picture.convertTo(QImage::Format_Grayscale8);
    else if (picture.depth() > 32)
        picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QByteArray reply = "pages 1\n";
    if (picture.isNull() || !appendPng(reply, picture))
        return 1;
    return writeAll(reply) ? 0 : 1;
}

} // namespace

// Playback.cpp
int playMedia(const char *file, long width, long height);

int main(int argc, char **argv)
{
    const bool media = argc == 6 && std::string_view(argv[1]) == "--play";
    const bool image = argc == 6 && std::string_view(argv[1]) == "--image";
    if (media || image) {
        --argc;
        ++argv;
    }
    if (argc != 5)
        return 2;
    const long width = number(argv[2], 1, maxBoxSide);
    const long height = number(argv[3], 1, maxBoxSide);
    const long memoryMiB = number(argv[4], 1, 1 << 20);
    if (width < 0 || height < 0 || memoryMiB < 0)
        return 2;

    // One malloc arena for every thread: each arena of its own reserves 64 MiB of address
    // space, and a decoder starts a thread per core, which would spend the cap on
    // reservations alone and fail to start ("failed to create thread").
    ::mallopt(M_ARENA_MAX, 1);
    // Before the document is opened: whatever it asks for beyond this fails.
    const rlim_t addressSpace = rlim_t(memoryMiB) << 20;
    const rlimit memory{addressSpace, addressSpace};
    const rlimit noCore{0, 0};
    if (::setrlimit(RLIMIT_AS, &memory) != 0 || ::setrlimit(RLIMIT_CORE, &noCore) != 0)
        return 3;

    if (media)
        return playMedia(argv[1], width, height);
    return image ? renderImage(argv[1], width, height, memoryMiB) : renderPdf(argv[1], width, height);
}
