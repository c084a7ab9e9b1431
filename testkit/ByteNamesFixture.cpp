/*
 * Makes and deletes entries whose names are raw bytes, through POSIX calls on paths that
 * NativePath encodes at the last moment. The makers turn hex into path text with nameOf and join
 * it to a folder; makeImage and makePdf build their content in memory first and share write with
 * makeFile. An empty returned string means that the entry was not made.
 */
#include "ByteNamesFixture.h"

#include "Platform/NativePath.h"
#include "Platform/Paths.h"
#include "Platform/TreeRemover.h"

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

ByteNamesFixture::ByteNamesFixture(QObject *parent) : QObject(parent) { }

ByteNamesFixture::~ByteNamesFixture()
{
    // QTemporaryDir removes by decoded names, which do not reach these entries.
    remove(path());
}

QString ByteNamesFixture::path() const
{
    return NativePath::decode(m_root.path().toUtf8());
}

QString ByteNamesFixture::makeFolder(const QString &folder, const QString &hexName)
{
    const QString target = Paths::join(folder.isEmpty() ? path() : folder, nameOf(hexName));
    // mkdir fails on a name that already exists, so asking twice for the same folder gives an
    // empty string the second time.
    return ::mkdir(NativePath::encode(target).constData(), 0700) == 0 ? target : QString();
}

QString ByteNamesFixture::makeFile(const QString &folder, const QString &hexName, const QString &content)
{
    return write(folder, hexName, content.toUtf8());
}

QString ByteNamesFixture::makeImage(const QString &folder, const QString &hexName)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(QColor(0x2a, 0x7a, 0xd8));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return write(folder, hexName, png);
}

QString ByteNamesFixture::makePdf(const QString &folder, const QString &hexName)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    {
        // The painter is destroyed before the writer, which finishes the document; `pdf` is
        // complete only after this block.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A6));
        QPainter painter(&writer);
        painter.drawText(QPointF(100, 100), QStringLiteral("page"));
    }
    return write(folder, hexName, pdf);
}

bool ByteNamesFixture::remove(const QString &path)
{
    // The entry is removed relative to its parent's descriptor, which must stay open until
    // removeEntry returns.
    const int parent = ::open(NativePath::encode(Paths::parent(path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return false;
    const bool removed =
        TreeRemover::removeEntry(parent, NativePath::encode(Paths::lastComponent(path)), path).complete();
    ::close(parent);
    return removed;
}

QString ByteNamesFixture::hexOf(const QString &path) const
{
    return QString::fromLatin1(NativePath::encode(path).toHex(' '));
}

QString ByteNamesFixture::nameOf(const QString &hexName) const
{
    // fromHex skips characters that are not hex digits, so "63 61" and "6361" give the same two
    // bytes.
    return NativePath::decode(QByteArray::fromHex(hexName.toLatin1()));
}

QString ByteNamesFixture::write(const QString &folder, const QString &hexName, const QByteArray &content)
{
    const QString target = Paths::join(folder.isEmpty() ? path() : folder, nameOf(hexName));
    // O_EXCL makes an existing name fail instead of being overwritten.
    const int fd = ::open(NativePath::encode(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return QString();
    // A short write counts as failure; empty content passes, as 0 equals 0.
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    return written ? target : QString();
}
