/*
 * Works out what a quick preview shows for one path: its kind, MIME type, size, date and, for
 * text, an excerpt. setPath() leads to reload(), which stats the path, reads a limited head of a
 * regular file, and picks the kind from the name and those bytes together. The text getters then
 * derive their strings from the stored fields without touching the disk again. Whatever cannot be
 * found stays "missing", and what cannot be read or recognised becomes "other".
 */
#include "ViewModels/QuickLookFile.h"

#include "ViewModels/DesktopNotice.h"
#include "Platform/Paths.h"
#include "Foundation/Formatting.h"
#include "Foundation/Localization.h"
#include "Platform/Gui/FileImageProvider.h"
#include "Platform/NativePath.h"
#include "Services/PdfPreviewRender.h"
#include "ViewModels/QuickLookPdfPage.h"

#include <QBuffer>
#include <QImageReader>
#include <QMimeDatabase>
#include <QQmlEngine>
#include <QStringDecoder>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QuickLook {

// These names are fixed identifiers, unlike the localized ones of kindTitle(). The switch has no
// default, so a compiler can warn when a new kind is left out.
QString kindName(Kind kind)
{
    switch (kind) {
    case Kind::missing:
        return QStringLiteral("missing");
    case Kind::folder:
        return QStringLiteral("folder");
    case Kind::image:
        return QStringLiteral("image");
    case Kind::pdf:
        return QStringLiteral("pdf");
    case Kind::text:
        return QStringLiteral("text");
    case Kind::audio:
        return QStringLiteral("audio");
    case Kind::video:
        return QStringLiteral("video");
    case Kind::other:
        break;
    }
    return QStringLiteral("other");
}

QString kindTitle(Kind kind)
{
    switch (kind) {
    case Kind::missing:
        return localizedText(QStringLiteral("文件不存在"));
    case Kind::folder:
        return localizedText(QStringLiteral("文件夹"));
    case Kind::image:
        return localizedText(QStringLiteral("图像"));
    case Kind::pdf:
        return localizedText(QStringLiteral("PDF 文稿"));
    case Kind::text:
        return localizedText(QStringLiteral("文本"));
    case Kind::audio:
        return localizedText(QStringLiteral("音频"));
    case Kind::video:
        return localizedText(QStringLiteral("视频"));
    case Kind::other:
        break;
    }
    return localizedText(QStringLiteral("文件"));
}

QString kindSymbol(Kind kind)
{
    switch (kind) {
    case Kind::missing:
        return QStringLiteral("questionmark.circle");
    case Kind::folder:
        return QStringLiteral("folder");
    case Kind::audio:
    case Kind::video:
        return QStringLiteral("play.fill");
    case Kind::text:
        return QStringLiteral("doc.text.magnifyingglass");
    case Kind::image:
    case Kind::pdf:
    case Kind::other:
        break;
    }
    return QStringLiteral("doc");
}

// The order of the tests matters. SVG, for example, descends from plain text in the MIME database,
// so the image test must come before the text test; without an SVG reader the result is then
// "other", not a page of markup.
Kind kindForMimeType(const QMimeType &type)
{
    if (!type.isValid())
        return Kind::other;
    if (type.inherits(QStringLiteral("application/pdf")))
        return Kind::pdf;
    const QString name = type.name();
    if (name.startsWith(QLatin1String("image/"))) {
        // Asked of the image plugins once, at the first image type, and kept for the life of the
        // process.
        static const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
        // A plugin may list a format under another of its names, so the aliases count as well.
        QStringList names = type.aliases();
        names.prepend(name);
        for (const QString &candidate : std::as_const(names)) {
            if (readable.contains(candidate.toLatin1()))
                return Kind::image;
        }
        return Kind::other;
    }
    if (name.startsWith(QLatin1String("audio/")))
        return Kind::audio;
    if (name.startsWith(QLatin1String("video/")))
        return Kind::video;
    // inherits() also accepts types derived from plain text, such as scripts and source code.
    if (type.inherits(QStringLiteral("text/plain")))
        return Kind::text;
    return Kind::other;
}

bool startsAnImage(const QByteArray &head)
{
    QBuffer buffer;
    buffer.setData(head);
    return buffer.open(QIODevice::ReadOnly) && !QImageReader::imageFormat(&buffer).isEmpty();
}

// Gives nothing if the file cannot be opened or is not a regular file. A read error part of the
// way through gives the bytes read so far.
std::optional<Head> readHead(const QString &path, qsizetype limit)
{
    const QByteArray native = NativePath::encode(path);
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer, and O_NOCTTY keeps a
    // terminal device from becoming the controlling one.
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat info
    { };
    // Checks the opened descriptor, because the path may have come to name something else since
    // the caller's stat().
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    Head head;
    const qsizetype want = qMax<qsizetype>(limit, 0) + 1; // one more byte tells whether there is more
    head.data.resize(want);
    qsizetype filled = 0;
    // One read() may return less than asked, so it repeats until the buffer is full, the file ends
    // or an error other than an interruption occurs.
    while (filled < want) {
        const ssize_t got = ::read(fd, head.data.data() + filled, size_t(want - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        filled += got;
    }
    ::close(fd);
    // Drops the part of the buffer that no read filled.
    head.data.truncate(filled);
    // With a limit of 4, want is 5: a 9-byte file fills 5 bytes, is marked truncated and cut back
    // to 4, while a 4-byte file fills 4 and counts as whole.
    if (filled > limit) {
        head.truncated = true;
        head.data.truncate(limit);
    }
    return head;
}

QString excerptText(const QByteArray &data)
{
    // A stateful decoder keeps an incomplete sequence at the end instead of emitting it.
    QStringDecoder decoder(QStringDecoder::Utf8);
    // If the limit cuts "中" after two of its three bytes, the excerpt ends before that character.
    QString text = decoder.decode(data);
    text.replace(QChar(u'\0'), QChar(QChar::ReplacementCharacter));
    return text;
}

} // namespace QuickLook

QuickLookFile::QuickLookFile(QObject *parent) : QObject(parent) { }

void QuickLookFile::setPath(const QString &pathOrUrl)
{
    // A file URL is taken as the path of its bytes.
    const QString path =
        pathOrUrl.startsWith(QLatin1String("file:")) ? NativePath::localPath(QUrl(pathOrUrl)) : pathOrUrl;
    // The picture is drawn by the bytes of its name, through the engine that made this object.
    FileImageProvider::install(qmlEngine(this), decodeInHelper());
    // Setting the same path again does not read the file again; reload() does that.
    if (m_path == path)
        return;
    m_path = path;
    emit pathChanged();
    reload();
}

void QuickLookFile::reload()
{
    using QuickLook::Kind;
    // Everything is reset first, so a path that fails below keeps nothing of the previous file.
    m_kind = Kind::missing;
    m_mimeName.clear();
    m_size = 0;
    m_modified.reset();
    m_excerpt.clear();
    m_truncated = false;

    struct stat info
    { };
    const QByteArray native = NativePath::encode(m_path);
    // stat() follows symbolic links: a link to a folder shows as a folder, and a dangling link as
    // missing.
    if (!m_path.isEmpty() && ::stat(native.constData(), &info) == 0) {
        m_modified = QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec, Qt::UTC);
        if (S_ISDIR(info.st_mode)) {
            m_kind = Kind::folder;
            m_mimeName = QStringLiteral("inode/directory");
        } else if (!S_ISREG(info.st_mode)) {
            // Devices, sockets and FIFOs are never opened from here, and their size stays 0.
            m_kind = Kind::other;
        } else {
            m_size = qint64(info.st_size);
            const std::optional<QuickLook::Head> head = QuickLook::readHead(m_path, QuickLook::excerptLimit);
            QMimeDatabase mimes;
            const QMimeType type =
                mimes.mimeTypeForFileNameAndData(Paths::lastComponent(m_path), head ? head->data : QByteArray());
            m_mimeName = type.name();
            // An unreadable file still gets a MIME type from its name, but its kind is "other".
            // The image and text branches below therefore run only when head holds a value.
            m_kind = head ? QuickLook::kindForMimeType(type) : Kind::other;
            // The name may promise an image that the bytes do not bear out, such as plain text
            // saved as a.png.
            if (m_kind == Kind::image && !QuickLook::startsAnImage(head->data))
                m_kind = Kind::other;
            if (m_kind == Kind::text) {
                m_excerpt = QuickLook::excerptText(head->data);
                m_truncated = head->truncated;
            }
        }
    }
    emit changed();
}

FileImageProvider::DecodeElsewhere QuickLookFile::decodeInHelper(const QString &helper)
{
    return [helper](const QString &path, const QSize &box) {
        // Looked up at each decoding, not when the function is made; a helper given by the caller
        // takes precedence.
        const QString program = helper.isEmpty() ? PdfPreviewRender::helperPath() : helper;
        return QuickLookPdfPage::renderPicture(program, path, box, PdfPreviewRender::Request().budgetSeconds);
    };
}

QUrl QuickLookFile::source() const
{
    return FileImageProvider::urlFor(m_path);
}

QString QuickLookFile::name() const
{
    // The display form is only for showing; m_path itself stays the name used to reach the file.
    return NativePath::display(Paths::lastComponent(m_path));
}

QString QuickLookFile::folder() const
{
    return NativePath::display(Paths::parent(m_path));
}

QString QuickLookFile::sizeText() const
{
    return m_kind == QuickLook::Kind::missing || m_kind == QuickLook::Kind::folder
               ? QString()
               : formatByteCount(quint64(qMax<qint64>(m_size, 0)));
}

QString QuickLookFile::modifiedText() const
{
    return m_modified ? formatDateTime(*m_modified) : QString();
}

QString QuickLookFile::factsText() const
{
    // A missing file gives its title alone, a folder its title and date, and a regular file all
    // three parts.
    QStringList parts{kindTitle()};
    if (!sizeText().isEmpty())
        parts << sizeText();
    if (!modifiedText().isEmpty())
        parts << modifiedText();
    return parts.join(QStringLiteral(" · "));
}

void QuickLookFile::reveal(const QString &path)
{
    DesktopNotice::reveal(path);
}

void QuickLookFile::openWithDefaultApp(const QString &path)
{
    if (!path.isEmpty())
        DesktopNotice::openFile(path);
}
